// The day moments' editor: its rules as the writes they send, and the editor shown over a window
// (adding up to the limit, deleting and undoing, fixing an overlap, restoring, the day bar).
#include "state/task_ops_fixture.h"

#include "support/ui_driver.h"
#include "ui/habits/habit_moments.h"
#include "ui/habits/habit_moments_dialog.h"
#include "ui/habits/habits_page_slots.h"
#include "ui/kit/dialogs.h"
#include "ui/kit/keys.h"
#include "ui/kit/kit_button.h"
#include "ui/navigator_window.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>

using namespace verdanel;
using namespace verdanel::test;

namespace {

const QString kMorning = QString::fromLatin1(kMorningMomentId);
const QString kAfternoon = QString::fromLatin1(kAfternoonMomentId);
const QString kNight = QString::fromLatin1(kNightMomentId);

// Times are minutes since midnight, so 780 is 13:00, and an end below the start means the moment
// runs past midnight. The list order comes from position, a double, so a new moment can go between
// two others.
HabitMoment moment(const QString& id, const QString& name, int start, int end, double position,
                   const QString& icon = QStringLiteral("sun")) {
    return HabitMoment{id, name, icon, start, end, position};
}

class MomentsTest : public TaskOpsTest {
protected:
    // The base fixture is set up first, then its clock is pinned to 10:00 on a fixed day, so
    // nothing here depends on the real time.
    void SetUp() override {
        TaskOpsTest::SetUp();
        clock.setLocal(QDate(2025, 7, 15), QTime(10, 0));
    }
    // The window goes while ctl is still alive, and the flush lets events left by its destruction
    // run before the test ends.
    void TearDown() override {
        window.reset();
        flushEvents();
    }
    // The writes applied, what reached the outbox, and the moments afterwards.
    QList<PendingOp> apply(const QList<MomentWrite>& writes) {
        // Emptying the outbox first means the returned ops come from these writes alone, not from
        // an earlier step. Tests can then count them and index them by order.
        clearOutbox();
        applyMomentWrites(*ctl, writes);
        flushEvents();
        return ops();
    }
    // Replaces the whole set of moments in one batch. Removals come before saves because a given
    // moment may reuse a built-in id such as kMorning; in the other order the removal would delete
    // what was just saved.
    void only(const QList<HabitMoment>& moments) {
        QList<MomentWrite> writes;
        for (const HabitMoment& m : ctl->habitMoments()) writes << MomentWrite::removeOf(m.id);
        for (const HabitMoment& m : moments) writes << MomentWrite::saveOf(m);
        apply(writes);
    }
    QStringList names() {
        QStringList out;
        for (const HabitMoment& m : ctl->habitMoments()) out << m.name;
        return out;
    }
    // Reads the controller afresh and returns a copy, so a result shows the state at the time of
    // the call. It is empty when no moment has the name, hence the checks before dereferencing
    // where absence is likely.
    std::optional<HabitMoment> find(const QString& name) {
        for (const HabitMoment& m : ctl->habitMoments())
            if (m.name == name) return m;
        return std::nullopt;
    }
    // The builder lambda also stores the editor in the content member while the window is being
    // made. Tests that show the dialog or the page build their own window and leave content null.
    _MomentsContent* open(QSize size = {1000, 900}) {
        window = openNavigatorWindow(ctl, size, [&] { return content = new _MomentsContent(false); }).window;
        return content;
    }
    QWidget* key(const QString& k) { return findByKey(window.get(), k); }
    // A missing widget counts as not shown. isVisibleTo asks about visibility relative to the
    // window, so a widget hidden by itself or by a parent inside the window gives false.
    bool shows(const QString& k) {
        QWidget* w = key(k);
        return w && w->isVisibleTo(window.get());
    }
    // Looks through the top-level widgets of the whole application, since a confirmation need not
    // be inside the test's window. The text must match exactly, and null means no such button is
    // visible.
    KitButton* visibleButton(const QString& text) {
        for (QWidget* top : QApplication::topLevelWidgets())
            for (KitButton* b : top->findChildren<KitButton*>())
                if (b->isVisible() && b->text() == text) return b;
        return nullptr;
    }

