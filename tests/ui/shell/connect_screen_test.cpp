// The connect screen against the test server over loopback HTTP, with a real controller.
#include "data/local_store.h"
#include "platform/secret_store.h"
#include "services/session_store.h"
#include "state/app_controller.h"
#include "support/await_task.h"
#include "support/temp_dir.h"
#include "support/test_server.h"
#include "support/ui_driver.h"
#include "ui/kit/app_scope.h"
#include "ui/kit/controls.h"
#include "ui/kit/design_tokens.h"
#include "ui/kit/keys.h"
#include "ui/kit/tolva_card.h"
#include "ui/shell/connect_screen.h"
#include "ui/shell/shell_widgets.h"

#include <QCoro/QCoroSignal>
#include <QTimer>
#include <QClipboard>
#include <QGuiApplication>
#include <QJsonDocument>
#include <QLineEdit>
#include <QJsonArray>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>
#include <gtest/gtest.h>
#include <memory>

using namespace verdanel;
using namespace verdanel::test;

namespace {

// Fires once for each release, on the next turn of the event loop.
class Pulse : public QObject {
    Q_OBJECT
public:
    // The signal is not remembered: a release while nothing is waiting is lost, so the read must
    // already be suspended when a test calls this. Passing this as the timer's context drops a
    // pending shot if the object dies first.
    void release() { QTimer::singleShot(0, this, &Pulse::fired); }
signals:
    void fired();
};

// Secure storage whose answer for "last_server" can be held back, as a slow keyring would.
class GatedSecretStore final : public SecretStore {
public:
    // The key is taken by value because a suspended coroutine outlives the caller's expression; a
    // reference could dangle by the time the read resumes.
    QCoro::Task<std::optional<QString>> read(QString key) override {
        // The flag is looked at only on entry, so clearing it later does not free a read that is
        // already waiting; only the gate's next signal does. Other keys pass straight through.
        if (holdLastServer && key == SessionStore::kLastServerKey) co_await qCoro(&gate, &Pulse::fired);
        // Looked up after the wait, so a held read answers with whatever is stored at the moment
        // of its release, not when it was asked.
        if (values.contains(key)) co_return values.value(key);
        // A missing key gives nullopt, which stays distinct from a stored empty string.
        co_return std::nullopt;
    }
    QCoro::Task<> write(QString key, QString value) override {
        values.insert(key, value);
        co_return;
    }
    QCoro::Task<> remove(QString key) override {
        values.remove(key);
        co_return;
    }
    void release() { gate.release(); }
    QHash<QString, QString> values;
    bool holdLastServer = false;
    Pulse gate;
};

// Wires a real controller to a database in a temporary directory, an in-memory secret store and a
// test server, with a plain widget as the window. The helpers look widgets up again on each call,
// because the screen swaps its step while a test runs.
class ConnectScreenTest : public ::testing::Test {
protected:
    // The controller is started to completion before any widget exists, so a screen never meets a
    // half-started one. The checks are EXPECT because the ASSERT macros return from the function,
    // which a constructor does not allow; after a failure here the test still runs.
    ConnectScreenTest() {
        EXPECT_TRUE(server.listen());
        store = LocalStore::open(dir.path(QStringLiteral("verdanel.db")));
        ControllerServices services;
        services.store = store.get();
        services.sessions = &sessions;
        controller = std::make_unique<AppController>(services);
        EXPECT_FALSE(awaitTask(controller->start()).error);
        host = std::make_unique<QWidget>();
        // The host owns the scope through its parent pointer, while the scope gets the controller
        // as a raw pointer. That is why the destructor drops the host first.
        new AppScope(controller.get(), host.get());
        auto* layout = new QVBoxLayout(host.get());
        layout->setContentsMargins(0, 0, 0, 0);
        host->resize(1200, 780);
    }
    // The order matters. The widgets go first, as they were given a raw controller pointer; then
    // the controller is disposed and destroyed; the flush lets work left on the event loop run
    // while the store is still open; the store, which the controller's services point to, is
    // disposed last.
    ~ConnectScreenTest() override {
        host.reset();
        controller->dispose();
        controller.reset();
        flushEvents();
        store->dispose();
    }

