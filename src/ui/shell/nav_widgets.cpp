/*
 * Draws the sidebar's building blocks by hand: foldable section headers, rows, cards, a search
 * button, a selection bar and the card used as drag feedback. Setters store state and ask for a
 * repaint, and the paint handlers read that state and take their colours afresh from TolvaTokens.
 * Fades start in two ways: the section header retargets its own in follow() whenever its state
 * changes, while rows and cards hand over the wanted colour during painting. Clicks leave through
 * callbacks or the clicked signal, so no widget here changes any records itself. Where a header or
 * row has a geometry function, it is shared by its handlers, and changing one moves everything
 * that relies on it.
 */
#include "ui/shell/nav_widgets.h"
#include "ui/kit/keyboard_focus.h"

#include <QEnterEvent>
#include <cmath>
#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include "ui/kit/dialogs.h"
#include "ui/kit/glyphs.h"
#include "ui/kit/kit_button.h"
#include "ui/kit/shadows.h"
#include "ui/kit/tolva_type.h"

namespace verdanel {

namespace {

constexpr IconGlyph kChevron{0xE137};
constexpr IconGlyph kMore{0xE1FF};
constexpr IconGlyph kSearch{0xE30D};

// Text that is measured and then painted must go through the same font, or the reserved widths
// stop fitting.
QFont navFont(double size, int weight) { return makeFont({kFigtreeFamily}, size, weight); }

}  // namespace

// Draws one line, centred vertically and cut with an ellipsis when it is wider than the rectangle.
// The caller's alignment therefore only needs a horizontal part. The painter keeps the font and
// pen set here.
void drawNavText(QPainter& p, const QRectF& rect, const QString& text, double size, int weight, const QColor& color,
                 Qt::Alignment align) {
    const QFont font = navFont(size, weight);
    p.setFont(font);
    p.setPen(color);
    const QString shown = QFontMetricsF(font).elidedText(text, Qt::ElideRight, rect.width());
    p.drawText(rect, int(align | Qt::AlignVCenter) | Qt::TextSingleLine, shown);
}

// ---- AreaSectionHeader ----------------------------------------------------------------------

AreaSectionHeader::AreaSectionHeader(QWidget* parent) : QWidget(parent) {
    setAttribute(Qt::WA_Hover);
    // Without tracking, move events would come only while a button is held, and the hovered part
    // could not change as the pointer crosses the header.
    setMouseTracking(true);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // Enter and Space fold the group, as a tap does.
    KeyboardFocus::makeStop(this, [this] {
        if (m_onToggle) m_onToggle();
    });
    KeyboardFocus::setFocusRadius(this, 8);
    follow();
}

// Gives each animated value its target from the current state. Any handler or setter that changes
// hover, press, fold, highlight or the callbacks has to call this afterwards, because painting
// only reads the running values.
void AreaSectionHeader::follow() {
    // Before the header first shows, its look is taken at once: it is right the first time.
    const bool moving = isVisible();
    const auto to = [moving](Transition<double>& value, double target, int ms) { value.animateTo(target, moving ? ms : 0); };
    to(m_fill, m_highlight ? 1.0 : 0.0, 120);
    // A folded group keeps its chevron without hover, so it stays visible that something is
    // hidden. An unset m_collapsed counts as unfolded here and in partAt().
    to(m_chevronOpacity, hasChevron() && (actionsVisible() || m_collapsed.value_or(false)) ? 1.0 : 0.0, 120);
    to(m_turn, m_collapsed.value_or(false) ? -90.0 : 0.0, 180);
    to(m_menuOpacity, hasMenuButton() && actionsVisible() ? 1.0 : 0.0, 120);
    // A pressed part gets 0.10. Hover gives 0.05, but only while nothing is pressed: holding the
    // chevron and sliding onto the menu button does not light the menu button.
    const auto ink = [this](Part part) {
        if (m_pressedPart == part) return 0.10;
        return m_pressedPart == Part::none && m_hoveredPart == part ? 0.05 : 0.0;
    };
    to(m_chevronInk, ink(Part::chevron), 120);
    to(m_menuInk, ink(Part::menu), 120);
}

// Names the button under a point, and only one that is meant to be visible at the moment. The menu
// button is tested first, so it wins where a very narrow header makes the two boxes overlap.
AreaSectionHeader::Part AreaSectionHeader::partAt(QPoint pos) const {
    if (m_onMenu && actionsVisible() && menuRect().contains(pos)) return Part::menu;
    const QRect chev = chevronRect();
    if (chev.isValid() && (actionsVisible() || m_collapsed.value_or(false)) && chev.contains(pos)) return Part::chevron;
    return Part::none;
}

void AreaSectionHeader::setTitle(const QString& title) {
    m_title = title;
    update();
}
void AreaSectionHeader::setEmoji(const QString& emoji) {
    m_emoji = emoji;
    update();
}
void AreaSectionHeader::setOnMenu(std::function<void(QPoint)> onMenu) {
    m_onMenu = std::move(onMenu);
    follow();
    update();
}
// Takes an optional so that a header can have no fold state at all, which differs from being
// unfolded only for code that looks at the optional itself.
void AreaSectionHeader::setCollapsed(std::optional<bool> collapsed) {
    m_collapsed = collapsed;
    follow();
    update();
}
void AreaSectionHeader::setOnToggle(std::function<void()> onToggle) {
    m_onToggle = std::move(onToggle);
    setCursor(m_onToggle ? Qt::PointingHandCursor : Qt::ArrowCursor);
    follow();
    update();
}
// The padding is part of sizeHint(), so the surrounding layout has to be told to ask for it again.
void AreaSectionHeader::setPadding(QMargins padding) {
    m_padding = padding;
    updateGeometry();
}
void AreaSectionHeader::setHighlight(bool highlight) {
    if (m_highlight == highlight) return;
    m_highlight = highlight;
    follow();
    update();
}
void AreaSectionHeader::setAlwaysShowActions(bool always) {
    m_always = always;
    follow();
    update();
}
// Takes ownership of the widget by making it a child and replaces the one before it; null just
// removes the old one. Passing the same widget again returns early, as it would otherwise be
// scheduled for deletion while still in use.
void AreaSectionHeader::setTrailing(QWidget* trailing) {
    if (m_trailing == trailing) return;
    // Deletion waits for the event loop, so the old widget may be replaced from within one of its
    // own signals.
    if (m_trailing) m_trailing->deleteLater();
    m_trailing = trailing;
    if (trailing) {
        trailing->setParent(this);
        // A child added to a parent that is already visible stays hidden until it is shown
        // explicitly.
        trailing->show();
    }
    updateGeometry();
    // The header's own size may not change, in which case no resize event would come to place the
    // new widget. The handler ignores its argument, so null is fine.
    resizeEvent(nullptr);
}

QSize AreaSectionHeader::sizeHint() const {
    return {200, contentHeight() + m_padding.top() + m_padding.bottom()};
}

// Measures the title in upper case, as it is painted, and rounds up so that the fraction lost to
// whole pixels does not cut the text. The colour has no effect on the width.
int AreaSectionHeader::titleWidth() const {
    return int(std::ceil(measureText(m_title.toUpper(), TolvaType::label(Qt::black), -1, {.maxLines = 1, .wrap = false})
                             .width()));
}

int AreaSectionHeader::emojiWidth() const {
    if (m_emoji.isEmpty()) return 0;
    return int(std::ceil(measureText(m_emoji, TolvaType::emoji(12), -1, {.maxLines = 1, .wrap = false}).width())) + 1;
}

// Puts the chevron straight after the title, but never so far right that it leaves no room for the
// menu button and the trailing widget. With an inner width of 200, no emoji, no trailing widget
// and a menu, the title may take 200 - 20 - 24 = 156. A title 60 wide puts the chevron at 60, one
// 300 wide at 156, just left of the menu button at 176. Without a chevron the result is an invalid
// rectangle, which callers test for.
QRect AreaSectionHeader::chevronRect() const {
    if (!hasChevron()) return {};
    const QRect inner = rect().marginsRemoved(m_padding);
    int x = inner.left() + (m_emoji.isEmpty() ? 0 : emojiWidth() + 8);
    const int menuW = m_onMenu ? 24 : 0;
    const int trailW = m_trailing ? m_trailing->sizeHint().width() : 0;
    const int maxTitle = std::max(0, inner.width() - (x - inner.left()) - 20 - menuW - trailW);
    x += std::min(titleWidth(), maxTitle);
    return QRect(x, inner.top() + (inner.height() - 20) / 2, 20, 20);
}

// QRect::right() is the last pixel inside, hence the + 1: an inner area from 0 with width 200 has
// right() 199, and the button starts at 199 + 1 - 24 = 176 when nothing trails it.
QRect AreaSectionHeader::menuRect() const {
    if (!m_onMenu) return {};
    const QRect inner = rect().marginsRemoved(m_padding);
    const int trailW = m_trailing ? m_trailing->sizeHint().width() : 0;
    return QRect(inner.right() + 1 - trailW - 24, inner.top() + (inner.height() - 24) / 2, 24, 24);
}

// Keeps the trailing widget at its preferred size against the right padding, centred in height.
// The argument is unnamed because setTrailing() calls this with null.
void AreaSectionHeader::resizeEvent(QResizeEvent*) {
    if (!m_trailing) return;
    const QRect inner = rect().marginsRemoved(m_padding);
    const QSize s = m_trailing->sizeHint();
    m_trailing->setGeometry(inner.right() + 1 - s.width(), inner.top() + (inner.height() - s.height()) / 2, s.width(),
                            s.height());
}

void AreaSectionHeader::paintEvent(QPaintEvent*) {
    const TolvaTokens t = TolvaTokens::of(this);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    if (const double fill = m_fill.value(); fill > 0) {
        QColor soft = t.accentSoft;
        // Scales the token's own alpha instead of replacing it, so a colour that is already
        // translucent ends its fade at the intended strength.
        soft.setAlphaF(soft.alphaF() * fill);
        p.setPen(Qt::NoPen);
        p.setBrush(soft);
        p.drawRoundedRect(QRectF(rect()).adjusted(8, 0, -8, 0), 6, 6);
    }
    const QRect inner = rect().marginsRemoved(m_padding);
    int x = inner.left();
    if (!m_emoji.isEmpty()) {
        const int w = emojiWidth();
        drawText(p, QRectF(x, inner.top(), w, inner.height()), m_emoji, TolvaType::emoji(12),
                 {.align = Qt::AlignCenter, .maxLines = 1, .wrap = false});
        x += w + 8;
    }
    const QRect chev = chevronRect();
    // The title ends at the first thing to its right: the chevron, else the menu button, else the
    // trailing widget. The menu button's room is kept even while it is faded out, so the title
    // does not shift on hover.
    const int titleRight = chev.isValid() ? chev.left()
                                          : (m_onMenu ? menuRect().left() : inner.right() + 1 -
                                                                               (m_trailing ? m_trailing->width() : 0));
    drawText(p, QRectF(x, inner.top(), std::max(0, titleRight - x), inner.height()), m_title.toUpper(),
             TolvaType::label(m_highlight ? t.accent : t.inkFaint),
             {.align = Qt::AlignLeft | Qt::AlignVCenter, .maxLines = 1, .wrap = false});
    // The ink under a hovered or pressed button, rounded 6, fading with its button.
    const auto ink = [&](const QRect& box, double alpha, double opacity) {
        if (alpha * opacity <= 0) return;
        QColor c = t.ink;
        c.setAlphaF(alpha * opacity);
        p.setPen(Qt::NoPen);
        p.setBrush(c);
        p.drawRoundedRect(QRectF(box), 6, 6);
    };
    if (const double opacity = m_chevronOpacity.value(); chev.isValid() && opacity > 0) {
        ink(chev, m_chevronInk.value(), opacity);
        p.save();
        p.setOpacity(opacity);
        // Moves the origin to the middle of the chevron so that it turns in place. The centre is
        // taken from a QRectF, since the integer centre of a 20 pixel box would lie one pixel up
        // and left.
        p.translate(QRectF(chev).center());
        p.rotate(m_turn.value());
        TolvaIcons::paint(p, QRectF(-10, -10, 20, 20), kChevron, 16, t.inkFaint);
        p.restore();
    }
    if (const double opacity = m_menuOpacity.value(); m_onMenu && opacity > 0) {
        ink(menuRect(), m_menuInk.value(), opacity);
        p.save();
        p.setOpacity(opacity);
        TolvaIcons::paint(p, menuRect(), kMore, 16, t.inkFaint);
        p.restore();
    }
}

void AreaSectionHeader::enterEvent(QEnterEvent* e) {
    m_hovered = true;
    // The pointer may enter right on top of a button, and no move event need follow, so the part
    // is found here too.
    m_hoveredPart = partAt(e->position().toPoint());
    follow();
    update();
}
void AreaSectionHeader::leaveEvent(QEvent*) {
    m_hovered = false;
    m_hoveredPart = Part::none;
    follow();
    update();
}

void AreaSectionHeader::mousePressEvent(QMouseEvent* e) {
    // Accepting the press makes the matching release come to this header. A right press without a
    // menu is ignored, so it goes on to the parent.
    if (e->button() == Qt::LeftButton || (e->button() == Qt::RightButton && m_onMenu)) e->accept();
    else return e->ignore();
    if (e->button() == Qt::LeftButton) {
        m_pressedPart = partAt(e->position().toPoint());
        follow();
    }
}

void AreaSectionHeader::mouseMoveEvent(QMouseEvent* e) {
    const Part part = m_hovered ? partAt(e->position().toPoint()) : Part::none;
    if (part != m_hoveredPart) {
        m_hoveredPart = part;
        follow();
    }
    QWidget::mouseMoveEvent(e);
}

// The place of the release decides what happens, whichever part was pressed: the menu button opens
// the menu, and anywhere else in the header, chevron included, folds the group.
void AreaSectionHeader::mouseReleaseEvent(QMouseEvent* e) {
    // Done before the bounds test, so the pressed ink also goes away when the button is released
    // outside the header.
    if (e->button() == Qt::LeftButton && m_pressedPart != Part::none) {
        m_pressedPart = Part::none;
        follow();
    }
    if (!rect().contains(e->position().toPoint())) return;
    if (e->button() == Qt::RightButton) {
        if (m_onMenu) m_onMenu(e->globalPosition().toPoint());
        return;
    }
    if (e->button() != Qt::LeftButton) return;
    const QRect menu = menuRect();
    if (m_onMenu && menu.contains(e->position().toPoint())) {
        // A left click hangs the menu from the button's lower left corner, a little below it,
        // whereas a right click opens it at the pointer.
        m_onMenu(mapToGlobal(menu.bottomLeft() + QPoint(0, 5)));
        return;
    }
    if (m_onToggle) m_onToggle();
}

// ---- NavIconAction --------------------------------------------------------------------------

NavIconAction::NavIconAction(IconGlyph icon, const QString& tooltip, int iconSize, QWidget* parent)
    : QAbstractButton(parent), m_icon(icon), m_iconSize(iconSize) {
    setToolTip(plainToolTip(tooltip));
    // The button shows only an icon, so this name is what assistive tools have to announce.
    setAccessibleName(tooltip);
    setCursor(Qt::PointingHandCursor);
    setFixedSize(28, 28);
}

void NavIconAction::paintEvent(QPaintEvent*) {
    const TolvaTokens t = TolvaTokens::of(this);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // isDown() keeps the background while the button is held down by keyboard or mouse.
    if (m_hovered || isDown()) {
        p.setPen(Qt::NoPen);
        p.setBrush(t.panelHigh);
        p.drawRoundedRect(QRectF(rect()), 6, 6);
    }
    TolvaIcons::paint(p, QRectF(rect()), m_icon, m_iconSize, t.inkFaint);
}
void NavIconAction::enterEvent(QEnterEvent*) {
    m_hovered = true;
    update();
}
void NavIconAction::leaveEvent(QEvent*) {
    m_hovered = false;
    update();
}

// ---- NavSearchField -------------------------------------------------------------------------

NavSearchField::NavSearchField(QWidget* parent) : QAbstractButton(parent) {
    setCursor(Qt::PointingHandCursor);
    setAccessibleName(QStringLiteral("Buscar"));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setFixedHeight(32);
    auto* badge = new KbdBadge(QStringLiteral("Ctrl K"), this);
    // Lets a click on the badge reach the button beneath it.
    badge->setAttribute(Qt::WA_TransparentForMouseEvents);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(10, 0, 6, 0);
    row->addStretch();
    row->addWidget(badge, 0, Qt::AlignVCenter);
}

void NavSearchField::paintEvent(QPaintEvent*) {
    const TolvaTokens t = TolvaTokens::of(this);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(t.border, 1));
    p.setBrush(t.card);
    p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 6, 6);
    TolvaIcons::paint(p, QRectF(10, 0, 16, height()), kSearch, 16, t.inkFaint);
    // The text starts after the icon, 10 + 16 + 8 = 34, and leaves 60 at the right for the badge,
    // which the layout places there independently.
    drawNavText(p, QRectF(34, 0, width() - 34 - 60, height()), QStringLiteral("Buscar"), 12, 400, t.inkFaint);
}

