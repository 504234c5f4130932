/*
 * Lays out the habits screen once, then updates those widgets in place from a recomputed model.
 * The hub is refresh: it reads the data through the controller, moves an open detail between the
 * side panel and a pushed page if the window width now calls for it, computes the model, and
 * brings header, body and detail in line. User actions change m_state first and refresh
 * afterwards, apart from hovering, which only records its target. The timeline, views, detail and
 * dialogs come from a table of functions in which entries may be unset, so each is tested before
 * it is called. Without a controller refresh does nothing.
 */
#include "ui/habits/habits_page.h"

#include <QAbstractButton>
#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QVBoxLayout>

#include "state/app_controller.h"
#include "ui/habits/habit_colors.h"
#include "ui/habits/habits_page_slots.h"
#include "ui/habits/habits_toolbar.h"
#include "ui/kit/app_scope.h"
#include "ui/kit/date_picker.h"
#include "ui/kit/dialogs.h"
#include "ui/kit/elided_line.h"
#include "ui/kit/flow_layout.h"
#include "ui/kit/glyphs.h"
#include "ui/kit/keyed_column.h"
#include "ui/kit/keys.h"
#include "ui/kit/kit_button.h"
#include "ui/kit/navigator.h"
#include "ui/kit/pixel_art.h"
#include "ui/kit/scroll_end.h"
#include "ui/kit/shortcut_bindings.h"
#include "ui/kit/theme.h"
#include "ui/kit/tolva_type.h"

