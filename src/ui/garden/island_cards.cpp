/*
 * Builds and paints the small pieces that present resources, works and tree species: wrapped
 * texts, requirement pills, resource cards, market cards and species cards. Text is measured with
 * the same style and line limit it is later drawn with, which keeps size hints, heights for a
 * width and painting in agreement. A market card takes its wording and flags from obraCardText(),
 * creates its children once in the constructor and arranges them in layoutFor(), which both
 * measures and places. CardTip listens to another widget's events and floats a freshly built card
 * in the EffectsLayer. Text styles are fixed at construction, while the paint events read the
 * theme's tokens anew.
 */
#include "ui/garden/island_cards.h"
#include "ui/kit/keyboard_focus.h"

#include "garden/scene/portraits.h"

#include <QEvent>
#include <QBoxLayout>
#include <QHash>
#include <QKeySequence>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QTimer>
#include <cmath>

#include "ui/garden/project_tree_tile.h"
#include "ui/kit/design_tokens.h"
#include "ui/kit/dialogs.h"
#include "ui/kit/effects_layer.h"
#include "ui/kit/keys.h"
#include "ui/kit/kit_button.h"
#include "ui/kit/painted.h"
#include "ui/kit/pixel_art.h"
#include "ui/kit/shadows.h"
#include "ui/kit/theme.h"

namespace verdanel {

namespace {

constexpr IconGlyph kCheckGlyph{0xE183};
constexpr IconGlyph kBuiltGlyph{0xE184, IconFont::fill};

// Scales the alpha the colour already has instead of replacing it: a colour at 0.5 with a factor
// of 0.25 ends at 0.125.
QColor alpha(QColor c, double a) {
    c.setAlphaF(c.alphaF() * a);
    return c;
}

// Rounded up, so that a measured 33.2 reserves 34 and the last line is not cut.
int textHeight(const QString& text, const TextStyle& style, double width, int lines) {
    return int(std::ceil(measureText(text, style, width, {Qt::AlignLeft | Qt::AlignTop, lines, true}).height()));
}

TextStyle figureStyle(const QColor& color, double size) { return TolvaType::figure(color, size, true); }

// A fully rounded pill with a text inside.
class TextPill : public QWidget {
public:
    TextPill(const QString& text, TextStyle style, QColor fill, QColor border, QWidget* parent)
        : QWidget(parent), m_text(text), m_style(std::move(style)), m_fill(fill), m_border(border) {
        // The pill takes no mouse events, so hovering or clicking it counts for the card beneath.
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setAccessibleName(text);
    }
    QString text() const { return m_text; }
    // Leaves 8 at each side and 2 above and below, with 20 as the least height. A text of 21.3 by
    // 14.2 gives 22 + 16 = 38 wide and, as 15 + 4 is only 19, 20 high.
    QSize sizeHint() const override {
        const QSizeF s = measureText(m_text, m_style, -1, {Qt::AlignLeft, 1, false});
        return {int(std::ceil(s.width())) + 16, std::max(20, int(std::ceil(s.height())) + 4)};
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // The half pixel inset puts a stroke of width 1 wholly inside the widget; without it the
        // outer half would be clipped.
        const QRectF r = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
        // An invalid border colour means a pill without an outline.
        p.setPen(m_border.isValid() ? QPen(m_border, 1) : Qt::NoPen);
        p.setBrush(m_fill);
        p.drawRoundedRect(r, r.height() / 2, r.height() / 2);
        drawText(p, QRectF(rect()), m_text, m_style, {Qt::AlignCenter, 1, false});
    }

private:
    QString m_text;
    TextStyle m_style;
    QColor m_fill, m_border;
};

}  // namespace

// ---- text

PanelText::PanelText(const QString& text, const TextStyle& style, int maxLines, QWidget* parent)
    : QWidget(parent), m_text(text), m_style(style), m_lines(maxLines) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAccessibleName(text);
    // A plain widget reports that its height depends on its width through this policy flag.
    // Without it a box layout would never ask heightForWidth(), and wrapped lines would be cut
    // off.
    QSizePolicy p(QSizePolicy::Preferred, QSizePolicy::Preferred);
    p.setHeightForWidth(true);
    setSizePolicy(p);
}

