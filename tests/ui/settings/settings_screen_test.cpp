// The settings page against the test server: renaming, the password, the reminder and activity
// choices, the visible views, the autostart switch and signing out from inside nested dialogs.
#include "ui/signed_in_page_test.h"

#include "data/local_store.h"
#include "ui/harness.h"
#include "ui/kit/controls.h"
#include "ui/kit/dialogs.h"
#include "ui/kit/keys.h"
#include "ui/kit/kit_forms.h"
#include "ui/kit/overlay_host.h"
#include "ui/kit/theme.h"
#include "ui/settings/settings_screen.h"
#include "ui/settings/settings_slots.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>

using namespace verdanel;
using namespace verdanel::test;

namespace {

// Drives a real settings page in a test window, signed in against the test server. A test clicks a
// row found by its key, works in the topmost overlay and then compares the requests the server
// received, the values in the local store and what the page shows. Events are flushed after each
// interaction, because dialogs and refreshes may need a turn of the event loop; effects that
// depend on a server reply are awaited with waitUntil. Sign-in and the fake autostart come before
// the window, since the page is built while it opens.
class SettingsScreenTest : public SignedInPageTest {
protected:
    SettingsScreenTest() {
        signIn();
        autostart = std::make_shared<FakeAutostart>();
        // Set before openWindow, whose callback creates the page. The fixture shares the same
        // object, so a test can read its state or make it fail while the page is using it.
        settingsSlots().autostart = autostart;
        openWindow(QSize(700, 900), [this](QVBoxLayout* layout) {
            page = new SettingsScreen(nullptr);
            layout->addWidget(page);
        });
    }
    ~SettingsScreenTest() override {
        // Route handlers may capture locals of the test body by reference, and those are gone by
        // the time this destructor runs. Dropping the routes first keeps a late request from
        // calling such a handler.
        server.dropRoutes();
        // The slots outlive a single test, so they are emptied to keep this fake from reaching the
        // next one.
        settingsSlots() = {};
        closeWindow();
    }

    // Searches the window on each call, so a row that a refresh has replaced is not held on to.
    // The result is null when the page has no such row, as for "agentes" without administrator
    // rights.
    QWidget* row(QStringView name) { return findByKey(window.get(), keys::settingsRow(name)); }
    OverlayHost* overlays() { return OverlayHost::of(window.get()); }
    // Null when no overlay is open; callers that go on to use it need one on top.
    QWidget* topEntry() { return overlays()->top() ? overlays()->top()->content() : nullptr; }
    // Returns the requests received so far, so the expected counts grow through a test: the second
    // password request makes the size 2.
    QList<ServerRequest> sent(const QString& path) { return server.requests(path); }
    // Fills the first line edit it finds, so it suits dialogs with a single field; the password
    // dialog looks its fields up by key instead. A failed ASSERT here leaves this helper and not
    // the calling test.
    void typeInTop(const QString& text) {
        QWidget* top = topEntry();
        ASSERT_TRUE(top);
        auto* edit = top->findChild<QLineEdit*>();
        ASSERT_TRUE(edit);
        edit->setText(text);
        QTest::keyClick(edit, Qt::Key_Return);
        flushEvents();
    }

    std::shared_ptr<FakeAutostart> autostart;
    // Not owned by the fixture: adding it to the layout hands it to the window as a child widget.
    SettingsScreen* page = nullptr;
};

}  // namespace

TEST_F(SettingsScreenTest, ShowsTheRowsOfAUserWhoIsNotAnAdministrator) {
    for (const char16_t* name : {u"cuenta", u"contrasena", u"vistas", u"conchas", u"dia-noche", u"isla-movimiento",
                                 u"momentos", u"recordatorio", u"actividad", u"tokens", u"webhooks", u"servidor",
                                 u"inicio", u"cerrar-sesion"})
        EXPECT_TRUE(row(name)) << QString::fromUtf16(name).toStdString();
    // Compared with the user's own flag instead of a fixed false, so the check follows the role
    // the test server gives this user.
    EXPECT_EQ(row(u"agentes") != nullptr, controller->user()->isAdmin);
    EXPECT_EQ(static_cast<KitListTile*>(row(u"recordatorio"))->subtitle(), QStringLiteral("Ninguno"));
}

