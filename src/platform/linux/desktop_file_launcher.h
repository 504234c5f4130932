#pragma once

#include "platform/file_dialogs.h"

namespace verdanel {

// Opens files through the desktop (xdg-open by way of QDesktopServices) and shows them in the
// file manager over the freedesktop FileManager1 interface, falling back to opening the folder.
class DesktopFileLauncher final : public FileLauncher {
public:
    bool openFile(const QString& path) override;
    bool showInFolder(const QString& path) override;
};

}  // namespace verdanel