void PanelText::setMaxLines(int lines) {
    m_lines = lines;
    // The line limit changes the size hint, so the surrounding layout must be told as well as the
    // text repainted.
    updateGeometry();
    update();
}

int PanelText::heightForWidth(int w) const { return textHeight(m_text, m_style, w, m_lines); }

// The size without a width limit, that is, before any wrapping. The height for a real width comes
// from heightForWidth().
QSize PanelText::sizeHint() const {
    const QSizeF s = measureText(m_text, m_style, -1, {Qt::AlignLeft | Qt::AlignTop, m_lines, true});
    return {int(std::ceil(s.width())), int(std::ceil(s.height()))};
}

// Far narrower than the natural width, so a layout may squeeze the text until it wraps instead of
// widening the card.
QSize PanelText::minimumSizeHint() const { return {24, textHeight(m_text, m_style, -1, 1)}; }

void PanelText::paintEvent(QPaintEvent*) {
    QPainter p(this);
    drawText(p, QRectF(rect()), m_text, m_style, {m_align, m_lines, true});
}

TextStyle panelSmall(const QWidget* context, std::optional<QColor> color) {
    // Without a colour of its own the text takes the muted ink of the context's theme.
    TextStyle s = activeTheme().text.bodySmall.withSize(12).withColor(color.value_or(TolvaTokens::of(context).inkMuted));
    s.lineHeight = 1.35;
    return s;
}

// ---- pictures

void addShellIcon(KitButton* button) {
    QPointer<KitButton> self(button);
    button->setLeading(
        [self](QPainter& p, const QRectF& r) {
            // The tokens are looked up on each paint, so the icon follows the theme in force at
            // that moment.
            if (self) paintResource(p, r, Resource::shell, TolvaTokens::of(self));
        },
        16);
}

// A market card's button: its label wraps (up to three lines) when the card is too narrow for
// it in one, and the button grows to hold it ("Faltan 2 árboles cosechados" at 400 wide).
class CardButton : public KitButton {
public:
    CardButton(ButtonVariant variant, const QString& label, QWidget* parent) : KitButton(variant, label, parent) {
        setShortcut(QKeySequence());  // setText made a mnemonic of any '&'
    }
    bool hasHeightForWidth() const override { return true; }
    // Starts from the one-line size hint and adds only what wrapping costs. With a hint of 36, one
    // line of 16 and a label of two lines measuring 32, the button becomes 52 high.
    int heightForWidth(int w) const override {
        const ButtonLook l = look();
        const double oneLine = measureText(text(), l.text, -1, {Qt::AlignLeft, 1, false}).height();
        return sizeHint().height() + int(std::ceil(textSize(w).height() - oneLine));
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        const ButtonLook l = look();
        const QRectF face = faceRect();
        paintButtonPanel(p, face, l, controlState().hovered);
        const QRectF inner = face.marginsRemoved(l.padding);
        const double icon = hasLeading() ? kIcon + 8 : 0;
        const QSizeF ts = textSize(width());
        // Icon and text are centred together as one block. Around a centre at 80, a text 60 wide
        // with 24 for icon and gap starts at 80 - 42 = 38. The maximum stops a long label from
        // running into the left padding.
        const double x = std::max(inner.left(), face.center().x() - (icon + ts.width()) / 2);
        if (hasLeading()) {
            p.save();
            if (!isEnabled()) p.setOpacity(0.5);
            paintResource(p, QRectF(x, face.center().y() - kIcon / 2, kIcon, kIcon), Resource::shell, TolvaTokens::of(this));
            p.restore();
        }
        // As wide as its longest line: laid out again, it breaks where it was measured.
        const QRectF box(x + icon, face.center().y() - ts.height() / 2, std::min(ts.width() + 1, inner.right() - x - icon),
                         ts.height());
        drawText(p, box, text(), l.text, {Qt::AlignHCenter | Qt::AlignTop, kLines, true});
    }

private:
    static constexpr double kIcon = 16;
    static constexpr int kLines = 3;

