/*
 * Provides the building blocks of the task page: a clickable row, a highlighter for tags, a text
 * field as tall as its text and a removable label chip. The row and the chip paint their own
 * background and leave the content to child widgets. In the text field, changes of text, style or
 * width all lead to fitHeight, which fixes the height that sizeHint computes. Colours come from
 * the active theme or from the caller.
 */
#include "ui/tasks/task_detail_widgets.h"
#include "ui/kit/keyboard_focus.h"

#include <QAbstractTextDocumentLayout>
#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QTextDocument>

#include "ui/kit/controls.h"
#include "ui/kit/dialogs.h"
#include "ui/kit/keys.h"

#include <QLabel>
#include <cmath>

namespace verdanel {

namespace {
constexpr IconGlyph kCross{0xE4F7};
}

// ---------------------------------------------------------------------------------------------
// DetailRow

DetailRow::DetailRow(QWidget* parent) : QAbstractButton(parent) {
    // Buttons keep their size hint as their least width; a row shrinks with the page instead.
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    setAttribute(Qt::WA_Hover);
    // The row can be reached with the Tab key, but a click does not give it the focus.
    setFocusPolicy(Qt::TabFocus);
    setCursor(Qt::PointingHandCursor);
}

void DetailRow::setDivided(bool divided) {
    if (divided == m_divided) return;
    m_divided = divided;
    update();
}

// Switches cursor, keyboard focus and highlight together. The row is not disabled for this,
// because disabling a widget also disables its children, and the buttons inside must keep working.
void DetailRow::setReacts(bool reacts) {
    m_reacts = reacts;
    setCursor(reacts ? Qt::PointingHandCursor : Qt::ArrowCursor);
    setFocusPolicy(reacts ? Qt::TabFocus : Qt::NoFocus);
    update();
}

// Lets clicks on texts and icons reach the row beneath them, while buttons and line edits keep
// their own. It covers only the children present at the time of the call, so it belongs after the
// row has been filled.
void DetailRow::passMouseThroughLabels() {
    for (QWidget* child : findChildren<QWidget*>())
        if (!qobject_cast<QAbstractButton*>(child) && !child->inherits("QLineEdit"))
            child->setAttribute(Qt::WA_TransparentForMouseEvents);
}

// The size follows the layout's content; the fixed figures apply only to a row that has no layout
// yet.
QSize DetailRow::sizeHint() const {
    return layout() ? layout()->sizeHint() : QSize(200, 44);
}

QSize DetailRow::minimumSizeHint() const {
    return layout() ? layout()->minimumSize() : QSize(0, 44);
}

void DetailRow::paintEvent(QPaintEvent*) {
    QPainter p(this);
    const Theme& th = activeTheme();
    if (m_reacts && isEnabled() && (m_hovered || KeyboardFocus::shows(this))) p.fillRect(rect(), th.hoverColor);
    // The dividing line is painted after the highlight, which would otherwise cover it.
    if (m_divided) p.fillRect(QRect(0, 0, width(), 1), th.tokens.border);
}

void DetailRow::enterEvent(QEnterEvent* e) {
    m_hovered = true;
    update();
    QAbstractButton::enterEvent(e);
}

void DetailRow::leaveEvent(QEvent* e) {
    m_hovered = false;
    update();
    QAbstractButton::leaveEvent(e);
}

// ---------------------------------------------------------------------------------------------
// HashtagHighlighter

HashtagHighlighter::HashtagHighlighter(QTextDocument* document) : QSyntaxHighlighter(document) {}

// Colours depend on the brightness, so a change has to run highlightBlock again over the whole
// document; an equal value skips that work.
void HashtagHighlighter::setBrightness(Brightness brightness) {
    if (brightness == m_brightness) return;
    m_brightness = brightness;
    rehighlight();
}

void HashtagHighlighter::highlightBlock(const QString& text) {
    // The same runs the rows draw, so a tag reads alike in the list and here.
    for (const TextRun& run : hashtagSpansOf(text, m_brightness)) {
        if (!run.tag) continue;
        QTextCharFormat f;
        // A weight of zero means the run names none, and 600 takes its place.
        f.setFontWeight(run.weight ? run.weight : 600);
        if (run.color) f.setForeground(*run.color);
        setFormat(run.start, int(run.text.size()), f);
    }
}

// ---------------------------------------------------------------------------------------------
// DetailTextEdit

DetailTextEdit::DetailTextEdit(int minLines, qsizetype longest, QWidget* parent)
    : QTextEdit(parent), m_minLines(minLines), m_longest(longest) {
    setAcceptRichText(false);
    setFrameShape(QFrame::NoFrame);
    // With both scroll bars off, hidden lines could not be reached by them, so the height has to
    // follow the text.
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setLineWrapMode(QTextEdit::WidgetWidth);
    // Tab moves on to the next widget instead of typing a tab character.
    setTabChangesFocus(true);
    viewport()->setAutoFillBackground(false);
    setAutoFillBackground(false);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    document()->setDocumentMargin(2);
    // The document reports a new size when typing adds a line or the text wraps differently, and
    // the field grows or shrinks with it.
    connect(document()->documentLayout(), &QAbstractTextDocumentLayout::documentSizeChanged, this,
            [this] { fitHeight(); });
}

// Sets only what differs, so that a refresh with the same style does not lay the text out again.
// The line height in m_lineHeight is size times factor: 14 with 1.5 gives 21.
void DetailTextEdit::setStyle(const TextStyle& style, double lineHeight) {
    if (font() != style.font) setFont(style.font);
    m_lineHeight = style.size() * lineHeight;
    if (palette().color(QPalette::Text) != style.color || palette().color(QPalette::Base) != Qt::transparent) {
        QPalette pal = palette();
        pal.setColor(QPalette::Text, style.color);
        pal.setColor(QPalette::Base, Qt::transparent);
        setPalette(pal);
    }
    if (lineHeight != m_lineFactor) {
        m_lineFactor = lineHeight;
        applyLineHeight();
    }
    fitHeight();
}

void DetailTextEdit::setText(const QString& text) {
    // A word the line cannot hold is broken anywhere, which costs far more than words do: one
    // that long (a link of a whole page, a row of symbols) ends the part shown too.
    constexpr qsizetype kLongestWord = 1000;
    // A value of -1 means the text is shown whole. Otherwise only the part before the limit is
    // searched for long words, since the rest is not shown anyway.
    qsizetype cut = text.size() > m_longest ? m_longest : -1;
    const qsizetype scanned = cut < 0 ? text.size() : cut;
    for (qsizetype i = 0, word = 0; i < scanned; ++i) {
        word = text.at(i).isSpace() ? 0 : word + 1;
        // In a single word of 1200 characters the counter reaches 1001 at index 1000, so the cut
        // falls there and exactly 1000 characters remain.
        if (word > kLongestWord) {
            cut = i;
            break;
        }
    }
    m_cut = cut >= 0;
    // The full text is kept aside when only a part is shown, and the field becomes read-only, so
    // that an edit cannot turn the shortened text into the real one.
    m_given = m_cut ? text : QString();
    setReadOnly(m_cut);
    if (m_cut) {
        // The cut moves back until it stands before a whole character. Otherwise it could split a
        // surrogate pair or separate an accent from its letter.
        qsizetype at = cut;
        while (at > 0 && (text.at(at).isLowSurrogate() || text.at(at).isMark())) --at;
        setPlainText(text.left(at) + QChar(0x2026));
    } else {
        setPlainText(text);
    }
    // setPlainText builds new blocks, which do not have the line height yet.
    applyLineHeight();
}

void DetailTextEdit::applyLineHeight() {
    // Every block takes the line height; lines typed later inherit it from their block. Not a
    // step the user could undo.
    const bool modified = document()->isModified();
    // Turning undo off also empties the undo stack, so earlier steps are gone after this call, not
    // just this one.
    document()->setUndoRedoEnabled(false);
    QTextCursor c(document());
    c.select(QTextCursor::Document);
    QTextBlockFormat bf;
    // Qt expects a percentage here, so a factor of 1.5 is passed as 150.
    bf.setLineHeight(m_lineFactor * 100, QTextBlockFormat::ProportionalHeight);
    c.mergeBlockFormat(bf);
    document()->setUndoRedoEnabled(true);
    // The format change marks the document as modified; the earlier state is restored because the
    // user has typed nothing.
    document()->setModified(modified);
    fitHeight();
}

void DetailTextEdit::setPlaceholderColor(const QColor& color) {
    if (palette().color(QPalette::PlaceholderText) == color) return;
    QPalette pal = palette();
    pal.setColor(QPalette::PlaceholderText, color);
    setPalette(pal);
}

QSize DetailTextEdit::sizeHint() const {
    const double doc = document()->size().height();
    // The field is never lower than its least number of lines. Three lines of 21 with a margin of
    // 2 above and below need 67, and a taller document wins. Rounding up keeps the last line from
    // losing a fraction of a pixel.
    const int h = int(std::ceil(std::max(doc, m_minLines * m_lineHeight + 2 * document()->documentMargin())));
    return {200, h};
}

void DetailTextEdit::fitHeight() {
    const int h = sizeHint().height();
    // Setting the height causes a resize event, which calls this method again. The comparison ends
    // that circle as soon as the height fits.
    if (height() != h) setFixedHeight(h);
}

void DetailTextEdit::focusOutEvent(QFocusEvent* e) {
    QTextEdit::focusOutEvent(e);
    emit focusLost();
}

void DetailTextEdit::resizeEvent(QResizeEvent* e) {
    // A new width can wrap the lines differently, so the height is checked after the base class
    // has taken in the new size.
    QTextEdit::resizeEvent(e);
    fitHeight();
}

// ---------------------------------------------------------------------------------------------
// LabelChip

LabelChip::LabelChip(const QString& label, bool removable, std::function<void()> onRemove, QWidget* parent)
    : QWidget(parent), m_label(label) {
    auto* row = new QHBoxLayout(this);
    const TextStyle style = TolvaType::label(labelColor(label, activeTheme().brightness)).withWeight(600);
    // The right margin shrinks from 10 to 2 when a remove button follows, as the button brings
    // space of its own around its cross.
    row->setContentsMargins(10, 2, removable ? 2 : 10, 2);
    row->setSpacing(2);
    QLabel* text = plainLabel(QStringLiteral("#") + label, style);
    text->setWordWrap(false);
    row->addWidget(text);
    if (removable) {
        auto* remove = new GlyphButton(kCross, 14, 24, this);
        remove->setObjectName(keys::detailLabelRemove(label));
        remove->setToolTip(QStringLiteral("Quitar etiqueta"));
        connect(remove, &QAbstractButton::clicked, this, [onRemove] {
            // The callback may be empty, and calling an empty std::function would throw.
            if (onRemove) onRemove();
        });
        row->addWidget(remove);
    }
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void LabelChip::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const Theme& th = activeTheme();
    QColor fill = labelColor(m_label, th.brightness);
    // The background is the label's own colour at 12 percent opacity, so the text in the full
    // colour stays readable on it.
    fill.setAlphaF(0.12);
    p.setPen(QPen(th.tokens.border, 1));
    p.setBrush(fill);
    // A line one pixel wide is centred on its path. Moving the path half a pixel inwards puts the
    // border on whole pixels and keeps it inside the widget.
    p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 8, 8);
}

}  // namespace verdanel
