/*
 * Turns a note in a small Markdown into a column of widgets and lets the user edit its raw text in
 * place. Parsing goes from lines to blocks, then from a block's text to inline runs, and each
 * block becomes one row. The notebook holds an empty prompt, the rendered note and an editor, and
 * rebuild() picks which of them shows from the text and the editable and editing flags. A finished
 * edit leaves the stored text alone: it goes out through a callback, and shows here once setText
 * brings it back.
 */
#include "ui/kit/markdown_notebook.h"

#include <QAbstractButton>
#include <QApplication>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPlainTextEdit>
#include <QRegularExpression>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTimer>
#include <QVBoxLayout>
#include <cmath>

#include "platform/desktop.h"
#include "ui/kit/dialogs.h"
#include "ui/kit/keys.h"
#include "ui/kit/kit_button.h"
#include "ui/kit/theme.h"
#include "ui/kit/tolva_icons.h"

namespace verdanel {

namespace {

// Leading space stays, unlike with trimmed(), because a marker counts only at the very start of a
// line: "  - a " becomes "  - a", still a paragraph.
QString withoutTrailingSpace(const QString& s) {
    qsizetype n = s.size();
    while (n > 0 && s[n - 1].isSpace()) --n;
    return s.left(n);
}

QFont textFont(double px, int weight = 400) {
    QFont f = activeTheme().font;
    f.setPixelSize(int(px));
    f.setWeight(QFont::Weight(weight));
    return f;
}

}  // namespace

// At each position the alternatives are tried in order, so "**b**" is read as bold before the
// single star gets a chance. Runs do not nest: what a mark encloses is kept as typed. "a **b** c"
// gives plain "a ", bold "b" and plain " c".
QList<MarkdownRun> markdownRuns(const QString& line) {
    static const QRegularExpression marks(QStringLiteral(R"(\*\*([^*]+)\*\*|\*([^*]+)\*|`([^`]+)`|(https?://[^\s)]+))"));
    QList<MarkdownRun> runs;
    qsizetype at = 0;
    auto it = marks.globalMatch(line);
    while (it.hasNext()) {
        const QRegularExpressionMatch m = it.next();
        if (m.capturedStart() > at) runs.append({MarkdownRun::Kind::plain, line.mid(at, m.capturedStart() - at)});
        // The first three groups need at least one character, so a non-empty capture tells which
        // alternative matched; with none of them filled, it was the address.
        if (m.capturedLength(1) > 0) runs.append({MarkdownRun::Kind::bold, m.captured(1)});
        else if (m.capturedLength(2) > 0) runs.append({MarkdownRun::Kind::italic, m.captured(2)});
        else if (m.capturedLength(3) > 0) runs.append({MarkdownRun::Kind::code, m.captured(3)});
        else runs.append({MarkdownRun::Kind::link, m.captured(4)});
        at = m.capturedEnd();
    }
    if (at < line.size()) runs.append({MarkdownRun::Kind::plain, line.mid(at)});
    return runs;
}

// Empty text still gives one block, a gap, since splitting an empty string yields one empty part.
// Removing trailing space also drops the carriage return of CRLF line ends.
QList<MarkdownBlock> markdownBlocks(const QString& text) {
    using K = MarkdownBlock::Kind;
    // The first match wins, so the box markers must stand before "- ": otherwise "- [x] pan" would
    // become a bullet reading "[x] pan".
    static const std::pair<const char16_t*, K> markers[] = {
        {u"### ", K::subheading}, {u"## ", K::heading}, {u"# ", K::heading},  {u"- [x] ", K::ticked},
        {u"- [X] ", K::ticked},   {u"- [ ] ", K::open},  {u"- ", K::bullet},  {u"* ", K::bullet},
        {u"> ", K::quote}};
    QList<MarkdownBlock> blocks;
    for (const QString& raw : text.split(u'\n')) {
        const QString line = withoutTrailingSpace(raw);
        MarkdownBlock b;
        if (line.trimmed().isEmpty()) {
            b.kind = K::gap;
            blocks << b;
            continue;
        }
        b.text = line;
        for (auto [marker, kind] : markers) {
            const QStringView m(marker);
            // A line holding only the marker lost its trailing space above; it still counts.
            if (line.startsWith(m) || line == m.chopped(1)) {
                b.kind = kind;
                // The bound covers a bare marker: "-" has one character against the two of "- ",
                // so the cut falls at 1 and the text is empty.
                b.text = line.mid(std::min(line.size(), m.size()));
                break;
            }
        }
        // Headings keep no runs, so stars or backticks in them are shown as typed.
        if (b.kind != K::heading && b.kind != K::subheading) b.runs = markdownRuns(b.text);
        blocks << b;
    }
    return blocks;
}

// --- Rendering ----------------------------------------------------------------------------------

MarkdownRunText::MarkdownRunText(const MarkdownBlock& block, std::function<void(const QUrl&)> open, QWidget* parent)
    : QTextBrowser(parent), m_block(block) {
    // With both kinds of opening off, a click only emits anchorClicked; the browser would
    // otherwise try to load the address into itself.
    setOpenLinks(false);
    setOpenExternalLinks(false);
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::LinksAccessibleByMouse);
    setContextMenuPolicy(Qt::NoContextMenu);
    viewport()->setAutoFillBackground(false);
    setAutoFillBackground(false);
    setFocusPolicy(Qt::NoFocus);
    QSizePolicy sp(QSizePolicy::Expanding, QSizePolicy::Preferred);
    sp.setHeightForWidth(true);
    setSizePolicy(sp);
    // The document's own margin would add to the measured height and set the text off from its
    // neighbours.
    document()->setDocumentMargin(0);
    fill();
    connect(this, &QTextBrowser::anchorClicked, this, [open = std::move(open)](const QUrl& url) {
        if (open) open(url);
    });
}

