// The command palette's entries, matching and selection, without widgets.
#include "ui/shell/palette_model.h"

#include <gtest/gtest.h>

using namespace verdanel;

namespace {

// Checks the palette's logic on hand-built data. Fixture supplies a PaletteSource with lists,
// filters and a recording search; some tests pass it with a query straight to paletteEntries(),
// others go through PaletteModel, which adds the typed text and a selected row. With the model the
// order is setText(), then build(), then reading entries or calling enter(), and a changed source
// shows after another build(). Expected titles are compared in order, since the order of the
// entries is part of what is checked.
TaskList list(const QString& id, const QString& name, const QString& kind = QStringLiteral("list")) {
    TaskList l;
    l.id = id;
    l.name = name;
    l.kind = kind;
    return l;
}

// A completed task is one with completedAt set; the fixed UTC moment keeps the tests independent
// of the clock.
Task task(const QString& id, const QString& title, const QString& listId, const QString& listName, bool done = false) {
    Task t;
    t.id = id;
    t.title = title;
    t.listId = listId;
    t.listName = listName;
    if (done) t.completedAt = QDateTime(QDate(2025, 7, 1), QTime(9, 0), Qt::UTC);
    return t;
}

// An inbox, a shared list, a project, an area and two filters; the search finds tasks whose
// title holds the query, like the store's search, and records what it was asked.
struct Fixture {
    PaletteSource source;
    QList<Task> tasks;
    // Each query the search receives, in order, so a test can check both its form and that no
    // search ran.
    QStringList asked;

