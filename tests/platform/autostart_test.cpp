/*
 * Switches autostart on and off through a desktop entry in temporary folders and reads the result
 * back from disk, then checks the filter text of the file dialogs. The entry's folder comes either
 * from XDG_CONFIG_HOME, which a scoped object sets and restores, or from an explicit constructor
 * argument. The file itself is the state: enabling writes it, disabling removes it, and the
 * enabled check interprets its content.
 */
#include "platform/file_dialogs.h"
#include "platform/linux/xdg_autostart.h"

#include "support/temp_dir.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>

using namespace verdanel;
using verdanel::test::readText;
using verdanel::test::TempDir;
using verdanel::test::writeFile;

namespace {

// Sets XDG_CONFIG_HOME for the life of the object.
class ConfigHome {
public:
    // The members are initialised before the body runs, so the old value is saved before it is
    // overwritten. qgetenv returns an empty array both for an unset and for an empty variable,
    // hence the separate flag.
    explicit ConfigHome(const QByteArray& value) : m_old(qgetenv("XDG_CONFIG_HOME")), m_had(qEnvironmentVariableIsSet("XDG_CONFIG_HOME")) {
        qputenv("XDG_CONFIG_HOME", value);
    }
    // Restoring in the destructor also covers a failed ASSERT, which returns from the test early.
    // The environment is shared by the whole process, so a leftover value would reach later tests.
    ~ConfigHome() {
        if (m_had) qputenv("XDG_CONFIG_HOME", m_old);
        else qunsetenv("XDG_CONFIG_HOME");
    }

private:
    QByteArray m_old;
    bool m_had;
};

}  // namespace

TEST(XdgAutostart, OnAndOffUnderXdgConfigHome) {
    TempDir dir;
    // This has to come before the XdgAutostart object, so that the variable is already in place
    // whenever that object reads it.
    ConfigHome home(QFile::encodeName(dir.path(QStringLiteral("config"))));
    XdgAutostart autostart(QStringLiteral("/opt/Mi App/verdanel"));
    const QString entry = dir.path(QStringLiteral("config/autostart/verdanel.desktop"));
    ASSERT_EQ(autostart.entryPath(), entry);
    EXPECT_FALSE(autostart.isEnabled());

    ASSERT_TRUE(autostart.setEnabled(true));
    EXPECT_TRUE(autostart.isEnabled());
    const QString text = readText(entry);
    EXPECT_TRUE(text.startsWith(QStringLiteral("[Desktop Entry]\n")));
    EXPECT_TRUE(text.contains(QStringLiteral("\nType=Application\n")));
    EXPECT_TRUE(text.contains(QStringLiteral("\nExec=\"/opt/Mi App/verdanel\"\n"))) << "quoted, no arguments";
    EXPECT_TRUE(autostart.setEnabled(true)) << "turning it on twice";

    ASSERT_TRUE(autostart.setEnabled(false));
    EXPECT_FALSE(QFileInfo::exists(entry));
    EXPECT_FALSE(autostart.isEnabled());
    EXPECT_TRUE(autostart.setEnabled(false)) << "a missing entry is already off";
}

TEST(XdgAutostart, ARelativeXdgConfigHomeIsIgnored) {
    ConfigHome home("relative/config");
    // Only the path is asked for and nothing is written, so the user's real configuration stays
    // untouched.
    EXPECT_EQ(XdgAutostart(QStringLiteral("/usr/bin/verdanel")).entryPath(),
              QDir::homePath() + QStringLiteral("/.config/autostart/verdanel.desktop"));
}

TEST(XdgAutostart, ReadsOnlyAnEntryThatWouldStart) {
    // An entry counts as on when its [Desktop Entry] group has an Exec that is not blank and
    // neither Hidden=true nor the GNOME key set to false. Type is not required: the row with
    // Hidden=false has none and is still on.
    struct Case {
        const char* text;
        bool enabled;
    } cases[] = {
        {"[Desktop Entry]\nType=Application\nExec=/usr/bin/verdanel\n", true},
        {"[Desktop Entry]\nExec=   \n", false},
        {"[Desktop Entry]\nType=Application\n", false},
        {"[Desktop Entry]\nExec=/usr/bin/verdanel\nHidden=true\n", false},
        {"[Desktop Entry]\nExec=/usr/bin/verdanel\nX-GNOME-Autostart-enabled=false\n", false},
        {"[Desktop Entry]\nExec=/usr/bin/verdanel\nHidden=false\n", true},
        {"[Other]\nExec=/usr/bin/verdanel\n", false},
        {"", false},
    };
    TempDir dir;
    XdgAutostart autostart(QStringLiteral("/usr/bin/verdanel"), dir.path());
    for (const Case& c : cases) {
        // One object sees the file replaced for each case, so isEnabled() has to read it anew each
        // time and must not remember an earlier answer.
        ASSERT_TRUE(writeFile(autostart.entryPath(), c.text));
        EXPECT_EQ(autostart.isEnabled(), c.enabled) << c.text;
    }
}

TEST(XdgAutostart, FailuresAreReportedAsFalse) {
    TempDir dir;
    // Off: something that cannot be removed as a file stands where the entry goes.
    XdgAutostart blocked(QStringLiteral("/usr/bin/verdanel"), dir.path(QStringLiteral("a")));
    // The entry's path becomes a folder with something in it, which neither removing a file nor
    // removing an empty folder can clear.
    ASSERT_TRUE(QDir().mkpath(blocked.entryPath() + QStringLiteral("/inside")));
    EXPECT_FALSE(blocked.setEnabled(false));
    EXPECT_TRUE(QFileInfo(blocked.entryPath()).isDir());

    // On: the configuration folder is a file, so the autostart folder cannot be made.
    ASSERT_TRUE(writeFile(dir.path(QStringLiteral("b")), "not a folder"));
    XdgAutostart unwritable(QStringLiteral("/usr/bin/verdanel"), dir.path(QStringLiteral("b")));
    EXPECT_FALSE(unwritable.setEnabled(true));
    EXPECT_FALSE(unwritable.isEnabled());
}

TEST(FileDialogs, NameFilterOffersOneFilterOrEveryFile) {
    struct Case {
        QString label;
        QStringList extensions;
        // No extensions means no filter, even with a label. Extensions are trimmed and blank ones
        // dropped, so " csv " and an empty one give "*.csv". Without a label no space is left
        // before the bracket.
        QString filter;
    } cases[] = {
        {QStringLiteral("Hojas CSV"), {QStringLiteral("csv")}, QStringLiteral("Hojas CSV (*.csv)")},
        {QStringLiteral("Copias"), {QStringLiteral("json"), QStringLiteral("zip")}, QStringLiteral("Copias (*.json *.zip)")},
        {QStringLiteral("Todo"), {}, QString()},
        {QString(), {}, QString()},
        {QString(), {QStringLiteral("csv")}, QStringLiteral("(*.csv)")},
        {QStringLiteral("CSV"), {QStringLiteral(" csv "), QString()}, QStringLiteral("CSV (*.csv)")},
    };
    for (const Case& c : cases)
        EXPECT_EQ(nameFilter(c.label, c.extensions), c.filter) << c.label.toStdString() << " " << c.extensions.join(',').toStdString();
}
