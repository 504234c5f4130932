/*
 * Shows the hub page from a HubModel and passes taps on to the callbacks in ListsHubArgs. A
 * controller notice runs refresh(), which reads the controller into HubInputs, builds the model
 * and boils it down to a signature string; rebuild() runs only when that string differs from the
 * last one. A rebuild drops the column's widgets and makes new ones, while the scroll area and the
 * floating button stay. Tiles and rows therefore hold copies of their data, and handlers hold a
 * QPointer to the hub, since either side may be gone by the time a handler runs.
 */
#include "ui/shell/lists_hub.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>

#include "core/dates.h"
#include "core/habit_calendar.h"
#include "state/app_controller.h"
#include "ui/kit/app_scope.h"
#include "ui/kit/controls.h"
#include "ui/kit/avatars.h"
#include "ui/kit/dialogs.h"
#include "ui/kit/glyphs.h"
#include "ui/kit/keys.h"
#include "ui/kit/kit_button.h"
#include "ui/kit/kit_forms.h"
#include "ui/kit/shadows.h"
#include "ui/kit/theme.h"
#include "ui/kit/tolva_card.h"
#include "ui/kit/tolva_icons.h"
#include "ui/kit/tolva_type.h"
#include "ui/shell/home_slots.h"
#include "ui/shell/nav_menus.h"
#include "ui/shell/nav_widgets.h"
#include "ui/shell/sync_indicator.h"

