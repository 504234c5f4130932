/*
 * Implements small painted controls and a page transition for the kit, sharing a few helpers for
 * rounded fills, inner outlines and single-line text. Sizes are worked out from the same insets
 * and gaps that the painting uses, so the two have to be changed together. In the segmented button
 * and the navigation bar the parent holds the selection and the child buttons ask for it while
 * painting. A click there only calls the callback; the highlight moves when setSelected is called.
 */
#include "ui/kit/kit_forms.h"
#include "ui/kit/keyboard_focus.h"
#include "ui/kit/density.h"

#include <QEnterEvent>
#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QTimer>
#include <algorithm>
#include <cmath>

#include "ui/kit/canto_border.h"
#include "ui/kit/design_tokens.h"
#include "ui/kit/dialogs.h"
#include "ui/kit/kit_button.h"
#include "ui/kit/theme.h"
#include "ui/kit/tolva_type.h"
#include "ui/kit/transition.h"

namespace verdanel {

namespace {

// The error flag lives in a dynamic property, so a field can be marked without needing a special
// base class.
const char* const kFieldErrorProperty = "kitFieldError";

QPainterPath rounded(const QRectF& r, double radius) {
    QPainterPath path;
    path.addRoundedRect(r, radius, radius);
    return path;
}

// An outline drawn inside `r`.
void strokeInside(QPainter& p, const QRectF& r, double radius, double width, const QColor& color) {
    if (width <= 0 || !color.isValid()) return;
    // A pen is centred on its path, so the path moves in by half the width and its radius shrinks
    // equally. A 2 px outline at radius 10 follows a path inset by 1 with radius 9, and its outer
    // edge meets `r`.
    const double h = width / 2;
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(color, width));
    p.setBrush(Qt::NoBrush);
    p.drawPath(rounded(r.adjusted(h, h, -h, -h), std::max(0.0, radius - h)));
    p.restore();
}

void fillRounded(QPainter& p, const QRectF& r, double radius, const QColor& color) {
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.fillPath(rounded(r, radius), color);
    p.restore();
}

void drawLine(QPainter& p, const QRectF& r, const QString& text, const TextStyle& style, Qt::Alignment align) {
    drawText(p, r, text, style, {align, 1, false});
}

TextStyle tileTitleStyle(const Theme& th) { return th.text.bodyMedium.withSize(14); }

}  // namespace

// --- Fields ------------------------------------------------------------------------------------

void setFieldError(QWidget* field, bool error) {
    // Setting the property does not repaint the field by itself, hence the update below; an
    // unchanged flag costs no repaint.
    if (!field || hasFieldError(field) == error) return;
    field->setProperty(kFieldErrorProperty, error);
    field->update();
}

// A null field and one that was never marked both read as having no error, the latter because an
// invalid QVariant converts to false.
bool hasFieldError(const QWidget* field) { return field && field->property(kFieldErrorProperty).toBool(); }

// --- Divider -----------------------------------------------------------------------------------

KitDivider::KitDivider(Qt::Orientation orientation, QWidget* parent) : QWidget(parent), m_orientation(orientation) {
    if (orientation == Qt::Horizontal) {
        setFixedHeight(1);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    } else {
        setFixedWidth(1);
        setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
    }
}

// The 16 is a nominal length: the size policy lets the line grow along its direction while the
// thickness stays fixed at 1.
QSize KitDivider::sizeHint() const { return m_orientation == Qt::Horizontal ? QSize(16, 1) : QSize(1, 16); }

void KitDivider::paintEvent(QPaintEvent*) { QPainter(this).fillRect(rect(), TolvaTokens::of(this).border); }

// --- List tile ---------------------------------------------------------------------------------

KitListTile::KitListTile(const QString& title, const QString& subtitle, std::optional<IconGlyph> leading,
                         QWidget* trailing, QWidget* parent)
    : QAbstractButton(parent), m_subtitle(subtitle), m_leading(leading), m_trailing(trailing) {
    setText(title);
    setAccessibleName(title);
    setFocusPolicy(Qt::StrongFocus);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // Only the trailing widget is placed by a layout, which also makes it a child of the tile. The
    // title and subtitle are painted, so textRect has to keep them clear of it.
    if (trailing) {
        auto* h = new QHBoxLayout(this);
        h->setContentsMargins(16, 0, 16, 0);
        h->addStretch(1);
        h->addWidget(trailing, 0, Qt::AlignVCenter);
    }
}

