// The freedesktop form against a fake notification service on a private session bus: the outer
// test starts this executable again under dbus-run-session, where the inner test does the work.
#include "platform/linux/freedesktop_notifications.h"
#include "services/notification_service.h"

#include "support/await_task.h"
#include "support/wait.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QProcess>
#include <QSignalSpy>
#include <QStandardPaths>
#include <gtest/gtest.h>

using namespace verdanel;
using verdanel::test::taskResult;
using verdanel::test::waitUntil;

namespace {

const char* kInnerMarker = "VERDANEL_NOTIFICATIONS_BUS";
const QString kPath = QStringLiteral("/org/freedesktop/Notifications");
const QString kInterface = QStringLiteral("org.freedesktop.Notifications");

// org.freedesktop.Notifications as a desktop would offer it, recording every call.
class FakeNotificationServer : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Notifications")
public:
    struct Notice {
        uint id;
        QString appName, summary, body;
        uint replaces;
        QStringList actions;
    };
    QList<Notice> notices;
    QList<uint> closed;

public slots:
    QStringList GetCapabilities() { return {QStringLiteral("actions"), QStringLiteral("body"), QStringLiteral("body-markup")}; }
    uint Notify(const QString& appName, uint replacesId, const QString& /*icon*/, const QString& summary,
                const QString& body, const QStringList& actions, const QVariantMap& /*hints*/, int /*timeout*/) {
        const uint id = replacesId ? replacesId : ++m_next;
        notices.append({id, appName, summary, body, replacesId, actions});
        return id;
    }
    void CloseNotification(uint id) { closed << id; }

private:
    uint m_next = 0;
};

void emitSignal(QDBusConnection& bus, const QString& name, const QVariantList& args) {
    QDBusMessage signal = QDBusMessage::createSignal(kPath, kInterface, name);
    signal.setArguments(args);
    bus.send(signal);
}

QDateTime local(int h, int m) {
    return QDateTime(QDate(2025, 3, 3), QTime(h, m));  // a Monday
}

}  // namespace

TEST(NotificationsOnTheBus, RunUnderDbusRunSession) {
    if (qEnvironmentVariableIsSet(kInnerMarker)) GTEST_SKIP() << "inner run";
    const QString runner = QStandardPaths::findExecutable(QStringLiteral("dbus-run-session"));
    if (runner.isEmpty()) GTEST_SKIP() << "dbus-run-session is not installed";
    QProcess inner;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QString::fromLatin1(kInnerMarker), QStringLiteral("1"));
    inner.setProcessEnvironment(env);
    inner.setProcessChannelMode(QProcess::MergedChannels);
    inner.start(runner, {QStringLiteral("--"), QCoreApplication::applicationFilePath(),
                         QStringLiteral("--gtest_filter=NotificationsOnTheBus.Inner*")});
    ASSERT_TRUE(waitUntil([&] { return inner.state() == QProcess::NotRunning; }, 60000));
    const QString output = QString::fromUtf8(inner.readAll());
    EXPECT_EQ(inner.exitCode(), 0) << output.toStdString();
    EXPECT_TRUE(output.contains(QStringLiteral("[  PASSED  ] 1 test"))) << output.toStdString();
}

