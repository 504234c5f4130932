// The Windows executable's resources: the icon made by the build and the .rc compiled with
// mingw-w64's windres (skipped when it is not installed).
#include "support/temp_dir.h"

#include <QImageReader>
#include <QProcess>
#include <QStandardPaths>
#include <gtest/gtest.h>

using verdanel::test::TempDir;
using verdanel::test::readText;

// The frames are decoded one by one, so a damaged or non-square size fails here and names its
// width. The path is joined from a macro and a literal at compile time, so the macro must expand
// to a string literal.
TEST(WindowsResources, IconHoldsTheLogoFromSmallToLarge) {
    QImageReader reader(QStringLiteral(VERDANEL_APP_GENERATED "/verdanel.ico"));
    ASSERT_TRUE(reader.canRead()) << reader.errorString().toStdString();
    QList<int> sizes;
    for (int i = 0; i < reader.imageCount(); ++i) {
        // An icon holds several images, and read() decodes the one selected, so the jump has to
        // come first.
        ASSERT_TRUE(reader.jumpToImage(i));
        const QImage image = reader.read();
        ASSERT_FALSE(image.isNull());
        EXPECT_EQ(image.width(), image.height());
        sizes << image.width();
        // The logo's green reaches the middle of every size.
        EXPECT_GT(qAlpha(image.pixel(image.width() / 2, image.height() / 4)), 0) << image.width();
    }
    // The sizes were gathered in file order, so this comparison fails on a changed order or a
    // repeated size as well as on a missing one.
    EXPECT_EQ(sizes, (QList<int>{16, 20, 24, 32, 40, 48, 64, 256}));
}

// Two runs of windres: the first turns the script into a .res, the second turns that .res back
// into text. The text is then searched, so the second run depends on the first having succeeded.
TEST(WindowsResources, ResourceScriptCompilesWithIconVersionAndManifest) {
    const QString windres = QStandardPaths::findExecutable(QStringLiteral("x86_64-w64-mingw32-windres"));
    if (windres.isEmpty()) GTEST_SKIP() << "mingw-w64's windres is not installed";
    TempDir dir;
    const QString res = dir.path(QStringLiteral("verdanel.res"));
    QProcess compile;
    compile.start(windres, {QStringLiteral("-I"), QStringLiteral(VERDANEL_APP_GENERATED), QStringLiteral("-I"),
                            QStringLiteral(VERDANEL_APP_WINDOWS_SOURCES), QStringLiteral("-i"),
                            QStringLiteral(VERDANEL_APP_WINDOWS_SOURCES "/verdanel.rc"), QStringLiteral("-O"),
                            QStringLiteral("res"), QStringLiteral("-o"), res});
    // False here means that windres did not start or ran longer than a minute. The exit code has a
    // meaning only once the process has finished, hence this order.
    ASSERT_TRUE(compile.waitForFinished(60000));
    ASSERT_EQ(compile.exitCode(), 0) << compile.readAllStandardError().toStdString();

    // Read back as a resource script: what an executable linked with it would carry.
    const QString back = dir.path(QStringLiteral("back.rc"));
    QProcess decompile;
    decompile.start(windres, {QStringLiteral("-J"), QStringLiteral("res"), QStringLiteral("-i"), res,
                              QStringLiteral("-O"), QStringLiteral("rc"), QStringLiteral("-o"), back});
    ASSERT_TRUE(decompile.waitForFinished(60000));
    ASSERT_EQ(decompile.exitCode(), 0) << decompile.readAllStandardError().toStdString();
    const QString text = readText(back);
    const QString version = QStringLiteral(VERDANEL_VERSION_TEXT);
    // The number after the plus becomes the fourth field of the numeric versions: 1.3.0+8 gives 1,
    // 3, 0, 8. A new version needs this line and the two numeric ones below edited by hand, while
    // the quoted version strings follow the macro.
    EXPECT_EQ(version, QStringLiteral("1.3.0+8"));
    // Plain substring searches, so spacing counts, even the two blanks before a closing comment
    // mark. Quotes inside the manifest appear doubled because that is how a resource script
    // escapes them within a string.
    for (const QString& expected : {
             // The icon group 101 with the eight sizes of the .ico.
             QStringLiteral("101 14 /* RT_GROUP_ICON */"),
             QStringLiteral("/* Has 8 elements.  */"),
             QStringLiteral("FILEVERSION 1, 3, 0, 8"),
             QStringLiteral("PRODUCTVERSION 1, 3, 0, 8"),
             QStringLiteral("VALUE \"CompanyName\", \"Verdanel\""),
             QStringLiteral("VALUE \"FileDescription\", \"Verdanel\""),
             QStringLiteral("VALUE \"ProductName\", \"Verdanel\""),
             QStringLiteral("VALUE \"InternalName\", \"verdanel\""),
             QStringLiteral("VALUE \"OriginalFilename\", \"verdanel.exe\""),
             QStringLiteral("VALUE \"FileVersion\", \"") + version + u'"',
             QStringLiteral("VALUE \"ProductVersion\", \"") + version + u'"',
             // The manifest, as the process's own (resource 1).
             QStringLiteral("1 24 /* RT_MANIFEST */"),
             QStringLiteral("level=\"\"asInvoker\"\""),
             QStringLiteral(">PerMonitorV2</dpiAwareness>"),
             QStringLiteral("<supportedOS Id=\"\"{8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}\"\"/>"),
         })
        EXPECT_TRUE(text.contains(expected)) << expected.toStdString() << "\n" << text.toStdString();
}
