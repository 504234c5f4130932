// The habits list in a shown page: the rows' controls by state and width, the amount field, the
// read-only future day, the rows of habits to quit, the week dots, narrow swipes, long presses,
// the Alt shortcuts on the hovered habit and the parts that refreshes keep.
#include "state/task_ops_fixture.h"

#include "support/ui_driver.h"
#include "ui/habits/habit_day_summary.h"
#include "ui/habits/habits_list_view.h"
#include "ui/habits/habits_page.h"
#include "ui/habits/habits_page_slots.h"
#include "ui/kit/app_scope.h"
#include "ui/kit/keys.h"
#include "ui/kit/marks.h"
#include "ui/kit/navigator.h"
#include "ui/kit/press_hold.h"
#include "ui/navigator_window.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QCursor>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QTextDocumentFragment>
#include <QVBoxLayout>

using namespace verdanel;
using namespace verdanel::test;
using namespace Qt::StringLiterals;

namespace {

class HabitsListViewTest : public TaskOpsTest {
protected:
    void SetUp() override {
        TaskOpsTest::SetUp();
        clock.setLocal(QDate(2025, 7, 15), QTime(10, 0));
        fillHabitsListSlots(habitsPageSlots());
    }
    void TearDown() override {
        for (QWidget* top : QApplication::topLevelWidgets())
            if (auto* menu = qobject_cast<QMenu*>(top)) menu->close();
        window.reset();
        habitsPageSlots() = {};
        flushEvents();
    }

    HabitsPage* open(QSize size) {
        // The pointer waits outside every window: a row shown under the spot where an earlier
        // test left it would start hovered, and a hover to that very spot would be no move.
        QCursor::setPos(QPoint(-1000, -1000));
        flushEvents();
        window = openNavigatorWindow(ctl, size, [&] { return page = new HabitsPage(SectionPageArgs{}); }).window;
        return page;
    }
    Habit add(const QString& name, int target = 1, const QString& kind = QStringLiteral("positive"),
              const QDate& start = QDate(2025, 7, 1)) {
        AppController::NewHabit o;
        o.kind = kind;
        o.target = target;
        o.startedAt = QDateTime(start, QTime(9, 0));
        const QString id = ctl->createHabit(name, o);
        clearOutbox();
        flushEvents();
        for (const Habit& h : ctl->allHabits())
            if (h.id == id) return h;
        return {};
    }
    void logOn(const Habit& h, const QString& key, const QString& status, int value = 0) {
        ctl->setHabitLog(h, key, {status, value, std::nullopt, std::nullopt, std::nullopt});
        clearOutbox();
        flushEvents();
    }
    QWidget* key(const QString& k) { return findByKey(window.get(), k); }
    bool shows(const QString& k) {
        QWidget* w = key(k);
        return w && w->isVisible();
    }
    bool showsText(const QString& text) {
        for (QWidget* w : window->findChildren<QWidget*>())
            if (w->isVisible() && w->accessibleName() == text) return true;
        return false;
    }
    std::optional<HabitLog> today(const Habit& h) { return ctl->habitLogFor(h.id, QStringLiteral("2025-07-15")); }
    std::string statusOf(const Habit& h) {
        const std::optional<HabitLog> log = today(h);
        return log ? log->status.toStdString() : "no log";
    }
    void alt(Qt::Key k) {
        QWidget* target = QApplication::focusWidget() ? QApplication::focusWidget() : page;
        QKeyEvent press(QEvent::KeyPress, k, Qt::AltModifier);
        QApplication::sendEvent(target, &press);
        flushEvents();
    }
    void swipe(const QString& rowKey, int dx) {
        QWidget* row = key(rowKey);
        ASSERT_TRUE(row) << rowKey.toStdString();
        QWidget* body = row->findChildren<QAbstractButton*>().value(0);
        for (QAbstractButton* b : row->findChildren<QAbstractButton*>())
            if (b->objectName().startsWith(u"habit-row-")) body = b;
        ASSERT_TRUE(body);
        const QPoint from = body->rect().center() - QPoint(dx / 2, 0);
        QTest::mousePress(body, Qt::LeftButton, Qt::NoModifier, from);
        for (int step = 1; step <= 4; ++step) QTest::mouseMove(body, from + QPoint(dx * step / 4, 0));
        QTest::mouseRelease(body, Qt::LeftButton, Qt::NoModifier, from + QPoint(dx, 0));
        flushEvents();
    }

