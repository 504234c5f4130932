#pragma once

#include <QJsonObject>
#include <QList>
#include <QString>
#include <optional>

#include "records/account.h"

namespace verdanel {

// What the connect screen shows, computed from the controller's state and the sign-in step's own
// state. Pure: no widgets, so every rule is tested as a table.

enum class ConnectStep { server, login };

// The taglines and fixed texts of the screen.
namespace connect_text {
inline const QString kServerTagline = QStringLiteral("De la idea a hecho, solo o en compañía.");
inline const QString kSetupTagline = QStringLiteral("Crea la cuenta de administración de tu servidor.");
inline const QString kDefaultTagline = QStringLiteral("Entra en tu cuenta.");
inline const QString kGenericFailure = QStringLiteral("Algo ha fallado. Inténtalo de nuevo.");
}  // namespace connect_text

// One browser sign-in button.
struct ProviderRow {
    QString id;
    QString label;       // "Continuar con <name>"
    bool google = false; // the blue "G" instead of the generic glyph
    bool operator==(const ProviderRow&) const = default;
};

// The invitation card above the sign-in form.
struct InvitePreviewCard {
    QString emoji;  // the list's emoji; empty: the space box instead
    QString text;   // "<inviter> te invita a «<list>». ..."
    bool operator==(const InvitePreviewCard&) const = default;
};

// The state of the sign-in step that the step itself keeps (fresh for every server address).
struct LoginStepState {
    std::optional<bool> registerMode;  // none until first read: then `initialRegisterMode`
    bool busy = false;
    std::optional<QString> error;
    std::optional<QJsonObject> preview;  // what the server said of the pending invitation
};

struct ConnectModel {
    ConnectStep step = ConnectStep::server;
    // The key of the step on screen: "server", or the server's address for the sign-in step (a new
    // address gives a fresh step; the same address keeps the step and what was typed in it).
    QString stepKey;
    QString tagline;

    // --- sign-in step (meaningful when step == login)
    bool registerMode = false;
    bool needsSetup = false;
    bool showNameField = false;
    bool showInvitationField = false;
    std::optional<InvitePreviewCard> preview;
    QList<ProviderRow> providers;
    bool showSeparator = false;  // the "o" row between providers and the form
    QString submitLabel;
    std::optional<QString> modeSwitchLabel;  // none: no mode switch
    QString serverButtonLabel;               // the host of the server address
    bool busy = false;
    std::optional<QString> error;

    static ConnectModel of(const std::optional<ServerInfo>& server, bool invitePending, const LoginStepState& state = {});
};

// The create-account mode a fresh sign-in step starts in: on for a server that needs setup, else
// on while an invitation is pending.
bool initialRegisterMode(const ServerInfo& server, bool invitePending);

// The tagline of the sign-in step.
QString loginTagline(const ServerInfo& server);

// The invitation card for a preview map, or none when the preview does not say "valid": true.
// "invited_by" and "list_name" are taken as plain text.
std::optional<InvitePreviewCard> invitePreviewCard(const QJsonObject& preview);

// The token typed in the invitation field: the token of a full invitation link, else the trimmed
// text, else none.
std::optional<QString> invitationToken(const QString& fieldText);

// The label of the server button: the host of the address, or the whole address when it has none.
QString serverHostLabel(const QString& address);

}  // namespace verdanel
