// The navigation panel's view-model and its small pure helpers, without widgets.
#include "ui/shell/garden_nav_card.h"
#include "ui/shell/nav_model.h"
#include "ui/shell/sync_indicator.h"

#include <gtest/gtest.h>

using namespace verdanel;

namespace {

// Sets just the id, name, kind and groupId. Role, status, memberCount and openCount keep the
// defaults of TaskList, so a test that depends on one of them assigns it afterwards. An area is a
// list of kind "group": makeList("g", "Casa", "group") builds the area that a list with the group
// "g" belongs to.
TaskList makeList(const QString& id, const QString& name, const QString& kind = QStringLiteral("list"),
                  std::optional<QString> group = std::nullopt) {
    TaskList l;
    l.id = id;
    l.name = name;
    l.kind = kind;
    l.groupId = group;
    return l;
}

// isInbox is what makes this the inbox, not its name. "Semillas" is in none of the expected
// labels: the row reads "Bandeja", and the id "in" stays out of the expected rowOrder because the
// inbox counts as a top item.
TaskList inbox() {
    TaskList l = makeList(QStringLiteral("in"), QStringLiteral("Semillas"));
    l.isInbox = true;
    return l;
}

// Fills the two orders and leaves the hidden views, collapsed keys, counts, filters and current
// view for a test to set. topOrder names "assigned" although that row needs a shared list, so
// expected labels skip it unless a test shares one.
NavInputs inputs(QList<TaskList> lists, const QString& mode) {
    NavInputs in;
    in.lists = std::move(lists);
    in.groupMode = mode;
    in.topOrder = {"myDay", "habits", "planned", "important", "assigned", "inbox", "all"};
    in.typeOrder = {"projects", "lists"};
    return in;
}

// Comparing the whole list of titles checks the number of sections and their order in one step.
QStringList sectionTitles(const NavModel& m) {
    QStringList out;
    for (const NavSection& s : m.sections) out << s.title;
    return out;
}

// Keeps the order of the rows, so a comparison checks where a row stands as well as that it
// exists.
QStringList labels(const NavSection& s) {
    QStringList out;
    for (const NavRow& r : s.rows) out << r.label;
    return out;
}

}  // namespace

// With no area in the input, the single section is titled "Listas" and holds the top items
// followed by the plain lists. "Asignadas a mí" is missing because no list is shared.
TEST(NavModel, AreaModeWithoutAreasShowsOneListsSection) {
    const NavModel m = buildNavModel(inputs({inbox(), makeList("a", "Compra")}, "area"));
    EXPECT_EQ(m.mode, "area");
    EXPECT_EQ(sectionTitles(m), QStringList{"Listas"});
    // The key stays "noarea" although the title differs, so code that looks the section up does
    // not depend on which title is shown.
    EXPECT_EQ(m.sections[0].objectKey(), "seccion-noarea");
    EXPECT_TRUE(m.sections[0].groupControls);
    EXPECT_EQ(labels(m.sections[0]), (QStringList{"Mi día", "Hábitos", "Planeado", "Importante", "Bandeja", "Todas", "Compra"}));
}

// An unknown mode falls back to the "type" layout but leaves checkedMode empty. That keeps it
// apart from a stored "type", which gives the same layout with its own entry checked.
TEST(NavModel, UnknownStoredModeIsTypeWithoutCheck) {
    const NavModel m = buildNavModel(inputs({inbox()}, "whatever"));
    EXPECT_EQ(m.mode, "type");
    EXPECT_FALSE(m.checkedMode.has_value());
    EXPECT_EQ(buildNavModel(inputs({inbox()}, "type")).checkedMode, QString("type"));
}

