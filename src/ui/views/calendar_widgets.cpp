/*
 * Draws the calendar's parts (toolbar, month or week board, compact month grid and agenda) from
 * the model that the owning CalendarView computes, and turns mouse input into calls on that view.
 * The board, its day cells and the compact grid first lay out a list of regions, then use that
 * same list for painting and for finding what was pressed, so a layout must follow every change of
 * model, size or hover that affects it. Chip and preview heights are measured by functions that
 * repeat the geometry of the matching paint functions, and the two must change together. The
 * agenda works differently: it describes its headers and groups as keyed entries and leaves their
 * widgets to a KeyedColumn. None of these widgets changes a task itself; drops, additions and
 * openings go through the view.
 */
#include "ui/views/calendar_widgets.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QToolTip>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

#include "core/dates.h"
#include "state/app_controller.h"
#include "ui/kit/keyed_column.h"
#include "ui/kit/keys.h"
#include "ui/kit/kit_button.h"
#include "ui/kit/pixel_art.h"
#include "ui/kit/tolva_card.h"
#include "ui/kit/tolva_icons.h"
#include "ui/kit/tolva_type.h"
#include "ui/tasks/glyph_button.h"
#include "ui/tasks/task_menu.h"
#include "ui/tasks/task_rows.h"
#include "ui/views/calendar_view.h"

using namespace Qt::StringLiterals;

