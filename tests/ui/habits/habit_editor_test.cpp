// The habit editor in a shown window with a signed-in controller: dialog or sheet by the window's
// width, the save button and Enter, the pickers it opens and what they leave in the form, and the
// area chooser with its "Nueva área…".
#include "state/task_ops_fixture.h"

#include "support/ui_driver.h"
#include "ui/habits/habit_editor.h"
#include "ui/kit/app_scope.h"
#include "ui/kit/keys.h"
#include "ui/kit/kit_button.h"
#include "ui/kit/navigator.h"
#include "ui/navigator_window.h"

#include <QApplication>
#include <QCalendarWidget>
#include <QLabel>
#include <QLineEdit>
#include <QSpinBox>
#include <QTest>
#include <QVBoxLayout>

using namespace verdanel;
using namespace verdanel::test;

namespace {

// Each test opens the editor through open(), works on it by looking up widgets by key, and then
// checks the callback's answer and the controller's outbox.
class HabitEditorTest : public TaskOpsTest {
protected:
    void SetUp() override {
        TaskOpsTest::SetUp();
        clock.setLocal(QDate(2025, 7, 15), QTime(10, 0));
    }
    // The window goes first and pending events are handled while the controller still exists,
    // since the widgets in it work with that controller.
    void TearDown() override {
        window.reset();
        flushEvents();
    }

    // The lambda builds the window's content and also keeps it in root, which is the widget the
    // editor is later opened from. The test owns the window; nav and root are only borrowed.
    void openWindow(QSize size) {
        NavigatorWindow opened = openNavigatorWindow(ctl, size, [&] { return root = new QWidget; });
        window = std::move(opened.window);
        nav = opened.nav;
    }
    // The size counts only when no window exists yet, so a test that wants another width has to
    // reset window first. Returns null if no editor is visible after the events have run.
    HabitEditor* open(const HabitEditorArgs& args = {}, QSize size = {1200, 780}) {
        if (!window) openWindow(size);
        showHabitEditor(root, args, [this](std::optional<QString> id) {
            ++answers;
            answer = id;
        });
        flushEvents();
        return findVisibleByKey<HabitEditor>(keys::habitEditor());
    }
    // Finds visible widgets only, so null can mean hidden as well as not there. shows() relies on
    // this.
    template <class T = QWidget>
    T* key(const QString& k) {
        return findVisibleByKey<T>(k);
    }
    bool shows(const QString& k) { return key(k) != nullptr; }

    std::unique_ptr<QWidget> window;
    Navigator* nav = nullptr;
    QWidget* root = nullptr;
    // The count is needed beside the answer: an empty answer with count 0 means the editor is
    // still waiting, and with count 1 that it closed without saving.
    int answers = 0;
    std::optional<QString> answer;
};

}  // namespace

TEST_F(HabitEditorTest, NarrowWindowsGetASheetAndWideOnesADialog) {
    struct Case {
        int width;
        bool dialog;
    };
    // The two widths sit on either side of the limit: 839 still gives the sheet and 840 already
    // the dialog.
    for (const Case c : {Case{839, false}, Case{840, true}}) {
        // Without this, open() would reuse the first window and its width.
        window.reset();
        HabitEditor* editor = open({}, {c.width, 780});
        ASSERT_TRUE(editor) << c.width;
        // The cancel button belongs to the dialog and the drag handle to the sheet, so exactly one
        // of them shows.
        EXPECT_EQ(shows(keys::habitCancel()), c.dialog) << c.width;
        EXPECT_EQ(shows(keys::sheetHandle()), !c.dialog) << c.width;
        auto* save = key<KitButton>(keys::habitSave());
        ASSERT_TRUE(save);
        EXPECT_EQ(save->text(), QStringLiteral("Crear hábito"));
        if (c.dialog) {
            EXPECT_LE(editor->width(), 500);
        } else {
            EXPECT_GE(save->faceRect().height(), 48);
        }
        EXPECT_EQ(QApplication::focusWidget(), key(keys::habitNameField())) << c.width;
    }
}

TEST_F(HabitEditorTest, ABlankNameDisablesSaveAndEnter) {
    open();
    auto* name = key<QLineEdit>(keys::habitNameField());
    auto* save = key<KitButton>(keys::habitSave());
    ASSERT_TRUE(name && save);
    EXPECT_TRUE(shows(keys::habitIdeas()));
    typeText(name, QStringLiteral("   "));
    EXPECT_FALSE(save->isEnabled());
    EXPECT_TRUE(shows(keys::habitIdeas()));  // the trimmed name is still empty
    // Enter has to obey the same condition as the disabled button. No operation and no answer show
    // that the editor neither saved nor closed.
    QTest::keyClick(name, Qt::Key_Return);
    flushEvents();
    EXPECT_TRUE(ops().isEmpty());
    EXPECT_EQ(answers, 0);

    name->clear();
    typeText(name, QStringLiteral("Leer <i>ficción</i> & más"));
    EXPECT_TRUE(save->isEnabled());
    EXPECT_FALSE(shows(keys::habitIdeas()));
    // The tests read the summary's text from its accessible name.
    EXPECT_EQ(key<QWidget>(keys::habitSummary())->accessibleName(), QStringLiteral("Cada día"));
    QTest::keyClick(name, Qt::Key_Return);
    flushEvents();
    ASSERT_EQ(answers, 1);
    const PendingOp op = onlyOp();
    // For a new habit the callback gets the id it was created with.
    EXPECT_EQ(answer, op.id);
    EXPECT_EQ(op.fields.value("name"), QStringLiteral("Leer <i>ficción</i> & más"));
    EXPECT_FALSE(shows(keys::habitEditor()));
}

