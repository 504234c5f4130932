// The history tab in the progress page with a signed-in controller in a shown window: the
// search, the folding by keyboard, a task's menu, the copy, and a new period from the page.
#include "state/task_ops_fixture.h"

#include "data/local_store.h"
#include "support/ui_driver.h"
#include "ui/kit/dialogs.h"
#include "ui/kit/glyphs.h"
#include "ui/kit/keys.h"
#include "ui/kit/snackbar_host.h"
#include "ui/navigator_window.h"
#include "ui/progress/achievement_badge.h"
#include "ui/progress/history_rows.h"
#include "ui/progress/history_view.h"
#include "ui/progress/progress_page.h"
#include "ui/progress/progress_page_slots.h"

#include <QApplication>
#include <QClipboard>
#include <QLineEdit>

using namespace verdanel;
using namespace verdanel::test;
using namespace Qt::Literals::StringLiterals;

namespace {

// Tests seed the store with done(), then call open(), which builds the page on the fixture's
// controller and moves it to the timeline tab. Until open() has run, window and page are null, so
// key() and view() have nothing to look in. Both look things up afresh on each call, which lets a
// test see whether a row is still there after a refresh.
class HistoryViewTest : public TaskOpsTest {
protected:
    void SetUp() override {
        TaskOpsTest::SetUp();
        // The expected texts hang on this day: its week runs from Monday 9 to Sunday 15 March, and
        // 10 March reads as "Ayer".
        clock.setLocal(QDate(2026, 3, 11), QTime(10, 0));  // a Wednesday
        fillHistorySlot(progressPageSlots());
    }
    void TearDown() override {
        window.reset();
        flushEvents();
    }

    void open(QSize size = {1200, 800}) {
        NavigatorWindow shown = openNavigatorWindow(ctl, size, [&] {
            // Task taps are recorded in opened; requests to go to another view are dropped, since
            // no test here looks at them.
            page = new ProgressPage([this](const QString& id) { opened.append(id); }, [](const ViewRef&) {});
            return page;
        });
        // The fixture takes ownership here; left in the local, the window would be destroyed when
        // open() returns.
        window = std::move(shown.window);
        flushEvents();
        page->setTab(ProgressTab::timeline);
        flushEvents();
    }
    QWidget* key(const QString& k) { return findByKey(window.get(), k); }
    // Null when the page shows a tab of another type, so a test asserts it before going on.
    HistoryView* view() { return qobject_cast<HistoryView*>(page->tabWidget()); }
    // The time is given as local time and stored through isoUtc(), so 09:00 here is the 09:00 a
    // tooltip shows.
    void done(const QString& id, const QString& title, const QDateTime& at) {
        seedTask(id, inbox, {{"title", title}, {"completed_at", isoUtc(at)}});
    }

    std::unique_ptr<QWidget> window;
    ProgressPage* page = nullptr;
    QStringList opened;
};

}  // namespace

TEST_F(HistoryViewTest, SearchOpensFiltersAndCloses) {
    done(u"a"_s, u"Pan & <b>leche</b>"_s, QDateTime(QDate(2026, 3, 10), QTime(9, 0)));
    done(u"b"_s, u"Llamar al fontanero"_s, QDateTime(QDate(2026, 3, 11), QTime(8, 0)));
    open();
    ASSERT_TRUE(view());
    EXPECT_TRUE(key(keys::historySummary())->isVisible());
    EXPECT_TRUE(key(keys::historyTask(u"a")));
    EXPECT_EQ(toolTipDelay(key(keys::historyTask(u"a"))), 240);  // "Hecha a las …" after 240 ms
    // The field exists from the start and is only hidden, unlike filtered rows, which key() no
    // longer finds.
    EXPECT_FALSE(key(keys::historySearch())->isVisible());

    click(key(keys::historySearchOpen()));
    auto* field = findByKey<QLineEdit>(window.get(), keys::historySearch());
    ASSERT_TRUE(field && field->isVisible());
    EXPECT_TRUE(field->hasFocus());
    EXPECT_EQ(field->parentWidget()->width(), 260);
    // Capitals against "leche" in the title: the match ignores case.
    typeText(field, u"LECHE"_s);
    EXPECT_FALSE(key(keys::historySummary())->isVisible());
    EXPECT_TRUE(key(keys::historyTask(u"a")));
    EXPECT_FALSE(key(keys::historyTask(u"b")));

    // Typing adds to what the field holds, so the query becomes "LECHEzzz", which neither title
    // contains, and the empty block quotes it whole.
    typeText(field, u"zzz"_s);
    auto* empty = findByKey<HistoryEmptyBlock>(window.get(), keys::historyEmpty());
    ASSERT_TRUE(empty);
    EXPECT_EQ(empty->title(), u"Nada hecho que diga «LECHEzzz»"_s);

    // Closing also drops the query: the row of "b", which did not match, is back along with the
    // summary.
    click(key(keys::historySearchClose()));
    EXPECT_FALSE(key(keys::historySearch())->isVisible());
    EXPECT_TRUE(key(keys::historySearchOpen())->isVisible());
    EXPECT_TRUE(key(keys::historySummary())->isVisible());
    EXPECT_TRUE(key(keys::historyTask(u"b")));
    EXPECT_FALSE(key(keys::historyEmpty()));
}

TEST_F(HistoryViewTest, NarrowSearchStandsUnderTheSwitch) {
    open({600, 800});
    click(key(keys::historySearchOpen()));
    QWidget* field = key(keys::historySearch());
    QWidget* kinds = key(keys::historyKind());
    ASSERT_TRUE(field && kinds);
    // Both tops are mapped to the window so that they compare whatever their parents are. With the
    // switch at y 100 and 32 high, its last row is 131, so a field starting at 132 passes:
    // touching is allowed, overlapping is not.
    EXPECT_GT(field->mapTo(window.get(), QPoint()).y(), kinds->mapTo(window.get(), QPoint()).y() + kinds->height() - 1);
}

