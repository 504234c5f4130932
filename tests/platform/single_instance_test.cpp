/*
 * Checks how a second start passes its link to the running instance, and what that instance
 * accepts. The process tests run real probe programs and follow them through the text they print.
 * The later tests call SingleInstance directly, with local sockets playing the other side. Waiting
 * is done with waitUntil, which keeps this thread's event loop running, because probe output and
 * socket signals arrive through it.
 */
#include "platform/single_instance.h"

#include "support/temp_dir.h"
#include "support/wait.h"

#include <QLocalServer>
#include <QLocalSocket>
#include <QProcess>
#include <QSignalSpy>
#include <gtest/gtest.h>

#include <csignal>
#include <cstring>
#include <future>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

using namespace verdanel;
using verdanel::test::TempDir;
using verdanel::test::waitUntil;

namespace {

// A probe process that is the running instance (or hands over) for `socketPath`.
struct Probe {
    QProcess process;
    QString output;

    // The link is passed even when empty, so the probe gets two arguments in either case.
    void start(const QString& socketPath, const QString& link = {}) {
        process.setProgram(QStringLiteral(VERDANEL_INSTANCE_PROBE));
        process.setArguments({socketPath, link});
        // Output can arrive in pieces, so it is appended; tests search the text gathered so far.
        // The slot runs while the event loop does, that is, inside waitUntil or processFor.
        QObject::connect(&process, &QProcess::readyReadStandardOutput,
                         [this] { output += QString::fromUtf8(process.readAllStandardOutput()); });
        process.start();
    }
    // Searches the whole output, since a probe started with a link prints its "start:" line before
    // "listening".
    bool waitListening() {
        return waitUntil([this] { return output.contains(QStringLiteral("listening\n")); }, 10000);
    }
    // Closing the write channel gives the probe end of file on its standard input, and it has
    // three seconds to exit before it is killed. This happens in the destructor body, while output
    // still exists for the slot that appends to it.
    ~Probe() {
        if (process.state() != QProcess::NotRunning) {
            process.closeWriteChannel();
            if (!waitUntil([this] { return process.state() == QProcess::NotRunning; }, 3000)) process.kill();
            process.waitForFinished(1000);
        }
    }
};

// Returns the exit code of the second start, -1 if it is still running after 10 s, or -2 if it
// crashed, so a test that expects 0 also notices a hang or a crash. Waiting through the event loop
// lets the first probe's output be read meanwhile.
int runSecondStart(const QString& socketPath, const QString& link) {
    Probe second;
    second.start(socketPath, link);
    if (!waitUntil([&] { return second.process.state() == QProcess::NotRunning; }, 10000)) return -1;
    return second.process.exitStatus() == QProcess::NormalExit ? second.process.exitCode() : -2;
}

}  // namespace

TEST(SingleInstanceProcesses, SecondStartHandsItsLinkToTheFirstAndExitsZero) {
    TempDir dir;
    const QString path = dir.path(QStringLiteral("verdanel.sock"));
    Probe first;
    first.start(path);
    // The first probe must be listening before the second starts, or the second could become the
    // running instance itself.
    ASSERT_TRUE(first.waitListening()) << first.output.toStdString();

    // The percent escapes must arrive as they were sent: %20 stays %20 and does not turn into a
    // space.
    const QString link = QStringLiteral("verdanel://join?server=https%3A%2F%2Fa.example&token=t%20k");
    EXPECT_EQ(runSecondStart(path, link), 0);
    ASSERT_TRUE(waitUntil([&] { return first.output.contains(QStringLiteral("link:")); }));
    // Comparing the whole output also rules out a "start:" line and a link delivered twice.
    EXPECT_EQ(first.output, QStringLiteral("listening\nlink:") + link + QStringLiteral("\n"));

    // A start without a link also hands over (and passes no link on).
    EXPECT_EQ(runSecondStart(path, {}), 0);
    // Gives an unwanted second "link:" line time to show up before the count.
    test::processFor(100);
    EXPECT_EQ(first.output.count(QStringLiteral("link:")), 1);
}

