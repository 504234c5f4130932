#pragma once

#include "data/local_store.h"
#include "data/wire/api_exception.h"
#include "records/sync_status.h"

#include <QDateTime>
#include <QJsonObject>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>
#include <QCoro/QCoroTask>
#include <coroutine>
#include <functional>
#include <optional>
#include <utility>
#include <vector>

namespace verdanel {

class ApiClient;
class EventStream;

// Every wait of the engine, in milliseconds. Tests shorten them; the defaults are the product's.
struct SyncTimings {
    int periodicMs = 300000;    // a sync this often while started
    int changeDelayMs = 400;    // requestSync() without a delay: after a local change
    int eventDelayMs = 250;     // after an event announcing a newer revision (or none)
    int reconnectUnitMs = 1000; // the event stream reconnects after 2, 4, 8, 16, 32, 60, 60... units
};

// Keeps the local store and the server in step for one signed-in session: a run pushes the outbox
// in batches of 200 and then pulls what changed since the stored revision (everything when the store
// has none, when asked for, or after the server rejected mutations) and hands it to the store.
//
// Runs come from sync(), a debounced requestSync(), the periodic timer and the server's event stream,
// which the engine keeps connected while started, with a growing back-off. One run is in flight at a
// time; any number of requests during it fold into one more run after it.
//
// The engine makes its own connection to the session's server (a client with the same address,
// token and limits), so that dispose() can abort what it has in flight without touching the
// caller's client. After dispose() nothing is pushed, pulled, stored, emitted or called back.
class SyncEngine : public QObject {
    Q_OBJECT
public:
    static constexpr int kBatchSize = 200;
    static constexpr int kMaxAttempts = 6;

    // (first non-empty reason of a batch's rejections, else "sin motivo"; number rejected in it)
    using RejectedHandler = std::function<void(const QString& reason, int count)>;
    using UnauthorizedHandler = std::function<void()>;

    // `api` is read once for its server, token and limits; `store` must outlive the engine or its
    // dispose(). The engine does nothing until start() or sync().
    SyncEngine(const ApiClient& api, LocalStore& store, QString userId, RejectedHandler onRejected,
               UnauthorizedHandler onUnauthorized, SyncTimings timings = {}, QObject* parent = nullptr);
    ~SyncEngine() override;

    // Periodic sync and event stream. Does not sync by itself (callers follow with sync()).
    // A second call does nothing.
    void start();
    // Cancels the periodic timer, the reconnection and the event stream; a pending requestSync()
    // still runs. start() again reconnects at once, keeping the back-off count.
    void stop();
    // Final: stops, cancels a pending requestSync(), aborts the requests in flight and wakes every
    // caller waiting on sync(). A second call does nothing.
    void dispose();

    // Starts a run, or folds into the one in flight (which is then followed by one more run).
    // `full` makes the next pull bring everything. The task ends when the run in flight ends (or
    // at dispose) and never fails. It need not be awaited.
    QCoro::Task<> sync(bool full = false);
    // sync() after `delayMs` (default: changeDelayMs); each call restarts the wait.
    void requestSync(std::optional<int> delayMs = std::nullopt);

    SyncStatus status() const { return m_status; }
    // The sentence that goes with offline and error; empty otherwise.
    std::optional<QString> message() const { return m_message; }
    // Local time of the last successful run.
    std::optional<QDateTime> lastSync() const { return m_lastSync; }
    // Mutations waiting in the store's outbox.
    int pending() const;

    bool isStarted() const { return m_started; }
    bool isDisposed() const { return m_disposed; }
    bool isSyncing() const { return m_inFlight; }
    // Consecutive failures of the event stream (0..6).
    int attempts() const { return m_attempts; }
    const QString& userId() const { return m_userId; }

signals:
    // After every change of status, message or last sync.
    void changed();
    // A reconnection of the event stream was scheduled `delayMs` from now.
    void reconnectScheduled(int delayMs);

private:
    // Resumes callers of sync() once the run they joined has ended.
    struct RunWait {
        SyncEngine* engine;
        quint64 run;
        bool await_ready() const noexcept;
        void await_suspend(std::coroutine_handle<> handle);
        void await_resume() const noexcept {}
    };

    void launch();
    QCoro::Task<> drive();
    QCoro::Task<> run();
    // Pushes every waiting mutation; false when the engine was disposed meanwhile.
    QCoro::Task<bool> push();
    // Sets status and message and notifies; false when a listener disposed the engine.
    bool publish(SyncStatus status, std::optional<QString> message);
    void fail(const ApiException& error);
    // Writes a failure of the store or of an answer to the log, once while it repeats.
    void logFailure(const QString& what);
    void wakeWaiters(bool all);
    qint64 storeRevision() const;

    void connectEvents();
    void dropStream();
    void onStreamRevision(std::optional<qint64> revision);
    void onStreamFinished(const std::optional<ApiException>& error);
    void scheduleReconnect();

    ApiClient* m_client;  // own connection to the session's server
    LocalStore& m_store;
    QString m_userId;
    RejectedHandler m_onRejected;
    UnauthorizedHandler m_onUnauthorized;
    SyncTimings m_timings;

    SyncStatus m_status = SyncStatus::idle;
    std::optional<QString> m_message;
    std::optional<QDateTime> m_lastSync;
    std::optional<QString> m_loggedFailure;
    // Next occurrences made here whose completions the server received; the next pull applied judges them.
    QList<LocalStore::SentOccurrence> m_sentOccurrences;

    bool m_inFlight = false;
    bool m_again = false;
    bool m_fullNext = false;
    bool m_started = false;
    bool m_disposed = false;
    int m_attempts = 0;
    quint64 m_runsStarted = 0;
    quint64 m_runsEnded = 0;
    std::vector<std::pair<quint64, std::coroutine_handle<>>> m_waiters;

    QTimer m_periodic;
    QTimer m_debounce;
    QTimer m_reconnect;
    QPointer<EventStream> m_stream;
};

}  // namespace verdanel
