/*
 * Runs a browser sign-in with PKCE: it makes a secret verifier, sends only its hash with the start
 * address, and waits for the browser to return to a local listener. The listener has to be
 * listening before the address is built, because the redirect contains its port. The callback's
 * parameters then end in a code paired with the verifier, or in an ApiException. The remaining
 * functions build the pieces of that exchange and the texts the user sees.
 */
#include "services/browser_sign_in.h"

#include "data/api_client.h"
#include "data/wire/api_exception.h"
#include "services/loopback_callback_server.h"

#include <QCoro/QCoroSignal>
#include <QCryptographicHash>
#include <QFile>
#include <QRandomGenerator>
#include <QUrl>

namespace verdanel {

namespace {

const QString kCallbackPath = QStringLiteral("/callback");

QString encodeQueryValue(const QString& value) {
    return QString::fromLatin1(QUrl::toPercentEncoding(value));
}

}  // namespace

QString makeCodeVerifier() {
    static const char alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-._~";
    // The subtraction drops the terminating null character, which must never be drawn.
    constexpr quint32 size = sizeof alphabet - 1;  // 66
    QString verifier;
    verifier.reserve(64);
    QRandomGenerator* random = QRandomGenerator::system();
    // bounded(66) gives 0 to 65, each a valid index. The length of 64 lies within the 43 to 128
    // characters that PKCE allows.
    for (int i = 0; i < 64; ++i) verifier += QLatin1Char(alphabet[random->bounded(size)]);
    return verifier;
}

QString codeChallenge(const QString& verifier) {
    // Latin-1 loses nothing here, since the verifier's alphabet is plain ASCII. The 32-byte digest
    // becomes 43 characters once the single padding sign is dropped.
    const QByteArray digest = QCryptographicHash::hash(verifier.toLatin1(), QCryptographicHash::Sha256);
    return QString::fromLatin1(digest.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
}

QUrl oidcStartUrl(const QString& server, const QString& providerId, quint16 port, const QString& challenge,
                  const std::optional<QString>& inviteToken) {
    QString url = server + QStringLiteral("/api/v1") +
                  apiPath({QStringLiteral("auth"), QStringLiteral("oidc"), providerId, QStringLiteral("start")});
    url += QStringLiteral("?redirect_uri=") +
           encodeQueryValue(QStringLiteral("http://127.0.0.1:%1%2").arg(port).arg(kCallbackPath));
    url += QStringLiteral("&code_challenge=") + encodeQueryValue(challenge);
    // The parameter is omitted altogether when there is no invitation; a present but empty token
    // is still sent.
    if (inviteToken) url += QStringLiteral("&invite=") + encodeQueryValue(*inviteToken);
    // Strict parsing makes a malformed server address yield an invalid URL instead of a silently
    // corrected one.
    return QUrl(url, QUrl::StrictMode);
}

QString oidcErrorMessage(const QString& error) {
    if (error == QLatin1String("cancelled")) return QStringLiteral("Has cancelado el inicio de sesión.");
    if (error == QLatin1String("forbidden"))
        return QStringLiteral("Este servidor necesita una invitación para crear cuentas nuevas.");
    if (error == QLatin1String("email_in_use"))
        return QStringLiteral("Ya existe una cuenta con ese email. Entra con tu contraseña.");
    // Any other error code ends in this general message, so an unfamiliar code is not shown raw.
    return QStringLiteral("No se pudo iniciar sesión.");
}

QByteArray signInCompletionPage() {
    // The logo is one of the library's resources; without it the page simply has no picture.
    QByteArray logo;
    QFile svg(QStringLiteral(":/verdanel/services/icono.svg"));
    // Embedded as a data URI so the page is complete in one answer and the browser need not ask
    // the listener for a picture.
    if (svg.open(QIODevice::ReadOnly)) logo = "data:image/svg+xml;base64," + svg.readAll().toBase64();
    QByteArray page =
        "<!DOCTYPE html>\n<html lang=\"es\">\n<head>\n<meta charset=\"utf-8\">\n"
        "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n<title>Verdanel</title>\n";
    if (!logo.isEmpty()) page += "<link rel=\"icon\" type=\"image/svg+xml\" href=\"" + logo + "\">\n";
    page += "<style>body{font-family:system-ui,-apple-system,\"Segoe UI\",sans-serif;max-width:28rem;"
            "margin:4rem auto 0;padding:0 1rem;text-align:center}</style>\n</head>\n<body>\n";
    if (!logo.isEmpty()) page += "<img src=\"" + logo + "\" width=\"48\" height=\"48\" alt=\"\">\n";
    // Converted to UTF-8 because the text has non-ASCII characters and the page declares that
    // charset.
    page += QStringLiteral("<h1>¡Listo!</h1>\n<p>Ya puedes cerrar esta pestaña y volver a Verdanel.</p>\n")
                .toUtf8();
    page += "</body>\n</html>\n";
    return page;
}

QCoro::Task<OidcCode> runOidcLogin(QString server, QString providerId, std::optional<QString> inviteToken,
                                   UrlOpener& opener, BrowserSignInOptions options) {
    // The verifier stays in this frame until the end; the browser only ever gets the challenge
    // derived from it.
    const QString verifier = makeCodeVerifier();
    const QString challenge = codeChallenge(verifier);

    // Owned by this frame: destroyed (closed, connections dropped) on every way out.
    LoopbackCallbackServer listener(kCallbackPath, signInCompletionPage());
    if (!listener.listen())
        throw ApiException(0, QStringLiteral("listener"),
                           QStringLiteral("No se pudo preparar el inicio de sesión en el navegador."));

    const QUrl start = oidcStartUrl(server, providerId, listener.port(), challenge, inviteToken);
    // The callback may already arrive while the browser is being opened (a fake opener does so).
    std::optional<QMap<QString, QString>> params;
    // Connected before the browser is opened so that an early callback is kept in params.
    QObject::connect(&listener, &LoopbackCallbackServer::received, &listener,
                     [&params](const QMap<QString, QString>& p) { params = p; });
    if (!opener.open(start)) {
        listener.close();
        throw ApiException(0, QStringLiteral("browser"), QStringLiteral("No se pudo abrir el navegador."));
    }
    // A signal already emitted cannot be awaited: without this test an early callback would be
    // followed by a wait for the whole timeout.
    if (!params) {
        // The result is absent when the timeout passes first, which leaves params empty for the
        // check below.
        const auto got = co_await qCoro(&listener, &LoopbackCallbackServer::received, options.timeout);
        if (got) params = *got;
    }
    listener.close();

    if (!params)
        throw ApiException(0, QStringLiteral("timeout"),
                           QStringLiteral("El inicio de sesión ha caducado. Vuelve a intentarlo."));
    // An error is handled before looking for a code, so it wins if both are present. The
    // callback's own message is preferred to the built-in one.
    if (params->contains(QStringLiteral("error"))) {
        const QString error = params->value(QStringLiteral("error"));
        const QString message = params->contains(QStringLiteral("message")) ? params->value(QStringLiteral("message"))
                                                                           : oidcErrorMessage(error);
        // Status 403 marks a refusal reported through the callback; failures arising on this side
        // use 0.
        throw ApiException(403, error, message);
    }
    if (!params->contains(QStringLiteral("code")))
        throw ApiException(0, QStringLiteral("no_code"),
                           QStringLiteral("No se recibió el código de inicio de sesión."));
    // Both values travel together because the code can only be exchanged with the verifier whose
    // challenge started this sign-in.
    co_return OidcCode{params->value(QStringLiteral("code")), verifier};
}

}  // namespace verdanel
