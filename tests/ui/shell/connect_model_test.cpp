// What the connect screen shows, as a function of the server description and the step's state.
#include "ui/shell/connect_model.h"

#include <QJsonObject>
#include <gtest/gtest.h>

using namespace verdanel;

namespace {

// Checks how the connect screen is derived from a server description, a pending invitation and the
// state of the sign-in step, without building any widgets. Most tests are tables whose rows go
// through ConnectModel::of and are compared with literal labels and flags. The helpers for the
// invitation card, the token and the host label are also called directly, and the card is checked
// again through the model. The server helper defaults to an invite-only server with the stock
// name, so a row spells out just what differs.
ServerInfo server(const QString& name = QStringLiteral("Verdanel"), const QString& signup = QStringLiteral("invite"),
                  bool needsSetup = false, QList<SignInProvider> providers = {}) {
    ServerInfo s;
    s.server = QStringLiteral("https://tareas.ejemplo.com:8443");
    s.name = name;
    s.signupMode = signup;
    s.needsSetup = needsSetup;
    s.providers = providers;
    return s;
}

}  // namespace

TEST(ConnectModel, WithoutAServerTheServerStepShows) {
    // The pending invitation does not skip this step: without a server there is nothing to sign in
    // to yet.
    const ConnectModel m = ConnectModel::of(std::nullopt, true);
    EXPECT_EQ(m.step, ConnectStep::server);
    EXPECT_EQ(m.stepKey, QStringLiteral("server"));
    EXPECT_EQ(m.tagline, QStringLiteral("De la idea a hecho, solo o en compañía."));
}

TEST(ConnectModel, SignInStepFollowsTheServerThePendingInvitationAndTheMode) {
    struct Case {
        const char* name;
        ServerInfo server;
        bool pending;
        // While unset, the model decides: it registers when the server needs setup or an
        // invitation is pending. A set value wins over the pending invitation, as the last row
        // shows with false.
        std::optional<bool> mode;  // the step's own mode, none at first
        bool registerMode;
        QString tagline;
        // Shown when creating an account on an invite-only server with no invitation pending. An
        // open server, a pending invitation or the first setup makes it needless.
        bool invitationField;
        // Empty during setup: the first account has to be created, so there is no sign-in to
        // switch to.
        std::optional<QString> modeSwitch;
        QString submit;
    };
    const QString entrar = QStringLiteral("Entrar"), crear = QStringLiteral("Crear cuenta");
    const QString toRegister = QStringLiteral("¿No tienes cuenta? Crear una");
    const QString toLogin = QStringLiteral("¿Ya tienes cuenta? Entrar");
    // The tagline is chosen in order: the setup sentence first, then the server's own name, and
    // the plain greeting when the name is the default "Verdanel". So "Huerto" gives way to the
    // setup sentence, while "Huerto de Ana" is shown as it is.
    const QList<Case> cases = {
        {"default name", server(), false, {}, false, QStringLiteral("Entra en tu cuenta."), false, toRegister, entrar},
        {"own name", server(QStringLiteral("Huerto de Ana")), false, {}, false, QStringLiteral("Huerto de Ana"), false,
         toRegister, entrar},
        {"needs setup", server(QStringLiteral("Huerto"), QStringLiteral("invite"), true), false, {}, true,
         QStringLiteral("Crea la cuenta de administración de tu servidor."), false, std::nullopt, crear},
        {"needs setup, invitation pending", server(QStringLiteral("Huerto"), QStringLiteral("invite"), true), true, {},
         true, QStringLiteral("Crea la cuenta de administración de tu servidor."), false, std::nullopt, crear},
        {"invitation pending", server(), true, {}, true, QStringLiteral("Entra en tu cuenta."), false, toLogin, crear},
        {"invite-only server, switched to create", server(), false, true, true, QStringLiteral("Entra en tu cuenta."),
         true, toLogin, crear},
        {"open server, switched to create", server(QStringLiteral("Verdanel"), QStringLiteral("open")), false, true,
         true, QStringLiteral("Entra en tu cuenta."), false, toLogin, crear},
        {"pending invitation, switched back to sign in", server(), true, false, false,
         QStringLiteral("Entra en tu cuenta."), false, toRegister, entrar},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LoginStepState state;
        state.registerMode = c.mode;
        const ConnectModel m = ConnectModel::of(c.server, c.pending, state);
        EXPECT_EQ(m.step, ConnectStep::login);
        // The key is the full address, port included, so two servers never share a key, while the
        // button below shows just the host.
        EXPECT_EQ(m.stepKey, c.server.server);
        EXPECT_EQ(m.registerMode, c.registerMode);
        EXPECT_EQ(m.showNameField, c.registerMode);
        EXPECT_EQ(m.tagline, c.tagline);
        EXPECT_EQ(m.showInvitationField, c.invitationField);
        EXPECT_EQ(m.modeSwitchLabel, c.modeSwitch);
        EXPECT_EQ(m.submitLabel, c.submit);
        EXPECT_EQ(m.serverButtonLabel, QStringLiteral("tareas.ejemplo.com"));
    }
}

