/*
 * Turns a server description, a pending-invitation flag and the sign-in step's own state into the
 * values the connect screen displays. `ConnectModel::of` returns early with the server step when
 * there is no server, and otherwise fills the sign-in step through the small functions above it.
 * Nothing is kept between calls, so the result depends on the arguments alone. `invitationToken`
 * stands apart from the model: it reads typed text when the form is submitted.
 */
#include "ui/shell/connect_model.h"

#include "records/pending_invite.h"

#include <QUrl>

namespace verdanel {

bool initialRegisterMode(const ServerInfo& server, bool invitePending) {
    return server.needsSetup || invitePending;
}

QString loginTagline(const ServerInfo& server) {
    if (server.needsSetup) return connect_text::kSetupTagline;
    // A server that sends no name gets the product's name: both read as the generic line.
    if (server.name == QLatin1String("Verdanel")) return connect_text::kDefaultTagline;
    return server.name;
}

std::optional<InvitePreviewCard> invitePreviewCard(const QJsonObject& preview) {
    // Only a JSON true passes: a missing key, the string "true" or the number 1 gives no card.
    if (preview.value(QStringLiteral("valid")) != QJsonValue(true)) return std::nullopt;
    const QJsonValue inviter = preview.value(QStringLiteral("invited_by"));
    const QString who = inviter.isString() ? inviter.toString() : QStringLiteral("Alguien");
    const QString list = preview.value(QStringLiteral("list_name")).toString();
    InvitePreviewCard card;
    card.emoji = preview.value(QStringLiteral("list_emoji")).toString();
    card.text = who + QStringLiteral(" te invita a «") + list +
                QStringLiteral("». Entra o crea tu cuenta para unirte.");
    return card;
}

std::optional<QString> invitationToken(const QString& fieldText) {
    if (const auto invite = PendingInvite::parse(fieldText.trimmed())) return invite->token;
    const QString trimmed = fieldText.trimmed();
    if (trimmed.isEmpty()) return std::nullopt;
    return trimmed;
}

QString serverHostLabel(const QString& address) {
    const QUrl url(address, QUrl::StrictMode);
    if (url.isValid() && !url.host().isEmpty()) return url.host();
    return address;
}

ConnectModel ConnectModel::of(const std::optional<ServerInfo>& server, bool invitePending, const LoginStepState& state) {
    ConnectModel m;
    if (!server) {
        m.step = ConnectStep::server;
        m.stepKey = QStringLiteral("server");
        m.tagline = connect_text::kServerTagline;
        return m;
    }
    const ServerInfo& s = *server;
    m.step = ConnectStep::login;
    m.stepKey = s.server;
    m.tagline = loginTagline(s);
    m.needsSetup = s.needsSetup;
    // A mode already held in the state wins; the default counts only while there is none.
    m.registerMode = state.registerMode.value_or(initialRegisterMode(s, invitePending));
    m.busy = state.busy;
    m.error = state.error;
    m.showNameField = m.registerMode;
    // Setup and a pending invitation each hide the field, even on a server whose signup mode is
    // "invite".
    m.showInvitationField =
        m.registerMode && !s.needsSetup && s.signupMode == QLatin1String("invite") && !invitePending;
    if (state.preview) m.preview = invitePreviewCard(*state.preview);
    for (const SignInProvider& p : s.providers)
        m.providers.append({p.id, QStringLiteral("Continuar con ") + p.name, p.id == QLatin1String("google")});
    m.showSeparator = !m.providers.isEmpty();
    m.submitLabel = m.registerMode ? QStringLiteral("Crear cuenta") : QStringLiteral("Entrar");
    if (!s.needsSetup)
        m.modeSwitchLabel = m.registerMode ? QStringLiteral("¿Ya tienes cuenta? Entrar")
                                           : QStringLiteral("¿No tienes cuenta? Crear una");
    m.serverButtonLabel = serverHostLabel(s.server);
    return m;
}

}  // namespace verdanel