    // The texts of the menu a right click on the row opens; none stays open.
    QStringList rightClickMenu(const QString& habitId) {
        QWidget* row = key(keys::habitRow(habitId))->parentWidget();
        QContextMenuEvent menu(QContextMenuEvent::Mouse, QPoint(5, 5), row->mapToGlobal(QPoint(5, 5)));
        QApplication::sendEvent(row, &menu);
        flushEvents();
        const QStringList texts = openMenuTexts();
        dismissMenus();
        return texts;
    }
    // Presses the row's body over its title and holds it; the texts of the menu that opened.
    QStringList longPress(const QString& habitId, int waitMs) {
        QWidget* body = key(keys::habitRow(habitId));
        const QPoint at(body->width() / 2, body->height() / 2);
        QTest::mousePress(body, Qt::LeftButton, Qt::NoModifier, at);
        waitUntil([] { return !openMenuTexts().isEmpty(); }, waitMs);
        const QStringList texts = openMenuTexts();
        QTest::mouseRelease(body, Qt::LeftButton, Qt::NoModifier, at);
        flushEvents();
        dismissMenus();
        return texts;
    }

    // The list's parts (summary, cards, rows, steps) whose height is not the one their width asks
    // for, as "key height of wanted"; empty when the list is laid out.
    std::string notLaidOut() {
        QStringList wrong;
        QWidget* list = key(keys::habitsList());
        if (!list) return "no list";
        for (QWidget* w : list->findChildren<QWidget*>()) {
            const QString k = w->objectName();
            const bool part = k.startsWith(u"habits-tarjeta-") || k == keys::habitsProgress() ||
                              k.startsWith(u"habit-paso-") || qobject_cast<_HabitListRow*>(w);
            if (!part || !w->isVisible()) continue;
            const int wanted = w->hasHeightForWidth() ? w->heightForWidth(w->width()) : w->sizeHint().height();
            if (w->height() != wanted) wrong << u"%1 %2 of %3"_s.arg(k).arg(w->height()).arg(wanted);
        }
        return wrong.join(u", ").toStdString();
    }

    std::unique_ptr<QWidget> window;
    HabitsPage* page = nullptr;
};

}  // namespace

TEST(HabitAmount, ParsesSignedWholeNumbersAndIgnoresTheRest) {
    const QList<std::pair<QString, std::optional<int>>> cases{
        {"+5", 5}, {"-2", -2}, {"", 1}, {"  + ", 1}, {"abc", std::nullopt}, {"0", std::nullopt},
        {"99999999999", std::nullopt}, {"3,5", std::nullopt}};
    for (const auto& [text, want] : cases) EXPECT_EQ(parseHabitAmount(text), want) << text.toStdString();
}

