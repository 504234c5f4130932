/*
 * Shows one period's statistics as a scrolling column of cards placed by hand, not by a layout.
 * Data goes one way: refresh() reads the store through read(), has SummaryModel build a model for
 * the period and heatmap filter, and pushes it into the widgets. It ends in place(), which stacks
 * the cards and sizes the content. A new period, a filter choice, a palette change and the scope's
 * callback go through refresh(), while a viewport resize runs place() alone on the model already
 * held.
 */
#include "ui/progress/progress_stats_tab.h"

#include "data/local_store.h"
#include "state/app_controller.h"
#include "ui/habits/habit_colors.h"
#include "ui/kit/app_scope.h"
#include "ui/kit/design_tokens.h"
#include "ui/kit/dialogs.h"
#include "ui/kit/elided_line.h"
#include "ui/kit/glyphs.h"
#include "ui/kit/keyed_column.h"
#include "ui/kit/keys.h"
#include "ui/kit/kit_button.h"
#include "ui/kit/pixel_art.h"
#include "ui/kit/tolva_card.h"
#include "ui/kit/tolva_icons.h"
#include "ui/progress/period_navigator.h"
#include "ui/progress/progress_charts.h"
#include "ui/progress/progress_text.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QScrollBar>
#include <QVBoxLayout>

namespace verdanel {

using namespace Qt::Literals::StringLiterals;

namespace {

constexpr int kCardGap = 12;
// Compared with the width of the whole window, not of the viewport: from 840 up the side margin is
// 24, below it 16.
constexpr int kWideWindowWidth = 840;

void setLabelColor(QLabel* label, const QColor& color) {
    QPalette p = label->palette();
    p.setColor(QPalette::WindowText, color);
    label->setPalette(p);
}

// A habit item's divider: 16 high with a line of the border colour across its middle.
class Divider : public QWidget {
public:
    explicit Divider(QWidget* parent = nullptr) : QWidget(parent) { setFixedHeight(16); }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.fillRect(QRectF(0, 7.5, width(), 1), TolvaTokens::of(this).border);
    }
};

}  // namespace

// ---- KPI card

KpiCard::KpiCard(QWidget* parent) : QWidget(parent) {
    auto* body = new QWidget;
    auto* v = new QVBoxLayout(body);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(0);
    auto* top = new QHBoxLayout;
    top->setSpacing(6);
    m_label = new ElidedLine(body);
    m_icon = new TolvaIcon(std::nullopt, 16, std::nullopt, {}, body);
    top->addWidget(m_label, 1);
    top->addWidget(m_icon);
    v->addLayout(top);
    v->addSpacing(8);
    // The colour stays unset here because setModel() sets it from the current tokens with each
    // model.
    m_value = plainLabel({}, TolvaType::figure(QColor(), 28, true), body);
    m_value->setWordWrap(false);
    v->addWidget(m_value);
    m_caption = new ElidedLine(body);
    v->addWidget(m_caption);
    v->addSpacing(4);
    m_change = new ElidedLine(body);
    v->addWidget(m_change);
    v->addStretch();
    m_card = new TolvaCard(body, QMargins(12, 12, 12, 12), 16, false, this);
}

// Rewrites everything that depends on the model or the theme, colours included, so calling it
// again on a kept card also recolours it after a palette change.
void KpiCard::setModel(const KpiCardModel& m) {
    const TolvaTokens t = TolvaTokens::of(this);
    setObjectName(keys::kpi(m.id));
    m_value->setObjectName(keys::kpiValue(m.id));
    m_change->setObjectName(keys::kpiChange(m.id));
    m_label->set(m.label, TolvaType::label(t.inkMuted));
    m_icon->setIcon(IconGlyph{m.icon});
    m_icon->setColor(t.inkFaint);
    m_value->setText(QString::number(m.value));
    setLabelColor(m_value, t.ink);
    m_caption->set(m.caption, progressText(t.inkFaint, 12));
    m_change->set(m.change, progressText(inkColor(m.changeInk, t), 12, 600));
    m_change->setToolTip(m.changeTip);
}

// The card is in no layout, so it has to be stretched over the widget by hand.
void KpiCard::resizeEvent(QResizeEvent*) { m_card->setGeometry(rect()); }

// ---- habit item