    std::unique_ptr<QWidget> window;
    _MomentsContent* content = nullptr;
};

}  // namespace

TEST(MomentRules, DefaultsIgnoreIconsAndPositionsButNotNamesTimesOrOrder) {
    const QList<HabitMoment> d = builtInHabitMoments();
    // Copies the defaults and applies one edit, so each case differs from them in a single respect
    // and d stays intact for the next one.
    auto changed = [&](const std::function<void(QList<HabitMoment>&)>& change) {
        QList<HabitMoment> m = d;
        change(m);
        return m;
    };
    const QList<std::pair<const char*, QList<HabitMoment>>> cases{
        {"untouched", d},
        {"icon only", changed([](auto& m) { m[1].icon = QStringLiteral("🌤️"); })},
        {"position only", changed([](auto& m) { m[2].position = 7; })},
        {"renamed Tarde", changed([](auto& m) { m[1].name = QStringLiteral("Siesta"); })},
        {"new times", changed([](auto& m) { m[0].end = 780; })},
        {"swapped", changed([](auto& m) { m.swapItemsAt(0, 1); })},
        {"one deleted", changed([](auto& m) { m.removeLast(); })},
    };
    // Paired with the cases by index, so a new case needs its value at the same place. The swapped
    // case is false although the positions moved along with their moments: the order of the list
    // is what counts.
    const QList<bool> want{true, true, true, false, false, false, false};
    for (int i = 0; i < cases.size(); ++i) EXPECT_EQ(_isDefault(cases[i].second), want[i]) << cases[i].first;
}

TEST(MomentRules, AddTakesTheFirstLongestFreeStretchOfAtMostThreeHours) {
    const QList<HabitMoment> day{moment("a", "Día", 360, 1320, 1)};
    const QList<MomentWrite> writes = addMomentWrites(day);
    ASSERT_EQ(writes.size(), 1);
    // The day is free from 0 to 360 and from 1320 to 1440. The two stretches are not joined over
    // midnight, so the longest starts at 0, and its 360 minutes are cut to 180. The write has no
    // id and no position yet.
    EXPECT_EQ(writes[0], (MomentWrite{false, std::nullopt, "Nuevo momento", "bolt", 0, 180, std::nullopt}));
    // Eight half-hour moments end by 450 and leave most of the day free, so the empty result comes
    // from the limit on their number and not from a lack of room.
    QList<HabitMoment> eight;
    for (int i = 0; i < 8; ++i) eight << moment(QString::number(i), "M", i * 60, i * 60 + 30, i);
    EXPECT_TRUE(addMomentWrites(eight).isEmpty());
}

TEST(MomentRules, ReorderMenusAndSwappedPositions) {
    // The arguments are the row's index and the number of rows. A single row can go neither way,
    // so its list is empty, which is also what hides the reorder button in the editor.
    EXPECT_EQ(momentMoveChoices(0, 3), QStringList{"down"});
    EXPECT_EQ(momentMoveChoices(1, 3), (QStringList{"up", "down"}));
    EXPECT_EQ(momentMoveChoices(2, 3), QStringList{"up"});
    EXPECT_TRUE(momentMoveChoices(0, 1).isEmpty());

    const QList<HabitMoment> list{moment("a", "A", 0, 60, 1), moment("b", "B", 60, 120, 4), moment("c", "C", 120, 180, 4)};
    // The two moments exchange positions, the moved one first: a takes 4 from b, and b takes 1
    // from a. The rest of the list needs no write.
    const QList<MomentWrite> swap = moveMomentWrites(list, 0, 1);
    ASSERT_EQ(swap.size(), 2);
    EXPECT_EQ(swap[0].id, "a");
    EXPECT_EQ(swap[0].position, 4.0);
    EXPECT_EQ(swap[1].position, 1.0);
    // Equal positions: the indices themselves.
    const QList<MomentWrite> equal = moveMomentWrites(list, 2, 1);
    // Exchanging 4 with 4 would change nothing, so c takes its target index 1 and b takes 2.
    EXPECT_EQ(equal[0].id, "c");
    EXPECT_EQ(equal[0].position, 1.0);
    EXPECT_EQ(equal[1].position, 2.0);
    EXPECT_TRUE(moveMomentWrites(list, 2, 3).isEmpty());
}

