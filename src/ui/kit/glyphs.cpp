/*
 * Paints small pieces of the interface: list and filter glyphs, icon tiles, headers, badges,
 * counts, a segmented switch and a chip. A list or filter is first turned into a GlyphChoice, and
 * paintGlyph alone decides how each kind is drawn, so the glyph widgets differ mainly in the
 * choice they hand to GlyphBox. Theme colours are looked up during painting rather than stored.
 * The switch paints the track and the sliding segment itself, while its child buttons draw the
 * labels over them and report clicks through activate().
 */
#include "ui/kit/glyphs.h"
#include "ui/kit/keyboard_focus.h"

#include <QEnterEvent>
#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPainter>
#include <QPainterPath>
#include <algorithm>
#include <cmath>

#include "ui/kit/marks.h"
#include "ui/kit/theme.h"
#include "ui/kit/tolva_type.h"

namespace verdanel {

namespace {

// Without a theme manager the window colour decides: a lightness below one half counts as dark.
Brightness brightnessOf(const QWidget* w) {
    if (ThemeManager* tm = ThemeManager::instance()) return tm->brightness();
    const QColor bg = (w ? w->palette() : QPalette()).color(QPalette::Window);
    return bg.lightnessF() < 0.5 ? Brightness::dark : Brightness::light;
}

// An invalid colour skips its part, so the same helper draws a fill, an outline or both. The
// outline's path is pulled in by half its width because a pen is centred on its path: an outline
// of 2 on a radius of 6 runs 1 further in with a radius of 5 and stays inside the rectangle.
void roundedFill(QPainter& p, const QRectF& r, double radius, const QColor& fill, double outline = 0,
                 const QColor& outlineColor = {}) {
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    path.addRoundedRect(r, radius, radius);
    if (fill.isValid()) p.fillPath(path, fill);
    if (outline > 0 && outlineColor.isValid()) {
        QPainterPath inner;
        const double h = outline / 2;
        inner.addRoundedRect(r.adjusted(h, h, -h, -h), std::max(0.0, radius - h), std::max(0.0, radius - h));
        p.setPen(QPen(outlineColor, outline));
        p.setBrush(Qt::NoBrush);
        p.drawPath(inner);
    }
    p.restore();
}

// The emoji centred in `rect` by its ink line (ascent plus descent), without extra leading.
// Colour emoji ignore the pen; it only shows where a monochrome fallback font draws them.
void paintEmoji(QPainter& p, const QRectF& rect, const QString& emoji, double size, const QColor& ink) {
    const TextStyle style = TolvaType::emoji(0.68 * size);
    const QFontMetricsF fm(style.font);
    const double w = fm.horizontalAdvance(emoji);
    // An ascent of 15 and a descent of 5 put the baseline 5 below the centre, so the text reaches
    // 10 above and 10 below it.
    const double baseline = rect.center().y() + (fm.ascent() - fm.descent()) / 2;
    p.save();
    p.setFont(style.font);
    p.setPen(ink);
    p.drawText(QPointF(rect.center().x() - w / 2, baseline), emoji);
    p.restore();
}

// The emoji is drawn into an image first, since a colour font's own colours can only be greyed as
// pixels. The grey image is then laid down with the given opacity multiplied into the painter's
// current one.
void paintMutedEmoji(QPainter& p, const QRectF& rect, const QString& emoji, double size, const QColor& ink,
                     double opacity) {
    const qreal dpr = p.device() ? p.device()->devicePixelRatioF() : 1.0;
    // Sized in device pixels to stay sharp on scaled screens, and at least 1 by 1 because a null
    // image cannot be painted on.
    QImage img((rect.size() * dpr).toSize().expandedTo(QSize(1, 1)), QImage::Format_ARGB32_Premultiplied);
    img.setDevicePixelRatio(dpr);
    img.fill(Qt::transparent);
    {
        // Kept in its own scope so that painting on the image has ended before its pixels are
        // read.
        QPainter ip(&img);
        paintEmoji(ip, QRectF(QPointF(0, 0), rect.size()), emoji, size, ink);
    }
    p.save();
    p.setOpacity(p.opacity() * opacity);
    p.drawImage(rect.topLeft(), luminanceGrey(img));
    p.restore();
}

QFont labelFont(bool selected) {
    return makeFont({kFigtreeFamily}, 14, selected ? 700 : 600);
}

}  // namespace

// --- Choices -----------------------------------------------------------------------------------

GlyphChoice listGlyphChoice(const TaskList& list, bool active) {
    // The tests stand in order of precedence: a project wins over the inbox, the inbox over the
    // list's own emoji, and an icon is what remains. An emoji that is set but empty counts as
    // none.
    GlyphChoice c;
    c.active = active;
    if (list.isProject()) {
        c.kind = GlyphKind::project;
        c.stage = list.stage();
        c.progress = list.progress();
        return c;
    }
    if (list.isInbox) {
        c.kind = GlyphKind::inbox;
        c.icon = glyph::kInbox;
        return c;
    }
    if (list.emoji && !list.emoji->isEmpty()) {
        c.kind = GlyphKind::emoji;
        c.emoji = *list.emoji;
        // paintGlyph uses no accent for an emoji, so the flag is dropped whatever the caller
        // passed.
        c.active = false;
        return c;
    }
    c.kind = GlyphKind::icon;
    c.icon = list.isArea() ? glyph::kArea : glyph::kList;
    return c;
}

// Muting takes two forms: an emoji is greyed through the muted flag, while an icon merely loses
// its accent by being inactive.
GlyphChoice filterGlyphChoice(const SavedFilter& filter, bool muted) {
    GlyphChoice c;
    if (filter.hasEmoji()) {
        c.kind = GlyphKind::emoji;
        c.emoji = *filter.emoji;
        c.muted = muted;
        return c;
    }
    c.kind = GlyphKind::icon;
    c.icon = glyph::kFilter;
    c.active = !muted;
    return c;
}

double mutedEmojiOpacity(Brightness brightness) { return brightness == Brightness::dark ? 0.72 : 0.68; }

// The weights add up to 1, so white stays white and black stays black, while pure red becomes a
// grey of 0.2126. Alpha is carried over unchanged.
QColor luminanceGrey(const QColor& color) {
    const QColor c = color.toRgb();
    const double y = 0.2126 * c.redF() + 0.7152 * c.greenF() + 0.0722 * c.blueF();
    QColor out = QColor::fromRgbF(float(y), float(y), float(y), c.alphaF());
    return out;
}

QImage luminanceGrey(const QImage& image) {
    // Premultiplied channels stay premultiplied: the weighted sum of premultiplied values is
    // the premultiplied grey.
    QImage out = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < out.height(); ++y) {
        // scanLine detaches the copy, so the caller's image keeps its pixels even when no format
        // conversion was needed.
        auto* line = reinterpret_cast<QRgb*>(out.scanLine(y));
        for (int x = 0; x < out.width(); ++x) {
            const QRgb px = line[x];
            // Clamped to alpha because a premultiplied channel must not exceed it, and rounding
            // could otherwise step over. Half-transparent red, stored as 128 with alpha 128, gives
            // 0.2126 * 128 = 27.2 and so a grey of 27.
            const int g = std::clamp(
                int(std::lround(0.2126 * qRed(px) + 0.7152 * qGreen(px) + 0.0722 * qBlue(px))), 0, qAlpha(px));
            line[x] = qRgba(g, g, g, qAlpha(px));
        }
    }
    return out;
}

