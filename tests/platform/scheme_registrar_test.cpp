/*
 * Registers the URL scheme with a temporary data folder and a fake xdg-mime, then reads back the
 * desktop entry and the arguments the fake recorded. The entry is written before registerScheme
 * returns, while xdg-mime's effect is waited for.
 */
#include "platform/linux/xdg_scheme_registrar.h"

#include "support/temp_dir.h"
#include "support/wait.h"

#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>

#include <sys/stat.h>

using namespace verdanel;
using verdanel::test::readText;
using verdanel::test::TempDir;

namespace {

// Tells whether a file was replaced: one written anew and renamed into place gets another inode,
// an untouched one keeps it.
ino_t inodeOf(const QString& path) {
    struct stat st {};
    ::stat(QFile::encodeName(path).constData(), &st);
    return st.st_ino;
}

// A stand-in for xdg-mime that records its arguments, one per line.
QString fakeXdgMime(const TempDir& dir) {
    const QString script = dir.path(QStringLiteral("xdg-mime"));
    QFile f(script);
    f.open(QIODevice::WriteOnly);
    // The script appends one line per argument, so arguments with spaces stay distinguishable and
    // a second call adds to the log.
    f.write(QStringLiteral("#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\" >> '%1'; done\n")
                .arg(dir.path(QStringLiteral("xdg-mime.log")))
                .toUtf8());
    // The file has to be closed before it is run, because Linux refuses to execute a file that is
    // still open for writing.
    f.close();
    f.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    return script;
}

}  // namespace

TEST(XdgSchemeRegistrar, WritesTheDesktopEntryUnderXdgDataHomeAndSetsTheDefault) {
    TempDir dir;
    const QByteArray oldHome = qgetenv("XDG_DATA_HOME");
    qputenv("XDG_DATA_HOME", dir.path(QStringLiteral("data")).toUtf8());
    XdgSchemeRegistrar registrar({}, fakeXdgMime(dir));
    // The variable is put back right after construction, so the registrar has to settle its folder
    // in the constructor and not at registration.
    if (oldHome.isEmpty()) qunsetenv("XDG_DATA_HOME"); else qputenv("XDG_DATA_HOME", oldHome);

    const QString entry = dir.path(QStringLiteral("data/applications/verdanel.desktop"));
    ASSERT_EQ(registrar.desktopFilePath(), entry);
    registrar.registerScheme(QStringLiteral("/opt/Mi App/verdanel"));
    const QString text = readText(entry);
    EXPECT_TRUE(text.startsWith(QStringLiteral("[Desktop Entry]\n")));
    EXPECT_TRUE(text.contains(QStringLiteral("\nExec=\"/opt/Mi App/verdanel\" %u\n")));
    EXPECT_TRUE(text.contains(QStringLiteral("\nMimeType=x-scheme-handler/verdanel;\n")));
    EXPECT_TRUE(text.contains(QStringLiteral("\nType=Application\n")));

    const QString log = dir.path(QStringLiteral("xdg-mime.log"));
    // The program runs on its own, so the log may be missing or half written at first; three line
    // ends mean that the three arguments are there.
    ASSERT_TRUE(test::waitUntil([&] { return readText(log).count(QLatin1Char('\n')) == 3; }));
    EXPECT_EQ(readText(log), QStringLiteral("default\nverdanel.desktop\nx-scheme-handler/verdanel\n"));

    // Unchanged: the file is left alone. Another folder: rewritten with the new path.
    const ino_t before = inodeOf(entry);
    registrar.registerScheme(QStringLiteral("/opt/Mi App/verdanel"));
    EXPECT_EQ(inodeOf(entry), before);
    registrar.registerScheme(QStringLiteral("/home/ana/bin/verdanel"));
    EXPECT_NE(inodeOf(entry), before);
    EXPECT_TRUE(readText(entry).contains(QStringLiteral("\nExec=/home/ana/bin/verdanel %u\n")));
}

TEST(XdgSchemeRegistrar, MissingXdgMimeIsTolerated) {
    TempDir dir;
    XdgSchemeRegistrar registrar(dir.path(QStringLiteral("data")), dir.path(QStringLiteral("no-such-program")));
    EXPECT_NO_THROW(registrar.registerScheme(QStringLiteral("/usr/bin/verdanel")));
    // Gives a late report of the failed start the chance to arrive while the registrar still
    // exists.
    test::flushEvents();
    EXPECT_TRUE(QFileInfo::exists(registrar.desktopFilePath()));
}

TEST(XdgSchemeRegistrar, QuotesExecArgumentsByTheDesktopEntryRules) {
    // Two layers of escaping apply: quoting puts a backslash before a quote, backtick, dollar or
    // backslash, and the file's string rule then doubles each backslash. So $HOME becomes \\$HOME,
    // and a single backslash becomes four. A percent sign is doubled, as single ones start field
    // codes like %u, but needs no quotes by itself.
    struct Case {
        const char* path;
        const char* exec;  // as written in the file
    } cases[] = {
        {"/usr/bin/verdanel", "/usr/bin/verdanel"},
        {"/opt/a b/verdanel", "\"/opt/a b/verdanel\""},
        {"/opt/a\"b/v", "\"/opt/a\\\\\"b/v\""},
        {"/opt/$HOME/v", "\"/opt/\\\\$HOME/v\""},
        {"/opt/a\\b/v", "\"/opt/a\\\\\\\\b/v\""},
        {"/opt/100%/v", "/opt/100%%/v"},
        {"/opt/`x`/v", "\"/opt/\\\\`x\\\\`/v\""},
        {"/opt/a;b/v", "\"/opt/a;b/v\""},
        {"/opt/line\nbreak", "\"/opt/line\\nbreak\""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(XdgSchemeRegistrar::execArgument(QString::fromUtf8(c.path)), QString::fromUtf8(c.exec)) << c.path;
}