HabitStatItem::HabitStatItem(QWidget* parent) : QWidget(parent) {
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(12);
    // An empty habit holds the place until setModel() brings the real one.
    m_glyph = new HabitGlyph(Habit{}, 20, true, std::nullopt, this);
    row->addWidget(m_glyph, 0, Qt::AlignTop);
    auto* col = new QVBoxLayout;
    col->setSpacing(0);
    auto* top = new QHBoxLayout;
    top->setSpacing(8);
    m_name = new ElidedLine(this);
    m_percent = plainLabel({}, TolvaType::figure(QColor(), 12, true), this);
    m_percent->setWordWrap(false);
    top->addWidget(m_name, 1);
    top->addWidget(m_percent);
    col->addLayout(top);
    col->addSpacing(4);
    m_bar = new PixelProgress(0, TolvaTokens::of(this).accent, 6, 3, this);
    col->addWidget(m_bar);
    col->addSpacing(4);
    m_streaks = new ElidedLine(this);
    col->addWidget(m_streaks);
    row->addLayout(col, 1);
}

void HabitStatItem::setModel(const HabitStatItemModel& m) {
    const TolvaTokens t = TolvaTokens::of(this);
    m_glyph->setHabit(m.habit);
    m_name->set(m.habit.name, progressText(t.ink, 14, 600));
    m_percent->setText(m.percent);
    setLabelColor(m_percent, t.accent);
    m_bar->setValue(m.value);
    m_streaks->set(m.streaks, progressText(t.inkFaint, 12));
}

// ---- tab

ProgressStatsTab::ProgressStatsTab(ProgressPeriod period, std::function<void(const ViewRef&)> onOpenView,
                                   PeriodNavigator* navigator, QWidget* parent)
    : QScrollArea(parent), m_period(period), m_onOpenView(std::move(onOpenView)), m_navigator(navigator) {
    setObjectName(keys::progressSummary());
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // place() decides the size of the content. If the scroll area resized it to the viewport, the
    // computed height would be lost.
    setWidgetResizable(false);
    viewport()->setAutoFillBackground(false);
    m_content = new QWidget;
    m_content->setAutoFillBackground(false);
    setWidget(m_content);
    // place() has to follow the viewport's width, which can change without the tab itself being
    // resized, for example when a vertical scroll bar appears.
    viewport()->installEventFilter(this);
    // Reparenting hides a widget in Qt, so the navigator has to be shown again after it moves into
    // the content.
    if (navigator) {
        navigator->setParent(m_content);
        navigator->show();
    }

    m_bars = new BarsChart;
    m_barsCard = new TolvaCard(m_bars, QMargins(16, 16, 16, 16), 16, false, m_content);
    m_barsCard->setObjectName(keys::progressBars());

    m_heatBody = new QWidget;
    auto* hv = new QVBoxLayout(m_heatBody);
    hv->setContentsMargins(0, 0, 0, 0);
    hv->setSpacing(12);
    auto* header = new QHBoxLayout;
    header->setSpacing(8);
    m_heatTitle = new ElidedLine(m_heatBody);
    // Each option carries its HeatFilter value as an int, which the callback casts back. The enum
    // and this list have to change together.
    m_heatFilter = new DioramaSwitch({{std::nullopt, {}, u"Todo"_s, int(HeatFilter::all)},
                                      {std::nullopt, {}, u"Tareas"_s, int(HeatFilter::tasks)},
                                      {std::nullopt, {}, u"Hábitos"_s, int(HeatFilter::habits)}},
                                     int(HeatFilter::all), [this](const QVariant& v) {
                                         m_filter = HeatFilter(v.toInt());
                                         refresh();
                                     },
                                     false, m_heatBody);
    m_heatFilter->setObjectName(keys::progressHeatFilter());
    header->addWidget(m_heatTitle, 1, Qt::AlignVCenter);
    header->addWidget(m_heatFilter);
    hv->addLayout(header);
    m_heatmap = new HeatmapChart(m_heatBody);
    hv->addWidget(m_heatmap);
    m_heatCard = new TolvaCard(m_heatBody, QMargins(16, 16, 16, 16), 16, false, m_content);

    m_weekday = new WeekdayChart;
    m_weekdayCard = new TolvaCard(m_weekday, QMargins(16, 16, 16, 16), 16, false, m_content);

    m_habitsBody = new QWidget;
    auto* bv = new QVBoxLayout(m_habitsBody);
    bv->setContentsMargins(0, 0, 0, 0);
    bv->setSpacing(8);
    auto* bh = new QHBoxLayout;
    m_habitsTitle = new ElidedLine(m_habitsBody);
    auto* open = new KitButton(ButtonVariant::text, u"Abrir Hábitos"_s, m_habitsBody);
    open->setObjectName(keys::progressOpenHabits());
    connect(open, &QAbstractButton::clicked, this, [this] {
        if (m_onOpenView) m_onOpenView(ViewRef(HabitsViewRef{}));
    });
    bh->addWidget(m_habitsTitle, 1, Qt::AlignVCenter);
    bh->addWidget(open);
    bv->addLayout(bh);
    m_habitItems = new KeyedColumn(m_habitsBody);
    bv->addWidget(m_habitItems);
    m_habitsCard = new TolvaCard(m_habitsBody, QMargins(16, 16, 16, 16), 16, false, m_content);
    m_habitsCard->setObjectName(keys::progressHabits());

    // These two steps come last: refresh() writes to the chart, title and card pointers set above,
    // which have no value before that.
    AppScope::of(this, [this] { refresh(); });
    refresh();
}