void paintGlyph(QPainter& p, const QRectF& rect, const GlyphChoice& c, double size, const TolvaTokens& t,
                Brightness brightness) {
    const QColor iconColor = c.active ? t.accent : t.inkMuted;
    switch (c.kind) {
    case GlyphKind::project: {
        // Rounded to a whole side length: a size of 20 gives 15.6 and so a square of 16, centred
        // in the rectangle.
        const double s = std::round(0.78 * size);
        const QRectF box(rect.center().x() - s / 2, rect.center().y() - s / 2, s, s);
        // A project's colour comes from its stage alone; the active flag plays no part in this
        // branch.
        const QColor color = c.stage == ProjectStatus::dormant ? t.warn
                             : c.stage == ProjectStatus::seed  ? t.inkFaint
                                                               : t.accent;
        paintProjectGlyph(p, box, c.stage, c.progress, color, t.onAccent);
        return;
    }
    case GlyphKind::inbox: TolvaIcons::paint(p, rect, c.icon, std::round(0.82 * size), iconColor); return;
    case GlyphKind::icon: TolvaIcons::paint(p, rect, c.icon, 0.8 * size, iconColor); return;
    case GlyphKind::emoji:
        if (c.muted) paintMutedEmoji(p, rect, c.emoji, size, t.ink, mutedEmojiOpacity(brightness));
        else paintEmoji(p, rect, c.emoji, size, t.ink);
        return;
    }
}