TEST_F(HabitsListViewTest, ARestingWideRowShowsStepsAndDotsAndTheHoveredOneTheFieldAndActions) {
    const Habit water = add(QStringLiteral("Beber agua 💧 & té"), 3);
    logOn(water, "2025-07-13", "done", 3);
    logOn(water, "2025-07-14", "done", 3);
    logOn(water, "2025-07-15", "pending", 2);
    open({1200, 800});
    const QString id = water.id;
    EXPECT_TRUE(shows(keys::habitPlusOne(id)));
    EXPECT_TRUE(shows(keys::habitMinusOne(id)));
    EXPECT_TRUE(shows(keys::habitWeek(id)));
    EXPECT_FALSE(shows(keys::habitAmount(id)));
    EXPECT_FALSE(shows(keys::habitActions(id)));

    hover(key(keys::habitRow(id)));
    EXPECT_EQ(page->state().hoveredHabitId, id);
    EXPECT_TRUE(shows(keys::habitAmount(id)));
    EXPECT_TRUE(shows(keys::habitActions(id)));
    EXPECT_FALSE(shows(keys::habitPlusOne(id)));
    EXPECT_FALSE(shows(keys::habitWeek(id)));

    // An empty field adds one: the target is reached, the check ticks and the row settles.
    click(key(keys::habitAmountOk(id)));
    flushEvents();
    EXPECT_EQ(today(water)->value, 3);
    EXPECT_EQ(today(water)->status, QStringLiteral("done"));
    EXPECT_FALSE(key(keys::habitCheck(id)) && key(keys::habitCheck(id))->isVisible()) << "settled, under the closed fold";
}

TEST_F(HabitsListViewTest, TheAmountFieldAddsSignedAmountsAndKeepsItsTextAcrossRefreshes) {
    const Habit km = add(QStringLiteral("Kilómetros en bici 🚲"), 20);
    const Habit other = add(QStringLiteral("Otro"));
    open({1200, 800});
    hover(key(keys::habitRow(km.id)));
    auto* field = findByKey<QLineEdit>(window.get(), keys::habitAmount(km.id));
    ASSERT_TRUE(field && field->isVisible());
    typeText(field, "+5");
    QTest::keyClick(field, Qt::Key_Return);
    flushEvents();
    EXPECT_EQ(today(km)->value, 5);
    EXPECT_EQ(field->text(), QString());
    typeText(field, "-2");
    QTest::keyClick(field, Qt::Key_Return);
    flushEvents();
    EXPECT_EQ(today(km)->value, 3);
    clearOutbox();
    for (const QString& ignored : {QStringLiteral("abc"), QStringLiteral("0")}) {
        field->clear();
        typeText(field, ignored);
        QTest::keyClick(field, Qt::Key_Return);
        flushEvents();
        EXPECT_TRUE(ops().isEmpty());
        EXPECT_EQ(field->text(), ignored) << "the text stays for correction";
    }
    field->clear();
    typeText(field, "7");
    ctl->toggleHabit(other);  // a refresh from elsewhere
    flushEvents();
    EXPECT_EQ(findByKey<QLineEdit>(window.get(), keys::habitAmount(km.id)), field);
    EXPECT_EQ(field->text(), QStringLiteral("7"));
}

TEST_F(HabitsListViewTest, AFutureDayIsReadOnly) {
    const Habit run = add(QStringLiteral("Correr"), 3);
    const Habit read = add(QStringLiteral("Leer"));
    open({1200, 800});
    page->_selectTimelineDay(QDate(2025, 7, 16));
    flushEvents();
    EXPECT_TRUE(showsText(QStringLiteral("Vista previa · 2 hábitos programados")));
    hover(key(keys::habitRow(run.id)));
    for (const QString& k : {keys::habitPlusOne(run.id), keys::habitAmount(run.id), keys::habitWeek(run.id),
                             keys::habitActions(run.id), keys::habitWeek(read.id)})
        EXPECT_FALSE(shows(k)) << k.toStdString();
    click(key(keys::habitCheck(read.id)));
    QContextMenuEvent menu(QContextMenuEvent::Mouse, QPoint(5, 5), QPoint(5, 5));
    QApplication::sendEvent(key(keys::habitRow(read.id))->parentWidget(), &menu);
    flushEvents();
    EXPECT_TRUE(ops().isEmpty());
    EXPECT_TRUE(openMenuValues().isEmpty());
    click(key(keys::habitsPreviewBack()));
    EXPECT_EQ(page->state().selectedDay, QDate(2025, 7, 15));
}

