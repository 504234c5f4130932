#include <gtest/gtest.h>

#include <QMenu>
#include <QVBoxLayout>

#include "harness.h"
#include "support/wait.h"
#include "ui/kit/app_scope.h"
#include "ui/kit/keys.h"
#include "ui/kit/theme.h"

#include <stdexcept>

using namespace verdanel;

namespace {

class FakeController : public QObject {
    Q_OBJECT
signals:
    void changed();
};

}  // namespace

TEST(AppScope, OfRefreshesOncePerTurnAndReadDoesNot) {
    FakeController controller;
    QWidget root;
    AppScope scope(&controller, &root);
    auto* page = new QWidget(&root);
    auto* child = new QWidget(page);
    auto* handler = new QWidget(page);

    int pageRefreshes = 0, childRefreshes = 0;
    EXPECT_EQ(AppScope::of<FakeController>(page, [&] { ++pageRefreshes; }), &controller);
    EXPECT_EQ(AppScope::of<FakeController>(child, [&] { ++childRefreshes; }), &controller);
    EXPECT_EQ(AppScope::read<FakeController>(handler), &controller);
    EXPECT_EQ(scope.dependantCount(), 2);

    // Three notices in one turn: one refresh each, after the current work.
    emit controller.changed();
    emit controller.changed();
    emit controller.changed();
    EXPECT_EQ(pageRefreshes, 0);
    test::flushEvents();
    EXPECT_EQ(pageRefreshes, 1);
    EXPECT_EQ(childRefreshes, 1);

    // Registering again (a rebuild calls `of` again) replaces, not adds.
    AppScope::of(page, [&] { pageRefreshes += 10; });
    emit controller.changed();
    test::flushEvents();
    EXPECT_EQ(pageRefreshes, 11);
    EXPECT_EQ(childRefreshes, 2);

    // A destroyed dependant is dropped.
    delete child;
    EXPECT_EQ(scope.dependantCount(), 1);
    emit controller.changed();
    test::flushEvents();
    EXPECT_EQ(childRefreshes, 2);
}

TEST(AppScope, RefreshThatDestroysAnotherDependantIsSafe) {
    FakeController controller;
    QWidget root;
    AppScope scope(&controller, &root);
    auto* first = new QWidget(&root);
    auto* second = new QWidget(&root);
    int secondRefreshes = 0;
    AppScope::of(first, [&] { delete second; });
    AppScope::of(second, [&] { ++secondRefreshes; });
    emit controller.changed();
    test::flushEvents();
    EXPECT_EQ(secondRefreshes, 0);
    EXPECT_EQ(scope.dependantCount(), 1);
}

// A refresh whose data cannot be read (a damaged or unreadable file) stays inside the scope: the
// widget shows its error state over what it showed, the others refresh as usual, and the error state
// goes with the next refresh that succeeds.
TEST(AppScope, ARefreshThatFailsShowsTheWidgetsErrorStateUntilOneSucceeds) {
    FakeController controller;
    QWidget root;
    root.resize(400, 300);
    root.show();
    AppScope scope(&controller, &root);
    auto* page = new QWidget(&root);
    page->resize(300, 200);
    page->show();
    auto* other = new QWidget(&root);
    bool failing = true;
    int otherRefreshes = 0;
    AppScope::of(page, [&] {
        if (failing) throw std::runtime_error("database disk image is malformed");
    });
    AppScope::of(other, [&] { ++otherRefreshes; });
    const auto failure = [&] { return page->findChild<QWidget*>(keys::readFailure()); };

    emit controller.changed();
    EXPECT_NO_THROW(test::flushEvents());
    ASSERT_NE(failure(), nullptr);
    EXPECT_EQ(failure()->geometry(), page->rect());
    EXPECT_EQ(otherRefreshes, 1);
    page->resize(320, 240);
    EXPECT_EQ(failure()->geometry(), page->rect());

    emit controller.changed();
    test::flushEvents();
    EXPECT_EQ(page->findChildren<QWidget*>(keys::readFailure()).size(), 1);

    failing = false;
    emit controller.changed();
    test::flushEvents();
    EXPECT_EQ(failure(), nullptr);
    EXPECT_EQ(otherRefreshes, 3);
}

// A widget whose refresh guards itself (a screen's refresh runs from its own events too) is also
// refreshed by the scope's round: the failure the inner guard caught is not undone by the outer
// one, which saw no exception; the error state goes once an inner refresh succeeds.
TEST(AppScope, AFailureCaughtByARefreshInsideAnotherStands) {
    FakeController controller;
    QWidget root;
    root.resize(400, 300);
    root.show();
    AppScope scope(&controller, &root);
    auto* screen = new QWidget(&root);
    screen->show();
    bool failing = true;
    const auto ownRefresh = [&] {
        AppScope::runRefresh(screen, [&] {
            if (failing) throw std::runtime_error("database disk image is malformed");
        });
    };
    AppScope::of(screen, ownRefresh);
    const auto failure = [&] { return screen->findChild<QWidget*>(keys::readFailure()); };

    for (int round = 0; round < 2; ++round) {
        emit controller.changed();
        EXPECT_NO_THROW(test::flushEvents());
        ASSERT_NE(failure(), nullptr) << round;
        EXPECT_TRUE(failure()->isVisible()) << round;
    }
    failing = false;
    emit controller.changed();
    test::flushEvents();
    EXPECT_EQ(failure(), nullptr);
}