// Writes the whole document anew from the stored block, for the constructor and for theme changes,
// so it must not depend on what the document held before.
void MarkdownRunText::fill() {
    // Remembers which theme these colours came from, for changeEvent to compare.
    m_look = ThemeManager::currentGeneration();
    document()->clear();
    const TolvaTokens& t = activeTheme().tokens;
    const bool ticked = m_block.kind == MarkdownBlock::Kind::ticked;
    QTextCursor c(document());
    c.select(QTextCursor::Document);
    c.removeSelectedText();
    QTextBlockFormat bf;
    bf.setLineHeight(148, QTextBlockFormat::ProportionalHeight);
    c.setBlockFormat(bf);
    QTextCharFormat plain;
    plain.setFont(textFont(14));
    plain.setForeground(ticked ? t.inkFaint : t.inkMuted);
    plain.setFontStrikeOut(ticked);
    // Each run is inserted as text with its own format: nothing in the note is ever parsed as markup.
    for (const MarkdownRun& run : m_block.runs) {
        // Starting from a fresh copy of the base format keeps one run's bold or link look out of
        // the next.
        QTextCharFormat f = plain;
        switch (run.kind) {
        case MarkdownRun::Kind::plain: break;
        case MarkdownRun::Kind::bold:
            f.setFontWeight(QFont::Bold);
            f.setForeground(t.ink);
            break;
        case MarkdownRun::Kind::italic: f.setFontItalic(true); break;
        case MarkdownRun::Kind::code: {
            QFont mono = QFontDatabase::systemFont(QFontDatabase::FixedFont);
            mono.setPixelSize(12);
            f.setFont(mono);
            // setFont replaces the font properties as a whole, strike-out included, so a ticked
            // item's line has to be put back.
            f.setFontStrikeOut(ticked);
            f.setForeground(t.ink);
            f.setBackground(t.panel);
            break;
        }
        case MarkdownRun::Kind::link:
            f.setForeground(t.accent);
            f.setFontStrikeOut(false);
            f.setFontUnderline(true);
            f.setAnchor(true);
            // The target is the visible text itself, so the address shown is the address opened.
            f.setAnchorHref(run.text);
            break;
        }
        c.insertText(run.text, f);
    }
}

