#pragma once

#include <QColor>
#include <QList>
#include <QPoint>
#include <QRect>
#include <QString>
#include <QWidget>
#include <functional>
#include <optional>

#include "ui/kit/tolva_icons.h"

class QMenu;
class QPainter;
class QStyleOptionMenuItem;

namespace verdanel {

// The application's right-click menus: one look, one way of being placed. Every entry carries
// a fixed lower-case value; the caller gets the chosen value back through a callback, never by
// waiting in a nested event loop.

// The content of one menu row: a 16 px icon, a gap of 12 and the label at 14 px, cut with an
// ellipsis when too long. Without a colour the icon takes `inkMuted` and the label `ink`; with
// one, both take it (destructive entries pass `danger`). A disabled row draws both in `inkFaint`
// and cannot be chosen.
struct MenuRow {
    IconGlyph icon;
    QString label;  // shown as written: it may carry user text, '&' included
    std::optional<QColor> color;
    bool enabled = true;
    double iconSize = kIconSize;  // some menus (the bulk actions) draw larger icons
    std::optional<QColor> iconColor;  // the icon alone (a chosen option's accent); before `color`
    bool checked = false;             // a check mark at the end: the option in force
    QString emoji;                    // drawn in the icon's place when not empty (user text)
    QString hint;                     // a shortcut ("Alt+D") in small faint text at the end

    static constexpr int kHeight = 40;
    static constexpr int kCheckRoom = 28;  // the check mark and its gap, when the row has one
    static constexpr int kIconSize = 16;
    static constexpr int kGap = 12;
    static constexpr int kLabelSize = 14;
    static constexpr int kPadding = 12;  // on both sides of the row
    static constexpr int kMaxWidth = 320;
    static constexpr int kHintGap = 24;  // between the label and a hint

    // The row's natural width (padding, icon, gap, label, padding), at most kMaxWidth.
    int width() const;
    // Paints the row into `rect`, under the highlight of a hovered row when `highlighted`.
    void paint(QPainter& p, const QRect& rect, bool highlighted, const QWidget* widget) const;
};

// An entry of a menu: a row with its value, a divider (16 high) between groups, or a group
// header (`row.label` in small upper-case muted type) that cannot be chosen.
struct MenuEntry {
    QString value;
    MenuRow row;
    bool divider = false;
    bool header = false;
};

inline constexpr int kMenuDividerHeight = 16;

MenuEntry menuItem(const QString& value, const IconGlyph& icon, const QString& label,
                   std::optional<QColor> color = std::nullopt, bool enabled = true);
inline MenuEntry menuDivider() { return MenuEntry{{}, {}, true}; }
// A group header showing `title` in upper case.
inline MenuEntry menuHeader(const QString& title) { return MenuEntry{{}, MenuRow{{}, title, {}, {}}, false, true}; }

// Bounds of a menu's width (0: none).
struct MenuWidth {
    int minimum = 0;
    int maximum = 0;
};
// An option of a choice menu: its icon in `accent` and a check mark at the end when `current`.
MenuEntry menuOption(const QString& value, const IconGlyph& icon, const QString& label, bool current);

// A label for QAction's text: every '&' doubled, so user text shows as written and never makes
// a mnemonic.
QString menuActionText(const QString& label);

// Where a popup of `size` opened at `at` stands inside `bounds` (all global): shifted left when it
// would pass the right edge, flipped above `at` when it would pass the bottom (and above `clear`,
// the control it opened from, when given; moved up as far as needed when it fits neither way),
// never past the top or left edge.
QPoint placePopup(const QRect& bounds, const QSize& size, const QPoint& at, const QRect& clear = {});

// Opens a popup menu of `entries` with its corner at the global point `globalPos`, kept inside
// the window of `context` with a margin of 8 (`placePopup`; a flipped menu stays clear of the
// global rectangle `clear` when given), and returns at once. `chosen` gets the value of the entry picked; a menu
// dismissed without a choice calls nothing. The menu deletes itself once closed; each action
// holds its value as data. The returned menu is for callers that watch it (null for no entries).
QMenu* showMenuAt(QWidget* context, const QPoint& globalPos, const QList<MenuEntry>& entries,
                  std::function<void(const QString& value)> chosen, MenuWidth width = {}, const QRect& clear = {});

// For KitStyle: the size and painting of the items of a menu opened by showMenuAt (nothing /
// false for any other menu).
std::optional<QSize> kitMenuItemSize(const QStyleOptionMenuItem& opt, const QWidget* w);
bool drawKitMenuItem(const QStyleOptionMenuItem& opt, QPainter& p, const QWidget* w);

// The menu of a group header: fold or unfold it, fold or unfold all groups, clear the done
// tasks. Entries other than the toggle appear only with their callback.
struct GroupHeaderMenuCallbacks {
    std::function<void()> onCollapseAll;
    std::function<void()> onExpandAll;
    std::function<void()> onClearDone;
};
void showGroupHeaderMenu(QWidget* context, const QPoint& globalPos, bool collapsed, std::function<void()> onToggle,
                         const GroupHeaderMenuCallbacks& more = {});

// The menu of a label pill (`label` without "#"): filter by it (with `onFilter`), copy "#label",
// remove it from the task (with `onRemove`).
void showLabelMenu(QWidget* context, const QString& label, const QPoint& globalPos, std::function<void()> onFilter,
                   std::function<void()> onRemove);

}  // namespace verdanel
