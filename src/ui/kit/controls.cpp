/*
 * Supplies the smaller widgets shared across the interface: text with coloured hashtags, a
 * password field, an empty state, a hover wrapper, a spinner, group headers and view mode
 * segments. Hashtag text goes through the most steps: it is split into runs, overlong words are
 * shortened, and the lines are laid out, with the same layout routine serving measuring, painting
 * and hit testing. The other widgets report clicks through callbacks that may be unset. Group
 * headers and segments don't change their own state on a click; their owner does that through
 * setters, which animate the change.
 */
#include "ui/kit/controls.h"
#include "ui/kit/keyboard_focus.h"

#include <QScrollArea>

#include <QAction>
#include <QContextMenuEvent>
#include <QEnterEvent>
#include <QFontMetricsF>
#include <QHash>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QTextLayout>
#include <QTimer>
#include <QVBoxLayout>
#include <cmath>

#include "core/hashtags.h"
#include "ui/kit/dialogs.h"
#include "ui/kit/keys.h"
#include "ui/kit/pixel_art.h"
#include "ui/kit/theme.h"

namespace verdanel {

void setSeeThroughWidget(QScrollArea* area, QWidget* widget) {
    area->viewport()->setAutoFillBackground(false);
    area->setWidget(widget);
    // Must come after setWidget, because QScrollArea turns the widget's background filling on
    // there.
    widget->setAutoFillBackground(false);
}

namespace {

// Both tables are read with the same index, so an entry must keep its position in each for a label
// to have matching light and dark colours.
constexpr QRgb kLabelLight[8] = {0xFF2F6B3F, 0xFF2A6C8A, 0xFF9E4068, 0xFFA33E25,
                                 0xFF9C4E1C, 0xFF8A590A, 0xFF6B4E9A, 0xFF1F6F6A};
constexpr QRgb kLabelDark[8] = {0xFF7CC48A, 0xFF6FB7D4, 0xFFE79BBA, 0xFFEF8A70,
                                0xFFE6A06A, 0xFFF2C35B, 0xFFB9A2E6, 0xFF6CC7BE};

}  // namespace

std::array<QColor, 8> labelPalette(Brightness brightness) {
    const QRgb* palette = brightness == Brightness::dark ? kLabelDark : kLabelLight;
    std::array<QColor, 8> out;
    for (int i = 0; i < 8; ++i) out[size_t(i)] = QColor::fromRgba(palette[i]);
    return out;
}

// The index depends on the tag alone, so a theme change swaps the shade but not the label's place
// in the palette. "ab" gives 97 x 31 + 98 = 3105, and 3105 % 8 = 1. Letter case counts, and
// changing the multiplier or the table order would recolour existing labels.
QColor labelColor(const QString& tag, Brightness brightness) {
    quint64 h = 0;
    // The remainder at each step keeps h below 2^31, so the product always fits in 64 bits.
    for (QChar u : tag) h = (h * 31 + u.unicode()) % (quint64(1) << 31);
    const QRgb* palette = brightness == Brightness::dark ? kLabelDark : kLabelLight;
    return QColor::fromRgba(palette[h % 8]);
}

// The runs cover the whole text in order without gaps, and each `start` is an offset into it. With
// a span from 4 to 9, "ver #casa hoy" becomes "ver " at 0, "#casa" at 4 and " hoy" at 9. Later
// steps rely on this order.
QList<TextRun> hashtagSpansOf(const QString& text, Brightness brightness, bool muted, bool clickable) {
    QList<TextRun> runs;
    qsizetype previousEnd = 0;
    for (const HashtagSpan& span : hashtagSpans(text)) {
        if (span.start > previousEnd)
            runs.append({text.mid(previousEnd, span.start - previousEnd), int(previousEnd)});
        TextRun tag;
        tag.text = text.mid(span.start, span.end - span.start);
        tag.start = int(span.start);
        tag.tag = span.tag;
        tag.weight = 600;
        // A muted tag keeps its weight but has no colour of its own, so it is drawn in the
        // painter's pen colour.
        if (!muted) tag.color = labelColor(span.tag, brightness);
        tag.clickable = clickable;
        runs.append(tag);
        previousEnd = span.end;
    }
    // An empty text still gives one empty run, so the result is never an empty list.
    if (previousEnd < text.size() || runs.isEmpty()) runs.append({text.mid(previousEnd), int(previousEnd)});
    return runs;
}

// Shortens each word wider than a line and moves the runs to match. While the output is built,
// `map` records where every source unit ended up; the runs are then cut again from the output
// through that map. The text and runs come back unchanged when no word had to be cut.
RunText elideLongWords(const QString& text, const QList<TextRun>& runs, const QFont& font, double width) {
    if (width <= 0) return {text, runs};
    // Words come in order, and so do the runs: the run of a word's start only moves forward.
    qsizetype run = 0;
    // The cursor `run` is kept between calls, so positions must be asked in rising order. Weight 0
    // means the font's own. A word that spans several runs is measured in the weight of its first
    // unit.
    const auto weightAt = [&](qsizetype i) {
        while (run < runs.size() && i >= runs[run].start + runs[run].text.size()) ++run;
        return run < runs.size() && i >= runs[run].start ? runs[run].weight : 0;
    };
    QHash<int, QFontMetricsF> metrics;  // by weight
    const auto metricsFor = [&](int weight) -> const QFontMetricsF& {
        auto it = metrics.find(weight);
        if (it == metrics.end()) {
            QFont f = font;
            if (weight) f.setWeight(QFont::Weight(weight));
            it = metrics.insert(weight, QFontMetricsF(f));
        }
        // The reference points into the hash and is only good until the next insertion; the loop
        // below uses it within the pass that fetched it.
        return *it;
    };
    QString out;
    // The extra slot stands for the end of the text, so a run that reaches the end can be mapped
    // too.
    QList<int> map(text.size() + 1, 0);  // each source unit's place in `out`
    bool cut = false;
    qsizetype i = 0;
    while (i < text.size()) {
        if (text.at(i).isSpace()) {
            map[i] = int(out.size());
            out += text.at(i++);
            continue;
        }
        qsizetype end = i;
        while (end < text.size() && !text.at(end).isSpace()) ++end;
        const QString word = text.mid(i, end - i);
        const QFontMetricsF& fm = metricsFor(weightAt(i));
        // A word longer than a line can ever hold is not measured whole.
        if (showableLength(word, width, 1) == word.size() && fm.horizontalAdvance(word) <= width) {
            for (qsizetype k = i; k < end; ++k) map[k] = int(out.size() + (k - i));
            out += word;
        } else {
            cut = true;
            const qsizetype keep = prefixFittingEllipsis(word, fm, width);
            const int base = int(out.size());
            // Units past the cut all point at the ellipsis. If "bbbbbb" in "a bbbbbb c" keeps 3,
            // units 2 to 4 stay at 2 to 4, units 5 to 7 map to 5, and the following space moves
            // from 8 to 6.
            for (qsizetype k = 0; k < word.size(); ++k) map[i + k] = base + int(std::min(k, keep));
            out += QStringView(word).left(keep);
            out += QChar(0x2026);
        }
        i = end;
    }
    if (!cut) return {text, runs};
    map[text.size()] = int(out.size());
    RunText result{out, {}};
    for (const TextRun& r : runs) {
        const int from = map[r.start], to = map[std::min<qsizetype>(text.size(), r.start + r.text.size())];
        // A run that lay wholly in the removed part of a word has no length left and is dropped.
        if (to <= from) continue;
        TextRun moved = r;
        moved.start = from;
        moved.text = out.mid(from, to - from);
        result.runs.append(moved);
    }
    return result;
}

// --- HashtagText -------------------------------------------------------------------------------

struct HashtagText::Laid {
    // Shared because QTextLayout can't be copied, while Laid is returned and replaced by value.
    std::shared_ptr<QTextLayout> layout;
    // The widest line's natural width, and the sum of the line steps.
    QSizeF size;
    int shownLength = 0;  // units of the laid text shown before an ellipsis
    QList<TextRun> runs;  // the runs over the laid text
};

HashtagText::HashtagText(const QString& text, QWidget* parent) : QWidget(parent) {
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    setText(text);
}

void HashtagText::setText(const QString& text) {
    m_text = text;
    rebuild();
}

// Without a style the text follows the active theme's bodyMedium.
void HashtagText::setTextStyle(std::optional<TextStyle> style) {
    m_style = std::move(style);
    rebuild();
}

// 0 means no limit, and negative values are treated as 0.
void HashtagText::setMaxLines(int lines) {
    m_maxLines = std::max(0, lines);
    rebuild();
}

void HashtagText::setMuted(bool muted) {
    m_muted = muted;
    rebuild();
}

// Rebuilding is needed because the runs are marked clickable only while a callback is set.
void HashtagText::setOnTag(std::function<void(const QString&)> onTag) {
    m_onTag = std::move(onTag);
    rebuild();
}

void HashtagText::rebuild() {
    // The previous runs (and their click targets) are dropped with every rebuild.
    const Brightness b = ThemeManager::instance() ? ThemeManager::instance()->brightness() : Brightness::light;
    // A text without '#' can't hold a tag, so it becomes one plain run without being scanned.
    if (!m_text.contains(QLatin1Char('#'))) m_runs = {TextRun{m_text, 0}};
    else m_runs = hashtagSpansOf(m_text, b, m_muted, bool(m_onTag));
    // Without tracking, moves arrive only while a button is held, and the cursor would not change
    // over a tag.
    setMouseTracking(tagTargetCount() > 0);
    updateGeometry();
    update();
}

int HashtagText::tagTargetCount() const {
    int n = 0;
    for (const TextRun& r : m_runs) n += r.clickable ? 1 : 0;
    return n;
}

TextStyle HashtagText::effectiveStyle() const {
    TextStyle s = m_style.value_or(activeTheme().text.bodyMedium);
    if (!s.color.isValid()) s.color = palette().color(QPalette::WindowText);
    return s;
}

// Caps the text, shortens its long words, lays it out, and if it is still too long searches for
// the longest start that fits with an ellipsis. The result is not cached: measuring, painting and
// hit testing each call this, and agree because they use the same width and state. A width of 0 or
// less means one unbroken line.
HashtagText::Laid HashtagText::layoutFor(double width) const {
    const TextStyle style = effectiveStyle();
    // Only what the lines can show is laid out; a text cut there ends in "…" like an elided one.
    const qsizetype showable =
        showableLength(m_text, width, m_maxLines > 0 ? m_maxLines : (width > 0 ? 0 : 1));
    const bool capped = showable < m_text.size();
    RunText source;
    if (capped) {
        const QString head = m_text.left(showable);
        QList<TextRun> runs;
        for (const TextRun& r : m_runs) {
            // Runs are in order, so the first one past the cut ends the copying.
            if (r.start >= showable) break;
            TextRun kept = r;
            kept.text.truncate(showable - r.start);
            runs.append(kept);
        }
        source = elideLongWords(head, runs, style.font, width);
    } else {
        source = elideLongWords(m_text, m_runs, style.font, width);
    }
    // Lays out the first `shown` units of the shortened text. The formats stop at `shown`, so an
    // added ellipsis takes the base font and the pen's colour even after a tag.
    auto build = [&](int shown, bool ellipsis) {
        QString text = source.text.left(shown);
        QList<QTextLayout::FormatRange> formats;
        for (const TextRun& r : source.runs) {
            if (r.start >= shown) break;
            QTextLayout::FormatRange f;
            f.start = r.start;
            f.length = std::min<int>(int(r.text.size()), shown - r.start);
            if (r.weight) f.format.setFontWeight(r.weight);
            if (r.color) f.format.setForeground(*r.color);
            formats.append(f);
        }
        if (ellipsis) text += QChar(0x2026);
        auto layout = std::make_shared<QTextLayout>(text, style.font);
        QTextOption option(Qt::AlignLeft);
        option.setWrapMode(QTextOption::WordWrap);
        layout->setTextOption(option);
        layout->setFormats(formats);
        layout->beginLayout();
        double y = 0, w = 0;
        // The line height is a factor of the font size: 1.45 at size 14 steps 20.3 px per line.
        // Without one, each line's own height is used.
        const double lineStep = style.lineHeight ? *style.lineHeight * style.size() : -1;
        for (;;) {
            QTextLine line = layout->createLine();
            if (!line.isValid()) break;
            // The huge width stands in for no limit, so a size hint measures the text unwrapped.
            line.setLineWidth(width > 0 ? width : 1e6);
            line.setPosition(QPointF(0, y));
            y += lineStep > 0 ? lineStep : line.height();
            w = std::max(w, line.naturalTextWidth());
        }
        layout->endLayout();
        return Laid{layout, QSizeF(w, y), shown, source.runs};
    };
    Laid laid = build(int(source.text.size()), false);
    const int allowed = m_maxLines > 0 ? m_maxLines : 1;
    // A capped text goes on even if its lines fit, because the ellipsis must show that something
    // was left out.
    if (!capped && (m_maxLines <= 0 || laid.layout->lineCount() <= m_maxLines)) return laid;
    // Cut the text on the last allowed line where it still fits with the ellipsis: the longest
    // such start, found by halving.
    const QTextLine last = laid.layout->lineAt(std::min(allowed, laid.layout->lineCount()) - 1);
    // Steps back from the middle of a surrogate pair, which would otherwise show as a broken
    // character, and drops spaces before the cut so that the ellipsis follows the last word
    // directly.
    const auto shorter = [&](int cut) {
        if (cut < source.text.size() && source.text.at(cut).isLowSurrogate()) --cut;
        int trimmed = cut;
        while (trimmed > 0 && source.text.at(trimmed - 1).isSpace()) --trimmed;
        return build(trimmed, true);
    };
    // The whole of the last allowed line is tried first, since the ellipsis may fit after it
    // without a search.
    int lo = 0, hi = last.textStart() + last.textLength();
    Laid best = shorter(hi);
    if (best.layout->lineCount() <= allowed) return best;
    // The fallback when no tried cut fits: the ellipsis alone.
    best = build(0, true);
    // `hi` is known not to fit, and `lo` is 0 or a cut that fits. From 20 with 17 as the longest
    // fit, it tries 10, 15, 17 and 18, then stops with `lo` at 17 and `best` holding that layout.
    while (hi - lo > 1) {
        const int mid = lo + (hi - lo) / 2;
        Laid tried = shorter(mid);
        if (tried.layout->lineCount() <= allowed) {
            lo = mid;
            best = std::move(tried);
        } else {
            hi = mid;
        }
    }
    return best;
}

int HashtagText::heightForWidth(int width) const { return int(std::ceil(layoutFor(width).size.height())); }

QSize HashtagText::sizeHint() const {
    const Laid l = layoutFor(-1);
    return {int(std::ceil(l.size.width())), int(std::ceil(l.size.height()))};
}

// The width is raised to at least 1, because 0 would be laid out as a single unbroken line and
// give too small a height.
QSize HashtagText::minimumSizeHint() const { return {0, heightForWidth(std::max(1, width()))}; }

void HashtagText::paintEvent(QPaintEvent*) {
    QPainter p(this);
    // Runs without a colour of their own are drawn with this pen.
    p.setPen(effectiveStyle().color);
    layoutFor(width()).layout->draw(&p, QPointF(0, 0));
}

// Finds the line by y, the character by x, and then the run that holds it. It must use the laid
// runs, not m_runs, because shortened words shift the offsets. Positions right of the line's text,
// on the closing ellipsis or between lines give no tag.
std::optional<QString> HashtagText::tagAt(const QPointF& pos) const {
    if (!m_onTag) return std::nullopt;
    const Laid laid = layoutFor(width());
    for (int i = 0; i < laid.layout->lineCount(); ++i) {
        const QTextLine line = laid.layout->lineAt(i);
        if (pos.y() < line.y() || pos.y() >= line.y() + line.height()) continue;
        if (pos.x() > line.naturalTextWidth()) return std::nullopt;
        const int at = line.xToCursor(pos.x(), QTextLine::CursorOnCharacter);
        if (at >= laid.shownLength) return std::nullopt;
        for (const TextRun& r : laid.runs)
            if (r.clickable && r.tag && at >= r.start && at < r.start + r.text.size()) return r.tag;
        return std::nullopt;
    }
    return std::nullopt;
}

void HashtagText::mouseMoveEvent(QMouseEvent* e) {
    // A text without targets leaves the cursor alone, so one set on it or its parent stays in
    // effect.
    if (tagTargetCount() > 0) setCursor(tagAt(e->position()) ? Qt::PointingHandCursor : Qt::ArrowCursor);
    QWidget::mouseMoveEvent(e);
}

void HashtagText::mousePressEvent(QMouseEvent* e) {
    // Accepting the press is what makes the release come here too; a press elsewhere is passed on,
    // so the parent can handle it.
    if (e->button() == Qt::LeftButton && tagAt(e->position())) e->accept();
    else QWidget::mousePressEvent(e);
}

void HashtagText::mouseReleaseEvent(QMouseEvent* e) {
    if (e->button() == Qt::LeftButton)
        if (std::optional<QString> tag = tagAt(e->position())) {
            e->accept();
            // The callback is copied because it may replace itself through setOnTag while it runs.
            // Nothing of this widget is touched afterwards, so it may also delete the widget.
            std::function<void(const QString&)> onTag = m_onTag;
            onTag(*tag);
            return;
        }
    QWidget::mouseReleaseEvent(e);
}

void HashtagText::changeEvent(QEvent* e) {
    if (e->type() == QEvent::PaletteChange) rebuild();  // the theme's brightness may have changed
    QWidget::changeEvent(e);
}

// --- PasswordField -----------------------------------------------------------------------------

PasswordField::PasswordField(const QString& label, bool isNew, QWidget* parent) : QWidget(parent), m_isNew(isNew) {
    auto* v = new QVBoxLayout(this);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(4);
    v->addWidget(fieldCaption(label));
    m_edit = new QLineEdit(this);
    m_edit->setAccessibleName(label);
    v->addWidget(m_edit);
    // Created without icon or text; setObscured fills them in at the end of the constructor, when
    // both the field and this action exist.
    m_toggle = m_edit->addAction(QIcon(), QLineEdit::TrailingPosition);
    connect(m_toggle, &QAction::triggered, this, [this] { setObscured(!m_obscured); });
    connect(m_edit, &QLineEdit::returnPressed, this, [this] {
        if (m_onSubmitted) m_onSubmitted(m_edit->text());
    });
    if (isNew) {
        const TolvaTokens& t = activeTheme().tokens;
        v->addWidget(plainLabel(QStringLiteral("Mínimo 8 caracteres"), activeTheme().text.bodySmall.withColor(t.inkMuted)));
    }
    setObscured(true);
}

QString PasswordField::text() const { return m_edit->text(); }

// Keeps the echo mode, input hints, icon and tip in step. The tip names what a click will do, not
// the present state: "Mostrar" while the text is hidden.
void PasswordField::setObscured(bool obscured) {
    m_obscured = obscured;
    m_edit->setEchoMode(obscured ? QLineEdit::Password : QLineEdit::Normal);
    // No suggestions or corrections either way.
    m_edit->setInputMethodHints(Qt::ImhNoPredictiveText | Qt::ImhNoAutoUppercase |
                                (obscured ? Qt::ImhSensitiveData | Qt::ImhHiddenText : Qt::ImhSensitiveData));
    const QString tip = obscured ? QStringLiteral("Mostrar") : QStringLiteral("Ocultar");
    m_toggle->setIcon(TolvaIcons::icon(IconGlyph{obscured ? char32_t(0xE221) : char32_t(0xE225)},
                                       activeTheme().tokens.inkMuted));
    m_toggle->setText(tip);
    m_toggle->setToolTip(tip);
}

// --- Empty state ------------------------------------------------------------------------------

namespace {
constexpr int kEmptyMargin = 32;
constexpr int kEmptyTightMargin = 8;

// The texts' column: it asks for all the width it may take (340 less the margins), so the texts
// wrap at the width the state's height is measured at, not in the narrower column the hints of
// wrapping labels would make.
class EmptyColumn : public QWidget {
public:
    using QWidget::QWidget;
    QSize sizeHint() const override {
        QSize s = QWidget::sizeHint();
        s.setWidth(maximumWidth());
        // The height is taken at the same maximum width reported above, so that the two describe
        // one and the same wrapping.
        if (hasHeightForWidth()) s.setHeight(heightForWidth(maximumWidth()));
        return s;
    }
};
}  // namespace


EmptyState::EmptyState(const EmptyStateSpec& spec, QWidget* action, QWidget* parent) : QWidget(parent) {
    const Theme& th = activeTheme();
    const TolvaTokens& t = th.tokens;
    auto* outer = new QHBoxLayout(this);
    outer->setContentsMargins(kEmptyMargin, kEmptyMargin, kEmptyMargin, kEmptyMargin);
    auto* column = new EmptyColumn(this);
    // 340 less the two side margins of 32 leaves 276 for the texts.
    column->setMaximumWidth(340 - 64);
    auto* v = new QVBoxLayout(column);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(0);

    QWidget* inner = nullptr;
    // An icon takes precedence; the emoji is used only when there is none.
    if (spec.icon) {
        QColor c = spec.color.value_or(t.accent);
        // Multiplied with the colour's own alpha, so a colour that is already translucent stays
        // so.
        c.setAlphaF(c.alphaF() * 0.9);
        inner = new TolvaIcon(spec.icon, 24, c);
        inner->setFixedSize(24, 24);
    } else {
        QLabel* emoji = plainLabel(spec.emoji, TolvaType::emoji(32));
        emoji->setWordWrap(false);
        emoji->setAlignment(Qt::AlignCenter);
        inner = emoji;
    }
    // The tile and the 16 px gap below it share one widget, so hiding it in fit() removes both.
    m_picture = new QWidget(column);
    auto* picture = new QVBoxLayout(m_picture);
    picture->setContentsMargins(0, 0, 0, 16);
    auto* tile = new PixelTile(60, inner);
    tile->setObjectName(keys::emptyStateTile());
    picture->addWidget(tile, 0, Qt::AlignHCenter);
    v->addWidget(m_picture);
    QLabel* title = plainLabel(spec.title, TolvaType::titleStyle(th.text.titleMedium.color, 20));
    title->setAlignment(Qt::AlignCenter);
    v->addWidget(title);
    if (!spec.message.isEmpty()) {
        v->addSpacing(4);
        TextStyle body = th.text.bodyMedium.withSize(14).withColor(t.inkFaint);
        body.lineHeight = 1.45;
        QLabel* message = plainLabel(spec.message, body);
        message->setAlignment(Qt::AlignCenter);
        v->addWidget(message);
    }
    if (action) {
        v->addSpacing(24);
        v->addWidget(action, 0, Qt::AlignHCenter);
    }
    // Centred between stretches rather than by alignment: an aligned column would be measured at
    // the whole width (its texts on one line each) and then laid out narrower, wrapped and taller
    // than the height the state was given for it.
    outer->addStretch(1);
    outer->addWidget(column, 0, Qt::AlignVCenter);
    outer->addStretch(1);
}

void EmptyState::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    fit();
}