void MarkdownRunText::changeEvent(QEvent* e) {
    // The runs carry their inks in the document: a new theme writes them again.
    if (e->type() == QEvent::PaletteChange && m_look != ThemeManager::currentGeneration()) {
        fill();
        updateGeometry();
    }
    QTextBrowser::changeEvent(e);
}

// Lays the document out at `width` as a side effect, skipped when it already has that width. The
// height is rounded up, 41.4 to 42, so the last line is not cut.
int MarkdownRunText::heightForWidth(int width) const {
    QTextDocument* d = document();
    if (!qFuzzyCompare(d->textWidth(), double(width))) d->setTextWidth(width);
    return int(std::ceil(d->size().height()));
}

QSize MarkdownRunText::sizeHint() const {
    const int w = width() > 0 ? width() : 300;
    return {w, heightForWidth(w)};
}

// The minimum height is the full text height at the current width, so a layout cannot squeeze
// lines out of view; below 40 pixels it is measured at 40.
QSize MarkdownRunText::minimumSizeHint() const { return {40, heightForWidth(std::max(width(), 40))}; }

void MarkdownRunText::resizeEvent(QResizeEvent* e) {
    QTextBrowser::resizeEvent(e);
    // A new width can wrap the text into more or fewer lines. The layout is asked again only when
    // the height no longer fits, which lets the exchange settle.
    if (height() != heightForWidth(width())) updateGeometry();
}

namespace {

// The box of a quotation: `accent` border on the left, `panel` behind, right corners rounded.
class QuoteBox : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const TolvaTokens t = TolvaTokens::of(this);
        // Leaves 4 pixels unpainted above and below, so a box 40 high is painted from 4 to 36. The
        // top and bottom margins in blockWidget count on this.
        const QRectF r(0, 4, width(), height() - 8);
        QPainterPath path;
        path.moveTo(r.topLeft());
        path.lineTo(r.right() - 6, r.top());
        path.quadTo(r.topRight(), QPointF(r.right(), r.top() + 6));
        path.lineTo(r.right(), r.bottom() - 6);
        path.quadTo(r.bottomRight(), QPointF(r.right() - 6, r.bottom()));
        path.lineTo(r.bottomLeft());
        path.closeSubpath();
        QColor bg = t.panel;
        bg.setAlphaF(0.7f);
        p.fillPath(path, bg);
        QColor bar = t.accent;
        bar.setAlphaF(0.7f);
        p.fillRect(QRectF(r.left(), r.top(), 3, r.height()), bar);
    }
};

