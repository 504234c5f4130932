#pragma once

#include "platform/deep_link_platform.h"

#include <QLocalServer>
#include <QPointer>
#include <memory>
#include <optional>

class QLocalSocket;

namespace verdanel {

// One running instance per user. The first start listens on a local socket in the user's runtime
// folder; a later start connects, hands over its link (or an empty line) and exits 0.
//
// The socket is created user-only; on Linux the peer's uid must be ours. A peer sends one line of
// at most kMaxLineBytes bytes and is disconnected after it; only verdanel: links are passed on.
// A socket left behind by a killed instance is detected (nobody answers) and replaced.
class SingleInstance final : public LinkSource {
    Q_OBJECT
public:
    static constexpr qsizetype kMaxLineBytes = 4096;
    static constexpr int kMaxPeers = 8;

    // `socketPath` empty: "verdanel.sock" in the user's runtime folder.
    explicit SingleInstance(QString socketPath = {}, QObject* parent = nullptr);
    ~SingleInstance() override;

    // Hands `link` to a running instance and returns true (the caller then exits 0); otherwise this
    // process becomes the running instance, keeps `link` as its start link and returns false.
    // Blocks for at most a few seconds; call before the event loop runs.
    bool handOverOrListen(const QString& link);

    bool isListening() const;
    QString socketPath() const { return m_path; }

    QStringList takeReceivedLinks() override;

    // The text as a link worth passing on (a verdanel: URL of bounded size), or nullopt.
    static std::optional<QString> acceptLink(const QString& text);
    // The start link among a start's entry arguments (without the program path): the first one
    // that acceptLink takes, or empty.
    static QString linkFromArguments(const QStringList& entryArguments);
    // "verdanel.sock" in the user's runtime folder; needs no application object.
    static QString defaultSocketPath();

    // The hand-over of a start before anything else of the program exists: a plain Unix socket
    // client that sends `link` (when acceptLink takes it, else an empty line that only brings the
    // running window forward) and waits at most 1.5 s for the instance's "ok". True when the line
    // was handed over: the instance answered, or it holds the line unanswered (it is still busy
    // starting and reads it once its event loop runs). False when nobody listens, the socket
    // belongs to a dead instance or the instance hung up without taking the line; the caller then
    // builds the application and runs handOverOrListen. Always false where there are no Unix
    // sockets.
    static bool handOverBeforeStart(const QString& socketPath, const QString& link);

private:
    void onNewConnection();
    void onReadyRead(QLocalSocket* socket);
    void handleLine(const QByteArray& line);

    QString m_path;
    std::unique_ptr<QLocalServer> m_server;
    QStringList m_received;
};

}  // namespace verdanel
