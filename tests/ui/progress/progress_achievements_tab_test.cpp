// The "Logros" tab in the progress page of a signed-in controller: the header, the cards' taps, the
// filter across refreshes and tab changes, the reward groups and the layout by window width.
#include "state/task_ops_fixture.h"

#include "support/ui_driver.h"
#include "ui/kit/dialogs.h"
#include "ui/kit/elided_line.h"
#include "ui/harness.h"
#include "ui/kit/glyphs.h"
#include "ui/kit/keys.h"
#include "ui/kit/pixel_art.h"
#include "ui/kit/theme.h"
#include "ui/navigator_window.h"
#include "ui/progress/progress_achievements_tab.h"
#include "ui/progress/progress_page.h"

#include <QLabel>

using namespace verdanel;
using namespace verdanel::test;
using namespace Qt::Literals::StringLiterals;

namespace {

// Works on an account where nothing is achieved unless completeTen() is called, before or after
// open(). The page's view requests are gathered in opened and its task taps are dropped. item()
// finds one segment of a switch by its exact label, giving null if the switch or the label is
// absent, and key() finds widgets whether visible or hidden, which is why many checks use
// findVisibleByKey() instead.
class AchievementsTabTest : public TaskOpsTest {
protected:
    void SetUp() override {
        TaskOpsTest::SetUp();
        clock.setLocal(QDate(2026, 3, 11), QTime(10, 0));
        // The slots are shared by all tests in the process, so they are saved here and put back in
        // TearDown(). The achievements slot is emptied before it is filled, so nothing from an
        // earlier test stays in it.
        saved = progressPageSlots();
        progressPageSlots().achievementsTab = nullptr;
        fillAchievementsSlot(progressPageSlots());
    }
    void TearDown() override {
        // The window goes before the slots are put back, so the page never lives with slots other
        // than those it was opened with.
        window.reset();
        flushEvents();
        progressPageSlots() = saved;
    }

    ProgressAchievementsTab* open(QSize size) {
        NavigatorWindow shown = openNavigatorWindow(ctl, size, [&] {
            page = new ProgressPage([](const QString&) {}, [this](const ViewRef& v) { this->opened.append(v); });
            return page;
        });
        window = std::move(shown.window);
        flushEvents();
        page->setTab(ProgressTab::logros);
        flushEvents();
        // Null if the slot produced some other widget; tests that use the result assert it first.
        return tab();
    }
    ProgressAchievementsTab* tab() { return qobject_cast<ProgressAchievementsTab*>(page->tabWidget()); }
    QWidget* key(const QString& k) { return findByKey(window.get(), k); }
    DioramaSwitchItem* item(const QString& switchKey, const QString& label) {
        auto* sw = findByKey<DioramaSwitch>(window.get(), switchKey);
        if (!sw) return nullptr;
        for (DioramaSwitchItem* i : sw->itemWidgets())
            if (i->item().label == label) return i;
        return nullptr;
    }
    // Ten tasks completed by Ana: "En marcha" is reached before the server's row arrives.
    void completeTen() {
        // Ids and minutes both follow i, giving ten distinct tasks done from 09:00 to 09:09 on the
        // day before the fixed one.
        for (int i = 0; i < 10; ++i)
            seedTask(u"hecha-%1"_s.arg(i), inbox,
                     {{"title", u"Regar #huerto & <b>%1</b>"_s.arg(i)},
                      {"completed_at", QDateTime(QDate(2026, 3, 10), QTime(9, i)).toUTC().toString(Qt::ISODateWithMs)}});
        // When the tab is already open, this lets it take in the new tasks before the test reads
        // it.
        flushEvents();
    }

    ProgressPageSlots saved;
    std::unique_ptr<QWidget> window;
    ProgressPage* page = nullptr;
    QList<ViewRef> opened;
};

}  // namespace