// Switches to a tight form, without the picture and with smaller vertical margins, when the full
// form is taller than the widget. The decision always concerns the full form, whichever is
// showing; comparing the tight height instead would make the state flip back and forth.
void EmptyState::fit() {
    QLayout* outer = layout();
    const int content = outer->hasHeightForWidth() ? outer->totalHeightForWidth(width()) : outer->totalSizeHint().height();
    // What the whole state needs, whichever way it is laid out now.
    int whole = content;
    // Adds back what the tight form leaves out: the picture and 2 x (32 - 8) = 48 of margin. With
    // a tight content of 150 and a picture of 76, the full form needs 274, so it returns at height
    // 274 and not at 273.
    if (m_tight) whole += m_picture->sizeHint().height() + 2 * (kEmptyMargin - kEmptyTightMargin);
    const bool tight = whole > height();
    // Changing the margins can cause another layout and resize; stopping when nothing changed ends
    // that cycle.
    if (tight == m_tight) return;
    m_tight = tight;
    m_picture->setVisible(!tight);
    const int margin = tight ? kEmptyTightMargin : kEmptyMargin;
    outer->setContentsMargins(kEmptyMargin, margin, kEmptyMargin, margin);
}

// --- HoverBuilder and SmallSpinner -------------------------------------------------------------

