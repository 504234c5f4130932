/*
 * Builds a scrolling tab of habit statistics for a period and keeps it in step with the app's
 * data, the theme and the width. The constructor creates the views once, and refresh() then
 * gathers the habits and logs, builds a model from them, shows the view that the model picks and
 * hands it its part. Both switches and setPeriod() just store a choice and call refresh(), so the
 * model is the one source of what is on screen. Scrolling content is sized by hand: place()
 * measures the column for the viewport's width, and it has to run after the views have changed.
 */
#include "ui/progress/progress_habits_tab.h"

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
#include "ui/kit/tolva_card.h"
#include "ui/kit/scroll_end.h"
#include "ui/kit/tolva_icons.h"
#include "ui/progress/habits_tab_cards.h"
#include "ui/progress/period_navigator.h"
#include "ui/progress/progress_text.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

namespace verdanel {

using namespace Qt::Literals::StringLiterals;

namespace {

// Compared with the width of the whole window, not of this tab, so a tab narrower than this can
// still use the wide form.
constexpr int kWideWindowWidth = 840;
constexpr int kGap = 12;

const QMargins kCardPadding(16, 16, 16, 16);

// A thin line of the border colour between two rows.
class RowDivider : public QWidget {
public:
    explicit RowDivider(QWidget* parent = nullptr) : QWidget(parent) { setFixedHeight(1); }

protected:
    // The colour is read at each paint, so a repaint after a theme change picks up the new border
    // without any stored state.
    void paintEvent(QPaintEvent*) override { QPainter(this).fillRect(rect(), TolvaTokens::of(this).border); }
};

// Two cards one under the other, or side by side (each half the row, less the gap) from 620 px.
class CardPair : public QWidget {
public:
    // Takes over both cards, which may arrive with no parent. Qt hides a widget when its parent
    // changes, so each one has to be shown again.
    CardPair(QWidget* first, QWidget* second, QWidget* parent = nullptr)
        : QWidget(parent), m_first(first), m_second(second) {
        first->setParent(this);
        second->setParent(this);
        first->show();
        second->show();
        // Fixed vertically, so spare room in the column does not stretch the pair beyond the
        // height worked out for its width.
        QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Fixed);
        policy.setHeightForWidth(true);
        setSizePolicy(policy);
    }
    bool hasHeightForWidth() const override { return true; }
    // Must follow the same split as resizeEvent(), or the cards would be cut off or leave a hole.
    // With cards 200 and 180 high, side by side needs the taller, 200; stacked needs 200 + 12 +
    // 180 = 392.
    int heightForWidth(int w) const override {
        if (HabitsTabModel::sideBySide(w)) {
            const int half = (w - kGap) / 2;
            return std::max(m_first->heightForWidth(half), m_second->heightForWidth(half));
        }
        return m_first->heightForWidth(w) + kGap + m_second->heightForWidth(w);
    }
    QSize sizeHint() const override { return {400, heightForWidth(400)}; }

protected:
    void resizeEvent(QResizeEvent*) override {
        const int w = width();
        if (HabitsTabModel::sideBySide(w)) {
            // At 700 px each card gets (700 - 12) / 2 = 344 and the second starts at 356. At 701
            // the division still gives 344, but the second is placed from the right edge at 357,
            // so the odd pixel goes to the gap and both edges stay flush.
            const int half = (w - kGap) / 2;
            // Both cards take the full height of the row, so the shorter one is stretched to match
            // its neighbour.
            m_first->setGeometry(0, 0, half, height());
            m_second->setGeometry(w - half, 0, half, height());
        } else {
            const int h = m_first->heightForWidth(w);
            m_first->setGeometry(0, 0, w, h);
            m_second->setGeometry(0, h + kGap, w, m_second->heightForWidth(w));
        }
    }

private:
    QWidget* m_first;
    QWidget* m_second;
};

// A card holding a caption and a body under it.
TolvaCard* titledCard(const QString& key, ElidedLine* title, QWidget* body, QWidget* parent) {
    auto* content = new QWidget;
    auto* v = new QVBoxLayout(content);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(12);
    v->addWidget(title);
    v->addWidget(body);
    // Takes up the extra height when the card is stretched beside a taller one, keeping the
    // caption and body at the top.
    v->addStretch();
    auto* card = new TolvaCard(content, kCardPadding, 16, false, parent);
    card->setObjectName(key);
    return card;
}

}  // namespace

