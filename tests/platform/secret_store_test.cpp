/*
 * Runs both secret stores against real files in a temporary directory and checks what they return
 * and the file mode they leave behind. Each test waits for a store's task with taskResult before
 * it looks at the file, so modeOf sees the finished state. The keychain test reads the same file
 * through FileSecretStore to show that the fallback shares its path and format.
 */
#include "platform/linux/file_secret_store.h"
#include "platform/linux/keychain_secret_store.h"

#include "support/await_task.h"
#include "support/temp_dir.h"

#include <QCoro/QCoroTask>
#include <QFile>
#include <gtest/gtest.h>

#include <sys/stat.h>

using namespace verdanel;
using verdanel::test::TempDir;
using verdanel::test::taskResult;

namespace {

mode_t modeOf(const QString& path) {
    // Zeroed first, so a failed stat yields mode 0 and the comparison with 0600 fails.
    struct stat st {};
    ::stat(QFile::encodeName(path).constData(), &st);
    // Drops the file type bits: a regular file's 0100600 becomes 0600.
    return st.st_mode & 0777;
}

// The umask belongs to the whole process, so it is put back on scope exit, also when an ASSERT
// returns early.
struct UmaskGuard {
    explicit UmaskGuard(mode_t m) : old(::umask(m)) {}
    ~UmaskGuard() { ::umask(old); }
    mode_t old;
};

}  // namespace

TEST(FileSecretStore, RoundTripsAndRemovesKeysInAUserOnlyFile) {
    TempDir dir;
    const QString path = dir.path(QStringLiteral("app/secretos.json"));
    UmaskGuard open(0);  // even a permissive umask must not widen the file
    FileSecretStore store(path);
    EXPECT_EQ(taskResult(store.read(QStringLiteral("session_v1"))), std::nullopt);

    taskResult(store.write(QStringLiteral("session_v1"), QStringLiteral("{\"token\":\"sécret\"}")));
    taskResult(store.write(QStringLiteral("last_server"), QStringLiteral("https://a.example")));
    EXPECT_EQ(modeOf(path), 0600u);
    EXPECT_EQ(taskResult(store.read(QStringLiteral("session_v1"))), QStringLiteral("{\"token\":\"sécret\"}"));

    taskResult(store.remove(QStringLiteral("session_v1")));
    // Removing a key that was never written must finish without an exception and leave last_server
    // in place.
    taskResult(store.remove(QStringLiteral("missing")));
    // A second store on the same path can only know what reached the disk, not what the first one
    // holds in memory.
    FileSecretStore reopened(path);
    EXPECT_EQ(taskResult(reopened.read(QStringLiteral("session_v1"))), std::nullopt);
    EXPECT_EQ(taskResult(reopened.read(QStringLiteral("last_server"))), QStringLiteral("https://a.example"));
    EXPECT_EQ(modeOf(path), 0600u);
    // No temporary files are left next to it.
    EXPECT_EQ(QDir(dir.path(QStringLiteral("app"))).entryList(QDir::Files | QDir::Hidden).size(), 1);
}

TEST(FileSecretStore, DamagedFileIsAnErrorUntilTheNextWrite) {
    TempDir dir;
    const QString path = dir.path(QStringLiteral("secretos.json"));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("{not json");
    f.close();
    ::chmod(QFile::encodeName(path).constData(), 0644);

    FileSecretStore store(path);
    EXPECT_THROW(taskResult(store.read(QStringLiteral("k"))), SecretStoreError);
    EXPECT_EQ(modeOf(path), 0600u);  // closed again on reading
    // A write replaces the unreadable content, so the next read succeeds.
    taskResult(store.write(QStringLiteral("k"), QStringLiteral("v")));
    EXPECT_EQ(taskResult(store.read(QStringLiteral("k"))), QStringLiteral("v"));
}

TEST(KeychainSecretStore, WithoutASecretServiceUsesTheUserOnlyFile) {
    // The test environment has no Secret Service on any bus it may see.
    if (KeychainSecretStore::secretServiceAvailable()) GTEST_SKIP() << "a Secret Service is running";
    TempDir dir;
    const QString path = dir.path(QStringLiteral("secretos.json"));
    KeychainSecretStore store(QStringLiteral("VerdanelTest"), path);
    taskResult(store.write(QStringLiteral("session_v1"), QStringLiteral("x")));
    EXPECT_EQ(modeOf(path), 0600u);
    EXPECT_EQ(FileSecretStore(path).readNow(QStringLiteral("session_v1")), QStringLiteral("x"));
    EXPECT_EQ(taskResult(store.read(QStringLiteral("session_v1"))), QStringLiteral("x"));
    taskResult(store.remove(QStringLiteral("session_v1")));
    EXPECT_EQ(taskResult(store.read(QStringLiteral("session_v1"))), std::nullopt);
}
