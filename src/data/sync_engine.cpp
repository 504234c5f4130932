#include "data/sync_engine.h"

#include "data/api_client.h"
#include "data/event_stream.h"
#include "data/local_store.h"
#include "data/refused_answer.h"
#include "data/wire/answers.h"

#include <QDebug>
#include <QJsonArray>
#include <algorithm>
#include <exception>

namespace verdanel {

namespace {
const QString kNoReason = QStringLiteral("sin motivo");
const QString kSyncFailed = QStringLiteral("No se pudo sincronizar");
const QString kStorageFailed = QStringLiteral("No se pudo guardar la sincronización en este equipo: ");
// A refused answer of the server: its cause follows.
const QString kRefused = QStringLiteral("No se pudo sincronizar: ");
const QString kPushUnconfirmed = QStringLiteral("el servidor no confirmó los cambios enviados");
constexpr int kMaxReconnectUnits = 60;
}  // namespace

SyncEngine::SyncEngine(const ApiClient& api, LocalStore& store, QString userId, RejectedHandler onRejected,
                       UnauthorizedHandler onUnauthorized, SyncTimings timings, QObject* parent)
    : QObject(parent),
      m_client(new ApiClient(api.server(), api.token(), this)),
      m_store(store),
      m_userId(std::move(userId)),
      m_onRejected(std::move(onRejected)),
      m_onUnauthorized(std::move(onUnauthorized)),
      m_timings(timings) {
    m_client->setLimits(api.limits());
    m_debounce.setSingleShot(true);
    m_reconnect.setSingleShot(true);
    connect(&m_periodic, &QTimer::timeout, this, [this] { sync(); });
    connect(&m_debounce, &QTimer::timeout, this, [this] { sync(); });
    connect(&m_reconnect, &QTimer::timeout, this, &SyncEngine::connectEvents);
}

SyncEngine::~SyncEngine() { dispose(); }

// --- lifecycle

void SyncEngine::start() {
    if (m_started || m_disposed) return;
    m_started = true;
    m_periodic.start(m_timings.periodicMs);
    connectEvents();
}

void SyncEngine::stop() {
    m_started = false;
    m_periodic.stop();
    m_reconnect.stop();
    dropStream();
}

void SyncEngine::dispose() {
    if (m_disposed) return;
    m_disposed = true;
    stop();
    m_debounce.stop();
    m_client->close();  // a run waiting on the server wakes with a failure and finds `disposed`
    wakeWaiters(true);  // last: a woken caller may delete the engine
}

// --- runs

QCoro::Task<> SyncEngine::sync(bool full) {
    if (m_disposed) co_return;
    if (full) m_fullNext = true;
    quint64 joined = m_runsStarted;
    if (m_inFlight) {
        m_again = true;
    } else {
        const QPointer<SyncEngine> self(this);
        joined = m_runsStarted + 1;
        launch();
        if (!self) co_return;
    }
    co_await RunWait{this, joined};
}

void SyncEngine::requestSync(std::optional<int> delayMs) {
    if (m_disposed) return;
    m_debounce.start(delayMs.value_or(m_timings.changeDelayMs));
}

int SyncEngine::pending() const { return m_store.pendingCount(); }

void SyncEngine::launch() {
    m_inFlight = true;
    ++m_runsStarted;
    drive();  // runs up to its first wait, then goes on by itself
}

QCoro::Task<> SyncEngine::drive() {
    const QPointer<SyncEngine> self(this);
    co_await run();
    if (!self) co_return;
    m_inFlight = false;
    ++m_runsEnded;
    if (m_again && !m_disposed) {
        m_again = false;
        launch();
        if (!self) co_return;
    }
    wakeWaiters(false);
}

bool SyncEngine::RunWait::await_ready() const noexcept {
    return engine->m_disposed || engine->m_runsEnded >= run;
}

void SyncEngine::RunWait::await_suspend(std::coroutine_handle<> handle) {
    engine->m_waiters.emplace_back(run, handle);
}

void SyncEngine::wakeWaiters(bool all) {
    std::vector<std::coroutine_handle<>> ready;
    auto it = std::remove_if(m_waiters.begin(), m_waiters.end(), [&](const auto& w) {
        if (!all && w.first > m_runsEnded) return false;
        ready.push_back(w.second);
        return true;
    });
    m_waiters.erase(it, m_waiters.end());
    // Only locals from here: a resumed caller may dispose or delete the engine.
    for (std::coroutine_handle<> h : ready) h.resume();
}

QCoro::Task<> SyncEngine::run() {
    const QPointer<SyncEngine> self(this);
    if (m_disposed || !publish(SyncStatus::syncing, std::nullopt)) co_return;
    // Set while a full pull is on its way: a failure puts the request back for the next run.
    bool fullPending = false;
    std::exception_ptr failure;
    try {
        if (!co_await push()) co_return;
        const qint64 revision = storeRevision();
        fullPending = m_fullNext || revision == 0;
        m_fullNext = false;
        const QByteArray answer = co_await m_client->pull(fullPending ? 0 : revision);
        if (!self || m_disposed) co_return;
        // Only an answer asked for after the server received them can judge the occurrences sent.
        const QList<LocalStore::SentOccurrence> sent = m_sentOccurrences;
        const bool applied = m_store.applyPull(answer, m_userId, revision, sent);
        if (applied) m_sentOccurrences.remove(0, sent.size());
        if (!applied) {
            // Late: another connection pulled meanwhile. The next run asks from the newer revision
            // (and for everything again when this one was to bring everything).
            m_again = true;
            m_fullNext = fullPending;
        }
        fullPending = false;
        m_lastSync = m_store.clock().nowLocal();
        m_attempts = 0;
        m_loggedFailure.reset();
        if (!publish(SyncStatus::idle, std::nullopt)) co_return;
        if (m_store.pendingCount() > 0) m_again = true;  // changes made while this run was on its way
    } catch (...) {
        failure = std::current_exception();
    }
    if (!failure || !self || m_disposed) co_return;
    if (fullPending) m_fullNext = true;
    try {
        std::rethrow_exception(failure);
    } catch (const ApiException& e) {
        fail(e);
    } catch (const RefusedAnswer& e) {
        // An answer the store would not take (a row it refused among them): the user reads why.
        // What was pushed stays delivered; the outbox keeps what waits.
        logFailure(QString::fromUtf8(dynamic_cast<const std::exception&>(e).what()));
        publish(SyncStatus::error, kRefused + e.cause());
    } catch (const BadAnswer& e) {
        // Only a push answer is read as an object here: without a result per mutation nothing says
        // the server kept them.
        logFailure(QString::fromUtf8(e.what()));
        publish(SyncStatus::error, kRefused + kPushUnconfirmed);
    } catch (const sql::SqlError& e) {
        // A fault of this computer's storage, not of the server: named, so the user can act on it.
        // The run is tried again after the next change or at the periodic sync.
        logFailure(QString::fromUtf8(e.what()));
        const QString cause = sql::storageFaultText(e.fault());
        publish(SyncStatus::error, cause.isEmpty() ? kSyncFailed : kStorageFailed + cause);
    } catch (const std::exception& e) {
        logFailure(QString::fromUtf8(e.what()));
        publish(SyncStatus::error, kSyncFailed);
    } catch (...) {
        logFailure(QStringLiteral("unknown failure"));
        publish(SyncStatus::error, kSyncFailed);
    }
}

void SyncEngine::logFailure(const QString& what) {
    // A failure that repeats run after run is written once, until a run succeeds or another
    // failure comes.
    if (m_loggedFailure == what) return;
    m_loggedFailure = what;
    qDebug().noquote() << QStringLiteral("sync: ") + what;
}

QCoro::Task<bool> SyncEngine::push() {
    const QPointer<SyncEngine> self(this);
    for (;;) {
        const QList<PendingOp> batch = m_store.pendingOps(kBatchSize);
        if (batch.isEmpty()) co_return true;
        QJsonArray mutations;
        QList<qint64> seqs;
        seqs.reserve(batch.size());
        for (const PendingOp& op : batch) {
            mutations.append(op.toJson());
            seqs.append(op.seq);
        }

        const qint64 sentAt = storeRevision();
        const QJsonObject answer = co_await m_client->push(mutations);
        if (!self || m_disposed) co_return false;

        // Without a result for every mutation sent nothing says the server kept them: the batch
        // stays in the outbox and the run fails.
        const QJsonArray results = pushResults(answer, batch.size());
        int rejected = 0;
        std::optional<QString> reason;
        QString firstCode;
        for (const QJsonValue& v : results) {
            const QJsonObject result = v.toObject();
            if (result.value(QLatin1String("status")) != QJsonValue(QStringLiteral("rejected"))) continue;
            ++rejected;
            const QJsonValue message = result.value(QLatin1String("message"));
            if (!reason && message.isString() && !message.toString().isEmpty()) reason = message.toString();
            const QJsonValue code = result.value(QLatin1String("code"));
            if (firstCode.isEmpty() && code.isString()) firstCode = code.toString();
        }
        // One line per batch, not one per rejected row.
        if (rejected > 0)
            qDebug().noquote() << QStringLiteral("cambios rechazados: %1 (%2: %3)")
                                      .arg(rejected)
                                      .arg(firstCode.isEmpty() ? QStringLiteral("null") : firstCode,
                                           reason.value_or(QStringLiteral("null")));

        // Every sent mutation was delivered, rejected ones included.
        m_store.removeOps(seqs);
        // The occurrences these completions made here, for the pull to judge.
        for (const PendingOp& op : batch) {
            const QJsonValue next = op.fields.value(QLatin1String("next_id"));
            if (op.entity == QLatin1String("task") && op.op == QLatin1String("upsert") && next.isString())
                m_sentOccurrences.append({next.toString(), sentAt});
        }
        if (rejected > 0) {
            m_fullNext = true;  // the pull of this run brings the server's state back over them
            if (m_onRejected) m_onRejected(reason.value_or(kNoReason), rejected);
            if (!self || m_disposed) co_return false;
        }
        // Mutations added meanwhile go out in the same run.
    }
}

bool SyncEngine::publish(SyncStatus status, std::optional<QString> message) {
    m_status = status;
    m_message = std::move(message);
    const QPointer<SyncEngine> self(this);
    emit changed();
    return self && !m_disposed;
}

void SyncEngine::fail(const ApiException& error) {
    if (error.status() == 401) {
        if (publish(SyncStatus::error, error.message()) && m_onUnauthorized) m_onUnauthorized();
    } else if (error.isNetwork()) {
        publish(SyncStatus::offline, error.message());
    } else {
        publish(SyncStatus::error, error.message());
    }
}

qint64 SyncEngine::storeRevision() const {
    bool ok = false;
    const qint64 rev = m_store.meta(QStringLiteral("rev")).value_or(QString()).toLongLong(&ok);
    return ok ? rev : 0;
}

// --- event stream

void SyncEngine::connectEvents() {
    if (!m_started || m_disposed) return;
    dropStream();
    EventStream* stream = m_client->events(this);
    m_stream = stream;
    connect(stream, &EventStream::revision, this, &SyncEngine::onStreamRevision);
    connect(stream, &EventStream::finished, this, [this, stream](const std::optional<ApiException>& error) {
        if (m_stream == stream) m_stream = nullptr;
        stream->deleteLater();
        onStreamFinished(error);
    });
    stream->start();
}

void SyncEngine::dropStream() {
    if (!m_stream) return;
    EventStream* stream = m_stream;
    m_stream = nullptr;
    stream->cancel();
    stream->deleteLater();
}

void SyncEngine::onStreamRevision(std::optional<qint64> revision) {
    if (m_disposed) return;
    m_attempts = 0;
    bool wanted = !revision;
    try {
        // An event after a run that found no server also proves the server is back: what waits in the
        // outbox goes now rather than at the next periodic sync.
        const bool backOnline = m_status == SyncStatus::offline && m_store.pendingCount() > 0;
        wanted = wanted || *revision > storeRevision() || backOnline;
    } catch (const sql::SqlError&) {
        // The file cannot be read (damaged, a failing disk): the run that follows names the cause.
        wanted = true;
    }
    if (wanted) requestSync(m_timings.eventDelayMs);
}

void SyncEngine::onStreamFinished(const std::optional<ApiException>& error) {
    if (m_disposed) return;
    if (error && error->status() == 401) {
        if (m_onUnauthorized) m_onUnauthorized();
        return;  // no reconnection with a token the server refuses
    }
    scheduleReconnect();
}

void SyncEngine::scheduleReconnect() {
    if (!m_started || m_disposed) return;
    m_reconnect.stop();
    m_attempts = std::min(m_attempts + 1, kMaxAttempts);
    const int delay = std::min(1 << m_attempts, kMaxReconnectUnits) * m_timings.reconnectUnitMs;
    m_reconnect.start(delay);
    emit reconnectScheduled(delay);
}

}  // namespace verdanel
