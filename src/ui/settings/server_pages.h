#pragma once

#include "ui/settings/remote_list.h"
#include "ui/settings/settings_slots.h"

#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

class QWidget;

// The settings pages over what only the server keeps: connected devices, API tokens, agents and
// their tokens, webhooks, and the calendar link. One-time values (a token, a signing secret, a
// link) appear only in the kit's secret dialog and are kept nowhere.
namespace verdanel {

class Route;

// ---- texts, without widgets

// "Solo lectura · sin usar", "Lectura y escritura · usado 3 mar 2026, 9:15 · caduca …".
QString tokenSubtitle(const QJsonObject& token);
// The device's name, with " (este)" for this application's session.
QString sessionTitle(const QJsonObject& session);
// "Último uso: 3 mar 2026, 9:15".
QString sessionSubtitle(const QJsonObject& session);
// The mobile glyph for exactly "android" or "ios", else the computer.
char32_t sessionGlyph(const QJsonObject& session);

// A webhook's event keys and labels, in the order the dialog shows them.
struct WebhookEvent {
    QString key;
    QString label;
};
const QList<WebhookEvent>& webhookEvents();

// The outcome of one delivery: "entregado (200)", "rechazado (500)", "sin respuesta" or
// "sin respuesta: " and the error (its first 60 characters and "…" when longer).
QString deliveryLabel(const QJsonValue& status, const QJsonValue& error);

// The card's subtitle: the list (`listLabel` of its id, "Todas tus listas" when it has none or
// the label is unknown), the events, and the last delivery when there was one.
QString webhookSubtitle(const QJsonObject& webhook,
                        const std::function<std::optional<QString>(const QString& listId)>& listLabel);

// ---- the token dialog

struct TokenSpec {
    QString name;  // trimmed, never empty, at most 60 UTF-16 units
    QString scope = QStringLiteral("write");
    std::optional<int> expiresInDays;  // none: never
};

// "Nuevo token": the name (pre-filled with `initialName`), what it may do and when it expires.
// `done` gets the chosen name, scope and expiry on "Crear" (or Enter) with a name that is not
// blank, nothing when closed.
Route* showNewTokenDialog(QWidget* context, const QString& initialName,
                          std::function<void(std::optional<TokenSpec>)> done);

// "Nuevo webhook": the URL, the list and the events. It creates the webhook itself; a failure
// shows under the URL and keeps the dialog open. `done` gets the server's reply, or nothing.
Route* showNewWebhookDialog(QWidget* context, std::function<void(std::optional<QJsonObject>)> done);

// ---- pages and flows

RemoteList* sessionsPage(QWidget* context);
RemoteList* tokensPage(QWidget* context);
RemoteList* agentsPage(QWidget* context);
RemoteList* agentTokensPage(QWidget* context, const QString& agentId, const QString& displayName);
RemoteList* webhooksPage(QWidget* context);

// Creates one token for an agent through the token dialog and shows it once; `done` runs when
// the flow ends, whatever the way.
void newAgentToken(QWidget* context, const QString& agentId, const QString& displayName, std::function<void()> done);

// "Ver en tu calendario": whether a link exists, then create, replace or remove it.
void showCalendarFeed(QWidget* context);

// Fills the settings page's slots of these pages.
void fillServerSettingsSlots(SettingsSlots& table);

}  // namespace verdanel