TEST_F(AchievementsTabTest, HeaderAndCardsOfAnEmptyAccount) {
    ProgressAchievementsTab* t = open({1200, 780});
    ASSERT_TRUE(t);
    EXPECT_EQ(t->objectName(), u"progreso-logros"_s);
    EXPECT_EQ(static_cast<QLabel*>(key(keys::achievementsCount()))->text(), u"0 / 27"_s);
    EXPECT_EQ(findByKey<ChipText>(window.get(), keys::achievementsTitle())->text(), u"RECIÉN LLEGADO"_s);
    // Walks the definitions themselves, so an added achievement is checked here too, while the
    // total of 27 above is written out and has to be changed by hand.
    for (const AchievementDef& def : achievementDefs()) {
        QWidget* card = key(keys::achievementCard(def.code));
        ASSERT_TRUE(card && card->isVisible()) << def.code.toStdString();
        // Strong focus means the card is reached by Tab as well as by click, which the Enter key
        // check in the next test relies on.
        EXPECT_EQ(card->focusPolicy(), Qt::StrongFocus);
        QWidget* reward = key(keys::achievementReward(def.code));
        ASSERT_TRUE(reward && reward->isVisible());
        // The wording for a reward still to be earned; once achieved it changes to "Te dio".
        EXPECT_EQ(reward->toolTip(), plainToolTip(u"Da %1 conchas"_s.arg(def.reward)));
    }
    // Wide: inset 24, two columns side by side.
    QWidget* first = key(keys::achievementCard(u"habito_primero"));
    QWidget* second = key(keys::achievementCard(u"habito_7"));
    EXPECT_EQ(first->mapTo(t, QPoint()).x(), 24);
    EXPECT_EQ(second->mapTo(t, QPoint()).y(), first->mapTo(t, QPoint()).y());
    // The gap between the columns: a first card at x 24 and 560 wide puts the second at 594.
    EXPECT_EQ(second->x() - first->x() - first->width(), 10);
    auto* filter = findByKey<DioramaSwitch>(window.get(), keys::achievementsFilter());
    ASSERT_TRUE(filter);
    EXPECT_FALSE(filter->isExpanded());
}

TEST_F(AchievementsTabTest, CardTapsOpenTheirPlaceAndOrderCardsDoNothing) {
    open({1200, 780});
    click(key(keys::achievementCard(u"tareas_10")));
    // Both cards are tapped before the check, so one empty list covers the two of them.
    click(key(keys::achievementCard(u"orden_1")));
    flushEvents();
    EXPECT_TRUE(opened.isEmpty());
    click(key(keys::achievementCard(u"primera_obra")));
    flushEvents();
    ASSERT_EQ(opened.size(), 1);
    EXPECT_EQ(opened.last(), ViewRef(GardenViewRef{}));
    // Enter acts as a tap.
    QWidget* habit = key(keys::achievementCard(u"habito_7"));
    habit->setFocus();
    QTest::keyClick(habit, Qt::Key_Return);
    flushEvents();
    ASSERT_EQ(opened.size(), 2);
    EXPECT_EQ(opened.last(), ViewRef(HabitsViewRef{}));
}

TEST_F(AchievementsTabTest, FilterSurvivesRefreshesAndStartsAgainWithTheTab) {
    open({1200, 780});
    // Chosen on an account with nothing achieved, so that the cards and their section headings
    // have to disappear together.
    click(item(keys::achievementsFilter(), u"Conseguidos"_s));
    flushEvents();
    ASSERT_EQ(tab()->filter(), AchFilter::unlocked);
    // Nothing achieved: only the header and the filter.
    EXPECT_FALSE(findVisibleByKey(keys::achievementsSection(u"orden")));
    EXPECT_FALSE(findVisibleByKey(keys::achievementCard(u"tareas_10")));

    // A refresh keeps the filter: ten tasks done reach "En marcha" without the server's row.
    completeTen();
    EXPECT_EQ(tab()->filter(), AchFilter::unlocked);
    // Ten tasks reach exactly one achievement, so the count moves from 0 to 1 while the total
    // stays.
    EXPECT_EQ(static_cast<QLabel*>(key(keys::achievementsCount()))->text(), u"1 / 27"_s);
    QWidget* card = findVisibleByKey(keys::achievementCard(u"tareas_10"));
    ASSERT_TRUE(card);
    EXPECT_TRUE(findVisibleByKey(keys::achievementsSection(u"orden")));
    EXPECT_FALSE(findVisibleByKey(keys::achievementsSection(u"habitos")));
    EXPECT_EQ(key(keys::achievementReward(u"tareas_10"))->toolTip(), plainToolTip(u"Te dio 3 conchas"_s));
    QStringList texts;
    // Hidden lines are left out, because a card could hold the text without showing it.
    for (ElidedLine* l : card->findChildren<ElidedLine*>())
        if (l->isVisible()) texts << l->text();
    EXPECT_TRUE(texts.contains(u"Conseguido"_s)) << texts.join(u" | ").toStdString();

    // Leaving the tab and coming back starts at "Todos".
    page->setTab(ProgressTab::resumen);
    flushEvents();
    page->setTab(ProgressTab::logros);
    flushEvents();
    // The tab is looked up again rather than kept in a pointer, as changing tabs may replace it.
    ASSERT_TRUE(tab());
    EXPECT_EQ(tab()->filter(), AchFilter::all);
    // The switch is checked as well as the tab's own filter, since the two could disagree.
    EXPECT_EQ(findByKey<DioramaSwitch>(window.get(), keys::achievementsFilter())->value().toInt(), int(AchFilter::all));
    EXPECT_TRUE(findVisibleByKey(keys::achievementsSection(u"habitos")));
}