TEST(NotificationsOnTheBus, InnerScheduledRemindersActionsAndCancels) {
    if (!qEnvironmentVariableIsSet(kInnerMarker)) GTEST_SKIP() << "runs under dbus-run-session only";

    // The fake service has a connection of its own, as a desktop's would.
    QDBusConnection serverBus = QDBusConnection::connectToBus(QDBusConnection::SessionBus, QStringLiteral("fake-server"));
    ASSERT_TRUE(serverBus.isConnected());
    FakeNotificationServer server;
    ASSERT_TRUE(serverBus.registerObject(kPath, &server, QDBusConnection::ExportAllSlots));
    ASSERT_TRUE(serverBus.registerService(QStringLiteral("org.freedesktop.Notifications")));

    FakeClock clock(local(9, 0));
    FreedesktopNotifications facility(clock, QDBusConnection::sessionBus());
    NotificationService service(facility, clock, [] { return QByteArray("Europe/Madrid"); });
    taskResult(service.init());
    ASSERT_TRUE(service.isReady());
    QSignalSpy actions(&service, &NotificationService::action);

    ReminderNotice a{QStringLiteral("ra"), local(9, 10), QStringLiteral("ta"), QStringLiteral("Pan & <leche>"),
                       QStringLiteral("<b>integral</b>"), std::nullopt, std::nullopt};
    ReminderNotice b{QStringLiteral("rb"), local(9, 20), QStringLiteral("tb"), QStringLiteral("Llamar"), {}, {}, {}};
    HabitReminder h;
    h.habitId = QStringLiteral("h1");
    h.name = QStringLiteral("Leer");
    h.reminderTime = QStringLiteral("10:00");
    service.reschedule({a, b}, {h});
    EXPECT_EQ(facility.pendingIds().size(), 5);  // two reminders, the habit on three days
    test::processFor(50);
    EXPECT_TRUE(server.notices.isEmpty());  // nothing is due yet

    // The wall clock passes both reminders: each is shown once it is due, in order.
    clock.set(local(9, 25));
    facility.checkDue();
    ASSERT_TRUE(waitUntil([&] { return facility.shownIds().size() == 2; }));
    ASSERT_EQ(server.notices.size(), 2);
    const auto& first = server.notices[0];
    EXPECT_EQ(first.appName, QStringLiteral("Verdanel"));
    EXPECT_EQ(first.summary, QStringLiteral("Pan & <leche>"));
    EXPECT_EQ(first.body, QStringLiteral("&lt;b&gt;integral&lt;/b&gt;"));  // the service reads markup
    EXPECT_EQ(first.actions, (QStringList{"default", "Abrir", "complete", "Hecha", "snooze", "Posponer 10 min"}));
    EXPECT_EQ(server.notices[1].summary, QStringLiteral("Llamar"));
    const uint idA = first.id, idB = server.notices[1].id;

    // Signals that must be ignored: another sender, an id we never issued, an action we never offered.
    QDBusConnection impostor = QDBusConnection::connectToBus(QDBusConnection::SessionBus, QStringLiteral("impostor"));
    emitSignal(impostor, QStringLiteral("ActionInvoked"), {idA, QStringLiteral("complete")});
    emitSignal(serverBus, QStringLiteral("ActionInvoked"), {uint(999), QStringLiteral("complete")});
    emitSignal(serverBus, QStringLiteral("ActionInvoked"), {idA, QStringLiteral("delete-everything")});
    // The real press reaches the controller's handler as a ReminderAction.
    emitSignal(serverBus, QStringLiteral("ActionInvoked"), {idA, QStringLiteral("snooze")});
    ASSERT_TRUE(waitUntil([&] { return actions.size() == 1; }));
    test::processFor(100);
    ASSERT_EQ(actions.size(), 1);
    const auto pressed = actions.at(0).at(0).value<ReminderAction>();
    EXPECT_EQ(pressed.task, QStringLiteral("ta"));
    EXPECT_EQ(pressed.action, QStringLiteral("snooze"));
    EXPECT_TRUE(waitUntil([&] { return server.closed.contains(idA); }));  // acted on: closed

    // A body tap is a plain tap.
    emitSignal(serverBus, QStringLiteral("ActionInvoked"), {idB, QStringLiteral("default")});
    ASSERT_TRUE(waitUntil([&] { return actions.size() == 2; }));
    EXPECT_EQ(actions.at(1).at(0).value<ReminderAction>().task, QStringLiteral("tb"));
    EXPECT_EQ(actions.at(1).at(0).value<ReminderAction>().action, std::nullopt);

    // A reminder shown and then no longer wanted is closed; the dropped habit never shows.
    ReminderNotice c{QStringLiteral("rc"), local(9, 26), QStringLiteral("tc"), QStringLiteral("Correr"), {}, {}, {}};
    service.reschedule({c}, {});
    clock.set(local(9, 27));
    facility.checkDue();
    ASSERT_TRUE(waitUntil([&] { return facility.shownIds() == QStringList{"rc"}; }));
    const uint idC = server.notices.last().id;
    service.reschedule({}, {});
    EXPECT_TRUE(waitUntil([&] { return server.closed.contains(idC); }));
    clock.set(local(23, 0));
    facility.checkDue();
    test::processFor(50);
    EXPECT_EQ(server.notices.size(), 3);

    // Activity notices show at once; cancelAll closes them too.
    service.showActivity(QStringLiteral("Ana completó «Pan»"), QStringLiteral("act1"), QStringLiteral("ta"), std::nullopt);
    ASSERT_TRUE(waitUntil([&] { return facility.shownIds() == QStringList{"activity:act1"}; }));
    const uint idAct = server.notices.last().id;
    EXPECT_EQ(server.notices.last().summary, QStringLiteral("Verdanel"));
    service.cancelAll();
    EXPECT_TRUE(waitUntil([&] { return server.closed.contains(idAct); }));
}

#include "notification_bus_test.moc"