// ---- NavItem --------------------------------------------------------------------------------

NavItem::NavItem(QWidget* icon, QWidget* parent)
    : QWidget(parent),
      m_hold([this] {
          // The start of a long press opens the menu, as a right click does.
          m_pressed = false;
          // m_pressAt is kept in the row's own coordinates, so it is converted only when the menu
          // opens.
          if (onMenu) onMenu(mapToGlobal(m_pressAt));
      }),
      m_fill([this] { update(); }) {
    setAttribute(Qt::WA_Hover);
    setFixedHeight(34);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setCursor(Qt::PointingHandCursor);
    // Enter and Space open the row, as a tap does.
    KeyboardFocus::makeStop(this, [this] {
        // Modifiers kept from an earlier click, such as Ctrl, would otherwise still be in force
        // when onTap reads them.
        m_modifiers = Qt::NoModifier;
        if (onTap) onTap();
    });
    setIconWidget(icon);
}

// Takes ownership of the icon and deletes the previous one at once. The equality test must come
// first, or passing the current icon again would delete it and then use it.
void NavItem::setIconWidget(QWidget* icon) {
    if (m_icon == icon) return;
    delete m_icon;
    m_icon = icon;
    if (icon) {
        icon->setParent(this);
        // The icon must let the mouse through, or pressing on it would not press the row.
        icon->setAttribute(Qt::WA_TransparentForMouseEvents);
        icon->show();
    }
    resizeEvent(nullptr);
}

