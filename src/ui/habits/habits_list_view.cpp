/*
 * Shows one day of habits as a scrolling column and turns taps, swipes and long presses on its
 * rows into habit actions. When the page refreshes, HabitsListView computes a HabitsDayList and
 * describes the column as keyed entries, whose rows get their data through set(). A row rebuilds
 * its parts when the text that sums up what it shows changes, or when the pointer enters or leaves
 * it. Rows pass changes on to the controller or the action helpers, and what they show comes back
 * to them through set(). The hovered habit is held by the page, which the rows and the list update
 * as the pointer moves.
 */
#include "ui/habits/habits_list_view.h"

#include <QContextMenuEvent>
#include <QCoreApplication>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>
#include <cmath>

#include "core/day_moments.h"
#include "core/habit_calendar.h"
#include "core/habit_stats.h"
#include "state/app_controller.h"
#include "ui/habits/habit_actions.h"
#include "ui/habits/habit_colors.h"
#include "ui/habits/habit_day_summary.h"
#include "ui/habits/habits_page.h"
#include "ui/habits/habits_page_slots.h"
#include "ui/kit/dialogs.h"
#include "ui/kit/flow_layout.h"
#include "ui/kit/glyphs.h"
#include "ui/kit/keyed_column.h"
#include "ui/kit/keys.h"
#include "ui/kit/kit_button.h"
#include "ui/kit/marks.h"
#include "ui/kit/painted.h"
#include "ui/kit/pixel_art.h"
#include "ui/kit/theme.h"
#include "ui/kit/tolva_card.h"
#include "ui/kit/tolva_icons.h"
#include "ui/kit/tolva_type.h"

