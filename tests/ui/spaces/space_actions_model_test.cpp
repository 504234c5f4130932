// The rules of the space menus and pickers: entries by role, kind and inbox, the bulk subsets and
// counts, the area picker's rows and moves, the merge candidates and what a rename writes.
#include "ui/spaces/space_actions_model.h"

#include <gtest/gtest.h>

using namespace verdanel;

namespace {

// The defaults describe a plain list the user owns, outside every area, so each case spells out
// only what differs. Inbox flag, open count and emoji are not parameters; tests that need them set
// them on the returned value.
TaskList space(const QString& id, const QString& name, const QString& kind = QStringLiteral("list"),
               const QString& role = QStringLiteral("owner"), std::optional<QString> group = std::nullopt) {
    TaskList l;
    l.id = id;
    l.name = name;
    l.kind = kind;
    l.role = role;
    l.groupId = std::move(group);
    return l;
}

// Keeps only the values in menu order, so one comparison catches a missing, an extra and a
// misplaced entry. Dividers and danger flags are lost here and are checked separately.
QStringList values(const QList<SpaceMenuEntry>& entries) {
    QStringList out;
    for (const SpaceMenuEntry& e : entries) out << e.value;
    return out;
}

QStringList labels(const QList<SpaceMenuEntry>& entries) {
    QStringList out;
    for (const SpaceMenuEntry& e : entries) out << e.label;
    return out;
}

}  // namespace

TEST(SpaceMenus, EntriesByRoleKindAndInbox) {
    TaskList inbox = space("in", "Semillas");
    inbox.isInbox = true;
    const TaskList project = space("p", "Huerto & <b>riego</b>", "project", "owner", QStringLiteral("a1"));
    // `what` is printed when a row fails, and `showOpen` is passed on as the second argument of
    // spaceMenuEntries. The same inbox appears with both settings: with false nothing is left, so
    // callers can get an empty menu.
    struct Case {
        const char* what;
        TaskList list;
        bool showOpen;
        QStringList values;
    } cases[] = {
        {"inbox", inbox, true, {"open"}},
        {"inbox, already open", inbox, false, {}},
        {"owned list", space("l", "Compra"), true,
         {"open", "edit", "area", "to_project", "merge", "settings", "delete"}},
        {"owned project in an area", project, false, {"edit", "status", "area", "to_list", "settings", "delete"}},
        {"editor's project", space("p2", "Obra", "project", "editor"), true,
         {"open", "edit", "status", "settings", "leave"}},
        {"editor's list", space("l2", "Casa", "list", "editor"), true, {"open", "edit", "settings", "leave"}},
        {"viewer", space("l3", "Lecturas", "list", "viewer"), true, {"open", "settings", "leave"}},
    };
    for (const Case& c : cases) EXPECT_EQ(values(spaceMenuEntries(c.list, c.showOpen)), c.values) << c.what;

    // The project from the table, now with "open" shown, so seven labels are expected instead of
    // six values. It is in area a1, hence "Cambiar de área…"; the list below has no area and gets
    // "Poner en un área…".
    const QList<SpaceMenuEntry> owned = spaceMenuEntries(project, true);
    EXPECT_EQ(labels(owned), (QStringList{"Abrir", "Renombrar…", "Cambiar estado…", "Cambiar de área…",
                                          "Convertir en lista", "Compartir y ajustes", "Eliminar proyecto…"}));
    const QList<SpaceMenuEntry> list = spaceMenuEntries(space("l", "Compra"), true);
    // The indexes follow the owned-list row of the table: 0 open, 1 edit, 2 area, 3 to_project. A
    // new entry placed before any of these shifts the checks below.
    EXPECT_EQ(list[1].label, QStringLiteral("Nombre e icono…"));
    EXPECT_EQ(list[2].label, QStringLiteral("Poner en un área…"));
    EXPECT_EQ(list.last().label, QStringLiteral("Eliminar lista…"));
    // The conversion entry carries the glyph of the kind it converts to, not that of the list it
    // is opened on.
    EXPECT_EQ(list[3].icon, spaceglyph::kProject);
    // Only the destructive last entry is danger, with its divider.
    for (const SpaceMenuEntry& e : list) EXPECT_EQ(e.danger, e.value == "delete") << e.value.toStdString();
    for (const SpaceMenuEntry& e : list) EXPECT_EQ(e.divider, e.value == "delete") << e.value.toStdString();
    EXPECT_EQ(spaceMenuEntries(space("l3", "Lecturas", "list", "viewer"), true).last().label,
              QStringLiteral("Salir de la lista…"));
}

