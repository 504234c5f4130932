/*
 * Decides what the space menus and pickers offer and how they word it, working only on TaskList
 * copies, with no widget, controller or kept state. The menu builders emit entries whose value
 * strings the handlers in space_actions.cpp compare literally, so both sides must change together.
 * For a selection, spaceSelection sorts the spaces into groups by right and kind, and the bulk
 * entries, notices and delete texts are drawn from those groups. The remaining functions build
 * picker rows and reduce a request to the changes that are really needed.
 */
#include "ui/spaces/space_actions_model.h"

#include <algorithm>

namespace verdanel {

namespace {

SpaceMenuEntry entry(const QString& value, const IconGlyph& icon, const QString& label) {
    return {false, false, icon, label, value};
}

// Sets both leading flags, divider and danger, so a destructive entry is set apart from the ones
// above it as well as coloured.
SpaceMenuEntry dangerEntry(const QString& value, const IconGlyph& icon, const QString& label) {
    return {true, true, icon, label, value};
}

QString quoted(const QString& name) { return QStringLiteral("«") + name + QStringLiteral("»"); }

}  // namespace

QList<SpaceMenuEntry> spaceMenuEntries(const TaskList& list, bool showOpen) {
    using namespace spaceglyph;
    QList<SpaceMenuEntry> out;
    if (showOpen) out << entry(QStringLiteral("open"), kOpen, QStringLiteral("Abrir"));
    // The inbox gets \"Abrir\" at most. With `showOpen` false the list is empty, and
    // _showSpaceMenu then answers nothing without showing a menu.
    if (list.isInbox) return out;
    const bool project = list.isProject();
    if (list.canEdit())
        out << entry(QStringLiteral("edit"), kEdit,
                     project ? QStringLiteral("Renombrar…") : QStringLiteral("Nombre e icono…"));
    if (project && list.canEdit()) out << entry(QStringLiteral("status"), kStatus, QStringLiteral("Cambiar estado…"));
    // For a plain list the user owns and can edit, the full order is open, edit, area, to_project,
    // merge, settings, delete. Someone who can edit but does not own it gets open, edit, settings,
    // leave.
    if (list.isOwner()) {
        out << entry(QStringLiteral("area"), kArea,
                     list.groupId ? QStringLiteral("Cambiar de área…") : QStringLiteral("Poner en un área…"));
        out << (project ? entry(QStringLiteral("to_list"), kList, QStringLiteral("Convertir en lista"))
                        : entry(QStringLiteral("to_project"), kProject, QStringLiteral("Convertir en proyecto")));
        // Only lists can be merged; mergeCandidates leaves projects out on the target side too.
        if (!project) out << entry(QStringLiteral("merge"), kMerge, QStringLiteral("Unir con otra lista…"));
    }
    out << entry(QStringLiteral("settings"), kSettings, QStringLiteral("Compartir y ajustes"));
    // Exactly one of the two is offered: an owner deletes, anybody else leaves.
    if (list.isOwner())
        out << dangerEntry(QStringLiteral("delete"), kDelete,
                           project ? QStringLiteral("Eliminar proyecto…") : QStringLiteral("Eliminar lista…"));
    else
        out << dangerEntry(QStringLiteral("leave"), kLeave, QStringLiteral("Salir de la lista…"));
    return out;
}

QList<SpaceMenuEntry> areaMenuEntries(const TaskList& area) {
    using namespace spaceglyph;
    QList<SpaceMenuEntry> out;
    if (area.canEdit()) {
        out << entry(QStringLiteral("project"), kProject, QStringLiteral("Nuevo proyecto aquí"));
        out << entry(QStringLiteral("list"), kList, QStringLiteral("Nueva lista aquí"));
        SpaceMenuEntry edit = entry(QStringLiteral("edit"), kEdit, QStringLiteral("Nombre e icono…"));
        // Separates the two creating entries from those about the area itself. The flag sits on
        // the lower entry because the divider is drawn above its owner.
        edit.divider = true;
        out << edit;
    }
    out << entry(QStringLiteral("settings"), kSettings, QStringLiteral("Compartir y ajustes"));
    if (area.isOwner()) out << dangerEntry(QStringLiteral("delete"), kDelete, QStringLiteral("Eliminar área…"));
    else out << dangerEntry(QStringLiteral("leave"), kLeave, QStringLiteral("Salir del área…"));
    return out;
}

SpaceSelection spaceSelection(const QList<TaskList>& lists) {
    SpaceSelection s;
    for (const TaskList& l : lists) {
        // Must stay ahead of the ownership filter: changing the stage needs only the right to
        // edit, so a project shared by someone else still counts here.
        if (l.isProject() && l.canEdit()) s.editableProjects << l;
        if (!l.isOwner() || l.isInbox || l.isArea()) continue;
        // `owned` is the sum of the two groups filled next. An owned project, an owned list and an
        // owned area give owned 2, ownedProjects 1 and ownedNonProjects 1, the area being dropped
        // above.
        s.owned << l;
        (l.isProject() ? s.ownedProjects : s.ownedNonProjects) << l;
    }
    return s;
}

QString bulkMenuTitle(const QList<TaskList>& lists) {
    return QString::number(lists.size()) + QStringLiteral(" seleccionados");
}

QList<SpaceMenuEntry> bulkMenuEntries(const QList<TaskList>& lists) {
    using namespace spaceglyph;
    const SpaceSelection s = spaceSelection(lists);
    QList<SpaceMenuEntry> out;
    // An entry appears only when its group has members, so a selection the user has no rights over
    // gives no entries and no menu.
    if (!s.owned.isEmpty()) out << entry(QStringLiteral("area"), kArea, QStringLiteral("Poner en un área…"));
    if (!s.editableProjects.isEmpty())
        out << entry(QStringLiteral("status"), kStatus, QStringLiteral("Cambiar estado…"));
    // The number is that of the spaces affected, not of those selected: with 4 selected and 3 of
    // them owned lists, the label reads \"Convertir 3 en proyectos\". A single one gets the
    // wording without a number.
    if (const qsizetype n = s.ownedNonProjects.size())
        out << entry(QStringLiteral("to_project"), kProject,
                     n == 1 ? QStringLiteral("Convertir en proyecto")
                            : QStringLiteral("Convertir %1 en proyectos").arg(n));
    if (const qsizetype n = s.ownedProjects.size())
        out << entry(QStringLiteral("to_list"), kList,
                     n == 1 ? QStringLiteral("Convertir en lista") : QStringLiteral("Convertir %1 en listas").arg(n));
    if (const qsizetype n = s.owned.size())
        out << dangerEntry(QStringLiteral("delete"), kDelete, QStringLiteral("Eliminar %1…").arg(n));
    return out;
}

int unchangedCount(const QString& action, const QList<TaskList>& lists) {
    // Plain lists in the selection are not counted, since a stage does not apply to them; only
    // projects the user cannot edit are.
    if (action == QLatin1String("status"))
        return int(std::count_if(lists.begin(), lists.end(), [](const TaskList& l) { return l.isProject() && !l.canEdit(); }));
    // Owned spaces that already have the wanted kind are not counted as left out, only those of
    // other owners.
    if (action == QLatin1String("to_project") || action == QLatin1String("to_list"))
        return int(std::count_if(lists.begin(), lists.end(), [](const TaskList& l) { return !l.isOwner(); }));
    // Everything outside `owned` counts, including a selected inbox or area: 5 selected with 3
    // owned gives 2.
    if (action == QLatin1String("area") || action == QLatin1String("delete"))
        return int(lists.size() - spaceSelection(lists).owned.size());
    return 0;
}

QString unchangedNotice(int count) {
    // Empty text tells snack() to show nothing.
    if (count <= 0) return {};
    return QString::number(count) + QStringLiteral(" no se han cambiado: solo quien es dueño puede hacerlo");
}

QString bulkDeleteTitle(const SpaceSelection& selection) {
    return QStringLiteral("Eliminar %1 listas y proyectos").arg(selection.owned.size());
}

QString bulkDeleteMessage(const SpaceSelection& selection) {
    QStringList names;
    int open = 0;
    for (const TaskList& l : selection.owned) {
        names << quoted(l.displayName());
        // Open tasks are added up over the owned spaces: lists with 3 and 4 open tasks are
        // announced as 7.
        open += l.openCount;
    }
    // arg() binds to the literal alone, before the joining, so a list whose name contains \"%1\"
    // is not altered by it.
    return names.join(QStringLiteral(", ")) +
           QStringLiteral(" se borrarán con todas sus tareas (%1 pendientes) para todas las personas. No se puede "
                          "deshacer.")
               .arg(open);
}

QString deleteSpaceTitle(const TaskList& list) { return QStringLiteral("Eliminar ") + quoted(list.name); }

QString deleteSpaceMessage(const TaskList& list) {
    // The two outcomes differ: deleting an area keeps its lists and projects, while deleting a
    // list takes its tasks along.
    return list.isArea() ? QStringLiteral("Sus proyectos y listas no se borran: pasan a «Sin área». No se puede deshacer.")
                         : QStringLiteral("Se borrará con todas sus tareas para todas las personas. No se puede deshacer.");
}

QString leaveSpaceTitle(const TaskList& list) { return QStringLiteral("Salir de ") + quoted(list.name); }

QString statusTitle(const TaskList& project) { return QStringLiteral("Estado de ") + quoted(project.displayName()); }

QString bulkStatusTitle(int projects) { return QStringLiteral("Estado de %1 proyectos").arg(projects); }

AreaPicker areaPicker(const QList<TaskList>& lists, const QList<TaskList>& spaces) {
    AreaPicker picker;
    if (!lists.isEmpty()) {
        picker.current = lists.first().groupId.value_or(QString());
        // Starts from the first space's area, where none counts as an empty id. The first space
        // that differs sets kMixedArea, and it stays set: areas A, B, A end as mixed, because A
        // does not equal the marker either.
        for (const TaskList& l : lists)
            if (l.groupId.value_or(QString()) != picker.current) picker.current = kMixedArea;
    }
    picker.title = lists.size() == 1 ? QStringLiteral("Área de ") + quoted(lists.first().displayName())
                                     : QStringLiteral("Área de %1 espacios").arg(lists.size());
    for (const TaskList& s : spaces) {
        // Only areas the user may edit are offered, so the current area can be absent from the
        // rows, and then none of them is checked.
        if (!s.isArea() || !s.canEdit()) continue;
        AreaPickerRow row;
        row.area = s;
        row.label = s.displayName();
        row.checked = s.id == picker.current;
        row.value = s.id;
        picker.rows << row;
    }
    // Taken before the two special rows are added, as it means that there is no area to choose.
    const bool noAreas = picker.rows.isEmpty();
    // \"Sin área\" is offered when there is an area to leave, or when no area exists. Ungrouped
    // spaces with areas to choose from do not get it. Its value is left unset, which areaMoves
    // treats as the target \"no area\".
    if (!picker.current.isEmpty() || noAreas) {
        AreaPickerRow none;
        none.kind = AreaPickerRow::Kind::none;
        none.label = QStringLiteral("Sin área");
        none.checked = picker.current.isEmpty();
        picker.rows << none;
    }
    AreaPickerRow create;
    create.kind = AreaPickerRow::Kind::create;
    create.label = QStringLiteral("Nueva área…");
    // The explanation shows only while there is no area to pick.
    if (noAreas) create.subtitle = QStringLiteral("Agrupa listas y proyectos de una parte de tu vida");
    create.value = kNewArea;
    picker.rows << create;
    return picker;
}

QStringList areaMoves(const QList<TaskList>& lists, const QString& target) {
    QStringList ids;
    for (const TaskList& l : lists)
        if (l.isOwner() && l.groupId.value_or(QString()) != target) ids << l.id;
    return ids;
}

// Leaves out the source itself, areas, projects and lists the user cannot edit, since the target
// must be able to take the tasks.
QList<TaskList> mergeCandidates(const TaskList& source, const QList<TaskList>& spaces) {
    QList<TaskList> inbox;
    QList<TaskList> others;
    for (const TaskList& s : spaces) {
        if (!s.canEdit() || s.isArea() || s.isProject() || s.id == source.id) continue;
        (s.isInbox ? inbox : others) << s;
    }
    // Compares by character code, so \"Zeta\" comes before \"alfa\". Being stable, the sort keeps
    // lists of equal name in the order they arrived.
    std::stable_sort(others.begin(), others.end(), [](const TaskList& a, const TaskList& b) {
        return QString::compare(a.displayName(), b.displayName(), Qt::CaseSensitive) < 0;
    });
    return inbox + others;
}

QString mergeChooserTitle(const TaskList& source) {
    return QStringLiteral("Unir ") + quoted(source.displayName()) + QStringLiteral(" con…");
}

QString mergeConfirmTitle(const TaskList& target) { return QStringLiteral("Unir con ") + quoted(target.displayName()); }

QString mergeConfirmMessage(int tasks, const TaskList& source, const TaskList& target) {
    // As in the bulk text, the number is filled in before the names are joined, so a \"%\" in a
    // name stays as typed.
    return QStringLiteral("Sus %1 tareas (con subtareas y hechas) pasarán a ").arg(tasks) + quoted(target.displayName()) +
           QStringLiteral(" y se eliminará ") + quoted(source.displayName()) + QStringLiteral(".");
}

SpaceRename spaceRename(const TaskList& list, const QString& name, const std::optional<QString>& emoji) {
    SpaceRename r;
    if (name != list.name) r.name = name;
    // A missing emoji and an empty one count as the same, so leaving it blank is no change.
    // Removing one gives an empty string, not an unset field: \"Casa\" saved without its old emoji
    // leaves `name` unset and makes `emoji` empty, which the caller still writes.
    const QString typed = emoji.value_or(QString());
    if (typed != list.emoji.value_or(QString())) r.emoji = typed;
    return r;
}

}  // namespace verdanel
