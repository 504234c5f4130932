/*
 * Paints the small controls of the filter editors and keeps their hover, focus and selection
 * looks. The buttons share one cycle: enter and leave events flip m_hovered and ask for a repaint,
 * and paintEvent takes the theme's tokens afresh and draws background, outline and content in that
 * order. ChipRow works differently: its owner hands in the whole row, a tap goes out through a
 * callback, and the checked marks are then put back from the stored data. FitScrollArea passes its
 * content's height on to the layout around it.
 */
#include "ui/tasks/filter_editor_widgets.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <cmath>

#include "ui/kit/dialogs.h"
#include "ui/kit/flow_layout.h"
#include "ui/kit/glyphs.h"
#include "ui/kit/kit_forms.h"
#include "ui/kit/tolva_type.h"

namespace verdanel {

namespace {

void fillRoundedRect(QPainter& p, const QRectF& r, double radius, const QColor& color) {
    QPainterPath path;
    path.addRoundedRect(r, radius, radius);
    p.fillPath(path, color);
}

// The one-pixel pen is centred on its path, so the rectangle is inset by half a pixel: a 28 wide
// box gets its line from 0.5 to 27.5, which covers whole pixels and stays inside the widget's
// clip. The painter's pen and brush are restored for the caller.
void outlineRoundedRect(QPainter& p, const QRectF& r, double radius, const QColor& color) {
    p.save();
    p.setPen(QPen(color, 1));
    p.setBrush(Qt::NoBrush);
    p.drawRoundedRect(r.adjusted(0.5, 0.5, -0.5, -0.5), radius, radius);
    p.restore();
}

QColor withAlpha(QColor c, double a) {
    c.setAlphaF(a);
    return c;
}

TextStyle chipText(const QColor& color) { return activeTheme().text.labelMedium.withColor(color); }

// Rounded up because the size hints cut the sum to an int: a text 41.2 wide counts as 42 and keeps
// its last pixel.
double lineWidth(const QString& text, const TextStyle& style) {
    return std::ceil(measureText(text, style, -1, {Qt::AlignLeft, 1, false}).width());
}

}  // namespace

// --- GlyphTile ---------------------------------------------------------------------------------

GlyphTile::GlyphTile(IconGlyph icon, QWidget* parent) : QWidget(parent), m_icon(icon) {
    setFixedSize(28, 28);
    m_color = TolvaTokens::of(this).accent;
}

void GlyphTile::setColor(const QColor& color) {
    if (color == m_color) return;
    m_color = color;
    update();
}

void GlyphTile::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    fillRoundedRect(p, rect(), 8, withAlpha(m_color, 0.12));
    TolvaIcons::paint(p, rect(), m_icon, 16, m_color);
}

// --- SmallIconButton ---------------------------------------------------------------------------

SmallIconButton::SmallIconButton(IconGlyph icon, const QString& tooltip, QWidget* parent)
    : QAbstractButton(parent), m_icon(icon) {
    setFixedSize(28, 28);
    setToolTip(plainToolTip(tooltip));
    setAccessibleName(tooltip);
    setCursor(Qt::PointingHandCursor);
    // Reached by Tab but not by a click, so pressing the button leaves the keyboard focus where it
    // was.
    setFocusPolicy(Qt::TabFocus);
}

void SmallIconButton::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const TolvaTokens t = TolvaTokens::of(this);
    if (m_hovered || isDown()) fillRoundedRect(p, rect(), 8, t.panelHigh);
    if (hasFocus()) outlineRoundedRect(p, rect(), 8, t.focus);
    TolvaIcons::paint(p, rect(), m_icon, 16, t.inkMuted);
}

void SmallIconButton::enterEvent(QEnterEvent* e) {
    m_hovered = true;
    update();
    QAbstractButton::enterEvent(e);
}

void SmallIconButton::leaveEvent(QEvent* e) {
    m_hovered = false;
    update();
    QAbstractButton::leaveEvent(e);
}

// --- ChipRow -----------------------------------------------------------------------------------

ChipRow::ChipRow(QWidget* parent) : QWidget(parent) { m_flow = new FlowLayout(this, 6, 6); }

