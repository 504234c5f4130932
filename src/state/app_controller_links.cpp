// AppController: incoming links, the invitation waiting for a sign-in, and the actions of reminder
// notifications (a tap opens the task or habit; "complete" and "snooze" act on the task).
#include "state/app_controller.h"

#include "data/local_store.h"
#include "data/wire/api_exception.h"
#include "data/wire/invitation_links.h"
#include "records/clock.h"
#include "records/ids.h"

#include <QDebug>
#include <exception>

namespace verdanel {

namespace {

const QString kBadInvite = QStringLiteral("La invitación no es válida.");

// A request that opens the list in the tasks section. _onReminderAction adds a task id to it when
// a task is to be opened.
NavigationRequest listRequest(const QString& listId) {
    return NavigationRequest{std::nullopt, QStringLiteral("tasks"), std::nullopt, ViewRef(ListViewRef{listId})};
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// links and invitations

void AppController::_onLink(const QString& uri) {
    if (_disposed) return;
    _guarded(handleLink(uri), QStringLiteral("No se pudo abrir el enlace."));
}

// Awaits a flow and turns any exception into a message, so a link handler can be started without
// anyone waiting for it. Both parameters are taken by value because they must outlive the call.
QCoro::Task<> AppController::_guarded(QCoro::Task<> flow, QString failure) {
    QPointer<AppController> self(this);
    try {
        co_await flow;
    } catch (...) {
        const QString text = errorText(std::current_exception(), failure);
        if (self) _say(text);
    }
}

// Ignores links that are not invitations, asks about an unfamiliar server when signed out, and
// leaves the rest to openInvite.
QCoro::Task<> AppController::handleLink(QString uri) {
    if (!isJoinLink(uri)) co_return;
    const std::optional<PendingInvite> invite = PendingInvite::parse(uri);
    if (!invite) {
        // The link itself is never printed: it carries the invitation's secret.
        qDebug().noquote() << QStringLiteral("enlace: invitación ilegible");
        co_return;
    }
    // A link can come from anyone: signed out, a server other than the last one used is contacted
    // only once the user agrees. Signed in, openInvite refuses other servers itself.
    const std::optional<QString> server = inviteServer(*invite);
    // An invitation without a usable server or token skips the question and goes on to openInvite,
    // which tells the user that it is not valid.
    if (_phase != AppPhase::signedIn && server && usableInviteToken(invite->token)) {
        QPointer<AppController> self(this);
        const std::optional<QString> last = co_await lastServer();
        if (!self || _disposed) co_return;
        // Having no last server counts as a different one, so the question is asked then too. Both
        // addresses are compared in normalised form.
        if (!last || normalizeServerUrl(*last) != *server) {
            // Without a way to ask, the answer is no: the user is told and the server is not
            // contacted.
            if (!_inviteServerCheck) {
                _say(QStringLiteral("No se ha abierto la invitación de ") + *server + QStringLiteral("."));
                co_return;
            }
            bool agreed = false;
            try {
                agreed = co_await _inviteServerCheck(*server);
            } catch (...) {
                // A question that fails counts as a refusal.
                agreed = false;
            }
            // The controller may have gone while the question was open, so self is checked before
            // any member is read.
            if (!self || _disposed || !agreed) co_return;
        }
    }
    co_await openInvite(*invite);
}

// Signed in, the invitation is accepted at once on the current server, or refused if it belongs to
// another one. Signed out, it is kept and the connection to its server begins.
QCoro::Task<> AppController::openInvite(PendingInvite invite) {
    const std::optional<QString> server = inviteServer(invite);
    if (!server || !usableInviteToken(invite.token)) {
        _say(kBadInvite);
        co_return;
    }
    const PendingInvite normalised{*server, invite.token};

    if (_phase == AppPhase::signedIn && _api) {
        if (normalizeServerUrl(_api->server()) != *server) {
            _say(QStringLiteral("Esta invitación es de otro servidor (") + *server +
                 QStringLiteral("). Cierra sesión para usarla."));
            co_return;
        }
        // Handed over through the member, because _acceptPendingInvite takes the invitation from
        // there in both the signed-in and the waiting case.
        _pendingInvite = normalised;
        co_await _acceptPendingInvite();
        co_return;
    }

    // Signed out: the connect screen moves on to this server with the invitation waiting.
    QPointer<AppController> self(this);
    // Set before connecting, so that it is already waiting when the connect screen changes. A
    // failed connection shows its message and does not clear it here.
    _pendingInvite = normalised;
    try {
        co_await connect(*server);
    } catch (const ApiException& e) {
        if (self) _say(e.message());
    }
    if (self) _notify();
}

// Reads the invitation through a client of its own, leaving the session's _api alone, so it works
// signed in or out. Bad input, a failed request and a reply that is not an object all give
// nullopt.
QCoro::Task<std::optional<QJsonObject>> AppController::previewInvite(PendingInvite invite) {
    const std::optional<QString> server = inviteServer(invite);
    if (!server || !usableInviteToken(invite.token)) co_return std::nullopt;
    const QString path = apiPath({QStringLiteral("invitations"), invite.token});
    try {
        ApiClient client(*server);
        const QJsonValue reply = co_await client.get(path);
        if (reply.isObject()) co_return reply.toObject();
    } catch (...) {
        // A preview that cannot be read shows nothing.
    }
    co_return std::nullopt;
}

// Accepts the waiting invitation, waits for a sync and opens the list. Nothing happens without
// both an invitation and a client.
QCoro::Task<> AppController::_acceptPendingInvite() {
    if (!_pendingInvite || !_api) co_return;
    // Forgotten first: a failed acceptance is not tried again.
    const PendingInvite invite = *std::exchange(_pendingInvite, std::nullopt);
    if (!usableInviteToken(invite.token)) {
        _say(kBadInvite);
        _notify();
        co_return;
    }
    QPointer<AppController> self(this);
    QPointer<ApiClient> api = _api;
    // Compared after each wait: if the session has changed meanwhile, the reply belongs to the old
    // one and must not move the new one's screen.
    const quint64 serial = _sessionSerial;
    const QString path = apiPath({QStringLiteral("invitations"), invite.token, QStringLiteral("accept")});

    QJsonValue reply;
    try {
        reply = co_await api->post(path);
    } catch (const ApiException& e) {
        if (self) {
            _say(e.message());
            _notify();
        }
        co_return;
    }
    if (!self || _disposed || serial != _sessionSerial) co_return;

    // Waits for the sync before navigating, to give the joined list the chance to reach the local
    // store. If it is still not there, the message below does without its name.
    co_await _awaitSync();
    if (!self || _disposed || serial != _sessionSerial) co_return;

    // A reply that is not an object turns into an empty one, so the id is simply missing and no
    // navigation takes place.
    const QJsonValue listId = reply.toObject().value(QLatin1String("list_id"));
    if (listId.isString() && !listId.toString().isEmpty()) {
        const QString id = listId.toString();
        _navigate(listRequest(id));
        const std::optional<TaskList> list = listById(id);
        _say(list ? QStringLiteral("Te has unido a «") + list->name + QStringLiteral("»")
                  : QStringLiteral("Te has unido a la lista"));
    }
    _notify();
}

// ---------------------------------------------------------------------------------------------
// reminder actions

void AppController::_onReminderAction(const ReminderAction& action) {
    if (_disposed || _phase != AppPhase::signedIn) return;
    if (action.habit) {
        _navigate(NavigationRequest{*action.habit, QStringLiteral("habits"), std::nullopt, std::nullopt});
        return;
    }
    if (!action.task) return;

    // A plain tap has no action, so the text is empty and falls through to opening the task, as
    // does an unknown action.
    const QString kind = action.action.value_or(QString());
    try {
        const std::optional<Task> t = task(*action.task);
        if (!t) return;  // deleted meanwhile
        if (kind == QLatin1String("complete")) {
            setCompleted(*t, true);
            // setCompleted gives no result here, so _writeFailed is read right after it; otherwise
            // a refused write would still be announced as done.
            if (_writeFailed) return;  // the store's message said why
            _say(QStringLiteral("«") + t->title + QStringLiteral("» hecha"));
        } else if (kind == QLatin1String("snooze")) {
            // Counted from now, not from the original reminder: 600 seconds, the 10 minutes named
            // in the message.
            addReminder(t->id, _clock.nowUtc().addSecs(600));
            if (_writeFailed) return;
            _say(QStringLiteral("Te lo recordaremos en 10 minutos"));
        } else {
            // The list comes from the stored task, so a task moved since the notification was made
            // opens in its current list.
            NavigationRequest request = listRequest(t->listId);
            request.taskId = t->id;
            _navigate(request);
        }
    } catch (...) {
        _say(errorText(std::current_exception(), QStringLiteral("No se pudo atender el recordatorio.")));
    }
}

}  // namespace verdanel
