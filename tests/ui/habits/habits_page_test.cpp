// The habits page with a signed-in controller in a shown window: the empty state and its chips,
// the header's add button, the toolbar's menus, the narrow options sheet, the Alt shortcuts and
// where a habit's detail opens.
#include "state/task_ops_fixture.h"

#include "support/ui_driver.h"
#include "ui/habits/habits_page.h"
#include "ui/habits/habits_page_slots.h"
#include "ui/habits/habits_toolbar.h"
#include "ui/kit/app_scope.h"
#include "ui/kit/elided_line.h"
#include "ui/kit/glyphs.h"
#include "ui/kit/keys.h"
#include "ui/kit/kit_button.h"
#include "ui/kit/design_tokens.h"
#include "ui/kit/navigator.h"
#include "ui/kit/overlay_host.h"
#include "ui/navigator_window.h"
#include "ui/tasks/display_controls.h"

#include <QAction>
#include <QApplication>
#include <QCalendarWidget>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QVBoxLayout>

using namespace verdanel;
using namespace verdanel::test;

namespace {

// One call of the markHabitDay slot. The habit's id is copied out, so a test can compare the order
// and the arguments of the marks after the events that caused them.
struct Marked {
    QString habitId;
    QDate day;
    QString status;
};

// Runs the real page over the fixture's controller, but with two of its slots replaced by
// recorders: a mark or an opened editor ends up as an entry in marked or editors, and neither
// writes a log or opens a dialog.
class HabitsPageTest : public TaskOpsTest {
protected:
    void SetUp() override {
        TaskOpsTest::SetUp();
        // The date line's text and the day passed with each mark are compared with this Tuesday,
        // so it is set before a test makes habits or the page.
        clock.setLocal(QDate(2025, 7, 15), QTime(10, 0));
        HabitsPageSlots& parts = habitsPageSlots();
        // The slot table is reached by reference and outlives the fixture, while these lambdas
        // hold this; TearDown has to empty it again.
        parts.markHabitDay = [this](QWidget*, const Habit& h, const QDate& day, const QString& status) {
            marked.append({h.id, day, status});
        };
        parts.showHabitEditor = [this](QWidget*, const std::optional<QString>& area,
                                       const std::optional<QString>& moment) { editors.append({area, moment}); };
    }
    void TearDown() override {
        // The order counts: open menus go first, then the window with the page in it, and only
        // then the slots that the page could still call. The last flush handles what those
        // deletions left queued.
        dismissMenus();
        window.reset();
        habitsPageSlots() = {};
        flushEvents();
    }

    // Shows the page in a window of the given size, which decides between the wide toolbar and the
    // narrow options button. The builder lambda sets field and page while openNavigatorWindow
    // runs, which is why page can be returned at the end.
    HabitsPage* open(QSize size) {
        // A field beside the page, for focus outside it.
        NavigatorWindow opened = openNavigatorWindow(ctl, size, [&] {
            auto* root = new QWidget;
            auto* rootLayout = new QVBoxLayout(root);
            rootLayout->setContentsMargins(0, 0, 0, 0);
            field = new QLineEdit(root);
            rootLayout->addWidget(field);
            page = new HabitsPage(SectionPageArgs{}, root);
            rootLayout->addWidget(page);
            return root;
        });
        window = std::move(opened.window);
        nav = opened.nav;
        return page;
    }
    // Works before and after open(): the flush delivers the events queued by the creation, so a
    // page already shown can take in the new habit before the id is used.
    QString addHabit(const QString& name, const QString& kind = QStringLiteral("positive")) {
        AppController::NewHabit options;
        options.kind = kind;
        const QString id = ctl->createHabit(name, options);
        flushEvents();
        return id;
    }
    QWidget* key(const QString& k) { return findByKey(window.get(), k); }
    // False both for a widget that is missing and for one that is hidden, itself or through a
    // parent. A test that needs the widget to exist has to look it up with key().
    bool shows(const QString& k) {
        QWidget* w = key(k);
        return w && w->isVisible();
    }
    // Delivers the press to the widget with the focus, so where the focus is decides whether the
    // page sees it. The event is handled before this returns. The ASSERT leaves only this helper:
    // without a focused widget the test is marked as failed but goes on.
    void alt(Qt::Key k, Qt::KeyboardModifiers more = {}, bool repeat = false) {
        QWidget* target = QApplication::focusWidget();
        ASSERT_TRUE(target);
        QKeyEvent press(QEvent::KeyPress, k, Qt::AltModifier | more, QString(), repeat);
        QApplication::sendEvent(target, &press);
    }
    // An open QMenu is a window of its own, so it is looked for among the top-level widgets and
    // not under window. Closed menus may still exist and are skipped; null means that no visible
    // menu has the value.
    QAction* openAction(const QString& value) {
        for (QWidget* top : QApplication::topLevelWidgets())
            if (auto* menu = qobject_cast<QMenu*>(top); menu && menu->isVisible())
                for (QAction* a : menu->actions())
                    if (a->objectName() == keys::habitsMenuOption(value)) return a;
        return nullptr;
    }