TEST_F(SettingsScreenTest, RenameSendsTheTrimmedNameAndNothingForBlanks) {
    server.route("PATCH", "/me", [&](const ServerRequest& r, const QString&) {
        // Echoes the name it was sent, so the name the page shows at the end has made the whole
        // trip through the request and the reply.
        return ServerResponse::json(200, QJsonObject{{"id", ana}, {"display_name", r.json()["display_name"]}});
    });
    click(row(u"cuenta"));
    flushEvents();
    typeInTop(QStringLiteral("   "));
    // A name of blanks closes the dialog like a cancel, without an error and without a request.
    EXPECT_EQ(overlays()->depth(), 0);
    EXPECT_TRUE(sent(QStringLiteral("/me")).isEmpty());

    click(row(u"cuenta"));
    flushEvents();
    typeInTop(QStringLiteral("  Ana  "));
    // Exactly one request also confirms that the blank attempt sent nothing in the meantime.
    ASSERT_TRUE(waitUntil([&] { return sent(QStringLiteral("/me")).size() == 1; }));
    EXPECT_EQ(sent(QStringLiteral("/me")).first().json().toObject(), (QJsonObject{{"display_name", "Ana"}}));
    EXPECT_TRUE(waitUntil([&] { return page->model().name == QStringLiteral("Ana"); }));
}

TEST_F(SettingsScreenTest, PasswordWithoutTheCurrentOneAndARefusal) {
    int calls = 0;
    server.route("POST", "/me/password", [&](const ServerRequest&, const QString&) {
        // The first call succeeds and later ones are refused, so a single route serves both halves
        // of the test.
        return ++calls == 1 ? ServerResponse::json(200, QJsonObject{})
                            : ServerResponse::error(422, "weak_password", "La contraseña es demasiado corta.");
    });
    // Opens the dialog, fills both fields, checks that Enter leaves it open and then saves with
    // the button. The dialog is opened anew for each use.
    auto fill = [&](const QString& current, const QString& fresh) {
        click(row(u"contrasena"));
        flushEvents();
        findByKey<PasswordField>(topEntry(), keys::passwordCurrent())->lineEdit()->setText(current);
        auto* freshEdit = findByKey<PasswordField>(topEntry(), keys::passwordNew())->lineEdit();
        freshEdit->setText(fresh);
        // Enter does not close the dialog.
        QTest::keyClick(freshEdit, Qt::Key_Return);
        flushEvents();
        ASSERT_EQ(overlays()->depth(), 1);
        click(findByKey(topEntry(), keys::passwordSave()));
        flushEvents();
    };
    // An empty current password is left out of the request instead of being sent as an empty text.
    // The spaces around the new one are kept, unlike those of a name, since they are part of the
    // password.
    fill({}, QStringLiteral(" nueva-clave "));
    ASSERT_TRUE(waitUntil([&] { return sent(QStringLiteral("/me/password")).size() == 1; }));
    EXPECT_EQ(sent(QStringLiteral("/me/password")).first().json().toObject(),
              (QJsonObject{{"new_password", " nueva-clave "}}));
    EXPECT_TRUE(waitUntil([&] {
        return snackbarText(QStringLiteral("snackbar")) == QStringLiteral("Contraseña guardada. Se han cerrado las demás sesiones.");
    }));

    fill(QStringLiteral("vieja"), QStringLiteral("1234567"));
    ASSERT_TRUE(waitUntil([&] { return sent(QStringLiteral("/me/password")).size() == 2; }));
    EXPECT_EQ(sent(QStringLiteral("/me/password")).last().json().toObject(),
              (QJsonObject{{"current_password", "vieja"}, {"new_password", "1234567"}}));
    // On a refusal the snackbar shows the server's own message word for word.
    EXPECT_TRUE(waitUntil([&] { return snackbarText(QStringLiteral("snackbar")) == QStringLiteral("La contraseña es demasiado corta."); }));
}