// The area "g" holds nothing but the harvested "p", so it counts as empty. It has to appear while
// a list is dragged, or there would be nothing to drop the list on.
TEST(NavModel, HarvestedProjectsNeverShowAndTheirAreaOnlyWhileAListIsDragged) {
    TaskList area = makeList("g", "Casa", "group");
    TaskList done = makeList("p", "Viejo", "project", "g");
    done.status = "harvested";
    TaskList live = makeList("q", "Nuevo", "project");
    NavInputs in = inputs({inbox(), area, done, live}, "area");
    NavModel m = buildNavModel(in);
    // The title is "Sin área" here, not "Listas": an area exists in the input even though its
    // section is not shown.
    EXPECT_EQ(sectionTitles(m), QStringList{"Sin área"});
    EXPECT_FALSE(m.rowOrder.contains("p"));
    in.draggingList = true;
    m = buildNavModel(in);
    ASSERT_EQ(sectionTitles(m), (QStringList{"Sin área", "Casa"}));
    EXPECT_TRUE(m.sections[1].rows.isEmpty());
    // The other two modes drop the harvested project as well. rowOrder holds "q" alone because top
    // items, the inbox among them, are not part of it.
    for (const char* mode : {"type", "alpha"}) {
        const NavModel other = buildNavModel(inputs({inbox(), done, live}, mode));
        EXPECT_EQ(other.rowOrder, QStringList{"q"}) << mode;
    }
}

// Of the three hidden keys only "planned" takes effect: "Hábitos" and "Bandeja" stay in the
// labels. A hidden key for habits or the inbox is therefore harmless to the model.
TEST(NavModel, AssignedOnlyWhenSharedAndOnlySmartViewsHide) {
    NavInputs in = inputs({inbox(), makeList("a", "Compra")}, "type");
    in.hiddenViews = {"habits", "inbox", "planned"};
    NavModel m = buildNavModel(in);
    EXPECT_EQ(labels(m.sections[0]), (QStringList{"Mi día", "Hábitos", "Importante", "Bandeja", "Todas"}));
    // Index 1 is "Compra", since the inbox comes first in the input. A second member makes the
    // list shared, and that alone brings in the assigned row.
    in.lists[1].memberCount = 2;
    m = buildNavModel(in);
    EXPECT_TRUE(labels(m.sections[0]).contains("Asignadas a mí"));
    // Hiding wins over sharing: the list still has two members, yet the row goes.
    in.hiddenViews.insert("assigned");
    EXPECT_FALSE(labels(buildNavModel(in).sections[0]).contains("Asignadas a mí"));
}

// Top rows take their counts from three places: smartCounts by view, filterCounts by filter id,
// and habitsDue for the habits row. The lists follow in a section of their own, with their area as
// a badge.
TEST(NavModel, CountsLabelsAndBadges) {
    TaskList area = makeList("g", "Casa", "group");
    TaskList list = makeList("a", "Compra", "list", "g");
    list.openCount = 4;
    TaskList stray = makeList("b", "Suelta", "list", "nope");  // not one of the user's areas: no badge
    SavedFilter f;
    f.id = "f1";
    f.name = "Urgente";
    NavInputs in = inputs({inbox(), area, list, stray}, "type");
    in.filters = {f};
    // A saved filter stands in the top order as "f:" followed by its id. "f:f1" finds the filter
    // above; "f:gone" matches none.
    in.topOrder << "f:f1" << "f:gone";
    in.smartCounts = {{SmartView::myDay, 2}, {SmartView::all, 9}, {SmartView::planned, 0}};
    in.filterCounts = {{"f1", 3}};
    in.habitsDue = 1;
    in.current = ListViewRef{"a"};
    const NavModel m = buildNavModel(in);
    // typeOrder names projects and lists, but there is no project in the input, so the result is
    // the top section and "Listas" without an empty section between them.
    ASSERT_EQ(m.sections.size(), 2);
    QMap<QString, int> counts;
    for (const NavRow& r : m.sections[0].rows) counts.insert(r.label, r.count);
    EXPECT_EQ(counts.value("Mi día"), 2);
    EXPECT_EQ(counts.value("Todas"), 0);  // never shown
    EXPECT_EQ(counts.value("Hábitos"), 1);
    EXPECT_EQ(counts.value("Urgente"), 3);
    EXPECT_EQ(m.sections[0].rows.last().rowKey(), "lista-inteligente-f1");  // the missing filter has no row
    const NavSection& lists = m.sections[1];
    EXPECT_EQ(lists.title, "Listas");
    EXPECT_TRUE(lists.objectKey().isEmpty());
    EXPECT_EQ(lists.rows[0].badge, "Casa");
    EXPECT_TRUE(lists.rows[0].selected);
    EXPECT_EQ(lists.rows[1].badge, "");
    // Without a matching filter topLabel returns the key itself, so a caller gets a non-empty text
    // even for a stale entry.
    EXPECT_EQ(topLabel("f:gone", {}, {}), "f:gone");
    EXPECT_EQ(topLabel("inbox", {}, {}), "Bandeja");
}