// --- Glyph widgets -----------------------------------------------------------------------------

GlyphBox::GlyphBox(GlyphChoice choice, int size, QWidget* parent)
    : QWidget(parent), m_choice(std::move(choice)), m_size(size) {
    setAttribute(Qt::WA_TranslucentBackground);
    // Two more than the glyph each way, which leaves a margin of 1 around it: a size of 20 makes a
    // box of 22.
    setFixedSize(size + 2, size + 2);
}

void GlyphBox::setChoice(const GlyphChoice& choice) {
    // An equal choice costs no repaint, so callers can pass the current state again without
    // checking first.
    if (choice == m_choice) return;
    m_choice = choice;
    update();
}

void GlyphBox::paintEvent(QPaintEvent*) {
    QPainter p(this);
    // The brightness matters only for a muted emoji, whose opacity depends on it.
    paintGlyph(p, rect(), m_choice, m_size, TolvaTokens::of(this), brightnessOf(this));
}

ListGlyph::ListGlyph(const TaskList& list, int size, bool active, QWidget* parent)
    : GlyphBox(listGlyphChoice(list, active), size, parent) {}

FilterGlyph::FilterGlyph(const SavedFilter& filter, int size, bool muted, QWidget* parent)
    : GlyphBox(filterGlyphChoice(filter, muted), size, parent) {}

SpaceIconBox::SpaceIconBox(IconGlyph icon, int size, bool active, QWidget* parent)
    : GlyphBox(GlyphChoice{.kind = GlyphKind::icon, .icon = icon, .active = active}, size, parent) {}

// Changes one flag on a copy and goes back through setChoice, which does the comparing and
// repainting.
void SpaceIconBox::setActive(bool active) {
    GlyphChoice c = choice();
    c.active = active;
    setChoice(c);
}

EmojiTile::EmojiTile(const QString& emoji, int size, QWidget* parent)
    : GlyphBox(GlyphChoice{.kind = GlyphKind::emoji, .emoji = emoji}, size, parent) {}

NavIconTile::NavIconTile(IconGlyph icon, bool selected, QWidget* parent)
    : QWidget(parent), m_icon(icon), m_selected(selected) {
    setAttribute(Qt::WA_TranslucentBackground);
    setFixedSize(24, 24);
}

void NavIconTile::setSelected(bool selected) {
    if (selected == m_selected) return;
    m_selected = selected;
    update();
}

void NavIconTile::paintEvent(QPaintEvent*) {
    QPainter p(this);
    const TolvaTokens t = TolvaTokens::of(this);
    TolvaIcons::paint(p, rect(), m_icon, 17, m_selected ? t.accent : t.inkMuted);
}

PropertyIcon::PropertyIcon(IconGlyph icon, std::optional<QColor> color, QWidget* parent)
    : QWidget(parent), m_icon(icon), m_color(color) {
    setAttribute(Qt::WA_TranslucentBackground);
    setFixedSize(28, 28);
}