// Rebuilds the row only when an id, label or key differs, or the number or order of chips. A
// change of selection alone keeps the existing buttons, and with them the keyboard focus, and goes
// through syncChecked.
void ChipRow::setChips(const QList<Chip>& chips) {
    bool same = chips.size() == m_chips.size();
    for (qsizetype i = 0; same && i < chips.size(); ++i)
        same = chips[i].id == m_chips[i].id && chips[i].label == m_chips[i].label && chips[i].key == m_chips[i].key;
    // Stored even when the row is the same, since the selected flags may differ and syncChecked
    // reads them from here.
    m_chips = chips;
    if (!same) {
        // Old chips go on a later turn: this may run inside one of their click handlers.
        for (QAbstractButton* b : m_buttons) {
            // Taken out of the layout and hidden at once, so the old chips neither hold space nor
            // show beside the new ones until they are deleted.
            m_flow->removeWidget(b);
            b->hide();
            b->deleteLater();
        }
        m_buttons.clear();
        for (const Chip& c : m_chips) {
            auto* chip = new KitChip(c.label, c.selected, std::nullopt, this);
            if (!c.key.isEmpty()) chip->setObjectName(c.key);
            // The handler keeps its own copy of the id, as m_chips may be replaced while the
            // callback runs.
            const QString id = c.id;
            // The callback may destroy this row, so the pointer is tested again before the row is
            // touched after it.
            QPointer<ChipRow> self(this);
            connect(chip, &QAbstractButton::clicked, this, [self, id] {
                if (!self) return;
                if (self->m_onTap) self->m_onTap(id);
                if (self) self->syncChecked();
            });
            m_flow->addWidget(chip);
            m_buttons << chip;
        }
    }
    syncChecked();
}

// Buttons and chips are paired by index, so both lists must be in the same order. After a tap this
// undoes the chip's own toggle unless the owner has set a new selection.
void ChipRow::syncChecked() {
    for (qsizetype i = 0; i < m_buttons.size() && i < m_chips.size(); ++i) m_buttons[i]->setChecked(m_chips[i].selected);
}

// --- FitScrollArea -----------------------------------------------------------------------------

FitScrollArea::FitScrollArea(QWidget* parent) : QScrollArea(parent) {
    setFrameShape(QFrame::NoFrame);
    // The content follows the viewport's width and wraps there; with the horizontal bar off,
    // anything wider could not be reached by a scroll bar.
    setWidgetResizable(true);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    viewport()->setAutoFillBackground(false);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
}

QSize FitScrollArea::sizeHint() const {
    QWidget* w = widget();
    if (!w) return QScrollArea::sizeHint();
    const QSize hint = w->sizeHint();
    // The height is taken at the wider of the content's hint and the present width: with a hint of
    // 300 and a width of 480 it is the height at 480, where wrapped rows need fewer lines.
    return {hint.width(), heightForWidth(std::max(hint.width(), width()))};
}

int FitScrollArea::heightForWidth(int width) const {
    QWidget* w = widget();
    if (!w) return QScrollArea::sizeHint().height();
    // The height for a width never goes below the content's minimum: 60 against a minimum of 72
    // gives 72. Content whose height does not depend on its width uses its plain size hint.
    return w->hasHeightForWidth() ? std::max(w->heightForWidth(width), w->minimumSizeHint().height())
                                  : w->sizeHint().height();
}

// Far below the content's height, so a host short of room can shrink the area and let it scroll.
QSize FitScrollArea::minimumSizeHint() const { return {0, 80}; }

bool FitScrollArea::viewportEvent(QEvent* e) {
    // The content's layout changed: the area's wish for height changes with it.
    if (e->type() == QEvent::LayoutRequest) updateGeometry();
    return QScrollArea::viewportEvent(e);
}

// --- EmojiIconButton ---------------------------------------------------------------------------

EmojiIconButton::EmojiIconButton(QWidget* parent) : QAbstractButton(parent) {
    setFixedSize(44, 44);
    setCursor(Qt::PointingHandCursor);
    auto* centre = new QHBoxLayout(this);
    centre->setContentsMargins(0, 0, 0, 0);
    m_box = new SpaceIconBox(glyph::kFilter, 22, false, this);
    // Clicks on the icon box fall through to the button beneath it.
    m_box->setAttribute(Qt::WA_TransparentForMouseEvents);
    centre->addWidget(m_box, 0, Qt::AlignCenter);
}

void EmojiIconButton::setEmoji(const QString& emoji) {
    m_emoji = emoji;
    // Either the box shows or paintEvent draws the emoji, never both; an empty string brings the
    // box back.
    m_box->setVisible(emoji.isEmpty());
    update();
}

void EmojiIconButton::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const TolvaTokens t = TolvaTokens::of(this);
    fillRoundedRect(p, rect(), 12, m_hovered ? t.panelHigh : t.panel);
    outlineRoundedRect(p, rect(), 12, hasFocus() ? t.focus : t.border);
    if (!m_emoji.isEmpty()) drawText(p, rect(), m_emoji, TolvaType::emoji(24), {Qt::AlignCenter, 1, false});
}

void EmojiIconButton::enterEvent(QEnterEvent* e) {
    m_hovered = true;
    update();
    QAbstractButton::enterEvent(e);
}

void EmojiIconButton::leaveEvent(QEvent* e) {
    m_hovered = false;
    update();
    QAbstractButton::leaveEvent(e);
}

// --- TemplateChip ------------------------------------------------------------------------------

