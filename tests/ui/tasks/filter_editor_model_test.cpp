// The filter editors' rules without widgets: catalogue, cards and offers, what each operation
// writes, the dialog's draft and templates, and the descriptions.
#include "ui/tasks/filter_editor_model.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <gtest/gtest.h>

using namespace verdanel;
using namespace Qt::StringLiterals;

namespace {

// Calls the rules of the filter editors directly, with definitions written as JSON. The editing
// calls take the current definition and hand back the next one, which the caller must store and
// pass in again. The model object keeps what a definition cannot express: cards without a value
// yet, the label being typed and the text with its blanks. The draft adds name, emoji and
// templates around a definition, and the descriptions turn one into text with name lookups built
// from plain lists.
FilterDef def(const char* json) { return FilterDef::fromJson(QJsonDocument::fromJson(json).object()); }
// Malformed JSON yields an empty object rather than an error, so a typing slip in a literal
// behaves like an empty definition.
QJsonObject obj(const char* json) { return QJsonDocument::fromJson(json).object(); }
// QJsonObject keeps its keys sorted, so the string has them in alphabetical order, whatever order
// they were set in.
QString str(const FilterDef& d) { return QString::fromUtf8(QJsonDocument(d.toJson()).toJson(QJsonDocument::Compact)); }

TaskList list(const QString& id, const QString& name, const QString& kind = u"list"_s, bool inbox = false) {
    TaskList l;
    l.id = id;
    l.name = name;
    l.kind = kind;
    l.isInbox = inbox;
    return l;
}

// The lambdas hold copies of both lists, so the result stays usable after the arguments are gone.
// An unknown id gives nullopt, which is how the tests below stand in for deleted lists and unknown
// people.
FilterNames names(const QList<TaskList>& lists, const QList<Profile>& profiles = {}) {
    FilterNames n;
    n.listById = [lists](const QString& id) -> std::optional<TaskList> {
        for (const TaskList& l : lists)
            if (l.id == id) return l;
        return std::nullopt;
    };
    n.profile = [profiles](const QString& id) -> std::optional<Profile> {
        for (const Profile& p : profiles)
            if (p.id == id) return p;
        return std::nullopt;
    };
    return n;
}

}  // namespace

TEST(FilterCatalogue, SixteenRowsInOrderWithDistinctGlyphs) {
    QStringList keys;
    // A set drops repeats, so a size of 16 below means that no two conditions share a glyph.
    QSet<char32_t> glyphs;
    for (const FilterCondition& c : filterCatalogue()) {
        keys << c.key;
        glyphs.insert(c.icon.codePoint);
    }
    EXPECT_EQ(keys, (QStringList{"due", "labels", "important", "my_day", "assignee", "reminder", "repeat", "state",
                                 "created", "text", "lists", "areas", "kind", "statuses", "progress", "target"}));
    EXPECT_EQ(glyphs.size(), 16);
    QStringList toggles;
    for (const FilterCondition& c : filterCatalogue())
        if (c.toggle) toggles << c.key;
    EXPECT_EQ(toggles, (QStringList{"important", "my_day", "reminder"}));
    EXPECT_EQ(conditionFor(u"kind"_s).group, u"Dónde"_s);
    EXPECT_EQ(conditionFor(u"target"_s).label, u"Fecha objetivo"_s);
    EXPECT_TRUE(isProjectCondition(conditionFor(u"progress"_s)));
    EXPECT_EQ(choiceText(u"target"_s, u"today"_s), QString());  // the target table has no "today"
    EXPECT_EQ(choiceText(u"repeat"_s, u"series"_s), u"De una serie (también las hechas)"_s);
}

TEST(FilterCatalogue, ActiveConditionsFollowCatalogueOrder) {
    EXPECT_TRUE(activeConditions(FilterDef()).isEmpty());
    // Alphabetical order would put "lists" before "state" and "text". Finding it last shows that
    // the order comes from the catalogue and not from the JSON object.
    EXPECT_EQ(activeConditions(def(R"({"text":"x","state":"open","lists":["a"],"due":"week","important":true})")),
              (QStringList{"due", "important", "state", "text", "lists"}));
}

