#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

#include "records/task_list.h"
#include "ui/kit/tolva_icons.h"

namespace verdanel {

// The rules of the menus and pickers of spaces (lists, projects and areas), without widgets:
// which entries a menu offers, what a picker shows and which writes a choice makes.

// One entry of a space menu. The destructive last entry ("delete", "leave") is `danger` and
// `divider` (a separator before it).
struct SpaceMenuEntry {
    bool danger = false;
    bool divider = false;
    IconGlyph icon;
    QString label;
    QString value;
    bool operator==(const SpaceMenuEntry&) const = default;
};

namespace spaceglyph {
constexpr IconGlyph kOpen{0xE5DF};
constexpr IconGlyph kEdit{0xE3B5};
constexpr IconGlyph kStatus{0xEAA7};
constexpr IconGlyph kArea{0xE467};
constexpr IconGlyph kList{0xE2F3};
constexpr IconGlyph kProject{0xEBAF};
constexpr IconGlyph kMerge{0xE281};
constexpr IconGlyph kSettings{0xE435};
constexpr IconGlyph kDelete{0xE4A7};
constexpr IconGlyph kLeave{0xE42B};
constexpr IconGlyph kNoArea{0xE32D};
constexpr IconGlyph kCheck{0xE183};
}  // namespace spaceglyph

// The menu of one list or project; `showOpen` false where the list is already open.
QList<SpaceMenuEntry> spaceMenuEntries(const TaskList& list, bool showOpen);
// The menu of an area.
QList<SpaceMenuEntry> areaMenuEntries(const TaskList& area);

// The parts of a multi-selection the bulk actions work on.
struct SpaceSelection {
    QList<TaskList> owned;  // owner, not the inbox, not an area
    QList<TaskList> ownedProjects;
    QList<TaskList> ownedNonProjects;
    QList<TaskList> editableProjects;  // selected projects the user may edit
};
SpaceSelection spaceSelection(const QList<TaskList>& lists);
// "<n> seleccionados"
QString bulkMenuTitle(const QList<TaskList>& lists);
QList<SpaceMenuEntry> bulkMenuEntries(const QList<TaskList>& lists);
// How many selected spaces an action leaves as they were because the user may not change them.
int unchangedCount(const QString& action, const QList<TaskList>& lists);
// "<n> no se han cambiado: solo quien es dueño puede hacerlo"; empty for none.
QString unchangedNotice(int count);
// The bulk delete's confirmation: its title and message.
QString bulkDeleteTitle(const SpaceSelection& selection);
QString bulkDeleteMessage(const SpaceSelection& selection);

// The destructive confirmations of one space (titles use the stored name).
QString deleteSpaceTitle(const TaskList& list);
QString deleteSpaceMessage(const TaskList& list);
QString leaveSpaceTitle(const TaskList& list);
inline const QString kLeaveMessage = QStringLiteral("Dejarás de verla. Para volver necesitarás otra invitación.");
inline const QString kLeaveFailed = QStringLiteral("No se pudo salir del área. Inténtalo de nuevo.");

// "Estado de «<display name>»" / "Estado de <n> proyectos".
QString statusTitle(const TaskList& project);
QString bulkStatusTitle(int projects);

// The area picker of one or more spaces.
inline const QString kMixedArea = QStringLiteral("·");  // the spaces are in different areas
inline const QString kNewArea = QStringLiteral("+");
struct AreaPickerRow {
    enum class Kind { area, none, create } kind = Kind::area;
    std::optional<TaskList> area;  // kind area
    QString label;
    QString subtitle;  // "Nueva área…" when there are no areas yet
    bool checked = false;
    QString value;  // the area's id, "" for none, "+" for a new area
};
struct AreaPicker {
    QString title;
    QString current;  // an area id, "" for none, or kMixedArea
    QList<AreaPickerRow> rows;
};
// `spaces`: the user's spaces in the store's order.
AreaPicker areaPicker(const QList<TaskList>& lists, const QList<TaskList>& spaces);
// The spaces that move to `target` ("" for none): the owned ones not already there.
QStringList areaMoves(const QList<TaskList>& lists, const QString& target);

// The lists `source` may be merged into: editable plain lists, not the source; the inbox first,
// then by display name in code-unit order.
QList<TaskList> mergeCandidates(const TaskList& source, const QList<TaskList>& spaces);
QString mergeChooserTitle(const TaskList& source);
QString mergeConfirmTitle(const TaskList& target);
QString mergeConfirmMessage(int tasks, const TaskList& source, const TaskList& target);

// What a rename in the composer writes: the name when it changed, the emoji ("" clears it)
// when it changed; nothing for neither.
struct SpaceRename {
    std::optional<QString> name;
    std::optional<QString> emoji;
};
SpaceRename spaceRename(const TaskList& list, const QString& name, const std::optional<QString>& emoji);

}  // namespace verdanel
