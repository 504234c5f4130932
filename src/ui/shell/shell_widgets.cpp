/*
 * Builds and paints the small widgets that shell screens are put together from: a width-limited
 * scrolling column, a logo block, a button with busy and leading-mark forms, a captioned input, an
 * error line, an invitation card and a separator. Layouts do the placing, while the button, the
 * wordmark, the rule and the card draw themselves and look up theme tokens at each paint. The
 * button's setters store state and request a repaint; shellLook() and leadingSize() turn that
 * state into the values that both sizeHint() and paintEvent() use, so measuring and drawing must
 * change together. Label colours written through setTextColor() sit in the palette and stay until
 * written again.
 */
#include "ui/shell/shell_widgets.h"

#include "ui/kit/controls.h"
#include "ui/kit/dialogs.h"
#include "ui/kit/glyphs.h"
#include "ui/kit/keyed_column.h"
#include "ui/kit/kit_forms.h"
#include "ui/kit/keys.h"
#include "ui/kit/logo.h"
#include "ui/kit/theme.h"
#include "ui/kit/tolva_type.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QVBoxLayout>
#include <cmath>

namespace verdanel {

namespace {

// Works on a copy of the palette, so the other roles keep their colours. WindowText is the role a
// QLabel draws plain text with.
void setTextColor(QWidget* w, const QColor& color) {
    QPalette p = w->palette();
    p.setColor(QPalette::WindowText, color);
    w->setPalette(p);
}

// A 1 px horizontal rule in `border`.
class Divider : public QWidget {
public:
    explicit Divider(QWidget* parent = nullptr) : QWidget(parent) {
        // The fixed height holds the rule at 1 px, and the expanding policy lets a row stretch it
        // over the width left by its neighbours.
        setFixedHeight(1);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.fillRect(rect(), TolvaTokens::of(this).border);
    }
};

// The product's name in the headline style at 28 px, its last syllable in the pixel type at 20 px
// in `accent`, on one baseline. Key "marca".
class Wordmark : public QWidget {
public:
    explicit Wordmark(QWidget* parent) : QWidget(parent) {
        setAccessibleName(QStringLiteral("Verdanel"));
        setObjectName(QStringLiteral("marca"));
    }
    QSize sizeHint() const override {
        const QFontMetricsF head(headStyle().font), pixel(pixelStyle().font);
        // The two parts are measured apart because they use different fonts. Rounding up and the 2
        // spare pixels keep the last glyph from being cut at the right edge.
        return {int(std::ceil(head.horizontalAdvance(kHead) + pixel.horizontalAdvance(kTail))) + 2,
                int(std::ceil(head.height()))};
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::TextAntialiasing);
        const TextStyle head = headStyle(), pixel = pixelStyle();
        const QFontMetricsF hm(head.font), pm(pixel.font);
        const double total = hm.horizontalAdvance(kHead) + pm.horizontalAdvance(kTail);
        const double x = (width() - total) / 2;
        // Only the headline font sets the baseline, and the smaller tail is drawn on the same one.
        // With a widget 40 high, a font height of 34 and an ascent of 27, the baseline is 3 + 27 =
        // 30.
        const double baseline = (height() - hm.height()) / 2 + hm.ascent();
        p.setFont(head.font);
        p.setPen(head.color);
        p.drawText(QPointF(x, baseline), kHead);
        p.setFont(pixel.font);
        p.setPen(pixel.color);
        p.drawText(QPointF(x + hm.horizontalAdvance(kHead), baseline), kTail);
    }

private:
    static inline const QString kHead = QStringLiteral("Verda");
    static inline const QString kTail = QStringLiteral("nel");
    TextStyle headStyle() const { return activeTheme().text.headlineMedium.withColor(TolvaTokens::of(this).ink); }
    // Regular weight, drawn without smoothing: at 20 px the pixel type's bold, smoothed "e" closes
    // into a blot.
    TextStyle pixelStyle() const {
        TextStyle s = TolvaType::pixel(TolvaTokens::of(this).accent, 20, false);
        s.font.setStyleStrategy(QFont::NoAntialias);
        return s;
    }
};

}  // namespace

// --- ContentBox --------------------------------------------------------------------------------

ContentBox::ContentBox(int maxWidth, QWidget* parent) : QWidget(parent), m_maxWidth(maxWidth) {
    setMaximumWidth(maxWidth);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
}