void PropertyIcon::paintEvent(QPaintEvent*) {
    QPainter p(this);
    // Without a colour of its own the icon takes the theme's muted ink, looked up at each paint.
    TolvaIcons::paint(p, rect(), m_icon, 20, m_color.value_or(TolvaTokens::of(this).inkMuted));
}

// --- Labels and counts -------------------------------------------------------------------------

SectionHeader::SectionHeader(const QString& title, QMargins padding, QWidget* parent)
    : QWidget(parent), m_text(title.toUpper()), m_padding(padding) {
    setAttribute(Qt::WA_TranslucentBackground);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setAccessibleName(m_text);
}

// Measured with an invalid colour, as the colour has no bearing on the size. Fractions are rounded
// up, so a text 40.2 wide asks for 41 before the padding.
QSize SectionHeader::sizeHint() const {
    const QSizeF s = measureText(m_text, TolvaType::label(QColor()), -1, {Qt::AlignLeft, 1, false});
    return QSize(int(std::ceil(s.width())) + m_padding.left() + m_padding.right(),
                 int(std::ceil(s.height())) + m_padding.top() + m_padding.bottom());
}

// The width may shrink to the padding alone, so a long title does not force its column wider; the
// height is not given up.
QSize SectionHeader::minimumSizeHint() const {
    return QSize(m_padding.left() + m_padding.right(), sizeHint().height());
}

void SectionHeader::paintEvent(QPaintEvent*) {
    QPainter p(this);
    drawText(p, QRectF(rect()).marginsRemoved(QMarginsF(m_padding)), m_text,
             TolvaType::label(TolvaTokens::of(this).inkFaint), {Qt::AlignLeft | Qt::AlignVCenter, 1, false});
}

namespace {

// Shared by measuring and painting, so that the text is drawn with the font and line height the
// badge was sized for.
TextStyle kbdStyle(const QColor& color) {
    TextStyle s = TolvaType::pixel(color, 11);
    s.lineHeight = 1.2;
    return s;
}

}  // namespace

