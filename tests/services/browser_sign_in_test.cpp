/*
 * Runs a sign-in from start to finish with a fake browser that talks real HTTP to the loopback
 * port. runOidcLogin hands the start address to FakeBrowser's opener, which takes redirect_uri out
 * of it and requests the listed paths from that origin. The tests then look at the returned code
 * and verifier, or at the ApiException unpacked by failureOf, and at what the browser was
 * answered. The last tests call the address and verifier helpers directly, with no browser
 * involved.
 */
#include "services/browser_sign_in.h"

#include "data/wire/api_exception.h"
#include "support/await_task.h"
#include "support/wait.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QTcpSocket>
#include <QUrlQuery>
#include <gtest/gtest.h>

using namespace verdanel;
using namespace std::chrono_literals;
using verdanel::test::awaitTask;
using verdanel::test::waitUntil;

namespace {

// A browser that follows the start address's redirect_uri with the query the provider would add.
struct FakeBrowser {
    FakeUrlOpener opener;
    // Requests are asynchronous: a reply is recorded only while an event loop runs, so a test
    // waits for `statuses` to fill before reading it.
    QNetworkAccessManager nam;
    QStringList paths;  // what to request, in order, each "/path?query" relative to the redirect's origin
    // Set when the opener runs. portClosed() takes its port from here, so it means something only
    // after the browser was opened.
    QUrl redirect;
    // One entry for each finished request, in the order they finish, which need not be that of
    // `paths`. A request dropped without an HTTP answer adds 0, because the missing attribute
    // converts to 0.
    QList<int> statuses;
    QByteArray page;
    QString contentType;

    // The handler captures `this`, so the object must stay where it was built for as long as the
    // opener can be called.
    explicit FakeBrowser(QStringList requests) : paths(std::move(requests)) {
        opener.onOpen = [this](const QUrl& start) {
            redirect = QUrl(QUrlQuery(start).queryItemValue(QStringLiteral("redirect_uri"), QUrl::FullyDecoded));
            for (const QString& p : paths) {
                QUrl target = redirect.resolved(QUrl(p));
                QNetworkReply* reply = nam.get(QNetworkRequest(target));
                QObject::connect(reply, &QNetworkReply::finished, reply, [this, reply] {
                    statuses << reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
                    if (statuses.last() == 200) {
                        page = reply->readAll();
                        contentType = reply->header(QNetworkRequest::ContentTypeHeader).toString();
                    }
                    // The reply is still emitting its own signal here, so it can't be deleted on
                    // the spot.
                    reply->deleteLater();
                });
            }
        };
    }
    // Tries a fresh connection: refused means nobody listens any more, connected means the port is
    // still open. A probe still undecided when the wait runs out counts as open.
    bool portClosed() const {
        QTcpSocket probe;
        probe.connectToHost(QHostAddress::LocalHost, quint16(redirect.port()));
        waitUntil([&] { return probe.state() == QAbstractSocket::UnconnectedState ||
                               probe.state() == QAbstractSocket::ConnectedState; });
        return probe.state() == QAbstractSocket::UnconnectedState;
    }
};

// The default status of -1 matches no expected value (the tests expect 0 or 403), so an empty
// Failure can't pass for a real one.
struct Failure {
    int status = -1;
    QString error, message;
};

// Turns the task's ApiException into plain values to compare. A success or another kind of
// exception gives the default Failure.
Failure failureOf(QCoro::Task<OidcCode>&& task) {
    auto result = awaitTask(std::move(task));
    EXPECT_TRUE(result.done);
    EXPECT_TRUE(result.error) << "expected a failure";
    // EXPECT_TRUE doesn't stop the function, and rethrowing a null exception_ptr is undefined.
    if (!result.error) return {};
    try {
        std::rethrow_exception(result.error);
    } catch (const ApiException& e) {
        return {e.status(), e.error(), e.message()};
    } catch (...) {
        return {};
    }
}

// The fake browser reads the start address but never requests it, so this host needs no server
// behind it.
const QString kServer = QStringLiteral("https://tareas.example");

}  // namespace

