// The task detail's date, reminder and repeat choosers and its conversation, driven by their
// keys over a signed-in controller whose mutations stay in the outbox. The clock stands on
// Monday 10 March 2025 at 10:00 in Madrid.
#include "state/task_ops_fixture.h"

#include "core/recurrence.h"
#include "support/pull_fixtures.h"
#include "support/ui_driver.h"
#include "ui/kit/app_scope.h"
#include "ui/kit/dialogs.h"
#include "ui/kit/keys.h"
#include "ui/kit/overlay_host.h"
#include "ui/tasks/task_comments.h"
#include "ui/tasks/task_detail.h"

#include <QCalendarWidget>
#include <QLabel>
#include <QPlainTextEdit>
#include <QSpinBox>
#include <QVBoxLayout>

using namespace verdanel;
using namespace verdanel::test;

namespace {

// Puts a real detail page in a window and works it as a user would: a test opens a chooser by
// clicking a row, picks inside the topmost dialog, then reads the outcome from the outbox, the
// row's labels or the snackbar.
class TaskDetailDatesTest : public TaskOpsTest {
protected:
    // The base set-up comes first because the scope needs its controller. The scope hangs from the
    // window before a page is built inside it, and the window is shown and made active so that
    // clicks and key presses reach widgets in a live, focused window.
    void SetUp() override {
        TaskOpsTest::SetUp();
        window = std::make_unique<QWidget>();
        new AppScope(ctl, window.get());
        layout = new QVBoxLayout(window.get());
        layout->setContentsMargins(0, 0, 0, 0);
        window->resize(480, 900);
        window->show();
        QApplication::setActiveWindow(window.get());
        flushEvents();
    }
    // Open menus go first, while the window they were opened from still exists. Resetting the
    // window then deletes its children, the scope, the layout and the page among them, and the
    // last flush lets pending events run out.
    void TearDown() override {
        dismissMenus();
        window.reset();
        flushEvents();
    }

    // Adds a page without removing an earlier one. A test that shows a second task deletes the
    // first page beforehand, otherwise both would stand in the window and a key could match a row
    // of the wrong one.
    void show(const QString& id) {
        page = new TaskDetailPage(id, true, [] {}, {}, window.get());
        layout->addWidget(page);
        flushEvents();
    }
    // Searches the whole window and may return null. A widget that is found can still be hidden,
    // so a non-null result says that it was built, not that it can be seen.
    template <class T = QWidget>
    T* key(const QString& k) {
        return findByKey<T>(window.get(), k);
    }
    // False both for a widget that does not exist and for one hidden by itself or by a parent
    // below the window.
    bool shown(const QString& k) {
        QWidget* w = key(k);
        return w && w->isVisibleTo(window.get());
    }
    // Counts the stacked dialogs: 1 for a chooser, 2 for a picker over it, 0 when everything has
    // closed.
    int depth() { return OverlayHost::of(window.get())->depth(); }
    QWidget* top() {
        Route* r = OverlayHost::of(window.get())->top();
        return r ? r->content() : nullptr;
    }
    // Clicks the element of the top dialog with this key.
    void choose(const QString& k) {
        // Looks in the topmost dialog alone, so a key that belongs to a chooser under a picker is
        // not found. The assertion stops this helper before it clicks a null widget; the calling
        // test goes on after the failure.
        QWidget* w = top() ? findByKey(top(), k) : nullptr;
        ASSERT_TRUE(w) << k.toStdString();
        click(w);
    }
    QDate pickerDay() { return findByKey<QCalendarWidget>(top(), keys::datePickerCalendar())->selectedDate(); }
    // Fills in the picker without accepting it; nothing is written until its OK is chosen.
    void setTime(int hour, int minute) {
        findByKey<QSpinBox>(top(), keys::timePickerHour())->setValue(hour);
        findByKey<QSpinBox>(top(), keys::timePickerMinute())->setValue(minute);
    }
    // The fields of the queued upserts for an entity, in outbox order; an empty id matches any.
    // Other kinds of operation, such as a deletion, are skipped. Tests clear the outbox between
    // steps so that a size of 1 and index 0 refer to the latest step.
    QList<QJsonObject> upserts(const QString& entity, const QString& id = {}) {
        QList<QJsonObject> out;
        for (const PendingOp& op : ops())
            if (op.entity == entity && (id.isEmpty() || op.id == id) && op.op == "upsert") out << op.fields;
        return out;
    }
    // Joins the row's visible, non-empty labels with "|", so one comparison covers title and
    // subtitle together. Visibility is judged relative to the row, which means a hidden row still
    // yields its text; whether the row itself shows is a matter for shown().
    QString text(const QString& rowKey) {
        QWidget* row = key(keys::detailRow(rowKey));
        if (!row) return {};
        QStringList texts;
        for (QLabel* l : row->findChildren<QLabel*>())
            if (l->isVisibleTo(row) && !l->text().isEmpty()) texts << l->text();
        return texts.join(QLatin1Char('|'));
    }
    QString snackbar() { return snackbarText(keys::snackbar()); }