void NavItem::setState(const State& state) {
    if (state == m_state) return;  // a refresh that changed nothing here paints nothing here
    // Compared before m_state is overwritten. Only the indent moves the icon, which is a child
    // widget; everything else in the state is painted and needs no new geometry.
    const bool moved = state.indent != m_state.indent;
    m_state = state;
    setAccessibleName(state.label);
    if (moved) resizeEvent(nullptr);
    update();
}

// The visible row: 8 free on both sides, with the indent taken from the left only. A row 240 wide
// with indent 16 gives a box from 24 to 232. Clicks count on the whole widget, not just in this
// box.
QRectF NavItem::box() const { return QRectF(m_state.indent + 8, 0, width() - m_state.indent - 16, height()); }

void NavItem::resizeEvent(QResizeEvent*) {
    if (!m_icon) return;
    const QRectF b = box();
    // A widget without a layout or its own size hint reports an invalid size, and then fills the
    // whole 24 pixel slot. Smaller icons are centred in it: one 18 wide sits 3 from the slot's
    // left edge.
    const QSize s = m_icon->sizeHint().isValid() ? m_icon->sizeHint() : QSize(24, 24);
    m_icon->setGeometry(int(b.left() + 8 + (24 - s.width()) / 2.0), int((height() - s.height()) / 2.0), s.width(),
                        s.height());
}