namespace verdanel {

namespace {

constexpr IconGlyph kPlus{0xE3D5};
constexpr IconGlyph kRepeat{0xE3F9};
constexpr IconGlyph kStarFilled{0xE46A, IconFont::fill};
constexpr IconGlyph kPrevious{0xE139};
constexpr IconGlyph kNext{0xE13B};
constexpr IconGlyph kAgenda{0xE2F3};

// A month cell 120 high has 112 inside its padding; the number row and its gap take 28, leaving
// 84, room for four one-line chips of 17 with a gap of 4 after each.
constexpr double kCellPad = 4, kHeaderRow = 26, kHeaderGap = 2, kChipGap = 4, kMonthChip = 17;
constexpr double kColumnPad = 8, kBoardRadius = 16, kBoardHeader = 30, kWeekHeader = 58;
// Pixels per second; flingStep() asks for more than this in either direction.
constexpr int kFlingSpeed = 250;
constexpr int kHoldMs = 500;

QColor alpha(QColor c, double a) {
    c.setAlphaF(float(c.alphaF() * a));
    return c;
}

// Tells the theme by its background alone, so any token set with the dark set's background counts
// as dark.
bool isDark(const TolvaTokens& t) { return t.bg == TolvaTokens::dark().bg; }

TextStyle textStyle(const QColor& color, double size, int weight = 400, std::optional<double> lineHeight = {}) {
    TextStyle s;
    s.font = makeFont({kFigtreeFamily}, size, weight);
    s.color = color;
    s.lineHeight = lineHeight;
    return s;
}

// Tabular figures give every digit the same width, so times and day numbers do not shift with
// their digits.
TextStyle figureStyle(const QColor& color, double size, bool bold) {
    TextStyle s = TolvaType::figure(color, size, bold);
    s.tabularFigures = true;
    return s;
}

const TextOptions kOneLine{Qt::AlignLeft | Qt::AlignVCenter, 1, false};

// A rectangle with its corners cut in steps, as today's mark.
QPainterPath steppedPath(const QRectF& r, double step) {
    QPainterPath path;
    // The corner polygon is made from a size only and starts at the origin, so it is moved to the
    // rectangle's place.
    path.addPolygon(steppedCorners(r.size(), step).translated(r.topLeft()));
    path.closeSubpath();
    return path;
}

// --- Chips -------------------------------------------------------------------------------------

struct ChipLook {
    // The form used in week columns. showTimeLine and listLine have an effect only with it,
    // oneLine only without it.
    bool tall = false;
    bool selected = false;
    bool showTimeLine = false;
    bool oneLine = false;  // month chips in a full cell
    QString listLine;  // tall form with the list shown
};

double chipTitleSize(bool tall) { return tall ? 12 : 11; }

// Used both to measure and to paint a title; a weight or size changed in only one of the two would
// make text overflow its chip or leave a gap.
TextStyle chipTitleStyle(const Task& t, bool tall, const TolvaTokens& tokens) {
    TextStyle s = textStyle(t.isCompleted() ? tokens.inkFaint : tokens.ink, chipTitleSize(tall), 600, 1.25);
    if (t.isCompleted()) s.font.setStrikeOut(true);
    return s;
}

// Leaves oneLine false, since that depends on the whole cell and the caller sets it. The time line
// also exists without a time when an open task is important, because the star sits there; a
// completed important task without a time has none.
ChipLook chipLook(const Task& t, bool tall, bool selected, const QString& listLine) {
    ChipLook look;
    look.tall = tall;
    look.selected = selected;
    look.showTimeLine = tall && (t.dueTime || (!t.isCompleted() && t.isImportant));
    look.listLine = tall ? listLine : QString();
    return look;
}

constexpr double kChipPadX = 5, kChipPadY = 3, kChipBar = 3, kTimeLine = 16, kListLine = 16;

// The space a month chip gives to the time before its title: the rounded-up text width plus a gap
// of 4, or 0 without a time. Black is used only because a style needs a colour; it does not affect
// the width.
double timePrefixWidth(const Task& t) {
    if (!t.dueTime) return 0;
    return std::ceil(measureText(*t.dueTime, figureStyle(Qt::black, 12, true), -1, kOneLine).width()) + 4;
}

// For a month chip 100 wide, the bar and padding leave 100 - 3 - 10 = 87; a time prefix of 36
// leaves 51 for the title, which may take two lines. A tall chip adds up its parts: 10 of padding,
// 16 for the time line, a title of 30 and 16 for the list make 72. The floor of 10 keeps the
// measuring width positive in very narrow cells.
double chipHeight(const Task& t, const ChipLook& look, double width, const TolvaTokens& tokens) {
    const double inner = std::max(10.0, width - kChipBar - 2 * kChipPadX);
    if (!look.tall) {
        const double titleW = std::max(10.0, inner - timePrefixWidth(t));
        const double h = measureText(t.title, chipTitleStyle(t, false, tokens), titleW, {Qt::AlignLeft, 2, true}).height();
        return std::max(kMonthChip, std::ceil(h) + 2 * kChipPadY);
    }
    // The 5 above and below the content; paintChip() starts its first line at the same 5.
    double h = 2 * 5.0;
    if (look.showTimeLine) h += kTimeLine;
    h += std::ceil(measureText(t.title, chipTitleStyle(t, true, tokens), inner, {Qt::AlignLeft, 6, true}).height());
    if (!look.listLine.isEmpty()) h += kListLine;
    return h;
}

void paintChip(QPainter& p, const QRectF& r, const Task& t, const CalendarTone& tone, const ChipLook& look,
               const TolvaTokens& tokens) {
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    const QColor strong = tokens.*(tone.strong);
    QPainterPath shape;
    shape.addRoundedRect(r, 6, 6);
    const QColor bg = t.isCompleted() ? alpha(tokens.panel, 0.9) : alpha(tokens.*(tone.soft), isDark(tokens) ? 0.55 : 0.8);
    p.fillPath(shape, bg);
    // The colour bar is clipped to the rounded shape so that it follows the left corners. The
    // inner save and restore keep that clip away from the selection outline and the text.
    p.save();
    p.setClipPath(shape);
    p.fillRect(QRectF(r.left(), r.top(), kChipBar, r.height()), t.isCompleted() ? tokens.borderStrong : strong);
    p.restore();
    if (look.selected) {
        p.setPen(QPen(strong, 1.4));
        p.setBrush(Qt::NoBrush);
        // Inset by half the pen's 1.4 so the stroke stays inside the chip, with the radius reduced
        // by the same 0.7 to run parallel to the edge.
        p.drawRoundedRect(r.adjusted(0.7, 0.7, -0.7, -0.7), 5.3, 5.3);
    }
    const double x = r.left() + kChipBar + kChipPadX;
    // Equals the inner width in chipHeight(), the chip's width less 13. If they differed, titles
    // could wrap here into more lines than were measured.
    const double w = std::max(10.0, r.right() - kChipPadX - x);
    const QColor timeColor = t.isCompleted() ? tokens.inkFaint : strong;
    if (!look.tall) {
        double tx = x;
        if (t.dueTime) {
            drawText(p, QRectF(x, r.top() + kChipPadY, w, 14), *t.dueTime, figureStyle(timeColor, 12, true),
                     {Qt::AlignLeft | Qt::AlignTop, 1, false});
            // Moves the title past the time by the same width that chipHeight() took off the
            // title's room.
            tx += timePrefixWidth(t);
        }
        drawText(p, QRectF(tx, r.top() + kChipPadY, std::max(10.0, r.right() - kChipPadX - tx), r.height()), t.title,
                 chipTitleStyle(t, false, tokens), {Qt::AlignLeft | Qt::AlignTop, look.oneLine ? 1 : 2, !look.oneLine});
    } else {
        double y = r.top() + 5;
        if (look.showTimeLine) {
            if (t.dueTime)
                drawText(p, QRectF(x, y, w, kTimeLine), *t.dueTime, figureStyle(timeColor, 12, true), kOneLine);
            // The star sits at the right end of the time line, so it adds no height of its own.
            if (!t.isCompleted() && t.isImportant)
                TolvaIcons::paint(p, QRectF(x + w - 14, y + 1, 14, 14), kStarFilled, 14, tokens.warn);
            y += kTimeLine;
        }
        const TextStyle title = chipTitleStyle(t, true, tokens);
        // Measured again with the limit of 6 lines used in chipHeight(), because the list line has
        // to start right below the title's real height.
        const double h = std::ceil(measureText(t.title, title, w, {Qt::AlignLeft, 6, true}).height());
        drawText(p, QRectF(x, y, w, h), t.title, title, {Qt::AlignLeft | Qt::AlignTop, 6, true});
        y += h;
        if (!look.listLine.isEmpty())
            drawText(p, QRectF(x, y, w, kListLine), look.listLine, textStyle(tokens.inkFaint, 12), kOneLine);
    }
    p.restore();
}

// The text gets the width less 28: 5 of padding on each side, 14 for the icon and 4 between icon
// and text. The result is never lower than a one-line chip.
double ghostHeight(const Task& t, bool tall, double width) {
    const double inner = std::max(10.0, width - 2 * kChipPadX - 14 - 4);
    const int lines = tall ? 4 : 2;
    const double h = measureText(t.title, textStyle(Qt::black, chipTitleSize(tall), 400, 1.25), inner,
                                 {Qt::AlignLeft, lines, true}).height();
    return std::max(kMonthChip, std::ceil(h) + 2 * kChipPadY + (tall ? 4 : 0));
}

void paintGhost(QPainter& p, const QRectF& r, const Task& t, bool tall, bool oneLine, const TolvaTokens& tokens) {
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    // Only an outline and faint text, no fill, which sets a future repeat apart from a real task.
    // The half-pixel inset puts the 1-pixel line on whole pixels.
    p.setPen(QPen(tokens.border, 1));
    p.setBrush(Qt::NoBrush);
    p.drawRoundedRect(r.adjusted(0.5, 0.5, -0.5, -0.5), 6, 6);
    // Half of the 4 that ghostHeight() adds to the tall form, so the extra room is split between
    // top and bottom.
    const double top = r.top() + kChipPadY + (tall ? 2 : 0);
    TolvaIcons::paint(p, QRectF(r.left() + kChipPadX, top, 14, 14), kRepeat, tall ? 14 : 12, tokens.inkFaint);
    const double x = r.left() + kChipPadX + 18;
    drawText(p, QRectF(x, top, std::max(10.0, r.right() - kChipPadX - x), r.bottom() - top), t.title,
             textStyle(tokens.inkFaint, chipTitleSize(tall), 400, 1.25),
             {Qt::AlignLeft | Qt::AlignTop, oneLine ? 1 : (tall ? 4 : 2), !oneLine});
    p.restore();
}

// The chip that follows the pointer while it is dragged: 170 wide, at 92 % opacity.
class ChipFeedback : public QWidget {
public:
    // Keeps its own copies of the task, tone and tokens, so a refresh of the calendar during the
    // drag cannot take away what it paints.
    ChipFeedback(const Task& task, const CalendarTone& tone, const ChipLook& look, const TolvaTokens& tokens)
        : m_task(task), m_tone(tone), m_look(look), m_tokens(tokens) {
        setObjectName(keys::taskDragFeedback());
        setProperty("text", task.title);
        // Keeps the chip under the pointer from becoming the widget that mouse events hit.
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setAttribute(Qt::WA_TranslucentBackground);
        resize(170, int(std::ceil(chipHeight(task, look, 170, tokens))));
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setOpacity(0.92);
        paintChip(p, QRectF(rect()), m_task, m_tone, m_look, m_tokens);
    }

private:
    Task m_task;
    CalendarTone m_tone;
    ChipLook m_look;
    TolvaTokens m_tokens;
};

// --- Day number --------------------------------------------------------------------------------

// Paints the day number at `box` (its top-left; 24 or 30 square); returns the region box of
// today's mark when it is today.
QRectF paintDayNumber(QPainter& p, QPointF at, const QDate& date, const CalendarModel& m, bool inMonth, bool big,
                      bool firstOfMonth, const TolvaTokens& t) {
    // Today's mark wins over the selection ring when both fall on one day.
    const bool today = date == m.today;
    const bool selected = date == m.day;
    const QColor ink = inMonth ? t.ink : t.inkFaint;
    // The first of a month shows the month's short name as well, so neighbouring months can be
    // told apart in the grid. Today keeps its mark instead, and the big form has no such label.
    if (firstOfMonth && !today && !big) {
        const QString text = u"1 "_s + dates::monthAbbr(date.month()).remove(u'.');
        drawText(p, QRectF(at.x() + 4, at.y(), 120, 24), text, textStyle(ink, 14, 700), kOneLine);
        return {};
    }
    const double side = big ? 30 : 24;
    const QRectF box(at, QSizeF(side, side));
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    const TextOptions centred{Qt::AlignCenter, 1, false};
    const double size = big ? 14 : 12;
    if (today) {
        p.fillPath(steppedPath(box, 2), t.today);
        drawText(p, box, QString::number(date.day()), figureStyle(t.onToday, size, true), centred);
    } else if (selected) {
        p.setPen(QPen(t.accent, 1.4));
        p.setBrush(Qt::NoBrush);
        // The ring is inset by half its pen, so its outer edge stays within the 24 or 30 square.
        p.drawEllipse(box.adjusted(0.7, 0.7, -0.7, -0.7));
        drawText(p, box, QString::number(date.day()), figureStyle(ink, size, true), centred);
    } else {
        drawText(p, box, QString::number(date.day()), figureStyle(ink, size, false), centred);
    }
    p.restore();
    return today ? box : QRectF();
}

// --- Toolbar parts -----------------------------------------------------------------------------

// One line of text painted in a style that follows the theme, cut with an ellipsis.
class CalText : public QWidget {
public:
    CalText(std::function<TextStyle(const TolvaTokens&)> style, QWidget* parent = nullptr)
        : QWidget(parent), m_style(std::move(style)) {
        // With its width ignored by the layout, a long title is cut instead of widening the
        // toolbar; the label gets its room from its stretch factor.
        setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
        // An accented capital and a descender stand for the tallest line, so the height stays
        // fixed whatever text comes later. The light theme is passed only to obtain a style to
        // measure.
        setFixedHeight(int(std::ceil(measureText(u"Ág"_s, m_style(TolvaTokens::light()), -1, kOneLine).height())) + 2);
    }
    void setText(const QString& text) {
        if (text == m_text) return;
        m_text = text;
        setProperty("text", text);
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        drawText(p, QRectF(rect()), m_text, m_style(TolvaTokens::of(this)), kOneLine);
    }

private:
    std::function<TextStyle(const TolvaTokens&)> m_style;
    QString m_text;
};

// A mode segment: raised on `card` with the label in `accent` while active.
class SegmentButton : public QAbstractButton {
public:
    SegmentButton(const QString& text, QWidget* parent = nullptr) : QAbstractButton(parent) {
        setText(text);
        setCursor(Qt::PointingHandCursor);
        setFocusPolicy(Qt::TabFocus);
        // Measured with the size and weight used for painting; the extra 24 leaves 12 on each
        // side. Being active changes colours only, so the segments never move.
        const QSizeF s = measureText(text, textStyle(Qt::black, 13, 600), -1, kOneLine);
        setFixedSize(int(std::ceil(s.width())) + 24, 28);
    }
    void setActive(bool active) {
        if (m_active == active) return;
        m_active = active;
        setProperty("active", active);
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override {
        const TolvaTokens t = TolvaTokens::of(this);
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        if (m_active) {
            p.setPen(QPen(t.border, 1));
            p.setBrush(t.card);
            p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 8, 8);
        }
        drawText(p, QRectF(rect()), text(), textStyle(m_active ? t.accent : t.inkMuted, 13, 600),
                 {Qt::AlignCenter, 1, false});
    }

private:
    bool m_active = false;
};

// The shared background of the two mode segments, in `panel`, against which the active one stands
// out.
class SegmentPanel : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(TolvaTokens::of(this).panel);
        p.drawRoundedRect(QRectF(rect()), 10, 10);
    }
};

