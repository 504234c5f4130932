#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

namespace verdanel {

// The system's file dialogs. Each call shows its dialog without blocking and answers exactly once
// through `done`: the chosen path, or nullopt when the user cancels (or the dialog goes away).
class FileDialogs {
public:
    using Done = std::function<void(std::optional<QString> path)>;

    virtual ~FileDialogs() = default;
    // The open dialog for one existing file. With extensions (without dots) it offers exactly one
    // filter, named by `label`; without them it shows every file.
    virtual void chooseFileToOpen(const QString& label, const QStringList& extensions, Done done) = 0;
    // The save dialog with `suggestedName` filled in and no filter.
    virtual void chooseFileToSave(const QString& suggestedName, Done done) = 0;
};

// The name filter of the open dialog: "Label (*.a *.b)", or empty (every file) without extensions.
QString nameFilter(const QString& label, const QStringList& extensions);

// Opening files with the desktop's applications.
class FileLauncher {
public:
    virtual ~FileLauncher() = default;
    // Opens the file with its default application; false when nothing could be started.
    virtual bool openFile(const QString& path) = 0;
    // Shows the file selected in the file manager (at least its folder); false when nothing could
    // be started.
    virtual bool showInFolder(const QString& path) = 0;
};

// Records every dialog and answers as the test says: with `answer` at once when it is set,
// otherwise later through answerPending().
class FakeFileDialogs final : public FileDialogs {
public:
    struct Call {
        enum class Kind { Open, Save } kind;
        QString label;             // open: the filter's name
        QStringList extensions;    // open
        QString suggestedName;     // save
        QString filter;            // open: nameFilter(label, extensions)
    };

    void chooseFileToOpen(const QString& label, const QStringList& extensions, Done done) override;
    void chooseFileToSave(const QString& suggestedName, Done done) override;
    // Answers the oldest dialog still open; false when none is.
    bool answerPending(std::optional<QString> path);

    QList<Call> calls;
    // Set: every dialog answers with it at once (an inner nullopt is a cancel).
    std::optional<std::optional<QString>> answer;
    QList<Done> pending;
};

class FakeFileLauncher final : public FileLauncher {
public:
    bool openFile(const QString& path) override;
    bool showInFolder(const QString& path) override;

    QStringList opened;
    QStringList shown;
    bool result = true;
};

}  // namespace verdanel
