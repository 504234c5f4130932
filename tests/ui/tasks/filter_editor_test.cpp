// The filter editors with a real controller signed in to the test server: the saved-filter
// dialog, the conditions editor, the view filter's panel or sheet and the active filter bar.
#include "data/local_store.h"
#include "state/app_controller.h"
#include "support/await_task.h"
#include "support/signed_in_test.h"
#include "support/temp_dir.h"
#include "support/test_server.h"
#include "support/ui_driver.h"
#include "ui/kit/app_scope.h"
#include "ui/kit/keys.h"
#include "ui/kit/kit_button.h"
#include "ui/kit/kit_forms.h"
#include "ui/kit/overlay_host.h"
#include "ui/kit/range_slider.h"
#include "ui/tasks/filter_editor.h"
#include "ui/tasks/filter_editor_widgets.h"

#include <QVBoxLayout>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <gtest/gtest.h>
#include <memory>

using namespace verdanel;
using namespace verdanel::test;
using namespace Qt::StringLiterals;

namespace {

// Works the editor widgets with clicks, typing and menu picks, and checks both what is on screen
// and what reaches the controller or the local store. The fixture signs in and shows a host widget
// with an AppScope, through which the widgets below it reach the controller. The dialog reports
// its outcome through a callback into two fixture fields, while a small rig runs the conditions
// editor alone. Events are flushed after a change so that rebuilt widgets are in place before they
// are looked up.
QJsonObject obj(const char* json) { return QJsonDocument::fromJson(json).object(); }

class FilterEditorTest : public SignedInTest {
protected:
    FilterEditorTest() {
        // Sign-in comes first, so the widgets made below start out on a signed-in controller.
        signIn();

        host = std::make_unique<QWidget>();
        new AppScope(controller.get(), host.get());
        // 1200 is above the width where the view filter turns from sheet to panel; a test that
        // wants the sheet narrows the host itself.
        host->resize(1200, 780);
        host->show();
        flushEvents();
    }
    ~FilterEditorTest() override {
        // The host goes first, so its widgets are gone before the session they use ends. Menus are
        // windows of their own and are dismissed separately.
        host.reset();
        dismissMenus();
        signOff();
    }

    // The dialog, opened on the host; `result` gets what it closes with.
    void openDialog(const std::optional<SavedFilter>& existing = std::nullopt,
                    const std::optional<FilterDef>& initial = std::nullopt) {
        // `closed` is needed next to `result`: an open dialog and a cancelled one both leave the
        // id empty.
        editFilter(host.get(), existing, initial, [this](std::optional<QString> id) {
            closed = true;
            result = id;
        });
        flushEvents();
        // A failed assertion here leaves only this helper, not the test that called it.
        ASSERT_TRUE(findVisibleByKey(keys::filterDialog()));
    }
    QLineEdit* nameField() { return findVisibleByKey<QLineEdit>(keys::filterName()); }
    // Needs the dialog open: the label is dereferenced without a check.
    QString countText() { return findVisibleByKey<QLabel>(keys::filterCount())->text(); }
    QAbstractButton* button(const QString& key) { return findVisibleByKey<QAbstractButton>(key); }
    // Returns the first visible editor, because a hidden one may still be in the tree; null when
    // none is showing.
    FilterConditions* conditions() {
        for (FilterConditions* c : host->findChildren<FilterConditions*>())
            if (c->isVisible()) return c;
        return nullptr;
    }
    QList<PendingOp> filterOps() {
        QList<PendingOp> out;
        // The limit is far above what a test queues, so operations of other entities cannot crowd
        // out the filter ones.
        for (const PendingOp& op : store->pendingOps(100000))
            if (op.entity == u"filter") out << op;
        return out;
    }

