// The application window over a damaged database: a page the home screen reads at start, or a page
// pushed later, cannot be read, and the window shows the error state instead of ending the
// application.
#include "app/view/verdanel_app.h"
#include "data/local_store.h"
#include "platform/secret_store.h"
#include "services/session_store.h"
#include "support/await_task.h"
#include "support/temp_dir.h"
#include "support/wait.h"
#include "state/app_controller.h"
#include "ui/kit/guarded_application.h"
#include "ui/kit/keys.h"
#include "ui/kit/navigator.h"
#include "ui/kit/theme.h"
#include "ui/shell/home_screen.h"
#include "ui/shell/palette_dialog.h"

#include <QFile>
#include <QApplication>
#include <QLineEdit>
#include <QTest>
#include <gtest/gtest.h>
#include <memory>

using namespace verdanel;
using namespace verdanel::test;

namespace {

const QString kUser = QStringLiteral("0193f0c0-0000-7000-8000-0000000000a1");
const QString kTaskId = QStringLiteral("0193f0c0-0000-7000-8000-00000000b001");

// A store file holding Ana's inbox with one task, whose root pages of the tables or indexes named
// are then broken on disk after a clean close: the next start does not check it.
void seedAndBreak(const QString& path, const QStringList& broken) {
    QList<qint64> roots;
    {
        auto seed = LocalStore::open(path);
        auto& db = seed->database();
        db.exec(QStringLiteral("INSERT INTO lists (id, name, owner_id, is_inbox) VALUES ('l1', 'Bandeja', ?, 1)"), kUser);
        db.exec(QStringLiteral("INSERT INTO members (list_id, user_id, role) VALUES ('l1', ?, 'owner')"), kUser);
        db.exec(QStringLiteral("INSERT INTO tasks (id, list_id, title, position, created_by, created_at)"
                               " VALUES (?, 'l1', ?, 'a0', ?, '2025-03-10T09:00:00.000Z')"),
                kTaskId, QStringLiteral("Comprar pan & <b>miel</b> 🍞"), kUser);
        for (const QString& name : broken)
            roots.append(db.scalar(QStringLiteral("SELECT rootpage FROM sqlite_master WHERE name = ?"), name)->toInteger());
        seed->dispose();
    }
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    for (qint64 root : roots) {
        file.seek((root - 1) * 4096);
        file.write(QByteArray(4096, char(0xA5)));
    }
}

// Counts the failures that reach the application object's net while it lives: a damaged file's
// failures stop at our own handlers (a page being built, a handler's own reads), so the tests
// expect none.
class NetWatch {
public:
    NetWatch() {
        s_reached = 0;
        GuardedApplication::setWatcher([](QObject*, const std::exception&) { ++s_reached; });
    }
    ~NetWatch() { GuardedApplication::setWatcher({}); }
    NetWatch(const NetWatch&) = delete;
    NetWatch& operator=(const NetWatch&) = delete;
    int reached() const { return s_reached; }

private:
    static inline int s_reached = 0;
};

// The application's window signed in as Ana (a saved session of a server nobody answers) over the
// store file at `path`; the net is watched from before the window is built.
class DamagedWindow {
public:
    DamagedWindow(const QString& path, QSize size) {
        TolvaMotion::setOverride(true);
        theme.install();
        store = LocalStore::open(path);
        CurrentUser ana;
        ana.id = kUser;
        ana.displayName = QStringLiteral("Ana");
        EXPECT_FALSE(
            awaitTask(sessions.save(SavedSession{QStringLiteral("http://127.0.0.1:9"), QStringLiteral("t"), ana})).error);
        ControllerServices services;
        services.store = store.get();
        services.sessions = &sessions;
        controller = std::make_unique<AppController>(services);
        view = std::make_unique<VerdanelApp>(controller.get(), &theme);
        view->resize(size);
        view->show();
        EXPECT_FALSE(awaitTask(controller->start()).error);
    }
    ~DamagedWindow() {
        view.reset();
        controller->dispose();
        controller.reset();
        flushEvents();
        store->dispose();
    }
    // The home page once it is shown.
    QWidget* home() {
        QWidget* page = nullptr;
        waitUntil([&] {
            page = view->root()->currentPage();
            return page && page->objectName() == keys::rootHome();
        });
        return page;
    }

    NetWatch net;
    ThemeManager theme;
    std::unique_ptr<LocalStore> store;
    MemorySecretStore secrets;
    SessionStore sessions{secrets};
    std::unique_ptr<AppController> controller;
    std::unique_ptr<VerdanelApp> view;
};

// Whether a widget of that key shows inside `root` (a dropped one may wait hidden for deletion).
bool shows(QWidget* root, const QString& key) {
    for (QWidget* w : root->findChildren<QWidget*>(key))
        if (w->isVisible()) return true;
    return false;
}

}  // namespace