TEST_F(HabitsListViewTest, AHabitToQuitShowsItsRelapseOfTheDayAndOpensItsMenu) {
    const Habit smoke = add(QStringLiteral("Dejar de fumar 🚭"), 1, QStringLiteral("negative"));
    open({1200, 800});
    EXPECT_TRUE(shows(keys::habitsNegatives()));
    EXPECT_FALSE(showsText(QStringLiteral("Recaída hoy")));
    ctl->recordHabitRelapse(smoke, clock.nowLocal().addSecs(-600), QStringLiteral("Café & estrés"));
    flushEvents();
    EXPECT_TRUE(showsText(QStringLiteral("Recaída hoy")));

    QWidget* row = key(keys::habitRow(smoke.id))->parentWidget();
    QContextMenuEvent menu(QContextMenuEvent::Mouse, QPoint(5, 5), row->mapToGlobal(QPoint(5, 5)));
    QApplication::sendEvent(row, &menu);
    flushEvents();
    EXPECT_EQ(openMenuValues(), (QStringList{"failed", "note", "-", "edit"}));
}

TEST_F(HabitsListViewTest, WeekDotsTellEachDaysState) {
    const Habit walk = add(QStringLiteral("Pasear"), 1, QStringLiteral("positive"), QDate(2025, 7, 12));
    logOn(walk, "2025-07-14", "done");
    logOn(walk, "2025-07-13", "skipped");
    logOn(walk, "2025-07-12", "failed");
    open({1200, 800});
    QStringList tips;
    for (QWidget* dot : key(keys::habitWeek(walk.id))->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        tips.append(QTextDocumentFragment::fromHtml(dot->toolTip()).toPlainText());
    EXPECT_EQ(tips, (QStringList{"X 9 · sin empezar", "J 10 · sin empezar", "V 11 · sin empezar", "S 12 · fallado",
                                 "D 13 · saltado", "L 14 · hecho", "M 15 · pendiente"}));
}

TEST_F(HabitsListViewTest, NarrowRowsSwipeToMarkAndCount) {
    const Habit bed = add(QStringLiteral("Hacer la cama"));
    const Habit glasses = add(QStringLiteral("Vasos de agua"), 8);
    open({480, 800});
    const QDate day(2025, 7, 15);
    swipe(keys::habitSwipe(bed.id, day), 120);
    EXPECT_EQ(today(bed)->status, QStringLiteral("done"));
    ASSERT_TRUE(shows(keys::habitsSettled()));
    click(key(keys::habitsSettled()));
    swipe(keys::habitSwipe(bed.id, day), 120);
    EXPECT_EQ(today(bed)->status, QStringLiteral("pending"));

    swipe(keys::habitSwipe(glasses.id, day), 120);
    EXPECT_EQ(today(glasses)->value, 1);
    swipe(keys::habitSwipe(glasses.id, day), 30);  // too short: nothing
    EXPECT_EQ(today(glasses)->value, 1);
    swipe(keys::habitSwipe(glasses.id, day), -120);
    EXPECT_EQ(today(glasses)->status, QStringLiteral("skipped"));
}

TEST_F(HabitsListViewTest, AltShortcutsMarkTheHoveredHabit) {
    const Habit a = add(QStringLiteral("Agua"));
    const Habit b = add(QStringLiteral("Bici"));
    open({1200, 800});
    hover(key(keys::habitRow(b.id)));
    page->setFocus();
    alt(Qt::Key_D);
    EXPECT_EQ(today(b)->status, QStringLiteral("done"));
    EXPECT_FALSE(today(a));
    hover(key(keys::habitRow(a.id)));
    alt(Qt::Key_S);
    EXPECT_EQ(today(a)->status, QStringLiteral("skipped"));
    alt(Qt::Key_S);
    EXPECT_EQ(today(a)->status, QStringLiteral("pending"));
}

TEST_F(HabitsListViewTest, TheListFitsANarrowWindowAndKeepsItsCardsAtTheirHeight) {
    const Habit book = add(QStringLiteral("Leer antes de dormir: «Cien años de soledad», un capítulo por noche 📚"));
    open({400, 800});
    QWidget* list = key(keys::habitsList());
    ASSERT_TRUE(list);
    // Long titles wrap inside the window: nothing scrolls sideways.
    auto* scroll = qobject_cast<QScrollArea*>(list);
    ASSERT_TRUE(scroll);
    EXPECT_LE(scroll->widget()->width(), scroll->viewport()->width());
    QWidget* row = key(keys::habitRow(book.id));
    ASSERT_TRUE(row);
    EXPECT_LE(row->mapTo(window.get(), QPoint(row->width(), 0)).x(), window->width());
    EXPECT_GE(row->height(), row->heightForWidth(row->width()));
    // A short list leaves the rest of the page empty instead of stretching the summary.
    QWidget* summary = key(keys::habitsProgress());
    ASSERT_TRUE(summary);
    EXPECT_EQ(summary->height(), summary->heightForWidth(summary->width()));
}

TEST_F(HabitsListViewTest, AClickThatArrivesWithThePointerMarksTheHabitUnderIt) {
    // The pointer enters a resting row and presses in the same batch of window events: the row's
    // hovered form must already be shown and laid out when the press looks for the widget under
    // it, or the press lands on the row and opens the detail instead of marking the habit.
    const Habit walk = add(QStringLiteral("Pasear al perro 🐕 #tarde"));
    open({1200, 800});
    QWidget* check = key(keys::habitCheck(walk.id));
    ASSERT_TRUE(check);
    const QPoint at = check->mapTo(window.get(), check->rect().center());
    QWidget* row = key(keys::habitRow(walk.id));
    ASSERT_TRUE(row);
    QEnterEvent enter(row->mapFrom(window.get(), at), at, window->mapToGlobal(at));
    QApplication::sendEvent(row->parentWidget(), &enter);
    QWidget* under = window->childAt(at);
    ASSERT_TRUE(under);
    bool onCheck = false;
    for (QWidget* w = under; w; w = w->parentWidget())
        onCheck = onCheck || w->objectName() == keys::habitCheck(walk.id);
    EXPECT_TRUE(onCheck) << under->metaObject()->className() << " " << under->objectName().toStdString();

    QTest::mouseClick(window->windowHandle(), Qt::LeftButton, {}, at);
    flushEvents();
    ASSERT_TRUE(today(walk));
    EXPECT_EQ(today(walk)->status, QStringLiteral("done"));
    EXPECT_FALSE(page->state().selectedHabitId.has_value()) << "the detail did not open";
}

TEST_F(HabitsListViewTest, ALongPressOpensTheDaysActionsAsARightClickDoes) {
    const Habit water = add(QStringLiteral("Beber agua 💧 & té"));
    const Habit read = add(QStringLiteral("Leer <b>20</b> páginas"));
    const Habit smoke = add(QStringLiteral("Dejar de fumar 🚭"), 1, QStringLiteral("negative"));
    logOn(read, "2025-07-15", "done", 1);
    open({420, 800});
    click(key(keys::habitsSettled()));
    Navigator* nav = Navigator::of(page);
    ASSERT_TRUE(nav);
    // A pending row, a settled one and a row to quit: the same menu as the right click, and the
    // release that ends the press opens nothing.
    for (const Habit& h : {water, read, smoke}) {
        SCOPED_TRACE(h.name.toStdString());
        const QStringList menu = rightClickMenu(h.id);
        ASSERT_FALSE(menu.isEmpty());
        EXPECT_EQ(longPress(h.id, pressHoldMs() + 2000), menu);
        EXPECT_EQ(nav->depth(), 0) << "the detail did not open";
        EXPECT_FALSE(page->state().selectedHabitId.has_value());
    }
    EXPECT_TRUE(ops().isEmpty());

    // A future day has no context actions, held or not (released away from the row: no tap).
    page->_selectTimelineDay(QDate(2025, 7, 16));
    flushEvents();
    for (const Habit& h : {water, smoke}) {
        SCOPED_TRACE(h.name.toStdString());
        QWidget* body = key(keys::habitRow(h.id));
        ASSERT_TRUE(body && body->isVisible());
        QTest::mousePress(body, Qt::LeftButton, Qt::NoModifier, body->rect().center());
        EXPECT_FALSE(waitUntil([] { return !openMenuTexts().isEmpty(); }, pressHoldMs() + 300));
        QTest::mouseRelease(body, Qt::LeftButton, Qt::NoModifier, QPoint(-40, -40));
        flushEvents();
        dismissMenus();
    }
}

TEST_F(HabitsListViewTest, TheHoveredHabitStaysWhenARefreshHidesItsRow) {
    const Habit a = add(QStringLiteral("Agua"));
    const Habit b = add(QStringLiteral("Bici"));
    open({1200, 800});
    page->setFocus();
    hover(key(keys::habitRow(b.id)));
    ASSERT_EQ(page->state().hoveredHabitId, b.id);
    // Done elsewhere: its row goes under the closed fold while the pointer stays still.
    ctl->toggleHabit(b);
    flushEvents();
    ASSERT_FALSE(shows(keys::habitRow(b.id)));
    EXPECT_EQ(page->state().hoveredHabitId, b.id);
    alt(Qt::Key_D);
    EXPECT_EQ(today(b)->status, QStringLiteral("pending")) << "the shortcut still aims at it";
    // The pointer that moves on takes the shortcuts along.
    hover(key(keys::habitRow(a.id)));
    EXPECT_EQ(page->state().hoveredHabitId, a.id);
    alt(Qt::Key_S);
    EXPECT_EQ(today(a)->status, QStringLiteral("skipped"));
}

TEST_F(HabitsListViewTest, RowsToQuitAndThePreviewBannerKeepTheirPartsAcrossRefreshes) {
    const Habit smoke = add(QStringLiteral("Dejar de fumar 🚭"), 1, QStringLiteral("negative"));
    const Habit read = add(QStringLiteral("Leer"));
    open({1200, 800});
    hover(key(keys::habitRow(smoke.id)));
    QPointer<QWidget> actions = key(keys::habitActions(smoke.id));
    ASSERT_TRUE(actions && actions->isVisible());
    ctl->toggleHabit(read);  // a refresh from elsewhere
    flushEvents();
    EXPECT_TRUE(actions) << "the row's parts were made anew";
    EXPECT_EQ(key(keys::habitActions(smoke.id)), actions.data());
    EXPECT_TRUE(actions && actions->isVisible());
    // A relapse changes what the row shows: then it is rebuilt.
    ctl->recordHabitRelapse(smoke, clock.nowLocal().addSecs(-600), QStringLiteral("Café"));
    flushEvents();
    EXPECT_TRUE(showsText(QStringLiteral("Recaída hoy")));

    page->_selectTimelineDay(QDate(2025, 7, 16));
    flushEvents();
    QPointer<QWidget> banner = key(QStringLiteral("habits-vista-previa"));
    ASSERT_TRUE(banner);
    EXPECT_EQ(banner->accessibleName(), QStringLiteral("Vista previa · 1 hábito programado"));
    add(QStringLiteral("Correr"));
    EXPECT_TRUE(banner) << "the banner's text was made anew";
    EXPECT_EQ(key(QStringLiteral("habits-vista-previa")), banner.data());
    EXPECT_TRUE(showsText(QStringLiteral("Vista previa · 2 hábitos programados")));
}

TEST_F(HabitsListViewTest, StepsTickedOneAfterAnotherLeaveTheListLaidOutAndSettleTheHabit) {
    // Every tick refreshes the page and rebuilds the row; once the events it posted are handled the
    // whole list stands at the heights its widths ask for, or a press aimed at a step finds nothing.
    const QStringList steps{u"s1"_s, u"s2"_s, u"s3"_s};
    const auto ticked = [&](const QString& id) {
        const std::optional<HabitLog> log = ctl->habitLogFor(id, u"2025-07-15"_s);
        return log ? log->checkedItems.join(u',').toStdString() : std::string("no log");
    };
    for (const QSize size : {QSize(1200, 800), QSize(400, 800)}) {
        SCOPED_TRACE(size.width());
        AppController::NewHabit o;
        o.checklist = {{steps[0], u"Estirar la espalda 🧘 & los brazos"_s}, {steps[1], u"Ducha <b>fría</b>"_s},
                       {steps[2], u"Desayunar"_s}};
        o.startedAt = QDateTime(QDate(2025, 7, 1), QTime(9, 0));
        const QString id = ctl->createHabit(u"Rutina de mañana #casa"_s, o);
        const Habit other = add(u"Leer"_s);
        open(size);
        click(key(keys::habitSteps(id)));
        ASSERT_EQ(notLaidOut(), "");
        for (int i = 0; i < steps.size(); ++i) {
            SCOPED_TRACE(steps[i].toStdString());
            QWidget* step = key(keys::habitListStep(id, steps[i]));
            ASSERT_TRUE(step && step->isVisible());
            click(step);
            EXPECT_EQ(ticked(id), steps.mid(0, i + 1).join(u',').toStdString());
            EXPECT_EQ(notLaidOut(), "");
        }
        EXPECT_EQ(ctl->habitLogFor(id, u"2025-07-15"_s)->status.toStdString(), "done");
        // Settled: under the closed fold, where its chip counts every step.
        EXPECT_FALSE(shows(keys::habitListStep(id, steps[0])));
        QWidget* fold = key(keys::habitsSettled());
        ASSERT_TRUE(fold);
        click(fold);
        auto* chip = findByKey<QAbstractButton>(key(keys::habitsCard(u"terminados")), keys::habitSteps(id));
        ASSERT_TRUE(chip && chip->isVisible());
        EXPECT_EQ(chip->text().toStdString(), "3/3");
        EXPECT_EQ(notLaidOut(), "");
        // A press where the last step shows, as the pointer gives it, unticks it: pending again.
        QWidget* last = key(keys::habitListStep(id, steps[2]));
        ASSERT_TRUE(last && last->isVisible());
        QTest::mouseClick(window->windowHandle(), Qt::LeftButton, {}, last->mapTo(window.get(), last->rect().center()));
        flushEvents();
        EXPECT_EQ(ticked(id), "s1,s2");
        EXPECT_TRUE(findByKey(key(keys::habitsCard(u"any")), keys::habitListStep(id, steps[2])));
        EXPECT_EQ(notLaidOut(), "");
        window.reset();
        flushEvents();
        ctl->deleteHabit(id);
        ctl->deleteHabit(other.id);
        flushEvents();
    }
}

TEST_F(HabitsListViewTest, TheListIsLaidOutWhenARefreshReturns) {
    // No turn of the event loop between the refresh and what comes next (a paint, a press).
    const Habit water = add(u"Beber agua 💧 & té"_s);
    const Habit bike = add(u"Bici <b>al trabajo</b>"_s);
    AppController::NewHabit o;
    o.checklist = {{u"a"_s, u"Calentar"_s}, {u"b"_s, u"Series"_s}};
    o.startedAt = QDateTime(QDate(2025, 7, 1), QTime(9, 0));
    const QString run = ctl->createHabit(u"Correr"_s, o);
    flushEvents();
    open({1200, 800});
    click(key(keys::habitSteps(run)));
    QWidget* bikeRow = key(keys::habitLine(bike.id));
    ASSERT_TRUE(bikeRow);
    ASSERT_GT(bikeRow->y(), 0);
    // A row leaves the card: the next one takes the card's top.
    ctl->deleteHabit(water.id);
    page->refresh();
    EXPECT_EQ(bikeRow->y(), 0);
    EXPECT_EQ(notLaidOut(), "");
    flushEvents();
    // A step ticked elsewhere: the row is rebuilt with its steps.
    for (const Habit& h : ctl->allHabits())
        if (h.id == run) ctl->toggleHabitChecklistItem(h, u"2025-07-15"_s, u"a"_s);
    page->refresh();
    EXPECT_EQ(notLaidOut(), "");
}

TEST_F(HabitsListViewTest, AHiddenRowIsNoTargetOnceThePointerLeavesTheListOrTheListGoes) {
    const Habit water = add(u"Beber agua 💧 & té"_s);
    const Habit bike = add(u"Bici <b>al trabajo</b>"_s);
    open({1200, 800});
    page->_openDetail(water.id);  // selected beside the list: the target when no row is hovered
    flushEvents();
    page->setFocus();
    // The hovered row goes under the closed fold; the pointer leaves the list for the header.
    hover(key(keys::habitRow(bike.id)));
    ctl->toggleHabit(bike);
    flushEvents();
    ASSERT_FALSE(shows(keys::habitRow(bike.id)));
    ASSERT_EQ(page->state().hoveredHabitId, bike.id);
    hover(key(keys::habitsTitle()));
    EXPECT_FALSE(page->state().hoveredHabitId.has_value());
    alt(Qt::Key_D);
    EXPECT_EQ(statusOf(water), "done") << "the selected habit";
    EXPECT_EQ(statusOf(bike), "done") << "left alone";

    // The list swapped for the grid under a still pointer: no habit of the list stays aimed at.
    logOn(water, "2025-07-15", "pending");
    logOn(bike, "2025-07-15", "pending");
    hover(key(keys::habitRow(bike.id)));
    ctl->toggleHabit(bike);
    flushEvents();
    ASSERT_EQ(page->state().hoveredHabitId, bike.id);
    page->setViewMode(HabitsViewMode::grid);
    flushEvents();
    for (QWidget* w = QApplication::widgetAt(QCursor::pos()); w; w = w->parentWidget())
        ASSERT_FALSE(w->objectName().startsWith(u"grid-row-")) << "the pointer rests on no row of the grid";
    EXPECT_FALSE(page->state().hoveredHabitId.has_value());
    alt(Qt::Key_S);
    EXPECT_EQ(statusOf(water), "skipped") << "the selected habit";
    EXPECT_EQ(statusOf(bike), "done");
}

TEST_F(HabitsListViewTest, TheDaySummaryTakesTheLookOfTheWidthTheWindowCrossesTo) {
    // A day whose summary says the same at both widths (no streak, no habit to quit): only the
    // width tells the wide card from the narrow one. The window crosses 840 as a window manager
    // resizes it, a few pixels at a time, both ways.
    const Habit water = add(u"Beber agua 💧 & té"_s);
    const Habit read = add(u"Leer <b>un capítulo</b>"_s);
    logOn(water, u"2025-07-15"_s, u"done"_s);
    open({1000, 780});
    const auto summary = [&] { return qobject_cast<_DaySummary*>(key(keys::habitsProgress())); };
    ASSERT_TRUE(summary());
    ASSERT_TRUE(summary()->wide());
    const struct {
        QList<int> widths;
        bool wide;
    } steps[] = {{{900, 860, 845, 838, 820, 700}, false}, {{760, 830, 839, 841, 880, 1000}, true}};
    for (const auto& step : steps) {
        for (int width : step.widths) {
            window->resize(width, 780);
            flushEvents();
        }
        _DaySummary* card = summary();
        ASSERT_TRUE(card);
        EXPECT_EQ(card->wide(), step.wide) << window->width();
        EXPECT_EQ(card->ring().stroke, step.wide ? 5 : 4);
        ASSERT_TRUE(card->content());
        EXPECT_EQ(card->content()->pos(), step.wide ? QPoint(16, 16) : QPoint(12, 12));
        EXPECT_EQ(notLaidOut(), "");
    }
}