// The insets depend on what the tile holds. With a leading icon the left one is 16 + 28 + 12 = 56,
// and with a 40 px trailing widget the right one is 16 + 40 + 12 = 68, so a 300 px tile leaves 176
// px for text.
QRectF KitListTile::textRect() const {
    double left = 16;
    if (m_leading) left += 28 + 12;
    double right = 16;
    if (m_trailing) right += m_trailing->sizeHint().width() + 12;
    return QRectF(rect()).adjusted(left, 0, -right, 0);
}

QSize KitListTile::sizeHint() const {
    const Theme& th = activeTheme();
    double h = measureText(text(), tileTitleStyle(th), -1, {Qt::AlignLeft, 1, false}).height();
    if (!m_subtitle.isEmpty()) h += measureText(m_subtitle, th.text.bodySmall, -1, {Qt::AlignLeft, 1, false}).height();
    double w = 32 + measureText(text(), tileTitleStyle(th), -1, {Qt::AlignLeft, 1, false}).width();
    // The same 28 px icon box and 12 px gap that textRect sets aside.
    if (m_leading) w += 40;
    if (m_trailing) w += m_trailing->sizeHint().width() + 12;
    // Text lines of 17 and 15 px give 32 + 16 = 48 px; a single 17 px line would give 33 and is
    // raised to 44. The density extra comes on top of either.
    return QSize(int(std::ceil(w)), std::max(44, int(std::ceil(h)) + 16) + densityExtraHeight(this));
}

// A layout may narrow the tile well below its hint, since the text is drawn into whatever textRect
// leaves, but it may not cut the height.
QSize KitListTile::minimumSizeHint() const { return QSize(44, sizeHint().height()); }

void KitListTile::paintEvent(QPaintEvent*) {
    QPainter p(this);
    const Theme& th = activeTheme();
    const TolvaTokens t = TolvaTokens::of(this);
    // The hover flag stays set on a tile disabled under the pointer, so the enabled test is what
    // removes the highlight.
    if (isEnabled() && (m_hovered || isDown())) fillRounded(p, rect(), 10, t.panelHigh);
    if (KeyboardFocus::shows(this)) strokeInside(p, rect(), 10, 2, t.focus);
    if (m_leading) TolvaIcons::paint(p, QRectF(16, 0, 28, height()), *m_leading, 24, t.inkMuted);
    const QRectF tr = textRect();
    TextStyle title = tileTitleStyle(th).withColor(isEnabled() ? t.ink : t.inkFaint);
    if (m_subtitle.isEmpty()) {
        drawLine(p, tr, text(), title, Qt::AlignLeft | Qt::AlignVCenter);
        return;
    }
    const double th1 = measureText(text(), title, tr.width(), {Qt::AlignLeft, 1, false}).height();
    const double th2 = measureText(m_subtitle, th.text.bodySmall, tr.width(), {Qt::AlignLeft, 1, false}).height();
    // Centres both lines as one block: in a 60 px tile, lines of 17 and 15 px start at 14 and 31.
    const double top = tr.top() + (tr.height() - th1 - th2) / 2;
    drawLine(p, QRectF(tr.left(), top, tr.width(), th1), text(), title, Qt::AlignLeft | Qt::AlignTop);
    drawLine(p, QRectF(tr.left(), top + th1, tr.width(), th2), m_subtitle, th.text.bodySmall,
             Qt::AlignLeft | Qt::AlignTop);
}

void KitListTile::enterEvent(QEnterEvent* e) {
    m_hovered = true;
    update();
    QAbstractButton::enterEvent(e);
}

void KitListTile::leaveEvent(QEvent* e) {
    m_hovered = false;
    update();
    QAbstractButton::leaveEvent(e);
}