namespace verdanel {

namespace {

constexpr IconGlyph kSearchGlyph{0xE30D};
constexpr IconGlyph kCreateGlyph{0xE2F9};
constexpr IconGlyph kQuickCaptureGlyph{0xE3D5};
constexpr int kSide = 16;

// The habits key is matched by hand and the rest go through smartViewFromName; a key that names no
// view gets the same glyph as `all`.
IconGlyph topGlyph(const QString& key) {
    if (key == QLatin1String("habits")) return IconGlyph{0xE47D};
    if (const auto v = smartViewFromName(key)) {
        switch (*v) {
        case SmartView::myDay: return IconGlyph{0xE473};
        case SmartView::planned: return IconGlyph{0xE7B5};
        case SmartView::important: return IconGlyph{0xE46B};
        case SmartView::assigned: return IconGlyph{0xEAFB};
        case SmartView::all: return IconGlyph{0xEADD};
        }
    }
    return IconGlyph{0xEADD};
}

// Starts from the title style and sets its letter spacing to 0. A caller that wants another
// spacing sets it afterwards, as the row names do with -0.2.
TextStyle bodyStyle(const QColor& color, double size, int weight = 400) {
    TextStyle s = TolvaType::titleStyle(color, size, weight);
    s.font.setLetterSpacing(QFont::AbsoluteSpacing, 0);
    return s;
}

// Counts are measured and drawn with these same options, so the width set aside for a count is the
// width its text takes.
const TextOptions kOneLine{Qt::AlignLeft | Qt::AlignVCenter, 1, false};

// A button that tells a tap from a press held for `kLongPressMs`: a held press runs the long
// press at once and the release that follows is no tap. On a desktop the held mouse button is
// the long press.
class PressButton : public QAbstractButton {
public:
    explicit PressButton(QWidget* parent = nullptr) : QAbstractButton(parent) {
        setCursor(Qt::PointingHandCursor);
        setAttribute(Qt::WA_Hover);
        m_hold.setSingleShot(true);
        m_hold.setInterval(MobileListsHub::kLongPressMs);
        // The flag is set before the callback runs, so a release that arrives meanwhile is already
        // known as the end of a hold. setDown(false) alone would not do: moving the mouse inside
        // the button with the left button still held puts it down again, and the release would
        // then click.
        QObject::connect(&m_hold, &QTimer::timeout, this, [this] {
            m_held = true;
            setDown(false);
            if (m_onLongPress) m_onLongPress();
        });
        // Taps come from clicked() and not from the mouse handlers, so a press of the space key or
        // a call of click() counts as a tap too. The hold timer starts from the mouse alone.
        QObject::connect(this, &QAbstractButton::clicked, this, [this] {
            if (m_onTap) m_onTap();
        });
    }
    void setOnTap(std::function<void()> f) { m_onTap = std::move(f); }
    void setOnLongPress(std::function<void()> f) { m_onLongPress = std::move(f); }

protected:
    void mousePressEvent(QMouseEvent* e) override {
        // Each press starts afresh, even if the release that should have ended an earlier hold
        // went elsewhere.
        m_held = false;
        // Without a long press callback the timer never starts, and a hold of any length ends as
        // an ordinary tap.
        if (e->button() == Qt::LeftButton && m_onLongPress) m_hold.start();
        QAbstractButton::mousePressEvent(e);
    }
    // Released after 300 ms, the timer is stopped before it fires and the base class emits
    // clicked(). Released after 700 ms, m_held has been set since 500 ms, and the event ends here
    // without reaching the base class, so no clicked() follows.
    void mouseReleaseEvent(QMouseEvent* e) override {
        m_hold.stop();
        if (m_held) {
            m_held = false;
            setDown(false);
            e->accept();
            return;
        }
        QAbstractButton::mouseReleaseEvent(e);
    }
    bool event(QEvent* e) override {
        // paintInk() reads underMouse(), so the surface is repainted when the pointer enters and
        // when it leaves.
        if (e->type() == QEvent::HoverEnter || e->type() == QEvent::HoverLeave) update();
        return QAbstractButton::event(e);
    }
    // The ink of a hovered or pressed surface.
    void paintInk(QPainter& p, const QRectF& r, double radius) {
        const TolvaTokens t = TolvaTokens::of(this);
        QColor ink = t.ink;
        // Pressed comes before hovered, so a button that is both gets 0.08; at rest the alpha is 0
        // and nothing is painted.
        ink.setAlphaF(isDown() ? 0.08 : underMouse() ? 0.04 : 0.0);
        if (ink.alphaF() <= 0) return;
        QPainterPath path;
        path.addRoundedRect(r, radius, radius);
        p.fillPath(path, ink);
    }

private:
    QTimer m_hold;
    bool m_held = false;
    std::function<void()> m_onTap;
    std::function<void()> m_onLongPress;
};

// The search bar: not a field, a tap opens the search page.
class SearchBar : public PressButton {
public:
    SearchBar() {
        setObjectName(keys::hubSearch());
        setAccessibleName(hub_text::kSearch);
        setFixedHeight(42);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const TolvaTokens t = TolvaTokens::of(this);
        // Half a pixel in on each side, so that an outline stroked along this edge falls on whole
        // pixels and stays within the widget.
        const QRectF r = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
        paintOutlinedBox(p, r, 10, t.card, t.border);
        // The ink goes over the card's fill and under the glyph and the text; painted before the
        // box it would be covered.
        paintInk(p, r, 10);
        TolvaIcons::paint(p, QRectF(12, 0, 20, height()), kSearchGlyph, 20, t.inkFaint);
        // The text starts 10 past the glyph, which ends at 32, and stops 12 short of the right
        // edge: 42 + 12 = 54.
        drawText(p, QRectF(42, 0, width() - 54, height()), hub_text::kSearch, bodyStyle(t.inkFaint, 16), kOneLine);
    }
};

// The settings button: the user's avatar in a round ink area, the sync state at its corner.
class SettingsButton : public PressButton {
public:
    SettingsButton(const Profile& profile) {
        setObjectName(keys::hubSettings());
        setToolTip(plainToolTip(hub_text::kSettings));
        setAccessibleName(hub_text::kSettings);
        setFixedSize(44, 44);
        m_avatar = new UserAvatar(profile, 14, this);
        // A child widget would otherwise be the one to receive the press, and neither the tap nor
        // the hold would start over the avatar.
        m_avatar->setAttribute(Qt::WA_TransparentForMouseEvents);
        m_avatar->setGeometry(8, 8, 28, 28);
        m_sync = new SyncIndicator(this);
        const int s = 16;
        // The avatar ends at 36 and the indicator may stand out by 4, so its far corner is at 40
        // and it starts at 40 - 16 = 24. Being created after the avatar, it is stacked above it.
        m_sync->setGeometry(36 + 4 - s, 36 + 4 - s, s, s);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // A radius of 22 is half the fixed side of 44, which makes the ink a circle.
        paintInk(p, QRectF(rect()), 22);
    }

private:
    UserAvatar* m_avatar;
    SyncIndicator* m_sync;
};

// One tile of the grid: full width in one row, or half width as a column.
class HubTileButton : public PressButton {
public:
    // Takes over `glyph`, which arrives without a parent, and keeps its own copy of the tile,
    // because the model the tile came from is replaced on the next refresh.
    HubTileButton(const HubTile& tile, QWidget* glyph) : m_tile(tile), m_glyph(glyph) {
        setObjectName(tile.key);
        setAccessibleName(tile.label);
        glyph->setParent(this);
        glyph->setAttribute(Qt::WA_TransparentForMouseEvents);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        setFixedHeight(tile.fullWidth ? 52 : 74);
    }

protected:
    void resizeEvent(QResizeEvent*) override {
        // In a full-width tile the glyph is centred, (52 - 20) / 2 = 16 from the top; in a half
        // tile it stays at the top, above the label.
        const int y = m_tile.fullWidth ? (height() - 20) / 2 : 12;
        m_glyph->setGeometry(14, y, 20, 20);
    }
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const TolvaTokens t = TolvaTokens::of(this);
        const QRectF r = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
        paintOutlinedBox(p, r, 10, t.card, t.border);
        paintInk(p, r, 10);
        const TextStyle label = bodyStyle(t.ink, 14, 600);
        TextStyle count = TolvaType::figure(t.ink, 16, true);
        // The extra pixel keeps a fractional measured width from cutting the last digit. An empty
        // count takes no width, and the tests below use that to skip drawing it.
        const double countW = m_tile.count.isEmpty() ? 0 : measureText(m_tile.count, count, -1, kOneLine).width() + 1;
        if (m_tile.fullWidth) {
            // The count is set against the right edge and the label gets what is left. In a tile
            // 360 wide with a countW of 21, the count starts at 325 and the label has 325 - 46 - 8
            // = 271.
            const double right = width() - 14 - countW;
            drawText(p, QRectF(46, 0, std::max(0.0, right - 46 - 8), height()), m_tile.label, label, kOneLine);
            if (countW > 0) drawText(p, QRectF(right, 0, countW, height()), m_tile.count, count, kOneLine);
            return;
        }
        // The count's box runs from 10 to 34 and the glyph from 12 to 32, so both are centred on
        // 22.
        if (countW > 0) drawText(p, QRectF(width() - 14 - countW, 10, countW, 24), m_tile.count, count, kOneLine);
        drawText(p, QRectF(14, 40, width() - 28, 22), m_tile.label, label, kOneLine);
    }

private:
    HubTile m_tile;
    QWidget* m_glyph;
};

// One list or project row of a group card.
class HubRowButton : public PressButton {
public:
    explicit HubRowButton(const HubRow& row) : m_row(row) {
        setObjectName(keys::hubSpace(row.list.id));
        setAccessibleName(row.list.displayName());
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        // A subtitle makes the row 8 taller: the name then takes 10 to 32 and the subtitle 32 to
        // 49, where a lone name is centred over the whole height.
        setFixedHeight(row.subtitle.isEmpty() ? 52 : 60);
        m_glyph = new ListGlyph(row.list, 26, false, this);
        m_glyph->setAttribute(Qt::WA_TransparentForMouseEvents);
    }

protected:
    // The glyph spans 15 to 41, which leaves 13 before the text at 54.
    void resizeEvent(QResizeEvent*) override { m_glyph->setGeometry(14 + 1, (height() - 26) / 2, 26, 26); }
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const TolvaTokens t = TolvaTokens::of(this);
        paintInk(p, QRectF(rect()), 0);
        TextStyle name = bodyStyle(t.ink, 16);
        name.font.setLetterSpacing(QFont::AbsoluteSpacing, -0.2);
        TextStyle countStyle = bodyStyle(t.inkFaint, 14);
        countStyle.tabularFigures = true;
        const QString count = m_row.count > 0 ? QString::number(m_row.count) : QString();
        const double countW = count.isEmpty() ? 0 : measureText(count, countStyle, -1, kOneLine).width() + 1;
        // The gap of 8 is taken off only when there is a count. A row 360 wide with a countW of 21
        // leaves 360 - 54 - 16 - 29 = 261 for the text; a very narrow row leaves 0, never a
        // negative width.
        const double textW = std::max(0.0, width() - 54.0 - 16 - (countW > 0 ? countW + 8 : 0));
        if (m_row.subtitle.isEmpty()) {
            drawText(p, QRectF(54, 0, textW, height()), m_row.list.displayName(), name, kOneLine);
        } else {
            drawText(p, QRectF(54, 10, textW, 22), m_row.list.displayName(), name, kOneLine);
            drawText(p, QRectF(54, 32, textW, 17), m_row.subtitle, bodyStyle(t.inkFaint, 12), kOneLine);
        }
        if (countW > 0) drawText(p, QRectF(width() - 16 - countW, 0, countW, height()), count, countStyle, kOneLine);
    }

private:
    HubRow m_row;
    QWidget* m_glyph;
};

