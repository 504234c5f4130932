// The day actions of a habit, read on the outbox: marking and taking marks back, amounts, the
// relapse dialog with its undo, the note dialog and the menu's entries.
#include "state/task_ops_fixture.h"

#include "core/habit_calendar.h"
#include "support/ui_driver.h"
#include "ui/habits/habit_actions.h"
#include "ui/kit/app_scope.h"
#include "ui/kit/overlay_host.h"
#include "ui/kit/glyphs.h"
#include "ui/kit/keys.h"
#include "ui/kit/kit_button.h"
#include "ui/kit/snackbar_host.h"
#include "ui/kit/theme.h"

#include <QApplication>
#include <QPlainTextEdit>
#include <QVBoxLayout>

using namespace verdanel;
using namespace verdanel::test;

namespace {

// Each test acts through a context widget inside a shown window, then checks the write that the
// action leaves in the outbox. Setup writes are cleared first, so what remains belongs to the
// action under test.
class HabitActionsTest : public TaskOpsTest {
protected:
    void SetUp() override {
        TaskOpsTest::SetUp();
        // The clock stands at 10:00 on the same date as `day`, so `day` counts as today until a
        // test moves the clock.
        clock.setLocal(QDate(2025, 7, 15), QTime(10, 0));
        window = std::make_unique<QWidget>();
        new AppScope(ctl, window.get());
        auto* layout = new QVBoxLayout(window.get());
        // The window owns this widget through Qt's parent link, so the raw pointer needs no delete
        // and a test may delete it early.
        context = new QWidget(window.get());
        layout->addWidget(context);
        window->resize(900, 700);
        window->show();
        flushEvents();
    }
    void TearDown() override {
        // The window is destroyed here rather than with the fixture's members, so that the flush
        // below can still deliver what its deletion has queued.
        window.reset();
        flushEvents();
    }

    // Creates the habit through the controller, drops the write this causes, then finds the stored
    // habit by its id. If it is missing, the failure is recorded without stopping the test, which
    // goes on with a default Habit.
    Habit habit(const QString& name, int target = 1, const QString& kind = QStringLiteral("positive"),
                const QList<HabitChecklistItem>& steps = {}) {
        AppController::NewHabit o;
        o.kind = kind;
        o.target = target;
        o.checklist = steps;
        const QString id = ctl->createHabit(name, o);
        clearOutbox();
        for (const Habit& h : ctl->allHabits())
            if (h.id == id) return h;
        ADD_FAILURE() << "no habit";
        return {};
    }
    // Puts the day into a starting state and hides that write from the later checks. The caller's
    // Habit is a copy taken before the log existed, so an action called with it has to look the
    // log up itself.
    void seedLog(const Habit& h, const QString& key, const AppController::HabitLogChange& change) {
        ctl->setHabitLog(h, key, change);
        clearOutbox();
    }
    // Gives null when no widget has the key, which is how the tests tell that a dialog is not
    // open.
    QWidget* key(const QString& k) { return findByKey(window.get(), k); }
    QJsonObject onlyFields() { return onlyOp().fields; }

    std::unique_ptr<QWidget> window;
    QWidget* context = nullptr;
    // The same day in two forms, as a date for the calls and as the key expected in the writes.
    // Both must change together, and with the clock in SetUp.
    const QDate day{2025, 7, 15};
    const QString dayKey = QStringLiteral("2025-07-15");
};

}  // namespace

