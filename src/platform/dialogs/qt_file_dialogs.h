#pragma once

#include "platform/file_dialogs.h"

#include <functional>

class QWidget;

namespace verdanel {

// The file dialogs of Qt Widgets, shown with open() (window-modal, never a nested event loop);
// the answer arrives through `done` when the dialog finishes. A dialog destroyed without an
// answer (its window went away) answers nullopt.
class QtFileDialogs final : public FileDialogs {
public:
    // `window` gives the window the dialogs belong to; it may answer null.
    explicit QtFileDialogs(std::function<QWidget*()> window = {});

    void chooseFileToOpen(const QString& label, const QStringList& extensions, Done done) override;
    void chooseFileToSave(const QString& suggestedName, Done done) override;

private:
    std::function<QWidget*()> m_window;
};

}  // namespace verdanel