TEST(ConnectModel, ProvidersKeepTheServersOrderAndOnlyGoogleGetsItsLetter) {
    const ConnectModel none = ConnectModel::of(server(), false);
    EXPECT_TRUE(none.providers.isEmpty());
    // The separator divides the providers from the form, so it goes away together with them.
    EXPECT_FALSE(none.showSeparator);

    const ConnectModel m = ConnectModel::of(
        server(QStringLiteral("Verdanel"), QStringLiteral("open"), false,
               {{QStringLiteral("gitea"), QStringLiteral("Gitea & Co")}, {QStringLiteral("google"), QStringLiteral("Google")}}),
        false);
    ASSERT_EQ(m.providers.size(), 2);
    // The label is made from the display name with its ampersand left as it came. The last value
    // marks the row that gets the letter, true for google and false for gitea.
    EXPECT_EQ(m.providers[0], (ProviderRow{QStringLiteral("gitea"), QStringLiteral("Continuar con Gitea & Co"), false}));
    EXPECT_EQ(m.providers[1], (ProviderRow{QStringLiteral("google"), QStringLiteral("Continuar con Google"), true}));
    EXPECT_TRUE(m.showSeparator);
}

TEST(ConnectModel, InvitationPreviewCardNeedsValidTrueAndKeepsTheTextsAsTheyCame) {
    struct Case {
        const char* name;
        QJsonObject preview;
        // Empty when the preview yields no card.
        std::optional<InvitePreviewCard> card;
    };
    // The shared ending starts with the closing quotation mark, which is why the expected texts in
    // the table stop right after the list name.
    const QString tail = QStringLiteral("». Entra o crea tu cuenta para unirte.");
    // The flag must be the JSON boolean true; the text "true" gives no card, and neither does an
    // empty object. A missing inviter becomes "Alguien", and an emoji that is missing or empty
    // becomes an empty text.
    const QList<Case> cases = {
        {"complete", {{"valid", true}, {"invited_by", "Bruno"}, {"list_name", "Compra"}, {"list_emoji", "🛒"}},
         InvitePreviewCard{QStringLiteral("🛒"), QStringLiteral("Bruno te invita a «Compra") + tail}},
        {"no inviter, empty emoji", {{"valid", true}, {"list_name", "Casa"}, {"list_emoji", ""}},
         InvitePreviewCard{QString(), QStringLiteral("Alguien te invita a «Casa") + tail}},
        {"markup stays text", {{"valid", true}, {"invited_by", "<b>Eva</b>"}, {"list_name", "<i>x</i>"}},
         InvitePreviewCard{QString(), QStringLiteral("<b>Eva</b> te invita a «<i>x</i>") + tail}},
        {"not valid", {{"valid", false}, {"list_name", "Casa"}}, std::nullopt},
        {"valid as text", {{"valid", "true"}, {"list_name", "Casa"}}, std::nullopt},
        {"empty", {}, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(invitePreviewCard(c.preview), c.card);
        LoginStepState state;
        state.preview = c.preview;
        // The same preview again through the model, to see that it hands on the card of the helper
        // unchanged.
        EXPECT_EQ(ConnectModel::of(server(), true, state).preview, c.card);
    }
}

TEST(ConnectModel, InvitationTokenOfTheField) {
    struct Case {
        QString text;
        std::optional<QString> token;
    };
    // Three forms are understood: a web link, whose token follows /i/; an app link, whose token is
    // a query parameter beside the server; and the bare token. Surrounding spaces are trimmed
    // first, so a field of blanks counts as empty and gives no token.
    const QList<Case> cases = {
        {QStringLiteral("https://tareas.ejemplo.com/i/abc123"), QStringLiteral("abc123")},
        {QStringLiteral("  verdanel://join?server=https://tareas.ejemplo.com&token=t0k  "), QStringLiteral("t0k")},
        {QStringLiteral("  solo-el-token "), QStringLiteral("solo-el-token")},
        {QStringLiteral("   "), std::nullopt},
        {QString(), std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        EXPECT_EQ(invitationToken(c.text), c.token);
    }
}

TEST(ConnectModel, ServerButtonShowsTheHostOrTheWholeAddress) {
    // Scheme, port and path are dropped and the host remains.
    EXPECT_EQ(serverHostLabel(QStringLiteral("https://tareas.ejemplo.com:8443/base")), QStringLiteral("tareas.ejemplo.com"));
    EXPECT_EQ(serverHostLabel(QStringLiteral("http://127.0.0.1:8080")), QStringLiteral("127.0.0.1"));
    // Text without a scheme has no host to take out, so it is shown whole instead of leaving the
    // button blank.
    EXPECT_EQ(serverHostLabel(QStringLiteral("sin esquema")), QStringLiteral("sin esquema"));
}