    // Used for both the height and the painting, so the label breaks at the same places in each.
    // The room is what padding and icon leave: 150 wide with 12 at each side and 24 for the icon
    // leaves 102. It never drops below 1, because a negative width is how the other calls here ask
    // for unwrapped text.
    QSizeF textSize(int w) const {
        const ButtonLook l = look();
        const double icon = hasLeading() ? kIcon + 8 : 0;
        const double room = std::max(1.0, w - l.padding.left() - l.padding.right() - icon);
        return measureText(text(), l.text, room, {Qt::AlignHCenter, kLines, true});
    }
};

// A requirement without a key counts in shells. Any key other than cosecha ends up as week, so a
// new ObraLlave value would too unless it gets a case here.
Resource needResource(std::optional<ObraLlave> key) {
    if (!key) return Resource::shell;
    return *key == ObraLlave::cosecha ? Resource::harvest : Resource::week;
}

// These ids go into the object names of pills and resource cards, so changing one changes the name
// the widget is found by.
QString resourceId(Resource resource) {
    switch (resource) {
    case Resource::shell:
        return QStringLiteral("shell");
    case Resource::harvest:
        return QStringLiteral("harvest");
    case Resource::week:
        return QStringLiteral("week");
    }
    return {};
}

// ---- requirement pill

NeedPill::NeedPill(const NeedSpec& need, QWidget* parent) : QWidget(parent), m_need(need) {
    setObjectName(keys::need(resourceId(needResource(need.key))));
    setToolTip(plainToolTip(need.tooltip()));
    setAccessibleName(need.figure());
}

// The parts add up as 6 margin, 16 icon, 4 gap, the figure and 8 margin, plus 2 and 14 for the
// check once the need is met. A figure 30.4 wide gives 65, or 81 with the check. paintEvent()
// steps through the same offsets, so the two must change together. The colour does not affect the
// measure and is left empty.
QSize NeedPill::sizeHint() const {
    const TextStyle style = figureStyle(QColor(), 12);
    const double text = measureText(m_need.figure(), style, -1, {Qt::AlignLeft, 1, false}).width();
    const int check = m_need.met() ? 2 + 14 : 0;
    return {6 + 16 + 4 + int(std::ceil(text)) + check + 8, 22};
}

void NeedPill::paintEvent(QPaintEvent*) {
    const TolvaTokens t = TolvaTokens::of(this);
    const Resource resource = needResource(m_need.key);
    const bool met = m_need.met();
    QColor colour = resource == Resource::shell ? t.warn : resource == Resource::harvest ? t.accent : t.info;
    // A met need drops its resource's own colour for the accent.
    if (met) colour = t.accent;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF r = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    QPainterPath shape;
    shape.addRoundedRect(r, r.height() / 2, r.height() / 2);
    p.fillPath(shape, t.panel);
    p.save();
    // The clip gives the partial fill the pill's round ends: in a pill 65 wide, a fraction of 0.5
    // fills 32 of the inner 64. It is undone before the outline is drawn, since the clip would cut
    // away the stroke's outer half.
    p.setClipPath(shape);
    p.fillRect(QRectF(r.left(), r.top(), r.width() * m_need.fraction(), r.height()), alpha(colour, 0.25));
    p.restore();
    p.setPen(QPen(met ? t.accent : t.border, 1));
    p.setBrush(Qt::NoBrush);
    p.drawPath(shape);
    double x = 6;
    paintResource(p, QRectF(x, (height() - 16) / 2.0, 16, 16), resource, t);
    x += 16 + 4;
    const TextStyle style = figureStyle(met ? t.accent : t.ink, 12);
    const double w = measureText(m_need.figure(), style, -1, {Qt::AlignLeft, 1, false}).width();
    drawText(p, QRectF(x, 0, w + 1, height()), m_need.figure(), style, {Qt::AlignLeft | Qt::AlignVCenter, 1, false});
    if (met) TolvaIcons::paint(p, QRectF(x + w + 2, (height() - 14) / 2.0, 14, 14), kCheckGlyph, 14, t.accent);
}

