// The menus and pickers of spaces against the test server: each caller opens its menu, the area
// picker moves, creates and writes nothing for the area already set, a rename reaches the server
// once, a merge opens its target, and a refused leave says why.
#include "ui/signed_in_page_test.h"

#include "data/wire/api_exception.h"
#include "ui/kit/keys.h"
#include "ui/kit/overlay_host.h"
#include "ui/kit/snackbar_host.h"
#include "ui/shell/home_slots.h"
#include "ui/shell/lists_hub.h"
#include "ui/shell/nav_panel.h"
#include "ui/shell/nav_widgets.h"
#include "ui/spaces/space_actions.h"
#include "ui/tasks/task_list_page.h"
#include "ui/tasks/task_list_parts.h"

#include <QLineEdit>
#include <QTest>
#include <QUuid>

using namespace verdanel;
using namespace verdanel::test;

namespace {

// Each test starts signed in with four spaces in play: `shared`, which Ana only edits, the area
// `casa`, the list `compra` outside any area, and the project `huerto` inside `casa`. These
// differences in role, kind and area decide what the menus and pickers offer.
class SpaceActionsTest : public SignedInPageTest {
protected:
    // The checks in here are EXPECT, not ASSERT, because a fatal assertion returns from its
    // function and cannot be used in a constructor.
    SpaceActionsTest() {
        // A list of Bruno's that Ana edits.
        shared = QUuid::createUuid().toString(QUuid::WithoutBraces);
        // Injected before signing in, and waited for afterwards, since the list reaches the
        // controller only through the server. The membership row uses the list's own id and
        // carries the role.
        server.injectChange(server.anaId(), "list", shared, "upsert",
                            {{"name", "Compartida"}, {"kind", "list"}, {"position", "a4"}});
        server.injectChange(server.anaId(), "membership", shared, "upsert", {{"role", "editor"}});
        signIn();
        EXPECT_TRUE(waitUntil([&] { return controller->listById(shared).has_value(); }));
        casa = controller->createArea(QStringLiteral("Casa"), QStringLiteral("🏠"));
        compra = controller->createList(QStringLiteral("Compra & <b>más</b>"), QStringLiteral("🛒"));
        // Created as a list inside Casa and turned into a project afterwards, which leaves
        // `huerto` as the one space that already has an area.
        AppController::NewList inCasa;
        inCasa.groupId = casa;
        huerto = controller->createList(QStringLiteral("Huerto"), std::nullopt, inCasa);
        controller->setListKind(huerto, QStringLiteral("project"));
        fillSpaceSlots();
        // Replaces the settings page with a plain label and records which list it was asked for,
        // so a test can check the target without building the real page.
        homeSlots().listSettingsPage = [this](const QString& id, QWidget* parent) -> QWidget* {
            settingsFor << id;
            return new QLabel(id, parent);
        };
        openWindow(QSize(1000, 800));
    }
    // The slots are emptied here because the settings slot holds a lambda that captures this
    // fixture; left in place it would point to a destroyed object.
    ~SpaceActionsTest() override {
        server.dropRoutes();
        dismissMenus();
        homeSlots() = {};
        spaceSlots() = {};
        closeWindow();
    }

    // Dereferences the optional without a check, so the id must belong to an existing list. To
    // show that a list is gone, ask controller->listById instead.
    TaskList list(const QString& id) { return *controller->listById(id); }
    OverlayHost* overlays() { return OverlayHost::of(window.get()); }
    // Content of the topmost overlay, or null when none is open. Lookups through it cannot match a
    // widget in the page behind or in a lower overlay.
    QWidget* top() { return overlays()->top() ? overlays()->top()->content() : nullptr; }
    // The tests compare this number before and after an action, so writes left over from the
    // fixture do not matter.
    int pending() { return store->pendingCount(); }
    // A failed ASSERT leaves only this helper, not the calling test, so the test runs on after a
    // missing choice and later checks may fail as a result.
    void choose(const QString& key) {
        QWidget* w = top() ? findByKey(top(), key) : nullptr;
        ASSERT_TRUE(w) << key.toStdString();
        click(w);
        flushEvents();
    }
    // Finds confirm buttons by their visible text, so a change of wording in a dialog makes this
    // return null.
    QAbstractButton* buttonTexted(const QString& text) {
        if (!top()) return nullptr;
        for (auto* b : top()->findChildren<QAbstractButton*>())
            if (b->text() == text) return b;
        return nullptr;
    }
    // Serves both the new-area flow and the rename flow, which use the same composer keys.
    void nameInComposer(const QString& name) {
        auto* field = findByKey<QLineEdit>(top(), keys::areaComposerName());
        ASSERT_TRUE(field);
        field->setText(name);
        click(findByKey(top(), keys::areaComposerSubmit()));
        flushEvents();
    }