TEST_F(AchievementsTabTest, ShellsOffRemovesEveryRewardGroup) {
    open({1200, 780});
    // With nothing achieved, "Pendientes" lists all the cards, so the loop below can ask for each
    // card to be visible while its reward is gone.
    click(item(keys::achievementsFilter(), u"Pendientes"_s));
    // Changed with the tab already open: the reward groups must leave by a refresh, and the filter
    // must survive it.
    ctl->setShellsEnabled(false);
    flushEvents();
    EXPECT_EQ(tab()->filter(), AchFilter::pending);
    for (const AchievementDef& def : achievementDefs()) {
        EXPECT_FALSE(findVisibleByKey(keys::achievementReward(def.code))) << def.code.toStdString();
        EXPECT_TRUE(findVisibleByKey(keys::achievementCard(def.code)));
    }
}

TEST_F(AchievementsTabTest, NarrowWindowStretchesTheFilterAndStacksTheCards) {
    ProgressAchievementsTab* t = open({400, 800});
    auto* filter = findByKey<DioramaSwitch>(window.get(), keys::achievementsFilter());
    ASSERT_TRUE(filter);
    EXPECT_TRUE(filter->isExpanded());
    // An inset of 16 on both sides, matching the x of 16 checked below: a viewport 400 wide gives
    // a filter of 368.
    EXPECT_EQ(filter->width(), t->viewport()->width() - 32);
    QWidget* first = key(keys::achievementCard(u"habito_primero"));
    QWidget* second = key(keys::achievementCard(u"habito_7"));
    EXPECT_EQ(first->mapTo(t, QPoint()).x(), 16);
    EXPECT_EQ(second->x(), first->x());
    // Stacked with the same gap of 10 that separates the columns on a wide window: a first card at
    // y 100 and 70 high puts the second at 180.
    EXPECT_EQ(second->y(), first->y() + first->height() + 10);
}

// The theme switched while the tab shows: the header's tile and bar are made again in the new
// theme's colours and the header is measured with them, so it keeps its height instead of
// cutting the tile and pulling the filter and the cards up.
TEST_F(AchievementsTabTest, HeaderKeepsItsHeightWhenTheThemeChanges) {
    struct Light {
        // The theme outlives the test, so a destructor puts it back to light even when a failed
        // ASSERT returns early.
        ~Light() { testTheme().setBrightness(Brightness::light); }
    } restore;
    completeTen();
    ProgressAchievementsTab* t = open({1200, 780});
    ASSERT_TRUE(t);
    QWidget* header = key(keys::achievementsHeader());
    QWidget* filter = key(keys::achievementsFilter());
    // Measured before the first switch; both the change to dark and the return to light are held
    // to these values.
    const int headerHeight = header->height();
    const int filterY = filter->y();
    for (Brightness b : {Brightness::dark, Brightness::light}) {
        testTheme().setBrightness(b);
        flushEvents();
        EXPECT_EQ(header->height(), headerHeight);
        EXPECT_EQ(filter->y(), filterY);
        // Tiles are looked up in each round because a theme change makes them anew, whereas the
        // header and filter pointers are kept and must stay valid.
        for (auto* tile : header->findChildren<PixelTile*>()) {
            EXPECT_TRUE(tile->isVisible());
            // The whole tile has to fit: in a header 60 high, a tile of 40 placed at y 24 would
            // end at row 63 and fail.
            EXPECT_TRUE(header->rect().contains(QRect(tile->mapTo(header, QPoint()), tile->size())));
        }
    }
}
