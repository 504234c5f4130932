#pragma once

// The whole application in a window over a real store, against the test server holding the
// demo account, signed in through the connect screen as a user does it.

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

namespace verdanel::test {

class AppTest : public ::testing::Test {
protected:
    AppTest() {
        TolvaMotion::setOverride(true);
        theme.install();
        EXPECT_TRUE(server.listen());
        seedDemoAccount(server, QDate::currentDate());
        store = LocalStore::open(dir.path(QStringLiteral("verdanel.db")));
        ControllerServices services;
        services.store = store.get();
        controller = std::make_unique<AppController>(services);
        view = std::make_unique<VerdanelApp>(controller.get(), &theme);
        view->resize(1200, 780);
        view->show();
    }
    ~AppTest() override {
        view.reset();
        controller->dispose();
        controller.reset();
        flushEvents();
        store->dispose();
    }

    // Types the server's address, then Ana's email and password, and waits for the home page.
    void signInAsAna() {
        ASSERT_FALSE(awaitTask(controller->start()).error);
        ASSERT_TRUE(waitUntil([&] { return findVisibleByKey(keys::connectServerStep()); }));
        typeText(findVisibleByKey<QWidget>(keys::connectAddress())->findChild<QLineEdit*>(), server.url());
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
    }

    ThemeManager theme;
    TempDir dir;
    TestServer server;
    std::unique_ptr<LocalStore> store;
    std::unique_ptr<AppController> controller;
    std::unique_ptr<VerdanelApp> view;
};

}  // namespace verdanel::test
