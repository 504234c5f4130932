// Device preferences kept in `meta`, the sidebar orders and the in-memory view filters.
#include "controller_fixture.h"

using namespace verdanel;
using namespace verdanel::test;

namespace {

// Tests here compare what the controller's getter returns with the raw text in `meta`, read
// through row(). That tells a stored default apart from a missing row, which the getters alone
// would report alike.
class PreferencesTest : public ControllerTest {
protected:
    std::optional<QString> row(const QString& key) { return store->meta(key); }
};

QString themeName(ThemeMode m) {
    switch (m) {
    case ThemeMode::light: return QStringLiteral("light");
    case ThemeMode::dark: return QStringLiteral("dark");
    case ThemeMode::system: return QStringLiteral("system");
    }
    return {};
}

QString boolText(bool b) { return b ? QStringLiteral("true") : QStringLiteral("false"); }

// Two kinds of view, because preferences kept per view put kind and id in their key (list:L1,
// smart:all) and because the grouping default differs: none for a list, list for all tasks.
const ViewRef kList = ListViewRef{QStringLiteral("L1")};
const ViewRef kAll = SmartViewRef{SmartView::all};

}  // namespace

// Each key: its default when absent, what a write stores, what writing the default leaves, and one
// notice per write.
TEST_F(PreferencesTest, EachKeyReadsItsDefaultStoresWritesAndNotifies) {
    using Read = std::function<QString(AppController&)>;
    using Write = std::function<void(AppController&)>;
    // One preference taken through its life: no row, a changed value, then the default written
    // back. Getters and setters are held as functions so that one loop can drive them all.
    struct Case {
        const char* name;
        QString key;
        Read read;
        QString absent;  // read with no row
        Write write;
        // Stored text and read value are separate because they can differ: a pinned sidebar turned
        // off is stored as 0, while shells turned off are stored as 1 under a key that says the
        // opposite.
        QString stored;  // the row after `write`
        QString written; // read after `write`
        Write writeDefault;
        // Either outcome must read as the default again. Clearing the row is expected for the
        // theme, the island name and the reminder, for example, while view modes, groupings and
        // sort orders keep an explicit row.
        std::optional<QString> storedDefault;  // the row after `writeDefault` (nullopt: deleted)
    };
    const DaylightSetting hours = DaylightSetting::decode(QStringLiteral("hours:07:00-21:30"), QStringLiteral("Europe/Madrid"));
    // The expected default comes from the zone, decoded without any stored text, so the table need
    // not spell out what it encodes to.
    const QString madridDaylight = DaylightSetting::decode(std::nullopt, QStringLiteral("Europe/Madrid")).encode();

    // Some rows need care. Collapsed sections have a toggle instead of a setter, so the same call
    // twice returns to the default and leaves an empty row. Habit grouping is read from the row
    // itself, with moment supplied by the test when there is none. Daylight stores the encoded
    // default again rather than deleting its row.
    const QList<Case> cases{
        {"theme", "theme_mode", [](AppController& c) { return themeName(c.themeMode()); }, "system",
         [](AppController& c) { c.setThemeMode(ThemeMode::dark); }, "dark", "dark",
         [](AppController& c) { c.setThemeMode(ThemeMode::system); }, std::nullopt},
        {"sidebar grouping", "sidebar_group_mode", [](AppController& c) { return c.sidebarGroupMode(); }, "type",
         [](AppController& c) { c.setSidebarGroupMode("alpha"); }, "alpha", "alpha",
         [](AppController& c) { c.setSidebarGroupMode("type"); }, QStringLiteral("type")},
        {"sidebar pinned", "sidebar_pinned", [](AppController& c) { return boolText(c.sidebarPinned()); }, "true",
         [](AppController& c) { c.setSidebarPinned(false); }, "0", "false",
         [](AppController& c) { c.setSidebarPinned(true); }, QStringLiteral("1")},
        {"collapsed sections", "sidebar_collapsed",
         [](AppController& c) { return QStringList(c.sidebarCollapsed().values()).join(','); }, "",
         [](AppController& c) { c.toggleSidebarSection("area-1"); }, "area-1", "area-1",
         [](AppController& c) { c.toggleSidebarSection("area-1"); }, QStringLiteral("")},
        {"hidden views", "hidden_views", [](AppController& c) { return c.hiddenViews().join(','); }, "",
         [](AppController& c) { c.setViewHidden("planned", true); }, "planned", "planned",
         [](AppController& c) { c.setViewHidden("planned", false); }, std::nullopt},
        {"view mode", "view_mode:list:L1", [](AppController& c) { return c.viewMode(kList); }, "list",
         [](AppController& c) { c.setViewMode(kList, "board"); }, "board", "board",
         [](AppController& c) { c.setViewMode(kList, "list"); }, QStringLiteral("list")},
        {"grouping of a list", "group:list:L1", [](AppController& c) { return c.groupMode(kList); }, "none",
         [](AppController& c) { c.setGroupMode(kList, "due"); }, "due", "due",
         [](AppController& c) { c.setGroupMode(kList, "none"); }, QStringLiteral("none")},
        {"grouping of all tasks", "group:smart:all", [](AppController& c) { return c.groupMode(kAll); }, "list",
         [](AppController& c) { c.setGroupMode(kAll, "important"); }, "important", "important",
         [](AppController& c) { c.setGroupMode(kAll, "list"); }, QStringLiteral("list")},
        {"sorting", "sort:smart:all", [](AppController& c) { return c.sortMode(kAll); }, "manual",
         [](AppController& c) { c.setSortMode(kAll, "title"); }, "title", "title",
         [](AppController& c) { c.setSortMode(kAll, "manual"); }, QStringLiteral("manual")},
        {"island name", "island_name", [](AppController& c) { return c.islandName(); }, "Isla",
         [](AppController& c) { c.setIslandName("  Isla Bonita "); }, "Isla Bonita", "Isla Bonita",
         [](AppController& c) { c.setIslandName("   "); }, std::nullopt},
        {"island motion", "island_motion", [](AppController& c) { return boolText(c.islandMotionAlways()); }, "false",
         [](AppController& c) { c.setIslandMotionAlways(true); }, "1", "true",
         [](AppController& c) { c.setIslandMotionAlways(false); }, std::nullopt},
        {"daylight", "daylight", [](AppController& c) { return c.daylight().encode(); }, madridDaylight,
         [hours](AppController& c) { c.setDaylight(hours); }, hours.encode(), hours.encode(),
         [](AppController& c) { c.setDaylight(DaylightSetting::decode(std::nullopt, "Europe/Madrid")); }, madridDaylight},
        {"shells", "shells_off", [](AppController& c) { return boolText(c.shellsEnabled()); }, "true",
         [](AppController& c) { c.setShellsEnabled(false); }, "1", "false",
         [](AppController& c) { c.setShellsEnabled(true); }, std::nullopt},
        {"automatic reminder", "auto_reminder",
         [](AppController& c) { return c.autoReminderOffset() ? QString::number(*c.autoReminderOffset()) : "none"; },
         "none", [](AppController& c) { c.setAutoReminderOffset(1440); }, "1440", "1440",
         [](AppController& c) { c.setAutoReminderOffset(std::nullopt); }, std::nullopt},
        {"activity notifications", "activity_notify", [](AppController& c) { return c.activityNotifications(); }, "mine",
         [](AppController& c) { c.setActivityNotifications("off"); }, "off", "off",
         [](AppController& c) { c.setActivityNotifications("mine"); }, QStringLiteral("mine")},
        {"habit order", "habits:sort", [](AppController& c) { return c.habitSortMode(); }, "manual",
         [](AppController& c) { c.setHabitSortMode("name"); }, "name", "name",
         [](AppController& c) { c.setHabitSortMode("manual"); }, QStringLiteral("manual")},
        {"habit grouping", "habits:group", [this](AppController&) { return row("habits:group").value_or("moment"); },
         "moment", [](AppController& c) { c.setHabitGroupMode("kind"); }, "kind", "kind",
         [](AppController& c) { c.setHabitGroupMode("moment"); }, QStringLiteral("moment")},
    };

    AppController& c = make();
    QSignalSpy changed(&c, &AppController::changed);
    for (const Case& tc : cases) {
        SCOPED_TRACE(tc.name);
        // Each case starts without rows, though the controller is the same throughout: its getters
        // must follow the store and not a value remembered from before.
        store->wipe();
        EXPECT_EQ(tc.read(c), tc.absent);
        EXPECT_FALSE(row(tc.key));

        // Cleared only now, so the counts cover the two writes and not what the wipe may have
        // sent.
        changed.clear();
        tc.write(c);
        EXPECT_EQ(changed.count(), 1);
        EXPECT_EQ(row(tc.key), std::optional<QString>(tc.stored));
        EXPECT_EQ(tc.read(c), tc.written);

        tc.writeDefault(c);
        EXPECT_EQ(changed.count(), 2);
        EXPECT_EQ(row(tc.key), tc.storedDefault);
        EXPECT_EQ(tc.read(c), tc.absent);
    }
}