// The agenda switch: icon and "Agenda", in `accent` on `accentSoft` while the agenda shows.
class AgendaToggle : public QAbstractButton {
public:
    explicit AgendaToggle(QWidget* parent = nullptr) : QAbstractButton(parent) {
        setText(u"Agenda"_s);
        setCursor(Qt::PointingHandCursor);
        setFocusPolicy(Qt::TabFocus);
        const QSizeF s = measureText(text(), textStyle(Qt::black, 13, 600), -1, kOneLine);
        // Room for 12 of padding, the 16 icon, a gap of 6, the label and 12 more of padding; the
        // paint code therefore starts the text at 12 + 16 + 6 = 34.
        setFixedSize(int(std::ceil(s.width())) + 16 + 6 + 24, 32);
    }
    void setOn(bool on) {
        m_on = on;
        setProperty("active", on);
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override {
        const TolvaTokens t = TolvaTokens::of(this);
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QColor ink = m_on ? t.accent : t.inkMuted;
        if (m_on) {
            p.setPen(Qt::NoPen);
            p.setBrush(t.accentSoft);
            p.drawRoundedRect(QRectF(rect()), 10, 10);
        } else if (underMouse()) {
            p.setPen(Qt::NoPen);
            p.setBrush(t.panel);
            p.drawRoundedRect(QRectF(rect()), 10, 10);
        }
        TolvaIcons::paint(p, QRectF(12, (height() - 16) / 2.0, 16, 16), kAgenda, 16, ink);
        drawText(p, QRectF(34, 0, width() - 34, height()), text(), textStyle(ink, 13, 600), kOneLine);
    }
    // Painting depends on underMouse(), so entering and leaving have to ask for a repaint.
    void enterEvent(QEnterEvent* e) override {
        update();
        QAbstractButton::enterEvent(e);
    }
    void leaveEvent(QEvent* e) override {
        update();
        QAbstractButton::leaveEvent(e);
    }

private:
    bool m_on = false;
};

}  // namespace

// ==== Toolbar ========================================================================================

CalendarToolbar::CalendarToolbar(CalendarView* view, bool compact, QWidget* parent)
    : QWidget(parent), m_view(view), m_compact(compact) {
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(compact ? 4 : 6);
    m_title = new CalText([compact](const TolvaTokens& t) { return TolvaType::titleStyle(t.ink, compact ? 18 : 22); });
    m_title->setObjectName(keys::calTitle());
    m_today = new KitButton(ButtonVariant::outlined, u"Hoy"_s);
    m_today->setObjectName(keys::calToday());
    // Reachable by Tab but not focused by a click, so a press leaves it to the view's event filter
    // to decide where the keyboard goes.
    m_today->setFocusPolicy(Qt::TabFocus);
    m_previous = new GlyphButton(kPrevious, 18, 32);
    m_previous->setObjectName(keys::calPrevious());
    m_previous->setFocusPolicy(Qt::TabFocus);
    m_next = new GlyphButton(kNext, 18, 32);
    m_next->setObjectName(keys::calNext());
    m_next->setFocusPolicy(Qt::TabFocus);
    connect(m_today, &QAbstractButton::clicked, this, [this] { m_view->goToday(); });
    connect(m_previous, &QAbstractButton::clicked, this, [this] { m_view->step(-1); });
    connect(m_next, &QAbstractButton::clicked, this, [this] { m_view->step(1); });
    // The compact form ends here, without a count, mode segments or agenda switch. refresh() must
    // therefore return for it before touching any of those.
    if (compact) {
        row->addWidget(m_title, 1);
        row->addWidget(m_today);
        row->addWidget(m_previous);
        row->addWidget(m_next);
        return;
    }
    m_today->setToolTip(u"Ir a hoy (T)"_s);
    row->addWidget(m_today);
    row->addWidget(m_previous);
    row->addWidget(m_next);
    row->addSpacing(8);
    // Title and count ask for no width themselves and share what the buttons leave as 3 to 2: of
    // 500 spare pixels, 300 and 200.
    row->addWidget(m_title, 3);
    m_count = new CalText([](const TolvaTokens& t) { return figureStyle(t.inkMuted, 13, false); });
    m_count->setObjectName(keys::calCount());
    row->addWidget(m_count, 2);
    auto* segments = new SegmentPanel;
    auto* segRow = new QHBoxLayout(segments);
    segRow->setContentsMargins(3, 3, 3, 3);
    segRow->setSpacing(2);
    auto* month = new SegmentButton(u"Mes"_s);
    month->setObjectName(keys::calMonthMode());
    month->setToolTip(u"Mes (M)"_s);
    auto* week = new SegmentButton(u"Semana"_s);
    week->setObjectName(keys::calWeekMode());
    week->setToolTip(u"Semana (S)"_s);
    segRow->addWidget(month);
    segRow->addWidget(week);
    m_monthSeg = month;
    m_weekSeg = week;
    connect(month, &QAbstractButton::clicked, this, [this] { m_view->setWeekMode(false); });
    connect(week, &QAbstractButton::clicked, this, [this] { m_view->setWeekMode(true); });
    row->addWidget(segments);
    row->addSpacing(6);
    auto* agenda = new AgendaToggle;
    agenda->setObjectName(keys::calAgendaToggle());
    connect(agenda, &QAbstractButton::clicked, this, [this] { m_view->toggleAgenda(); });
    m_agenda = agenda;
    row->addWidget(agenda);
}

// The casts rely on the constructor having made exactly these classes, which belong to this file's
// unnamed namespace. The strings come ready from the model, so a refresh is cheap and may run as
// often as the view asks.
void CalendarToolbar::refresh() {
    const CalendarModel& m = m_view->model();
    static_cast<CalText*>(m_title)->setText(m.title);
    m_previous->setTip(m.week ? u"Semana anterior (←)"_s : u"Mes anterior (←)"_s);
    m_next->setTip(m.week ? u"Semana siguiente (→)"_s : u"Mes siguiente (→)"_s);
    if (m_compact) return;
    static_cast<CalText*>(m_count)->setText(m.countText);
    static_cast<SegmentButton*>(m_monthSeg)->setActive(!m.week);
    static_cast<SegmentButton*>(m_weekSeg)->setActive(m.week);
    // Read from the static switch, so a flag changed through another calendar also shows correctly
    // here at the next refresh.
    const bool shown = CalendarView::showAgenda();
    static_cast<AgendaToggle*>(m_agenda)->setOn(shown);
    m_agenda->setToolTip(shown ? u"Ocultar la agenda (A)"_s : u"Mostrar la agenda (A)"_s);
}

// ==== Day cell =======================================================================================

CalendarDayCell::CalendarDayCell(CalendarView* view, QWidget* parent) : QWidget(parent), m_view(view) {
    // Moves are needed with no button down as well, for the cursor and tooltip that depend on the
    // region under the pointer.
    setMouseTracking(true);
    setAttribute(Qt::WA_Hover);
    DragController::makeDraggable(this, [this] { return beginDrag(); });
}

// Gives the cell a day and lays it out; the geometry must already be set, because the regions
// depend on the size. A refresh with the same day and form keeps the scroll position and the
// running fades, which are dropped only when the cell is reused for another day or mode.
void CalendarDayCell::setDay(const QDate& date, bool tall, bool lastCol, bool lastRow) {
    const bool moved = date != m_date || tall != m_tall;
    m_date = date;
    m_tall = tall;
    m_lastCol = lastCol;
    m_lastRow = lastRow;
    if (moved) {
        // Another day: its look shows at once.
        m_scroll = 0;
        m_fill.reset();
        m_outline.reset();
        m_outlineWidth.reset();
    }
    setObjectName(tall ? keys::calWeekColumn(date) : keys::calDay(date));
    layoutRegions();
    update();
}

// Uses the last layout, in the cell's own coordinates. A key with no region, such as a chip hidden
// behind "más", gives an empty rectangle.
QRect CalendarDayCell::regionRect(const QString& key) const {
    for (const CalendarRegion& r : m_regions)
        if (r.key == key) return r.rect.toAlignedRect();
    return {};
}

QStringList CalendarDayCell::regionKeys() const {
    QStringList out;
    for (const CalendarRegion& r : m_regions) out << r.key;
    return out;
}

// The pointer leads into m_regions and is valid only until the next layoutRegions(); anything that
// can refresh the view may replace it.
const CalendarRegion* CalendarDayCell::regionAt(QPointF pos) const {
    for (const CalendarRegion& r : m_regions)
        if (r.rect.contains(pos)) return &r;
    return nullptr;
}