// The order is the priority: a drop target or picked row looks the same whether or not it is also
// selected, and selection hides hover.
QColor NavItem::fillTarget() const {
    const TolvaTokens t = TolvaTokens::of(this);
    if (m_state.dropHover || m_state.picked) return t.accentSoft;
    if (m_state.selected) return t.selection;
    if (m_hovered) return t.panelHigh;
    // The idle colour is the hover colour with alpha 0, so the fade changes only the opacity and
    // does not pass through a dark tint.
    return QColor(t.panelHigh.red(), t.panelHigh.green(), t.panelHigh.blue(), 0);
}

void NavItem::paintEvent(QPaintEvent*) {
    const TolvaTokens t = TolvaTokens::of(this);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF b = box();
    p.setPen(m_state.dropHover ? QPen(t.accent, 1.5) : Qt::NoPen);
    // The target is handed over at every paint, so a change of state needs only update(); the
    // callback given to m_fill in the constructor repaints while the colour moves.
    p.setBrush(m_fill.follow(fillTarget(), 200));
    // Inset by half of the 1.5 wide drop border, so that the stroke is not clipped at the row's
    // edges.
    p.drawRoundedRect(b.adjusted(0.75, 0.75, -0.75, -0.75), 6, 6);

    double x = b.left() + 8 + 24 + 12;
    // Space is used up from the right: count, then badge, and the label gets the rest. In a row
    // 240 wide without indent this starts at 224; a count 14 wide is drawn from 210 to 224 and
    // leaves 202 for what follows.
    double right = b.right() - 8;
    // A count of zero is not drawn and takes no room.
    if (m_state.count > 0) {
        const QString n = QString::number(m_state.count);
        const TextStyle st = TolvaType::figure(t.inkFaint, 12);
        const double w = std::ceil(measureText(n, st, -1, {.maxLines = 1, .wrap = false}).width());
        drawText(p, QRectF(right - w, 0, w, height()), n, st,
                 {.align = Qt::AlignRight | Qt::AlignVCenter, .maxLines = 1, .wrap = false});
        right -= w + 8;
    }
    if (!m_state.badge.isEmpty()) {
        const QFont f = navFont(12, 400);
        // A long badge is limited to 72 and elided, so it cannot push the label out.
        const double w = std::min(72.0, std::ceil(QFontMetricsF(f).horizontalAdvance(m_state.badge)));
        drawNavText(p, QRectF(right - w, 0, w, height()), m_state.badge, 12, 400, t.inkFaint);
        right -= w + 8;
    }
    const bool strong = m_state.selected || m_state.dropHover;
    drawNavText(p, QRectF(x, 0, std::max(0.0, right - x), height()), m_state.label, 14, strong ? 600 : 400,
                m_state.dropHover ? t.accent : t.ink);
}

