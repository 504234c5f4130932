/*
 * Builds a scrolled column made of a header with tile, count and bar, a filter switch, and titled
 * sections of cards. refresh() reads the store through the app controller, builds the model for
 * the current filter, updates or recreates the widgets and ends in place(), which sets their
 * geometry by hand. place() looks widgets up by the keys found in m_model, so the model,
 * m_sectionLabels and m_cards must agree before it runs. Resizing the viewport or the window only
 * calls place(), while a filter choice, a palette change or the app scope's callback goes through
 * refresh().
 */
#include "ui/progress/progress_achievements_tab.h"
#include "ui/kit/keyboard_focus.h"

#include "data/local_store.h"
#include "state/app_controller.h"
#include "ui/kit/app_scope.h"
#include "ui/kit/design_tokens.h"
#include "ui/kit/dialogs.h"
#include "ui/kit/elided_line.h"
#include "ui/kit/flow_layout.h"
#include "ui/kit/glyphs.h"
#include "ui/kit/keys.h"
#include "ui/kit/pixel_art.h"
#include "ui/kit/resource_icon.h"
#include "ui/kit/tolva_card.h"
#include "ui/kit/tolva_icons.h"
#include "ui/kit/wrap_label.h"
#include "ui/progress/achievement_badge.h"
#include "ui/progress/progress_text.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

#include <cmath>

