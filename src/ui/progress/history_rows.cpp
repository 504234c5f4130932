/*
 * Shows a finished history digest: foldable group headers, day lines, milestone and task rows, the
 * summary card and the empty block. Most widgets are created blank and filled through a setter,
 * which can be called again to reuse the widget for other data. The rows keep that data and lay
 * out their text by hand at each paint, whereas the card and the empty block are made of child
 * widgets in layouts. Opening a task and copying leave through callbacks given to the
 * constructors; headers and milestones offer the button's own click signal.
 */
#include "ui/progress/history_rows.h"
#include "ui/kit/keyboard_focus.h"

#include "core/achievements.h"
#include "ui/garden/project_tree_tile.h"
#include "ui/kit/design_tokens.h"
#include "ui/kit/dialogs.h"
#include "ui/kit/elided_line.h"
#include "ui/kit/flow_layout.h"
#include "ui/kit/keys.h"
#include "ui/kit/kit_button.h"
#include "ui/kit/pixel_art.h"
#include "ui/kit/resource_icon.h"
#include "ui/kit/tolva_icons.h"
#include "ui/kit/tolva_type.h"
#include "ui/progress/achievement_badge.h"
#include "ui/progress/progress_charts.h"
#include "ui/progress/progress_text.h"
#include "ui/tasks/task_menu.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

namespace verdanel {

using namespace Qt::Literals::StringLiterals;

namespace {

constexpr IconGlyph kCaret{57655};
constexpr IconGlyph kIslandGlyph{60935};
constexpr IconGlyph kCheckFill{57732, IconFont::fill};
constexpr IconGlyph kEmptyGlyph{57761};

// Changes one role on a copy of the label's palette, so its other colours stay. WindowText is the
// role a QLabel draws plain text with.
void setColor(QLabel* label, const QColor& color) {
    QPalette p = label->palette();
    p.setColor(QPalette::WindowText, color);
    label->setPalette(p);
}

// A painted card with the card colour, a border and rounded corners.
class CardFrame : public QWidget {
public:
    explicit CardFrame(QWidget* parent = nullptr) : QWidget(parent) {}

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const TolvaTokens t = TolvaTokens::of(this);
        p.setPen(QPen(t.border, 1));
        p.setBrush(t.card);
        // The half-pixel inset puts the 1 px outline on whole pixels: at a width of 100 the edge
        // runs from 0.5 to 99.5, and its stroke covers the first and last pixel columns instead of
        // being cut in half.
        p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 16, 16);
    }
};

}  // namespace

// ---- group header

HistoryGroupHeaderButton::HistoryGroupHeaderButton(QWidget* parent)
    : QAbstractButton(parent), m_turn(0.0, [this] { update(); }) {
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::PointingHandCursor);
    setFixedHeight(40);
    m_turn.setCurve(QEasingCurve::Linear);
}

// Fills the header and turns the caret to match. Calling it again with the same fold state only
// refreshes the texts.
void HistoryGroupHeaderButton::setHeader(const HistoryGroupHeader& header, int shells, bool folded) {
    m_header = header;
    m_shells = shells;
    QString name = header.title;
    if (!header.span.isEmpty()) name += u", "_s + header.span;
    setAccessibleName(name + u", "_s + header.counts);
    // In full turns, which paintEvent multiplies by 360: folded is -0.25, or 90 degrees
    // anticlockwise.
    const double target = folded ? -0.25 : 0;
    // The first fill jumps, so a new header doesn't appear turning. Later only a changed fold
    // state animates, and a refresh during the animation leaves it to run to its end. m_folded has
    // to be updated after this comparison.
    if (m_set && folded != m_folded) m_turn.animateTo(target, 120);
    else if (!m_turn.running()) m_turn.jumpTo(target);
    m_folded = folded;
    m_set = true;
    update();
}

void HistoryGroupHeaderButton::keyPressEvent(QKeyEvent* e) {
    // All three keys act on the press. Space must not reach the base class as well, which would
    // hold the button down and click a second time on release.
    if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter || e->key() == Qt::Key_Space) {
        click();
        return;
    }
    QAbstractButton::keyPressEvent(e);
}