TEST_F(HabitActionsTest, MarksAndAmountsWriteTheLogOfThePeriod) {
    const QList<HabitChecklistItem> steps{{"p1", "Estirar"}, {"p2", "Respirar"}};
    struct Case {
        const char* name;
        int target;
        // Empty means that the day has no log at all, which is not the same as a log with status
        // pending.
        std::optional<AppController::HabitLogChange> before;
        std::function<void(QWidget*, const Habit&)> act;
        QJsonObject sent;  // status, value and, when sent, checked_items
    };
    using Change = AppController::HabitLogChange;
    // The amounts are held between 0 and 9999: 0 - 1 gives 0, and 9998 + 5 gives 9999 rather than
    // 10003. The status follows the target: with target 3, 1 + 1 = 2 is pending, 2 + 1 = 3 is
    // done, and 3 - 1 = 2 is pending again. The values of a Change are status, value, checked
    // steps, note and relapse time.
    const QList<Case> cases{
        {"done checks every step and fills the target", 1, std::nullopt,
         [&](QWidget* c, const Habit& h) { markHabitDay(c, h, day, "done"); },
         {{"status", "done"}, {"value", 1}, {"checked_items", QJsonArray{"p1", "p2"}}}},
        {"done again takes it back", 1, Change{"done", 1, QStringList{"p1", "p2"}, {}, {}},
         [&](QWidget* c, const Habit& h) { markHabitDay(c, h, day, "done"); },
         {{"status", "pending"}, {"value", 0}, {"checked_items", QJsonArray{}}}},
        {"skip over done keeps the steps", 1, Change{"done", 1, QStringList{"p1", "p2"}, {}, {}},
         [&](QWidget* c, const Habit& h) { markHabitDay(c, h, day, "skipped"); },
         {{"status", "skipped"}, {"value", 0}}},
        {"-1 at 0 stays at 0", 3, std::nullopt, [&](QWidget* c, const Habit& h) { addHabitAmount(c, h, day, -1); },
         {{"status", "pending"}, {"value", 0}}},
        {"9998 + 5 stops at 9999", 3, Change{"done", 9998, {}, {}, {}},
         [&](QWidget* c, const Habit& h) { addHabitAmount(c, h, day, 5); }, {{"status", "done"}, {"value", 9999}}},
        {"an amount replaces a skip", 3, Change{"skipped", 0, {}, {}, {}},
         [&](QWidget* c, const Habit& h) { addHabitAmount(c, h, day, 1); }, {{"status", "pending"}, {"value", 1}}},
        {"target 3: 2 is pending", 3, Change{"pending", 1, {}, {}, {}},
         [&](QWidget* c, const Habit& h) { addHabitAmount(c, h, day, 1); }, {{"status", "pending"}, {"value", 2}}},
        {"target 3: 3 is done", 3, Change{"pending", 2, {}, {}, {}},
         [&](QWidget* c, const Habit& h) { addHabitAmount(c, h, day, 1); }, {{"status", "done"}, {"value", 3}}},
        {"target 3: back to 2 is pending again", 3, Change{"done", 3, {}, {}, {}},
         [&](QWidget* c, const Habit& h) { addHabitAmount(c, h, day, -1); }, {{"status", "pending"}, {"value", 2}}},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new habit for each case, so no log from an earlier case is found on the same day.
        const Habit h = habit(QStringLiteral("Yoga & té 🧘 %1").arg(++n), c.target, "positive", steps);
        if (c.before) seedLog(h, dayKey, *c.before);
        c.act(context, h);
        const QJsonObject f = onlyFields();
        EXPECT_EQ(f.value("period_key").toString(), dayKey);
        for (auto it = c.sent.begin(); it != c.sent.end(); ++it) EXPECT_EQ(f.value(it.key()), it.value()) << it.key().toStdString();
        // Checked in both directions: a case that lists no checked_items demands that the write
        // leaves them out, since sending them would replace the steps already stored.
        EXPECT_EQ(f.contains("checked_items"), c.sent.contains("checked_items"));
        clearOutbox();
    }
}

TEST_F(HabitActionsTest, AWeeklyHabitIsMarkedForItsWeek) {
    AppController::NewHabit o;
    o.period = "weekly";
    // Created directly because the habit() helper has no parameter for the period.
    const QString id = ctl->createHabit("Llamar a la abuela", o);
    clearOutbox();
    const Habit h = ctl->habits().first();
    ASSERT_EQ(h.id, id);
    markHabitDay(context, h, day, "done");
    // 15 July 2025 is a Tuesday in ISO week 29, which runs from 14 to 20 July, so the key names
    // the week and not the day.
    EXPECT_EQ(onlyFields().value("period_key").toString(), QStringLiteral("2025-W29"));
}

TEST_F(HabitActionsTest, AHabitToQuitAnswersOnlyFailed) {
    const Habit h = habit("Dejar de fumar 🚭", 1, "negative");
    // Neither mark applies to a negative habit: nothing is written and no dialog opens.
    markHabitDay(context, h, day, "done");
    markHabitDay(context, h, day, "skipped");
    EXPECT_TRUE(ops().isEmpty());
    EXPECT_FALSE(key(keys::relapseConfirm()));

    seedLog(h, dayKey, {"failed", 0, {}, {}, clock.nowUtc().addSecs(-3600)});
    markHabitDay(context, h, day, "failed");
    flushEvents();
    // The whole object is compared, so taking a relapse back must send no value, note or relapse
    // time.
    EXPECT_EQ(onlyFields(), (QJsonObject{{"habit_id", h.id}, {"period_key", dayKey}, {"status", "pending"}}));
    EXPECT_FALSE(key(keys::relapseConfirm())) << "no dialog to undo a relapse";
    clearOutbox();

    // The same call as before, but the day is pending again after the step above, so now it asks
    // first and writes nothing until confirmed.
    markHabitDay(context, h, day, "failed");
    flushEvents();
    EXPECT_TRUE(key(keys::relapseConfirm())) << "the relapse dialog opens";
    EXPECT_TRUE(ops().isEmpty());
}