TEST(StorageView, ADamagedPageMetWhileTheHomeScreenBuildsShowsItsErrorState) {
    TempDir dir;
    const QString path = dir.path(QStringLiteral("verdanel.db"));
    // The page of the lists, which the sidebar reads first.
    seedAndBreak(path, {QStringLiteral("lists")});
    DamagedWindow window(path, QSize(1200, 780));
    QWidget* home = window.home();
    ASSERT_TRUE(home);
    EXPECT_TRUE(waitUntil([&] { return home->findChild<QWidget*>(keys::readFailure()) != nullptr; }));
    EXPECT_TRUE(LocalStore::needsCheck(path));
    // The narrow shell, built over the same file when the window narrows, shows it too.
    window.view->resize(400, 800);
    flushEvents();
    EXPECT_TRUE(home->findChild<QWidget*>(keys::readFailure()));
    // Back to the wide shell: its error state stays, through the refreshes that follow too.
    window.view->resize(1200, 780);
    flushEvents();
    EXPECT_TRUE(shows(home, keys::readFailure()));
    processFor(500);
    EXPECT_TRUE(shows(home, keys::readFailure()));
    EXPECT_EQ(window.net.reached(), 0);
}

// The task's history, which only the task's own page reads, cannot be read: the page pushed on a
// narrow window shows the error state over its place while the home screen stays as it was.
TEST(StorageView, APushedPageWhoseFirstBuildCannotReadShowsItsErrorState) {
    TempDir dir;
    const QString path = dir.path(QStringLiteral("verdanel.db"));
    seedAndBreak(path, {QStringLiteral("activity"), QStringLiteral("activity_task")});
    DamagedWindow window(path, QSize(400, 800));
    auto* home = qobject_cast<HomeScreen*>(window.home());
    ASSERT_TRUE(home);
    flushEvents();
    ASSERT_FALSE(home->findChild<QWidget*>(keys::readFailure()));
    Navigator* nav = Navigator::of(home);
    ASSERT_TRUE(nav);

    EXPECT_NO_THROW(home->openTask(kTaskId));
    flushEvents();
    ASSERT_EQ(nav->depth(), 1);
    EXPECT_TRUE(nav->currentPage()->findChild<QWidget*>(keys::readFailure()));
    EXPECT_FALSE(home->findChild<QWidget*>(keys::readFailure()));
    EXPECT_TRUE(LocalStore::needsCheck(path));
    // Back to the home screen as usual.
    EXPECT_TRUE(nav->maybePop());
    EXPECT_EQ(nav->depth(), 0);
    EXPECT_EQ(window.net.reached(), 0);
}

// What a handler reads for itself, outside the controller's operations and the screens' refreshes
// (the command palette as it opens and as its text changes), meets the damaged file: the handler
// says so once per action and the application goes on; the file is marked for the next start's
// check. The failure stops at the handler: the application object's net is never reached.
TEST(StorageView, AClicksOwnReadOfADamagedFileIsToldOnceAndTheApplicationGoesOn) {
    TempDir dir;
    const QString path = dir.path(QStringLiteral("verdanel.db"));
    seedAndBreak(path, {QStringLiteral("filters")});
    DamagedWindow window(path, QSize(1200, 780));
    QWidget* home = window.home();
    ASSERT_TRUE(home);
    QStringList said;
    QObject::connect(window.controller.get(), &AppController::messages, [&](const QString& text) { said << text; });
    const QString damaged = QStringLiteral("No se pudieron leer los datos: el archivo de datos está dañado.");

    // What Ctrl+K does on the home screen (here its page could not be built: the damaged page is the
    // filters', which its sidebar reads too), on the window.
    const auto openPalette = [&] {
        showCommandPalette(window.view.get(), {});
        flushEvents();
    };
    openPalette();
    auto* search = window.view->findChild<QLineEdit*>(keys::paletteSearch());
    ASSERT_TRUE(search);
    EXPECT_EQ(said, QStringList{damaged});
    // One message for each change of the text, none more.
    for (const Qt::Key key : {Qt::Key_P, Qt::Key_A}) {
        QTest::keyClick(search, key);
        flushEvents();
    }
    EXPECT_EQ(said, (QStringList{damaged, damaged, damaged}));
    EXPECT_TRUE(LocalStore::needsCheck(path));

    // The application goes on: the palette closes as usual and opens again.
    QTest::keyClick(search, Qt::Key_Escape);
    flushEvents();
    EXPECT_FALSE(window.view->findChild<QLineEdit*>(keys::paletteSearch()));
    openPalette();
    EXPECT_TRUE(window.view->findChild<QLineEdit*>(keys::paletteSearch()));
    EXPECT_EQ(window.net.reached(), 0);
}