namespace verdanel {

using namespace Qt::Literals::StringLiterals;

namespace {

// Compared with the width of the window, not of the tab: 840 counts as wide, 839 does not.
constexpr int kWideWindowWidth = 840;
// Used both between the cards of a row and between the rows of a section.
constexpr int kCardGap = 10;
constexpr int kBadgeSize = 52;
constexpr char32_t kTrophy = 59007;

// QLabel paints its text with the palette's WindowText role; starting from the label's own palette
// leaves its other roles as they were.
void setLabel(QLabel* label, const QString& text, const TextStyle& style) {
    label->setText(text);
    label->setFont(style.font);
    QPalette p = label->palette();
    p.setColor(QPalette::WindowText, style.color);
    label->setPalette(p);
}

const QList<AchievementCategory> kCategories = {AchievementCategory::habitos, AchievementCategory::proyectos,
                                                AchievementCategory::orden, AchievementCategory::isla};

// Without a default case a compiler can warn when a category is added; the empty string is for
// values outside the enum.
QString categoryKey(AchievementCategory c) {
    switch (c) {
    case AchievementCategory::habitos: return u"habitos"_s;
    case AchievementCategory::proyectos: return u"proyectos"_s;
    case AchievementCategory::orden: return u"orden"_s;
    case AchievementCategory::isla: return u"isla"_s;
    }
    return {};
}

}  // namespace

// ---- chip

ChipText::ChipText(QWidget* parent) : QWidget(parent) {
    setAttribute(Qt::WA_TranslucentBackground);
    // Fixed both ways, so a layout gives the chip its sizeHint and leaves spare room to its
    // neighbours.
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void ChipText::set(const QString& text, const TextStyle& style, const QColor& box) {
    // Only the text and the font enter sizeHint(), so a change of colour repaints without a new
    // layout. The comparison has to come before the fields are overwritten.
    const bool resized = text != m_text || style.font != m_style.font;
    m_text = text;
    m_style = style;
    m_box = box;
    if (resized) updateGeometry();
    update();
}

QSize ChipText::sizeHint() const {
    const QSizeF s = measureText(m_text, m_style, -1, {Qt::AlignLeft | Qt::AlignTop, 1, false});
    // The 16 and 4 are the 8 and 2 per side that paintEvent() takes off again, so the two must
    // change together. Rounding up keeps the text from being cut: 40.2 by 13.5 becomes 57 by 18.
    return {int(std::ceil(s.width())) + 16, int(std::ceil(s.height())) + 4};
}

void ChipText::paintEvent(QPaintEvent*) {
    QPainter p(this);
    paintPixelChip(p, rect(), m_box);
    drawText(p, QRectF(rect()).adjusted(8, 2, -8, -2), m_text, m_style, {Qt::AlignCenter, 1, false});
}

// ---- card

AchievementCard::AchievementCard(QWidget* parent) : QAbstractButton(parent) {
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::PointingHandCursor);
    // The layout sits on an inner widget, so heightForWidth() can measure the contents alone and
    // add the card's margins itself.
    m_body = new QWidget(this);
    auto* row = new QHBoxLayout(m_body);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(12);
    // The first definition only fills the badge until setModel() runs; the list of definitions
    // must not be empty.
    m_badge = new AchievementBadge(achievementDefs().first(), false, kBadgeSize, m_body);
    row->addWidget(m_badge, 0, Qt::AlignTop);
    auto* col = new QVBoxLayout;
    col->setSpacing(0);
    auto* top = new QHBoxLayout;
    top->setSpacing(8);
    m_title = new ElidedLine(m_body);
    m_chip = new ChipText(m_body);
    top->addWidget(m_title, 1, Qt::AlignVCenter);
    top->addWidget(m_chip, 0, Qt::AlignVCenter);
    col->addLayout(top);
    col->addSpacing(4);
    m_description = new WrapLabel(m_body);
    col->addWidget(m_description);
    col->addSpacing(8);
    // The unlock line and the bar have the same stretch and setModel() shows just one, which then
    // takes all the room left of the reward. The row is kept so that the bar can be replaced in
    // it.
    auto* bottom = m_bottom = new QHBoxLayout;
    bottom->setSpacing(0);
    m_done = new ElidedLine(m_body);
    m_bar = new PixelProgress(0, QColor(), 6, 3, m_body);
    bottom->addWidget(m_done, 1, Qt::AlignVCenter);
    bottom->addWidget(m_bar, 1, Qt::AlignVCenter);
    // The reward: its tooltip shows on hover; presses fall through to the card.
    m_reward = new QWidget(this);
    auto* reward = new QHBoxLayout(m_reward);
    // The gap of 12 belongs to the reward widget because the row has no spacing: it goes away when
    // the reward is hidden.
    reward->setContentsMargins(12, 0, 0, 0);
    reward->setSpacing(2);
    reward->addWidget(new ResourceIcon(Resource::shell, 16, m_reward), 0, Qt::AlignVCenter);
    m_rewardCount = plainLabel({}, TolvaType::figure(QColor(), 12, true), m_reward);
    m_rewardCount->setWordWrap(false);
    reward->addWidget(m_rewardCount, 0, Qt::AlignVCenter);
    bottom->addWidget(m_reward, 0, Qt::AlignVCenter);
    col->addLayout(bottom);
    // Joining the body's layout is also what moves m_reward from the button to m_body as its
    // parent.
    row->addLayout(col, 1);
}

// Refills an existing card, so refresh() can keep the widget, and any focus on it, between models.
// The text and bar colours are resolved here, not while painting, so a theme change needs another
// call.
void AchievementCard::setModel(const AchievementCardModel& m) {
    m_model = m;
    const TolvaTokens t = TolvaTokens::of(this);
    setObjectName(keys::achievementCard(m.def.code));
    setAccessibleName(m.def.title);
    m_badge->set(m.def, m.achieved);
    m_title->set(m.def.title, progressText(m.achieved ? t.ink : t.inkMuted, 14, 700));
    if (m.achieved) m_chip->set(m.chip, TolvaType::pixel(t.warn, 11, true), t.warnSoft);
    else m_chip->set(m.chip, TolvaType::figure(t.inkFaint, 12), t.panel);
    m_description->setText(m.def.description);
    const TextStyle desc = progressText(t.inkFaint, 12);
    m_description->setFont(desc.font);
    QPalette dp = m_description->palette();
    dp.setColor(QPalette::WindowText, desc.color);
    m_description->setPalette(dp);
    // The bar's colour is fixed when it is made: a new one follows a theme change.
    if (m_barColor != t.accent) {
        m_barColor = t.accent;
        auto* bar = new PixelProgress(m.ratio, t.accent, 6, 3, m_body);
        // replaceWidget() hands back the old layout item, which the caller owns and which does not
        // delete its widget; hence the separate delete of the bar.
        delete m_bottom->replaceWidget(m_bar, bar);
        delete m_bar;
        m_bar = bar;
    }
    m_bar->setValue(m.ratio);
    m_bar->setVisible(!m.achieved);
    m_done->setVisible(m.achieved);
    // An unachieved card leaves the old text in place, which is fine while the line is hidden.
    if (m.achieved) m_done->set(m.doneLine, progressText(t.warn, 12, 600));
    m_reward->setVisible(m.showReward);
    m_reward->setObjectName(keys::achievementReward(m.def.code));
    m_reward->setToolTip(plainToolTip(m.rewardTip));
    setLabel(m_rewardCount, QString::number(m.def.reward), TolvaType::figure(m.achieved ? t.warn : t.inkFaint, 12, true));
    updateGeometry();
    update();
}

int AchievementCard::heightForWidth(int width) const {
    QLayout* l = m_body->layout();
    // The 32 is the margin of 16 on both sides that resizeEvent() leaves around the body. A card
    // 360 wide measures its contents at 328; the lower bound of 0 covers widths under 32.
    return l->totalHeightForWidth(std::max(0, width - 32)) + 32;
}

QSize AchievementCard::sizeHint() const { return {360, heightForWidth(360)}; }

void AchievementCard::resizeEvent(QResizeEvent*) { m_body->setGeometry(rect().adjusted(16, 16, -16, -16)); }

void AchievementCard::keyPressEvent(QKeyEvent* e) {
    if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) {
        click();
        // Returning without calling the base class leaves the event accepted, so Enter goes no
        // further up to the parents. Other keys, Space among them, keep the button's usual
        // handling.
        return;
    }
    QAbstractButton::keyPressEvent(e);
}

