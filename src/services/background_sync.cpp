#include "services/background_sync.h"

#include "data/api_client.h"
#include "data/local_store.h"
#include "platform/system_platform.h"
#include "services/activity_notices.h"
#include "services/notification_service.h"
#include "services/session_store.h"

#include <QDebug>
#include <QDir>
#include <QFileInfo>
#include <memory>

namespace verdanel {

namespace {

void report(const QString& failure) {
    qDebug().noquote() << QStringLiteral("backgroundSync: ") + failure;
}

}  // namespace

QCoro::Task<bool> runBackgroundSync(BackgroundSyncSetup setup) {
    std::unique_ptr<LocalStore> store;
    std::unique_ptr<ApiClient> api;
    try {
        const std::optional<SavedSession> session = co_await setup.sessions->load();
        if (!session) co_return true;
        // No database yet: the application has never run for this user.
        if (!QFileInfo(setup.databasePath).isFile()) co_return true;

        // A connection of its own to the application's file (WAL, with a busy timeout), so it
        // works while the application holds its connection open.
        // An empty file on a signed-in device lost its data: it is left as it is for the application,
        // which tells the user, instead of being filled from the server without a word.
        store = LocalStore::open(setup.databasePath, *setup.clock, LocalStore::EmptyFile::Refuse);
        api = std::make_unique<ApiClient>(session->server, session->token);
        const qint64 since = store->rev();
        const QByteArray answer = co_await api->pull(since);
        // A late answer (the application pulled meanwhile) is left out: it is older than the store.
        if (!store->applyPull(answer, session->user.id, since)) report(QStringLiteral("respuesta tardía descartada"));

        NotificationService notifications(*setup.facility, *setup.clock);
        co_await notifications.init();
        notifications.rescheduleFrom(store->upcomingReminders(), store->habits());
        announceNewActivity(*store, notifications, session->user, isoDate(setup.clock->today()));
    } catch (const ApiException& e) {
        report(e.error() + QStringLiteral(": ") + e.message());
    } catch (const std::exception& e) {
        report(QString::fromUtf8(e.what()));
    } catch (...) {
        report(QStringLiteral("fallo desconocido"));
    }
    if (api) api->close();
    if (store) store->dispose();
    co_return true;
}

QCoro::Task<bool> backgroundSyncTask(QString appDataDir) {
    std::unique_ptr<SecretStore> secrets;
    std::unique_ptr<NotificationFacility> facility;
    try {
        secrets = createSecretStore(appDataDir);
        facility = createNotificationFacility();
    } catch (const std::exception& e) {
        report(QString::fromUtf8(e.what()));
        co_return true;
    }
    SessionStore sessions(*secrets);
    BackgroundSyncSetup setup;
    setup.sessions = &sessions;
    setup.databasePath = QDir(appDataDir).filePath(QStringLiteral("verdanel.db"));
    setup.facility = facility.get();
    co_return co_await runBackgroundSync(setup);
}

}  // namespace verdanel