    QString shared, casa, compra, huerto;
    QStringList settingsFor;
};

}  // namespace

TEST_F(SpaceActionsTest, AreaPickerMovesCreatesAndWritesNothingForTheSameArea) {
    // Two spaces in different areas: no check, "Sin área" offered; Casa moves the one outside it.
    pickSpacesArea(root, {list(compra), list(huerto)});
    flushEvents();
    ASSERT_TRUE(findByKey(top(), keys::spaceAreaNone()));
    // The check mark is a TolvaIcon child of the choice, so finding no such child means the row is
    // unchecked.
    EXPECT_EQ(findByKey(top(), keys::spaceAreaChoice(casa))->findChild<TolvaIcon*>(), nullptr);
    const int before = pending();
    choose(keys::spaceAreaChoice(casa));
    EXPECT_EQ(list(compra).groupId, casa);
    // Two spaces were picked but one write is added: `huerto` was already in Casa and only
    // `compra` had to move.
    EXPECT_EQ(pending(), before + 1);

    // The area both already have writes nothing.
    pickSpacesArea(root, {list(compra), list(huerto)});
    flushEvents();
    choose(keys::spaceAreaChoice(casa));
    EXPECT_EQ(pending(), before + 1);

    // A dismissed composer moves nothing.
    controller->setSidebarGroupMode(QStringLiteral("type"));
    pickSpaceArea(root, list(compra));
    flushEvents();
    choose(keys::spaceAreaNew());
    ASSERT_TRUE(findByKey(top(), keys::areaComposerCancel()));
    click(findByKey(top(), keys::areaComposerCancel()));
    flushEvents();
    // Depth 0 means the picker went away together with the composer; cancelling does not lead back
    // to the list of areas.
    EXPECT_EQ(overlays()->depth(), 0);
    EXPECT_EQ(list(compra).groupId, casa);

    // "Nueva área…": the area is created, the sidebar grouped by area, the owned space moved;
    // the list only edited stays where it was.
    pickSpacesArea(root, {list(compra), list(shared)});
    flushEvents();
    choose(keys::spaceAreaNew());
    nameInComposer(QStringLiteral("Trabajo"));
    // The flow hands back no id, so the new area is looked up by its name before the move can be
    // checked.
    QString trabajo;
    for (const TaskList& a : controller->areas())
        if (a.name == QStringLiteral("Trabajo")) trabajo = a.id;
    ASSERT_FALSE(trabajo.isEmpty());
    EXPECT_EQ(controller->sidebarGroupMode(), QStringLiteral("area"));
    EXPECT_EQ(list(compra).groupId, trabajo);
    EXPECT_FALSE(list(shared).groupId);
}

TEST_F(SpaceActionsTest, RenameWithoutChangesWritesNothingAndMergeOpensTheTarget) {
    editSpaceNameAndIcon(root, list(compra));
    flushEvents();
    // Counted with the composer already open, so the difference covers just the submit.
    const int before = pending();
    // The markup in the name must come through literally: the field shows the raw tags and
    // ampersand, and so does the merge message below.
    EXPECT_EQ(findByKey<QLineEdit>(top(), keys::areaComposerName())->text(), QStringLiteral("Compra & <b>más</b>"));
    click(findByKey(top(), keys::areaComposerSubmit()));
    flushEvents();
    EXPECT_EQ(overlays()->depth(), 0);
    EXPECT_EQ(pending(), before);

    // Two tasks, so that the confirmation has a count to quote: "Sus 2 tareas".
    controller->addTask(ListViewRef{compra}, QStringLiteral("Tomates #casa"));
    controller->addTask(ListViewRef{compra}, QStringLiteral("Pan"));
    QList<ViewRef> opened;
    mergeListFlow(root, list(compra), [&](const ViewRef& r) { opened << r; });
    flushEvents();
    // Only lists Ana may edit, not the list itself, not the project.
    EXPECT_TRUE(findByKey(top(), keys::mergeChoice(inbox)));
    // Ana does not own this list, but editing rights are enough for a merge target.
    EXPECT_TRUE(findByKey(top(), keys::mergeChoice(shared)));
    EXPECT_FALSE(findByKey(top(), keys::mergeChoice(compra)));
    EXPECT_FALSE(findByKey(top(), keys::mergeChoice(huerto)));
    choose(keys::mergeChoice(inbox));
    // Built from the display name because the inbox may be shown under a name other than the
    // stored one.
    const QString message = QStringLiteral("Sus 2 tareas (con subtareas y hechas) pasarán a «") +
                            list(inbox).displayName() + QStringLiteral("» y se eliminará «Compra & <b>más</b>».");
    bool shown = false;
    for (auto* l : top()->findChildren<QLabel*>()) shown |= l->text() == message;
    EXPECT_TRUE(shown);
    click(buttonTexted(QStringLiteral("Unir")));
    flushEvents();
    EXPECT_FALSE(controller->listById(compra));
    // Comparing the whole list shows that the target was opened exactly once and nothing else was.
    EXPECT_EQ(opened, (QList<ViewRef>{ListViewRef{inbox}}));
}

