// The profile picture: the editable avatar of the sidebar and the settings page, and the dialog
// "Foto de perfil" against the test server (upload of the cropped picture, removal, refusals,
// files that are no image, a dialog closed while the upload runs).
#include "ui/signed_in_page_test.h"

#include "platform/file_dialogs.h"
#include "services/files.h"
#include "ui/kit/dialogs.h"
#include "ui/kit/keys.h"
#include "ui/kit/kit_button.h"
#include "ui/kit/overlay_host.h"
#include "ui/settings/avatar_editor.h"
#include "ui/settings/settings_screen.h"
#include "ui/shell/editable_avatar.h"
#include "ui/shell/home_slots.h"
#include "ui/shell/nav_panel.h"

#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QPainter>

using namespace verdanel;
using namespace verdanel::test;

namespace {

// The editor's own sentence for a picture it cannot use. A refusal by the server is shown in the
// server's words instead, which is how the tests tell the two apart.
const QString kFailed = QStringLiteral("No se pudo cambiar la foto. Inténtalo de nuevo.");

// A 1000 x 3000 portrait, blue in its centre square and red above and below it.
QByteArray portrait() {
    // The blue square covers rows 1000 to 1999, the middle third, so a correct crop contains no
    // red at all.
    QImage image(1000, 3000, QImage::Format_RGB32);
    image.fill(Qt::red);
    QPainter(&image).fillRect(QRect(0, 1000, 1000, 1000), Qt::blue);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// The user object both avatar routes answer with. `avatar` is a JSON value rather than a string so
// that the removal can send null.
QJsonObject userJson(const QString& id, const QJsonValue& avatar) {
    return {{"id", id}, {"display_name", "Ana"}, {"email", "ana@verdanel.test"}, {"avatar_url", avatar}};
}

// Signs in against the test server and hands the editor a file service built on fake dialogs. That
// service is reached through a global, so the fixture sets it before a test body runs and empties
// it afterwards.
class AvatarEditorTest : public SignedInPageTest {
protected:
    AvatarEditorTest() {
        signIn();
        files = std::make_unique<Files>(dialogs, launcher, dir.path(QStringLiteral("privado")));
        avatarEditorServices().files = files.get();
        openWindow(QSize(700, 800));
    }
    ~AvatarEditorTest() override {
        // Route handlers and slots capture locals of the test body by reference, and those are
        // gone by now. Both are dropped before the window closes, and the global pointer is
        // cleared before `files` itself is destroyed with the members.
        server.dropRoutes();
        avatarEditorServices() = {};
        homeSlots() = {};
        closeWindow();
    }

    // Writes `bytes` as `name` and makes the next file dialog answer with it.
    void willPick(const QString& name, const QByteArray& bytes) {
        // A real file on disk is needed because the flow reads the path the dialog returns. The
        // ASSERT leaves this helper alone, not the calling test, and the dialog's answer then
        // stays as it was.
        const QString path = dir.path(name);
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        f.close();
        dialogs.answer = std::optional<QString>(path);
    }
    // Opens the dialog over the window's root and returns the editor found by its key, or null
    // when none has appeared after the pending events.
    _AvatarEditor* open() {
        showAvatarEditor(root);
        flushEvents();
        return findByKey<_AvatarEditor>(window.get(), keys::avatarEditor());
    }
    KitButton* button(const QString& key) { return findByKey<KitButton>(window.get(), key); }
    int depth() { return OverlayHost::of(window.get())->depth(); }
    // Includes both uploads and removals, as they share one path and differ in the method.
    QList<ServerRequest> sent() { return server.requests(QStringLiteral("/me/avatar")); }

    FakeFileDialogs dialogs;
    FakeFileLauncher launcher;
    std::unique_ptr<Files> files;
};

}  // namespace

TEST(EditableAvatar, BadgeAlwaysOrOnlyWhileHoveredAndATapOpensTheEditor) {
    int opened = 0;
    // The slot stands in for the real dialog, so the test counts the taps without a server or a
    // signed-in user.
    homeSlots().showAvatarEditor = [&](QWidget*) { ++opened; };
    QWidget window;
    auto* settingsRow = new EditableAvatar(21, false, &window);
    auto* sidebar = new EditableAvatar(12, true, &window);
    sidebar->move(0, 60);
    const Profile ana{QStringLiteral("u-ana"), QStringLiteral("Ana Ruiz")};
    settingsRow->setProfile(ana);
    sidebar->setProfile(ana);
    window.resize(200, 200);
    window.show();
    flushEvents();
    // A square of 4 + 2 x radius, one pixel more for the badge that reaches past it.
    EXPECT_EQ(settingsRow->size(), QSize(47, 47));
    EXPECT_EQ(sidebar->size(), QSize(29, 29));
    EXPECT_EQ(sidebar->badgeRect().bottomRight(), QPointF(29, 29));
    EXPECT_EQ(sidebar->toolTip(), plainToolTip(QStringLiteral("Cambiar foto")));

    EXPECT_TRUE(settingsRow->badgeShown());
    EXPECT_FALSE(sidebar->badgeShown());
    // Hovering is simulated by sending the events directly, so the result does not depend on where
    // the real pointer is.
    QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
    QApplication::sendEvent(sidebar, &enter);
    EXPECT_TRUE(sidebar->isHovered());
    EXPECT_TRUE(sidebar->badgeShown());
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(sidebar, &leave);
    EXPECT_FALSE(sidebar->badgeShown());
    EXPECT_TRUE(settingsRow->badgeShown());

    click(sidebar);
    click(settingsRow);
    EXPECT_EQ(opened, 2);
    // The slot holds a reference to `opened`, which ends with this test, while the slots are
    // global and outlive it.
    homeSlots() = {};
}

TEST_F(AvatarEditorTest, TheSidebarAndTheSettingsRowOpenTheEditorNotTheirRow) {
    int editors = 0;
    int settings = 0;
    homeSlots().showAvatarEditor = [&](QWidget*) { ++editors; };
    NavigationPanelArgs args;
    args.onSettings = [&] { ++settings; };
    // Both widgets pass to the root through its layout, so the test does not delete them.
    auto* panel = new NavPanel(args);
    auto* page = new SettingsScreen(nullptr);
    root->layout()->addWidget(panel);
    root->layout()->addWidget(page);
    flushEvents();
    auto* sidebar = findByKey<EditableAvatar>(panel, keys::navProfileAvatar());
    ASSERT_TRUE(sidebar);
    EXPECT_EQ(sidebar->radius(), 12);
    EXPECT_EQ(sidebar->profile().id, ana);
    EXPECT_FALSE(sidebar->badgeShown());
    click(sidebar);
    auto* row = findByKey<EditableAvatar>(page, keys::settingsAvatar());
    ASSERT_TRUE(row);
    EXPECT_EQ(row->radius(), 21);
    EXPECT_TRUE(row->badgeShown());
    click(row);
    flushEvents();
    // Both taps reached the slot while onSettings stayed silent: the avatar keeps the click from
    // the row around it.
    EXPECT_EQ(editors, 2);
    EXPECT_EQ(settings, 0);
    EXPECT_EQ(depth(), 0) << "the rename prompt stays closed";
}

TEST_F(AvatarEditorTest, UploadsTheCroppedPictureAndThenOffersToRemoveIt) {
    QByteArray uploaded;
    server.route("PUT", "/me/avatar", [&](const ServerRequest& r, const QString& user) {
        uploaded = r.body;
        return ServerResponse::json(200, userJson(user, "/avatars/ana.png"));
    });
    server.route("DELETE", "/me/avatar", [&](const ServerRequest&, const QString& user) {
        return ServerResponse::json(200, userJson(user, QJsonValue::Null));
    });
    _AvatarEditor* editor = open();
    ASSERT_TRUE(editor);
    EXPECT_EQ(button(keys::avatarPick())->text(), QStringLiteral("Elegir foto"));
    EXPECT_FALSE(button(keys::avatarRemove())->isVisible());

    willPick(QStringLiteral("retrato.png"), portrait());
    click(button(keys::avatarPick()));
    ASSERT_EQ(dialogs.calls.size(), 1);
    EXPECT_EQ(dialogs.calls[0].label, QStringLiteral("Imágenes"));
    EXPECT_EQ(dialogs.calls[0].extensions, (QStringList{"png", "jpg", "jpeg", "webp"}));
    // The dialog closes itself after a successful upload, so an empty overlay stack means that
    // reading, cropping and sending are over and `uploaded` is filled.
    ASSERT_TRUE(waitUntil([&] { return depth() == 0; }));
    ASSERT_EQ(sent().size(), 1);
    EXPECT_EQ(sent()[0].header("content-type"), "image/png");
    const QImage picture = QImage::fromData(uploaded, "PNG");
    ASSERT_EQ(picture.size(), QSize(320, 320));
    for (const QPoint at : {QPoint(160, 160), QPoint(4, 4), QPoint(315, 315)})
        EXPECT_EQ(picture.pixelColor(at).blue(), 255) << at.x() << "," << at.y();
    // The address comes from the server's answer, not from the picked file: the user in the
    // controller is replaced by what the PUT returned.
    EXPECT_EQ(controller->user()->avatarUrl, QStringLiteral("/avatars/ana.png"));

    // The first dialog is gone, so this is a new editor, built from the user who now has a
    // picture. That changes the label and shows the removal button.
    open();
    EXPECT_EQ(button(keys::avatarPick())->text(), QStringLiteral("Cambiar foto"));
    ASSERT_TRUE(button(keys::avatarRemove())->isVisible());
    click(button(keys::avatarRemove()));
    ASSERT_TRUE(waitUntil([&] { return depth() == 0; }));
    EXPECT_EQ(sent().last().method, "DELETE");
    // Null and an empty string both count as no picture, so the check holds whichever of them the
    // controller stores.
    EXPECT_FALSE(controller->user()->avatarUrl.value_or(QString()).size());
}

TEST_F(AvatarEditorTest, FailuresStayOpenWithTheirMessage) {
    server.route("PUT", "/me/avatar", [&](const ServerRequest&, const QString&) {
        return ServerResponse::error(413, "too_large", "La imagen es demasiado grande.");
    });
    _AvatarEditor* editor = open();
    auto* error = findByKey<QLabel>(editor, keys::avatarError());
    EXPECT_FALSE(error->isVisible());

    // Cancelling the file dialog says nothing.
    dialogs.answer = std::optional<QString>();
    click(button(keys::avatarPick()));
    flushEvents();
    EXPECT_TRUE(editor->error().isEmpty());

    // A text file named like a picture never reaches the server.
    willPick(QStringLiteral("compra.png"), QByteArray("Lista de la compra: tomates & <b>pan</b>\n"));
    click(button(keys::avatarPick()));
    // The refusal arrives later than the click, as the crop runs in a task, so the test waits for
    // the message and then checks that the dialog is usable again.
    ASSERT_TRUE(waitUntil([&] { return !editor->error().isEmpty(); }));
    EXPECT_EQ(editor->error(), kFailed);
    EXPECT_TRUE(error->isVisible());
    EXPECT_EQ(error->text(), kFailed);
    EXPECT_FALSE(editor->isBusy());
    EXPECT_TRUE(sent().isEmpty());
    EXPECT_EQ(depth(), 1);

    // The server's refusal shows its message; the old picture stays.
    willPick(QStringLiteral("retrato.png"), portrait());
    click(button(keys::avatarPick()));
    ASSERT_TRUE(waitUntil([&] { return editor->error() == QStringLiteral("La imagen es demasiado grande."); }));
    // One request in total: the text file before it was refused without sending anything.
    EXPECT_EQ(sent().size(), 1);
    EXPECT_EQ(depth(), 1);
    EXPECT_TRUE(button(keys::avatarPick())->isEnabled());
    EXPECT_FALSE(controller->user()->avatarUrl.value_or(QString()).size());
}

TEST_F(AvatarEditorTest, ClosingWhileUploadingStillUpdatesTheUser) {
    server.route("PUT", "/me/avatar", [&](const ServerRequest&, const QString& user) {
        return ServerResponse::json(200, userJson(user, "/avatars/ana.png"));
    });
    // The fault keeps the answer back until releaseHeld, which gives a stable moment with the
    // upload under way and the dialog still open.
    ServerFault hold;
    hold.kind = ServerFault::Kind::Hold;
    hold.method = "PUT";
    hold.path = QStringLiteral("/me/avatar");
    server.addFault(hold);
    _AvatarEditor* editor = open();
    willPick(QStringLiteral("retrato.png"), portrait());
    click(button(keys::avatarPick()));
    // Waiting for the held request proves that the picture has left the editor. Closing earlier
    // would test a cancelled pick instead of a running upload.
    ASSERT_TRUE(waitUntil([&] { return server.heldRequests() == 1; }));
    EXPECT_TRUE(editor->isBusy());
    EXPECT_FALSE(button(keys::avatarPick())->isEnabled());
    closeRoute(editor);
    flushEvents();
    EXPECT_EQ(depth(), 0);
    server.releaseHeld();
    // The editor no longer exists here, so the new address must reach the controller without it.
    // `editor` must not be used after closeRoute.
    ASSERT_TRUE(waitUntil([&] { return controller->user()->avatarUrl == QStringLiteral("/avatars/ana.png"); }));
    EXPECT_EQ(depth(), 0);
}
