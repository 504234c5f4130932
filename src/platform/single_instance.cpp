/*
 * Lets one copy of the program own a local socket, and passes the link of any later start to it.
 * The starting side has two routes: handOverBeforeStart tries a quick delivery with plain system
 * calls, and handOverOrListen either delivers or becomes the listener. On the listening side a
 * connection carries one line, which is read, acknowledged and turned into signals. acceptLink
 * filters links at both ends. The listener's own start link waits in m_received until
 * takeReceivedLinks collects it.
 */
#include "platform/single_instance.h"

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QLocalSocket>
#include <QLockFile>
#include <QStandardPaths>
#include <QTimer>
#include <QUrl>

#ifdef Q_OS_UNIX
#include <cerrno>
#include <chrono>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>
#endif

namespace verdanel {

namespace {

// In handOverBeforeStart this is the budget for the whole exchange; in handOverOrListen each wait
// gets it separately.
constexpr int kConnectMs = 1500;
constexpr int kPeerDeadlineMs = 5000;

// Compares the user id the kernel recorded for the other end with our own; if it cannot be read,
// the peer is refused.
bool peerIsUs(QLocalSocket* socket) {
#ifdef Q_OS_LINUX
    struct ucred cred {};
    socklen_t len = sizeof cred;
    if (::getsockopt(int(socket->socketDescriptor()), SOL_SOCKET, SO_PEERCRED, &cred, &len) != 0) return false;
    return cred.uid == ::getuid();
#else
    Q_UNUSED(socket);
    return true;  // the pipe's own access list admits this user alone
#endif
}

}  // namespace

SingleInstance::SingleInstance(QString socketPath, QObject* parent)
    : LinkSource(parent), m_path(std::move(socketPath)) {
    if (m_path.isEmpty()) m_path = defaultSocketPath();
}

QString SingleInstance::defaultSocketPath() {
    return QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation) + QStringLiteral("/verdanel.sock");
}

SingleInstance::~SingleInstance() = default;

std::optional<QString> SingleInstance::acceptLink(const QString& text) {
    const QString trimmed = text.trimmed();
    // The limit counts UTF-8 bytes, the form in which the link travels, so "é" counts as two.
    if (trimmed.isEmpty() || trimmed.toUtf8().size() > kMaxLineBytes) return std::nullopt;
    // A line break inside the link would end the one-line message early. Trimming came first, so
    // one at either end does no harm.
    if (std::any_of(trimmed.begin(), trimmed.end(), [](QChar c) { return c.category() == QChar::Other_Control; }))
        return std::nullopt;
    const QUrl url(trimmed, QUrl::StrictMode);
    if (!url.isValid() || url.scheme() != QLatin1String("verdanel")) return std::nullopt;
    return trimmed;
}

QString SingleInstance::linkFromArguments(const QStringList& entryArguments) {
    // The first acceptable argument wins and the rest are ignored; an empty string means there was
    // none.
    for (const QString& argument : entryArguments)
        if (const std::optional<QString> link = acceptLink(argument)) return *link;
    return {};
}

#ifdef Q_OS_UNIX
namespace {

// A descriptor closed when it goes out of scope.
struct Descriptor {
    // Negative when socket() failed, in which case there is nothing to close. A copy of the struct
    // would close the same descriptor twice.
    int fd;
    ~Descriptor() {
        if (fd >= 0) ::close(fd);
    }
};

// Waits for `events` on `fd` until `deadline`; false on timeout or error.
bool waitFor(int fd, short events, std::chrono::steady_clock::time_point deadline) {
    for (;;) {
        // Worked out again on each round, so signals that interrupt poll cannot stretch the wait
        // past the deadline.
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) return false;
        pollfd p{fd, events, 0};
        const int ready = ::poll(&p, 1, int(left.count()));
        // A hang-up or socket error also counts as ready; the caller's next system call tells
        // which it was.
        if (ready > 0) return true;
        if (ready < 0 && errno != EINTR) return false;
    }
}

}  // namespace
#endif