HoverBuilder::HoverBuilder(Builder builder, QWidget* parent) : QWidget(parent), m_builder(std::move(builder)) {
    auto* v = new QVBoxLayout(this);
    v->setContentsMargins(0, 0, 0, 0);
    rebuild();
}

void HoverBuilder::enterEvent(QEnterEvent* e) {
    // Builds only on a real change, since each rebuild throws the child away along with any state
    // it holds.
    if (!m_hovered) {
        m_hovered = true;
        rebuild();
    }
    QWidget::enterEvent(e);
}

void HoverBuilder::leaveEvent(QEvent* e) {
    if (m_hovered) {
        m_hovered = false;
        rebuild();
    }
    QWidget::leaveEvent(e);
}

void HoverBuilder::rebuild() {
    if (m_child) {
        layout()->removeWidget(m_child);
        m_child->hide();
        // Deleted later, not at once, because the rebuild may have been set off from within the
        // child's own event handling.
        m_child->deleteLater();
    }
    m_child = m_builder ? m_builder(this, m_hovered) : nullptr;
    if (m_child) {
        layout()->addWidget(m_child);
        // A child added to a parent that is already visible stays hidden until it is shown.
        m_child->show();
    }
}

SmallSpinner::SmallSpinner(int size, QWidget* parent) : QWidget(parent), m_size(size) {
    setFixedSize(size, size);
    m_timer = new QTimer(this);
    m_timer->setInterval(16);
    connect(m_timer, &QTimer::timeout, this, [this] {
        // 120 phases at 16 ms make a cycle of about 1.9 seconds.
        m_phase = (m_phase + 1) % 120;
        update();
    });
}