TEST_F(HistoryViewTest, MonthGroupsFoldByKeyboardAndResetWithThePeriod) {
    done(u"a"_s, u"Esta semana"_s, QDateTime(QDate(2026, 3, 10), QTime(9, 0)));
    // Tuesday 3 March lies in the week before, so the month view has two groups, one to fold and
    // one that must stay open.
    done(u"b"_s, u"Otra semana"_s, QDateTime(QDate(2026, 3, 3), QTime(9, 0)));
    open();
    click(key(keys::periodMonth()));
    flushEvents();
    ASSERT_EQ(page->period().kind(), PeriodKind::month);
    // A group's key is the Monday of its week, here 2 March for the task done on the 3rd.
    auto* header = findByKey<HistoryGroupHeaderButton>(window.get(), keys::historyGroup(QDate(2026, 3, 2)));
    ASSERT_TRUE(header);
    EXPECT_TRUE(key(keys::historyTask(u"b")));
    header->setFocus();
    QTest::keyClick(header, Qt::Key_Space);
    flushEvents();
    EXPECT_TRUE(header->folded());
    EXPECT_FALSE(key(keys::historyTask(u"b")));
    EXPECT_TRUE(key(keys::historyTask(u"a")));
    // The same header pointer is used after folding, so the header has to outlive the refresh that
    // removes its rows. Space folded the group and Return unfolds it.
    QTest::keyClick(header, Qt::Key_Return);
    flushEvents();
    EXPECT_TRUE(key(keys::historyTask(u"b")));

    // Folded again, "Tareas" chosen, then another period and back: the default folding, the
    // kind kept, the same view.
    QTest::keyClick(header, Qt::Key_Space);
    flushEvents();
    click(key(keys::historyKindItem(u"tasks")));
    // Kept to compare by address: moving between periods must refresh this view, not build
    // another.
    HistoryView* before = view();
    click(key(keys::periodPrevious()));
    // February and back to March. The group was left folded, so finding the row of "b" shows that
    // the folding was reset.
    click(key(keys::periodNext()));
    EXPECT_EQ(view(), before);
    EXPECT_TRUE(key(keys::historyTask(u"b")));
    EXPECT_EQ(findByKey<DioramaSwitch>(window.get(), keys::historyKind())->value().toInt(), int(HistoryKind::tasks));
}

TEST_F(HistoryViewTest, TaskRowsOpenAndShowTheirMenuWithoutSubtasks) {
    done(u"a"_s, u"Pan & <b>leche</b>"_s, QDateTime(QDate(2026, 3, 10), QTime(9, 0)));
    open();
    QWidget* row = key(keys::historyTask(u"a"));
    ASSERT_TRUE(row);
    EXPECT_EQ(row->toolTip(), plainToolTip(u"Hecha a las 09:00"_s));
    click(row);
    EXPECT_EQ(opened, QStringList{u"a"_s});
    // Only the press is sent, with no release: that alone has to bring up the menu.
    QTest::mousePress(row, Qt::RightButton, {}, row->rect().center());
    flushEvents();
    const QStringList entries = openMenuTexts();
    EXPECT_TRUE(entries.contains(u"Abrir"_s)) << entries.join(u", "_s).toStdString();
    EXPECT_FALSE(entries.contains(u"Añadir subtarea"_s));
    dismissMenus();
}

TEST_F(HistoryViewTest, AnUnlockedAchievementShowsItsBadge) {
    // Written straight to the database before open(), with a date inside the current week so that
    // the first period shown includes it.
    store->database().exec(u"INSERT INTO achievements (id, code, unlocked_at) VALUES ('l1', 'habito_primero', ?)"_s,
                           isoUtc(QDateTime(QDate(2026, 3, 10), QTime(9, 0))));
    open();
    QWidget* row = key(keys::historyAchievement(u"habito_primero"));
    ASSERT_TRUE(row);
    auto* badge = row->findChild<AchievementBadge*>();
    ASSERT_TRUE(badge);
    EXPECT_EQ(badge->def().code, u"habito_primero"_s);
    EXPECT_TRUE(badge->isUnlocked());
    EXPECT_EQ(badge->width(), 40);
}

TEST_F(HistoryViewTest, CopyFillsTheClipboardAndConfirms) {
    done(u"a"_s, u"Pan & <b>leche</b>"_s, QDateTime(QDate(2026, 3, 10), QTime(9, 0)));
    open();
    // Emptied first, because the clipboard is shared by the whole process and could hold text from
    // elsewhere.
    QApplication::clipboard()->clear();
    EXPECT_TRUE(key(keys::historyCopy())->toolTip().contains(u"Copiar la semana como texto"_s));
    click(key(keys::historyCopy()));
    flushEvents();
    // Read from the controller so that the expected text follows the inbox's own name and emoji.
    const QString label = ctl->listById(inbox)->labelWithEmoji();
    // The copy is plain text, so the title's "&" and tags must come out exactly as typed, neither
    // escaped nor stripped.
    EXPECT_EQ(QApplication::clipboard()->text(), u"Esta semana (9 mar – 15 mar 2026)\n1 tareas · 0 hábitos cumplidos\n\n"
                                                 u"Ayer · Martes 10 de marzo\n- [x] Pan & <b>leche</b> ("_s +
                                                     label + u")"_s);
    EXPECT_EQ(snackbarText(keys::snackbar()), u"Copiado como texto"_s);
}
