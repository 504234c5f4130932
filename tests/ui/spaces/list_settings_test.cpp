// The settings page of a space against the test server: the member menu by role, a role change and
// a removal reach the server as PATCH and DELETE, agents already present give the notice, a failed
// leave shows the server's message and closes the page, and the invitation sends nothing when its
// role choice is dismissed, warns only for plain http and copies without closing.
#include "ui/signed_in_page_test.h"

#include "ui/kit/card_section.h"
#include "ui/kit/dialogs.h"
#include "ui/kit/keys.h"
#include "ui/kit/kit_forms.h"
#include "ui/kit/markdown_notebook.h"
#include "ui/kit/overlay_host.h"
#include "ui/kit/snackbar_host.h"
#include "ui/shell/home_slots.h"
#include "ui/spaces/list_settings.h"
#include "ui/spaces/qr_code.h"
#include "ui/spaces/space_actions.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QJsonArray>
#include <QLabel>
#include <QPlainTextEdit>
#include <QTest>
#include <QMap>
#include <QProcess>
#include <QSet>
#include <QStandardPaths>
#include <QUuid>
#include <cmath>
#include <qrencode.h>

using namespace verdanel;
using namespace verdanel::test;

namespace {

// Runs the real settings page in a window and checks both what it shows and what reaches the test
// server. The fixture's constructor puts two lists on the server, signs in, waits for both to
// arrive, then writes people and memberships straight into the store. Tests open the page through
// the home slots, click widgets found by key, let events run, answer the overlay on top and wait
// for isBusy() to clear. Routes stand in for the member, agent and invitation calls. The last
// tests compare the QR picture with the encoder's own matrix and have an outside program read it
// back.
class ListSettingsTest : public SignedInPageTest {
protected:
    ListSettingsTest() {
        // Both lists come from the server, so the syncs after each change leave the people seeded
        // here in place: Ana owns "Compra" and only reads "Compartida".
        compra = QUuid::createUuid().toString(QUuid::WithoutBraces);
        server.injectChange(server.anaId(), "list", compra, "upsert",
                            {{"name", "Compra & <b>más</b>"}, {"emoji", "🛒"}, {"kind", "list"}, {"position", "a4"}});
        shared = QUuid::createUuid().toString(QUuid::WithoutBraces);
        server.injectChange(server.anaId(), "list", shared, "upsert",
                            {{"name", "Compartida"}, {"kind", "list"}, {"position", "a5"}});
        // Turns Ana into a mere reader of this list, so that the page offers her leaving and not
        // deleting.
        server.injectChange(server.anaId(), "membership", shared, "upsert", {{"role", "viewer"}});
        signIn();
        // EXPECT and not ASSERT, because a fatal assertion returns from its function and can't be
        // used in a constructor.
        EXPECT_TRUE(waitUntil([&] { return controller->listById(compra) && controller->listById(shared); }));
        seedUser("bruno", "Bruno");
        seedUser("cora", "Cora");
        seedMember(compra, "bruno", "editor");
        seedMember(compra, "cora", "viewer");
        // A pull brings the users the test server knows (Ana alone) in place of the stored ones: the
        // people seeded here come back after each, as a real server would list them.
        QObject::connect(controller.get(), &AppController::changed, controller.get(), [this] {
            // Each key is already in `people`, so the insert inside seedUser only overwrites and
            // the map does not grow while it is walked.
            for (auto it = people.cbegin(); it != people.cend(); ++it) seedUser(it.key(), it.value().first, it.value().second);
        });
        openWindow(QSize(1000, 800));
    }
    // Slots are shared by the whole process, so they are emptied here for the next test.
    // closeWindow() comes last because it also signs off.
    ~ListSettingsTest() override {
        server.dropRoutes();
        dismissMenus();
        homeSlots() = {};
        inviteSlots() = {};
        closeWindow();
    }