    std::unique_ptr<QWidget> host;
    bool closed = false;
    std::optional<QString> result;
};

// A standalone conditions editor that keeps each new definition, as its owners do.
struct EditorRig {
    // The callback reaches the editor through the rig, so it may run only once `editor` is
    // assigned, and the rig must stay where it is while the editor is in use. The editor itself
    // belongs to `parent`.
    explicit EditorRig(QWidget* parent, const FilterDef& start = {}, const QSet<QString>& hidden = {}) {
        editor = new FilterConditions(
            start,
            [this](const FilterDef& next) {
                ++changes;
                // The editor is handed its own change back; json() reads the definition from the
                // editor, so it reflects what the owner accepted.
                editor->setFilter(next);
            },
            hidden, parent);
        // No layout manages the editor here, so it gets its size by hand.
        editor->resize(480, 600);
        editor->show();
        flushEvents();
    }
    QJsonObject json() const { return editor->filter().toJson(); }
    FilterConditions* editor;
    int changes = 0;
};

}  // namespace

TEST_F(FilterEditorTest, NewSmartListStartsEmptyWithTemplates) {
    controller->addTask(ListViewRef{inbox}, u"Regar"_s);
    controller->addTask(ListViewRef{inbox}, u"Podar"_s);
    openDialog();
    // The expected text is built from the controller's own count, since the account may hold more
    // than the two tasks added above.
    EXPECT_EQ(countText(), previewCountText(controller->previewCount(FilterDef())));
    EXPECT_GE(controller->previewCount(FilterDef()), 2);
    EXPECT_FALSE(button(keys::filterSave())->isEnabled());
    EXPECT_EQ(QApplication::focusWidget(), nameField());
    for (int i = 0; i < 9; ++i) EXPECT_TRUE(button(keys::filterTemplate(i))) << i;
    EXPECT_TRUE(findVisibleByKey(keys::filterNoConditions()));

    // "Vencidas" on an empty name: name, emoji and definition; the templates go away.
    click(button(keys::filterTemplate(4)));
    EXPECT_EQ(nameField()->text(), u"Vencidas"_s);
    EXPECT_EQ(findVisibleByKey<EmojiIconButton>(keys::filterIcon())->emoji(), QString(QChar(0x23F0)));
    EXPECT_EQ(conditions()->filter().toJson(), obj(R"({"due":"overdue","state":"open"})"));
    // The definition is no longer empty, which is what hides the templates.
    EXPECT_FALSE(findVisibleByKey(keys::filterTemplates()));
    EXPECT_TRUE(findVisibleByKey(keys::filterCondition(u"due")));
    EXPECT_TRUE(findVisibleByKey<QAbstractButton>(keys::filterChoice(u"due", u"overdue"))->isChecked());
    EXPECT_TRUE(button(keys::filterSave())->isEnabled());

    // Removing every condition brings the templates back; a typed name then stays.
    click(button(keys::filterConditionRemove(u"due")));
    click(button(keys::filterConditionRemove(u"state")));
    // The name is still "Vencidas" at this point, so the return of the templates depends on the
    // conditions alone.
    ASSERT_TRUE(findVisibleByKey(keys::filterTemplates()));
    // Without clearing, the typed letters would be added to the name the template left.
    nameField()->clear();
    typeText(nameField(), u"Mias"_s);
    click(button(keys::filterTemplate(6)));
    EXPECT_EQ(nameField()->text(), u"Mias"_s);
    EXPECT_EQ(conditions()->filter().toJson(), obj(R"({"state":"done7"})"));
    EXPECT_FALSE(closed);
}