// The rows of a group card with a 1 px divider between each two, indented 54.
class RowStack : public QWidget {
public:
    RowStack() {
        m_layout = new QVBoxLayout(this);
        m_layout->setContentsMargins(0, 0, 0, 0);
        // This one pixel of spacing is where the dividers are painted. With no spacing the rows,
        // being children, would be drawn over them.
        m_layout->setSpacing(1);
    }
    void add(QWidget* row) { m_layout->addWidget(row); }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        const QColor line = TolvaTokens::of(this).border;
        // Stops before the last row, so three rows give two lines and a single row gives none.
        for (int i = 0; i + 1 < m_layout->count(); ++i) {
            const QWidget* w = m_layout->itemAt(i)->widget();
            // bottom() is the last pixel row inside a widget, so one more is the gap: a first row
            // 52 high has its bottom at 51, its line at 52 and the next row at 53. The indent of
            // 54 is where the rows' text begins.
            if (w) p.fillRect(QRect(54, w->geometry().bottom() + 1, width() - 54, 1), line);
        }
    }

private:
    QVBoxLayout* m_layout;
};

// The colour is read once, when the label is made. signatureOf() includes the theme's colours, so
// a refresh that finds other ones makes the label anew.
QLabel* faintText(const QString& text) {
    const TolvaTokens t = TolvaTokens::of(nullptr);
    QLabel* l = plainLabel(text, bodyStyle(t.inkFaint, 14));
    l->setContentsMargins(4, 4, 4, 4);
    return l;
}