TEST_F(HabitEditorTest, TheReminderPickerOpensAtTheReminderAndStoresTwoDigits) {
    Habit h;
    h.id = QStringLiteral("h-dormir");
    h.name = QStringLiteral("🛏️ Dormir");
    h.reminderTime = QStringLiteral("21:05");
    h.initialStartedAt = QDateTime(QDate(2025, 1, 1), QTime(8, 0), Qt::UTC);
    open({h, std::nullopt, std::nullopt});
    EXPECT_NE(QApplication::focusWidget(), key(keys::habitNameField()));  // editing: no focus
    EXPECT_EQ(key<KitButton>(keys::habitSave())->text(), QStringLiteral("Guardar"));
    click(key(keys::habitReminder()));
    auto* hour = key<QSpinBox>(keys::timePickerHour());
    auto* minute = key<QSpinBox>(keys::timePickerMinute());
    ASSERT_TRUE(hour && minute);
    EXPECT_EQ(hour->value(), 21);
    EXPECT_EQ(minute->value(), 5);
    // Only the hour changes. The minute stays 5 from "21:05", so the result needs a zero in front
    // of both parts: "07:05".
    hour->setValue(7);
    click(key(keys::timePickerOk()));
    // The row is looked up again after the picker closes, so the test doesn't depend on the
    // earlier widget still being there.
    auto* row = key(keys::habitReminder());
    ASSERT_TRUE(row);
    EXPECT_EQ(row->findChild<QLabel*>()->text(), QStringLiteral("Recordatorio · 07:05"));

    click(key(keys::habitSave()));
    ASSERT_EQ(answer, h.id);
    EXPECT_EQ(onlyOp().fields.value("reminder_time"), QStringLiteral("07:05"));
}

TEST_F(HabitEditorTest, TheStartPickerOpensOnTodayForAFutureStartAndOffersNoLaterDay) {
    Habit h;
    h.id = QStringLiteral("h-azucar");
    h.name = QStringLiteral("Azúcar");
    h.kind = QStringLiteral("negative");
    // 18:30 UTC is 20:30 local in August, and the day is later than the test's today, 15 July.
    h.initialStartedAt = QDateTime(QDate(2025, 8, 2), QTime(18, 30), Qt::UTC);
    open({h, std::nullopt, std::nullopt});
    EXPECT_FALSE(shows(keys::habitPeriod(u"daily")));
    EXPECT_EQ(key<KitButton>(keys::habitStartDate())->text(), QStringLiteral("2 ago 2025"));
    EXPECT_EQ(key<KitButton>(keys::habitStartTime())->text(), QStringLiteral("20:30"));
    click(key(keys::habitStartDate()));
    auto* calendar = key<QCalendarWidget>(keys::datePickerCalendar());
    ASSERT_TRUE(calendar);
    // The button shows the stored 2 August, but the calendar can't go past today, so it starts on
    // 15 July.
    EXPECT_EQ(calendar->selectedDate(), QDate(2025, 7, 15));
    EXPECT_EQ(calendar->maximumDate(), QDate(2025, 7, 15));
    EXPECT_EQ(calendar->minimumDate(), QDate(2015, 1, 1));
    // Choosing a day changes the date alone; the time button has to keep 20:30.
    calendar->setSelectedDate(QDate(2025, 7, 3));
    click(key(keys::datePickerOk()));
    EXPECT_EQ(key<KitButton>(keys::habitStartDate())->text(), QStringLiteral("3 jul 2025"));
    EXPECT_EQ(key<KitButton>(keys::habitStartTime())->text(), QStringLiteral("20:30"));
}