TEST(AppScope, PopupsBelowTheRootFindTheScope) {
    FakeController controller;
    QWidget root;
    AppScope scope(&controller, &root);
    QMenu menu(&root);  // a separate window, parented to the root
    EXPECT_EQ(AppScope::find(&menu), &scope);
    EXPECT_EQ(AppScope::read<FakeController>(&menu), &controller);
}

#include "app_scope_test.moc"

// The desktop's scheme can change the theme with no word from the controller: every screen
// refreshes all the same, once.
TEST(AppScope, AChangeOfThemeRefreshesEveryDependantOnce) {
    ThemeManager& tm = test::testTheme();
    FakeController controller;
    QWidget root;
    AppScope scope(&controller, &root);
    auto* page = new QWidget(&root);
    int refreshes = 0;
    AppScope::of(page, [&] { ++refreshes; });
    tm.setBrightness(Brightness::dark);
    emit controller.changed();  // a notice in the same turn folds into the same round
    test::flushEvents();
    EXPECT_EQ(refreshes, 1);
    test::testTheme();
    test::flushEvents();
    EXPECT_EQ(refreshes, 2);
}

// What a screen lays out by its width is decided again when the window's width changes: every
// screen refreshes once then, and not for a change of the height alone.
TEST(AppScope, AChangeOfTheRootsWidthRefreshesEveryDependantOnce) {
    FakeController controller;
    QWidget root;
    root.resize(1200, 780);
    AppScope scope(&controller, &root);
    auto* page = new QWidget(&root);
    int refreshes = 0;
    AppScope::of(page, [&] { ++refreshes; });
    root.show();
    test::flushEvents();
    refreshes = 0;
    root.resize(400, 800);
    root.resize(420, 800);
    test::flushEvents();
    EXPECT_EQ(refreshes, 1);
    root.resize(420, 860);
    test::flushEvents();
    EXPECT_EQ(refreshes, 1);
}

// In a window on screen, a widget under a hidden ancestor (a page under another, a tab not chosen)
// is not refreshed by notices: it is refreshed once when it shows again, parents first. A widget
// hidden itself is refreshed (its refresh may be what shows it), and in a window not shown yet
// every widget refreshes.
TEST(AppScope, AWidgetHiddenAboveRefreshesOnceWhenItShows) {
    FakeController controller;
    QWidget root;
    root.resize(400, 300);
    AppScope scope(&controller, &root);
    auto* page = new QWidget(&root);
    auto* inner = new QWidget(page);
    auto* deeper = new QWidget(inner);
    auto* banner = new QWidget(&root);
    QStringList order;
    int bannerRefreshes = 0;
    AppScope::of(inner, [&] { order << "inner"; });
    AppScope::of(deeper, [&] { order << "deeper"; });
    AppScope::of(banner, [&] {
        ++bannerRefreshes;
        banner->setVisible(bannerRefreshes >= 3);
    });

    // Not on screen yet: everything refreshes.
    page->hide();
    emit controller.changed();
    test::flushEvents();
    EXPECT_EQ(order, QStringList({"inner", "deeper"}));
    EXPECT_EQ(bannerRefreshes, 1);

    root.show();
    order.clear();
    emit controller.changed();
    test::flushEvents();
    emit controller.changed();
    test::flushEvents();
    EXPECT_TRUE(order.isEmpty());
    EXPECT_EQ(scope.staleCount(), 2);
    EXPECT_EQ(bannerRefreshes, 3);
    EXPECT_TRUE(banner->isVisible());

    page->show();
    test::flushEvents();
    EXPECT_EQ(order, QStringList({"inner", "deeper"}));
    EXPECT_EQ(scope.staleCount(), 0);

    // Shown again with nothing changed meanwhile: no refresh.
    page->hide();
    page->show();
    test::flushEvents();
    EXPECT_EQ(order.size(), 2);
    emit controller.changed();
    test::flushEvents();
    EXPECT_EQ(order.size(), 4);

    // A stale widget destroyed before it shows is forgotten.
    page->hide();
    emit controller.changed();
    test::flushEvents();
    delete deeper;
    EXPECT_EQ(scope.staleCount(), 1);
    page->show();
    test::flushEvents();
    EXPECT_EQ(order.last(), "inner");
    EXPECT_EQ(scope.staleCount(), 0);
}