KbdBadge::KbdBadge(const QString& label, QWidget* parent) : QWidget(parent), m_label(label) {
    setAttribute(Qt::WA_TranslucentBackground);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

QSize KbdBadge::sizeHint() const {
    const QSizeF s = measureText(m_label, kbdStyle(QColor()), -1, {Qt::AlignLeft, 1, false});
    // The 8 and 4 are the insets of 4 at each side and 2 above and below that paintEvent takes off
    // again.
    return QSize(int(std::ceil(s.width())) + 8, int(std::ceil(s.height())) + 4);
}

void KbdBadge::paintEvent(QPaintEvent*) {
    QPainter p(this);
    const TolvaTokens t = TolvaTokens::of(this);
    roundedFill(p, QRectF(rect()), 6, t.card, 0.8, t.borderStrong);
    drawText(p, QRectF(rect()).adjusted(4, 2, -4, -2), m_label, kbdStyle(t.inkMuted), {Qt::AlignCenter, 1, false});
}

TabularCount::TabularCount(int count, std::optional<QColor> color, QWidget* parent)
    : QWidget(parent), m_count(count), m_color(color) {
    setAttribute(Qt::WA_TranslucentBackground);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void TabularCount::setCount(int count) {
    if (count == m_count) return;
    m_count = count;
    // Another count may need another width, so the layout has to ask for the size again before the
    // repaint is enough.
    updateGeometry();
    update();
}

QSize TabularCount::sizeHint() const {
    const QSizeF s = measureText(text(), TolvaType::figure(QColor(), 12), -1, {Qt::AlignLeft, 1, false});
    return QSize(int(std::ceil(s.width())), int(std::ceil(s.height())));
}

void TabularCount::paintEvent(QPaintEvent*) {
    QPainter p(this);
    drawText(p, rect(), text(), TolvaType::figure(m_color.value_or(TolvaTokens::of(this).inkFaint), 12),
             {Qt::AlignRight | Qt::AlignVCenter, 1, false});
}

// --- Diorama switch ----------------------------------------------------------------------------

DioramaSwitch::DioramaSwitch(QList<DioramaItem> items, QVariant value, std::function<void(const QVariant&)> onChanged,
                             bool expand, QWidget* parent)
    : QWidget(parent), m_items(std::move(items)), m_value(std::move(value)), m_onChanged(std::move(onChanged)),
      m_expand(expand) {
    setAttribute(Qt::WA_TranslucentBackground);
    auto* h = new QHBoxLayout(this);
    h->setContentsMargins(2, 2, 2, 2);
    h->setSpacing(0);
    for (const DioramaItem& item : m_items) {
        auto* b = new DioramaSwitchItem(item, this);
        // Buttons are kept in item order, so an index into m_items is also the index of its
        // button; segmentRect relies on this.
        m_buttons << b;
        if (m_expand) {
            // Equal shares whatever the labels need.
            b->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
            h->addWidget(b, 1);
        } else {
            h->addWidget(b);
        }
    }
    setSizePolicy(m_expand ? QSizePolicy::Expanding : QSizePolicy::Fixed, QSizePolicy::Fixed);
}

// The first match wins when two items share a value. With -1 the value belongs to no item, and the
// switch then shows no segment.
int DioramaSwitch::selectedIndex() const {
    for (int i = 0; i < m_items.size(); ++i)
        if (m_items[i].value == m_value) return i;
    return -1;
}

void DioramaSwitch::setValue(const QVariant& value) {
    if (value == m_value) return;
    // Has to be read before m_value changes, because segmentRect works from the selected item.
    // During a slide it returns the position reached so far.
    m_from = segmentRect();
    m_value = value;
    // From where the segment stands now: a change mid-way turns from there.
    m_slide.jumpTo(0.0);
    // Without a previous segment, or without an item for the new value, there is nothing to slide
    // between, so the slide goes straight to its end.
    if (!m_from.isEmpty() && selectedIndex() >= 0) m_slide.animateTo(1.0, 120);
    else m_slide.jumpTo(1.0);
    // The buttons take their colour and font weight from the switch's value, so they need
    // repainting along with the track.
    for (DioramaSwitchItem* b : m_buttons) b->update();
    update();
}

// Only the left edge and the width are interpolated: halfway from a left edge of 2 to one of 82
// the segment stands at 42. Outside a slide it is simply the selected button's geometry, so it
// follows a new layout by itself.
QRectF DioramaSwitch::segmentRect() const {
    const int i = selectedIndex();
    if (i < 0) return {};
    const QRectF to = m_buttons[i]->geometry();
    if (!m_slide.running() || m_from.isEmpty()) return to;
    const double t = m_slide.value();
    return QRectF(m_from.left() + (to.left() - m_from.left()) * t, to.top(),
                  m_from.width() + (to.width() - m_from.width()) * t, to.height());
}

// Only reports the wish to change; m_value stays as it is here. The segment moves when setValue is
// called with the new value, so a callback that ignores the click leaves the switch unchanged.
void DioramaSwitch::activate(DioramaSwitchItem* item) {
    if (!item || item->isSelected()) return;  // the selected item does not react
    if (m_onChanged) m_onChanged(item->item().value);
}

QSize DioramaSwitch::sizeHint() const {
    // The width starts at 4 for the layout margins of 2 on both sides; the height gets its own 4
    // at the end.
    int w = 4, h = 0;
    for (DioramaSwitchItem* b : m_buttons) {
        w += b->naturalWidth();
        h = std::max(h, b->sizeHint().height());
    }
    return {w, h + 4};
}

QSize DioramaSwitch::minimumSizeHint() const {
    // An expanding switch may go down to 24 for each button, since the buttons scale their content
    // to fit: three of them need 4 + 72 = 76.
    if (!m_expand) return sizeHint();
    return {4 + 24 * int(m_buttons.size()), sizeHint().height()};
}

void DioramaSwitch::paintEvent(QPaintEvent*) {
    QPainter p(this);
    const TolvaTokens t = TolvaTokens::of(this);
    roundedFill(p, QRectF(rect()), 6, t.panel, 1, t.border);
    const QRectF seg = segmentRect();
    if (seg.isEmpty()) return;
    // The raised segment: its hard `small` shadow, then the card with a strong outline. The
    // shadow is clipped to the track so the last row of pixels stays the track's outline.
    p.save();
    p.setClipRect(QRectF(rect()).adjusted(1, 1, -1, -1));
    for (const TolvaShadow& s : t.small) roundedFill(p, seg.translated(s.offset), 6, s.color);
    p.restore();
    roundedFill(p, seg, 6, t.card, 1, t.borderStrong);
}

DioramaSwitchItem::DioramaSwitchItem(const DioramaItem& item, DioramaSwitch* owner)
    : QAbstractButton(owner), m_item(item), m_owner(owner) {
    if (!item.key.isEmpty()) setObjectName(item.key);
    setText(item.label);
    setAccessibleName(item.label);
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::PointingHandCursor);
    connect(this, &QAbstractButton::clicked, this, [this] { m_owner->activate(this); });
}

// Asked of the owner each time instead of being stored, so an item cannot disagree with the
// switch's value.
bool DioramaSwitchItem::isSelected() const { return m_owner->value() == m_item.value; }

// Measured in the bold font even when unselected, so the width stays put as the selection moves. A
// label 50 wide with an icon needs 50 + 20 + 24 = 94, the 24 being the side insets of 12.
int DioramaSwitchItem::naturalWidth() const {
    const QFontMetricsF fm(labelFont(true));
    double w = fm.horizontalAdvance(m_item.label);
    if (m_item.icon) w += 16 + 4;
    return int(std::ceil(w)) + 24;
}

QSize DioramaSwitchItem::sizeHint() const {
    const QFontMetricsF fm(labelFont(true));
    // The row is at least 16 high, enough for the icon when the font is lower, plus 4 above and
    // below.
    return {naturalWidth(), int(std::ceil(std::max(16.0, fm.height()))) + 8};
}

QSize DioramaSwitchItem::minimumSizeHint() const { return {24, sizeHint().height()}; }

void DioramaSwitchItem::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const TolvaTokens t = TolvaTokens::of(this);
    const bool selected = isSelected();
    const QColor color = selected ? t.accent : t.inkMuted;
    const QFont font = labelFont(selected);
    const QFontMetricsF fm(font);
    const double labelW = fm.horizontalAdvance(m_item.label);
    const double contentW = labelW + (m_item.icon ? 20 : 0);
    const QRectF area = QRectF(rect()).adjusted(12, 4, -12, -4);
    // Scaled down to fit, centred.
    const double scale = contentW > area.width() && contentW > 0 ? area.width() / contentW : 1.0;
    // The origin moves to the centre before scaling, so the content shrinks around its middle and
    // x can start at minus half its width. Content of 80 in an area of 60 is scaled by 0.75.
    p.translate(area.center());
    p.scale(scale, scale);
    double x = -contentW / 2;
    if (m_item.icon) {
        TolvaIcons::paint(p, QRectF(x, -8, 16, 16), *m_item.icon, 16, color);
        x += 20;
    }
    p.setFont(font);
    p.setPen(color);
    p.drawText(QPointF(x, (fm.ascent() - fm.descent()) / 2), m_item.label);
    if (KeyboardFocus::shows(this)) {
        // The focus ring follows the whole button, so the centring and scaling used for the
        // content are dropped first.
        p.resetTransform();
        roundedFill(p, QRectF(rect()).adjusted(1, 1, -1, -1), 6, QColor(), 2, t.focus);
    }
}