namespace verdanel {

using namespace Qt::StringLiterals;

namespace {

constexpr IconGlyph kDoneIcon{0xE183};
constexpr IconGlyph kAllDoneIcon{0xE184, IconFont::fill};
constexpr IconGlyph kSkipIcon{0xE5A7};
constexpr IconGlyph kCalendarIcon{0xE10B};
constexpr IconGlyph kCaretRight{0xE13B};
constexpr IconGlyph kCaretDown{0xE137};
constexpr IconGlyph kBellIcon{0xE0CF};
constexpr IconGlyph kNoteIcon{0xE34D};
constexpr IconGlyph kStreakIcon{0xE242};
constexpr IconGlyph kMinusIcon{0xE32B};
constexpr IconGlyph kAddIcon{0xE3D5};
constexpr IconGlyph kGroupIcon{0xE19B};
constexpr int kSwipeFrom = 72;  // px of horizontal drag that make a swipe

const Theme& theme() { return activeTheme(); }

// Text drawn with the kit's type, up to `maxLines` lines, cut with an ellipsis.
class TextBlock : public QWidget {
public:
    // Mouse events pass through the text to the widget under it, so a press on a title counts as a
    // press on the row's body. The size policy announces that the height depends on the width,
    // which lets a title wrap to its second line when the row narrows.
    TextBlock(const QString& text, const TextStyle& style, int maxLines, QWidget* parent = nullptr)
        : QWidget(parent), m_text(text), m_style(style), m_lines(maxLines) {
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setAccessibleName(text);
        QSizePolicy p(QSizePolicy::Preferred, QSizePolicy::Preferred);
        p.setHeightForWidth(true);
        setSizePolicy(p);
    }
    QString text() const { return m_text; }
    void setText(const QString& text) {
        if (text == m_text) return;
        m_text = text;
        setAccessibleName(text);
        updateGeometry();
        update();
    }
    bool hasHeightForWidth() const override { return true; }
    // Measures with the same alignment, line limit and ellipsis setting as paintEvent(), so the
    // height given is the height drawn. Change the options in both places together. Rounding up
    // keeps the last line from losing a fraction of a pixel.
    int heightForWidth(int w) const override {
        return int(std::ceil(measureText(m_text, m_style, w, {Qt::AlignLeft | Qt::AlignTop, m_lines, true}).height()));
    }
    // The preferred size is that of the whole text on one line with no width limit; wrapping comes
    // in through heightForWidth().
    QSize sizeHint() const override {
        const QSizeF s = measureText(m_text, m_style, -1, {Qt::AlignLeft | Qt::AlignTop, 1, false});
        return QSize(int(std::ceil(s.width())), int(std::ceil(s.height())));
    }
    // The small minimum width lets a layout squeeze the text down to its ellipsis instead of
    // forcing the row to be as wide as its title.
    QSize minimumSizeHint() const override { return QSize(24, sizeHint().height()); }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        drawText(p, QRectF(rect()), m_text, m_style, {Qt::AlignLeft | Qt::AlignTop, m_lines, true});
    }

private:
    QString m_text;
    TextStyle m_style;
    int m_lines;
};

// One line that takes no more width than its text: with a Maximum policy the hint is the upper
// limit, so spare room goes to the stretches and other widgets around it, while a narrow row can
// still squeeze it.
TextBlock* line(const QString& text, const TextStyle& style, QWidget* parent = nullptr) {
    auto* t = new TextBlock(text, style, 1, parent);
    t->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
    return t;
}

TextStyle small(const QColor& color, bool bold = false) {
    return theme().text.bodySmall.withSize(12).withColor(color).withWeight(bold ? 700 : 400);
}

// The check of a positive row: a ring of the amount for a counted habit not yet done, else the
// task check. Without a tap it is read-only (the check at 45 %).
class ProgressCheck : public QAbstractButton {
public:
    // A done habit, or one with a target below 2, gets a TaskCheck child for its looks. The child
    // lets the mouse through, so the click is still this button's. In the other case there is no
    // child and paintEvent() draws the ring itself. The state is set once here, since the row
    // makes a new check at each rebuild.
    ProgressCheck(bool done, int value, int target, bool tappable, QWidget* parent)
        : QAbstractButton(parent), m_done(done), m_value(value), m_target(target), m_tappable(tappable) {
        setFixedSize(32, 32);
        setEnabled(tappable);
        setCursor(tappable ? Qt::PointingHandCursor : Qt::ArrowCursor);
        if (!ring()) {
            m_check = new TaskCheck(done, false, this);
            m_check->setAttribute(Qt::WA_TransparentForMouseEvents);
            m_check->move((32 - m_check->sizeHint().width()) / 2, (32 - m_check->sizeHint().height()) / 2);
            m_check->resize(m_check->sizeHint());
            if (!tappable) {
                auto* fade = new QGraphicsOpacityEffect(m_check);
                fade->setOpacity(0.45);
                m_check->setGraphicsEffect(fade);
            }
        }
    }
    bool ring() const { return !m_done && m_target >= 2; }
    // Only the circle inscribed in the button takes presses. With a side of 32 its radius is 16:
    // the point (2, 2) is about 19.8 from the centre and misses, and a press that misses is left
    // for the widget below.
    bool hitButton(const QPoint& pos) const override {
        const QPointF c = QRectF(rect()).center();
        return std::hypot(pos.x() - c.x(), pos.y() - c.y()) <= width() / 2.0;
    }

protected:
    void paintEvent(QPaintEvent*) override {
        if (!ring()) return;
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const TolvaTokens t = TolvaTokens::of(this);
        const QRectF box = QRectF((width() - 22) / 2.0, (height() - 22) / 2.0, 22, 22).adjusted(1.1, 1.1, -1.1, -1.1);
        QColor track = t.borderStrong;
        track.setAlphaF(0.45);
        p.setPen(QPen(track, 2.2));
        p.drawEllipse(box);
        // The arc starts at twelve o'clock and runs clockwise, as drawArc counts in sixteenths of
        // a degree and a negative span turns clockwise. With 3 of 8 the progress is 0.375, that is
        // 135 degrees or a span of -2160. An amount of 0 keeps a sliver of 0.001, which the round
        // cap shows as a dot, and an amount above the target closes the circle. ring() guarantees
        // a target of at least 2, so the division is sound.
        const double progress = m_value <= 0 ? 0.001 : std::clamp(double(m_value) / m_target, 0.0, 1.0);
        p.setPen(QPen(m_value < 1 ? t.borderStrong : t.warn, 2.2, Qt::SolidLine, Qt::RoundCap));
        p.drawArc(box, 90 * 16, -int(std::round(progress * 360 * 16)));
        if (m_value > 0)
            drawText(p, QRectF(rect()), QString::number(m_value), TolvaType::figure(t.warn, 10, true),
                     {Qt::AlignCenter, 1, false});
    }

private:
    bool m_done;
    int m_value;
    int m_target;
    bool m_tappable;
    TaskCheck* m_check = nullptr;
};

// The habit's glyph on its tile.
QWidget* glyphTile(const Habit& habit, bool compact, bool done, std::optional<QColor> color) {
    // The lambda paints later, possibly after the caller's habit has changed or gone, so it holds
    // copies. The theme is read inside it, at paint time.
    const int side = compact ? 32 : 36;
    return new Painted(QSize(side, side), [habit, compact, done, color](QPainter& p, const QRect& r) {
        const Theme& th = theme();
        const TolvaTokens& t = th.tokens;
        QPainterPath path;
        path.addRoundedRect(QRectF(r), 10, 10);
        p.fillPath(path, done ? t.accentSoft : t.panel);
        const double size = compact ? 16 : 20;
        const QRectF box(r.center().x() - (size + 2) / 2.0 + 0.5, r.center().y() - (size + 2) / 2.0 + 0.5, size + 2,
                         size + 2);
        // The caller's colour wins over the done accent; with neither, the ink stays empty and
        // paintHabitGlyph() gets no colour to impose.
        std::optional<QColor> ink = color;
        if (!ink && done) ink = t.accent;
        paintHabitGlyph(p, box, habit, size, true, ink, t, th.brightness);
    });
}

// A small icon followed by a text, for the meta line.
QWidget* iconText(const IconGlyph& icon, const QColor& iconColor, const QString& text, const TextStyle& style) {
    // Lets the mouse through to the row's body. A caller that wants a tooltip on it has to turn
    // that attribute off again, as the note icon in rebuild() does. An empty text leaves the icon
    // alone, with no gap after it.
    auto* w = new QWidget;
    w->setAttribute(Qt::WA_TransparentForMouseEvents);
    auto* h = new QHBoxLayout(w);
    h->setContentsMargins(0, 0, 0, 0);
    h->setSpacing(3);
    h->addWidget(new TolvaIcon(icon, 13, iconColor));
    if (!text.isEmpty()) h->addWidget(line(text, style));
    return w;
}

// A target of 2 or more makes a habit counted. For 1 of 3 "km" a weekly habit reads "1/3 km esta
// semana" and a daily one "1/3 km"; a weekly habit with target 1 reads "Esta semana". A daily one
// with target 1 gives an empty text, which rebuild() takes as no line at all. The unit is filled
// in last, so a percent sign in it is not taken for a placeholder.
QString progressLine(const Habit& habit, int value) {
    const bool counted = habit.target >= 2;
    const QString amount = u"%1/%2 %3"_s.arg(value).arg(habit.target).arg(habit.unit);
    if (habit.period == u"weekly"_s) return counted ? amount + u" esta semana"_s : u"Esta semana"_s;
    if (habit.period == u"monthly"_s) return counted ? amount + u" este mes"_s : u"Este mes"_s;
    return counted ? amount : QString();
}

// A small framed group of "−" and "+1".
QWidget* quickSteps(QWidget* context, const Habit& habit, const QDate& day, int value) {
    auto* frame = new Painted(QSize(0, 0), [](QPainter& p, const QRect& r) {
        const TolvaTokens& t = theme().tokens;
        QPainterPath path;
        path.addRoundedRect(QRectF(r).adjusted(0.5, 0.5, -0.5, -0.5), 6, 6);
        p.fillPath(path, t.panel);
        p.setPen(QPen(t.border, 1));
        p.drawPath(path);
    });
    // The frame starts at 0 by 0 because its size depends on the buttons. The limits are opened
    // here so that the layout can measure them, and the size is pinned to the hint at the end,
    // once both buttons are in.
    frame->setMinimumSize(0, 0);
    frame->setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    frame->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    auto* h = new QHBoxLayout(frame);
    h->setContentsMargins(2, 2, 2, 2);
    h->setSpacing(0);
    QPointer<QWidget> guard(context);
    // At 0 there is nothing to take away, so the minus button is left out and the frame is
    // narrower.
    if (value > 0) {
        auto* minus = new KitButton(ButtonVariant::icon, {}, frame);
        minus->setObjectName(keys::habitMinusOne(habit.id));
        minus->setGlyph(kMinusIcon);
        minus->setToolTip(plainToolTip(u"Quitar uno"_s));
        minus->setFixedSize(28, 26);
        // The button is the connection's context, so the connection ends with it when the row is
        // rebuilt. Habit and day are copies: the button acts on what was shown when it was made.
        QObject::connect(minus, &QAbstractButton::clicked, minus, [minus, habit, day] {
            addHabitAmount(minus, habit, day, -1);
        });
        h->addWidget(minus);
    }
    auto* plus = new KitButton(ButtonVariant::text, u"+1"_s, frame);
    plus->setObjectName(keys::habitPlusOne(habit.id));
    plus->setFixedSize(std::max(40, plus->sizeHint().width()), 26);
    QObject::connect(plus, &QAbstractButton::clicked, plus, [plus, habit, day] { addHabitAmount(plus, habit, day, 1); });
    h->addWidget(plus);
    frame->adjustSize();
    frame->setFixedSize(frame->sizeHint());
    return frame;
}

// The last seven days up to `day`, each a dot with its state for a tooltip.
QWidget* weekDots(const Habit& habit, const QDate& day, const HabitLogIndex& index, const dates::Now& now) {
    auto* w = new QWidget;
    w->setObjectName(keys::habitWeek(habit.id));
    auto* h = new QHBoxLayout(w);
    h->setContentsMargins(0, 0, 0, 0);
    h->setSpacing(0);
    static const QStringList letters{u"L"_s, u"M"_s, u"X"_s, u"J"_s, u"V"_s, u"S"_s, u"D"_s};
    // Runs from the oldest day to the shown one, so the dots read from left to right. These are
    // the seven days that end at `day`, not a calendar week: for Wednesday the 14th the first dot
    // is Thursday the 8th. Each state is computed against `now`, which is why the page's today is
    // part of the row's signature.
    for (int i = 6; i >= 0; --i) {
        const QDate date = day.addDays(-i);
        const HabitDayState state = habitDayState(habit, index, date, now);
        const bool own = i == 0;
        auto* dot = new Painted(QSize(14, 14), [state, own](QPainter& p, const QRect& r) {
            const TolvaTokens& t = theme().tokens;
            // For "off" and "none" the fill stays an invalid colour, which the test below reads as
            // no brush: those days are a faint outline. The shown day's own dot has a thicker
            // line, drawn further inwards so that the outer size stays the same.
            QColor fill, border;
            switch (state) {
                case HabitDayState::done: fill = t.accent; border = t.accent; break;
                case HabitDayState::partial: fill = t.warnSoft; border = t.warn; break;
                case HabitDayState::failed: fill = t.dangerSoft; border = t.danger; break;
                case HabitDayState::skipped: fill = t.panel; border = t.borderStrong; break;
                case HabitDayState::pending: fill = t.card; border = t.borderStrong; break;
                case HabitDayState::off:
                case HabitDayState::none: border = t.border; border.setAlphaF(0.45); break;
            }
            const double width = own ? 1.5 : 1.0;
            const QRectF circle = QRectF(r.center().x() - 4.5, r.center().y() - 4.5, 10, 10).adjusted(
                width / 2, width / 2, -width / 2, -width / 2);
            if (fill.isValid()) p.setBrush(fill);
            p.setPen(QPen(border, width));
            p.drawEllipse(circle);
        });
        static const QHash<HabitDayState, QString> words{
            {HabitDayState::done, u"hecho"_s},          {HabitDayState::partial, u"a medias"_s},
            {HabitDayState::failed, u"fallado"_s},      {HabitDayState::skipped, u"saltado"_s},
            {HabitDayState::off, u"no tocaba"_s},       {HabitDayState::none, u"sin empezar"_s},
            {HabitDayState::pending, u"pendiente"_s}};
        // dayOfWeek() counts from 1 for Monday to 7 for Sunday, hence the -1 into the letters. A
        // Wednesday the 14th that was done reads "X 14 · hecho".
        dot->setToolTip(plainToolTip(letters.at(date.dayOfWeek() - 1) + u" "_s + QString::number(date.day()) +
                                     u" · "_s + words.value(state)));
        h->addWidget(dot);
    }
    return w;
}

// The header over a group of rows.
QWidget* groupHeader(const HabitsDaySection& s) {
    auto* w = new QWidget;
    w->setObjectName(s.headerKey);
    auto* h = new QHBoxLayout(w);
    h->setContentsMargins(4, 14, 4, 6);
    h->setSpacing(8);
    const TolvaTokens& t = theme().tokens;
    // The first source that is set gives the icon: an area's emoji, then a moment's own icon, then
    // the section's glyph with a default for a section that has none.
    if (!s.emoji.isEmpty()) h->addWidget(new EmojiTile(s.emoji, 16));
    else if (!s.momentIcon.isEmpty()) h->addWidget(new MomentGlyph(s.momentIcon, 16, t.inkMuted));
    else h->addWidget(new TolvaIcon(s.icon.value_or(kGroupIcon), 16, t.inkMuted));
    h->addWidget(line(s.label, theme().text.bodyMedium.withSize(14).withWeight(700).withColor(t.inkMuted)));
    h->addWidget(line(QString::number(s.count), TolvaType::figure(t.inkFaint, 12)));
    if (!s.badge.isEmpty())
        h->addWidget(new PixelChip(t.infoSoft, line(s.badge, small(t.info, true))));
    h->addStretch();
    return w;
}

// The fold header of a section.
class SectionToggle : public QAbstractButton {
public:
    SectionToggle(const QString& key, QWidget* parent = nullptr) : QAbstractButton(parent) {
        setObjectName(key);
        setCursor(Qt::PointingHandCursor);
        setFixedHeight(36);
    }
    // The toggle does not flip itself when clicked. The click goes to the page, and the open state
    // comes back here from the list's refresh, so the caret shows what the page holds.
    void set(const QString& label, std::optional<int> count, bool open) {
        m_label = label;
        m_count = count;
        m_open = open;
        setAccessibleName(label);
        update();
    }
    QString label() const { return m_label; }
    bool isOpen() const { return m_open; }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const TolvaTokens& t = theme().tokens;
        if (underMouse()) {
            QPainterPath path;
            path.addRoundedRect(QRectF(rect()), 6, 6);
            p.fillPath(path, t.panelHigh);
        }
        TolvaIcons::paint(p, QRectF(4, (height() - 20) / 2.0, 20, 20), m_open ? kCaretDown : kCaretRight, 20, t.inkMuted);
        const TextStyle style = theme().text.bodyMedium.withSize(14).withWeight(700).withColor(t.inkMuted);
        // The label is measured in the style it is drawn with, because the count is placed 8 px
        // after its end. A section without a count, such as the settled one, draws the label
        // alone.
        const double w = measureText(m_label, style, -1, {Qt::AlignLeft, 1, false}).width();
        drawText(p, QRectF(30, 0, width() - 40, height()), m_label, style, {Qt::AlignLeft | Qt::AlignVCenter, 1, false});
        if (m_count)
            drawText(p, QRectF(30 + w + 8, 0, 60, height()), QString::number(*m_count), TolvaType::figure(t.inkFaint, 12),
                     {Qt::AlignLeft | Qt::AlignVCenter, 1, false});
    }
    // The hover ground depends on underMouse(), so entering and leaving must ask for a repaint.
    void enterEvent(QEnterEvent* e) override { QAbstractButton::enterEvent(e); update(); }
    void leaveEvent(QEvent* e) override { QAbstractButton::leaveEvent(e); update(); }

private:
    QString m_label;
    std::optional<int> m_count;
    bool m_open = false;
};