namespace verdanel {

// Hands out one mutable table for the whole program, built on the first call. It is returned by
// reference, so an entry filled in elsewhere is seen by the next caller here.
HabitsPageSlots& habitsPageSlots() {
    static HabitsPageSlots table;
    return table;
}

namespace {

constexpr IconGlyph kBackIcon{0xE059};
constexpr IconGlyph kAddIcon{0xE3D5};

// A 1 px line in `border`.
class Divider : public QWidget {
public:
    explicit Divider(QWidget* parent) : QWidget(parent) { setFixedWidth(1); }

protected:
    // The colour is looked up at each paint, so a repaint is enough to follow a changed theme.
    // Only the width is fixed; the row layout gives the height.
    void paintEvent(QPaintEvent*) override { QPainter(this).fillRect(rect(), TolvaTokens::of(this).border); }
};

// One habit of the plain list the page shows while its views are not there: its glyph and name,
// the selection's highlight; hovering aims the shortcuts, a click opens the detail.
class HabitNameRow : public QAbstractButton {
public:
    // The object name is the same key that updateBody gives the row's column entry, so both must
    // keep coming from keys::habitRow.
    HabitNameRow(HabitsPage* page, const QString& habitId) : m_page(page), m_id(habitId) {
        setObjectName(keys::habitRow(habitId));
        setCursor(Qt::PointingHandCursor);
        setFixedHeight(44);
        connect(this, &QAbstractButton::clicked, this, [this] {
            // m_page is a QPointer, so a row that outlives its page ignores the click instead of
            // calling into a destroyed widget.
            if (m_page) m_page->_openDetail(m_id);
        });
    }
    // Runs on every refresh that lists the habit: the row is kept and only its copy of the habit
    // and its highlight change, followed by a repaint.
    void set(const Habit& habit, bool selected) {
        m_habit = habit;
        m_selected = selected;
        setAccessibleName(habit.name);
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const Theme& th = activeTheme();
        const TolvaTokens t = TolvaTokens::of(this);
        // Selection wins over hover: a selected row under the mouse keeps the selection colour.
        // The rectangle is inset by 2 at top and bottom, which leaves a gap between the highlights
        // of neighbouring rows.
        if (m_selected || underMouse()) {
            QPainterPath path;
            path.addRoundedRect(QRectF(rect()).adjusted(0, 2, 0, -2), 10, 10);
            p.fillPath(path, m_selected ? t.selection : t.panelHigh);
        }
        const double size = 20;
        // Centres a 22 px box in the row: with a height of 44 and a size of 20, the top is (44 -
        // 20 - 2) / 2 = 11.
        paintHabitGlyph(p, QRectF(12, (height() - size - 2) / 2.0, size + 2, size + 2), m_habit, size, true,
                        std::nullopt, t, th.brightness);
        TextStyle style = th.text.bodyLarge.withColor(m_habit.isArchived() ? t.inkMuted : t.ink);
        // The name starts at 46, right of the glyph, and stops 12 short of the right edge (46 + 12
        // = 58): a row 300 wide gives it 242, from 46 to 288.
        drawText(p, QRectF(46, 0, width() - 58, height()), m_habit.name, style,
                 TextOptions{Qt::AlignLeft | Qt::AlignVCenter, 1, false});
    }
    void enterEvent(QEnterEvent* e) override {
        QAbstractButton::enterEvent(e);
        if (m_page) m_page->setHoveredHabit(m_id);
        update();
    }
    void leaveEvent(QEvent* e) override {
        QAbstractButton::leaveEvent(e);
        // Clears the hover only while it still names this row. If another row has already claimed
        // it, clearing here would take the shortcuts' target away from that row.
        if (m_page && m_page->state().hoveredHabitId == m_id) m_page->setHoveredHabit(std::nullopt);
        update();
    }

private:
    QPointer<HabitsPage> m_page;
    QString m_id;
    Habit m_habit;
    bool m_selected = false;
};

}  // namespace

// Builds the parts that live as long as the page; what depends on width, data or state is left to
// refresh. The timeline, the list or grid and the detail are created later, on first need, inside
// the host widgets made here.
HabitsPage::HabitsPage(const SectionPageArgs& args, QWidget* parent) : QWidget(parent), m_args(args) {
    setObjectName(keys::habitsPage());
    setFocusPolicy(Qt::ClickFocus);
    // Set before the first refresh, so a habit passed in by the opener can already show its detail
    // when the page appears.
    m_state.selectedHabitId = args.initialHabitId;

    auto* outer = new QHBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    m_main = new QWidget(this);
    auto* column = new QVBoxLayout(m_main);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    // The stretch gives the main column all the width that the divider and the fixed-width detail
    // leave over, or the whole page when those two are hidden.
    outer->addWidget(m_main, 1);
    m_divider = new Divider(this);
    outer->addWidget(m_divider);
    m_detailHost = new QWidget(this);
    m_detailHost->setObjectName(keys::habitsDetail());
    m_detailHost->setFixedWidth(kHabitsPanelWidth);
    m_detailHost->setLayout(new QVBoxLayout);
    m_detailHost->layout()->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(m_detailHost);

    // Header: back, leading, title block, toolbar, add.
    m_header = new QWidget(m_main);
    m_headerRow = new QHBoxLayout(m_header);
    m_headerRow->setSpacing(12);
    m_back = new KitButton(ButtonVariant::icon, {}, m_header);
    m_back->setObjectName(keys::habitsBack());
    m_back->setGlyph(kBackIcon);
    m_back->setToolTip(plainToolTip(QStringLiteral("Volver")));
    connect(m_back, &QAbstractButton::clicked, this, [this] {
        if (Navigator* nav = Navigator::of(this)) nav->maybePop();
    });
    m_headerRow->addWidget(m_back);
    if (args.leading) m_headerRow->addWidget(args.leading);
    auto* titles = new QVBoxLayout;
    titles->setSpacing(2);
    m_title = new ElidedLine(m_header);
    m_title->setObjectName(keys::habitsTitle());
    m_dateLine = new ElidedLine(m_header);
    m_dateLine->setObjectName(keys::habitsDateLine());
    titles->addWidget(m_title);
    titles->addWidget(m_dateLine);
    m_headerRow->addLayout(titles, 1);
    m_toolbar = new HabitsToolbar(this);
    m_toolbar->setParent(m_header);
    m_headerRow->addWidget(m_toolbar);
    m_add = new KitButton(ButtonVariant::filled, QStringLiteral("Nuevo hábito"), m_header);
    m_add->setObjectName(keys::habitsAdd());
    m_add->setGlyph(kAddIcon);
    connect(m_add, &QAbstractButton::clicked, this, [this] { openEditor(); });
    m_headerRow->addWidget(m_add);
    column->addWidget(m_header);

    m_timelineTop = new QWidget(m_main);
    m_timelineTop->setLayout(new QVBoxLayout);
    m_timelineTop->layout()->setContentsMargins(0, 0, 0, 0);
    column->addWidget(m_timelineTop);

    m_bodyHost = new QWidget(m_main);
    m_bodyHost->setObjectName(keys::habitsBody());
    auto* bodyLayout = new QVBoxLayout(m_bodyHost);
    bodyLayout->setContentsMargins(0, 0, 0, 0);
    // Built once, even if habits exist; updateBody then only shows or hides it. This runs before
    // the controller is looked up, so nothing in it may need m_controller at build time.
    m_empty = _buildEmpty();
    m_empty->setParent(m_bodyHost);
    bodyLayout->addWidget(m_empty);
    column->addWidget(m_bodyHost, 1);

    m_timelineBottom = new QWidget(m_main);
    m_timelineBottom->setLayout(new QVBoxLayout);
    m_timelineBottom->layout()->setContentsMargins(0, 0, 0, 0);
    column->addWidget(m_timelineBottom);

    m_shortcuts = new ShortcutBindings(this);
    m_shortcuts->bind(QKeyCombination(Qt::AltModifier, Qt::Key_D), [this] { _shortcut(QStringLiteral("done")); });
    m_shortcuts->bind(QKeyCombination(Qt::AltModifier, Qt::Key_S), [this] { _shortcut(QStringLiteral("skipped")); });
    m_shortcuts->bind(QKeyCombination(Qt::AltModifier, Qt::Key_F), [this] { _shortcut(QStringLiteral("failed")); });

    // The lookup comes last because the callback runs refresh, which touches every widget created
    // above.
    m_controller = AppScope::of<AppController>(this, [this] { refresh(); });
    // The first fill is explicit and does not wait for the callback.
    refresh();
}

// The breakpoints are measured on the top-level window, not on the page, which can be narrower
// when it shares the window with other widgets.
int HabitsPage::windowWidth() const { return window() ? window()->width() : width(); }

void HabitsPage::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    const int w = windowWidth();
    const bool wide = w >= kHabitsWideFrom;
    const bool panel = w >= kHabitsPanelFrom && m_state.selectedHabitId.has_value();
    // Refreshes only when a breakpoint is crossed, not on each pixel of a drag. With a habit
    // selected, going from 1100 to 1000 leaves wide true but turns panel false, so it refreshes;
    // going from 1000 to 900 changes neither.
    if (wide != m_model.wide || panel != m_model.panel) refresh();
}

