// The narrow quick-add sheet with a signed-in controller: what a submit adds, the toggles and
// chips, the count in the hint, and which page answers a quick-add request.
#include "state/task_ops_fixture.h"

#include "support/ui_driver.h"
#include "ui/kit/app_scope.h"
#include "ui/kit/keys.h"
#include "ui/kit/navigator.h"
#include "ui/kit/overlay_host.h"
#include "ui/kit/quick_add_requests.h"
#include "ui/tasks/quick_add_composer.h"
#include "ui/tasks/quick_add_sheet.h"
#include "ui/tasks/task_list_parts.h"
#include "ui/tasks/task_list_slots.h"
#include "ui/tasks/task_list_page.h"

#include <QLineEdit>
#include <QVBoxLayout>

using namespace verdanel;
using namespace verdanel::test;

// Checks the quick-add sheet at two levels: the hint and merge rules on plain values, then the
// real sheet in a window 400 pixels wide. The fixture builds the window with its scope and
// navigator, open() raises the sheet, and the other helpers find the field and buttons by key, so
// they need a sheet on screen. Results are read back from the controller's inbox tasks and from
// the overlay depth, 1 while the sheet is up and 0 once it has closed. The clock stands at 15 July
// 2025, which makes "mañana" the 16th unless a test sets another day.
TEST(QuickSheetRules, HintCountsAndOnlyRecognisedPartsOrTogglesPassAQuickAdd) {
    EXPECT_EQ(quickSheetHint(0), QStringLiteral("Añadir una tarea"));
    EXPECT_EQ(quickSheetHint(1), QStringLiteral("1 añadida · otra más"));
    EXPECT_EQ(quickSheetHint(3), QStringLiteral("3 añadidas · otra más"));

    FakeClock clock;
    clock.setLocal(QDate(2025, 7, 15), QTime(10, 0));
    const QDate today(2025, 7, 15);
    const QuickAdd plain = parseQuickAdd(QStringLiteral("  Regar  "), {}, {}, {}, clock);
    // Plain words with no toggle give no quick add, and a missing parse gives none even with both
    // toggles set: the toggles refine a text but can't replace it.
    EXPECT_FALSE(quickSheetAdd(plain, std::nullopt, false));
    EXPECT_FALSE(quickSheetAdd(std::nullopt, today, true));
    const auto important = quickSheetAdd(plain, std::nullopt, true);
    ASSERT_TRUE(important);
    EXPECT_TRUE(important->important);
    EXPECT_EQ(quickSheetAdd(plain, today, false)->dueDate, QStringLiteral("2025-07-15"));
    // A date the text names beats the day toggle.
    const QuickAdd dated = parseQuickAdd(QStringLiteral("Regar mañana"), {}, {}, {}, clock);
    EXPECT_EQ(quickSheetAdd(dated, today, false)->dueDate, QStringLiteral("2025-07-16"));
}

namespace {

// Navigator and layout belong to the window, so resetting it deletes them and leaves nav dangling.
// The base SetUp has to run first because AppScope is given its ctl.
class SheetTest : public TaskOpsTest {
protected:
    void SetUp() override {
        TaskOpsTest::SetUp();
        clock.setLocal(QDate(2025, 7, 15), QTime(10, 0));
        window = std::make_unique<QWidget>();
        new AppScope(ctl, window.get());
        auto* layout = new QVBoxLayout(window.get());
        layout->setContentsMargins(0, 0, 0, 0);
        nav = new Navigator(nullptr, window.get());
        layout->addWidget(nav);
        window->resize(400, 800);
        window->show();
        // hasFocus() is true only inside the active window, so without this the focus check on the
        // field would fail.
        QApplication::setActiveWindow(window.get());
        flushEvents();
    }
    void TearDown() override {
        // The window takes the navigator and an open sheet with it; the flush then runs what that
        // deletion queued before another test builds its own window.
        window.reset();
        flushEvents();
    }