TEST_F(PreferencesTest, DamagedValuesReadAsDefaults) {
    AppController& c = make();
    store->setMeta("theme_mode", "sepia");
    store->setMeta("auto_reminder", "pronto");
    // One value with an empty piece, an unknown view and a repeat: planned and all survive, each
    // once and in stored order.
    store->setMeta("hidden_views", "planned,,garden,planned,all");
    store->setMeta("sidebar_collapsed", ",a,,b,");
    store->setMeta("island_name", "   ");
    EXPECT_EQ(c.themeMode(), ThemeMode::system);
    EXPECT_FALSE(c.autoReminderOffset());
    EXPECT_EQ(c.hiddenViews(), (QStringList{"planned", "all"}));
    EXPECT_TRUE(c.isViewHidden("all"));
    EXPECT_FALSE(c.isViewHidden("garden"));
    EXPECT_EQ(c.sidebarCollapsed(), (QSet<QString>{"a", "b"}));
    EXPECT_FALSE(c.customIslandName());
    EXPECT_EQ(c.islandName(), QStringLiteral("Isla"));
}

TEST_F(PreferencesTest, SidebarOrdersKeepKnownEntriesOnceAndAppendTheMissing) {
    AppController& c = make();
    const QStringList topDefault{"myDay", "habits", "planned", "important", "assigned", "inbox", "all"};
    struct Case {
        const char* key;
        std::optional<QString> stored;
        QStringList expected;
    };
    // A stored order is filtered first and completed afterwards. In the last case the second all
    // and the filter f:gone drop out, leaving all, myDay; the five entries not named then follow
    // in default order. Where nothing known remains, as with areas,nada or an empty text, the
    // result is the default itself.
    const QList<Case> cases{
        {"sidebar_type_order", std::nullopt, {"projects", "lists"}},
        {"sidebar_type_order", QStringLiteral("lists"), {"lists", "projects"}},
        {"sidebar_type_order", QStringLiteral("areas,nada"), {"projects", "lists"}},
        {"sidebar_top_order", QStringLiteral(""), topDefault},
        {"sidebar_top_order", QStringLiteral("all,myDay,all,f:gone"),
         {"all", "myDay", "habits", "planned", "important", "assigned", "inbox"}},
    };
    for (const Case& tc : cases) {
        // Without the marker, a case with no row would look like one with an empty text.
        SCOPED_TRACE((QString(tc.key) + " " + tc.stored.value_or("(absent)")).toStdString());
        store->wipe();
        store->setMeta(tc.key, tc.stored);
        const QStringList order = QString(tc.key) == "sidebar_type_order" ? c.sidebarTypeOrder() : c.sidebarTopOrder();
        EXPECT_EQ(order, tc.expected);
    }
}

