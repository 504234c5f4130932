/*
 * A small program that tests start as a separate process to try out the single instance: it hands
 * its link to a running instance and exits with 0, or becomes the listener and prints each link it
 * receives. It exits with 2 without a name and with 3 when it can do neither.
 */
#include "platform/single_instance.h"

#include <QCoreApplication>
#include <QSocketNotifier>
#include <cstdio>
#include <unistd.h>

using namespace verdanel;

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() < 2) return 2;
    SingleInstance instance(args.at(1));
    if (instance.handOverOrListen(args.value(2))) return 0;
    if (!instance.isListening()) return 3;
    auto print = [](const QString& line) {
        std::fputs(line.toUtf8().constData(), stdout);
        std::fputc('\n', stdout);
        // Standard output to a pipe is buffered in blocks, so without this the reader would wait
        // for lines already printed.
        std::fflush(stdout);
    };
    // Links that came in before the signal is connected are fetched here.
    for (const QString& link : instance.takeReceivedLinks()) print(QStringLiteral("start:") + link);
    QObject::connect(&instance, &LinkSource::linkReceived, [&](const QString& link) { print(QStringLiteral("link:") + link); });
    print(QStringLiteral("listening"));
    // Runs until its standard input closes (the test ends it, or kills it).
    QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
    QObject::connect(&input, &QSocketNotifier::activated, [&] {
        char buf[64];
        if (::read(STDIN_FILENO, buf, sizeof buf) <= 0) app.quit();
    });
    return app.exec();
}
