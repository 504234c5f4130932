/*
 * Shows notifications over D-Bus, holding scheduled ones in memory until a timer finds them due.
 * Both show and checkDue end in send, whose asynchronous reply supplies the service's id. m_shown
 * and m_serverIds map that id and ours in both directions and have to change together, while
 * m_inFlight tells which reply still counts. Nothing is sent and no timer runs until init has
 * succeeded. Signals from the service then lead back through m_shown to the stored content.
 */
#include "platform/linux/freedesktop_notifications.h"

#include <QCoro/QCoroSignal>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDebug>
#include <QPointer>

namespace verdanel {

namespace {

const QString kService = QStringLiteral("org.freedesktop.Notifications");
const QString kPath = QStringLiteral("/org/freedesktop/Notifications");
const QString kInterface = QStringLiteral("org.freedesktop.Notifications");
const QString kDefaultAction = QStringLiteral("default");
// Longest sleep between two looks at the clock, in milliseconds.
constexpr qint64 kMaxWaitMs = 60'000;

QDBusMessage call(const QString& method) {
    return QDBusMessage::createMethodCall(kService, kPath, kInterface, method);
}

}  // namespace

FreedesktopNotifications::FreedesktopNotifications(const Clock& clock, QDBusConnection bus, QObject* parent)
    : NotificationFacility(parent), m_clock(clock), m_bus(std::move(bus)) {
    m_timer.setSingleShot(true);
    connect(&m_timer, &QTimer::timeout, this, &FreedesktopNotifications::checkDue);
}

QCoro::Task<bool> FreedesktopNotifications::init() {
    if (!m_bus.isConnected()) {
        qDebug().noquote() << "notificaciones: sin bus de sesión";
        co_return false;
    }
    QPointer<FreedesktopNotifications> self(this);
    auto* watcher = new QDBusPendingCallWatcher(m_bus.asyncCall(call(QStringLiteral("GetCapabilities"))), this);
    co_await qCoro(watcher, &QDBusPendingCallWatcher::finished);
    watcher->deleteLater();
    if (!self) co_return false;
    QDBusPendingReply<QStringList> reply = *watcher;
    if (reply.isError()) {
        qDebug().noquote() << "notificaciones:" << reply.error().message();
        co_return false;
    }
    // Decides whether send escapes body text, so it is set before m_ready lets anything be sent.
    m_markup = reply.value().contains(QStringLiteral("body-markup"));
    // Naming the service makes Qt deliver only the signals of its current owner.
    const bool actions = m_bus.connect(kService, kPath, kInterface, QStringLiteral("ActionInvoked"), this,
                                       SLOT(onActionInvoked(uint, QString)));
    m_bus.connect(kService, kPath, kInterface, QStringLiteral("NotificationClosed"), this,
                  SLOT(onClosed(uint, uint)));
    if (!actions) qDebug().noquote() << "notificaciones: no se pueden recibir las acciones";
    // Entries scheduled before this point were only stored; rearm now starts the timer for them,
    // at once if they are overdue.
    m_ready = true;
    rearm();
    co_return true;
}

QStringList FreedesktopNotifications::pendingIds() const {
    return m_pending.keys();
}

void FreedesktopNotifications::schedule(const QString& id, const QDateTime& at, const NotificationContent& content) {
    // Scheduling an id again replaces its earlier time and content.
    m_pending.insert(id, {at.toUTC(), content});
    rearm();
}

void FreedesktopNotifications::show(const QString& id, const NotificationContent& content) {
    // Dropping the scheduled entry keeps the same id from firing again later. The timer may still
    // wake for it, in which case checkDue finds nothing due and rearms.
    m_pending.remove(id);
    send(id, content);
}

void FreedesktopNotifications::cancel(const QString& id) {
    m_pending.remove(id);
    // A Notify call may still be unanswered. Without its entry here, the reply counts as unwanted
    // and the notification is closed when its id arrives.
    m_inFlight.remove(id);
    const auto it = m_serverIds.constFind(id);
    if (it != m_serverIds.constEnd()) {
        const uint serverId = *it;
        m_serverIds.erase(it);
        m_shown.remove(serverId);
        closeOnServer(serverId);
    }
    rearm();
}

void FreedesktopNotifications::cancelAll() {
    m_pending.clear();
    m_inFlight.clear();
    // The ids are copied first because the maps are emptied before the close requests go out.
    const QList<uint> ids = m_shown.keys();
    m_shown.clear();
    m_serverIds.clear();
    for (uint serverId : ids) closeOnServer(serverId);
    m_timer.stop();
}

void FreedesktopNotifications::checkDue() {
    const QDateTime now = m_clock.nowUtc();
    // Due entries are collected before sending because taking them out would disturb the iteration
    // over m_pending. Sorting the pairs shows the earliest first, with equal times ordered by id.
    QList<QPair<QDateTime, QString>> due;
    for (auto it = m_pending.cbegin(); it != m_pending.cend(); ++it)
        if (it->at <= now) due.append({it->at, it.key()});
    std::sort(due.begin(), due.end());
    for (const auto& [at, id] : due) {
        const NotificationContent content = m_pending.take(id).content;
        send(id, content);
    }
    rearm();
}

void FreedesktopNotifications::rearm() {
    if (!m_ready || m_pending.isEmpty()) {
        m_timer.stop();
        return;
    }
    QDateTime next;
    for (const Pending& p : std::as_const(m_pending))
        if (!next.isValid() || p.at < next) next = p.at;
    // An entry due in ten minutes gives a wait of 60000 ms and another look then; one already past
    // gives 0 and fires on the next pass of the event loop.
    const qint64 wait = std::clamp<qint64>(m_clock.nowUtc().msecsTo(next), 0, kMaxWaitMs);
    m_timer.start(int(wait));
}

QString FreedesktopNotifications::bodyText(const QString& text, bool markup) {
    // Escaping makes characters such as < appear as typed instead of being read as formatting.
    return markup ? text.toHtmlEscaped() : text;
}

void FreedesktopNotifications::send(const QString& id, const NotificationContent& content) {
    if (!m_ready) return;
    // The service expects a flat list of alternating keys and labels. The "default" key stands for
    // a click on the notification itself.
    QStringList actions{kDefaultAction, QStringLiteral("Abrir")};
    for (const NotificationButton& b : content.buttons) actions << b.actionId << b.label;
    QVariantMap hints;
    hints.insert(QStringLiteral("desktop-entry"), QStringLiteral("verdanel"));
    QDBusMessage msg = call(QStringLiteral("Notify"));
    // An id the service already gave us asks it to replace that notification, and 0 asks for a new
    // one. The final -1 leaves the display time to the service.
    msg << QStringLiteral("Verdanel") << uint(m_serverIds.value(id, 0)) << QString() << content.title
        << bodyText(content.body, m_markup) << actions << hints << int(-1);
    // Numbers start at 1, so the 0 that a lookup gives for a missing id never matches. If "a" is
    // shown twice quickly as 1 and 2, the first reply finds 2 stored and is unwanted, and the
    // second one is recorded.
    const quint64 generation = ++m_generation;
    m_inFlight.insert(id, generation);
    auto* watcher = new QDBusPendingCallWatcher(m_bus.asyncCall(msg), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this,
            [this, id, content, generation](QDBusPendingCallWatcher* w) {
                w->deleteLater();
                QDBusPendingReply<uint> reply = *w;
                const bool wanted = m_inFlight.value(id) == generation;
                if (wanted) m_inFlight.remove(id);
                if (reply.isError()) {
                    qDebug().noquote() << "notificaciones:" << reply.error().message();
                    return;
                }
                const uint serverId = reply.value();
                if (!wanted) {
                    // Cancelled (or replaced by a newer call) while the service was answering.
                    if (m_serverIds.value(id) != serverId) closeOnServer(serverId);
                    return;
                }
                const uint previous = m_serverIds.value(id, 0);
                // The service may answer with a new id despite the replace request; the old entry
                // goes, so one of our ids never has two entries in m_shown.
                if (previous && previous != serverId) m_shown.remove(previous);
                m_serverIds.insert(id, serverId);
                m_shown.insert(serverId, {id, content});
            });
}

void FreedesktopNotifications::closeOnServer(uint serverId) {
    QDBusMessage msg = call(QStringLiteral("CloseNotification"));
    msg << serverId;
    // Sent without waiting for a reply, so closing many notifications does not hold up the caller.
    m_bus.call(msg, QDBus::NoBlock);
}

void FreedesktopNotifications::onActionInvoked(uint serverId, const QString& actionKey) {
    const auto it = m_shown.constFind(serverId);
    if (it == m_shown.constEnd()) return;
    // The payload is copied now because the entry is removed before the signal is emitted.
    NotificationActivation activation{it->content.payload, QString()};
    if (actionKey != kDefaultAction) {
        const auto& buttons = it->content.buttons;
        const bool known = std::any_of(buttons.begin(), buttons.end(),
                                       [&](const NotificationButton& b) { return b.actionId == actionKey; });
        // Only keys of buttons this notification was sent with are passed on.
        if (!known) return;
        activation.actionId = actionKey;
    }
    // A notification that was acted on is done with, whatever the service does with it.
    const QString id = it->id;
    m_shown.remove(serverId);
    m_serverIds.remove(id);
    closeOnServer(serverId);
    // Emitted last, with the maps already updated, so a receiver can show or cancel the same id
    // right away.
    emit activated(activation);
}

void FreedesktopNotifications::onClosed(uint serverId, uint /*reason*/) {
    const auto it = m_shown.constFind(serverId);
    // Closings we requested ourselves end here, since their entries were removed beforehand.
    if (it == m_shown.constEnd()) return;
    // The id is read through the iterator, so this has to come before the erase.
    m_serverIds.remove(it->id);
    m_shown.erase(it);
}

}  // namespace verdanel
