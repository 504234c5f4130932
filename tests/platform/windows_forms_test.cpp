#include "support/temp_dir.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <gtest/gtest.h>

using verdanel::test::TempDir;

namespace {

QString mingwCompiler() {
    QString compiler = QStandardPaths::findExecutable(QStringLiteral("x86_64-w64-mingw32-g++-posix"));
    if (compiler.isEmpty()) compiler = QStandardPaths::findExecutable(QStringLiteral("x86_64-w64-mingw32-g++"));
    return compiler;
}

// Debian's wine64 package keeps its loader outside PATH.
QString wine() {
    for (const QString& name : {QStringLiteral("wine64"), QStringLiteral("wine")}) {
        const QString found = QStandardPaths::findExecutable(name);
        if (!found.isEmpty()) return found;
    }
    const QString debian = QStringLiteral("/usr/lib/wine/wine64");
    return QFileInfo(debian).isExecutable() ? debian : QString();
}

QString hexOf(const QString& text) {
    return QString::fromLatin1(text.toUtf8().toHex());
}

}  // namespace

// The Win32 sources cannot be built here; they are compiled with mingw-w64 when it is installed
// (Debian package g++-mingw-w64-x86-64-posix), so a Linux-only change cannot break them unseen.
TEST(WindowsForms, Win32SourcesCompileWithMingw) {
    const QString compiler = mingwCompiler();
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

// The start-up helpers linked into a small Windows program and run under wine: the UTF-16 to
// UTF-8 conversion and the split of a command line, on a literal line and on the program's own,
// which wine builds from the arguments given here (one with a space, one with "ñ").
TEST(WindowsForms, StartUpHelpersRunUnderWine) {
    const QString compiler = mingwCompiler();
    if (compiler.isEmpty()) GTEST_SKIP() << "mingw-w64 is not installed";
    const QString loader = wine();
    if (loader.isEmpty()) GTEST_SKIP() << "wine64 is not installed";

    TempDir dir;
    const QString exe = dir.path(QStringLiteral("win_runner_check.exe"));
    QProcess cc;
    cc.start(compiler, {QStringLiteral("-std=c++20"), QStringLiteral("-O0"), QStringLiteral("-static"),
                        QStringLiteral("-I" VERDANEL_PLATFORM_SOURCES "/windows"),
                        QStringLiteral(VERDANEL_SOURCE_DIR "/tests/platform/win_runner_check/win_runner_check.cc"),
                        QStringLiteral(VERDANEL_PLATFORM_SOURCES "/windows/win_runner.cpp"),
                        QStringLiteral("-lshell32"), QStringLiteral("-ladvapi32"), QStringLiteral("-ldwmapi"),
                        QStringLiteral("-lole32"), QStringLiteral("-o"), exe});
    ASSERT_TRUE(cc.waitForFinished(120000));
    ASSERT_EQ(cc.exitCode(), 0) << cc.readAllStandardError().toStdString();

    const QStringList arguments{QStringLiteral("dos palabras"), QStringLiteral("ñandú"),
                                QStringLiteral("verdanel://join?server=x&token=1")};
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    QDir().mkpath(QStringLiteral(VERDANEL_WINE_PREFIX));
    env.insert(QStringLiteral("WINEPREFIX"), QStringLiteral(VERDANEL_WINE_PREFIX));
    env.insert(QStringLiteral("WINEDEBUG"), QStringLiteral("-all"));
    // No Mono or Gecko set-up in a new prefix, and no windows: nothing here needs them.
    env.insert(QStringLiteral("WINEDLLOVERRIDES"), QStringLiteral("mscoree,mshtml=;winemenubuilder.exe=d"));
    env.insert(QStringLiteral("LC_ALL"), QStringLiteral("C.UTF-8"));
    env.remove(QStringLiteral("DISPLAY"));
    env.remove(QStringLiteral("WAYLAND_DISPLAY"));
    QProcess run;
    run.setProcessEnvironment(env);
    run.start(loader, QStringList{exe} + arguments);
    // A new prefix takes wine some 20 s to set up, later runs some 10 s; much longer on a loaded
    // machine (the test has a time limit of its own).
    ASSERT_TRUE(run.waitForFinished(500000)) << "wine did not finish";
    const QString output = QString::fromUtf8(run.readAllStandardOutput()).remove(u'\r');
    if (!output.startsWith(QStringLiteral("ready\n")))
        GTEST_SKIP() << "wine cannot run programs here: " << run.readAllStandardError().toStdString();

    QStringList fails;
    QStringList seen;
    for (const QString& line : output.split(u'\n', Qt::SkipEmptyParts)) {
        if (line.startsWith(QStringLiteral("fail: "))) fails << line;
        if (line.startsWith(QStringLiteral("arg:"))) seen << line.mid(4);
    }
    EXPECT_TRUE(fails.isEmpty()) << fails.join(u'\n').toStdString();
    QStringList expected;
    for (const QString& argument : arguments) expected << hexOf(argument);
    EXPECT_EQ(seen, expected) << output.toStdString();
    EXPECT_EQ(run.exitCode(), 0) << output.toStdString();
}