    // Returns null when no visible sheet is found, which is why the tests assert the result before
    // using the field helpers: those dereference the field unchecked.
    QuickAddSheet* open(const ViewRef& ref) {
        openQuickAddSheet(window.get(), ref);
        flushEvents();
        return findVisibleByKey<QuickAddSheet>(keys::mobileComposerSheet());
    }
    QLineEdit* field() { return findVisibleByKey<QLineEdit>(keys::mobileComposer()); }
    // Replaces the whole line in one step. Further editing is imitated by calling it again with a
    // different text, and the flush lets the chips and buttons catch up before they are looked at.
    void type(const QString& text) {
        field()->setText(text);
        flushEvents();
    }
    void enter() {
        QTest::keyClick(field(), Qt::Key_Return);
        flushEvents();
    }
    // Matches by prefix because recognised words may or may not be cut from the title. The first
    // match in the inbox is returned as a copy, so it must be fetched again after a change.
    std::optional<Task> added(const QString& start) {
        for (const Task& t : ctl->tasksFor(ListViewRef{inbox}))
            if (t.title.startsWith(start)) return t;
        return std::nullopt;
    }
    int depth() { return OverlayHost::of(window.get())->depth(); }

    std::unique_ptr<QWidget> window;
    Navigator* nav = nullptr;
};

}  // namespace

// One sheet adds three tasks in a row, so each part relies on the state the previous one left: the
// count reaches 3, and a toggle that survived a submit would show up in the next task.
TEST_F(SheetTest, TogglesAddDayAndImportanceButATypedDateWins) {
    QuickAddSheet* sheet = open(ListViewRef{inbox});
    ASSERT_NE(sheet, nullptr);
    EXPECT_TRUE(field()->hasFocus());
    EXPECT_EQ(field()->placeholderText(), QStringLiteral("Añadir una tarea"));
    EXPECT_FALSE(findByKey<QAbstractButton>(sheet, keys::mobileComposerAdd())->isEnabled());

    type(QStringLiteral("Regar mañana"));
    EXPECT_TRUE(findByKey<QAbstractButton>(sheet, keys::mobileComposerAdd())->isEnabled());
    // "Hoy" stands for the 15th while the text says "mañana"; the task must end up due on the
    // 16th, with that word gone from its title.
    click(findByKey(sheet, keys::mobileComposerToday()));
    click(findByKey(sheet, keys::mobileComposerImportant()));
    EXPECT_TRUE(findByKey<QAbstractButton>(sheet, keys::mobileComposerToday())->isChecked());
    click(findByKey(sheet, keys::mobileComposerAdd()));
    std::optional<Task> t = added(QStringLiteral("Regar"));
    ASSERT_TRUE(t);
    EXPECT_EQ(t->title, QStringLiteral("Regar"));
    EXPECT_EQ(t->dueDate, QDate(2025, 7, 16));
    EXPECT_TRUE(t->isImportant);

    // The sheet stays, counting, with the toggles off again.
    EXPECT_EQ(depth(), 1);
    EXPECT_TRUE(field()->text().isEmpty());
    EXPECT_EQ(field()->placeholderText(), QStringLiteral("1 añadida · otra más"));
    EXPECT_FALSE(sheet->day());
    EXPECT_FALSE(sheet->important());

    // "Mañana" alone; selecting "Hoy" then unselects it (one day for both).
    type(QStringLiteral("Podar el seto"));
    click(findByKey(sheet, keys::mobileComposerTomorrow()));
    EXPECT_EQ(sheet->day(), QDate(2025, 7, 16));
    click(findByKey(sheet, keys::mobileComposerToday()));
    EXPECT_FALSE(findByKey<QAbstractButton>(sheet, keys::mobileComposerTomorrow())->isChecked());
    // The day is back on the 15th after "Hoy", so this press selects the 16th again instead of
    // switching the day off.
    click(findByKey(sheet, keys::mobileComposerTomorrow()));
    enter();
    t = added(QStringLiteral("Podar"));
    ASSERT_TRUE(t);
    EXPECT_EQ(t->dueDate, QDate(2025, 7, 16));
    // The first task was important; this one isn't, as its submit reset the toggle.
    EXPECT_FALSE(t->isImportant);

    // quickSheetAdd yields nothing for a text like this, yet the task is still added: trimmed, and
    // without a due date.
    type(QStringLiteral("  Barrer  "));
    enter();
    t = added(QStringLiteral("Barrer"));
    ASSERT_TRUE(t);
    EXPECT_EQ(t->title, QStringLiteral("Barrer"));
    EXPECT_FALSE(t->dueDate);
    EXPECT_EQ(field()->placeholderText(), QStringLiteral("3 añadidas · otra más"));
    for (const QString& key : {keys::mobileComposerToday(), keys::mobileComposerTomorrow(),
                               keys::mobileComposerImportant()})
        EXPECT_FALSE(findByKey<QAbstractButton>(sheet, key)->isChecked()) << key.toStdString();

    // An empty submit closes the sheet, even after tasks were added.
    enter();
    EXPECT_EQ(depth(), 0);
}