QSize ContentBox::sizeHint() const {
    // The height is worked out at the full width, since wrapped text would need more lines at a
    // narrower one. A layout whose height does not depend on its width falls back to the ordinary
    // hint.
    const int h = layout() && layout()->hasHeightForWidth() ? layout()->totalHeightForWidth(m_maxWidth)
                                                            : QWidget::sizeHint().height();
    // The hint asks for the whole maximum width because a layout item with a horizontal alignment
    // is never made wider than its hint. A smaller width here would keep the column narrow even
    // where there is room.
    return {m_maxWidth, h};
}

// The returned scroll area has no parent, so the caller must give it one or delete it. It owns the
// canvas, which owns the box and the column, so `column` is valid only as long as the scroll area
// lives.
QScrollArea* centredScrollingColumn(int maxWidth, QMargins margins, KeyedColumn*& column) {
    auto* scroll = new QScrollArea;
    scroll->setFrameShape(QFrame::NoFrame);
    // The canvas takes the viewport's width, which the centring below relies on. With `maxWidth`
    // 480 and 900 px between the margins the box is 480 wide and centred; with 300 px it shrinks
    // to 300.
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->viewport()->setAutoFillBackground(false);
    auto* canvas = new QWidget;
    canvas->setAutoFillBackground(false);
    auto* canvasLayout = new QVBoxLayout(canvas);
    canvasLayout->setContentsMargins(margins);
    auto* box = new ContentBox(maxWidth, canvas);
    canvasLayout->addWidget(box, 0, Qt::AlignHCenter);
    // The stretch takes the spare height of a tall viewport, so short content stays at the top.
    canvasLayout->addStretch(1);
    auto* boxLayout = new QVBoxLayout(box);
    boxLayout->setContentsMargins(0, 0, 0, 0);
    column = new KeyedColumn(box);
    boxLayout->addWidget(column);
    scroll->setWidget(canvas);
    return scroll;
}

// --- LogoBlock ---------------------------------------------------------------------------------

LogoBlock::LogoBlock(QWidget* parent) : QWidget(parent) {
    const Theme& th = activeTheme();
    const TolvaTokens& t = th.tokens;
    auto* v = new QVBoxLayout(this);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(0);
    auto* logo = new TolvaLogo(72, this);
    logo->setObjectName(keys::logo());
    v->addWidget(logo, 0, Qt::AlignHCenter);
    v->addSpacing(12);

    auto* wordmark = new Wordmark(this);
    v->addWidget(wordmark, 0, Qt::AlignHCenter);
    v->addSpacing(6);

    // The tagline starts empty and gets its text from setTagline(); its size is fixed here, and
    // later calls change only text and colour.
    m_tagline = plainLabel(QString(), th.text.bodyMedium.withSize(16).withColor(t.inkFaint), this);
    m_tagline->setAlignment(Qt::AlignHCenter);
    m_tagline->setObjectName(QStringLiteral("lema"));
    v->addWidget(m_tagline);
}

void LogoBlock::setTagline(const QString& text) {
    if (m_tagline->text() != text) m_tagline->setText(text);
    // Colours follow the theme on every refresh (the theme mode may have changed).
    setTextColor(m_tagline, TolvaTokens::of(this).inkFaint);
}

QString LogoBlock::tagline() const { return m_tagline->text(); }

// --- ShellButton -------------------------------------------------------------------------------

