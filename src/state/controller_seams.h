#pragma once

// What the controller needs of the services around it: the saved session, incoming links,
// notifications and the browser sign-in. Each is a small interface so the entry point hands in
// the real services and tests hand in their own.

#include "data/records/account.h"

#include <QCoro/QCoroTask>
#include <QDateTime>
#include <QObject>
#include <QString>
#include <functional>
#include <optional>

namespace verdanel {

// The session kept across restarts.
struct SavedSession {
    QString server;
    QString token;
    CurrentUser user;
};

class SessionKeeper {
public:
    virtual ~SessionKeeper() = default;
    // The saved session, or nullopt when there is none or it cannot be read.
    virtual QCoro::Task<std::optional<SavedSession>> load() = 0;
    // Saves the session and remembers its server as the last one; storage failures reach the caller.
    virtual QCoro::Task<> save(SavedSession session) = 0;
    // The last server a session was saved for, or nullopt.
    virtual QCoro::Task<std::optional<QString>> lastServer() = 0;
    // Deletes the saved session alone; the last server stays.
    virtual QCoro::Task<> forget() = 0;
};

// Incoming verdanel:// links, held back until the controller is ready.
class LinkFeed : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    // Delivers the links held back since start-up, then every later one at once.
    virtual void markReady() = 0;

signals:
    void link(const QString& uri);
};

// A tap on a reminder notification.
struct ReminderTap {
    std::optional<QString> task;
    std::optional<QString> habit;
    std::optional<QString> action;  // "complete", "snooze", or absent for a plain tap
};

// Local notifications and the system's time zone.
class NotificationFeed : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    // The IANA name of the system's time zone ("Europe/Madrid" when it cannot be read).
    virtual QString timezone() const = 0;
    virtual QCoro::Task<> cancelAll() = 0;
    // Delivers the tap that launched the application, once, as `action`.
    virtual void deliverLaunchAction() = 0;

signals:
    void action(const verdanel::ReminderTap& tap);
};

// The one-time code of a browser sign-in and its verifier.
struct BrowserCode {
    QString code;
    QString codeVerifier;
};

// Runs a browser sign-in against the server for a provider (with a pending invitation's token).
using BrowserSignInRunner =
    std::function<QCoro::Task<BrowserCode>(QString server, QString providerId, std::optional<QString> inviteToken)>;

}  // namespace verdanel

Q_DECLARE_METATYPE(verdanel::ReminderTap)