    void seedUser(const QString& id, const QString& name, const QString& kind = QStringLiteral("human")) {
        // Remembered so that the handler on `changed` can write the person again after a pull has
        // replaced the stored users.
        people.insert(id, {name, kind});
        // REPLACE lets the same person be written any number of times. The three-argument arg()
        // fills all places in one pass, so a percent sign in a name is not taken for a place.
        store->database().exec(QStringLiteral("INSERT OR REPLACE INTO users (id, display_name, kind) VALUES ('%1', '%2', '%3')")
                                   .arg(id, name, kind)
                                   .toUtf8());
    }
    // Unlike people, memberships are not remembered or written again after a pull.
    void seedMember(const QString& list, const QString& user, const QString& role) {
        store->database().exec(QStringLiteral("INSERT OR REPLACE INTO members (list_id, user_id, role) VALUES ('%1', '%2', '%3')")
                                   .arg(list, user, role)
                                   .toUtf8());
    }
    // The page of `id`, opened like the home screen opens it.
    ListSettingsPage* open(const QString& id) {
        // Fills the slot that is called two lines below, so it has to come first.
        fillSpaceSlots();
        QWidget* page = nullptr;
        // The page is caught inside the builder, since the builder is what creates it.
        openPage(root, [&](QWidget* context) { return page = homeSlots().listSettingsPage(id, context); });
        flushEvents();
        // Null when the builder has not run or made another kind of widget.
        return qobject_cast<ListSettingsPage*>(page);
    }
    OverlayHost* overlays() { return OverlayHost::of(window.get()); }
    // The page itself opens as an overlay in this window, so with no menu or question open this is
    // the page's dialog. Null means no overlay at all.
    QWidget* top() { return overlays()->top() ? overlays()->top()->content() : nullptr; }
    // Looks only in the topmost overlay, so a widget with the same key in the page beneath is not
    // clicked by mistake.
    void choose(const QString& key) {
        QWidget* w = top() ? findByKey(top(), key) : nullptr;
        // Leaves only this helper on failure. The calling test is marked as failed but goes on.
        ASSERT_TRUE(w) << key.toStdString();
        click(w);
        flushEvents();
    }
    // The buttons of a question have no key here and are found by their text. Null when the top
    // overlay has none with that text.
    QAbstractButton* buttonTexted(const QString& text) {
        if (!top()) return nullptr;
        for (auto* b : top()->findChildren<QAbstractButton*>())
            if (b->text() == text) return b;
        return nullptr;
    }
    QList<ServerRequest> membersRequests(const QString& list) {
        QList<ServerRequest> out;
        // Matches any method and also paths that go on to a user id, so PATCH, DELETE and POST are
        // counted together in the order they came.
        for (const ServerRequest& r : server.requests())
            if (r.path.contains("/lists/" + list + "/members")) out << r;
        return out;
    }
    void routeInvitation(const QString& list, const QString& url, const QString& expires) {
        // The texts are captured by value because the handler runs later, when the caller's
        // strings may be gone.
        server.route("POST", "/lists/" + list + "/invitations", [url, expires](const ServerRequest&, const QString&) {
            return ServerResponse::json(200, QJsonObject{{"url", url}, {"expires_at", expires}});
        });
    }

    QString compra, shared;
    // Name and kind by user id.
    QMap<QString, std::pair<QString, QString>> people;
};

}  // namespace

TEST_F(ListSettingsTest, AMissingSpaceShowsOnlyTheEmptyState) {
    ListSettingsPage* page = open(QStringLiteral("no-existe"));
    ASSERT_TRUE(page);
    EXPECT_TRUE(page->model().missing);
    EXPECT_TRUE(findByKey(page, keys::emptyStateTile()));
    EXPECT_FALSE(findByKey(page, keys::listSettingsHeader()));
    // An app bar may exist but must not show. isVisibleTo(page) asks this without depending on
    // whether the page itself is on screen.
    for (auto* bar : page->findChildren<KitAppBar*>()) EXPECT_FALSE(bar->isVisibleTo(page));
}