    // Replaces the screen pointer without deleting an earlier screen, so a test that calls it
    // twice must remove the first one itself. The flush lets the layout settle before anything is
    // measured or clicked.
    ConnectScreen* showScreen() {
        screen = new ConnectScreen(host.get());
        host->layout()->addWidget(screen);
        host->show();
        flushEvents();
        return screen;
    }
    // Asked anew each time, since connecting or going back replaces the step. A step that is still
    // fading out is not searched by the helpers below.
    QWidget* step() const { return screen->currentStep(); }
    // Text and password fields are separate widget types, each holding its own line edit, so both
    // casts are tried. A missing key makes both casts fail and gives nullptr, as does a widget of
    // another type.
    QLineEdit* field(const QString& key) const {
        QWidget* w = findByKey(step(), key);
        if (auto* f = qobject_cast<TextField*>(w)) return f->lineEdit();
        if (auto* f = qobject_cast<PasswordField*>(w)) return f->lineEdit();
        return nullptr;
    }
    ShellButton* button(const QString& key) const { return findByKey<ShellButton>(step(), key); }
    // An absent label and an empty one both read as an empty string, so tests can wait for the
    // text to become non-empty without knowing whether the label exists yet.
    QString loginError() const {
        auto* line = findByKey<QLabel>(step(), keys::loginError());
        return line ? line->text() : QString();
    }
    void press(QLineEdit* edit, Qt::Key key = Qt::Key_Return) {
        QTest::keyClick(edit, key);
        flushEvents();
    }
    // The sign-in step of the test server, reached by typing its address.
    void reachLogin() {
        // The ASSERT at the end leaves only this helper, not the test that called it; after a
        // timeout the test goes on with the server step still showing and its own checks fail too.
        showScreen();
        typeText(field(keys::connectAddress()), server.url());
        press(field(keys::connectAddress()));
        ASSERT_TRUE(waitUntil([&] { return step()->objectName() == keys::connectLoginStep(); }));
    }

    TempDir dir;
    TestServer server;
    GatedSecretStore secrets;
    // Built from secrets, so it has to stay declared below it: members are constructed in order of
    // declaration and destroyed in reverse.
    SessionStore sessions{secrets};
    std::unique_ptr<LocalStore> store;
    std::unique_ptr<AppController> controller;
    std::unique_ptr<QWidget> host;
    // Not owned: the host deletes the screen as its child, so the pointer is stale once the host
    // is gone.
    ConnectScreen* screen = nullptr;
};

}  // namespace

TEST_F(ConnectScreenTest, TheWordmarksPixelSyllableIsDrawnCrisp) {
    showScreen();
    QWidget* mark = findVisibleByKey(QStringLiteral("marca"));
    ASSERT_NE(mark, nullptr);
    // A fixed format without transparency lets whole pixels be compared as plain numbers below.
    const QImage img = grab(mark).convertToFormat(QImage::Format_RGB32);
    // The pixel type ends the mark: in its last 18 px every pixel is the background or the accent,
    // with no smoothed edge between them (a smoothed 20 px "e" closes into a blot).
    const QColor accent = TolvaTokens::of(mark).accent;
    // The top right corner stands for the background, which holds only as long as no letter
    // reaches that corner.
    const QRgb background = img.pixel(img.width() - 1, 0);
    int inked = 0;
    for (int y = 0; y < img.height(); ++y)
        for (int x = img.width() - 18; x < img.width(); ++x) {
            const QRgb c = img.pixel(x, y);
            if (c == background) continue;
            ++inked;
            EXPECT_EQ(QColor(c).rgb(), accent.rgb()) << x << "," << y;
            // Stops at the first wrong pixel, so a smoothed glyph reports one position and not one
            // failure for each edge pixel.
            if (QColor(c).rgb() != accent.rgb()) return;
        }
    // Without a minimum of inked pixels, an empty strip would pass: every pixel would equal the
    // background and nothing would be compared with the accent.
    EXPECT_GT(inked, 20);
}