void KitListTile::setSubtitle(const QString& subtitle) {
    if (subtitle == m_subtitle) return;
    m_subtitle = subtitle;
    // Going to or from an empty subtitle switches between one and two lines, which can change the
    // height.
    updateGeometry();
    update();
}

// --- Switch ------------------------------------------------------------------------------------

KitSwitch::KitSwitch(bool on, QWidget* parent) : QAbstractButton(parent) {
    // Must come before setChecked, which QAbstractButton ignores while the button is not
    // checkable.
    setCheckable(true);
    setChecked(on);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void KitSwitch::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const TolvaTokens t = TolvaTokens::of(this);
    // The 1 px inset leaves room for the outer half of the 2 px focus pen, which is centred on the
    // track's edge.
    const QRectF track = QRectF(rect()).adjusted(1, 1, -1, -1);
    QColor fill = isChecked() ? t.accent : t.border;
    if (!isEnabled()) fill.setAlphaF(0.5);
    p.setPen(Qt::NoPen);
    p.setBrush(fill);
    p.drawRoundedRect(track, track.height() / 2, track.height() / 2);
    // The knob keeps 2 px of track around it: a 24 px high switch has a 22 px track and an 18 px
    // knob, which rests against the left end when off and the right end when on.
    const double d = track.height() - 4;
    const double x = isChecked() ? track.right() - 2 - d : track.left() + 2;
    p.setBrush(t.card);
    p.drawEllipse(QRectF(x, track.top() + 2, d, d));
    if (KeyboardFocus::shows(this)) {
        p.setBrush(Qt::NoBrush);
        p.setPen(QPen(t.focus, 2));
        p.drawRoundedRect(track, track.height() / 2, track.height() / 2);
    }
}

// --- Segmented button --------------------------------------------------------------------------

namespace {

// Paints only the icon, label and focus outline of one segment; the coloured cell behind it is
// filled by the owner. The selected state is compared with the owner's value on each paint, so
// there is no second copy to keep in step.
class SegmentButton : public QAbstractButton {
public:
    SegmentButton(const KitSegment& seg, KitSegmentedButton* owner) : QAbstractButton(owner), m_seg(seg), m_owner(owner) {
        if (!seg.key.isEmpty()) setObjectName(seg.key);
        setText(seg.label);
        setAccessibleName(seg.label);
        setFocusPolicy(Qt::StrongFocus);
        setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    }
    QSize sizeHint() const override {
        // Uses the same font as paintEvent, so the label fits: a 50 px label with an icon asks for
        // 50 + 24 + 26 = 100 px.
        const QFontMetricsF fm(makeFont({kFigtreeFamily}, 14, 600));
        double w = fm.horizontalAdvance(text()) + 24;
        if (m_seg.icon) w += 18 + 8;
        return QSize(int(std::ceil(w)), 32 + densityExtraHeight(this));
    }
    bool selected() const { return m_owner->selected() == m_seg.value; }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        const TolvaTokens t = TolvaTokens::of(this);
        const QColor fg = selected() ? t.ink : t.inkMuted;
        const QFont font = makeFont({kFigtreeFamily}, 14, 600);
        const QFontMetricsF fm(font);
        const double labelW = fm.horizontalAdvance(text());
        const double contentW = labelW + (m_seg.icon ? 26 : 0);
        double x = (width() - contentW) / 2;
        if (m_seg.icon) {
            TolvaIcons::paint(p, QRectF(x, (height() - 18) / 2.0, 18, 18), *m_seg.icon, 18, fg);
            x += 26;
        }
        p.setFont(font);
        p.setPen(fg);
        // The point gives the baseline, not the top. With an ascent of 13 and a descent of 3 in a
        // 32 px button, the baseline lands at 21 and the text spans 8 to 24, which is centred.
        p.drawText(QPointF(x, height() / 2.0 + (fm.ascent() - fm.descent()) / 2), text());
        if (KeyboardFocus::shows(this)) strokeInside(p, rect(), 8, 2, t.focus);
    }

private:
    KitSegment m_seg;
    KitSegmentedButton* m_owner;
};

}  // namespace

