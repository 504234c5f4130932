/*
 * Builds the context menus of navigation entries and carries out the chosen entry. The answer
 * comes through a callback, by which time the widget or controller may have gone, so the handlers
 * hold copies of the data and guarded pointers, and test them before use. Deleting a filter goes
 * through a second dialog, while hiding a view happens at once and offers an undo.
 */
#include "ui/shell/nav_menus.h"

#include <QPointer>

#include "state/app_controller.h"
#include "ui/kit/app_scope.h"
#include "ui/kit/dialogs.h"
#include "ui/kit/menus.h"
#include "ui/kit/snackbar_host.h"
#include "ui/shell/home_slots.h"

namespace verdanel {

namespace {
constexpr IconGlyph kOpenGlyph{0xE5DF};
}  // namespace

void showSmartListMenu(QWidget* context, const SavedFilter& filter, const QPoint& globalPos,
                       std::function<void()> onOpen) {
    QList<MenuEntry> entries;
    if (onOpen) entries << menuItem(QStringLiteral("open"), kOpenGlyph, QStringLiteral("Abrir"));
    entries << menuItem(QStringLiteral("edit"), IconGlyph{0xE435}, QStringLiteral("Editar nombre y condiciones"))
            << menuItem(QStringLiteral("duplicate"), IconGlyph{0xE1CB}, QStringLiteral("Duplicar")) << menuDivider()
            << menuItem(QStringLiteral("delete"), IconGlyph{0xE4A7}, QStringLiteral("Eliminar"),
                        TolvaTokens::of(context).danger);
    QPointer<QWidget> ctx(context);
    // The filter is captured by value, so the chosen entry acts on it as it was when the menu
    // opened.
    showMenuAt(context, globalPos, entries, [ctx, filter, onOpen = std::move(onOpen)](const QString& value) {
        // The entry may have gone (synced away, view changed) while the menu was open.
        if (!ctx) return;
        auto* controller = AppScope::read<AppController>(ctx);
        if (value == QLatin1String("open")) {
            if (onOpen) onOpen();
        } else if (value == QLatin1String("edit")) {
            auto& slot = homeSlots().editFilter;
            // The editor's result isn't needed here, hence the empty callback. Without a
            // registered editor the entry falls back to openNotBuilt.
            if (slot) slot(ctx, filter, [](std::optional<QString>) {});
            else openNotBuilt(ctx, QStringLiteral("Editar lista inteligente"));
        } else if (value == QLatin1String("duplicate")) {
            // A filter named "Compras" is saved again as "Compras (copia)"; one without an emoji
            // passes an empty string.
            if (controller)
                controller->saveFilter(filter.definition, filter.emoji.value_or(QString()),
                                       filter.name + QStringLiteral(" (copia)"));
        } else if (value == QLatin1String("delete")) {
            // The confirmation is answered later still, so the controller is guarded again and
            // just the id is kept.
            QPointer<AppController> c(controller);
            const QString id = filter.id;
            confirm(
                ctx, QStringLiteral("Eliminar"), QStringLiteral("Eliminar «%1»").arg(filter.name),
                [c, id](bool yes) {
                    if (yes && c) c->deleteFilter(id);
                },
                ConfirmOptions{QStringLiteral("Las tareas siguen donde estaban."), true});
        }
    });
}

void showSmartViewMenu(QWidget* context, const QString& key, const QPoint& globalPos, std::function<void()> onOpen) {
    static const QStringList smartViews = {QStringLiteral("myDay"), QStringLiteral("planned"),
                                           QStringLiteral("important"), QStringLiteral("assigned"),
                                           QStringLiteral("all")};
    QList<MenuEntry> entries{menuItem(QStringLiteral("open"), kOpenGlyph, QStringLiteral("Abrir"))};
    // Other keys, such as "habits", get the open entry alone.
    if (smartViews.contains(key))
        entries << menuItem(QStringLiteral("hide"), IconGlyph{0xE225}, QStringLiteral("Ocultar del menú"));
    QPointer<QWidget> ctx(context);
    showMenuAt(context, globalPos, entries, [ctx, key, onOpen = std::move(onOpen)](const QString& value) {
        if (!ctx) return;
        if (value == QLatin1String("open")) {
            if (onOpen) onOpen();
            return;
        }
        if (value != QLatin1String("hide")) return;
        QPointer<AppController> c(AppScope::read<AppController>(ctx));
        if (!c) return;
        c->setViewHidden(key, true);
        SnackbarRequest note;
        note.text = QStringLiteral("Oculta del menú. Vuelve desde Ajustes o con Ctrl K.");
        note.actionLabel = QStringLiteral("Deshacer");
        // The undo can be pressed after the controller has gone, so it captures the guarded
        // pointer. It reverses just the flag set above.
        note.onAction = [c, key] {
            if (c) c->setViewHidden(key, false);
        };
        SnackbarHost::of(ctx)->show(std::move(note));
    });
}

}  // namespace verdanel