void HabitsPage::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Must come before the focus test below, which relies on m_model.wide matching the current
    // width.
    refresh();
    // Wide windows give the page the keyboard at once, so its shortcuts work without a click.
    if (m_model.wide && (!focusWidget() || !isAncestorOf(focusWidget()))) setFocus(Qt::OtherFocusReason);
}

// The order matters: data first, then the carrying of the detail, then the model, then the
// widgets, and the signal last, so that listeners find state, data and model in agreement.
void HabitsPage::refresh() {
    AppController* c = m_controller;
    if (!c) return;
    // The old data is passed in so that unchanged habits keep their log index. It is replaced only
    // after read has returned, so it stays intact during the reading.
    m_data = HabitsData::read(*c, &m_data);
    // Both moves change the selection, which the model is computed from, so they must precede
    // compute. On narrowing, the move also has to beat updateDetail, which would delete the panel
    // once no side detail is wanted.
    if (m_detail && m_detailFor && m_state.selectedHabitId && windowWidth() < kHabitsPanelFrom) carryDetailToPage();
    else if (m_pushedDetail && windowWidth() >= kHabitsPanelFrom) carryDetailBeside();
    m_model = HabitsPageModel::compute(m_data, m_state, windowWidth(), dates::Now(c->clock()));
    _buildHeader();
    updateBody();
    updateDetail();
    emit refreshed();
}