TEST_F(SheetTest, TheTogglesRowIsDrawnOnTheSheetWithNoBandBehindIt) {
    QuickAddSheet* sheet = open(ListViewRef{inbox});
    ASSERT_NE(sheet, nullptr);
    QWidget* today = findByKey(sheet, keys::mobileComposerToday());
    ASSERT_NE(today, nullptr);
    // The sheet's colour just left of the row and in the row between two toggles is the same.
    QWidget* tomorrow = findByKey(sheet, keys::mobileComposerTomorrow());
    const QImage img = grab(sheet);
    // Both samples use the height of the toggles' middle, so a band drawn behind the row would
    // colour the gap but not the pixel near the sheet's left edge.
    const int y = today->mapTo(sheet, QPoint(0, today->height() / 2)).y();
    // Halfway between the right edge of "Hoy" and the left edge of "Mañana", in the sheet's
    // coordinates.
    const int gapX = (today->mapTo(sheet, QPoint(today->width(), 0)).x() + tomorrow->mapTo(sheet, QPoint(0, 0)).x()) / 2;
    EXPECT_EQ(img.pixel(gapX, y), img.pixel(6, y));
}

TEST_F(SheetTest, ARemovedDateChipKeepsTheWordUntilTheNextTask) {
    QuickAddSheet* sheet = open(ListViewRef{inbox});
    ASSERT_NE(sheet, nullptr);
    type(QStringLiteral("Llamar a Ana mañana #casa"));
    ASSERT_NE(findByKey(sheet, keys::mobileComposerChip(u"date")), nullptr);
    // The label has no remove button, unlike the date. It is also recognised without being cut
    // out: the finished task has the label "casa" and keeps "#casa" in its title.
    EXPECT_EQ(findByKey(sheet, keys::mobileComposerChipRemove(u"label")), nullptr);
    click(findByKey(sheet, keys::mobileComposerChipRemove(u"date")));
    EXPECT_TRUE(sheet->disabled().contains(QuickKind::Date));
    EXPECT_EQ(findByKey(sheet, keys::mobileComposerChip(u"date")), nullptr);
    // Edited further, the date stays plain words.
    type(QStringLiteral("Llamar a Ana mañana #casa!"));
    // Back to the very text that produced the chip before, so its absence shows that the removal
    // is remembered by kind and outlives edits.
    type(QStringLiteral("Llamar a Ana mañana #casa"));
    EXPECT_EQ(findByKey(sheet, keys::mobileComposerChip(u"date")), nullptr);
    enter();
    const std::optional<Task> t = added(QStringLiteral("Llamar"));
    ASSERT_TRUE(t);
    EXPECT_EQ(t->title, QStringLiteral("Llamar a Ana mañana #casa"));
    EXPECT_FALSE(t->dueDate);
    EXPECT_EQ(t->labels, QStringList{"casa"});
    // A finished add forgets the removal, so a date in the next task is recognised again.
    EXPECT_TRUE(sheet->disabled().isEmpty());
}

TEST_F(SheetTest, AFailedAddKeepsTextTogglesAndCount) {
    // A group with no lists inside has nowhere to put a task, which makes the add fail after the
    // submit was accepted.
    seedList(QStringLiteral("vacia"), {{"kind", "group"}});
    QuickAddSheet* sheet = open(ListViewRef{QStringLiteral("vacia")});
    ASSERT_NE(sheet, nullptr);
    type(QStringLiteral("Algo"));
    click(findByKey(sheet, keys::mobileComposerImportant()));
    // The message has to be collected while the submit runs, so enter() is called inside said.
    const QStringList messages = said([&] { enter(); });
    EXPECT_EQ(messages, QStringList{"Todavía no tiene listas o proyectos dentro."});
    EXPECT_EQ(field()->text(), QStringLiteral("Algo"));
    EXPECT_TRUE(sheet->important());
    EXPECT_EQ(sheet->added(), 0);
    EXPECT_EQ(depth(), 1);
}