TEST_F(HabitEditorTest, TheAreaChooserKeepsTheAreaWhenANewOneIsCancelledAndCanClearIt) {
    const QString casa = ctl->createArea(QStringLiteral("Casa & jardín"), QStringLiteral("🏡"));
    flushEvents();
    // The area and the moment are given as filters, so the new habit starts with both. The summary
    // names the moment but not the area.
    open({std::nullopt, casa, QStringLiteral("00000000-0000-4000-8000-000000000003")});
    EXPECT_TRUE(shows(keys::habitAreaField(casa)));
    // The field's key contains the area's id, or "null" when none is set, so the key alone tells
    // which area the form holds.
    EXPECT_FALSE(shows(keys::habitAreaField(u"null")));
    EXPECT_EQ(key(keys::habitSummary())->accessibleName(), QStringLiteral("Cada día · Noche"));

    click(key(keys::habitAreaField(casa)));
    ASSERT_TRUE(shows(keys::habitAreaNew()));
    click(key(keys::habitAreaNew()));
    ASSERT_TRUE(shows(keys::areaComposer()));
    // Cancelling closes only the composer. The editor stays open and keeps the area it had.
    click(key(keys::areaComposerCancel()));
    EXPECT_FALSE(shows(keys::areaComposer()));
    EXPECT_TRUE(shows(keys::habitAreaField(casa)));

    click(key(keys::habitAreaField(casa)));
    // The empty id is the choice that clears the area.
    click(key(keys::habitAreaChoice(u"")));
    EXPECT_FALSE(shows(keys::habitAreaField(casa)));
    EXPECT_TRUE(shows(keys::habitAreaField(u"null")));
    click(key(keys::habitAreaField(u"null")));
    EXPECT_FALSE(shows(keys::habitAreaChoice(u"")));  // "Sin área" only while an area is set
    click(key(keys::habitAreaNew()));
    typeText(key(keys::areaComposerName()), QStringLiteral("  Trabajo  "));
    // Submitting creates the area with its name trimmed and also selects it in the form, as the
    // field's key shows below.
    click(key(keys::areaComposerSubmit()));
    const QList<TaskList> areas = ctl->areas();
    const auto made = std::find_if(areas.begin(), areas.end(),
                                   [](const TaskList& a) { return a.name == QStringLiteral("Trabajo"); });
    ASSERT_NE(made, areas.end());
    EXPECT_TRUE(shows(keys::habitAreaField(made->id)));
    EXPECT_EQ(ctl->sidebarGroupMode(), QStringLiteral("area"));
}

TEST_F(HabitEditorTest, NewMomentsShowAtOnceAndBlocksOpenFromTheirPills) {
    open();
    typeText(key(keys::habitNameField()), QStringLiteral("Estirar"));
    // The moment is saved while the editor is already open, so its pill can only appear if the
    // editor follows the controller's changes.
    const QString id = ctl->saveHabitMoment(QStringLiteral("Mediodía"), QStringLiteral("sun"), 780, 900);
    flushEvents();
    // Drops the operation that saving the moment queued, so that onlyOp() at the end finds just
    // the habit.
    clearOutbox();
    ASSERT_TRUE(shows(keys::habitMoment(id)));
    click(key(keys::habitMoment(id)));
    click(key(keys::habitPill(u"meta")));
    ASSERT_TRUE(shows(keys::habitTarget()));
    EXPECT_EQ(key<QLabel>(keys::habitTarget())->text(), QStringLiteral("2"));
    EXPECT_FALSE(shows(keys::habitPill(u"meta")));
    // Goes from 2 to 1, the lowest value, so the button turns itself off. The block stays open,
    // yet the summary below mentions no target, because 1 means there is none.
    click(key(keys::habitTargetLess()));
    EXPECT_FALSE(key(keys::habitTargetLess())->isEnabled());
    click(key(keys::habitPill(u"pasos")));
    typeText(key(keys::habitStepField()), QStringLiteral("Cuello & hombros"));
    // In this field Enter adds the step and must not save the habit, or the outbox would hold more
    // than one operation at the end.
    QTest::keyClick(key(keys::habitStepField()), Qt::Key_Return);
    flushEvents();
    EXPECT_EQ(key(keys::habitSummary())->accessibleName(), QStringLiteral("Cada día · Mediodía · 1 paso"));
    click(key(keys::habitPill(u"fin")));
    EXPECT_EQ(key<QLabel>(keys::habitEndStreak())->text(), QStringLiteral("30"));
    click(key(keys::habitKind(u"negative")));
    EXPECT_FALSE(shows(keys::habitEndStreak()));
    EXPECT_TRUE(shows(keys::habitStartDate()));
    click(key(keys::habitSave()));
    const QJsonObject sent = onlyOp().fields;
    EXPECT_EQ(sent.value("kind"), QStringLiteral("negative"));
    // The moment was chosen and shown in the summary, but a habit to quit is sent without it.
    EXPECT_FALSE(sent.contains("moments"));
}

TEST_F(HabitEditorTest, APickerAnsweringAfterTheEditorClosedChangesNothing) {
    HabitEditor* editor = open();
    typeText(key(keys::habitNameField()), QStringLiteral("Meditar"));
    click(key(keys::habitPill(u"aviso")));
    ASSERT_TRUE(shows(keys::timePicker()));
    // This counts as closing without saving, so the callback runs once with no id. The time picker
    // stays open on its own.
    closeRoute(editor);  // the editor goes while its picker is open
    flushEvents();
    EXPECT_EQ(answers, 1);
    EXPECT_EQ(answer, std::nullopt);
    // The picker now answers to an editor that is gone. That answer must be ignored: it may not
    // bring the editor back or send anything.
    click(key(keys::timePickerOk()));
    EXPECT_FALSE(shows(keys::habitEditor()));
    EXPECT_TRUE(ops().isEmpty());
}