TEST_F(ConnectScreenTest, BlankAddressShowsItsMessageWithoutAnyRequest) {
    showScreen();
    // Emptied after the screen is up, so requests made while it was being set up cannot count
    // against the blank address.
    server.clearRequests();
    QLineEdit* address = field(keys::connectAddress());
    ASSERT_TRUE(address);
    // Three spaces, not an empty string: the check has to treat blank text as missing, yet the
    // field must keep the spaces as typed, as checked further down.
    typeText(address, QStringLiteral("   "));
    click(button(keys::connectButton()));
    auto* below = findByKey<TextField>(step(), keys::connectAddress());
    ASSERT_TRUE(waitUntil([&] { return below->below() == QStringLiteral("Escribe la dirección del servidor."); }));
    EXPECT_TRUE(server.requests().isEmpty());
    EXPECT_EQ(address->text(), QStringLiteral("   "));
    EXPECT_FALSE(button(keys::connectButton())->isBusy());
    EXPECT_EQ(step()->objectName(), keys::connectServerStep());
}

TEST_F(ConnectScreenTest, AFailedServerKeepsTheAddressAndShowsTheServersText) {
    // The 1 stands where another test passes kAlways, so the fault covers a single request. The
    // 503 is the status that comes back in the expected message.
    server.addFault({ServerFault::Kind::Fail, "GET", QStringLiteral("/server/info"), 1, 503, {}});
    showScreen();
    typeText(field(keys::connectAddress()), server.url());
    press(field(keys::connectAddress()));
    // The pointer is kept across the wait, which relies on a failed connection leaving the server
    // step in place.
    auto* f = findByKey<TextField>(step(), keys::connectAddress());
    ASSERT_TRUE(waitUntil([&] { return !f->below().isEmpty(); }));
    EXPECT_EQ(f->below(), QStringLiteral("Error del servidor (503)."));
    EXPECT_EQ(field(keys::connectAddress())->text(), server.url());
}

TEST_F(ConnectScreenTest, LastServerFillsTheFieldUnlessTheUserTypedFirst) {
    secrets.values.insert(SessionStore::kLastServerKey, QStringLiteral("https://huerto.ejemplo.com"));
    // Set before the screen is created, so its read of the stored address is already held while
    // the test types.
    secrets.holdLastServer = true;
    showScreen();
    typeText(field(keys::connectAddress()), QStringLiteral("mi-servidor"));
    secrets.release();
    // Nothing visible should happen here, so there is no condition to wait for; the pause gives
    // the late answer time to arrive and do harm if it were going to.
    processFor(100);
    EXPECT_EQ(field(keys::connectAddress())->text(), QStringLiteral("mi-servidor"));

    // Untouched, the field takes the address once it arrives.
    screen->deleteLater();
    // Runs the deferred deletion now, so the old screen has left the layout before the next one is
    // added to it.
    flushEvents();
    showScreen();
    // The hold flag is still set, so the second read waits too. An empty field here shows that the
    // text seen later comes from the release and was not there from the start.
    EXPECT_TRUE(field(keys::connectAddress())->text().isEmpty());
    secrets.release();
    ASSERT_TRUE(waitUntil([&] { return !field(keys::connectAddress())->text().isEmpty(); }));
    EXPECT_EQ(field(keys::connectAddress())->text(), QStringLiteral("https://huerto.ejemplo.com"));
}