TEST_F(ListSettingsTest, MemberMenusChangeRolesAndRemoveAfterTheQuestion) {
    // Both routes are set before the page opens, so the answers are ready whichever row is clicked
    // first.
    server.route("PATCH", "/lists/" + compra + "/members/cora",
                 [](const ServerRequest&, const QString&) { return ServerResponse::json(200, QJsonObject{}); });
    server.route("DELETE", "/lists/" + compra + "/members/bruno",
                 [](const ServerRequest&, const QString&) { return ServerResponse::json(200, QJsonObject{}); });
    ListSettingsPage* page = open(compra);
    ASSERT_TRUE(page);
    // Ana herself is not managed here.
    click(findByKey(page, keys::listSettingsMember(ana)));
    flushEvents();
    // A menu would have made the depth 2.
    EXPECT_EQ(overlays()->depth(), 1);  // the page's own dialog only

    // A viewer's menu offers editing and removal; an editor's read-only and removal.
    click(findByKey(page, keys::listSettingsMember(u"cora")));
    flushEvents();
    ASSERT_TRUE(top());
    EXPECT_TRUE(findByKey(top(), keys::memberChoice(u"editor")));
    // The role Cora already has is not offered.
    EXPECT_FALSE(findByKey(top(), keys::memberChoice(u"viewer")));
    EXPECT_TRUE(findByKey(top(), keys::memberChoice(u"remove")));
    choose(keys::memberChoice(u"editor"));
    // The request travels on its own time, so the count below means something only once the page
    // is idle again.
    ASSERT_TRUE(waitUntil([&] { return !page->isBusy(); }));
    QList<ServerRequest> sent = membersRequests(compra);
    ASSERT_EQ(sent.size(), 1);
    EXPECT_EQ(sent[0].method, "PATCH");
    EXPECT_EQ(sent[0].json().toObject(), (QJsonObject{{"role", "editor"}}));

    click(findByKey(page, keys::listSettingsMember(u"bruno")));
    flushEvents();
    EXPECT_TRUE(findByKey(top(), keys::memberChoice(u"viewer")));
    EXPECT_FALSE(findByKey(top(), keys::memberChoice(u"editor")));
    choose(keys::memberChoice(u"remove"));
    // The question first: cancelled, nothing goes.
    ASSERT_TRUE(buttonTexted("Quitar"));
    click(buttonTexted("Cancelar"));
    flushEvents();
    // The one request is still the role change from before, so cancelling sent nothing.
    EXPECT_EQ(membersRequests(compra).size(), 1);
    click(findByKey(page, keys::listSettingsMember(u"bruno")));
    flushEvents();
    choose(keys::memberChoice(u"remove"));
    click(buttonTexted("Quitar"));
    flushEvents();
    // Waiting for idle alone could end before the request has left, so the count is awaited too.
    ASSERT_TRUE(waitUntil([&] { return membersRequests(compra).size() == 2 && !page->isBusy(); }));
    EXPECT_EQ(membersRequests(compra)[1].method, "DELETE");
}

TEST_F(ListSettingsTest, AFailedRoleChangeSaysWhyAndClearsTheBusyBar) {
    server.route("PATCH", "/lists/" + compra + "/members/cora", [](const ServerRequest&, const QString&) {
        return ServerResponse::error(403, "forbidden", "Solo quien es dueño puede cambiar roles.");
    });
    ServerFault hold;
    // The held PATCH gets no answer until releaseHeld(), which leaves time to look at the busy
    // state.
    hold.kind = ServerFault::Kind::Hold;
    hold.method = "PATCH";
    server.addFault(hold);
    ListSettingsPage* page = open(compra);
    click(findByKey(page, keys::listSettingsMember(u"cora")));
    flushEvents();
    choose(keys::memberChoice(u"editor"));
    // Once the server holds the request, the page has surely sent it and is waiting.
    ASSERT_TRUE(waitUntil([&] { return server.heldRequests() == 1; }));
    EXPECT_TRUE(page->isBusy());
    EXPECT_TRUE(findByKey(page, keys::listSettingsProgress())->isVisibleTo(page));
    EXPECT_FALSE(findByKey(page, keys::listSettingsInvite())->isEnabled());
    // The route's 403 now goes out. The page has to leave its busy state on a failure just as on a
    // success.
    server.releaseHeld();
    ASSERT_TRUE(waitUntil([&] { return !page->isBusy(); }));
    EXPECT_EQ(snackbarText(keys::snackbar()), "Solo quien es dueño puede cambiar roles.");
    EXPECT_FALSE(findByKey(page, keys::listSettingsProgress())->isVisibleTo(page));
    // Inviting was off while the page was busy and must come back, otherwise one failed change
    // would block the page until reopened.
    EXPECT_TRUE(findByKey(page, keys::listSettingsInvite())->isEnabled());
}

