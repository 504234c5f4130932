/*
 * Draws push buttons, fields, menus, tool tips and scroll bars from the theme tokens, and hands
 * everything else to the Fusion style underneath. Sizes and painting have to agree:
 * sizeFromContents adds kCantoReserve below a button and PM_MenuVMargin makes room for it in
 * menus, while the painting code takes it off the bottom of the face again. polish prepares each
 * widget before it is first painted, setting attributes and installing event filters. Scroll areas
 * are also watched, so that inside a surface marked with markRoundedSurface their background is
 * painted by a filter instead of by Qt's own filling.
 */
#include "ui/kit/kit_style.h"
#include "ui/kit/hover_sync.h"
#include "ui/kit/dialogs.h"
#include "ui/kit/menus.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QPaintEvent>
#include <QScrollArea>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QTextBrowser>
#include <QTextEdit>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QScrollBar>
#include <QStyleFactory>
#include <QStyleOption>

#include "ui/kit/design_tokens.h"
#include "ui/kit/kit_button.h"
#include "ui/kit/kit_forms.h"
#include "ui/kit/theme.h"

namespace verdanel {

namespace {

// Serves both as the extent reported by pixelMetric and, halved, as the thumb's corner radius: 6
// wide gives fully rounded ends of radius 3.
constexpr int kScrollBarThickness = 6;
constexpr int kMenuRadius = 10;
constexpr int kTipRadius = 6;

ControlState stateOf(const QStyleOption* opt) {
    return {bool(opt->state & QStyle::State_Enabled), bool(opt->state & QStyle::State_Sunken),
            bool(opt->state & QStyle::State_MouseOver), bool(opt->state & QStyle::State_HasFocus)};
}

// A region is made of whole pixels, so the curve is rounded to integer points and its edge is
// stepped, not antialiased.
QRegion roundedRegion(const QRect& r, int radius) {
    QPainterPath path;
    path.addRoundedRect(QRectF(r), radius, radius);
    return QRegion(path.toFillPolygon().toPolygon());
}

// A multi-line edit used as a field: framed, and not a text browser (those show documents).
bool isTextArea(const QWidget* w) {
    // A null widget fails both casts and gives false, so callers may pass the style's widget
    // pointer unchecked.
    if (!qobject_cast<const QPlainTextEdit*>(w) && !qobject_cast<const QTextEdit*>(w)) return false;
    // QTextBrowser derives from QTextEdit and passes the test above, so it needs its own
    // exclusion.
    if (qobject_cast<const QTextBrowser*>(w)) return false;
    return static_cast<const QFrame*>(w)->frameShape() != QFrame::NoFrame;
}

// Single- and multi-line fields share one panel: `panel` fill, radius 10, the outline by state.
void paintFieldPanel(QPainter& p, const QRect& rect, const TolvaTokens& t, QStyle::State state, bool error) {
    const bool enabled = state & QStyle::State_Enabled;
    const bool focused = state & QStyle::State_HasFocus;
    BorderSide side{1, t.control};
    // The order sets the precedence: disabled wins over error, and error over focus. A disabled
    // field in error therefore shows the plain 1 px border, and a focused one in error is 2 px in
    // danger, not in the focus colour.
    if (!enabled) side = {1, t.border};
    else if (error) side = {focused ? 2.0 : 1.5, t.danger};
    else if (focused) side = {2, t.focus};
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    path.addRoundedRect(QRectF(rect), 10, 10);
    p.fillPath(path, t.panel);
    p.restore();
    // The outline comes after the fill so that the fill cannot cover its inner part.
    RoundedRectBorder{10, side}.paint(p, rect);
}

}  // namespace

// The proxy takes ownership of the Fusion instance created here.
KitStyle::KitStyle() : QProxyStyle(QStyleFactory::create(QStringLiteral("Fusion"))) {
    setObjectName(QStringLiteral("kit"));
    HoverSync::install();
}

void KitStyle::drawPrimitive(PrimitiveElement pe, const QStyleOption* opt, QPainter* p, const QWidget* w) const {
    const TolvaTokens t = TolvaTokens::of(w);
    switch (pe) {
    case PE_PanelButtonCommand: {
        const auto* b = qstyleoption_cast<const QStyleOptionButton*>(opt);
        const bool isDefault = b && (b->features & QStyleOptionButton::DefaultButton);
        // drawControl picks the label's look from the same variant and state. Change both
        // together, or the text colour will no longer suit the panel under it.
        const ButtonLook look =
            buttonLook(isDefault ? ButtonVariant::filled : ButtonVariant::outlined, t, stateOf(opt));
        // The face stops kCantoReserve above the widget's bottom, in the strip that
        // sizeFromContents added for the band.
        QRectF face = opt->rect;
        face.setBottom(face.bottom() - kCantoReserve);
        paintButtonPanel(*p, face, look, opt->state & State_MouseOver);
        return;
    }
    case PE_FrameFocusRect:
        if (qobject_cast<const QPushButton*>(w)) return;  // the button draws its own focus outline
        break;
    case PE_PanelLineEdit:
    case PE_FrameLineEdit: {
        // paintFieldPanel has already drawn the outline with the fill; drawing the frame as well
        // would put a second one over it.
        if (pe == PE_FrameLineEdit) return;  // drawn with the panel
        const auto* f = qstyleoption_cast<const QStyleOptionFrame*>(opt);
        if (f && f->lineWidth <= 0) {  // frameless edits (inside spin boxes, combos) keep no panel
            // A bare field (no border, not filled) shows what lies under it.
            if (w && w->property("kitBare").toBool()) return;
            p->fillRect(opt->rect, t.panel);
            return;
        }
        paintFieldPanel(*p, opt->rect, t, opt->state, hasFieldError(w));
        return;
    }
    case PE_PanelTipLabel: {
        p->save();
        p->setRenderHint(QPainter::Antialiasing);
        QPainterPath path;
        path.addRoundedRect(QRectF(opt->rect), kTipRadius, kTipRadius);
        // Only the rounded shape is filled. The SH_ToolTip_Mask region in styleHint cuts the
        // window with the same kTipRadius, so the two must change together.
        p->fillPath(path, t.inverseBg);
        p->restore();
        return;
    }
    case PE_PanelMenu:
    case PE_FrameMenu: {
        // PE_PanelMenu paints fill, border and band in one go, which leaves nothing for the frame.
        if (pe == PE_FrameMenu) return;
        QRectF face = opt->rect;
        face.setBottom(face.bottom() - kCantoReserve);
        p->save();
        p->setRenderHint(QPainter::Antialiasing);
        p->fillRect(opt->rect, Qt::transparent);
        CantoBorder canto{kMenuRadius, {1, t.border}, t.edge, kCantoReserve};
        QPainterPath path;
        path.addRoundedRect(face, kMenuRadius, kMenuRadius);
        p->fillPath(path, t.card);
        canto.paint(*p, face);
        p->restore();
        return;
    }
    default:
        break;
    }
    QProxyStyle::drawPrimitive(pe, opt, p, w);
}

void KitStyle::drawControl(ControlElement ce, const QStyleOption* opt, QPainter* p, const QWidget* w) const {
    const TolvaTokens t = TolvaTokens::of(w);
    if (ce == CE_PushButtonLabel) {
        if (const auto* b = qstyleoption_cast<const QStyleOptionButton*>(opt)) {
            // The option is const, so the colour and rectangle are changed on a copy. The base
            // style takes the text colour from the palette's ButtonText role and the font from the
            // painter.
            QStyleOptionButton copy = *b;
            const bool isDefault = b->features & QStyleOptionButton::DefaultButton;
            const ButtonLook look =
                buttonLook(isDefault ? ButtonVariant::filled : ButtonVariant::outlined, t, stateOf(opt));
            copy.palette.setColor(QPalette::ButtonText, look.foreground);
            copy.rect.setBottom(copy.rect.bottom() - kCantoReserve);
            QFont f = look.text.font;
            p->save();
            p->setFont(f);
            QProxyStyle::drawControl(ce, &copy, p, w);
            p->restore();
            return;
        }
    }
    if (ce == CE_MenuItem) {
        if (const auto* m = qstyleoption_cast<const QStyleOptionMenuItem*>(opt)) {
            // A true result means the item is completely drawn; otherwise the general drawing
            // below takes over.
            if (drawKitMenuItem(*m, *p, w)) return;
            QStyleOptionMenuItem copy = *m;
            // Disabled items get no highlight even when they are the current one.
            const bool selected = (m->state & State_Selected) && (m->state & State_Enabled);
            if (selected) {
                p->save();
                p->setRenderHint(QPainter::Antialiasing);
                QPainterPath path;
                // The highlight is inset 4 at each side: in an item 200 wide starting at 0 it runs
                // from 4 to 196.
                path.addRoundedRect(QRectF(m->rect).adjusted(4, 0, -4, 0), 6, 6);
                p->fillPath(path, t.panelHigh);
                p->restore();
                // Without this the base style would paint its own selection over the rounded
                // highlight.
                copy.state &= ~State_Selected;
            }
            // With both roles transparent, whatever the base style fills with them leaves the
            // menu's card visible.
            copy.palette.setColor(QPalette::Window, Qt::transparent);
            copy.palette.setColor(QPalette::Button, Qt::transparent);
            QProxyStyle::drawControl(ce, &copy, p, w);
            return;
        }
    }
    if (ce == CE_ShapedFrame && isTextArea(w)) {
        // The focus and enabled bits are completed from the widget itself, because paintFieldPanel
        // chooses the outline from them alone.
        QStyle::State state = opt->state;
        if (w->hasFocus()) state |= State_HasFocus;
        if (!w->isEnabled()) state &= ~State_Enabled;
        paintFieldPanel(*p, opt->rect, t, state, hasFieldError(w));
        return;
    }
    // These areas stay unpainted so that the panel from PE_PanelMenu shows through.
    if (ce == CE_MenuEmptyArea || ce == CE_MenuVMargin || ce == CE_MenuHMargin) return;
    QProxyStyle::drawControl(ce, opt, p, w);
}

void KitStyle::drawComplexControl(ComplexControl cc, const QStyleOptionComplex* opt, QPainter* p,
                                  const QWidget* w) const {
    // Only the thumb is painted. The branch returns even when there is no thumb to draw, so
    // Fusion's groove and arrows do not appear.
    if (cc == CC_ScrollBar) {
        const TolvaTokens t = TolvaTokens::of(w);
        const QRect thumb = subControlRect(cc, opt, SC_ScrollBarSlider, w);
        if (!thumb.isEmpty() && (opt->state & State_Enabled)) {
            QColor c = t.borderStrong;
            c.setAlphaF(0.7);
            p->save();
            p->setRenderHint(QPainter::Antialiasing);
            QPainterPath path;
            path.addRoundedRect(QRectF(thumb), kScrollBarThickness / 2.0, kScrollBarThickness / 2.0);
            p->fillPath(path, c);
            p->restore();
        }
        return;
    }
    QProxyStyle::drawComplexControl(cc, opt, p, w);
}

QRect KitStyle::subControlRect(ComplexControl cc, const QStyleOptionComplex* opt, SubControl sc,
                               const QWidget* w) const {
    if (cc == CC_ScrollBar) {
        if (const auto* sb = qstyleoption_cast<const QStyleOptionSlider*>(opt)) {
            const QRect r = sb->rect;
            const bool horizontal = sb->orientation == Qt::Horizontal;
            const int length = horizontal ? r.width() : r.height();
            const int range = sb->maximum - sb->minimum;
            // The thumb takes the visible share of the content: length 200, range 300 and page
            // step 100 give 200 * 100 / 400 = 50. With no range it fills the bar. The product is
            // computed in 64 bits because length times page step can overflow an int.
            int thumbLen = range > 0 ? int(qint64(length) * sb->pageStep / (range + sb->pageStep)) : length;
            // The thumb is kept at least 24 long: 200 * 10 / 1000 = 2 becomes 24. On a bar shorter
            // than 24 the lower bound drops to the bar's length, since std::clamp requires its
            // lower bound not to exceed the upper.
            thumbLen = std::clamp(thumbLen, std::min(length, 24), length);
            // The position is scaled to the travel left beside the thumb. In the example with a
            // thumb of 50, a slider at 150 of 0..300 lands at 75 of 150.
            const int pos = sliderPositionFromValue(sb->minimum, sb->maximum, sb->sliderPosition,
                                                    length - thumbLen, sb->upsideDown);
            const QRect thumb = horizontal ? QRect(r.x() + pos, r.y(), thumbLen, r.height())
                                           : QRect(r.x(), r.y() + pos, r.width(), thumbLen);
            switch (sc) {
            case SC_ScrollBarSlider: return thumb;
            case SC_ScrollBarGroove: return r;
            case SC_ScrollBarAddLine:
            // Empty rectangles leave no arrow buttons to hit; the whole length belongs to the
            // thumb and the two page areas.
            case SC_ScrollBarSubLine: return {};
            case SC_ScrollBarSubPage:
                return horizontal ? QRect(r.x(), r.y(), pos, r.height()) : QRect(r.x(), r.y(), r.width(), pos);
            case SC_ScrollBarAddPage:
                // QRect::right() is the last pixel inside, hence the + 1. A thumb from 75 to 124
                // on a bar of 200 leaves a page area starting at 125 and 75 long.
                return horizontal ? QRect(thumb.right() + 1, r.y(), r.right() - thumb.right(), r.height())
                                  : QRect(r.x(), thumb.bottom() + 1, r.width(), r.bottom() - thumb.bottom());
            default: break;
            }
        }
    }
    return QProxyStyle::subControlRect(cc, opt, sc, w);
}

QRect KitStyle::subElementRect(SubElement se, const QStyleOption* opt, const QWidget* w) const {
    // These 12 px at each side are the 24 that sizeFromContents adds to a line edit's width.
    if (se == SE_LineEditContents) return opt->rect.adjusted(12, 0, -12, 0);
    if (se == SE_PushButtonFocusRect || se == SE_PushButtonContents) {
        QRect r = QProxyStyle::subElementRect(se, opt, w);
        r.setBottom(r.bottom() - kCantoReserve);
        return r;
    }
    return QProxyStyle::subElementRect(se, opt, w);
}

QSize KitStyle::sizeFromContents(ContentsType ct, const QStyleOption* opt, const QSize& size,
                                 const QWidget* w) const {
    switch (ct) {
    case CT_PushButton: {
        QSize s = size + QSize(32, 16);
        // The minimum applies to the face alone, and the reserve is added afterwards. Contents of
        // 60 x 17 become 92 x 33, then 92 x 36, then kCantoReserve taller.
        s = s.expandedTo(QSize(48, 36));
        return s + QSize(0, kCantoReserve);
    }
    case CT_MenuItem:
        if (const auto* m = qstyleoption_cast<const QStyleOptionMenuItem*>(opt))
            if (const std::optional<QSize> s = kitMenuItemSize(*m, w)) return *s;
        break;
    case CT_LineEdit: {
        const QSize s = QProxyStyle::sizeFromContents(ct, opt, size, w);
        // The height is at least the contents plus 24, so a text height of 17 gives 41 or more,
        // whatever Fusion suggests.
        return QSize(s.width() + 24, std::max(s.height(), size.height() + 24));
    }
    default: break;
    }
    return QProxyStyle::sizeFromContents(ct, opt, size, w);
}

int KitStyle::pixelMetric(PixelMetric pm, const QStyleOption* opt, const QWidget* w) const {
    switch (pm) {
    case PM_ScrollBarExtent: return kScrollBarThickness;
    // Matches the minimum thumb length that subControlRect applies with its own literal 24; keep
    // the two equal.
    case PM_ScrollBarSliderMin: return 24;
    case PM_MenuPanelWidth: return 1;
    // The reserve keeps the last item clear of the band at the bottom. The margin also applies at
    // the top, which gets the same extra space.
    case PM_MenuVMargin: return 4 + kCantoReserve;
    case PM_MenuHMargin: return 4;
    case PM_ToolTipLabelFrameWidth: return 3;
    case PM_ButtonShiftHorizontal:
    // A pressed button's label stays where it is.
    case PM_ButtonShiftVertical: return 0;
    default: break;
    }
    return QProxyStyle::pixelMetric(pm, opt, w);
}

int KitStyle::styleHint(StyleHint sh, const QStyleOption* opt, const QWidget* w, QStyleHintReturn* ret) const {
    switch (sh) {
    case SH_ToolTip_WakeUpDelay: return toolTipDelay(w);
    case SH_ToolTip_Mask:
        // The mask is reported only when there is a place to store it and an option to take the
        // rectangle from; otherwise the base style answers.
        if (auto* mask = qstyleoption_cast<QStyleHintReturnMask*>(ret); mask && opt) {
            mask->region = roundedRegion(opt->rect, kTipRadius);
            return 1;
        }
        break;
    case SH_ScrollBar_ContextMenu: return 0;
    case SH_Menu_FlashTriggeredItem: return 0;
    case SH_LineEdit_PasswordCharacter: return 0x2022;  // "•"
    default: break;
    }
    return QProxyStyle::styleHint(sh, opt, w, ret);
}

namespace {

const char* const kRoundedSurface = "verdanel_rounded_surface";

// Paints a widget's background brush under its own painting, as its background filling did,
// while Qt takes the widget for see-through and so repaints it instead of moving its pixels.
class BackgroundFill : public QObject {
public:
    static BackgroundFill& instance() {
        // The object is created on first use and owned by qApp, so the application must already
        // exist by then.
        static auto* fill = new BackgroundFill(qApp);  // for the whole run
        return *fill;
    }

protected:
    bool eventFilter(QObject* watched, QEvent* e) override {
        if (e->type() == QEvent::Paint) {
            auto* w = static_cast<QWidget*>(watched);
            const QBrush brush = w->palette().brush(w->backgroundRole());
            // The painter is a temporary that ends with this statement, before the widget opens
            // its own: two painters cannot be active on one widget. Only the exposed rectangle is
            // filled.
            if (brush.style() != Qt::NoBrush) QPainter(w).fillRect(static_cast<QPaintEvent*>(e)->rect(), brush);
        }
        // The event goes on to the widget, which paints its content over the fill.
        return false;
    }

private:
    using QObject::QObject;
};

// Keeps the widgets a scroll area moves or scrolls (its viewport, and the widget a QScrollArea
// holds in it) see-through while the area stands inside a rounded surface: when the area shows,
// and when a new widget is put in its viewport.
class ScrollRepaint : public QObject {
public:
    static ScrollRepaint& instance() {
        static auto* watch = new ScrollRepaint(qApp);  // for the whole run
        return *watch;
    }
    // The area is watched for Show, and its viewport for ChildPolished, which Qt sends to the
    // parent of a newly polished child. Calling this again for the same area is harmless, as Qt
    // keeps one entry per filter object.
    void watch(QAbstractScrollArea* area) {
        area->installEventFilter(this);
        area->viewport()->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* e) override {
        QAbstractScrollArea* area = nullptr;
        if (e->type() == QEvent::Show) area = qobject_cast<QAbstractScrollArea*>(watched);
        else if (e->type() == QEvent::ChildPolished && watched->parent())
            area = qobject_cast<QAbstractScrollArea*>(watched->parent());
        // The surface is looked up when the event arrives, not in polish, because the area may be
        // placed under its surface after being polished.
        if (area && isInsideRoundedSurface(area)) {
            seeThrough(area->viewport());
            if (auto* scroll = qobject_cast<QScrollArea*>(area)) seeThrough(scroll->widget());
        }
        return false;
    }

private:
    using QObject::QObject;
    static void seeThrough(QWidget* w) {
        // Clearing the flag below also makes repeated calls stop here. Text areas used as fields
        // stop here too: polish has already cleared their viewport's flag, so no fill is painted
        // over their rounded panel.
        if (!w || !w->autoFillBackground()) return;
        w->setAutoFillBackground(false);
        w->installEventFilter(&BackgroundFill::instance());
        w->update();
    }
};

}  // namespace

void markRoundedSurface(QWidget* surface) {
    // The mark is only read on later events. An area already showing keeps its background filling
    // until it is shown again or a new child is polished in its viewport.
    if (surface) surface->setProperty(kRoundedSurface, true);
}

bool isInsideRoundedSurface(const QWidget* widget) {
    // The search starts at the parent, so a marked surface does not count as being inside itself.
    for (const QWidget* w = widget ? widget->parentWidget() : nullptr; w; w = w->parentWidget()) {
        if (w->property(kRoundedSurface).toBool()) return true;
        // The window is tested for the mark before the search ends, so a marked window counts.
        // Surfaces beyond it do not: a dialog is not inside the page that owns it.
        if (w->isWindow()) break;
    }
    return false;
}

void KitStyle::polish(QWidget* w) {
    QProxyStyle::polish(w);
    if (auto* area = qobject_cast<QAbstractScrollArea*>(w)) ScrollRepaint::instance().watch(area);
    // WA_Hover makes Qt repaint these widgets when the pointer enters or leaves, which the hover
    // look depends on.
    if (qobject_cast<QPushButton*>(w) || qobject_cast<QScrollBar*>(w)) w->setAttribute(Qt::WA_Hover);
    // The menu's window needs transparency for its corners outside the rounded card to show what
    // lies behind.
    if (qobject_cast<QMenu*>(w)) w->setAttribute(Qt::WA_TranslucentBackground);
    if (isTextArea(w)) {
        // Drawn like a line edit: the frame paints the rounded panel under a see-through
        // viewport, the text sits 12 from the outline, and focus changes repaint the outline.
        auto* area = static_cast<QAbstractScrollArea*>(w);
        area->viewport()->setAutoFillBackground(false);
        // The frame already takes part of the 12 px, so the document margin is only the rest: a
        // frame of 1 leaves 11.
        const int frame = area->frameWidth();
        if (auto* plain = qobject_cast<QPlainTextEdit*>(w)) plain->document()->setDocumentMargin(12 - frame);
        else if (auto* rich = qobject_cast<QTextEdit*>(w)) rich->document()->setDocumentMargin(12 - frame);
        w->installEventFilter(this);
    }
}

void KitStyle::unpolish(QWidget* w) {
    // Does nothing for widgets that polish gave no filter.
    w->removeEventFilter(this);
    QProxyStyle::unpolish(w);
}

bool KitStyle::eventFilter(QObject* watched, QEvent* e) {
    // The whole widget is updated because the outline belongs to the frame, outside the viewport
    // that holds the text.
    if ((e->type() == QEvent::FocusIn || e->type() == QEvent::FocusOut) && watched->isWidgetType())
        static_cast<QWidget*>(watched)->update();
    return QProxyStyle::eventFilter(watched, e);
}

}  // namespace verdanel
