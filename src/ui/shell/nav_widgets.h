#pragma once

#include <QAbstractButton>
#include <QPointer>
#include <QWidget>
#include <functional>
#include <optional>

#include "ui/kit/drag_controller.h"
#include "ui/kit/press_hold.h"
#include "ui/kit/tolva_icons.h"
#include "ui/kit/transition.h"


namespace verdanel {

// The small painted pieces of the navigation panel.

// The header above a group of spaces: the title upper-cased (with the group's emoji before it),
// a fold chevron right after the title and a "more" button, both shown while hovered (the
// chevron always while folded), and an optional trailing part (which makes the row 28 high
// instead of 22). A tap anywhere on it toggles the group.
class AreaSectionHeader : public QWidget {
    Q_OBJECT
public:
    explicit AreaSectionHeader(QWidget* parent = nullptr);

    void setTitle(const QString& title);
    void setEmoji(const QString& emoji);
    void setOnMenu(std::function<void(QPoint global)> onMenu);
    void setCollapsed(std::optional<bool> collapsed);
    void setOnToggle(std::function<void()> onToggle);
    void setPadding(QMargins padding);
    void setHighlight(bool highlight);
    void setAlwaysShowActions(bool always);
    void setTrailing(QWidget* trailing);

    QString title() const { return m_title; }
    bool highlight() const { return m_highlight; }
    bool hasChevron() const { return m_onToggle && m_collapsed.has_value(); }
    bool hasMenuButton() const { return bool(m_onMenu); }
    bool actionsVisible() const { return m_hovered || m_always; }
    // Where the chevron and the "more" button sit (empty when absent).
    QRect chevronRect() const;
    QRect menuRect() const;
    // What is painted now: the highlight's fill (0..1, its changes take 120 ms), the chevron's and
    // the "more" button's opacity (120 ms), the chevron's turn in degrees (180 ms), and the ink
    // under a pressed or hovered button (its alpha of `ink`).
    double highlightShown() const { return m_fill.value(); }
    double chevronOpacity() const { return m_chevronOpacity.value(); }
    double chevronTurn() const { return m_turn.value(); }
    double menuOpacity() const { return m_menuOpacity.value(); }
    double chevronInk() const { return m_chevronInk.value(); }
    double menuInk() const { return m_menuInk.value(); }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return {0, sizeHint().height()}; }

protected:
    void paintEvent(QPaintEvent*) override;
    void enterEvent(QEnterEvent*) override;
    void leaveEvent(QEvent*) override;
    void mousePressEvent(QMouseEvent*) override;
    void mouseMoveEvent(QMouseEvent*) override;
    void mouseReleaseEvent(QMouseEvent*) override;
    void resizeEvent(QResizeEvent*) override;

private:
    enum class Part { none, chevron, menu };
    int contentHeight() const { return m_trailing ? 28 : 22; }
    Part partAt(QPoint pos) const;
    // Moves every painted value towards what the header's state asks for now.
    void follow();
    int titleWidth() const;
    int emojiWidth() const;

    QString m_title;
    QString m_emoji;
    std::function<void(QPoint)> m_onMenu;
    std::optional<bool> m_collapsed;
    std::function<void()> m_onToggle;
    QMargins m_padding{20, 0, 8, 0};
    bool m_highlight = false;
    bool m_always = false;
    bool m_hovered = false;
    Part m_hoveredPart = Part::none;
    Part m_pressedPart = Part::none;
    QPointer<QWidget> m_trailing;
    Transition<double> m_fill{[this] { update(); }};
    Transition<double> m_chevronOpacity{[this] { update(); }};
    Transition<double> m_turn{[this] { update(); }};
    Transition<double> m_menuOpacity{[this] { update(); }};
    Transition<double> m_chevronInk{0.0, [this] { update(); }};
    Transition<double> m_menuInk{0.0, [this] { update(); }};
};

// A 28 x 28 icon button (icon in inkFaint, rounded 6) with a tooltip.
class NavIconAction : public QAbstractButton {
    Q_OBJECT
public:
    NavIconAction(IconGlyph icon, const QString& tooltip, int iconSize = 18, QWidget* parent = nullptr);
    void setIcon(IconGlyph icon) {
        m_icon = icon;
        update();
    }
    IconGlyph glyph() const { return m_icon; }
    QSize sizeHint() const override { return {28, 28}; }

protected:
    void paintEvent(QPaintEvent*) override;
    void enterEvent(QEnterEvent*) override;
    void leaveEvent(QEvent*) override;

private:
    IconGlyph m_icon;
    int m_iconSize;
    bool m_hovered = false;
};