TEST_F(FilterEditorTest, SavingTrimsTheNameAndTypingDoesNotRecount) {
    openDialog();
    typeText(nameField(), u"   "_s);
    EXPECT_FALSE(button(keys::filterSave())->isEnabled());
    QWidget* dialog = findVisibleByKey(keys::filterDialog());
    // A notice of the controller (a late sync answer on a busy machine) recounts, rightly; the name
    // alone must not, so notices heard meanwhile are allowed for.
    int notices = 0;
    auto* listener = new QWidget(dialog);
    // The listener hears the same controller notices as the dialog, so each one that causes a
    // recount also raises `notices`.
    AppScope::of(listener, [&notices] { ++notices; });
    // The baseline is read after the listener is registered. If it stood at 3 and one notice
    // arrived while typing, the dialog would be at 4, which is 3 + 1.
    const int counted = dialog->property("countsComputed").toInt();
    nameField()->clear();
    typeText(nameField(), u" Urgente "_s);
    EXPECT_EQ(dialog->property("countsComputed").toInt(), counted + notices);  // the name alone recounts nothing
    // The callback writes to a local variable, so the listener goes once the comparison is done.
    delete listener;
    click(button(keys::filterTemplate(5)));  // a typed name stays, the definition changes
    // Only growth is checked, because a notice may add a recount of its own.
    EXPECT_GT(dialog->property("countsComputed").toInt(), counted);
    click(button(keys::filterSave()));
    ASSERT_TRUE(closed);
    ASSERT_TRUE(result);
    const QList<PendingOp> ops = filterOps();
    // Typing and the template wrote nothing to the store; saving writes the whole filter as one
    // operation.
    ASSERT_EQ(ops.size(), 1);
    // The id handed to the callback is that of the stored filter, so a caller can use it to open
    // the new list.
    EXPECT_EQ(ops[0].id, *result);
    EXPECT_EQ(ops[0].op, u"upsert"_s);
    EXPECT_EQ(ops[0].fields.value(u"name"_s).toString(), u"Urgente"_s);
    // No emoji was chosen by hand, so the template's was taken although the typed name was kept.
    EXPECT_EQ(ops[0].fields.value(u"emoji"_s).toString(), QString(QChar(0x2B50)));
    EXPECT_EQ(ops[0].fields.value(u"definition"_s).toObject(), obj(R"({"due":"none","important":true,"state":"open"})"));
}

TEST_F(FilterEditorTest, EditingShowsTheFilterWithoutTemplates) {
    // The filter is passed straight to the dialog and never stored. Its definition is empty on
    // purpose: that would bring up the templates for a new list, but not for an existing one.
    const SavedFilter existing{u"f1"_s, u"Todo"_s, u"\U0001F33F"_s, FilterDef()};
    openDialog(existing);
    EXPECT_EQ(nameField()->text(), u"Todo"_s);
    EXPECT_FALSE(findVisibleByKey(keys::filterTemplates()));
    EXPECT_TRUE(findVisibleByKey(keys::filterNoConditions()));
    click(button(keys::filterCancel()));
    EXPECT_TRUE(closed);
    EXPECT_FALSE(result);
    // Cancelling must leave no trace in the queue of operations.
    EXPECT_TRUE(filterOps().isEmpty());
}

TEST_F(FilterEditorTest, ExactlyOneMatchReadsSingular) {
    // The odd ending "zzq" keeps other tasks from matching, so the count can be exactly one.
    const std::optional<QString> id = controller->addTask(ListViewRef{inbox}, u"Única con texto zzq"_s);
    ASSERT_TRUE(id);
    openDialog(std::nullopt, FilterDef().withValue(u"text"_s, u"zzq"_s));
    EXPECT_EQ(countText(), u"Ahora entra 1 tarea"_s);
    // The store's change reaches the open dialog.
    controller->deleteTask(*id);
    // The dialog hears of the deletion through events, so its label is read only after they have
    // run.
    flushEvents();
    EXPECT_EQ(countText(), u"Ahora entran 0 tareas"_s);
}