// The row comes back without a parent; adding it to a layout installed on a widget gives it one.
// Each text keeps its own copy of `open`.
QWidget* blockWidget(const MarkdownBlock& b, const std::function<void(const QUrl&)>& open) {
    using K = MarkdownBlock::Kind;
    const TolvaTokens& t = activeTheme().tokens;
    switch (b.kind) {
    case K::gap: {
        auto* w = new QWidget;
        w->setFixedHeight(8);
        return w;
    }
    case K::heading:
    case K::subheading: {
        QLabel* l = plainLabel(b.text, TextStyle{textFont(16, 700), t.ink});
        // Both heading levels share one font; only the space above tells them apart.
        l->setContentsMargins(0, b.kind == K::heading ? 12 : 8, 0, 4);
        return l;
    }
    case K::ticked:
    case K::open:
    case K::bullet: {
        auto* row = new QWidget;
        auto* h = new QHBoxLayout(row);
        h->setContentsMargins(0, 2, 0, 2);
        h->setSpacing(4);
        QWidget* marker;
        if (b.kind == K::bullet) {
            QLabel* dot = plainLabel(QStringLiteral("•"), TextStyle{textFont(16, 700), t.accent});
            dot->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
            marker = dot;
        } else if (b.kind == K::ticked) {
            marker = new TolvaIcon(IconGlyph{0xE186, IconFont::fill}, 16, t.accent);
        } else {
            marker = new TolvaIcon(IconGlyph{0xE45F}, 16, t.inkFaint);
        }
        // One width for dots and boxes makes the texts line up: 22 plus the spacing of 4 starts
        // them all at 26.
        marker->setFixedWidth(22);
        h->addWidget(marker, 0, Qt::AlignTop);
        h->addWidget(new MarkdownRunText(b, open), 1);
        return row;
    }
    case K::quote: {
        auto* box = new QuoteBox;
        auto* v = new QVBoxLayout(box);
        // The 4 is the strip QuoteBox leaves unpainted, the 8 the padding inside the painted part.
        v->setContentsMargins(12, 4 + 8, 8, 4 + 8);
        v->addWidget(new MarkdownRunText(b, open));
        return box;
    }
    case K::paragraph: {
        auto* text = new MarkdownRunText(b, open);
        // The wrapper adds the same 2 pixels above and below as list rows have. shownText() needs
        // it too: findChild looks at descendants only and would miss a text that was the row
        // itself.
        auto* wrap = new QWidget;
        auto* v = new QVBoxLayout(wrap);
        v->setContentsMargins(0, 2, 0, 2);
        v->addWidget(text);
        return wrap;
    }
    }
    return new QWidget;
}

}  // namespace

MarkdownBody::MarkdownBody(QWidget* parent) : QWidget(parent) {
    setObjectName(keys::notebookBody());
    m_column = new QVBoxLayout(this);
    m_column->setContentsMargins(0, 0, 0, 0);
    m_column->setSpacing(0);
}