// Places its parts from both edges inwards: caret at the left, then shells and counts from the
// right, then the title, and last the span in whatever is left. x and right mark the free stretch,
// so each step must move its mark before the next one measures.
void HistoryGroupHeaderButton::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const TolvaTokens t = TolvaTokens::of(this);
    const QRectF band = QRectF(rect()).adjusted(0, 2, 0, -2);
    p.setPen(Qt::NoPen);
    p.setBrush(t.panel);
    p.drawRoundedRect(band, 10, 10);
    if (KeyboardFocus::shows(this)) {
        p.setPen(QPen(t.focus, 2));
        p.setBrush(Qt::NoBrush);
        p.drawRoundedRect(band.adjusted(1, 1, -1, -1), 9, 9);
    }
    double x = 10;
    const double cy = band.center().y();
    p.save();
    // Moving the origin to the caret's centre first makes it turn in place. Without the restore
    // below, everything after it would be drawn shifted and turned.
    p.translate(x + 8, cy);
    p.rotate(m_turn.value() * 360);
    TolvaIcons::paint(p, QRectF(-8, -8, 16, 16), kCaret, 16, t.inkMuted);
    p.restore();
    x += 24;

    double right = width() - 12;
    // Without shells neither number nor icon takes up room, and the counts move to the right edge.
    if (m_shells > 0) {
        const TextStyle fig = TolvaType::figure(t.ink, 14, true);
        const QString n = QString::number(m_shells);
        const double w = measureText(n, fig).width();
        drawText(p, QRectF(right - w, band.top(), w, band.height()), n, fig,
                 {Qt::AlignRight | Qt::AlignVCenter, 1, false});
        right -= w + 4;
        paintResource(p, QRectF(right - 16, cy - 8, 16, 16), Resource::shell, t);
        right -= 16 + 10;
    }
    const TextStyle countStyle = progressText(t.inkMuted, 12);
    // Capped at half the free stretch so the title keeps room. At a width of 300 without shells,
    // right is 288 and x is 34, so the counts get at most 127. The extra pixel leaves slack for
    // rounding, and the inner max keeps a very narrow header from giving a negative width.
    const double countsW = std::min(measureText(m_header.counts, countStyle).width() + 1, std::max(0.0, right - x) / 2);
    drawText(p, QRectF(right - countsW, band.top(), countsW, band.height()), m_header.counts, countStyle,
             {Qt::AlignRight | Qt::AlignVCenter, 1, false});
    right -= countsW + 12;

    const TextStyle title = progressText(t.ink, 14, 700);
    // The title may take all that the counts left over; the span is the part that gives way.
    const double titleW = std::min(measureText(m_header.title, title).width() + 1, std::max(0.0, right - x));
    drawText(p, QRectF(x, band.top(), titleW, band.height()), m_header.title, title,
             {Qt::AlignLeft | Qt::AlignVCenter, 1, false});
    x += titleW + 8;
    if (!m_header.span.isEmpty() && right > x) {
        drawText(p, QRectF(x, band.top(), right - x, band.height()), m_header.span, progressText(t.inkFaint, 12),
                 {Qt::AlignLeft | Qt::AlignVCenter, 1, false});
    }
}

// ---- day line

HistoryDayLineWidget::HistoryDayLineWidget(QWidget* parent) : QWidget(parent) { setFixedHeight(24); }

void HistoryDayLineWidget::setLine(const HistoryDayLine& line) {
    m_line = line;
    // The names behind the counts are found only here, as the line itself paints just the numbers.
    setToolTip(plainToolTip(line.tooltip));
    update();
}

// The same segments and separator as paintEvent draws, joined into one string; a change to one
// needs the same change in the other.
QString HistoryDayLineWidget::text() const {
    QStringList parts;
    for (const QString& s : {m_line.title, m_line.habits, m_line.relapses})
        if (!s.isEmpty()) parts << s;
    return parts.join(u" · "_s);
}

void HistoryDayLineWidget::paintEvent(QPaintEvent*) {
    QPainter p(this);
    const TolvaTokens t = TolvaTokens::of(this);
    double x = 4;
    bool first = true;
    // The separator belongs to the segment that follows it and takes that segment's colour. Empty
    // segments return before `first` is cleared, so a line without a title starts with "2 hábitos"
    // and no dot. Once x reaches the right edge, the remaining segments are dropped.
    const auto segment = [&](const QString& text, const TextStyle& style) {
        if (text.isEmpty() || x >= width()) return;
        QString shown = text;
        if (!first) shown = u" · "_s + text;
        first = false;
        // The last segment that fits only in part is limited to the space left.
        const double w = std::min(measureText(shown, style).width() + 1, width() - x);
        drawText(p, QRectF(x, 0, w, height()), shown, style, {Qt::AlignLeft | Qt::AlignVCenter, 1, false});
        x += w;
    };
    segment(m_line.title, progressText(t.inkMuted, 12, 700));
    segment(m_line.habits, progressText(t.accent, 12));
    segment(m_line.relapses, progressText(t.danger, 12));
}