TEST_F(FilterEditorTest, AddMenuGroupsConditionsUnderHeaders) {
    EditorRig rig(host.get());
    rig.editor->openAddMenu();
    flushEvents();
    const QStringList values = openMenuValues();
    // Three headers (no value), two dividers, sixteen conditions.
    EXPECT_EQ(values.count(u"-"_s), 2);
    // 16 conditions, 3 headers and 2 dividers make 21 entries; a divider lies between groups, so
    // there is one fewer than there are headers.
    EXPECT_EQ(values.size(), 16 + 3 + 2);
    QStringList texts = openMenuTexts();
    EXPECT_EQ(texts.first(), u"Tarea"_s);
    EXPECT_TRUE(texts.contains(u"Dónde"_s));
    QMenu* menu = nullptr;
    // The menu is a window of its own and not a child of the host, so it is searched for among the
    // top-level widgets.
    for (QWidget* top : QApplication::topLevelWidgets())
        if (auto* m = qobject_cast<QMenu*>(top); m && m->isVisible()) menu = m;
    ASSERT_TRUE(menu);
    EXPECT_GE(menu->width(), 240);
    EXPECT_LE(menu->width(), 340);
    EXPECT_FALSE(menu->actions().first()->isEnabled());  // a header cannot be chosen

    ASSERT_TRUE(pickMenuValue(u"due"_s));
    EXPECT_EQ(rig.json(), obj(R"({"due":"week"})"));
    EXPECT_TRUE(findVisibleByKey<QAbstractButton>(keys::filterChoice(u"due", u"week"))->isChecked());

    // A list condition starts as an empty card at the end; choosing a list moves it to its place.
    const QString casa = controller->createList(u"Casa & <b>jardín</b>"_s, std::nullopt);
    // The list was created while the editor was open; the flush lets the editor learn of it before
    // its card is built.
    flushEvents();
    rig.editor->openAddMenu();
    flushEvents();
    ASSERT_TRUE(pickMenuValue(u"lists"_s));
    // Picking "lists" changes nothing in the definition yet, as no list has been chosen.
    EXPECT_EQ(rig.json(), obj(R"({"due":"week"})"));
    ASSERT_TRUE(findVisibleByKey(keys::filterCondition(u"lists")));
    KitChip* chip = nullptr;
    // The chip is found by its text, which also proves that "&" and the tags are shown unchanged.
    for (KitChip* c : findVisibleByKey(keys::filterCondition(u"lists"))->findChildren<KitChip*>())
        if (c->text() == u"Casa & <b>jardín</b>"_s) chip = c;
    ASSERT_TRUE(chip);  // names as typed
    click(chip);
    // The definition stores the list's id, so renaming the list does not break the filter.
    EXPECT_EQ(rig.json().value(u"lists"_s).toArray(), QJsonArray{casa});
    EXPECT_EQ(rig.editor->model().cards(rig.editor->filter()), (QStringList{"due", "lists"}));
}

TEST_F(FilterEditorTest, ConditionEditorsWriteTheirValues) {
    EditorRig rig(host.get(), FilterDef::fromJson(obj(R"({"labels":["casa"],"state":"done","progress":[50,100]})")));
    // Tapping the selected chip keeps it.
    click(button(keys::filterChoice(u"state", u"done")));
    // A single choice cannot be emptied by tapping it again; only removing the card does that.
    EXPECT_EQ(rig.json().value(u"state"_s).toString(), u"done"_s);
    EXPECT_TRUE(button(keys::filterChoice(u"state", u"done"))->isChecked());

    // "#otra": a new label lower-cased without its hash sign; the input empties.
    auto* other = findVisibleByKey<QLineEdit>(keys::filterLabelInput());
    ASSERT_TRUE(other);
    typeText(other, u" #Compras "_s);
    // Typing alone adds no label; Return submits the input.
    QTest::keyClick(other, Qt::Key_Return);
    flushEvents();
    EXPECT_EQ(rig.json().value(u"labels"_s).toArray(), (QJsonArray{"casa", "compras"}));
    EXPECT_TRUE(other->text().isEmpty());
    // Unselecting both keeps the card, empty.
    click(button(keys::filterChoice(u"labels", u"casa")));
    click(button(keys::filterChoice(u"labels", u"compras")));
    // The key is gone once the last label is taken out, so the card checked next exists only as a
    // pending one.
    EXPECT_FALSE(rig.json().contains(u"labels"_s));
    EXPECT_TRUE(findVisibleByKey(keys::filterCondition(u"labels")));

    // The range slider, dragged to both ends.
    auto* slider = findVisibleByKey<RangeSlider>(keys::filterProgress());
    ASSERT_TRUE(slider);
    // The press lands on the lower handle at 50, which is then dragged to the left edge. The upper
    // handle already stands at 100, so the result is the pair 0 and 100.
    QTest::mousePress(slider, Qt::LeftButton, {}, slider->pointOf(50).toPoint());
    QTest::mouseMove(slider, QPoint(0, int(slider->pointOf(0).y())));
    QTest::mouseRelease(slider, Qt::LeftButton, {}, QPoint(0, int(slider->pointOf(0).y())));
    flushEvents();
    // The full range is written out as a value; the key is not dropped.
    EXPECT_EQ(rig.json().value(u"progress"_s).toArray(), (QJsonArray{0, 100}));

    // Text: blanks take the key away and keep the card and the blanks.
    rig.editor->openAddMenu();
    flushEvents();
    ASSERT_TRUE(pickMenuValue(u"text"_s));
    auto* text = findVisibleByKey<QLineEdit>(keys::filterTextField());
    ASSERT_TRUE(text);
    typeText(text, u"  "_s);
    EXPECT_FALSE(rig.json().contains(u"text"_s));
    EXPECT_EQ(text->text(), u"  "_s);
    typeText(text, u"pan"_s);
    // The blanks typed first are still in front, so the field was not trimmed or rewritten when
    // its key was absent.
    EXPECT_EQ(rig.json().value(u"text"_s).toString(), u"  pan"_s);

    // Areas: none yet.
    rig.editor->openAddMenu();
    flushEvents();
    ASSERT_TRUE(pickMenuValue(u"areas"_s));
    auto* areas = findVisibleByKey(keys::filterCondition(u"areas"));
    ASSERT_TRUE(areas);
    bool saysNone = false;
    // The message is looked for by its text within the card, and it has to be visible, not merely
    // present.
    for (QLabel* l : areas->findChildren<QLabel*>())
        if (l->isVisible() && l->text() == u"Aún no tienes áreas."_s) saysNone = true;
    EXPECT_TRUE(saysNone);
}