    // Owns the widgets that nav, field and page point into, so those three are good only from
    // open() until TearDown resets this.
    std::unique_ptr<QWidget> window;
    Navigator* nav = nullptr;
    QLineEdit* field = nullptr;
    HabitsPage* page = nullptr;
    QList<Marked> marked;
    // The area and the moment handed to the editor, in that order, one pair for each opening; an
    // empty optional means that none was given.
    QList<std::pair<std::optional<QString>, std::optional<QString>>> editors;
};

}  // namespace

TEST_F(HabitsPageTest, EmptyStateChipCreatesTheHabitAndTheListReplacesIt) {
    open({1200, 780});
    EXPECT_TRUE(shows(keys::habitsEmpty()));
    // The cast is unchecked: it relies on the date line's key naming an ElidedLine.
    EXPECT_EQ(static_cast<ElidedLine*>(key(keys::habitsDateLine()))->text(),
              QStringLiteral("Hoy · Martes, 15 de julio"));
    click(key(keys::habitsEmptyAdd()));
    ASSERT_EQ(editors.size(), 1);
    // With no filter set, the editor starts without an area and without a moment.
    EXPECT_EQ(editors.first(), std::make_pair(std::optional<QString>(), std::optional<QString>()));

    // Unlike the add button, the chip creates the habit directly: the editor slot here only
    // records, so the habit in the model can't have come from it.
    click(key(keys::habitsEmptyChip(u"Beber agua")));
    flushEvents();
    ASSERT_EQ(page->model().visible.size(), 1);
    const Habit water = page->model().visible.first();
    EXPECT_EQ(water.icon, QStringLiteral("💧"));
    EXPECT_FALSE(shows(keys::habitsEmpty()));
    EXPECT_TRUE(shows(keys::habitRow(water.id)));
    // The accessible name is the bare name; the chip's emoji went into the habit's icon.
    EXPECT_EQ(key(keys::habitRow(water.id))->accessibleName(), QStringLiteral("Beber agua"));
}

