/*
 * Builds the island panel with its market, tree collection and shell rules, and opens it as a
 * dialog in a wide window or a bottom sheet in a narrow one. A refresh copies the controller's
 * data into the panel, and a rebuild then replaces its widgets from that copy and the market
 * state. Clicks inside those widgets change the market state on the next event loop turn, because
 * the rebuild deletes the widget that was clicked. While the panel is open, a follower watches the
 * window size, closes the route when the form no longer fits and pushes a new one that carries
 * over the tab, focus, market state and completion callback.
 */
#include "ui/garden/island_panel.h"

#include <QBoxLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QVariantAnimation>
#include <cmath>
#include <memory>

#include "data/local_store.h"
#include "state/app_controller.h"
#include "state/garden_readers.h"
#include "ui/garden/island_cards.h"
#include "ui/kit/app_scope.h"
#include "ui/kit/design_tokens.h"
#include "ui/kit/dialogs.h"
#include "ui/kit/glyphs.h"
#include "ui/kit/keys.h"
#include "ui/kit/kit_button.h"
#include "ui/kit/overlay_host.h"
#include "ui/kit/painted.h"
#include "ui/kit/pixel_art.h"
#include "ui/kit/shadows.h"
#include "ui/kit/theme.h"
#include "ui/kit/tolva_card.h"

namespace verdanel {

namespace {

constexpr IconGlyph kMarketGlyph{0xE471};
constexpr IconGlyph kCollectionGlyph{0xE6DD};
constexpr IconGlyph kStepDone{0xE184, IconFont::fill};
constexpr IconGlyph kStepOpen{0xE18B};
constexpr IconGlyph kStepClosed{0xE2FB};
constexpr int kSide = 20;  // the panel's inner margin at the sides
// In the dialog the scrolling part ends this far above the dialog's bottom edge, the height of its
// rounded corners, so neither the content nor the scroll bar runs over them.
constexpr int kDialogFoot = 16;

// Multiplies the opacity the colour already has instead of replacing it: an opaque colour with
// 0.45 gets alpha 0.45, while one already at 0.5 with 0.7 ends at 0.35.
QColor alpha(QColor c, double a) {
    c.setAlphaF(c.alphaF() * a);
    return c;
}

// Gives the stable name of a market group, from which the object name of its switch entry is made.
// The switch has no default, so a compiler can warn when a new group lacks a case; a value outside
// the enum falls through to an empty string.
QString groupId(MarketGroup g) {
    switch (g) {
    case MarketGroup::todas:
        return QStringLiteral("todas");
    case MarketGroup::mejoras:
        return QStringLiteral("mejoras");
    case MarketGroup::nuevas:
        return QStringLiteral("nuevas");
    case MarketGroup::animales:
        return QStringLiteral("animales");
    case MarketGroup::expedicion:
        return QStringLiteral("expedicion");
    }
    return {};
}

// Children laid out in rows of equal cells: the column count comes from the width, every cell
// of a row is as tall as the tallest child of the row.
class CellGrid : public QWidget {
public:
    // `columns` maps the available width to a column count and has to return at least 1. With 0
    // the row loop in `place` would not advance and `cellWidth` would divide by zero. The size
    // policy announces height for width, so that an enclosing layout asks for the height at the
    // real width.
    CellGrid(std::function<int(double)> columns, QWidget* parent = nullptr)
        : QWidget(parent), m_columns(std::move(columns)) {
        QSizePolicy p(QSizePolicy::Preferred, QSizePolicy::Preferred);
        p.setHeightForWidth(true);
        setSizePolicy(p);
    }
    // Reparents the widget to the grid, which then owns it. Cells are filled in the order of the
    // calls, left to right and then down.
    void add(QWidget* w) {
        w->setParent(this);
        m_items << w;
    }
    int columnsFor(int w) const { return m_columns(w); }
    // Takes the 8 px gaps between columns off the width and shares the rest. At width 410 with 3
    // columns this is (410 - 16) / 3 = 131.33, kept as a fraction so that the rounding is left to
    // `place`.
    double cellWidth(int w) const {
        const int c = columnsFor(w);
        return (w - (c - 1) * 8.0) / c;
    }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int w) const override { return place(w, false); }
    QSize sizeHint() const override { return {400, place(400, false)}; }

protected:
    void resizeEvent(QResizeEvent*) override { place(width(), true); }

private:
    // Asks a child for its height at the cell's width when its text can wrap; other children count
    // with the height of their size hint.
    static int heightOf(QWidget* w, int width) {
        return w->hasHeightForWidth() ? w->heightForWidth(width) : w->sizeHint().height();
    }
    // Walks the rows once and returns the total height, 0 for an empty grid. With `apply` false it
    // just measures, with true it also moves the children; sharing one routine keeps the height
    // reported to the layout equal to the height really used.
    int place(int w, bool apply) const {
        const int c = columnsFor(w);
        const double cell = cellWidth(w);
        int y = 0;
        for (qsizetype row = 0; row * c < m_items.size(); ++row) {
            int h = 0;
            for (int i = 0; i < c && row * c + i < m_items.size(); ++i)
                h = std::max(h, heightOf(m_items[row * c + i], int(cell)));
            if (row > 0) y += 8;
            if (apply)
                for (int i = 0; i < c && row * c + i < m_items.size(); ++i) {
                    // Both edges are rounded from the exact position, not the width, so rounding
                    // errors do not add up. At width 410 with 3 columns the cells span 0 to 131,
                    // 139 to 271 and 279 to 410: they are 131, 132 and 131 wide, the gaps stay 8
                    // and the last one ends exactly at the right edge.
                    const int x0 = int(std::lround(i * (cell + 8)));
                    const int x1 = int(std::lround(i * (cell + 8) + cell));
                    m_items[row * c + i]->setGeometry(x0, y, x1 - x0, h);
                }
            y += h;
        }
        return y;
    }