// ---- resource card

ResourceCard::ResourceCard(Resource resource, qint64 count, const QString& note, QWidget* parent) : QWidget(parent) {
    setObjectName(keys::resourceCard(resourceId(resource)));
    setFocusPolicy(Qt::NoFocus);
    // The way back from needResource(): shells have no key, harvest is cosecha and week is orden.
    // The key picks the texts.
    const std::optional<ObraLlave> key = resource == Resource::shell     ? std::nullopt
                                         : resource == Resource::harvest ? std::optional(ObraLlave::cosecha)
                                                                         : std::optional(ObraLlave::orden);
    const ResourceText texts = resourceText(key);
    const TolvaTokens t = TolvaTokens::of(this);
    setAttribute(Qt::WA_TranslucentBackground);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(12 + 4, 12 + 2, 12 + 4, 12 + 6);  // room for the raised shadow
    column->setSpacing(0);
    auto* row = new QHBoxLayout;
    row->setSpacing(8);
    row->addWidget(new ResourceIcon(resource, 32), 0, Qt::AlignTop);
    auto* names = new QVBoxLayout;
    names->setSpacing(0);
    names->addWidget(new PanelText(texts.name, activeTheme().text.bodyMedium.withSize(14).withWeight(700).withColor(t.ink), 1));
    names->addWidget(new PanelText(QStringLiteral("Tienes ") + QString::number(count), figureStyle(t.inkMuted, 12), 1));
    row->addLayout(names, 1);
    column->addLayout(row);
    column->addSpacing(8);
    TextStyle body = activeTheme().text.bodySmall.withSize(12).withColor(t.ink);
    body.lineHeight = 1.35;
    column->addWidget(new PanelText(texts.earning, body));
    column->addSpacing(4);
    column->addWidget(new PanelText(texts.use, body.withColor(t.inkMuted)));
    if (!note.isEmpty()) {
        column->addSpacing(8);
        column->addWidget(new PanelText(note, body.withColor(t.accent).withWeight(700)));
    }
    const int w = 260 + 8;
    // 260 for the visible face plus 4 at each side for the shadow. The width is fixed first
    // because the height depends on how the texts wrap in it, here 268 less the margins of 16 and
    // 16, so 236.
    setFixedWidth(w);
    setFixedHeight(column->heightForWidth(w) > 0 ? column->heightForWidth(w) : column->sizeHint().height());
}

void ResourceCard::paintEvent(QPaintEvent*) {
    const TolvaTokens t = TolvaTokens::of(this);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // These insets (4, 2, 4, 6) are the part that the layout's margins add to the inner 12.
    // Changing them here alone would push the texts off centre or let the shadow be clipped.
    const QRectF face = QRectF(rect()).adjusted(4, 2, -4, -6);
    paintShadows(p, face, 16, t.raised);
    paintOutlinedBox(p, face, 16, t.card, t.border);
}

// ---- card tooltips

CardTip::CardTip(QWidget* target, std::function<QWidget*()> build)
    : QObject(target), m_target(target), m_build(std::move(build)), m_wait(new QTimer(this)), m_stay(new QTimer(this)) {
    // One timer delays the card, so a pointer merely passing over opens nothing; the other closes
    // it after four seconds even if the pointer stays. The tip is a child of its target and goes
    // away with it.
    m_wait->setSingleShot(true);
    m_wait->setInterval(120);
    m_stay->setSingleShot(true);
    m_stay->setInterval(4000);
    connect(m_wait, &QTimer::timeout, this, &CardTip::show);
    connect(m_stay, &QTimer::timeout, this, &CardTip::hide);
    target->installEventFilter(this);
}