// The point 24 in from a widget's right edge, halfway down, in global coordinates.
QPoint menuPoint(const QWidget* w) { return w->mapToGlobal(QPoint(w->width() - 24, w->height() / 2)); }

// Joins what the page shows into one string that refresh() compares with the last. A new piece of
// shown data must be added here too, or a change in it alone would leave the old widgets standing.
QString signatureOf(const HubModel& m, const Profile& profile, bool quickCapture) {
    QStringList parts;
    parts << profile.id << profile.displayName << profile.avatarUrl.value_or(QString())
          << (quickCapture ? QStringLiteral("q") : QStringLiteral("-"));
    const TolvaTokens t = TolvaTokens::of(nullptr);
    parts << t.ink.name() << t.card.name();
    auto tile = [&](const HubTile& x) {
        parts << x.key << x.label << x.count;
        if (x.list) parts << x.list->emoji.value_or(QString()) << x.list->kind;
        if (x.filter) parts << x.filter->emoji.value_or(QString());
    };
    if (m.inboxTile) tile(*m.inboxTile);
    for (const auto& row : m.tileRows) {
        // Marks where a row begins, as "#" does for a section. Without the marks, items that keep
        // their order but move across a border could pass as unchanged.
        parts << QStringLiteral("|");
        for (const HubTile& x : row) tile(x);
    }
    // The collapsed flag counts even beside the rows: an area without lists has no rows either
    // way, so "c" or "o" is the only thing that changes when it is toggled.
    for (const HubSection& s : m.sections) {
        parts << QStringLiteral("#") << (s.area ? s.area->id : QString()) << s.title << s.emoji
              << (s.collapsed ? QStringLiteral("c") : QStringLiteral("o"));
        // A row hands its whole list to ListGlyph, so the string also carries fields the row
        // doesn't write out as text, such as the kind, the status and the done count.
        for (const HubRow& r : s.rows)
            parts << r.list.id << r.list.displayName() << r.list.emoji.value_or(QString()) << r.list.kind
                  << r.list.status.value_or(QString()) << r.subtitle << QString::number(r.count)
                  << QString::number(r.list.doneCount);
    }
    return parts.join(QChar(0x1F));
}

}  // namespace