TEST_F(ConnectScreenTest, WrongPasswordKeepsFieldsAndModeAndShowsTheServersMessage) {
    reachLogin();
    // The tagline is the name the server gives in its information; renaming the server in a later
    // test changes this same text.
    EXPECT_EQ(findByKey<LogoBlock>(step(), keys::connectHeader())->tagline(), QStringLiteral("Verdanel de pruebas"));
    EXPECT_EQ(button(keys::loginSubmit())->text(), QStringLiteral("Entrar"));
    // Sign-in mode has no name field; it appears only once the form is switched to creating an
    // account.
    EXPECT_FALSE(findByKey(step(), keys::loginName()));
    EXPECT_FALSE(findByKey(step(), keys::loginSeparator()));

    typeText(field(keys::loginEmail()), QStringLiteral("ana@verdanel.test"));
    typeText(field(keys::loginPassword()), QStringLiteral("no-es-esta"));
    press(field(keys::loginPassword()));
    ASSERT_TRUE(waitUntil([&] { return !loginError().isEmpty(); }));
    EXPECT_EQ(loginError(), QStringLiteral("Correo o contraseña incorrectos."));
    EXPECT_EQ(field(keys::loginEmail())->text(), QStringLiteral("ana@verdanel.test"));
    EXPECT_EQ(field(keys::loginPassword())->text(), QStringLiteral("no-es-esta"));
    EXPECT_EQ(button(keys::loginSubmit())->text(), QStringLiteral("Entrar"));
    EXPECT_FALSE(button(keys::loginSubmit())->isBusy());
    // A refused password must leave the controller signed out, not in some phase between the two.
    EXPECT_EQ(controller->phase(), AppPhase::signedOut);

    // Switching modes clears the error and carries the typed password into the new-password form.
    click(button(keys::loginModeSwitch()));
    EXPECT_TRUE(loginError().isEmpty());
    EXPECT_EQ(button(keys::loginSubmit())->text(), QStringLiteral("Crear cuenta"));
    EXPECT_EQ(button(keys::loginModeSwitch())->text(), QStringLiteral("¿Ya tienes cuenta? Entrar"));
    EXPECT_TRUE(findByKey(step(), keys::loginName()));
    EXPECT_EQ(field(keys::loginPassword())->text(), QStringLiteral("no-es-esta"));
    EXPECT_EQ(field(keys::loginEmail())->text(), QStringLiteral("ana@verdanel.test"));
}

TEST_F(ConnectScreenTest, ANewDescriptionOfTheSameAddressKeepsTheStepAnotherAddressGivesAFreshOne) {
    reachLogin();
    // Kept to compare identity: the same pointer later means the step was updated in place, not
    // rebuilt with equal contents.
    QWidget* first = step();
    QLineEdit* email = field(keys::loginEmail());
    typeText(email, QStringLiteral("ana@verdanel.test"));

    server.serverInfo().insert(QStringLiteral("name"), QStringLiteral("Huerto renombrado"));
    // Connects through the controller and not the form, so new information reaches the screen
    // while the login step is showing and partly filled in.
    ASSERT_FALSE(awaitTask(controller->connect(server.url())).error);
    flushEvents();
    EXPECT_EQ(step(), first);
    // Comparing the line edit itself, besides its text, rules out a rebuilt form that merely
    // copied the address over.
    EXPECT_EQ(field(keys::loginEmail()), email);
    EXPECT_EQ(email->text(), QStringLiteral("ana@verdanel.test"));
    EXPECT_EQ(findByKey<LogoBlock>(step(), keys::connectHeader())->tagline(), QStringLiteral("Huerto renombrado"));

    // Both servers run at once on the same loopback host, so their addresses differ only in the
    // port. That is enough to count as another server, though the button shows just the host,
    // 127.0.0.1.
    TestServer other;
    ASSERT_TRUE(other.listen());
    ASSERT_FALSE(awaitTask(controller->connect(other.url())).error);
    flushEvents();
    // The old step may already be deleted here, so the pointer is only compared and must not be
    // dereferenced.
    EXPECT_NE(step(), first);
    EXPECT_TRUE(field(keys::loginEmail())->text().isEmpty());
    EXPECT_EQ(button(keys::loginServerButton())->text(), QStringLiteral("127.0.0.1"));

    // The server button goes back to a new server step.
    click(button(keys::loginServerButton()));
    ASSERT_TRUE(waitUntil([&] { return step()->objectName() == keys::connectServerStep(); }));
    // Going back also makes the controller forget the server; otherwise its information would
    // outlive the step that showed it.
    EXPECT_FALSE(controller->serverInfo().has_value());
}