// The card is added to the effects layer, not kept as a child of the tip, so it has to be deleted
// here.
CardTip::~CardTip() { delete m_card; }

// Gives up quietly if the target is gone or hidden, if there is no builder or layer, or if the
// builder returns null. The card is built anew each time, so it shows the values of the moment,
// and the earlier one is deleted first to keep a single card per tip.
void CardTip::show() {
    m_wait->stop();
    if (!m_target || !m_target->isVisible() || !m_build) return;
    EffectsLayer* layer = EffectsLayer::of(m_target);
    if (!layer) return;
    delete m_card;
    QWidget* card = m_build();
    if (!card) return;
    card->setFocusPolicy(Qt::NoFocus);
    // Sizes the card before it is placed, because the position below depends on its width and
    // height.
    card->adjustSize();
    const QPoint below = layer->mapFromWidget(m_target, QPoint(m_target->width() / 2, m_target->height() + 4));
    const QSize window = layer->size();
    // Centred under the target but kept 4 away from the window's edges: in a window 400 wide, a
    // card of 268 centred on 380 would start at 246 and is held at 128. The inner maximum keeps
    // the upper bound from falling below 4, which std::clamp requires.
    int x = std::clamp(below.x() - card->width() / 2, 4, std::max(4, window.width() - card->width() - 4));
    int y = below.y();
    // Without room below, the card goes above the target. In a window 600 high, a target at 520
    // and 24 high puts a card of 150 at 548, ending at 698, so it moves to 520 - 4 - 150 = 366.
    if (y + card->height() > window.height() - 4)
        y = std::max(4, layer->mapFromWidget(m_target, QPoint(0, 0)).y() - 4 - card->height());
    card->move(x, y);
    layer->add(card);
    card->show();
    m_card = card;
    m_stay->start();
}

void CardTip::hide() {
    // Stopping the wait matters as well: a pointer that leaves within the delay must not bring up
    // a card afterwards.
    m_wait->stop();
    m_stay->stop();
    delete m_card;
}

// Only watches: the target still receives its events, except for the tooltip request, which is
// consumed. Hiding the target closes the card too, since no Leave needs to arrive in that case.
bool CardTip::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_target) {
        switch (event->type()) {
        case QEvent::Enter:
            m_wait->start();
            break;
        case QEvent::Leave:
        case QEvent::Hide:
            hide();
            break;
        case QEvent::ToolTip:
            return true;  // the card stands in for a text tooltip
        default:
            break;
        }
    }
    return QObject::eventFilter(watched, event);
}

// ---- market card