void SmallSpinner::showEvent(QShowEvent* e) {
    // The timer runs only while the spinner is visible. With reduced motion it isn't started, and
    // the arc stands still at its current phase.
    if (!TolvaMotion::reduced()) m_timer->start();
    QWidget::showEvent(e);
}

void SmallSpinner::hideEvent(QHideEvent* e) {
    m_timer->stop();
    QWidget::hideEvent(e);
}

void SmallSpinner::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const double stroke = 2.5;
    QPen pen(TolvaTokens::of(this).accent, stroke);
    pen.setCapStyle(Qt::SquareCap);
    p.setPen(pen);
    // Inset by half the stroke, so the pen's outer edge stays inside the widget.
    const QRectF r = QRectF(rect()).adjusted(stroke / 2, stroke / 2, -stroke / 2, -stroke / 2);
    // One turn every 120 ticks; the arc grows and shrinks between 30 and 270 degrees.
    const double t = m_phase / 120.0;
    const double span = 30 + 240 * (0.5 - 0.5 * std::cos(t * 2 * M_PI));
    // At t = 0.25 the arc starts at -180 degrees and spans 150. By t = 1 the start has moved by
    // whole turns and the span is back at 30, so the wrap to phase 0 shows no jump.
    const double start = -t * 360 * 2;
    // drawArc counts in sixteenths of a degree with positive angles anticlockwise, so the negative
    // values make the arc run clockwise.
    p.drawArc(r, int(start * 16), int(-span * 16));
}