MobileListsHub::MobileListsHub(ListsHubArgs args, QWidget* parent) : QWidget(parent), m_args(std::move(args)) {
    setObjectName(keys::listsHub());
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_scroll = new QScrollArea(this);
    m_scroll->setFrameShape(QFrame::NoFrame);
    // Makes the column follow the width of the viewport, so the expanding tiles and rows fill it
    // and no sideways scrolling is needed.
    m_scroll->setWidgetResizable(true);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_column = new QWidget;
    m_columnLayout = new QVBoxLayout(m_column);
    m_columnLayout->setSpacing(0);
    setSeeThroughWidget(m_scroll, m_column);
    layout->addWidget(m_scroll);
    if (m_args.onQuickCapture) {
        // A child of the hub and not of the column, so it stays in place while the page scrolls
        // and is not removed by rebuild().
        auto* fab = new KitFab(kQuickCaptureGlyph, {}, this);
        fab->setObjectName(keys::hubQuickCapture());
        fab->setToolTip(plainToolTip(hub_text::kQuickCapture));
        fab->setAccessibleName(hub_text::kQuickCapture);
        const auto capture = m_args.onQuickCapture;
        connect(fab, &QAbstractButton::clicked, this, [capture] { capture(); });
        m_fab = fab;
    }
    // Comes after the button is made, because the bottom margin depends on it: 88 lets the last
    // row scroll clear of the button, 32 is enough without one.
    m_columnLayout->setContentsMargins(kSide, 12, kSide, m_fab ? 88 : 32);
    // Later notices reach refresh() through this callback; the direct call after it fills the page
    // for the first time.
    AppScope::of<AppController>(this, [this] { refresh(); });
    refresh();
}

void MobileListsHub::toggleArea(const QString& areaId) {
    // remove() returns true only if the id was in the set, so this one line flips the state. The
    // refresh that follows sees another signature and rebuilds at once, which destroys the header
    // that was tapped.
    if (!m_collapsed.remove(areaId)) m_collapsed.insert(areaId);
    refresh();
}

