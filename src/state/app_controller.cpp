// AppController: construction, start, entering and leaving a session, the server description,
// the time zone, the application's lifecycle and the streams.
#include "state/app_controller.h"

#include "core/fractional_index.h"
#include "data/api_client.h"
#include "data/local_store.h"
#include "data/wire/api_exception.h"
#include "records/clock.h"
#include "state/mutations.h"

#include <QDebug>
#include <QJsonValue>
#include <QMetaObject>

namespace verdanel {

namespace {

// Meta key under which the store remembers whose data it holds, as "server|user id". _afterAuth
// compares it to decide whether the store has to be emptied.
const QString kAccountKey = QStringLiteral("account");

#ifdef Q_OS_WIN
const QString kPlatform = QStringLiteral("windows");
#else
// Sent with each sign-in as the platform, and also used as the device name when the host name is
// blank or cannot be read.
const QString kPlatform = QStringLiteral("linux");
#endif

// The description of a restored session's server until the server itself answers.
ServerInfo provisionalServerInfo(const QString& server) {
    // Lets start() enter a saved session without waiting for the network. refreshServerInfo
    // replaces the whole description when the server answers; if that request fails, these values
    // stay in use.
    ServerInfo info;
    info.server = server;
    info.name = QStringLiteral("Verdanel");
    info.version = QString();
    info.signupMode = QStringLiteral("invite");
    info.needsSetup = false;
    info.maxAttachmentMb = 25;
    info.protocol = 6;
    return info;
}

// The token and the user of a sign-in reply, or the failure that refuses the reply.
std::pair<QString, CurrentUser> readAuthReply(const QJsonObject& reply) {
    const QJsonValue token = reply.value(QLatin1String("token"));
    const QJsonValue user = reply.value(QLatin1String("user"));
    if (!token.isString() || token.toString().isEmpty() || !user.isObject())
        throw ApiException(0, QStringLiteral("bad_reply"), QStringLiteral("La respuesta del servidor no es válida."));
    // fromJson alone does not settle whether the user is usable. The id must be present because it
    // becomes part of the account key, which decides whether local data is kept or wiped.
    CurrentUser current = CurrentUser::fromJson(user.toObject());
    if (current.id.isEmpty())
        throw ApiException(0, QStringLiteral("bad_reply"), QStringLiteral("La respuesta del servidor no es válida."));
    return {token.toString(), current};
}

ApiException noServerChosen() {
    return ApiException(0, QStringLiteral("no_server"), QStringLiteral("Elige primero un servidor."));
}

// Debug line of a failure that is printed and tolerated.
void printFailure(const char* prefix) {
    // Rethrows the exception being handled to find out its type, so this may be called only from
    // inside a catch block; with no active exception, the bare throw would end the program.
    try {
        throw;
    } catch (const std::exception& e) {
        qDebug().noquote() << QString::fromLatin1(prefix) + QString::fromLocal8Bit(e.what());
    } catch (...) {
        qDebug().noquote() << QString::fromLatin1(prefix) + QStringLiteral("fallo desconocido");
    }
}

}  // namespace

// The host name source and the clock are optional: an absent one falls back to the machine's own
// name and the real clock, which lets a caller supply fixed values. The other services are kept as
// given, and nothing here deletes them.
AppController::AppController(ControllerServices services, QObject* parent)
    : QObject(parent),
      _links(services.links),
      _notifications(services.notifications),
      _sessionStore(services.sessions),
      _store(services.store),
      _urlOpener(services.urlOpener),
      _browserSignInOptions(services.browserSignIn),
      _syncTimings(services.syncTimings),
      _hostName(services.hostName ? std::move(services.hostName) : [] { return hostName(); }),
      _clock(services.clock ? *services.clock : Clock::real()) {
    _reminderTimer = new QTimer(this);
    // Starting a running QTimer restarts its countdown, so starts less than 1000 ms apart end in a
    // single reschedule once they stop coming.
    _reminderTimer->setSingleShot(true);
    _reminderTimer->setInterval(1000);
    QObject::connect(_reminderTimer, &QTimer::timeout, this, &AppController::_rescheduleReminders);
    _obraTimer = new QTimer(this);
    _obraTimer->setSingleShot(true);
    _reminderTimer->setObjectName(QStringLiteral("reminderTimer"));
    _obraTimer->setObjectName(QStringLiteral("obraTimer"));
    // The check runs before the notice, so listeners that read the state on changed() already find
    // its outcome.
    QObject::connect(_obraTimer, &QTimer::timeout, this, [this] {
        _checkCompletedObras();
        _notify();
    });
}

AppController::~AppController() {
    // Does nothing if dispose() was called earlier; otherwise it detaches the services and the
    // engine while the members are still alive.
    dispose();
}

// ---------------------------------------------------------------------------------------------
// start

QCoro::Task<> AppController::start() {
    // Runs once: a second call would connect every signal twice and enter the session again.
    if (_started || _disposed) co_return;
    _started = true;
    QPointer<AppController> self(this);

    // The signals are connected before anything is awaited and well before markReady() and
    // deliverLaunchAction() at the end, so whatever those two release finds its slot in place.
    if (_links) QObject::connect(_links, &DeepLinks::link, this, &AppController::_onLink);
    if (_notifications)
        QObject::connect(_notifications, &NotificationService::action, this, &AppController::_onReminderAction);
    if (_store) QObject::connect(_store, &LocalStore::changed, this, &AppController::_onStoreChanged);

    std::optional<SavedSession> saved;
    if (_sessionStore) {
        // Any exception that still gets out of the load is printed and leaves `saved` empty, which
        // leads to the signed-out phase instead of a failed start.
        try {
            saved = co_await _sessionStore->load();
        } catch (...) {
            printFailure("sesión: ");
        }
        // The controller may have been destroyed while the coroutine was suspended. `self` must be
        // tested before any member is touched, the order that matters after every co_await in this
        // class.
        if (!self || _disposed) co_return;
    }

    if (!saved) {
        _phase = AppPhase::signedOut;
        _notify();
    } else {
        // Set before entering, because _enterSession notifies and listeners may read the server
        // description at that moment.
        _serverInfo = provisionalServerInfo(saved->server);
        _enterSession(saved->server, saved->token, saved->user, false);
        // Not awaited: the task goes on by itself and swallows its own failures, so start()
        // finishes without waiting for the server.
        refreshServerInfo();
    }

    // Only now is the phase settled, so a link or a reminder action that opened the application is
    // handled as signed in or signed out, not in between.
    if (_links) _links->markReady();
    if (_notifications) _notifications->deliverLaunchAction();
}

// ---------------------------------------------------------------------------------------------
// entering a session

void AppController::_enterSession(const QString& server, const QString& token, const CurrentUser& user,
                                  bool full) {
    _user = user;
    // The old engine was built on a reference to the old client, so it has to go before that
    // client is closed and replaced.
    _disposeEngine();
    if (_api) {
        _api->close();
        _api->deleteLater();
    }
    _api = new ApiClient(server, token, this);

    if (_store) {
        QPointer<AppController> self(this);
        // The engine keeps these callbacks, so they hold a QPointer and not `this`: a call that
        // comes after the controller is gone does nothing.
        auto onRejected = [self](const QString& reason, int count) {
            if (self) self->_say(self->_rejectionMessage(reason, count));
        };
        auto onUnauthorized = [self] {
            if (self) self->_sessionExpired();
        };
        _syncEngine = new SyncEngine(*_api, *_store, user.id, onRejected, onUnauthorized, _syncTimings, this);
        QObject::connect(_syncEngine, &SyncEngine::changed, this, &AppController::_notify);
    }

    // The phase changes before the engine starts. _sessionExpired ignores calls in any other
    // phase, so an unauthorised answer to the very first sync would otherwise be lost.
    _phase = AppPhase::signedIn;
    _notify();

    if (_syncEngine) {
        _syncEngine->start();
        _syncEngine->sync(full);
    }
    // Also started without waiting. It compares the device's zone with the user set at the top of
    // this method.
    _syncTimezone();
    _scheduleReminders();
}

QString AppController::_rejectionMessage(const QString& reason, int count) const {
    // With count 1 the text opens "El servidor no aceptó un cambio"; with 3 it opens "El servidor
    // no aceptó 3 cambios". The reason follows after a colon in both cases.
    const QString opening = count == 1 ? QStringLiteral("El servidor no aceptó un cambio")
                                       : QStringLiteral("El servidor no aceptó %1 cambios").arg(count);
    return opening + QStringLiteral(": ") + reason +
           QStringLiteral(". Si acabas de actualizar la app, puede que el servidor necesite actualizarse también.");
}

void AppController::_disposeEngine() {
    if (!_syncEngine) return;
    SyncEngine* engine = _syncEngine;
    // Cleared before dispose() runs, so a nested call that arrives during disposal finds no engine
    // and returns at the first line. Disconnecting next keeps late changed() signals from reaching
    // the controller.
    _syncEngine = nullptr;
    QObject::disconnect(engine, nullptr, this, nullptr);
    engine->dispose();
    // The engine may be calling back into us from its own stack (an unauthorised answer).
    engine->deleteLater();
}

// ---------------------------------------------------------------------------------------------
// server description

QCoro::Task<ServerInfo> AppController::connect(QString address) {
    // An address that normalises to nothing is refused before any request is made. Failures of the
    // request itself reach the caller, and the current description is replaced only on success.
    const QString server = normalizeServerUrl(address);
    if (server.isEmpty())
        throw ApiException(0, QStringLiteral("empty"), QStringLiteral("Escribe la dirección del servidor."));
    QPointer<AppController> self(this);
    // A client without a token, separate from the session's own. It lives in the coroutine's
    // frame, so it outlasts the await and is destroyed when the task ends.
    ApiClient client(server);
    ServerInfo info = co_await client.serverInfo();
    if (self && !_disposed) {
        _serverInfo = info;
        _notify();
    }
    // The answer is returned even if the controller was disposed of meanwhile; it is just not
    // stored.
    co_return info;
}

QCoro::Task<> AppController::refreshServerInfo() {
    if (!_serverInfo) co_return;
    // A copy, since _serverInfo can be reset or replaced during the await. The answer is kept only
    // if the address is still the same afterwards.
    const QString server = _serverInfo->server;
    QPointer<AppController> self(this);
    try {
        ApiClient client(server);
        ServerInfo info = co_await client.serverInfo();
        // The user may have left this server while the answer was on its way.
        if (!self || _disposed || !_serverInfo || _serverInfo->server != server) co_return;
        _serverInfo = info;
        _notify();
    } catch (...) {
        // The previous description stays.
    }
}

void AppController::disconnectServer() {
    // From here on sign-ins fail with "no_server" until connect() succeeds again, and a refresh
    // still under way drops its answer.
    _serverInfo.reset();
    _notify();
}

QCoro::Task<std::optional<QString>> AppController::lastServer() {
    if (!_sessionStore) co_return std::nullopt;
    try {
        co_return co_await _sessionStore->lastServer();
    } catch (...) {
        co_return std::nullopt;
    }
}

void AppController::dismissUpdate() {
    if (_updateDismissed) return;
    _updateDismissed = true;
    _notify();
}

// ---------------------------------------------------------------------------------------------
// sign-in

QJsonObject AppController::_device() const {
    return QJsonObject{{QStringLiteral("device_name"), _deviceName()}, {QStringLiteral("platform"), kPlatform}};
}

// Always yields a usable name: the host name source may throw or return only blanks, and "  "
// trims to nothing, so both cases end in kPlatform, for example "linux".
QString AppController::_deviceName() const {
    QString name;
    try {
        name = _hostName().trimmed();
    } catch (...) {
        name.clear();
    }
    return name.isEmpty() ? kPlatform : name;
}

// The sign-in operations hand their call to `_signIn` without awaiting it themselves: g++ 12 destroys
// temporaries of a co_await expression twice, so no lambda is built inside one.
QCoro::Task<> AppController::login(QString email, QString password) {
    // Device and trimmed email are prepared first and captured by value, because the lambda is
    // stored in a task that outlives this function and its parameters.
    const QJsonObject device = _device();
    const QString trimmed = email.trimmed();
    return _signIn([=](ApiClient& client) { return client.login(trimmed, password, device); }, {});
}

QCoro::Task<> AppController::registerAccount(QString email, std::optional<QString> inviteToken, QString name,
                                             QString password) {
    // A token passed by the caller wins; the pending invitation is used only when none was given.
    if (!inviteToken && _pendingInvite) inviteToken = _pendingInvite->token;
    const QJsonObject device = _device();
    const QString trimmedEmail = email.trimmed();
    const QString trimmedName = name.trimmed();
    QPointer<AppController> self(this);
    return _signIn(
        [=](ApiClient& client) {
            return client.registerAccount(trimmedName, trimmedEmail, inviteToken, password, device);
        },
        [self, inviteToken](const QJsonObject& reply) -> std::optional<QString> {
            // The id returned here becomes the list that _afterAuth opens. Without it the pending
            // invitation is left alone, and _acceptPendingInvite at the end of _afterAuth gets its
            // turn.
            const QJsonValue joined = reply.value(QLatin1String("joined_list_id"));
            if (!joined.isString()) return std::nullopt;
            // The registration used the pending invitation: it is spent.
            if (self && self->_pendingInvite && inviteToken && self->_pendingInvite->token == *inviteToken)
                self->_pendingInvite.reset();
            return joined.toString();
        });
}

QCoro::Task<> AppController::loginWithProvider(QString providerId) {
    if (!_serverInfo) throw noServerChosen();
    if (!_urlOpener)
        throw ApiException(0, QStringLiteral("browser"), QStringLiteral("No se pudo abrir el navegador."));
    if (_signingIn)
        throw ApiException(0, QStringLiteral("busy"), QStringLiteral("Ya hay un inicio de sesión en curso."));
    const QString server = _serverInfo->server;
    const std::optional<QString> invite =
        _pendingInvite ? std::optional<QString>(_pendingInvite->token) : std::nullopt;
    const QJsonObject device = _device();
    QPointer<AppController> self(this);

    // Held during the whole browser step, which can last as long as the user takes, so that a
    // second sign-in is answered with "busy".
    _signingIn = true;
    OidcCode code;
    try {
        code = co_await runOidcLogin(server, providerId, invite, *_urlOpener, _browserSignInOptions);
    } catch (...) {
        if (self) _signingIn = false;
        throw;
    }
    if (!self) co_return;
    // Has to be released before _signIn, which would otherwise refuse this very sign-in as busy.
    // Nothing is awaited in between, so no other sign-in can slip in on the same thread.
    _signingIn = false;
    const std::function<QCoro::Task<QJsonObject>(ApiClient&)> call = [=](ApiClient& client) {
        return client.exchange(code.code, code.codeVerifier, device);
    };
    // Left empty on purpose: _signIn tests it and takes an empty function as "no list was joined".
    const std::function<std::optional<QString>(const QJsonObject&)> noList;
    co_await _signIn(call, noList);
}

QCoro::Task<> AppController::_signIn(std::function<QCoro::Task<QJsonObject>(ApiClient&)> call,
                                     std::function<std::optional<QString>(const QJsonObject&)> joinedList) {
    if (!_serverInfo) throw noServerChosen();
    if (_signingIn)
        throw ApiException(0, QStringLiteral("busy"), QStringLiteral("Ya hay un inicio de sesión en curso."));
    // Stays set until _afterAuth has finished, accepting a pending invitation included, so two
    // sign-ins cannot switch the store and the session at the same time.
    _signingIn = true;
    QPointer<AppController> self(this);
    try {
        QJsonObject reply;
        {
            // The block ends this client's life before the session's own client is created in
            // _enterSession.
            ApiClient client(_serverInfo->server);
            reply = co_await call(client);
        }
        if (!self || _disposed) co_return;
        readAuthReply(reply);  // refuses a reply without token or user before anything changes
        // Called only for an accepted reply, because for a registration it may also spend the
        // pending invitation.
        const std::optional<QString> joined = joinedList ? joinedList(reply) : std::nullopt;
        co_await _afterAuth(reply, joined);
    } catch (...) {
        // Cleared before the exception goes on to the caller, so the user can try again at once.
        if (self) _signingIn = false;
        throw;
    }
    if (self) _signingIn = false;
}

QCoro::Task<> AppController::_afterAuth(QJsonObject reply, std::optional<QString> joinedListId) {
    // (No structured bindings here: g++ 12 miscompiles them inside coroutines.)
    const std::pair<QString, CurrentUser> auth = readAuthReply(reply);
    const QString token = auth.first;
    const CurrentUser user = auth.second;
    if (!_serverInfo) throw noServerChosen();
    const QString server = _serverInfo->server;
    QPointer<AppController> self(this);

    // The store holds one account's data: another account (or the same user on another server)
    // starts from an empty store.
    const QString account = server + QLatin1Char('|') + user.id;
    // With "S|u1" stored, u1 signing in again on S keeps the data and any unsent changes, while u2
    // on S, or u1 on another server, gives a different key and empties the store.
    if (_store && _store->meta(kAccountKey) != account) {
        try {
            // The wipe comes first: if it fails, the old data still carries its old key and the
            // next sign-in compares against it again.
            _store->wipe();
            _store->setMeta(kAccountKey, account);
        } catch (const sql::SqlError& e) {
            // Nothing changes: no session is saved over a store that still holds another account.
            const QString cause = sql::storageFaultText(e.fault());
            throw ApiException(0, QStringLiteral("storage"),
                               QStringLiteral("No se pudo preparar la sesión") +
                                   (cause.isEmpty() ? QString() : QStringLiteral(": ") + cause) + QLatin1Char('.'));
        }
        // What was announced belongs to the data just emptied.
        _seenRewards.reset();
        _seenAchievements.reset();
    }

    // Saved before the session is entered. If the write fails, the exception leaves through
    // _signIn and no client or engine is started for a session that would be lost at the next
    // start.
    if (_sessionStore) {
        const SavedSession session{server, token, user};
        co_await _sessionStore->save(session);
        if (!self || _disposed) co_return;
    }

    // Asks for a full sync, unlike start(), which passes false for a restored session.
    _enterSession(server, token, user, true);

    // Delivered through the event loop, so listeners receive it after the signed-in phase has
    // already been announced.
    if (joinedListId)
        _navigate(NavigationRequest{std::nullopt, QStringLiteral("tasks"), std::nullopt,
                                    ViewRef(ListViewRef{*joinedListId})});

    co_await _acceptPendingInvite();
}

// ---------------------------------------------------------------------------------------------
// leaving a session

QCoro::Task<> AppController::logout(bool remote) {
    // A sign-out chosen by the user empties the local store; an expired session goes through the
    // same steps but keeps it.
    return _leaveSession(remote, true);
}

void AppController::_sessionExpired() {
    // Several requests can be refused one after another. _leaveSession sets _leaving before its
    // first await, so the second refusal returns here and the user reads a single message.
    if (_phase != AppPhase::signedIn || _leaving) return;
    _say(QStringLiteral("Tu sesión ha caducado. Vuelve a iniciar sesión."));
    // The local data stays, unsent changes included: signing in again as the same account sends them.
    _leaveSession(false, false);
}

QCoro::Task<> AppController::_leaveSession(bool remote, bool wipe) {
    QPointer<AppController> self(this);
    _leaving = true;

    // Comes before the client is closed, as the request needs the token that this client holds.
    if (remote && _api) {
        QPointer<ApiClient> api = _api;
        const QString path = QStringLiteral("/auth/logout");
        try {
            co_await api->post(path);
        } catch (...) {
            // Signing out never depends on the server.
        }
        if (!self) co_return;
    }

    // The same order as in _enterSession: first the engine, then the client it refers to.
    _disposeEngine();
    if (_api) {
        _api->close();
        _api->deleteLater();
        _api = nullptr;
    }
    _user.reset();
    // Both timers would otherwise fire later and work on a session that has ended.
    _reminderTimer->stop();
    _obraTimer->stop();
    _pendingDeletes.clear();
    _viewFilters.clear();
    // Marks answers still on their way as outdated. A time zone request sent at serial 4 finds 5
    // when it resumes and drops its answer, even if the same user has signed in again.
    ++_sessionSerial;

    if (_sessionStore) {
        try {
            // A failure here is only printed: the user is signed out for this run in any case.
            co_await _sessionStore->remove();
        } catch (...) {
            printFailure("sesión: ");
        }
        if (!self) co_return;
    }

    if (wipe && _store) {
        try {
            _store->wipe();
        } catch (const sql::SqlError& e) {
            // Signed out all the same; the data stays under its account key, so a sign-in as another
            // account still starts from an empty store.
            _storeFailed(e);
        }
    }

    // Reminders already planned with the system would otherwise outlive the session they belong
    // to.
    if (_notifications) _notifications->cancelAll();

    _phase = AppPhase::signedOut;
    // Forgotten only now, after the wipe and the phase change: a snapshot taken of the old data (or of
    // the emptied store) would make the next session announce old rewards again.
    _seenRewards.reset();
    _seenAchievements.reset();
    _leaving = false;
    // Last of all, so that listeners see the finished state: signed-out phase, no user and
    // _leaving already false.
    _notify();
}

// ---------------------------------------------------------------------------------------------
// time zone and user

QCoro::Task<> AppController::_syncTimezone() {
    if (!_user || !_api || !_notifications) co_return;
    const QString zone = _notifications->timezone();
    // With "Europe/Madrid" on the device and "UTC" in the account, the zone is sent; once the
    // account holds the same zone, later calls stop here. An empty zone means there is nothing to
    // send.
    if (zone.isEmpty() || zone == _user->timezone) co_return;
    QPointer<AppController> self(this);
    QPointer<ApiClient> api = _api;
    const quint64 serial = _sessionSerial;
    try {
        // (Literals are built outside the awaited expression: g++ 12 cannot compile them inside.)
        const QString path = QStringLiteral("/me");
        const QJsonObject body{{QStringLiteral("timezone"), zone}};
        const QJsonValue answer = co_await api->patch(path, body);
        // The serial catches what `self` cannot: the controller is alive, but the session that
        // asked has been left.
        if (!self || _disposed || serial != _sessionSerial || !answer.isObject()) co_return;
        const CurrentUser updated = CurrentUser::fromJson(answer.toObject());
        co_await _updateUser(updated);
    } catch (...) {
        // Tolerated, since the comparison is made again whenever a session is entered.
        printFailure("zona horaria: ");
    }
}

QCoro::Task<> AppController::_updateUser(CurrentUser user) {
    // An answer that names nobody, or someone else, would corrupt the saved session.
    if (!_user || !_api || user.id != _user->id) co_return;
    QPointer<AppController> self(this);
    _user = user;
    if (_sessionStore) {
        // Address and token come from the client in use, so the saved session changes only in its
        // user.
        const SavedSession session{_api->server(), _api->token(), user};
        co_await _sessionStore->save(session);
        if (!self) co_return;
    }
    _notify();
}

// ---------------------------------------------------------------------------------------------
// reminders

void AppController::_rescheduleReminders() {
    // Runs from a timer, so the session may have ended or the controller been disposed of since it
    // was started; the state is checked again here.
    if (_disposed || _phase != AppPhase::signedIn || !_notifications || !_store) return;
    // Nothing may escape: this is a slot called by the event loop, and Qt does not support
    // exceptions passing through it.
    try {
        _notifications->rescheduleFrom(_store->upcomingReminders(), _store->habits());
    } catch (...) {
        printFailure("notificaciones: ");
    }
}

// ---------------------------------------------------------------------------------------------
// readers

std::optional<Profile> AppController::profile(const QString& userId) {
    // The signed-in user is answered from memory, which works without a store and before the first
    // sync has brought any profile.
    if (_user && _user->id == userId) return _user->profile();
    return _store ? _store->profile(userId) : std::nullopt;
}

std::optional<TaskList> AppController::listById(const QString& listId) {
    if (!_store) return std::nullopt;
    return _store->list(listId, _userId());
}

std::optional<Task> AppController::task(const QString& taskId) {
    if (!_store) return std::nullopt;
    return _store->task(taskId, _todayIso());
}

// ---------------------------------------------------------------------------------------------
// lifecycle

void AppController::onPause() {
    // Stops the engine but keeps it, so onResume can start the same one again without entering the
    // session anew.
    if (_syncEngine) _syncEngine->stop();
}

void AppController::onResume() {
    if (_phase != AppPhase::signedIn || !_syncEngine) return;
    // The immediate sync fetches what changed during the pause. The server is also asked again for
    // its description, which may have changed too.
    _syncEngine->start();
    _syncEngine->sync();
    refreshServerInfo();
}

void AppController::dispose() {
    if (_disposed) return;
    // Set first, so that whatever the following steps set off finds _notify, _say and _navigate
    // silent, and suspended coroutines that test the flag stop when they resume.
    _disposed = true;
    if (_links) QObject::disconnect(_links, nullptr, this, nullptr);
    if (_notifications) QObject::disconnect(_notifications, nullptr, this, nullptr);
    if (_store) QObject::disconnect(_store, nullptr, this, nullptr);
    _reminderTimer->stop();
    _obraTimer->stop();
    _disposeEngine();
}

// ---------------------------------------------------------------------------------------------
// streams and helpers

void AppController::_notify() {
    if (_disposed) return;
    emit changed();
}

void AppController::_say(const QString& text) {
    if (_disposed) return;
    // Queued, not emitted directly: the caller may be in the middle of an operation or inside an
    // engine callback, and a slot could call back into the controller. With `this` as context, Qt
    // drops the call if the controller is destroyed first.
    QMetaObject::invokeMethod(
        this, [this, text] { emit messages(text); }, Qt::QueuedConnection);
}

void AppController::_navigate(const NavigationRequest& request) {
    if (_disposed) return;
    QMetaObject::invokeMethod(
        this, [this, request] { emit navigation(request); }, Qt::QueuedConnection);
}

bool AppController::_mutate(const QString& entity, const QString& id, const QString& op, const QJsonObject& fields) {
    // False means that nothing was written: nobody is signed in, or the store has already failed
    // in this turn of the event loop and the user has been told.
    if (!_signedIn() || _writeFailed) return false;
    // Counts asked for before the store's notice arrives see this change too.
    _previewCandidates.reset();
    try {
        // Saving a task's title brings its labels in line with the title's hashtags.
        if (entity == mutation::kTask && op == mutation::kUpsert && fields.value(QLatin1String("title")).isString())
            _store->mutate(entity, id, op, _withHashtagLabels(id, fields), _user->id);
        else
            _store->mutate(entity, id, op, fields, _user->id);
        return true;
    } catch (const sql::SqlError& e) {
        // Inside a batch the error must reach the store's batch, which could not undo the earlier
        // writes if it were swallowed here. _batch then reports it once.
        if (_inBatch) throw;
        _storeFailed(e);
        return false;
    }
}

bool AppController::_mutateNewTask(const QString& id, const QJsonObject& fields) {
    if (!_signedIn() || _writeFailed) return false;
    _previewCandidates.reset();
    try {
        // The label helper gets only the fields and no id, because a new task has no stored
        // version to compare with. Otherwise this follows _mutate, including its rule for batches.
        _store->mutate(mutation::kTask, id, mutation::kUpsert, _withHashtagLabels(fields, std::nullopt), _user->id);
        return true;
    } catch (const sql::SqlError& e) {
        if (_inBatch) throw;
        _storeFailed(e);
        return false;
    }
}

bool AppController::_batch(const std::function<void()>& body, const QString& failure) {
    if (!_signedIn() || _writeFailed) return false;
    // Makes _mutate and _mutateNewTask throw instead of reporting. Each way out below must reset
    // it, or later single writes would throw at callers that expect false.
    _inBatch = true;
    try {
        _store->batch(body);
    } catch (const sql::SqlError& e) {
        _inBatch = false;
        // A caller can supply a text that names the whole action; with an empty one the general
        // "not saved" message is used.
        if (failure.isEmpty()) _storeFailed(e);
        else _sayStoreFault(failure, e);
        return false;
    } catch (...) {
        _inBatch = false;
        // Only store errors become a message. Anything else that the body throws goes on to the
        // caller.
        throw;
    }
    _inBatch = false;
    return true;
}

void AppController::_storeFailed(const std::exception& error) {
    _sayStoreFault(QStringLiteral("No se guardó el cambio"), error);
}

void AppController::reportReadFailure(const std::exception& error) {
    _sayStoreFault(QStringLiteral("No se pudieron leer los datos"), error);
}

// Returns false when a read failed partway, so values filled in by `reads` may be incomplete and
// should not be used then. Exceptions other than SqlError pass through.
bool AppController::guardReads(const std::function<void()>& reads) {
    try {
        reads();
        return true;
    } catch (const sql::SqlError& error) {
        reportReadFailure(error);
        return false;
    }
}

void AppController::_sayStoreFault(const QString& what, const std::exception& error) {
    qDebug().noquote() << QStringLiteral("almacén: ") + QString::fromLocal8Bit(error.what());
    // If one action fails at five writes, the first shows the message and raises the flag, and the
    // others are refused until the queued reset runs. Failures reported meanwhile still reach the
    // debug output, printed above this test.
    if (_writeFailed) return;
    _writeFailed = true;
    // One message per user action: whatever else the operation tries in this turn is refused too.
    QMetaObject::invokeMethod(this, [this] { _writeFailed = false; }, Qt::QueuedConnection);
    // Only an SqlError carries a fault that can be put into words. With a cause the text reads "No
    // se guardó el cambio: cause."; without one it ends right after the first part.
    const auto* sqlError = dynamic_cast<const sql::SqlError*>(&error);
    const QString cause = sqlError ? sql::storageFaultText(sqlError->fault()) : QString();
    _say(cause.isEmpty() ? what + QLatin1Char('.') : what + QStringLiteral(": ") + cause + QLatin1Char('.'));
}

// To be called only from a catch block that handles the same error, because the bare throw passes
// on the exception currently being handled.
void AppController::_operationFailed(const sql::SqlError& error) {
    if (_inBatch) throw;  // the batch undoes everything it wrote
    _storeFailed(error);
}

std::optional<QString> AppController::_validKey(const std::optional<QString>& key) {
    // A malformed key is treated like a missing one, so callers have a single case to handle.
    if (key && isValidKey(*key)) return key;
    return std::nullopt;
}

QString AppController::_todayIso() const {
    // Takes the day from the injected clock, so a fixed clock also fixes what counts as today when
    // tasks are read.
    return isoDate(_clock.today());
}

}  // namespace verdanel
