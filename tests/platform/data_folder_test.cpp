// The application's data folder: its place, its mode, and the move of the folder an earlier start
// made doubled.
#include "platform/data_folder.h"

#include "support/temp_dir.h"

#include <QDir>
#include <gtest/gtest.h>
#include <sys/stat.h>

using namespace verdanel;
using namespace verdanel::test;

namespace {

// Keeps only the permission bits, since st_mode also holds the file type. A path that cannot be
// read gives -1, which no real mode equals.
int modeOf(const QString& path) {
    struct stat st {};
    if (::stat(QFile::encodeName(path).constData(), &st) != 0) return -1;
    return int(st.st_mode & 0777);
}

// The umask of a usual desktop session for the length of a test.
class DataFolderTest : public ::testing::Test {
protected:
    // Under 022 a folder made with default rights ends up as 0755, so the 0700 expected below can
    // only come from an explicit restriction.
    void SetUp() override { m_previous = ::umask(022); }
    // The umask belongs to the whole process and would otherwise carry over into later tests.
    void TearDown() override { ::umask(m_previous); }

    TempDir location;  // the user's data location

private:
    mode_t m_previous = 0;
};

}  // namespace

TEST_F(DataFolderTest, IsVerdanelUnderTheDataLocationAndUserOnly) {
    const QString folder = prepareDataFolder(location.path());
    EXPECT_EQ(folder, location.path(QStringLiteral("Verdanel")));
    EXPECT_TRUE(QFileInfo(folder).isDir());
    EXPECT_EQ(modeOf(folder), 0700);

    // A folder an earlier start left open to others is closed again.
    ASSERT_EQ(::chmod(QFile::encodeName(folder).constData(), 0755), 0);
    EXPECT_EQ(prepareDataFolder(location.path()), folder);
    EXPECT_EQ(modeOf(folder), 0700);

    // An empty location gives an empty path and a reason in the optional error argument.
    QString error;
    EXPECT_TRUE(prepareDataFolder(QString(), &error).isEmpty());
    EXPECT_FALSE(error.isEmpty());
}

TEST_F(DataFolderTest, ADoubledFolderIsMovedUpWithEverythingInIt) {
    const QString doubled = location.path(QStringLiteral("Verdanel/Verdanel"));
    const QStringList names = {"verdanel.db", "verdanel.db-wal", "verdanel.db-shm", "secretos.json"};
    // Each file holds its own name, so a file that is lost or swapped in the move shows up below.
    for (const QString& name : names) ASSERT_TRUE(writeFile(doubled + "/" + name, name.toUtf8()));

    const QString folder = prepareDataFolder(location.path());
    EXPECT_EQ(folder, location.path(QStringLiteral("Verdanel")));
    for (const QString& name : names) EXPECT_EQ(readFile(folder + "/" + name), name.toUtf8()) << name.toStdString();
    EXPECT_FALSE(QFileInfo::exists(doubled));
    EXPECT_EQ(modeOf(folder), 0700);
}

TEST_F(DataFolderTest, ADoubledFolderStaysWhereItIsWhenItWouldReplaceSomething) {
    const QString doubled = location.path(QStringLiteral("Verdanel/Verdanel"));
    // Only the main database clashes with a file above. Its write-ahead log has a free place there
    // but must stay as well: beside the new database it would be a log that belongs to another
    // one.
    ASSERT_TRUE(writeFile(doubled + "/verdanel.db", "old"));
    ASSERT_TRUE(writeFile(doubled + "/verdanel.db-wal", "old wal"));
    ASSERT_TRUE(writeFile(location.path(QStringLiteral("Verdanel/verdanel.db")), "new"));

    const QString folder = prepareDataFolder(location.path());
    EXPECT_EQ(readFile(folder + "/verdanel.db"), "new");
    EXPECT_FALSE(QFileInfo::exists(folder + "/verdanel.db-wal")) << "a database moves whole or not at all";
    EXPECT_EQ(readFile(doubled + "/verdanel.db"), "old");
    EXPECT_EQ(readFile(doubled + "/verdanel.db-wal"), "old wal");
}
