/*
 * Builds the open dialog's filter text and implements the test doubles for dialogs and file
 * launching. The fake dialogs log each call, then answer at once or queue the callback for
 * answerPending.
 */
#include "platform/file_dialogs.h"

namespace verdanel {

QString nameFilter(const QString& label, const QStringList& extensions) {
    QStringList patterns;
    for (const QString& extension : extensions) {
        const QString e = extension.trimmed();
        if (!e.isEmpty()) patterns << QStringLiteral("*.") + e;
    }
    // Blank extensions were skipped above: "Images" with "png", " " and "jpg" gives "Images (*.png
    // *.jpg)", and a blank label leaves just "(*.png *.jpg)".
    if (patterns.isEmpty()) return {};
    const QString name = label.trimmed();
    const QString list = QLatin1Char('(') + patterns.join(QLatin1Char(' ')) + QLatin1Char(')');
    return name.isEmpty() ? list : name + QLatin1Char(' ') + list;
}

void FakeFileDialogs::chooseFileToOpen(const QString& label, const QStringList& extensions, Done done) {
    calls << Call{Call::Kind::Open, label, extensions, {}, nameFilter(label, extensions)};
    if (answer) done(*answer);
    else pending << std::move(done);
}

void FakeFileDialogs::chooseFileToSave(const QString& suggestedName, Done done) {
    calls << Call{Call::Kind::Save, {}, {}, suggestedName, {}};
    if (answer) done(*answer);
    else pending << std::move(done);
}

bool FakeFileDialogs::answerPending(std::optional<QString> path) {
    if (pending.isEmpty()) return false;
    // The callback leaves the queue before it runs, so it may request another dialog, which is
    // appended to `pending` without disturbing this one.
    Done done = pending.takeFirst();
    done(std::move(path));
    return true;
}

bool FakeFileLauncher::openFile(const QString& path) {
    opened << path;
    return result;
}

bool FakeFileLauncher::showInFolder(const QString& path) {
    shown << path;
    return result;
}

}  // namespace verdanel
