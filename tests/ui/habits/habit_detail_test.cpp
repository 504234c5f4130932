// The habit detail panel in a shown window with a signed-in controller: the note typed through
// refreshes, the description against changes from elsewhere, the menu's archive and delete, the
// period's chips, amount and steps, the month card and the tabs, and the page's side column.
#include "state/task_ops_fixture.h"

#include "core/habit_calendar.h"
#include "support/ui_driver.h"
#include "ui/habits/habit_detail.h"
#include "ui/habits/habit_detail_cards.h"
#include "ui/habits/habits_page.h"
#include "ui/habits/habits_page_slots.h"
#include "ui/kit/app_scope.h"
#include "ui/kit/dialogs.h"
#include "ui/kit/elided_line.h"
#include "ui/kit/glyphs.h"
#include "ui/kit/keys.h"
#include "ui/kit/kit_button.h"
#include "ui/navigator_window.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QVBoxLayout>

using namespace verdanel;
using namespace verdanel::test;

namespace {

// Base for the panel tests, with the controller that TaskOpsTest provides and the clock fixed on
// the same date as day. A typical test adds a habit, opens the panel, acts through keyed widgets
// and then reads the controller's records, so that screen and store are both checked.
class HabitDetailTest : public TaskOpsTest {
protected:
    void SetUp() override {
        TaskOpsTest::SetUp();
        clock.setLocal(QDate(2026, 3, 20), QTime(10, 0));
    }
    // Open menus go before the window they were opened from. The slots are shared beyond a single
    // test, so they are emptied here, or what the page test fills in would still be there for
    // later ones. The event loop runs last to finish what closing has queued.
    void TearDown() override {
        dismissMenus();
        window.reset();
        habitsPageSlots() = {};
        flushEvents();
    }

    // The start on 5 January lies before the days the tests mark. Emptying the outbox keeps the
    // creation out of what ops() reports later.
    QString addHabit(const QString& name, int target = 1, const QList<HabitChecklistItem>& steps = {},
                     const QString& kind = QStringLiteral("positive")) {
        AppController::NewHabit o;
        o.kind = kind;
        o.target = target;
        o.unit = QStringLiteral("vasos");
        o.checklist = steps;
        o.startedAt = QDateTime(QDate(2026, 1, 5), QTime(9, 0));
        const QString id = ctl->createHabit(name, o);
        clearOutbox();
        return id;
    }
    // Returns a copy of the habit as the controller has it now, so it has to be fetched again
    // after a change. An unknown id gives a default habit, whose empty id is what exists() tests.
    Habit habit(const QString& id) {
        for (const Habit& h : ctl->allHabits())
            if (h.id == id) return h;
        return {};
    }
    bool exists(const QString& id) { return !habit(id).id.isEmpty(); }

    // The panel alone in a 380 x 900 window, with a field beside it for focus elsewhere.
    HabitDetailPanel* open(const QString& id, const QDate& day) {
        // The window owns the scope, the field and the panel; panel and outside are plain pointers
        // that end with it. The close callback merely counts, so a closed panel stays on screen
        // and can still be looked at or given another habit.
        window = std::make_unique<QWidget>();
        // The panel is handed no controller of its own; the scope on the window carries it and is
        // therefore in place first.
        new AppScope(ctl, window.get());
        auto* layout = new QVBoxLayout(window.get());
        outside = new QLineEdit(window.get());
        layout->addWidget(outside);
        panel = new HabitDetailPanel(id, day, [this] { ++closed; }, window.get());
        layout->addWidget(panel, 1);
        window->resize(380, 900);
        window->show();
        flushEvents();
        return panel;
    }
    QWidget* key(const QString& k) { return findByKey(window.get(), k); }
    template <class T>
    T* keyed(const QString& k) { return findByKey<T>(window.get(), k); }
    bool shows(const QString& k) {
        QWidget* w = key(k);
        return w && w->isVisible();
    }
    // The log is found by the habit's period key and not by the bare date. Without a log the
    // result is empty, so a test reads through it just after something has been marked.
    std::optional<HabitLog> log(const QString& id, const QDate& day) {
        return ctl->habitLogFor(id, habitPeriodKey(habit(id), day));
    }
    // The visible dialog button bearing `label`.
    KitButton* dialogButton(const QString& label) {
        // Goes through the top-level windows, since a dialog may lie outside the tested one.
        // Buttons inside the panel are passed over, so open() must have run: panel is null before
        // that.
        for (QWidget* top : QApplication::topLevelWidgets())
            for (KitButton* b : top->findChildren<KitButton*>())
                if (b->isVisible() && b->text() == label && b->parentWidget() &&
                    !panel->isAncestorOf(b))
                    return b;
        return nullptr;
    }
    void openMenuAndPick(const QString& value) {
        click(key(keys::habitDetailMenu()));
        // A failing ASSERT leaves just this helper; the test that called it goes on.
        ASSERT_TRUE(pickMenuValue(value));
    }