// A card of rows: dividers between them, 48 px in from the leading edge.
class RowsCard : public TolvaCard {
public:
    RowsCard(const QString& key) : TolvaCard(nullptr, QMargins(0, 0, 0, 0), 16) {
        setObjectName(key);
        m_rows = new KeyedColumn;
        setContent(m_rows);
    }
    KeyedColumn* rows() const { return m_rows; }

protected:
    void paintEvent(QPaintEvent* e) override {
        TolvaCard::paintEvent(e);
        QPainter p(this);
        // The dividers are painted from where the rows stand at this moment. The loop starts at 1
        // because the first row has none above it, and a hidden row is passed over. When rows are
        // added, moved or removed the card needs an update(), or old lines would stay; the refresh
        // asks for one after setting the entries.
        const QStringList keys = m_rows->keys();
        for (int i = 1; i < keys.size(); ++i) {
            QWidget* row = m_rows->widget(keys.at(i));
            if (!row || !row->isVisible()) continue;
            const int y = row->mapTo(this, QPoint(0, 0)).y();
            p.fillRect(QRect(48, y, width() - 48, 1), theme().tokens.border);
        }
    }

private:
    KeyedColumn* m_rows;
};

// The tappable body of a row; the row paints its ground.
class RowBody : public QAbstractButton {
public:
    explicit RowBody(const QString& key) {
        setObjectName(key);
        setCursor(Qt::PointingHandCursor);
        // A button is as wide as its contents at least; a row shrinks with the window and cuts
        // its title instead.
        // Its height follows the texts' wrapping at the given width.
        setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    }

protected:
    // Draws nothing, so the button's native look does not cover the selection, hover or swipe
    // ground that the row paints beneath it.
    void paintEvent(QPaintEvent*) override {}
};

}  // namespace

namespace {

// The page's hovered habit follows the pointer over rows, without a refresh. A row that a refresh
// hides (its habit moved to a closed fold, or out of the list) hears a leave while the pointer
// stays where it was: the shortcuts keep aiming at that habit until the pointer enters another
// row, leaves a shown one or leaves the list (HabitsListView::pointerGone). A page that hides
// takes its rows away from the pointer for good.
void pointerOver(HabitsPage* page, const QWidget* row, const QString& habitId, bool inside) {
    // When the pointer goes from one row to another, the hovered habit is cleared only if it is
    // still this row's. A leave that is heard after the next row's enter therefore cannot wipe the
    // newer habit.
    if (!page) return;
    if (inside) page->setHoveredHabit(habitId);
    else if (!row->isVisible() && page->isVisible()) return;
    else if (page->state().hoveredHabitId == habitId) page->setHoveredHabit(std::nullopt);
}

}  // namespace

// ---- amount field ---------------------------------------------------------------------------

std::optional<int> parseHabitAmount(const QString& text) {
    // An empty field means 1, matching its "+1" placeholder. "+5" gives 5 and "-2" gives -2, which
    // takes away. A zero, a text that is no number or one too large for an int gives nullopt, and
    // the caller then does nothing.
    QString t = text.trimmed();
    t.remove(QLatin1Char('+'));
    if (t.isEmpty()) return 1;
    bool ok = false;
    const int n = t.toInt(&ok);
    if (!ok || n == 0) return std::nullopt;
    return n;
}

_AmountField::_AmountField(QWidget* parent) : QWidget(parent) {
    auto* h = new QHBoxLayout(this);
    h->setContentsMargins(0, 0, 0, 0);
    h->setSpacing(2);
    m_field = new QLineEdit(this);
    m_field->setFixedWidth(56);
    m_field->setAlignment(Qt::AlignCenter);
    m_field->setPlaceholderText(u"+1"_s);
    auto* ok = new KitButton(ButtonVariant::icon, {}, this);
    ok->setGlyph(kAddIcon);
    ok->setToolTip(plainToolTip(u"Añadir"_s));
    m_ok = ok;
    h->addWidget(m_field);
    h->addWidget(ok);
    connect(m_field, &QLineEdit::returnPressed, this, [this] { _add(); });
    connect(ok, &QAbstractButton::clicked, this, [this] { _add(); });
}

// The text is left alone on purpose: set() runs at every rebuild of the row, and clearing it here
// would lose a half-typed amount. The object names follow the habit.
void _AmountField::set(const Habit& habit, const QDate& day) {
    m_habit = habit;
    m_day = day;
    m_field->setObjectName(keys::habitAmount(habit.id));
    m_ok->setObjectName(keys::habitAmountOk(habit.id));
}