void ProgressStatsTab::setPeriod(const ProgressPeriod& period) {
    // An equal period returns early and saves reading the store and rebuilding the model.
    if (period == m_period) return;
    m_period = period;
    refresh();
}

void ProgressStatsTab::changeEvent(QEvent* e) {
    QScrollArea::changeEvent(e);
    // Colours are copied into labels and text styles when the model is applied, so a palette
    // change needs another full pass to replace them.
    if (e->type() == QEvent::PaletteChange) refresh();
}

bool ProgressStatsTab::eventFilter(QObject* o, QEvent* e) {
    if (o == viewport() && e->type() == QEvent::Resize) place();
    // The event still goes on to the base class, because QScrollArea uses this same function to
    // watch its content widget and update the scroll bars.
    return QScrollArea::eventFilter(o, e);
}

// The store is used without a null check, so the caller must have made sure there is one, as
// refresh() does. Only the completions are limited to the period's counted days; the other reads
// are not given the period.
SummaryInputs ProgressStatsTab::read(AppController& c, const ProgressPeriod& period) {
    SummaryInputs in;
    const auto [first, until] = SummaryModel::countedDays(period);
    in.completed = c.completionDays(first, until);
    in.logs = c.store()->habitLogsByHabit();
    in.projects = c.harvestedProjects();  // the only ones the summary counts
    in.habits = c.store()->habits(true);
    in.rewards = c.store()->rewards();
    // Only the presence of the entry counts, not its text.
    in.shellsOff = c.store()->meta(u"shells_off"_s).has_value();
    return in;
}

// Without a controller or a store the model is built from empty inputs, so the tab still gets a
// defined state and is laid out.
void ProgressStatsTab::refresh() {
    auto* c = AppScope::read<AppController>(this);
    const dates::Now now = c ? dates::Now(c->clock()) : dates::Now();
    const SummaryInputs in = c && c->store() ? read(*c, m_period) : SummaryInputs();
    m_model = SummaryModel::build(in, m_period, m_filter, now);
    const TolvaTokens t = TolvaTokens::of(this);

    // KPI cards by id, in the model's order.
    QHash<QString, KpiCard*> keep;
    QList<KpiCard*> order;
    for (const KpiCardModel& k : m_model.cards) {
        // take() removes each reused card from the old map, so what is left there afterwards has
        // no place in the new model. Going from ids a, b to b, c reuses b, creates c and deletes
        // a. Ids must be unique within a model, since the map holds one card per id.
        KpiCard* card = m_cardsById.take(k.id);
        if (!card) card = new KpiCard(m_content);
        card->setModel(k);
        // A child created after its parent became visible stays hidden until it is shown.
        card->show();
        keep.insert(k.id, card);
        order.append(card);
    }
    for (KpiCard* gone : std::as_const(m_cardsById)) delete gone;
    m_cardsById = keep;
    m_cards = order;

    m_bars->setModel(m_model.bars);
    m_heatCard->setVisible(m_model.showHeatmap);
    m_weekdayCard->setVisible(m_model.showHeatmap);
    // The heatmap and weekday charts are filled only while visible. When hidden they keep their
    // last model, and place() skips them by the same flag.
    if (m_model.showHeatmap) {
        m_heatTitle->set(u"MAPA DE CALOR"_s, TolvaType::label(t.inkMuted, true));
        m_heatFilter->setValue(int(m_filter));
        m_heatmap->setModel(m_model.heatmap);
        m_weekday->setModel(m_model.weekday);
    }

    m_habitsCard->setVisible(!m_model.habits.isEmpty());
    m_habitsTitle->set(u"HÁBITOS"_s, TolvaType::label(t.inkMuted, true));
    QList<KeyedColumn::Entry> entries;
    for (int i = 0; i < m_model.habits.size(); ++i) {
        const HabitStatItemModel item = m_model.habits[i];
        // A divider is keyed by the habit below it: habits a, b, c give a, divisor-b, b,
        // divisor-c, c. Its update function is empty because it has no data.
        if (i > 0)
            entries.append({u"divisor-"_s + item.habit.id, [] { return new Divider; }, [](QWidget*) {}});
        // The item is captured by value because the loop variable is gone after each turn. The
        // cast relies on the widget under this key coming from the factory beside it.
        entries.append({keys::progressHabit(item.habit.id), [] { return new HabitStatItem; },
                        [item](QWidget* w) { static_cast<HabitStatItem*>(w)->setModel(item); }});
    }
    m_habitItems->setEntries(entries);
    // Placing comes after all the models are set, since the heights below are asked of the updated
    // charts and habit list.
    place();
}

