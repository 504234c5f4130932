/*
 * Supplies the settings pages for sessions, API tokens, agents and an agent's tokens, each a
 * `RemoteList` given a loader, a card builder and, except for sessions, a floating button. A tap
 * leads, often through a confirmation or a dialog, to a coroutine that calls the controller,
 * reports a failure in the snackbar and lets the list reload. New tokens take their name, scope
 * and expiry from one shared dialog, and the value in the reply goes straight to the secret
 * dialog. Pages can close while a dialog or a request is pending, so the callbacks hold them
 * through `QPointer` and test it before using them.
 */
#include "ui/settings/server_pages.h"

#include "core/dates.h"
#include "core/iso8601.h"
#include "data/wire/api_exception.h"
#include "state/app_controller.h"
#include "ui/kit/dialogs.h"
#include "ui/kit/glyphs.h"
#include "ui/kit/keys.h"
#include "ui/kit/kit_forms.h"
#include "ui/kit/overlay_host.h"

#include <QHBoxLayout>
#include <QJsonDocument>
#include <QLineEdit>
#include <QPointer>
#include <QVBoxLayout>

#include "ui/kit/flow_layout.h"

namespace verdanel {

using namespace Qt::Literals::StringLiterals;

namespace {

// These code points lie in Unicode's private use area, so they have a shape only in the icon font
// that defines them.
constexpr char32_t kMobile = 0xE1E1, kComputer = 0xE561, kSignOut = 0xE42B;
constexpr char32_t kKey = 0xE2D7, kRevoke = 0xE4A7, kPlus = 0xE3D5;
constexpr char32_t kRobot = 0xE763, kChevron = 0xE13B, kFullAccess = 0xE635;
constexpr int kTokenNameLimit = 60;

// Gives nothing both for a value that is not a string and for one that does not parse as a date;
// the callers then fall back to the raw text.
std::optional<QString> stampText(const QJsonObject& o, const QString& key) {
    const QJsonValue v = o.value(key);
    if (!v.isString()) return std::nullopt;
    const std::optional<QDateTime> at = readIso8601(v.toString());
    if (!at) return std::nullopt;
    return dates::shortDateTime(*at);
}

// Throws instead of returning null, so a closed page or a missing controller takes the same catch
// path as a failed request. Call it where an exception is handled.
AppController& requireApp(const QPointer<QWidget>& context) {
    AppController* app = context ? controllerOf(context) : nullptr;
    if (!app) throw std::runtime_error("no controller");
    return *app;
}

// Runs a server call of a page's card, then reloads the page; a failure is said and reloads nothing.
QCoro::Task<> runThenReload(QPointer<QWidget> context, std::function<QCoro::Task<QJsonValue>()> call,
                            QString failure, std::function<void()> reload) {
    // The parameters are taken by value because the coroutine outlives the click handler that
    // started it; references would dangle after the first suspension.
    std::optional<QString> said;
    try {
        // `call` runs inside the try, so an exception thrown before any request is sent, such as
        // the one from `requireApp`, is reported too.
        co_await call();
    } catch (...) {
        said = errorText(std::current_exception(), failure);
    }
    if (said) {
        if (context) sayOn(context, *said);
        co_return;
    }
    if (reload) reload();
}

// `onTap` is called unchecked, so it must not be empty. The button has no parent yet; `RemoteList`
// adopts and places it.
KitFab* pageFab(const QString& label, std::function<void()> onTap) {
    auto* fab = new KitFab(IconGlyph{kPlus}, label);
    QObject::connect(fab, &QAbstractButton::clicked, fab, [onTap = std::move(onTap)] { onTap(); });
    return fab;
}

// A token's card, with the revoke button when the token has an id.
QWidget* tokenTile(QWidget* context, const QJsonObject& token, std::function<void()> onRevoke) {
    const QString name = token.value(u"name"_s).toString();
    const std::optional<QString> id = textOf(token, u"id"_s);
    QWidget* trailing = nullptr;
    // Without an id a revoke request could not name the token, so the card simply has no button.
    if (id) {
        QPointer<QWidget> ctx(context);
        // The name and the callback are copied into the handler, since the JSON object is gone by
        // the time of a click. Nothing is revoked until the confirmation answers yes.
        trailing = cardIconButton(kRevoke, u"Revocar"_s, keys::tokenRevoke(*id), [ctx, name, onRevoke] {
            if (!ctx) return;
            confirm(
                ctx, u"Revocar"_s, u"Revocar «%1»"_s.arg(name),
                [onRevoke](bool yes) {
                    if (yes) onRevoke();
                },
                {u"Dejará de funcionar inmediatamente."_s, true});
        });
    }
    auto* tile = new KitListTile(name, tokenSubtitle(token), IconGlyph{kKey}, trailing);
    return remoteCard(tile, keys::token(id.value_or(QString())));
}

QCoro::Task<> createTokenFlow(QPointer<QWidget> context, TokenSpec spec, std::function<void()> reload) {
    QJsonObject reply;
    try {
        reply = co_await requireApp(context).createToken(spec.name, spec.expiresInDays, spec.scope);
    } catch (...) {
        // The message is built inside the handler, while the exception is still current. The list
        // is not reloaded, because a failed creation gives it nothing new to show.
        const QString said = errorText(std::current_exception(), u"No se pudo crear el token."_s);
        if (context) sayOn(context, said);
        co_return;
    }
    // The request may have outlasted the page, and the secret dialog needs a live context to open
    // on.
    if (!context) co_return;
    showSecret(context, u"Cópialo ahora: no se volverá a mostrar. Úsalo en la cabecera «Authorization: Bearer …»."_s,
               reply.value(u"token"_s).toString(), u"Token creado"_s, reload);
}

QCoro::Task<> createAgentTokenFlow(QPointer<QWidget> context, QString agentId, QString displayName, TokenSpec spec,
                                   std::function<void()> done) {
    QJsonObject reply;
    try {
        reply = co_await requireApp(context).createAgentToken(agentId, spec.name, spec.expiresInDays, spec.scope);
    } catch (...) {
        const QString said = errorText(std::current_exception(), u"No se pudo crear el token del agente."_s);
        if (context) sayOn(context, said);
        // A failure still runs `done`: when this flow follows the creation of an agent, that agent
        // already exists and the list has to pick it up. On success `done` is handed to the secret
        // dialog instead.
        if (done) done();
        co_return;
    }
    if (!context) {
        if (done) done();
        co_return;
    }
    showSecret(context, u"Guárdalo en la configuración del agente. No se volverá a mostrar."_s,
               reply.value(u"token"_s).toString(), u"Token para %1"_s.arg(displayName), done);
}

// Creates the agent and then chains into the token dialog. `reload` is passed on as that flow's
// `done`, so the list is not refreshed between the two steps.
QCoro::Task<> createAgentFlow(QPointer<QWidget> context, QString name, std::function<void()> reload) {
    QJsonObject reply;
    try {
        reply = co_await requireApp(context).createAgent(name);
    } catch (...) {
        const QString said = errorText(std::current_exception(), u"No se pudo crear el agente."_s);
        if (context) sayOn(context, said);
        co_return;
    }
    // A reply without a usable id cannot be followed by a token request, so in that case the list
    // is just reloaded to show the agent.
    const std::optional<QString> id = textOf(reply, u"id"_s);
    if (!context || !id) {
        if (reload) reload();
        co_return;
    }
    // The new agent is offered its first token at once; the list reloads whatever the user does.
    newAgentToken(context, *id, reply.value(u"display_name"_s).toString(name), reload);
}

QCoro::Task<> setFullAccessFlow(QPointer<QWidget> context, QString agentId, QString name, bool on,
                                std::function<void()> reload) {
    QString said;
    try {
        // The returned count appears only in the message for switching on: with the name Tordo and
        // 3 spaces it reads "Tordo entra en tus 3 espacios".
        const int spaces = co_await requireApp(context).setAgentFullAccess(agentId, on);
        said = on ? u"%1 entra en tus %2 espacios"_s.arg(name).arg(spaces)
                  : u"%1 ya solo ve lo que le compartas"_s.arg(name);
    } catch (const ApiException& e) {
        // A refusal by the server does not return here: its message is shown below and the list
        // reloads, so the card is redrawn from what the server now holds.
        said = e.message();
    } catch (...) {
        // Not the server's answer: said, and nothing to reload.
        if (context) sayOn(context, errorText(std::current_exception(), u"No se pudo cambiar el acceso del agente."_s));
        co_return;
    }
    if (context) sayOn(context, said);
    if (reload) reload();
}

QWidget* agentCard(QWidget* context, const QJsonObject& agent, std::function<void()> reload) {
    const std::optional<QString> id = textOf(agent, u"id"_s);
    const QString name = agent.value(u"display_name"_s).toString();
    // Only presence matters: a missing key and an explicit null mean no full access, while any
    // other value means it is on. The value itself is not read.
    const bool full = !agent.value(u"full_access_for"_s).isNull() && !agent.value(u"full_access_for"_s).isUndefined();
    QPointer<QWidget> ctx(context);

    auto* body = new QWidget;
    auto* v = new QVBoxLayout(body);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(0);
    auto* chevron = new TolvaIcon(IconGlyph{kChevron}, 20);
    auto* tokens = new KitListTile(name, u"Sus tokens"_s, IconGlyph{kRobot}, chevron);
    tokens->setObjectName(keys::agentTokens(id.value_or(QString())));
    // An agent without an id stays visible, but its tile, access row and switch are disabled, and
    // no handlers are connected to them.
    tokens->setEnabled(id.has_value());
    if (id)
        QObject::connect(tokens, &QAbstractButton::clicked, tokens, [ctx, id = *id, name] {
            if (ctx) openPage(ctx, [id, name](QWidget* c) { return agentTokensPage(c, id, name); });
        });
    v->addWidget(tokens);

    auto* sw = new KitSwitch(full);
    sw->setObjectName(keys::agentFullAccess(id.value_or(QString())));
    sw->setEnabled(id.has_value());
    auto* access = new KitListTile(u"Acceso total"_s,
                                   full ? u"Ve y edita todos tus espacios, también los que crees después"_s
                                        : u"Solo ve los espacios que le compartas uno a uno"_s,
                                   IconGlyph{kFullAccess}, sw);
    access->setEnabled(id.has_value());
    if (id) {
        // The switch shows the server's state: it moves back at once and only a reload moves it.
        const auto change = [ctx, sw, id = *id, name, full, reload] {
            sw->setChecked(full);
            // The request is for the opposite of what the card was drawn with, not of the switch's
            // momentary position. Two quick clicks therefore both ask for the same state instead
            // of cancelling each other out.
            setFullAccessFlow(ctx, id, name, !full, reload);
        };
        QObject::connect(sw, &QAbstractButton::clicked, sw, change);
        // The whole row acts like the switch, so both share one handler.
        QObject::connect(access, &QAbstractButton::clicked, access, change);
    }
    v->addWidget(access);
    return remoteCard(body, keys::agent(id.value_or(QString())));
}

}  // namespace

// ---- texts

QString tokenSubtitle(const QJsonObject& token) {
    QStringList parts;
    // Only the exact scope "read" is shown as read-only; any other value, or none, reads as read
    // and write.
    parts << (token.value(u"scope"_s).toString() == u"read" ? u"Solo lectura"_s : u"Lectura y escritura"_s);
    const QJsonValue used = token.value(u"last_used_at"_s);
    // Missing and null both mean the token was never used. A string that is not a valid date is
    // shown as it came.
    if (used.isNull() || used.isUndefined()) parts << u"sin usar"_s;
    else parts << u"usado "_s + stampText(token, u"last_used_at"_s).value_or(used.toString());
    const QJsonValue expires = token.value(u"expires_at"_s);
    // A token without an expiry gets no third part at all, so "Solo lectura · sin usar" is a
    // complete subtitle.
    if (!expires.isNull() && !expires.isUndefined())
        parts << u"caduca "_s + stampText(token, u"expires_at"_s).value_or(expires.toString());
    return parts.join(u" · "_s);
}

QString sessionTitle(const QJsonObject& session) {
    const QString name = session.value(u"device_name"_s).toString();
    // A `current` that is missing or not a boolean counts as false, so the mark needs a real true
    // from the server.
    return session.value(u"current"_s).toBool(false) ? name + u" (este)"_s : name;
}

QString sessionSubtitle(const QJsonObject& session) {
    return u"Último uso: "_s +
           stampText(session, u"last_seen_at"_s).value_or(session.value(u"last_seen_at"_s).toString());
}

char32_t sessionGlyph(const QJsonObject& session) {
    const QString platform = session.value(u"platform"_s).toString();
    // The comparison is exact and case-sensitive: "Android" would get the computer glyph, as would
    // a session with no platform.
    return platform == u"android" || platform == u"ios" ? kMobile : kComputer;
}

// ---- token dialog

Route* showNewTokenDialog(QWidget* context, const QString& initialName,
                          std::function<void(std::optional<TokenSpec>)> done) {
    // One spec is shared by the scope switch, the expiry chips, the submit handler and the close
    // callback. Its defaults, write access and no expiry, match what the controls show at first,
    // so leaving them untouched gives what is on screen.
    auto spec = std::make_shared<TokenSpec>();
    auto* content = new QWidget;
    content->setFixedWidth(400);
    auto* v = new QVBoxLayout(content);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(8);
    v->addWidget(fieldCaption(u"Para qué es"_s));
    auto* name = new QLineEdit(initialName.left(kTokenNameLimit));
    name->setObjectName(keys::tokenName());
    name->setPlaceholderText(u"p. ej. «Atajo del móvil»"_s);
    // At most 60 UTF-16 units, never half of a surrogate pair.
    QObject::connect(name, &QLineEdit::textChanged, name, [name](const QString& text) {
        if (text.size() <= kTokenNameLimit) return;
        // With 61 units typed the cut is at 60. If unit 59 is a high surrogate, its other half is
        // unit 60 and would be lost, so the cut moves back to 59 and drops the whole character.
        int cut = kTokenNameLimit;
        if (text.at(cut - 1).isHighSurrogate()) --cut;
        // The cursor is read before `setText`, which moves it to the end of the text. `setText`
        // also emits `textChanged` again, but that nested call finds a text within the limit and
        // returns at once.
        const int cursor = std::min(name->cursorPosition(), cut);
        name->setText(text.left(cut));
        name->setCursorPosition(cursor);
    });
    v->addWidget(name);
    v->addSpacing(8);
    v->addWidget(plainLabel(u"Puede"_s, TolvaType::figure(TolvaTokens::of(context).ink, 14, false).withWeight(600)));
    // The callback has to reach a switch that is not constructed yet, so it goes through this
    // holder, filled in right after. The `QPointer` inside does not own the switch, so the switch
    // and its callback do not keep each other alive.
    auto scopeRef = std::make_shared<QPointer<DioramaSwitch>>();
    auto* scope = new DioramaSwitch({{std::nullopt, keys::withId(keys::tokenScope(), u"read"), u"Solo leer"_s, u"read"_s},
                                     {std::nullopt, keys::withId(keys::tokenScope(), u"write"), u"Leer y cambiar"_s,
                                      u"write"_s}},
                                    spec->scope,
                                    [spec, scopeRef](const QVariant& value) {
                                        spec->scope = value.toString();
                                        if (*scopeRef) (*scopeRef)->setValue(value);
                                    },
                                    false);
    scope->setObjectName(keys::tokenScope());
    *scopeRef = scope;
    v->addWidget(scope, 0, Qt::AlignLeft);
    v->addSpacing(8);
    v->addWidget(plainLabel(u"Caduca"_s, TolvaType::figure(TolvaTokens::of(context).ink, 14, false).withWeight(600)));
    auto* chips = new QWidget;
    auto* flow = new FlowLayout(chips, 8, 8);
    flow->setContentsMargins(0, 0, 0, 0);
    // Zero stands for "never" within this dialog only; the chip handler turns it into an empty
    // optional before it reaches the spec.
    const QList<std::pair<QString, int>> expiries = {{u"Nunca"_s, 0}, {u"30 días"_s, 30}, {u"90 días"_s, 90}, {u"1 año"_s, 365}};
    auto chipList = std::make_shared<QList<QPointer<DioramaChip>>>();
    for (const auto& [label, days] : expiries) {
        const int d = days;
        auto* chip = new DioramaChip(label, d == 0, [spec, chipList, d] {
            // Picking "90 días" stores 90 and then visits the chips, selecting the one whose
            // `days` property is 90 and clearing the other three. The list is filled while the
            // chips are being made, and the handlers share it, so each of them sees the full set.
            spec->expiresInDays = d == 0 ? std::nullopt : std::optional<int>(d);
            for (const QPointer<DioramaChip>& c : *chipList)
                if (c) c->setSelected(c->property("days").toInt() == d);
        });
        // The property has to be set on every chip: a missing one reads as 0 and would light up
        // together with "Nunca".
        chip->setProperty("days", d);
        chip->setObjectName(keys::tokenExpiry(d));
        chipList->append(chip);
        flow->addWidget(chip);
    }
    v->addWidget(chips);

    auto* cancel = dialogButton(ButtonVariant::text, u"Cancelar"_s);
    cancel->setObjectName(keys::tokenCancel());
    auto* create = dialogButton(ButtonVariant::filled, u"Crear"_s);
    create->setObjectName(keys::tokenCreate());
    DialogSurface* dialog = alertDialog(u"Nuevo token"_s, content, {cancel, create});
    dialog->setPreferredWidth(400 + 48);
    QPointer<QLineEdit> field(name);
    // A blank name leaves the dialog open and does nothing. The name is written to the spec only
    // here, after trimming, and the route then closes with true, which the callback given to
    // `push` looks for.
    const auto submit = [dialog, field, spec] {
        if (!field) return;
        const QString trimmed = field->text().trimmed();
        if (trimmed.isEmpty()) return;
        spec->name = trimmed;
        closeRoute(dialog, true);
    };
    // Closing without a result is what marks a cancel, so `done` receives nothing even if a scope
    // or an expiry was already chosen.
    QObject::connect(cancel, &QAbstractButton::clicked, dialog, [dialog] { closeRoute(dialog); });
    QObject::connect(create, &QAbstractButton::clicked, dialog, submit);
    QObject::connect(name, &QLineEdit::returnPressed, dialog, submit);
    OverlayOptions o;
    o.barrier = TolvaTokens::of(context).scrim;
    o.initialFocus = name;
    return OverlayHost::of(context)->push(dialog, o, [spec, done = std::move(done)](RouteResult r) {
        if (!done) return;
        // The spec is copied out only when the result is true; an absent or false result is
        // reported as no choice.
        if (r && r->toBool()) done(*spec);
        else done(std::nullopt);
    });
}

// ---- pages

RemoteList* sessionsPage(QWidget* context) {
    // The loader is a plain function that returns the controller's task, not a coroutine. If
    // `requireApp` throws, the exception goes straight into the try in `RemoteList::run` and shows
    // as a failed load.
    return new RemoteList(
        context, u"Dispositivos conectados"_s,
        [](QWidget* page) -> QCoro::Task<QList<QJsonObject>> { return requireApp(page).listSessions(); },
        [](QWidget* page, const QJsonObject& session, std::function<void()> reload) -> QWidget* {
            const std::optional<QString> id = textOf(session, u"id"_s);
            QWidget* trailing = nullptr;
            // The session this application is using gets no sign-out button, so the page offers
            // only the other devices for closing.
            if (id && !session.value(u"current"_s).toBool(false)) {
                QPointer<QWidget> p(page);
                trailing = cardIconButton(kSignOut, u"Cerrar sesión en este dispositivo"_s, keys::sessionRevoke(*id),
                                          [p, id = *id, reload] {
                                              // Unlike revoking a token, this starts without a
                                              // confirmation. The page pointer is looked up again
                                              // inside the call, and the id travels as a copy.
                                              runThenReload(
                                                  p, [p, id]() { return requireApp(p).revokeSession(id); },
                                                  u"No se pudo cerrar la sesión en ese dispositivo."_s, reload);
                                          });
            }
            auto* tile = new KitListTile(sessionTitle(session), sessionSubtitle(session),
                                         IconGlyph{sessionGlyph(session)}, trailing);
            return remoteCard(tile, keys::session(id.value_or(QString())));
        },
        {}, u"Nada por aquí"_s);
}

RemoteList* tokensPage(QWidget* context) {
    return new RemoteList(
        context, u"Tokens de API"_s,
        [](QWidget* page) -> QCoro::Task<QList<QJsonObject>> { return requireApp(page).listTokens(); },
        [](QWidget* page, const QJsonObject& token, std::function<void()> reload) -> QWidget* {
            QPointer<QWidget> p(page);
            // This id may be empty, but `tokenTile` then draws no revoke button, so the handler
            // below cannot run with it.
            const QString id = token.value(u"id"_s).toString();
            return tokenTile(page, token, [p, id, reload] {
                runThenReload(p, [p, id]() { return requireApp(p).revokeToken(id); }, u"No se pudo revocar el token."_s,
                              reload);
            });
        },
        [](QWidget* page, std::function<void()> reload) -> QWidget* {
            QPointer<QWidget> p(page);
            return pageFab(u"Nuevo token"_s, [p, reload] {
                if (!p) return;
                // The name starts blank here, while an agent's token gets a suggested one.
                showNewTokenDialog(p, {}, [p, reload](std::optional<TokenSpec> spec) {
                    // Checked again because the page may have closed while the dialog was open; a
                    // cancelled dialog gives no spec and ends here too.
                    if (spec && p) createTokenFlow(p, *spec, reload);
                });
            });
        },
        u"No tienes tokens. Crea uno para tus scripts."_s);
}

void newAgentToken(QWidget* context, const QString& agentId, const QString& displayName, std::function<void()> done) {
    QPointer<QWidget> ctx(context);
    // For an agent called Tordo the name field opens with "Token de Tordo", so the token can be
    // created with a single Enter.
    showNewTokenDialog(context, u"Token de %1"_s.arg(displayName),
                       [ctx, agentId, displayName, done](std::optional<TokenSpec> spec) {
                           // Cancelling still runs `done`. After `createAgentFlow` that is what
                           // brings the new agent into the list, even though it has no token yet.
                           if (!spec || !ctx) {
                               if (done) done();
                               return;
                           }
                           createAgentTokenFlow(ctx, agentId, displayName, *spec, done);
                       });
}

RemoteList* agentsPage(QWidget* context) {
    return new RemoteList(
        context, u"Agentes"_s,
        [](QWidget* page) -> QCoro::Task<QList<QJsonObject>> { return requireApp(page).agentsWithAccess(); },
        [](QWidget* page, const QJsonObject& agent, std::function<void()> reload) -> QWidget* {
            return agentCard(page, agent, std::move(reload));
        },
        [](QWidget* page, std::function<void()> reload) -> QWidget* {
            QPointer<QWidget> p(page);
            return pageFab(u"Nuevo agente"_s, [p, reload] {
                if (!p) return;
                PromptOptions o;
                o.label = u"Nombre (p. ej. Tordo)"_s;
                o.action = u"Crear"_s;
                promptText(
                    p, u"Nuevo agente"_s,
                    [p, reload](std::optional<QString> typed) {
                        if (!typed || !p) return;
                        // The name is trimmed before the test, so a name made only of spaces
                        // creates nothing, and no message is shown.
                        const QString name = typed->trimmed();
                        if (name.isEmpty()) return;
                        createAgentFlow(p, name, reload);
                    },
                    o);
            });
        },
        u"Todavía no hay agentes"_s);
}

RemoteList* agentTokensPage(QWidget* context, const QString& agentId, const QString& displayName) {
    // The agent's id and name are copied into the callbacks because the loader runs again on every
    // reload, long after this function and its reference parameters are gone.
    return new RemoteList(
        context, u"Tokens de %1"_s.arg(displayName),
        [agentId](QWidget* page) -> QCoro::Task<QList<QJsonObject>> { return requireApp(page).listAgentTokens(agentId); },
        [agentId](QWidget* page, const QJsonObject& token, std::function<void()> reload) -> QWidget* {
            QPointer<QWidget> p(page);
            const QString id = token.value(u"id"_s).toString();
            return tokenTile(page, token, [p, agentId, id, reload] {
                runThenReload(
                    p, [p, agentId, id]() { return requireApp(p).revokeAgentToken(agentId, id); },
                    u"No se pudo revocar el token."_s, reload);
            });
        },
        [agentId, displayName](QWidget* page, std::function<void()> reload) -> QWidget* {
            QPointer<QWidget> p(page);
            return pageFab(u"Nuevo token"_s, [p, agentId, displayName, reload] {
                // The dialog and creation flow are the same as for a new agent; here `done`
                // reloads this agent's tokens rather than the list of agents.
                if (p) newAgentToken(p, agentId, displayName, reload);
            });
        },
        u"%1 no tiene tokens: no puede conectarse"_s.arg(displayName));
}

// Only empty slots are filled, so an entry that was set beforehand keeps its own action.
void fillServerSettingsSlots(SettingsSlots& table) {
    // Wraps a page function as a slot action. The function pointer is captured by value in both
    // lambdas, so the action stays valid after this function returns, and the page is built only
    // when the slot is used.
    const auto page = [](RemoteList* (*make)(QWidget*)) {
        return [make](QWidget* context) { openPage(context, [make](QWidget* c) -> QWidget* { return make(c); }); };
    };
    if (!table.sessionsPage) table.sessionsPage = page(&sessionsPage);
    if (!table.apiTokensPage) table.apiTokensPage = page(&tokensPage);
    if (!table.agentsPage) table.agentsPage = page(&agentsPage);
    if (!table.webhooksPage) table.webhooksPage = page(&webhooksPage);
    if (!table.calendarFeed) table.calendarFeed = [](QWidget* context) { showCalendarFeed(context); };
}

}  // namespace verdanel