void _AmountField::_add() {
    // A text that is no amount stays in the field to be corrected. A good one is cleared before
    // the amount is sent.
    const std::optional<int> amount = parseHabitAmount(m_field->text());
    if (!amount) return;
    m_field->clear();
    addHabitAmount(this, m_habit, m_day, *amount);
}

// ---- positive row -------------------------------------------------------------------------------

_HabitListRow::_HabitListRow(HabitsPage* page, QWidget* parent) : QWidget(parent), m_page(page) {
    // The row has two levels. Its own vertical layout holds the body and, when open, the steps
    // below it; the body's horizontal line holds the lead part, the amount field and the trailing
    // controls. rebuild() replaces the lead, trailing and steps parts, while the body, its line
    // and the amount field live as long as the row. The filter sees the body's mouse events before
    // the button does, which is how swipes and long presses are told from taps.
    auto* v = new QVBoxLayout(this);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(0);
    m_body = new RowBody({});
    m_body->setParent(this);
    v->addWidget(m_body);
    m_line = new QHBoxLayout(m_body);
    m_line->setSpacing(10);
    // The amount field stays in place between the texts and the other trailing controls, so
    // what is typed in it survives every rebuild.
    m_amount = new _AmountField(m_body);
    m_amount->hide();
    m_line->addWidget(m_amount);
    m_body->installEventFilter(this);
    connect(m_body, &QAbstractButton::clicked, this, [this] {
        if (m_page) m_page->_openDetail(m_args.habit.id);
    });
}

namespace {

// Everything a positive row shows, as one text: a row whose text did not change keeps its parts.
QString rowSignature(const HabitRowArgs& a, const HabitLogIndex& index) {
    // The rule for changes here: whatever rebuild() starts to read from the arguments must join
    // this text, or the row keeps its old look when just that value changes. The flags are packed
    // as bits, so a row that is wide (1) and selected (4), with the others off, gives 5.
    const Habit& h = a.habit;
    QStringList parts{h.name, h.icon, h.kind, h.period, QString::number(h.target), h.unit,
                      h.reminderTime.value_or(QString()), h.moments.join(u','), a.day.toString(Qt::ISODate),
                      QString::number(int(a.wide) | int(a.preview) << 1 | int(a.selected) << 2 |
                                      int(a.stepsOpen) << 3 | int(a.showMoments) << 4 | int(a.swipe) << 5),
                      QString::number(a.streak)};
    for (const HabitChecklistItem& step : h.checklist) parts << step.id << step.title;
    if (a.log) parts << a.log->status << QString::number(a.log->value) << a.log->note << a.log->checkedItems.join(u',');
    // The week dots' days.
    for (int i = 0; i < 7; ++i) {
        // A day without a log yields a default HabitLog, so a log that appears or goes away
        // changes the text too.
        const HabitLog l = index.value(habitDayKey(a.day.addDays(-i)));
        parts << l.status << QString::number(l.value);
    }
    // The separator is a control character, unlikely in typed text, so that neighbouring fields do
    // not run together: "ab" and "c" differ from "a" and "bc".
    return parts.join(QChar(0x1F));
}

}  // namespace

void _HabitListRow::set(const HabitRowArgs& args) {
    // The arguments are stored even when nothing is rebuilt, since the click, swipe and menu
    // handlers read the habit and the day from m_args when they run.
    m_args = args;
    m_body->setObjectName(keys::habitRow(args.habit.id));
    setObjectName(args.swipe ? keys::habitSwipe(args.habit.id, args.day) : keys::habitLine(args.habit.id));
    m_body->setAccessibleName(args.habit.name);
    // Today is added because the week dots depend on it as well as on the logs: the same data can
    // look different after the day changes.
    const QString shown = m_page ? rowSignature(args, m_page->model().logs.value(args.habit.id)) +
                                       m_page->model().today.toString(Qt::ISODate)
                                 : QString();
    // A missing m_lead means that the row was never built, so equal texts are not enough to stop
    // here.
    if (shown == m_shown && m_lead) return;
    m_shown = shown;
    rebuild();
}

// Hovering changes which controls a wide row offers, not just its ground, so it needs a full
// rebuild. The early return spares one when the state is the same.
void _HabitListRow::setHovered(bool hovered) {
    if (hovered == m_hovered) return;
    m_hovered = hovered;
    rebuild();
}

void _HabitListRow::enterEvent(QEnterEvent* e) {
    QWidget::enterEvent(e);
    pointerOver(m_page, this, m_args.habit.id, true);
    setHovered(true);
}

void _HabitListRow::leaveEvent(QEvent* e) {
    QWidget::leaveEvent(e);
    pointerOver(m_page, this, m_args.habit.id, false);
    setHovered(false);
}

void _HabitListRow::contextMenuEvent(QContextMenuEvent* e) {
    // A previewed day offers no actions, here as in the long press and the swipe.
    if (m_args.preview) return;
    showHabitActionsAt(this, m_args.habit, m_args.day, e->globalPos());
    e->accept();
}

bool _HabitListRow::eventFilter(QObject* watched, QEvent* event) {
    if (watched != m_body) return QWidget::eventFilter(watched, event);
    // Presses reach the body on its own ground and from the parts that do not take them (texts,
    // glyph); the check, the buttons and the amount field keep theirs.
    switch (event->type()) {
        case QEvent::MouseButtonPress: {
            auto* me = static_cast<QMouseEvent*>(event);
            if (me->button() == Qt::LeftButton) {
                // Two positions are kept: the one inside the body measures the swipe, the one on
                // the screen places the menu and feeds the long press.
                m_pressAt = me->position().toPoint();
                m_heldAt = me->globalPosition().toPoint();
                if (!m_args.preview) m_hold.press(m_heldAt);
            }
            // A new press starts from zero, so that no offset of an earlier drag carries over.
            m_dragX = 0;
            m_dragging = false;
            break;
        }
        case QEvent::MouseMove: {
            auto* me = static_cast<QMouseEvent*>(event);
            if (!(me->buttons() & Qt::LeftButton)) break;
            m_hold.move(me->globalPosition().toPoint());
            // A swipe is followed only where the row allows it, and no longer once the press has
            // become a long one, so one press cannot do both.
            if (!m_args.swipe || m_hold.held()) break;
            const QPoint d = me->position().toPoint() - m_pressAt;
            // A drag starts past 12 px sideways and only if it is more sideways than up or down:
            // (14, 5) starts one, (14, 20) does not. Once started it goes on even if the pointer
            // comes back, which is how a swipe is called off.
            if (!m_dragging && std::abs(d.x()) > 12 && std::abs(d.x()) > std::abs(d.y())) m_dragging = true;
            if (m_dragging) {
                m_dragX = d.x();
                update();
                // Swallowed, so the button does not handle a move that belongs to the swipe.
                return true;
            }
            break;
        }
        case QEvent::MouseButtonRelease: {
            if (static_cast<QMouseEvent*>(event)->button() != Qt::LeftButton) break;
            // The release that ends a long press is no tap.
            if (m_hold.release()) {
                // The button does not see this release, so it has to be raised by hand; otherwise
                // it would stay pressed. It emits no click, and the detail does not open over the
                // menu.
                m_body->setDown(false);
                return true;
            }
            if (!m_dragging) break;
            // The distance is copied and the drag state cleared before swiped() runs, because the
            // action can change the habit and bring the row a rebuild.
            const int dx = m_dragX;
            m_dragging = false;
            m_dragX = 0;
            m_body->setDown(false);
            update();
            // With a threshold of 72, a drag that ends at 80 marks, one at -80 skips, and one at
            // 50 does nothing. In the three cases the release is swallowed, so a short drag does
            // not count as a tap.
            if (std::abs(dx) >= kSwipeFrom) swiped(dx > 0 ? 1 : -1);
            return true;
        }
        case QEvent::Hide:
            // A hidden row may not get the release of its press, so the long press is called off
            // here and cannot open a menu for a row that is gone from view.
            m_hold.cancel();
            break;
        default:
            break;
    }
    return QWidget::eventFilter(watched, event);
}

