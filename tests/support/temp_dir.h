#pragma once

#include <QTemporaryDir>
#include <QString>

namespace verdanel::test {

// A temporary folder removed at the end of the test; `path(name)` is a file inside it.
class TempDir {
public:
    TempDir() : m_dir(QDir::tempPath() + QStringLiteral("/verdanel-test-XXXXXX")) {}
    bool isValid() const { return m_dir.isValid(); }
    QString path() const { return m_dir.path(); }
    QString path(const QString& name) const { return m_dir.filePath(name); }

private:
    QTemporaryDir m_dir;
};

}  // namespace verdanel::test