TEST_F(ConnectScreenTest, WhileBusyEnterAndTheButtonsStartNothingAndTheFieldsStayEditable) {
    reachLogin();
    // Holds each login request without answering, which keeps the form busy for as long as the
    // test needs.
    server.addFault({ServerFault::Kind::Hold, "POST", QStringLiteral("/auth/login"), TestServer::kAlways});
    typeText(field(keys::loginEmail()), QStringLiteral("ana@verdanel.test"));
    typeText(field(keys::loginPassword()), QStringLiteral("otra"));
    press(field(keys::loginPassword()));
    // Waiting for the server to hold the request proves it was sent; checking the buttons earlier
    // could catch the form before it became busy.
    ASSERT_TRUE(waitUntil([&] { return server.heldRequests() == 1; }));
    EXPECT_TRUE(button(keys::loginSubmit())->isBusy());
    EXPECT_FALSE(button(keys::loginSubmit())->isEnabled());
    EXPECT_FALSE(button(keys::loginModeSwitch())->isEnabled());
    EXPECT_FALSE(button(keys::loginServerButton())->isEnabled());
    EXPECT_TRUE(field(keys::loginEmail())->isEnabled());

    // Enter and the button are two separate ways to submit, and the field is still enabled, so
    // both have to be tried while the first request is open.
    press(field(keys::loginPassword()));
    click(button(keys::loginSubmit()));
    // Gives a wrongly started second request time to reach the server before the count is checked.
    processFor(100);
    EXPECT_EQ(server.heldRequests(), 1);

    // The fault goes before the release, so nothing sent afterwards would be held again. The
    // released request then fails on its wrong password, and that error marks the end of the busy
    // state.
    server.clearFaults();
    server.releaseHeld();
    ASSERT_TRUE(waitUntil([&] { return !loginError().isEmpty(); }));
    EXPECT_FALSE(button(keys::loginSubmit())->isBusy());
    EXPECT_TRUE(button(keys::loginModeSwitch())->isEnabled());
    // Counts the whole test, so it also catches a second login that was queued and sent only after
    // the first had ended.
    EXPECT_EQ(server.requests(QStringLiteral("/auth/login")).size(), 1);
}

TEST_F(ConnectScreenTest, InviteOnlyServerTakesTheTokenOfAFullLinkInTheInvitationField) {
    // Set before connecting, because the screen learns the sign-up mode from the information it
    // fetches then.
    server.serverInfo().insert(QStringLiteral("signup_mode"), QStringLiteral("invite"));
    reachLogin();
    EXPECT_FALSE(findByKey(step(), keys::loginInviteLink()));
    click(button(keys::loginModeSwitch()));
    auto* invitation = findByKey<TextField>(step(), keys::loginInviteLink());
    ASSERT_TRUE(invitation);
    EXPECT_EQ(invitation->below(), QStringLiteral("Este servidor solo admite cuentas nuevas con invitación."));

    // The spaces around the name are deliberate: the request must carry Eva without them.
    typeText(field(keys::loginName()), QStringLiteral(" Eva "));
    typeText(field(keys::loginEmail()), QStringLiteral("eva@verdanel.test"));
    typeText(field(keys::loginPassword()), QStringLiteral("semillas-2025"));
    // A whole link is typed, but only its last part may be sent: an address ending in /i/ficha-123
    // has to give the token ficha-123.
    typeText(invitation->lineEdit(), server.url() + QStringLiteral("/i/ficha-123"));
    server.clearRequests();
    click(button(keys::loginSubmit()));
    ASSERT_TRUE(waitUntil([&] { return !server.requests(QStringLiteral("/auth/register")).isEmpty(); }));
    // The wait above makes first() valid. Only the request body matters here; how the server
    // answers is not checked.
    const QJsonObject body = server.requests(QStringLiteral("/auth/register")).first().json().toObject();
    EXPECT_EQ(body.value("invite_token").toString(), QStringLiteral("ficha-123"));
    EXPECT_EQ(body.value("display_name").toString(), QStringLiteral("Eva"));
    EXPECT_EQ(body.value("password").toString(), QStringLiteral("semillas-2025"));
}

