/*
 * Makes the desktop open verdanel links with this program by writing a desktop entry and then
 * having xdg-mime name it the default handler. The entry has to be on disk first, because the
 * command refers to it by file name. File errors throw from registerScheme, while the command runs
 * asynchronously and its failures are reported later. The processes are children of m_running,
 * which is how the destructor finds those still alive.
 */
#include "platform/linux/xdg_scheme_registrar.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSaveFile>
#include <QStandardPaths>
#include <stdexcept>

namespace verdanel {

namespace {

const QString kDesktopFile = QStringLiteral("verdanel.desktop");
const QString kMimeType = QStringLiteral("x-scheme-handler/verdanel");

}  // namespace

XdgSchemeRegistrar::XdgSchemeRegistrar(QString dataHome, QString xdgMimeProgram)
    : m_dataHome(std::move(dataHome)), m_xdgMime(std::move(xdgMimeProgram)), m_running(std::make_unique<QObject>()) {
    if (m_dataHome.isEmpty()) {
        const QByteArray env = qgetenv("XDG_DATA_HOME");
        m_dataHome = !env.isEmpty() && QDir::isAbsolutePath(QFile::decodeName(env))
                         ? QFile::decodeName(env)
                         : QDir::homePath() + QStringLiteral("/.local/share");
    }
}

XdgSchemeRegistrar::~XdgSchemeRegistrar() {
    // A quick program; one still running when the registrar goes (the application quitting
    // early) is ended rather than left without an owner.
    for (QProcess* process : m_running->findChildren<QProcess*>()) {
        // Cut the signals first, or the kill below would be reported as a failed registration.
        process->disconnect();
        if (process->state() != QProcess::NotRunning) {
            process->kill();
            process->waitForFinished(1000);
        }
    }
}

QString XdgSchemeRegistrar::desktopFilePath() const {
    return m_dataHome + QStringLiteral("/applications/") + kDesktopFile;
}

QString XdgSchemeRegistrar::execArgument(const QString& argument) {
    // Quoting rules of the Exec key: an argument with a reserved character goes in double quotes,
    // inside which ", `, $ and \ take a backslash. A literal % is written %%.
    static const QString reserved = QStringLiteral(" \t\n\"'\\><~|&;$*?#()`");
    // An empty argument is quoted too, since without the quotes it would vanish from the command
    // line.
    const bool quote = argument.isEmpty() ||
                       std::any_of(argument.begin(), argument.end(), [](QChar c) { return reserved.contains(c); });
    QString exec;
    if (quote) exec += QLatin1Char('"');
    for (QChar c : argument) {
        if (quote && (c == u'"' || c == u'`' || c == u'$' || c == u'\\')) exec += QLatin1Char('\\');
        exec += c;
        // Doubling happens with or without quotes: "/opt/50%" becomes "/opt/50%%", which the
        // desktop reads back as one percent sign.
        if (c == u'%') exec += QLatin1Char('%');
    }
    if (quote) exec += QLatin1Char('"');
    // The Exec value is itself a string value: backslashes and control characters are escaped again.
    QString value;
    // This second layer also doubles the backslashes added above: /opt/a$b becomes "/opt/a\$b" and
    // then "/opt/a\\$b", quotes included. Readers undo the layers in reverse order, so the two
    // passes cannot be swapped.
    for (QChar c : exec) {
        switch (c.unicode()) {
        case '\\': value += QStringLiteral("\\\\"); break;
        case '\n': value += QStringLiteral("\\n"); break;
        case '\t': value += QStringLiteral("\\t"); break;
        case '\r': value += QStringLiteral("\\r"); break;
        default: value += c;
        }
    }
    return value;
}

QString XdgSchemeRegistrar::desktopEntry(const QString& executablePath) {
    // Both values go in through one arg call, so a "%2" inside the path is not taken for a
    // placeholder. "%u" has no digit and survives as the field code that the desktop replaces with
    // the link.
    return QStringLiteral("[Desktop Entry]\n"
                          "Type=Application\n"
                          "Name=Verdanel\n"
                          "Exec=%1 %u\n"
                          "Terminal=false\n"
                          "Categories=Office;ProjectManagement;\n"
                          "MimeType=%2;\n")
        .arg(execArgument(executablePath), kMimeType);
}

void XdgSchemeRegistrar::registerScheme(const QString& executablePath) {
    const QString path = desktopFilePath();
    const QByteArray wanted = desktopEntry(executablePath).toUtf8();
    QFile current(path);
    // A missing or unreadable file counts as different and is written anew.
    const bool same = current.open(QIODevice::ReadOnly) && current.readAll() == wanted;
    current.close();
    if (!same) {
        if (!QDir().mkpath(QFileInfo(path).absolutePath()))
            throw std::runtime_error("no se pudo crear " + QFileInfo(path).absolutePath().toStdString());
        QSaveFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write(wanted) != wanted.size() || !file.commit())
            throw std::runtime_error(file.errorString().toStdString());
    }
    // Arguments go to the program as they are: no shell ever sees them.
    auto* process = new QProcess(m_running.get());
    // Runs even when the entry was already up to date, so the default handler is set again if
    // something else took it over.
    process->setProgram(m_xdgMime);
    process->setArguments({QStringLiteral("default"), kDesktopFile, kMimeType});
    process->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process->setStandardOutputFile(QProcess::nullDevice());
    // The process is also the context object, so this handler cannot run after its deletion. A
    // crash arrives here as well, with a status other than NormalExit.
    QObject::connect(process, &QProcess::finished, process, [process](int code, QProcess::ExitStatus status) {
        if (status != QProcess::NormalExit || code != 0)
            reportSchemeFailure(QStringLiteral("xdg-mime terminó con %1").arg(code));
        process->deleteLater();
    });
    QObject::connect(process, &QProcess::errorOccurred, process, [process](QProcess::ProcessError error) {
        // A program that never started emits no `finished`, so it is reported and freed here.
        // Other errors are skipped: a crash, for one, is followed by `finished`, and handling both
        // would report it twice.
        if (error != QProcess::FailedToStart) return;
        reportSchemeFailure(process->errorString());
        process->deleteLater();
    });
    process->start();
}

}  // namespace verdanel
