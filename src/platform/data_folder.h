#pragma once

#include <QString>

namespace verdanel {

// The application's data folder: "Verdanel" directly under the user's data location
// (`dataLocation`, ~/.local/share on Linux), created when missing and kept user-only (0700) like
// the files in it. Earlier starts used "Verdanel/Verdanel" there; a folder found doubled is moved
// up, its database with its -wal and -shm files, unless the right folder already holds an entry of
// the same name (nothing is then moved, so no data is lost). Returns the folder, or an empty text
// with `error` set when it cannot be made.
QString prepareDataFolder(const QString& dataLocation, QString* error = nullptr);

}  // namespace verdanel
