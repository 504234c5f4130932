/*
 * Switches start at sign-in on and off by writing or deleting one desktop entry. The state is read
 * back from that file on each query, so edits made elsewhere are noticed. Failures are printed and
 * returned as false rather than thrown. The program path is quoted by XdgSchemeRegistrar, so a
 * change to its quoting affects this entry too.
 */
#include "platform/linux/xdg_autostart.h"

#include "platform/linux/xdg_scheme_registrar.h"

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

namespace verdanel {

namespace {

void reportFailure(const QString& what) {
    qDebug().noquote() << QStringLiteral("autostart: ") + what;
}

// The keys of the [Desktop Entry] group (the first value of each key counts).
QHash<QString, QString> entryKeys(const QByteArray& text) {
    QHash<QString, QString> keys;
    bool inEntry = false;
    for (const QByteArray& raw : text.split('\n')) {
        const QString line = QString::fromUtf8(raw).trimmed();
        if (line.startsWith(QLatin1Char('['))) {
            // Any other group header ends the entry, so an Exec key in a later action group is not
            // taken for the program's own.
            inEntry = line == QLatin1String("[Desktop Entry]");
            continue;
        }
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        // `eq <= 0` drops lines without "=" as well as those with nothing before it.
        if (!inEntry || line.startsWith(QLatin1Char('#')) || eq <= 0) continue;
        const QString key = line.left(eq).trimmed();
        // Only the first "=" splits the line: "Exec=app --x=1" gives the key "Exec" and the value
        // "app --x=1".
        if (!keys.contains(key)) keys.insert(key, line.mid(eq + 1).trimmed());
    }
    return keys;
}

}  // namespace

XdgAutostart::XdgAutostart(QString executablePath, QString configHome)
    : m_executable(std::move(executablePath)), m_configHome(std::move(configHome)) {
    if (m_configHome.isEmpty()) {
        const QString env = QFile::decodeName(qgetenv("XDG_CONFIG_HOME"));
        m_configHome = !env.isEmpty() && QDir::isAbsolutePath(env) ? env : QDir::homePath() + QStringLiteral("/.config");
    }
}

QString XdgAutostart::entryPath() const {
    return m_configHome + QStringLiteral("/autostart/verdanel.desktop");
}

QString XdgAutostart::desktopEntry(const QString& executablePath) {
    return QStringLiteral("[Desktop Entry]\n"
                          "Type=Application\n"
                          "Name=Verdanel\n"
                          "Exec=%1\n"
                          "Terminal=false\n"
                          "X-GNOME-Autostart-enabled=true\n")
        .arg(XdgSchemeRegistrar::execArgument(executablePath));
}

bool XdgAutostart::isEnabled() const {
    QFile file(entryPath());
    if (!QFileInfo(file).isFile() || !file.open(QIODevice::ReadOnly)) return false;
    // Reads at most 64 KiB, so a huge file is not loaded whole; keys beyond that point are not
    // seen.
    const QHash<QString, QString> keys = entryKeys(file.read(64 * 1024));
    // An absent key yields an empty string, so an entry with only Exec counts as enabled, while
    // "Hidden=TRUE" turns it off whatever its letter case.
    return !keys.value(QStringLiteral("Exec")).isEmpty() &&
           keys.value(QStringLiteral("Hidden")).compare(QLatin1String("true"), Qt::CaseInsensitive) != 0 &&
           keys.value(QStringLiteral("X-GNOME-Autostart-enabled")).compare(QLatin1String("false"), Qt::CaseInsensitive) != 0;
}

bool XdgAutostart::setEnabled(bool enabled) {
    const QString path = entryPath();
    if (!enabled) {
        const QFileInfo info(path);
        // exists() follows links and is false for a dangling one; the isSymLink test lets such a
        // link be removed as well.
        if (!info.exists() && !info.isSymLink()) return true;  // nothing to remove
        QFile file(path);
        if (!file.remove()) {
            reportFailure(QStringLiteral("no se pudo quitar %1: %2").arg(path, file.errorString()));
            return false;
        }
        return true;
    }
    const QString folder = QFileInfo(path).absolutePath();
    if (!QDir().mkpath(folder)) {
        reportFailure(QStringLiteral("no se pudo crear %1").arg(folder));
        return false;
    }
    const QByteArray text = desktopEntry(m_executable).toUtf8();
    QSaveFile file(path);
    // The chain stops at the first failure, so commit runs only after a full write. Without a
    // commit the temporary file is dropped and an earlier entry stays as it was.
    if (!file.open(QIODevice::WriteOnly) || file.write(text) != text.size() || !file.commit()) {
        reportFailure(QStringLiteral("no se pudo escribir %1: %2").arg(path, file.errorString()));
        return false;
    }
    return true;
}

}  // namespace verdanel
