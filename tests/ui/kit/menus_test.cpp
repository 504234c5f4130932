// The shared popup menus: the row look, the answer through the callback, and the two menus
// that need no controller.
#include "support/ui_driver.h"
#include "ui/kit/keys.h"
#include "ui/kit/menus.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMenu>
#include <gtest/gtest.h>

using namespace verdanel;
using namespace verdanel::test;

namespace {

// A shown window for the menus to open over. The point from at() is in screen coordinates, which
// is what the menu functions are given throughout these tests.
struct Shown {
    QWidget window;
    Shown() {
        window.resize(600, 400);
        window.show();
        flushEvents();
    }
    QPoint at() const { return window.mapToGlobal(QPoint(40, 40)); }
};

// Gives null when no menu is on screen, which the tests also use to check that a menu has closed.
QMenu* openMenu() { return qobject_cast<QMenu*>(findVisibleByKey(keys::contextMenu())); }

}  // namespace

TEST(Menus, RowsAreFortyHighDividersSixteenAndTheChoiceArrivesOnce) {
    Shown w;
    QStringList chosen;
    // The call returns while the menu is still open, and the choice comes later through the
    // callback. The callback holds chosen by reference, so the list has to outlive the menu.
    showMenuAt(&w.window, w.at(),
               {menuItem("a", IconGlyph{0xE5DF}, "Abrir"), menuDivider(),
                menuItem("b", IconGlyph{0xE4A7}, "Tom & Jerry", QColor(Qt::red))},
               [&](const QString& v) { chosen << v; });
    flushEvents();
    QMenu* menu = openMenu();
    ASSERT_NE(menu, nullptr);
    const QList<QAction*> actions = menu->actions();
    // The divider is an action of the menu too, which makes three and puts it at index 1.
    ASSERT_EQ(actions.size(), 3);
    EXPECT_EQ(menu->actionGeometry(actions[0]).height(), MenuRow::kHeight);
    EXPECT_EQ(menu->actionGeometry(actions[1]).height(), kMenuDividerHeight);
    // User text keeps its '&' on screen: doubled in the action, so no mnemonic is made of it.
    EXPECT_EQ(actions[2]->text(), "Tom && Jerry");
    // The divider is left out of the texts, although openMenuValues reports it as "-".
    EXPECT_EQ(openMenuTexts(), QStringList({"Abrir", "Tom && Jerry"}));
    // Painted without a fault in both states.
    const QImage img = grab(menu);
    EXPECT_FALSE(img.isNull());

    ASSERT_TRUE(pickMenuValue("b"));
    EXPECT_EQ(chosen, QStringList({"b"}));
    EXPECT_EQ(openMenu(), nullptr);

    // Dismissed: no answer at all.
    showMenuAt(&w.window, w.at(), {menuItem("a", IconGlyph{0xE5DF}, "Abrir")}, [&](const QString& v) { chosen << v; });
    flushEvents();
    dismissMenus();
    // The list still holds only the earlier choice; a dismissal reported as an empty value would
    // have added a second entry.
    EXPECT_EQ(chosen, QStringList({"b"}));
}

TEST(Menus, ADisabledEntryShowsButCannotBeChosen) {
    Shown w;
    QStringList chosen;
    MenuEntry big = menuItem("big", IconGlyph{0xE473}, "Mi día");
    // Only this entry's icon is enlarged; the first entry keeps the default size.
    big.row.iconSize = 20;
    showMenuAt(&w.window, w.at(), {menuItem("off", IconGlyph{0xE185}, "Marcar como hechas", std::nullopt, false), big},
               [&](const QString& v) { chosen << v; });
    flushEvents();
    QMenu* menu = openMenu();
    ASSERT_NE(menu, nullptr);
    ASSERT_EQ(menu->actions().size(), 2);
    EXPECT_FALSE(menu->actions()[0]->isEnabled());
    EXPECT_TRUE(menu->actions()[1]->isEnabled());
    // The larger icon widens the rows so the label keeps its room.
    MenuRow small{IconGlyph{0xE473}, "Marcar como hechas"};
    // The first row is measured although the larger icon belongs to the second, so this shows that
    // one wide entry widens the whole menu. It is compared with what the same label needs beside
    // an icon of default size.
    EXPECT_GE(menu->actionGeometry(menu->actions()[0]).width(), small.width() + 4);
    EXPECT_FALSE(grab(menu).isNull());
    // A disabled value cannot be picked and the menu stays open, so it has to be dismissed before
    // the end of the test.
    EXPECT_FALSE(pickMenuValue("off"));
    dismissMenus();
    EXPECT_TRUE(chosen.isEmpty());
}