    // Owns the layout and the page through Qt's parent links; the two raw pointers below must not
    // be used after it is reset.
    std::unique_ptr<QWidget> window;
    QVBoxLayout* layout = nullptr;
    // The page shown last. It dangles after a test deletes it, until show() sets it again.
    TaskDetailPage* page = nullptr;
};

}  // namespace

TEST_F(TaskDetailDatesTest, DueTimeChangesThroughTheChooserAndTheDayKeepsIt) {
    seedList("L");
    seedTask("T", "L", {{"due_date", "2025-03-10"}, {"due_time", "09:30"}});
    show("T");
    // 09:30 has passed at 10:00: the row says so.
    EXPECT_EQ(text("vence"), "Vencida · 09:30");
    EXPECT_EQ(key(keys::detailRowRemove(u"vence"))->toolTip(), "Quitar fecha");

    click(key(keys::detailRow(u"vence")));
    ASSERT_TRUE(top());
    EXPECT_EQ(static_cast<QAbstractButton*>(findByKey(top(), keys::dueChoice(u"hora")))->text(), "Cambiar hora (09:30)");
    choose(keys::dueChoice(u"hora"));
    ASSERT_TRUE(findByKey(top(), keys::timePicker()));
    EXPECT_EQ(findByKey<QSpinBox>(top(), keys::timePickerHour())->value(), 9);
    EXPECT_EQ(findByKey<QSpinBox>(top(), keys::timePickerMinute())->value(), 30);
    // Single digits on purpose: the stored time must be padded to "08:05".
    setTime(8, 5);
    choose(keys::timePickerOk());
    ASSERT_EQ(upserts("task", "T").size(), 1);
    EXPECT_EQ(upserts("task", "T")[0].value("due_time"), "08:05");
    // Changing the time alone still sends the day along with it, in the same single upsert.
    EXPECT_EQ(upserts("task", "T")[0].value("due_date"), "2025-03-10");
    clearOutbox();

    // On a Monday "La próxima semana" is seven days on; the time stays.
    click(key(keys::detailRow(u"vence")));
    choose(keys::dueChoice(u"semana"));
    ASSERT_EQ(upserts("task", "T").size(), 1);
    EXPECT_EQ(upserts("task", "T")[0].value("due_date"), "2025-03-17");
    EXPECT_EQ(upserts("task", "T")[0].value("due_time"), "08:05");
    EXPECT_EQ(text("vence"), "Vence lun, 17 mar, 08:05");

    // Removing the date removes the time and brings the offer back.
    click(key(keys::detailRowRemove(u"vence")));
    // Read from the stored task and not from the outbox, to prove that both fields are empty and
    // not just that something was queued.
    EXPECT_FALSE(task("T").dueDate);
    EXPECT_FALSE(task("T").dueTime);
    EXPECT_FALSE(shown(keys::detailRow(u"vence")));
}