void NavItem::enterEvent(QEnterEvent*) {
    m_hovered = true;
    update();
}
void NavItem::leaveEvent(QEvent*) {
    m_hovered = false;
    update();
}

void NavItem::mousePressEvent(QMouseEvent* e) {
    m_pressed = true;
    m_pressAt = e->position().toPoint();
    // Only the left button can start a long press; the right one opens the menu on release.
    if (e->button() == Qt::LeftButton) m_hold.press(e->globalPosition().toPoint());
    e->accept();
}

void NavItem::mouseMoveEvent(QMouseEvent* e) {
    m_hold.move(e->globalPosition().toPoint());
    QWidget::mouseMoveEvent(e);
}

void NavItem::mouseReleaseEvent(QMouseEvent* e) {
    // The hold has to be told of each left release, so this comes before the test of m_pressed,
    // which the long press has already cleared.
    if (e->button() == Qt::LeftButton && m_hold.release()) return;  // the long press opened the menu
    if (!m_pressed) return;
    m_pressed = false;
    if (!rect().contains(e->position().toPoint())) return;
    // Stored before the callback runs, because onTap takes no arguments and its owner needs the
    // modifiers of this very click.
    m_modifiers = e->modifiers();
    if (e->button() == Qt::LeftButton) {
        if (onTap) onTap();
    } else if (e->button() == Qt::RightButton) {
        if (onMenu) onMenu(e->globalPosition().toPoint());
    }
}