TEST_F(HabitsPageTest, FilterMenuBadgesTheToolAndAddStartsInTheFilters) {
    // The name holds an ampersand and markup on purpose, to show that the menu treats both as
    // plain text. Neither habit below is put in this area, which later makes the two filters
    // together match nothing.
    const QString area = ctl->createArea(QStringLiteral("Salud & <b>cuerpo</b>"), QStringLiteral("🩺"));
    const QString water = addHabit(QStringLiteral("Beber agua"));
    const QString smoke = addHabit(QStringLiteral("Dejar de fumar 🚭"), QStringLiteral("negative"));
    open({1200, 780});
    auto* filter = findByKey<ToolCell>(window.get(), keys::filterTool());
    ASSERT_TRUE(filter);
    EXPECT_FALSE(filter->isActive());

    click(filter);
    ASSERT_TRUE(openAction("kind:negative"));
    // Only the first four values are compared as a list; the area's entry holds an id made at run
    // time and is looked up by itself.
    EXPECT_EQ(openMenuValues().mid(0, 4), (QStringList{"", "kind:", "kind:positive", "kind:negative"}));
    // The area's name as written: '&' makes no mnemonic.
    ASSERT_TRUE(openAction("area:" + area));
    EXPECT_EQ(openAction("area:" + area)->text(), QStringLiteral("Salud && <b>cuerpo</b>"));
    ASSERT_TRUE(pickMenuValue("kind:negative"));
    EXPECT_TRUE(shows(keys::habitRow(smoke)));
    EXPECT_FALSE(shows(keys::habitRow(water)));

    click(filter);
    ASSERT_TRUE(pickMenuValue("area:" + area));
    // The badge counts the filters in force and not the habits: kind and area make 2. They are
    // combined, so the negative habit, which has no area, drops out as well.
    EXPECT_EQ(filter->badge(), 2);
    EXPECT_EQ(filter->toolTip().contains(QStringLiteral("Filtrar (2)")), true);
    // Nothing matches: the toolbar stays, the body is an empty list, not the empty state.
    EXPECT_FALSE(shows(keys::habitsEmpty()));
    EXPECT_FALSE(shows(keys::habitRow(smoke)));

    click(key(keys::habitsAdd()));
    ASSERT_EQ(editors.size(), 1);
    // The area being filtered by is handed to the editor. The kind is not, as the slot takes only
    // an area and a moment.
    EXPECT_EQ(editors.first().first, area);
    EXPECT_FALSE(editors.first().second.has_value());

    click(filter);
    // One choice removes the kind and the area together, so the badge goes from 2 to 0 and the
    // positive habit is back.
    ASSERT_TRUE(pickMenuValue("clear"));
    EXPECT_EQ(filter->badge(), 0);
    EXPECT_TRUE(shows(keys::habitRow(water)));

    // The group menu is there in the list only.
    EXPECT_TRUE(shows(keys::groupTool()));
    click(key(keys::habitsMode(u"grid")));
    EXPECT_EQ(page->state().viewMode, HabitsViewMode::grid);
    EXPECT_FALSE(shows(keys::groupTool()));
    EXPECT_TRUE(shows(keys::sortTool()));
    click(key(keys::sortTool()));
    ASSERT_TRUE(pickMenuValue("name"));
    flushEvents();
    // The sort is written to the store's meta as well as shown on the tool, so it doesn't live in
    // the page alone.
    EXPECT_EQ(store->meta("habits:sort"), QStringLiteral("name"));
    EXPECT_TRUE(findByKey<ToolCell>(window.get(), keys::sortTool())->isActive());
}

// Of the six presses up to the first count, four mark: D on the selected habit, S twice on the
// hovered one and F on the selected one again. The two with an extra modifier add nothing.
TEST_F(HabitsPageTest, AltShortcutsMarkTheHoveredOrSelectedHabitOnlyFromInsideThePage) {
    const QString water = addHabit(QStringLiteral("Beber agua"));
    const QString read = addHabit(QStringLiteral("Leer 📚"));
    open({1200, 780});
    click(key(keys::habitRow(water)));  // selects it beside the list
    EXPECT_EQ(page->state().selectedHabitId, water);
    // The click may have left the focus elsewhere, and alt() sends to whatever has it, so the page
    // is given the focus first.
    page->setFocus();
    flushEvents();

    alt(Qt::Key_D);
    // A hovered habit goes before the selected one: S marks this habit although the other is still
    // selected.
    page->setHoveredHabit(read);
    alt(Qt::Key_S);
    alt(Qt::Key_S, {}, true);  // a held key repeats
    // With the hover gone, the shortcuts fall back to the selected habit, which the hover never
    // changed.
    page->setHoveredHabit(std::nullopt);
    alt(Qt::Key_F);
    alt(Qt::Key_D, Qt::ControlModifier);  // not with Ctrl, Shift or Meta
    alt(Qt::Key_D, Qt::ShiftModifier);
    const QDate today(2025, 7, 15);
    ASSERT_EQ(marked.size(), 4);
    EXPECT_EQ(marked[0].habitId, water);
    EXPECT_EQ(marked[0].status, "done");
    EXPECT_EQ(marked[0].day, today);
    EXPECT_EQ(marked[1].habitId, read);
    EXPECT_EQ(marked[1].status, "skipped");
    EXPECT_EQ(marked[2].status, "skipped");
    EXPECT_EQ(marked[3].habitId, water);
    EXPECT_EQ(marked[3].status, "failed");

    // Outside the page the keys do nothing; a future day in the list neither.
    field->setFocus();
    flushEvents();
    alt(Qt::Key_D);
    EXPECT_EQ(marked.size(), 4);
    page->setFocus();
    // Two days ahead is 17 July. The focus is back on the page and the habit is still selected, so
    // only the day can stop the mark.
    page->_selectTimelineDay(today.addDays(2));
    alt(Qt::Key_D);
    EXPECT_EQ(marked.size(), 4);
    page->setViewMode(HabitsViewMode::grid);  // the grid acts on today
    alt(Qt::Key_D);
    ASSERT_EQ(marked.size(), 5);
    EXPECT_EQ(marked[4].day, today);
}

