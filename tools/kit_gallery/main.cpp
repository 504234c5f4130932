// kit_gallery <output folder>: one PNG per brightness and season (kit-light-winter.png, ...)
// showing the kit's type, tokens, buttons, stock widgets, cards, icons, logo and sky; and one per
// brightness (kit-dialogs-light.png, kit-dialogs-dark.png) with the shared dialogs, the
// snackbar, a bottom sheet and the shared controls; and one per brightness (kit-glyphs-light.png,
// kit-glyphs-dark.png) with the marks, pixel art, glyphs, switches, chips and the theme's forms.
#include <QApplication>
#include <QDir>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QMenu>
#include <QLinearGradient>
#include <QPainter>
#include <QPushButton>
#include <QScrollBar>
#include <QVBoxLayout>
#include <cstdio>

#include "ui/kit/painted.h"
#include "ui/kit/avatars.h"
#include "ui/kit/controls.h"
#include "ui/kit/design_tokens.h"
#include "ui/kit/dialogs.h"
#include "ui/kit/snackbar_host.h"
#include "ui/kit/fonts.h"
#include "ui/kit/kit_button.h"
#include "ui/kit/logo.h"
#include "ui/kit/theme.h"
#include "ui/kit/tolva_card.h"
#include "ui/kit/tolva_icons.h"
#include "ui/kit/tolva_type.h"
#include "interactions.h"
#include "marks_and_glyphs.h"

using namespace verdanel;