void HabitsPage::_buildHeader() {
    const bool wide = m_model.wide;
    const TolvaTokens t = TolvaTokens::of(this);
    m_headerRow->setContentsMargins(wide ? 24 : 12, wide ? 20 : 8, wide ? 24 : 12, wide ? 12 : 8);
    // The back button shows only on narrow windows, and only if the navigator has a page to go
    // back to.
    m_back->setVisible(!wide && Navigator::of(this) && Navigator::of(this)->canPop());
    m_title->set(QStringLiteral("Hábitos"), TolvaType::titleStyle(t.ink, wide ? 28 : 24));
    m_dateLine->set(m_model.dateLine, activeTheme().text.bodyMedium.withSize(14).withWeight(600).withColor(t.inkMuted));
    m_toolbar->refresh();
    if (wide) {
        m_add->setText(QStringLiteral("Nuevo hábito"));
        m_add->setToolTip(QString());
        // Lifts the fixed size set by the narrow branch. Without this, a button that was once
        // narrow would stay 38 wide and cut off its label.
        m_add->setMinimumSize(0, 0);
        m_add->setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    } else {
        m_add->setText(QString());
        m_add->setToolTip(plainToolTip(QStringLiteral("Nuevo hábito")));
        m_add->setFixedSize(38, 38 + kCantoReserve);
    }
    // Set in both layouts, because the narrow button has no text for a screen reader to announce.
    m_add->setAccessibleName(QStringLiteral("Nuevo hábito"));
}

// Creates the timeline and the body on first need and afterwards keeps, moves or hides them, so
// they hold on to their own state between refreshes. Only a change of view mode discards the body.
void HabitsPage::updateBody() {
    const HabitsPageSlots& parts = habitsPageSlots();
    // The timeline: under the header on wide windows, at the bottom on narrow ones.
    QWidget* timelineHost = m_model.wide ? m_timelineTop : m_timelineBottom;
    if (m_model.timeline && parts.weekTimeline) {
        if (!m_timeline) m_timeline = parts.weekTimeline(this, timelineHost);
        // One timeline serves both places: crossing 840 moves the same widget to the other host.
        // Qt hides a widget when its parent changes, so the show call after this is needed.
        if (m_timeline && m_timeline->parentWidget() != timelineHost) {
            m_timeline->setParent(timelineHost);
            timelineHost->layout()->addWidget(m_timeline);
        } else if (m_timeline && timelineHost->layout()->indexOf(m_timeline) < 0) {
            timelineHost->layout()->addWidget(m_timeline);
        }
        if (m_timeline) m_timeline->show();
    } else if (m_timeline) {
        m_timeline->hide();
    }
    // The hosts are hidden too when unused, so that an empty one takes no room above or below the
    // body.
    m_timelineTop->setVisible(m_model.wide && m_model.timeline && m_timeline);
    m_timelineBottom->setVisible(!m_model.wide && m_model.timeline && m_timeline);

    m_empty->setVisible(m_model.empty);
    const auto& viewSlot = m_state.viewMode == HabitsViewMode::grid ? parts.gridView : parts.listView;
    if (m_body && m_bodyMode != m_state.viewMode) {
        m_body->hide();
        // Deferred deletion keeps the old view alive until control returns to the event loop, so a
        // mode change started from inside that view can finish.
        m_body->deleteLater();
        m_body = nullptr;
        // These two are plain pointers to widgets inside the old body and would dangle after its
        // deletion. A null m_nameColumn also tells the code below that a real view is in use.
        m_names = nullptr;
        m_nameColumn = nullptr;
    }
    if (m_model.empty) {
        // The body is hidden, not deleted, and returns as it was when habits show again. A page
        // that opens empty leaves here before building one.
        if (m_body) m_body->hide();
        return;
    }
    if (!m_body) {
        // Records the mode the body is built for; the test above compares it with the state to
        // notice a later switch.
        m_bodyMode = m_state.viewMode;
        if (viewSlot) {
            m_body = viewSlot(this, m_bodyHost);
        } else {
            // Until the views are there: the names of the visible habits.
            m_names = new QScrollArea(m_bodyHost);
            m_names->setFrameShape(QFrame::NoFrame);
            m_names->setWidgetResizable(true);
            m_names->viewport()->setAutoFillBackground(false);
            // Needs no parent here: the scroll area takes ownership in setWidget.
            auto* canvas = new QWidget;
            auto* canvasLayout = new QVBoxLayout(canvas);
            m_nameColumn = new KeyedColumn(canvas);
            canvasLayout->addWidget(m_nameColumn);
            // Takes up the spare height, so a short list stays at the top instead of spreading
            // over the page.
            canvasLayout->addStretch();
            m_names->setWidget(canvas);
            m_body = m_names;
        }
        if (m_body) m_bodyHost->layout()->addWidget(m_body);
    }
    if (m_body) m_body->show();
    if (m_nameColumn) {
        m_names->widget()->layout()->setContentsMargins(m_model.wide ? 16 : 8, 4, m_model.wide ? 16 : 8, 16);
        QList<KeyedColumn::Entry> entries;
        for (const Habit& h : m_model.visible) {
            const bool selected = m_state.selectedHabitId == h.id;
            // Each entry has a key, a function that creates the row and one that updates it. Both
            // capture copies, because h ends with the loop pass. The cast in the updater holds
            // only as long as the creator makes a HabitNameRow.
            entries.append({keys::habitRow(h.id), [this, id = h.id] { return new HabitNameRow(this, id); },
                            [h, selected](QWidget* w) { static_cast<HabitNameRow*>(w)->set(h, selected); }});
        }
        m_nameColumn->setEntries(entries);
    }
}