    std::function<int(double)> m_columns;
    QList<QWidget*> m_items;
};

// A rounded box in the panel colour with a border (the wallet) or in a step's colours.
class Box : public QWidget {
public:
    Box(QColor fill, QColor border, double radius, QWidget* parent = nullptr)
        : QWidget(parent), m_fill(fill), m_border(border), m_radius(radius) {}

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // The rectangle is drawn in by half a pixel on each side, so that a one pixel outline
        // centred on its edge covers whole pixels and is not cut off by the widget's border.
        paintOutlinedBox(p, QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), m_radius, m_fill, m_border);
    }

private:
    QColor m_fill, m_border;
    double m_radius;
};

// Bold body text in `size`, in the theme's ink unless a colour is given. The tokens are looked up
// even when `color` is set, since `value_or` evaluates its argument first, so `w` has to be a
// valid widget in either case.
TextStyle strong(const QWidget* w, double size, std::optional<QColor> color = std::nullopt) {
    return activeTheme().text.bodyMedium.withSize(size).withWeight(700).withColor(color.value_or(TolvaTokens::of(w).ink));
}

// The scrim and the sheet of the narrow panel: the sheet rests at 0.85 of the window's height,
// its handle pulls it up to 0.95; pulled well down, or a click above it, closes it.
class IslandSheetFrame : public QWidget {
public:
    explicit IslandSheetFrame(QWidget* parent) : QWidget(parent) {
        m_sheet = new DialogSurface(DialogSurface::Shape::sheet, this);
        // The widget is 64 by 20 although the drawn bar is 32 by 4, which leaves a larger area to
        // grab. The paint function reads the tokens on each paint, so a theme change shows without
        // building the handle again.
        m_handle = new Painted(QSize(64, 20), [this](QPainter& p, const QRect& r) {
            p.setPen(Qt::NoPen);
            p.setBrush(TolvaTokens::of(this).borderStrong);
            p.drawRoundedRect(QRectF(r.center().x() - 16, 8, 32, 4), 2, 2);
        });
        m_handle->setCursor(Qt::SizeVerCursor);
        m_handle->installEventFilter(this);
        m_sheet->column()->addWidget(m_handle, 0, Qt::AlignHCenter);
    }
    QVBoxLayout* column() const { return m_sheet->column(); }
    double fraction() const { return m_fraction; }

protected:
    void resizeEvent(QResizeEvent*) override { placeSheet(); }
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.fillRect(rect(), TolvaTokens::of(this).scrim);
    }
    void mousePressEvent(QMouseEvent* e) override {
        // A press that the sheet's children do not accept travels up to this frame, so the
        // position has to be tested before closing. In a window wider than 640 the strips beside
        // the sheet count as outside too.
        if (!m_sheet->geometry().contains(e->position().toPoint())) closeRoute(this);
    }
    // One drag lasts from press to release, with `m_from` set in between; moves and releases
    // without a preceding press fall through to the base class.
    bool eventFilter(QObject* o, QEvent* e) override {
        if (o == m_handle) {
            if (e->type() == QEvent::MouseButtonPress) {
                // Global coordinates are needed because the handle moves along with the sheet: a
                // position relative to the handle would shift with each step and make the sheet
                // jitter.
                m_from = static_cast<QMouseEvent*>(e)->globalPosition().y();
                m_start = m_fraction;
                return true;
            }
            if (e->type() == QEvent::MouseMove && m_from) {
                const double dy = static_cast<QMouseEvent*>(e)->globalPosition().y() - *m_from;
                // Pulling down gives a positive `dy` and shrinks the sheet. In a window 800 high,
                // 80 px down from 0.85 gives 0.75 and 160 px up gives 1.05, clamped to 0.95. The
                // `max` avoids a division by zero while the frame has no height.
                m_fraction = std::clamp(m_start - dy / std::max(1, height()), 0.0, 0.95);
                placeSheet();
                return true;
            }
            if (e->type() == QEvent::MouseButtonRelease && m_from) {
                m_from.reset();
                // The release decides where the sheet comes to rest. Below 0.6 it closes, between
                // 0.6 and 0.85 it returns to 0.85, and above that it stays where it was let go. At
                // 800 px height, a pull of 240 px from rest ends at 0.55 and closes.
                if (m_fraction < 0.6) {
                    closeRoute(this);
                } else if (m_fraction < 0.85) {
                    m_fraction = 0.85;
                    placeSheet();
                }
                return true;
            }
        }
        return QWidget::eventFilter(o, e);
    }

private:
    // Centres the sheet and sets it on the bottom edge, at most 640 wide. A frame of 700 by 800 at
    // 0.85 gives a sheet 640 by 680 at x 30 and y 120.
    void placeSheet() {
        const int w = std::min(width(), 640);
        const int h = int(std::lround(height() * m_fraction));
        m_sheet->setGeometry((width() - w) / 2, height() - h, w, h);
    }

    DialogSurface* m_sheet;
    QWidget* m_handle;
    double m_fraction = 0.85;
    // Global y of the press that started the drag; empty while no drag is running.
    std::optional<double> m_from;
    double m_start = 0.85;
};

}  // namespace

// ---- the panel