TemplateChip::TemplateChip(const QString& emoji, const QString& name, QWidget* parent)
    : QAbstractButton(parent), m_emoji(emoji) {
    setText(name);
    setAccessibleName(name);
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

QSize TemplateChip::sizeHint() const {
    // Left margin, emoji, gap, text and right margin: a text 40 wide gives 12 + 18 + 6 + 40 + 12 =
    // 88. The colour plays no part in measuring, hence the empty one. paintEvent repeats these
    // numbers, so change both together.
    return {int(12 + 18 + 6 + lineWidth(text(), chipText(QColor())) + 12), 32};
}

void TemplateChip::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const TolvaTokens t = TolvaTokens::of(this);
    const QRectF r(rect());
    fillRoundedRect(p, r, 8, m_hovered || isDown() ? t.panelHigh : t.panel);
    outlineRoundedRect(p, r, 8, hasFocus() ? t.focus : t.border);
    drawText(p, QRectF(12, 0, 18, height()), m_emoji, TolvaType::emoji(15), {Qt::AlignCenter, 1, false});
    // Starts after margin, emoji and gap (36) and leaves the right margin of 12, which makes 48 in
    // all: a chip 88 wide leaves the 40 that were measured.
    drawText(p, QRectF(36, 0, width() - 48, height()), text(), chipText(t.ink),
             {Qt::AlignLeft | Qt::AlignVCenter, 1, false});
}

void TemplateChip::enterEvent(QEnterEvent* e) {
    m_hovered = true;
    update();
    QAbstractButton::enterEvent(e);
}

void TemplateChip::leaveEvent(QEvent* e) {
    m_hovered = false;
    update();
    QAbstractButton::leaveEvent(e);
}

// --- ActiveConditionChip -----------------------------------------------------------------------

ActiveConditionChip::ActiveConditionChip(IconGlyph icon, const QString& text, QWidget* parent)
    : QAbstractButton(parent) {
    setText(text);
    setAccessibleName(text);
    setToolTip(plainToolTip(text));
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    auto* row = new QHBoxLayout(this);
    // One pixel above and below the 28 high remove button gives the 30 of sizeHint, and half of
    // that is the radius 15 of the round ends.
    row->setContentsMargins(10, 1, 2, 1);
    row->setSpacing(6);
    const TolvaTokens t = TolvaTokens::of(this);
    auto* glyph = new TolvaIcon(icon, 16, t.accent, {}, this);
    // Glyph and label let the mouse through so that a click on them counts as a click on the chip.
    // The remove button does not, and keeps its clicks to itself.
    glyph->setAttribute(Qt::WA_TransparentForMouseEvents);
    row->addWidget(glyph);
    QLabel* label = plainLabel(text, chipText(t.ink), this);
    label->setWordWrap(false);
    label->setAttribute(Qt::WA_TransparentForMouseEvents);
    // Caps how wide a long description makes the chip; the tooltip carries the full text.
    label->setMaximumWidth(320);
    row->addWidget(label);
    m_remove = new SmallIconButton(glyph::kClose, QStringLiteral("Quitar"), this);
    row->addWidget(m_remove);
}

QSize ActiveConditionChip::sizeHint() const { return {layout()->sizeHint().width(), 30}; }

void ActiveConditionChip::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const TolvaTokens t = TolvaTokens::of(this);
    const QRectF r(rect());
    fillRoundedRect(p, r, 15, t.accentSoft);
    // A thin veil of the ink colour over the base fill, stronger while pressed than under the
    // pointer. The glyph, label and remove button are child widgets and paint above it.
    if (m_hovered || isDown()) fillRoundedRect(p, r, 15, withAlpha(t.ink, isDown() ? 0.10 : 0.05));
    outlineRoundedRect(p, r, 15, hasFocus() ? t.focus : withAlpha(t.accent, 0.35));
}

void ActiveConditionChip::enterEvent(QEnterEvent* e) {
    m_hovered = true;
    update();
    QAbstractButton::enterEvent(e);
}

void ActiveConditionChip::leaveEvent(QEvent* e) {
    m_hovered = false;
    update();
    QAbstractButton::leaveEvent(e);
}

// --- MutedTextButton ---------------------------------------------------------------------------

MutedTextButton::MutedTextButton(const QString& text, QWidget* parent) : QAbstractButton(parent) {
    setText(text);
    setAccessibleName(text);
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

// The 16 is 8 on each side of the centred text: a text 42 wide gives 58.
QSize MutedTextButton::sizeHint() const { return {int(lineWidth(text(), chipText(QColor())) + 16), 30}; }

void MutedTextButton::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const TolvaTokens t = TolvaTokens::of(this);
    if (m_hovered || isDown()) fillRoundedRect(p, rect(), 8, t.panelHigh);
    if (hasFocus()) outlineRoundedRect(p, rect(), 8, t.focus);
    drawText(p, QRectF(rect()), text(), chipText(t.inkMuted), {Qt::AlignCenter, 1, false});
}

void MutedTextButton::enterEvent(QEnterEvent* e) {
    m_hovered = true;
    update();
    QAbstractButton::enterEvent(e);
}

void MutedTextButton::leaveEvent(QEvent* e) {
    m_hovered = false;
    update();
    QAbstractButton::leaveEvent(e);
}

}  // namespace verdanel