HubInputs MobileListsHub::readInputs(AppController& c) const {
    HubInputs in;
    in.lists = c.lists();
    in.inbox = c.inbox();
    in.filters = c.filters();
    in.topOrder = c.sidebarTopOrder();
    // Kept in a local so that begin() and end() belong to the same list.
    const QStringList hidden = c.hiddenViews();
    in.hiddenViews = QSet<QString>(hidden.begin(), hidden.end());
    in.smartCounts = c.smartCounts();
    // Counts are asked for by id, and only for the filters read just above.
    QStringList ids;
    for (const SavedFilter& f : in.filters) ids << f.id;
    in.filterCounts = c.filterCounts(ids);
    // The day comes from the controller's clock. The lambda holds `c` by reference, which is
    // enough because habitTally() calls it before returning and doesn't keep it.
    const HabitTally tally = habitTally(c.habits(), habitGameDay(dates::Now(c.clock())),
                                        [&c](const QString& id, const QString& key) { return c.habitLogFor(id, key); });
    in.habitsDone = tally.done;
    in.habitsDue = tally.due;
    in.collapsed = m_collapsed;
    return in;
}

void MobileListsHub::refresh() {
    auto* c = AppScope::read<AppController>(this);
    // Without a controller or a store the last model and the page built from it stay as they are.
    if (!c || !c->store()) return;
    // The model is replaced even when the page is not rebuilt, so model() gives the state as of
    // the last completed refresh.
    m_model = buildHubModel(readInputs(*c));
    Profile profile;
    if (c->user()) {
        profile.id = c->user()->id;
        profile.displayName = c->user()->displayName;
        profile.avatarUrl = c->user()->avatarUrl;
    }
    const QString signature = signatureOf(m_model, profile, bool(m_args.onQuickCapture));
    // Leaving here keeps the present buttons alive, along with a press or a hold under way on one
    // of them. On the first run m_signature is empty and the new one never is, as it holds at
    // least its separators, so the page is always built once.
    if (signature == m_signature) return;
    m_signature = signature;
    rebuild();
}

void MobileListsHub::rebuild() {
    // Read before the column is emptied, since its height, and with it the bar's range, changes
    // below.
    const int scrolled = m_scroll->verticalScrollBar()->value();
    // takeAt() hands the item over, so it is deleted here; spacings and the stretch are items
    // without a widget. The widget goes by deleteLater(), as the call may come from one of its own
    // handlers, and is hidden because until then it would still show over the new ones.
    while (QLayoutItem* item = m_columnLayout->takeAt(0)) {
        if (QWidget* w = item->widget()) {
            w->hide();
            w->deleteLater();
        }
        delete item;
    }
    m_columnLayout->addWidget(buildHeader());
    if (m_model.hasTileGrid()) {
        m_columnLayout->addSpacing(16);
        m_columnLayout->addWidget(buildTiles());
    }
    for (const HubSection& s : m_model.sections) {
        m_columnLayout->addSpacing(20);
        m_columnLayout->addWidget(buildSection(s));
    }
    // Takes up the spare height of a short page, so the sections stay at the top instead of
    // spreading out.
    m_columnLayout->addStretch(1);
    // The column gets its new height before the position is restored, because a scroll bar clamps
    // a value to its range. If the page has become shorter, the view ends up at its new end.
    m_column->adjustSize();
    m_scroll->verticalScrollBar()->setValue(scrolled);
}

