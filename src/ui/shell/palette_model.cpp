/*
 * Turns the typed text and a PaletteSource into a flat list of rows, and moves a selection over
 * that list. paletteEntries starts from an empty list at each call and appends in display order:
 * views, lists, filters, found tasks, actions. PaletteModel keeps the text, the last built list
 * and the selected index. setText leaves the old rows in place, so build has to follow it before
 * enter or noResults speak for the new text.
 */
#include "ui/shell/palette_model.h"

#include <QHash>
#include <array>

#include "records/project_status.h"

namespace verdanel {

namespace {

PaletteLeading navTile(char32_t code) { return {PaletteLeading::Kind::navTile, IconGlyph{code}, {}}; }
PaletteLeading property(char32_t code) { return {PaletteLeading::Kind::property, IconGlyph{code}, {}}; }
PaletteLeading glyphOf(GlyphChoice choice) { return {PaletteLeading::Kind::glyph, {}, std::move(choice)}; }

const QString kSmartSection = QStringLiteral("Listas inteligentes");
const QString kIslandSection = QStringLiteral("Isla y evolución");

QString sectionOf(const TaskList& list) {
    if (list.isProject()) return QStringLiteral("Proyectos");
    if (list.isArea()) return QStringLiteral("Áreas");
    return QStringLiteral("Listas");
}

// The first match wins: a shared project is labelled as a project with its stage, and the shared
// label is left to plain lists with two or more members.
std::optional<QString> subtitleOf(const TaskList& list) {
    if (list.isProject()) return QStringLiteral("Proyecto · ") + projectStatusLabel(list.stage());
    if (list.isArea()) return QStringLiteral("Área");
    if (list.memberCount >= 2) return QStringLiteral("Lista compartida");
    return std::nullopt;
}

struct Action {
    const char* id;
    QString title;
    std::optional<QString> subtitle;
    char32_t glyph;
    CommandResult command;
};

}  // namespace

QList<PaletteEntry> paletteEntries(const QString& typed, const PaletteSource& source) {
    const QString q = typed.trimmed().toLower();
    QList<PaletteEntry> out;
    // A row stays when its match text contains the query as a substring, so both sides must be
    // lower case. Typing "  Pro " gives "pro", which finds "nuevo proyecto". An empty query keeps
    // each row offered here.
    auto add = [&](PaletteEntry e) {
        if (q.isEmpty() || e.matchText.contains(q)) out.append(std::move(e));
    };

    // The five smart views in their fixed order, whatever the sidebar shows.
    const std::array<char32_t, 5> smartGlyphs = {0xE473, 0xE46B, 0xE7B5, 0xEAFB, 0xEADD};
    // The glyphs are paired with kSmartViews by position, so a change to that array's order or
    // length has to be made in smartGlyphs too.
    for (size_t i = 0; i < kSmartViews.size(); ++i) {
        const SmartView v = kSmartViews[i];
        const QString label = smartViewLabel(v);
        add({QStringLiteral("smart-") + smartViewName(v), label, std::nullopt, navTile(smartGlyphs[i]),
             OpenViewCommand{SmartViewRef{v}}, kSmartSection, label.toLower()});
    }
    // The match text repeats words without their accents because the query keeps the accents as
    // typed: "habitos" and "hábitos" both find this row. The subtitle is not searched, so
    // "negativos" does not.
    add({QStringLiteral("habitos"), QStringLiteral("Hábitos"),
         QStringLiteral("Rutinas diarias, semanales y hábitos negativos"), navTile(0xE47D),
         OpenViewCommand{HabitsViewRef{}}, kSmartSection, QStringLiteral("hábitos habitos rutinas cuadrícula")});
    add({QStringLiteral("isla"), source.islandName, QStringLiteral("Tus proyectos y obras"), navTile(0xEE07),
         OpenViewCommand{GardenViewRef{}}, kIslandSection,
         QStringLiteral("isla jardín jardin proyectos ") + source.islandName.toLower()});
    add({QStringLiteral("evolucion"), QStringLiteral("Evolución"), QStringLiteral("Resumen, historial y logros"),
         navTile(0xE157), OpenViewCommand{HistoryViewRef{}}, kIslandSection,
         QStringLiteral("evolución evolucion progreso historial histórico historico estadísticas logros revisión "
                        "semanal")});

    // Names by list id, for the task subtitles further down. A list is entered before the query is
    // applied to it, so a task can name a list whose own row was filtered out.
    QHash<QString, QString> shownNames;
    for (const TaskList& list : source.lists) {
        const QString name = list.displayName();
        shownNames.insert(list.id, name);
        add({QStringLiteral("lista-") + list.id, name, subtitleOf(list), glyphOf(listGlyphChoice(list, false)),
             OpenViewCommand{ListViewRef{list.id}}, sectionOf(list), name.toLower()});
    }
    // Filters share the smart views' section title but come after the lists, so the entries of
    // that section are not one unbroken run.
    for (const SavedFilter& filter : source.filters)
        add({QStringLiteral("filtro-") + filter.id, filter.name, std::nullopt,
             glyphOf(filterGlyphChoice(filter, false)), OpenViewCommand{FilterViewRef{filter.id}}, kSmartSection,
             filter.name.toLower()});

    // Tasks only for a query; the search has already chosen them, so they are not filtered again.
    if (!q.isEmpty() && source.searchTasks) {
        const QList<Task> found = source.searchTasks(q);
        for (qsizetype i = 0; i < found.size() && i < kPaletteTaskLimit; ++i) {
            const Task& t = found[i];
            // The name shown for the list in this palette goes before the one carried by the task,
            // which serves for lists absent from the source. An empty name becomes no subtitle.
            std::optional<QString> listName = shownNames.contains(t.listId)
                                                  ? std::optional<QString>(shownNames.value(t.listId))
                                                  : t.listName;
            if (listName && listName->isEmpty()) listName.reset();
            const PaletteLeading leading{PaletteLeading::Kind::task,
                                         t.isCompleted() ? IconGlyph{0xE184, IconFont::fill} : IconGlyph{0xE18B},
                                         {}};
            // Appended directly, since add would drop these rows: their match text is empty and
            // cannot contain a non-empty query.
            out.append({QStringLiteral("tarea-") + t.id, t.title, listName, leading, OpenTaskCommand{t.id, t.listId},
                        QStringLiteral("Tareas"), QString()});
        }
    }

    // Built at each call because the theme row's title and glyph depend on the source: a dark
    // theme offers the light one.
    const QList<Action> actions = {
        {"nuevo-proyecto", QStringLiteral("Nuevo proyecto"), std::nullopt, 0xEBAF, CreateCommand{"project"}},
        {"nueva-lista", QStringLiteral("Nueva lista"), std::nullopt, 0xE2F3, CreateCommand{"list"}},
        {"nueva-area", QStringLiteral("Nueva área"), std::nullopt, 0xE467, CreateCommand{"area"}},
        {"nueva-lista-inteligente", QStringLiteral("Nueva lista inteligente"), std::nullopt, 0xE267,
         CreateFilterCommand{}},
        {"nueva-tarea", QStringLiteral("Nueva tarea"), QStringLiteral("Ctrl+N"), 0xE3D5, QuickAddCommand{}},
        {"sugerencias", QStringLiteral("Sugerencias para hoy"),
         QStringLiteral("Lo que vence y lo importante, para pasarlo a Mi día"), 0xE2DD, SuggestionsCommand{}},
        {"nuevo-habito", QStringLiteral("Nuevo hábito"), std::nullopt, 0xE47D, CreateCommand{"habit"}},
        {"tema", source.dark ? QStringLiteral("Cambiar a tema claro") : QStringLiteral("Cambiar a tema oscuro"),
         std::nullopt, source.dark ? char32_t(0xE473) : char32_t(0xE331), ToggleThemeCommand{}},
        {"ajustes", QStringLiteral("Abrir ajustes"), std::nullopt, 0xE271, OpenSettingsCommand{}},
    };
    // Titles alone are matched here; typing "ctrl" does not find the new task row through its
    // shortcut subtitle.
    for (const Action& a : actions)
        add({QStringLiteral("accion-") + QLatin1String(a.id), a.title, a.subtitle, property(a.glyph), a.command,
             QStringLiteral("Acciones"), a.title.toLower()});
    return out;
}

void PaletteModel::build(const PaletteSource& source) {
    m_entries = paletteEntries(m_text, source);
    // Keeps the index valid when the list shrinks: row 6 of a list now 4 long becomes row 3, and
    // an empty list gives 0.
    if (m_selected >= m_entries.size()) m_selected = std::max(0, int(m_entries.size()) - 1);
}

void PaletteModel::setText(const QString& typed) {
    m_text = typed;
    m_selected = 0;
}

void PaletteModel::down() {
    if (m_entries.isEmpty()) return;
    m_selected = (m_selected + 1) % int(m_entries.size());
}

void PaletteModel::up() {
    if (m_entries.isEmpty()) return;
    const int n = int(m_entries.size());
    // Adding n - 1 steps back without a negative operand, for which % would give a negative
    // result: with 5 rows, row 0 goes to (0 + 4) % 5 = 4.
    m_selected = (m_selected + n - 1) % n;
}

bool PaletteModel::hover(int index) {
    // Reports no change for an index outside the rows or for the row already selected, so repeated
    // pointer moves over one row count once.
    if (index < 0 || index >= m_entries.size() || index == m_selected) return false;
    m_selected = index;
    return true;
}

std::optional<CommandResult> PaletteModel::enter() const {
    // With no rows the index rests at 0, which this bound rejects before the list is read.
    if (m_selected < 0 || m_selected >= m_entries.size()) return std::nullopt;
    return m_entries[m_selected].command;
}

std::optional<QString> PaletteModel::noResults() const {
    if (!m_entries.isEmpty()) return std::nullopt;
    return palette_text::noResults(m_text);
}

}  // namespace verdanel