TEST_F(TaskDetailDatesTest, PickersStartInsideTheirRangeAndStandOverTheChooser) {
    seedList("L");
    seedTask("T", "L", {{"due_date", "2023-05-01"}, {"start_date", "2019-06-01"}});
    show("T");
    // A due date from before last year: the picker starts on its first day, over the chooser.
    click(key(keys::detailRow(u"vence")));
    choose(keys::dueChoice(u"elegir"));
    // The chooser stays open beneath the picker, and accepting the day closes the two together.
    EXPECT_EQ(depth(), 2);
    EXPECT_EQ(pickerDay(), QDate(2024, 1, 1));
    choose(keys::datePickerOk());
    EXPECT_EQ(depth(), 0);
    // Accepting without touching the calendar writes the day the picker opened on, so the old 2023
    // date is replaced by the first day of the range.
    ASSERT_EQ(upserts("task", "T").size(), 1);
    EXPECT_EQ(upserts("task", "T")[0].value("due_date"), "2024-01-01");
    clearOutbox();

    // A start date before 2020 opens on 1 January 2020; cancelling writes nothing.
    click(key(keys::detailRow(u"inicio")));
    // The start row has no chooser in between: the calendar is already the top dialog after one
    // click.
    EXPECT_EQ(pickerDay(), QDate(2020, 1, 1));
    EXPECT_EQ(findByKey<QCalendarWidget>(top(), keys::datePickerCalendar())->maximumDate(), QDate(2035, 1, 1));
    choose(keys::datePickerCancel());
    EXPECT_TRUE(ops().isEmpty());

    // An until date before the anchor: its picker opens on the anchor.
    seed("task", "T", {{"due_date", "2025-03-10"}, {"recurrence", "FREQ=WEEKLY;BYDAY=MO;UNTIL=20250101"}});
    // The task was changed under an open page, so the page needs this turn of the event loop to
    // show its repeat row.
    flushEvents();
    ASSERT_TRUE(shown(keys::repeatRow()));
    click(key(keys::repeatRow()));
    choose(keys::repeatCustom());
    ASSERT_TRUE(findByKey(top(), keys::repeatDialog()));
    choose(keys::repeatUntilDate());
    // The rule ended on 1 January, before the due date of 10 March that anchors it. An earlier end
    // would leave no occurrence, so the picker starts at the anchor.
    EXPECT_EQ(pickerDay(), QDate(2025, 3, 10));
}

TEST_F(TaskDetailDatesTest, AChooserThatClosesAfterItsTaskWentAwayWritesNothing) {
    seedList("L");
    seedTask("D", "L", {{"due_date", "2025-03-12"}});
    seedTask("R", "L", {{"due_date", "2025-03-12"}, {"recurrence", "FREQ=DAILY"}});
    const struct {
        const char* task;
        QString opener;
        QString choice;
    } cases[] = {{"D", keys::detailRow(u"vence"), keys::dueChoice(u"hoy")},
                 {"R", keys::repeatRow(), keys::repeatChoice(0)}};
    // One round for the due chooser and one for the repeat chooser, each of which would write to
    // the task on a choice.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.task);
        show(c.task);
        click(key(c.opener));
        ASSERT_TRUE(top());
        // The task is deleted (here, or by another device) while the chooser stands open.
        ctl->deleteTask(c.task);
        flushEvents();
        // The chooser must survive the loss of its task, and choosing in it must stay harmless: an
        // upsert here would bring a deleted task back.
        choose(c.choice);
        EXPECT_TRUE(upserts("task", c.task).isEmpty());
        // Leaves the window empty for the next round's page.
        delete page;
    }
}