void MarkdownBody::setText(const QString& text) {
    // The count lets the first call through even with an empty text, which equals the initial
    // m_text.
    if (text == m_text && m_column->count() > 0) return;
    m_text = text;
    // takeAt hands over the layout item but not its widget, which remains a child of this body, so
    // both are deleted.
    while (QLayoutItem* item = m_column->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    // Looks m_open up at click time, so a handler set after the rows were built still gets their
    // clicks.
    auto open = [this](const QUrl& url) {
        if (m_open) m_open(url);
    };
    for (const MarkdownBlock& b : markdownBlocks(text)) m_column->addWidget(blockWidget(b, open));
}

// Labels at the top level are headings; other rows are searched for their text, which passes over
// markers. Gaps give empty lines, so "# A", an empty line and "- b" come out as "A", "" and "b".
QString MarkdownBody::shownText() const {
    QStringList lines;
    for (int i = 0; i < m_column->count(); ++i) {
        QWidget* w = m_column->itemAt(i)->widget();
        if (auto* l = qobject_cast<QLabel*>(w)) {
            lines << l->text();
            continue;
        }
        auto* text = w ? w->findChild<QTextBrowser*>() : nullptr;
        lines << (text ? text->toPlainText() : QString());
    }
    return lines.join(u'\n');
}

// --- The block ----------------------------------------------------------------------------------

namespace {

// The clickable prompt of an empty note.
class EmptyPrompt : public QAbstractButton {
public:
    explicit EmptyPrompt(QWidget* parent = nullptr) : QAbstractButton(parent) {
        setCursor(Qt::PointingHandCursor);
        // Hover makes Qt repaint on enter and leave; paintEvent relies on that, since it draws
        // only under the mouse.
        setAttribute(Qt::WA_Hover);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        if (!underMouse()) return;
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        QPainterPath path;
        path.addRoundedRect(QRectF(rect()), 6, 6);
        p.fillPath(path, TolvaTokens::of(this).panelHigh);
    }
};

QLabel* titleLabel() {
    QFont f = textFont(12, 600);
    f.setLetterSpacing(QFont::AbsoluteSpacing, 0.2);
    QLabel* l = plainLabel({}, TextStyle{f, activeTheme().tokens.inkFaint});
    l->setWordWrap(false);
    return l;
}

QLabel* hintLabel(const QString& text) {
    return plainLabel(text, TextStyle{textFont(12), activeTheme().tokens.inkFaint});
}

}  // namespace

// Builds the three sections once, stacked in one column. Later changes only show, hide or refill
// them, so the member pointers stay valid for the notebook's life.
MarkdownNotebook::MarkdownNotebook(QWidget* parent) : QWidget(parent) {
    const TolvaTokens& t = activeTheme().tokens;
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);

    auto* empty = new EmptyPrompt;
    empty->setObjectName(keys::notebookEmpty());
    auto* eh = new QHBoxLayout(empty);
    eh->setContentsMargins(0, 8, 0, 8);
    eh->setSpacing(8);
    eh->addWidget(new TolvaIcon(IconGlyph{0xE63F}, 16, t.inkFaint));
    m_emptyText = hintLabel({});
    m_emptyText->setWordWrap(false);
    // Lets a long placeholder be cut in a narrow column instead of setting a minimum width for the
    // whole block.
    m_emptyText->setMinimumWidth(1);
    eh->addWidget(m_emptyText, 1);
    connect(empty, &QAbstractButton::clicked, this, &MarkdownNotebook::startEditing);
    m_emptyRow = empty;
    outer->addWidget(m_emptyRow);

    m_show = new QWidget;
    auto* sv = new QVBoxLayout(m_show);
    sv->setContentsMargins(0, 0, 0, 0);
    sv->setSpacing(0);
    auto* sh = new QHBoxLayout;
    m_showTitle = titleLabel();
    sh->addWidget(m_showTitle, 1);
    m_edit = new KitButton(ButtonVariant::icon);
    m_edit->setObjectName(keys::notebookEdit());
    m_edit->setGlyph(IconGlyph{0xE3B5});
    m_edit->setProperty(kIconSizeProperty, 16.0);
    m_edit->setToolTip(plainToolTip(QStringLiteral("Editar notas")));
    m_edit->setAccessibleName(QStringLiteral("Editar notas"));
    connect(m_edit, &QAbstractButton::clicked, this, &MarkdownNotebook::startEditing);
    sh->addWidget(m_edit);
    sv->addLayout(sh);
    m_body = new MarkdownBody;
    m_body->setOpen([this](const QUrl& url) { openUrl(url); });
    sv->addWidget(m_body);
    m_expand = dialogButton(ButtonVariant::text, {});
    m_expand->setObjectName(keys::notebookExpand());
    connect(m_expand, &QAbstractButton::clicked, this, [this] {
        // Only the flag changes here; rebuild() cuts the text again and renames the button.
        m_expanded = !m_expanded;
        rebuild();
    });
    sv->addWidget(m_expand, 0, Qt::AlignLeft);
    outer->addWidget(m_show);

    m_editor = new QWidget;
    auto* ev = new QVBoxLayout(m_editor);
    ev->setContentsMargins(0, 0, 0, 0);
    ev->setSpacing(8);
    auto* eth = new QHBoxLayout;
    m_editTitle = titleLabel();
    eth->addWidget(m_editTitle, 1);
    QLabel* saveHint = hintLabel(QStringLiteral("Esc o clic fuera para guardar"));
    saveHint->setWordWrap(false);
    eth->addWidget(saveHint);
    ev->addLayout(eth);
    m_field = new QPlainTextEdit;
    m_field->setObjectName(keys::notebookField());
    m_field->setFrameShape(QFrame::NoFrame);
    m_field->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_field->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Tab moves on instead of typing a tab, and the loss of focus then ends the edit.
    m_field->setTabChangesFocus(true);
    m_field->document()->setDocumentMargin(0);
    m_field->setFont(textFont(14));
    QPalette fp = m_field->palette();
    // A see-through base lets the card painted by the notebook show behind the text.
    fp.setColor(QPalette::Base, Qt::transparent);
    fp.setColor(QPalette::Text, t.ink);
    fp.setColor(QPalette::PlaceholderText, t.inkFaint);
    m_field->setPalette(fp);
    m_field->viewport()->setAutoFillBackground(false);
    m_field->installEventFilter(this);
    connect(m_field->document(), &QTextDocument::contentsChanged, this, &MarkdownNotebook::fitField);
    ev->addWidget(m_field);
    ev->addWidget(hintLabel(QStringLiteral("# título · - lista · - [ ] casilla · **negrita** · *cursiva* · enlaces")));
    outer->addWidget(m_editor);

    if (ThemeManager* tm = ThemeManager::instance()) connect(tm, &ThemeManager::changed, this, [this] { update(); });
    // Runs last because it reaches into all three sections and the outer layout.
    rebuild();
}