// ---- milestone row

HistoryHitoRow::HistoryHitoRow(QWidget* parent) : QAbstractButton(parent) {
    setFocusPolicy(Qt::StrongFocus);
}

void HistoryHitoRow::setEntry(const HistoryEntry& entry) {
    // The picture can be kept when the type is unchanged; on the first call there is none yet, so
    // one is made.
    const bool sameKind = m_leading && m_entry.type == entry.type;
    m_entry = entry;
    m_texts = historyHitoTexts(entry);
    // Achievements keep the plain arrow, the other milestones show the hand of something that
    // opens.
    setCursor(entry.type == HistoryEntry::Type::logro ? Qt::ArrowCursor : Qt::PointingHandCursor);
    const TolvaTokens t = TolvaTokens::of(this);
    if (!sameKind) {
        delete m_leading;
        // Cleared at once so that the member doesn't point at a deleted widget while the new one
        // is being made.
        m_leading = nullptr;
        switch (entry.type) {
        case HistoryEntry::Type::harvest: m_leading = new ProjectTreeTile(entry.project, 40, std::nullopt, this); break;
        case HistoryEntry::Type::obra: m_leading = new TolvaIcon(kIslandGlyph, 28, t.accent, {}, this); break;
        default: {
            // Takes achievements and whatever has no case of its own. A code without a definition
            // gets a blank widget, so m_leading is set on every path and the calls after the
            // switch can use it.
            const std::optional<AchievementDef> def = achievementDefByCode(entry.code);
            if (def) m_leading = new AchievementBadge(*def, true, 40, this);
            else m_leading = new QWidget(this);
            break;
        }
        }
        // Otherwise the picture would take the mouse events itself and a click on it would miss
        // the button.
        m_leading->setAttribute(Qt::WA_TransparentForMouseEvents);
        // A child added to a parent that is already visible stays hidden until it is shown.
        m_leading->show();
    } else if (auto* tile = qobject_cast<ProjectTreeTile*>(m_leading)) {
        // Updates the tile in place instead of rebuilding it. A work's icon matches neither cast
        // and needs no update, as it is the same for every work.
        tile->setProject(entry.project);
    } else if (auto* badge = qobject_cast<AchievementBadge*>(m_leading)) {
        if (const std::optional<AchievementDef> def = achievementDefByCode(entry.code)) badge->set(*def, true);
    }
    setAccessibleName(m_texts.title);
    // The height depends on how the new texts wrap, so the layout has to ask for it again.
    updateGeometry();
    update();
}

// Must mirror paintEvent: the same styles, the limit of two lines and the same text width, or the
// texts would wrap differently from the height reserved for them. A row 400 wide leaves 400 - 76 =
// 324 for text in both places.
int HistoryHitoRow::heightForWidth(int w) const {
    const TolvaTokens t = TolvaTokens::of(this);
    const double textW = std::max(40, w - 12 - 40 - 12 - 12);
    const double h = measureText(m_texts.title, progressText(t.ink, 14, 700), textW, {Qt::AlignLeft, 2, true}).height() +
                     2 + measureText(m_texts.subtitle, progressText(t.inkMuted, 12), textW, {Qt::AlignLeft, 2, true}).height();
    // Text heights of 18 and 15 give 35 + 24 = 59, raised to the minimum of 64; a title wrapped to
    // 36 gives 53 + 24 = 77. The minimum leaves the 40 px picture 12 px above and below.
    return std::max(64, int(std::ceil(h)) + 24);
}

void HistoryHitoRow::resizeEvent(QResizeEvent*) {
    // A resize can arrive before the first setEntry, when there is no picture yet. The 12 px
    // offset and 40 px size are the ones the text position in paintEvent allows for.
    if (m_leading) m_leading->setGeometry(12, (height() - 40) / 2, 40, 40);
}