void DioramaSwitchItem::keyPressEvent(QKeyEvent* e) {
    if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) {
        click();  // as a click does
        e->accept();
        return;
    }
    QAbstractButton::keyPressEvent(e);  // Space clicks on release
}

// --- Diorama chip ------------------------------------------------------------------------------

DioramaChip::DioramaChip(const QString& label, bool selected, std::function<void()> onTap,
                         std::optional<IconGlyph> icon, std::optional<QColor> color, QWidget* parent)
    : QAbstractButton(parent), m_selected(selected), m_onTap(std::move(onTap)), m_icon(icon), m_color(color) {
    setText(label);
    setAccessibleName(label);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    // Without a callback the chip is a plain label: it takes no focus, and the mouse events go to
    // what lies beneath it.
    if (m_onTap) {
        setFocusPolicy(Qt::StrongFocus);
        setCursor(Qt::PointingHandCursor);
        connect(this, &QAbstractButton::clicked, this, [this] {
            if (m_onTap) m_onTap();
        });
    } else {
        setFocusPolicy(Qt::NoFocus);
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }
}

void DioramaChip::setSelected(bool selected) {
    if (selected == m_selected) return;
    m_selected = selected;
    updateGeometry();
    update();
}

QSize DioramaChip::sizeHint() const {
    // As in the switch, the bold font sets the width in both states, so selecting a chip does not
    // push its neighbours aside.
    const QFontMetricsF fm(labelFont(true));
    // The 24 covers the inset of 12 at each side, and an icon adds its 14 plus a gap of 4.
    // paintEvent advances by the same amounts, so the two must change together.
    double w = fm.horizontalAdvance(text()) + 24;
    if (m_icon) w += 14 + 4;
    // 2 more at the bottom for the hard shadow.
    return {int(std::ceil(w)), int(std::ceil(std::max(14.0, fm.height()))) + 8 + 2};
}