TEST(SpaceMenus, AreaEntriesForOwnerEditorAndViewer) {
    // Both "vision" and "group" are kinds of area; the cases here use one for the owner and the
    // other for editor and viewer, so the two must be treated alike.
    const TaskList owned = space("a", "Casa", "vision");
    EXPECT_EQ(values(areaMenuEntries(owned)), (QStringList{"project", "list", "edit", "settings", "delete"}));
    EXPECT_EQ(labels(areaMenuEntries(owned)), (QStringList{"Nuevo proyecto aquí", "Nueva lista aquí", "Nombre e icono…",
                                                           "Compartir y ajustes", "Eliminar área…"}));
    // Entry 2 is "edit": its divider parts the two creating entries from those that act on the
    // area itself, so a divider does not imply danger.
    EXPECT_TRUE(areaMenuEntries(owned)[2].divider);
    EXPECT_FALSE(areaMenuEntries(owned)[2].danger);
    EXPECT_EQ(values(areaMenuEntries(space("a", "Casa", "group", "editor"))),
              (QStringList{"project", "list", "edit", "settings", "leave"}));
    EXPECT_EQ(values(areaMenuEntries(space("a", "Casa", "group", "viewer"))), (QStringList{"settings", "leave"}));
    EXPECT_EQ(areaMenuEntries(space("a", "Casa", "group", "viewer")).last().label, QStringLiteral("Salir del área…"));
}

TEST(SpaceMenus, BulkEntriesCountsAndNotices) {
    TaskList a = space("a", "Compra");
    // The open counts 2, 0 and 5 add up to the 7 pending tasks quoted in the delete message below.
    a.openCount = 2;
    TaskList b = space("b", "Lecturas");
    b.openCount = 0;
    TaskList c = space("c", "Huerto", "project");
    c.openCount = 5;
    const QList<TaskList> three{a, b, c};
    EXPECT_EQ(bulkMenuTitle(three), QStringLiteral("3 seleccionados"));
    // Each bulk entry counts only the spaces it applies to. Two of the three are lists, so "to
    // project" says 2; just one is a project, so "to list" carries no number.
    EXPECT_EQ(labels(bulkMenuEntries(three)),
              (QStringList{"Poner en un área…", "Cambiar estado…", "Convertir 2 en proyectos", "Convertir en lista",
                           "Eliminar 3…"}));
    const SpaceSelection s = spaceSelection(three);
    EXPECT_EQ(bulkDeleteTitle(s), QStringLiteral("Eliminar 3 listas y proyectos"));
    EXPECT_EQ(bulkDeleteMessage(s), QStringLiteral("«Compra», «Lecturas», «Huerto» se borrarán con todas sus tareas "
                                                   "(7 pendientes) para todas las personas. No se puede deshacer."));

    // An owned and an edited list converted: one stays as it was.
    const QList<TaskList> mixed{space("o", "Mía"), space("e", "Compartida", "list", "editor")};
    // No status or to_list entry, because neither space is a project. The delete entry stays
    // although only one of the two is owned.
    EXPECT_EQ(values(bulkMenuEntries(mixed)), (QStringList{"area", "to_project", "delete"}));
    // Only the owned list can be converted, and a subset of one is worded without a count even
    // though two spaces are selected.
    EXPECT_EQ(labels(bulkMenuEntries(mixed))[1], QStringLiteral("Convertir en proyecto"));
    EXPECT_EQ(unchangedNotice(unchangedCount("to_project", mixed)),
              QStringLiteral("1 no se han cambiado: solo quien es dueño puede hacerlo"));
    // Moving and deleting need ownership just as converting does: two selected, one owned, so one
    // is left unchanged.
    EXPECT_EQ(unchangedCount("area", mixed), 1);
    EXPECT_EQ(unchangedCount("delete", mixed), 1);
    // Status is looser than the other actions: the table above also offers it to an editor. Here
    // the viewer's project is the one left out, while the owned project c can change.
    EXPECT_EQ(unchangedCount("status", {space("p", "Obra", "project", "viewer"), c}), 1);
    EXPECT_EQ(unchangedNotice(0), QString());

    // Areas and spaces the user may not change give an empty menu.
    EXPECT_TRUE(bulkMenuEntries({space("v", "Casa", "vision"), space("w", "Otra", "list", "viewer")}).isEmpty());
}