TEST_F(SpaceActionsTest, LeavingSaysWhyTheServerRefused) {
    // Makes the server answer the removal of Ana's own membership with a 409 and a sentence of its
    // own, which is what the snackbar has to show.
    server.route("DELETE", QStringLiteral("/lists/%1/members/%2").arg(shared, ana), [](const ServerRequest&, const QString&) {
        return ServerResponse::error(409, "last_owner", "No puedes salir: eres la última persona de la lista.");
    });
    // Runs the action directly, without going through a menu; the confirmation still comes up and
    // has to be accepted with "Salir".
    _commonAction(root, list(shared), QStringLiteral("leave"));
    flushEvents();
    click(buttonTexted(QStringLiteral("Salir")));
    // The refusal arrives only after a round trip to the server, so the snackbar is polled for,
    // not read at once.
    EXPECT_TRUE(waitUntil([&] {
        return snackbarText(QStringLiteral("snackbar")) == QStringLiteral("No puedes salir: eres la última persona de la lista.");
    }));
    // After a refusal the list must still be there; dropping it locally before the answer would
    // leave the user without a list they still belong to.
    EXPECT_TRUE(controller->listById(shared));
}

TEST_F(SpaceActionsTest, EachCallerOpensItsMenuAndARenameReachesTheServerOnce) {
    NavigationPanelArgs args;
    args.onSelect = [](const ViewRef&) {};
    // Grouping by area is what gives the sidebar the "Casa" header that is looked for below.
    controller->setSidebarGroupMode(QStringLiteral("area"));
    auto* panel = new NavPanel(args);
    panel->setFixedWidth(272);
    root->layout()->addWidget(panel);
    flushEvents();

    // Right click on a sidebar list.
    auto* row = findByKey(panel, keys::navListRow(compra));
    ASSERT_TRUE(row);
    click(row, Qt::RightButton);
    EXPECT_TRUE(openMenuValues().contains(QStringLiteral("merge")));
    dismissMenus();

    // Right click on the area's header.
    AreaSectionHeader* header = nullptr;
    for (auto* h : panel->findChildren<AreaSectionHeader*>())
        if (h->title() == QStringLiteral("Casa")) header = h;
    ASSERT_TRUE(header);
    click(header, Qt::RightButton);
    // Each "-" is a divider: one sets the creating entries apart from "edit", the other isolates
    // "delete".
    EXPECT_EQ(openMenuValues(), (QStringList{"project", "list", "-", "edit", "settings", "-", "delete"}));
    dismissMenus();

    // A rename from the list's menu reaches the server once.
    click(findByKey(panel, keys::navListRow(compra)), Qt::RightButton);
    ASSERT_TRUE(pickMenuValue(QStringLiteral("edit")));
    flushEvents();
    nameInComposer(QStringLiteral("Compra semanal"));
    // The new name is visible locally before the server has it; the wait after onResume covers the
    // push.
    EXPECT_EQ(list(compra).name, QStringLiteral("Compra semanal"));
    controller->onResume();
    ASSERT_TRUE(waitUntil([&] {
        return server.row(ana, QStringLiteral("lists"), compra).value("name").toString() == QStringLiteral("Compra semanal");
    }));
    // Adds one for each pushed mutation that has this id and the new name, over all push requests.
    // The creation of the list does not count, as it carried the old name; a rename sent twice
    // would give 2.
    int renames = 0;
    for (const ServerRequest& r : server.requests(QStringLiteral("/sync/push")))
        for (const QJsonValue& m : r.json().toObject().value("mutations").toArray())
            renames += m.toObject().value("id").toString() == compra &&
                       m.toObject().value("fields").toObject().value("name").toString() == QStringLiteral("Compra semanal");
    EXPECT_EQ(renames, 1);
    controller->onPause();
    delete panel;

    // The list page's "⋯": no "Abrir" on the page of that very list.
    fillTaskListParts();
    TaskPageArgs pageArgs;
    pageArgs.ref = ListViewRef{huerto};
    auto* page = new TaskListPage(pageArgs);
    root->layout()->addWidget(page);
    flushEvents();
    QWidget* more = findVisibleByKey(keys::taskListSettings());
    ASSERT_TRUE(more);
    click(more);
    flushEvents();
    // The menu can open either as a popup, whose values are listed here, or as an overlay, in
    // which case this list is empty. Both branches check the same two entries.
    const QStringList pageMenu = openMenuValues();
    if (!pageMenu.isEmpty()) {
        EXPECT_FALSE(pageMenu.contains(QStringLiteral("open")));
        // Expected because `huerto` is a project; a plain list has no status entry.
        EXPECT_TRUE(pageMenu.contains(QStringLiteral("status")));
        dismissMenus();
    } else {
        ASSERT_TRUE(top());
        EXPECT_FALSE(findByKey(top(), keys::spaceMenuChoice(u"open")));
        EXPECT_TRUE(findByKey(top(), keys::spaceMenuChoice(u"status")));
        closeRoute(top());
        flushEvents();
    }

    // The project banner's area chip opens the area picker with Casa checked.
    QWidget* chip = findVisibleByKey(keys::projectArea());
    ASSERT_TRUE(chip);
    click(chip);
    flushEvents();
    ASSERT_TRUE(top());
    auto* casaChoice = findByKey(top(), keys::spaceAreaChoice(casa));
    ASSERT_TRUE(casaChoice);
    // The counterpart of the picker test for mixed areas: here the one space is in Casa, so the
    // icon must be present.
    EXPECT_TRUE(casaChoice->findChild<TolvaIcon*>());
    closeRoute(top());
    flushEvents();
    delete page;

    // The hub's long press: the menu as a dialog titled with the list's name.
    ListsHubArgs hubArgs;
    auto* hub = new MobileListsHub(hubArgs);
    root->layout()->addWidget(hub);
    flushEvents();
    QWidget* tile = findVisibleByKey(keys::hubSpace(shared));
    ASSERT_TRUE(tile);
    press(tile);
    // Holds 100 ms past the threshold so the long press has fired before the release; letting go
    // earlier would be an ordinary tap.
    QTest::qWait(MobileListsHub::kLongPressMs + 100);
    release(tile);
    flushEvents();
    ASSERT_TRUE(top());
    bool titled = false;
    for (auto* l : top()->findChildren<QLabel*>()) titled |= l->text() == QStringLiteral("Compartida");
    EXPECT_TRUE(titled);
    // Ana only edits this list, so she is offered "leave" in place of "delete".
    EXPECT_TRUE(findByKey(top(), keys::spaceMenuChoice(u"leave")));
    EXPECT_FALSE(findByKey(top(), keys::spaceMenuChoice(u"delete")));
    choose(keys::spaceMenuChoice(u"settings"));
    // The recording slot from the constructor has exactly one entry, so settings opened once and
    // for the pressed list.
    EXPECT_EQ(settingsFor, QStringList{shared});
}

TEST(SpaceLeave, AFailureOtherThanTheServersSaysTheFixedSentence) {
    // An error that came from the server keeps its own message, and the fallback passed in is
    // ignored.
    EXPECT_EQ(errorText(ApiException(403, "forbidden", "No tienes permiso."), kLeaveFailed), QStringLiteral("No tienes permiso."));
    // Any other exception is replaced by the fallback, so internal text such as "disk" does not
    // reach the user.
    EXPECT_EQ(errorText(std::runtime_error("disk"), kLeaveFailed),
              QStringLiteral("No se pudo salir del área. Inténtalo de nuevo."));
}