TEST_F(FilterEditorTest, HiddenConditionsOfASingleList) {
    EditorRig rig(host.get(), FilterDef::fromJson(obj(R"({"lists":["x"],"due":"week"})")), singleListHiddenConditions());
    EXPECT_FALSE(findVisibleByKey(keys::filterCondition(u"lists")));
    rig.editor->openAddMenu();
    flushEvents();
    const QStringList texts = openMenuTexts();
    // Both headers are missing because nothing under them can be offered for a single list.
    EXPECT_FALSE(texts.contains(u"Dónde"_s));
    EXPECT_FALSE(texts.contains(u"Proyecto"_s));
    EXPECT_FALSE(texts.contains(u"Fecha objetivo"_s));
    // Nothing was picked, so the menu is still open and has to be closed by hand.
    dismissMenus();
}

TEST_F(FilterEditorTest, ViewFilterOpensASheetBelowTheDesktopWidth) {
    const ViewRef view = ListViewRef{inbox};
    // 839 is the last width that gives a sheet and 840, used below, the first that gives a panel,
    // so the pair pins down the exact limit.
    host->resize(839, 700);
    flushEvents();
    showViewFilter(host.get(), view);
    flushEvents();
    EXPECT_TRUE(findVisibleByKey(keys::viewFilterSheet()));
    EXPECT_FALSE(findVisibleByKey(keys::anchoredPanel()));
    // The sheet is closed before the host is widened, so the next lookups see only what the second
    // call opens.
    OverlayHost::of(host.get())->top()->close();
    flushEvents();

    host->resize(840, 700);
    flushEvents();
    auto* anchor = new QWidget(host.get());
    anchor->setGeometry(100, 40, 80, 30);
    anchor->show();
    showViewFilter(host.get(), view, anchor);
    flushEvents();
    QWidget* panel = findVisibleByKey(keys::anchoredPanel());
    ASSERT_TRUE(panel);
    EXPECT_FALSE(findVisibleByKey(keys::viewFilterSheet()));
    EXPECT_EQ(panel->width(), 440);
    // The panel starts 6 pixels below the anchor: top 40 plus height 30 plus 6 is 76. Its left
    // edge lines up with the anchor's at 100.
    EXPECT_EQ(panel->geometry().top(), 40 + 30 + 6);
    EXPECT_EQ(panel->geometry().left(), 100);

    // Each change is the view's filter at once; "Quitar filtros" shows only while it holds one.
    EXPECT_FALSE(findVisibleByKey(keys::viewFilterClear()));
    // The search starts at the panel, so it cannot pick up an editor from elsewhere in the host.
    auto* editor = panel->findChild<FilterConditions*>();
    ASSERT_TRUE(editor);
    editor->openAddMenu();
    flushEvents();
    ASSERT_TRUE(pickMenuValue(u"important"_s));
    EXPECT_EQ(controller->viewFilter(view).toJson(), obj(R"({"important":true})"));
    // The clear button appears in response to the new filter, so events must run before it is
    // looked up.
    flushEvents();
    ASSERT_TRUE(button(keys::viewFilterClear()));
    click(button(keys::viewFilterClear()));
    EXPECT_TRUE(controller->viewFilter(view).isEmpty());
    EXPECT_TRUE(findVisibleByKey(keys::anchoredPanel()));  // the editor stays open

    // "Guardar como lista inteligente": the panel closes and a new smart list starts from the
    // view's conditions; cancelling it leaves the view filter in place.
    controller->setViewFilter(view, FilterDef::fromJson(obj(R"({"due":"week"})")));
    flushEvents();
    click(button(keys::viewFilterSaveAs()));
    flushEvents();
    EXPECT_FALSE(findVisibleByKey(keys::anchoredPanel()));
    ASSERT_TRUE(findVisibleByKey(keys::filterDialog()));
    // The dialog starts from the view's conditions, so it is not empty and offers no templates.
    EXPECT_FALSE(findVisibleByKey(keys::filterTemplates()));
    EXPECT_TRUE(findVisibleByKey(keys::filterCondition(u"due")));
    click(button(keys::filterCancel()));
    EXPECT_EQ(controller->viewFilter(view).toJson(), obj(R"({"due":"week"})"));
}