void AchievementCard::paintEvent(QPaintEvent*) {
    const TolvaTokens t = TolvaTokens::of(this);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const bool focused = KeyboardFocus::shows(this);
    const double pen = focused ? 2 : 1;
    // The outline is centred on its path, so half the pen's width is taken off each side to keep
    // it inside the widget: 1 with the focus ring, 0.5 otherwise.
    const QRectF r = QRectF(rect()).adjusted(pen / 2, pen / 2, -pen / 2, -pen / 2);
    p.setPen(QPen(focused ? t.focus : t.border, pen));
    p.setBrush(isDown() ? lerpColor(t.card, t.panel, 0.5) : t.card);
    p.drawRoundedRect(r, 16, 16);
}

// ---- tab

ProgressAchievementsTab::ProgressAchievementsTab(std::function<void(const ViewRef&)> onOpenView, QWidget* parent)
    : QScrollArea(parent), m_onOpenView(std::move(onOpenView)) {
    setObjectName(keys::progressAchievements());
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // place() sizes the content itself; the scroll area must not stretch it to the viewport.
    setWidgetResizable(false);
    viewport()->setAutoFillBackground(false);
    m_content = new QWidget;
    m_content->setAutoFillBackground(false);
    setWidget(m_content);
    // The viewport can also change width when the vertical scroll bar comes or goes, with the
    // tab's own size unchanged.
    viewport()->installEventFilter(this);

    // The showcase header.
    m_headerBody = new QWidget;
    m_headerRow = new QHBoxLayout(m_headerBody);
    m_headerRow->setContentsMargins(0, 0, 0, 0);
    m_headerRow->setSpacing(16);
    auto* col = new QVBoxLayout;
    col->setSpacing(0);
    auto* top = new QHBoxLayout;
    top->setSpacing(8);
    auto* group = new QWidget(m_headerBody);
    auto* flow = new FlowLayout(group, 8, 4, Qt::AlignLeft);
    flow->setContentsMargins(0, 0, 0, 0);
    m_showcaseLabel = new ElidedLine(group);
    m_showcaseTitle = new ChipText(group);
    m_showcaseTitle->setObjectName(keys::achievementsTitle());
    flow->addWidget(m_showcaseLabel);
    flow->addWidget(m_showcaseTitle);
    top->addWidget(group, 1, Qt::AlignVCenter);
    m_count = plainLabel({}, TolvaType::figure(QColor(), 16, true), m_headerBody);
    m_count->setObjectName(keys::achievementsCount());
    m_count->setWordWrap(false);
    top->addWidget(m_count, 0, Qt::AlignVCenter);
    col->addLayout(top);
    col->addSpacing(12);
    // Kept because refresh() appends the bar to this column, below the spacing just added.
    m_headerColumn = col;
    m_headerRow->addLayout(col, 1);
    m_header = new TolvaCard(m_headerBody, QMargins(16, 16, 16, 16), 16, false, m_content);
    m_header->setObjectName(keys::achievementsHeader());

    AppScope::of(this, [this] { refresh(); });
    // The first run makes the tile, the bar and the switch, which start as null.
    refresh();
}