TEST(AreaPicker, RowsChecksAndMoves) {
    const TaskList casa = space("a1", "Casa", "vision");
    const TaskList obra = space("a2", "Obra", "group");
    // An area the user only views. It is missing from every expected row list below, since spaces
    // cannot be put into it.
    const TaskList ajena = space("a3", "Ajena", "group", "viewer");
    const QList<TaskList> spaces{space("in", "Semillas"), casa, obra, ajena};
    // Flattens each row to its label plus "*" when checked, so order, presence and check are
    // compared together.
    auto kinds = [](const AreaPicker& p) {
        QStringList out;
        for (const AreaPickerRow& r : p.rows) out << r.label + (r.checked ? "*" : "");
        return out;
    };
    // Two spaces in different areas: no check, "Sin área" offered.
    const QList<TaskList> two{space("l1", "Compra", "list", "owner", QStringLiteral("a1")),
                              space("l2", "Huerto", "project", "owner", QStringLiteral("a2"))};
    const AreaPicker mixed = areaPicker(two, spaces);
    // Areas a1 and a2 differ, so the current area is a marker that matches no row, which is why no
    // label below has a star.
    EXPECT_EQ(mixed.current, kMixedArea);
    EXPECT_EQ(mixed.title, QStringLiteral("Área de 2 espacios"));
    EXPECT_EQ(kinds(mixed), (QStringList{"Casa", "Obra", "Sin área", "Nueva área…"}));
    // None, while areas exist: no "Sin área".
    const AreaPicker none = areaPicker({space("l1", "Compra & co")}, spaces);
    EXPECT_EQ(none.title, QStringLiteral("Área de «Compra & co»"));
    EXPECT_EQ(kinds(none), (QStringList{"Casa", "Obra", "Nueva área…"}));
    EXPECT_TRUE(none.rows.last().subtitle.isEmpty());
    // In an area: it is checked, and "Sin área" is offered unchecked.
    EXPECT_EQ(kinds(areaPicker({two[0]}, spaces)), (QStringList{"Casa*", "Obra", "Sin área", "Nueva área…"}));
    // No areas at all: "Sin área" checked, and the new area explained.
    const AreaPicker empty = areaPicker({space("l1", "Compra")}, {space("in", "Semillas")});
    EXPECT_EQ(kinds(empty), (QStringList{"Sin área*", "Nueva área…"}));
    EXPECT_EQ(empty.rows.last().subtitle, QStringLiteral("Agrupa listas y proyectos de una parte de tu vida"));
    EXPECT_EQ(empty.rows.last().value, kNewArea);

    // Moves: owned spaces not already there; the same area moves nothing.
    const QList<TaskList> three{two[0], two[1], space("l3", "Ajena", "list", "editor")};
    // l1 is already in a1 and l3 is only edited, so l2 alone moves.
    EXPECT_EQ(areaMoves(three, "a1"), (QStringList{"l2"}));
    // An empty id means "no area": both owned spaces leave theirs, and the edited one is still
    // skipped.
    EXPECT_EQ(areaMoves(three, ""), (QStringList{"l1", "l2"}));
    EXPECT_TRUE(areaMoves({two[0]}, "a1").isEmpty());
}

TEST(MergeAndRename, CandidatesInCodeUnitOrderAndTheWrites) {
    TaskList inbox = space("in", "Semillas");
    inbox.isInbox = true;
    const TaskList source = space("s", "Compra");
    // The source itself, the viewed list, the project and the area must all drop out; the inbox,
    // the owned lists and the edited list remain, five in all.
    const QList<TaskList> spaces{inbox,
                                 source,
                                 space("b", "zapatos"),
                                 space("c", "Álbum"),
                                 space("d", "Zoo"),
                                 space("e", "Ajena", "list", "viewer"),
                                 space("f", "Huerto", "project"),
                                 space("g", "Casa", "vision"),
                                 space("h", "Banco", "list", "editor")};
    QStringList names;
    for (const TaskList& l : mergeCandidates(source, spaces)) names << l.displayName();
    // Code-unit order: upper case before lower case, accented letters last.
    EXPECT_EQ(names, (QStringList{"Bandeja", "Banco", "Zoo", "zapatos", "Álbum"}));
    EXPECT_EQ(mergeChooserTitle(source), QStringLiteral("Unir «Compra» con…"));
    EXPECT_EQ(mergeConfirmMessage(3, source, inbox),
              QStringLiteral("Sus 3 tareas (con subtareas y hechas) pasarán a «Bandeja» y se eliminará «Compra»."));

    TaskList named = space("l", "Compra");
    named.emoji = QStringLiteral("🛒");
    // An empty `writesName` or `writesEmoji` means that field is not written at all, which differs
    // from writing an empty string. In the second row the emoji is taken away from a list that had
    // one, so "" is written to clear it.
    struct Case {
        QString name;
        std::optional<QString> emoji;
        std::optional<QString> writesName;
        std::optional<QString> writesEmoji;
    } cases[] = {
        {"Compra", QStringLiteral("🛒"), std::nullopt, std::nullopt},
        {"Compra", std::nullopt, std::nullopt, QString("")},
        {"Súper", QStringLiteral("🛒"), QString("Súper"), std::nullopt},
        {"Súper", QStringLiteral("🥕"), QString("Súper"), QString("🥕")},
    };
    for (const Case& c : cases) {
        const SpaceRename r = spaceRename(named, c.name, c.emoji);
        EXPECT_EQ(r.name, c.writesName) << c.name.toStdString();
        EXPECT_EQ(r.emoji, c.writesEmoji) << c.name.toStdString();
    }
    // No icon before and none chosen is no change, so nothing is written, unlike the clearing case
    // above.
    EXPECT_FALSE(spaceRename(space("x", "Sin icono"), "Sin icono", std::nullopt).emoji);
}
