// The application window over a damaged database: a page the home screen reads at start cannot be
// read, and the window shows the error state instead of ending the application.
#include "app/view/verdanel_app.h"
#include "data/local_store.h"
#include "platform/secret_store.h"
#include "services/session_store.h"
#include "support/await_task.h"
#include "support/temp_dir.h"
#include "support/wait.h"
#include "ui/kit/keys.h"
#include "ui/kit/theme.h"

#include <QFile>
#include <gtest/gtest.h>
#include <memory>

using namespace verdanel;
using namespace verdanel::test;

TEST(StorageView, ADamagedPageMetWhileTheHomeScreenBuildsShowsItsErrorState) {
    TolvaMotion::setOverride(true);
    ThemeManager theme;
    theme.install();
    TempDir dir;
    const QString path = dir.path(QStringLiteral("verdanel.db"));
    const QString user = QStringLiteral("0193f0c0-0000-7000-8000-0000000000a1");
    qint64 root = 0;
    {
        auto seed = LocalStore::open(path);
        auto& db = seed->database();
        db.exec(QStringLiteral("INSERT INTO lists (id, name, owner_id, is_inbox) VALUES ('l1', 'Bandeja', ?, 1)"), user);
        db.exec(QStringLiteral("INSERT INTO members (list_id, user_id, role) VALUES ('l1', ?, 'owner')"), user);
        root = db.scalar(QStringLiteral("SELECT rootpage FROM sqlite_master WHERE name = 'lists'"))->toInteger();
        seed->dispose();
    }
    {
        // The page of the lists, which the sidebar reads first, broken on disk after a clean close.
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        file.seek((root - 1) * 4096);
        file.write(QByteArray(4096, char(0xA5)));
    }

    auto store = LocalStore::open(path);
    MemorySecretStore secrets;
    SessionStore sessions(secrets);
    CurrentUser ana;
    ana.id = user;
    ana.displayName = QStringLiteral("Ana");
    ASSERT_FALSE(awaitTask(sessions.save(SavedSession{QStringLiteral("http://127.0.0.1:9"), QStringLiteral("t"), ana})).error);
    ControllerServices services;
    services.store = store.get();
    services.sessions = &sessions;
    auto controller = std::make_unique<AppController>(services);
    auto view = std::make_unique<VerdanelApp>(controller.get(), &theme);
    view->show();

    EXPECT_FALSE(awaitTask(controller->start()).error);
    EXPECT_TRUE(waitUntil([&] {
        QWidget* page = view->root()->currentPage();
        return page && page->objectName() == keys::rootHome() && page->findChild<QWidget*>(keys::readFailure());
    }));
    EXPECT_TRUE(LocalStore::needsCheck(path));

    view.reset();
    controller->dispose();
    controller.reset();
    flushEvents();
    store->dispose();
}