TEST(BrowserSignIn, ReturnsTheCallbackCodeWithTheVerifierAndAnswersThePage) {
    // The escaped plus must be decoded exactly once, to "abc+1".
    FakeBrowser browser({QStringLiteral("/callback?code=abc%2B1&state=x")});
    auto result = awaitTask(runOidcLogin(kServer, QStringLiteral("google"), std::nullopt, browser.opener));
    ASSERT_TRUE(result.done);
    ASSERT_FALSE(result.error);
    EXPECT_EQ(result.value->code, QStringLiteral("abc+1"));

    ASSERT_EQ(browser.opener.opened.size(), 1);
    const QUrl start = browser.opener.opened.first();
    EXPECT_EQ(start.toString(QUrl::RemoveQuery), kServer + QStringLiteral("/api/v1/auth/oidc/google/start"));
    const QUrlQuery query(start);
    const auto items = query.queryItems(QUrl::FullyDecoded);
    // Stops here on a mismatch, since both items are indexed below. Exactly two also shows that no
    // invitation is sent when none was given.
    ASSERT_EQ(items.size(), 2);
    EXPECT_EQ(items[0].first, QStringLiteral("redirect_uri"));
    // The port is known only at run time, so it is read back from the address itself; what this
    // pins down is the scheme, host and path.
    EXPECT_EQ(items[0].second, QStringLiteral("http://127.0.0.1:%1/callback").arg(browser.redirect.port()));
    EXPECT_EQ(items[1].first, QStringLiteral("code_challenge"));
    // Recomputing the challenge from the returned verifier shows that the two belong together,
    // which the later code exchange depends on.
    EXPECT_EQ(items[1].second, codeChallenge(result.value->codeVerifier));

    // The sign-in can finish before the browser has read its answer.
    ASSERT_TRUE(waitUntil([&] { return !browser.statuses.isEmpty(); }));
    EXPECT_EQ(browser.statuses, QList<int>{200});
    EXPECT_TRUE(browser.contentType.startsWith(QStringLiteral("text/html")));
    const QString page = QString::fromUtf8(browser.page);
    EXPECT_TRUE(page.contains(QStringLiteral("<html lang=\"es\">")));
    EXPECT_TRUE(page.contains(QStringLiteral("<title>Verdanel</title>")));
    EXPECT_TRUE(page.contains(QStringLiteral("¡Listo!")));
    EXPECT_TRUE(page.contains(QStringLiteral("Ya puedes cerrar esta pestaña y volver a Verdanel.")));
    EXPECT_TRUE(page.contains(QStringLiteral("data:image/svg+xml;base64,")));
    EXPECT_TRUE(browser.portClosed());
}

// A reported error gives status 403 with the provider's error name. Its text is the callback's own
// message if there is one, else a text for the known names, else a general one. A callback with
// neither code nor error gives status 0 and "no_code".
TEST(BrowserSignIn, CallbackFailures) {
    struct Case {
        const char* callback;
        int status;
        const char* error;
        const char* message;
    } cases[] = {
        {"/callback?error=cancelled", 403, "cancelled", "Has cancelado el inicio de sesión."},
        {"/callback?error=cancelled&message=Otro%20texto", 403, "cancelled", "Otro texto"},
        {"/callback?error=forbidden", 403, "forbidden", "Este servidor necesita una invitación para crear cuentas nuevas."},
        {"/callback?error=email_in_use", 403, "email_in_use", "Ya existe una cuenta con ese email. Entra con tu contraseña."},
        {"/callback?error=raro", 403, "raro", "No se pudo iniciar sesión."},
        {"/callback?code=abc&error=denied", 403, "denied", "No se pudo iniciar sesión."},  // the error wins
        {"/callback", 0, "no_code", "No se recibió el código de inicio de sesión."},
    };
    for (const Case& c : cases) {
        FakeBrowser browser({QString::fromUtf8(c.callback)});
        const Failure f = failureOf(runOidcLogin(kServer, QStringLiteral("p"), std::nullopt, browser.opener));
        EXPECT_EQ(f.status, c.status) << c.callback;
        EXPECT_EQ(f.error, QString::fromUtf8(c.error)) << c.callback;
        EXPECT_EQ(f.message, QString::fromUtf8(c.message)) << c.callback;
        EXPECT_TRUE(browser.portClosed()) << c.callback;
    }
}