TEST_F(TaskDetailDatesTest, ACustomReminderMustLieAhead) {
    seedList("L");
    seedTask("T", "L");
    show("T");
    click(key(keys::detailAdd()));
    ASSERT_TRUE(pickMenuValue("reminder"));
    // Opened at 10:00 the custom moment starts at 11:00 today, both pickers over the chooser.
    choose(keys::reminderChoice(u"elegir"));
    EXPECT_EQ(pickerDay(), QDate(2025, 3, 10));
    choose(keys::datePickerOk());
    // Still 2 after the day is accepted: the time picker takes the place of the date picker over
    // the chooser.
    ASSERT_EQ(depth(), 2);
    EXPECT_EQ(findByKey<QSpinBox>(top(), keys::timePickerHour())->value(), 11);
    // One minute before the fixed clock. The day itself is allowed, so the check has to look at
    // day and time combined, after both pickers are done.
    setTime(9, 59);
    choose(keys::timePickerOk());
    // A refused moment closes the whole stack too; the user starts again from the menu.
    EXPECT_EQ(depth(), 0);
    EXPECT_EQ(snackbar(), "Esa hora ya ha pasado. Elige una hora futura.");
    EXPECT_TRUE(upserts("reminder").isEmpty());

    click(key(keys::detailAdd()));
    ASSERT_TRUE(pickMenuValue("reminder"));
    choose(keys::reminderChoice(u"elegir"));
    choose(keys::datePickerOk());
    setTime(10, 1);
    choose(keys::timePickerOk());
    ASSERT_EQ(upserts("reminder").size(), 1);
    // Stored in UTC: 10:01 in Madrid is 09:01 in winter time. The minute after the clock is
    // already far enough ahead.
    EXPECT_EQ(upserts("reminder")[0].value("remind_at"), "2025-03-10T09:01:00.000Z");
    clearOutbox();

    // A fixed row adds its reminder at once.
    click(key(keys::detailAdd()));
    ASSERT_TRUE(pickMenuValue("reminder"));
    choose(keys::reminderChoice(u"manana"));
    ASSERT_EQ(upserts("reminder").size(), 1);
    EXPECT_EQ(upserts("reminder")[0].value("remind_at"), "2025-03-11T08:00:00.000Z");
}

TEST_F(TaskDetailDatesTest, WorkdaysFromASaturdayAndSkippingAMonday) {
    seedList("L");
    seedTask("S", "L", {{"due_date", "2025-03-15"}});  // a Saturday
    show("S");
    click(key(keys::detailAdd()));
    ASSERT_TRUE(pickMenuValue("repeat"));
    // Saturday is not among the rule's days, so taking the rule also moves the due date to the
    // first day that fits, Monday 17 March, within the same upsert.
    choose(keys::repeatChoice(1));
    ASSERT_EQ(upserts("task", "S").size(), 1);
    EXPECT_EQ(upserts("task", "S")[0].value("recurrence"), "FREQ=WEEKLY;INTERVAL=1;BYDAY=MO,TU,WE,TH,FR");
    EXPECT_EQ(upserts("task", "S")[0].value("due_date"), "2025-03-17");
    // The part before the first "|" is the row's title; the subtitle is left out of this check.
    EXPECT_EQ(text("repetir").section('|', 0, 0), "Días laborables");
    clearOutbox();
    delete page;

    seedTask("M", "L", {{"due_date", "2025-03-10"}, {"recurrence", "FREQ=WEEKLY;INTERVAL=1;BYDAY=MO;COUNT=3"}});
    show("M");
    // COUNT includes the occurrence now due: 3 stands for 10, 17 and 24 March, so two dates are
    // listed as following.
    EXPECT_EQ(text("repetir"), "Cada semana: lun|3 veces más, contando esta\nDespués: 17 mar · 24 mar");
    ASSERT_TRUE(shown(keys::repeatSkip()));
    click(key(keys::repeatSkip()));
    ASSERT_EQ(upserts("task", "M").size(), 1);
    // Skipping moves the task to its next date without completing it, and uses up one occurrence:
    // the count of 3 becomes the 2 seen in the rule chosen below.
    EXPECT_EQ(upserts("task", "M")[0].value("due_date"), "2025-03-17");
    EXPECT_EQ(snackbar(), "Saltada: ahora toca el 17 mar");
    clearOutbox();

    // A ready-made rule keeps the occurrences left, and the tick marks the rule in use.
    click(key(keys::repeatRow()));
    // The weekly choice takes its weekday from the due date, a Monday, and so equals the task's
    // present rule. The icon inside the tile is the tick.
    auto* tile = findByKey<QAbstractButton>(top(), keys::repeatChoice(2));
    ASSERT_TRUE(tile);
    EXPECT_EQ(tile->text(), "Cada semana, el lunes");
    EXPECT_TRUE(tile->findChild<TolvaIcon*>());
    choose(keys::repeatChoice(0));
    EXPECT_EQ(upserts("task", "M")[0].value("recurrence"), "FREQ=DAILY;INTERVAL=1;COUNT=2");
    clearOutbox();

    // "No repetir" takes the rule off.
    click(key(keys::detailRowRemove(u"repetir")));
    EXPECT_FALSE(task("M").recurrence);
}

