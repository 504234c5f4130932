#pragma once

#include "platform/desktop.h"

#include <QCoro/QCoroTask>
#include <QString>
#include <chrono>
#include <optional>

namespace verdanel {

// What a browser sign-in yields: the one-time code and the PKCE verifier to exchange it with.
struct OidcCode {
    QString code;
    QString codeVerifier;
};

struct BrowserSignInOptions {
    // Longest wait for the callback, counted from the moment the browser was opened.
    std::chrono::milliseconds timeout{std::chrono::seconds(300)};
};

// Signs in through one of the server's identity providers in the user's browser: opens
// <server>/api/v1/auth/oidc/<provider>/start with a redirect to a one-shot listener on
// 127.0.0.1 and returns the code of the callback. Fails with ApiException ("browser", "timeout",
// the callback's error with status 403, "no_code", or "listener" when the port cannot be opened).
// The listener is closed before the task finishes, whatever the outcome.
QCoro::Task<OidcCode> runOidcLogin(QString server, QString providerId, std::optional<QString> inviteToken,
                                   UrlOpener& opener, BrowserSignInOptions options = {});

// 64 characters from the RFC 7636 unreserved alphabet, drawn from the system's secure source.
QString makeCodeVerifier();
// base64url(SHA-256(verifier)) without padding.
QString codeChallenge(const QString& verifier);
// The provider's start address, with its query parameters in order.
QUrl oidcStartUrl(const QString& server, const QString& providerId, quint16 port, const QString& challenge,
                  const std::optional<QString>& inviteToken);
// The page the browser shows after the callback.
QByteArray signInCompletionPage();
// The message for a callback's "error" without a "message".
QString oidcErrorMessage(const QString& error);

}  // namespace verdanel