// Ends the press as a tap and as a swipe before the menu opens: the button is raised, the drag is
// dropped and the swipe ground is repainted away.
void _HabitListRow::held() {
    m_body->setDown(false);
    m_dragging = false;
    if (m_dragX != 0) {
        m_dragX = 0;
        update();
    }
    if (!m_args.preview) showHabitActionsAt(this, m_args.habit, m_args.day, m_heldAt);
}

void _HabitListRow::swiped(int direction) {
    const Habit& h = m_args.habit;
    // To the right, a habit with a target below 2 is marked done and a counted one gains 1, so at
    // 3 of 8 it goes to 4. To the left, either kind is skipped for the day.
    if (direction > 0) {
        if (h.target < 2) markHabitDay(this, h, m_args.day, u"done"_s);
        else addHabitAmount(this, h, m_args.day, 1);
    } else {
        markHabitDay(this, h, m_args.day, u"skipped"_s);
    }
}

void _HabitListRow::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const TolvaTokens& t = theme().tokens;
    const QRect body = m_body->geometry();
    // While a swipe is under way its ground replaces the selection and hover grounds. It covers
    // the body only, so open steps below keep their place and look.
    if (m_dragX != 0) {
        // The ground under a swiped row: marking to the right, skipping to the left.
        const bool mark = m_dragX > 0;
        p.fillRect(body, mark ? t.accentSoft : t.panel);
        const QRectF icon = mark ? QRectF(body.left() + 16, body.center().y() - 10, 20, 20)
                                 : QRectF(body.right() - 36, body.center().y() - 10, 20, 20);
        TolvaIcons::paint(p, icon, mark ? kDoneIcon : kSkipIcon, 20, mark ? t.accent : t.inkMuted);
        return;
    }
    // Selection wins over hover, so a selected row looks the same with the pointer on it.
    if (m_args.selected) p.fillRect(rect(), t.selection);
    else if (m_hovered) p.fillRect(rect(), t.panelHigh);
}

// Makes the row's parts anew from m_args and m_hovered, for set() and setHovered(). It leaves the
// amount field in place and just points it at the habit and shows or hides it. Without a
// controller it does nothing, because the clock that dates the states comes from there.
void _HabitListRow::rebuild() {
    AppController* c = m_page ? m_page->controller() : nullptr;
    if (!c) return;
    const Habit& h = m_args.habit;
    const bool wide = m_args.wide;
    const bool preview = m_args.preview;
    const TolvaTokens& t = theme().tokens;
    const dates::Now now(c->clock());
    const QString key = habitPeriodKey(h, m_args.day);
    const std::optional<HabitLog>& log = m_args.log;
    const QString status = log ? log->status : u"pending"_s;
    const bool done = status == u"done"_s;
    const bool skipped = status == u"skipped"_s;
    const bool failed = status == u"failed"_s;
    const int value = log ? log->value : 0;
    const bool counted = h.target >= 2;
    // Whether the row offers its full controls. A narrow row does so at all times, a wide one when
    // hovered or selected, and a previewed day in neither case.
    const bool active = !preview && (!wide || m_hovered || m_args.selected);
    const int streak = m_args.streak;

    // Old parts go later: a rebuild may run inside one of their own handlers.
    for (QWidget* old : {m_lead, m_trailing, m_steps}) {
        if (!old) continue;
        // The part is hidden and taken out of its layout at once, since deleteLater() leaves it
        // alive until the event loop runs. The lead and trailing parts sit in the body's line and
        // the steps in the row's own layout, so each must be removed from the one that holds it.
        old->hide();
        if (old->parentWidget() == m_body) m_line->removeWidget(old);
        else layout()->removeWidget(old);
        old->deleteLater();
    }
    m_lead = new QWidget(m_body);
    m_lead->setAttribute(Qt::WA_TransparentForMouseEvents, false);
    auto* lead = new QHBoxLayout(m_lead);
    lead->setContentsMargins(0, 0, 0, 0);
    lead->setSpacing(10);
    m_line->setContentsMargins(wide ? 10 : 8, 8, wide ? 12 : 8, 8);

    // Check.
    auto* check = new ProgressCheck(done, value, h.target, !preview, m_lead);
    check->setObjectName(keys::habitCheck(h.id));
    // The handlers below hold the row through a QPointer and test it before use, so a click that
    // arrives after the row has gone does nothing.
    QPointer<_HabitListRow> self(this);
    // A counted habit that is not done gains 1 per tap: at 3 of 8 it goes to 4. One that is done,
    // or has a target below 2, is toggled instead. The habit is the copy from this rebuild, while
    // the day is read from m_args at the click.
    connect(check, &QAbstractButton::clicked, check, [self, h, counted, done, check] {
        if (!self) return;
        if (!counted || done) {
            if (AppController* ctl = self->m_page ? self->m_page->controller() : nullptr) ctl->toggleHabit(h, self->m_args.day);
        } else {
            addHabitAmount(check, h, self->m_args.day, 1);
        }
    });
    lead->addWidget(check);
    lead->addWidget(glyphTile(h, wide, done, std::nullopt));

    // Title and meta line.
    auto* texts = new QWidget(m_lead);
    texts->setAttribute(Qt::WA_TransparentForMouseEvents, false);
    auto* tv = new QVBoxLayout(texts);
    tv->setContentsMargins(0, 0, 0, 0);
    tv->setSpacing(2);
    TextStyle titleStyle = theme().text.bodyMedium.withSize(wide ? 14 : 16).withWeight(500).withColor(
        done || skipped || preview ? t.inkFaint : t.ink);
    titleStyle.font.setStrikeOut(done);
    // The title may take two lines; the body's size policy lets the row grow for it.
    tv->addWidget(new TextBlock(h.name, titleStyle, 2));
    auto* meta = new QWidget(texts);
    auto* flow = new FlowLayout(meta, 10, 2);
    flow->setContentsMargins(0, 0, 0, 0);
    const QString progress = progressLine(h, value);
    if (!progress.isEmpty()) {
        // Accent when done, faint at 0 and the warning colour in between, where the text is also
        // bold.
        const QColor color = done ? t.accent : (value < 1 ? t.inkFaint : t.warn);
        flow->addWidget(line(progress, small(color, value >= 1 && !done)));
    }
    if (!h.checklist.isEmpty()) {
        auto* chip = new KitButton(ButtonVariant::text, u"%1/%2"_s.arg(log ? log->checkedItems.size() : 0).arg(h.checklist.size()));
        chip->setObjectName(keys::habitSteps(h.id));
        chip->setGlyph(m_args.stepsOpen ? kCaretDown : kCaretRight);
        // The chip does not open the steps itself. The page holds which habits are open, and
        // stepsOpen comes back through set().
        connect(chip, &QAbstractButton::clicked, chip, [self] {
            if (!self || !self->m_page) return;
            self->m_page->toggleSteps(self->m_args.habit.id);
        });
        flow->addWidget(chip);
    }
    if (h.reminderTime) flow->addWidget(iconText(kBellIcon, t.inkFaint, *h.reminderTime, small(t.inkFaint)));
    if (m_args.showMoments) {
        // The names are collected in the page's moment order, not the habit's. They are shown when
        // the habit has some moments but not all: with three defined, two read as "Mañana ·
        // Noche", while three would tell nothing. Under grouping by moment showMoments is false,
        // as the header already says it.
        QStringList names;
        const QList<HabitMoment>& moments = m_page->data().moments;
        for (const HabitMoment& m : moments)
            if (h.moments.contains(m.id)) names.append(m.name);
        if (!names.isEmpty() && names.size() < moments.size())
            flow->addWidget(line(names.join(u" · "_s), small(t.inkFaint)));
    }
    if (log && !log->note.isEmpty()) {
        QWidget* note = iconText(kNoteIcon, t.inkFaint, {}, small(t.inkFaint));
        // The icon must receive the mouse here, or its tooltip with the note's text would not
        // show.
        note->setAttribute(Qt::WA_TransparentForMouseEvents, false);
        note->setToolTip(plainToolTip(log->note));
        flow->addWidget(note);
    }
    // In a narrow row the streak stands in the meta line; a wide row shows it among the trailing
    // controls further down. Both need a streak of at least 2.
    if (!wide && !preview && streak >= 2)
        flow->addWidget(iconText(kStreakIcon, t.warn, habitStreakLabel(h, streak), small(t.inkMuted, true)));
    if (skipped) flow->addWidget(line(u"Saltado"_s, small(t.inkFaint)));
    if (failed) flow->addWidget(line(u"Fallado"_s, small(t.danger)));
    // An empty meta line is hidden so that the layout gives it no height or spacing and the title
    // stays centred.
    meta->setVisible(flow->count() > 0);
    tv->addWidget(meta);
    lead->addWidget(texts, 1);
    // Inserted at the front with the stretch, while the trailing part is added at the end. The
    // amount field, which is not removed, thus keeps its place between them.
    m_line->insertWidget(0, m_lead, 1);

    // Trailing controls.
    m_trailing = new QWidget(m_body);
    auto* trail = new QHBoxLayout(m_trailing);
    trail->setContentsMargins(0, 0, 0, 0);
    trail->setSpacing(8);
    // A counted habit not yet done gets one of two controls: the amount field in a wide row that
    // is hovered or selected, or the group of "−" and "+1" in a narrow row or an idle wide one. A
    // preview has neither.
    const bool amountShown = !preview && counted && !done && wide && active;
    if (!preview && counted && !done && !amountShown) trail->addWidget(quickSteps(this, h, m_args.day, value));
    // The last condition is the exact opposite of the one for the amount field, so in a wide row
    // of a daily habit the dots give way when the field appears and return when it goes.
    if (wide && h.period == u"daily"_s && !preview && (!counted || done || !active))
        trail->addWidget(weekDots(h, m_args.day, m_page->model().logs.value(h.id), now));
    if (wide && streak >= 2 && !active && !preview)
        trail->addWidget(iconText(kStreakIcon, t.warn, habitStreakLabel(h, streak), TolvaType::figure(t.inkMuted, 12, true)));
    // Narrow rows have no actions button; their menu opens by a long press or a context menu
    // event.
    if (wide && active) {
        auto* actions = new HabitActionsButton(h, m_args.day, m_trailing);
        actions->setMenuContext(this);
        trail->addWidget(actions);
    }
    m_amount->set(h, m_args.day);
    m_amount->setVisible(amountShown);
    m_line->addWidget(m_trailing);

    // Steps.
    if (m_args.stepsOpen && !h.checklist.isEmpty()) {
        m_steps = new QWidget(this);
        auto* sv = new QVBoxLayout(m_steps);
        sv->setContentsMargins(wide ? 96 : 104, 0, 12, 8);
        sv->setSpacing(2);
        for (const HabitChecklistItem& step : h.checklist) {
            // Without a log no step is ticked. The log is the one of the day's period, so a weekly
            // habit shows the same ticks throughout its period.
            const bool ticked = log && log->checkedItems.contains(step.id);
            auto* b = new RowBody(keys::habitListStep(h.id, step.id));
            auto* bl = new QHBoxLayout(b);
            bl->setContentsMargins(0, 2, 0, 2);
            bl->setSpacing(8);
            auto* tick = new TaskCheck(ticked, true, b);
            tick->setAttribute(Qt::WA_TransparentForMouseEvents);
            bl->addWidget(tick);
            TextStyle st = theme().text.bodyMedium.withSize(13).withColor(ticked ? t.inkFaint : t.ink);
            st.font.setStrikeOut(ticked);
            bl->addWidget(new TextBlock(step.title, st, 2), 1);
            b->setEnabled(!preview);
            // The period key is the one computed for the day shown at this rebuild, so a tick goes
            // to that day's period and not to today's. The step's id is copied because the loop
            // variable does not outlive the loop.
            connect(b, &QAbstractButton::clicked, b, [self, h, key, id = step.id] {
                if (self && self->m_page && self->m_page->controller())
                    self->m_page->controller()->toggleHabitChecklistItem(h, key, id);
            });
            sv->addWidget(b);
        }
        static_cast<QVBoxLayout*>(layout())->addWidget(m_steps);
    } else {
        // The old steps were handed to deleteLater() above. Without this reset the next rebuild
        // would reach for a widget that no longer exists.
        m_steps = nullptr;
    }
    // The new parts show and take their places now, not on the next turn: a press that arrives
    // with the pointer (the hover that rebuilt them) must find the check under it.
    for (QWidget* part : {m_lead, m_trailing, m_steps})
        if (part) part->show();
    m_line->activate();
    layout()->activate();
    update();
}