IslandPanel::IslandPanel(IslandTab tab, std::optional<QString> focus, bool inSheet, QWidget* parent)
    : QWidget(parent), m_tab(tab), m_shown(tab), m_focus(std::move(focus)), m_inSheet(inSheet),
      m_state(MarketState::opening(m_focus)) {
    setObjectName(keys::islandPanel());
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, inSheet ? 0 : kDialogFoot);
    column->setSpacing(0);
    m_fixedBox = new QWidget(this);
    m_fixed = new QVBoxLayout(m_fixedBox);
    m_fixed->setContentsMargins(kSide, inSheet ? 4 : 16, kSide, 12);
    m_fixed->setSpacing(0);
    column->addWidget(m_fixedBox);
    m_scroll = new QScrollArea(this);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setWidgetResizable(true);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The viewport would otherwise paint its own background over the surface behind the panel.
    m_scroll->viewport()->setAutoFillBackground(false);
    column->addWidget(m_scroll, 1);
    AppScope::of(this, [this] { refresh(); });
    refresh();
}

// Works on the data of the last `refresh` and deletes the current widgets before it returns. A
// handler called by one of those widgets therefore has to postpone this call to the next turn of
// the event loop.
void IslandPanel::setState(const MarketState& state) {
    m_state = state;
    rebuild();
}

// Takes a new copy of what the controller knows and rebuilds from it. Without a controller the
// previous values stay and the panel is still rebuilt.
void IslandPanel::refresh() {
    auto* c = AppScope::read<AppController>(this);
    if (c) {
        m_shellsOn = c->shellsEnabled();
        m_isla = gardenIsland(*c);
        m_ambience = gardenAmbience(*c);
    }
    // `m_tab` keeps the tab that was asked for and `m_shown` the one displayed, worked out again
    // on each refresh because it depends on whether shells are enabled.
    m_shown = islandTabShown(m_tab, m_shellsOn);
    rebuild();
}