// Five conditions wrap to two or three rows as the column narrows (a wide page, the page beside
// the task pane, a narrow window); every chip stays inside the bar, and what follows the bar
// starts below it.
TEST_F(FilterEditorTest, TheActiveFilterBarGrowsWithItsRows) {
    const ViewRef view = ListViewRef{inbox};
    auto* column = new QWidget(host.get());
    auto* layout = new QVBoxLayout(column);
    // Without margins or spacing the bar spans the column's full width, and what follows it starts
    // right at its lower edge.
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto* bar = new ActiveFilterBar(view, QMargins(24, 0, 24, 12), {}, column);
    layout->addWidget(bar);
    auto* below = new QWidget(column);
    below->setFixedHeight(40);
    layout->addWidget(below);
    // The stretch takes the spare height, so the bar gets only what it asks for and too small a
    // request would show.
    layout->addStretch(1);
    column->resize(1200, 600);
    column->show();
    // One condition comes first, so the bar is already laid out when five arrive and has to grow
    // from there.
    controller->setViewFilter(view, FilterDef::fromJson(obj(R"({"important":true})")));
    flushEvents();
    controller->setViewFilter(view, FilterDef::fromJson(obj(R"({"labels":["casa","compras"],"important":true,)"
                                                             R"("due":"week","progress":[50,100],"text":"R&D"})")));
    flushEvents();
    // 880 comes twice: once on the way down from 1200 and once straight after 380, so the layout
    // is also checked when the bar widens again.
    for (const int width : {1200, 880, 476, 380, 880}) {
        SCOPED_TRACE(width);
        column->resize(width, 600);
        flushEvents();
        // The row is looked up again at each width, so the test does not rely on the bar keeping
        // the same widget.
        QWidget* row = findByKey(bar, keys::activeFilterBar());
        ASSERT_TRUE(row);
        int bottom = 0;
        // Only direct children count: a label inside a chip is covered by the chip's own
        // rectangle.
        for (QWidget* item : row->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
            if (!item->isVisible()) continue;
            // Positions are mapped to the column, the parent of both the bar and the widget below,
            // so the three can be compared.
            const QRect r(item->mapTo(column, QPoint(0, 0)), item->size());
            EXPECT_TRUE(QRect(bar->pos(), bar->size()).contains(r)) << item->objectName().toStdString();
            bottom = std::max(bottom, r.bottom());
        }
        // Guards against a loop that met no visible chip and therefore checked nothing.
        EXPECT_GT(bottom, 0);
        // QRect::bottom() is the last row inside, so a chip at y 0 with height 40 has bottom 39,
        // and a widget starting at 40 passes.
        EXPECT_GT(below->y(), bottom);
    }
}