bool ProgressAchievementsTab::wideWindow() const {
    const QWidget* w = window();
    // A tab without a parent is its own window and falls back to its own width.
    return (w && w != this ? w->width() : width()) >= kWideWindowWidth;
}

void ProgressAchievementsTab::setFilter(AchFilter filter) {
    // Choosing the same filter again costs no reading of the store.
    if (filter == m_filter) return;
    m_filter = filter;
    refresh();
}

// The switch gets its wide or narrow form when it is made, so crossing the limit needs a new one:
// going from 850 to 900 keeps it, from 850 to 800 replaces it. Starting from m_filter carries the
// selection over.
void ProgressAchievementsTab::arrangeFilter() {
    const bool wide = wideWindow();
    if (m_switch && m_wide == wide) return;
    m_wide = wide;
    delete m_switch;
    m_switch = new DioramaSwitch({{std::nullopt, {}, u"Todos"_s, int(AchFilter::all)},
                                  {std::nullopt, {}, u"Conseguidos"_s, int(AchFilter::unlocked)},
                                  {std::nullopt, {}, u"Pendientes"_s, int(AchFilter::pending)}},
                                 int(m_filter), [this](const QVariant& v) { setFilter(AchFilter(v.toInt())); }, !wide,
                                 m_content);
    m_switch->setObjectName(keys::achievementsFilter());
    // A child made after its parent is already visible stays hidden until it is shown.
    m_switch->show();
}

