#pragma once

#include "core/imported.h"
#include "records/clock.h"
#include "records/pause.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QUrl>
#include <QCoro/QCoroTask>

#include <chrono>
#include <functional>
#include <memory>

class QNetworkAccessManager;

namespace verdanel {

// Where the To Do importer talks to and how it waits. The defaults are the real services; tests
// point both hosts at a loopback fake and hand in a fake clock and a recording sleeper.
struct MsTodoSettings {
    // Sign-in host of the identity platform (device code and token endpoints below it).
    QString identityHost = QStringLiteral("https://login.microsoftonline.com");
    // Root of the tasks service, version 1.0. Next-page links are followed only to this origin.
    QString graphRoot = QStringLiteral("https://graph.microsoft.com/v1.0");
    // The page for typing the user code when the identity platform names none (or a non-https one).
    QString verificationPage = QStringLiteral("https://microsoft.com/devicelogin");
    // Longest silence of one request (head or body), in milliseconds.
    int requestTimeoutMs = 30000;
    // Largest answer body accepted, in bytes.
    qint64 maxBodyBytes = 32 * 1024 * 1024;
    // Opens the verification page in the browser; unset: nothing is opened.
    std::function<bool(const QUrl&)> openUrl;
    // The clock of the sign-in deadline and of the reminders' "now"; null: the system clock.
    const Clock* clock = nullptr;
    // The wait between two token requests; unset: a real pause. It must end once `stop` is stopped,
    // which the importer does when it goes away.
    std::function<QCoro::Task<>(std::chrono::milliseconds, WaitStop stop)> sleep;
};

// What `start` returns: the user types `userCode` at `verificationUri`, while `token` polls.
struct MsTodoSignIn {
    QCoro::Task<QString> token;  // the access token, or the failure of the sign-in
    QString userCode;
    QString verificationUri;  // always https
};

// Reads every list and task of a Microsoft To Do account: sign-in with the OAuth 2.0 device
// authorization grant, then the lists and tasks through the tasks service, converted into
// ImportedList records. One importer serves one import; the token lives only in memory.
// Every failure it raises itself is an ApiException whose message is a Spanish sentence to show;
// failures of the HTTP transfer itself are the client's usual ApiException.
class MsTodoImporter : public QObject {
    Q_OBJECT
public:
    explicit MsTodoImporter(QString clientId, MsTodoSettings settings = {}, QObject* parent = nullptr);
    ~MsTodoImporter() override;

    const QString& clientId() const { return m_clientId; }
    const MsTodoSettings& settings() const { return m_settings; }

    // Asks for a device code and starts polling for the token at once.
    QCoro::Task<MsTodoSignIn> start();
    // Stops the polling of a pending token (checked before each wait). An importer that goes away
    // ends a wait under way and a request in flight at once: its token fails with "Cancelado".
    void cancel() { m_cancelled = true; }
    bool isCancelled() const { return m_cancelled; }
    // Opens `uri` with the settings' opener, only when it is an https address; false otherwise.
    bool openVerificationPage(const QString& uri) const;

    // Every list with its tasks; `onList` gets each list's name before its tasks are read.
    QCoro::Task<QList<ImportedList>> fetch(QString token, std::function<void(const QString&)> onList = {});

    // Error codes of the failures this importer raises.
    static inline const QString kRefused = QStringLiteral("todo_refused");
    static inline const QString kSignInFailed = QStringLiteral("todo_sign_in");
    static inline const QString kCancelled = QStringLiteral("cancelled");
    static inline const QString kExpired = QStringLiteral("expired");
    static inline const QString kGraphStatus = QStringLiteral("graph_http");
    static inline const QString kBadAnswer = QStringLiteral("todo_bad_answer");

private:
    struct Answer {
        int status = 0;
        QByteArray body;
        QByteArray contentType;
    };
    QCoro::Task<Answer> send(QUrl url, QByteArray form, QString bearer);
    QCoro::Task<QString> poll(QString deviceCode, int intervalSeconds, QDateTime deadline);
    QCoro::Task<QList<QJsonObject>> all(QString token, QUrl first);
    QCoro::Task<> wait(std::chrono::milliseconds duration);
    bool isGraphOrigin(const QUrl& url) const;
    const Clock& clock() const { return m_settings.clock ? *m_settings.clock : Clock::real(); }

    QString m_clientId;
    MsTodoSettings m_settings;
    // Shared with requests in flight, so an answer arriving after the importer is gone is harmless.
    std::shared_ptr<QNetworkAccessManager> m_client;
    std::shared_ptr<bool> m_alive;
    // Stopped when the importer goes away: ends the wait between two polls.
    WaitStop m_gone;
    bool m_cancelled = false;
};

}  // namespace verdanel
