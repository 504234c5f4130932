#pragma once

#include "records/clock.h"
#include "platform/notification_facility.h"

#include <QDBusConnection>
#include <QHash>
#include <QTimer>

namespace verdanel {

// Notifications through the freedesktop notification service (org.freedesktop.Notifications) on
// the session bus. The service has no scheduling of its own, so scheduled notifications wait here
// and are shown when due: a timer wakes at the next due time but at least once a minute and then
// compares with the wall clock, so a suspend or a change of the clock never makes one fire late by
// more than a minute or early at all. Scheduled notifications live only as long as the process.
//
// Taps are accepted only from the owner of the service's name and only for notification ids that
// this object was given by the service.
class FreedesktopNotifications final : public NotificationFacility {
    Q_OBJECT
public:
    explicit FreedesktopNotifications(const Clock& clock = Clock::real(),
                                      QDBusConnection bus = QDBusConnection::sessionBus(),
                                      QObject* parent = nullptr);

    QCoro::Task<bool> init() override;
    QStringList pendingIds() const override;
    void schedule(const QString& id, const QDateTime& at, const NotificationContent& content) override;
    void show(const QString& id, const NotificationContent& content) override;
    void cancel(const QString& id) override;
    void cancelAll() override;

    // Ids shown and not yet closed (known once the service has answered).
    QStringList shownIds() const { return m_serverIds.keys(); }

    // Shows every scheduled notification whose time has come and re-arms the timer.
    void checkDue();

    // Body text as the service expects it: escaped when the service reads markup.
    static QString bodyText(const QString& text, bool markup);

private slots:
    void onActionInvoked(uint serverId, const QString& actionKey);
    void onClosed(uint serverId, uint reason);

private:
    struct Pending {
        QDateTime at;
        NotificationContent content;
    };
    struct Shown {
        QString id;
        NotificationContent content;
    };

    void send(const QString& id, const NotificationContent& content);
    void closeOnServer(uint serverId);
    void rearm();

    const Clock& m_clock;
    QDBusConnection m_bus;
    bool m_ready = false;
    bool m_markup = false;
    QHash<QString, Pending> m_pending;
    QHash<uint, Shown> m_shown;          // by the service's id
    QHash<QString, uint> m_serverIds;    // our id -> the service's id
    QHash<QString, quint64> m_inFlight;  // our id -> generation of the Notify call awaiting a reply
    quint64 m_generation = 0;
    QTimer m_timer;
};

}  // namespace verdanel