TEST_F(ConnectScreenTest, CardFrom600PixelsAndContentNeverWiderThan420) {
    showScreen();
    struct Case {
        int width;
        bool card;
    };
    // 600 and 599 sit on either side of the limit, so they pin down that 600 itself still gets the
    // card.
    for (const Case& c : {Case{1200, true}, Case{600, true}, Case{599, false}, Case{380, false}}) {
        SCOPED_TRACE(c.width);
        host->resize(c.width, 780);
        flushEvents();
        EXPECT_EQ(screen->isWide(), c.card);
        EXPECT_EQ(screen->card() != nullptr, c.card);
        // Guarded because there is no card object at all below the limit, and the EXPECT before it
        // does not stop the test.
        if (c.card) EXPECT_TRUE(screen->card()->isVisible());
        EXPECT_LE(screen->contentBox()->width(), ConnectScreen::kMaxContent);
        // 64 and 48 are the widths left free in total with and without the card. With the maximum
        // of 420, 600 gives min(420, 536) = 420, 599 gives min(420, 551) = 420, and 380 gives
        // min(420, 332) = 332, the only case where the window limits the content.
        EXPECT_EQ(screen->contentBox()->width(), std::min(ConnectScreen::kMaxContent, c.width - (c.card ? 64 : 48)));
        EXPECT_TRUE(step()->isVisible());
    }
}

TEST_F(ConnectScreenTest, StepsCrossFadeAndTheOldStepGoesAfterwards) {
    struct MotionOn {
        // The override is static state shared with other tests, so the destructor sets it back to
        // true even when an ASSERT leaves this test early. It writes that fixed value and does not
        // restore whatever was set before.
        MotionOn() { TolvaMotion::setOverride(false); }
        ~MotionOn() { TolvaMotion::setOverride(true); }
    } motion;
    reachLogin();
    // The helper returns as soon as the login step is current, which happens while the fade is
    // still running.
    EXPECT_TRUE(screen->isFading());
    // Searched from the screen and not from the current step, because the outgoing step is no
    // longer the current one.
    EXPECT_TRUE(findByKey(screen, keys::connectServerStep()));
    ASSERT_TRUE(waitUntil([&] { return !screen->isFading(); }, 2000));
    // Lets a deletion left to the event loop take place before the old step is looked for.
    flushEvents();
    EXPECT_FALSE(findByKey(screen, keys::connectServerStep()));
    EXPECT_EQ(step()->objectName(), keys::connectLoginStep());
}

TEST_F(ConnectScreenTest, AnInvitationLinkOpensItsServerInCreateAccountModeWithThePreviewCard) {
    // The inviter's name carries markup on purpose: the card's text must keep the tags as ordinary
    // characters.
    server.routePublic("GET", QStringLiteral("/invitations/ficha-7"), [](const ServerRequest&, const QString&) {
        return ServerResponse::json(200, QJsonObject{{"valid", true}, {"invited_by", "<b>Bruno</b>"},
                                                     {"list_name", "Compra"}, {"list_emoji", "🛒"}});
    });
    showScreen();
    // The link is not typed anywhere, so the clipboard is the only place the join button's flow
    // can get it from.
    QGuiApplication::clipboard()->setText(server.url() + QStringLiteral("/i/ficha-7"));
    click(button(keys::connectJoinLink()));
    QAbstractButton* proceed = nullptr;
    // The confirming button is found by its text across the whole window, not inside the current
    // step. Hidden buttons are skipped, and if several match the last one wins.
    for (QAbstractButton* b : host->window()->findChildren<QAbstractButton*>())
        if (b->text() == QStringLiteral("Continuar") && b->isVisible()) proceed = b;
    ASSERT_TRUE(proceed);
    click(proceed);

    ASSERT_TRUE(waitUntil([&] { return step()->objectName() == keys::connectLoginStep(); }));
    ASSERT_TRUE(controller->pendingInvite().has_value());
    EXPECT_EQ(controller->pendingInvite()->token, QStringLiteral("ficha-7"));
    EXPECT_EQ(button(keys::loginSubmit())->text(), QStringLiteral("Crear cuenta"));
    // With a token already pending there is nothing to paste, so the field for an invitation link
    // is left out even in account creation mode.
    EXPECT_FALSE(findByKey(step(), keys::loginInviteLink()));
    // The preview is waited for separately: the login step can be showing before the invitation's
    // details have arrived.
    ASSERT_TRUE(waitUntil([&] { return findByKey<InviteCard>(step(), keys::loginInvitePreview()); }));
    EXPECT_EQ(findByKey<InviteCard>(step(), keys::loginInvitePreview())->text(),
              QStringLiteral("<b>Bruno</b> te invita a «Compra». Entra o crea tu cuenta para unirte."));
}

