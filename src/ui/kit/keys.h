#pragma once

// Stable keys of screen elements. Every key is the element's objectName, built here and
// nowhere else, so screens and tests spell them the same way. Keys are lower case,
// hyphen-separated, mostly Spanish words, with ids or dates appended.

#include <QDate>
#include <QString>
#include <QStringView>

namespace verdanel::keys {

// "<base>-<id>": a key with an id or another part appended.
inline QString withId(QStringView base, QStringView id) {
    return base.toString() + QLatin1Char('-') + id.toString();
}

// "<base>-yyyy-MM-dd".
inline QString withDate(QStringView base, const QDate& day) {
    return withId(base, day.toString(QStringLiteral("yyyy-MM-dd")));
}

// The kit's own elements.
inline QString logo() { return QStringLiteral("logo"); }
inline QString snackbar() { return QStringLiteral("snackbar"); }
inline QString snackbarAction() { return QStringLiteral("snackbar-accion"); }
inline QString snackbarClose() { return QStringLiteral("snackbar-cerrar"); }
inline QString anchoredPanel() { return QStringLiteral("panel-desplegable"); }
inline QString emptyStateTile() { return QStringLiteral("losa-vacio"); }
inline QString groupHeader(QStringView title) { return withId(u"grupo", title); }
inline QString effectsLayer() { return QStringLiteral("capa-efectos"); }

// The application root's three pages.
inline QString rootLoading() { return QStringLiteral("loading"); }
inline QString rootConnect() { return QStringLiteral("connect"); }
inline QString rootHome() { return QStringLiteral("home"); }

// The camera dialog.
inline QString photoDialog() { return QStringLiteral("foto-dialogo"); }
inline QString photoFrame() { return QStringLiteral("foto-marco"); }
inline QString photoSwitchCamera() { return QStringLiteral("foto-cambiar-camara"); }
inline QString photoCancel() { return QStringLiteral("foto-cancelar"); }
inline QString photoShoot() { return QStringLiteral("foto-hacer"); }

}  // namespace verdanel::keys