void ProgressAchievementsTab::refresh() {
    auto* c = AppScope::read<AppController>(this);
    const dates::Now now = c ? dates::Now(c->clock()) : dates::Now();
    AchievementsInputs in;
    // Without a controller or a store the inputs keep their defaults, and the model and widgets
    // are still built from them.
    if (c && c->store()) {
        LocalStore* s = c->store();
        // Completions are only counted (by the store, kept while the file holds the same), and
        // the logs taken as the store keeps them, habit by habit.
        in.userId = c->user() ? c->user()->id : QString();
        // Reads the user id set just above, so that line must stay first.
        in.completedCount = c->completionCountBy(in.userId);
        in.gardenItems = s->gardenItems();
        in.logsByHabit = s->habitLogsByHabit();
        in.habits = s->habits(true);
        in.projects = c->projects();
        in.rewards = s->rewards();
        in.stored = s->achievements();
        // Only the presence of the entry counts, whatever its value.
        in.shellsOff = s->meta(u"shells_off"_s).has_value();
    }
    m_model = AchievementsModel::build(in, m_filter, now);
    const TolvaTokens t = TolvaTokens::of(this);

    // The header: the tile lights up from the first achievement.
    const bool lit = m_model.achieved >= 1;
    // The tile is made again only when this pair changes. Going from 0 to 1 achievements changes
    // it, from 1 to 2 does not; the colour is included so that a theme change is noticed too. The
    // stored pair starts empty, so the first run makes a tile.
    const std::pair<bool, QRgb> look{lit, (lit ? t.warn : t.inkFaint).rgba()};
    if (m_tileLook != look) {
        m_tileLook = look;
        delete m_tile;
        auto* icon = new TolvaIcon(IconGlyph{kTrophy}, 32, lit ? t.warn : t.inkFaint);
        QColor border = t.warn;
        border.setAlphaF(0.7f);
        m_tile = lit ? new PixelTile(50, icon, t.warnSoft, border, m_headerBody) : new PixelTile(50, icon, std::nullopt, std::nullopt, m_headerBody);
        // Deleting the old tile took it out of the layout; index 0 puts the new one back before
        // the text column.
        m_headerRow->insertWidget(0, m_tile, 0, Qt::AlignVCenter);
        // Shown now, not at the layout's next turn: the header is measured below with it.
        m_tile->show();
    }
    m_showcaseLabel->set(u"VITRINA DE LOGROS"_s, TolvaType::label(t.inkMuted, true));
    m_showcaseTitle->set(m_model.title.toUpper(), TolvaType::pixel(t.warn, 11, true), t.warnSoft);
    setLabel(m_count, u"%1 / %2"_s.arg(m_model.achieved).arg(m_model.total), TolvaType::figure(t.warn, 16, true));
    if (m_barColor != t.warn) {
        m_barColor = t.warn;
        delete m_bar;
        m_bar = new PixelProgress(0, t.warn, 8, 3, m_headerBody);
        m_headerColumn->addWidget(m_bar);
        m_bar->show();
    }
    // Has to follow the block above, since a new bar starts at 0.
    m_bar->setValue(m_model.ratio);

    arrangeFilter();
    // A switch that was kept may still show the former filter when setFilter() was called from
    // elsewhere.
    m_switch->setValue(int(m_filter));

    // Section titles and cards by key, reused across refreshes.
    QHash<int, ElidedLine*> labels;
    // Widgets still wanted move from the member hashes into these; whatever stays behind has left
    // the model. Codes must be unique across the sections, as each hash holds one card per code.
    QHash<QString, AchievementCard*> cards;
    for (const AchievementSectionModel& section : m_model.sections) {
        ElidedLine* label = m_sectionLabels.take(int(section.category));
        if (!label) {
            label = new ElidedLine(m_content);
            label->setObjectName(keys::achievementsSection(categoryKey(section.category)));
        }
        label->set(section.title, TolvaType::label(t.inkMuted, true));
        label->show();
        labels.insert(int(section.category), label);
        for (const AchievementCardModel& card : section.cards) {
            AchievementCard* w = m_cards.take(card.def.code);
            if (!w) {
                w = new AchievementCard(m_content);
                // The connection is made once per widget and holds this category, so a code must
                // keep its category while its card lives. A category without a target makes the
                // tap do nothing.
                const AchievementCategory category = card.def.category;
                connect(w, &QAbstractButton::clicked, this, [this, category] {
                    if (const std::optional<ViewRef> target = AchievementsModel::tapTarget(category))
                        if (m_onOpenView) m_onOpenView(*target);
                });
            }
            w->setModel(card);
            w->show();
            cards.insert(card.def.code, w);
        }
    }
    // From here until the two assignments below, the members hold pointers to deleted widgets, so
    // nothing that reads them may come in between.
    for (ElidedLine* gone : std::as_const(m_sectionLabels)) delete gone;
    for (AchievementCard* gone : std::as_const(m_cards)) delete gone;
    m_sectionLabels = labels;
    m_cards = cards;
    place();
}