TEST_F(ListSettingsTest, AgentsAlreadyMembersGiveTheNoticeOthersAreOffered) {
    seedUser("tordo", "Tordo", "agent");
    seedMember(compra, "tordo", "editor");
    QJsonArray agents{QJsonObject{{"id", "tordo"}, {"display_name", "Tordo"}}};
    // `agents` is captured by reference, so the agent appended further down is served by this same
    // route.
    server.route("GET", "/agents", [&agents](const ServerRequest&, const QString&) {
        return ServerResponse::json(200, agents);
    });
    server.route("POST", "/lists/" + compra + "/members",
                 [](const ServerRequest&, const QString&) { return ServerResponse::json(200, QJsonObject{}); });
    ListSettingsPage* page = open(compra);
    EXPECT_EQ(findByKey<QAbstractButton>(page, keys::listSettingsMember(u"tordo"))->text(), "Tordo");
    click(findByKey(page, keys::listSettingsAddAgent()));
    // The list of agents is fetched first, and only its answer shows that nobody is left to add.
    ASSERT_TRUE(waitUntil([&] { return !page->isBusy(); }));
    EXPECT_EQ(snackbarText(keys::snackbar()), kNoAgents);
    // No chooser was opened for an empty choice.
    EXPECT_EQ(overlays()->depth(), 1);

    // Another agent: the choice is open and the page stays busy until it is made.
    agents.append(QJsonObject{{"id", "mirlo"}, {"display_name", "Mirlo"}});
    click(findByKey(page, keys::listSettingsAddAgent()));
    // The chooser appears only after the agents have been fetched again, so it is waited for and
    // not expected at once.
    ASSERT_TRUE(waitUntil([&] { return top() && findByKey(top(), keys::agentChoice(u"mirlo")); }));
    EXPECT_FALSE(findByKey(top(), keys::agentChoice(u"tordo")));
    EXPECT_TRUE(page->isBusy());
    choose(keys::agentChoice(u"mirlo"));
    ASSERT_TRUE(waitUntil([&] { return !page->isBusy(); }));
    const QList<ServerRequest> sent = membersRequests(compra);
    // The first attempt ended in the notice and sent nothing to the members path, so this is the
    // only request.
    ASSERT_EQ(sent.size(), 1);
    // The agent joins as an editor, with no role asked for in between.
    EXPECT_EQ(sent[0].json().toObject(), (QJsonObject{{"user_id", "mirlo"}, {"role", "editor"}}));
}

TEST_F(ListSettingsTest, AFailedLeaveShowsTheServersMessageAndCloses) {
    // Leaving is the removal of one's own membership, so the path ends with Ana's id.
    server.route("DELETE", "/lists/" + shared + "/members/" + ana, [](const ServerRequest&, const QString&) {
        return ServerResponse::error(409, "last_owner", "No puedes salir: eres quien la sostiene.");
    });
    ListSettingsPage* page = open(shared);
    ASSERT_TRUE(page);
    // Turns null when the page is deleted. After that `page` itself must not be used.
    QPointer<ListSettingsPage> alive(page);
    EXPECT_EQ(page->model().destroyLabel, "Salir");
    // As a reader, Ana has neither the shells switch nor the invitation.
    EXPECT_FALSE(findByKey(page, keys::listSettingsShells()));
    EXPECT_FALSE(findByKey(page, keys::listSettingsInvite()));
    click(findByKey(page, keys::listSettingsDestroy()));
    flushEvents();
    ASSERT_TRUE(buttonTexted("Salir"));
    click(buttonTexted("Salir"));
    // The page goes away even though the server refused. The message is read afterwards, so it
    // can't belong to the page.
    ASSERT_TRUE(waitUntil([&] { return alive.isNull(); }));
    EXPECT_EQ(snackbarText(keys::snackbar()), "No puedes salir: eres quien la sostiene.");
    // The refused request was not sent again.
    EXPECT_EQ(membersRequests(shared).size(), 1);
}