// --- Task group header -------------------------------------------------------------------------

GroupHeaderButton::GroupHeaderButton(const QString& title, int count, bool collapsed, bool muted, QWidget* parent)
    : QAbstractButton(parent), m_title(title), m_count(count), m_collapsed(collapsed), m_muted(muted),
      m_turn(collapsed ? 0.0 : 1.0, [this] { update(); }) {
    setObjectName(keys::groupHeader(title));
    setAccessibleName(title);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
}

void GroupHeaderButton::setCollapsed(bool collapsed) {
    if (collapsed == m_collapsed) return;
    m_collapsed = collapsed;
    // 0 stands for collapsed and 1 for open, the same values the constructor starts from; painting
    // turns the chevron by 90 degrees times this.
    m_turn.animateTo(collapsed ? 0.0 : 1.0, 180);
}

namespace {

// Shared by sizeHint and paintEvent, as is the count's style, so the measured widths match what is
// drawn.
TextStyle groupTitleStyle(const TolvaTokens& t, bool muted) {
    TextStyle s;
    s.font = makeFont({kFigtreeFamily}, 14, muted ? 600 : 700);
    s.color = muted ? t.inkMuted : t.ink;
    return s;
}

TextStyle groupCountStyle(const TolvaTokens& t) {
    TextStyle s;
    s.font = makeFont({kFigtreeFamily}, 12, 600);
    s.color = t.inkFaint;
    s.tabularFigures = true;
    return s;
}

}  // namespace