TEST_F(HabitActionsTest, RelapseStartsNowTodayAndAtNoonOnAnotherDay) {
    const Habit h = habit("Dejar el azúcar", 1, "negative");
    confirmHabitRelapse(context, h, day);
    flushEvents();
    // Also false when no switch item has the key, so a missing dialog fails the check instead of
    // crashing.
    auto selected = [&](const QString& k) {
        auto* item = findByKey<DioramaSwitchItem>(window.get(), k);
        return item && item->isSelected();
    };
    EXPECT_TRUE(selected(keys::relapseMode(u"ahora")));
    EXPECT_FALSE(key(keys::relapseDate())->isVisible());
    // The first dialog has to go before the second opens, because both use the same keys and a
    // search could find the old one.
    closeRoute(key(keys::relapseConfirm()));
    flushEvents();

    // Starts empty, so a callback that never ran can be told from one that answered false.
    std::optional<bool> answer;
    confirmHabitRelapse(context, h, QDate(2025, 7, 12), [&](bool ok) { answer = ok; });
    flushEvents();
    EXPECT_TRUE(selected(keys::relapseMode(u"otro")));
    EXPECT_TRUE(key(keys::relapseDate())->isVisible());
    EXPECT_EQ(findByKey<KitButton>(window.get(), keys::relapseDate())->text(),
              QLocale(QLocale::Spanish, QLocale::Spain).toString(QDate(2025, 7, 12), "d MMM yyyy"));
    // Hidden buttons with this key are left out, and exactly one must remain before first() is
    // read.
    QList<KitButton*> times;
    for (KitButton* b : window->findChildren<KitButton*>(keys::relapseTime()))
        if (b->isVisible()) times.append(b);
    ASSERT_EQ(times.size(), 1);
    EXPECT_EQ(times.first()->text(), QStringLiteral("12:00"));
    click(findByKey(window.get(), keys::relapseConfirm()));
    flushEvents();
    EXPECT_EQ(answer, true);
    const QJsonObject f = onlyFields();
    EXPECT_EQ(f.value("period_key").toString(), QStringLiteral("2025-07-12"));
    // Noon is local time, converted here in the same way, so the expected text holds in whatever
    // time zone the test runs.
    EXPECT_EQ(f.value("relapsed_at").toString(), isoUtc(QDateTime(QDate(2025, 7, 12), QTime(12, 0)).toUTC()));
}

TEST_F(HabitActionsTest, NowIsStampedAtConfirmAndAfterTwoItFilesThePreviousDayWithAnUndo) {
    const Habit h = habit("No mirar el móvil en la cama", 1, "negative");
    clock.setLocal(QDate(2025, 7, 16), QTime(2, 0));
    const QDateTime earlier = QDateTime(QDate(2025, 7, 15), QTime(9, 15));
    seedLog(h, dayKey, {"failed", 0, {}, QStringLiteral("Estrés & cansancio"), earlier});
    // Game day of 02:00 is the 15th.
    confirmHabitRelapse(context, h, QDate(2025, 7, 15));
    flushEvents();
    auto* note = findByKey<QPlainTextEdit>(window.get(), keys::relapseNote());
    ASSERT_TRUE(note);
    // The spaces at both ends are trimmed on saving, while the tags must come through as plain
    // text.
    note->setPlainText("  Cena fuera <b>tarde</b>  ");
    clock.setLocal(QDate(2025, 7, 16), QTime(2, 30));  // a long pause before confirming
    click(key(keys::relapseConfirm()));
    flushEvents();
    QJsonObject f = onlyFields();
    EXPECT_EQ(f.value("period_key").toString(), dayKey);
    EXPECT_EQ(f.value("status").toString(), QStringLiteral("failed"));
    EXPECT_EQ(f.value("note").toString(), QStringLiteral("Cena fuera <b>tarde</b>"));
    // The clock now reads 02:30; a time taken when the dialog opened would be 02:00.
    EXPECT_EQ(f.value("relapsed_at").toString(), isoUtc(clock.nowUtc()));
    clearOutbox();

    // The bar is fetched while the context still exists, because the host is looked up through it.
    Snackbar* bar = SnackbarHost::of(context)->current();
    ASSERT_TRUE(bar);
    EXPECT_EQ(bar->text(), QStringLiteral("Recaída registrada en «No mirar el móvil en la cama»"));
    context->deleteLater();  // the undo writes even when the screen is gone
    flushEvents();
    click(bar->actionButton());
    flushEvents();
    // Undo puts back the log seeded at the start, with its own note and the time 09:15, instead of
    // setting the day to pending.
    f = onlyFields();
    EXPECT_EQ(f.value("period_key").toString(), dayKey);
    EXPECT_EQ(f.value("status").toString(), QStringLiteral("failed"));
    EXPECT_EQ(f.value("note").toString(), QStringLiteral("Estrés & cansancio"));
    EXPECT_EQ(f.value("relapsed_at").toString(), isoUtc(earlier.toUTC())) << "the earlier relapse time comes back";
}