TEST_F(ListSettingsTest, TheShellsSwitchAndTheKindRowWriteAtOnce) {
    ListSettingsPage* page = open(compra);
    auto* sw = findByKey(page, keys::listSettingsShells())->findChild<KitSwitch*>();
    ASSERT_TRUE(sw);
    EXPECT_TRUE(sw->isChecked());
    click(sw);
    flushEvents();
    // Read straight after the click with no wait for the server: the change is in the controller
    // at once.
    EXPECT_TRUE(controller->listById(compra)->noShells);
    EXPECT_FALSE(sw->isChecked());
    EXPECT_EQ(page->model().shellsSubtitle, "Completar sus tareas no da conchas a nadie");

    // Kept to compare after the rebuild. If the header were deleted and made anew, this pointer
    // would be null and the comparison below would fail.
    QPointer<QWidget> header = findByKey(page, keys::listSettingsHeader());
    click(findByKey(page, keys::listSettingsKind()));
    flushEvents();
    // The kind row turns the list into a project without a question first.
    EXPECT_TRUE(controller->listById(compra)->isProject());
    EXPECT_EQ(page->model().title, "Proyecto");
    // A project has no shells switch; the rows that stay kept their widgets.
    EXPECT_FALSE(findByKey(page, keys::listSettingsShells()));
    EXPECT_EQ(findByKey(page, keys::listSettingsHeader()), header.data());
    // The name is shown with its markup as plain characters.
    EXPECT_EQ(findByKey<QAbstractButton>(page, keys::listSettingsHeader())->text(), "Compra & <b>más</b>");
}

TEST_F(ListSettingsTest, AnAreaTakesSpacesInAndOutKeepsItsNotesAndIsDeleted) {
    const QString casa = controller->createArea(QStringLiteral("Casa"), QStringLiteral("🏡"));
    AppController::NewList inCasa;
    // Places the new list in the area from the start.
    inCasa.groupId = casa;
    const QString huerto = controller->createList(QStringLiteral("Huerto"), std::nullopt, inCasa);
    ListSettingsPage* page = open(casa);
    ASSERT_TRUE(page);
    QPointer<ListSettingsPage> alive(page);
    EXPECT_EQ(page->model().title, "Área");
    ASSERT_TRUE(findByKey(page, keys::listSettingsAreaSpace(huerto)));
    EXPECT_FALSE(findByKey(page, keys::listSettingsAreaSpace(compra)));

    // Out of the area, then back in through the chooser, which offers only owned spaces outside it.
    click(findByKey(page, keys::listSettingsAreaRemove(huerto)));
    flushEvents();
    // Leaving the area only clears the group. The list itself remains.
    EXPECT_FALSE(controller->listById(huerto)->groupId);
    EXPECT_FALSE(findByKey(page, keys::listSettingsAreaSpace(huerto)));
    click(findByKey(page, keys::listSettingsAreaAdd()));
    flushEvents();
    ASSERT_TRUE(top());
    // Ana only reads "Compartida", so it can't be moved into an area.
    EXPECT_FALSE(findByKey(top(), keys::listSettingsAreaChoice(shared)));
    EXPECT_FALSE(findByKey(top(), keys::listSettingsAreaChoice(inbox)));
    choose(keys::listSettingsAreaChoice(huerto));
    EXPECT_EQ(controller->listById(huerto)->groupId, casa);

    // The notes save through the controller.
    auto* notes = findByKey<MarkdownNotebook>(page, keys::listSettingsNotes(casa));
    ASSERT_TRUE(notes);
    // The text field is looked up only after editing has begun, and the text is saved when editing
    // is finished.
    notes->startEditing();
    auto* field = notes->findChild<QPlainTextEdit*>();
    ASSERT_TRUE(field);
    field->setPlainText(QStringLiteral("Compra semanal & <b>huerto</b>"));
    notes->finishEditing();
    flushEvents();
    EXPECT_EQ(controller->listById(casa)->notes, "Compra semanal & <b>huerto</b>");

    // Deleting asks first, then the page closes.
    click(findByKey(page, keys::listSettingsDestroy()));
    flushEvents();
    ASSERT_TRUE(buttonTexted("Eliminar"));
    click(buttonTexted("Eliminar"));
    // Deletion closes the page, and the pointer turning null is the sign of it.
    ASSERT_TRUE(waitUntil([&] { return alive.isNull(); }));
    EXPECT_FALSE(controller->listById(casa));
    // The list outlives the area that held it and is left without a group.
    EXPECT_FALSE(controller->listById(huerto)->groupId);
}

