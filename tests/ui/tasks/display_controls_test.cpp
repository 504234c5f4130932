// The display bar and the narrow display menu: what they show for the page's values, and that
// their choices go to the page's callbacks.
#include <gtest/gtest.h>

#include "support/ui_driver.h"
#include "ui/kit/keys.h"
#include "ui/kit/overlay_host.h"
#include "ui/tasks/display_controls.h"

using namespace verdanel;
using namespace verdanel::test;

namespace {

// Checks the display settings at two levels: displayView is called directly on a table of inputs,
// then the bar and the menu button are driven with clicks in a window. Both tests build their
// input with the same helper, which fills in plain values; only the widget test adds callbacks.
// Those callbacks append a word to one shared list, so the last comparison covers which of them
// ran, with what argument and in what order.
const QList<DisplayChoice> kGroups{{"none", "Sin agrupar"}, {"due", "Por fecha"}, {"assignee", "Por persona"}};

// The first entry of `modes` becomes the current mode, so its order matters: {"calendar", "list"}
// means the calendar is showing. An empty list gives an empty mode, since value(0) does not fail.
// hasFilter is derived from the count, so the two cannot disagree: 3 gives true, 0 gives false.
DisplayInputs inputs(QStringList modes, QList<DisplayChoice> groups, QString group, bool showSort, QString sort,
                     int filterCount = 0, QString manual = QStringLiteral("Orden manual")) {
    DisplayInputs in;
    in.modes = modes;
    in.mode = modes.value(0);
    in.groups = groups;
    in.group = group;
    in.showSort = showSort;
    in.sort = sort;
    in.filterCount = filterCount;
    in.hasFilter = filterCount > 0;
    in.manualLabel = manual;
    return in;
}

}  // namespace

TEST(DisplayView, ShowsWhatTheViewOffers) {
    struct Case {
        const char* name;
        DisplayInputs in;
        bool switcher, groupTool, sortTool, filterActive;
        int badge;
        QString filterTip, groupTip, sortTip;
        bool dot;
        QStringList sections;
    };
    const QStringList listModes{"list", "table", "board", "calendar"};
    // The dot depends on what is in effect, not on what is stored. Three conditions alone light
    // it, and so does a sort by title alone, but a stored group "due" with an empty group list
    // does not. The switcher needs a choice to offer: one mode hides it, two show it.
    const Case cases[] = {
        {"search: only the filter", inputs({"list"}, {}, "none", false, "manual"), false, false, false, false, 0,
         "Filtrar", "Agrupar", "Ordenar", false, {"Filtrar"}},
        // No open tasks: the page passes no groups, whatever group mode is stored.
        {"no open tasks", inputs(listModes, {}, "due", true, "manual"), true, false, true, false, 0, "Filtrar",
         "Agrupadas por due", "Ordenar", false, {"Vista", "Filtrar", "Ordenar"}},
        {"three conditions", inputs(listModes, kGroups, "none", true, "manual", 3), true, true, true, true, 3,
         "Filtrar (3)", "Agrupar", "Ordenar", true, {"Vista", "Filtrar", "Agrupar", "Ordenar"}},
        {"grouped by person, by due date", inputs(listModes, kGroups, "assignee", true, "due"), true, true, true,
         false, 0, "Filtrar", "Agrupadas por persona", "Ordenadas por vencimiento", true,
         {"Vista", "Filtrar", "Agrupar", "Ordenar"}},
        {"smart list, by title", inputs({"list", "table"}, kGroups, "none", true, "title", 0, "Predeterminado"), true,
         true, true, false, 0, "Filtrar", "Agrupar", "Ordenadas por título", true,
         {"Vista", "Filtrar", "Agrupar", "Ordenar"}},
        {"unknown stored sort", inputs(listModes, kGroups, "none", true, "Zeta"), true, true, true, false, 0, "Filtrar",
         "Agrupar", "Ordenadas por zeta", true, {"Vista", "Filtrar", "Agrupar", "Ordenar"}},
        // Calendar mode: neither grouping nor sorting; a sort stored for the list mode shows no dot.
        {"calendar mode", inputs({"calendar", "list"}, {}, "due", false, "due"), true, false, false, false, 0,
         "Filtrar", "Agrupadas por due", "Ordenadas por vencimiento", false, {"Vista", "Filtrar"}},
    };
    for (const Case& c : cases) {
        // The checks below do not stop the loop, so one run can report several rows; the trace
        // tells them apart.
        SCOPED_TRACE(c.name);
        const DisplayView v = displayView(c.in);
        EXPECT_EQ(v.switcher, c.switcher);
        EXPECT_EQ(v.groupTool, c.groupTool);
        EXPECT_EQ(v.sortTool, c.sortTool);
        EXPECT_EQ(v.filterActive, c.filterActive);
        EXPECT_EQ(v.filterBadge, c.badge);
        EXPECT_EQ(v.filterTip, c.filterTip);
        // A tip counts only while its tool is offered. Rows without the tool still carry a text,
        // which is not compared.
        if (c.groupTool) {
            EXPECT_EQ(v.groupTip, c.groupTip);
        }
        if (c.sortTool) {
            EXPECT_EQ(v.sortTip, c.sortTip);
        }
        EXPECT_EQ(v.menuDot, c.dot);
        EXPECT_EQ(v.sections, c.sections);
    }
    // The first sort choice takes the caller's wording, because the manual order has a different
    // name in a smart list.
    EXPECT_EQ(displaySortChoices(QStringLiteral("Predeterminado")).first().label, QStringLiteral("Predeterminado"));
    EXPECT_EQ(displaySortChoices(QStringLiteral("Orden manual")).first().label, QStringLiteral("Orden manual"));
    // "Por fecha" loses its first word, while "Sin Agrupar" has none to lose and is only
    // lower-cased.
    EXPECT_EQ(groupShort(QStringLiteral("Por fecha")), QStringLiteral("fecha"));
    EXPECT_EQ(groupShort(QStringLiteral("Sin Agrupar")), QStringLiteral("sin agrupar"));
    EXPECT_EQ(sortShort(QStringLiteral("created"), {}), QStringLiteral("Recientes"));
}