QSize GroupHeaderButton::sizeHint() const {
    const TolvaTokens t = TolvaTokens::of(this);
    const QSizeF title = measureText(m_title, groupTitleStyle(t, m_muted), -1, {Qt::AlignLeft, 1, false});
    const QSizeF count = measureText(QString::number(m_count), groupCountStyle(t), -1, {Qt::AlignLeft, 1, false});
    // Margin, chevron, gap, title, gap, count, margin: a title of 60 and a count of 14 give 122.
    // paintEvent places its parts with the same numbers, so the two must change together.
    const double w = 8 + 20 + 4 + title.width() + 8 + count.width() + 8;
    return {int(std::ceil(w)), std::max(32, int(std::ceil(title.height())) + 16)};
}

void GroupHeaderButton::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const TolvaTokens t = TolvaTokens::of(this);
    if (m_hovered || isDown()) {
        QPainterPath shape;
        shape.addRoundedRect(QRectF(rect()), 10, 10);
        p.fillPath(shape, t.panelHigh);
    }
    if (KeyboardFocus::shows(this)) RoundedRectBorder{10, {2, t.focus}}.paint(p, rect());
    double x = 8;
    const QRectF chevron(x, (height() - 20) / 2.0, 20, 20);
    p.save();
    // The origin moves to the chevron's centre so that it turns in place; restore() then undoes
    // this for the texts.
    p.translate(chevron.center());
    p.rotate(90 * m_turn.value());
    TolvaIcons::paint(p, QRectF(-10, -10, 20, 20), IconGlyph{0xE13B}, 20, t.inkFaint);
    p.restore();
    x += 20 + 4;
    const TextStyle ts = groupTitleStyle(t, m_muted);
    const TextStyle cs = groupCountStyle(t);
    const QString count = QString::number(m_count);
    const double countW = measureText(count, cs, -1, {Qt::AlignLeft, 1, false}).width();
    // When space is short the title gives way and the count keeps its full width. At width 100
    // with a count of 14, the title gets 100 - 32 - 8 - 14 - 8 = 38.
    const double titleW = std::min(measureText(m_title, ts, -1, {Qt::AlignLeft, 1, false}).width(),
                                   std::max(0.0, width() - x - 8 - countW - 8));
    drawText(p, QRectF(x, 0, titleW, height()), m_title, ts, {Qt::AlignLeft | Qt::AlignVCenter, 1, false});
    x += titleW + 8;
    drawText(p, QRectF(x, 0, countW + 1, height()), count, cs, {Qt::AlignLeft | Qt::AlignVCenter, 1, false});
}