TEST_F(PreferencesTest, ReorderingMovesBeforeTheOtherEntryOrToTheEnd) {
    AppController& c = make();
    QSignalSpy changed(&c, &AppController::changed);

    // Nothing is stored yet, so the move starts from the default order: all leaves the end and
    // goes before planned. The complete order is written, not only the entry that moved.
    c.reorderSidebarTop("all", "planned");
    EXPECT_EQ(row("sidebar_top_order"), QStringLiteral("myDay,habits,all,planned,important,assigned,inbox"));
    // A target that is not in the order means the end, whereas an unknown entry to move, tested
    // below, does nothing.
    c.reorderSidebarTop("myDay", "nowhere");
    EXPECT_EQ(c.sidebarTopOrder().last(), QStringLiteral("myDay"));
    EXPECT_EQ(changed.count(), 2);

    // Onto itself, or an entry that is not there: nothing is written and nobody is told.
    store->wipe();
    c.reorderSidebarTop("inbox", "inbox");
    c.reorderSidebarTop("f:gone", "myDay");
    c.reorderSidebarType("areas", "lists");
    EXPECT_FALSE(row("sidebar_top_order"));
    EXPECT_FALSE(row("sidebar_type_order"));
    EXPECT_EQ(changed.count(), 2);

    c.reorderSidebarType("lists", "projects");
    EXPECT_EQ(row("sidebar_type_order"), QStringLiteral("lists,projects"));
}

