#pragma once

// The rules of the filter editors, without widgets: the catalogue of the sixteen conditions, the
// value tables of the single-choice ones, which cards and offers the conditions editor shows and
// what each of its operations writes, the saved-filter dialog's draft with its templates, and the
// short Spanish descriptions of a definition.

#include <QJsonArray>
#include <QJsonValue>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>
#include <utility>

#include "records/account.h"
#include "records/saved_filter.h"
#include "records/task_list.h"
#include "ui/kit/tolva_icons.h"

namespace verdanel {

class AppController;

// --- Catalogue ---------------------------------------------------------------------------------

// One condition a definition can hold: the JSON key it edits, its group ("Tarea", "Dónde",
// "Proyecto"), its glyph, its label and whether it is a bare toggle (no editor of its own).
struct FilterCondition {
    QString key;
    QString group;
    IconGlyph icon;
    QString label;
    bool toggle = false;
};

// The sixteen conditions in their fixed order: the order of cards, menu entries, bar chips and
// the parts of a description.
const QList<FilterCondition>& filterCatalogue();
// The row of `key`; an unknown key gives a row with that key, no group and no label.
const FilterCondition& conditionFor(const QString& key);
// Whether a condition's glyph takes the project tone (`pink`) instead of `accent`.
inline bool isProjectCondition(const FilterCondition& c) { return c.group == QLatin1String("Proyecto"); }

// The catalogue keys, in catalogue order, that the definition holds a value for.
QStringList activeConditions(const FilterDef& filter);

// One entry of a single-choice table: the stored value and its chip's text.
struct FilterChoice {
    QString value;
    QString text;
};
// The table of a single-choice key ("due", "target", "state", "created", "kind", "repeat",
// "assignee"); empty for the other keys.
const QList<FilterChoice>& choiceTable(const QString& key);
// The text of `value` in the key's table, or "" when the table has no such value.
QString choiceText(const QString& key, const QString& value);

// The keys the task list page hides while it shows a single list or project.
QSet<QString> singleListHiddenConditions();

// --- The conditions editor ---------------------------------------------------------------------

// What the conditions editor keeps beside the definition it is given, and its operations. Each
// operation takes the definition shown and returns the next one to hand to the owner, or nothing
// when the definition stays as it is.
struct FilterConditionsModel {
    QSet<QString> hidden;
    // Keys with a card although the definition holds no value for them, in the order added.
    QStringList _pending;
    QString _labelInput;
    QString _text;

    // Cards shown: the active conditions, then the pending ones the definition lacks, less the
    // hidden ones.
    QStringList cards(const FilterDef& filter) const;
    // Conditions "Añadir condición" offers, in catalogue order.
    QStringList offered(const FilterDef& filter) const;
    // The offered conditions by group, the groups in the order of their first offered row.
    QList<std::pair<QString, QStringList>> offeredGroups(const FilterDef& filter) const;

    // The value a condition starts with when added; nothing for lists, areas, labels and text.
    static std::optional<QJsonValue> _initialValue(const QString& key);
    // A list with `value` taken out when it holds it, else appended.
    static QJsonArray _toggled(const QStringList& list, const QString& value);

    std::optional<FilterDef> _add(const FilterDef& filter, const QString& key);
    FilterDef _set(const FilterDef& filter, const QString& key, const QJsonValue& value);
    // The caller empties the text field when the key is "text" (`_text` is emptied here).
    FilterDef _remove(const FilterDef& filter, const QString& key);

    // The "#otra" input submitted: trimmed, one leading "#" dropped, lower-cased; a new label is
    // appended. The input is emptied in every case.
    std::optional<FilterDef> submitLabel(const FilterDef& filter, QString typed);
    // The text field changed: the text as typed, or "" when it holds only blanks.
    FilterDef textChanged(const FilterDef& filter, QString typed);
    // The range slider moved.
    FilterDef progressChanged(const FilterDef& filter, int min, int max);
};

// The label chips: labels in use (in their order), then the definition's labels not in use.
QStringList labelChoices(const QStringList& inUse, const FilterDef& filter);
// The lists, projects and inbox a "lists" condition offers (areas left out), in their order.
QList<TaskList> listChoices(const QList<TaskList>& lists);
// The slider's ends: progressMin or 0, progressMax or 100.
std::pair<int, int> progressRange(const FilterDef& filter);
// "<min>–<max> %", the slider's side note.
QString progressRangeText(int min, int max);

// --- The saved-filter dialog -------------------------------------------------------------------

struct FilterTemplate {
    QString emoji;
    QString name;
    FilterDef definition;
};
// The nine starting points offered to a new, empty smart list.
const QList<FilterTemplate>& _filterTemplates();

// The dialog's draft until "Guardar".
struct FilterEditorDraft {
    bool editing = false;  // an existing filter
    QString _name;
    std::optional<QString> _emoji;
    FilterDef _def;
    int _generation = 0;  // raised by a template: the conditions editor is replaced

    static FilterEditorDraft start(const std::optional<SavedFilter>& existing, const std::optional<FilterDef>& initial);

    QString title() const;
    bool showsTemplates() const { return !editing && _def.isEmpty(); }
    bool canSave() const { return !_name.trimmed().isEmpty(); }
    void applyTemplate(const FilterTemplate& t);
};

// "Ahora entra 1 tarea", else "Ahora entran <n> tareas".
QString previewCountText(int count);

// --- Descriptions ------------------------------------------------------------------------------

// The lookups a description needs: a list or area by id, a user's profile by id.
struct FilterNames {
    std::function<std::optional<TaskList>(const QString&)> listById;
    std::function<std::optional<Profile>(const QString&)> profile;
};
FilterNames filterNamesOf(AppController* controller);

QString _progressText(const FilterDef& filter);
QString describeCondition(const QString& key, const FilterDef& filter, const FilterNames& names);
// The conditions' texts in catalogue order, empty ones left out, joined by " · ".
QString describeFilter(const FilterDef& filter, const FilterNames& names);
inline QString describeFilter(const FilterDef& filter, AppController* controller) {
    return describeFilter(filter, filterNamesOf(controller));
}
inline QString describeCondition(const QString& key, const FilterDef& filter, AppController* controller) {
    return describeCondition(key, filter, filterNamesOf(controller));
}

}  // namespace verdanel