TEST(MomentRules, FixOverlapShortensOneMomentAndNeverToNothing) {
    const HabitMoment morning = moment(kMorning, "Mañana", 360, 840, 1);
    // The field changed holds the id of the moment expected to be written, which may be either of
    // the two; start and end are its times after the fix.
    struct Case {
        const char* name;
        HabitMoment second;
        QString changed;
        int start, end;
    };
    // Comida runs past 840, so its start moves there. Gimnasio ends before 840 and would have
    // nothing left, so the morning is cut to end at 480 instead. Desayuno starts at 360 like the
    // morning, whose start therefore moves to 480, where Desayuno ends.
    const QList<Case> cases{
        {"second starts inside", moment("x", "Comida", 780, 900, 2), "x", 840, 900},
        {"second lies inside", moment("x", "Gimnasio", 480, 720, 2), kMorning, 360, 480},
        {"second starts with the first", moment("x", "Desayuno", 360, 480, 2), kMorning, 480, 840},
    };
    for (const Case& c : cases) {
        const std::optional<MomentWrite> w = fixOverlapWrite({morning, c.second});
        ASSERT_TRUE(w) << c.name;
        EXPECT_EQ(w->id, c.changed) << c.name;
        EXPECT_EQ(std::pair(w->start, w->end), std::pair(c.start, c.end)) << c.name;
        // Equal times would not mean an empty moment: the day bar draws equal start and end as a
        // full day.
        EXPECT_NE(w->start, w->end) << c.name;
    }
    // The built-in moments meet end to start around the clock, and touching ends are no overlap,
    // so there is nothing to fix.
    EXPECT_FALSE(fixOverlapWrite(builtInHabitMoments()));
    EXPECT_EQ(momentOverlapText(*habitMomentOverlap({morning, moment("x", "Comida", 780, 900, 2)})),
              "«Mañana» y «Comida» coinciden de 13:00 a 14:00.");
}

TEST(MomentRules, SummaryNameFieldAndBarRanges) {
    EXPECT_EQ(momentsSummary(builtInHabitMoments()), "Mañana, Tarde y Noche");
    EXPECT_EQ(momentsSummary({moment("a", "A", 0, 1, 1), moment("b", "B", 1, 2, 2)}), "A y B");
    // The name comes back exactly as typed, with its markup characters neither escaped nor
    // removed.
    EXPECT_EQ(momentsSummary({moment("a", "Sólo & <b>", 0, 1, 1)}), "Sólo & <b>");
    EXPECT_EQ(momentsSummary({}), "Ninguno: los hábitos van a cualquier hora");

    // Renamed elsewhere: the field follows unless it already reads the new name; typed text stays.
    EXPECT_EQ(followMomentName("Tarde", "Siesta", "Tarde"), "Siesta");
    // The arguments are the previous name, the current name and the field's text. With no rename
    // in between, a half-typed word must stay, or the user's typing would be overwritten at each
    // refresh.
    EXPECT_EQ(followMomentName("Tarde", "Tarde", "Tard"), "Tard");
    EXPECT_EQ(followMomentName("Tarde", "Siesta", "Siesta"), "Siesta");

    // A cleared field keeps the name; a submitted one is trimmed.
    const HabitMoment m = moment("a", "Tarde", 840, 1260, 2);
    EXPECT_EQ(rowSaveWrite(m, "   ").name, "Tarde");
    EXPECT_EQ(rowSaveWrite(m, "x", QStringLiteral("  Siesta ")).name, "Siesta");
    // Changing another value carries position 2 along, so saving a row does not move it in the
    // list.
    EXPECT_EQ(rowSaveWrite(m, "x", std::nullopt, std::nullopt, 900).position, 2.0);

    // The bar runs from 0 to 1440, so a moment from 22:00 to 06:00 becomes two ranges, the part
    // before midnight first.
    EXPECT_EQ(dayBarRanges({moment("n", "N", 1320, 360, 1)}),
              (QList<DayBarRange>{{1320, 1440, 0}, {0, 360, 0}}));
    // With equal start and end the same split covers the day: 840 minutes up to midnight and 600
    // after it.
    EXPECT_EQ(dayBarRanges({moment("w", "W", 600, 600, 1)}), (QList<DayBarRange>{{600, 1440, 0}, {0, 600, 0}}));
}