TEST_F(PreferencesTest, IslandNameFallsBackToTheFirstWordOfTheUsersName) {
    // The extra blanks matter: the name must be trimmed and cut at the first gap to yield a single
    // word.
    server.addAccount(QStringLiteral("marta@verdanel.test"), QStringLiteral("  Marta   López "));
    AppController& c = signedOut();
    ASSERT_FALSE(awaitTask(c.login(QStringLiteral("marta@verdanel.test"), TestServer::kPassword)).error);
    EXPECT_EQ(c.islandName(), QStringLiteral("Isla de Marta"));
    c.setIslandName(QStringLiteral(" Refugio "));
    EXPECT_EQ(c.islandName(), QStringLiteral("Refugio"));
    EXPECT_EQ(c.customIslandName(), QStringLiteral("Refugio"));
}

TEST_F(PreferencesTest, DaylightDefaultsToThePlaceOfTheUsersZone) {
    // Answers the profile update with the zone the client sent, so the user's record ends up with
    // the system's zone.
    server.route("PATCH", QStringLiteral("/me"), [](const ServerRequest& request, const QString& userId) {
        return ServerResponse::json(200, QJsonObject{{"id", userId}, {"display_name", "Ana"},
                                                     {"timezone", request.json()["timezone"]}});
    });
    setSystemZone(QStringLiteral("America/Santiago"));
    AppController& c = signedInAsAna();
    // The zone arrives with the reply to that request, some time after sign-in; compared too
    // early, the daylight could still belong to the former zone.
    ASSERT_TRUE(waitUntil([&] { return c.user()->timezone == QStringLiteral("America/Santiago"); }));
    EXPECT_EQ(c.daylight().encode(), DaylightSetting::decode(std::nullopt, "America/Santiago").encode());
    // Guards the check above: if both zones encoded alike, it would pass even with the wrong zone.
    EXPECT_NE(c.daylight().encode(), DaylightSetting::decode(std::nullopt, "Europe/Madrid").encode());
}

TEST_F(PreferencesTest, ViewFiltersLiveInMemoryPerViewUntilSignOut) {
    AppController& c = signedInAsAna();
    QSignalSpy changed(&c, &AppController::changed);
    FilterDef important;
    important.important = true;

    c.setViewFilter(kList, important);
    EXPECT_EQ(changed.count(), 1);
    EXPECT_TRUE(c.viewFilter(kList).important);
    EXPECT_TRUE(c.viewFilter(ListViewRef{QStringLiteral("L2")}).isEmpty());
    EXPECT_TRUE(c.viewFilter(kAll).isEmpty());
    // Searches share one key whatever their text.
    c.setViewFilter(SearchViewRef{QStringLiteral("pan")}, important);
    EXPECT_TRUE(c.viewFilter(SearchViewRef{QStringLiteral("leche")}).important);

    c.setViewFilter(kList, FilterDef{});
    EXPECT_TRUE(c.viewFilter(kList).isEmpty());
    // One notice for each of the three calls, including the one that clears a filter with an empty
    // definition.
    EXPECT_EQ(changed.count(), 3);

    ASSERT_FALSE(awaitTask(c.logout()).error);
    // The search filter was still set before the logout, so an empty result here shows that
    // signing out cleared it; the empty text works because searches share a key.
    EXPECT_TRUE(c.viewFilter(SearchViewRef{}).isEmpty());
}