KitSegmentedButton::KitSegmentedButton(QList<KitSegment> segments, QVariant selected,
                                       std::function<void(const QVariant&)> onChanged, QWidget* parent)
    : QWidget(parent), m_segments(std::move(segments)), m_selected(std::move(selected)),
      m_onChanged(std::move(onChanged)) {
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    auto* h = new QHBoxLayout(this);
    // The margin and the spacing are gaps through which the border colour filled by paintEvent
    // stays visible.
    h->setContentsMargins(1, 1, 1, 1);
    h->setSpacing(1);  // the dividers
    for (const KitSegment& s : m_segments) {
        auto* b = new SegmentButton(s, this);
        connect(b, &QAbstractButton::clicked, this, [this, v = s.value] {
            // m_selected is left alone here: the callback gets the new value and setSelected must
            // follow for the highlight to move. A click on the segment already selected reports
            // nothing.
            if (v != m_selected && m_onChanged) m_onChanged(v);
        });
        // Must keep the order of m_segments, because paintEvent uses one index for both lists.
        m_buttons << b;
        h->addWidget(b);
    }
}

// Does not call m_onChanged, so the callback can call this without looping. The parent draws the
// cell and the buttons draw their label colour, so both are asked to repaint. A value that matches
// no segment leaves none highlighted.
void KitSegmentedButton::setSelected(const QVariant& value) {
    if (value == m_selected) return;
    m_selected = value;
    update();
    for (QAbstractButton* b : m_buttons) b->update();
}

void KitSegmentedButton::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const TolvaTokens t = TolvaTokens::of(this);
    const QPainterPath outer = rounded(QRectF(rect()), 10);
    p.fillPath(outer, t.border);  // shows as the outline and the dividers between segments
    // The cells are plain rectangles, and without the clip they would cover the rounded corners.
    // Radius 9 is the outer 10 less the 1 px outline.
    p.setClipPath(rounded(QRectF(rect()).adjusted(1, 1, -1, -1), 9));
    for (int i = 0; i < m_buttons.size(); ++i)
        p.fillRect(m_buttons[i]->geometry(), m_segments[i].value == m_selected ? t.card : t.panel);
}

// --- Chip --------------------------------------------------------------------------------------