TEST_F(FilterEditorTest, ActiveFilterBarShowsAndRemovesConditions) {
    const ViewRef view = ListViewRef{inbox};
    auto* bar = new ActiveFilterBar(view, QMargins(16, 8, 16, 8), {}, host.get());
    bar->resize(800, 60);  // shown by itself, as in a page's layout
    flushEvents();
    EXPECT_FALSE(bar->isVisible());  // no filter: nothing, no space
    EXPECT_FALSE(findVisibleByKey(keys::activeFilterBar()));

    controller->setViewFilter(view, FilterDef::fromJson(obj(R"({"labels":["casa","compras"],"important":true})")));
    flushEvents();
    ASSERT_TRUE(findVisibleByKey(keys::activeFilterBar()));
    auto* labels = findVisibleByKey<QAbstractButton>(keys::activeFilterChip(u"labels"));
    auto* important = findVisibleByKey<QAbstractButton>(keys::activeFilterChip(u"important"));
    ASSERT_TRUE(labels && important);
    EXPECT_EQ(labels->text(), u"#casa #compras"_s);
    EXPECT_EQ(important->text(), u"Importantes"_s);
    // Position is folded into one number in reading order, with the row weighing more than the
    // column. A chip at x 700, y 8 gives 80700; one wrapped to x 16, y 40 gives 400016 and still
    // counts as later.
    EXPECT_LT(labels->x() + labels->y() * 10000, important->x() + important->y() * 10000);

    click(findVisibleByKey<QAbstractButton>(keys::activeFilterChipRemove(u"labels")));
    // Only the removed condition is gone from the view's filter; the other keeps its value.
    EXPECT_EQ(controller->viewFilter(view).toJson(), obj(R"({"important":true})"));
    EXPECT_FALSE(findVisibleByKey(keys::activeFilterChip(u"labels")));

    // A chip opens the editor under itself.
    click(findVisibleByKey<QAbstractButton>(keys::activeFilterChip(u"important")));
    QWidget* panel = findVisibleByKey(keys::anchoredPanel());
    ASSERT_TRUE(panel);
    // The panel is closed before the clear button of the bar beneath it is clicked.
    OverlayHost::of(host.get())->top()->close();
    flushEvents();

    click(findVisibleByKey<QAbstractButton>(keys::activeFilterClear()));
    EXPECT_TRUE(controller->viewFilter(view).isEmpty());
    // With its last condition gone the bar hides again, as it was before a filter was set.
    EXPECT_FALSE(bar->isVisible());
}

TEST_F(FilterEditorTest, NamesShowAsPlainText) {
    const QString id = controller->createList(u"Casa & <b>jardín</b>"_s, std::nullopt);
    const ViewRef view = SmartViewRef{SmartView::all};
    // The filter holds the list's id, so the name on the chip has to be looked up through the
    // controller.
    controller->setViewFilter(view, FilterDef().withValue(u"lists"_s, QJsonArray{id}));
    auto* bar = new ActiveFilterBar(view, {}, {}, host.get());
    bar->resize(800, 60);  // shown by itself, as in a page's layout
    flushEvents();
    auto* chip = findVisibleByKey<QAbstractButton>(keys::activeFilterChip(u"lists"));
    ASSERT_TRUE(chip);
    // The chip shows its text in a label of its own; a button's own text would take "&" as a
    // shortcut mark.
    QLabel* label = chip->findChild<QLabel*>();
    ASSERT_TRUE(label);
    EXPECT_EQ(label->text(), u"Casa & <b>jardín</b>"_s);
    // With automatic format detection, QLabel would read the tags as markup and show bold text, so
    // the format has to be fixed as plain.
    EXPECT_EQ(label->textFormat(), Qt::PlainText);
}
