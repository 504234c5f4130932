#pragma once

#include "data/wire/api_exception.h"
#include "data/wire/event_lines.h"

#include <QByteArray>
#include <QNetworkRequest>
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QTimer>
#include <optional>

class QNetworkAccessManager;
class QNetworkReply;

namespace verdanel {

struct EventLimits {
    int connectMs = 20000;  // to the response head
    int idleMs = 70000;     // without a line
};

// The server's event stream (GET /events) as revision announcements. Made by ApiClient::events();
// nothing is sent before start(). It ends once, with `finished` (an error or none), unless the
// listener cancels first, after which it emits nothing. It never reconnects by itself.
class EventStream : public QObject {
    Q_OBJECT
public:
    // `setupError`: the request could not be built; start() then finishes with it.
    EventStream(QNetworkRequest request, EventLimits limits, std::optional<ApiException> setupError,
                QObject* parent = nullptr);
    ~EventStream() override;

    void start();
    // Releases the connection in any state; no signal follows.
    void cancel();
    bool isClosed() const { return m_closed; }

signals:
    void revision(std::optional<qint64> rev);
    void finished(std::optional<verdanel::ApiException> error);

private:
    void onHead();
    void onData();
    void onFinished();
    // Hands complete lines to the reader; false when the stream was closed meanwhile.
    bool deliver(const QStringList& lines);
    void finish(std::optional<ApiException> error);
    void release();

    QNetworkRequest m_request;
    EventLimits m_limits;
    std::optional<ApiException> m_setupError;
    QPointer<QNetworkAccessManager> m_nam;
    QPointer<QNetworkReply> m_reply;
    QTimer m_timer;
    EventLineSplitter m_splitter;
    EventLineReader m_reader;
    bool m_started = false;
    bool m_reading = false;
    bool m_closed = false;
};

}  // namespace verdanel
