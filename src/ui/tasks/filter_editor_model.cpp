/*
 * Holds the logic behind the filter editors without touching a widget: which conditions a
 * FilterDef has, which can still be added, what an edit makes of it, and how it reads as text. The
 * JSON form of the definition decides what is active: a condition counts as set when its key
 * appears in `toJson()`. The catalogue's row order then carries through to cards, menu and
 * descriptions. Edits leave the definition they get untouched and return a new one, while the
 * model itself remembers just what a definition can't hold, such as cards still without a value
 * and half-typed input.
 */
#include "ui/tasks/filter_editor_model.h"

#include <QJsonObject>
#include <QPointer>
#include <algorithm>

#include "records/project_status.h"
#include "state/app_controller.h"

namespace verdanel {

using namespace Qt::StringLiterals;

namespace {

// The group headings double as group identity: `offeredGroups` compares these texts, so rows with
// the same heading land in one group.
const QString kTask = u"Tarea"_s;
const QString kWhere = u"Dónde"_s;
const QString kProject = u"Proyecto"_s;

}  // namespace

// --- Catalogue ---------------------------------------------------------------------------------

const QList<FilterCondition>& filterCatalogue() {
    // Phosphor duotone glyphs (the main layer's code point).
    static const QList<FilterCondition> rows = {
        {u"due"_s, kTask, IconGlyph{0xE7B5}, u"Vencimiento"_s, false},              // calendar-dots
        {u"labels"_s, kTask, IconGlyph{0xE2A3}, u"Etiquetas"_s, false},             // hash
        {u"important"_s, kTask, IconGlyph{0xE46B}, u"Importante"_s, true},          // star
        {u"my_day"_s, kTask, IconGlyph{0xE473}, u"En Mi día"_s, true},             // sun
        {u"assignee"_s, kTask, IconGlyph{0xE4C3}, u"Persona"_s, false},             // user
        {u"reminder"_s, kTask, IconGlyph{0xE0CF}, u"Con recordatorio"_s, true},     // bell
        {u"repeat"_s, kTask, IconGlyph{0xE3F9}, u"Repetición"_s, false},            // repeat
        {u"state"_s, kTask, IconGlyph{0xE185}, u"Pendientes o hechas"_s, false},    // check-circle
        {u"created"_s, kTask, IconGlyph{0xE6A3}, u"Creadas hace poco"_s, false},    // sparkle
        {u"text"_s, kTask, IconGlyph{0xE48B}, u"Contiene el texto"_s, false},       // text-t
        {u"lists"_s, kWhere, IconGlyph{0xE2F3}, u"Listas y proyectos"_s, false},    // list-bullets
        {u"areas"_s, kWhere, IconGlyph{0xE467}, u"Áreas"_s, false},                 // stack
        {u"kind"_s, kWhere, IconGlyph{0xE465}, u"Proyectos o listas"_s, false},     // squares-four
        {u"statuses"_s, kProject, IconGlyph{0xEBAF}, u"Estado del proyecto"_s, false},   // plant
        {u"progress"_s, kProject, IconGlyph{0xE629}, u"Progreso del proyecto"_s, false}, // gauge
        {u"target"_s, kProject, IconGlyph{0xE47D}, u"Fecha objetivo"_s, false},     // target
    };
    // The table is static, so references to its rows, as `conditionFor` hands them out, stay valid
    // while the program runs.
    return rows;
}

const FilterCondition& conditionFor(const QString& key) {
    for (const FilterCondition& c : filterCatalogue())
        if (c.key == key) return c;
    // Callers pass catalogue keys; anything else still gets a row, so nothing dereferences null.
    static thread_local FilterCondition unknown;
    // The fallback row is shared per thread: the next lookup of an unknown key overwrites it, so a
    // caller that wants to keep it must copy it.
    unknown = FilterCondition{key, {}, IconGlyph{0xE267}, {}, false};
    return unknown;
}

// Walks the catalogue rather than the JSON, so the result has catalogue order whatever order the
// values were set in, and a JSON key without a catalogue row is left out.
QStringList activeConditions(const FilterDef& filter) {
    const QJsonObject json = filter.toJson();
    QStringList out;
    for (const FilterCondition& c : filterCatalogue())
        if (json.contains(c.key)) out << c.key;
    return out;
}

// Pairs the value stored in a definition with the text shown for it. The same value can read
// differently per key: "week" is "Próximos 7 días" under `due` but "Objetivo en 7 días" under
// `target`. Keys that take no single choice from a fixed table, such as `labels` or `progress`,
// get an empty list.
const QList<FilterChoice>& choiceTable(const QString& key) {
    static const QList<FilterChoice> due = {{u"overdue"_s, u"Vencidas"_s},       {u"today"_s, u"Hoy o vencidas"_s},
                                            {u"week"_s, u"Próximos 7 días"_s},   {u"month"_s, u"Próximos 30 días"_s},
                                            {u"any"_s, u"Con fecha"_s},          {u"none"_s, u"Sin fecha"_s}};
    static const QList<FilterChoice> target = {{u"overdue"_s, u"Objetivo pasado"_s},
                                               {u"week"_s, u"Objetivo en 7 días"_s},
                                               {u"month"_s, u"Objetivo en 30 días"_s},
                                               {u"any"_s, u"Con objetivo"_s},
                                               {u"none"_s, u"Sin objetivo"_s}};
    static const QList<FilterChoice> state = {{u"open"_s, u"Solo pendientes"_s},
                                              {u"done"_s, u"Solo hechas"_s},
                                              {u"done7"_s, u"Hechas en los últimos 7 días"_s}};
    static const QList<FilterChoice> created = {{u"week"_s, u"Creadas en los últimos 7 días"_s},
                                                {u"month"_s, u"Creadas en los últimos 30 días"_s}};
    static const QList<FilterChoice> kind = {{u"project"_s, u"Solo proyectos"_s}, {u"list"_s, u"Solo listas"_s}};
    static const QList<FilterChoice> repeat = {{u"any"_s, u"Se repiten"_s},
                                               {u"daily"_s, u"Cada día"_s},
                                               {u"weekly"_s, u"Cada semana"_s},
                                               {u"monthly"_s, u"Cada mes"_s},
                                               {u"yearly"_s, u"Cada año"_s},
                                               {u"series"_s, u"De una serie (también las hechas)"_s},
                                               {u"none"_s, u"No se repiten"_s}};
    static const QList<FilterChoice> assignee = {{u"me"_s, u"Asignadas a mí"_s}, {u"none"_s, u"Sin asignar"_s}};
    static const QList<FilterChoice> none;
    if (key == u"due") return due;
    if (key == u"target") return target;
    if (key == u"state") return state;
    if (key == u"created") return created;
    if (key == u"kind") return kind;
    if (key == u"repeat") return repeat;
    if (key == u"assignee") return assignee;
    return none;
}

// A value that is not in the key's table gives an empty text, which `describeFilter` then leaves
// out.
QString choiceText(const QString& key, const QString& value) {
    for (const FilterChoice& c : choiceTable(key))
        if (c.value == value) return c.text;
    return {};
}

// These are exactly the catalogue rows of the groups "Dónde" and "Proyecto", which leaves the
// "Tarea" group. A row added to either of those groups has to be added here too if it should be
// hidden.
QSet<QString> singleListHiddenConditions() {
    return {u"lists"_s, u"areas"_s, u"kind"_s, u"statuses"_s, u"progress"_s, u"target"_s};
}

// --- The conditions editor ---------------------------------------------------------------------

QStringList FilterConditionsModel::cards(const FilterDef& filter) const {
    // Conditions with a value come first, in catalogue order, then the pending ones in the order
    // they were added. With `due` and `text` set and `labels` pending the cards are due, text,
    // labels; once `labels` has a value it moves to its catalogue place: due, labels, text.
    const QJsonObject json = filter.toJson();
    QStringList out;
    for (const QString& key : activeConditions(filter))
        if (!hidden.contains(key)) out << key;
    // A pending key may have gained its value through a definition handed in from elsewhere, not
    // through `_set`; it must not get a second card.
    for (const QString& key : _pending)
        if (!json.contains(key) && !hidden.contains(key) && !out.contains(key)) out << key;
    return out;
}

// The complement of `cards`: each catalogue key is either on a card, hidden or offered here. A
// pending condition counts as shown, so it can't be added twice.
QStringList FilterConditionsModel::offered(const FilterDef& filter) const {
    const QStringList shown = cards(filter);
    QStringList out;
    for (const FilterCondition& c : filterCatalogue())
        if (!shown.contains(c.key) && !hidden.contains(c.key)) out << c.key;
    return out;
}

// Groups appear in the order of their first offered key, and a group with nothing left to offer is
// absent, so the menu never gets an empty heading.
QList<std::pair<QString, QStringList>> FilterConditionsModel::offeredGroups(const FilterDef& filter) const {
    QList<std::pair<QString, QStringList>> groups;
    for (const QString& key : offered(filter)) {
        // Holding a reference is fine here: the keys come from the catalogue, so this is a field
        // of a static row and not of the shared fallback.
        const QString& group = conditionFor(key).group;
        auto it = std::find_if(groups.begin(), groups.end(), [&](const auto& g) { return g.first == group; });
        if (it == groups.end()) groups.append({group, {key}});
        else it->second << key;
    }
    return groups;
}

// No value means the condition has no useful default and waits for the user's choice: `labels`,
// `text`, `lists` and `areas`. `_add` makes those pending instead of changing the definition.
std::optional<QJsonValue> FilterConditionsModel::_initialValue(const QString& key) {
    if (key == u"due") return QJsonValue(u"week"_s);
    if (key == u"important" || key == u"my_day" || key == u"reminder") return QJsonValue(true);
    if (key == u"assignee") return QJsonValue(u"me"_s);
    if (key == u"repeat") return QJsonValue(u"any"_s);
    if (key == u"state") return QJsonValue(u"open"_s);
    if (key == u"created") return QJsonValue(u"week"_s);
    if (key == u"kind") return QJsonValue(u"project"_s);
    if (key == u"statuses") return QJsonValue(QJsonArray{u"growing"_s});
    // An upper bound of 100 reads as open, so the new card is described as "Progreso ≥ 50 %".
    if (key == u"progress") return QJsonValue(QJsonArray{50, 100});
    if (key == u"target") return QJsonValue(u"month"_s);
    return std::nullopt;
}

// An added value goes to the end, so toggling twice may change the order: "a" taken out of [a, b]
// gives [b], and put back gives [b, a].
QJsonArray FilterConditionsModel::_toggled(const QStringList& list, const QString& value) {
    QStringList next = list;
    if (next.contains(value)) next.removeAll(value);
    else next << value;
    return QJsonArray::fromStringList(next);
}

// An empty result means the definition stays as it is, yet the model may have changed: the key is
// now pending and `cards` will include it.
std::optional<FilterDef> FilterConditionsModel::_add(const FilterDef& filter, const QString& key) {
    if (const std::optional<QJsonValue> value = _initialValue(key)) return filter.withValue(key, *value);
    if (!_pending.contains(key)) _pending << key;
    return std::nullopt;
}

// Whether a value counts as set is read back from the new definition, not judged from the value
// itself. If the key is there, the card no longer needs to be pending; if the definition dropped
// it, as it may an empty array, the key becomes pending. Null stands for removal and so never
// makes a card pending.
FilterDef FilterConditionsModel::_set(const FilterDef& filter, const QString& key, const QJsonValue& value) {
    FilterDef next = filter.withValue(key, value);
    if (next.toJson().contains(key)) _pending.removeAll(key);
    // A card whose last choice was taken away stays on screen, empty.
    else if (!value.isNull() && !_pending.contains(key)) _pending << key;
    return next;
}

// The key must leave `_pending` as well, or the card would remain on screen as an empty one. The
// typed text goes too, so that a text condition added later starts blank.
FilterDef FilterConditionsModel::_remove(const FilterDef& filter, const QString& key) {
    _pending.removeAll(key);
    if (key == u"text") _text.clear();
    return filter.withValue(key, QJsonValue::Null);
}

// By value: the caller may hand in `_labelInput` itself, which is emptied first.
std::optional<FilterDef> FilterConditionsModel::submitLabel(const FilterDef& filter, QString typed) {
    // The input is emptied even when the label is then refused as blank or already present.
    _labelInput.clear();
    QString label = typed.trimmed();
    // One leading "#" is dropped because labels are kept without it; `describeCondition` puts it
    // back for display. So " #Casa " becomes "casa".
    if (label.startsWith(u'#')) label = label.mid(1);
    label = label.toLower();
    // Compared after lower-casing, so "Casa" is a duplicate of "casa". No result means there is no
    // new definition to pass on.
    if (label.isEmpty() || filter.labels.contains(label)) return std::nullopt;
    return _set(filter, u"labels"_s, QJsonArray::fromStringList(filter.labels + QStringList{label}));
}

// The text is kept twice: `_text` holds exactly what was typed, for the field, while the
// definition gets an empty string when the input is only spaces.
FilterDef FilterConditionsModel::textChanged(const FilterDef& filter, QString typed) {
    _text = typed;
    // An empty QString still makes a string value, not Null, so `_set` keeps the card open while
    // the user clears the field and types again.
    return _set(filter, u"text"_s, typed.trimmed().isEmpty() ? QString() : typed);
}

// The pair goes on in the order min, max, with no check of order or limits here.
FilterDef FilterConditionsModel::progressChanged(const FilterDef& filter, int min, int max) {
    return _set(filter, u"progress"_s, QJsonArray{min, max});
}

// Labels that only the filter uses are appended, so a chosen label that no task carries any more
// can still be seen and switched off.
QStringList labelChoices(const QStringList& inUse, const FilterDef& filter) {
    QStringList out = inUse;
    for (const QString& label : filter.labels)
        if (!out.contains(label)) out << label;
    return out;
}

// Areas are TaskList records as well; they are left out because they have a condition of their
// own.
QList<TaskList> listChoices(const QList<TaskList>& lists) {
    QList<TaskList> out;
    for (const TaskList& l : lists)
        if (!l.isArea()) out << l;
    return out;
}

// A missing bound means the end of the scale: a filter with just a minimum of 50 gives 50 and 100.
std::pair<int, int> progressRange(const FilterDef& filter) {
    return {filter.progressMin.value_or(0), filter.progressMax.value_or(100)};
}

QString progressRangeText(int min, int max) {
    return QString::number(min) + u"–"_s + QString::number(max) + u" %"_s;
}

// --- The saved-filter dialog -------------------------------------------------------------------

const QList<FilterTemplate>& _filterTemplates() {
    // The definitions are written as JSON with the same keys and values the editor sets, and
    // parsed once, on the first call. The progress ranges include both ends, so 75 to 99 leaves
    // finished projects out.
    auto def = [](const QJsonObject& o) { return FilterDef::fromJson(o); };
    // Each emoji is one code point without a variation selector.
    static const QList<FilterTemplate> templates = {
        {u"\U0001F525"_s, u"Proyectos activos que vencen pronto"_s,
         def({{"statuses", QJsonArray{"growing"}}, {"due", "week"}, {"state", "open"}})},
        {u"\U0001F3C1"_s, u"Proyectos casi terminados"_s,
         def({{"statuses", QJsonArray{"growing"}}, {"progress", QJsonArray{75, 99}}, {"state", "open"}})},
        {u"\U0001F9CA"_s, u"Proyectos atascados"_s,
         def({{"statuses", QJsonArray{"growing"}}, {"progress", QJsonArray{0, 25}}, {"state", "open"}})},
        {u"\U0001F3AF"_s, u"Objetivos de este mes"_s, def({{"kind", "project"}, {"target", "month"}, {"state", "open"}})},
        {u"\u23F0"_s, u"Vencidas"_s, def({{"due", "overdue"}, {"state", "open"}})},
        {u"\u2B50"_s, u"Importante sin fecha"_s, def({{"due", "none"}, {"important", true}, {"state", "open"}})},
        {u"\u2705"_s, u"Hecho esta semana"_s, def({{"state", "done7"}})},
        {u"\U0001F331"_s, u"Recién llegadas"_s, def({{"state", "open"}, {"created", "week"}})},
        {u"\U0001F501"_s, u"Rutinas cumplidas esta semana"_s, def({{"repeat", "series"}, {"state", "done7"}})},
    };
    return templates;
}

FilterEditorDraft FilterEditorDraft::start(const std::optional<SavedFilter>& existing,
                                           const std::optional<FilterDef>& initial) {
    // `existing` wins when both are given. Starting from `initial` fills in just the conditions:
    // the draft still counts as new, and name and emoji stay open for a template to supply.
    FilterEditorDraft d;
    if (existing) {
        d.editing = true;
        d._name = existing->name;
        d._emoji = existing->emoji;
        d._def = existing->definition;
    } else if (initial) {
        d._def = *initial;
    }
    return d;
}

QString FilterEditorDraft::title() const {
    return editing ? u"Editar lista inteligente"_s : u"Nueva lista inteligente"_s;
}

// Replaces the conditions outright but fills name and emoji only where the user has none. After
// "Vencidas" has filled both, applying "Hecho esta semana" therefore changes the conditions alone.
void FilterEditorDraft::applyTemplate(const FilterTemplate& t) {
    _def = t.definition;
    // Goes up on each call, so applying the same template again is still noticeable although the
    // definition is equal.
    ++_generation;
    if (_name.trimmed().isEmpty()) _name = t.name;
    // An emoji the user took away ("Sin emoji": the empty text) stays taken away.
    if (!_emoji) _emoji = t.emoji;
}

// Only 1 takes the singular; 0 reads "Ahora entran 0 tareas".
QString previewCountText(int count) {
    if (count == 1) return u"Ahora entra 1 tarea"_s;
    return u"Ahora entran "_s + QString::number(count) + u" tareas"_s;
}

// --- Descriptions ------------------------------------------------------------------------------

FilterNames filterNamesOf(AppController* controller) {
    FilterNames names;
    // Without a controller both lookups stay empty functions, which `describeCondition` tests for
    // before calling.
    if (!controller) return names;
    // The lookups may outlive the controller. The guarded pointer turns null when it is destroyed,
    // and they then find nothing instead of reaching into a dead object.
    QPointer<AppController> c(controller);
    names.listById = [c](const QString& id) -> std::optional<TaskList> {
        return c ? c->listById(id) : std::nullopt;
    };
    names.profile = [c](const QString& id) -> std::optional<Profile> { return c ? c->profile(id) : std::nullopt; };
    return names;
}

QString _progressText(const FilterDef& filter) {
    const auto [min, max] = progressRange(filter);
    // The upper bound is tested first, so an open top wins: 50 to 100 gives "≥ 50 %", 25 to 75
    // gives "25–75 %", and 0 to 25 falls through to "≤ 25 %".
    if (max >= 100) return u"Progreso ≥ "_s + QString::number(min) + u" %"_s;
    if (min > 0) return u"Progreso "_s + QString::number(min) + u"–"_s + QString::number(max) + u" %"_s;
    return u"Progreso ≤ "_s + QString::number(max) + u" %"_s;
}

// Meant for keys that are active in `filter`: `progress` and `text` return a text even when unset,
// for instance "Progreso ≥ 0 %". An empty result means there is nothing to show.
QString describeCondition(const QString& key, const FilterDef& filter, const FilterNames& names) {
    auto listNames = [&](const QStringList& ids, bool display) {
        QStringList parts;
        for (const QString& id : ids) {
            const std::optional<TaskList> list = names.listById ? names.listById(id) : std::nullopt;
            // An id that no longer resolves is skipped; if none does, the text is empty and
            // `describeFilter` drops the condition.
            if (list) parts << (display ? list->displayName() : list->name);
        }
        return parts.join(u", "_s);
    };
    if (key == u"lists") return listNames(filter.lists, true);
    if (key == u"areas") return listNames(filter.areas, false);
    if (key == u"kind") return choiceText(key, filter.kind.value_or(QString()));
    if (key == u"statuses") {
        QStringList parts;
        for (const QString& s : filter.statuses) parts << projectStatusLabel(projectStatusFromValue(s));
        return parts.join(u", "_s);
    }
    if (key == u"progress") return _progressText(filter);
    if (key == u"target") return choiceText(key, filter.target.value_or(QString()));
    if (key == u"labels") {
        QStringList parts;
        for (const QString& l : filter.labels) parts << u"#"_s + l;
        return parts.join(QLatin1Char(' '));
    }
    if (key == u"assignee") {
        if (!filter.assignee) return {};
        const QString& who = *filter.assignee;
        if (who == u"me" || who == u"none") return choiceText(key, who);
        const std::optional<Profile> p = names.profile ? names.profile(who) : std::nullopt;
        // Unlike a list, a person who can't be found still gets a generic word, so the condition
        // stays visible.
        return p ? p->displayName : u"Persona"_s;
    }
    if (key == u"due") return choiceText(key, filter.due.value_or(QString()));
    if (key == u"important") return filter.important ? u"Importantes"_s : QString();
    if (key == u"my_day") return filter.myDay ? u"En Mi día"_s : QString();
    if (key == u"reminder") return filter.reminder ? u"Con recordatorio"_s : QString();
    if (key == u"repeat") return choiceText(key, filter.repeat.value_or(QString()));
    if (key == u"state") return choiceText(key, filter.state.value_or(QString()));
    if (key == u"created") return choiceText(key, filter.created.value_or(QString()));
    if (key == u"text") return u"«"_s + filter.text + u"»"_s;
    return {};
}

QString describeFilter(const FilterDef& filter, const FilterNames& names) {
    QStringList parts;
    for (const QString& key : activeConditions(filter)) {
        const QString text = describeCondition(key, filter, names);
        // Skipping empty texts avoids a stray separator. `due` "week" with `state` "open" reads
        // "Próximos 7 días · Solo pendientes".
        if (!text.isEmpty()) parts << text;
    }
    return parts.join(u" · "_s);
}

}  // namespace verdanel