TEST(NavModel, CollapsedSectionsHideRowsButKeepTheRowOrder) {
    TaskList area = makeList("g", "Casa", "group");
    NavInputs in = inputs({inbox(), area, makeList("a", "Compra", "list", "g"), makeList("b", "Trabajo")}, "area");
    // Sections are named here by key: "noarea" for the lists outside an area and the area's own id
    // for the rest. In type mode the top section goes by "smart" instead.
    in.collapsed = {"noarea", "g"};
    NavModel m = buildNavModel(in);
    EXPECT_TRUE(m.sections[0].rows.isEmpty());  // the top items live here and fold with it
    EXPECT_TRUE(m.sections[1].rows.isEmpty());
    // rowOrder follows the order of the sections, so "b", which has no area, precedes "a" from
    // Casa although the input has them the other way round. In type mode below, the input order
    // returns. Folding changes neither.
    EXPECT_EQ(m.rowOrder, (QStringList{"b", "a"}));
    in.groupMode = "type";
    in.collapsed = {"smart"};
    m = buildNavModel(in);
    EXPECT_TRUE(m.sections[0].rows.isEmpty());
    EXPECT_EQ(m.rowOrder, (QStringList{"a", "b"}));
}

// Case is ignored but accents are not folded. "huerto" comes before "Hábitos" because "u" sorts
// before "á", and "Árboles" lands after "Zanahorias" for the same reason. A locale-aware
// comparison would break both expectations.
TEST(NavModel, AlphabeticalModeMixesTopItemsAndSortsAccentsAfterZ) {
    const NavModel m = buildNavModel(inputs(
        {inbox(), makeList("a", "Zanahorias"), makeList("b", "Árboles"), makeList("c", "huerto", "project")}, "alpha"));
    ASSERT_EQ(m.sections.size(), 1);
    EXPECT_EQ(m.sections[0].title, "Todas (A–Z)");
    EXPECT_EQ(labels(m.sections[0]),
              (QStringList{"Bandeja", "huerto", "Hábitos", "Importante", "Mi día", "Planeado", "Todas", "Zanahorias",
                           "Árboles"}));
    // The same sort applies to rowOrder with the top items left out: huerto, Zanahorias, Árboles.
    EXPECT_EQ(m.rowOrder, (QStringList{"c", "a", "b"}));
}

// The two flags of tapSpace are toggle and range. A tap that only picks returns an empty result; a
// plain tap returns the view to open.
TEST(NavPick, ShiftBeforeAnyPlainClickThenExtends) {
    const QStringList order{"a", "b", "c", "d"};
    NavPick pick;
    // With no anchor yet, a range tap picks just its own row and makes it the anchor. The next one
    // spans from "c" back to "a", and the pick comes out in row order while the anchor stays at
    // "c".
    EXPECT_FALSE(tapSpace(pick, "c", false, true, order, SmartViewRef{SmartView::myDay}));
    EXPECT_EQ(pick.picked, QStringList{"c"});
    EXPECT_FALSE(tapSpace(pick, "a", false, true, order, SmartViewRef{SmartView::myDay}));
    EXPECT_EQ(pick.picked, (QStringList{"a", "b", "c"}));
    EXPECT_EQ(pick.anchor, QString("c"));

    // With a list open, the first toggle picks it too.
    NavPick open;
    tapSpace(open, "d", true, false, order, ListViewRef{"b"});
    EXPECT_EQ(open.picked, (QStringList{"b", "d"}));
    // Toggling a picked row takes it out, and the open list is not added a second time although it
    // is the very row being toggled.
    tapSpace(open, "b", true, false, order, ListViewRef{"b"});
    EXPECT_EQ(open.picked, QStringList{"d"});

    // A plain click empties the pick and opens the list.
    const auto opened = tapSpace(open, "a", false, false, order, ListViewRef{"b"});
    EXPECT_EQ(opened, ViewRef(ListViewRef{"a"}));
    EXPECT_TRUE(open.picked.isEmpty());
    // The plain click leaves an anchor even though nothing is picked, so a later range tap has a
    // row to start from.
    EXPECT_EQ(open.anchor, QString("a"));

    // "x" is no longer among the rows, as after a list is deleted, so keepOnly drops it and leaves
    // "a" picked.
    NavPick gone{{"a", "x"}, "x"};
    gone.keepOnly(order);
    EXPECT_EQ(gone.picked, QStringList{"a"});
}