// Rebuilds the list that painting, clicks, tooltips and drags all read. It has to run again after
// a new model, resize, scroll or change of hover, because the regions hold positions and indices
// into the model's tasks.
void CalendarDayCell::layoutRegions() {
    m_regions.clear();
    if (!m_date.isValid() || width() <= 0) return;
    const CalendarModel& m = m_view->model();
    const TolvaTokens tokens = TolvaTokens::of(this);
    const bool canAdd = bool(m_view->onAddOnDay);
    if (!m_tall) {
        const QRectF inner = QRectF(rect()).adjusted(kCellPad, kCellPad, -kCellPad, -kCellPad);
        if (m_date == m.today)
            m_regions << CalendarRegion{CalendarRegion::Kind::today, keys::calTodayNumber(),
                                        QRectF(inner.topLeft(), QSizeF(24, 24)), -1, m_date};
        // In a month cell the add button exists only under the pointer, so entering and leaving
        // have to lay out again.
        if (m_hovered && canAdd)
            m_regions << CalendarRegion{CalendarRegion::Kind::add, keys::calMonthAdd(m_date),
                                        QRectF(inner.right() - 22, inner.top() + 2, 22, 22), -1, m_date};
        // The model picks the chips and previews for the number of slots this height allows, and
        // gives as `more` the number it leaves out.
        const CalendarCellContent content = m.cell(m_date, calendarSlots(inner.height()));
        const double top = inner.top() + kHeaderRow + kHeaderGap;
        double y = top;
        const double w = inner.width();
        const auto room = [&](double h) { return y + h <= inner.bottom() + 0.5; };
        // Titles take two lines where every chip and preview of the cell still fits, else one.
        double tall = 0;
        for (int i : content.chips) tall += chipHeight(m.tasks[i], chipLook(m.tasks[i], false, false, {}), w, tokens) + kChipGap;
        for (int i : content.ghosts) tall += ghostHeight(m.tasks[i], false, w) + kChipGap;
        if (content.more > 0) tall += 16;
        // One choice for the whole cell, kept for painting. With 72 left under the number, three
        // two-line chips of 34 need 3 * 38 = 114 and do not fit, so each becomes 17 high and they
        // take 3 * 21 = 63. The half pixel tolerates rounding.
        m_oneLine = top + tall > inner.bottom() + 0.5;
        for (int i : content.chips) {
            const Task& t = m.tasks[i];
            const double h = m_oneLine ? kMonthChip : chipHeight(t, chipLook(t, false, false, {}), w, tokens);
            m_regions << CalendarRegion{CalendarRegion::Kind::chip, keys::calChip(t.id), QRectF(inner.left(), y, w, h),
                                        i, m_date};
            y += h + kChipGap;
        }
        if (content.more > 0) {
            const QString text = u"+"_s + QString::number(content.more) + u" más"_s;
            // Only as wide as its text plus 8, and never wider than the cell, so a press beside it
            // counts as a press on the empty cell.
            const double tw = measureText(text, textStyle(Qt::black, 12, 700), -1, kOneLine).width() + 8;
            m_regions << CalendarRegion{CalendarRegion::Kind::more, keys::calMore(m_date),
                                        QRectF(inner.left(), y, std::min(w, tw), 16), -1, m_date, text};
        }
        for (int i : content.ghosts) {
            const Task& t = m.tasks[i];
            const double h = m_oneLine ? kMonthChip : ghostHeight(t, false, w);
            // Previews give way when space runs out: the first one that does not fit ends the row
            // of them.
            if (!room(h)) break;
            m_regions << CalendarRegion{CalendarRegion::Kind::ghost, keys::calGhost(t.id, m_date),
                                        QRectF(inner.left(), y, w, h), i, m_date};
            y += h + kChipGap;
        }
        return;
    }
    // A week column: every chip of the day, then every preview, then the add button; it scrolls.
    const QRectF inner = QRectF(rect()).adjusted(kColumnPad, kColumnPad, -kColumnPad, -kColumnPad);
    const double w = inner.width();
    // Scrolling is done by laying everything out higher, so hit tests need no correction of their
    // own.
    double y = inner.top() - m_scroll;
    for (int i : m.tasksOn(m_date)) {
        const Task& t = m.tasks[i];
        QString listLine;
        if (m_view->inputs().showList)
            if (const SharedList l = m_view->inputs().lists.value(t.listId)) listLine = l->labelWithEmoji();
        // The list line adds 16 to the height and is looked up again in paintEvent(); both places
        // must agree on when it appears.
        const double h = chipHeight(t, chipLook(t, true, false, listLine), w, tokens);
        m_regions << CalendarRegion{CalendarRegion::Kind::chip, keys::calChip(t.id), QRectF(inner.left(), y, w, h), i, m_date};
        y += h + kChipGap;
    }
    for (int i : m.ghostsOn(m_date)) {
        const Task& t = m.tasks[i];
        const double h = ghostHeight(t, true, w);
        m_regions << CalendarRegion{CalendarRegion::Kind::ghost, keys::calGhost(t.id, m_date),
                                    QRectF(inner.left(), y, w, h), i, m_date};
        y += h + kChipGap;
    }
    // Laid out whether hovered or not, unlike in the month, so the column's length does not change
    // as the pointer passes; its label is painted only on hover.
    if (canAdd) {
        m_regions << CalendarRegion{CalendarRegion::Kind::add, keys::calWeekAdd(m_date), QRectF(inner.left(), y, w, 30),
                                    -1, m_date};
        y += 30;
    }
    // The length without scrolling: with the inside starting at 8, a scroll of 40 and the last
    // item ending at 468, it is 468 + 40 - 8 = 500. wheelEvent() takes its limit from this.
    m_contentHeight = y + m_scroll - inner.top();
}

void CalendarDayCell::paintEvent(QPaintEvent*) {
    const CalendarModel& m = m_view->model();
    if (!m_date.isValid()) return;
    const TolvaTokens t = TolvaTokens::of(this);
    QPainter p(this);
    // The board's rounded outline clips the corner cells.
    if (auto* board = qobject_cast<CalendarBoard*>(parentWidget())) {
        // The board's outline is in the board's coordinates; for a cell at (200, 130) it is moved
        // by (-200, -130).
        QPainterPath clip;
        clip.addRoundedRect(board->surface().translated(-QPointF(pos())), kBoardRadius, kBoardRadius);
        p.setClipPath(clip);
    }
    // A week column is never treated as outside the month, even when the week runs across two.
    const bool inMonth = m_tall || m.inMonth(m_date);
    const bool weekend = m_date.dayOfWeek() >= 6;
    const bool selected = m_date == m.day;
    const bool today = m_date == m.today;
    const QRectF box(rect());
    QColor fill;
    QColor outline;
    double outlineWidth = 0;
    // The looks are tried in order of importance: a drag about to land here hides selection, today
    // and hover.
    if (m_dropOver) {
        fill = t.accentSoft;
        outline = t.accent;
        outlineWidth = 1.5;
    } else if (m_tall) {
        // Today comes before the selection here, as the header above shows the same tint for today
        // and the column continues it.
        if (today) fill = alpha(t.todaySoft, 0.7);
        else if (selected) fill = alpha(t.accentSoft, 0.25);
        else if (m_hovered) fill = t.panelHigh;
        else fill = weekend ? alpha(t.panel, 0.45) : t.card;
    } else if (selected && !today) {
        // Today is left out even when selected, because its stepped number already marks the cell;
        // it takes the hover or plain fill instead.
        fill = alpha(t.accentSoft, 0.45);
        outline = alpha(t.accent, 0.7);
        outlineWidth = 1.2;
    } else if (m_hovered && inMonth) {
        fill = t.panelHigh;
    } else if (inMonth) {
        fill = weekend ? alpha(t.panel, 0.45) : t.card;
    } else {
        fill = alpha(t.panel, 0.25);
    }
    // Changes of look take 120 ms; an outline fades in and out in the accent.
    constexpr int kLookMs = 120;
    fill = m_fill.follow(fill, kLookMs);
    outline = m_outline.follow(outlineWidth > 0 ? outline : alpha(t.accent, 0), kLookMs);
    outlineWidth = m_outlineWidth.follow(outlineWidth, kLookMs);
    if (!inMonth) p.fillRect(box, t.card);
    p.fillRect(box, fill);
    p.setPen(QPen(alpha(t.border, 0.7), 1));
    if (!m_lastCol) p.drawLine(QPointF(box.right() + 0.5, 0), QPointF(box.right() + 0.5, box.bottom() + 1));
    if (!m_lastRow && !m_tall) p.drawLine(QPointF(0, box.bottom() + 0.5), QPointF(box.right() + 1, box.bottom() + 0.5));
    if (outlineWidth > 0 && outline.alpha() > 0) {
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(outline, outlineWidth));
        p.setBrush(Qt::NoBrush);
        // Half the pen's width, so the outline stays inside the cell and is not cut off by its
        // edge.
        const double h = outlineWidth / 2;
        p.drawRect(box.adjusted(h, h, -h, -h));
    }

    // Applies to everything painted from here on, so the number, chips and previews of a
    // neighbouring month all fade together.
    if (!inMonth) p.setOpacity(0.5);
    if (!m_tall) {
        const QRectF inner = box.adjusted(kCellPad, kCellPad, -kCellPad, -kCellPad);
        paintDayNumber(p, inner.topLeft(), m_date, m, inMonth, false, m_date.day() == 1, t);
    }
    p.save();
    // Scrolled chips are cut 4 pixels from the top and bottom edge. The clip is intersected with
    // the board's outline set earlier; replacing it would let chips show outside the rounded
    // corners.
    if (m_tall) p.setClipRect(box.adjusted(0, kColumnPad / 2, 0, -kColumnPad / 2), Qt::IntersectClip);
    for (const CalendarRegion& r : m_regions) {
        switch (r.kind) {
        case CalendarRegion::Kind::chip: {
            // The index belongs to the model the regions were laid out from, which is why a new
            // model must be followed by layoutRegions() before the next paint.
            const Task& task = m.tasks[r.task];
            QString listLine;
            if (m_tall && m_view->inputs().showList)
                if (const SharedList l = m_view->inputs().lists.value(task.listId)) listLine = l->labelWithEmoji();
            const bool sel = m_view->inputs().selectedTaskId == task.id;
            p.save();
            // Multiplied into the current opacity, so a dragged chip in a faded day ends at 0.5 *
            // 0.35 = 0.175 instead of becoming stronger than its neighbours.
            if (task.id == m_draggedId) p.setOpacity(p.opacity() * 0.35);
            ChipLook look = chipLook(task, m_tall, sel, listLine);
            look.oneLine = !m_tall && m_oneLine;
            paintChip(p, r.rect, task, m.tones[r.task], look, t);
            p.restore();
            break;
        }
        case CalendarRegion::Kind::ghost:
            paintGhost(p, r.rect, m.tasks[r.task], m_tall, !m_tall && m_oneLine, t);
            break;
        case CalendarRegion::Kind::more:
            drawText(p, r.rect.adjusted(2, 0, 0, 0), r.text, textStyle(t.inkMuted, 12, 700), kOneLine);
            break;
        case CalendarRegion::Kind::add:
            if (!m_tall) {
                p.save();
                p.setRenderHint(QPainter::Antialiasing);
                p.setPen(Qt::NoPen);
                p.setBrush(t.panel);
                p.drawRoundedRect(r.rect.adjusted(1, 1, -1, -1), 6, 6);
                TolvaIcons::paint(p, r.rect, kPlus, 14, t.accent);
                p.restore();
            } else if (m_hovered) {
                TolvaIcons::paint(p, QRectF(r.rect.left() + 4, r.rect.top() + 7, 16, 16), kPlus, 16, t.accent);
                drawText(p, r.rect.adjusted(26, 0, 0, 0), u"Añadir"_s, textStyle(t.accent, 13, 600), kOneLine);
            }
            break;
        // Today's region needs nothing here; paintDayNumber() has already drawn its mark.
        default:
            break;
        }
    }
    p.restore();
}