namespace {

// Names for the swatches, matched to TolvaTokens::colours() by index alone. A colour added,
// removed or moved there needs the same change here: a missing name would make swatches() read
// past the end, and a swapped one would label the wrong colour.
const char* const kTokenNames[] = {
    "bg", "bgAlt", "card", "panel", "panelHigh", "selection", "border", "borderStrong", "ink", "inkMuted",
    "inkFaint", "accent", "accentSoft", "warn", "warnSoft", "danger", "dangerSoft", "info", "infoSoft", "pink",
    "pinkSoft", "edge", "today", "onToday", "todaySoft", "onAccent", "accentEdge", "inverseBg", "onInverse",
    "inverseEdge", "scrim", "focus", "control"};

// The rows are built at once from the given theme and copied into the painting lambda, so later
// painting needs neither the local list nor the reference.
QWidget* typeSample(const Theme& th) {
    const TolvaTokens& t = th.tokens;
    struct Row {
        QString text;
        TextStyle style;
    };
    const QList<Row> rows = {
        {"Titular 28 · Mi día", th.text.headlineMedium},
        {"Titular 24 · Planeado", th.text.headlineSmall},
        {"Título 20 · Importante", th.text.titleLarge},
        {"Título 16 · Todas las tareas", th.text.titleMedium},
        {"Cuerpo 14: ñandú, acción, pingüino — línea 1,45", th.text.bodyMedium},
        {"Cuerpo pequeño en inkMuted", th.text.bodySmall},
        {"ETIQUETA DE SECCIÓN", TolvaType::label(t.inkFaint, true)},
        {"Cifras 1/7 · 10/10 · 2024", TolvaType::figure(t.ink, 20, true, th.font)},
        {"PIXEL 0123456789 conchas", TolvaType::pixel(t.accent, 18, true)},
        {"Emoji 🌱🐚🍂❄️", TolvaType::emoji(22)},
    };
    return new Painted(QSize(520, 330), [rows](QPainter& p, const QRect& r) {
        double y = r.top();
        for (const Row& row : rows) {
            // Measured at the width it is drawn in, so a row that wraps pushes the next ones down,
            // with 4 px between them. The widget's height is fixed at 330, so further rows need a
            // larger size.
            const QSizeF s = measureText(row.text, row.style, r.width());
            drawText(p, QRectF(r.left(), y, r.width(), s.height()), row.text, row.style);
            y += s.height() + 4;
        }
    });
}

QWidget* swatches(const TolvaTokens& t) {
    const auto colours = t.colours();
    // Nine rows of four cells hold the 33 named colours: index 32 falls in row 8, column 0. A 37th
    // colour would need a tenth row.
    return new Painted(QSize(520, 9 * 34), [colours](QPainter& p, const QRect&) {
        // A fixed middle grey instead of a token, so that the names can be read on both the light
        // and the dark page.
        TextStyle name = TolvaType::label(QColor(0x80, 0x80, 0x80));
        for (int i = 0; i < int(colours.size()); ++i) {
            // Cells step by 130 x 34 and measure 124 x 30, which leaves the gaps. Index 5, for
            // example, is column 1 of row 1, at (130, 34).
            const QRectF cell((i % 4) * 130, (i / 4) * 34, 124, 30);
            // The translucent outline keeps a swatch visible when its colour equals the page's
            // background, as one of them may.
            p.setPen(QColor(0x80, 0x80, 0x80, 0x60));
            p.setBrush(colours[size_t(i)]);
            p.drawRoundedRect(QRectF(cell.left(), cell.top(), 28, 28), 6, 6);
            drawText(p, cell.adjusted(34, 0, 0, 0), QString::fromLatin1(kTokenNames[i]), name,
                     {Qt::AlignLeft | Qt::AlignVCenter, 1, false});
        }
    });
}

QWidget* buttonStates(const TolvaTokens& t) {
    const ButtonVariant variants[] = {ButtonVariant::filled, ButtonVariant::tonal, ButtonVariant::outlined,
                                      ButtonVariant::text, ButtonVariant::destructive};
    const char* const names[] = {"Rellena", "Tonal", "Contorno", "Texto", "Borrar"};
    // The first state keeps the defaults and each of the others changes a single flag, so a column
    // shows the effect of that flag alone.
    const ControlState states[] = {{}, {.hovered = true}, {.pressed = true}, {.focused = true}, {.enabled = false}};
    // Everything is captured by value, the tokens and the arrays included, because the painting
    // happens after this function has returned.
    return new Painted(QSize(520, 5 * 48), [=](QPainter& p, const QRect&) {
        for (int v = 0; v < 5; ++v)
            for (int s = 0; s < 5; ++s) {
                // Rows are variants and columns are states, in steps of 104 x 48. With v = 2 and s
                // = 3 the outlined button appears focused, at (312, 96).
                const ButtonLook look = buttonLook(variants[v], t, states[s]);
                const QRectF face(s * 104, v * 48, 96, 36);
                paintButtonPanel(p, face, look, states[s].hovered);
                // fromLatin1() is enough while these names stay plain ASCII; an accented one in
                // this UTF-8 source would need fromUtf8().
                drawText(p, face, QString::fromLatin1(names[v]), look.text,
                         {Qt::AlignCenter, 1, false});
            }
    });
}

// Real widgets, unlike the painted buttons above: stock Qt ones stand beside the kit's, so the
// sheet also shows what the installed theme does to plain buttons, fields and scroll bars.
QWidget* liveWidgets() {
    auto* w = new QWidget;
    auto* grid = new QGridLayout(w);
    auto* filled = new KitButton(ButtonVariant::filled, QStringLiteral("Añadir tarea"));
    filled->setGlyph(IconGlyph{0xE3D7});
    grid->addWidget(filled, 0, 0);
    grid->addWidget(new KitButton(ButtonVariant::outlined, QStringLiteral("Cancelar")), 0, 1);
    auto* icon = new KitButton(ButtonVariant::icon);
    icon->setGlyph(glyph::kClose);
    grid->addWidget(icon, 0, 2);
    grid->addWidget(new QPushButton(QStringLiteral("Botón de Qt")), 1, 0);
    auto* def = new QPushButton(QStringLiteral("Predeterminado"));
    def->setDefault(true);
    grid->addWidget(def, 1, 1);
    auto* edit = new QLineEdit;
    edit->setPlaceholderText(QStringLiteral("Escribe una tarea…"));
    grid->addWidget(edit, 2, 0, 1, 2);
    auto* disabled = new QLineEdit(QStringLiteral("Desactivado"));
    disabled->setEnabled(false);
    grid->addWidget(disabled, 3, 0, 1, 2);
    auto* bar = new QScrollBar(Qt::Vertical);
    bar->setRange(0, 100);
    // The page step sets the handle's length: 30 against a range of 100 makes it 30 / (100 + 30),
    // about 23 % of the groove. The value of 40 keeps it away from both ends.
    bar->setPageStep(30);
    bar->setValue(40);
    bar->setFixedHeight(120);
    grid->addWidget(bar, 0, 3, 4, 1);
    return w;
}

// A menu is a window of its own, so it can't sit in the page as a child. It is grabbed without
// being opened, and its picture takes its place.
QWidget* menuSample() {
    auto* menu = new QMenu;
    menu->addAction(TolvaIcons::icon({0xE3B5}), QStringLiteral("Editar"));
    menu->addAction(TolvaIcons::icon({0xE4A7}), QStringLiteral("Mover a…"));
    menu->addSeparator();
    auto* off = menu->addAction(QStringLiteral("Archivar (no disponible)"));
    off->setEnabled(false);
    menu->addAction(TolvaIcons::icon({0xE4F7}), QStringLiteral("Cerrar"));
    // Marks the first entry as current, so the highlight appears without a pointer over it.
    menu->setActiveAction(menu->actions().first());
    // A widget that was never shown has not been polished yet; without this the size could be
    // computed before the style and font are applied.
    menu->ensurePolished();
    menu->adjustSize();
    const QPixmap pm = menu->grab();
    delete menu;
    // The size is in device-independent pixels: at a scale factor of 2, a pixmap 400 pixels wide
    // takes 200 here. The lambda keeps its own copy of the pixmap, as the menu is already gone.
    return new Painted(pm.deviceIndependentSize().toSize(), [pm](QPainter& p, const QRect&) { p.drawPixmap(0, 0, pm); });
}

QWidget* cards() {
    auto* row = new QWidget;
    auto* h = new QHBoxLayout(row);
    h->setContentsMargins(24, 8, 24, 48);  // room for the raised shadow
    h->setSpacing(32);
    // The same card flat and then raised, with equal size and padding, so that only the elevation
    // differs.
    for (bool raised : {false, true}) {
        auto* label = new QLabel(raised ? QStringLiteral("Tarjeta elevada") : QStringLiteral("Tarjeta"));
        auto* card = new TolvaCard(label, QMargins(16, 12, 16, 12), 16, raised);
        card->setFixedSize(200, 80);
        h->addWidget(card);
    }
    return row;
}

QWidget* icons(const TolvaTokens& t) {
    QList<char32_t> glyphs = TolvaIcons::layeredGlyphs();
    glyphs << glyph::kClose.codePoint;
    const int columns = 18;
    // Rounds up so that a last row that isn't full still gets its height: 37 glyphs give (37 + 17)
    // / 18 = 3 rows.
    const int rows = int((glyphs.size() + columns - 1) / columns);
    return new Painted(QSize(columns * 28, rows * 28), [glyphs, t](QPainter& p, const QRect&) {
        // The 18 in this loop is `columns` written again, so both must change together or the
        // cells no longer fit the size computed above. One glyph in three takes the accent, to
        // show the layered icons in two colours.
        for (int i = 0; i < glyphs.size(); ++i)
            TolvaIcons::paint(p, QRectF((i % 18) * 28, (i / 18) * 28, 28, 28), {glyphs[i]}, 22,
                              i % 3 == 0 ? t.accent : t.inkMuted);
    });
}

QWidget* skyAndLogo(Season season, bool dark) {
    auto* row = new QWidget;
    auto* h = new QHBoxLayout(row);
    const auto sky = TolvaBrand::gardenSky(season, dark);
    h->addWidget(new Painted(QSize(160, 72), [sky](QPainter& p, const QRect& r) {
        // The gradient runs straight down, since both points share the left edge: sky[0] at the
        // top, sky[1] at the bottom.
        QLinearGradient g(r.topLeft(), r.bottomLeft());
        g.setColorAt(0, sky[0]);
        g.setColorAt(1, sky[1]);
        p.setBrush(g);
        p.setPen(Qt::NoPen);
        p.drawRoundedRect(r, 12, 12);
    }));
    h->addWidget(new TolvaLogo(72));
    h->addWidget(new TolvaLogo(18));
    h->addStretch();
    return row;
}

QImage renderGallery(ThemeManager& tm, Brightness b, Season s) {
    // Comes before anything is built, because the helpers below copy their colours and text styles
    // from the theme when they are called.
    tm.set(b, s);
    const Theme& th = tm.theme();
    QWidget page;
    page.setAutoFillBackground(true);
    auto* v = new QVBoxLayout(&page);
    v->setContentsMargins(24, 24, 24, 24);
    v->setSpacing(16);
    v->addWidget(typeSample(th));
    v->addWidget(swatches(th.tokens));
    v->addWidget(buttonStates(th.tokens));
    v->addWidget(liveWidgets());
    v->addWidget(menuSample());
    v->addWidget(cards());
    v->addWidget(icons(th.tokens));
    v->addWidget(skyAndLogo(s, b == Brightness::dark));
    // Without a parent the page takes the size its layout asks for, so a taller section makes a
    // taller picture and nothing has to be adjusted here.
    page.adjustSize();
    page.show();
    QApplication::processEvents();
    // The grab is converted to an image that stands on its own; the page and the widgets it owns
    // are destroyed on return.
    return page.grab().toImage();
}

// A small window with a page, after `open` has shown something over it, as a picture.
QPixmap stage(const QString& caption, std::function<void(QWidget*)> open, QSize size = {520, 360}) {
    // Owned by this function alone and deleted after the grab, along with the page and whatever
    // `open` has parented to the window.
    auto* window = new QWidget;
    window->setAutoFillBackground(true);
    auto* v = new QVBoxLayout(window);
    v->setContentsMargins(16, 16, 16, 16);
    auto* title = new QLabel(caption);
    title->setTextFormat(Qt::PlainText);
    v->addWidget(title);
    auto* page = new QLabel(QStringLiteral("Comprar pan #casa\nLlamar a Marta #trabajo\nRegar las plantas"));
    v->addWidget(page);
    v->addStretch();
    window->resize(size);
    window->show();
    QApplication::processEvents();
    // The callback gets the label inside the window, not the window itself, so what it opens has
    // to find its host from a widget deep in the page.
    open(page);
    for (int i = 0; i < 3; ++i) QApplication::processEvents();
    // Only the window is grabbed, so a dialog shows in the picture because it is laid over this
    // window's content; one opened as a separate top-level window would be absent.
    const QPixmap pm = window->grab();
    delete window;
    QApplication::processEvents();
    return pm;
}

// Each shot is finished, and its window deleted, before the next begins, so no dialog appears over
// another's page. The order of the shots decides their place in the grid at the end.
QWidget* stages() {
    QList<QPixmap> shots;
    shots << stage(QStringLiteral("confirm (destructivo)"), [](QWidget* ctx) {
        confirm(ctx, QStringLiteral("Eliminar"), QStringLiteral("Eliminar tarea"), {},
                {QStringLiteral("«Comprar pan» se eliminará para siempre."), true});
    });
    shots << stage(QStringLiteral("promptText"), [](QWidget* ctx) {
        promptText(ctx, QStringLiteral("Renombrar lista"), {}, {QStringLiteral("Compras"), QStringLiteral("Nombre")});
    });
    shots << stage(QStringLiteral("showChoices"), [](QWidget* ctx) {
        showChoices(ctx, [](QWidget*) {
            QList<QWidget*> rows;
            for (auto [g, t] : {std::pair{0xE3B5u, "Editar"}, std::pair{0xE4A7u, "Mover a…"}, std::pair{0xE4F7u, "Cerrar"}}) {
                // fromUtf8() is needed here, as one of the labels ends in an ellipsis character
                // that Latin-1 doesn't have.
                auto* b = new KitButton(ButtonVariant::text, QString::fromUtf8(t));
                b->setGlyph(IconGlyph{char32_t(g)});
                rows << b;
            }
            return rows;
        }, {}, {QStringLiteral("Mover a")});
    });
    shots << stage(QStringLiteral("openPage (con cerrar)"), [](QWidget* ctx) {
        openPage(ctx, [](QWidget* c) {
            auto* p = new QWidget;
            auto* h = new QHBoxLayout(p);
            h->addWidget(new QLabel(QStringLiteral("Ajustes")));
            h->addStretch();
            // The close button can be null, in which case the page goes without one. It is asked
            // for with the context the builder receives, not with the outer `ctx`.
            if (QWidget* close = dialogCloseButton(c)) h->addWidget(close, 0, Qt::AlignTop);
            return p;
        });
    }, {880, 460});
    shots << stage(QStringLiteral("showAnchoredPanel"), [](QWidget* ctx) {
        // The anchor is a child of the window but outside its layout, so it has to be moved and
        // shown by hand. That comes before the panel opens, because the panel is placed from the
        // anchor.
        auto* anchor = new KitButton(ButtonVariant::outlined, QStringLiteral("Filtro"), ctx->window());
        anchor->move(24, 110);
        anchor->show();
        showAnchoredPanel(anchor, [](QWidget*) { return new QLineEdit(QStringLiteral("#casa")); },
                          [](QWidget*) {
                              return QList<QWidget*>{new KitButton(ButtonVariant::text, QStringLiteral("Limpiar")),
                                                     new KitButton(ButtonVariant::filled, QStringLiteral("Aplicar"))};
                          },
                          QStringLiteral("Filtrar vista"), 300);
    });
    shots << stage(QStringLiteral("showSecret"), [](QWidget* ctx) {
        showSecret(ctx, QStringLiteral("Cópialo ahora: no se volverá a mostrar."),
                   QStringLiteral("vd_ejemplo_0000000000000000"), QStringLiteral("Token de API"));
    });
    shots << stage(QStringLiteral("showJoinDialog (con error)"), [](QWidget* ctx) {
        showJoinDialog(ctx, {});
        // The dialog opened on the line before is the topmost overlay, so this lookup has to
        // follow it directly.
        QWidget* top = OverlayHost::of(ctx)->top()->content();
        // The button is found by its visible text and pressed with the form still blank, which
        // brings up the error named in the caption. If that text changes, nothing is clicked and
        // the shot shows the dialog without the error.
        for (auto* b : top->findChildren<QAbstractButton*>())
            if (b->text() == QStringLiteral("Continuar")) b->click();
    });
    shots << stage(QStringLiteral("hoja inferior"), [](QWidget* ctx) {
        showBottomSheet(ctx, [](QWidget*) {
            auto* l = new QLabel(QStringLiteral("Añadir tarea rápida"));
            l->setContentsMargins(24, 8, 24, 48);
            return l;
        });
    });
    shots << stage(QStringLiteral("snackbar"), [](QWidget* ctx) {
        SnackbarHost::of(ctx)->show({QStringLiteral("Hecha: Comprar pan"), QStringLiteral("Deshacer")});
    }, {520, 200});
    auto* grid = new QWidget;
    auto* g = new QGridLayout(grid);
    for (int i = 0; i < shots.size(); ++i) {
        const QPixmap pm = shots[i];
        const QSize s = pm.deviceIndependentSize().toSize();
        // Two shots per row: index 3 goes to row 1, column 1, and index 8, the snackbar, stands
        // alone in row 4. Each painted widget keeps its own copy of the pixmap.
        g->addWidget(new Painted(s, [pm](QPainter& p, const QRect&) { p.drawPixmap(0, 0, pm); }), i / 2, i % 2);
    }
    return grid;
}

QWidget* controls() {
    auto* box = new QWidget;
    auto* grid = new QGridLayout(box);
    grid->setHorizontalSpacing(24);
    grid->setVerticalSpacing(12);
    auto* tags = new HashtagText(QStringLiteral("Llamar a #Marta por el #presupuesto y #Casa"));
    // The handler does nothing, as the sample is only looked at; the muted text below is left
    // without one.
    tags->setOnTag([](const QString&) {});
    grid->addWidget(tags, 0, 0);
    auto* muted = new HashtagText(QStringLiteral("Apagado: #casa #trabajo"));
    muted->setMuted(true);
    grid->addWidget(muted, 1, 0);
    auto* pw = new PasswordField(QStringLiteral("Contraseña nueva"), true);
    pw->lineEdit()->setText(QStringLiteral("semilla"));
    grid->addWidget(pw, 2, 0);
    QList<Profile> people;
    const char* const names[] = {"Ana Ruiz", "Bruno", "Carla Gómez", "Diego", "Eva"};
    for (int i = 0; i < 5; ++i) people << Profile{QStringLiteral("u%1").arg(i), QString::fromUtf8(names[i])};
    auto* avatars = new QWidget;
    auto* ah = new QHBoxLayout(avatars);
    ah->addWidget(new UserAvatar(people[0], 18));
    ah->addWidget(new UserAvatar(Profile{QStringLiteral("bot"), QStringLiteral("Agente"), {}, QStringLiteral("agent")}, 18));
    // A profile with an empty name, to show what the avatar draws when there is no initial to
    // take.
    ah->addWidget(new UserAvatar(Profile{QStringLiteral("x"), QString()}, 18));
    // All five people, then only the first two, so a long and a short stack can be compared.
    ah->addWidget(new AvatarStack(people, 11));
    ah->addWidget(new AvatarStack(people.mid(0, 2), 11));
    ah->addWidget(new SmallSpinner(20));
    ah->addStretch();
    grid->addWidget(avatars, 3, 0);
    grid->addWidget(new TaskGroupHeader(QStringLiteral("Hoy"), 4, false), 4, 0);
    grid->addWidget(new TaskGroupHeader(QStringLiteral("Completadas"), 12, true, nullptr, true), 5, 0);
    auto* segments = new ViewModeSegments(
        {{QStringLiteral("lista"), IconGlyph{0xE2F3}, QStringLiteral("Lista")},
         {QStringLiteral("cuadricula"), IconGlyph{0xE465}, QStringLiteral("Cuadrícula")}},
        QStringLiteral("lista"), [](const QVariant& v) { return v.toString(); });
    // Left alignment keeps the segments at their own width; without it the cell would stretch them
    // across the column.
    grid->addWidget(segments, 6, 0, Qt::AlignLeft);
    // Spans rows 0 to 6 of the second column, the full height of the samples beside it. A row
    // added on the left needs a larger span.
    grid->addWidget(new EmptyState({QStringLiteral("🌱"), QStringLiteral("Nada por aquí"),
                                    QStringLiteral("Las tareas que añadas aparecerán en esta lista.")},
                                   new KitButton(ButtonVariant::filled, QStringLiteral("Añadir tarea"))),
                    0, 1, 7, 1);
    return box;
}

QImage renderDialogs(ThemeManager& tm, Brightness b) {
    // The season is fixed, so these sheets differ by brightness alone and their file names carry
    // no season.
    tm.set(b, Season::summer);
    QWidget page;
    page.setAutoFillBackground(true);
    auto* v = new QVBoxLayout(&page);
    v->setContentsMargins(24, 24, 24, 24);
    v->setSpacing(16);
    v->addWidget(stages());
    v->addWidget(controls());
    page.adjustSize();
    page.show();
    QApplication::processEvents();
    return page.grab().toImage();
}

}  // namespace