// The invitation's whole form, with two providers, fits a 1200 × 780 window without scrolling; a
// taller window keeps the usual spaces between the blocks.
TEST_F(ConnectScreenTest, TheInvitationFormFitsA780HighWindow) {
    server.routePublic("GET", QStringLiteral("/invitations/ficha-9"), [](const ServerRequest&, const QString&) {
        return ServerResponse::json(200, QJsonObject{{"valid", true}, {"invited_by", "Bruno"},
                                                     {"list_name", "Compra compartida"}, {"list_emoji", ""}});
    });
    // Set before the invitation is opened, so the first login form built already has both provider
    // buttons.
    server.serverInfo().insert("providers", QJsonArray{QJsonObject{{"id", "google"}, {"name", "Google"}},
                                                       QJsonObject{{"id", "gitea"}, {"name", "Gitea"}}});
    showScreen();
    ASSERT_FALSE(awaitTask(controller->openInvite(PendingInvite{server.url(), QStringLiteral("ficha-9")})).error);
    ASSERT_TRUE(waitUntil([&] { return step()->objectName() == keys::connectLoginStep(); }));
    ASSERT_TRUE(waitUntil([&] { return findByKey<InviteCard>(step(), keys::loginInvitePreview()); }));
    flushEvents();
    auto* scroll = screen->findChild<QScrollArea*>();
    ASSERT_TRUE(scroll);
    // QRect::bottom() is the last row inside the rectangle, one less than top plus height, hence
    // the extra 1. With one button covering rows 100 to 139 and the next starting at 148, the gap
    // is 148 - 139 - 1 = 8.
    const auto gapBetweenProviders = [&] {
        return button(keys::loginProvider(QStringLiteral("gitea")))->geometry().top() -
               button(keys::loginProvider(QStringLiteral("google")))->geometry().bottom() - 1;
    };
    struct Case {
        int height;
        bool fits;
        int providerGap;
    };
    // 780 comes again after 1000 to show that the wide gaps shrink back. At 560 the gaps stay at 8
    // and the form scrolls; they do not shrink further.
    for (const Case& c : {Case{780, true, 8}, Case{1000, true, 12}, Case{780, true, 8}, Case{560, false, 8}}) {
        SCOPED_TRACE(c.height);
        host->resize(1200, c.height);
        flushEvents();
        // A layout request raised while the first flush handles the resize gets its turn in the
        // second.
        flushEvents();
        // A scroll bar whose maximum is 0 has nowhere to go, which means the whole form is
        // visible.
        EXPECT_EQ(scroll->verticalScrollBar()->maximum() == 0, c.fits);
        EXPECT_EQ(gapBetweenProviders(), c.providerGap);
        // Mapped to the screen's coordinates below, as the button's own position is relative to
        // its parent. At 780 its lower edge may be at most 780 - 16 - 24 = 740.
        QWidget* serverButton = button(keys::loginServerButton());
        if (c.fits)
            EXPECT_LE(serverButton->mapTo(screen, QPoint(0, serverButton->height())).y(), c.height - 16 - 24);
    }
}

#include "connect_screen_test.moc"

// The field being typed in keeps the keyboard when the window crosses the card's width either way
// (the steps move between the card and the page), and what was typed stays.
TEST_F(ConnectScreenTest, TheFieldBeingTypedInKeepsTheKeyboardWhenTheCardComesOrGoes) {
    showScreen();
    // A widget reports keyboard focus only while its window is active, so without this the checks
    // in the loop could fail for the wrong reason.
    host->activateWindow();
    QLineEdit* address = field(keys::connectAddress());
    ASSERT_NE(address, nullptr);
    address->setFocus(Qt::OtherFocusReason);
    typeText(address, QStringLiteral("huerto.ejemplo.es"));
    // The host starts at 1200, so each width crosses the 600 limit: out of the card, back in, and
    // out again. The same line edit pointer is used throughout, so the field has to be moved and
    // not rebuilt.
    for (int width : {420, 1200, 380}) {
        SCOPED_TRACE(width);
        host->resize(width, 800);
        flushEvents();
        EXPECT_TRUE(address->hasFocus());
        EXPECT_EQ(address->text(), QStringLiteral("huerto.ejemplo.es"));
    }
}
