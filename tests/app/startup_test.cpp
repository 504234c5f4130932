// The real executable at start-up, in temporary XDG folders and without a session bus: the
// hand-over of a second start and the entry arguments that choose its link.
#include "support/temp_dir.h"
#include "support/wait.h"

#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocalServer>
#include <QLocalSocket>
#include <QProcess>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <unistd.h>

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
    // The program's data folder and its database.
    QString dataFolder() const { return m_dir.path(QStringLiteral("data/Verdanel")); }
    QString database() const { return dataFolder() + QStringLiteral("/verdanel.db"); }

    // `platform` is the Qt platform the program would use; "none-such" makes building the
    // application object fail, so a start that exits 0 with it never built one. `runtime` replaces
    // the runtime folder (another session of the same user); `errors` keeps the program's error
    // output for readErrors instead of passing it on.
    std::unique_ptr<QProcess> start(const QString& platform, const QStringList& arguments = {},
                                    const QString& runtime = {}, bool errors = false) const {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("HOME"), m_dir.path(QStringLiteral("home")));
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), m_dir.path(QStringLiteral("config")));
        env.insert(QStringLiteral("XDG_DATA_HOME"), m_dir.path(QStringLiteral("data")));
        env.insert(QStringLiteral("XDG_CACHE_HOME"), m_dir.path(QStringLiteral("cache")));
        env.insert(QStringLiteral("XDG_STATE_HOME"), m_dir.path(QStringLiteral("state")));
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime.isEmpty() ? this->runtime() : runtime);
        // Neither the user's keyring nor the desktop's notifications.
        env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), QStringLiteral("unix:path=") + m_dir.path(QStringLiteral("no-bus")));
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), platform);
        env.insert(QStringLiteral("VERDANEL_REDUCED_MOTION"), QStringLiteral("1"));
        auto process = std::make_unique<QProcess>();
        process->setProcessEnvironment(env);
        process->setProcessChannelMode(errors ? QProcess::SeparateChannels : QProcess::ForwardedErrorChannel);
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

namespace {

// Waits for the program to say it cannot start (the failure window's text goes to its error
// output too); everything it wrote to that output by then.
QString failureSaid(QProcess& process, int timeoutMs = 30000) {
    QString said;
    waitUntil(
        [&] {
            said += QString::fromUtf8(process.readAllStandardError());
            return said.contains(QStringLiteral("verdanel: ")) || process.state() == QProcess::NotRunning;
        },
        timeoutMs);
    return said;
}

}  // namespace