// Made anew on each rebuild, so the profile is read again from the controller; with no user the
// avatar gets an empty one.
QWidget* MobileListsHub::buildHeader() {
    auto* row = new QWidget;
    auto* h = new QHBoxLayout(row);
    h->setContentsMargins(0, 0, 0, 0);
    h->setSpacing(4);
    auto* search = new SearchBar;
    QPointer<MobileListsHub> self(this);
    search->setOnTap([self] {
        if (self && self->m_args.onOpen) self->m_args.onOpen(SearchViewRef{QString()});
    });
    h->addWidget(search, 1);
    auto* create = new KitButton(ButtonVariant::icon);
    create->setObjectName(keys::hubCreate());
    create->setGlyph(kCreateGlyph);
    create->setToolTip(plainToolTip(hub_text::kCreate));
    create->setAccessibleName(hub_text::kCreate);
    connect(create, &QAbstractButton::clicked, this, [self] {
        if (self && self->m_args.onCreate) self->m_args.onCreate();
    });
    h->addWidget(create);
    Profile profile;
    if (auto* c = AppScope::read<AppController>(this); c && c->user()) {
        profile.id = c->user()->id;
        profile.displayName = c->user()->displayName;
        profile.avatarUrl = c->user()->avatarUrl;
    }
    auto* settings = new SettingsButton(profile);
    settings->setOnTap([self] {
        if (self && self->m_args.onSettings) self->m_args.onSettings();
    });
    settings->setOnLongPress([self] {
        if (!self) return;
        // With no editor set in the slot the hold does nothing, and the release after it still
        // isn't taken as a tap.
        if (auto& slot = homeSlots().showAvatarEditor) slot(self);
    });
    h->addWidget(settings);
    return row;
}

QWidget* MobileListsHub::buildTiles() {
    auto* grid = new QWidget;
    auto* v = new QVBoxLayout(grid);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(8);
    // The inbox tile goes straight into the column and so takes its full width; the others are
    // laid out in pairs.
    if (m_model.inboxTile) v->addWidget(buildTile(*m_model.inboxTile));
    for (const QList<HubTile>& pair : m_model.tileRows) {
        auto* row = new QWidget;
        auto* h = new QHBoxLayout(row);
        h->setContentsMargins(0, 0, 0, 0);
        h->setSpacing(8);
        for (const HubTile& tile : pair) h->addWidget(buildTile(tile), 1);
        // An odd last tile sits beside an empty cell.
        if (pair.size() == 1) {
            auto* cell = new QWidget;
            // Same policy and stretch as a tile, so the two split the row evenly. Without it a
            // lone tile would stretch to full width: five tiles give rows of two, two, and one
            // with this cell.
            cell->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
            h->addWidget(cell, 1);
        }
        v->addWidget(row);
    }
    return grid;
}

QWidget* MobileListsHub::buildTile(const HubTile& tile) {
    const TolvaTokens t = TolvaTokens::of(this);
    QWidget* glyph = nullptr;
    // The list is tried first, then the filter, then the key. `topKey` can't decide by itself,
    // because the model sets it on inbox and filter tiles as well.
    if (tile.list) glyph = new ListGlyph(*tile.list, 20, false);
    else if (tile.filter) glyph = new FilterGlyph(*tile.filter, 20, true);
    else glyph = new TolvaIcon(topGlyph(tile.topKey), 20, t.inkMuted);
    auto* button = new HubTileButton(tile, glyph);
    QPointer<MobileListsHub> self(this);
    // Copied for the handler, because `tile` refers into m_model, which the next refresh replaces.
    const ViewRef open = tile.open;
    button->setOnTap([self, open] {
        if (self && self->m_args.onOpen) self->m_args.onOpen(open);
    });
    // The habits tile gets no long press, so holding it is the same as tapping it.
    if (tile.topKey != QLatin1String("habits")) {
        // The menu is placed from the button's position, so the handler needs to know that the
        // button still exists.
        QPointer<QWidget> w(button);
        button->setOnLongPress([self, tile, w] {
            if (self && w) self->tileLongPress(tile, w);
        });
    }
    return button;
}