int main(int argc, char** argv) {
    // Must precede the QApplication, which picks its platform plugin while it is constructed. The
    // offscreen one needs no display, and qputenv() replaces a value the caller may have set.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // Checked after the QApplication is built, which removes the options Qt recognises from argc
    // and argv; what remains is the program's name and its own argument.
    if (argc < 2) {
        std::fprintf(stderr, "uso: kit_gallery <carpeta de salida>\n");
        return 2;
    }
    // Fonts can be registered only once the application object exists, and it is done before the
    // theme is installed so that its text styles find them.
    registerBundledFonts();
    // One manager serves the whole run: each render function sets it to the look it needs, so none
    // relies on what the previous one left.
    ThemeManager tm;
    tm.install();
    QDir out(QString::fromLocal8Bit(argv[1]));
    // mkpath(".") creates the output folder itself along with its missing parents, and also
    // succeeds when it is already there.
    if (!out.mkpath(QStringLiteral("."))) {
        std::fprintf(stderr, "kit_gallery: no se puede crear %s\n", argv[1]);
        return 1;
    }
    const std::pair<Season, const char*> seasons[] = {
        {Season::winter, "winter"}, {Season::spring, "spring"}, {Season::summer, "summer"}, {Season::autumn, "autumn"}};
    // Two brightnesses by four seasons make eight sheets; the three loops after this one add two
    // each, for 14 files in all.
    for (auto [b, bname] : {std::pair{Brightness::light, "light"}, std::pair{Brightness::dark, "dark"}})
        for (auto [s, sname] : seasons) {
            const QString file = out.filePath(QStringLiteral("kit-%1-%2.png").arg(bname, sname));
            // The first file that can't be written ends the run with code 1 and leaves the earlier
            // ones in place. Code 2 is kept for a missing argument.
            if (!renderGallery(tm, b, s).save(file)) {
                std::fprintf(stderr, "kit_gallery: no se pudo escribir %s\n", qPrintable(file));
                return 1;
            }
            // Written paths go to standard output and errors to standard error, so a script can
            // read the list of files directly.
            std::printf("%s\n", qPrintable(file));
        }
    for (auto [b, bname] : {std::pair{Brightness::light, "light"}, std::pair{Brightness::dark, "dark"}}) {
        const QString file = out.filePath(QStringLiteral("kit-dialogs-%1.png").arg(bname));
        if (!renderDialogs(tm, b).save(file)) {
            std::fprintf(stderr, "kit_gallery: no se pudo escribir %s\n", qPrintable(file));
            return 1;
        }
        std::printf("%s\n", qPrintable(file));
    }
    for (auto [b, bname] : {std::pair{Brightness::light, "light"}, std::pair{Brightness::dark, "dark"}}) {
        const QString file = out.filePath(QStringLiteral("kit-glyphs-%1.png").arg(bname));
        if (!gallery::renderMarksAndGlyphs(tm, b).save(file)) {
            std::fprintf(stderr, "kit_gallery: no se pudo escribir %s\n", qPrintable(file));
            return 1;
        }
        std::printf("%s\n", qPrintable(file));
    }
    // These sheets switch the global animation override on and off again within each call, so the
    // order of the loops doesn't affect the other sheets.
    for (auto [b, bname] : {std::pair{Brightness::light, "light"}, std::pair{Brightness::dark, "dark"}}) {
        const QString file = out.filePath(QStringLiteral("kit-interactions-%1.png").arg(bname));
        if (!gallery::renderInteractions(tm, b).save(file)) {
            std::fprintf(stderr, "kit_gallery: no se pudo escribir %s\n", qPrintable(file));
            return 1;
        }
        std::printf("%s\n", qPrintable(file));
    }
    return 0;
}