    std::unique_ptr<QWidget> window;
    HabitDetailPanel* panel = nullptr;
    QLineEdit* outside = nullptr;
    int closed = 0;
    const QDate day{2026, 3, 20};
};

}  // namespace

TEST_F(HabitDetailTest, TypingTheNoteKeepsTextAndCursorThroughEachRefresh) {
    const QString id = addHabit(QStringLiteral("Leer & escribir"));
    // This earlier note serves twice: as one of the other notes while the 20th is shown, and as
    // the field's own text once the panel moves to the 18th.
    ctl->setHabitLog(habit(id), isoDate(day.addDays(-2)), {QStringLiteral("done"), {}, {}, QStringLiteral("Dos días antes"), {}});
    open(id, day);
    auto* note = keyed<QPlainTextEdit>(keys::habitDayNote());
    ASSERT_TRUE(note);
    EXPECT_TRUE(note->toPlainText().isEmpty());
    note->setFocus();
    const QString typed = QStringLiteral("Hoy <b>sí</b> & más ");
    // Typing one character at a time lets a refresh come in after each. Setting the text anew
    // would send the cursor to the start, so text and position are both compared.
    for (qsizetype i = 0; i < typed.size(); ++i) {
        typeText(note, typed.mid(i, 1));  // each key's write is followed by the panel's refresh
        ASSERT_EQ(note->toPlainText(), typed.left(i + 1));
        ASSERT_EQ(note->textCursor().position(), i + 1);
    }
    EXPECT_EQ(log(id, day)->note, typed);  // untrimmed, as typed
    // The cursor in the middle stays where it is while the store answers.
    QTextCursor cursor = note->textCursor();
    // Position 3 is just after "Hoy"; the X goes in there and the cursor ends at 4.
    cursor.setPosition(3);
    note->setTextCursor(cursor);
    typeText(note, QStringLiteral("X"));
    EXPECT_EQ(note->toPlainText(), QStringLiteral("HoyX <b>sí</b> & más "));
    EXPECT_EQ(note->textCursor().position(), 4);
    EXPECT_EQ(panel->model().otherNotes.size(), 1);
    EXPECT_TRUE(shows(keys::habitOtherNote(isoDate(day.addDays(-2)))));

    // Another day loads its own note; coming back loads this one.
    panel->setTarget(id, day.addDays(-2));
    flushEvents();
    // The field looked up at the start is still the one in use, so the panel swaps the text and
    // not the widget. The note of the 18th leaves the other notes now that its day is the shown
    // one.
    EXPECT_EQ(note->toPlainText(), QStringLiteral("Dos días antes"));
    EXPECT_FALSE(shows(keys::habitOtherNote(isoDate(day.addDays(-2)))));
    panel->setTarget(id, day);
    flushEvents();
    EXPECT_EQ(note->toPlainText(), QStringLiteral("HoyX <b>sí</b> & más "));
}