// Lays everything out from top to bottom, with y as the next free line. The filter is arranged
// again here because a resize arrives without refresh().
void ProgressAchievementsTab::place() {
    arrangeFilter();
    const int viewW = viewport()->width();
    const int side = wideWindow() ? 24 : 16;
    const int w = std::max(0, viewW - 2 * side);
    int y = 8;
    QLayout* hl = m_headerBody->layout();
    // Makes the layout take in a tile or bar that was just replaced before its height is asked
    // for.
    hl->activate();
    // The 32 is the header card's margin of 16 on both sides. A viewport of 400 in a narrow window
    // leaves w = 368 and measures the body at 336.
    const int headerH = (hl->hasHeightForWidth() ? hl->totalHeightForWidth(std::max(0, w - 32))
                                                 : hl->totalSizeHint().height()) + 32;
    m_header->setGeometry(side, y, w, headerH);
    y += headerH + 16;

    const QSize sw = m_switch->sizeHint();
    if (m_switch->isExpanded()) m_switch->setGeometry(side, y, w, sw.height());
    else m_switch->setGeometry(side, y, std::min(w, sw.width()), sw.height());
    y += sw.height();

    const int cols = AchievementsModel::columns(w);
    // The column count must be at least 1, as it divides here and is the step of the loop below.
    // With w = 700 and 3 columns each card gets (700 - 20) / 3 = 226, and the 2 pixels left over
    // stay at the right.
    const int cardW = std::max(0, (w - (cols - 1) * kCardGap) / cols);
    for (const AchievementSectionModel& section : m_model.sections) {
        y += 24;
        ElidedLine* label = m_sectionLabels.value(int(section.category));
        const int lh = label->sizeHint().height();
        label->setGeometry(side, y, w, lh);
        y += lh + 12;
        for (int i = 0; i < section.cards.size(); i += cols) {
            // Two passes per row: the first finds the tallest card, the second gives that height
            // to all of them, so cards of 90 and 110 both become 110.
            int rowH = 0;
            for (int j = i; j < std::min<int>(i + cols, int(section.cards.size())); ++j)
                rowH = std::max(rowH, m_cards.value(section.cards[j].def.code)->heightForWidth(cardW));
            for (int j = i; j < std::min<int>(i + cols, int(section.cards.size())); ++j) {
                AchievementCard* card = m_cards.value(section.cards[j].def.code);
                card->setGeometry(side + (j - i) * (cardW + kCardGap), y, cardW, rowH);
            }
            y += rowH;
            // Only between rows: five cards in two columns make three rows and two gaps.
            if (i + cols < section.cards.size()) y += kCardGap;
        }
    }
    y += 48;
    // This size sets the scroll range; a width equal to the viewport's leaves nothing to scroll
    // sideways.
    m_content->resize(viewW, y);
}

bool ProgressAchievementsTab::eventFilter(QObject* o, QEvent* e) {
    if (o == viewport() && e->type() == QEvent::Resize) place();
    // The window is watched as well because wideWindow() depends on its width, which can change
    // while the viewport's does not.
    if (o == m_window && e->type() == QEvent::Resize) place();
    return QScrollArea::eventFilter(o, e);
}

void ProgressAchievementsTab::showEvent(QShowEvent* e) {
    QScrollArea::showEvent(e);
    // The window is looked up on showing, since the tab may be built before it is placed in one.
    // After a move to another window the old one may still send events here, but eventFilter()
    // ignores them because m_window has changed.
    if (QWidget* win = window(); win && win != this && win != m_window) {
        m_window = win;
        win->installEventFilter(this);
    }
    place();
}

void ProgressAchievementsTab::changeEvent(QEvent* e) {
    QScrollArea::changeEvent(e);
    // The palettes that refresh() sets belong to child labels and do not travel up, so this does
    // not call itself again.
    if (e->type() == QEvent::PaletteChange) refresh();
}

void fillAchievementsSlot(ProgressPageSlots& table) {
    // A slot that is already filled is left alone, so the first one to fill it wins.
    if (!table.achievementsTab)
        table.achievementsTab = [](std::function<void(const ViewRef&)> onOpenView, QWidget* parent) -> QWidget* {
            return new ProgressAchievementsTab(std::move(onOpenView), parent);
        };
}

}  // namespace verdanel