void GroupHeaderButton::contextMenuEvent(QContextMenuEvent* e) {
    if (!m_onContextMenu) {
        e->ignore();  // for the row's parents
        return;
    }
    e->accept();
    m_onContextMenu(e->globalPos());
}

void GroupHeaderButton::enterEvent(QEnterEvent* e) {
    m_hovered = true;
    update();
    QAbstractButton::enterEvent(e);
}

void GroupHeaderButton::leaveEvent(QEvent* e) {
    m_hovered = false;
    update();
    QAbstractButton::leaveEvent(e);
}

TaskGroupHeader::TaskGroupHeader(const QString& title, int count, bool collapsed, QWidget* trailing, bool muted,
                                 QMargins padding, QWidget* parent)
    : QWidget(parent) {
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(padding);
    row->setSpacing(0);
    m_button = new GroupHeaderButton(title, count, collapsed, muted, this);
    connect(m_button, &QAbstractButton::clicked, this, [this] {
        // Looked up at the click, so the callback may be set after construction. The click only
        // reports; the chevron turns when setCollapsed is called.
        if (m_onTap) m_onTap();
    });
    row->addWidget(m_button);
    row->addStretch(1);
    if (trailing) row->addWidget(trailing);
}

// --- View mode segments ------------------------------------------------------------------------