TEST_F(SheetTest, TomorrowIsTheNextCalendarDayEvenOnALongNight) {
    // The night the clocks go back lasts 25 hours: 24 hours later is still the same date.
    clock.setLocal(QDate(2025, 10, 26), QTime(0, 30));
    QuickAddSheet* sheet = open(ListViewRef{inbox});
    ASSERT_NE(sheet, nullptr);
    // 00:30 plus 24 hours is 23:30 on the same 26 October, so adding hours would give the wrong
    // day; one calendar day gives the 27th.
    sheet->toggleDay(1);
    EXPECT_EQ(sheet->day(), QDate(2025, 10, 27));
    sheet->toggleDay(0);
    EXPECT_EQ(sheet->day(), QDate(2025, 10, 26));
}

TEST_F(SheetTest, OnlyThePageOnTopAnswersAQuickAddRequest) {
    TaskPageArgs under;
    under.ref = ListViewRef{inbox};
    nav->setRoot(new TaskListPage(under, nav));
    TaskPageArgs top;
    // The two pages differ in what they add: a task from the inbox page would not be important. If
    // both answered, the depth would be 2.
    top.ref = SmartViewRef{SmartView::important};
    nav->push(new TaskListPage(top, nav));
    flushEvents();
    QuickAddRequests::instance().request();
    flushEvents();
    ASSERT_EQ(depth(), 1);
    type(QStringLiteral("Abonar"));
    enter();
    const std::optional<Task> t = added(QStringLiteral("Abonar"));
    ASSERT_TRUE(t);
    EXPECT_TRUE(t->isImportant);  // added to the important view of the page on top

    // A wide window leaves requests to the composer.
    OverlayHost::of(window.get())->top()->close();
    window->resize(1000, 800);
    flushEvents();
    QuickAddRequests::instance().request();
    flushEvents();
    EXPECT_EQ(depth(), 0);
}

// Widened, the sheet closes into the page's own add field: the line being typed, the part taken
// off it and the keyboard go on there, and nothing has been added.
TEST_F(SheetTest, WidenedTheSheetHandsItsLineToThePagesComposer) {
    // The page with its real parts, its composer row among them, as the application has it.
    const TaskListSlots kept = taskListSlots();
    // The slot table is shared by the whole process. The destructor puts it back even when a
    // failed ASSERT leaves the test early.
    struct Restore {
        TaskListSlots table;
        ~Restore() { taskListSlots() = table; }
    } restore{kept};
    taskListSlots() = {};
    fillTaskListParts();
    TaskPageArgs args;
    args.ref = ListViewRef{inbox};
    nav->setRoot(new TaskListPage(args, nav));
    flushEvents();
    QuickAddSheet* sheet = open(ListViewRef{inbox});
    ASSERT_NE(sheet, nullptr);
    // Markup characters, an accent and an emoji are in the line because it must arrive in the
    // composer character for character.
    const QString line = QStringLiteral("Llamar a Ana mañana a las 10 #casa & <b>café</b> ☕");
    type(line);
    // A removed kind must exist before the window widens, or there would be nothing but text to
    // hand over.
    click(findByKey(sheet, keys::mobileComposerChipRemove(u"date")));
    flushEvents();
    const int before = ctl->tasksFor(ListViewRef{inbox}).size();

    window->resize(1200, 780);
    // Runs events for a while instead of flushing once, giving the sheet time to close and pass
    // its line on.
    processFor(200);
    EXPECT_EQ(depth(), 0);
    auto* composer = window->findChild<QuickAddComposer*>();
    ASSERT_NE(composer, nullptr);
    ASSERT_TRUE(composer->isVisible());
    EXPECT_EQ(composer->field()->text(), line);
    EXPECT_TRUE(composer->dismissedKinds().contains(QuickKind::Date));
    EXPECT_EQ(window->focusWidget(), composer->field());
    EXPECT_EQ(ctl->tasksFor(ListViewRef{inbox}).size(), before);
}
