// The menus of the navigation entries, with a signed-in controller.
#include "state/task_ops_fixture.h"

#include "support/ui_driver.h"
#include "ui/kit/app_scope.h"
#include "ui/kit/keys.h"
#include "ui/kit/overlay_host.h"
#include "ui/shell/home_slots.h"
#include "ui/shell/nav_menus.h"

#include <QAbstractButton>
#include <QLabel>

using namespace verdanel;
using namespace verdanel::test;

namespace {

// Puts a real, shown window around the signed-in controller from TaskOpsTest, so menus and dialogs
// open against a live widget tree. Tests open a menu at a fixed point, flush events, then read or
// pick its entries by value.
class NavMenusTest : public TaskOpsTest {
protected:
    void SetUp() override {
        TaskOpsTest::SetUp();
        window = std::make_unique<QWidget>();
        new AppScope(ctl, window.get());
        window->resize(900, 700);
        window->show();
        QApplication::setActiveWindow(window.get());
        flushEvents();
    }
    void TearDown() override {
        // Menus go first, while the window they were opened against still exists.
        dismissMenus();
        window.reset();
        // The slots outlive a test, and editFilter may hold a lambda that captured a test's locals
        // by reference; resetting them keeps a later test from calling into a dead stack frame.
        homeSlots() = HomeSlots{};
        flushEvents();
    }
    QPoint at() const { return window->mapToGlobal(QPoint(30, 30)); }
    // Null when no route is open, which the duplicate step relies on to prove that no dialog
    // appeared.
    QWidget* topDialog() {
        Route* top = OverlayHost::of(window.get())->top();
        return top ? top->content() : nullptr;
    }
    // Matches the whole text exactly and returns the first hit, or null when no button under root
    // carries it.
    QAbstractButton* button(QWidget* root, const QString& text) {
        for (auto* b : root->findChildren<QAbstractButton*>())
            if (b->text() == text) return b;
        return nullptr;
    }
    std::unique_ptr<QWidget> window;
};

}  // namespace

TEST_F(NavMenusTest, SmartViewsCanBeHiddenAndBroughtBack) {
    // These two views offer no "hide" entry, unlike "important" below.
    for (const char* key : {"habits", "inbox"}) {
        showSmartViewMenu(window.get(), key, at(), [] {});
        flushEvents();
        EXPECT_EQ(openMenuValues(), QStringList({"open"})) << key;
        dismissMenus();
    }
    int opened = 0;
    showSmartViewMenu(window.get(), "important", at(), [&] { ++opened; });
    flushEvents();
    EXPECT_EQ(openMenuTexts(), QStringList({"Abrir", "Ocultar del menú"}));
    ASSERT_TRUE(pickMenuValue("hide"));
    EXPECT_TRUE(ctl->isViewHidden("important"));
    EXPECT_EQ(snackbarText(keys::snackbar()), "Oculta del menú. Vuelve desde Ajustes o con Ctrl K.");
    // The snackbar's action undoes the hiding.
    click(findVisibleByKey(keys::snackbarAction()));
    EXPECT_FALSE(ctl->isViewHidden("important"));
    EXPECT_EQ(opened, 0);
}

TEST_F(NavMenusTest, SavedFilterMenuDuplicatesEditsAndDeletesAfterAsking) {
    FilterDef def;
    def.labels = {"casa"};
    def.important = true;
    const QString id = ctl->saveFilter(def, "🏡", "Casa & jardín");
    // Held by value, so it still describes the original after the store changes.
    const SavedFilter filter = *ctl->filterById(id);

    // With no open callback the menu has no "open" entry; the later call that passes one gets it
    // first.
    showSmartListMenu(window.get(), filter, at());
    flushEvents();
    EXPECT_EQ(openMenuValues(), QStringList({"edit", "duplicate", "-", "delete"}));
    ASSERT_TRUE(pickMenuValue("duplicate"));
    QList<SavedFilter> all = store->filters();
    ASSERT_EQ(all.size(), 2);
    // Store order is not assumed: of the two filters, the copy is the one whose id differs.
    const SavedFilter copy = all[0].id == id ? all[1] : all[0];
    EXPECT_EQ(copy.name, "Casa & jardín (copia)");
    EXPECT_EQ(copy.emoji, std::optional<QString>("🏡"));
    EXPECT_EQ(copy.definition.toJson(), filter.definition.toJson());
    EXPECT_EQ(topDialog(), nullptr);  // nothing opens

    // "Editar" hands the filter to the editor's slot.
    std::optional<SavedFilter> edited;
    // Stands in for the editor and only records the filter it receives; the completion callback is
    // never run.
    homeSlots().editFilter = [&](QWidget*, const std::optional<SavedFilter>& existing,
                                 std::function<void(std::optional<QString>)>) { edited = existing; };
    int opened = 0;
    showSmartListMenu(window.get(), filter, at(), [&] { ++opened; });
    flushEvents();
    EXPECT_EQ(openMenuValues(), QStringList({"open", "edit", "duplicate", "-", "delete"}));
    ASSERT_TRUE(pickMenuValue("edit"));
    ASSERT_TRUE(edited.has_value());
    EXPECT_EQ(edited->id, id);

    // Deleting asks; a dismissal keeps the filter, a confirmation deletes it.
    for (bool confirmIt : {false, true}) {
        // Cancelling has to come first, since the confirming pass needs the filter to still exist.
        showSmartListMenu(window.get(), filter, at());
        flushEvents();
        ASSERT_TRUE(pickMenuValue("delete"));
        QWidget* dialog = topDialog();
        ASSERT_NE(dialog, nullptr);
        QStringList texts;
        for (auto* l : dialog->findChildren<QLabel*>()) texts << l->text();
        // The ampersand in the name must reach the label as a single, unescaped character.
        EXPECT_TRUE(texts.contains("Eliminar «Casa & jardín»"));
        EXPECT_TRUE(texts.contains("Las tareas siguen donde estaban."));
        click(button(dialog, confirmIt ? "Eliminar" : "Cancelar"));
        flushEvents();
        // Cancel (false) expects the filter to be found; confirm (true) expects it gone.
        EXPECT_EQ(ctl->filterById(id).has_value(), !confirmIt);
    }
    // Picking "edit" must not also run the open callback.
    EXPECT_EQ(opened, 0);
}