// Walks down the page with y as the running top edge; each visible block sets its geometry and
// then adds its height. Coordinates are relative to the content widget, so scrolling does not
// affect them.
void ProgressStatsTab::place() {
    const int viewW = viewport()->width();
    const int side = window()->width() >= kWideWindowWidth ? 24 : 16;
    const int w = std::max(0, viewW - 2 * side);
    int y = 8;
    // The navigator is only borrowed: it may have been destroyed or moved to another parent, and
    // then it takes no space here.
    if (m_navigator && m_navigator->parentWidget() == m_content) {
        const int h = m_navigator->hasHeightForWidth() ? m_navigator->heightForWidth(w)
                                                       : m_navigator->sizeHint().height();
        m_navigator->setGeometry(side, y, w, h);
        y += h + 16;
    }
    const int n = int(m_cards.size());
    // Skipping an empty list matters: zero cards would give zero rows, and the gap term would pull
    // y up by 12.
    if (n > 0) {
        const int cols = SummaryModel::kpiColumns(n, w);
        // The width stays fractional and each x is truncated from its own product, so rounding
        // does not add up across columns. With w 370, side 16 and 3 columns the width is 115.33,
        // the cards start at 16, 143 and 270, and each is 115 wide.
        const double cardW = double(w - (cols - 1) * kCardGap) / cols;
        for (int i = 0; i < n; ++i) {
            const int r = i / cols, col = i % cols;
            const int x0 = side + int(col * (cardW + kCardGap));
            m_cards[i]->setGeometry(x0, y + r * (KpiCard::kHeight + kCardGap), int(cardW), KpiCard::kHeight);
        }
        // Rounds up so that a part-filled last row counts: 5 cards in 2 columns make 3 rows, 3 *
        // 124 + 2 * 12 = 396 high.
        const int rows = (n + cols - 1) / cols;
        y += rows * KpiCard::kHeight + (rows - 1) * kCardGap;
    }
    // The cards have margins of 16 on each side, so their content is 32 narrower; the 32 added to
    // the heights below is the same margin at top and bottom.
    const int inner = std::max(0, w - 32);
    y += 16;
    const int barsH = m_bars->heightFor(inner) + 32;
    m_barsCard->setGeometry(side, y, w, barsH);
    y += barsH;
    if (m_model.showHeatmap) {
        const int heatH = m_heatmap->heightFor(inner);
        // The heatmap sits in a layout, so its height is fixed to make the layout give it exactly
        // what was computed.
        m_heatmap->setFixedHeight(heatH);
        const int headerH = std::max(m_heatFilter->sizeHint().height(), 16);
        y += 16;
        // Header, the body layout's spacing of 12, the map and the card margins: a header of 32
        // and a map of 150 give 226. The 12 must match the spacing set in the constructor.
        const int cardH = headerH + 12 + heatH + 32;
        m_heatCard->setGeometry(side, y, w, cardH);
        y += cardH + 16;
        const int weekH = m_weekday->heightFor(inner) + 32;
        m_weekdayCard->setGeometry(side, y, w, weekH);
        y += weekH;
    }
    if (!m_model.habits.isEmpty()) {
        y += 16;
        const int h = m_habitsBody->layout()->hasHeightForWidth() ? m_habitsBody->layout()->heightForWidth(inner)
                                                                   : m_habitsBody->sizeHint().height();
        m_habitsCard->setGeometry(side, y, w, h + 32);
        y += h + 32;
    }
    y += 48;
    // The resize updates the scroll range. If it makes a vertical bar appear and narrows the
    // viewport, the event filter calls place() again with the new width.
    m_content->resize(viewW, y);
}

}  // namespace verdanel
