/*
 * Builds popup menus from lists of entries and gives their rows a custom look. showMenuAt turns
 * each entry into a QAction whose dynamic properties hold the row's look. The style then asks
 * kitMenuItemSize for sizes and drawKitMenuItem for painting, and both fill a MenuRow from those
 * properties. A choice travels back as the entry's string value through a queued call, and the
 * callback compares it with the values the entries were built with. The group and label menus at
 * the end use this same path.
 */
#include "ui/kit/menus.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QMenu>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QStyleOptionMenuItem>
#include <QWidgetAction>
#include <algorithm>
#include <cmath>
#include <memory>

#include "ui/kit/dialogs.h"
#include "ui/kit/design_tokens.h"
#include "ui/kit/keys.h"

namespace verdanel {

namespace {

// Properties that mark a menu of ours and carry each row's look to the style, which paints
// the rows (QMenu itself knows only text and icon).
constexpr const char* kKitMenuProperty = "kitMenu";
constexpr const char* kRowLabelProperty = "menuRowLabel";
constexpr const char* kRowGlyphProperty = "menuRowGlyph";
constexpr const char* kRowFontProperty = "menuRowFont";
constexpr const char* kRowColorProperty = "menuRowColor";
constexpr const char* kRowIconColorProperty = "menuRowIconColor";
constexpr const char* kRowCheckedProperty = "menuRowChecked";
// Used at two levels: on an action it is that row's own icon size, on the menu the widest icon of
// all rows. Either is absent when the size is the default 16.
constexpr const char* kRowIconSizeProperty = "menuRowIconSize";
constexpr const char* kRowEmojiProperty = "menuRowEmoji";
constexpr const char* kRowHintProperty = "menuRowHint";

TextStyle hintTextStyle(const QColor& color) { return activeTheme().text.bodySmall.withSize(12).withColor(color); }

TextStyle rowTextStyle(const QColor& color) {
    TextStyle style = activeTheme().text.bodyMedium.withSize(MenuRow::kLabelSize).withWeight(QFont::Normal);
    style.color = color;
    return style;
}

bool isKitMenu(const QWidget* w) {
    const auto* menu = qobject_cast<const QMenu*>(w);
    return menu && menu->property(kKitMenuProperty).toBool();
}

// Reverses the property writes in showMenuAt, so a new row field needs a line in both. The label
// comes from its property because the action's text has each '&' doubled.
MenuRow rowOf(const QAction& action) {
    MenuRow row;
    row.label = action.property(kRowLabelProperty).toString();
    row.icon = IconGlyph{char32_t(action.property(kRowGlyphProperty).toUInt()),
                         IconFont(action.property(kRowFontProperty).toInt())};
    // An unset property is an invalid QVariant. Testing for that keeps the optional colours empty
    // and the icon size at its default, where a plain conversion would give an invalid colour or a
    // size of 0.
    const QVariant color = action.property(kRowColorProperty);
    if (color.isValid()) row.color = color.value<QColor>();
    const QVariant iconColor = action.property(kRowIconColorProperty);
    if (iconColor.isValid()) row.iconColor = iconColor.value<QColor>();
    row.checked = action.property(kRowCheckedProperty).toBool();
    row.emoji = action.property(kRowEmojiProperty).toString();
    row.hint = action.property(kRowHintProperty).toString();
    const QVariant iconSize = action.property(kRowIconSizeProperty);
    if (iconSize.isValid()) row.iconSize = iconSize.toDouble();
    row.enabled = action.isEnabled();
    return row;
}

}  // namespace

int MenuRow::width() const {
    const QFontMetricsF fm(rowTextStyle(QColor()).font);
    const double text = std::ceil(fm.horizontalAdvance(label));
    const double hintRoom = hint.isEmpty() ? 0 : kHintGap + std::ceil(QFontMetricsF(hintTextStyle(QColor()).font).horizontalAdvance(hint));
    // A label of 100 px takes 12 + 16 + 12 + 100 + 12 = 152; a hint of 40 px adds 24 + 40 and a
    // check mark 28, giving 244.
    return std::min(kMaxWidth, int(std::ceil(kPadding + iconSize + kGap + text + hintRoom + kPadding +
                                             (checked ? kCheckRoom : 0))));
}

void MenuRow::paint(QPainter& p, const QRect& rect, bool highlighted, const QWidget* widget) const {
    const TolvaTokens t = TolvaTokens::of(widget);
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    if (highlighted) {
        QPainterPath path;
        path.addRoundedRect(QRectF(rect).adjusted(4, 0, -4, 0), 6, 6);
        p.fillPath(path, t.panelHigh);
    }
    // A disabled row ignores both colours. Otherwise the icon's own colour wins over the row's,
    // and the theme's comes last.
    const QColor iconInk = enabled ? this->iconColor.value_or(color.value_or(t.inkMuted)) : t.inkFaint;
    const QColor labelColor = enabled ? color.value_or(t.ink) : t.inkFaint;
    const QRectF iconBox(rect.left() + kPadding, rect.top() + (rect.height() - iconSize) / 2.0, iconSize, iconSize);
    if (emoji.isEmpty()) {
        TolvaIcons::paint(p, iconBox, icon, iconSize, iconInk);
    } else {
        drawText(p, iconBox.adjusted(-2, -2, 2, 2), emoji, TolvaType::emoji(iconSize),
                 TextOptions{Qt::AlignCenter, 1, false});
    }
    const double textLeft = iconBox.right() + kGap;
    // Width taken at the right end of the row, growing as parts are placed. In a checked row 200
    // px wide with a 40 px hint, the hint starts at 200 - 12 - 28 - 40 = 120 and the label must
    // end at 96, which leaves the 24 px gap.
    double checkRoom = checked ? kCheckRoom : 0;
    if (!hint.isEmpty()) {
        const TextStyle hintStyle = hintTextStyle(t.inkFaint);
        const double hintWidth = std::ceil(QFontMetricsF(hintStyle.font).horizontalAdvance(hint));
        const QRectF hintBox(rect.right() + 1 - kPadding - checkRoom - hintWidth, rect.top(), hintWidth, rect.height());
        drawText(p, hintBox, hint, hintStyle, TextOptions{Qt::AlignRight | Qt::AlignVCenter, 1, false});
        checkRoom += hintWidth + kHintGap;
    }
    const QRectF textBox(textLeft, rect.top(), std::max(0.0, rect.right() + 1 - kPadding - checkRoom - textLeft),
                         rect.height());
    if (checked) {
        const QRectF checkBox(rect.right() + 1 - kPadding - kIconSize, iconBox.top(), kIconSize, kIconSize);
        TolvaIcons::paint(p, checkBox, IconGlyph{0xE183}, kIconSize, t.accent);
    }
    drawText(p, textBox, label, rowTextStyle(labelColor),
             TextOptions{Qt::AlignLeft | Qt::AlignVCenter, 1, false});
    p.restore();
}

MenuEntry menuItem(const QString& value, const IconGlyph& icon, const QString& label, std::optional<QColor> color,
                   bool enabled) {
    // Filled by position: a field added to MenuRow before `enabled` would shift these values.
    return MenuEntry{value, MenuRow{icon, label, color, enabled}, false};
}

MenuEntry menuOption(const QString& value, const IconGlyph& icon, const QString& label, bool current) {
    MenuEntry e = menuItem(value, icon, label);
    // Set on iconColor, not color, so the label keeps its normal ink.
    if (current) e.row.iconColor = activeTheme().tokens.accent;
    e.row.checked = current;
    return e;
}

QString menuActionText(const QString& label) {
    QString out = label;
    out.replace(QLatin1Char('&'), QStringLiteral("&&"));
    return out;
}

QPoint placePopup(const QRect& bounds, const QSize& size, const QPoint& at, const QRect& clear) {
    int x = at.x(), y = at.y();
    if (x + size.width() > bounds.right() + 1) x = bounds.right() + 1 - size.width();
    if (y + size.height() > bounds.bottom() + 1) {
        // The flipped popup ends at `at`, or at the top of `clear` if that is higher. With at.y
        // 500, clear.top 470 and a height of 300 it starts at 170. If that would be above the
        // bounds, the popup is instead pushed up just enough to end at their bottom edge.
        const int above = (clear.isValid() ? std::min(at.y(), clear.top()) : at.y()) - size.height();
        y = above >= bounds.top() ? above : bounds.bottom() + 1 - size.height();
    }
    // Applied last, so a popup larger than the bounds overflows to the right and below and keeps
    // its top left corner in view.
    return {std::max(x, bounds.left()), std::max(y, bounds.top())};
}

QMenu* showMenuAt(QWidget* context, const QPoint& globalPos, const QList<MenuEntry>& entries,
                  std::function<void(const QString& value)> chosen, MenuWidth width, const QRect& clear) {
    if (entries.isEmpty()) return nullptr;
    auto* menu = new QMenu(context);
    menu->setObjectName(keys::contextMenu());
    menu->setProperty(kKitMenuProperty, true);
    // The returned pointer dangles once the menu has closed and been deleted, so a caller that
    // keeps it needs a guarded pointer such as QPointer.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    // Otherwise Qt hides leading and trailing separators and merges adjacent ones.
    menu->setSeparatorsCollapsible(false);
    double widestIcon = MenuRow::kIconSize;
    for (const MenuEntry& e : entries)
        if (!e.divider) widestIcon = std::max(widestIcon, e.row.iconSize);
    if (widestIcon != MenuRow::kIconSize) menu->setProperty(kRowIconSizeProperty, widestIcon);
    for (const MenuEntry& e : entries) {
        if (e.divider) {
            menu->addSeparator();
            continue;
        }
        if (e.header) {
            // A label in place of a row: disabled, so neither the pointer nor the keys choose it.
            const Theme& th = activeTheme();
            auto* label = plainLabel(e.row.label.toUpper(), th.text.labelSmall.withColor(th.tokens.inkMuted));
            label->setContentsMargins(MenuRow::kPadding, 10, MenuRow::kPadding, 4);
            label->setWordWrap(false);
            auto* header = new QWidgetAction(menu);
            header->setDefaultWidget(label);
            header->setText(menuActionText(e.row.label));
            header->setEnabled(false);
            menu->addAction(header);
            continue;
        }
        // The escaped text is also the key by which kitMenuItemSize finds the action again; the
        // plain label is kept separately for painting.
        QAction* a = menu->addAction(menuActionText(e.row.label));
        a->setData(e.value);
        a->setProperty(kRowLabelProperty, e.row.label);
        a->setProperty(kRowGlyphProperty, uint(e.row.icon.codePoint));
        a->setProperty(kRowFontProperty, int(e.row.icon.font));
        // The optional properties are stored only when they differ from the defaults, since rowOf
        // reads a missing one as the default.
        if (e.row.color) a->setProperty(kRowColorProperty, *e.row.color);
        if (e.row.iconColor) a->setProperty(kRowIconColorProperty, *e.row.iconColor);
        if (e.row.checked) a->setProperty(kRowCheckedProperty, true);
        if (!e.row.emoji.isEmpty()) a->setProperty(kRowEmojiProperty, e.row.emoji);
        if (!e.row.hint.isEmpty()) a->setProperty(kRowHintProperty, e.row.hint);
        if (e.row.iconSize != MenuRow::kIconSize) a->setProperty(kRowIconSizeProperty, e.row.iconSize);
        a->setEnabled(e.row.enabled);
    }
    if (width.minimum > 0) menu->setMinimumWidth(width.minimum);
    if (width.maximum > 0) menu->setMaximumWidth(width.maximum);
    // The choice is answered after the menu has closed, on a later turn, so a callback that opens
    // a dialog or another menu does so from a settled state.
    auto callback = std::make_shared<std::function<void(const QString&)>>(std::move(chosen));
    QObject::connect(menu, &QMenu::triggered, menu, [callback](QAction* action) {
        // Copied out now: the action belongs to the menu and may be gone when the queued call
        // runs.
        const QString value = action->data().toString();
        // Queued on qApp because the menu deletes itself, and a call queued on a deleted object is
        // dropped. The shared pointer keeps the callback alive until then.
        QMetaObject::invokeMethod(
            qApp, [callback, value] { if (*callback) (*callback)(value); }, Qt::QueuedConnection);
    });
    QPoint at = globalPos;
    if (QWidget* window = context ? context->window() : nullptr) {
        constexpr int kMargin = 8;
        const QRect bounds(window->mapToGlobal(QPoint(0, 0)), window->size());
        // The size is asked for only now that all entries are in. Without a context there are no
        // bounds, and the menu opens at globalPos.
        at = placePopup(bounds.adjusted(kMargin, kMargin, -kMargin, -kMargin), menu->sizeHint(), globalPos, clear);
    }
    menu->popup(at);
    return menu;
}

std::optional<QSize> kitMenuItemSize(const QStyleOptionMenuItem& opt, const QWidget* w) {
    if (!isKitMenu(w)) return std::nullopt;
    // Not empty: QMenu gives an item of empty size no place at all.
    if (opt.menuItemType == QStyleOptionMenuItem::Separator) return QSize(2 * MenuRow::kPadding, kMenuDividerHeight);
    MenuRow row;
    row.label = opt.text;
    // Undoes menuActionText so that the width counts the characters shown, not the doubled ones.
    row.label.replace(QStringLiteral("&&"), QStringLiteral("&"));
    if (const auto* menu = qobject_cast<const QMenu*>(w))
        for (const QAction* a : menu->actions())
            if (a->text() == opt.text) {
                if (a->property(kRowCheckedProperty).toBool()) row.checked = true;
                row.hint = a->property(kRowHintProperty).toString();
            }
    // The widest icon of the menu: the option does not say which entry it measures.
    const QVariant iconSize = w->property(kRowIconSizeProperty);
    // In a menu whose widest icon is 24, a row with a 16 px icon is therefore measured 8 px wider
    // than its own content.
    if (iconSize.isValid()) row.iconSize = iconSize.toDouble();
    return QSize(row.width(), MenuRow::kHeight);
}

bool drawKitMenuItem(const QStyleOptionMenuItem& opt, QPainter& p, const QWidget* w) {
    if (!isKitMenu(w)) return false;
    const auto* menu = static_cast<const QMenu*>(w);
    if (opt.menuItemType == QStyleOptionMenuItem::Separator) {
        const TolvaTokens t = TolvaTokens::of(w);
        const int y = opt.rect.top() + opt.rect.height() / 2;
        p.fillRect(QRect(opt.rect.left(), y, opt.rect.width(), 1), t.border);
        return true;
    }
    // The style option does not carry its action, so it is looked up at the middle of the item's
    // rectangle.
    const QAction* action = menu->actionAt(opt.rect.center());
    if (!action) return false;
    // A disabled row may still be the selected one; the second test keeps it from looking as if it
    // could be chosen.
    const bool highlighted = (opt.state & QStyle::State_Selected) && (opt.state & QStyle::State_Enabled);
    rowOf(*action).paint(p, opt.rect, highlighted, w);
    return true;
}

void showGroupHeaderMenu(QWidget* context, const QPoint& globalPos, bool collapsed, std::function<void()> onToggle,
                         const GroupHeaderMenuCallbacks& more) {
    QList<MenuEntry> entries;
    // Both variants share the value `toggle`: only text and icon depend on the state, and the
    // caller's callback does the switching.
    entries << (collapsed ? menuItem(QStringLiteral("toggle"), IconGlyph{0xE537}, QStringLiteral("Desplegar"))
                          : menuItem(QStringLiteral("toggle"), IconGlyph{0xE533}, QStringLiteral("Plegar")));
    if (more.onCollapseAll)
        entries << menuItem(QStringLiteral("collapse_all"), IconGlyph{0xE09B}, QStringLiteral("Plegar todos los grupos"));
    if (more.onExpandAll)
        entries << menuItem(QStringLiteral("expand_all"), IconGlyph{0xE0A3},
                            QStringLiteral("Desplegar todos los grupos"));
    // The divider is added together with its entry, so a menu without it does not end in a line.
    if (more.onClearDone)
        entries << menuDivider()
                << menuItem(QStringLiteral("clear"), IconGlyph{0xEC55}, QStringLiteral("Limpiar las hechas"));
    // The header may be rebuilt while the menu is open: the callbacks are the caller's to guard.
    showMenuAt(context, globalPos, entries, [onToggle = std::move(onToggle), more](const QString& value) {
        if (value == QLatin1String("toggle")) {
            if (onToggle) onToggle();
        } else if (value == QLatin1String("collapse_all")) {
            if (more.onCollapseAll) more.onCollapseAll();
        } else if (value == QLatin1String("expand_all")) {
            if (more.onExpandAll) more.onExpandAll();
        } else if (value == QLatin1String("clear")) {
            if (more.onClearDone) more.onClearDone();
        }
    });
}

void showLabelMenu(QWidget* context, const QString& label, const QPoint& globalPos, std::function<void()> onFilter,
                   std::function<void()> onRemove) {
    const QString tag = QLatin1Char('#') + label;
    QList<MenuEntry> entries;
    // The callbacks are tested here, before the lambda below takes them by move; a moved-from
    // std::function cannot be relied on to tell whether it was set.
    if (onFilter) entries << menuItem(QStringLiteral("filter"), IconGlyph{0xE267}, QStringLiteral("Filtrar por ") + tag);
    entries << menuItem(QStringLiteral("copy"), IconGlyph{0xE1CB}, QStringLiteral("Copiar ") + tag);
    if (onRemove)
        entries << menuDivider()
                << menuItem(QStringLiteral("remove"), IconGlyph{0xE479}, QStringLiteral("Quitar de esta tarea"),
                            TolvaTokens::of(context).danger);
    showMenuAt(context, globalPos, entries,
               [tag, onFilter = std::move(onFilter), onRemove = std::move(onRemove)](const QString& value) {
                   if (value == QLatin1String("filter")) {
                       if (onFilter) onFilter();
                   } else if (value == QLatin1String("copy")) {
                       QGuiApplication::clipboard()->setText(tag);
                   } else if (value == QLatin1String("remove")) {
                       if (onRemove) onRemove();
                   }
               });
}

}  // namespace verdanel