// True means the running instance has the line and this start can end; false means the start must
// go on to handOverOrListen.
bool SingleInstance::handOverBeforeStart(const QString& socketPath, const QString& link) {
#ifdef Q_OS_UNIX
    using Clock = std::chrono::steady_clock;
    const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(kConnectMs);

    const QByteArray path = QFile::encodeName(socketPath);
    sockaddr_un address{};
    // The path needs room for its closing zero, which the zeroed struct supplies: with the 108
    // bytes Linux gives sun_path, 107 are usable.
    if (path.isEmpty() || path.size() >= qsizetype(sizeof address.sun_path)) return false;
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path, path.constData(), size_t(path.size()));

    const Descriptor socket{::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0)};
    if (socket.fd < 0) return false;
    // Non-blocking: a dead instance's socket refuses at once, and a swamped one (full backlog)
    // does not hold this start; both go on to the full hand-over.
    if (::connect(socket.fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
        if (errno != EINPROGRESS || !waitFor(socket.fd, POLLOUT, deadline)) return false;
        // Becoming writable only shows that the attempt is over; SO_ERROR tells whether it
        // succeeded.
        int error = 0;
        socklen_t length = sizeof error;
        if (::getsockopt(socket.fd, SOL_SOCKET, SO_ERROR, &error, &length) != 0 || error != 0) return false;
    }

    // Only what the running instance would accept travels: one bounded verdanel: line, or nothing.
    const QByteArray line = acceptLink(link).value_or(QString()).toUtf8() + '\n';
    qsizetype sent = 0;
    while (sent < line.size()) {
        // MSG_NOSIGNAL turns a closed peer into an error return instead of a SIGPIPE that would
        // end this process. A short send is normal, and the loop carries on from `sent`.
        const ssize_t n = ::send(socket.fd, line.constData() + sent, size_t(line.size() - sent), MSG_NOSIGNAL);
        if (n > 0) {
            sent += n;
        } else if (n < 0 && errno == EINTR) {
            continue;
        } else if (n < 0 && errno == EAGAIN) {
            if (!waitFor(socket.fd, POLLOUT, deadline)) return false;
        } else {
            return false;
        }
    }

    char reply[8];
    qsizetype received = 0;
    // The listener answers "ok\n", which may arrive in pieces; the first two bytes decide. Each
    // recv is limited to the space left in `reply`.
    while (received < 2) {
        // Unanswered in time: the instance is alive (it accepted the connection) and keeps the line.
        if (!waitFor(socket.fd, POLLIN, deadline)) return true;
        const ssize_t n = ::recv(socket.fd, reply + received, size_t(qsizetype(sizeof reply) - received), 0);
        if (n > 0) received += n;
        else if (n == 0 || (errno != EINTR && errno != EAGAIN)) return false;  // hung up without taking it
    }
    return reply[0] == 'o' && reply[1] == 'k';
#else
    Q_UNUSED(socketPath);
    Q_UNUSED(link);
    return false;
#endif
}

bool SingleInstance::isListening() const {
    return m_server && m_server->isListening();
}