// Brings the side panel in line with the model in one of three ways: leave it, point it at another
// habit or day, or replace it. The result is recorded in m_detailFor and m_detailDay, which the
// next call compares against.
void HabitsPage::updateDetail() {
    const std::optional<QString> want = m_model.panel ? m_state.selectedHabitId : std::nullopt;
    m_divider->setVisible(want.has_value());
    m_detailHost->setVisible(want.has_value());
    // Nothing to do if the same habit is wanted, its widget still exists and the day is unchanged,
    // or if none is wanted and none was shown. A selected day moving from the 14th to the 15th
    // gets past this even for the same habit.
    if (want == m_detailFor && (m_detail || !want) && (!want || m_model.panelDay == m_detailDay)) return;
    // The detail keeps its state for another habit or day when it can take them.
    if (want && m_detail && m_detailFor) {
        if (const auto& retarget = habitsPageSlots().retargetHabitDetailPanel) {
            retarget(m_detail, *want, m_model.panelDay);
            m_detailFor = want;
            m_detailDay = m_model.panelDay;
            return;
        }
    }
    m_detailDay = m_model.panelDay;
    if (m_detail) {
        m_detail->hide();
        m_detail->deleteLater();
    }
    // When this becomes null, m_detail may still point at the widget awaiting deletion. That is
    // why both m_detail and m_detailFor are tested before a panel is reused or carried to a page.
    m_detailFor = want;
    if (!want) return;
    // Starts out empty, so closing this detail clears the selection. If the detail is later
    // carried to a page, that page is stored in the same shared pointer and the same close
    // function pops it instead.
    m_detailPushedIn = std::make_shared<QPointer<QWidget>>();
    auto onClose = detailClose(m_detailPushedIn);
    const auto& slot = habitsPageSlots().habitDetailPanel;
    m_detail = slot ? slot(*want, m_model.panelDay, onClose, m_detailHost)
                    : notBuiltPage(QStringLiteral("Detalle del hábito"), m_detailHost);
    m_detailHost->layout()->addWidget(m_detail);
    m_detail->show();
}