// Replaces the contents of both areas but keeps the layouts, the scroll area and the scroll
// position. The new content is complete before the old one is deleted, so the scroll area goes
// from one to the other in a single step.
void IslandPanel::rebuild() {
    const int scrolled = m_scroll->verticalScrollBar()->value();
    // A taken item belongs to the caller, and deleting it does not delete its widget, so both are
    // deleted. For spacings `widget()` is null, and deleting null does nothing.
    while (QLayoutItem* item = m_fixed->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    auto* content = new QWidget;
    content->setAutoFillBackground(false);
    auto* column = new QVBoxLayout(content);
    // The space below the content comes to 20 in both forms: the sheet has it all here, while the
    // dialog has 4 here and the other 16 as the panel's outer bottom margin.
    column->setContentsMargins(kSide, 0, kSide, m_inSheet ? 20 : 20 - kDialogFoot);
    column->setSpacing(0);

    // In the sheet everything scrolls; in the dialog the title, the wallet and the switch stay.
    QVBoxLayout* top = m_inSheet ? column : m_fixed;
    top->addWidget(titleRow());
    if (m_shown == IslandTab::mercado) {
        top->addSpacing(12);
        top->addWidget(wallet());
        top->addSpacing(12);
        top->addWidget(groups());
    }
    // In the dialog this gap is already the bottom margin of the fixed box.
    if (m_inSheet) column->addSpacing(12);
    m_fixedBox->setVisible(!m_inSheet);
    // Widgets put into the shown top box after a refresh show at once.
    for (int i = 0; i < m_fixed->count(); ++i)
        if (QWidget* w = m_fixed->itemAt(i)->widget()) w->show();

    switch (m_shown) {
    case IslandTab::mercado:
        column->addWidget(market());
        break;
    case IslandTab::coleccion:
        column->addWidget(collection());
        break;
    case IslandTab::conchas:
        column->addWidget(rules());
        break;
    }
    // Takes up the spare height when the content is shorter than the viewport, so the widgets stay
    // together at the top.
    column->addStretch(1);
    // `takeWidget` hands the old content back to the caller, who has to delete it. On the first
    // build it returns null, which `delete` accepts.
    delete m_scroll->takeWidget();
    m_scroll->setWidget(content);
    content->setAutoFillBackground(false);  // setWidget turns it on: the dialog's rounded face shows through
    // The bar limits the value to its range, so content that has become shorter ends up scrolled
    // to its end at most.
    m_scroll->verticalScrollBar()->setValue(scrolled);
    updateGeometry();
    // Scrolls to the focused card once in the panel's life; later rebuilds keep the position the
    // user has chosen. It waits for the next turn because the new widgets have no final geometry
    // yet, and it then finds the card of the latest rebuild, even if `setState` was called in
    // between.
    if (!m_scrolledOnce && m_focus) {
        m_scrolledOnce = true;
        QPointer<IslandPanel> self(this);
        QTimer::singleShot(0, this, [self] {
            if (self) self->scrollToFocus();
        });
    }
}

// The height at which nothing would have to scroll. In the dialog the fixed box and the bottom
// margin are added to the content; in the sheet the fixed box is hidden and everything is in the
// content.
int IslandPanel::naturalHeight(int width) const {
    int h = m_inSheet ? 0 : m_fixedBox->sizeHint().height() + kDialogFoot;
    if (QWidget* content = m_scroll->widget())
        h += content->hasHeightForWidth() ? content->heightForWidth(width) : content->sizeHint().height();
    return h;
}

// Brings the card to about a third of the way down the viewport. It does nothing when the market
// shown has no focused card.
void IslandPanel::scrollToFocus() {
    if (!m_focusCard || !m_scroll->widget()) return;
    QWidget* content = m_scroll->widget();
    // Not laid out yet (the panel has just been placed): try again on the next turn.
    if (m_scroll->viewport()->height() <= 0 || m_focusCard->height() <= 0 || !m_focusCard->isVisible()) {
        // The counter is not reset, so there are at most ten further attempts; a panel that stays
        // hidden does not keep the event loop busy.
        if (++m_scrollTries > 10) return;
        QPointer<IslandPanel> self(this);
        QTimer::singleShot(0, this, [self] {
            if (self) self->scrollToFocus();
        });
        return;
    }
    const int y = m_focusCard->mapTo(content, QPoint(0, 0)).y();
    // With the card at y 500 and a viewport 400 high the target is 500 - 120 = 380. A card at y 50
    // would give -70, which is raised to 0.
    const int target = std::max(0, int(y - 0.3 * m_scroll->viewport()->height()));
    QScrollBar* bar = m_scroll->verticalScrollBar();
    const int ms = TolvaMotion::ofMs(240);
    // A duration of 0 means there is nothing to animate, so the bar jumps straight to the target.
    if (ms <= 0) {
        bar->setValue(target);
        return;
    }
    auto* anim = new QVariantAnimation(this);
    anim->setStartValue(bar->value());
    anim->setEndValue(target);
    anim->setDuration(ms);
    anim->setEasingCurve(QEasingCurve::InOutCubic);
    // The animation belongs to the panel and deletes itself when it stops; the guarded pointer
    // covers the case that the scroll bar goes first.
    QPointer<QScrollBar> guard(bar);
    connect(anim, &QVariantAnimation::valueChanged, this, [guard](const QVariant& v) {
        if (guard) guard->setValue(v.toInt());
    });
    anim->start(QAbstractAnimation::DeleteWhenStopped);
}

QWidget* IslandPanel::titleRow() {
    const TolvaTokens t = TolvaTokens::of(this);
    auto* row = new QWidget;
    auto* h = new QHBoxLayout(row);
    h->setContentsMargins(0, 0, 0, 0);
    h->setSpacing(10);
    QString title;
    switch (m_shown) {
    case IslandTab::mercado:
        h->addWidget(new TolvaIcon(kMarketGlyph, 24, t.accent));
        title = QStringLiteral("Mercado");
        break;
    case IslandTab::coleccion:
        h->addWidget(new TolvaIcon(kCollectionGlyph, 24, t.accent));
        title = QStringLiteral("Colección de árboles");
        break;
    case IslandTab::conchas:
        h->addWidget(new ResourceIcon(Resource::shell, 24));
        title = QStringLiteral("Cómo se ganan conchas");
        break;
    }
    auto* text = new PanelText(title, activeTheme().text.titleLarge.withWeight(700).withColor(t.ink), 1);
    text->setObjectName(keys::islandPanelTitle());
    h->addWidget(text, 1, Qt::AlignVCenter);
    // The sheet has no close button, since it closes with its handle or a press outside it.
    if (!m_inSheet) {
        auto* close = new KitButton(ButtonVariant::icon);
        close->setGlyph(glyph::kClose);
        close->setObjectName(keys::islandPanelClose());
        close->setToolTip(plainToolTip(QStringLiteral("Cerrar")));
        connect(close, &QAbstractButton::clicked, this, [this] { closeRoute(this); });
        h->addWidget(close);
    }
    return row;
}

// Shows three counters side by side with equal stretch, so they share the width evenly whatever
// the length of their numbers. The shell figure is the same spendable balance that `market` passes
// to its cards.
QWidget* IslandPanel::wallet() {
    const TolvaTokens t = TolvaTokens::of(this);
    auto* box = new Box(t.panel, t.border, 12);
    auto* row = new QHBoxLayout(box);
    row->setContentsMargins(12, 10, 12, 10);
    row->setSpacing(8);
    struct Counter {
        QString key;
        Resource resource;
        qint64 number;
        QString label, tip;
    };
    const QList<Counter> counters = {
        {keys::marketShells(), Resource::shell, m_isla.saldo().spendable(), QStringLiteral("conchas"),
         QStringLiteral("Conchas disponibles para gastar en el Mercado")},
        {keys::marketHarvests(), Resource::harvest, m_isla.llaves().harvests, QStringLiteral("cosechados"),
         QStringLiteral("Árboles cosechados: abren el velero, el molino y la terraza")},
        {keys::marketWeeks(), Resource::week, m_isla.llaves().weeks, QStringLiteral("semanas en orden"),
         QStringLiteral("Semanas en orden: abren el huerto, las colmenas y el faro")},
    };
    for (const Counter& c : counters) {
        auto* purse = new QWidget;
        purse->setObjectName(c.key);
        purse->setToolTip(plainToolTip(c.tip));
        auto* h = new QHBoxLayout(purse);
        h->setContentsMargins(0, 0, 0, 0);
        h->setSpacing(8);
        h->addWidget(new ResourceIcon(c.resource, 24), 0, Qt::AlignVCenter);
        auto* texts = new QVBoxLayout;
        texts->setSpacing(0);
        auto* number = new PanelText(QString::number(c.number), TolvaType::figure(t.ink, 16, true), 1);
        // `PanelText` paints its string itself, so the number is also given as the accessible name
        // for screen readers.
        number->setAccessibleName(QString::number(c.number));
        texts->addWidget(number);
        texts->addWidget(new PanelText(c.label, panelSmall(this), 2));
        h->addLayout(texts, 1);
        row->addWidget(purse, 1);
    }
    return box;
}

QWidget* IslandPanel::groups() {
    const QList<std::pair<MarketGroup, QString>> items = {
        {MarketGroup::todas, QStringLiteral("Todo")},
        {MarketGroup::mejoras, QStringLiteral("Mejorar")},
        {MarketGroup::nuevas, QStringLiteral("Construir")},
        {MarketGroup::animales, QStringLiteral("Animales")},
        {MarketGroup::expedicion, QStringLiteral("Expedición")},
    };
    QList<DioramaItem> list;
    // The group travels through the switch as an int and is cast back in the callback, so the two
    // casts have to stay in step.
    for (const auto& [g, label] : items) list << DioramaItem{std::nullopt, keys::marketGroup(groupId(g)), label, int(g)};
    QPointer<IslandPanel> self(this);
    auto* sw = new DioramaSwitch(
        list, int(m_state.group),
        [self](const QVariant& v) {
            if (!self) return;
            const MarketGroup g = MarketGroup(v.toInt());
            // Rebuilt on the next turn: the switch that called is one of the widgets replaced.
            QTimer::singleShot(0, self, [self, g] {
                if (self) self->setState(self->m_state.choose(g));
            });
        },
        !m_inSheet);
    sw->setObjectName(keys::marketGroups());
    if (!m_inSheet) return sw;
    // The sheet can be narrower than the five entries. The scroll area leaves the switch at its
    // own size and lets it be moved sideways; as both scroll bars are hidden, the strip needs just
    // the height of the switch.
    auto* strip = new QScrollArea;
    strip->setFrameShape(QFrame::NoFrame);
    strip->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    strip->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    strip->setWidget(sw);
    strip->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    strip->viewport()->setAutoFillBackground(false);
    strip->setFixedHeight(sw->sizeHint().height());
    return strip;
}

QWidget* IslandPanel::market() {
    if (m_state.group == MarketGroup::expedicion) return expedition();
    auto* grid = new CellGrid([](double w) { return marketColumns(w); });
    grid->setObjectName(keys::marketGrid());
    const qint64 spendable = m_isla.saldo().spendable();
    QPointer<IslandPanel> self(this);
    // Cleared before the cards are made, so that a group without the focused kind leaves nothing
    // to scroll to.
    m_focusCard = nullptr;
    for (const QString& kind : marketKinds(m_state.group)) {
        const ObraOffer offer = obraOffer(m_isla, kind);
        const bool selected = m_state.selected == kind;
        // The card that calls this owns the function and is deleted by the rebuild, so the change
        // of state waits for the next turn. `tap` is applied to the state as it is then, not as it
        // was when the card was made.
        auto onTap = [self, kind] {
            if (!self) return;
            QTimer::singleShot(0, self, [self, kind] {
                if (self) self->setState(self->m_state.tap(kind));
            });
        };
        // The offer is captured by value, so the cost, hours and level that are ordered are the
        // ones the card displayed, even if the island data has changed since. The build is
        // requested at once; just the change of the market state is postponed.
        auto onBuild = [self, offer] {
            if (!self) return;
            if (auto* c = AppScope::read<AppController>(self))
                c->buildObra(offer.obra.cost, obraBuildHours(offer.obra.kind, offer.obra.level), offer.obra.kind,
                             offer.obra.level);
            QTimer::singleShot(0, self, [self] {
                if (self) self->setState(self->m_state.built());
            });
        };
        auto* card = new ObraCard(offer, selected, spendable, m_ambience.season, onTap, onBuild);
        // A card counts as focused when it is also the selected one. Once the user selects another
        // kind, no card is remembered. An empty `m_focus` equals no kind.
        if (selected && m_focus == kind) m_focusCard = card;
        grid->add(card);
    }
    return grid;
}

// Lists the steps of the expedition in place of the grid. The season is read once and used for the
// steps, the choice of ornament and the name sent, so a button acts on the season it was shown
// with.
QWidget* IslandPanel::expedition() {
    const TolvaTokens t = TolvaTokens::of(this);
    auto* box = new QWidget;
    box->setObjectName(keys::marketExpedition());
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    QPointer<IslandPanel> self(this);
    const Season season = m_ambience.season;
    for (const ExpeditionStep& step : expeditionSteps(m_isla, season)) {
        const QColor fill = step.done ? alpha(t.accentSoft, 0.45) : t.card;
        const QColor border = step.done ? alpha(t.accent, 0.7) : t.border;
        auto* card = new Box(fill, border, 12);
        card->setObjectName(keys::expeditionStep(step.id));
        auto* row = new QHBoxLayout(card);
        row->setContentsMargins(12, 10, 12, 10);
        row->setSpacing(10);
        // Done is tested before open, so a step that is both appears as done. Glyph, ink, fill and
        // border follow the same order of precedence.
        const IconGlyph glyph = step.done ? kStepDone : step.open ? kStepOpen : kStepClosed;
        const QColor ink = step.done ? t.accent : step.open ? t.inkMuted : t.inkFaint;
        row->addWidget(new TolvaIcon(glyph, 20, ink), 0, Qt::AlignTop);
        auto* texts = new QVBoxLayout;
        texts->setSpacing(2);
        texts->addWidget(new PanelText(QString::number(step.number) + QStringLiteral(". ") + step.title,
                                       strong(this, 14, step.open || step.done ? t.ink : t.inkFaint)));
        texts->addWidget(new PanelText(step.text, panelSmall(this)));
        row->addLayout(texts, 1);
        if (!step.buttonKey.isEmpty()) {
            const bool sail = step.id == QLatin1String("zarpar");
            auto* button = dialogButton(sail ? ButtonVariant::filled : ButtonVariant::text, step.buttonLabel);
            button->setObjectName(step.buttonKey);
            button->setEnabled(step.buttonEnabled);
            if (sail) addShellIcon(button);
            // The click comes after the loop has ended, so the handler needs its own copy of the
            // id rather than a reference to the step.
            const QString id = step.id;
            connect(button, &QAbstractButton::clicked, this, [self, id, season] {
                if (!self) return;
                if (id == QLatin1String("zarpar")) {
                    auto* c = AppScope::read<AppController>(self);
                    // The next ornament is looked up at the click, from the island data of the
                    // latest refresh. If there is none left for the season, nothing is sent. This
                    // branch changes no market state and so needs no postponed rebuild.
                    const std::optional<QString> next = self->m_isla.siguienteAdorno(season);
                    if (c && next) c->sendExpedition(*next, seasonName(season));
                    return;
                }
                // The remaining buttons lead to another group of the market: the step `muelle` to
                // the upgrades, with that work chosen, and any other step to the new works, with
                // `velero` chosen.
                const MarketState to = id == QLatin1String("muelle")
                                           ? MarketState{MarketGroup::mejoras, QStringLiteral("muelle")}
                                           : MarketState{MarketGroup::nuevas, QStringLiteral("velero")};
                QTimer::singleShot(0, self, [self, to] {
                    if (self) self->setState(to);
                });
            });
            row->addWidget(button, 0, Qt::AlignVCenter);
        }
        column->addWidget(card);
    }
    const QString brought = adornosTraidosLine(m_isla);
    if (!brought.isEmpty()) {
        auto* line = new PanelText(brought, panelSmall(this, t.inkFaint));
        line->setObjectName(keys::expeditionBrought());
        column->addWidget(line);
    }
    return box;
}

// Reads the projects when the panel is rebuilt and leaves the sorting into sections to
// `collectionModel`. Without a controller it shows the collection for no projects, outside the
// southern hemisphere, at the real time.
QWidget* IslandPanel::collection() {
    const TolvaTokens t = TolvaTokens::of(this);
    auto* c = AppScope::read<AppController>(this);
    const bool south = c ? gardenSouth(*c) : false;
    const QList<TaskList> projects = c ? c->projects() : QList<TaskList>{};
    const QDateTime now = (c ? c->clock() : Clock::real()).nowUtc();
    const CollectionModel m = collectionModel(projects, south, now);

    auto* box = new QWidget;
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    // The summary: discovered species on the left, what planting today can bring on the right.
    auto* summary = new QWidget;
    auto* halves = new QHBoxLayout(summary);
    halves->setContentsMargins(0, 0, 0, 0);
    halves->setSpacing(0);
    auto* left = new QVBoxLayout;
    left->setSpacing(0);
    auto* count = new QHBoxLayout;
    count->setSpacing(0);
    auto* found = new PanelText(QString::number(m.discovered), TolvaType::figure(t.ink, 24, true), 1);
    found->setObjectName(QStringLiteral("coleccion-descubiertas"));
    count->addWidget(found, 0, Qt::AlignBottom);
    // The total 14 is written out here and again as the divisor of the progress bar, so the two
    // have to be changed together. The divisor is a floating point number because 5 / 14 in
    // integers would be 0, not 0.357.
    count->addWidget(new PanelText(QStringLiteral(" / 14"), TolvaType::figure(t.inkFaint, 14)), 1, Qt::AlignBottom);
    left->addLayout(count);
    left->addWidget(new PanelText(QStringLiteral("especies descubiertas"), panelSmall(this)));
    left->addSpacing(8);
    left->addWidget(new PixelProgress(m.discovered / 14.0, t.accent, 4, 2));
    halves->addLayout(left, 1);
    auto* divider = new Painted(QSize(24, 40), [this](QPainter& p, const QRect& r) {
        p.fillRect(QRectF(r.center().x(), 0, 1, r.height()), TolvaTokens::of(this).border);
    });
    // Lifts the height limits so that the layout can stretch the divider to the taller of the two
    // halves; the line is painted over whatever height it gets.
    divider->setMinimumHeight(0);
    divider->setMaximumHeight(QWIDGETSIZE_MAX);
    halves->addWidget(divider);
    auto* right = new QVBoxLayout;
    right->setSpacing(2);
    right->addWidget(new PanelText(QStringLiteral("Si plantas hoy"), panelSmall(this)));
    auto* nowLine = new PanelText(m.nowLine, strong(this, 14));
    nowLine->setObjectName(QStringLiteral("coleccion-ahora"));
    right->addWidget(nowLine);
    auto* missing = new PanelText(m.missingLine, panelSmall(this, m.missing > 0 ? t.accent : t.inkFaint));
    missing->setObjectName(QStringLiteral("coleccion-faltan"));
    right->addWidget(missing);
    right->addStretch(1);
    halves->addLayout(right, 1);
    auto* card = new TolvaCard(summary, QMargins(12, 12, 12, 12), 16);
    card->setObjectName(keys::collectionPeriod());
    column->addWidget(card);

    for (const CollectionSection& section : m.sections) {
        column->addSpacing(16);
        auto* header = new QHBoxLayout;
        header->setSpacing(8);
        TextStyle name = activeTheme().text.bodySmall.withSize(12).withWeight(700).withColor(t.ink);
        name.font.setLetterSpacing(QFont::AbsoluteSpacing, 0.6);
        name.lineHeight = 1.2;
        // The name is put in capitals for display alone; the object name of the mark below is made
        // from the section's name as it stands.
        header->addWidget(new PanelText(section.name.toUpper(), name, 1));
        TextStyle dates = activeTheme().text.bodySmall.withSize(12).withWeight(600).withColor(t.inkMuted);
        dates.tabularFigures = true;
        header->addWidget(new PanelText(section.dates, dates, 1));
        if (section.current) {
            // The function captures the panel, which is safe to use there because the mark is a
            // descendant of the panel and goes with it. A radius of half the height, 9 of 18,
            // makes the ends fully round.
            auto* mark = new Painted(QSize(48, 18), [this](QPainter& p, const QRect& r) {
                const TolvaTokens tk = TolvaTokens::of(this);
                p.setPen(Qt::NoPen);
                p.setBrush(tk.accentSoft);
                p.drawRoundedRect(QRectF(r), r.height() / 2.0, r.height() / 2.0);
                drawText(p, QRectF(r), QStringLiteral("Ahora"),
                         activeTheme().text.bodySmall.withSize(12).withWeight(700).withColor(tk.accent),
                         {Qt::AlignCenter, 1, false});
            });
            mark->setObjectName(keys::collectionNow(section.name));
            header->addWidget(mark);
        }
        header->addStretch(1);
        column->addLayout(header);
        column->addSpacing(8);
        auto* grid = new CellGrid([](double w) { return collectionColumns(w); });
        for (const TreeSpecies& s : section.species)
            grid->add(new SpeciesCard(s, m.discoveredKeys.contains(s.key), 96, speciesHint(s, section)));
        column->addWidget(grid);
    }
    return box;
}

// Lists the ways of earning shells with this week's progress. The tasks are fetched once and serve
// both the week and the bottles, and the three figures use the same controller's clock.
QWidget* IslandPanel::rules() {
    const TolvaTokens t = TolvaTokens::of(this);
    auto* c = AppScope::read<AppController>(this);
    SemanaEnOrden week;
    ConchasSemana shells;
    int bottles = 0;
    // Without a signed-in user or a store the figures keep their defaults, and the rules are still
    // listed.
    if (c && c->user() && c->store()) {
        const QString userId = c->user()->id;
        const QList<Task> tasks = c->store()->plainTasks();
        week = SemanaEnOrden::of(tasks, userId, c->clock());
        shells = ConchasSemana::of(c->store()->rewards(), c->clock());
        bottles = bottlesNow(tasks, userId, c->store()->lists(userId), c->clock());
    }
    auto* box = new QWidget;
    box->setObjectName(keys::rulesColumn());
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(
        new PanelText(QStringLiteral("Haciendo lo que ya haces. A la derecha, lo que llevas esta semana."), panelSmall(this)));
    column->addSpacing(8);
    for (const EarningRule& rule : earningRules(week, shells, bottles)) {
        auto* row = new QWidget;
        if (!rule.key.isEmpty()) row->setObjectName(rule.key);
        auto* h = new QHBoxLayout(row);
        h->setContentsMargins(0, 8, 0, 8);
        h->setSpacing(12);
        h->addWidget(new TolvaIcon(IconGlyph{rule.glyph, rule.fill ? IconFont::fill : IconFont::duotone}, 20, t.warn), 0,
                     Qt::AlignTop);
        auto* texts = new QVBoxLayout;
        texts->setSpacing(0);
        texts->addWidget(new PanelText(rule.title, activeTheme().text.bodyMedium.withSize(14).withWeight(600).withColor(t.ink)));
        texts->addWidget(new PanelText(rule.text, panelSmall(this)));
        if (!rule.note.isEmpty()) {
            auto* note = new PanelText(rule.note, panelSmall(this, t.inkFaint));
            note->setObjectName(QStringLiteral("conchas-nota"));
            texts->addWidget(note);
        }
        h->addLayout(texts, 1);
        // A rule without a weekly figure leaves the right side empty and its text takes the whole
        // width. A figure that has reached its full amount is drawn in the accent colour.
        if (!rule.week.isEmpty()) {
            auto* figure = new PanelText(rule.week, TolvaType::figure(rule.full ? t.accent : t.inkMuted, 12, true), 1);
            figure->setObjectName(QStringLiteral("conchas-cifra"));
            // A widget that is transparent for the mouse does not notice the pointer and would not
            // show the tool tip set below.
            figure->setAttribute(Qt::WA_TransparentForMouseEvents, false);
            figure->setToolTip(plainToolTip(QStringLiteral("Esta semana")));
            h->addWidget(figure, 0, Qt::AlignTop);
        }
        column->addWidget(row);
    }
    column->addSpacing(12);
    column->addWidget(new PanelText(
        QStringLiteral("Algunas obras piden además semanas en orden o árboles cosechados: no se gastan, se acumulan. "
                       "Lo ganado queda firme a las 24 h (reabrir antes devuelve lo que no hayas gastado) y los topes "
                       "vuelven a cero el lunes."),
        panelSmall(this, t.inkFaint)));
    return box;
}

// ---- opening

namespace {

// Declared ahead because the two call each other: the follower opens a panel again through this
// function, and the function gives each panel it opens a follower.
Route* pushIslandPanel(QWidget* context, IslandTab tab, std::optional<QString> focus,
                       std::optional<MarketState> state, std::function<void()> done);

// Watches the window of an open island panel: when its width crosses the panel's line, the panel
// closes and opens again in the other form (a dialog wide, a sheet narrow) on what it showed.
class IslandPanelFollower final : public QObject {
public:
    // The panel is the parent, so the follower is deleted with it, and Qt then removes the event
    // filter from the window. The context is held by a guarded pointer because it can disappear
    // while the panel is open.
    IslandPanelFollower(QWidget* context, IslandPanel* panel, bool dialog, std::shared_ptr<bool> moving,
                        std::function<void()> done)
        : QObject(panel), m_context(context), m_panel(panel), m_dialog(dialog), m_moving(std::move(moving)),
          m_done(std::move(done)) {
        m_window = context->window();
        m_host = OverlayHost::of(context);
        m_window->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        // A drag of the window edge sends many resize events; `m_scheduled` turns those that
        // arrive before the postponed call into a single move. The filter returns false so that
        // the window still handles its resize.
        if (watched == m_window && event->type() == QEvent::Resize &&
            islandPanelFrame(m_window->size()).dialog != m_dialog && !m_scheduled) {
            m_scheduled = true;
            // Once the window has laid itself out at its new size.
            QTimer::singleShot(0, this, [this] { move(); });
        }
        return false;
    }

private:
    void move() {
        m_scheduled = false;
        Route* route = m_panel ? Route::of(m_panel) : nullptr;
        // The page it opened over may have gone with the shell it stood in (the narrow shell's
        // island tab as the window widens): the panel opens again over the window's overlays.
        QPointer<QWidget> context = m_context ? m_context.data() : static_cast<QWidget*>(m_host.data());
        if (!context || !m_panel || !route || route->isClosed()) return;
        // Tested again because the window may have returned to its former size class between the
        // event and this call.
        if (islandPanelFrame(m_window->size()).dialog == m_dialog) return;
        *m_moving = true;
        // Everything the new panel needs is copied out before the old route closes, as the panel
        // and this follower go with it. The market state is passed besides the focus, so the group
        // and selection the user had reached are kept.
        const IslandTab tab = m_panel->tab();
        const std::optional<QString> focus = m_panel->focus();
        const MarketState state = m_panel->state();
        std::function<void()> done = m_done;
        route->close();  // deletes this follower with the panel, later
        // Tested again because closing the route may have taken the context with it.
        if (context) pushIslandPanel(context, tab, focus, state, std::move(done));
    }

    QPointer<QWidget> m_context;
    QPointer<QWidget> m_window;
    QPointer<OverlayHost> m_host;
    QPointer<IslandPanel> m_panel;
    bool m_dialog;
    bool m_scheduled = false;
    std::shared_ptr<bool> m_moving;  // the route closes to open again: its `done` waits for the new one
    std::function<void()> m_done;
};

// Picks the form from the window's size, fills the panel and pushes it on the overlay host.
// `context` must not be null. A given `state` is applied before the push, so the first layout
// already shows the restored market.
Route* pushIslandPanel(QWidget* context, IslandTab tab, std::optional<QString> focus,
                       std::optional<MarketState> state, std::function<void()> done) {
    QWidget* window = context->window();
    const IslandPanelFrame frame = islandPanelFrame(window->size());
    OverlayHost* host = OverlayHost::of(context);
    auto moving = std::make_shared<bool>(false);
    // Holds its own copy of `done`, since the original is moved into the follower at the end. The
    // flag is shared for the same reason: handler and follower both need it, and neither has to
    // outlive the other. Each opening gets a new flag, so the last panel in a chain of changes
    // reports the close.
    auto finished = [moving, done](RouteResult) {
        if (!*moving && done) done();
    };
    IslandPanel* panel = nullptr;
    Route* route = nullptr;
    if (frame.dialog) {
        auto* surface = new DialogSurface(DialogSurface::Shape::dialog, host);
        panel = new IslandPanel(tab, std::move(focus), false, surface);
        surface->column()->setContentsMargins(0, 0, 0, surface->bandDepth());
        surface->column()->addWidget(panel);
        OverlayOptions o;
        o.barrier = TolvaTokens::of(context).scrim;
        o.inset = QMargins(16, 16, 16, 16);
        o.followContent = panel->tab() != IslandTab::mercado;
        QPointer<IslandPanel> guard(panel);
        // The market takes the full height limit, so changing the group does not resize the
        // dialog. Other tabs shrink to their content: with a limit of 700, a natural height of 480
        // gives 483 and one of 900 gives 700. If the panel is already gone, the limit is used.
        o.size = [guard](QSize win) {
            const int limit = islandPanelFrame(win).heightLimit;
            if (!guard || guard->tab() == IslandTab::mercado) return QSize(kIslandPanelWidth, limit);
            return QSize(kIslandPanelWidth, std::min(limit, guard->naturalHeight(kIslandPanelWidth) + 3));
        };
        if (state) panel->setState(*state);
        route = host->push(surface, o, finished);
    } else {
        auto* sheet = new IslandSheetFrame(host);
        panel = new IslandPanel(tab, std::move(focus), true, sheet);
        sheet->column()->addWidget(panel, 1);
        OverlayOptions o;
        // The sheet frame paints the scrim itself, so a coloured barrier would darken the window
        // twice. It also has to fill the window to receive the presses outside the sheet.
        o.barrier = Qt::transparent;
        o.placement = OverlayPlacement::fill;
        if (state) panel->setState(*state);
        route = host->push(sheet, o, finished);
    }
    // No pointer is kept, because the panel owns the follower as its parent.
    new IslandPanelFollower(context, panel, frame.dialog, moving, std::move(done));
    return route;
}

}  // namespace

// The entry point for the rest of the program. It starts without a market state, so the panel
// derives one from `focus`; a null context opens nothing and returns null, and `done` is then not
// called.
Route* showIslandPanel(QWidget* context, IslandTab tab, std::optional<QString> focus, std::function<void()> done) {
    if (!context) return nullptr;
    return pushIslandPanel(context, tab, std::move(focus), std::nullopt, std::move(done));
}

}  // namespace verdanel
