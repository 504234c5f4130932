/*
 * Builds and returns the program's own folder under the user's data location. prepareDataFolder
 * creates the folder, narrows its permissions, and only then lets moveDoubledFolder lift the
 * contents of a nested folder of the same name one level up. A failure to create the folder is
 * reported to the caller, while trouble with the move is just logged and the folder is still
 * returned.
 */
#include "platform/data_folder.h"

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace verdanel {

namespace {

const QString kFolderName = QStringLiteral("Verdanel");

constexpr QFileDevice::Permissions kUserOnlyFolder =
    QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner | QFileDevice::ReadUser |
    QFileDevice::WriteUser | QFileDevice::ExeUser;

// Moves every entry of the doubled folder up into `folder`, then removes the doubled one. Nothing
// moves when any entry would replace one that is already there.
void moveDoubledFolder(const QString& folder) {
    const QString doubled = folder + QLatin1Char('/') + kFolderName;
    const QFileInfo info(doubled);
    if (!info.isDir() || info.isSymLink()) return;
    const QDir from(doubled);
    const QStringList entries = from.entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    // This first pass only checks names, so a clash on the last entry is found before the first
    // rename.
    for (const QString& name : entries) {
        if (QFileInfo::exists(folder + QLatin1Char('/') + name) || name == kFolderName) {
            qDebug().noquote() << QStringLiteral("datos: se deja %1 en su sitio: %2 ya existe").arg(doubled, name);
            return;
        }
    }
    QDir to(folder);
    for (const QString& name : entries) {
        if (!to.rename(from.filePath(name), name)) {
            qDebug().noquote() << QStringLiteral("datos: no se pudo mover %1").arg(from.filePath(name));
            return;
        }
    }
    // rmdir removes only an empty folder, so anything that appeared in it meanwhile is kept.
    to.rmdir(kFolderName);
}

}  // namespace

QString prepareDataFolder(const QString& dataLocation, QString* error) {
    if (dataLocation.isEmpty()) {
        if (error) *error = QStringLiteral("no hay carpeta de datos del usuario");
        return {};
    }
    const QString folder = QDir(dataLocation).filePath(kFolderName);
    if (!QDir().mkpath(folder)) {
        if (error) *error = folder;
        return {};
    }
    // Runs at each call, so a folder that already existed with wider permissions is narrowed too.
    QFile::setPermissions(folder, kUserOnlyFolder);
    moveDoubledFolder(folder);
    return folder;
}

}  // namespace verdanel