TEST_F(HabitDetailTest, DescriptionFollowsTheStoreUnlessFocusedAndWritesOnSubmit) {
    const QString id = addHabit(QStringLiteral("Correr"));
    ctl->updateHabit(id, {{"description", QStringLiteral("Para dormir mejor")}});
    open(id, day);
    click(key(keys::habitTab(u"about")));
    EXPECT_EQ(panel->tab(), QStringLiteral("about"));
    auto* description = keyed<QPlainTextEdit>(keys::habitAboutDescription());
    ASSERT_TRUE(description);
    EXPECT_EQ(description->toPlainText(), QStringLiteral("Para dormir mejor"));
    EXPECT_EQ(description->placeholderText(), QStringLiteral("Añade por qué lo haces…"));
    clearOutbox();

    // Unchanged: a click outside writes nothing, a submit writes the text.
    description->setFocus();
    flushEvents();
    // Leaving the field writes just a changed text, whereas Return sends the text either way and
    // adds no line break to it.
    click(outside);
    EXPECT_FALSE(description->hasFocus());
    EXPECT_TRUE(ops().isEmpty());
    description->setFocus();
    QTest::keyClick(description, Qt::Key_Return);
    flushEvents();
    ASSERT_EQ(ops().size(), 1);
    EXPECT_EQ(ops().first().fields.value("description").toString(), QStringLiteral("Para dormir mejor"));
    clearOutbox();

    // Changed elsewhere while focused: the user's text stays; without the focus the new one shows.
    description->selectAll();
    typeText(description, QStringLiteral("Mi motivo "));
    ctl->updateHabit(id, {{"description", QStringLiteral("Desde el móvil")}});
    flushEvents();
    EXPECT_EQ(description->toPlainText(), QStringLiteral("Mi motivo "));
    // Leaving with a change writes it trimmed.
    click(outside);
    EXPECT_EQ(habit(id).description, QStringLiteral("Mi motivo"));
    ctl->updateHabit(id, {{"description", QStringLiteral("Desde el móvil")}});
    flushEvents();
    EXPECT_EQ(description->toPlainText(), QStringLiteral("Desde el móvil"));
}

TEST_F(HabitDetailTest, DeleteAsksFirstAndArchiveClosesThePanel) {
    const QString id = addHabit(QStringLiteral("Dejar el «móvil» & <b>redes</b>"));
    open(id, day);
    openMenuAndPick(QStringLiteral("delete"));
    ASSERT_TRUE(dialogButton(QStringLiteral("Cancelar")));
    EXPECT_TRUE(findVisibleByKey<QWidget>(keys::habitDetailPanel()));
    click(dialogButton(QStringLiteral("Cancelar")));
    EXPECT_TRUE(exists(id));
    EXPECT_EQ(closed, 0);
    EXPECT_FALSE(shows(keys::habitDetailMissing()));

    openMenuAndPick(QStringLiteral("delete"));
    click(dialogButton(QStringLiteral("Eliminar")));
    flushEvents();
    EXPECT_FALSE(exists(id));
    // Deleting closes the panel once. As the test's callback leaves it on screen, it can be seen
    // changing to the missing-habit text and hiding the note.
    EXPECT_EQ(closed, 1);
    EXPECT_TRUE(shows(keys::habitDetailMissing()));
    EXPECT_EQ(keyed<QLabel>(keys::habitDetailMissing())->text(), QStringLiteral("Hábito no encontrado"));
    EXPECT_FALSE(shows(keys::habitDayNote()));

    // An archived habit offers "Recuperar", which brings it back and closes; the pencil opens
    // the editor on it.
    const QString old = addHabit(QStringLiteral("Guitarra"));
    ctl->archiveHabit(old, true);
    // A panel that has lost its habit can be pointed at another one and shows it again.
    panel->setTarget(old, day);
    flushEvents();
    EXPECT_EQ(panel->model().archiveLabel, QStringLiteral("Recuperar"));
    openMenuAndPick(QStringLiteral("archive"));
    EXPECT_FALSE(habit(old).isArchived());
    EXPECT_EQ(closed, 2);
    click(key(keys::habitDetailEdit()));
    EXPECT_TRUE(findVisibleByKey<QWidget>(keys::habitEditor()));
}