TEST_F(MomentsTest, AddingOverTheDefaultsSplitsTheNightAndOverNoneTakesTheMorning) {
    // The defaults leave no free time, so the longest moment is halved. The night lasts 540
    // minutes from 21:00; half is 270, which puts the cut at 01:30. The shortened night is sent
    // first, then the new moment, whose position 3.5 places it right after the night.
    const QList<PendingOp> sent = apply(addMomentWrites(ctl->habitMoments()));
    ASSERT_EQ(sent.size(), 2);
    EXPECT_EQ(sent[0].id, kNight);
    EXPECT_EQ(sent[0].fields.value("end_time").toString(), "01:30");
    EXPECT_EQ(sent[1].fields.value("name").toString(), "Nuevo momento");
    EXPECT_EQ(sent[1].fields.value("start_time").toString(), "01:30");
    EXPECT_EQ(sent[1].fields.value("end_time").toString(), "06:00");
    EXPECT_EQ(sent[1].fields.value("position").toDouble(), 3.5);
    EXPECT_EQ(names(), (QStringList{"Mañana", "Tarde", "Noche", "Nuevo momento"}));

    // With no moments at all, the new one takes the built-in morning's hours, 06:00 to 14:00, so
    // the three-hour limit does not apply here.
    only({});
    const QList<PendingOp> first = apply(addMomentWrites(ctl->habitMoments()));
    ASSERT_EQ(first.size(), 1);
    EXPECT_EQ(first[0].fields.value("start_time").toString(), "06:00");
    EXPECT_EQ(first[0].fields.value("end_time").toString(), "14:00");
    EXPECT_EQ(first[0].fields.value("position").toDouble(), 1.0);
}

TEST_F(MomentsTest, RestoreDeletesOthersAndBringsTheDefaultsBackAsShipped) {
    apply(addMomentWrites(ctl->habitMoments()));
    // Together with the added moment this gives the restore three jobs: delete a stranger, rewrite
    // a changed default and recreate a deleted one.
    apply({MomentWrite{false, kAfternoon, "Siesta", "🌤️", 840, 1000, 2}, MomentWrite::removeOf(kMorning)});
    EXPECT_EQ(names(), (QStringList{"Siesta", "Noche", "Nuevo momento"}));
    apply(restoreMomentWrites(ctl->habitMoments()));
    EXPECT_TRUE(_isDefault(ctl->habitMoments()));
    // _isDefault ignores icons, so the icon needs its own check.
    EXPECT_EQ(ctl->habitMoments().at(1).icon, "sun");
}

TEST_F(MomentsTest, TheEditorAddsUpToEightThenTheAddRowStopsReacting) {
    open();
    // Three defaults and five additions make eight. The button is looked up again for each click,
    // so the loop does not rely on the widget surviving an update.
    for (int i = 0; i < 5; ++i) click(key(keys::momentNew()));
    EXPECT_EQ(ctl->habitMoments().size(), 8);
    auto* add = findByKey<QAbstractButton>(window.get(), keys::momentNew());
    EXPECT_EQ(add->accessibleName(), "Como mucho 8 momentos");
    EXPECT_FALSE(add->isEnabled());
    click(add);
    EXPECT_EQ(ctl->habitMoments().size(), 8);
    // Rows are keyed by id and each moment has one.
    for (const HabitMoment& m : ctl->habitMoments()) EXPECT_TRUE(shows(keys::momentRow(m.id))) << m.name.toStdString();
    EXPECT_TRUE(shows(keys::momentsRestore()));
}

