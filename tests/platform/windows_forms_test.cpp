#include <QDir>
#include <QProcess>
#include <QStandardPaths>
#include <gtest/gtest.h>

// The Win32 sources cannot be built here; they are compiled with mingw-w64 when it is installed
// (Debian package g++-mingw-w64-x86-64-posix), so a Linux-only change cannot break them unseen.
TEST(WindowsForms, Win32SourcesCompileWithMingw) {
    QString compiler = QStandardPaths::findExecutable(QStringLiteral("x86_64-w64-mingw32-g++-posix"));
    if (compiler.isEmpty()) compiler = QStandardPaths::findExecutable(QStringLiteral("x86_64-w64-mingw32-g++"));
    if (compiler.isEmpty()) GTEST_SKIP() << "mingw-w64 is not installed";
    const QDir windows(QStringLiteral(VERDANEL_PLATFORM_SOURCES "/windows"));
    const QStringList sources = windows.entryList({QStringLiteral("win_*.cpp")}, QDir::Files);
    ASSERT_FALSE(sources.isEmpty());
    for (const QString& source : sources) {
        QProcess cc;
        cc.start(compiler, {QStringLiteral("-std=c++20"), QStringLiteral("-Wall"), QStringLiteral("-Wextra"),
                            QStringLiteral("-Werror"), QStringLiteral("-fsyntax-only"), windows.filePath(source)});
        ASSERT_TRUE(cc.waitForFinished(120000));
        EXPECT_EQ(cc.exitCode(), 0) << source.toStdString() << "\n" << cc.readAllStandardError().toStdString();
    }
}