TEST_F(HabitDetailTest, PeriodChipsAmountAndSteps) {
    const QString id = addHabit(QStringLiteral("Beber agua"), 3, {{"a", "Llenar la jarra"}, {"b", "Un vaso por comida"}});
    open(id, day);
    auto* minus = keyed<KitButton>(keys::habitDetailMinus());
    auto* plus = keyed<KitButton>(keys::habitDetailPlus());
    ASSERT_TRUE(minus && plus);
    EXPECT_FALSE(minus->isEnabled());
    EXPECT_EQ(plus->text(), QStringLiteral("1 vasos"));
    click(plus);
    click(plus);
    EXPECT_EQ(log(id, day)->value, 2);
    EXPECT_EQ(log(id, day)->status, QStringLiteral("pending"));
    EXPECT_TRUE(minus->isEnabled());

    // A step ticked alone keeps the counted amount; both ticked complete the period.
    click(key(keys::habitDetailStep(u"a")));
    EXPECT_EQ(log(id, day)->checkedItems, QStringList{"a"});
    EXPECT_EQ(log(id, day)->value, 2);
    EXPECT_EQ(panel->model().stepsTitle, QStringLiteral("PASOS · 1/2"));
    click(key(keys::habitDetailStep(u"b")));
    EXPECT_EQ(log(id, day)->status, QStringLiteral("done"));
    // The last step fills the amount up to the target, from 2 to 3, without another click on plus.
    EXPECT_EQ(log(id, day)->value, 3);
    EXPECT_TRUE(keyed<DioramaChip>(keys::habitDetailChip(u"done"))->isSelected());

    // The selected chip takes the mark back; "Saltar" skips.
    click(key(keys::habitDetailChip(u"done")));
    // Taking the mark back leaves a log in the pending state and does not remove it.
    EXPECT_EQ(log(id, day)->status, QStringLiteral("pending"));
    click(key(keys::habitDetailChip(u"skipped")));
    EXPECT_EQ(log(id, day)->status, QStringLiteral("skipped"));
    EXPECT_TRUE(keyed<DioramaChip>(keys::habitDetailChip(u"skipped"))->isSelected());
    EXPECT_FALSE(shows(keys::habitRelapseButton()));
}

TEST_F(HabitDetailTest, MonthCardStepsBackAndItsDaysMark) {
    const QString id = addHabit(QStringLiteral("Meditar"));
    const QString other = addHabit(QStringLiteral("Leer"));
    open(id, day);
    auto* next = keyed<KitButton>(keys::habitMonthNext());
    ASSERT_TRUE(next);
    EXPECT_FALSE(next->isEnabled());
    // A day that does not react is not found by its key, so the lookup gives null; that is how
    // this test tells it from a day that can be marked.
    EXPECT_FALSE(key(keys::habitDetailDay(day.addDays(1))));  // tomorrow does not react
    click(key(keys::habitDetailDay(QDate(2026, 3, 18))));
    EXPECT_EQ(log(id, QDate(2026, 3, 18))->status, QStringLiteral("done"));

    // A right click offers the day's actions; a long press too, without marking the day.
    QWidget* cell = key(keys::habitDetailDay(QDate(2026, 3, 17)));
    // The event is built by hand and sent directly to the cell. sendEvent does not take ownership,
    // so it can live on the stack.
    QContextMenuEvent right(QContextMenuEvent::Mouse, QPoint(5, 5), cell->mapToGlobal(QPoint(5, 5)));
    QApplication::sendEvent(cell, &right);
    flushEvents();
    EXPECT_EQ(openMenuValues().mid(0, 3), (QStringList{"done", "skipped", "failed"}));
    ASSERT_TRUE(pickMenuValue(QStringLiteral("skipped")));
    EXPECT_EQ(log(id, QDate(2026, 3, 17))->status, QStringLiteral("skipped"));
    press(cell);
    // Real time has to pass for the press to become a long one. The release that follows must not
    // count as a click, or the day could change its skipped mark.
    QTest::qWait(600);
    release(cell);
    EXPECT_FALSE(openMenuValues().isEmpty());
    dismissMenus();
    EXPECT_EQ(log(id, QDate(2026, 3, 17))->status, QStringLiteral("skipped"));

    click(key(keys::habitMonthPrevious()));
    EXPECT_EQ(panel->model().month.title, QStringLiteral("Febrero 2026"));
    EXPECT_TRUE(next->isEnabled());
    ASSERT_TRUE(key(keys::habitDetailDay(QDate(2026, 2, 10))));
    EXPECT_FALSE(key(keys::habitDetailDay(QDate(2026, 1, 2))));  // before the start

    // Another habit and day keep the shown month and the tab.
    click(key(keys::habitTab(u"history")));
    // The new target is 19 March, yet the card stays on February: the shown month belongs to the
    // panel and does not follow the target day.
    panel->setTarget(other, day.addDays(-1));
    flushEvents();
    EXPECT_EQ(panel->model().habit.id, other);
    EXPECT_EQ(panel->model().month.title, QStringLiteral("Febrero 2026"));
    EXPECT_EQ(panel->tab(), QStringLiteral("history"));
    EXPECT_TRUE(shows(keys::habitHistoryEmpty()));
    EXPECT_FALSE(shows(keys::habitDayNote()));
}