ShellButton::ShellButton(ButtonVariant variant, const QString& text, QWidget* parent)
    : KitButton(variant, text, parent), m_spinner(new SmallSpinner(20, this)) {
    m_spinner->hide();
    // Presses and hover over the spinner's area reach the button underneath.
    m_spinner->setAttribute(Qt::WA_TransparentForMouseEvents);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void ShellButton::setBusy(bool busy) {
    // A repeated call with the same value changes nothing, the enabled state included.
    if (busy == m_busy) return;
    m_busy = busy;
    // The enabled state follows the busy flag. A caller that wants the button disabled for another
    // reason must say so after setBusy(false), which enables it.
    setEnabled(!busy);
    m_spinner->setVisible(busy);
    update();
}

void ShellButton::setLeadingGlyph(IconGlyph glyph, double size) {
    m_glyph = glyph;
    // Glyph and letter exclude each other, so each setter clears the other one. They share
    // m_leadingSize, and a new size changes the hint, hence updateGeometry().
    m_letter.clear();
    m_leadingSize = size;
    updateGeometry();
    update();
}

void ShellButton::setLetter(const QString& letter, const QColor& color, double size) {
    m_glyph.reset();
    m_letter = letter;
    m_letterColor = color;
    m_leadingSize = size;
    updateGeometry();
    update();
}

void ShellButton::setInkForeground(bool ink) {
    m_ink = ink;
    update();
}

void ShellButton::setSmallFaint(bool on) {
    m_smallFaint = on;
    // The small form keeps to its hinted width, where the normal form fills its row.
    setSizePolicy(on ? QSizePolicy::Preferred : QSizePolicy::Expanding, QSizePolicy::Fixed);
    updateGeometry();
    update();
}

// Zero means that nothing leads the text, whatever size was stored, and an empty letter counts as
// nothing. Measuring and painting both drop the gap of 8 on this zero.
double ShellButton::leadingSize() const { return (m_glyph || !m_letter.isEmpty()) ? m_leadingSize : 0; }

ButtonLook ShellButton::shellLook() const {
    ButtonLook l = look();
    const TolvaTokens t = TolvaTokens::of(this);
    // Ink applies only while enabled, so a disabled button keeps the foreground that look() gave
    // it. The faint form comes later and wins over ink, in the disabled state too.
    if (m_ink && isEnabled()) l.foreground = t.ink;
    if (m_smallFaint) {
        l.foreground = t.inkFaint;
        l.text = l.text.withSize(12);
    }
    // This must follow the changes above, or the label would keep the colour it had before them.
    l.text = l.text.withColor(l.foreground);
    return l;
}

QSize ShellButton::sizeHint() const {
    const ButtonLook l = shellLook();
    const double lead = leadingSize();
    const QSizeF ts = text().isEmpty() ? QSizeF() : measureText(text(), l.text, -1, {Qt::AlignLeft, 1, false});
    // The gap of 8 counts only between a leading mark and a text. With paddings of 16, a mark of
    // 18 and a text 60 wide, the width is 16 + 16 + 18 + 60 + 8 = 118.
    double w = l.padding.left() + l.padding.right() + lead + ts.width() + (lead > 0 && !text().isEmpty() ? 8 : 0);
    // The floor of 20 is the spinner's side, so a button with small text does not change height
    // when it turns busy.
    double h = l.padding.top() + l.padding.bottom() + std::max({lead, ts.height(), 20.0});
    w = std::max(w, l.minimum.width());
    h = std::max(h, l.minimum.height());
    // Added after the minimum height is applied, so the reserve comes on top of that minimum.
    if (l.canto) h += kCantoReserve;
    return {int(std::ceil(w)), int(std::ceil(h))};
}

// A zero minimum width lets a layout squeeze the button below its text; paintEvent() then gives
// the label just the room that is left.
QSize ShellButton::minimumSizeHint() const { return {0, sizeHint().height()}; }

void ShellButton::resizeEvent(QResizeEvent* e) {
    KitButton::resizeEvent(e);
    const QRectF face = faceRect();
    // The offset of 10 is half the spinner's 20, which centres it on the same face as the label it
    // replaces.
    m_spinner->move(int(face.center().x() - 10), int(face.center().y() - 10));
}

void ShellButton::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const ButtonLook l = shellLook();
    const QRectF face = faceRect();
    paintButtonPanel(p, face, l, controlState().hovered);
    if (m_busy) return;  // the spinner shows instead of the label

    const QRectF inner = face.marginsRemoved(l.padding);
    const double lead = leadingSize();
    QSizeF ts;
    if (!text().isEmpty()) ts = measureText(text(), l.text, -1, {Qt::AlignLeft, 1, false});
    const double contentW = lead + ts.width() + (lead > 0 && !text().isEmpty() ? 8 : 0);
    // The content is centred until it no longer fits, and then starts at the left padding. On a
    // face 200 wide, content of 86 starts at 100 - 43 = 57, while content of 220 would start at
    // -10 and is held at the inner edge.
    double x = std::max(inner.left(), face.center().x() - contentW / 2);
    if (lead > 0) {
        const QRectF box(x, face.center().y() - lead / 2, lead, lead);
        if (m_glyph) {
            TolvaIcons::paint(p, box, *m_glyph, lead, l.foreground);
        } else {
            QFont f = activeTheme().font;
            f.setPixelSize(int(lead));
            f.setWeight(QFont::Bold);
            p.setFont(f);
            // The letter's own colour shows only while enabled; a disabled button draws it like
            // the label.
            p.setPen(isEnabled() ? m_letterColor : l.foreground);
            p.drawText(box, Qt::AlignCenter, m_letter);
        }
        x += lead + 8;
    }
    if (!text().isEmpty()) {
        const QRectF tr(x, face.top(), std::min(ts.width(), inner.right() - x), face.height());
        drawText(p, tr, text(), l.text, {Qt::AlignLeft | Qt::AlignVCenter, 1, false});
    }
}

// --- TextField ---------------------------------------------------------------------------------