void MobileListsHub::tileLongPress(const HubTile& tile, QWidget* tileWidget) {
    QPointer<MobileListsHub> self(this);
    // Two ways to open: this one leads to the tile's own view, for the menus that are given no
    // other target, while `openRef` takes the view from the action that calls it. Both check the
    // hub again, as the call can come after it is gone.
    auto openIt = [self, open = tile.open] {
        if (self && self->m_args.onOpen) self->m_args.onOpen(open);
    };
    auto openRef = [self](const ViewRef& r) {
        if (self && self->m_args.onOpen) self->m_args.onOpen(r);
    };
    if (tile.list) {
        // Without a point the actions show as a sheet titled with the list's name.
        if (auto& slot = homeSlots().showSpaceActions) slot(this, *tile.list, QPoint(), openRef);
    } else if (tile.filter) {
        showSmartListMenu(this, *tile.filter, menuPoint(tileWidget), openIt);
    } else {
        showSmartViewMenu(this, tile.topKey, menuPoint(tileWidget), openIt);
    }
}

QWidget* MobileListsHub::buildSection(const HubSection& s) {
    auto* box = new QWidget;
    auto* v = new QVBoxLayout(box);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(6);
    auto* header = new AreaSectionHeader;
    header->setObjectName(s.area ? keys::hubArea(s.area->id) : keys::hubUnfiled());
    header->setTitle(s.title);
    header->setEmoji(s.emoji);
    header->setPadding({4, 0, 0, 0});
    QPointer<MobileListsHub> self(this);
    auto openRef = [self](const ViewRef& r) {
        if (self && self->m_args.onOpen) self->m_args.onOpen(r);
    };
    if (s.area) {
        // A copy for the menu handler, which can run after the model behind `s` has been replaced.
        const TaskList area = *s.area;
        header->setCollapsed(s.collapsed);
        header->setAlwaysShowActions(true);
        header->setOnToggle([self, id = area.id] {
            // On a later turn: the toggle rebuilds the hub, header included.
            QTimer::singleShot(0, self.data(), [self, id] {
                if (self) self->toggleArea(id);
            });
        });
        header->setOnMenu([self, area, openRef](QPoint) {
            if (!self) return;
            if (auto& slot = homeSlots().showAreaActions) slot(self, area, QPoint(), openRef);
        });
    } else {
        // Lists without an area can't be folded away: this header gets no toggle and no menu.
        header->setCollapsed(std::nullopt);
    }
    v->addWidget(header);
    // Must come before the test for empty rows. The model leaves a collapsed area's rows empty, so
    // in the other order each folded area would claim to have no lists.
    if (s.collapsed) return box;
    if (s.rows.isEmpty()) {
        v->addWidget(faintText(s.emptyText));
        return box;
    }
    auto* stack = new RowStack;
    for (const HubRow& row : s.rows) {
        auto* r = new HubRowButton(row);
        // The tap needs only the id, but the long press hands the whole list to the actions, so a
        // copy goes with the handler.
        const TaskList list = row.list;
        r->setOnTap([self, id = list.id] {
            if (self && self->m_args.onOpen) self->m_args.onOpen(ListViewRef{id});
        });
        r->setOnLongPress([self, list, openRef] {
            if (!self) return;
            if (auto& slot = homeSlots().showSpaceActions) slot(self, list, QPoint(), openRef);
        });
        stack->add(r);
    }
    v->addWidget(new TolvaCard(stack, QMargins(0, 0, 0, 0), 16, false));
    return box;
}

// The button is in no layout, so it is placed by hand, 16 from the right and bottom edges. In a
// hub of 390 by 700 a button of 56 by 56 lands at 318, 628. raise() puts it above the scroll area,
// which covers the whole hub.
void MobileListsHub::placeFab() {
    if (!m_fab) return;
    const QSize s = m_fab->sizeHint();
    m_fab->setGeometry(width() - 16 - s.width(), height() - 16 - s.height(), s.width(), s.height());
    m_fab->raise();
}

// The only caller of placeFab(). Qt sends a resize event before a widget is first shown, so the
// button is in place from the start.
void MobileListsHub::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    placeFab();
}

}  // namespace verdanel