TEST(Menus, GroupHeaderMenuOffersWhatItWasGiven) {
    Shown w;
    int toggles = 0, collapses = 0, expands = 0, clears = 0;
    // The flag tells whether the group is folded now: false offers "Plegar" and true offers
    // "Desplegar". Without further callbacks, toggling is the only entry.
    showGroupHeaderMenu(&w.window, w.at(), false, [&] { ++toggles; });
    flushEvents();
    EXPECT_EQ(openMenuValues(), QStringList({"toggle"}));
    EXPECT_EQ(openMenuTexts(), QStringList({"Plegar"}));
    ASSERT_TRUE(pickMenuValue("toggle"));
    EXPECT_EQ(toggles, 1);

    // The callbacks are filled by position: collapse all, expand all, clear.
    GroupHeaderMenuCallbacks more{[&] { ++collapses; }, [&] { ++expands; }, [&] { ++clears; }};
    // Picking a value closes the menu, so each turn opens a new one.
    for (const char* value : {"collapse_all", "expand_all", "clear"}) {
        showGroupHeaderMenu(&w.window, w.at(), true, [&] { ++toggles; }, more);
        flushEvents();
        EXPECT_EQ(openMenuValues(), QStringList({"toggle", "collapse_all", "expand_all", "-", "clear"}));
        EXPECT_EQ(openMenuTexts(), QStringList({"Desplegar", "Plegar todos los grupos", "Desplegar todos los grupos",
                                                "Limpiar las hechas"}));
        ASSERT_TRUE(pickMenuValue(value));
    }
    // The single toggle comes from the first menu, so none of the three later choices also ran the
    // toggle callback.
    EXPECT_EQ(std::tuple(toggles, collapses, expands, clears), std::tuple(1, 1, 1, 1));
}

TEST(Menus, LabelMenuFiltersCopiesAndRemoves) {
    Shown w;
    int filters = 0, removals = 0;
    // Empty functions leave out their entries, and the divider goes with them. Copying needs no
    // callback and stays.
    showLabelMenu(&w.window, "casa&jardín", w.at(), {}, {});
    flushEvents();
    EXPECT_EQ(openMenuValues(), QStringList({"copy"}));
    EXPECT_EQ(openMenuTexts(), QStringList({"Copiar #casa&&jardín"}));
    ASSERT_TRUE(pickMenuValue("copy"));
    // The '&' is doubled for the menu's label only; the clipboard gets the label as written, with
    // '#' in front.
    EXPECT_EQ(QGuiApplication::clipboard()->text(), "#casa&jardín");

    showLabelMenu(&w.window, "casa", w.at(), [&] { ++filters; }, [&] { ++removals; });
    flushEvents();
    EXPECT_EQ(openMenuValues(), QStringList({"filter", "copy", "-", "remove"}));
    EXPECT_EQ(openMenuTexts(), QStringList({"Filtrar por #casa", "Copiar #casa", "Quitar de esta tarea"}));
    ASSERT_TRUE(pickMenuValue("filter"));
    showLabelMenu(&w.window, "casa", w.at(), [&] { ++filters; }, [&] { ++removals; });
    flushEvents();
    ASSERT_TRUE(pickMenuValue("remove"));
    EXPECT_EQ(std::pair(filters, removals), std::pair(1, 1));
}

TEST(Menus, APopupStaysInsideItsBoundsShiftingOrFlipping) {
    const QRect bounds(100, 100, 800, 600);  // right 899, bottom 699
    const QSize menu(200, 300);
    const struct {
        QPoint at, expected;
    } cases[] = {
        {{150, 150}, {150, 150}},  // room enough
        {{800, 150}, {700, 150}},  // shifted left to the right edge
        {{150, 500}, {150, 200}},  // flipped above the point
        {{50, 50}, {100, 100}},    // never past the top or left edge
    };
    // With x at 800 the menu would end at 1000, past 900, so x becomes 900 - 200 = 700. With y at
    // 500 it would end at 800, past 700, so it opens upwards from 500 - 300 = 200.
    for (const auto& c : cases) EXPECT_EQ(placePopup(bounds, menu, c.at), c.expected) << c.at.x() << "," << c.at.y();
    // Below the point it would end at 750 and above it would start at -50. It is therefore set
    // against the lower edge, at 700 - 400 = 300.
    EXPECT_EQ(placePopup(bounds, QSize(200, 400), {150, 350}), QPoint(150, 300)) << "fits neither way: bottom on the edge";
    // Fitting the right edge would put x at 0, left of the bounds, so the left and top edges win
    // and the menu runs over on the other two.
    EXPECT_EQ(placePopup(bounds, QSize(900, 700), {150, 150}), QPoint(100, 100)) << "larger than the bounds";
}

TEST(Menus, AMenuOpenedAtTheWindowsCornerStaysInsideIt) {
    Shown w;
    QList<MenuEntry> entries;
    for (int i = 0; i < 6; ++i) entries << menuItem(QString::number(i), IconGlyph{0xE5DF}, QStringLiteral("Entrada larga %1").arg(i));
    // The point is 10 px from the lower right corner of the 600 by 400 window, so the menu has to
    // be moved in both directions.
    showMenuAt(&w.window, w.window.mapToGlobal(QPoint(590, 390)), entries, [](const QString&) {});
    flushEvents();
    QMenu* menu = openMenu();
    ASSERT_NE(menu, nullptr);
    // A popup's geometry is in screen coordinates, so the window's rectangle is mapped to them
    // before the two are compared.
    const QRect inside(w.window.mapToGlobal(QPoint(0, 0)), w.window.size());
    EXPECT_TRUE(inside.contains(menu->geometry())) << menu->geometry().x() << "," << menu->geometry().y();
    dismissMenus();
}