QWidget* HabitsPage::_buildEmpty() {
    const Theme& th = activeTheme();
    const TolvaTokens& t = th.tokens;
    auto* outer = new QWidget;
    outer->setObjectName(keys::habitsEmpty());
    auto* centre = new QVBoxLayout(outer);
    centre->addStretch(1);
    auto* box = new QWidget(outer);
    // With the side margins of 24, the texts get at most 380 - 48 = 332.
    box->setMaximumWidth(380);
    auto* col = new QVBoxLayout(box);
    col->setContentsMargins(24, 0, 24, 0);
    col->setSpacing(0);
    auto* tile = new PixelTile(56, new TolvaIcon(glyph::kHabits, 28, t.accent), std::nullopt, std::nullopt, box);
    col->addWidget(tile, 0, Qt::AlignHCenter);
    col->addSpacing(16);
    QLabel* title = plainLabel(QStringLiteral("Empieza por uno pequeño"), TolvaType::titleStyle(t.ink, 20), box);
    title->setAlignment(Qt::AlignHCenter);
    col->addWidget(title);
    col->addSpacing(8);
    QLabel* text = plainLabel(QStringLiteral("Cultiva rutinas diarias o deja hábitos que ya no encajan contigo. "
                                             "Cada día cumplido suma conchas para tu isla."),
                              th.text.bodyMedium.withSize(14).withColor(t.inkMuted), box);
    text->setAlignment(Qt::AlignHCenter);
    col->addWidget(text);
    col->addSpacing(20);
    auto* chipsBox = new QWidget(box);
    auto* chipsRow = new QHBoxLayout(chipsBox);
    chipsRow->setContentsMargins(0, 0, 0, 0);
    auto* chips = new QWidget(chipsBox);
    auto* flow = new FlowLayout(chips, 8, 8);
    flow->setContentsMargins(0, 0, 0, 0);
    for (const HabitStarter& starter : habitStarters()) {
        auto* chip = new DioramaChip(starter.emoji + QLatin1Char(' ') + starter.name, false, [this, starter] {
            // The controller is read at the click, not captured: it is still null when the
            // constructor builds these chips.
            if (AppController* c = m_controller) createStarterHabit(*c, starter);
        });
        chip->setObjectName(keys::habitsEmptyChip(starter.name));
        flow->addWidget(chip);
    }
    chipsRow->addStretch();
    chipsRow->addWidget(chips);
    chipsRow->addStretch();
    col->addWidget(chipsBox);
    col->addSpacing(20);
    auto* create = new KitButton(ButtonVariant::filled, QStringLiteral("Crear primer hábito"), box);
    create->setObjectName(keys::habitsEmptyAdd());
    create->setGlyph(kAddIcon);
    connect(create, &QAbstractButton::clicked, this, [this] {
        // Opens the editor with neither area nor moment, unlike openEditor, which passes those of
        // the current filters.
        if (const auto& slot = habitsPageSlots().showHabitEditor) slot(this, std::nullopt, std::nullopt);
    });
    col->addWidget(create, 0, Qt::AlignHCenter);
    // Centred by stretches, not by an alignment: an aligned item gets its plain size hint, and the
    // wrapped text would lose the lines it needs at this width.
    auto* row = new QHBoxLayout;
    row->addStretch(1);
    row->addWidget(box);
    row->addStretch(1);
    centre->addLayout(row);
    centre->addStretch(1);
    return outer;
}

// ---- State changes ------------------------------------------------------------------------------

void HabitsPage::setViewMode(HabitsViewMode mode) {
    // Choosing the current mode again costs no refresh.
    if (mode == m_state.viewMode) return;
    m_state.viewMode = mode;
    refresh();
}

void HabitsPage::onFilter(const QString& value) {
    // The qualifier is needed: the member function has the same name and would hide the free one
    // that holds the filter rules.
    verdanel::onFilter(m_state.filters, value);
    refresh();
}

// No refresh follows; _shortcut reads the value when a key is pressed, and the rows of names draw
// their own hover.
void HabitsPage::setHoveredHabit(const std::optional<QString>& habitId) { m_state.hoveredHabitId = habitId; }

void HabitsPage::toggleNegatives() {
    m_state.negativesOpen = !m_state.negativesOpen;
    refresh();
}

void HabitsPage::toggleSettled() {
    m_state.settledOpen = !m_state.settledOpen;
    refresh();
}

