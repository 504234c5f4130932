// Serves the test server on a loopback port for trying the application by hand:
//   verdanel-test-server --port 8080
// then connect the app to http://127.0.0.1:8080 and sign in with a seeded account.
#include "support/test_server.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QHostAddress>
#include <cstdio>

// Turns the command line into a port and a keep-alive interval for one server, which lives on this
// stack frame while the event loop runs; exits with 2 for a bad port, 1 when listening fails,
// otherwise with the loop's own code.
int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("verdanel-test-server"));

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Servidor de pruebas de Verdanel (solo en 127.0.0.1)."));
    parser.addHelpOption();
    QCommandLineOption port(QStringLiteral("port"), QStringLiteral("Puerto (0: uno libre)."), QStringLiteral("N"),
                            QStringLiteral("8080"));
    QCommandLineOption keepAlive(QStringLiteral("keepalive"),
                                 QStringLiteral("Segundos entre comentarios del canal de avisos (0: ninguno)."),
                                 QStringLiteral("S"), QStringLiteral("30"));
    parser.addOption(port);
    parser.addOption(keepAlive);
    // Ends the process itself on --help or an unknown option, so nothing below runs then.
    parser.process(app);

    bool ok = false;
    const uint portNumber = parser.value(port).toUInt(&ok);
    // The range is checked before the cast to quint16, which would wrap 65537 round to port 1.
    if (!ok || portNumber > 65535) {
        std::fprintf(stderr, "Puerto no válido.\n");
        return 2;
    }
    verdanel::test::TestServer server;
    // Seconds become milliseconds, so the default 30 is passed as 30000.
    server.setKeepAliveMs(parser.value(keepAlive).toInt() * 1000);
    if (!server.listen(quint16(portNumber), QHostAddress::LocalHost)) {
        std::fprintf(stderr, "No se pudo escuchar en el puerto %u.\n", portNumber);
        return 1;
    }
    std::printf("Servidor de pruebas en %s\n", qPrintable(server.url()));
    std::printf("Cuentas: ana@verdanel.test y bruno@verdanel.test, contraseña %s\n",
                qPrintable(verdanel::test::TestServer::kPassword));
    // Piped stdout is usually block-buffered and exec() blocks, so unflushed lines could stay
    // unseen while the server runs.
    std::fflush(stdout);
    return app.exec();
}