// Starts from the region noted at the press, not the one under the pointer, which has moved by
// now. It is found again by key because the list may have been rebuilt meanwhile. Only an editable
// task's chip starts a drag; previews, buttons and the empty cell return nothing.
std::optional<DragStart> CalendarDayCell::beginDrag() {
    const CalendarRegion* r = nullptr;
    for (const CalendarRegion& reg : m_regions)
        if (reg.key == m_pressKey) r = &reg;
    if (!r || r->kind != CalendarRegion::Kind::chip) return std::nullopt;
    const CalendarModel& m = m_view->model();
    if (r->task < 0 || r->task >= m.tasks.size() || !m.editable[r->task]) return std::nullopt;
    const Task& task = m.tasks[r->task];
    DragStart start;
    start.payload = QVariant::fromValue(task);
    start.feedback = new ChipFeedback(task, m.tones[r->task], chipLook(task, m_tall, false, {}), TolvaTokens::of(this));
    // Makes paintEvent() dim the chip left behind, until the drag controller's `finished` clears
    // the id.
    m_draggedId = task.id;
    // Without this, the release that ends the drag could count as a click and open the task.
    m_pressKey.clear();
    const QPointer<CalendarDayCell> self(this);
    auto* conn = new QMetaObject::Connection;
    *conn = connect(&DragController::instance(), &DragController::finished, this, [self, conn](bool) {
        QObject::disconnect(*conn);
        delete conn;
        if (!self) return;
        self->m_draggedId.clear();
        self->update();
    });
    update();
    return start;
}

// The right button acts at once: a chip gets the task's menu, a preview nothing, and any other
// place the menu of the day. The left button only notes what was pressed, since a click is settled
// at the release and a drag may come first.
void CalendarDayCell::mousePressEvent(QMouseEvent* e) {
    const QPointF pos = e->position();
    m_pressGlobal = e->globalPosition().toPoint();
    const CalendarRegion* r = regionAt(pos);
    if (e->button() == Qt::RightButton) {
        e->accept();
        if (r && r->kind == CalendarRegion::Kind::chip) {
            // A copy, because the menu stays open while a refresh may replace the model it came
            // from.
            const Task task = m_view->model().tasks[r->task];
            const QPointer<CalendarView> view(m_view);
            const QString id = task.id;
            showTaskContextMenu(this, task, m_pressGlobal, [view, id] {
                if (view && view->onOpenTask) view->onOpenTask(id);
            });
        } else if (!r || r->kind != CalendarRegion::Kind::ghost) {
            m_view->showDayMenu(m_date, m_pressGlobal);
        }
        return;
    }
    if (e->button() != Qt::LeftButton) return QWidget::mousePressEvent(e);
    e->accept();
    // The empty area gets a key of its own, so that pressing and releasing there can match like
    // any region.
    m_pressKey = r ? r->key : u"#cell"_s;
}

void CalendarDayCell::mouseMoveEvent(QMouseEvent* e) {
    const CalendarRegion* r = regionAt(e->position());
    // The open hand appears only over chips that beginDrag() would accept; every other region gets
    // the pointing hand.
    setCursor(r && r->kind == CalendarRegion::Kind::chip && m_view->model().editable.value(r->task)
                  ? Qt::OpenHandCursor
                  : (r ? Qt::PointingHandCursor : Qt::ArrowCursor));
    if (r && (r->kind == CalendarRegion::Kind::chip || r->kind == CalendarRegion::Kind::ghost)) {
        const Task& t = m_view->model().tasks[r->task];
        QString tip = t.title;
        if (r->kind == CalendarRegion::Kind::ghost) tip += u" · se repetirá"_s;
        else if (m_view->inputs().showList)
            if (const SharedList l = m_view->inputs().lists.value(t.listId)) tip += u" · "_s + l->displayName();
        // Qt shows a tooltip that looks like markup as rich text, so a title containing tags is
        // escaped to appear as typed.
        setToolTip(tip.toHtmlEscaped());
    } else if (r && r->kind == CalendarRegion::Kind::add && !m_tall) {
        setToolTip(u"Añadir el "_s + dates::formatDate(m_date, u"d 'de' MMMM") + u" (o doble clic)"_s);
    } else {
        setToolTip({});
    }
    QWidget::mouseMoveEvent(e);
}

// A click counts only when it ends on the region where it began. Keys are compared, not positions
// or pointers, so a layout in between does no harm.
void CalendarDayCell::mouseReleaseEvent(QMouseEvent* e) {
    if (e->button() != Qt::LeftButton || m_pressKey.isEmpty()) return QWidget::mouseReleaseEvent(e);
    const QString pressed = m_pressKey;
    m_pressKey.clear();
    const CalendarRegion* r = regionAt(e->position());
    const QString key = r ? r->key : u"#cell"_s;
    if (key != pressed) return;
    const QPointer<CalendarView> view(m_view);
    if (!r) {
        m_view->select(m_date);
        return;
    }
    switch (r->kind) {
    case CalendarRegion::Kind::chip:
    case CalendarRegion::Kind::ghost: {
        // Copied before the callback runs, because opening a task may refresh the view and replace
        // the model. For a preview it is the id of the task that repeats.
        const QString id = m_view->model().tasks[r->task].id;
        if (view->onOpenTask) view->onOpenTask(id);
        break;
    }
    case CalendarRegion::Kind::add:
        if (!m_tall && !m_hovered) break;
        m_view->add(m_date, mapToGlobal(r->rect.bottomLeft().toPoint()));
        break;
    // Today's number and the "más" line select the day, which brings its full list into the
    // agenda.
    default:
        m_view->select(m_date);
        break;
    }
}