void HabitsPage::toggleSteps(const QString& habitId) {
    // remove returns true if the id was in the set, so one call both tests and closes; only an id
    // that was absent is inserted. Calling twice restores the first state.
    if (!m_state.stepsOpenIds.remove(habitId)) m_state.stepsOpenIds.insert(habitId);
    refresh();
}

void HabitsPage::setGridWindow(int offsetDays, int spanDays) {
    m_state.gridOffsetDays = offsetDays;
    m_state.gridSpanDays = spanDays;
    refresh();
}

// Requires a live m_detail and a set m_detailFor, which refresh checks before calling; the
// optional is dereferenced below without another test.
void HabitsPage::carryDetailToPage() {
    // Only from the page on top: one left under another page keeps its selection for later.
    Navigator* nav = Navigator::of(this);
    QWidget* top = nav ? nav->currentPage() : nullptr;
    // The current page may be this widget or one that contains it, so both count as being on top.
    // On an early return the selection stays, and updateDetail drops the panel, to be built anew
    // when the window is wide again.
    if (!top || (top != this && !top->isAncestorOf(this))) return;
    // Emptying m_detail hands the widget over, so that updateDetail, later in the same refresh,
    // finds nothing to delete.
    QPointer<QWidget> detail = std::exchange(m_detail, nullptr);
    // Read to its end beside the list, it shows its end on its page too, whatever its new length.
    keepScrollEnds(detail);
    m_pushedDetailFor = *std::exchange(m_detailFor, std::nullopt);
    m_pushedDetailDay = m_detailDay;
    m_pushedDetail = detail;
    m_pushedDetailIn = std::exchange(m_detailPushedIn, nullptr);
    // The habit now has its own page, so the list behind it keeps no selection.
    m_state.selectedHabitId.reset();
    m_divider->hide();
    m_detailHost->hide();
    auto* page = new QWidget;
    page->setObjectName(keys::habitsDetail());
    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);
    detail->setParent(page);
    layout->addWidget(detail);
    detail->show();
    // Fills the pointer shared with the detail's close function, which from here on pops this page
    // instead of clearing the selection.
    if (m_pushedDetailIn) *m_pushedDetailIn = page;
    nav->push(page);
}

void HabitsPage::carryDetailBeside() {
    // The members are emptied before the page is popped. Popping can show this page again, and the
    // refresh in showEvent would otherwise start the same move a second time.
    QPointer<QWidget> detail = std::exchange(m_pushedDetail, nullptr);
    std::shared_ptr<QPointer<QWidget>> pushedIn = std::exchange(m_pushedDetailIn, nullptr);
    QPointer<QWidget> page = pushedIn ? pushedIn->data() : nullptr;
    if (!detail || !pushedIn) return;
    keepScrollEnds(detail);
    // Out of its page before the page goes; its close clears the selection from now on.
    detail->hide();
    detail->setParent(m_detailHost);
    m_detailHost->layout()->addWidget(detail);
    *pushedIn = nullptr;
    if (page) {
        Navigator* nav = Navigator::of(page);
        if (nav && nav->currentPage() == page) nav->pop();
    }
    // A panel left from before, perhaps already awaiting deletion, is hidden so that the returning
    // detail has the host to itself.
    if (m_detail) {
        m_detail->hide();
        m_detail->deleteLater();
    }
    m_detail = detail;
    m_detailFor = m_pushedDetailFor;
    // Keeps the day the detail really shows. If another day has been selected since, updateDetail
    // sees the difference in the same refresh and retargets or rebuilds the panel.
    m_detailDay = m_pushedDetailDay;
    m_detailPushedIn = pushedIn;
    // Selecting the habit is what makes the model, computed right after this, ask for the side
    // panel.
    m_state.selectedHabitId = m_pushedDetailFor;
    detail->show();
}