void HistoryHitoRow::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const TolvaTokens t = TolvaTokens::of(this);
    QColor fill = t.warnSoft;
    fill.setAlphaF(fill.alphaF() * 0.7);
    QColor edge = t.warn;
    edge.setAlphaF(0.45);
    // Keyboard focus replaces the faint edge with a thicker line in the focus colour, on the same
    // outline.
    p.setPen(QPen(KeyboardFocus::shows(this) ? t.focus : edge, KeyboardFocus::shows(this) ? 2 : 1));
    p.setBrush(fill);
    p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 14, 14);
    const double x = 12 + 40 + 12;
    const double w = std::max(0.0, width() - x - 12);
    const TextStyle title = progressText(t.ink, 14, 700);
    const TextStyle sub = progressText(t.inkMuted, 12);
    const double th = measureText(m_texts.title, title, w, {Qt::AlignLeft, 2, true}).height();
    const double sh = measureText(m_texts.subtitle, sub, w, {Qt::AlignLeft, 2, true}).height();
    // Centres title, gap and subtitle as one block, so the spare height of a minimum-height row is
    // shared above and below.
    const double y = (height() - th - 2 - sh) / 2;
    drawText(p, QRectF(x, y, w, th), m_texts.title, title, {Qt::AlignLeft | Qt::AlignTop, 2, true});
    drawText(p, QRectF(x, y + th + 2, w, sh), m_texts.subtitle, sub, {Qt::AlignLeft | Qt::AlignTop, 2, true});
}

// ---- task row

HistoryTaskRow::HistoryTaskRow(std::function<void(const QString&)> onOpenTask, QWidget* parent)
    : QAbstractButton(parent), m_onOpenTask(std::move(onOpenTask)) {
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::PointingHandCursor);
    setMinimumHeight(40);
    // Reads the id at the moment of the click, so a row refilled by setEntry opens its current
    // task. An empty callback is allowed and makes the click do nothing.
    connect(this, &QAbstractButton::clicked, this, [this] {
        if (m_onOpenTask) m_onOpenTask(m_entry.task.id);
    });
}

// Gives for example "Casa · 2/5"; a task without subtasks shows only its list, and without a list
// either the result is empty and takes no room in the row.
QString HistoryTaskRow::detail() const {
    QStringList parts;
    if (!m_entry.listLabel.isEmpty()) parts << m_entry.listLabel;
    if (m_entry.task.subtaskCount > 0)
        parts << QString::number(m_entry.task.subtaskDone) + u"/"_s + QString::number(m_entry.task.subtaskCount);
    return parts.join(u" · "_s);
}

void HistoryTaskRow::setEntry(const HistoryEntry& entry, bool wide) {
    m_entry = entry;
    m_wide = wide;
    setAccessibleName(entry.task.title);
    // The time is in the tooltip in both layouts, since a row that isn't wide doesn't paint it.
    // entry.at is already local time from the digest.
    setToolTip(plainToolTip(u"Hecha a las "_s + entry.at.toString(u"HH:mm"_s)));
    setToolTipDelay(this, 240);
    update();
}

// The right button opens the task menu on press. Any other button goes on to the base class, which
// handles the normal click.
void HistoryTaskRow::mousePressEvent(QMouseEvent* e) {
    if (e->button() == Qt::RightButton) {
        const QString id = m_entry.task.id;
        // The menu's action gets its own copies of callback and id, so it depends neither on this
        // row still existing nor on the entry it holds by then.
        auto open = m_onOpenTask;
        showTaskContextMenu(this, m_entry.task, e->globalPosition().toPoint(), [open, id] {
            if (open) open(id);
        });
        // Stops the press here instead of letting it travel on to the parent widget.
        e->accept();
        return;
    }
    QAbstractButton::mousePressEvent(e);
}