ObraCard::ObraCard(const ObraOffer& offer, bool selected, qint64 spendable, Season season, std::function<void()> onTap,
                   std::function<void()> onBuild, QWidget* parent)
    : QWidget(parent), m_offer(offer), m_text(obraCardText(offer, selected, spendable)), m_selected(selected),
      m_season(season), m_onTap(std::move(onTap)) {
    setObjectName(keys::obraCard(m_text.id));
    setCursor(Qt::PointingHandCursor);
    // Keyboard activation runs the same callback as a click on the card.
    KeyboardFocus::makeStop(this, [this] {
        if (m_onTap) m_onTap();
    });
    setAttribute(Qt::WA_Hover);
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    const TolvaTokens t = TolvaTokens::of(this);
    m_title = new PanelText(m_text.title, activeTheme().text.bodyMedium.withSize(14).withWeight(700).withColor(t.ink), 1, this);
    TextStyle story = activeTheme().text.bodySmall.withSize(12).withColor(t.inkMuted);
    story.lineHeight = 1.35;
    // A selected card may show up to eight lines of its story instead of four, so selecting it can
    // make it taller.
    m_story = new PanelText(m_text.story, story, selected ? 8 : 4, this);
    // While the work is being built, a progress bar takes the place of the requirements. The pills
    // are then never created, and layoutFor() decides by which members exist.
    if (m_text.building) {
        m_bar = new PixelProgress(offer.progress, t.warn, 6, 3, this);
    } else {
        for (const NeedSpec& n : m_text.needs) m_needs << new NeedPill(n, this);
        if (m_text.hours > 0)
            m_hours = new TextPill(QString::number(m_text.hours) + QStringLiteral(" h"), TolvaType::figure(t.inkMuted, 12), t.panel,
                                   t.border, this);
    }
    // A disabled button is outlined and has its own object name, and it gets neither the shell
    // icon nor a click handler.
    if (m_text.hasButton) {
        m_button = new CardButton(m_text.buttonEnabled ? ButtonVariant::filled : ButtonVariant::outlined,
                                  m_text.buttonLabel, this);
        m_button->setObjectName(m_text.buttonEnabled ? keys::obraBuild(m_text.id) : keys::obraMissing(m_text.id));
        m_button->setEnabled(m_text.buttonEnabled);
        if (m_text.buttonEnabled) {
            addShellIcon(m_button);
            connect(m_button, &QAbstractButton::clicked, this, [onBuild = std::move(onBuild)] {
                if (onBuild) onBuild();
            });
        }
    }
}

// Leaves 9 at each side and 16 above. At a width of 176 the picture is 158 wide and floor(97.96) =
// 97 high. Layout and painting both call this, so the texts start where the picture ends.
QRect ObraCard::pictureRect(int width) const {
    const int pw = std::max(1, width - 18);
    return {9, 8 + 8, pw, int(std::floor(0.62 * pw))};
}

// Returns the card's natural height for a width, and also moves the children when apply is set.
// One pass does both jobs, so heightForWidth() and the real placement follow the same arithmetic.
int ObraCard::layoutFor(int width, bool apply) const {
    const int inner = std::max(1, width - 18);
    // QRect::bottom() is the last row inside the rect, hence the + 1. At a width of 176 that is
    // 112 + 1 + 8, so the title starts at 121.
    int y = pictureRect(width).bottom() + 1 + 8;
    const int titleH = m_title->heightForWidth(inner);
    if (apply) m_title->setGeometry(9, y, inner, titleH);
    y += titleH;
    const int storyH = m_story->heightForWidth(inner);
    if (apply) m_story->setGeometry(9, y, inner, storyH);
    y += storyH;
    // What sits at the bottom of the card.
    int bottom = 0;
    // These rects count from the top of the bottom block, whose place is known only once its whole
    // height is. They are shifted together at the end.
    QList<std::pair<QWidget*, QRect>> placed;
    if (m_bar) {
        bottom += 8;
        placed.append({m_bar, QRect(9, bottom, inner, 6)});
        bottom += 6;
    } else if (!m_needs.isEmpty() || m_hours) {
        bottom += 8;
        int x = 0, rowH = 22;
        QList<QWidget*> pills;
        for (NeedPill* n : m_needs) pills << n;
        if (m_hours) pills << m_hours;
        for (QWidget* pill : pills) {
            const QSize s = pill->sizeHint();
            // Starts a new row when the next pill would not fit. With 158 inside and pills of 65,
            // 65 and 38, the third would end at 138 + 38 = 176 and wraps. The test for x > 0 keeps
            // an oversized pill from leaving an empty row before it; it is narrowed to the inner
            // width instead.
            if (x > 0 && x + s.width() > inner) {
                x = 0;
                bottom += rowH + 4;
            }
            placed.append({pill, QRect(9 + x, bottom, std::min(s.width(), inner), 22)});
            x += s.width() + 4;
        }
        bottom += rowH;
    }
    if (m_button) {
        bottom += 8;
        const int h = m_button->heightForWidth(inner);
        placed.append({m_button, QRect(9, bottom, inner, h)});
        bottom += h;
    }
    const int natural = y + bottom + 8;
    if (apply) {
        // In a card taller than it needs, the spare room goes between story and bottom block. With
        // y at 180, a block of 70 and a height of 300 the block starts at 222 instead of 180. The
        // maximum keeps it from climbing over the story when the card is too short.
        const int base = std::max(y, height() - 8 - bottom);
        for (auto& [w, r] : placed) w->setGeometry(r.translated(0, base));
    }
    return natural;
}

