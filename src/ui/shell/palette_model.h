#pragma once

#include <QList>
#include <QString>
#include <functional>
#include <optional>
#include <variant>

#include "records/saved_filter.h"
#include "records/task.h"
#include "records/task_list.h"
#include "records/view_ref.h"
#include "ui/kit/glyphs.h"
#include "ui/kit/tolva_icons.h"

namespace verdanel {

// What the command palette was closed with. The palette only chooses; the home screen carries
// the choice out.
struct OpenViewCommand {
    ViewRef view;
    bool operator==(const OpenViewCommand&) const = default;
};
struct OpenTaskCommand {
    QString taskId;
    QString listId;
    bool operator==(const OpenTaskCommand&) const = default;
};
// kind: "project", "list", "area" or "habit".
struct CreateCommand {
    QString kind;
    bool operator==(const CreateCommand&) const = default;
};
struct CreateFilterCommand {
    bool operator==(const CreateFilterCommand&) const = default;
};
struct OpenSettingsCommand {
    bool operator==(const OpenSettingsCommand&) const = default;
};
struct QuickAddCommand {
    bool operator==(const QuickAddCommand&) const = default;
};
struct SuggestionsCommand {
    bool operator==(const SuggestionsCommand&) const = default;
};
struct ToggleThemeCommand {
    bool operator==(const ToggleThemeCommand&) const = default;
};

using CommandResult = std::variant<OpenViewCommand, OpenTaskCommand, CreateCommand, CreateFilterCommand,
                                   OpenSettingsCommand, QuickAddCommand, SuggestionsCommand, ToggleThemeCommand>;

// The element a row shows first.
struct PaletteLeading {
    enum class Kind {
        navTile,   // a navigation icon tile (24)
        glyph,     // a list's or a saved filter's glyph at 18 in a box 28 wide
        task,      // 20: open (inkFaint) or completed (filled, accent)
        property,  // a property icon
    };
    Kind kind = Kind::navTile;
    IconGlyph icon;     // navTile, task, property
    GlyphChoice glyph;  // glyph
    bool operator==(const PaletteLeading&) const = default;
};

struct PaletteEntry {
    QString id;  // stable per entry: the row's key is keys::paletteRow(id)
    QString title;
    std::optional<QString> subtitle;
    PaletteLeading leading;
    CommandResult command;
    QString section;
    QString matchText;  // lower case; empty for the tasks, which the search already chose
    bool operator==(const PaletteEntry&) const = default;
};

// What the palette reads, fresh for every build.
struct PaletteSource {
    QString islandName;
    QList<TaskList> lists;       // the user's lists in the store's order
    QList<SavedFilter> filters;  // in the store's order
    // The tasks of a search for a non-empty lower-cased query, in the search's order (open first).
    std::function<QList<Task>(const QString& query)> searchTasks;
    bool dark = false;  // the current theme's brightness
};

namespace palette_text {
inline const QString kHint = QStringLiteral("Buscar tareas o ir a una lista…");
inline QString noResults(const QString& typed) { return QStringLiteral("Sin resultados para «%1»").arg(typed); }
}  // namespace palette_text

inline constexpr int kPaletteTaskLimit = 8;

// Every entry for the typed text, in the palette's order. The query is the text trimmed and
// lower-cased; lower-casing is the only folding, so accents count.
QList<PaletteEntry> paletteEntries(const QString& typed, const PaletteSource& source);

// The palette's state and rules, without widgets: the typed text, the entries built for it and
// the selected row.
class PaletteModel {
public:
    // Reads the entries afresh for the current text and clamps the selection to them.
    void build(const PaletteSource& source);
    // A new text selects the first row again (the entries follow at the next build).
    void setText(const QString& typed);

    const QString& text() const { return m_text; }
    const QList<PaletteEntry>& entries() const { return m_entries; }
    int selected() const { return m_selected; }

    // Arrows: wrap around; nothing without entries.
    void down();
    void up();
    // The pointer over a row selects it; true when the selection changed.
    bool hover(int index);
    // Enter: the selected entry's command; none without entries.
    std::optional<CommandResult> enter() const;
    // "Sin resultados para «<text as typed>»" while there are no entries.
    std::optional<QString> noResults() const;

private:
    QString m_text;
    QList<PaletteEntry> m_entries;
    int m_selected = 0;
};

}  // namespace verdanel