    Fixture() {
        // The stored name differs on purpose from "Bandeja", the label the palette shows for the
        // inbox, so a test can tell which one is used.
        TaskList inbox = list("inbox", "Semillas");
        inbox.isInbox = true;
        TaskList shared = list("compra", "Compra");
        // Two members make the list shared, which gives it the subtitle "Lista compartida".
        shared.memberCount = 2;
        TaskList project = list("huerto", "Huerto urbano", "project");
        project.status = QStringLiteral("dormant");
        TaskList odd = list("raro", "Proyecto raro", "project");
        // A status the palette doesn't know; the project is then expected to read "Semilla".
        odd.status = QStringLiteral("desconocido");
        source.islandName = QStringLiteral("Isla Verde");
        // The kinds "group" and "vision" both end up in the section "Áreas".
        source.lists = {inbox, shared, project, odd, list("casa", "Casa", "group"), list("vision", "Vida", "vision")};
        SavedFilter urgent;
        urgent.id = "f1";
        urgent.name = "Urgente";
        SavedFilter week;
        week.id = "f2";
        week.name = "Esta semana";
        source.filters = {urgent, week};
        for (int i = 0; i < 12; ++i)
            tasks << task(QStringLiteral("t%1").arg(i), QStringLiteral("Rutinas %1").arg(i), "inbox", "Semillas");
        // Also matches "rutin", but as the thirteenth task it falls beyond the limit of eight.
        tasks << task("done", "Regar las rutinas", "compra", "Compra", true);
        // The lambda captures this and reads tasks at call time, so a test can replace them after
        // construction. For the same reason a Fixture must not be copied or moved: the search
        // would still point to the old one.
        source.searchTasks = [this](const QString& q) {
            asked << q;
            QList<Task> out;
            // Just the title is lower-cased, so the query has to arrive in lower case: "RUTIN"
            // would find nothing here.
            for (const Task& t : tasks)
                if (t.title.toLower().contains(q)) out << t;
            return out;
        };
    }
};

QStringList titles(const QList<PaletteEntry>& entries) {
    QStringList out;
    for (const auto& e : entries) out << e.title;
    return out;
}

TEST(PaletteModelTest, EmptyFieldListsEveryPlaceAndActionButNoTasks) {
    Fixture f;
    const QList<PaletteEntry> entries = paletteEntries(QString(), f.source);
    // Built-in places come first, then lists, projects and areas, then the saved filters, and the
    // actions last.
    EXPECT_EQ(titles(entries),
              (QStringList{"Mi día", "Importante", "Planeado", "Asignadas a mí", "Todas", "Hábitos", "Isla Verde",
                           "Evolución", "Bandeja", "Compra", "Huerto urbano", "Proyecto raro", "Casa", "Vida",
                           "Urgente", "Esta semana", "Nuevo proyecto", "Nueva lista", "Nueva área",
                           "Nueva lista inteligente", "Nueva tarea", "Sugerencias para hoy", "Nuevo hábito",
                           "Cambiar a tema oscuro", "Abrir ajustes"}));
    EXPECT_TRUE(f.asked.isEmpty()) << "no search runs for an empty query";

    // Looks an entry up by its title; a missing one fails the test and gives an empty entry, so
    // the remaining rows are still checked.
    auto entry = [&](const QString& title) {
        for (const auto& e : entries)
            if (e.title == title) return e;
        ADD_FAILURE() << qPrintable(title);
        return PaletteEntry{};
    };
    // Sections, subtitles and commands of the lists.
    struct Row {
        const char* title;
        const char* section;
        // nullopt means the entry has no subtitle at all, which differs from an empty one.
        std::optional<QString> subtitle;
    } rows[] = {
        {"Mi día", "Listas inteligentes", std::nullopt},
        {"Hábitos", "Listas inteligentes", QStringLiteral("Rutinas diarias, semanales y hábitos negativos")},
        {"Isla Verde", "Isla y evolución", QStringLiteral("Tus proyectos y obras")},
        {"Bandeja", "Listas", std::nullopt},
        {"Compra", "Listas", QStringLiteral("Lista compartida")},
        {"Huerto urbano", "Proyectos", QStringLiteral("Proyecto · En reposo")},
        {"Proyecto raro", "Proyectos", QStringLiteral("Proyecto · Semilla")},
        {"Casa", "Áreas", QStringLiteral("Área")},
        {"Vida", "Áreas", QStringLiteral("Área")},
        {"Urgente", "Listas inteligentes", std::nullopt},
        {"Nueva tarea", "Acciones", QStringLiteral("Ctrl+N")},
    };
    for (const Row& r : rows) {
        const PaletteEntry e = entry(r.title);
        EXPECT_EQ(e.section, QString::fromUtf8(r.section)) << r.title;
        EXPECT_EQ(e.subtitle, r.subtitle) << r.title;
    }
    EXPECT_EQ(entry("Bandeja").command, CommandResult(OpenViewCommand{ListViewRef{"inbox"}}));
    // Areas open through the same list view as ordinary lists, by id.
    EXPECT_EQ(entry("Casa").command, CommandResult(OpenViewCommand{ListViewRef{"casa"}}));
    EXPECT_EQ(entry("Urgente").command, CommandResult(OpenViewCommand{FilterViewRef{"f1"}}));
    EXPECT_EQ(entry("Isla Verde").command, CommandResult(OpenViewCommand{GardenViewRef{}}));
    EXPECT_EQ(entry("Sugerencias para hoy").command, CommandResult(SuggestionsCommand{}));
    EXPECT_EQ(entry("Nuevo hábito").command, CommandResult(CreateCommand{"habit"}));
}

TEST(PaletteModelTest, MatchingFoldsCaseOnlySoAccentsCount) {
    Fixture f;
    struct Case {
        const char* typed;
        QStringList titles;
    } cases[] = {
        {"  MI DÍA ", {"Mi día"}},
        {"mi dia", {}},  // no accent folding
        {"bandeja", {"Bandeja"}},
        {"semillas", {}},  // the inbox is found by the name it shows
        {"jardin", {"Isla Verde"}},
        {"isla verde", {"Isla Verde"}},
        {"historico", {"Evolución"}},
        {"tema", {"Cambiar a tema oscuro"}},
        {"área", {"Nueva área"}},  // an area is not matched on its subtitle
    };
    for (const Case& c : cases) {
        // Without tasks the expected titles hold places and actions alone.
        f.tasks.clear();
        // "jardin" and "historico" occur in neither expected title, so entries can also be found
        // by words outside their title. The spaces around "  MI DÍA " show that the query is
        // trimmed.
        EXPECT_EQ(titles(paletteEntries(QString::fromUtf8(c.typed), f.source)), c.titles) << c.typed;
    }
}

TEST(PaletteModelTest, AQueryAddsTheFirstEightTasksOfTheSearchAfterThePlaces) {
    Fixture f;
    const QList<PaletteEntry> entries = paletteEntries(QStringLiteral("  RUTIN"), f.source);
    ASSERT_EQ(f.asked, QStringList{"rutin"}) << "the search gets the trimmed, lower-cased query";
    // The title doesn't contain "rutin"; this place is found through other text, and it comes
    // before the tasks.
    QStringList expected{"Hábitos"};
    // Twelve titles start with "Rutinas", and the search returns them in order, so the cut at
    // eight leaves numbers 0 to 7.
    for (int i = 0; i < 8; ++i) expected << QStringLiteral("Rutinas %1").arg(i);
    EXPECT_EQ(titles(entries), expected);
    const PaletteEntry& first = entries[1];
    EXPECT_EQ(first.section, "Tareas");
    EXPECT_EQ(first.subtitle, QStringLiteral("Bandeja")) << "the inbox named Semillas shows as Bandeja";
    // The command carries the list id beside the task id, so the task's list can be shown along
    // with it.
    EXPECT_EQ(first.command, CommandResult(OpenTaskCommand{"t0", "inbox"}));
    EXPECT_EQ(first.leading.icon, (IconGlyph{0xE18B}));

    // A completed task shows the filled check; a task of an unknown list its joined list name.
    f.tasks = {task("done", "Regar", "compra", "Compra", true), task("x", "Regar más", "otra", "Otra")};
    const QList<PaletteEntry> done = paletteEntries(QStringLiteral("regar"), f.source);
    ASSERT_EQ(done.size(), 2);
    EXPECT_EQ(done[0].leading.icon, (IconGlyph{0xE184, IconFont::fill}));
    EXPECT_EQ(done[1].subtitle, QStringLiteral("Otra"));
}

TEST(PaletteModelTest, TheThemeActionFollowsTheBrightness) {
    Fixture f;
    f.source.dark = true;
    const QList<PaletteEntry> entries = paletteEntries(QStringLiteral("tema"), f.source);
    ASSERT_EQ(entries.size(), 1);
    EXPECT_EQ(entries[0].title, "Cambiar a tema claro");
    EXPECT_EQ(entries[0].leading.icon, (IconGlyph{0xE473}));
    // The command names no mode; the light fixture in the next test yields the same one.
    EXPECT_EQ(entries[0].command, CommandResult(ToggleThemeCommand{}));
}

TEST(PaletteModelTest, SelectionWrapsClampsAndStartsOverWithEachKeystroke) {
    Fixture f;
    PaletteModel m;
    m.setText(QStringLiteral("nueva"));  // Nueva lista, Nueva área, Nueva lista inteligente, Nueva tarea
    m.build(f.source);
    ASSERT_EQ(m.entries().size(), 4);
    // The longer query leaves "Nueva lista" and "Nueva lista inteligente", in that order.
    m.setText(QStringLiteral("nueva l"));
    m.build(f.source);
    ASSERT_EQ(m.entries().size(), 2);
    m.down();
    EXPECT_EQ(m.selected(), 1);
    m.down();
    EXPECT_EQ(m.selected(), 0) << "from the last row to the first";
    m.up();
    EXPECT_EQ(m.selected(), 1) << "from the first row to the last";
    // Row 1 is "Nueva lista inteligente", which has a command of its own instead of a
    // CreateCommand.
    EXPECT_EQ(m.enter(), CommandResult(CreateFilterCommand{}));

    // Typing selects the first row again.
    m.setText(QStringLiteral("nueva li"));
    // Read before build(), which shows that setText() itself resets the selection from row 1 to
    // row 0.
    EXPECT_EQ(m.selected(), 0);
    m.build(f.source);
    EXPECT_EQ(m.enter(), CommandResult(CreateCommand{"list"}));

    // Hover selects; a selection beyond the entries is clamped at the next build.
    m.setText(QStringLiteral("ur"));
    m.build(f.source);
    // The match may fall inside a word: "urbano", "Urgente" and "oscuro" all contain "ur".
    ASSERT_EQ(titles(m.entries()), (QStringList{"Huerto urbano", "Urgente", "Cambiar a tema oscuro"}));
    // hover() returns whether the selection changed, so repeating the same row gives false.
    EXPECT_TRUE(m.hover(2));
    EXPECT_FALSE(m.hover(2)) << "no change when it is already selected";
    // Dropping the filters removes "Urgente", leaving two entries. The selected row 2 no longer
    // exists and is clamped to 1, which is now the theme action.
    f.source.filters.clear();
    m.build(f.source);
    EXPECT_EQ(m.selected(), 1);
    EXPECT_EQ(m.enter(), CommandResult(ToggleThemeCommand{}));
}

TEST(PaletteModelTest, NoResultsQuotesTheTextAsTypedAndKeysDoNothing) {
    Fixture f;
    PaletteModel m;
    m.setText(QStringLiteral("  Zzz "));
    m.build(f.source);
    EXPECT_TRUE(m.entries().isEmpty());
    // The message keeps the spaces and capitals as typed, although matching works on the trimmed,
    // lower-cased text.
    EXPECT_EQ(m.noResults(), QStringLiteral("Sin resultados para «  Zzz »"));
    // Wrapping has no last row to go to in an empty list, so the selection has to stay at 0 and
    // not become -1.
    m.down();
    m.up();
    EXPECT_EQ(m.selected(), 0);
    // An empty optional means there is nothing to run.
    EXPECT_FALSE(m.enter().has_value());
    EXPECT_FALSE(m.hover(0));
}

}  // namespace