int ObraCard::heightForWidth(int w) const { return layoutFor(w, false); }

QSize ObraCard::sizeHint() const { return {176, layoutFor(176, false)}; }

// The card has no QLayout, so its children are placed here, on each change of size.
void ObraCard::resizeEvent(QResizeEvent*) { layoutFor(width(), true); }

void ObraCard::enterEvent(QEnterEvent*) {
    m_hover = true;
    update();
}

void ObraCard::leaveEvent(QEvent*) {
    m_hover = false;
    update();
}

void ObraCard::mouseReleaseEvent(QMouseEvent* e) {
    // Acts on release and only inside the card, so dragging off before letting go cancels the tap.
    if (e->button() == Qt::LeftButton && rect().contains(e->position().toPoint()) && m_onTap) m_onTap();
}

void ObraCard::paintEvent(QPaintEvent*) {
    const TolvaTokens t = TolvaTokens::of(this);
    const ObraEstado estado = m_offer.estado;
    const bool built = estado == ObraEstado::construida;
    const bool raised = m_hover || m_selected;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const double lift = m_lift.follow(raised ? 1.0 : 0.0, 120);
    // The card keeps 2 above its face for the lift.
    const QRectF face = QRectF(rect()).adjusted(1, 2, -1, -1).translated(0, -2 * lift);
    // The shadow fades in along with the lift. The check for an empty list guards the call to
    // first().
    if (lift > 0 && !t.raised.isEmpty()) {
        p.save();
        p.setOpacity(lift);
        paintShadows(p, face, 16, {t.raised.first()});
        p.restore();
    }
    QColor border = t.border;
    // The order sets the priority: selection wins over the work's state, and the state over
    // hovering. A selected card under construction thus has the accent border, not the warning
    // one.
    if (m_selected) border = t.accent;
    else if (estado == ObraEstado::construyendo) border = t.warn;
    else if (estado == ObraEstado::disponible) border = alpha(t.accent, 0.7);
    else if (m_hover) border = t.borderStrong;
    const QColor fill = built ? alpha(t.accentSoft, 0.45) : t.card;
    // The outline is inset by half its stroke below, so the thicker border of a selected card
    // grows inwards and stays within the face.
    const double stroke = m_selected ? 2 : 1;
    QPainterPath box;
    box.addRoundedRect(face.adjusted(stroke / 2, stroke / 2, -stroke / 2, -stroke / 2), 16, 16);
    // The opaque card colour goes first because the fill of a built work is translucent and would
    // otherwise let the page show through.
    p.fillPath(box, t.card);
    p.fillPath(box, fill);
    p.setPen(QPen(border, stroke));
    p.drawPath(box);

    // The picture is painted, so it has to follow the raised face by itself. Title, story and
    // pills are child widgets and stay where layoutFor() put them.
    const QRect pic = pictureRect(width()).translated(0, -int(std::lround(2 * lift)));
    const diorama::ObraSprite sprite{m_offer.obra.kind, m_text.pictureLevel, double(pic.width()),
                                     double(pic.height()), m_season};
    p.save();
    // Set between save and restore, so a faded picture still carries its badge at full strength.
    if (m_text.faded) p.setOpacity(0.45);
    sprite.painter().paint(p, sprite.spriteRect().translated(pic.topLeft()));
    p.restore();

    // The badge at the picture's top right corner.
    if (m_text.badge == ObraBadge::built) {
        TolvaIcons::paint(p, QRectF(pic.right() - 20, pic.top(), 20, 20), kBuiltGlyph, 20, t.accent);
    } else if (m_text.badge != ObraBadge::none) {
        const TextStyle style = TolvaType::pixel(t.onAccent, 12, true);
        const double w = measureText(m_text.badgeText, style, -1, {Qt::AlignLeft, 1, false}).width() + 14;
        // Aligned to the picture's right edge, with 7 at each side of the text. For a picture from
        // 9 to 166 and a text 40 wide, the pill is 54 wide and starts at 167 - 54 = 113.
        const QRectF pill(pic.right() + 1 - w, pic.top(), w, 20);
        p.setPen(Qt::NoPen);
        p.setBrush(m_text.badge == ObraBadge::building ? t.warn : t.accent);
        p.drawRoundedRect(pill, 10, 10);
        drawText(p, pill, m_text.badgeText, style, {Qt::AlignCenter, 1, false});
    }
}