// Adds a task from the empty area or today's number; other regions keep the meaning of their
// single click. The first click has already selected the day, and clearing the pressed key stops
// the second release from selecting it again.
void CalendarDayCell::mouseDoubleClickEvent(QMouseEvent* e) {
    if (e->button() != Qt::LeftButton || !m_view->onAddOnDay) return QWidget::mouseDoubleClickEvent(e);
    const CalendarRegion* r = regionAt(e->position());
    if (r && r->kind != CalendarRegion::Kind::day && r->kind != CalendarRegion::Kind::today) return;
    e->accept();
    m_pressKey.clear();
    m_view->add(m_date, e->globalPosition().toPoint());
}

// Lays out as well as repaints, because hovering adds the month cell's add button to the regions.
void CalendarDayCell::enterEvent(QEnterEvent* e) {
    m_hovered = true;
    layoutRegions();
    update();
    QWidget::enterEvent(e);
}

void CalendarDayCell::leaveEvent(QEvent* e) {
    m_hovered = false;
    layoutRegions();
    update();
    QWidget::leaveEvent(e);
}

// One notch of 120 scrolls 40 pixels. With 500 of content in a column 400 high the limit is 500 -
// (400 - 16) = 116. At either end, or in a month cell, the event goes on to the parent.
void CalendarDayCell::wheelEvent(QWheelEvent* e) {
    if (!m_tall) return QWidget::wheelEvent(e);
    const double room = std::max(0.0, m_contentHeight - (height() - 2 * kColumnPad));
    const double next = std::clamp(m_scroll - e->angleDelta().y() / 3.0, 0.0, room);
    if (next == m_scroll) return QWidget::wheelEvent(e);
    e->accept();
    m_scroll = next;
    layoutRegions();
    update();
}

// A payload that is not a Task is turned away before the view is asked, as the drag system carries
// untyped values.
bool CalendarDayCell::dragWillAccept(const QVariant& payload) {
    if (payload.metaType() != QMetaType::fromType<Task>() || !m_date.isValid()) return false;
    return m_view->acceptsDrop(payload.value<Task>(), m_date);
}

void CalendarDayCell::dragEnter(const QVariant&, QPointF) {
    m_dropOver = true;
    update();
}

void CalendarDayCell::dragLeave(const QVariant&) {
    m_dropOver = false;
    update();
}

// The highlight goes before the view is asked to move the task. dropOnDay() checks the task again
// and may still refuse, in which case the cell simply returns to its normal look.
void CalendarDayCell::dragDrop(const QVariant& payload, QPointF) {
    m_dropOver = false;
    update();
    if (payload.metaType() == QMetaType::fromType<Task>()) m_view->dropOnDay(payload.value<Task>(), m_date);
}

// ==== Board ==========================================================================================

CalendarBoard::CalendarBoard(CalendarView* view, QWidget* parent) : QWidget(parent), m_view(view) {
    setObjectName(keys::calBoard());
}

// The week's header holds the weekday and a large day number, the month's only the weekday.
double CalendarBoard::headerHeight() const { return m_view->model().week ? kWeekHeader : kBoardHeader; }

// Hidden cells are skipped because spare ones keep the last date they were given and could match
// by mistake.
CalendarDayCell* CalendarBoard::cell(const QDate& date) const {
    for (CalendarDayCell* c : m_cells)
        if (c->isVisible() && c->date() == date) return c;
    return nullptr;
}

void CalendarBoard::refresh() {
    const CalendarModel& m = m_view->model();
    place();
    update();
}

QRectF CalendarBoard::headerColumn(int i) const {
    const double colW = width() / 7.0;
    return QRectF(i * colW, 0, colW, headerHeight());
}

// Cells are made when first needed and then reused: a month of six rows takes 42, and a change to
// the week hides 35 of them instead of deleting them. Runs on every refresh and resize, because
// both the days and the geometry may have changed.
void CalendarBoard::place() {
    const CalendarModel& m = m_view->model();
    const int n = int(m.boardDays.size());
    while (m_cells.size() < n) m_cells << new CalendarDayCell(m_view, this);
    for (int i = 0; i < m_cells.size(); ++i) m_cells[i]->setVisible(i < n);
    const int rows = m.week ? 1 : m.rows;
    const double top = headerHeight();
    // The floor of one row covers the time before the first model, when there are no days to
    // divide the height by.
    const double colW = width() / 7.0, rowH = (height() - top) / std::max(1, rows);
    for (int i = 0; i < n; ++i) {
        const int r = i / 7, c = i % 7;
        // Edges are rounded, not widths, so neighbouring cells share an edge without gaps: at 1000
        // wide they fall at 0, 143, 286, 429, 571, 714, 857 and 1000.
        const int x0 = int(std::round(c * colW)), x1 = int(std::round((c + 1) * colW));
        const int y0 = int(std::round(top + r * rowH)), y1 = int(std::round(top + (r + 1) * rowH));
        m_cells[i]->setGeometry(x0, y0, x1 - x0, y1 - y0);
        // After setGeometry(), since setDay() lays out its regions from the cell's new size.
        m_cells[i]->setDay(m.boardDays[i], m.week, c == 6, r == rows - 1);
    }
    m_regions.clear();
    // Only the week's headers stand for a date and can be clicked; a month header names a weekday
    // for the whole column.
    if (m.week)
        for (int i = 0; i < 7 && i < n; ++i) {
            const QRectF col = headerColumn(i);
            m_regions << CalendarRegion{m.boardDays[i] == m.today ? CalendarRegion::Kind::today : CalendarRegion::Kind::day,
                                        m.boardDays[i] == m.today ? keys::calTodayNumber() : keys::calDay(m.boardDays[i]),
                                        col, -1, m.boardDays[i]};
        }
}

QRect CalendarBoard::regionRect(const QString& key) const {
    for (const CalendarRegion& r : m_regions)
        if (r.key == key) return r.rect.toAlignedRect();
    return {};
}

void CalendarBoard::resizeEvent(QResizeEvent*) { place(); }

// The cells cover the board below the header and handle their own clicks, so the regions searched
// here are the week's header columns.
void CalendarBoard::mouseReleaseEvent(QMouseEvent* e) {
    if (e->button() != Qt::LeftButton) return QWidget::mouseReleaseEvent(e);
    for (const CalendarRegion& r : m_regions)
        if (r.rect.contains(e->position())) {
            m_view->select(r.date);
            return;
        }
}

void CalendarBoard::paintEvent(QPaintEvent*) {
    const TolvaTokens t = TolvaTokens::of(this);
    const CalendarModel& m = m_view->model();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath shape;
    shape.addRoundedRect(surface(), kBoardRadius, kBoardRadius);
    p.fillPath(shape, t.card);
    const double h = headerHeight();
    p.save();
    // Keeps today's tint in the first or last header within the board's rounded corners.
    p.setClipPath(shape);
    p.setPen(QPen(t.border, 1));
    p.drawLine(QPointF(0, h - 0.5), QPointF(width(), h - 0.5));
    // Before the first model there are no days, and only the empty card is painted.
    for (int i = 0; i < 7 && i < m.boardDays.size(); ++i) {
        const QRectF col = headerColumn(i);
        const QDate d = m.boardDays[i];
        const QString name = calendarWeekdayHeader(d);
        if (!m.week) {
            drawText(p, col, name, textStyle(t.inkMuted, 11, 700), {Qt::AlignCenter, 1, false});
            continue;
        }
        if (d == m.today) p.fillRect(QRectF(col.left(), 0, col.width(), h), alpha(t.todaySoft, 0.7));
        drawText(p, QRectF(col.left(), 6, col.width(), 16), name, textStyle(t.inkMuted, 11, 700),
                 {Qt::AlignCenter, 1, false});
        // Half of the 30 square to the left of the centre; from 23 the number ends at 53, inside
        // the header's 58.
        paintDayNumber(p, QPointF(col.center().x() - 15, 23), d, m, true, true, false, t);
        if (i < 6) {
            p.setPen(QPen(alpha(t.border, 0.7), 1));
            p.drawLine(QPointF(col.right() - 0.5, 0), QPointF(col.right() - 0.5, h));
        }
    }
    p.restore();
    // Drawn after the clip is lifted, which would otherwise cut off the outer half of the stroke.
    p.setPen(QPen(t.border, 1));
    p.setBrush(Qt::NoBrush);
    p.drawRoundedRect(surface(), kBoardRadius, kBoardRadius);
}

// ==== Narrow grid ====================================================================================

namespace {
constexpr double kInitialsRow = 22, kMobileCell = 46;
// Monday first, in the same order as the columns of layoutRegions().
const QStringList kInitials = {u"L"_s, u"M"_s, u"X"_s, u"J"_s, u"V"_s, u"S"_s, u"D"_s};
}  // namespace

