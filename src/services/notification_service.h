#pragma once

#include "records/clock.h"
#include "data/store_query_types.h"
#include "platform/notification_facility.h"

#include <QObject>
#include <QSet>
#include <QTimeZone>
#include <functional>
#include <optional>
#include <vector>

namespace verdanel {

// An upcoming reminder of an open task, with what its notification shows.
struct ReminderNotice {
    QString reminderId;
    QDateTime remindAt;  // the instant (any time spec; compared as an instant)
    QString taskId;
    QString taskTitle;
    QString taskNotes;
    std::optional<QString> listName;
    std::optional<QString> listEmoji;
};

// A habit as far as its daily reminder goes.
struct HabitReminder {
    QString habitId;
    QString name;
    QString period = QStringLiteral("daily");  // "daily", "weekly" or "monthly"
    QList<int> daysOfWeek{1, 2, 3, 4, 5, 6, 7};  // 1 = Monday .. 7 = Sunday
    std::optional<QString> reminderTime;        // "HH:MM"
    bool archived = false;
};

// A tap on a reminder: at least one of task and habit is set; action is "complete", "snooze" or
// absent for a plain tap.
struct ReminderAction {
    std::optional<QString> task;
    std::optional<QString> habit;
    std::optional<QString> action;
};

// Puts reminders and activity notices on the desktop and turns taps into ReminderActions.
// Scheduled notifications are tracked by id so that a reschedule cancels only what is no longer
// wanted. With no working notification facility every operation does nothing.
class NotificationService : public QObject {
    Q_OBJECT
public:
    // `systemZone` gives the IANA name of the system's time zone (empty when unreadable).
    NotificationService(NotificationFacility& facility, const Clock& clock = Clock::real(),
                        std::function<QByteArray()> systemZone = {}, QObject* parent = nullptr);

    QCoro::Task<> init();
    void reschedule(const std::vector<ReminderNotice>& reminders, const std::vector<HabitReminder>& habits);
    // The same from the store's records (LocalStore::upcomingReminders and LocalStore::habits).
    void rescheduleFrom(const QList<UpcomingReminder>& upcoming, const QList<Habit>& habits);
    void showActivity(const QString& body, const QString& key, const std::optional<QString>& taskId,
                      const std::optional<QString>& title);
    void cancelAll();
    bool requestPermissions() { return true; }
    // Delivers the tap that launched the application, once, like a live tap.
    void deliverLaunchAction();

    bool isReady() const { return m_ready; }
    QString timezone() const { return m_timezone; }
    QSet<QString> scheduledIds() const { return m_scheduled; }

    static std::optional<ReminderAction> parseReminderResponse(const QString& payload, const QString& actionId);
    // Id of the notification of a habit's reminder on a day.
    static QString habitNotificationId(const QString& habitId, const QDate& day);
    // Body of a task reminder.
    static QString reminderBody(const ReminderNotice& reminder);

signals:
    void action(const verdanel::ReminderAction& action);

private:
    void onActivated(const NotificationActivation& activation);

    NotificationFacility& m_facility;
    const Clock& m_clock;
    std::function<QByteArray()> m_systemZone;
    bool m_ready = false;
    QString m_timezone = QStringLiteral("Europe/Madrid");
    QTimeZone m_zone;
    std::optional<NotificationActivation> m_launch;
    QSet<QString> m_scheduled;
};

}  // namespace verdanel

Q_DECLARE_METATYPE(verdanel::ReminderAction)