// Neither request reaches the callback path, and a code in the query of another path isn't enough.
// The sign-in therefore runs into its 300 ms limit.
TEST(BrowserSignIn, OtherRequestsDoNotCompleteAndTheWaitEnds) {
    FakeBrowser browser({QStringLiteral("/favicon.ico"), QStringLiteral("/callback/../x?code=1")});
    const Failure f = failureOf(runOidcLogin(kServer, QStringLiteral("p"), std::nullopt, browser.opener,
                                             BrowserSignInOptions{300ms}));
    EXPECT_EQ(f.status, 0);
    EXPECT_EQ(f.error, QStringLiteral("timeout"));
    EXPECT_EQ(f.message, QStringLiteral("El inicio de sesión ha caducado. Vuelve a intentarlo."));
    // Dropped requests count as well, with status 0, so two entries are reached whether or not the
    // listener answers.
    ASSERT_TRUE(waitUntil([&] { return browser.statuses.size() == 2; }));
    EXPECT_FALSE(browser.statuses.contains(200));
    EXPECT_TRUE(browser.portClosed());  // a late callback finds nobody
}

TEST(BrowserSignIn, BrowserThatCannotOpenFails) {
    FakeUrlOpener opener;
    opener.result = false;
    const Failure f = failureOf(runOidcLogin(kServer, QStringLiteral("p"), std::nullopt, opener));
    EXPECT_EQ(f.status, 0);
    EXPECT_EQ(f.error, QStringLiteral("browser"));
    EXPECT_EQ(f.message, QStringLiteral("No se pudo abrir el navegador."));
}

// Reserved characters must be escaped inside each value. A bare "&" would cut the invitation
// "a+b&c=d" short at "a+b", and a bare "+" can be read as a space.
TEST(BrowserSignIn, StartAddressCarriesTheInvitationOnlyWhenGiven) {
    const QUrl with = oidcStartUrl(kServer, QStringLiteral("mi proveedor"), 4000, QStringLiteral("ch"),
                                   QStringLiteral("a+b&c=d"));
    EXPECT_EQ(with.toString(QUrl::FullyEncoded),
              kServer + QStringLiteral("/api/v1/auth/oidc/mi%20proveedor/start?redirect_uri=http%3A%2F%2F127.0.0.1%3A4000"
                                       "%2Fcallback&code_challenge=ch&invite=a%2Bb%26c%3Dd"));
    const QUrl without = oidcStartUrl(kServer, QStringLiteral("p"), 4000, QStringLiteral("ch"), std::nullopt);
    EXPECT_FALSE(QUrlQuery(without).hasQueryItem(QStringLiteral("invite")));
}

TEST(BrowserSignIn, VerifiersAreRandomUnreservedAndChallengesAreS256) {
    // RFC 7636 appendix B.
    EXPECT_EQ(codeChallenge(QStringLiteral("dBjftJeZ4CVP-mB92K27uhbUJU1p1r_wW1gFWFOEjXk")),
              QStringLiteral("E9Melhoa2OwvFrEMTJguCHaoeK1t8URWbuGJSstw-cM"));
    const QString alphabet = QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-._~");
    QSet<QString> seen;
    for (int i = 0; i < 50; ++i) {
        const QString v = makeCodeVerifier();
        // RFC 7636 allows 43 to 128 characters.
        ASSERT_EQ(v.size(), 64);
        for (QChar c : v) ASSERT_TRUE(alphabet.contains(c)) << v.toStdString();
        const QString challenge = codeChallenge(v);
        // A SHA-256 digest is 32 bytes, which is 44 characters in Base64 with one "=" at the end;
        // without that padding 43 remain.
        EXPECT_EQ(challenge.size(), 43);
        EXPECT_FALSE(challenge.contains(QLatin1Char('=')));
        seen.insert(v);
    }
    // A constant verifier would pass the checks in the loop but leave a single entry in the set.
    EXPECT_EQ(seen.size(), 50);
}