// The two widths, 900 and 1200, lie on either side of the limit, and the same page is resized from
// one to the other, so both ways of opening are tested on a single page.
TEST_F(HabitsPageTest, DetailBesideTheListFrom1080AndPushedBelow) {
    const QString water = addHabit(QStringLiteral("Beber agua"));
    QStringList panels;
    // Stands in for the real detail with one button that calls onClose. Each build is noted as
    // id@date, so a single string checks the habit and the day, and the list's length shows how
    // often a panel was built.
    habitsPageSlots().habitDetailPanel = [&panels](const QString& id, const QDate& day, std::function<void()> onClose,
                                                   QWidget* parent) -> QWidget* {
        panels << id + "@" + day.toString(Qt::ISODate);
        auto* close = new QPushButton(QStringLiteral("Cerrar"), parent);
        close->setObjectName("cerrar-detalle");
        QObject::connect(close, &QPushButton::clicked, close, onClose);
        return close;
    };
    open({900, 780});
    click(key(keys::habitRow(water)));
    flushEvents();
    EXPECT_EQ(nav->depth(), 1);  // pushed, for the selected day
    EXPECT_EQ(panels, QStringList{water + "@2025-07-15"});
    // The pushed detail leaves the selection empty, so after going back there is no habit selected
    // that could open beside the list when the window is widened.
    EXPECT_FALSE(page->state().selectedHabitId.has_value());
    nav->pop();
    flushEvents();

    window->resize(1200, 780);
    flushEvents();
    click(key(keys::habitRow(water)));
    EXPECT_TRUE(page->model().panel);
    // Looked up under the page and not the window, so only a detail placed beside the list can
    // match.
    EXPECT_TRUE(findByKey(page, keys::habitsDetail())->isVisible());
    click(findByKey(page, "cerrar-detalle"));
    flushEvents();
    // Closing goes through the onClose given to the panel: it clears the selection, and the
    // detail's container is hidden but still there to be found.
    EXPECT_FALSE(page->state().selectedHabitId.has_value());
    EXPECT_FALSE(findByKey(page, keys::habitsDetail())->isVisible());
}

TEST_F(HabitsPageTest, NarrowOptionsSheetMarksChoicesAtOnce) {
    addHabit(QStringLiteral("Beber agua"));
    const QString area = ctl->createArea(QStringLiteral("Casa"), std::nullopt);
    open({400, 800});
    auto* options = findByKey<HabitsOptionsButton>(window.get(), keys::habitsMobileOptions());
    ASSERT_TRUE(options && options->isVisible());
    EXPECT_FALSE(shows(keys::filterTool()));
    EXPECT_FALSE(options->hasDot());
    // A filter set before still counts on the narrow window.
    page->onFilter("area:" + area);
    EXPECT_TRUE(options->hasDot());

    click(options);
    flushEvents();
    ASSERT_TRUE(shows(keys::habitsOptionsSheet()));
    auto* byArea = findByKey<DioramaChip>(window.get(), keys::habitsSheetChip(u"agrupar", u"area"));
    ASSERT_TRUE(byArea);
    EXPECT_FALSE(byArea->isSelected());
    // Grouping by moment is the choice in force when nothing has been stored.
    EXPECT_TRUE(findByKey<DioramaChip>(window.get(), keys::habitsSheetChip(u"agrupar", u"moment"))->isSelected());
    click(byArea);
    flushEvents();
    EXPECT_EQ(store->meta("habits:group"), QStringLiteral("area"));
    // The same chip pointer is used before and after the choice, so the sheet has to update its
    // chips in place; rebuilding them would leave byArea dangling.
    EXPECT_TRUE(byArea->isSelected());
    EXPECT_TRUE(shows(keys::habitsOptionsSheet()));

    click(findByKey<DioramaChip>(window.get(), keys::habitsSheetChip(u"tipo", u"negative")));
    EXPECT_EQ(page->state().filters.kind, QStringLiteral("negative"));
    ASSERT_TRUE(shows(keys::habitsSheetClear()));
    click(key(keys::habitsSheetClear()));
    // Two filters were in force, the area set through onFilter before the sheet opened and the
    // kind picked in it. Clearing removes both, not just the one chosen here.
    EXPECT_EQ(page->state().filters._filterCount(), 0);
    EXPECT_FALSE(shows(keys::habitsSheetClear()));
    EXPECT_TRUE(findByKey<DioramaChip>(window.get(), keys::habitsSheetChip(u"tipo", u"todos"))->isSelected());
    // With no filters left, the dot now stands for the grouping alone, which differs from the
    // default. The grid has no groups, so there the dot goes out and the grouping chips are
    // hidden.
    EXPECT_TRUE(options->hasDot());  // still grouped by area in the list
    page->setViewMode(HabitsViewMode::grid);
    EXPECT_FALSE(options->hasDot());
    EXPECT_FALSE(shows(keys::habitsSheetChip(u"agrupar", u"area")));

    // "Momentos del día" closes the sheet before the moments' editor opens.
    bool sheetOpenThen = true;
    habitsPageSlots().showHabitMomentsDialog = [&](QWidget*) { sheetOpenThen = shows(keys::habitsOptionsSheet()); };
    click(key(keys::habitsSheetMoments()));
    flushEvents();
    EXPECT_FALSE(sheetOpenThen);
    EXPECT_FALSE(shows(keys::habitsOptionsSheet()));
}