TEST(SingleInstanceProcesses, StaleSocketOfAKilledInstanceIsReplaced) {
    TempDir dir;
    const QString path = dir.path(QStringLiteral("verdanel.sock"));
    {
        // SIGKILL leaves the probe no chance to delete its socket file, which is the state the
        // next start has to cope with.
        Probe killed;
        killed.start(path);
        ASSERT_TRUE(killed.waitListening());
        ::kill(pid_t(killed.process.processId()), SIGKILL);
        killed.process.waitForFinished(5000);
    }
    ASSERT_TRUE(QFileInfo::exists(path));  // the dead instance's socket is still there

    Probe next;
    next.start(path, QStringLiteral("verdanel://join?server=x&token=1"));
    ASSERT_TRUE(next.waitListening()) << next.output.toStdString();
    // A link from the instance's own command line is printed as "start:", one handed over later as
    // "link:".
    EXPECT_TRUE(next.output.startsWith(QStringLiteral("start:verdanel://join?server=x&token=1\n")));
    EXPECT_EQ(runSecondStart(path, QStringLiteral("verdanel://join?server=y&token=2")), 0);
    EXPECT_TRUE(waitUntil([&] { return next.output.contains(QStringLiteral("link:verdanel://join?server=y&token=2\n")); }));
}

TEST(SingleInstance, RejectsWhatIsNotOneBoundedVerdanelLine) {
    TempDir dir;
    SingleInstance instance(dir.path(QStringLiteral("s.sock")));
    // False means that no other instance took the link and this one now listens, which the sockets
    // below depend on.
    ASSERT_FALSE(instance.handOverOrListen(QStringLiteral("https://not-ours.example/")));
    EXPECT_TRUE(instance.takeReceivedLinks().isEmpty());  // a start link of another scheme is dropped
    QSignalSpy links(&instance, &LinkSource::linkReceived);
    QSignalSpy activations(&instance, &LinkSource::activationRequested);

    // Sends raw bytes as one peer and tells whether the instance closed the connection. The
    // instance has to hang up after good and bad input alike; if it does not, the wait runs out
    // and the result is false.
    auto send = [&](const QByteArray& bytes) {
        QLocalSocket peer;
        peer.connectToServer(instance.socketPath());
        EXPECT_TRUE(waitUntil([&] { return peer.state() == QLocalSocket::ConnectedState; }));
        peer.write(bytes);
        peer.flush();
        waitUntil([&] { return peer.state() == QLocalSocket::UnconnectedState; });
        return peer.state() == QLocalSocket::UnconnectedState;
    };

    EXPECT_TRUE(send(QByteArray(SingleInstance::kMaxLineBytes + 10, 'a')));  // cut off, never a line
    EXPECT_TRUE(send("https://evil.example/\n"));
    EXPECT_TRUE(send("verdanel://join?token=1\nverdanel://join?token=2\n"));  // one line per peer
    EXPECT_TRUE(send("\n"));
    // Of the four peers, the oversized one and the https one cause no signal at all. The third
    // gives token=1 and its second line is ignored.
    ASSERT_EQ(links.size(), 1);
    EXPECT_EQ(links.at(0).at(0).toString(), QStringLiteral("verdanel://join?token=1"));
    EXPECT_EQ(activations.size(), 2);  // the link and the bare start
}

