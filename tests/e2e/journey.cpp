/*
 * Builds, drives and tears down up to two installations of the application against one test
 * server. Lookups by key poll the visible windows and supply the widgets to click and type into,
 * while progress is judged from the current page, the store and the sync engine. A device must be
 * launched before its store or controller is read, and signed in before its user id is asked for.
 */
#include "journey.h"

#include "ui/kit/navigator.h"

#include <QDir>

namespace verdanel::test {

// Null passes through, so a lookup that timed out reaches the caller's assertion as null.
QLineEdit* lineEditOf(QWidget* w) {
    if (!w) return nullptr;
    if (auto* edit = qobject_cast<QLineEdit*>(w)) return edit;
    return w->findChild<QLineEdit*>();
}

Journey::Journey() {
    TolvaMotion::setOverride(true);
    theme.install();
    // Late morning of today, so that "today" and "tomorrow" read the same on the device, on the
    // server and in the seeded account.
    clock.setLocal(QDate::currentDate(), QTime(11, 0));
    server.setClock(clock);
    EXPECT_TRUE(server.listen());
    // Separate folders keep the two devices from opening the same database file.
    app.folder = dir.path(QStringLiteral("dispositivo"));
    other.folder = dir.path(QStringLiteral("otro-dispositivo"));
}

Journey::~Journey() {
    dismissMenus();
    quit(other);
    quit(app);
    server.dropRoutes();
}

void Journey::launch(Device& device, QSize size) {
    ASSERT_FALSE(device.running());
    ASSERT_TRUE(QDir().mkpath(device.folder));
    device.store = LocalStore::open(QDir(device.folder).filePath(QStringLiteral("verdanel.db")));
    // The services carry raw pointers, so the device keeps ownership of the store and sessions
    // while the controller runs.
    ControllerServices services;
    services.store = device.store.get();
    services.sessions = device.sessions.get();
    services.clock = &clock;
    services.hostName = [] { return QStringLiteral("portatil-de-pruebas"); };
    device.controller = std::make_unique<AppController>(services);
    device.view = std::make_unique<VerdanelApp>(device.controller.get(), &theme);
    device.view->resize(size);
    device.view->show();
    ASSERT_FALSE(awaitTask(device.controller->start()).error);
}

void Journey::quit(Device& device) {
    if (!device.running()) return;
    device.view->close();
    // Teardown runs against the order of launch: the window holds a raw pointer to the controller,
    // and the controller one to the store.
    device.view.reset();
    device.controller->dispose();
    device.controller.reset();
    flushEvents();
    device.store->dispose();
    device.store.reset();
}

void Journey::enterServer() {
    ASSERT_TRUE(waitFor(keys::connectServerStep()));
    QLineEdit* address = lineEditOf(waitFor(keys::connectAddress()));
    ASSERT_TRUE(address);
    address->clear();
    typeText(address, server.url());
    click(waitFor(keys::connectButton()));
    ASSERT_TRUE(waitFor(keys::connectLoginStep()));
}

// The device only decides whose home page is awaited; typing goes to whichever visible window has
// the keys, so hide the other one first.
void Journey::signIn(const QString& email, const QString& password, Device* device) {
    typeInto(keys::loginEmail(), email);
    typeInto(keys::loginPassword(), password);
    click(waitFor(keys::loginSubmit()));
    ASSERT_TRUE(waitUntil([&] { return onHomePage(device ? *device : app); }, 10000));
}

void Journey::signInAsAna(int lists) {
    enterServer();
    signIn(QStringLiteral("ana@verdanel.test"));
    // The count is a minimum: with 5, four lists keep waiting and six pass.
    ASSERT_TRUE(waitUntil([&] { return app.store->lists(me()).size() >= lists; }, 10000));
}

bool Journey::onHomePage(const Device& device) const {
    if (!device.running()) return false;
    QWidget* page = device.view->root()->currentPage();
    return page && page->objectName() == keys::rootHome() && !device.view->root()->isFading();
}

bool Journey::settled(int timeoutMs) {
    return waitUntil(
        [&] {
            // Fetched anew on each poll; no engine counts as unsettled, and so does an empty queue
            // during a running sync.
            SyncEngine* engine = app.controller->syncEngine();
            return engine && app.store->pendingCount() == 0 && !engine->isSyncing();
        },
        timeoutMs);
}

void Journey::openFromSidebar(const QString& rowKey) {
    QWidget* row = waitFor(rowKey);
    ASSERT_TRUE(row) << rowKey.toStdString();
    click(row);
}

QWidget* Journey::waitFor(const QString& key, int timeoutMs) {
    QWidget* found = nullptr;
    // On timeout the result stays null, which callers must check.
    waitUntil([&] { return (found = findVisibleByKey(key)) != nullptr; }, timeoutMs);
    return found;
}

void Journey::typeInto(const QString& key, const QString& text) {
    QLineEdit* edit = lineEditOf(waitFor(key));
    ASSERT_TRUE(edit) << key.toStdString();
    click(edit);
    typeText(edit, text);
}

}  // namespace verdanel::test