// ---- negative row -------------------------------------------------------------------------------

_NegativeHabitRow::_NegativeHabitRow(HabitsPage* page, QWidget* parent) : QWidget(parent), m_page(page) {
    // A simpler row than the positive one: the body and its layout stay for good and hold a single
    // part, m_inner, that rebuild() replaces. There are no steps, check or swipe.
    auto* v = new QVBoxLayout(this);
    v->setContentsMargins(0, 0, 0, 0);
    m_body = new RowBody({});
    m_body->setParent(this);
    v->addWidget(m_body);
    (new QHBoxLayout(m_body))->setContentsMargins(0, 0, 0, 0);
    m_body->installEventFilter(this);
    connect(m_body, &QAbstractButton::clicked, this, [this] {
        if (m_page) m_page->_openDetail(m_habit.id);
    });
}

void _NegativeHabitRow::set(const Habit& habit, const QDate& day, bool wide, bool selected, bool preview) {
    // Stored before the comparison below, so the menu and the click act on the newest habit and
    // day even if the row keeps its parts.
    m_habit = habit;
    m_day = day;
    m_wide = wide;
    m_selected = selected;
    m_preview = preview;
    setObjectName(keys::habitLine(habit.id));
    m_body->setObjectName(keys::habitRow(habit.id));
    m_body->setAccessibleName(habit.name);
    // A row whose text did not change keeps its parts: what the pointer is over or pressing stays.
    AppController* c = m_page ? m_page->controller() : nullptr;
    if (!c) return;
    // A failed log on the shown day is a relapse. rebuild() works it out again by the same rule;
    // the two must stay alike, or the row would not be rebuilt when the relapse changes.
    bool relapsed = false;
    const QString key = habitDayKey(day);
    for (const HabitLog& l : m_page->data().logs.value(habit.id))
        if (l.periodKey == key && l.isFailed()) relapsed = true;
    // The elapsed figure is part of the text in its short form, so the row is rebuilt when the
    // figure it prints changes and not at each refresh. The start time and the relapse flag are in
    // it too, as they change the colours and the line under the name.
    const QString shown = QStringList{habit.name, habit.icon, habit.kind, habit.startedAt.toString(Qt::ISODateWithMs),
                                      day.toString(Qt::ISODate),
                                      QString::number(int(wide) | int(selected) << 1 | int(preview) << 2 |
                                                      int(relapsed) << 3),
                                      formatElapsedBadge(habitNegativeElapsed(habit, dates::Now(c->clock())))}
                              .join(QChar(0x1F));
    // As in the positive row, a missing m_inner means that the first build is still to come.
    if (shown == m_shown && m_inner) return;
    m_shown = shown;
    rebuild();
}

void _NegativeHabitRow::setHovered(bool hovered) {
    if (hovered == m_hovered) return;
    m_hovered = hovered;
    // The rebuild puts in or takes out the actions button of a wide row.
    rebuild();
}

void _NegativeHabitRow::enterEvent(QEnterEvent* e) {
    QWidget::enterEvent(e);
    pointerOver(m_page, this, m_habit.id, true);
    setHovered(true);
}

void _NegativeHabitRow::leaveEvent(QEvent* e) {
    QWidget::leaveEvent(e);
    pointerOver(m_page, this, m_habit.id, false);
    setHovered(false);
}

void _NegativeHabitRow::contextMenuEvent(QContextMenuEvent* e) {
    if (m_preview) return;
    showHabitActionsAt(this, m_habit, m_day, e->globalPos());
    e->accept();
}

