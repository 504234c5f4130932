#pragma once

#include "data/local_store.h"
#include "data/wire/api_exception.h"
#include "records/clock.h"
#include "platform/deep_link_platform.h"
#include "platform/desktop.h"
#include "platform/notification_facility.h"
#include "platform/secret_store.h"
#include "state/app_controller.h"
#include "support/await_task.h"
#include "support/temp_dir.h"
#include "support/test_server.h"
#include "support/wait.h"

#include <QDeadlineTimer>
#include <QSignalSpy>
#include <gtest/gtest.h>
#include <memory>

namespace verdanel::test {

// A controller over a real store file, the real services over the platform's test forms, and
// the test server on loopback.
class ControllerTest : public ::testing::Test {
protected:
    ControllerTest() {
        EXPECT_TRUE(server.listen());
        store = LocalStore::open(dir.path(QStringLiteral("verdanel.db")), clock);
        links.init(QStringLiteral("/opt/verdanel/verdanel"));
        setSystemZone(QStringLiteral("Europe/Madrid"));
    }

    // The system's time zone as the notification service reads it at start-up.
    void setSystemZone(const QString& zone) {
        systemZone = zone;
        EXPECT_FALSE(awaitTask(notifications.init()).error);
    }

    std::optional<SavedSession> savedSession() {
        auto loaded = awaitTask(sessions.load());
        return loaded.value ? *loaded.value : std::nullopt;
    }
    void saveSession(const SavedSession& session) { EXPECT_FALSE(awaitTask(sessions.save(session)).error); }
    void forgetSession() { EXPECT_FALSE(awaitTask(sessions.remove()).error); }
    ~ControllerTest() override {
        server.dropRoutes();
        controller.reset();
        flushEvents();
        if (store) store->dispose();
    }

    ControllerServices services() {
        ControllerServices s;
        s.links = &links;
        s.notifications = &notifications;
        s.sessions = &sessions;
        s.store = store.get();
        s.syncTimings = timings;
        s.urlOpener = &browser;
        s.hostName = [this] { return hostName; };
        s.clock = &clock;
        return s;
    }

    AppController& make() {
        controller = std::make_unique<AppController>(services());
        return *controller;
    }

    // A controller started without a saved session, connected to the test server.
    AppController& signedOut() {
        AppController& c = make();
        EXPECT_FALSE(awaitTask(c.start()).error);
        EXPECT_EQ(c.phase(), AppPhase::signedOut) << "a session is still saved";
        EXPECT_FALSE(awaitTask(c.connect(server.url())).error);
        return c;
    }

    // A controller signed in as Ana through the connect screen's calls.
    AppController& signedInAsAna() {
        AppController& c = signedOut();
        const auto done = awaitTask(c.login(QStringLiteral("ana@verdanel.test"), TestServer::kPassword));
        EXPECT_FALSE(done.error);
        EXPECT_EQ(c.phase(), AppPhase::signedIn);
        return c;
    }

    // Signed in as Ana with the session's first sync applied, the store's reactions to it run, and
    // what the sign-in queued landed: the event stream's greeting may have asked for one more sync,
    // whose pull would otherwise arrive in the middle of a test's own steps (replacing the profiles a
    // test stored, or answering a later wait for a sync with rows from before it).
    AppController& signedInAndSynced() {
        AppController& c = signedInAsAna();
        EXPECT_TRUE(waitUntil([&] { return c.syncEngine()->lastSync().has_value(); }));
        EXPECT_TRUE(waitUntil([&] { return server.openEventStreams() > 0; }));
        QDeadlineTimer limit(5000);
        for (int quiet = 0; quiet < 3 && !limit.hasExpired();) {  // three quiet turns in a row
            processFor(50);
            const SyncEngine* engine = c.syncEngine();
            quiet = engine->isSyncing() || engine->pending() > 0 ? 0 : quiet + 1;
        }
        EXPECT_FALSE(c.syncEngine()->isSyncing());
        flushEvents();
        return c;
    }

    // The ApiException a finished task failed with (a default one when it failed otherwise).
    template <typename T>
    static ApiException apiError(const Awaited<T>& done) {
        try {
            if (done.error) std::rethrow_exception(done.error);
        } catch (const ApiException& e) {
            return e;
        } catch (...) {
        }
        return ApiException(-1, QStringLiteral("none"), QString());
    }

    // A local change waiting in the outbox: a task in Ana's inbox.
    void putLocalTask(const QString& id) {
        store->mutate(QStringLiteral("task"), id, QStringLiteral("upsert"),
                      {{QStringLiteral("list_id"), server.inboxId(server.anaId())}, {QStringLiteral("title"), id}},
                      server.anaId());
    }
    int taskCount() {
        return int(store->database().scalar(QStringLiteral("SELECT COUNT(*) FROM tasks"))->toInteger());
    }

    TempDir dir;
    FakeClock clock{QDateTime(QDate(2025, 3, 10), QTime(9, 0), Qt::UTC)};
    TestServer server;
    std::unique_ptr<LocalStore> store;
    MemorySecretStore secrets;
    SessionStore sessions{secrets};
    FakeSchemeRegistrar registrar;
    FakeLinkSource linkSource;
    DeepLinks links{registrar, linkSource};
    FakeNotificationFacility facility;
    QString systemZone;
    NotificationService notifications{facility, clock, [this] { return systemZone.toUtf8(); }};
    FakeUrlOpener browser;
    // Short waits, no periodic sync and a quick event-stream reconnection.
    SyncTimings timings{3600000, 20, 20, 50};
    QString hostName = QStringLiteral("portatil-ana");
    std::unique_ptr<AppController> controller;
};

}  // namespace verdanel::test