// ---- species

MysteryTree::MysteryTree(double size, QWidget* parent) : QWidget(parent), m_size(size) {
    // Keeps a proportion of 64 to 72, so a size of 64 makes the widget 72 high.
    setFixedSize(int(size), int(std::lround(size * 72 / 64)));
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void MysteryTree::paintEvent(QPaintEvent*) {
    const TolvaTokens t = TolvaTokens::of(this);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // The ellipse on the ground scales with the size: at 64 it is 44.8 wide and about 10.7 high,
    // centred on the bottom edge.
    const double w = 0.7 * m_size, h = m_size / 6;
    p.setPen(Qt::NoPen);
    p.setBrush(alpha(t.border, 0.7));
    p.drawEllipse(QRectF((width() - w) / 2, height() - h, w, h));
    drawText(p, QRectF(rect()), QStringLiteral("?"), TolvaType::pixel(t.inkFaint, 28, true), {Qt::AlignCenter, 1, false});
}

SpeciesCard::SpeciesCard(const TreeSpecies& species, bool discovered, int width, const QString& hint, QWidget* parent)
    : QWidget(parent), m_discovered(discovered) {
    setObjectName(keys::species(species.key));
    const TolvaTokens t = TolvaTokens::of(this);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(4, 8, 4, 8);
    column->setSpacing(4);
    if (discovered) {
        const diorama::TreeSprite sprite{species, 5, false, 64, Season::spring, true};
        // The sprite is captured by value, because the picture is painted long after this
        // constructor has returned.
        auto* picture = new Painted(sprite.viewSize().toSize(), [sprite](QPainter& p, const QRect& r) {
            sprite.painter().paint(p, QRectF(r));
        });
        column->addWidget(picture, 0, Qt::AlignHCenter);
    } else {
        column->addWidget(new MysteryTree(64), 0, Qt::AlignHCenter);
    }
    const TextStyle name = activeTheme().text.bodySmall.withSize(12).withWeight(700).withColor(discovered ? t.ink : t.inkFaint);
    auto* label = new PanelText(discovered ? species.name : QStringLiteral("???"), name, 1);
    label->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    column->addWidget(label);
    setToolTip(plainToolTip(discovered ? species.description : hint));
    setToolTipDelay(this, 240);
    // Comes last, since the height hint counts the picture and label added above. The width is at
    // least 40.
    resize(std::max(40, width), sizeHint().height());
}

void SpeciesCard::paintEvent(QPaintEvent*) {
    const TolvaTokens t = TolvaTokens::of(this);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // An undiscovered species gets the panel's colour instead of the card's, which sets it back
    // from the others.
    paintOutlinedBox(p, QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 10, m_discovered ? t.card : t.panel, t.border);
}

}  // namespace verdanel