KitChip::KitChip(const QString& label, bool selected, std::optional<IconGlyph> icon, QWidget* parent)
    : QAbstractButton(parent), m_icon(icon) {
    setText(label);
    setAccessibleName(label);
    // The chip holds its own selection, unlike a segment: a checkable button toggles itself on a
    // click before it emits clicked.
    setCheckable(true);
    setChecked(selected);
    setFocusPolicy(Qt::StrongFocus);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

QSize KitChip::sizeHint() const {
    const QSizeF s = measureText(text(), activeTheme().text.labelMedium, -1, {Qt::AlignLeft, 1, false});
    // Matches paintEvent, with 12 px at each end and 22 px for the icon and its gap: a 40 px label
    // with an icon gives 86 px.
    double w = s.width() + 24;
    if (m_icon) w += 16 + 6;
    return QSize(int(std::ceil(w)), 28);
}

void KitChip::paintEvent(QPaintEvent*) {
    QPainter p(this);
    const TolvaTokens t = TolvaTokens::of(this);
    const QRectF r(rect());
    fillRounded(p, r, 6, isChecked() ? t.accentSoft : t.panel);
    if (m_hovered || isDown()) fillRounded(p, r, 6, [&] {
            QColor c = t.ink;
            // Pressed takes precedence over hovered, with twice the tint.
            c.setAlphaF(isDown() ? 0.10 : 0.05);
            return c;
        }());
    strokeInside(p, r, 6, 1, t.border);
    // Drawn after the border, so the 2 px focus outline covers the 1 px one along the same edge.
    if (KeyboardFocus::shows(this)) strokeInside(p, r, 6, 2, t.focus);
    double x = 12;
    if (m_icon) {
        TolvaIcons::paint(p, QRectF(x, (height() - 16) / 2.0, 16, 16), *m_icon, 16, t.ink);
        x += 22;
    }
    drawLine(p, QRectF(x, 0, width() - x - 12, height()), text(), activeTheme().text.labelMedium.withColor(t.ink),
             Qt::AlignLeft | Qt::AlignVCenter);
}

void KitChip::enterEvent(QEnterEvent* e) {
    m_hovered = true;
    update();
    QAbstractButton::enterEvent(e);
}

void KitChip::leaveEvent(QEvent* e) {
    m_hovered = false;
    update();
    QAbstractButton::leaveEvent(e);
}

// --- Linear progress ---------------------------------------------------------------------------

KitLinearProgress::KitLinearProgress(std::optional<double> value, QWidget* parent) : QWidget(parent) {
    setFixedHeight(4);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    m_timer = new QTimer(this);
    m_timer->setInterval(16);
    connect(m_timer, &QTimer::timeout, this, [this] {
        // The step is fixed per tick and not taken from elapsed time, so late ticks slow the sweep
        // instead of making it jump. fmod keeps the phase below 1.
        m_phase = std::fmod(m_phase + 16.0 / 1400.0, 1.0);  // one sweep in 1.4 s
        update();
    });
    // Has to follow the creation of the timer, because setValue ends up in syncTimer, which uses
    // m_timer.
    setValue(value);
}

void KitLinearProgress::setValue(std::optional<double> value) {
    // std::clamp would let a NaN through and give the bar a NaN width, so it becomes 0 first. A
    // value of 1.4 becomes 1, and an empty one stays empty, which selects the moving segment.
    if (value) value = std::clamp(std::isnan(*value) ? 0.0 : *value, 0.0, 1.0);
    m_value = value;
    syncTimer();
    update();
}

bool KitLinearProgress::isAnimating() const { return m_timer->isActive(); }

// Runs the timer only while the bar has no value, is visible and motion is not reduced. Each
// change of value and each show or hide event comes through here, so a hidden bar does not keep
// ticking. An active timer is left alone because start() would begin its interval again.
void KitLinearProgress::syncTimer() {
    const bool run = !m_value && isVisible() && !TolvaMotion::reduced();
    if (run && !m_timer->isActive()) m_timer->start();
    if (!run) m_timer->stop();
}

void KitLinearProgress::showEvent(QShowEvent*) { syncTimer(); }

void KitLinearProgress::hideEvent(QHideEvent*) { syncTimer(); }

QRectF KitLinearProgress::barRect() const {
    const double w = width();
    if (m_value) return QRectF(0, 0, w * *m_value, height());
    // A segment of 40 % of the width entering on the left and leaving on the right.
    const double seg = 0.4 * w;
    // At a width of 100 the segment is 40 wide and x goes from -40 to 100. At phase 0.5 the bar
    // covers 30 to 70; at 0.1 x is -26, and the cut at the left edge leaves 0 to 14.
    const double x = -seg + m_phase * (w + seg);
    return QRectF(std::max(0.0, x), 0, std::min(w, x + seg) - std::max(0.0, x), height());
}

void KitLinearProgress::paintEvent(QPaintEvent*) {
    QPainter p(this);
    const TolvaTokens t = TolvaTokens::of(this);
    p.fillRect(rect(), t.border);
    const QRectF bar = barRect();
    if (bar.width() > 0) p.fillRect(bar, t.accent);
}

// --- App bar -----------------------------------------------------------------------------------

KitAppBar::KitAppBar(const QString& title, QWidget* leading, QWidget* parent) : QWidget(parent), m_title(title) {
    setAttribute(Qt::WA_TranslucentBackground);
    setFixedHeight(56);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    m_row = new QHBoxLayout(this);
    m_row->setContentsMargins(leading ? 4 : 16, 0, 4, 0);
    m_row->setSpacing(4);
    if (leading) m_row->addWidget(leading, 0, Qt::AlignVCenter);
    QLabel* label = plainLabel(title, activeTheme().text.titleLarge);
    label->setWordWrap(false);
    // The title is the only item with stretch, so it takes the spare width and pushes the actions
    // added later to the right edge.
    m_row->addWidget(label, 1, Qt::AlignVCenter);
}

QAbstractButton* KitAppBar::addAction(const IconGlyph& icon, const QString& tooltip, std::function<void()> onTap,
                                      const QString& key) {
    auto* b = new KitButton(ButtonVariant::icon);
    b->setGlyph(icon);
    b->setToolTip(tooltip.toHtmlEscaped());
    b->setAccessibleName(tooltip);
    if (!key.isEmpty()) b->setObjectName(key);
    if (onTap) connect(b, &QAbstractButton::clicked, b, [onTap] { onTap(); });
    // The button was created without a parent; adding it to the row makes the bar its parent and
    // owner. The returned pointer is for further set-up, not for deletion.
    m_row->addWidget(b, 0, Qt::AlignVCenter);
    return b;
}

// Appends after whatever the row already holds, so the order of calls is the order from left to
// right. The bar becomes the widget's parent.
void KitAppBar::addWidget(QWidget* widget) { m_row->addWidget(widget, 0, Qt::AlignVCenter); }

// --- Navigation bar ----------------------------------------------------------------------------

namespace {

// One entry of the navigation bar, known to its owner by its index. It reads the selection from
// the owner on each paint, as the segments do.
class DestinationButton : public QAbstractButton {
public:
    DestinationButton(const KitDestination& d, int index, KitNavigationBar* owner)
        : QAbstractButton(owner), m_d(d), m_index(index), m_owner(owner) {
        if (!d.key.isEmpty()) setObjectName(d.key);
        setText(d.label);
        setAccessibleName(d.label);
        setFocusPolicy(Qt::StrongFocus);
        // Ignoring the hinted width, together with the equal stretch given by the bar, keeps the
        // entries equally wide however long their labels are.
        setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
        setFixedHeight(64);
    }
    QSize sizeHint() const override { return {80, 64}; }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        const TolvaTokens t = TolvaTokens::of(this);
        const bool selected = m_owner->selected() == m_index;
        // A 64 by 32 pill centred across the button: at a width of 100 it spans 18 to 82.
        const QRectF indicator(width() / 2.0 - 32, 8, 64, 32);
        if (selected) fillRounded(p, indicator, 16, t.accentSoft);
        // The rectangle grows by 2 px on each side and the radius from 16 to 18, so the 2 px
        // outline forms a ring just outside the pill.
        if (KeyboardFocus::shows(this)) strokeInside(p, indicator.adjusted(-2, -2, 2, 2), 18, 2, t.focus);
        const QColor fg = selected ? t.accent : t.inkMuted;
        TolvaIcons::paint(p, indicator, m_d.icon, m_d.iconSize, fg);
        TextStyle label = TolvaType::label(fg, selected);
        label.font.setLetterSpacing(QFont::AbsoluteSpacing, 0);
        drawLine(p, QRectF(2, 42, width() - 4, 18), text(), label, Qt::AlignHCenter | Qt::AlignTop);
    }

private:
    KitDestination m_d;
    int m_index;
    KitNavigationBar* m_owner;
};

}  // namespace