CalendarMobileGrid::CalendarMobileGrid(CalendarView* view, QWidget* parent) : QWidget(parent), m_view(view) {
    setObjectName(keys::calMobileGrid());
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    m_hold.setSingleShot(true);
    m_hold.setInterval(kHoldMs);
    // Holding a day still for the set time adds a task to it. m_held then tells the release that
    // the gesture is spent, so the day is not selected as well. No anchor is passed, as there is
    // no button to open beside.
    connect(&m_hold, &QTimer::timeout, this, [this] {
        if (!m_pressed || m_moved || !m_view->onAddOnDay) return;
        for (const CalendarRegion& r : m_regions)
            if (r.rect.contains(m_pressAt)) {
                m_held = true;
                m_view->add(r.date, std::nullopt);
                return;
            }
    });
}

// Moving left brings the next month and moving right the previous one: -400 gives 1, 400 gives -1,
// and exactly 250 either way gives 0.
int CalendarMobileGrid::flingStep(double pxPerSecond) {
    if (pxPerSecond < -kFlingSpeed) return 1;
    if (pxPerSecond > kFlingSpeed) return -1;
    return 0;
}

int CalendarMobileGrid::heightForWidth(int) const {
    // A month of five rows needs 22 + 5 * 46 = 252 and one of six 298; the width plays no part.
    // The current date stands in until the model has a month.
    return int(kInitialsRow + calendarMonthRows(m_view->model().month.isValid() ? m_view->model().month : QDate::currentDate()) * kMobileCell);
}

QSize CalendarMobileGrid::sizeHint() const { return QSize(320, heightForWidth(320)); }

void CalendarMobileGrid::refresh() {
    // Equal minimum and maximum fix the height, so the page around the grid grows or shrinks with
    // the number of weeks.
    setMinimumHeight(heightForWidth(width()));
    setMaximumHeight(heightForWidth(width()));
    layoutRegions();
    update();
}

void CalendarMobileGrid::resizeEvent(QResizeEvent*) { layoutRegions(); }

void CalendarMobileGrid::layoutRegions() {
    m_regions.clear();
    const CalendarModel& m = m_view->model();
    if (!m.month.isValid()) return;
    // The days of the previous month shown before the first: a month starting on a Thursday, day
    // 4, has 3, and its grid starts on the Monday.
    const int lead = m.month.dayOfWeek() - 1;
    const int rows = calendarMonthRows(m.month);
    const double colW = width() / 7.0;
    for (int i = 0; i < rows * 7; ++i) {
        const QDate d = m.month.addDays(i - lead);
        m_regions << CalendarRegion{CalendarRegion::Kind::day, keys::calDay(d),
                                    QRectF((i % 7) * colW, kInitialsRow + (i / 7) * kMobileCell, colW, kMobileCell), -1, d};
    }
    // Days no longer shown forget their look: another month's days take theirs at once.
    const QDate first = m_regions.isEmpty() ? QDate() : m_regions.first().date;
    const QDate last = m_regions.isEmpty() ? QDate() : m_regions.last().date;
    // The keys are the ISO dates under which paintEvent() stores its fades, so both must use the
    // same format. Dropping the others keeps the store at the size of one grid.
    m_fills.retain([&first, &last](const QString& key) {
        const QDate d = QDate::fromString(key, Qt::ISODate);
        return d >= first && d <= last;
    });
}

QRect CalendarMobileGrid::regionRect(const QString& key) const {
    for (const CalendarRegion& r : m_regions)
        if (r.key == key) return r.rect.toAlignedRect();
    return {};
}

void CalendarMobileGrid::paintEvent(QPaintEvent*) {
    const TolvaTokens t = TolvaTokens::of(this);
    const CalendarModel& m = m_view->model();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const double colW = width() / 7.0;
    for (int c = 0; c < 7; ++c)
        drawText(p, QRectF(c * colW, 0, colW, kInitialsRow), kInitials[c], textStyle(t.inkFaint, 11, 700),
                 {Qt::AlignCenter, 1, false});
    for (const CalendarRegion& r : m_regions) {
        const QRectF cell = r.rect.adjusted(2, 2, -2, -2);
        constexpr int kLookMs = 120;
        // Every day is asked on each paint, not just the selected one, so the day that loses the
        // selection can fade out too. An invalid colour stands for no fill.
        const QColor fill = m_fills.follow(r.date.toString(Qt::ISODate), r.date == m.day ? t.selection : QColor(), kLookMs);
        if (fill.isValid() && fill.alpha() > 0) {
            p.setPen(Qt::NoPen);
            p.setBrush(fill);
            p.drawRoundedRect(cell, 10, 10);
        }
        const bool inMonth = m.inMonth(r.date);
        paintDayNumber(p, QPointF(cell.center().x() - 12, cell.top() + 3), r.date, m, inMonth, false, false, t);
        const QList<int> dots = m.dots(r.date);
        // Each dot is 5 wide with 3 between: three take 3 * 5 + 2 * 3 = 21 and start 10.5 left of
        // the centre. The step of 8 in the loop is a dot plus its gap, and the floor at 0 covers a
        // day without dots.
        const double dotsW = dots.size() * 5 + std::max<qsizetype>(0, dots.size() - 1) * 3;
        double x = cell.center().x() - dotsW / 2;
        for (int i : dots) {
            p.setPen(Qt::NoPen);
            p.setBrush(t.*(m.tones[i].strong));
            p.drawEllipse(QRectF(x, cell.top() + 32, 5, 5));
            x += 8;
        }
    }
}

// Starts a gesture that ends as a tap, a hold or a fling. All its flags are reset here, so nothing
// left from the last gesture can decide this one.
void CalendarMobileGrid::mousePressEvent(QMouseEvent* e) {
    if (e->button() != Qt::LeftButton) return QWidget::mousePressEvent(e);
    e->accept();
    m_pressed = true;
    m_moved = false;
    m_held = false;
    m_velocity = 0;
    m_pressAt = e->position().toPoint();
    m_lastPos = e->position();
    m_moveClock.start();
    m_hold.start();
}

void CalendarMobileGrid::mouseMoveEvent(QMouseEvent* e) {
    if (!m_pressed) return QWidget::mouseMoveEvent(e);
    const QPointF pos = e->position();
    // Below the system's drag distance a shaky finger still counts as a tap or a hold. Once
    // passed, the mark stays for the whole gesture, even if the pointer returns to where it began.
    if ((pos.toPoint() - m_pressAt).manhattanLength() >= QApplication::startDragDistance()) {
        m_moved = true;
        m_hold.stop();
    }
    // At least 1 ms, so two events in the same millisecond cannot divide by zero. The speed covers
    // only the last pair of moves: 12 pixels in 16 ms is 750 pixels per second.
    const qint64 ms = std::max<qint64>(1, m_moveClock.restart());
    m_velocity = (pos.x() - m_lastPos.x()) * 1000.0 / double(ms);
    m_lastPos = pos;
}

void CalendarMobileGrid::mouseReleaseEvent(QMouseEvent* e) {
    if (e->button() != Qt::LeftButton || !m_pressed) return QWidget::mouseReleaseEvent(e);
    m_pressed = false;
    m_hold.stop();
    if (m_held) return;
    if (m_moved) {
        // A release long after the last move is no fling.
        const double speed = m_moveClock.elapsed() > 100 ? 0 : m_velocity;
        // A slow or stopped drag gives 0 and does nothing, not even select the day under the
        // pointer.
        if (const int step = flingStep(speed)) m_view->step(step);
        return;
    }
    for (const CalendarRegion& r : m_regions)
        if (r.rect.contains(e->position())) {
            m_view->select(r.date);
            return;
        }
}

// ==== Agenda =========================================================================================

