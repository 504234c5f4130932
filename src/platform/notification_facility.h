#pragma once

#include <QCoro/QCoroTask>
#include <QDateTime>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <optional>

namespace verdanel {

struct NotificationButton {
    QString actionId;  // handed back on activation ("complete", "snooze")
    QString label;     // shown on the button
};

struct NotificationContent {
    QString title;
    QString body;
    QString payload;  // handed back on activation; empty for none
    QList<NotificationButton> buttons;
};

// A tap on a notification: its payload, and the pressed button's action id (empty for the body).
struct NotificationActivation {
    QString payload;
    QString actionId;
};

// The desktop's notification facility: immediate and scheduled notifications under ids of our own.
// Showing or scheduling an id that is already there replaces it. Failures that are known at once
// throw std::exception; later ones are printed by the facility.
class NotificationFacility : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    // Connects to the facility; false when there is none to use.
    virtual QCoro::Task<bool> init() = 0;
    // The tap that launched the application, once.
    virtual std::optional<NotificationActivation> takeLaunchActivation() { return std::nullopt; }
    // Ids scheduled and not yet shown.
    virtual QStringList pendingIds() const = 0;
    virtual void schedule(const QString& id, const QDateTime& at, const NotificationContent& content) = 0;
    virtual void show(const QString& id, const NotificationContent& content) = 0;
    // Removes a scheduled notification or closes a shown one.
    virtual void cancel(const QString& id) = 0;
    // Removes every scheduled and shown notification of the application.
    virtual void cancelAll() = 0;

signals:
    void activated(const verdanel::NotificationActivation& activation);
};

// Records every call; tests drive `activated` by hand.
class FakeNotificationFacility final : public NotificationFacility {
    Q_OBJECT
public:
    using NotificationFacility::NotificationFacility;

    struct Scheduled {
        QDateTime at;
        NotificationContent content;
    };

    QCoro::Task<bool> init() override;
    std::optional<NotificationActivation> takeLaunchActivation() override;
    QStringList pendingIds() const override;
    void schedule(const QString& id, const QDateTime& at, const NotificationContent& content) override;
    void show(const QString& id, const NotificationContent& content) override;
    void cancel(const QString& id) override;
    void cancelAll() override;

    bool available = true;
    std::optional<NotificationActivation> launchActivation;
    QStringList failingIds;              // schedule/show of these throw
    QHash<QString, Scheduled> scheduled;  // what is pending now
    QList<QPair<QString, NotificationContent>> shown;
    QStringList scheduleCalls;
    QStringList cancelled;
    int cancelAllCalls = 0;
};

}  // namespace verdanel