void HistoryTaskRow::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const TolvaTokens t = TolvaTokens::of(this);
    // The background appears only under the pointer or with keyboard focus. With focus alone the
    // fill stays transparent and just the outline shows.
    if (KeyboardFocus::shows(this) || underMouse()) {
        p.setPen(KeyboardFocus::shows(this) ? QPen(t.focus, 2) : Qt::NoPen);
        p.setBrush(underMouse() ? t.panel : Qt::transparent);
        p.drawRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), 10, 10);
    }
    const double cy = height() / 2.0;
    TolvaIcons::paint(p, QRectF(8, cy - 10, 20, 20), kCheckFill, 18, t.accent);
    double x = 36;
    double right = width() - 8;
    // Time and detail are taken off the right edge first; the title then gets the rest and is the
    // part that shrinks.
    if (m_wide) {
        const TextStyle time = progressText(t.inkFaint, 12);
        const QString hm = m_entry.at.toString(u"HH:mm"_s);
        const double w = measureText(hm, time).width() + 1;
        drawText(p, QRectF(right - w, 0, w, height()), hm, time, {Qt::AlignRight | Qt::AlignVCenter, 1, false});
        right -= w + 12;
    }
    const QString d = detail();
    if (!d.isEmpty()) {
        const TextStyle ds = progressText(t.inkFaint, 12);
        // The smallest of three limits wins. In a narrow row of 300 the free stretch is 292 - 36 =
        // 256, half of that is 128, so the limit of 120 applies; at 200 it is half of 156, or 78.
        const double w = std::min({measureText(d, ds).width() + 1, m_wide ? 220.0 : 120.0, std::max(0.0, right - x) / 2});
        drawText(p, QRectF(right - w, 0, w, height()), d, ds, {Qt::AlignRight | Qt::AlignVCenter, 1, false});
        right -= w + 12;
    }
    drawText(p, QRectF(x, 0, std::max(0.0, right - x), height()), m_entry.task.title, progressText(t.ink, 14),
             {Qt::AlignLeft | Qt::AlignVCenter, 1, false});
}

// ---- summary card

HistorySummaryCard::HistorySummaryCard(std::function<void()> onCopy, QWidget* parent) : QWidget(parent) {
    // Sets up only the fixed parts: the frame, the title row and the copy button. Figures and
    // habit blocks come with setSummary, which appends them to m_column below the row made here.
    setObjectName(keys::historySummary());
    auto* frame = new QVBoxLayout(this);
    frame->setContentsMargins(0, 0, 0, 0);
    m_body = new CardFrame(this);
    frame->addWidget(m_body);
    m_column = new QVBoxLayout(m_body);
    m_column->setContentsMargins(16, 14, 16, 16);
    m_column->setSpacing(12);
    auto* top = new QHBoxLayout;
    top->setSpacing(8);
    m_title = new QWidget(m_body);
    auto* titleRow = new QHBoxLayout(m_title);
    titleRow->setContentsMargins(0, 0, 0, 0);
    titleRow->setSpacing(8);
    // The stretch gives the title all the free width and keeps the copy button at the right edge.
    top->addWidget(m_title, 1);
    m_copy = new KitButton(ButtonVariant::icon, {}, m_body);
    m_copy->setObjectName(keys::historyCopy());
    m_copy->setGlyph(IconGlyph{57803});
    connect(m_copy, &QAbstractButton::clicked, this, [onCopy = std::move(onCopy)] {
        if (onCopy) onCopy();
    });
    top->addWidget(m_copy, 0, Qt::AlignVCenter);
    m_column->addLayout(top);
}