// When the list acted on is part of the pick, the action covers the whole pick. The order comes
// from the rows, so "c", "a" becomes "a", "c".
TEST(NavPick, TargetsArePickedRowsInRowOrderSkippingMissing) {
    const QStringList order{"a", "b", "c"};
    NavPick pick{{"c", "a", "gone"}, "a"};
    auto lookup = [](const QString& id) -> std::optional<TaskList> {
        if (id == "gone") return std::nullopt;
        return makeList(id, id);
    };
    QStringList ids;
    for (const TaskList& l : targetsFor(makeList("c", "c"), pick, order, lookup)) ids << l.id;
    EXPECT_EQ(ids, (QStringList{"a", "c"}));
    // "b" is not picked, so it is acted on alone and the pick is ignored.
    EXPECT_EQ(targetsFor(makeList("b", "b"), pick, order, lookup).size(), 1);
}

// Both helpers answer with the key that the moved item should precede, and the moved item itself
// cannot be the answer. Moving "all" after "inbox" would name "all", so the search goes past it
// and reaches the end.
TEST(NavDrop, TopOrderLandsBeforeTheRightKey) {
    const QStringList order{"myDay", "habits", "planned", "inbox", "all"};
    EXPECT_EQ(reorderTopBefore(order, "habits", "inbox", NavSide::after), "all");
    EXPECT_EQ(reorderTopBefore(order, "habits", "all", NavSide::after), "");
    EXPECT_EQ(reorderTopBefore(order, "all", "inbox", NavSide::after), "");
    EXPECT_EQ(reorderTopBefore(order, "habits", "inbox", NavSide::before), "inbox");
    // For lists the end is an empty optional, where the top order uses an empty string. "b" after
    // "a" skips "b" itself and gives "c".
    EXPECT_EQ(listDropBefore({"a", "b", "c"}, "b", "a", NavSide::after), std::optional<QString>("c"));
    EXPECT_EQ(listDropBefore({"a", "b", "c"}, "a", "c", NavSide::after), std::nullopt);
}

TEST(NavDrop, WhatEachTargetTakes) {
    Task t;
    t.id = "t";
    t.listId = "a";
    // A view takes a task when the drop would change something. The bare task has no date and is
    // not in My Day, so both accept it; "all" and "habits" have nothing to set on a task.
    EXPECT_TRUE(smartTakesTask("planned", t, "u"));
    EXPECT_TRUE(smartTakesTask("myDay", t, "u"));
    EXPECT_FALSE(smartTakesTask("all", t, "u"));
    EXPECT_FALSE(smartTakesTask("habits", t, "u"));
    // The task now has already what each of the four views in the loop would give it, so all four
    // refuse.
    t.dueDate = QDate(2025, 7, 1);
    t.isImportant = true;
    t.assigneeId = "u";
    t.inMyDay = true;
    for (const char* key : {"planned", "important", "assigned", "myDay"}) EXPECT_FALSE(smartTakesTask(key, t, "u")) << key;

    const TaskList a = makeList("a", "A"), b = makeList("b", "B");
    EXPECT_FALSE(listTakesTask(a, t));  // already at its top level
    EXPECT_TRUE(listTakesTask(b, t));
    Task sub = t;
    sub.parentId = "p";
    EXPECT_TRUE(listTakesTask(a, sub));  // a subtask moves to the top level
    // A copy of "b" that differs in its role alone, which shows that the role is the reason for
    // the refusal.
    TaskList viewer = b;
    viewer.role = "viewer";
    EXPECT_FALSE(listTakesTask(viewer, t));
    EXPECT_FALSE(listTakesTask(makeList("g", "G", "group"), t));

    EXPECT_TRUE(rowTakesList(a, false, b, true));
    EXPECT_FALSE(rowTakesList(a, true, b, true));  // picked lists onto a picked row
    EXPECT_FALSE(rowTakesList(a, false, a, false));
    // The inbox is refused on either side: it cannot be moved among the lists, and no list can be
    // dropped beside it.
    EXPECT_FALSE(rowTakesList(inbox(), false, b, false));
    EXPECT_FALSE(rowTakesList(a, false, inbox(), false));
    // A list without an area is already where this drop would put it. The next two lines apply the
    // same rule: "c" may leave "g", but may not be dropped on "g" again.
    EXPECT_FALSE(noAreaTakesList(b));
    EXPECT_TRUE(noAreaTakesList(makeList("c", "C", "list", "g")));
    EXPECT_FALSE(areaTakesList(makeList("g", "G", "group"), makeList("c", "C", "list", "g")));
}