KitNavigationBar::KitNavigationBar(QList<KitDestination> destinations, int selected,
                                   std::function<void(int)> onSelected, QWidget* parent)
    : QWidget(parent), m_destinations(std::move(destinations)), m_selected(selected),
      m_onSelected(std::move(onSelected)) {
    setFixedHeight(64);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    auto* h = new QHBoxLayout(this);
    h->setContentsMargins(8, 0, 8, 0);
    h->setSpacing(8);
    for (int i = 0; i < m_destinations.size(); ++i) {
        auto* b = new DestinationButton(m_destinations[i], i, this);
        connect(b, &QAbstractButton::clicked, this, [this, i] {
            // A click on the current destination is reported as well, so the callback must expect
            // an unchanged index. The highlight waits for setSelected.
            if (m_onSelected) m_onSelected(i);
        });
        m_buttons << b;
        h->addWidget(b, 1);
    }
}

void KitNavigationBar::setSelected(int index) {
    if (index == m_selected) return;
    m_selected = index;
    // The bar's own background does not depend on the selection, so only the buttons repaint. An
    // index outside the list highlights none of them.
    for (QAbstractButton* b : m_buttons) b->update();
}

void KitNavigationBar::paintEvent(QPaintEvent*) { QPainter(this).fillRect(rect(), TolvaTokens::of(this).card); }

// --- Floating action button --------------------------------------------------------------------