bool _NegativeHabitRow::eventFilter(QObject* watched, QEvent* event) {
    if (watched != m_body) return QWidget::eventFilter(watched, event);
    switch (event->type()) {
        case QEvent::MouseButtonPress: {
            auto* me = static_cast<QMouseEvent*>(event);
            // In the preview the long press is not even started, so release() has none to report
            // and a tap opens the detail as usual.
            if (me->button() == Qt::LeftButton && !m_preview) {
                m_heldAt = me->globalPosition().toPoint();
                m_hold.press(m_heldAt);
            }
            break;
        }
        case QEvent::MouseMove:
            m_hold.move(static_cast<QMouseEvent*>(event)->globalPosition().toPoint());
            break;
        case QEvent::MouseButtonRelease:
            // Only the release that ends a long press is swallowed, with the button raised by
            // hand; a short press goes on to the button and becomes a click.
            if (static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton && m_hold.release()) {
                m_body->setDown(false);
                return true;
            }
            break;
        case QEvent::Hide:
            m_hold.cancel();
            break;
        default:
            break;
    }
    return QWidget::eventFilter(watched, event);
}

void _NegativeHabitRow::held() {
    m_body->setDown(false);
    if (!m_preview) showHabitActionsAt(this, m_habit, m_day, m_heldAt);
}

void _NegativeHabitRow::paintEvent(QPaintEvent*) {
    QPainter p(this);
    const TolvaTokens& t = theme().tokens;
    if (m_selected) p.fillRect(rect(), t.selection);
    else if (m_hovered) p.fillRect(rect(), t.panelHigh);
}

void _NegativeHabitRow::rebuild() {
    AppController* c = m_page ? m_page->controller() : nullptr;
    if (!c) return;
    const TolvaTokens& t = theme().tokens;
    const dates::Now now(c->clock());
    const auto clean = habitNegativeElapsed(m_habit, now);
    bool relapsed = false;
    const QString key = habitDayKey(m_day);
    for (const HabitLog& l : m_page->data().logs.value(m_habit.id))
        if (l.periodKey == key && l.isFailed()) relapsed = true;
    // Follows the positive row's rule except for the preview, which is tested where the actions
    // button is made.
    const bool active = !m_wide || m_hovered || m_selected;

    if (m_inner) {
        // Hidden and removed at once, deleted later: the pointer's enter and leave, which bring
        // rebuilds, may still be at work around these widgets.
        m_inner->hide();
        m_body->layout()->removeWidget(m_inner);
        m_inner->deleteLater();
    }
    m_inner = new QWidget(m_body);
    m_inner->setAttribute(Qt::WA_TransparentForMouseEvents, false);
    auto* h = new QHBoxLayout(m_inner);
    // The left margin stands in for the check that this row lacks, so its glyph lines up with
    // those of the positive rows: 10 + 32 + 10 = 52 in a wide row and 8 + 32 + 10 = 50 in a narrow
    // one.
    h->setContentsMargins(m_wide ? 52 : 50, 8, m_wide ? 12 : 8, 8);
    h->setSpacing(10);
    // The colour is passed explicitly, so it replaces the glyph's own: danger after a relapse,
    // accent otherwise.
    h->addWidget(glyphTile(m_habit, m_wide, false, relapsed ? t.danger : t.accent));
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    texts->addWidget(new TextBlock(m_habit.name, theme().text.bodyMedium.withSize(m_wide ? 14 : 16).withWeight(500).withColor(t.ink), 1));
    if (relapsed) {
        texts->addWidget(line(u"Recaída hoy"_s, small(t.danger, true)));
    } else {
        auto* live = new LiveElapsedText(m_habit, false, c->clock());
        live->setSuffix(u" sin recaer"_s);
        live->setTextStyle(small(t.inkFaint));
        texts->addWidget(live);
    }
    h->addLayout(texts, 1);
    // This figure is plain text fixed at the rebuild. It moves on when set() finds that the
    // formatted time has changed.
    h->addWidget(line(formatElapsedBadge(clean), TolvaType::figure(relapsed ? t.danger : t.accent, 13, true)));
    if (m_wide && active && !m_preview) {
        auto* actions = new HabitActionsButton(m_habit, m_day, m_inner);
        actions->setMenuContext(this);
        h->addWidget(actions);
    } else {
        // Holds room at the right end where the actions button would stand, so the figure is not
        // pushed to the edge.
        h->addSpacing(32);
    }
    m_body->layout()->addWidget(m_inner);
    // The new part shows and takes its place now, not on the next turn: the pointer over the row
    // must find it there.
    m_inner->show();
    m_body->layout()->activate();
    update();
}

// ---- the list ----------------------------------------------------------------------------------

namespace {

// Activates the layouts shown inside `w`, children before their parents. Qt's own requests climb
// one level of widgets per turn of the event loop; here each layout that changed tells its parent's
// at once (its widget's updateGeometry), so the new sizes reach the top in one pass and the
// parents' new geometry then flows down through the layouts already active.
void activateLayouts(QWidget* w) {
    for (QObject* o : w->children())
        if (auto* child = qobject_cast<QWidget*>(o); child && !child->isWindow() && child->isVisible())
            activateLayouts(child);
    if (QLayout* l = w->layout()) l->activate();
}

}  // namespace

HabitsListView::HabitsListView(HabitsPage* page, QWidget* parent) : QScrollArea(parent), m_page(page) {
    setObjectName(keys::habitsList());
    setFrameShape(QFrame::NoFrame);
    setWidgetResizable(true);
    viewport()->setAutoFillBackground(false);
    auto* canvas = new QWidget;
    auto* v = new QVBoxLayout(canvas);
    m_column = new KeyedColumn(canvas);
    v->addWidget(m_column);
    // The space below a short list belongs to the stretch, never to a card that happens to hold a
    // stretch of its own.
    v->addStretch(1);
    setWidget(canvas);
    // The view is the connection's context, so the page's signals stop reaching it once it is
    // gone. The call after it fills the list at once, without waiting for the page's next refresh.
    if (page) connect(page, &HabitsPage::refreshed, this, &HabitsListView::refresh);
    refresh();
}