// planSpaceDrop takes the lists, the id to place them before (empty for the end), whether the area
// changes, the new area (empty for none) and the known areas. It returns the steps and the notice
// without carrying anything out, so each case can be checked as plain data.
TEST(NavDrop, SpaceDropPlans) {
    TaskList area = makeList("g", "Casa", "group");
    TaskList readOnlyArea = makeList("h", "Oficina", "group");
    readOnlyArea.role = "viewer";
    const QList<TaskList> areas{area, readOnlyArea};
    TaskList mine = makeList("a", "Compra");
    TaskList shared = makeList("b", "Compartida");
    // "mine" keeps the default role and is treated as owned. An editor may move a list among the
    // others but not change its area.
    shared.role = "editor";
    TaskList inArea = makeList("c", "Jardín", "list", "g");

    SpaceDropPlan p = planSpaceDrop({shared}, QString("a"), true, QString("g"), areas);
    EXPECT_EQ(p.notice, "Solo quien es dueño de «Compartida» puede cambiarla de área");
    EXPECT_TRUE(p.steps.isEmpty());
    p = planSpaceDrop({mine}, QString("a"), true, QString("h"), areas);
    EXPECT_TRUE(p.steps.isEmpty());

    // The group step comes first and the placing step second, with the id to land before as its
    // value. A single list leaves the pick alone.
    p = planSpaceDrop({mine}, QString("c"), true, QString("g"), areas);
    EXPECT_EQ(p.notice, "«Compra» → Casa");
    ASSERT_EQ(p.steps.size(), 2);
    EXPECT_EQ(p.steps[0].kind, SpaceDropStep::Kind::setGroup);
    EXPECT_EQ(p.steps[1].value, QString("c"));
    EXPECT_FALSE(p.clearPick);

    p = planSpaceDrop({inArea}, std::nullopt, true, std::nullopt, areas);
    EXPECT_EQ(p.notice, "«Jardín» sin área");
    EXPECT_EQ(p.steps.size(), 2);
    EXPECT_EQ(p.steps[1].value, std::nullopt);

    // Without a change of area only the place moves, silently, and never before itself.
    p = planSpaceDrop({shared}, QString("c"), false, QString("g"), areas);
    EXPECT_TRUE(p.notice.isEmpty());
    EXPECT_EQ(p.steps.size(), 1);
    // Placing "a" before itself changes nothing, so the plan is empty.
    EXPECT_TRUE(planSpaceDrop({mine}, QString("a"), false, std::nullopt, areas).steps.isEmpty());

    // "a" needs a new group, "b" is skipped as not owned, and "c" is already in "g" but still
    // counts as moved. That makes 2 in the notice.
    p = planSpaceDrop({mine, shared, inArea}, std::nullopt, true, QString("g"), areas);
    EXPECT_EQ(p.notice, "2 → Casa · 1 no son tuyos");
    EXPECT_TRUE(p.clearPick);
    EXPECT_EQ(p.steps.size(), 3);  // group of "a", then "a" and "c" to the end
    p = planSpaceDrop({mine, shared}, QString("x"), false, std::nullopt, areas);
    EXPECT_EQ(p.notice, "2 movidos");
    // "a" has no area already but is counted, hence 2 in the notice with a single step.
    p = planSpaceDrop({mine, inArea}, QString("a"), true, std::nullopt, areas);
    EXPECT_EQ(p.notice, "2 sin área");
    EXPECT_EQ(p.steps.size(), 1);  // only the group of "c": "before" is one of the targets
    // A read-only area refuses owned lists as well, so none moves and both are counted in the
    // second half of the notice.
    p = planSpaceDrop({mine, inArea}, std::nullopt, true, QString("h"), areas);
    EXPECT_EQ(p.notice, "0 → Oficina · 2 no son tuyos");
    EXPECT_TRUE(p.steps.isEmpty());
    // Moving a list needs ownership of it and, where an area is named, the right to change that
    // area.
    EXPECT_TRUE(canMoveTo(mine, std::nullopt, areas));
    EXPECT_FALSE(canMoveTo(mine, QString("h"), areas));
    EXPECT_FALSE(canMoveTo(shared, std::nullopt, areas));
}