// Replaces the whole content at each call, so child widgets found in the card earlier, by object
// name for instance, must not be kept across it. The colours are those in force at the time of the
// call.
void HistorySummaryCard::setSummary(const HistorySummary& s, bool wide) {
    const TolvaTokens t = TolvaTokens::of(this);
    // Title row.
    while (QLayoutItem* item = m_title->layout()->takeAt(0)) {
        // takeAt hands over only the layout item, so both the widget and its item have to be
        // deleted here.
        delete item->widget();
        delete item;
    }
    auto* name = plainLabel(s.title, TolvaType::titleStyle(t.ink, 20), m_title);
    name->setWordWrap(false);
    auto* span = plainLabel(s.span, progressText(t.inkFaint, 12), m_title);
    span->setWordWrap(false);
    m_title->layout()->addWidget(name);
    // Stretch and alignment exist only on the box layout's addWidget, hence the cast; it holds
    // because the constructor gives m_title a QHBoxLayout.
    static_cast<QHBoxLayout*>(m_title->layout())->addWidget(span, 1, Qt::AlignBottom);
    m_copy->setToolTip(plainToolTip(s.copyTip));
    m_copy->setAccessibleName(s.copyTip);

    // Figures and habit blocks, built anew.
    delete m_figures;
    // Deleting a child widget also removes its place in m_column, so repeated calls don't pile up
    // rows and the new pair goes to the end again, figures before blocks.
    delete m_blocks;
    m_figures = new QWidget(m_body);
    auto* flow = new FlowLayout(m_figures, 20, 8);
    for (const HistoryFigure& f : s.figures) {
        auto* cell = new QWidget(m_figures);
        auto* row = new QHBoxLayout(cell);
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(6);
        if (f.icon != HistoryFigure::Icon::none)
            row->addWidget(new ResourceIcon(f.icon == HistoryFigure::Icon::shell ? Resource::shell : Resource::week, 18, cell));
        auto* value = plainLabel(QString::number(f.value), TolvaType::figure(inkColor(f.ink, t), 20, true), cell);
        value->setWordWrap(false);
        setColor(value, inkColor(f.ink, t));
        // Figures with an empty key get no object name and can't be looked up that way.
        if (!f.key.isEmpty()) value->setObjectName(f.key);
        // The number is larger than its label, so they are aligned on the baseline rather than by
        // their centres.
        row->addWidget(value, 0, Qt::AlignBaseline);
        auto* label = plainLabel(f.label, progressText(t.inkMuted, 13), cell);
        label->setWordWrap(false);
        row->addWidget(label, 0, Qt::AlignBaseline);
        flow->addWidget(cell);
    }
    m_column->addWidget(m_figures);

    m_blocks = new QWidget(m_body);
    auto* blocks = new QVBoxLayout(m_blocks);
    blocks->setContentsMargins(0, 0, 0, 0);
    blocks->setSpacing(6);
    for (const HistoryHabitBlock& b : s.blocks) {
        // Extra room before every block but the first, to set it apart from the rows above.
        if (blocks->count() > 0) blocks->addSpacing(6);
        auto* title = new ElidedLine(m_blocks);
        title->set(b.title, progressText(t.inkMuted, 12, 700));
        blocks->addWidget(title);
        for (const HistoryHabitRow& r : b.rows) {
            auto* line = new QWidget(m_blocks);
            line->setObjectName(keys::historyHabit(r.habit.id));
            auto* h = new QHBoxLayout(line);
            h->setContentsMargins(0, 0, 0, 0);
            h->setSpacing(8);
            auto* symbol = plainLabel(r.symbol, TolvaType::emoji(16), line);
            symbol->setWordWrap(false);
            h->addWidget(symbol);
            auto* nameLine = new ElidedLine(line);
            nameLine->set(r.habit.name, progressText(t.ink, 14));
            // Only the name stretches, so a long one is shortened while bar and count keep their
            // widths.
            h->addWidget(nameLine, 1);
            // The optional is empty for habits being dropped and for those with nothing expected;
            // such rows show just their text.
            if (r.bar) {
                auto* bar = new PixelProgress(*r.bar, t.accent, 6, 3, line);
                bar->setFixedWidth(wide ? 120 : 64);
                h->addWidget(bar, 0, Qt::AlignVCenter);
            }
            auto* count = plainLabel(r.text, TolvaType::figure(inkColor(r.ink, t), 14, true), line);
            count->setWordWrap(false);
            count->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
            setColor(count, inkColor(r.ink, t));
            // One width for every row keeps the bars in a straight column whatever the length of
            // the count text.
            count->setFixedWidth(wide ? 96 : 84);
            h->addWidget(count);
            blocks->addWidget(line);
        }
    }
    // Hidden when empty so that the column leaves no gap for it.
    m_blocks->setVisible(!s.blocks.isEmpty());
    m_column->addWidget(m_blocks);
}

// ---- empty block

HistoryEmptyBlock::HistoryEmptyBlock(QWidget* parent) : QWidget(parent) {
    setObjectName(keys::historyEmpty());
    const TolvaTokens t = TolvaTokens::of(this);
    auto* v = new QVBoxLayout(this);
    v->setContentsMargins(16, 24, 16, 24);
    v->setSpacing(12);
    v->addWidget(new PixelTile(60, new TolvaIcon(kEmptyGlyph, 28, t.inkFaint)), 0, Qt::AlignHCenter);
    // Stays blank until setTitle is called; the note below is fixed.
    m_titleLabel = plainLabel({}, TolvaType::titleStyle(t.inkMuted, 20), this);
    m_titleLabel->setAlignment(Qt::AlignHCenter);
    v->addWidget(m_titleLabel);
    auto* note = plainLabel(u"Cosechas, obras y logros salen aquí destacados."_s, progressText(t.inkFaint, 13), this);
    note->setAlignment(Qt::AlignHCenter);
    v->addWidget(note);
}

// Sets the colour along with the text, so the title follows the tokens in force at this call.
void HistoryEmptyBlock::setTitle(const QString& title) {
    m_titleLabel->setText(title);
    setColor(m_titleLabel, TolvaTokens::of(this).inkMuted);
}

// Read back from the label, which holds the only copy.
QString HistoryEmptyBlock::title() const { return m_titleLabel->text(); }

}  // namespace verdanel