void fillProgressHabitsSlot(ProgressPageSlots& table) {
    // A slot that is already filled is kept, so calling this again changes nothing.
    if (table.habitsTab) return;
    table.habitsTab = [](const ProgressPeriod& period, std::function<void(const ViewRef&)> onOpenView,
                         PeriodNavigator* navigator, QWidget* parent) -> QWidget* {
        return new ProgressHabitsTab(period, std::move(onOpenView), navigator, parent);
    };
}

ProgressHabitsTab::ProgressHabitsTab(ProgressPeriod period, std::function<void(const ViewRef&)> onOpenView,
                                     PeriodNavigator* navigator, QWidget* parent)
    : QScrollArea(parent), m_period(period), m_onOpenView(std::move(onOpenView)), m_navigator(navigator) {
    // Card captions, restyled with the theme.
    auto title = [this](const QString& text, QWidget* parent) {
        m_titles.append(habitsCardTitle(text, parent));
        return m_titles.last();
    };
    setObjectName(keys::habitsTab());
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The content is not resized by the scroll area; place() sets its width and height.
    setWidgetResizable(false);
    viewport()->setAutoFillBackground(false);
    m_content = new QWidget;
    m_content->setAutoFillBackground(false);
    setWidget(m_content);
    // Two events are watched from outside: the viewport's resizes, which also come when the scroll
    // bar takes or frees room, and the content's layout requests. See eventFilter().
    viewport()->installEventFilter(this);
    m_content->installEventFilter(this);
    auto* column = new QVBoxLayout(m_content);
    column->setSpacing(16);
    // The navigator is optional and comes from the caller. It becomes a child of the content, and
    // needs show() because changing parent hides it. It is held in a QPointer, so its deletion
    // elsewhere leaves a null and not a dangling pointer.
    if (navigator) {
        navigator->setParent(m_content);
        column->addWidget(navigator);
        navigator->show();
    }

    // The positive view.
    m_positive = new QWidget(m_content);
    auto* pv = new QVBoxLayout(m_positive);
    pv->setContentsMargins(0, 0, 0, 0);
    pv->setSpacing(16);
    m_kpis = new HabitKpiGrid(m_positive);
    pv->addWidget(m_kpis);

    auto* mapBody = new QWidget;
    auto* mv = new QVBoxLayout(mapBody);
    mv->setContentsMargins(0, 0, 0, 0);
    mv->setSpacing(8);
    m_map = new HabitMapView(mapBody);
    mv->addWidget(m_map);
    mv->addWidget(new HabitMapLegend(mapBody));
    m_mapCard = titledCard(keys::habitsTabMap(), title(u"CONSTANCIA"_s, m_positive), mapBody, m_positive);
    pv->addWidget(m_mapCard);

    // These two cards are created without a parent because CardPair adopts them below.
    m_outcomes = new DayOutcomesBody;
    m_outcomesCard = titledCard(keys::habitsTabOutcomes(), title(u"CÓMO FUERON LOS DÍAS"_s, m_positive),
                                m_outcomes, nullptr);
    m_rhythm = new RhythmBody;
    m_rhythmCard =
        titledCard(keys::habitsTabRhythm(), title(u"RITMO SEMANAL"_s, m_positive), m_rhythm, nullptr);
    m_pair = new CardPair(m_outcomesCard, m_rhythmCard, m_positive);
    pv->addWidget(m_pair);

    m_moments = new MomentsBody;
    m_momentsCard = titledCard(keys::habitsTabMoments(), title(u"POR MOMENTO DEL DÍA"_s, m_positive),
                               m_moments, m_positive);
    pv->addWidget(m_momentsCard);

    auto* tableBody = new QWidget;
    auto* tv = new QVBoxLayout(tableBody);
    tv->setContentsMargins(0, 0, 0, 0);
    tv->setSpacing(8);
    auto* header = new QHBoxLayout;
    header->setSpacing(8);
    m_tableTitle = title(u"CADA HÁBITO"_s, tableBody);
    m_tableSwitch = new DioramaSwitch({{std::nullopt, keys::habitsTabTableHabits(), u"Hábitos"_s, u"habits"_s},
                                       {std::nullopt, keys::habitsTabTableAreas(), u"Áreas"_s, u"areas"_s}},
                                      m_tableMode, [this](const QVariant& v) {
                                          m_tableMode = v.toString();
                                          refresh();
                                      },
                                      false, tableBody);
    header->addWidget(m_tableTitle, 1, Qt::AlignVCenter);
    header->addWidget(m_tableSwitch, 0, Qt::AlignVCenter);
    tv->addLayout(header);
    m_stripCaption = new ElidedLine(tableBody);
    m_stripCaption->setObjectName(keys::habitsTabStripCaption());
    tv->addWidget(m_stripCaption, 0, Qt::AlignRight);
    m_rows = new KeyedColumn(tableBody);
    tv->addWidget(m_rows);
    m_tableCard = new TolvaCard(tableBody, kCardPadding, 16, false, m_positive);
    m_tableCard->setObjectName(keys::habitsTabTable());
    pv->addWidget(m_tableCard);
    column->addWidget(m_positive);

    // The negative view.
    m_negative = new QWidget(m_content);
    m_negative->setObjectName(keys::habitsTabRelapses());
    auto* nv = new QVBoxLayout(m_negative);
    nv->setContentsMargins(0, 0, 0, 0);
    nv->setSpacing(kGap);
    m_totals = new RelapseTotalsView(m_negative);
    nv->addWidget(m_totals);
    m_relapseRows = new RelapseRowsBody;
    m_relapseCard =
        titledCard(QString(), title(u"CADA HÁBITO"_s, m_negative), m_relapseRows, m_negative);
    nv->addWidget(m_relapseCard);
    column->addWidget(m_negative);

    // No habits at all.
    auto* emptyBody = new QWidget;
    auto* ev = new QVBoxLayout(emptyBody);
    ev->setContentsMargins(0, 8, 0, 8);
    ev->setSpacing(8);
    ev->addWidget(new TolvaIcon(glyph::kHabits, 32, TolvaTokens::of(this).accent, {}, emptyBody), 0, Qt::AlignHCenter);
    auto* heading = plainLabel(u"Aún no tienes hábitos"_s, progressText(QColor(), 16, 600), emptyBody);
    heading->setAlignment(Qt::AlignHCenter);
    ev->addWidget(heading);
    auto* open = new KitButton(ButtonVariant::text, u"Abrir Hábitos"_s, emptyBody);
    open->setObjectName(keys::habitsTabOpenHabits());
    connect(open, &QAbstractButton::clicked, this, [this] {
        // The callback may be empty, and calling an empty std::function throws.
        if (m_onOpenView) m_onOpenView(ViewRef(HabitsViewRef{}));
    });
    ev->addWidget(open, 0, Qt::AlignHCenter);
    m_empty = new TolvaCard(emptyBody, kCardPadding, 16, false, m_content);
    m_empty->setObjectName(keys::habitsTabEmpty());
    column->addWidget(m_empty);

    m_noNegatives = plainLabel(u"No tienes hábitos para dejar."_s, progressText(QColor(), 14), m_content);
    m_noNegatives->setObjectName(keys::habitsTabNoNegatives());
    column->addWidget(m_noNegatives);
    column->addStretch();

    m_wide = windowWide();
    // A tab read to its end stays there when a new width makes it longer or shorter.
    keepScrollEnd(verticalScrollBar());
    AppScope::of(this, [this] { refresh(); });
    // Comes last because refresh() writes to the widgets created above, through members that have
    // no value until then.
    refresh();
}