namespace {

// A header of the agenda: the day's name (or a label), the date or a hint, and the add button.
class AgendaHeader : public QWidget {
public:
    // Made once and then filled by set() on each refresh, so the click handler reads m_day when
    // pressed instead of capturing a date that would grow old.
    AgendaHeader(CalendarView* view, bool wide) : m_view(view), m_wide(wide) {
        m_add = new GlyphButton(kPlus, 16, 28, this);
        m_add->setFocusPolicy(Qt::TabFocus);
        setFixedHeight(30);
        connect(m_add, &QAbstractButton::clicked, this, [this] {
            if (!m_day.isValid()) return;
            std::optional<QPoint> anchor;
            // On wide windows the popover opens towards the board, to the left of the column.
            if (m_wide) anchor = m_add->mapToGlobal(m_add->rect().bottomLeft()) - QPoint(260, 0);
            m_view->add(m_day, anchor);
        });
    }
    // An invalid day is how the overdue and undated groups say they belong to no date; such a
    // header has no add button even where adding is allowed.
    void set(const QString& title, ColorRole color, const QString& hint, const QDate& day, bool canAdd) {
        m_title = title;
        m_color = color;
        m_hint = hint;
        m_day = day;
        setProperty("text", title);
        m_add->setVisible(day.isValid() && canAdd);
        if (day.isValid()) {
            m_add->setObjectName(keys::agendaAdd(day));
            m_add->setTip(u"Añadir el "_s + dates::formatDate(day, u"d 'de' MMMM"));
        }
        update();
    }

protected:
    // The button is placed by hand, as the header paints its texts itself and has no layout.
    void resizeEvent(QResizeEvent*) override { m_add->move(width() - m_add->width(), (height() - m_add->height()) / 2); }
    void paintEvent(QPaintEvent*) override {
        const TolvaTokens t = TolvaTokens::of(this);
        QPainter p(this);
        const TextStyle title = textStyle(t.*m_color, 14, 700);
        // The title takes what it needs and the hint what is left. In a header 336 wide the
        // 28-wide button sits at 308, so text ends at 300; a title measuring 80 takes 81, and the
        // hint starts at 93 with 207 left.
        const double end = m_add->isVisible() ? m_add->x() - 8 : width();
        const double w = std::min(end - 4, std::ceil(measureText(m_title, title, -1, kOneLine).width()) + 1);
        drawText(p, QRectF(4, 0, w, height()), m_title, title, kOneLine);
        if (!m_hint.isEmpty())
            drawText(p, QRectF(4 + w + 8, 0, std::max(0.0, end - (4 + w + 8)), height()), m_hint,
                     textStyle(t.inkFaint, 12), kOneLine);
    }

private:
    CalendarView* m_view;
    bool m_wide;
    GlyphButton* m_add;
    QString m_title, m_hint;
    // A role, not a colour: it is looked up in the current tokens at each paint, so a change of
    // theme needs no new set().
    ColorRole m_color = &TolvaTokens::ink;
    QDate m_day;
};

class AgendaNote : public QWidget {
public:
    AgendaNote(const QString& text, double size) : m_text(text), m_size(size) {
        setProperty("text", text);
        // Room for one line of the given size: 14 gives 22 + 4 = 26, and 12 gives 19 + 4 = 23.
        setFixedHeight(int(size * 1.6) + 4);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        drawText(p, QRectF(rect()).adjusted(4, 0, 0, 0), m_text, textStyle(TolvaTokens::of(this).inkFaint, m_size),
                 kOneLine);
    }

private:
    QString m_text;
    double m_size;
};

}  // namespace

CalendarAgenda::CalendarAgenda(CalendarView* view, bool wide, QWidget* parent)
    : QWidget(parent), m_view(view), m_wide(wide) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, wide ? 4 : 0, 16);
    // Holds the agenda's widgets by key; the stretch below it keeps a short list at the top.
    m_column = new KeyedColumn;
    layout->addWidget(m_column);
    layout->addStretch(1);
}

// Describes the whole agenda from the model in order: overdue tasks, then the days, then tasks
// without a date. The descriptions go to the column in one call at the end, and the same keys at
// the next refresh let it match them to the widgets it has.
void CalendarAgenda::refresh() {
    const CalendarModel& m = m_view->model();
    const CalendarViewInputs& in = m_view->inputs();
    AppController* c = m_view->controller();
    const bool canAdd = bool(m_view->onAddOnDay);
    // A row's inputs are made only when its tile is placed (the agenda runs over every later day
    // with tasks): what they need is shared by every group, the assignees read once each.
    struct Shared {
        QList<bool> editable;
        QHash<QString, SharedList> lists;
        QHash<QString, std::optional<Profile>> profiles;
        QPointer<AppController> controller;
        std::optional<QString> selectedTaskId;
        bool showList = false;
        bool wide = false;
    };
    // Shared ownership, because the row functions run when tiles are placed, which may be after
    // this method has returned. For the same reason it holds copies and not references into the
    // view.
    auto shared = std::make_shared<Shared>();
    shared->editable = m.editable;
    shared->lists = in.lists;
    shared->controller = c;
    shared->selectedTaskId = in.selectedTaskId;
    shared->showList = in.showList;
    shared->wide = m_wide;
    const QPointer<CalendarView> view(m_view);
    const auto group = [&](const QString& key, const QList<int>& idx) {
        // These tasks and `idx` run in parallel: row k of the group is task idx[k] of the model,
        // which is how a row finds its own entry in `editable`.
        const QList<Task> tasks = m_view->groupTasks(key, idx);
        const qsizetype count = idx.size();
        TaskRows::InputsFor inputsFor = [shared, idx, count](const Task& t, qsizetype k) {
            TaskTileInputs r;
            r.task = t;
            r.list = shared->lists.value(t.listId);
            if (t.assigneeId) {
                // A profile that was not found is stored too, so an unknown assignee is looked up
                // once and not again for every row.
                auto it = shared->profiles.constFind(*t.assigneeId);
                if (it == shared->profiles.cend())
                    it = shared->profiles.insert(*t.assigneeId, shared->controller ? shared->controller->profile(*t.assigneeId)
                                                                                   : std::nullopt);
                r.assignee = it.value();
            }
            r.canEdit = shared->editable[idx[k]];
            r.showList = shared->showList;
            r.isOpen = shared->selectedTaskId == t.id;
            r.selectionEmpty = true;
            r.grouped = true;
            // The position within the group, not in the whole agenda, as each group is a card with
            // its own first and last row.
            r.isFirst = k == 0;
            r.isLast = k == count - 1;
            r.wide = shared->wide;
            r.canReorder = false;
            return r;
        };
        return KeyedColumn::Entry{
            keys::agendaGroup(key),
            [view] {
                // The creator takes nothing from this refresh but the view, since the widget
                // outlives it; tasks and row inputs arrive through the updater below, which
                // expects exactly this card around these rows.
                auto* rowsWidget = new TaskRows;
                TaskRows::Callbacks cb;
                cb.onTap = [view](const Task& t) {
                    if (view && view->onOpenTask) view->onOpenTask(t.id);
                };
                rowsWidget->setCallbacks(cb);
                return new TolvaCard(rowsWidget, QMargins(2, 2, 2, 2), 16);
            },
            [tasks, inputsFor](QWidget* w) {
                static_cast<TaskRows*>(static_cast<TolvaCard*>(w)->content())->setRows(tasks, inputsFor);
            },
            6};
    };
    // The hint, day and colour are captured by value for the updater, which rewrites the whole
    // header, so a reused one keeps nothing from before.
    const auto header = [&](const QString& key, const QString& title, ColorRole color, const QString& hint,
                            const QDate& day, int before) {
        return KeyedColumn::Entry{
            keys::agendaHeader(key), [view, this] { return new AgendaHeader(view, m_wide); },
            [=](QWidget* w) { static_cast<AgendaHeader*>(w)->set(title, color, hint, day, canAdd); }, before};
    };

    QList<KeyedColumn::Entry> entries;
    // Asked as each header is built, so whichever section comes first starts at the top without a
    // gap and the later ones are set 16 apart.
    const auto gapBefore = [&] { return entries.isEmpty() ? 0 : 16; };
    if (!m.overdue.isEmpty()) {
        // No day is passed, so this header offers no add button.
        entries << header(u"Vencidas"_s, u"Vencidas"_s, &TolvaTokens::danger, {}, {}, gapBefore());
        entries << group(u"Vencidas"_s, m.overdue);
    }
    for (const QDate& d : m.agendaDays) {
        const int distance = int(m.today.daysTo(d));
        const QString title = calendarDayTitle(m.today, d);
        const QString iso = isoDate(d);
        // The ISO date names both the header and its group, so a day's widgets are matched by date
        // even when days before it come or go. Today, at distance 0, has its title in the accent.
        entries << header(iso, title, distance == 0 ? &TolvaTokens::accent : &TolvaTokens::ink,
                          dates::formatDate(d, u"d 'de' MMMM"), d, gapBefore());
        const QList<int>& tasks = m.tasksOn(d);
        // A day with no tasks keeps its header and add button, with a note in place of the card.
        // The note's text never changes, so it has no updater.
        if (tasks.isEmpty())
            entries << KeyedColumn::Entry{keys::agendaEmptyDay(), [] { return new AgendaNote(u"Nada programado"_s, 14); },
                                          nullptr, 2};
        else entries << group(iso, tasks);
    }
    // A single listed day means the model found no later one with tasks, which the note states.
    if (m.agendaDays.size() == 1)
        entries << KeyedColumn::Entry{keys::agendaNothingLater(),
                                      [] { return new AgendaNote(u"No hay nada más programado después."_s, 12); }, nullptr,
                                      8};
    if (!m.noDate.isEmpty()) {
        // The hint about dragging appears only beside the wide board, whose cells accept drops;
        // the compact grid does not.
        entries << header(u"Sin fecha"_s, u"Sin fecha"_s, &TolvaTokens::inkMuted,
                          m_wide ? u"Arrástralas a un día"_s : QString(), {}, gapBefore());
        entries << group(u"Sin fecha"_s, m.noDate);
    }
    m_column->setEntries(entries);
}

}  // namespace verdanel