TEST_F(SettingsScreenTest, ReminderAndActivityChoices) {
    auto choose = [&](QStringView rowName, const QString& key) {
        click(row(rowName));
        flushEvents();
        QWidget* choice = findByKey(topEntry(), key);
        ASSERT_TRUE(choice);
        click(choice);
        flushEvents();
    };
    choose(u"recordatorio", keys::reminderOffsetChoice(0));
    EXPECT_EQ(store->meta(QStringLiteral("auto_reminder")), QStringLiteral("0"));
    EXPECT_EQ(static_cast<KitListTile*>(row(u"recordatorio"))->subtitle(), QStringLiteral("Al vencer"));
    // -1 stands for no reminder: choosing it removes the stored entry, whereas 0 is stored as "0",
    // at the due time.
    choose(u"recordatorio", keys::reminderOffsetChoice(-1));
    EXPECT_FALSE(store->meta(QStringLiteral("auto_reminder")));

    // A stored 30 matches no choice: nothing carries the check.
    controller->setAutoReminderOffset(30);
    click(row(u"recordatorio"));
    flushEvents();
    // The check mark is a child widget of its tile, so a tile without any child widget is an
    // unchecked one.
    for (const ReminderOffsetChoice& c : reminderOffsetChoices())
        EXPECT_FALSE(findByKey<KitListTile>(topEntry(), keys::reminderOffsetChoice(c.minutes))->findChild<QWidget*>())
            << c.minutes;
    // Leaving with Escape must not write a choice, so the unusual 30 survives.
    QTest::keyClick(topEntry(), Qt::Key_Escape);
    flushEvents();
    EXPECT_EQ(store->meta(QStringLiteral("auto_reminder")), QStringLiteral("30"));

    EXPECT_FALSE(store->meta(QStringLiteral("activity_notify")));
    // "mine" has the same effect as nothing stored, yet choosing it writes the value explicitly.
    choose(u"actividad", keys::activityChoice(u"mine"));
    EXPECT_EQ(store->meta(QStringLiteral("activity_notify")), QStringLiteral("mine"));
    choose(u"actividad", keys::activityChoice(u"off"));
    EXPECT_EQ(static_cast<KitListTile*>(row(u"actividad"))->subtitle(), QStringLiteral("Nada"));
}

TEST_F(SettingsScreenTest, HidingEveryViewReadsNinguna) {
    click(row(u"vistas"));
    flushEvents();
    // The switches start on because nothing is hidden yet, so one click on each hides all five.
    // The dialog stays open between the clicks.
    for (const SmartViewLabel& v : settingsSmartViews()) click(findByKey(topEntry(), keys::visibleViewSwitch(v.key)));
    flushEvents();
    EXPECT_EQ(controller->hiddenViews().size(), 5);
    for (const SmartViewLabel& v : settingsSmartViews())
        EXPECT_FALSE(findByKey(topEntry(), keys::visibleViewSwitch(v.key))->findChild<KitSwitch*>()->isChecked());
    click(findByKey(topEntry(), keys::visibleViewsDone()));
    flushEvents();
    EXPECT_EQ(overlays()->depth(), 0);
    EXPECT_EQ(static_cast<KitListTile*>(row(u"vistas"))->subtitle(), QStringLiteral("Ninguna"));
}

TEST_F(SettingsScreenTest, SwitchesFollowWhatIsStoredAndAFailingAutostartStaysPut) {
    auto* shells = row(u"conchas")->findChild<KitSwitch*>();
    ASSERT_TRUE(shells->isChecked());
    click(shells);
    flushEvents();
    // The stored key is the negative of the switch: turning the shells off writes "1", and no
    // entry means on.
    EXPECT_EQ(store->meta(QStringLiteral("shells_off")), QStringLiteral("1"));
    EXPECT_FALSE(row(u"conchas")->findChild<KitSwitch*>()->isChecked());

    auto* start = row(u"inicio")->findChild<KitSwitch*>();
    click(start);
    flushEvents();
    EXPECT_TRUE(autostart->enabled);
    EXPECT_TRUE(row(u"inicio")->findChild<KitSwitch*>()->isChecked());
    // From here the fake refuses changes. The click on the row asks to turn autostart off, and
    // both the fake and the switch must stay on, so the page shows the real state and not the
    // attempted one.
    autostart->failing = true;
    click(row(u"inicio"));
    flushEvents();
    EXPECT_TRUE(autostart->enabled);
    EXPECT_TRUE(row(u"inicio")->findChild<KitSwitch*>()->isChecked());
}

TEST_F(SettingsScreenTest, SignOutFromANestedDialogClosesEverythingAndSignsOut) {
    // The page again as a dialog of a wide window, with a page pushed under it.
    window->resize(1000, 800);
    // Gives the navigator a page of its own to close, so the later depth of 0 shows that sign-out
    // clears pushed pages as well as dialogs.
    nav->push(new QWidget);
    openPage(root, [](QWidget* context) { return new SettingsScreen(context); });
    flushEvents();
    ASSERT_EQ(overlays()->depth(), 1);
    QWidget* dialogPage = topEntry();
    click(findByKey(dialogPage, keys::settingsRow(u"vistas")));
    flushEvents();
    ASSERT_EQ(overlays()->depth(), 2);
    // Signing out from the page under the open dialog.
    signOutFrom(findByKey(dialogPage, keys::settingsRow(u"cerrar-sesion")), controller.get());
    flushEvents();
    EXPECT_EQ(overlays()->depth(), 0);
    EXPECT_EQ(nav->depth(), 0);
    // The overlays and pages are gone after one flush, but the phase changes later and has to be
    // awaited.
    EXPECT_TRUE(waitUntil([&] { return controller->phase() == AppPhase::signedOut; }));
    // The page empties on its next refresh, a turn after the sign-out.
    EXPECT_TRUE(waitUntil([&] { return !(page->findChild<KitListTile*>() && page->findChild<KitListTile*>()->isVisible()); }));
}