TEST_F(HabitActionsTest, ARelapseTimeLaterThanNowIsTakenAsNow) {
    const QDateTime now = QDateTime(QDate(2025, 7, 15), QTime(10, 0));
    // Against a now of 10:00, 11:00 is cut back to 10:00, while 09:59 is kept.
    EXPECT_EQ(habitRelapseTime(now.addSecs(3600), now), now);
    EXPECT_EQ(habitRelapseTime(now.addSecs(-60), now), now.addSecs(-60));
}

TEST_F(HabitActionsTest, ABlankNoteClearsItAndCancelWritesNothing) {
    const Habit h = habit("Leer «Rayuela»");
    seedLog(h, dayKey, {"done", 1, {}, QStringLiteral("Capítulo 7 🙂"), {}});
    editHabitNote(context, h, day);
    flushEvents();
    auto* field = findByKey<QPlainTextEdit>(window.get(), keys::habitNoteField());
    ASSERT_TRUE(field);
    EXPECT_EQ(field->toPlainText(), QStringLiteral("Capítulo 7 🙂"));
    // Spaces and a line break alone count as blank, so an empty note is sent. Status and value are
    // absent from that write, which leaves the done mark untouched.
    field->setPlainText("   \n ");
    click(key(keys::habitNoteSave()));
    flushEvents();
    EXPECT_EQ(onlyFields(), (QJsonObject{{"habit_id", h.id}, {"period_key", dayKey}, {"note", ""}}));
    clearOutbox();

    editHabitNote(context, h, day);
    flushEvents();
    // Closes the dialog without pressing save.
    closeRoute(key(keys::habitNoteField()));
    flushEvents();
    EXPECT_TRUE(ops().isEmpty());
}

TEST_F(HabitActionsTest, MenuLabelsFollowTheDaysLog) {
    const TolvaTokens t = TolvaTokens::of(context);
    const Habit run = habit("Correr");
    // Dividers become a dash in the list, so the comparisons also check where they stand.
    auto labels = [&](const Habit& h, const std::optional<HabitLog>& log) {
        QStringList out;
        for (const MenuEntry& e : habitActionItems(context, h, log)) out.append(e.divider ? "—" : e.row.label);
        return out;
    };
    EXPECT_EQ(labels(run, std::nullopt),
              (QStringList{"Hecho", "Saltar", "Fallado", "—", "Añadir nota…", "Editar hábito"}));
    // These logs are handed straight to the menu and never stored, so each one needs only the
    // fields that the labels depend on.
    HabitLog done;
    done.status = "done";
    done.note = "Por el Retiro";
    EXPECT_EQ(labels(run, done),
              (QStringList{"Quitar hecho", "Saltar", "Fallado", "—", "Editar nota…", "Editar hábito"}));
    EXPECT_EQ(habitActionItems(context, run, done).first().row.iconColor, t.accent);
    EXPECT_EQ(habitActionItems(context, run, std::nullopt).first().row.iconColor, t.inkMuted);
    QStringList hints;
    for (const MenuEntry& e : habitActionItems(context, run, std::nullopt)) hints.append(e.row.hint);
    // One hint for each entry in menu order; the divider, fourth here, counts as an empty one.
    EXPECT_EQ(hints, (QStringList{"Alt+D", "Alt+S", "Alt+F", "", "", ""}));
    HabitLog skipped;
    skipped.status = "skipped";
    EXPECT_EQ(labels(run, skipped).at(1), QStringLiteral("Quitar salto"));
    HabitLog failed;
    failed.status = "failed";
    EXPECT_EQ(labels(run, failed).at(2), QStringLiteral("Quitar fallo"));

    const Habit smoke = habit("Dejar de fumar", 1, "negative");
    // A habit to quit offers no done or skip entry, in line with those marks being ignored for it.
    EXPECT_EQ(labels(smoke, std::nullopt), (QStringList{"Registrar recaída…", "Añadir nota…", "—", "Editar hábito"}));
    EXPECT_EQ(labels(smoke, failed).first(), QStringLiteral("Quitar recaída de este día"));
}