TEST_F(HabitDetailTest, AHabitToQuitShowsItsCleanTimeAndTakesARelapseBack) {
    AppController::NewHabit o;
    o.kind = QStringLiteral("negative");
    o.startedAt = QDateTime(day.addDays(-10), QTime(9, 0));
    o.checklist = {{"s", "Salir a caminar"}};
    const QString id = ctl->createHabit(QStringLiteral("Fumar"), o);
    // Today's failed mark is what brings up the undo button.
    ctl->setHabitLog(habit(id), isoDate(day), {QStringLiteral("failed"), {}, {}, {}, {}});
    open(id, day);
    EXPECT_TRUE(shows(keys::habitRelapseButton()));
    // The habit does have a checklist; its kind is what keeps the steps and the period card away.
    EXPECT_FALSE(shows(keys::habitDetailSteps()));
    EXPECT_FALSE(shows(keys::habitDetailPeriod()));
    ASSERT_TRUE(shows(keys::habitRelapseUndo()));
    click(key(keys::habitRelapseUndo()));
    // Undoing sets the day's log back to pending, and with no failed mark left the button goes
    // too.
    EXPECT_EQ(log(id, day)->status, QStringLiteral("pending"));
    EXPECT_FALSE(shows(keys::habitRelapseUndo()));
}

TEST_F(HabitDetailTest, ThePageKeepsOneDetailBesideTheListOnWideWindows) {
    // Filled before the page is built, so that the page finds the detail panel in its slots.
    fillHabitDetailSlots(habitsPageSlots());
    const QString water = addHabit(QStringLiteral("Beber agua"));
    const QString read = addHabit(QStringLiteral("Leer"));
    HabitsPage* page = nullptr;
    NavigatorWindow opened = openNavigatorWindow(ctl, {1200, 800}, [&] { return page = new HabitsPage(SectionPageArgs{}); });
    // Moving the window into the fixture lets key() search it and TearDown destroy it. The panel
    // member stays null in this test.
    window = std::move(opened.window);
    click(key(keys::habitRow(water)));
    auto* detail = findByKey<HabitDetailPanel>(window.get(), keys::habitDetailPanel());
    ASSERT_TRUE(detail && detail->isVisible());
    EXPECT_EQ(detail->model().habit.id, water);
    click(key(keys::habitTab(u"about")));
    click(key(keys::habitRow(read)));
    // The same pointer means the panel was given a new habit and not built again, which is why the
    // about tab survives.
    EXPECT_EQ(findByKey<HabitDetailPanel>(window.get(), keys::habitDetailPanel()), detail);
    EXPECT_EQ(detail->model().habit.id, read);
    EXPECT_EQ(detail->tab(), QStringLiteral("about"));
    page->_selectTimelineDay(day.addDays(-3));
    flushEvents();
    EXPECT_EQ(detail->model().periodKey, isoDate(day.addDays(-3)));
    click(key(keys::habitDetailClose()));
    // Closing reaches the page's own state, where no habit is selected any more.
    EXPECT_FALSE(page->state().selectedHabitId.has_value());
}