// The returned function looks into pushedIn at the time of closing, not when it is made, so one
// function serves a detail that moves between panel and page. It holds the page weakly, as the
// detail may be closed after the page is gone.
std::function<void()> HabitsPage::detailClose(std::shared_ptr<QPointer<QWidget>> pushedIn) {
    QPointer<HabitsPage> self(this);
    return [self, pushedIn] {
        if (QWidget* page = *pushedIn) {
            Navigator* nav = Navigator::of(page);
            // Pops only if the detail's page is on top; otherwise the navigator would remove some
            // other page.
            if (nav && nav->currentPage() == page) nav->pop();
            return;
        }
        if (!self) return;
        self->m_state.selectedHabitId.reset();
        self->refresh();
    };
}

// The free function of the same name decides by width and, for the panel, has already toggled the
// selection, so a refresh is enough there. For a page, the widget is built here and pushed.
void HabitsPage::_openDetail(const QString& habitId) {
    if (verdanel::_openDetail(m_state, habitId, windowWidth()) == HabitDetailOpening::panel) {
        refresh();
        return;
    }
    Navigator* nav = Navigator::of(this);
    if (!nav) return;
    auto* page = new QWidget;
    page->setObjectName(keys::habitsDetail());
    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);
    // Filled from the start, since this detail already lives in a page and its close has to pop
    // it.
    m_pushedDetailIn = std::make_shared<QPointer<QWidget>>(page);
    auto onClose = detailClose(m_pushedDetailIn);
    const auto& slot = habitsPageSlots().habitDetailPanel;
    const QDate day = m_state.selectedDay;
    QWidget* detail = AppScope::buildPage(page, [&](QWidget* parent) {
        return slot ? slot(habitId, day, onClose, parent) : notBuiltPage(QStringLiteral("Detalle del hábito"), parent);
    });
    layout->addWidget(detail);
    // Remembered with its habit and day so that a later refresh on a wide enough window can bring
    // this same widget back beside the list.
    m_pushedDetail = detail;
    m_pushedDetailFor = habitId;
    m_pushedDetailDay = day;
    nav->push(page);
}

void HabitsPage::_selectTimelineDay(const QDate& day) {
    if (!m_controller) return;
    // The current game day and the width go along because, in grid mode, they decide whether the
    // day lies inside the visible window or the window has to move.
    verdanel::_selectTimelineDay(m_state, day, habitGameDay(dates::Now(m_controller->clock())), windowWidth());
    refresh();
}

void HabitsPage::_pickDay() {
    if (!m_controller) return;
    const QDate today = habitGameDay(dates::Now(m_controller->clock()));
    const HabitsDayPick pick = habitsDayPick(m_state.selectedDay, today);
    DatePickerOptions options;
    options.first = pick.first;
    options.last = pick.last;
    options.helpText = QStringLiteral("Ver los hábitos del día");
    options.today = today;
    // The picker answers later, when the page may be gone, so the callback holds it weakly. An
    // empty answer means the picker was dismissed.
    QPointer<HabitsPage> self(this);
    showDatePicker(this, pick.initial, [self](std::optional<QDate> day) {
        if (self && day) self->_selectTimelineDay(QDate(day->year(), day->month(), day->day()));
    }, options);
}

void HabitsPage::_shortcut(const QString& status) {
    if (!m_controller) return;
    const QDate today = habitGameDay(dates::Now(m_controller->clock()));
    // Today is worked out at the key press, not taken from the last refresh. The search covers all
    // habits read, not just the visible ones, so a selected habit hidden by a filter can still be
    // marked.
    const std::optional<HabitShortcutTarget> target = habitShortcutTarget(m_state, m_data.habits, today);
    if (!target) return;
    if (const auto& slot = habitsPageSlots().markHabitDay) slot(this, target->habit, target->day, status);
}

void HabitsPage::openEditor() {
    // Hands over the area and moment being filtered by; a filter that is not set goes along as an
    // empty optional.
    if (const auto& slot = habitsPageSlots().showHabitEditor) slot(this, m_state.filters.area, m_state.filters.moment);
}

void HabitsPage::openMomentsDialog() {
    if (const auto& slot = habitsPageSlots().showHabitMomentsDialog) slot(this);
}

}  // namespace verdanel