// Computes the day and describes the column from top to bottom: preview banner, summary, sections
// of pending habits, the all-done note, the habits to quit and the settled ones. An entry has a
// key, a maker, an optional update step and the space above it. Where there is no update step, as
// for headers, the text shown is part of the key, so a change of text brings a new widget. Where
// there is one, the key stays the same and the widget lives on.
void HabitsListView::refresh() {
    HabitsPage* page = m_page;
    if (!page || !page->controller()) return;
    const HabitsPageModel& pm = page->model();
    const HabitsPageState& st = page->state();
    const bool wide = pm.wide;
    const dates::Now now(page->controller()->clock());
    // Kept in the member because the entries refer to it below. Assigning it again while they are
    // in use would change what they read.
    m_model = HabitsDayList::compute(pm.visible, page->data(), st.selectedDay, wide, now);
    const HabitsDayList& m = m_model;
    widget()->layout()->setContentsMargins(wide ? 28 : 16, 8, wide ? 28 : 16, 32);
    const TolvaTokens& t = theme().tokens;
    QPointer<HabitsPage> guard(page);

    QList<KeyedColumn::Entry> entries;
    // Fills a card of positive rows, for the pending sections and the settled fold alike. It
    // captures locals of refresh() by reference, as do the card entries that call it, so those
    // update steps must run inside setEntries() and not be kept for later.
    auto positiveRows = [&](RowsCard* card, const QList<Habit>& habits, const QString& grouped) {
        QList<KeyedColumn::Entry> rows;
        for (const Habit& h : habits) {
            HabitRowArgs a;
            a.habit = h;
            a.day = m.day;
            a.wide = wide;
            a.preview = m.preview;
            a.selected = st.selectedHabitId == h.id;
            a.stepsOpen = st.stepsOpenIds.contains(h.id);
            // The moments' names are left out just where the section's header gives them. The
            // settled card passes an empty grouping, so its rows do show them.
            a.showMoments = grouped != u"moment"_s;
            a.swipe = !wide && !m.preview;
            // A preview row gets no log, so it shows as pending even if a log exists. Otherwise
            // the log is looked up by the period key of the shown day, and a habit without one
            // stays pending.
            if (!m.preview) {
                const HabitLogIndex& index = pm.logs[h.id];
                const auto it = index.constFind(habitPeriodKey(h, m.day));
                if (it != index.cend()) a.log = *it;
            }
            a.streak = m.streaks.value(h.id);
            // The maker returns an empty row and the update step fills it, so new and reused rows
            // go through the same set(). The arguments are copied into the step, as `a` ends with
            // this turn of the loop.
            rows.append({keys::habitLine(h.id), [guard] { return new _HabitListRow(guard); },
                         [a](QWidget* w) { static_cast<_HabitListRow*>(w)->set(a); }});
        }
        card->rows()->setEntries(rows);
        card->update();
    };

    if (m.preview) {
        entries.append({u"preview"_s,
                        [guard, today = m.today] {
                            auto* w = new QWidget;
                            auto* h = new QHBoxLayout(w);
                            h->setContentsMargins(4, 4, 4, 4);
                            h->addWidget(new TolvaIcon(kCalendarIcon, 16, theme().tokens.inkFaint));
                            auto* text = line({}, small(theme().tokens.inkMuted, true));
                            // The update step below finds the label by this name; the two strings
                            // must stay equal, or the count in the banner would stop changing.
                            text->setObjectName(u"habits-vista-previa"_s);
                            h->addWidget(text, 1);
                            auto* back = new KitButton(ButtonVariant::text, u"Volver a hoy"_s);
                            back->setObjectName(keys::habitsPreviewBack());
                            QObject::connect(back, &QAbstractButton::clicked, back, [guard, today] {
                                if (guard) guard->_selectTimelineDay(today);
                            });
                            h->addWidget(back);
                            return w;
                        },
                        [text = m.previewText](QWidget* w) {
                            // The banner keeps its parts; only the count in its text changes.
                            if (auto* label = w->findChild<TextBlock*>(u"habits-vista-previa"_s)) label->setText(text);
                        }});
    }
    if (m.summary) {
        // The summary has no state of its own: made anew on each refresh, and in the look of the
        // width the page has now (its key tells the wide card from the narrow one even when both
        // say the same).
        entries.append({u"summary-"_s + (wide ? u"wide-"_s : u"narrow-"_s) + m.hint + u"-"_s +
                            QString::number(m.summaryDone) + u"-"_s +
                            QString::number(m.summaryDue) + (m.bestStreak ? m.bestStreak->value : QString()) +
                            (m.longestClean ? m.longestClean->value : QString()),
                        [&m, wide] {
                            return new _DaySummary(m.summaryDone, m.summaryDue, m.isToday, wide, m.hint,
                                                   m.bestStreak, m.longestClean);
                        }, {}, 0});
    }
    for (const HabitsDaySection& s : m.sections) {
        if (s.hasHeader) {
            // The label, count and badge are in the key because the header has no update step:
            // going from 3 habits to 2 makes a new header, while the card under it keeps its key
            // and its rows.
            entries.append({u"header-"_s + s.key + u"-"_s + s.label + QString::number(s.count) + s.badge,
                            [s] { return groupHeader(s); }, {}, 4});
        }
        const QString grouped = m.groupMode;
        // The card's key depends on the section alone, so its rows survive a change in its habits.
        // A card under a header needs no space above it, as the header brings its own margins; the
        // single card without one gets 12.
        entries.append({keys::habitsCard(s.key), [key = keys::habitsCard(s.key)] { return new RowsCard(key); },
                        [&, habits = s.habits, grouped](QWidget* w) { positiveRows(static_cast<RowsCard*>(w), habits, grouped); },
                        s.hasHeader ? 0 : 12});
    }
    if (!m.allDoneText.isEmpty()) {
        entries.append({keys::habitsAllDone() + m.allDoneText,
                        [text = m.allDoneText] {
                            auto* w = new QWidget;
                            w->setObjectName(keys::habitsAllDone());
                            auto* v = new QVBoxLayout(w);
                            v->setContentsMargins(0, 24, 0, 24);
                            v->setSpacing(8);
                            v->addWidget(new TolvaIcon(kAllDoneIcon, 32, theme().tokens.accent), 0, Qt::AlignHCenter);
                            auto* label = line(text, theme().text.bodyMedium.withSize(14).withWeight(600).withColor(
                                                         theme().tokens.inkMuted));
                            v->addWidget(label, 0, Qt::AlignHCenter);
                            return w;
                        },
                        {}, 12});
    }
    if (!m.negatives.isEmpty()) {
        // The key holds neither the count nor the open state, so the same toggle stays under the
        // pointer when it is clicked and only its caret and figure change.
        entries.append({keys::habitsNegatives(),
                        [guard] {
                            auto* b = new SectionToggle(keys::habitsNegatives());
                            QObject::connect(b, &QAbstractButton::clicked, b, [guard] {
                                if (guard) guard->toggleNegatives();
                            });
                            return b;
                        },
                        [n = int(m.negatives.size()), open = st.negativesOpen](QWidget* w) {
                            static_cast<SectionToggle*>(w)->set(u"Para dejar"_s, n, open);
                        },
                        16});
        // A closed fold leaves its card out of the entries instead of hiding it, so its rows are
        // not computed. The settled fold works the same way.
        if (st.negativesOpen) {
            const QString key = keys::habitsCard(u"negativos"_s);
            entries.append({key, [key] { return new RowsCard(key); },
                            [&](QWidget* w) {
                                QList<KeyedColumn::Entry> rows;
                                for (const Habit& h : m.negatives) {
                                    const bool selected = st.selectedHabitId == h.id;
                                    rows.append({keys::habitLine(h.id), [guard] { return new _NegativeHabitRow(guard); },
                                                 [h, day = m.day, wide, selected, preview = m.preview](QWidget* r) {
                                                     static_cast<_NegativeHabitRow*>(r)->set(h, day, wide, selected, preview);
                                                 }});
                                }
                                static_cast<RowsCard*>(w)->rows()->setEntries(rows);
                            },
                            4});
        }
    }
    if (!m.settled.isEmpty()) {
        entries.append({keys::habitsSettled(),
                        [guard] {
                            auto* b = new SectionToggle(keys::habitsSettled());
                            QObject::connect(b, &QAbstractButton::clicked, b, [guard] {
                                if (guard) guard->toggleSettled();
                            });
                            return b;
                        },
                        [label = m.countsLine, open = st.settledOpen](QWidget* w) {
                            static_cast<SectionToggle*>(w)->set(label, std::nullopt, open);
                        },
                        12});
        if (st.settledOpen) {
            const QString key = keys::habitsCard(u"terminados"_s);
            entries.append({key, [key] { return new RowsCard(key); },
                            [&](QWidget* w) { positiveRows(static_cast<RowsCard*>(w), m.settled, QString()); }, 4});
        }
    }
    Q_UNUSED(t);
    m_column->setEntries(entries);
    // The list is laid out when the refresh returns, not over the next turns of the loop: a press
    // or a paint that comes right after it finds every row, card and step where it shows.
    activateLayouts(widget());
    QEvent request(QEvent::LayoutRequest);
    QCoreApplication::sendEvent(this, &request);  // the canvas takes the height it now asks for
}

void HabitsListView::leaveEvent(QEvent* event) {
    // The base class handles the event first; then the page drops the hovered habit, including one
    // whose row was hidden under the pointer and which pointerOver() had kept.
    QScrollArea::leaveEvent(event);
    pointerGone();
}

void HabitsListView::hideEvent(QHideEvent* event) {
    QScrollArea::hideEvent(event);
    pointerGone();
}

// The pointer has left the list, or the list went (the grid took its place, the page hid): no
// row of it is under the pointer, so the habit of a row hidden under it is no target any more.
// While the list shows, the hovered habit can only be one of its rows'.
void HabitsListView::pointerGone() {
    // Asks the page for a change only if a habit is hovered, so a hide right after a leave does
    // not send a second one.
    if (m_page && m_page->state().hoveredHabitId) m_page->setHoveredHabit(std::nullopt);
}

void fillHabitsListSlots(HabitsPageSlots& table) {
    fillHabitActionSlots(table);
    // Fills the slot only if it is still empty, so a view set earlier is kept and calling this
    // twice changes nothing here.
    if (!table.listView)
        table.listView = [](HabitsPage* page, QWidget* parent) -> QWidget* { return new HabitsListView(page, parent); };
}

}  // namespace verdanel
