/*
 * Stores each secret in the desktop's Secret Service when one is reachable and in the fallback
 * file otherwise. Every operation probes the bus afresh, awaits one keychain job and then decides
 * whether the file is used too. A "missing" or "no backend" outcome goes on to the file, while
 * other job failures leave as an exception before the file is reached. Built without
 * VERDANEL_HAVE_KEYCHAIN, it uses the file alone.
 */
#include "platform/linux/keychain_secret_store.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDebug>

#ifdef VERDANEL_HAVE_KEYCHAIN
#include <QCoro/QCoroSignal>
#include <qt6keychain/keychain.h>
#endif

namespace verdanel {

KeychainSecretStore::KeychainSecretStore(QString serviceName, QString fallbackFilePath)
    : m_service(std::move(serviceName)), m_file(std::move(fallbackFilePath)) {}

bool KeychainSecretStore::secretServiceAvailable() {
#ifdef VERDANEL_HAVE_KEYCHAIN
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected() || !bus.interface()) return false;
    const QString name = QStringLiteral("org.freedesktop.secrets");
    const QDBusReply<bool> registered = bus.interface()->isServiceRegistered(name);
    if (registered.isValid() && registered.value()) return true;
    // A service that is not running but that the bus can start on demand counts as available.
    const QDBusReply<QStringList> activatable = bus.interface()->activatableServiceNames();
    return activatable.isValid() && activatable.value().contains(name);
#else
    return false;
#endif
}

#ifdef VERDANEL_HAVE_KEYCHAIN
namespace {

enum class Outcome { Ok, Missing, NoBackend };

// Runs one job to its end. Throws SecretStoreError for failures other than "not found" and "no
// backend"; the message names the failure, never the value.
QCoro::Task<Outcome> runJob(QKeychain::Job* job) {
    // Frees the job on every way out, the throw included. It uses deleteLater because the
    // coroutine can resume inside the job's own `finished` signal, where a plain delete would
    // destroy the sender while it is still emitting.
    std::unique_ptr<QKeychain::Job, void (*)(QKeychain::Job*)> owner(
        job, [](QKeychain::Job* j) { j->deleteLater(); });
    job->setAutoDelete(false);
    // Keeps qtkeychain from falling back to unencrypted storage of its own; a missing backend then
    // surfaces as an error and our file takes over.
    job->setInsecureFallback(false);
    job->start();
    co_await qCoro(job, &QKeychain::Job::finished);
    switch (job->error()) {
    case QKeychain::NoError: co_return Outcome::Ok;
    case QKeychain::EntryNotFound: co_return Outcome::Missing;
    case QKeychain::NoBackendAvailable:
    case QKeychain::NotImplemented: co_return Outcome::NoBackend;
    default: throw SecretStoreError("almacén de claves: " + job->errorString().toStdString());
    }
}

}  // namespace
#endif

QCoro::Task<std::optional<QString>> KeychainSecretStore::read(QString key) {
#ifdef VERDANEL_HAVE_KEYCHAIN
    if (secretServiceAvailable()) {
        auto* job = new QKeychain::ReadPasswordJob(m_service);
        job->setKey(key);
        // runJob has already asked for the job's deletion when it returns, but that waits for the
        // event loop, so the text can still be read here. The guard turns null if the job is gone.
        QPointer<QKeychain::ReadPasswordJob> guard(job);
        const Outcome outcome = co_await runJob(job);
        if (outcome == Outcome::Ok && guard) co_return guard->textData();
        // Not in the Secret Service: it may still be in the file from a start without one.
    }
#endif
    co_return m_file.readNow(key);
}

QCoro::Task<> KeychainSecretStore::write(QString key, QString value) {
#ifdef VERDANEL_HAVE_KEYCHAIN
    if (secretServiceAvailable()) {
        auto* job = new QKeychain::WritePasswordJob(m_service);
        job->setKey(key);
        job->setTextData(value);
        if (co_await runJob(job) == Outcome::Ok) {
            // The Secret Service holds the value by now, so failing to clear the file's copy is
            // only logged and the write still succeeds.
            try {
                m_file.writeNow(key, std::nullopt);
            } catch (const SecretStoreError& e) {
                qDebug().noquote() << "almacén de claves:" << e.what();
            }
            co_return;
        }
    }
#endif
    m_file.writeNow(key, value);
}

QCoro::Task<> KeychainSecretStore::remove(QString key) {
#ifdef VERDANEL_HAVE_KEYCHAIN
    if (secretServiceAvailable()) {
        auto* job = new QKeychain::DeletePasswordJob(m_service);
        job->setKey(key);
        // The outcome is ignored because the file copy has to go whether or not the service had
        // the key.
        co_await runJob(job);
    }
#endif
    m_file.writeNow(key, std::nullopt);
}

}  // namespace verdanel