TEST_F(PreferencesTest, PreferencesGoWithTheStoreOnSignOut) {
    AppController& c = signedInAsAna();
    c.setThemeMode(ThemeMode::dark);
    // The dismissal is kept in a row of its own for the list, so it needs its own check that
    // sign-out removes it.
    c.dismissNoShellsSuggestion(QStringLiteral("L1"));
    EXPECT_EQ(row("conchas_sugerencia_L1"), QStringLiteral("vista"));
    ASSERT_FALSE(awaitTask(c.logout()).error);
    EXPECT_EQ(c.themeMode(), ThemeMode::system);
    EXPECT_FALSE(row("conchas_sugerencia_L1"));
}

TEST_F(PreferencesTest, SidebarFollowsTheStoresAreasAndSavedFilters) {
    AppController& c = signedInAsAna();
    // Waits for the first sync to end, so that its pull does not run while the rows below are
    // written locally.
    ASSERT_TRUE(waitUntil([&] { return c.syncEngine()->lastSync().has_value(); }));
    const QString ana = server.anaId();
    EXPECT_EQ(c.sidebarGroupMode(), QStringLiteral("type"));
    // With no mode stored, the default depends on the store: one list of kind group is enough to
    // turn type into area.
    store->mutate("list", "area-1", "upsert", {{"name", "Casa"}, {"kind", "group"}}, ana);
    EXPECT_EQ(c.sidebarGroupMode(), QStringLiteral("area"));

    // Saved filters follow the known entries in the store's order ("a" before "b" by key).
    store->mutate("filter", "fb", "upsert", {{"name", "Beta"}, {"position", "b"}}, ana);
    store->mutate("filter", "fa", "upsert", {{"name", "Alfa"}, {"position", "a"}}, ana);
    store->setMeta("sidebar_top_order", "f:fb,inbox,f:gone");
    // f:fb and inbox keep their stored places and f:gone falls out. The six known entries not
    // named follow in default order, and f:fa, the one filter left, comes last.
    EXPECT_EQ(c.sidebarTopOrder(), (QStringList{"f:fb", "inbox", "myDay", "habits", "planned", "important", "assigned",
                                                "all", "f:fa"}));
}

TEST_F(PreferencesTest, NoShellsSuggestionForAShoppingListUntilSeenOrShellsOff) {
    AppController& c = make();
    store->mutate("list", "L1", "upsert", {{"name", "Compra semanal"}}, "u1");
    for (int i = 0; i < 5; ++i)
        store->mutate("task", QStringLiteral("t%1").arg(i), "upsert",
                      {{"list_id", "L1"}, {"title", "pan"}, {"completed_at", "2025-03-01T10:00:00.000Z"}}, "u1");
    TaskList list;
    list.id = QStringLiteral("L1");
    list.name = QStringLiteral("Compra semanal");
    list.role = QStringLiteral("owner");

    EXPECT_TRUE(c.shouldSuggestNoShells(list));
    // Tried before the dismissal, since a dismissed list would give false whatever the shells'
    // setting.
    c.setShellsEnabled(false);
    EXPECT_FALSE(c.shouldSuggestNoShells(list));
    c.setShellsEnabled(true);
    c.dismissNoShellsSuggestion(QStringLiteral("L1"));
    EXPECT_FALSE(c.shouldSuggestNoShells(list));

    // Completions older than 60 days do not count.
    store->wipe();
    store->mutate("list", "L1", "upsert", {{"name", "Compra semanal"}}, "u1");
    // The same five completions, 55 days earlier. The wipe also removed the dismissal, so this
    // false comes from their age.
    for (int i = 0; i < 5; ++i)
        store->mutate("task", QStringLiteral("t%1").arg(i), "upsert",
                      {{"list_id", "L1"}, {"title", "pan"}, {"completed_at", "2025-01-05T10:00:00.000Z"}}, "u1");
    EXPECT_FALSE(c.shouldSuggestNoShells(list));
}
