// The real executable at start-up, in temporary XDG folders and without a session bus: the
// hand-over of a second start and the entry arguments that choose its link.
#include "support/temp_dir.h"
#include "support/wait.h"

#include <QElapsedTimer>
#include <QFile>
#include <QLocalServer>
#include <QLocalSocket>
#include <QProcess>
#include <gtest/gtest.h>
#include <memory>

using namespace verdanel::test;

namespace {

// A home of its own for the program.
class Sandbox {
public:
    Sandbox() {
        for (const char* folder : {"home", "config", "data", "cache", "state", "runtime"})
            QDir().mkpath(m_dir.path(QString::fromLatin1(folder)));
        QFile::setPermissions(runtime(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    QString runtime() const { return m_dir.path(QStringLiteral("runtime")); }
    QString socketPath() const { return runtime() + QStringLiteral("/verdanel.sock"); }

    // `platform` is the Qt platform the program would use; "none-such" makes building the
    // application object fail, so a start that exits 0 with it never built one.
    std::unique_ptr<QProcess> start(const QString& platform, const QStringList& arguments = {}) const {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("HOME"), m_dir.path(QStringLiteral("home")));
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), m_dir.path(QStringLiteral("config")));
        env.insert(QStringLiteral("XDG_DATA_HOME"), m_dir.path(QStringLiteral("data")));
        env.insert(QStringLiteral("XDG_CACHE_HOME"), m_dir.path(QStringLiteral("cache")));
        env.insert(QStringLiteral("XDG_STATE_HOME"), m_dir.path(QStringLiteral("state")));
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime());
        // Neither the user's keyring nor the desktop's notifications.
        env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), QStringLiteral("unix:path=") + m_dir.path(QStringLiteral("no-bus")));
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), platform);
        env.insert(QStringLiteral("VERDANEL_REDUCED_MOTION"), QStringLiteral("1"));
        auto process = std::make_unique<QProcess>();
        process->setProcessEnvironment(env);
        process->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        process->setStandardOutputFile(QProcess::nullDevice());
        process->start(QStringLiteral(VERDANEL_EXECUTABLE), arguments);
        return process;
    }

private:
    TempDir m_dir;
};

// Waits (running this thread's event loop) for the program to end; its exit code, or -1 when it
// still runs after `timeoutMs`, -2 when it crashed.
int exitCodeOf(QProcess& process, int timeoutMs = 15000) {
    if (!waitUntil([&] { return process.state() == QProcess::NotRunning; }, timeoutMs)) return -1;
    return process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -2;
}

void stop(QProcess& process) {
    if (process.state() == QProcess::NotRunning) return;
    process.terminate();
    if (!waitUntil([&] { return process.state() == QProcess::NotRunning; }, 5000)) process.kill();
    process.waitForFinished(2000);
}

// Plays the running instance: records each line a start hands over and answers "ok", except
// that the first `hangUps` peers are dropped without an answer.
struct FakeInstance {
    QLocalServer server;
    QStringList lines;
    int hangUps = 0;

    bool listen(const QString& path) {
        QObject::connect(&server, &QLocalServer::newConnection, [this] {
            while (QLocalSocket* peer = server.nextPendingConnection()) {
                QObject::connect(peer, &QLocalSocket::readyRead, peer, [this, peer] {
                    if (!peer->canReadLine()) return;
                    lines << QString::fromUtf8(peer->readLine().chopped(1));
                    if (hangUps > 0) {
                        --hangUps;
                        peer->abort();
                        return;
                    }
                    peer->write("ok\n");
                    peer->flush();
                    peer->disconnectFromServer();
                });
            }
        });
        return server.listen(path);
    }
};

}  // namespace

TEST(StartUp, SecondStartsHandOverBeforeBuildingTheApplicationAndTheFirstRunsOn) {
    Sandbox sandbox;
    std::unique_ptr<QProcess> first = sandbox.start(QStringLiteral("offscreen"));
    // Listening once a client can connect (it hangs up without a line, which the instance ignores).
    ASSERT_TRUE(waitUntil(
        [&] {
            if (first->state() == QProcess::NotRunning) return true;
            QLocalSocket probe;
            probe.connectToServer(sandbox.socketPath());
            return probe.waitForConnected(100);
        },
        30000));
    ASSERT_EQ(first->state(), QProcess::Running) << "the first instance ended with " << first->exitCode();

    const QStringList starts[] = {
        {QStringLiteral("verdanel://join?server=http%3A%2F%2F127.0.0.1%3A9&token=abc")},
        {},
    };
    for (const QStringList& arguments : starts) {
        QElapsedTimer clock;
        clock.start();
        std::unique_ptr<QProcess> second = sandbox.start(QStringLiteral("none-such"), arguments);
        EXPECT_EQ(exitCodeOf(*second), 0) << arguments.join(u' ').toStdString();
        EXPECT_LT(clock.elapsed(), 15000);
        stop(*second);
    }
    processFor(200);
    EXPECT_EQ(first->state(), QProcess::Running);
    stop(*first);
}

// Without the instance's "ok", the start builds the application and hands over again under the
// lock; both hand-overs carry the first verdanel: link among the arguments (the program path is
// not one of them), read before and after the application object exists.
TEST(StartUp, EntryArgumentsChooseTheStartLinkInTheirOrder) {
    const QString link = QStringLiteral("verdanel://abrir?nombre=ñandú");
    const QStringList arguments{QStringLiteral("dos palabras"), link, QStringLiteral("verdanel://join?token=2")};
    struct Case {
        const char* name;
        QString platform;
        int hangUps;
        QStringList arguments;
        QStringList lines;
    } cases[] = {
        {"taken at once", QStringLiteral("none-such"), 0, arguments, {link}},
        {"taken on the second try", QStringLiteral("offscreen"), 1, arguments, {link, link}},
        {"no link among them", QStringLiteral("none-such"), 0,
         {QStringLiteral("https://evil.example/"), QStringLiteral("verdanel://") + QString(5000, u'a')}, {QString()}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Sandbox sandbox;
        FakeInstance instance;
        instance.hangUps = c.hangUps;
        ASSERT_TRUE(instance.listen(sandbox.socketPath()));
        std::unique_ptr<QProcess> start = sandbox.start(c.platform, c.arguments);
        EXPECT_EQ(exitCodeOf(*start), 0);
        processFor(50);
        EXPECT_EQ(instance.lines, c.lines) << "«" << instance.lines.join(QStringLiteral("» «")).toStdString() << "»";
        stop(*start);
    }
}