TEST_F(ListSettingsTest, ADismissedRoleChoiceSendsNothing) {
    ListSettingsPage* page = open(compra);
    click(findByKey(page, keys::listSettingsInvite()));
    flushEvents();
    ASSERT_TRUE(top() && findByKey(top(), keys::inviteRole(u"viewer")));
    // Closes the role chooser without choosing, as a press outside it would.
    overlays()->top()->close();
    flushEvents();
    // An absence can't be waited for, so an unwanted request gets 50 ms to arrive before the list
    // is checked.
    QTest::qWait(50);
    EXPECT_TRUE(server.requests("/lists/" + compra + "/invitations").isEmpty());
}

TEST_F(ListSettingsTest, TheInvitationWarnsOnlyForPlainHttpAndCopiesWithoutClosing) {
    struct Case {
        QString url;
        bool warns;
    } cases[] = {{"http://192.168.1.4:8080/join/abc", true}, {"https://v.example/join/abc", false}};
    // The page is opened once and serves both rounds, which also shows that a second invitation
    // can follow the first.
    ListSettingsPage* page = open(compra);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.url.toStdString());
        // 30 hours hold one whole day, which reads as 2 days. The distance to 24 and to 48 hours
        // leaves room for the time the test itself takes.
        routeInvitation(compra, c.url, isoUtc(QDateTime::currentDateTimeUtc().addSecs(30 * 3600)));
        click(findByKey(page, keys::listSettingsInvite()));
        flushEvents();
        choose(keys::inviteRole(u"viewer"));
        // The role chooser was on top until now, so the wait is for the invitation dialog by name
        // and not just for any overlay.
        ASSERT_TRUE(waitUntil([&] { return top() && top()->objectName() == keys::inviteDialog(); }));
        EXPECT_EQ(server.requests("/lists/" + compra + "/invitations").last().json().toObject(),
                  (QJsonObject{{"role", "viewer"}}));
        EXPECT_EQ(findByKey<QLabel>(top(), keys::inviteLink())->text(), c.url);
        EXPECT_EQ(findByKey<QLabel>(top(), keys::inviteExpiry())->text(), "Caduca en 2 días.");
        // The warning widget must be absent for https, not merely hidden.
        EXPECT_EQ(findByKey(top(), keys::inviteWarning()) != nullptr, c.warns);
        EXPECT_TRUE(findByKey<QrCodeView>(top(), keys::inviteQr()));
        click(findByKey(top(), keys::inviteCopy()));
        flushEvents();
        EXPECT_EQ(QGuiApplication::clipboard()->text(), c.url);
        EXPECT_EQ(snackbarText(keys::snackbar()), "Enlace copiado");
        // Copying leaves the dialog open, so sharing can be tried from the same one.
        ASSERT_TRUE(top() && top()->objectName() == keys::inviteDialog());
        // Without a share sheet the whole invitation goes to the clipboard.
        click(findByKey(top(), keys::inviteShare()));
        flushEvents();
        EXPECT_EQ(QGuiApplication::clipboard()->text(),
                  "Te invito a mi lista «Compra & <b>más</b>» en Verdanel: " + c.url);
        EXPECT_EQ(snackbarText(keys::snackbar()), "Invitación copiada");
        overlays()->top()->close();
        flushEvents();
        // Clears this round's route before the next round sets its own for the same path.
        server.dropRoutes();
    }
}