bool SingleInstance::handOverOrListen(const QString& link) {
    const std::optional<QString> accepted = acceptLink(link);
    if (!link.trimmed().isEmpty() && !accepted) qDebug().noquote() << "enlace: enlace de inicio no válido";

    // Two starts at the same moment must not both decide they are the first.
    QDir().mkpath(QFileInfo(m_path).absolutePath());
    QLockFile lock(m_path + QStringLiteral(".lock"));
    lock.setStaleLockTime(10'000);
    // Not getting the lock within 3 s does not stop the start; it goes on unlocked, which is why
    // the unlock below is conditional.
    const bool locked = lock.tryLock(3000);

    QLocalSocket socket;
    socket.connectToServer(m_path);
    if (socket.waitForConnected(kConnectMs)) {
        socket.write(accepted.value_or(QString()).toUtf8() + '\n');
        socket.waitForBytesWritten(kConnectMs);
        // Wait for the running instance to acknowledge (or hang up) so the link is not lost.
        socket.waitForReadyRead(kConnectMs);
        // Once connected, this start counts as handed over whatever came back, so it never opens a
        // second listener.
        socket.disconnectFromServer();
        return true;
    }

    // Nobody answers: whatever socket file is there belongs to a dead instance.
    QLocalServer::removeServer(m_path);
    m_server = std::make_unique<QLocalServer>();
    // Takes effect only when set before listen, which creates the socket file with these
    // permissions.
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    m_server->setMaxPendingConnections(kMaxPeers);
    if (!m_server->listen(m_path)) {
        qDebug().noquote() << "enlace: no se pudo escuchar en" << m_path << m_server->errorString();
        // The program still runs without a listener; isListening then reports false.
        m_server.reset();
    } else {
        connect(m_server.get(), &QLocalServer::newConnection, this, &SingleInstance::onNewConnection);
    }
    if (locked) lock.unlock();
    // Queued rather than emitted, since receivers may not be connected yet this early.
    if (accepted) m_received << *accepted;
    return false;
}

QStringList SingleInstance::takeReceivedLinks() {
    return std::exchange(m_received, {});
}

void SingleInstance::onNewConnection() {
    while (QLocalSocket* socket = m_server->nextPendingConnection()) {
        // Accepted sockets are children of the server until deleted, so the count includes the new
        // one: kMaxPeers are served and one more is turned away.
        const int peers = int(m_server->findChildren<QLocalSocket*>(QString(), Qt::FindDirectChildrenOnly).size());
        if (peers > kMaxPeers || !peerIsUs(socket)) {
            socket->abort();
            socket->deleteLater();
            continue;
        }
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] { onReadyRead(socket); });
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        // A peer that never finishes its line is dropped.
        QTimer::singleShot(kPeerDeadlineMs, socket, [socket] { socket->abort(); });
        // Bytes that came before readyRead was connected would raise no further signal.
        if (socket->bytesAvailable() > 0) onReadyRead(socket);
    }
}

void SingleInstance::onReadyRead(QLocalSocket* socket) {
    if (socket->property("done").toBool()) {
        socket->readAll();
        return;
    }
    // Peeking leaves an unfinished line in the buffer for the next call. The two extra bytes make
    // room for "\r\n" after a line of full length.
    const QByteArray buffered = socket->peek(kMaxLineBytes + 2);
    const qsizetype newline = buffered.indexOf('\n');
    if (newline < 0) {
        if (buffered.size() > kMaxLineBytes) socket->abort();
        return;
    }
    // Marked before the reply, so anything the peer sends after its first line is discarded by the
    // check above.
    socket->setProperty("done", true);
    QByteArray line = socket->read(newline + 1);
    line.chop(1);
    if (line.endsWith('\r')) line.chop(1);
    // Confirms that the line arrived, not that its link is valid. disconnectFromServer still sends
    // these bytes before it closes.
    socket->write("ok\n");
    socket->disconnectFromServer();
    handleLine(line);
}

void SingleInstance::handleLine(const QByteArray& line) {
    // A start without a link sends a bare newline, which only asks the running instance to come
    // forward.
    if (line.trimmed().isEmpty()) {
        emit activationRequested();
        return;
    }
    // Checked again because the sender need not be this program and may not have filtered its
    // text.
    const std::optional<QString> link = acceptLink(QString::fromUtf8(line));
    if (!link) {
        qDebug().noquote() << "enlace: se descarta un enlace recibido que no es verdanel://";
        return;
    }
    // A link also activates the program, and receivers get that signal before the link itself.
    emit activationRequested();
    emit linkReceived(*link);
}

}  // namespace verdanel