TEST_F(MomentsTest, DeletingShowsTheUndoBoxAndUndoBringsTheMomentBackWhole) {
    // The start of 330 and the icon differ from the defaults, so the checks after the undo can
    // tell the user's own moment from the shipped one, which starts at 360.
    apply({MomentWrite{false, kMorning, "Mañana", "☕", 330, 840, 1}});
    open();
    EXPECT_TRUE(shows(keys::momentsRestore()));  // new times
    click(key(keys::momentDelete(kMorning)));
    EXPECT_EQ(names(), (QStringList{"Tarde", "Noche"}));
    // The row must be gone from the window, not merely hidden, so this tests the widget itself and
    // not its visibility.
    EXPECT_FALSE(key(keys::momentRow(kMorning)));
    ASSERT_TRUE(shows(keys::momentsUndo()));
    bool text = false;
    for (QLabel* l : window->findChildren<QLabel*>()) text = text || (l->isVisible() && l->text() == "Momento «Mañana» eliminado");
    EXPECT_TRUE(text);
    click(key(keys::momentsUndo()));
    ASSERT_TRUE(find("Mañana"));
    EXPECT_EQ(find("Mañana")->icon, "☕");
    EXPECT_EQ(find("Mañana")->start, 330);
    // Being first again shows that the old position came back too, not just the name and times.
    EXPECT_EQ(names().first(), "Mañana");
    EXPECT_FALSE(shows(keys::momentsUndo()));
}

TEST_F(MomentsTest, TheOverlapBoxFixesOnePairPerTap) {
    // The pair shares 780 to 840, and Comida ends later than the morning, so the fix moves its
    // start to 840. No other pair overlaps, so the box then disappears.
    only({moment(kMorning, "Mañana", 360, 840, 1, "sunrise"), moment("x", "Comida", 780, 900, 2)});
    open();
    ASSERT_TRUE(shows(keys::momentsOverlap()));
    click(key(keys::momentsFixOverlap()));
    EXPECT_EQ(find("Comida")->start, 840);
    EXPECT_FALSE(shows(keys::momentsOverlap()));
}

TEST_F(MomentsTest, RestoringAsksFirstAndRenamingTardeIsWhatShowsTheButton) {
    open();
    EXPECT_FALSE(shows(keys::momentsRestore()));
    apply({MomentWrite{false, kAfternoon, "Tarde", "🌤️", 840, 1260, 2}});
    EXPECT_FALSE(shows(keys::momentsRestore()));  // an icon alone
    // This pointer is used again after the restore, so the row must update its field in place and
    // not build a new one.
    auto* name = findByKey<QLineEdit>(window.get(), keys::momentName(kAfternoon));
    name->selectAll();
    QTest::keyClicks(name, "Siesta <b>");
    QTest::keyClick(name, Qt::Key_Return);
    flushEvents();
    EXPECT_EQ(find("Siesta <b>").has_value(), true);
    ASSERT_TRUE(shows(keys::momentsRestore()));
    click(key(keys::momentsRestore()));
    KitButton* yes = visibleButton("Restaurar");
    ASSERT_TRUE(yes);
    EXPECT_EQ(yes->variant(), ButtonVariant::destructive);
    EXPECT_TRUE(visibleButton("Cancelar"));
    // Checked between the two clicks: opening the question must not have changed the moments.
    EXPECT_FALSE(_isDefault(ctl->habitMoments()));
    click(yes);
    EXPECT_TRUE(_isDefault(ctl->habitMoments()));
    // The field follows the rename the restore made.
    EXPECT_EQ(name->text(), "Tarde");
}

TEST_F(MomentsTest, APastMidnightMomentShowsPlusOneDayAndTwoBlocks) {
    only({moment("n", "Guardia", 1320, 360, 1, "moon"), moment("d", "Día", 600, 780, 2)});
    open();
    EXPECT_TRUE(shows(keys::momentNextDay(u"n")));
    EXPECT_FALSE(shows(keys::momentNextDay(u"d")));
    // The bar gets three blocks, two for Guardia and one for Día. Guardia's first block reaches
    // the right edge and its second starts at the left one; ending at 360 of 1440, that is a
    // quarter of the width, less a pixel of margin.
    auto* bar = findByKey<_DayBar>(window.get(), keys::momentsDayBar());
    ASSERT_TRUE(bar);
    const QList<_DayBar::Block> blocks = bar->blocks();
    ASSERT_EQ(blocks.size(), 3);
    const double w = bar->width();
    EXPECT_NEAR(blocks[0].rect.right(), w - 1, 1.0);
    EXPECT_NEAR(blocks[1].rect.left(), 1, 0.5);
    EXPECT_NEAR(blocks[1].rect.right(), w * 360 / 1440 - 1, 1.0);
    // Only "Bajar" on the first row, "Subir" on the last: both rows have the menu.
    EXPECT_TRUE(shows(keys::momentReorder(u"n")));
    // The editor is still open and must follow the change: a lone row has no move to offer, so its
    // menu button goes.
    only({moment("n", "Guardia", 1320, 360, 1, "moon")});
    EXPECT_FALSE(shows(keys::momentReorder(u"n")));
}

