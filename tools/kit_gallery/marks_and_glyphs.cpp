// The gallery sheet of the marks, pixel art, glyphs, switches and chips, and the theme's forms
// of standard pieces (fields in error, multi-line fields, list tiles, segmented buttons, chips,
// linear progress, divider, app bar, navigation bar, floating action button).
#include "marks_and_glyphs.h"

#include <QApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPlainTextEdit>
#include <QVBoxLayout>

#include "ui/kit/dialogs.h"
#include "ui/kit/glyphs.h"
#include "ui/kit/kit_forms.h"
#include "ui/kit/marks.h"
#include "ui/kit/pixel_art.h"
#include "ui/kit/theme.h"

namespace verdanel::gallery {

namespace {

// A fixed-size widget whose whole picture is one stored function, so that bare painting functions
// can stand in a layout beside real widgets. The function gets a fresh painter and the widget's
// own rectangle at each repaint, so it must give the same picture however often it runs.
class Painted : public QWidget {
public:
    Painted(QSize size, std::function<void(QPainter&, const QRect&)> paint) : m_paint(std::move(paint)) {
        // A plain widget has no size hint of its own; without a fixed size the layout could
        // squeeze it to nothing.
        setFixedSize(size);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        m_paint(p, rect());
    }

private:
    // Runs long after the function that built the widget has returned, so what it captures has to
    // be held by value.
    std::function<void(QPainter&, const QRect&)> m_paint;
};

QLabel* caption(const QString& text, const Theme& th) {
    return plainLabel(text, TolvaType::label(th.tokens.inkFaint, true));
}

// Lays the items out from the left at their own widths, centred on one line; the stretch at the
// end takes the spare width. The layout makes the items children of the returned widget, which has
// no parent until the caller places it.
QWidget* row(const QList<QWidget*>& items, int spacing = 12) {
    auto* w = new QWidget;
    auto* h = new QHBoxLayout(w);
    h->setContentsMargins(0, 0, 0, 0);
    h->setSpacing(spacing);
    for (QWidget* i : items) h->addWidget(i, 0, Qt::AlignVCenter);
    h->addStretch(1);
    return w;
}

QWidget* checks(const Theme& th) {
    const TolvaTokens t = th.tokens;
    const TaskCheckColors colors{t.control, t.accent, t.onAccent, QColor::fromRgba(0xFFB4D67F)};
    const QList<double> steps = {0, 0.15, 0.35, 0.45, 0.55, 0.75, 1};
    // Seven steps of 44 pixels make the sheet 308 wide; the height of 60 is where the figures end
    // (48 + 12). The tokens, colours and steps are copied into the function, since the locals are
    // gone by the time it paints.
    return new Painted(QSize(int(steps.size()) * 44, 60), [=](QPainter& p, const QRect&) {
        for (int i = 0; i < steps.size(); ++i) {
            paintTaskCheck(p, QRectF(i * 44, 0, 24, 24), steps[i], colors);
            // The small mark is set in by 5, half of 24 - 14, so its centre falls under that of
            // the large one; it ends at 46, just above the figure at 48.
            paintTaskCheck(p, QRectF(i * 44 + 5, 32, 14, 14), steps[i], colors);
            drawText(p, QRectF(i * 44, 48, 40, 12), QString::number(steps[i]), TolvaType::figure(t.inkFaint, 10),
                     {Qt::AlignLeft | Qt::AlignTop, 1, false});
        }
    });
}

QWidget* projectGlyphs() {
    QList<QWidget*> items;
    for (int size : {16, 24}) {
        items << new ProjectGlyph(ProjectStatus::seed, 0, size);
        items << new ProjectGlyph(ProjectStatus::growing, 0, size);
        items << new ProjectGlyph(ProjectStatus::growing, 0.3, size);
        items << new ProjectGlyph(ProjectStatus::growing, 0.75, size);
        items << new ProjectGlyph(ProjectStatus::dormant, 0.5, size);
        items << new ProjectGlyph(ProjectStatus::harvested, 1, size);
    }
    // The four combinations of the two flags.
    items << new TaskCheck(false) << new TaskCheck(true) << new TaskCheck(false, true) << new TaskCheck(true, true);
    return row(items, 10);
}

QWidget* pixelArt(const Theme& th) {
    const TolvaTokens t = th.tokens;
    // One string is one row and one letter one cell, coloured through the palette below; the dot
    // has no entry there. The rows keep one length, here 7 rows of 10 cells.
    const PixelBitmap shell{{"...aaaa...", "..abbbba..", ".abbcbbba.", "abbcbcbbba", "abcbcbcbba", ".abbbbbba.",
                             "..aaaaaa.."}};
    const PixelPalette palette{{u'a', t.warn}, {u'b', QColor::fromRgba(0xFFF2C35B)}, {u'c', t.card}};
    const PixelBitmap sprout{{"..gg.", ".gGg.", "..g..", "..g..", "bbbbb"}};
    // Letters are told apart by case: 'g' and 'G' are two greens, so the stem and the highlights
    // of the leaves need an entry each.
    const PixelPalette green{{u'g', QColor::fromRgba(0xFF7FC15A)}, {u'G', QColor::fromRgba(0xFFB4D67F)},
                             {u'b', t.warn}};
    auto* bars = new QWidget;
    // The row hands its spare width to the stretch at its end, so the bars take their length from
    // here.
    bars->setFixedWidth(260);
    auto* v = new QVBoxLayout(bars);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(6);
    for (double value : {0.0, 0.5, 1.0, 0.82}) v->addWidget(new PixelProgress(value, t.accent, 6, 3));
    v->addWidget(new PixelProgress(0.4, t.warn, 2, 3));
    auto* chipLabel = plainLabel(QStringLiteral("×3 RACHA"), TolvaType::pixel(t.onAccent, 12, true));
    // Kept on one line, since a wrapping label may be narrowed by its layout and break its text.
    chipLabel->setWordWrap(false);
    auto* emoji = plainLabel(QStringLiteral("🐚"), TolvaType::emoji(20));
    emoji->setWordWrap(false);
    // The tokens are captured by value, as the function outlives this call.
    auto* burst = new Painted(QSize(220, 140), [t](QPainter& p, const QRect& r) {
        const QList<QColor> colours = {t.accent, t.info, t.warn, QColor::fromRgba(0xFFB4D67F),
                                       QColor::fromRgba(0xFF7FC15A)};
        for (double time : {0.25, 0.5}) {
            // Two moments of the burst drawn side by side in one still: 0.25 starts from x = 60
            // and 0.5 from x = 160, both at y = 100.
            const QPointF origin(time < 0.3 ? 60 : 160, 100);
            for (const BurstParticle& b : burstParticles(origin, time, colours)) p.fillRect(b.rect, b.color);
        }
        p.setPen(t.inkFaint);
        // An outline one pixel wide is drawn on the right and bottom edges of its rectangle, one
        // past the fill. Shrunk by one, it runs from 0 to 219 and from 0 to 139 inside the 220 by
        // 140 box; at full size those two sides would be cut off.
        p.drawRect(r.adjusted(0, 0, -1, -1));
    });
    return row({new PixelArt(shell, palette, 4), new PixelArt(sprout, green, 6), bars,
                new PixelChip(t.accent, chipLabel), new PixelTile(20), new PixelTile(24),
                new PixelTile(40, emoji), burst},
               16);
}

// Builds its lists and filters by hand, setting just the fields that tell the cases apart and
// leaving the others at their defaults; `plain` is the case with nothing set.
QWidget* glyphs(const Theme& th) {
    TaskList project;
    project.kind = QStringLiteral("project");
    project.status = QStringLiteral("growing");
    project.emoji = QStringLiteral("🚀");
    project.kpiCurrent = 4;
    project.kpiTarget = 10;
    TaskList inbox;
    inbox.isInbox = true;
    inbox.emoji = QStringLiteral("📥");
    TaskList withEmoji;
    withEmoji.emoji = QStringLiteral("🛒");
    TaskList vision;
    vision.kind = QStringLiteral("vision");
    TaskList plain;
    SavedFilter hot{QStringLiteral("f1"), QStringLiteral("Urgentes"), QStringLiteral("🔥"), {}};
    // This filter has no emoji at all, to stand beside `hot`, which has one.
    SavedFilter bare{QStringLiteral("f2"), QStringLiteral("Sin emoji"), std::nullopt, {}};
    QList<QWidget*> items;
    for (int size : {18, 24}) {
        items << new ListGlyph(project, size, true) << new ListGlyph(inbox, size, true)
              << new ListGlyph(inbox, size, false) << new ListGlyph(withEmoji, size)
              << new ListGlyph(vision, size, true) << new ListGlyph(plain, size) << new FilterGlyph(hot, size)
              << new FilterGlyph(hot, size, true) << new FilterGlyph(bare, size) << new FilterGlyph(bare, size, true);
    }
    items << new SpaceIconBox(glyph::kArea, 40, true) << new EmojiTile(QStringLiteral("🌻"), 40)
          << new NavIconTile(glyph::kList, true) << new NavIconTile(glyph::kList) << new PropertyIcon(glyph::kInbox)
          << new PropertyIcon(glyph::kFilter, th.tokens.danger) << new KbdBadge(QStringLiteral("Ctrl K"))
          << new TabularCount(128) << new TabularCount(7, th.tokens.accent);
    // Ten glyphs at each of two sizes and nine single pieces make 29 in one row: at a gap of 6 the
    // spaces take 168 pixels, where the default of 12 would take 336.
    return row(items, 6);
}

QWidget* switchesAndChips() {
    auto* box = new QWidget;
    auto* v = new QVBoxLayout(box);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(10);
    auto* narrow = new DioramaSwitch({{glyph::kList, QStringLiteral("modo-lista"), QStringLiteral("Lista"), 0},
                                      {glyph::kArea, QStringLiteral("modo-tablero"), QStringLiteral("Tablero"), 1},
                                      {std::nullopt, QStringLiteral("modo-cal"), QStringLiteral("Calendario"), 2}},
                                     1, {});
    auto* wide = new DioramaSwitch({{std::nullopt, {}, QStringLiteral("Semana"), 0},
                                    {std::nullopt, {}, QStringLiteral("Mes"), 1},
                                    {std::nullopt, {}, QStringLiteral("Año"), 2}},
                                   0, {}, true);
    // The row would leave the switch at its preferred width; this gives its three options 420
    // pixels to share.
    wide->setFixedWidth(420);
    v->addWidget(row({narrow, wide}, 24));
    // The first three chips carry a callback that does nothing, and the last is built without one,
    // so both kinds are on the sheet.
    v->addWidget(row({new DioramaChip(QStringLiteral("Todas"), true, [] {}),
                      new DioramaChip(QStringLiteral("Hoy"), false, [] {}, glyph::kInbox),
                      new DioramaChip(QStringLiteral("Otoño"), true, [] {}, glyph::kArea, QColor::fromRgba(0xFF8A590A)),
                      new DioramaChip(QStringLiteral("Solo lectura"), false)},
                     10));
    return box;
}

// Fills a grid of two columns. A field meant to be shown with the focus is added to `focusLater`
// instead of being focused here, because the page is not on screen yet; the list only borrows it,
// and the grid's widget owns it.
QWidget* forms(const Theme& th, QList<QWidget*>& focusLater) {
    auto* box = new QWidget;
    auto* grid = new QGridLayout(box);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setHorizontalSpacing(24);
    grid->setVerticalSpacing(10);

    auto* error = new QLineEdit(QStringLiteral("no-es-un-correo"));
    setFieldError(error, true);
    auto* errorFocused = new QLineEdit(QStringLiteral("Con foco y error"));
    setFieldError(errorFocused, true);
    focusLater << errorFocused;
    auto* area = new QPlainTextEdit(QStringLiteral("https://huerto.example/i/tok9\nsegunda línea"));
    // A multi-line field grows to take the room it is given, so its height is fixed to keep the
    // row low.
    area->setFixedHeight(80);
    grid->addWidget(error, 0, 0);
    grid->addWidget(errorFocused, 1, 0);
    grid->addWidget(area, 2, 0);

    auto* tiles = new QWidget;
    auto* tv = new QVBoxLayout(tiles);
    tv->setContentsMargins(0, 0, 0, 0);
    tv->setSpacing(0);
    tv->addWidget(new KitListTile(QStringLiteral("Exportar datos"), QStringLiteral("CSV con todas tus tareas"),
                                  glyph::kList, new TabularCount(3)));
    tv->addWidget(new KitDivider);
    tv->addWidget(new KitListTile(QStringLiteral("Cerrar sesión"), {}, glyph::kClose));
    grid->addWidget(tiles, 3, 0);

    auto* seg = new KitSegmentedButton({{0, QStringLiteral("Día"), std::nullopt, {}},
                                        {1, QStringLiteral("Semana"), glyph::kList, {}},
                                        {2, QStringLiteral("Mes"), std::nullopt, {}}},
                                       1, {});
    // Aligned to the left, the buttons keep their preferred width instead of filling the column.
    grid->addWidget(seg, 0, 1, Qt::AlignLeft);
    grid->addWidget(row({new KitChip(QStringLiteral("#casa"), true), new KitChip(QStringLiteral("Importante")),
                         new KitChip(QStringLiteral("Con icono"), false, glyph::kInbox)},
                        8),
                    1, 1);
    auto* bars = new QWidget;
    auto* bv = new QVBoxLayout(bars);
    bv->setContentsMargins(0, 0, 0, 0);
    bv->addWidget(new KitLinearProgress(0.62));
    bv->addWidget(new KitLinearProgress());
    grid->addWidget(bars, 2, 1);
    auto* bar = new KitAppBar(QStringLiteral("Ajustes"));
    bar->addAction(glyph::kInbox, QStringLiteral("Bandeja"), {});
    bar->addAction(glyph::kClose, QStringLiteral("Cerrar"), {});
    grid->addWidget(bar, 3, 1);
    auto* nav = new KitNavigationBar({{glyph::kList, QStringLiteral("Listas"), {}},
                                      {glyph::kArea, QStringLiteral("Jardín"), {}},
                                      {glyph::kInbox, QStringLiteral("Bandeja"), {}}},
                                     0, {});
    grid->addWidget(nav, 4, 1);
    grid->addWidget(row({new KitFab(IconGlyph{0xE3D7}), new KitFab(IconGlyph{0xE3D7}, QStringLiteral("Nueva tarea"))}),
                    4, 0);
    // With the gap of 24 the two columns ask for at least 380 + 24 + 420 = 824 pixels, and the
    // page's side margins bring that to 872.
    grid->setColumnMinimumWidth(0, 380);
    grid->setColumnMinimumWidth(1, 420);
    (void)th;
    return box;
}

}  // namespace

// Sets the theme, builds the sheet from top to bottom, shows it, gives the focus and takes the
// picture. It needs a running QApplication, and it leaves `tm` in the brightness asked for and in
// summer.
QImage renderMarksAndGlyphs(ThemeManager& tm, Brightness b) {
    // Comes before any piece is built: the helpers copy colours out of the theme as they go, so a
    // later change would not reach the painted marks or the burst.
    tm.set(b, Season::summer);
    const Theme& th = tm.theme();
    // Lives on the stack and owns the pieces through its layouts, so they are deleted on return
    // and the pointers in `focusLater` end with it.
    QWidget page;
    page.setAutoFillBackground(true);
    auto* v = new QVBoxLayout(&page);
    v->setContentsMargins(24, 24, 24, 24);
    v->setSpacing(10);
    QList<QWidget*> focusLater;
    v->addWidget(caption(QStringLiteral("TaskCheck 24 y 14 · progreso"), th));
    v->addWidget(checks(th));
    v->addWidget(caption(QStringLiteral("ProjectGlyph 16 y 24 · TaskCheck"), th));
    v->addWidget(projectGlyphs());
    v->addWidget(caption(QStringLiteral("Pixel art · PixelProgress · PixelChip · PixelTile · ráfaga"), th));
    v->addWidget(pixelArt(th));
    v->addWidget(new SectionHeader(QStringLiteral("glifos de listas y filtros · áreas"), {0, 8, 0, 4}));
    v->addWidget(glyphs(th));
    v->addWidget(caption(QStringLiteral("DioramaSwitch · DioramaChip"), th));
    v->addWidget(switchesAndChips());
    v->addWidget(caption(QStringLiteral("Formas del tema"), th));
    v->addWidget(forms(th, focusLater));
    page.adjustSize();
    page.show();
    page.activateWindow();
    // Lets the showing and the activation be handled first; in a window that is not active, a
    // widget given the focus does not really hold it yet.
    QApplication::processEvents();
    // The reason matters: a line edit reached by Tab selects its whole text, and this one leaves
    // it unselected. Were there several fields in the list, the last would keep the focus.
    for (QWidget* w : focusLater) w->setFocus(Qt::OtherFocusReason);
    // Delivers what the change of focus has queued, before the picture is taken.
    QApplication::processEvents();
    // The image holds its own pixels, so it outlives the page.
    return page.grab().toImage();
}

}  // namespace verdanel::gallery