// An edit may still be open, with the filter on the application. Removing a filter that is not
// installed does nothing.
MarkdownNotebook::~MarkdownNotebook() { qApp->removeEventFilter(this); }

void MarkdownNotebook::setText(const QString& text) {
    if (text == m_text) return;
    m_text = text;
    // During an edit the new text is only stored: finishEditing() shows it and compares the field
    // against it, not against the text the edit began with.
    if (!m_editing) rebuild();
}

void MarkdownNotebook::setEditable(bool editable) {
    m_editable = editable;
    rebuild();
}

void MarkdownNotebook::setTitle(const QString& title) {
    m_title = title;
    m_showTitle->setText(title);
    m_editTitle->setText(title);
}

void MarkdownNotebook::setPlaceholder(const QString& placeholder) {
    m_placeholder = placeholder;
    m_emptyText->setText(placeholder);
    m_field->setPlaceholderText(placeholder);
}

void MarkdownNotebook::setFramed(bool framed) {
    m_framed = framed;
    rebuild();
}

// Chooses the section from three facts. With text: the note, or the editor while editing. Without
// text: the prompt if editable, the editor while editing, otherwise nothing. A note of white space
// alone counts as empty.
void MarkdownNotebook::rebuild() {
    const QString trimmed = m_text.trimmed();
    const bool hidden = trimmed.isEmpty() && !m_editable && !m_editing;
    const bool emptyPrompt = trimmed.isEmpty() && m_editable && !m_editing;
    m_emptyRow->setVisible(emptyPrompt);
    m_editor->setVisible(m_editing);
    m_show->setVisible(!m_editing && !trimmed.isEmpty());
    if (!m_editing && !trimmed.isEmpty()) {
        const QStringList lines = trimmed.split(u'\n');
        // Folding starts above 10 lines but leaves 8, so the button always reveals at least three:
        // 10 lines show whole, 11 show 8 and hide 3.
        const bool longNote = lines.size() > 10;
        m_body->setText(longNote && !m_expanded ? lines.mid(0, 8).join(u'\n') : trimmed);
        m_edit->setVisible(m_editable);
        m_expand->setVisible(longNote);
        m_expand->setText(m_expanded ? QStringLiteral("Mostrar menos")
                                     : QStringLiteral("Mostrar todo (%1 líneas)").arg(lines.size()));
    }
    // A hidden block gives up its margins too, so an empty note nobody can edit takes no room even
    // when framed.
    layout()->setContentsMargins(m_framed && !hidden ? QMargins(16, 12, 12, 12) : QMargins());
    updateGeometry();
    update();
}

// The field has no scroll bars, so its height has to follow the text at each change. With a line
// spacing of 20, two lines give max(60, 40) + 4 = 64 and five give 104.
void MarkdownNotebook::fitField() {
    // At least three lines, then as tall as the text.
    const QFontMetricsF fm(m_field->font());
    const double line = fm.lineSpacing();
    const double docHeight = m_field->document()->size().height() * line;  // plain text layouts count lines
    m_field->setFixedHeight(int(std::ceil(std::max(3.0 * line, docHeight))) + 4);
}