TEST_F(MomentsTest, TheDialogIsBoundedWideAndASheetNarrow) {
    // The window holds an empty widget, so an editor found afterwards can only come from the
    // dialog.
    window = openNavigatorWindow(ctl, {1200, 900}, [] { return new QWidget; }).window;
    showHabitMomentsDialog(window.get());
    flushEvents();
    auto* editor = findVisibleByKey<_MomentsContent>(keys::momentsEditor());
    ASSERT_TRUE(editor);
    EXPECT_LE(editor->width(), 560);
    EXPECT_LE(editor->height(), 680);
    click(findVisibleByKey(keys::momentsDone()));
    EXPECT_FALSE(findVisibleByKey(keys::momentsEditor()));

    // The new window is built before the assignment destroys the old one, so the first dialog has
    // to be closed by then or the lookups by key could find its editor.
    window = openNavigatorWindow(ctl, {400, 700}, [] { return new QWidget; }).window;
    showHabitMomentsDialog(window.get());
    flushEvents();
    editor = findVisibleByKey<_MomentsContent>(keys::momentsEditor());
    ASSERT_TRUE(editor);
    // The sheet may take 88 percent of the window's height: 616 of 700 pixels.
    EXPECT_LE(editor->height(), 700 * 88 / 100);
    click(findVisibleByKey(keys::momentsClose()));
    EXPECT_FALSE(findVisibleByKey(keys::momentsEditor()));
}

TEST_F(MomentsTest, TheReorderMenuOffersWhatTheRowCanDoAndSwapsPlaces) {
    open();
    click(key(keys::momentReorder(kMorning)));
    EXPECT_EQ(openMenuValues(), QStringList{"down"});
    EXPECT_EQ(openMenuTexts(), QStringList{"Bajar"});
    ASSERT_TRUE(pickMenuValue("down"));
    flushEvents();
    EXPECT_EQ(names(), (QStringList{"Tarde", "Mañana", "Noche"}));
    // The row keeps its field across the reorder.
    auto* field = findByKey<QLineEdit>(window.get(), keys::momentName(kMorning));
    // Setting the text from code and flushing checks that no late refresh after the reorder puts
    // the stored name back.
    field->setText("Mañanita");
    flushEvents();
    EXPECT_EQ(field->text(), "Mañanita");
    click(key(keys::momentReorder(kNight)));
    EXPECT_EQ(openMenuValues(), QStringList{"up"});
    dismissMenus();
    // Leaving the field saves what differs.
    field->setFocus();
    key(keys::momentReorder(kNight))->setFocus();
    flushEvents();
    EXPECT_TRUE(find("Mañanita"));
}

TEST_F(MomentsTest, ThePageOpensAsADialogWithItsCloseButtonAndTheSlotOpensTheEditor) {
    window = openNavigatorWindow(ctl, {1200, 900}, [] { return new QWidget; }).window;
    openPage(window.get(), [](QWidget* context) { return new HabitMomentsPage(context); });
    flushEvents();
    ASSERT_TRUE(findVisibleByKey(keys::momentsEditor()));
    EXPECT_FALSE(findVisibleByKey(keys::momentsDone()));  // the page has no footer
    ASSERT_TRUE(findVisibleByKey(keys::momentsClose()));
    click(findVisibleByKey(keys::momentsClose()));
    EXPECT_FALSE(findVisibleByKey(keys::momentsEditor()));

    HabitsPageSlots table;
    fillHabitMomentsSlots(table);
    // The slot is a callable that may be empty, so it is checked before the call. The Done button
    // then proves that the dialog opened, since the page has none.
    ASSERT_TRUE(table.showHabitMomentsDialog);
    table.showHabitMomentsDialog(window.get());
    flushEvents();
    EXPECT_TRUE(findVisibleByKey(keys::momentsDone()));
}
