/*
 * Schedules desktop notifications for task reminders and habits, and turns taps on them back into
 * action() signals. init() has to finish first: it settles the time zone, starts the facility and
 * reads back the ids still pending, and until it succeeds nothing is scheduled or shown.
 * reschedule() expects the complete wanted set: it schedules that set, cancels whatever else
 * m_scheduled held, and keeps the new set for the next call. A tap comes back as the JSON payload
 * written at scheduling time, and live taps and the launching tap are parsed along the same path.
 */
#include "services/notification_service.h"

#include "core/dates.h"

#include <QDebug>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPointer>

namespace verdanel {

namespace {

const QString kMadrid = QStringLiteral("Europe/Madrid");

QString payloadText(const QJsonObject& o) {
    return QString::fromUtf8(QJsonDocument(o).toJson(QJsonDocument::Compact));
}

// "H:M[:...]" -> hour and minute; nullopt when the first two pieces are not integers.
std::optional<QTime> reminderClock(const QString& text) {
    // Refusing a text without a colon guarantees that split() gives at least two pieces, so at(1)
    // below is in range.
    if (!text.contains(QLatin1Char(':'))) return std::nullopt;
    const QStringList parts = text.split(QLatin1Char(':'));
    bool okH = false, okM = false;
    const int h = parts.at(0).trimmed().toInt(&okH);
    const int m = parts.at(1).trimmed().toInt(&okM);
    if (!okH || !okM) return std::nullopt;
    // QTime does the range check: "24:00" and "9:60" are invalid and give nullopt. Pieces after
    // the minute are ignored, so "7:05:30" means 07:05.
    const QTime t(h, m);
    if (!t.isValid()) return std::nullopt;
    return t;
}

}  // namespace

// The facility and the clock are held by reference and must outlive the service. An unset
// systemZone is replaced by Qt's own lookup, so init() can call it without a test.
NotificationService::NotificationService(NotificationFacility& facility, const Clock& clock,
                                         std::function<QByteArray()> systemZone, QObject* parent)
    : QObject(parent),
      m_facility(facility),
      m_clock(clock),
      m_systemZone(systemZone ? std::move(systemZone) : [] { return QTimeZone::systemTimeZoneId(); }),
      m_zone(kMadrid.toUtf8()) {
    connect(&m_facility, &NotificationFacility::activated, this, &NotificationService::onActivated);
}

QCoro::Task<> NotificationService::init() {
    const QByteArray zoneName = m_systemZone();
    const QTimeZone zone(zoneName);
    // An unreadable zone arrives as an empty name and an unknown one as an invalid QTimeZone;
    // either leads to the Madrid fallback.
    if (!zoneName.isEmpty() && zone.isValid()) {
        m_timezone = QString::fromUtf8(zoneName);
        m_zone = zone;
    } else {
        qDebug().noquote() << "zona horaria: no se pudo leer la zona del sistema";
        m_zone = QTimeZone(kMadrid.toUtf8());
    }

    // The service may be destroyed while the facility starts, so after the co_await no member is
    // touched until self has been checked.
    QPointer<NotificationService> self(this);
    bool ready = false;
    try {
        ready = co_await m_facility.init();
    } catch (const std::exception& e) {
        if (self) qDebug().noquote() << "notificaciones: " + QString::fromUtf8(e.what());
        co_return;
    }
    if (!self) co_return;
    m_ready = ready;
    if (!m_ready) co_return;
    // The launching tap is only stored here; it is emitted when deliverLaunchAction() is called,
    // by which time a receiver can be connected.
    m_launch = m_facility.takeLaunchActivation();
    const QStringList pending = m_facility.pendingIds();
    // Ids left pending by an earlier run count as scheduled, so the first reschedule() can cancel
    // those no longer wanted.
    m_scheduled = QSet<QString>(pending.begin(), pending.end());
}

// List "Compra" with notes "Leche\nPan" gives "Compra · Leche". An emoji without a list name is
// ignored, and a blank first line of the notes is dropped without trying the next one.
QString NotificationService::reminderBody(const ReminderNotice& r) {
    QStringList parts;
    if (r.listName) {
        const QString label = (r.listEmoji.value_or(QString()) + QLatin1Char(' ') + *r.listName).trimmed();
        if (!label.isEmpty()) parts << label;
    }
    if (!r.taskNotes.isEmpty()) {
        QString first = r.taskNotes.section(QLatin1Char('\n'), 0, 0);
        // Notes with CRLF line ends still carry the carriage return after the cut at the line
        // feed.
        if (first.endsWith(QLatin1Char('\r'))) first.chop(1);
        if (!first.trimmed().isEmpty()) parts << first;
    }
    return parts.isEmpty() ? QStringLiteral("Recordatorio") : parts.join(QStringLiteral(" · "));
}

// Month and day are not padded: habit h1 on 5 March 2025 gives "habit:h1:2025-3-5". These ids are
// compared with ones pending from earlier runs, so a changed form makes the old notifications
// count as unwanted.
QString NotificationService::habitNotificationId(const QString& habitId, const QDate& day) {
    return QStringLiteral("habit:%1:%2-%3-%4").arg(habitId).arg(day.year()).arg(day.month()).arg(day.day());
}

void NotificationService::rescheduleFrom(const QList<UpcomingReminder>& upcoming, const QList<Habit>& habits) {
    std::vector<ReminderNotice> notices;
    notices.reserve(upcoming.size());
    // The braces fill ReminderNotice by position, so the values must keep the order of its
    // members; swapping two strings would still compile.
    for (const UpcomingReminder& u : upcoming)
        notices.push_back({u.reminder.id, u.reminder.remindAt, u.task.id, u.task.title, u.task.notes, u.task.listName,
                           u.task.listEmoji});
    std::vector<HabitReminder> daily;
    daily.reserve(habits.size());
    for (const Habit& h : habits)
        daily.push_back({h.id, h.name, h.period, h.daysOfWeek, h.reminderTime, h.isArchived()});
    reschedule(notices, daily);
}

void NotificationService::reschedule(const std::vector<ReminderNotice>& reminders,
                                     const std::vector<HabitReminder>& habits) {
    if (!m_ready) return;
    QSet<QString> wanted;
    const QDateTime now = m_clock.nowUtc();

    for (const ReminderNotice& r : reminders) {
        // A reminder due exactly now is already past. Its id stays out of wanted, so a
        // notification still tracked under it is cancelled below.
        if (!r.remindAt.isValid() || r.remindAt <= now) continue;
        // The id is wanted even if schedule() then throws, which keeps the last loop from
        // cancelling an earlier notification with that id. The remaining reminders still get their
        // turn.
        wanted.insert(r.reminderId);
        NotificationContent content;
        content.title = r.taskTitle;
        content.body = reminderBody(r);
        // parseReminderResponse() looks these keys up by name, so both places must change
        // together.
        content.payload = payloadText({{QStringLiteral("task"), r.taskId}, {QStringLiteral("reminder"), r.reminderId}});
        content.buttons = {{QStringLiteral("complete"), QStringLiteral("Hecha")},
                           {QStringLiteral("snooze"), QStringLiteral("Posponer 10 min")}};
        try {
            m_facility.schedule(r.reminderId, r.remindAt.toUTC(), content);
        } catch (const std::exception& e) {
            qDebug().noquote() << "no se pudo programar el aviso: " + QString::fromUtf8(e.what());
        }
    }

    // The day is taken in the user's zone, not in UTC: 23:30 UTC on 5 March is already 6 March in
    // Madrid.
    const QDate today = now.toTimeZone(m_zone).date();
    for (const HabitReminder& h : habits) {
        if (h.archived || !h.reminderTime) continue;
        const std::optional<QTime> at = reminderClock(*h.reminderTime);
        if (!at) continue;
        // Covers today and the next two days, each under its own id. At 10:00 a 09:00 reminder is
        // past for today, which leaves two; later calls move the window on.
        for (int offset = 0; offset < 3; ++offset) {
            const QDate day = today.addDays(offset);
            // An hour the clocks skip that night moves on by the gap, as a task's reminder does.
            const QDateTime moment = dates::zonedDateTime(day, at->hour(), at->minute(), m_zone);
            if (moment <= now) continue;
            // Weekdays filter only "daily" habits; the other periods are reminded on each day of
            // the window.
            if (h.period == QLatin1String("daily") && !h.daysOfWeek.contains(day.dayOfWeek())) continue;
            const QString id = habitNotificationId(h.habitId, day);
            wanted.insert(id);
            NotificationContent content;
            content.title = h.name;
            content.body = QStringLiteral("Hábito pendiente");
            content.payload = payloadText({{QStringLiteral("habit"), h.habitId}});
            try {
                m_facility.schedule(id, moment.toUTC(), content);
            } catch (const std::exception& e) {
                qDebug().noquote() << "no se pudo programar aviso de hábito: " + QString::fromUtf8(e.what());
            }
        }
    }

    for (const QString& id : std::as_const(m_scheduled)) {
        if (wanted.contains(id)) continue;
        try {
            m_facility.cancel(id);
        } catch (const std::exception&) {
        }
    }
    m_scheduled = wanted;
}

void NotificationService::showActivity(const QString& body, const QString& key, const std::optional<QString>& taskId,
                                       const std::optional<QString>& title) {
    if (!m_ready) return;
    NotificationContent content;
    content.title = title.value_or(QStringLiteral("Verdanel"));
    content.body = body;
    if (taskId) content.payload = payloadText({{QStringLiteral("task"), *taskId}});
    try {
        // The prefix keeps activity ids apart from habit ids. They are not added to m_scheduled,
        // so reschedule() does not track them.
        m_facility.show(QStringLiteral("activity:") + key, content);
    } catch (const std::exception& e) {
        qDebug().noquote() << "no se pudo mostrar el aviso de actividad: " + QString::fromUtf8(e.what());
    }
}

void NotificationService::cancelAll() {
    m_scheduled.clear();
    if (m_ready) m_facility.cancelAll();
}

void NotificationService::deliverLaunchAction() {
    // m_launch is emptied before the signal goes out, so a second call delivers nothing, even one
    // made by a receiver of action().
    const std::optional<NotificationActivation> launch = std::exchange(m_launch, std::nullopt);
    if (launch) onActivated(*launch);
}

void NotificationService::onActivated(const NotificationActivation& activation) {
    if (const std::optional<ReminderAction> a = parseReminderResponse(activation.payload, activation.actionId))
        emit action(*a);
}

std::optional<ReminderAction> NotificationService::parseReminderResponse(const QString& payload,
                                                                        const QString& actionId) {
    if (payload.isEmpty()) return std::nullopt;
    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson(payload.toUtf8(), &error);
    if (error.error != QJsonParseError::NoError || !doc.isObject()) return std::nullopt;
    const QJsonObject o = doc.object();
    const QJsonValue task = o.value(QLatin1String("task"));
    const QJsonValue habit = o.value(QLatin1String("habit"));
    if (!task.isString() && !habit.isString()) return std::nullopt;
    ReminderAction result;
    if (task.isString()) result.task = task.toString();
    if (habit.isString()) result.habit = habit.toString();
    // An action inside the payload wins over the button's id. An actionId that is empty or repeats
    // the payload counts as a plain tap and leaves action unset.
    const QJsonValue act = o.value(QLatin1String("action"));
    if (act.isString())
        result.action = act.toString();
    else if (!actionId.isEmpty() && actionId != payload)
        result.action = actionId;
    return result;
}

}  // namespace verdanel