// Does nothing when read-only or already editing, so text being typed is not overwritten by the
// stored note. The flag is set before rebuild(), which reads it to show the editor.
void MarkdownNotebook::startEditing() {
    if (!m_editable || m_editing) return;
    m_field->setPlainText(m_text);
    m_editing = true;
    rebuild();
    fitField();
    // Watches the whole application because a click on something that takes no focus leaves the
    // field focused and sends it no FocusOut.
    qApp->installEventFilter(this);
    // Focus waits until the click that started the edit has been handled; the edit may be over by
    // then, hence the check.
    QTimer::singleShot(0, this, [this] {
        if (m_editing) m_field->setFocus(Qt::OtherFocusReason);
    });
}

// May be called several times for one edit, as when a click outside also takes the focus: the
// first call ends it and the rest return at once.
void MarkdownNotebook::finishEditing() {
    if (!m_editing) return;
    // Cleared before rebuild() hides the focused field, so the FocusOut this causes does not queue
    // another finish.
    m_editing = false;
    qApp->removeEventFilter(this);
    const QString edited = withoutTrailingSpace(m_field->toPlainText());
    rebuild();
    // Trailing space is ignored on both sides: a stored "a " left as "a" is no change. The
    // callback comes last, when editing is already off, so a setText made from it is shown at
    // once.
    if (edited != withoutTrailingSpace(m_text) && m_onChanged) m_onChanged(edited);
}

// Serves two installations: one on the field for its whole life, one on the application during an
// edit. The field's events can therefore arrive here twice, which finishEditing() tolerates.
bool MarkdownNotebook::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_field) {
        if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
            finishEditing();
            // Consuming Esc keeps it from going on to a surrounding dialog, which would close on
            // it.
            return true;
        }
        // Leaving for another window counts as well. The finish is queued so that the editor is
        // not hidden in the middle of a focus change.
        if (event->type() == QEvent::FocusOut && m_editing) QTimer::singleShot(0, this, &MarkdownNotebook::finishEditing);
        return false;
    }
    if (m_editing && event->type() == QEvent::MouseButtonPress) {
        auto* w = qobject_cast<QWidget*>(watched);
        // Presses land on the field's viewport, so its descendants count as inside. Other windows,
        // such as menus, are left out; the notebook's own title and hints count as outside. The
        // press still reaches its target, as the filter returns false.
        if (w && w->isWindowType() == false && w != m_field && !m_field->isAncestorOf(w) && w->window() == window())
            QTimer::singleShot(0, this, &MarkdownNotebook::finishEditing);
    }
    return false;
}

void MarkdownNotebook::openUrl(const QUrl& url) {
    // Only web addresses ever leave the application.
    if (!url.isValid() || (url.scheme() != u"http" && url.scheme() != u"https") || url.host().isEmpty()) return;
    // The opener is borrowed, not deleted here, so it has to outlive its use by the notebook.
    if (m_opener) {
        m_opener->open(url);
        return;
    }
    static DesktopUrlOpener desktop;
    desktop.open(url);
}

void MarkdownNotebook::paintEvent(QPaintEvent*) {
    // The same condition as in rebuild(); the two must change together, or a frame would be drawn
    // around a block without margins.
    const bool hidden = m_text.trimmed().isEmpty() && !m_editable && !m_editing;
    if (!m_framed || hidden) return;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const TolvaTokens t = TolvaTokens::of(this);
    QColor outline = t.border;
    if (m_editing) {
        outline = t.accent;
        outline.setAlphaF(0.45f);
    }
    QPainterPath path;
    // The half-pixel inset centres the one-pixel outline on whole pixels, which keeps its straight
    // sides sharp and inside the widget.
    path.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 16, 16);
    p.fillPath(path, t.card);
    p.setPen(QPen(outline, 1));
    p.drawPath(path);
}

}  // namespace verdanel