// ---- PillarCard -----------------------------------------------------------------------------

PillarCard::PillarCard(const QString& tooltip, IconGlyph icon, const QString& title, const QString& subtitle,
                       QWidget* parent)
    : QAbstractButton(parent), m_icon(icon), m_title(title), m_subtitle(subtitle) {
    setToolTip(plainToolTip(tooltip));
    setToolTipDelay(this, 240);
    // Title and subtitle are painted, not child labels, so they have to be joined here to be
    // readable by assistive tools.
    setAccessibleName(title + QStringLiteral(". ") + subtitle);
    setCursor(Qt::PointingHandCursor);
    setFixedHeight(56);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void PillarCard::setSelected(bool selected) {
    if (m_selected == selected) return;
    m_selected = selected;
    update();
}

void PillarCard::paintEvent(QPaintEvent*) {
    const TolvaTokens t = TolvaTokens::of(this);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // One pixel more is left free below than above, as room for the shadow inside the widget's
    // fixed height.
    const QRectF card = QRectF(rect()).adjusted(1, 1, -1, -2);
    paintShadows(p, card, 10, t.small);
    constexpr int ms = 180;
    // Selection outranks hover, and the border's colour and width move together with the fill over
    // the same time.
    p.setPen(QPen(m_border.follow(m_selected ? t.accent : m_hovered ? t.borderStrong : t.border, ms),
                  m_borderWidth.follow(m_selected ? 1.5 : 1.0, ms)));
    p.setBrush(m_fill.follow(m_selected ? t.selection : t.card, ms));
    p.drawRoundedRect(card, 10, 10);
    const QRectF iconBox(card.left() + 12, card.center().y() - 16, 32, 32);
    p.setPen(Qt::NoPen);
    p.setBrush(t.accentSoft);
    p.drawRoundedRect(iconBox, 6, 6);
    TolvaIcons::paint(p, iconBox, m_icon, 16, t.accent);
    const double x = iconBox.right() + 12;
    const double w = card.right() - 12 - x;
    // The two lines sit around the card's centre: the title fills the 18 above it, and the
    // subtitle starts 1 below.
    drawNavText(p, QRectF(x, card.center().y() - 18, w, 18), m_title, 14, 600, m_selected ? t.accent : t.ink);
    drawNavText(p, QRectF(x, card.center().y() + 1, w, 16), m_subtitle, 12, 400, t.inkMuted);
}

void PillarCard::enterEvent(QEnterEvent*) {
    m_hovered = true;
    update();
}
void PillarCard::leaveEvent(QEvent*) {
    m_hovered = false;
    update();
}

// ---- SelectionBar ---------------------------------------------------------------------------

SelectionBar::SelectionBar(QWidget* parent) : QWidget(parent) {
    setFixedHeight(44);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(12, 4, 6, 4);
    row->setSpacing(4);
    // Pushes both buttons to the right; the count is painted in the space left free.
    row->addStretch();
    auto* actions = new KitButton(ButtonVariant::text, QStringLiteral("Acciones"), this);
    actions->setObjectName(QStringLiteral("seleccion-acciones"));
    m_actions = actions;
    m_clear = new NavIconAction(glyph::kClose, QStringLiteral("Quitar selección (Esc)"), 20, this);
    m_clear->setObjectName(QStringLiteral("seleccion-quitar"));
    row->addWidget(actions);
    row->addWidget(m_clear);
    connect(actions, &QAbstractButton::clicked, this, [this] {
        // The callback is looked up at click time, so it may be set after construction. It
        // receives the global point at the button's lower left corner, where a menu can open.
        if (onActions) onActions(m_actions->mapToGlobal(m_actions->rect().bottomLeft()));
    });
    connect(m_clear, &QAbstractButton::clicked, this, [this] {
        if (onClear) onClear();
    });
}

void SelectionBar::setCount(int count) {
    m_count = count;
    update();
}

void SelectionBar::paintEvent(QPaintEvent*) {
    const TolvaTokens t = TolvaTokens::of(this);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QColor edge = t.accent;
    edge.setAlphaF(0.45);
    p.setPen(QPen(edge, 1));
    p.setBrush(t.accentSoft);
    p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 10, 10);
    // Follows the button's actual position, so a wider caption shortens the text instead of
    // running into it.
    const double right = m_actions->geometry().left() - 8;
    drawNavText(p, QRectF(12, 0, right - 12, height()), QStringLiteral("%1 seleccionados").arg(m_count), 14, 600,
                t.accent);
}