namespace {

class SegmentButton : public QAbstractButton {
public:
    SegmentButton(const ViewModeSegment& segment, QWidget* parent) : QAbstractButton(parent), m_segment(segment) {
        setFixedSize(32, 26);
        setToolTip(plainToolTip(segment.label));
        setAccessibleName(segment.label);
        setCursor(Qt::PointingHandCursor);
        setFocusPolicy(Qt::StrongFocus);
        m_selectedness.setCurve(QEasingCurve::Linear);
    }

    // Without animation the value is set even if the state is unchanged, which gives a new button
    // its first look. With animation a repeated state is ignored, so a running fade isn't
    // restarted.
    void setSelected(bool selected, bool animate) {
        if (selected == m_selected && animate) return;
        m_selected = selected;
        const double target = selected ? 1 : 0;
        if (animate) m_selectedness.animateTo(target, 200);
        else m_selectedness.jumpTo(target);
    }
    bool isSelected() const { return m_selected; }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const TolvaTokens t = TolvaTokens::of(this);
        const double selectedness = m_selectedness.value();
        QColor bg = t.card;
        // The tile and its outline fade by scaling their own alpha, while the glyph's colour below
        // switches at once with the state.
        bg.setAlphaF(bg.alphaF() * selectedness);
        QPainterPath shape;
        shape.addRoundedRect(QRectF(rect()), 4, 4);
        p.fillPath(shape, bg);
        if (selectedness > 0) {
            QColor outline = t.border;
            outline.setAlphaF(outline.alphaF() * selectedness);
            RoundedRectBorder{4, {1, outline}}.paint(p, rect());
        }
        if (KeyboardFocus::shows(this)) RoundedRectBorder{4, {2, t.focus}}.paint(p, rect());
        TolvaIcons::paint(p, rect(), m_segment.glyph, 16, m_selected ? t.accent : t.inkFaint);
    }

private:
    ViewModeSegment m_segment;
    bool m_selected = false;
    Transition<double> m_selectedness{0.0, [this] { update(); }};
};

}  // namespace

ViewModeSegments::ViewModeSegments(QList<ViewModeSegment> segments, QVariant selected,
                                   std::function<QString(const QVariant&)> keyOf, QWidget* parent)
    : QWidget(parent), m_segments(std::move(segments)), m_selected(std::move(selected)) {
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(2, 2, 2, 2);
    row->setSpacing(0);
    for (const ViewModeSegment& s : m_segments) {
        auto* b = new SegmentButton(s, this);
        if (keyOf) b->setObjectName(keyOf(s.value));
        b->setSelected(s.value == m_selected, false);
        // The value is captured by copy. A click doesn't move the selection itself: the owner
        // hears of it through the callback and answers with setSelected.
        connect(b, &QAbstractButton::clicked, this, [this, value = s.value] {
            if (value == m_selected) return;  // the selected segment does nothing
            if (m_onChanged) m_onChanged(value);
        });
        row->addWidget(b);
        // Kept in the same order as m_segments, since setSelected pairs the two lists by index.
        m_buttons.append(b);
    }
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

// Doesn't call m_onChanged, so an owner can call it from that callback without a loop. A value
// that matches no segment leaves them all unselected.
void ViewModeSegments::setSelected(const QVariant& value) {
    m_selected = value;
    for (qsizetype i = 0; i < m_buttons.size(); ++i)
        static_cast<SegmentButton*>(m_buttons[i])->setSelected(m_segments[i].value == value, true);
}

void ViewModeSegments::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath shape;
    shape.addRoundedRect(QRectF(rect()), 6, 6);
    p.fillPath(shape, TolvaTokens::of(this).panel);
}

}  // namespace verdanel