TEST_F(TaskDetailDatesTest, TheRecurrenceDialogSavesWhatItShows) {
    seedList("L");
    // 31 March 2025 is the fifth Monday of its month, after the 3rd, 10th, 17th and 24th, which
    // matters for the monthly choices further down.
    seedTask("T", "L", {{"due_date", "2025-03-31"}, {"recurrence", "FREQ=DAILY"}});
    show("T");
    click(key(keys::repeatRow()));
    choose(keys::repeatCustom());
    QWidget* dialog = top();
    ASSERT_EQ(dialog->objectName(), keys::repeatDialog());
    auto* less = findByKey<QAbstractButton>(dialog, keys::repeatIntervalLess());
    // The interval starts at 1 and cannot go lower. The click on "more" makes it 2, and that 2 is
    // kept through both changes of unit, up to the saved INTERVAL=2.
    EXPECT_FALSE(less->isEnabled());
    click(findByKey(dialog, keys::repeatIntervalMore()));
    EXPECT_EQ(findByKey<QAbstractButton>(dialog, keys::repeatUnit())->text(), "días");

    // Daily to weekly: no weekday yet, so nothing can be saved.
    click(findByKey(dialog, keys::repeatUnit()));
    // The menu entries carry the number of the enum value as text.
    ASSERT_TRUE(pickMenuValue(QString::number(int(Freq::Weekly))));
    auto* save = findByKey<QAbstractButton>(dialog, keys::repeatSave());
    auto* preview = findByKey(dialog, keys::repeatPreview());
    EXPECT_FALSE(save->isEnabled());
    EXPECT_EQ(preview->findChild<QLabel*>("titulo")->text(), "Elige al menos un día");
    // Day 3 is Wednesday, counting from Monday as 1. One day is enough to make the rule valid, and
    // the preview and the save button follow at once.
    click(findByKey(dialog, keys::repeatDay(3)));
    EXPECT_TRUE(save->isEnabled());
    EXPECT_EQ(preview->findChild<QLabel*>("titulo")->text(), "Cada 2 semanas: mié");

    // Monthly on the last Monday (a fifth Monday offers no position), three times, from completion.
    click(findByKey(dialog, keys::repeatUnit()));
    ASSERT_TRUE(pickMenuValue(QString::number(int(Freq::Monthly))));
    EXPECT_FALSE(findByKey(dialog, keys::repeatPosition())->isVisibleTo(dialog));
    // "Last" becomes BYDAY=-1MO, with the weekday taken from the due date; the Wednesday ticked
    // for the weekly rule must not leak into it.
    click(findByKey(dialog, keys::repeatLast()));
    click(findByKey(dialog, keys::repeatCount()));
    click(findByKey(dialog, keys::repeatCountLess()));
    // Turning on the count proposes 10, so one step down leaves 9.
    EXPECT_EQ(findByKey<QLabel>(dialog, keys::repeatCountValue())->text(), "9");
    click(findByKey(dialog, keys::repeatFrom(u"completion")));
    EXPECT_EQ(preview->findChild<QLabel*>("detalle")->text(),
              "El último lunes, cada 2 meses, contando desde el día que la hagas.");
    click(save);
    // The whole dialog is saved as one upsert, although the starting point of the count lives in a
    // field of its own, outside the rule.
    ASSERT_EQ(upserts("task", "T").size(), 1);
    EXPECT_EQ(upserts("task", "T")[0].value("recurrence"), "FREQ=MONTHLY;INTERVAL=2;BYDAY=-1MO;COUNT=9");
    EXPECT_EQ(upserts("task", "T")[0].value("recur_from"), "completion");
    EXPECT_EQ(text("repetir"), "El último lunes, cada 2 meses|9 veces más, contando esta\nCuenta desde que la haces");
}