bool ProgressHabitsTab::windowWide() const {
    const QWidget* win = window();
    // A tab that is itself the top-level widget, or has no other window above it, is judged by its
    // own width.
    return (win && win != this ? win->width() : width()) >= kWideWindowWidth;
}

void ProgressHabitsTab::setPeriod(const ProgressPeriod& period) {
    if (period == m_period) return;
    m_period = period;
    refresh();
}

void ProgressHabitsTab::changeEvent(QEvent* e) {
    QScrollArea::changeEvent(e);
    // Colours are copied into labels and captions by refresh(), so a new palette needs a full pass
    // and not just a repaint.
    if (e->type() == QEvent::PaletteChange) refresh();
}

bool ProgressHabitsTab::eventFilter(QObject* o, QEvent* e) {
    if (o == viewport() && e->type() == QEvent::Resize) {
        // Crossing the 840 px limit changes the model, the kind switch and the margins, so
        // everything is refreshed. Any other resize only needs the column measured again.
        if (windowWide() != m_wide) refresh();
        else place();
    }
    // A card whose height changed once laid out (the map's follows the width its cells get, which
    // it learns only then) asks its way up for a new layout: the page takes the length it holds.
    if (o == m_content && e->type() == QEvent::LayoutRequest &&
        m_content->layout()->totalHeightForWidth(viewport()->width()) != m_content->height())
        place();
    return QScrollArea::eventFilter(o, e);
}