TextField::TextField(const QString& caption, QWidget* parent) : QWidget(parent) {
    auto* v = new QVBoxLayout(this);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(4);
    v->addWidget(fieldCaption(caption));
    m_edit = new QLineEdit(this);
    m_edit->setAccessibleName(caption);
    v->addWidget(m_edit);
    m_below = plainLabel(QString(), activeTheme().text.bodySmall, this);
    // While hidden, the line takes no height in the layout.
    m_below->hide();
    v->addWidget(m_below);
}

// An error takes the place of the note, and passing nullopt brings the note back. An error holding
// an empty string is still an error: the field is marked although the line below has no words.
void TextField::setError(const std::optional<QString>& error, int maxLines) {
    const TolvaTokens t = TolvaTokens::of(this);
    if (error) {
        m_below->setText(*error);
        setTextColor(m_below, t.danger);
        // At most `maxLines` lines: the label is cut below them.
        m_below->setMaximumHeight(maxLines > 0 ? maxLines * m_below->fontMetrics().lineSpacing() : QWIDGETSIZE_MAX);
        m_below->show();
    } else if (!m_note.isEmpty()) {
        m_below->setText(m_note);
        setTextColor(m_below, t.inkMuted);
        // Lifts the limit that an earlier error may have left, which would otherwise cut a longer
        // note.
        m_below->setMaximumHeight(QWIDGETSIZE_MAX);
        m_below->show();
    } else {
        m_below->clear();
        m_below->hide();
    }
    setFieldError(m_edit, error.has_value());
}

void TextField::setNote(const QString& note) {
    m_note = note;
    // Storing a note also clears an error on show, so a caller that needs both must set the error
    // last.
    setError(std::nullopt);
}

// isHidden() tells whether the label itself was hidden, so the text is reported even while the
// window is not yet on screen, when isVisible() is still false.
QString TextField::below() const { return m_below->isVisible() || !m_below->isHidden() ? m_below->text() : QString(); }

// --- ErrorLine ---------------------------------------------------------------------------------

ErrorLine::ErrorLine(QWidget* parent) : QLabel(parent) {
    // Plain text keeps characters such as "<" in a message from being read as markup.
    setTextFormat(Qt::PlainText);
    setWordWrap(true);
    setFont(activeTheme().text.bodyMedium.font);
    setTextColor(this, TolvaTokens::of(this).danger);
}

// --- InviteCard --------------------------------------------------------------------------------

InviteCard::InviteCard(QWidget* parent) : QWidget(parent) {
    auto* h = new QHBoxLayout(this);
    h->setContentsMargins(14, 12, 14, 12);
    h->setSpacing(12);
    m_emoji = new QLabel(this);
    m_emoji->setTextFormat(Qt::PlainText);
    m_emoji->setFont(TolvaType::emoji(32).font);
    h->addWidget(m_emoji, 0, Qt::AlignVCenter);
    // The list glyph, for a list without an emoji.
    m_box = new SpaceIconBox(IconGlyph{0xE2F3}, 28, false, this);
    h->addWidget(m_box, 0, Qt::AlignVCenter);
    m_text = plainLabel(QString(), activeTheme().text.bodyMedium.withColor(TolvaTokens::of(this).ink), this);
    h->addWidget(m_text, 1);
}

void InviteCard::setCard(const InvitePreviewCard& card) {
    m_emoji->setText(card.emoji);
    // The emoji and the glyph box share one place in the row, and exactly one is shown per card.
    // Both flags must come from the same test, or the row would hold two icons or none.
    m_emoji->setVisible(!card.emoji.isEmpty());
    m_box->setVisible(card.emoji.isEmpty());
    m_text->setText(card.text);
}

QString InviteCard::text() const { return m_text->text(); }

void InviteCard::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    path.addRoundedRect(QRectF(rect()), 12, 12);
    p.fillPath(path, TolvaTokens::of(this).accentSoft);
}

// --- OrSeparator -------------------------------------------------------------------------------

OrSeparator::OrSeparator(QWidget* parent) : QWidget(parent) {
    auto* h = new QHBoxLayout(this);
    h->setContentsMargins(0, 4, 0, 4);
    h->setSpacing(12);
    // Both rules have stretch 1 and the word has 0, so they split the remaining width equally and
    // the word stays in the middle.
    h->addWidget(new Divider(this), 1, Qt::AlignVCenter);
    h->addWidget(plainLabel(QStringLiteral("o"), activeTheme().text.bodySmall, this), 0, Qt::AlignVCenter);
    h->addWidget(new Divider(this), 1, Qt::AlignVCenter);
}

}  // namespace verdanel
