// verdanel-demo <verdanel executable>: lets anyone try every screen without a server of their own.
// Starts the test server with the demo account on a free loopback port, then the application with
// its own data, configuration and runtime folders (a temporary home, removed afterwards) and with
// that address as the last server used, so the connect screen offers it. Quitting the application
// stops the server.
#include "platform/linux/file_secret_store.h"
#include "support/demo_account.h"
#include "support/test_server.h"

#include <QCoreApplication>
#include <QDate>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <cstdio>

using namespace verdanel;
using namespace verdanel::test;

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() < 2 || !QFileInfo(args.at(1)).isExecutable()) {
        std::fprintf(stderr, "uso: verdanel-demo <ejecutable de verdanel>\n");
        return 2;
    }

    TestServer server;
    if (!server.listen()) {
        std::fprintf(stderr, "El servidor de pruebas no pudo escuchar.\n");
        return 1;
    }
    seedDemoAccount(server, QDate::currentDate());

    QTemporaryDir home;
    if (!home.isValid()) {
        std::fprintf(stderr, "No se pudo crear la carpeta temporal.\n");
        return 1;
    }
    const QDir root(home.path());
    for (const char* sub : {"data", "config", "cache", "runtime"}) root.mkpath(QString::fromLatin1(sub));
    QFile::setPermissions(root.filePath(QStringLiteral("runtime")),
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);

    // The application's folder under the demo's data home, with the address as the last server.
    const QString appData = root.filePath(QStringLiteral("data/Verdanel/Verdanel"));
    QDir().mkpath(appData);
    FileSecretStore(appData + QStringLiteral("/secretos.json")).writeNow(QStringLiteral("last_server"), server.url());

    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("XDG_DATA_HOME"), root.filePath(QStringLiteral("data")));
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), root.filePath(QStringLiteral("config")));
    env.insert(QStringLiteral("XDG_CACHE_HOME"), root.filePath(QStringLiteral("cache")));
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), root.filePath(QStringLiteral("runtime")));
    // No desktop bus: the user's keyring (and a session saved there) stays out of the demo, and
    // so do desktop notifications.
    env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), QStringLiteral("unix:path=") + root.filePath(QStringLiteral("sin-bus")));

    std::printf("Servidor de demostración en %s\n", qPrintable(server.url()));
    std::printf("Entra como ana@verdanel.test con la contraseña %s\n", qPrintable(TestServer::kPassword));
    std::fflush(stdout);

    QProcess verdanel;
    verdanel.setProcessEnvironment(env);
    verdanel.setProcessChannelMode(QProcess::ForwardedChannels);
    int code = 0;
    QObject::connect(&verdanel, &QProcess::finished, &app, [&](int exitCode, QProcess::ExitStatus status) {
        code = status == QProcess::NormalExit ? exitCode : 1;
        app.quit();
    });
    QObject::connect(&verdanel, &QProcess::errorOccurred, &app, [&](QProcess::ProcessError error) {
        if (error != QProcess::FailedToStart) return;
        std::fprintf(stderr, "No se pudo iniciar %s\n", qPrintable(args.at(1)));
        code = 1;
        app.quit();
    });
    verdanel.start(args.at(1), {});
    app.exec();
    return code;
}