TEST_F(ListSettingsTest, AFailedOrTooLongInvitation) {
    server.route("POST", "/lists/" + compra + "/invitations", [](const ServerRequest&, const QString&) {
        return ServerResponse::error(403, "forbidden", "No puedes invitar a esta lista.");
    });
    ListSettingsPage* page = open(compra);
    click(findByKey(page, keys::listSettingsInvite()));
    flushEvents();
    choose(keys::inviteRole(u"editor"));
    // No dialog follows a refusal, so the message is what tells that the answer has arrived.
    ASSERT_TRUE(waitUntil([&] { return snackbarText(keys::snackbar()) == "No puedes invitar a esta lista."; }));
    EXPECT_EQ(overlays()->depth(), 1);  // the page's own dialog only

    // A link too long for a QR code shows alone.
    server.dropRoutes();
    // At the lowest correction level a QR code holds at most 2953 bytes, far fewer than the 8000
    // added here.
    const QString url = "https://v.example/join/" + QString(8000, u'x');
    // "nunca" is no date, so the expiry falls back to 7 days.
    routeInvitation(compra, url, QStringLiteral("nunca"));
    click(findByKey(page, keys::listSettingsInvite()));
    flushEvents();
    choose(keys::inviteRole(u"editor"));
    ASSERT_TRUE(waitUntil([&] { return top() && top()->objectName() == keys::inviteDialog(); }));
    // The dialog still opens and gives the link in full, only without the picture.
    EXPECT_FALSE(findByKey(top(), keys::inviteQr()));
    EXPECT_EQ(findByKey<QLabel>(top(), keys::inviteLink())->text(), url);
    EXPECT_EQ(findByKey<QLabel>(top(), keys::inviteExpiry())->text(), "Caduca en 7 días.");
}

namespace {

// Whether the module under each module's centre is painted black, for every module.
void expectModules(const QImage& image, const QrMatrix& m, qreal dpr, const QString& what) {
    // The side of one module in logical pixels: the picture's side less both margins, shared among
    // the modules. It need not be a whole number.
    const double module = (QrCodeView::kSide - 2.0 * QrCodeView::kMargin) / m.width;
    int wrong = 0;
    for (int y = 0; y < m.width; ++y)
        for (int x = 0; x < m.width; ++x) {
            // Half a module is added to hit the centre, away from edges that rounding may shift.
            // The ratio then turns logical pixels into those of the image.
            const QPoint at(int((QrCodeView::kMargin + (x + 0.5) * module) * dpr),
                            int((QrCodeView::kMargin + (y + 0.5) * module) * dpr));
            const QColor c = image.pixelColor(at);
            // Only opaque pure black counts as dark, so a grey or half-transparent pixel in a dark
            // module is a mismatch.
            const bool black = c.alpha() == 255 && c.red() == 0 && c.green() == 0 && c.blue() == 0;
            // Mismatches are counted and reported once for each picture, since a shifted code
            // would otherwise fail at hundreds of modules.
            if (black != m.at(x, y)) ++wrong;
        }
    EXPECT_EQ(wrong, 0) << what.toStdString();
}

}  // namespace

