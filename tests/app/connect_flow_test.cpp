// Signing in through the connect screen, as a user would: address, email, password, home page.
#include "app/view/verdanel_app.h"
#include "data/local_store.h"
#include "support/await_task.h"
#include "support/demo_account.h"
#include "support/temp_dir.h"
#include "support/test_server.h"
#include "support/ui_driver.h"
#include "ui/kit/controls.h"
#include "ui/kit/keys.h"
#include "ui/kit/theme.h"

#include <QLineEdit>
#include <gtest/gtest.h>
#include <memory>

using namespace verdanel;
using namespace verdanel::test;

TEST(ConnectFlow, TypingTheServerEmailAndPasswordReachesTheHomePage) {
    TolvaMotion::setOverride(true);
    ThemeManager theme;
    theme.install();
    TempDir dir;
    TestServer server;
    ASSERT_TRUE(server.listen());
    // The account `make demo` offers: signing in pulls all of it.
    seedDemoAccount(server, QDate::currentDate());
    std::unique_ptr<LocalStore> store = LocalStore::open(dir.path(QStringLiteral("verdanel.db")));
    ControllerServices services;
    services.store = store.get();
    auto controller = std::make_unique<AppController>(services);
    auto view = std::make_unique<VerdanelApp>(controller.get(), &theme);
    view->show();
    ASSERT_FALSE(awaitTask(controller->start()).error);
    ASSERT_TRUE(waitUntil([&] { return findVisibleByKey(keys::connectServerStep()); }));

    auto* address = findVisibleByKey<QWidget>(keys::connectAddress())->findChild<QLineEdit*>();
    typeText(address, server.url());
    click(findVisibleByKey(keys::connectButton()));
    ASSERT_TRUE(waitUntil([&] { return findVisibleByKey(keys::connectLoginStep()); }));

    typeText(findVisibleByKey<QWidget>(keys::loginEmail())->findChild<QLineEdit*>(),
             QStringLiteral("ana@verdanel.test"));
    typeText(findVisibleByKey<PasswordField>(keys::loginPassword())->lineEdit(), TestServer::kPassword);
    click(findVisibleByKey(keys::loginSubmit()));
    ASSERT_TRUE(waitUntil([&] {
        QWidget* page = view->root()->currentPage();
        return page && page->objectName() == keys::rootHome();
    }));
    EXPECT_EQ(controller->phase(), AppPhase::signedIn);
    // Inbox, two lists, the area and the project arrived with the first pull.
    ASSERT_TRUE(waitUntil([&] { return store->lists(controller->user()->id).size() == 5; }));

    view.reset();
    controller->dispose();
    controller.reset();
    flushEvents();
    store->dispose();
}