// ---- drag feedback --------------------------------------------------------------------------

namespace {

// A small card with an optional icon and a painted label. The layout holds only the icon and an
// empty space as wide as the label, which gives the card its size.
class FeedbackCard : public QWidget {
public:
    FeedbackCard(QWidget* icon, const QString& label) : m_label(label) {
        setAttribute(Qt::WA_TransparentForMouseEvents);
        auto* row = new QHBoxLayout(this);
        row->setContentsMargins(12, 8, 14, 10);
        row->setSpacing(8);
        if (icon) row->addWidget(icon, 0, Qt::AlignVCenter);
        const QFont f = navFont(14, 600);
        m_textWidth = int(std::ceil(QFontMetricsF(f).horizontalAdvance(label)));
        row->addSpacing(m_textWidth);
        // No parent layout sizes this widget, so it takes its final size here, before the caller
        // places it.
        adjustSize();
    }

protected:
    void paintEvent(QPaintEvent*) override {
        const TolvaTokens t = TolvaTokens::of(this);
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QRectF card = QRectF(rect()).adjusted(1, 1, -1, -3);
        QList<TolvaShadow> shadow;
        // Borrows only the colour of the last raised shadow and uses its own measures. A theme
        // with no raised shadows gives a card without one.
        if (!t.raised.isEmpty()) shadow.append({QPointF(0, 2), 8, t.raised.last().color});
        paintShadows(p, card, 10, shadow);
        p.setPen(Qt::NoPen);
        p.setBrush(t.card);
        p.drawRoundedRect(card, 10, 10);
        // Placed from the right margin, where the reserved space ends. The 2 extra pixels of width
        // keep rounding from eliding the label, and the height less 2 centres it on the card and
        // icon, which sit slightly high to leave room for the shadow.
        drawNavText(p, QRectF(width() - 14 - m_textWidth, 0, m_textWidth + 2, height() - 2), m_label, 14, 600, t.ink);
    }

private:
    QString m_label;
    int m_textWidth = 0;
};

}  // namespace

// The card comes back without a parent, so the caller owns it. It takes over the icon, which may
// be null.
QWidget* navDragFeedback(QWidget* icon, const QString& label) { return new FeedbackCard(icon, label); }

}  // namespace verdanel