TEST(QrCode, TheRenderedModulesAreQrencodesMatrix) {
    // A short and a long address, so that matrices of different sizes are tried.
    const QStringList urls{"https://v.example/join/abc", "http://192.168.1.4:8080/invitations/" + QString(120, u'k')};
    for (const QString& url : urls) {
        const QByteArray bytes = url.toUtf8();
        // The library is called directly as the reference. Version 0 lets it pick the smallest
        // size that fits.
        QRcode* code = QRcode_encodeData(int(bytes.size()), reinterpret_cast<const unsigned char*>(bytes.constData()), 0,
                                         QR_ECLEVEL_L);
        ASSERT_TRUE(code);
        const std::optional<QrMatrix> m = qrMatrix(bytes);
        ASSERT_TRUE(m);
        // Has to hold before the loop, which uses the library's width to index both arrays.
        ASSERT_EQ(m->width, code->width);
        // In the library's bytes the lowest bit means dark. The higher bits describe the module's
        // role and are masked off.
        for (int i = 0; i < code->width * code->width; ++i) ASSERT_EQ(m->dark[i], bool(code->data[i] & 1)) << i;
        QRcode_free(code);
        // 1.25 is the hard case, since modules then rarely fall on whole pixels. 200 * 1.25 gives
        // an image of 250.
        for (const qreal dpr : {1.0, 1.25, 2.0}) {
            const QImage image = renderQr(*m, QrCodeView::kSide, QrCodeView::kMargin, dpr);
            EXPECT_EQ(image.size(), QSize(int(std::lround(200 * dpr)), int(std::lround(200 * dpr))));
            expectModules(image, *m, dpr, url + " @" + QString::number(dpr));
            // The margin stays clear and nothing but black or transparent is painted.
            EXPECT_EQ(image.pixelColor(int(5 * dpr), int(5 * dpr)).alpha(), 0);
            // Collecting all pixel values shows up smoothed edges: any grey between black and
            // transparent would be a third colour.
            QSet<QRgb> colours;
            for (int y = 0; y < image.height(); ++y)
                for (int x = 0; x < image.width(); ++x) colours.insert(image.pixel(x, y));
            EXPECT_LE(colours.size(), 2);
        }
    }
    // Too much data gives no matrix at all, which is how the dialog can know to leave the picture
    // out.
    EXPECT_FALSE(qrMatrix(QByteArray(8000, 'x')).has_value());
}

TEST_F(ListSettingsTest, ZbarReadsTheInvitationBackFromThePicture) {
    const QString zbar = QStandardPaths::findExecutable(QStringLiteral("zbarimg"));
    // The reader is an outside program, so without it the test is skipped and not failed.
    if (zbar.isEmpty()) GTEST_SKIP() << "zbarimg (zbar-tools) is not installed";
    // Holds percent escapes, an ampersand and mixed case, all of which must survive the way
    // through the picture.
    const QString url = QStringLiteral("https://verdanel.example/join?server=https%3A%2F%2Fv.example&token=Zq3-_9xY");
    // Opened directly with a ready link, so no role choice or server answer is involved.
    showInvitationDialog(root, *controller->listById(compra), url, 7);
    flushEvents();
    auto* code = findByKey<QrCodeView>(top(), keys::inviteQr());
    ASSERT_TRUE(code);
    EXPECT_EQ(code->size(), QSize(200, 200));
    // The matrix drawn is checked first, so a failure of the reader further down can be told apart
    // from a wrong drawing. The ratio of 1 assumes an unscaled screen.
    expectModules(code->grab().toImage(), code->matrix(), 1, url);
    const QString png = dir.path(QStringLiteral("invitacion.png"));
    // The code is painted in black on transparent, so the parent is grabbed to get the background
    // that the reader needs for contrast.
    ASSERT_TRUE(code->parentWidget()->grab().save(png));
    QProcess run;
    // With --raw the program prints only the data, without the type of code in front.
    run.start(zbar, {QStringLiteral("--raw"), QStringLiteral("-q"), png});
    ASSERT_TRUE(run.waitForFinished(20000));
    // The printed text ends with a line break, which trimmed() removes.
    EXPECT_EQ(QString::fromUtf8(run.readAllStandardOutput()).trimmed(), url);
}