// Replaces the switch, since its icons and alignment are fixed when it is made. The choice
// survives because it lives in m_kind, which is passed to the new one.
void ProgressHabitsTab::buildKindSwitch() {
    auto* column = static_cast<QVBoxLayout*>(m_content->layout());
    delete m_kindSwitch;
    // Records the form this switch was built for, so refresh() rebuilds it only when the width
    // class differs.
    m_switchWide = m_wide;
    m_kindSwitch = new DioramaSwitch(
        {{m_wide ? std::optional(glyph::kHabits) : std::nullopt, keys::habitsTabBuild(), u"Cultivar"_s, u"positive"_s},
         {m_wide ? std::optional(glyph::kShield) : std::nullopt, keys::habitsTabQuit(), u"Dejar"_s, u"negative"_s}},
        m_kind, [this](const QVariant& v) {
            m_kind = v.toString();
            refresh();
        },
        !m_wide, m_content);
    m_kindSwitch->setObjectName(keys::habitsTabKind());
    // Goes right below the navigator if that is still in this column, otherwise at the top. Wide,
    // it keeps its own width at the left; narrow, the empty alignment lets it fill the row.
    column->insertWidget(m_navigator && m_navigator->parentWidget() == m_content ? 1 : 0, m_kindSwitch, 0,
                         m_wide ? Qt::AlignLeft : Qt::Alignment());
}