TEST(SingleInstance, AcceptsOnlyVerdanelLinks) {
    struct Case {
        const char* text;
        bool accepted;
    } cases[] = {
        {"verdanel://join?server=https://a&token=b", true},
        {"  VERDANEL://join?token=1  ", true},
        {"verdanel:open", true},
        {"https://a.example/i/abc", false},
        {"file:///etc/passwd", false},
        {"", false},
        {"verdanel://join?token=1\r\nverdanel://x", false},
        {"not a url at all", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(SingleInstance::acceptLink(QString::fromUtf8(c.text)).has_value(), c.accepted) << c.text;
    // The scheme is right, but with 5011 characters the link is too long.
    EXPECT_FALSE(SingleInstance::acceptLink(QStringLiteral("verdanel://") + QString(5000, u'a')));
}

// In the last case the first three entries fail for their scheme, an embedded line break and their
// length, so the fourth is taken and returned without its surrounding spaces. When no entry
// qualifies the result is an empty string.
TEST(SingleInstance, StartLinkIsTheFirstEntryArgumentThatIsAVerdanelLink) {
    struct Case {
        QStringList arguments;
        QString link;
    } cases[] = {
        {{}, {}},
        {{QStringLiteral("dos palabras"), QStringLiteral("ñandú")}, {}},
        {{QStringLiteral("dos palabras"), QStringLiteral("verdanel://abrir?nombre=ñandú"),
          QStringLiteral("verdanel://join?token=2")},
         QStringLiteral("verdanel://abrir?nombre=ñandú")},
        {{QStringLiteral("https://evil.example/"), QStringLiteral("verdanel://join?token=1\nx"),
          QStringLiteral("verdanel://") + QString(5000, u'a'), QStringLiteral(" verdanel://join?token=3 ")},
         QStringLiteral("verdanel://join?token=3")},
    };
    for (const Case& c : cases)
        EXPECT_EQ(SingleInstance::linkFromArguments(c.arguments), c.link) << c.arguments.join(u'|').toStdString();
}

// The hand-over before the application exists is a blocking client: it runs on a thread here while
// this thread's event loop plays the running instance.
TEST(SingleInstance, HandOverBeforeStartCountsOnlyALineTheInstanceTook) {
    // With none there is no socket file; with dead the file exists but refuses connections. The
    // other three listen: answers reads the line and replies ok, hangsUp reads it and closes
    // without a reply, and silent never reads.
    enum class Instance { none, dead, answers, hangsUp, silent };
    struct Case {
        const char* name;
        Instance instance;
        QString link;
        bool handedOver;
        QByteArray line;  // what the instance read ("-" when it read nothing)
    } cases[] = {
        {"nobody listens", Instance::none, QStringLiteral("verdanel://join?token=1"), false, "-"},
        {"socket of a dead instance", Instance::dead, QStringLiteral("verdanel://join?token=1"), false, "-"},
        {"the instance answers ok", Instance::answers, QStringLiteral("verdanel://join?token=ñ"), true,
         "verdanel://join?token=ñ"},
        {"a link of another scheme travels as an empty line", Instance::answers,
         QStringLiteral("https://evil.example/"), true, ""},
        {"a plain start sends an empty line", Instance::answers, QString(), true, ""},
        {"the instance hangs up without ok", Instance::hangsUp, QStringLiteral("verdanel://join?token=1"), false,
         "verdanel://join?token=1"},
        {"a busy instance keeps the line", Instance::silent, QStringLiteral("verdanel://join?token=1"), true, "-"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        const QString path = dir.path(QStringLiteral("verdanel.sock"));
        QLocalServer server;
        // The dash stands for "nothing read", which must differ from the empty line a plain start
        // sends.
        QByteArray line = "-";
        int deadFd = -1;
        if (c.instance == Instance::dead) {
            // A socket file that nobody listens on any more.
            deadFd = ::socket(AF_UNIX, SOCK_STREAM, 0);
            sockaddr_un address{};
            address.sun_family = AF_UNIX;
            const QByteArray bytes = QFile::encodeName(path);
            std::memcpy(address.sun_path, bytes.constData(), size_t(bytes.size()));
            // bind creates the socket file, and since listen is never called, a client finds the
            // path but cannot connect.
            ASSERT_EQ(::bind(deadFd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
        } else if (c.instance != Instance::none) {
            ASSERT_TRUE(server.listen(path));
            if (c.instance != Instance::silent) {
                QObject::connect(&server, &QLocalServer::newConnection, [&] {
                    QLocalSocket* peer = server.nextPendingConnection();
                    QObject::connect(peer, &QLocalSocket::readyRead, peer, [&, peer] {
                        // readyRead may come with part of a line; the rest triggers it again.
                        if (!peer->canReadLine()) return;
                        // Removes the newline, so a bare "\n" becomes the empty line expected in
                        // the table.
                        line = peer->readLine().chopped(1);
                        if (c.instance == Instance::answers) {
                            peer->write("ok\n");
                            peer->flush();
                        }
                        peer->disconnectFromServer();
                    });
                });
            }
        }
        // The client blocks, so it needs its own thread. Calling get() straight away would block
        // this one too, and the server could never answer; the future is polled from the event
        // loop instead.
        auto handedOver = std::async(std::launch::async, [&] { return SingleInstance::handOverBeforeStart(path, c.link); });
        ASSERT_TRUE(waitUntil([&] { return handedOver.wait_for(std::chrono::seconds(0)) == std::future_status::ready; }, 10000));
        EXPECT_EQ(handedOver.get(), c.handedOver);
        // Handles socket events still queued after the client returned, so that line is final when
        // it is compared.
        test::processFor(20);
        EXPECT_EQ(QString::fromUtf8(line), QString::fromUtf8(c.line));
        if (deadFd >= 0) ::close(deadFd);
    }
}