// Widened, the options sheet closes: the wide toolbar has the same choices in place, with the
// filter chosen in the sheet in force and badging its tool.
TEST_F(HabitsPageTest, WidenedTheOptionsSheetClosesIntoTheToolbar) {
    addHabit(QStringLiteral("Beber agua & <b>té</b> 🍵"));
    addHabit(QStringLiteral("Fumar"), QStringLiteral("negative"));
    open({400, 800});
    click(key(keys::habitsMobileOptions()));
    flushEvents();
    ASSERT_TRUE(shows(keys::habitsOptionsSheet()));
    click(findByKey<DioramaChip>(window.get(), keys::habitsSheetChip(u"tipo", u"negative")));
    flushEvents();

    window->resize(1200, 780);
    // Closing the sheet may take more than one round of events, so the loop is run for a while
    // instead of being flushed once.
    processFor(100);
    EXPECT_FALSE(shows(keys::habitsOptionsSheet()));
    // The overlay has to be gone from its host; a sheet merely hidden would still count in the
    // depth.
    EXPECT_EQ(OverlayHost::of(page)->depth(), 0);
    EXPECT_TRUE(shows(keys::filterTool()));
    EXPECT_EQ(page->state().filters.kind, QStringLiteral("negative"));
    // Narrowed again, nothing comes back.
    window->resize(400, 800);
    processFor(50);
    EXPECT_FALSE(shows(keys::habitsOptionsSheet()));
}

TEST_F(HabitsPageTest, TheNarrowAddButtonsPlusIsCentredAndCrisp) {
    open({400, 800});
    auto* add = findByKey<KitButton>(window.get(), keys::habitsAdd());
    ASSERT_TRUE(add && add->isVisible());
    // Without text the plus is the only thing drawn inside the face, so each light pixel found
    // there belongs to it.
    ASSERT_TRUE(add->text().isEmpty());
    // The face is in widget coordinates and is compared directly with pixel positions, which holds
    // as long as the picture has one pixel for each unit.
    const QRectF face = add->faceRect();
    const QImage picture = add->grab().toImage();
    const QColor ink = TolvaTokens::of(add).onAccent;
    // The plus's pixels: those nearer the icon's colour than the button's fill.
    const int fill = TolvaTokens::of(add).accent.lightness();
    // The box starts inside out, so the first matching pixel sets all four sides. If none matches,
    // right stays at -1 and the ASSERT after the loop stops the test.
    int left = picture.width(), right = -1, top = picture.height(), bottom = -1;
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x) {
            // Six units are cut from each side to keep the button's border and corners out of the
            // search. A pixel is tested at its centre, hence the halves.
            if (!face.adjusted(6, 6, -6, -6).contains(QPointF(x + 0.5, y + 0.5))) continue;
            const int l = picture.pixelColor(x, y).lightness();
            // Counting only pixels at least 40 lighter than the fill supposes an icon lighter than
            // the button; faint edge pixels are left out.
            if (l - fill < 40) continue;
            left = std::min(left, x), right = std::max(right, x), top = std::min(top, y), bottom = std::max(bottom, y);
        }
    ASSERT_GE(right, left);
    // right and bottom are the last pixels inside, hence the 1: pixels 10 to 19 cover the span
    // from 10 to 20, whose centre is (10 + 19 + 1) / 2 = 15.
    EXPECT_NEAR((left + right + 1) / 2.0, face.center().x(), 1.0);
    EXPECT_NEAR((top + bottom + 1) / 2.0, face.center().y(), 1.0);
    // Its strokes fill whole pixels: the upper arm reaches the icon's own colour, not a blend of
    // two halves.
    int arm = 0;
    // Stops above the horizontal bar so that only the upright stroke is measured: with top 10 and
    // bottom 29, the rows are 10 to 16.
    for (int y = top; y < (top + bottom) / 2 - 2; ++y)
        for (int x = left; x <= right; ++x) arm = std::max(arm, picture.pixelColor(x, y).lightness());
    // With a fill of 100 and an ink of 255, a stroke spread over two half pixels would reach only
    // about 178, well under the 230 asked for.
    EXPECT_GE(arm, ink.lightness() - 25) << arm;
}