TEST_F(TaskDetailDatesTest, CommentsComposerAndHistory) {
    seedList("L");
    seedTask("T", "L");
    show("T");
    // Alone in the list and without comments: no composer, no card, no history.
    EXPECT_FALSE(shown(keys::commentComposer()));
    EXPECT_FALSE(shown(keys::commentsCard()));
    EXPECT_FALSE(shown(keys::historyTile()));

    // A pull brings the first comment (by someone without a stored profile): both appear.
    const QJsonObject pulled{{"rev", store->rev() + 1},
                             {"comments", QJsonArray{commentRow("c1", "T", "L", "¿<b>Regamos</b>?")}}};
    // The pull carries a revision one above the store's, and the store's current revision is
    // passed as the one it builds on. It changes the store directly, so the page has to notice by
    // itself.
    ASSERT_TRUE(store->applyPull(pulled, ana(), store->rev()));
    flushEvents();
    ASSERT_TRUE(shown(keys::commentComposer()));
    ASSERT_TRUE(shown(keys::comment(u"c1")));
    QStringList texts;
    for (QLabel* l : key(keys::comment(u"c1"))->findChildren<QLabel*>()) {
        texts << l->text();
        // A label left to detect its format would render the tags as bold. Plain text shows the
        // comment as it was typed.
        EXPECT_EQ(l->textFormat(), Qt::PlainText);
    }
    EXPECT_TRUE(texts.contains("¿<b>Regamos</b>?"));
    EXPECT_TRUE(texts.contains("Alguien · 1 mar"));
    // Not one's own, and only an owner... which Ana is: she may delete it after confirming.
    ASSERT_TRUE(shown(keys::commentDelete(u"c1")));

    // The send icon follows the trimmed text; blanks are not sent but the field is cleared.
    auto* field = key<QPlainTextEdit>(keys::commentField());
    typeText(field, "   ");
    click(key(keys::commentSend()));
    EXPECT_TRUE(field->toPlainText().isEmpty());
    EXPECT_TRUE(upserts("comment").isEmpty());
    field->insertPlainText(QStringLiteral("  Sí, al atardecer "));
    // Return sends, just as the button does, and the body is stored without its outer spaces.
    QTest::keyClick(field, Qt::Key_Return);
    flushEvents();
    ASSERT_EQ(upserts("comment").size(), 1);
    EXPECT_EQ(upserts("comment")[0].value("body"), "Sí, al atardecer");
    EXPECT_TRUE(field->toPlainText().isEmpty());

    click(key(keys::commentDelete(u"c1")));
    ASSERT_TRUE(top());
    clearOutbox();
    // The confirm button is looked up by its text within the top dialog, so changing that wording
    // breaks this step.
    QAbstractButton* confirmButton = nullptr;
    for (auto* b : top()->findChildren<QAbstractButton*>())
        if (b->text() == "Borrar") confirmButton = b;
    ASSERT_TRUE(confirmButton);
    click(confirmButton);
    EXPECT_FALSE(shown(keys::comment(u"c1")));

    // 70 entries of activity: the 50 newest, folded.
    QJsonArray activity;
    // The entries share one timestamp, so time cannot rank them; the revision rises with i. The
    // newest 50 are therefore a20 to a69, and a19 is the first to drop out.
    for (int i = 0; i < 70; ++i)
        activity.append(QJsonObject{{"id", QStringLiteral("a%1").arg(i)}, {"list_id", "L"}, {"task_id", "T"},
                                    {"actor_id", "u1"}, {"kind", "task_completed"}, {"data", QJsonObject{{"title", "T"}}},
                                    {"at", "2025-03-10T08:00:00.000Z"}, {"rev", i + 1}});
    ASSERT_TRUE(store->applyPull(QJsonObject{{"rev", store->rev() + 1}, {"activity", activity}}, ana(), store->rev()));
    flushEvents();
    ASSERT_TRUE(shown(keys::historyTile()));
    QStringList title;
    for (QLabel* l : key(keys::historyTile())->findChildren<QLabel*>()) title << l->text();
    EXPECT_TRUE(title.contains("Historial (50)"));
    // Folded, the newest entry must not show; the toggle then brings it into view.
    EXPECT_FALSE(shown(keys::historyEntry(u"a69")));
    click(key(keys::historyToggle()));
    EXPECT_TRUE(shown(keys::historyEntry(u"a69")));
    // Checked with key() and not shown(): even unfolded, an entry past the limit must not exist as
    // a widget at all.
    EXPECT_FALSE(key(keys::historyEntry(u"a19")));
}