TEST(DisplayControls, BarAndSheetHandChoicesToThePage) {
    QWidget window;
    window.resize(900, 600);
    auto* bar = new DisplayBar(&window);
    auto* menu = new DisplayMenuButton(&window);
    // Child widgets start at (0, 0), so the menu button moves down to keep it from covering the
    // bar and taking its clicks.
    menu->move(0, 60);
    QStringList calls;
    DisplayInputs in = inputs({"list"}, {}, "none", false, "manual");
    // The anchor tells the two entry points apart: the bar passes a widget to open under, the
    // sheet passes null.
    in.onFilter = [&](QWidget* anchor) { calls << (anchor ? "filtro-barra" : "filtro-hoja"); };
    in.onSort = [&](const QString& v) { calls << "orden:" + v; };
    bar->setInputs(in);
    window.show();
    flushEvents();
    // Tools that are not offered stay in the widget tree, hidden, so the lookup still finds them
    // and visibility is what has to be checked.
    EXPECT_FALSE(findByKey(&window, keys::viewMenu())->isVisible());
    EXPECT_FALSE(findByKey(&window, keys::groupTool())->isVisible());
    EXPECT_FALSE(findByKey(&window, keys::sortTool())->isVisible());
    click(findByKey(&window, keys::filterTool()));

    in = inputs({"list", "table"}, kGroups, "none", true, "manual", 0, "Predeterminado");
    // Assigning a new DisplayInputs replaced the callbacks too, so they are set again.
    in.onFilter = [&](QWidget* anchor) { calls << (anchor ? "filtro-barra" : "filtro-hoja"); };
    in.onSort = [&](const QString& v) { calls << "orden:" + v; };
    menu->setInputs(in);
    menu->open();
    flushEvents();
    QWidget* manual = findByKey(&window, keys::displayChip(u"ordenar", u"manual"));
    ASSERT_NE(manual, nullptr);
    EXPECT_EQ(manual->accessibleName(), QStringLiteral("Predeterminado"));
    click(findByKey(&window, keys::displayChip(u"ordenar", u"title")));
    // A choice closes the sheet, which is why it is opened again before the filter entry is
    // clicked.
    EXPECT_EQ(OverlayHost::of(&window)->depth(), 0);
    menu->open();
    flushEvents();
    click(findByKey(&window, keys::filterMobile()));
    EXPECT_EQ(OverlayHost::of(&window)->depth(), 0);
    EXPECT_EQ(calls, (QStringList{"filtro-barra", "orden:title", "filtro-hoja"}));
}