void DioramaChip::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const TolvaTokens t = TolvaTokens::of(this);
    const QColor a = m_color.value_or(t.accent);
    // The pill leaves the lowest 2 units free for its shadow, which is the same shape moved down
    // by 2.
    const QRectF face = QRectF(rect()).adjusted(0, 0, 0, -2);
    // A selected chip casts a shadow in its own colour at a quarter of full opacity; an unselected
    // one uses the theme's edge colour as it is.
    QColor shadow = m_selected ? a : t.edge;
    if (m_selected) shadow.setAlphaF(0.25);
    roundedFill(p, face.translated(0, 2), 6, shadow);
    roundedFill(p, face, 6, m_selected ? t.selection : t.card);
    if (m_onTap && (m_hovered || isDown())) {
        // The ink response, clipped to the pill.
        QColor ink = t.ink;
        // Pressing wins over hovering and doubles the strength of the ink.
        ink.setAlphaF(isDown() ? 0.10 : 0.05);
        roundedFill(p, face, 6, ink);
    }
    // Drawn after the ink, so hovering and pressing do not tint the outline.
    roundedFill(p, face, 6, QColor(), m_selected ? 1.4 : 1.0, m_selected ? a : t.border);
    if (KeyboardFocus::shows(this)) roundedFill(p, face.adjusted(-1, -1, 1, 1), 7, QColor(), 2, t.focus);

    const QColor fg = m_selected ? a : t.inkMuted;
    const QFont font = labelFont(m_selected);
    const QFontMetricsF fm(font);
    double x = face.left() + 12;
    if (m_icon) {
        TolvaIcons::paint(p, QRectF(x, face.center().y() - 7, 14, 14), *m_icon, 14, fg);
        x += 18;
    }
    p.setFont(font);
    p.setPen(fg);
    p.drawText(QPointF(x, face.center().y() + (fm.ascent() - fm.descent()) / 2), text());
}

// The flag feeds only the ink response in paintEvent, so a hover needs a repaint but no new
// layout.
void DioramaChip::enterEvent(QEnterEvent* e) {
    m_hovered = true;
    update();
    QAbstractButton::enterEvent(e);
}

void DioramaChip::leaveEvent(QEvent* e) {
    m_hovered = false;
    update();
    QAbstractButton::leaveEvent(e);
}

}  // namespace verdanel
