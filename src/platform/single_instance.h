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
    // The link among a start's arguments (the first argument after the program), or empty.
    static QString linkFromArguments(const QStringList& arguments);

private:
    void onNewConnection();
    void onReadyRead(QLocalSocket* socket);
    void handleLine(const QByteArray& line);

    QString m_path;
    std::unique_ptr<QLocalServer> m_server;
    QStringList m_received;
};

}  // namespace verdanel