TEST_F(HabitsPageTest, GroupMenuStoresTheGroupingOrOpensTheMoments) {
    addHabit(QStringLiteral("Beber agua"));
    open({1200, 780});
    int momentsOpened = 0;
    habitsPageSlots().showHabitMomentsDialog = [&](QWidget*) { ++momentsOpened; };
    click(key(keys::groupTool()));
    ASSERT_TRUE(openAction("kind"));
    ASSERT_TRUE(pickMenuValue("kind"));
    flushEvents();
    EXPECT_EQ(store->meta("habits:group"), QStringLiteral("kind"));
    EXPECT_EQ(findByKey<ToolCell>(window.get(), keys::groupTool())->toolTip().contains(QStringLiteral("Agrupados por tipo")),
              true);
    click(key(keys::groupTool()));
    // This entry sits among the groupings but is an action: it calls the slot at once, and the
    // stored grouping stays as it was.
    ASSERT_TRUE(pickMenuValue(kHabitMomentsChoice));
    EXPECT_EQ(momentsOpened, 1);
    EXPECT_EQ(store->meta("habits:group"), QStringLiteral("kind"));
}

TEST_F(HabitsPageTest, DayPickerMovesTheGridOntoThePickedDay) {
    addHabit(QStringLiteral("Beber agua"));
    open({1200, 780});
    page->setViewMode(HabitsViewMode::grid);
    const QDate today(2025, 7, 15);

    // Returns while the picker is still open, so the test can go on to work the calendar itself.
    page->_pickDay();
    flushEvents();
    auto* calendar = findByKey<QCalendarWidget>(window.get(), keys::datePickerCalendar());
    ASSERT_TRUE(calendar);
    // The first day is fixed while the last moves with the clock: seven days after 15 July is 22
    // July.
    EXPECT_EQ(calendar->minimumDate(), QDate(2020, 1, 1));
    EXPECT_EQ(calendar->maximumDate(), today.addDays(7));
    calendar->setSelectedDate(today.addDays(-20));
    click(findByKey(window.get(), keys::datePickerOk()));
    flushEvents();
    EXPECT_EQ(page->state().selectedDay, today.addDays(-20));
    // The offset counts days back from today, so a day in the past gives a positive number: from
    // 15 July to 25 June is 20.
    EXPECT_EQ(page->state().gridOffsetDays, 20);
    EXPECT_EQ(static_cast<ElidedLine*>(key(keys::habitsDateLine()))->text(), QStringLiteral("Miércoles, 25 de junio"));

    // A dismissed picker changes nothing.
    page->_pickDay();
    flushEvents();
    // Moves the calendar off the chosen day before cancelling; otherwise a picker that wrongly
    // accepted would give the same result.
    findByKey<QCalendarWidget>(window.get(), keys::datePickerCalendar())->setSelectedDate(today);
    click(findByKey(window.get(), keys::datePickerCancel()));
    flushEvents();
    EXPECT_EQ(page->state().selectedDay, today.addDays(-20));
}