// A database that cannot be used at start: the program stays up with the failure window, which
// names the cause in a plain sentence and the file's path, and leaves the file as it was. Once
// the cause is gone the next start uses the file.
TEST(StartUp, ADatabaseThatCannotBeUsedShowsTheFailureWindowAndStaysUp) {
    const struct Case {
        const char* name;
        std::function<void(const QString& path)> make;
        QString sentence;
        std::function<void(const QString& path)> repair;
    } cases[] = {
        {"damaged header",
         [](const QString& path) { writeFile(path, QByteArray(8192, char(0xA5))); },
         QStringLiteral("El archivo de datos de Verdanel está dañado y no se puede usar."),
         [](const QString& path) { QFile::rename(path, path + QStringLiteral(".dañado")); }},
        {"read-only",
         [](const QString& path) {
             writeFile(path, QByteArray());
             QFile::setPermissions(path, QFile::ReadOwner);
         },
         QStringLiteral("Verdanel no puede escribir en su archivo de datos."),
         [](const QString& path) { QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Root writes a read-only file all the same (the store's own tests cover it for root too).
        if (::geteuid() == 0 && c.name == std::string("read-only")) continue;
        Sandbox sandbox;
        ASSERT_TRUE(QDir().mkpath(sandbox.dataFolder()));
        c.make(sandbox.database());
        const QByteArray before = readFile(sandbox.database());

        std::unique_ptr<QProcess> app = sandbox.start(QStringLiteral("offscreen"), {}, {}, true);
        const QString said = failureSaid(*app);
        EXPECT_TRUE(said.contains(c.sentence)) << said.toStdString();
        EXPECT_TRUE(said.contains(sandbox.database())) << said.toStdString();
        processFor(300);
        EXPECT_EQ(app->state(), QProcess::Running) << "the program ended instead of showing the window";
        stop(*app);
        EXPECT_EQ(readFile(sandbox.database()), before);

        c.repair(sandbox.database());
        std::unique_ptr<QProcess> again = sandbox.start(QStringLiteral("offscreen"), {}, {}, true);
        EXPECT_FALSE(failureSaid(*again, 4000).contains(QStringLiteral("verdanel: ")));
        EXPECT_EQ(again->state(), QProcess::Running);
        stop(*again);
    }
}

// An empty database file. On a device with a saved session the file held that account's data,
// changes not yet sent among them: the start tells it with the damaged file's window and words and
// leaves the file as it is; moved aside, the next start makes a new one without a word (and pulls
// the account again). Without a session there was nothing to lose: the start goes on silently.
TEST(StartUp, AnEmptyDatabaseFileOfASignedInDeviceIsToldLikeADamagedOne) {
    for (bool signedIn : {true, false}) {
        SCOPED_TRACE(signedIn ? "signed in" : "signed out");
        Sandbox sandbox;
        ASSERT_TRUE(QDir().mkpath(sandbox.dataFolder()));
        const QString database = sandbox.database();
        // The saved session as the application keeps it without a Secret Service; its server is
        // not there.
        if (signedIn)
            ASSERT_TRUE(writeFile(
                sandbox.dataFolder() + QStringLiteral("/secretos.json"),
                QJsonDocument(QJsonObject{
                                  {"session_v1",
                                   R"({"server":"http://127.0.0.1:9","token":"t0k3n","user":{"id":"u1",)"
                                   R"("display_name":"Ana","email":null,"avatar_url":null,"is_admin":false,)"
                                   R"("timezone":"Europe/Madrid"}})"},
                                  {"last_server", "http://127.0.0.1:9"}})
                    .toJson()));
        ASSERT_TRUE(writeFile(database, QByteArray()));

        std::unique_ptr<QProcess> app = sandbox.start(QStringLiteral("offscreen"), {}, {}, true);
        if (signedIn) {
            const QString said = failureSaid(*app);
            EXPECT_TRUE(said.contains(QStringLiteral("El archivo de datos de Verdanel está dañado y no se puede usar. "
                                                     "No se ha modificado: muévelo a otra carpeta")))
                << said.toStdString();
            EXPECT_TRUE(said.contains(database)) << said.toStdString();
            EXPECT_EQ(said.count(QStringLiteral("verdanel: ")), 1) << said.toStdString();
            processFor(300);
            EXPECT_EQ(app->state(), QProcess::Running) << "the program ended instead of showing the window";
            stop(*app);
            EXPECT_EQ(readFile(database), QByteArray());
            for (const char* suffix : {"-wal", "-shm", "-journal"})
                EXPECT_FALSE(QFile::exists(database + QLatin1String(suffix))) << suffix;

            ASSERT_TRUE(QFile::rename(database, database + QStringLiteral(".vacio")));
            app = sandbox.start(QStringLiteral("offscreen"), {}, {}, true);
        }
        EXPECT_FALSE(failureSaid(*app, 4000).contains(QStringLiteral("verdanel: ")));
        EXPECT_EQ(app->state(), QProcess::Running);
        EXPECT_TRUE(waitUntil([&] { return QFileInfo(database).size() > 0; })) << "no store was made in the file";
        stop(*app);
    }
}

// Two sessions of the same user with their own runtime folders (so their single-instance sockets
// differ) and one data folder: the second does not open the database and says why.
TEST(StartUp, OneWriterPerDataFolder) {
    Sandbox sandbox;
    TempDir otherRuntime;
    QFile::setPermissions(otherRuntime.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    std::unique_ptr<QProcess> first = sandbox.start(QStringLiteral("offscreen"));
    ASSERT_TRUE(waitUntil(
        [&] { return QFile::exists(sandbox.database()) || first->state() == QProcess::NotRunning; }, 30000));
    ASSERT_EQ(first->state(), QProcess::Running);

    std::unique_ptr<QProcess> second = sandbox.start(QStringLiteral("offscreen"), {}, otherRuntime.path(), true);
    const QString said = failureSaid(*second);
    EXPECT_TRUE(said.contains(QStringLiteral("Verdanel ya está abierto con esta carpeta de datos"))) << said.toStdString();
    processFor(200);
    EXPECT_EQ(first->state(), QProcess::Running);
    stop(*second);
    stop(*first);

    // The first gone, the folder is free again.
    std::unique_ptr<QProcess> third = sandbox.start(QStringLiteral("offscreen"), {}, otherRuntime.path(), true);
    EXPECT_FALSE(failureSaid(*third, 4000).contains(QStringLiteral("verdanel: ")));
    stop(*third);
}