TEST_F(SettingsScreenTest, SignOutAsksFirstAndCancellingChangesNothing) {
    click(row(u"cerrar-sesion"));
    flushEvents();
    ASSERT_EQ(overlays()->depth(), 1);
    // Escape answers the question with no, so the session must remain as it was.
    QTest::keyClick(topEntry(), Qt::Key_Escape);
    flushEvents();
    EXPECT_EQ(controller->phase(), AppPhase::signedIn);
}

TEST_F(SettingsScreenTest, DaylightDialogOpensOnTheStoredHoursAndSavesAPlace) {
    controller->setDaylight(DaylightSetting::decode(QStringLiteral("hours:07:30-21:15"), {}));
    flushEvents();
    click(row(u"dia-noche"));
    flushEvents();
    QWidget* dialog = topEntry();
    ASSERT_TRUE(dialog);
    EXPECT_EQ(findByKey<QAbstractButton>(dialog, keys::daylightSunrise())->text(), QStringLiteral("Amanece · 07:30"));
    EXPECT_EQ(findByKey<QAbstractButton>(dialog, keys::daylightSunset())->text(), QStringLiteral("Anochece · 21:15"));
    EXPECT_TRUE(findByKey<QAbstractButton>(dialog, keys::daylightSave())->isEnabled());
    click(findByKey(dialog, keys::daylightModePlace()));
    flushEvents();
    auto* place = findByKey<QComboBox>(dialog, keys::daylightPlace());
    ASSERT_TRUE(place && place->isVisible());
    // With hours stored there is no stored place to show, so place mode starts from the place of
    // the user's time zone.
    EXPECT_EQ(place->currentText(), placeForTimezone(controller->user()->timezone).name);
    // Picking another place first makes the next line a real change even if Madrid was already
    // selected; a combo box does not report a change to the value it already has.
    place->setCurrentText(QStringLiteral("Sídney"));
    place->setCurrentText(QStringLiteral("Madrid"));
    EXPECT_TRUE(findByKey<QLabel>(dialog, keys::daylightToday())->text().startsWith(QStringLiteral("Hoy amanece a las ")));
    // Edits live in the dialog until it is saved: the store still holds the hours at this point.
    EXPECT_EQ(store->meta(QStringLiteral("daylight")), QStringLiteral("hours:07:30-21:15"));
    click(findByKey(dialog, keys::daylightSave()));
    flushEvents();
    EXPECT_EQ(store->meta(QStringLiteral("daylight")), QStringLiteral("place:Madrid|40.42|-3.7"));
    EXPECT_EQ(overlays()->depth(), 0);
    EXPECT_EQ(static_cast<KitListTile*>(row(u"dia-noche"))->subtitle(), QStringLiteral("Con el sol de Madrid"));
}

// The theme switched while the page is scrolled to its end: the lines between the rows are made
// again in the new theme, and the page keeps its length and its place instead of squeezing the
// rows of its sections and scrolling up by what it lost.
TEST_F(SettingsScreenTest, ScrolledToTheEndStaysThereWhenTheThemeChanges) {
    // Restores the light theme from a destructor, so it also happens when an ASSERT leaves the
    // test early. The theme is shared, and a dark one would carry over into later tests.
    struct Light {
        ~Light() { testTheme().setBrightness(Brightness::light); }
    } restore;
    window->resize(700, 500);
    flushEvents();
    auto* scroll = page->findChild<QScrollArea*>();
    ASSERT_TRUE(scroll);
    QScrollBar* bar = scroll->verticalScrollBar();
    // Without something to scroll, the position and the maximum would both be 0 and the
    // comparisons below would prove nothing.
    ASSERT_GT(bar->maximum(), 0);
    bar->setValue(bar->maximum());
    const int end = bar->value();
    // Dark and then light again, so the lines are rebuilt in both directions and a loss in either
    // one would show as a shorter range.
    for (Brightness b : {Brightness::dark, Brightness::light}) {
        testTheme().setBrightness(b);
        flushEvents();
        EXPECT_EQ(bar->maximum(), end);
        EXPECT_EQ(bar->value(), end);
    }
}