TEST(SyncIndicatorText, Table) {
    // The pending count shows only when offline and above zero: 3 adds the second half of the
    // text, 0 leaves it out. An error shows its message, or a general text without one, and
    // ignores the count. Syncing, idle and no status stay hidden even with 4 pending.
    struct Case {
        std::optional<SyncStatus> status;
        std::optional<QString> message;
        int pending;
        bool shown;
        QString text;
    } cases[] = {
        {SyncStatus::offline, std::nullopt, 3, true, "Sin conexión · 3 cambios se enviarán al volver"},
        {SyncStatus::offline, std::nullopt, 0, true, "Sin conexión"},
        {SyncStatus::error, std::nullopt, 0, true, "Error al sincronizar · toca para reintentar"},
        {SyncStatus::error, QString("El servidor no responde"), 2, true, "El servidor no responde · toca para reintentar"},
        {SyncStatus::syncing, std::nullopt, 4, false, ""},
        {SyncStatus::idle, std::nullopt, 4, false, ""},
        {std::nullopt, std::nullopt, 0, false, ""},
    };
    for (const Case& c : cases) {
        const SyncIndicatorView v = syncIndicatorView(c.status, c.message, c.pending);
        // The expected text is printed on failure to tell which row of the table broke.
        EXPECT_EQ(v.shown, c.shown) << c.text.toStdString();
        EXPECT_EQ(v.text, c.text);
    }
    EXPECT_TRUE(syncIndicatorView(SyncStatus::error, std::nullopt, 0).danger);
    EXPECT_FALSE(syncIndicatorView(SyncStatus::offline, std::nullopt, 0).danger);
}

TEST(GardenNavCard, SummaryLinesAndChipColours) {
    auto project = [](const char* status) {
        TaskList p = makeList("p", "P", "project");
        p.status = QString(status);
        return p;
    };
    // The four cases fall through in order: no project at all, nothing but harvested ones, some
    // left but none growing, and some growing. In the last, 2 of 3 unharvested projects are
    // growing, and that number wins over the total on the island.
    EXPECT_EQ(navGardenSummary({}), "Planta tu primer proyecto");
    EXPECT_EQ(navGardenSummary({project("harvested"), project("harvested")}), "Planta el siguiente proyecto");
    EXPECT_EQ(navGardenSummary({project("dormant"), project("harvested")}), "1 en la isla");
    EXPECT_EQ(navGardenSummary({project("growing"), project("growing"), project("seed")}), "2 creciendo");
    // QColor built from a plain number ignores the alpha byte, so these six-digit values are
    // opaque colours.
    const SeasonChipColours winter = seasonChipColours(Season::winter, true);
    EXPECT_EQ(winter.chip, QColor(0x173544));
    EXPECT_EQ(winter.text, QColor(0x8EC3DD));
    EXPECT_EQ(seasonChipColours(Season::summer, false).chip, QColor(0xE3EDCB));
}