// Adding has two outcomes. Twelve conditions have a starting value and return a new definition.
// The other four (labels, text, lists, areas) have nothing sensible to start with, so they return
// nullopt and leave only a pending card in the model.
TEST(FilterConditionsModel, EachAddWritesItsInitialValue) {
    struct Case {
        const char* key;
        const char* json;  // the definition after adding to an empty one; null: pending, unchanged
    };
    const Case cases[] = {
        {"due", R"({"due":"week"})"},
        {"labels", nullptr},
        {"important", R"({"important":true})"},
        {"my_day", R"({"my_day":true})"},
        {"assignee", R"({"assignee":"me"})"},
        {"reminder", R"({"reminder":true})"},
        {"repeat", R"({"repeat":"any"})"},
        {"state", R"({"state":"open"})"},
        {"created", R"({"created":"week"})"},
        {"text", nullptr},
        {"lists", nullptr},
        {"areas", nullptr},
        {"kind", R"({"kind":"project"})"},
        {"statuses", R"({"statuses":["growing"]})"},
        {"progress", R"({"progress":[50,100]})"},
        {"target", R"({"target":"month"})"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        // Pending cards live in the model, so each row needs a fresh one; otherwise the cards of
        // earlier rows would show up in later ones.
        FilterConditionsModel m;
        const std::optional<FilterDef> next = m._add(FilterDef(), QString::fromLatin1(c.key));
        if (c.json) {
            // The lines below dereference the result, so a missing one has to end the test here.
            ASSERT_TRUE(next);
            EXPECT_EQ(next->toJson(), obj(c.json));
            EXPECT_TRUE(m._pending.isEmpty());
            EXPECT_EQ(m.cards(*next), QStringList{QString::fromLatin1(c.key)});
        } else {
            EXPECT_FALSE(next);
            EXPECT_EQ(m.cards(FilterDef()), QStringList{QString::fromLatin1(c.key)});
        }
    }
}

TEST(FilterConditionsModel, PendingCardsMoveToTheirPlaceOnceSet) {
    FilterConditionsModel m;
    FilterDef d = def(R"({"due":"week","state":"open"})");
    // Lists is added before labels, the reverse of their catalogue order, so the next check can
    // tell order of adding from catalogue order.
    EXPECT_FALSE(m._add(d, u"lists"_s));
    EXPECT_FALSE(m._add(d, u"labels"_s));
    EXPECT_EQ(m.cards(d), (QStringList{"due", "state", "lists", "labels"}));  // pending at the end, in order added

    // _toggled returns the selection with the id added, or taken out if it was there. _set writes
    // that selection and ends the pending state of the card.
    d = m._set(d, u"lists"_s, FilterConditionsModel::_toggled(d.lists, u"l1"_s));
    EXPECT_EQ(str(d), uR"({"due":"week","lists":["l1"],"state":"open"})"_s);
    // The order looks unchanged but has a new reason: "lists" now stands after "state" by
    // catalogue order, while "labels" is still pending and so comes last.
    EXPECT_EQ(m.cards(d), (QStringList{"due", "state", "lists", "labels"}));
    EXPECT_EQ(m._pending, QStringList{"labels"});

    // Unselecting the last list keeps its card, empty, until it is removed.
    d = m._set(d, u"lists"_s, FilterConditionsModel::_toggled(d.lists, u"l1"_s));
    // An empty selection removes the key instead of storing an empty array.
    EXPECT_FALSE(d.toJson().contains(u"lists"_s));
    // "lists" has become pending again and queues behind "labels", which was pending before it.
    EXPECT_EQ(m.cards(d), (QStringList{"due", "state", "labels", "lists"}));
    // Removal works on a pending card too, although the definition holds no key to take away.
    d = m._remove(d, u"lists"_s);
    EXPECT_EQ(m.cards(d), (QStringList{"due", "state", "labels"}));

    // Removing a set condition takes its key away.
    d = m._remove(d, u"due"_s);
    EXPECT_EQ(d.toJson(), obj(R"({"state":"open"})"));

    // Tapping the selected chip keeps it selected.
    d = m._set(d, u"state"_s, u"done"_s);
    // Single-choice values are set, not toggled, so a second identical call changes nothing.
    d = m._set(d, u"state"_s, u"done"_s);
    EXPECT_EQ(d.toJson(), obj(R"({"state":"done"})"));
}

TEST(FilterConditionsModel, LabelsInputAndText) {
    FilterConditionsModel m;
    FilterDef d;
    // The result can be ignored: labels has no starting value, so the definition stays as it was
    // and only the card is noted in the model.
    m._add(d, u"labels"_s);
    m._labelInput = u"  #Casa "_s;
    // Submitting trims the blanks, drops the hash sign, lower-cases the rest and empties the
    // input: "  #Casa " becomes "casa".
    std::optional<FilterDef> next = m.submitLabel(d, m._labelInput);
    ASSERT_TRUE(next);
    EXPECT_EQ(next->toJson(), obj(R"({"labels":["casa"]})"));
    EXPECT_TRUE(m._labelInput.isEmpty());
    d = *next;
    // A duplicate, a lone hash sign and plain blanks each add nothing, yet the input is emptied
    // all the same.
    for (const QString& typed : {u"casa"_s, u"#"_s, u"  "_s}) {
        m._labelInput = typed;
        EXPECT_FALSE(m.submitLabel(d, typed)) << qPrintable(typed);
        EXPECT_TRUE(m._labelInput.isEmpty());
    }
    // Chips: labels in use first, then chosen ones no task carries any more.
    const FilterDef chosen = def(R"({"labels":["viejo","casa"]})");
    EXPECT_EQ(labelChoices({"trabajo", "casa"}, chosen), (QStringList{"trabajo", "casa", "viejo"}));

    // Blank text removes the key while the card and the blanks stay.
    FilterDef t = m.textChanged(d, u"  "_s);
    EXPECT_FALSE(t.toJson().contains(u"text"_s));
    EXPECT_EQ(m._text, u"  "_s);
    // The definition has no text key here, so the card can only come from the pending ones.
    EXPECT_TRUE(m.cards(t).contains(u"text"_s));
    // Text is stored with its outer blanks, unlike a label, because trimming while someone types
    // would swallow the space before the next word.
    t = m.textChanged(t, u" pan "_s);
    EXPECT_EQ(t.text, u" pan "_s);  // as typed
    t = m._remove(t, u"text"_s);
    // The raw text goes with the card; left behind, it would reappear if the condition were added
    // again.
    EXPECT_TRUE(m._text.isEmpty());
    EXPECT_FALSE(m.cards(t).contains(u"text"_s));
}

TEST(FilterConditionsModel, ProgressKeepsTheFullRange) {
    FilterConditionsModel m;
    FilterDef d = *m._add(FilterDef(), u"progress"_s);
    EXPECT_EQ(progressRange(d), std::make_pair(50, 100));
    d = m.progressChanged(d, 0, 100);
    // The full range stays in the definition as a set condition. An absent key also reads as 0 to
    // 100, as the last check shows, so progressRange cannot tell the two apart and the JSON has to
    // be compared.
    EXPECT_EQ(d.toJson(), obj(R"({"progress":[0,100]})"));
    EXPECT_EQ(progressRangeText(0, 100), u"0–100 %"_s);
    EXPECT_EQ(progressRange(FilterDef()), std::make_pair(0, 100));
}

TEST(FilterConditionsModel, HiddenConditionsAreNeitherShownNorOffered) {
    FilterConditionsModel all;
    const auto groups = all.offeredGroups(FilterDef());
    ASSERT_EQ(groups.size(), 3);
    EXPECT_EQ(groups[0].first, u"Tarea"_s);
    EXPECT_EQ(groups[0].second.size(), 10);
    EXPECT_EQ(groups[1].first, u"Dónde"_s);
    EXPECT_EQ(groups[2].first, u"Proyecto"_s);

    // The hidden set belongs to the model and not to the definition, so the same definition can be
    // edited elsewhere with its full set of cards.
    FilterConditionsModel single{singleListHiddenConditions()};
    const FilterDef d = def(R"({"lists":["a"],"progress":[10,100],"due":"week"})");
    EXPECT_EQ(single.cards(d), QStringList{"due"});  // the hidden ones keep their value, without a card
    const auto singleGroups = single.offeredGroups(d);
    // A group with nothing left to offer disappears together with its title, so no empty headers
    // remain.
    ASSERT_EQ(singleGroups.size(), 1);
    EXPECT_EQ(singleGroups[0].first, u"Tarea"_s);
    // A condition that already has a card is not offered a second time.
    EXPECT_FALSE(singleGroups[0].second.contains(u"due"_s));

    // Every condition shown: nothing is left to offer.
    FilterConditionsModel full;
    FilterDef every;
    // The definition advances only when the add returns one. Twelve conditions end up in `every`
    // and four stay pending in `full`, which together make the sixteen cards.
    for (const FilterCondition& c : filterCatalogue())
        if (auto next = full._add(every, c.key)) every = *next;
    EXPECT_EQ(full.cards(every).size(), 16);
    EXPECT_TRUE(full.offered(every).isEmpty());
}

TEST(FilterConditionsModel, ListChoicesLeaveAreasOut) {
    const QList<TaskList> lists = {list("i", "Semillas", "list", true), list("a", "Casa", "group"), list("p", "Huerto", "project"),
                                   list("v", "Visión", "vision"), list("l", "Compra")};
    QStringList ids;
    for (const TaskList& l : listChoices(lists)) ids << l.id;
    // The kinds "group" and "vision" are left out, while the inbox and the project stay, in the
    // order they came in.
    EXPECT_EQ(ids, (QStringList{"i", "p", "l"}));
}

TEST(FilterEditorDraft, TemplatesNameAndEmoji) {
    // The size is asserted first because the test goes on to use positions 4 and 6.
    ASSERT_EQ(_filterTemplates().size(), 9);
    const FilterTemplate& overdue = _filterTemplates().at(4);
    EXPECT_EQ(overdue.name, u"Vencidas"_s);
    EXPECT_EQ(overdue.emoji, QString(QChar(0x23F0)));  // no variation selector

    // The two arguments are the filter being edited and a definition to start from; with neither,
    // the draft is a new, empty smart list.
    FilterEditorDraft d = FilterEditorDraft::start(std::nullopt, std::nullopt);
    EXPECT_EQ(d.title(), u"Nueva lista inteligente"_s);
    EXPECT_TRUE(d.showsTemplates());
    // There is no name yet, and that alone blocks saving.
    EXPECT_FALSE(d.canSave());
    d.applyTemplate(overdue);
    EXPECT_EQ(d._name, u"Vencidas"_s);
    EXPECT_EQ(d._emoji, overdue.emoji);
    EXPECT_EQ(d._def.toJson(), obj(R"({"due":"overdue","state":"open"})"));
    // Applying a template replaces the definition as a whole, and the generation number records
    // that this happened once.
    EXPECT_EQ(d._generation, 1);
    EXPECT_FALSE(d.showsTemplates());

    // A typed name stays; an emoji taken away ("") stays away.
    FilterEditorDraft typed = FilterEditorDraft::start(std::nullopt, std::nullopt);
    typed._name = u"Mías"_s;
    typed._emoji = QString();
    typed.applyTemplate(_filterTemplates().at(6));
    EXPECT_EQ(typed._name, u"Mías"_s);
    EXPECT_EQ(typed._emoji, QString());

    FilterEditorDraft blank = FilterEditorDraft::start(std::nullopt, std::nullopt);
    // A name of blanks counts as no name in both places: it cannot be saved, and a template may
    // overwrite it.
    blank._name = u"   "_s;
    EXPECT_FALSE(blank.canSave());
    blank.applyTemplate(overdue);
    EXPECT_EQ(blank._name, u"Vencidas"_s);

    SavedFilter existing{u"f1"_s, u"Vacío"_s, std::nullopt, FilterDef()};
    const FilterEditorDraft editing = FilterEditorDraft::start(existing, std::nullopt);
    EXPECT_EQ(editing.title(), u"Editar lista inteligente"_s);
    EXPECT_FALSE(editing.showsTemplates());  // even with an empty definition

    const FilterEditorDraft fromView = FilterEditorDraft::start(std::nullopt, def(R"({"important":true})"));
    // Templates are for an empty start, so a draft that already has conditions does not show them.
    EXPECT_FALSE(fromView.showsTemplates());
    EXPECT_EQ(previewCountText(1), u"Ahora entra 1 tarea"_s);
    EXPECT_EQ(previewCountText(0), u"Ahora entran 0 tareas"_s);
}

// An upper end of 100 leaves only the lower bound, and a lower end of 0 leaves only the upper one;
// otherwise both are written. With no progress set, both ends are open and the text is "≥ 0 %", so
// the upper end is tested first.
TEST(FilterDescriptions, ProgressTexts) {
    EXPECT_EQ(_progressText(def(R"({"progress":[75,99]})")), u"Progreso 75–99 %"_s);
    EXPECT_EQ(_progressText(def(R"({"progress":[0,25]})")), u"Progreso ≤ 25 %"_s);
    EXPECT_EQ(_progressText(def(R"({"progress":[50,100]})")), u"Progreso ≥ 50 %"_s);
    EXPECT_EQ(_progressText(FilterDef()), u"Progreso ≥ 0 %"_s);
}

TEST(FilterDescriptions, ConditionTexts) {
    // The names contain "&" and tags on purpose: descriptions must return them unescaped, leaving
    // plain display to the widgets.
    const QList<TaskList> lists = {list("i", "Semillas", "list", true), list("a", "R&D <b>", "group"),
                                   list("l", "Compra & casa")};
    Profile bruno;
    bruno.id = u"u2"_s;
    bruno.displayName = u"Bruno"_s;
    const FilterNames n = names(lists, {bruno});
    struct Case {
        const char* key;
        const char* json;
        QString text;
    };
    // Unknown values are treated differently by kind. A missing list is skipped, an unknown status
    // reads "Semilla", an unknown person reads "Persona", and an unknown due value gives no text.
    // The inbox shows as "Bandeja" whatever its stored name is.
    const Case cases[] = {
        {"lists", R"({"lists":["i","gone","l"]})", u"Bandeja, Compra & casa"_s},
        {"areas", R"({"areas":["a"]})", u"R&D <b>"_s},
        {"kind", R"({"kind":"list"})", u"Solo listas"_s},
        {"statuses", R"({"statuses":["growing","rare"]})", u"Creciendo, Semilla"_s},
        {"labels", R"({"labels":["casa","compras"]})", u"#casa #compras"_s},
        {"assignee", R"({"assignee":"me"})", u"Asignadas a mí"_s},
        {"assignee", R"({"assignee":"u2"})", u"Bruno"_s},
        {"assignee", R"({"assignee":"u9"})", u"Persona"_s},
        {"assignee", R"({})", QString()},
        {"due", R"({"due":"someday"})", QString()},
        {"important", R"({"important":true})", u"Importantes"_s},
        {"my_day", R"({"my_day":true})", u"En Mi día"_s},
        {"reminder", R"({"reminder":true})", u"Con recordatorio"_s},
        {"created", R"({"created":"month"})", u"Creadas en los últimos 30 días"_s},
        {"text", R"({"text":" a&b "})", u"« a&b »"_s},
        {"nope", R"({"due":"week"})", QString()},
    };
    for (const Case& c : cases)
        EXPECT_EQ(describeCondition(QString::fromLatin1(c.key), def(c.json), n), c.text) << c.key << " " << c.json;
}

TEST(FilterDescriptions, FilterJoinsInCatalogueOrder) {
    const FilterNames n = names({});
    // The due text comes before the state text although the JSON names state first.
    EXPECT_EQ(describeFilter(def(R"({"state":"open","due":"week","statuses":["growing","dormant"]})"), n),
              u"Próximos 7 días · Solo pendientes · Creciendo, En reposo"_s);
    // The only list is unknown, so the condition has no text and is left out, without a stray
    // separator.
    EXPECT_EQ(describeFilter(def(R"({"lists":["deleted"]})"), n), QString());
    EXPECT_EQ(describeFilter(FilterDef(), n), QString());
}