KitFab::KitFab(const IconGlyph& icon, const QString& label, QWidget* parent) : QAbstractButton(parent), m_icon(icon) {
    setText(label);
    setFocusPolicy(Qt::StrongFocus);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

QSize KitFab::sizeHint() const {
    int w = 56;
    if (!text().isEmpty())
        w = 16 + 24 + 8 + int(std::ceil(measureText(text(), activeTheme().text.labelLarge, -1, {Qt::AlignLeft, 1, false}).width())) + 20;
    return {w, 56 + 3};  // the band lies under the face
}

void KitFab::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const TolvaTokens t = TolvaTokens::of(this);
    // Leaves out the bottom 3 px that sizeHint adds for the band, so the icon and label are
    // centred on the face and not on the whole widget.
    const QRectF face(0, 0, width(), height() - 3);
    const CantoBorder canto{16, {}, t.accentEdge, 3};
    canto.paint(p, face);
    fillRounded(p, face, 16, t.accent);
    // A press darkens the face with black at 24 of 255, about 9 %; the face and its band stay
    // where they are.
    if (isDown()) fillRounded(p, face, 16, QColor(0, 0, 0, 24));
    if (KeyboardFocus::shows(this)) strokeInside(p, face, 16, 2, t.focus);
    if (text().isEmpty()) {
        TolvaIcons::paint(p, face, m_icon, 24, t.onAccent);
        return;
    }
    TolvaIcons::paint(p, QRectF(16, 0, 24, face.height()), m_icon, 24, t.onAccent);
    drawLine(p, face.adjusted(48, 0, -20, 0), text(),
             activeTheme().text.labelLarge.withColor(t.onAccent).withWeight(700), Qt::AlignLeft | Qt::AlignVCenter);
}

// --- Page transitions --------------------------------------------------------------------------

namespace {

// A temporary overlay that covers the host, cross-fades and slides two snapshots, then removes
// itself. It lets mouse events through and takes no focus, so the widgets below stay usable while
// it runs.
class TransitionLayer : public QWidget {
public:
    TransitionLayer(QWidget* host, QPixmap from, QPixmap to, bool back, int ms)
        : QWidget(host), m_from(std::move(from)), m_to(std::move(to)), m_back(back) {
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setFocusPolicy(Qt::NoFocus);
        setGeometry(host->rect());
        show();
        raise();
        // Started last, once the layer has its geometry and lies on top of the host's other
        // children.
        m_t.animateTo(1.0, ms);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        // Covers the host's live content, which would otherwise show through the two partly
        // transparent snapshots.
        p.fillRect(rect(), palette().color(QPalette::Window));
        const double shift = width() * 0.25;
        const double dir = m_back ? -1 : 1;
        const double t = m_t.value();
        p.setOpacity(1 - t);
        // At a width of 400 the shift is 100. Going forward at t = 0.25, the old page is at -25
        // with opacity 0.75 and the new one at 75 with opacity 0.25; going back mirrors the
        // offsets.
        p.drawPixmap(QPointF(-dir * shift * t, 0), m_from);
        p.setOpacity(t);
        p.drawPixmap(QPointF(dir * shift * (1 - t), 0), m_to);
    }

private:
    QPixmap m_from, m_to;
    bool m_back;
    // Repaints while the transition runs and removes the layer once it has stopped. Deletion is
    // left to the event loop because this callback belongs to m_t, a member of the object being
    // deleted.
    Transition<double> m_t{0.0, [this] {
        if (m_t.running()) return update();
        hide();
        deleteLater();
    }};
};

}  // namespace

// Returns null when there is nothing to play: no host, a hidden or empty one, or a duration of
// zero. Otherwise the host owns the layer, which deletes itself at the end, so a caller must not
// keep the plain pointer beyond that.
QWidget* playPageTransition(QWidget* host, const QPixmap& from, const QPixmap& to, bool back) {
    const int ms = TolvaMotion::ofMs(300);
    if (!host || ms <= 0 || !host->isVisible() || host->width() <= 0 || host->height() <= 0) return nullptr;
    return new TransitionLayer(host, from, to, back, ms);
}

}  // namespace verdanel