void ProgressHabitsTab::refresh() {
    auto* c = AppScope::read<AppController>(this);
    const dates::Now now = c ? dates::Now(c->clock()) : dates::Now();
    HabitsTabInputs in;
    // Without a controller or a store the inputs stay empty, and the model is still built from
    // them.
    if (c && c->store()) {
        in.habits = c->habits();
        in.logsByHabit = c->store()->habitLogsByHabit();
        in.moments = c->habitMoments();
        in.areas = c->areas();
    }
    // Updated before anything else uses it: the model, the kind switch, the figures and place()
    // all read this value, and must agree within one pass.
    m_wide = windowWide();
    m_model = HabitsTabModel::build(in, m_period, m_kind, m_tableMode, m_wide, now);
    const TolvaTokens t = TolvaTokens::of(this);

    if (m_model.showKindSwitch) {
        // The switch is created the first time the model asks for it. Later it is hidden rather
        // than deleted when not needed.
        if (!m_kindSwitch || m_switchWide != m_wide) buildKindSwitch();
        m_kindSwitch->setValue(m_kind);
        m_kindSwitch->show();
    } else if (m_kindSwitch) {
        m_kindSwitch->hide();
    }
    // Hidden widgets take no room in the column, so the height measured at the end covers just
    // what is shown.
    m_positive->setVisible(m_model.view == HabitsTabView::positive);
    m_negative->setVisible(m_model.view == HabitsTabView::negative);
    m_empty->setVisible(m_model.view == HabitsTabView::empty);
    m_noNegatives->setVisible(m_model.showNoNegatives);
    QPalette muted = m_noNegatives->palette();
    muted.setColor(QPalette::WindowText, t.inkMuted);
    m_noNegatives->setPalette(muted);
    // Each caption keeps its text and gets the theme's current colour. The table's caption is in
    // this list too, and updateTable() sets its text afterwards.
    for (ElidedLine* title : std::as_const(m_titles)) title->set(title->text(), TolvaType::label(t.inkMuted, true));

    // A hidden view keeps its old contents. That does no harm, because a change of kind runs
    // through here and fills the view before it is seen.
    if (m_model.view == HabitsTabView::positive) updatePositive();
    if (m_model.view == HabitsTabView::negative) {
        m_totals->setModel(m_model.totals);
        m_relapseRows->setModel(m_model.relapses);
    }
    place();
}

void ProgressHabitsTab::updatePositive() {
    m_kpis->setModel(m_model.kpis, m_wide);
    m_map->setScores(m_model.heat, m_model.today);
    m_outcomes->setModel(m_model.outcomes);
    m_rhythm->setModel(m_model.rhythm);
    m_moments->setModel(m_model.moments, m_model.momentScale);
    updateTable();
}

void ProgressHabitsTab::updateTable() {
    const TolvaTokens t = TolvaTokens::of(this);
    m_tableTitle->set(m_model.tableTitle, TolvaType::label(t.inkMuted, true));
    m_tableSwitch->setValue(m_tableMode);
    m_stripCaption->set(u"Últimos 28 días del periodo, a la derecha el cumplimiento"_s, progressText(t.inkFaint, 12));
    m_stripCaption->setVisible(m_model.showStrip);

    QList<KeyedColumn::Entry> entries;
    // Adds a line before every row but the first, so three rows give five entries. Its key comes
    // from the row below it, which keeps it distinct from the other lines and tied to that row.
    auto divider = [&entries](const QString& key) {
        if (!entries.isEmpty())
            entries.append({u"divisor-"_s + key, [] { return new RowDivider; }, [](QWidget*) {}, 0});
    };
    for (const HabitTableRow& row : std::as_const(m_model.habitRows)) {
        const QString key = keys::habitsTabHabit(row.habit.id);
        divider(key);
        entries.append({key, [] { return new HabitTableRowView; },
                        [row](QWidget* w) { static_cast<HabitTableRowView*>(w)->setModel(row); }});
    }
    for (const AreaTableRow& row : std::as_const(m_model.areaRows)) {
        // A row may have no area id; its key is then made from an empty one.
        const QString key = keys::habitsTabArea(row.id.value_or(QString()));
        divider(key);
        entries.append({key, [] { return new AreaTableRowView; },
                        [row](QWidget* w) { static_cast<AreaTableRowView*>(w)->setModel(row); }});
    }
    m_rows->setEntries(entries);
}

void ProgressHabitsTab::place() {
    const int viewW = viewport()->width();
    const int side = m_wide ? 24 : 16;
    QLayout* column = m_content->layout();
    column->setContentsMargins(side, 8, side, 48);
    // Drops the sizes the layout has cached, so the height below reflects views that have just
    // changed or been hidden.
    column->invalidate();
    // The total includes the margins: with a 900 px viewport in a wide window, the views are
    // measured at 900 - 2 * 24 = 852 px. The resize then makes the layout place them and gives the
    // scroll bar its new range.
    const int h = column->totalHeightForWidth(viewW);
    m_content->resize(viewW, h);
}

}  // namespace verdanel