// The search box of the panel's header: a 32-high box with a magnifier, "Buscar" and the
// "Ctrl K" key cap. A tap calls `onTap` (it opens the command palette).
class NavSearchField : public QAbstractButton {
    Q_OBJECT
public:
    explicit NavSearchField(QWidget* parent = nullptr);
    QSize sizeHint() const override { return {160, 32}; }

protected:
    void paintEvent(QPaintEvent*) override;
};

// One row of the panel: the icon in a 24-wide box, the label, an optional badge and the count.
class NavItem : public QWidget {
    Q_OBJECT
public:
    struct State {
        bool picked = false;
        QString label;
        bool selected = false;
        int count = 0;
        QString badge;
        int indent = 12;
        bool dropHover = false;
        bool operator==(const State&) const = default;
    };

    NavItem(QWidget* icon, QWidget* parent = nullptr);
    void setState(const State& state);
    const State& state() const { return m_state; }
    void setIconWidget(QWidget* icon);
    QWidget* iconWidget() const { return m_icon; }
    // The modifiers of the last click (Ctrl, Meta and Shift pick rows).
    Qt::KeyboardModifiers lastModifiers() const { return m_modifiers; }
    // The background painted now and the one it is moving to (colour changes take 200 ms).
    QColor fill() const { return m_fill.value(); }
    QColor fillTarget() const;

    std::function<void()> onTap;
    std::function<void(QPoint global)> onMenu;

    QSize sizeHint() const override { return {240, 34}; }
    QSize minimumSizeHint() const override { return {0, 34}; }

protected:
    void paintEvent(QPaintEvent*) override;
    void enterEvent(QEnterEvent*) override;
    void leaveEvent(QEvent*) override;
    void mousePressEvent(QMouseEvent*) override;
    void mouseMoveEvent(QMouseEvent*) override;
    void mouseReleaseEvent(QMouseEvent*) override;
    void resizeEvent(QResizeEvent*) override;

private:
    QRectF box() const;
    QWidget* m_icon = nullptr;
    State m_state;
    bool m_hovered = false;
    bool m_pressed = false;
    QPoint m_pressAt;
    PressHold m_hold;
    Transition<QColor> m_fill;
    Qt::KeyboardModifiers m_modifiers;
};

// The progress pages' card under the island card: an icon box, the title and the subtitle.
class PillarCard : public QAbstractButton {
    Q_OBJECT
public:
    PillarCard(const QString& tooltip, IconGlyph icon, const QString& title, const QString& subtitle,
               QWidget* parent = nullptr);
    void setSelected(bool selected);
    bool isSelected() const { return m_selected; }
    QSize sizeHint() const override { return {240, 56}; }
    // The fill painted now (fill and border changes take 180 ms).
    QColor fill() const { return m_fill.value(); }

protected:
    void paintEvent(QPaintEvent*) override;
    void enterEvent(QEnterEvent*) override;
    void leaveEvent(QEvent*) override;

private:
    IconGlyph m_icon;
    QString m_title, m_subtitle;
    bool m_selected = false;
    bool m_hovered = false;
    Transition<QColor> m_fill{[this] { update(); }}, m_border{[this] { update(); }};
    Transition<double> m_borderWidth{[this] { update(); }};
};

// The bar that replaces the profile row while two or more rows are picked.
class SelectionBar : public QWidget {
    Q_OBJECT
public:
    explicit SelectionBar(QWidget* parent = nullptr);
    void setCount(int count);
    int count() const { return m_count; }
    std::function<void(QPoint global)> onActions;
    std::function<void()> onClear;
    QSize sizeHint() const override { return {240, 44}; }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    int m_count = 0;
    QAbstractButton* m_actions;
    NavIconAction* m_clear;
};

// The small card that follows the pointer while something of the panel is dragged.
QWidget* navDragFeedback(QWidget* icon, const QString& label);

// Paints text on one line with an ellipsis, vertically centred in `rect`.
void drawNavText(QPainter& p, const QRectF& rect, const QString& text, double size, int weight, const QColor& color,
                 Qt::Alignment align = Qt::AlignLeft);

}  // namespace verdanel
