/*
 * Builds the cards of the habit detail and the small painted widgets inside them. Constructors
 * create the fixed widgets and connect the buttons; `set` then pushes in the card's share of the
 * model and can be called again for another habit, day or month. Click handlers read the habit,
 * day or period key stored by the last `set`, so that call must come before a control is used. A
 * click writes through the controller or the day actions, or asks for another month, and the
 * result shows at the next `set`. Steps, history and about rows are keyed entries of a
 * `KeyedColumn`, while counts and day cells are matched by index.
 */
#include "ui/habits/habit_detail_cards.h"
#include "ui/kit/keyboard_focus.h"

#include <QContextMenuEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QTimer>
#include <QVBoxLayout>
#include <cmath>

#include "state/app_controller.h"
#include "ui/habits/habit_actions.h"
#include "ui/habits/habit_colors.h"
#include "ui/kit/app_scope.h"
#include "ui/kit/dialogs.h"
#include "ui/kit/elided_line.h"
#include "ui/kit/flow_layout.h"
#include "ui/kit/glyphs.h"
#include "ui/kit/keyed_column.h"
#include "ui/kit/keys.h"
#include "ui/kit/kit_button.h"
#include "ui/kit/kit_forms.h"
#include "ui/kit/marks.h"
#include "ui/kit/theme.h"
#include "ui/kit/tolva_icons.h"
#include "ui/kit/tolva_type.h"

namespace verdanel {

using namespace Qt::StringLiterals;

namespace {

constexpr IconGlyph kDoneIcon{0xE183};
constexpr IconGlyph kSkipIcon{0xE5A7};
constexpr IconGlyph kFailIcon{0xE4F7};
constexpr IconGlyph kRelapseIcon{0xE037};
constexpr IconGlyph kNoteIcon{0xE34D};
constexpr IconGlyph kMinusIcon{0xE32B};
constexpr IconGlyph kPlusIcon{0xE3D5};
constexpr IconGlyph kPrevious{0xE139};
constexpr IconGlyph kNext{0xE13B};
// Height of a day cell and the gap under it. Together they give the 34 px row pitch that
// `MonthGrid::relayout` uses both for placing cells and for its own height, so the two must change
// there together.
constexpr int kCellHeight = 30;
constexpr int kRowGap = 4;

// Looks the theme up on every call, so paint handlers use the colours in force when they run.
// Colours read in a constructor stay as they were when the widget was built.
const TolvaTokens& tokens() { return activeTheme().tokens; }

TextStyle body(const QColor& color, double size, int weight = 400) {
    return activeTheme().text.bodyMedium.withSize(size).withWeight(weight).withColor(color);
}

// The layout is installed on `w`, which then owns it. Qt's default margins are cleared so that
// only the card's own padding insets the content.
QVBoxLayout* column(QWidget* w, int spacing = 0) {
    auto* v = new QVBoxLayout(w);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(spacing);
    return v;
}

// A card of 16 px inset whose content is a plain column.
QVBoxLayout* cardColumn(TolvaCard* card, int inset = 16) {
    // The returned layout sits on the content widget, not on the card, so callers add their rows
    // to it and leave the card's own layout alone.
    auto* content = new QWidget;
    card->setPadding(QMargins(inset, inset, inset, inset));
    card->setContent(content);
    return column(content);
}

// The button shows no text, so the tip doubles as its accessible name; without that a screen
// reader would have nothing to announce.
KitButton* compactIcon(const IconGlyph& glyph, const QString& tip, const QString& key) {
    auto* b = new KitButton(ButtonVariant::icon);
    b->setGlyph(glyph);
    b->setObjectName(key);
    b->setToolTip(plainToolTip(tip));
    b->setAccessibleName(tip);
    b->setFixedSize(32, 32);
    return b;
}

// A label, then a figure, then (for counts) a change: one equal share of a row.
class FigureCell : public QWidget {
public:
    // The height is fixed from the lines stacked in `paintEvent`: 14 for the label, a gap of 2,
    // the figure at 1.2 times its size, and 16 for a change. A 20 px figure without change gives
    // 14 + 2 + 24 = 40; a 16 px one with change gives 14 + 2 + 20 + 16 = 52.
    FigureCell(double valueSize, bool withDelta) : m_valueSize(valueSize), m_withDelta(withDelta) {
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        setFixedHeight(int(14 + 2 + std::ceil(valueSize * 1.2) + (withDelta ? 16 : 0)));
    }
    // Label and figure are painted rather than held in child labels, so the accessible name has to
    // be put together here and a repaint requested by hand.
    void set(const QString& label, const QString& value, DetailInk ink, const QString& delta = {},
             DetailInk deltaInk = DetailInk::inkFaint) {
        m_label = label;
        m_value = value;
        m_ink = ink;
        m_delta = delta;
        m_deltaInk = deltaInk;
        setAccessibleName(label + u" "_s + value);
        update();
    }
    QString value() const { return m_value; }
    QString delta() const { return m_delta; }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        const TolvaTokens& t = tokens();
        TextStyle label = TolvaType::label(t.inkFaint);
        // Shrunk to fit a narrow share.
        const double need = measureText(m_label, label, -1, {Qt::AlignLeft, 1, false}).width();
        // Scales the size by the ratio of available to needed width: a 12 px label needing 80 px
        // in a 60 px cell is drawn at 9 px. It stops at 8 px, below which it would be hard to
        // read. The `need > 0` test keeps an empty label out of the division.
        if (need > width() && need > 0) label = label.withSize(std::max(8.0, label.size() * width() / need));
        drawText(p, QRectF(0, 0, width(), 14), m_label, label, {Qt::AlignHCenter | Qt::AlignVCenter, 1, false});
        const double vh = std::ceil(m_valueSize * 1.2);
        drawText(p, QRectF(0, 16, width(), vh), m_value, TolvaType::figure(detailInk(t, m_ink), m_valueSize, true),
                 {Qt::AlignHCenter | Qt::AlignVCenter, 1, false});
        // The line for the change stays reserved in the height even when the text is empty, so
        // cells with and without a change line up in one row.
        if (m_withDelta && !m_delta.isEmpty()) {
            TextStyle s = TolvaType::figure(detailInk(t, m_deltaInk), 12);
            drawText(p, QRectF(0, 16 + vh, width(), 16), m_delta, s, {Qt::AlignHCenter | Qt::AlignVCenter, 1, false});
        }
    }

private:
    double m_valueSize;
    bool m_withDelta;
    QString m_label, m_value, m_delta;
    DetailInk m_ink = DetailInk::ink;
    DetailInk m_deltaInk = DetailInk::inkFaint;
};

// One row of the steps card: the round check and the step's title, struck through when ticked.
class StepRow : public QAbstractButton {
public:
    StepRow() {
        setCursor(Qt::PointingHandCursor);
        setFixedHeight(40);
        // The check is only an indicator here. It lets mouse events through, so a click on it
        // lands on the row and the whole 40 px strip acts as one button.
        m_check = new TaskCheck(false, false, this);
        m_check->setAttribute(Qt::WA_TransparentForMouseEvents);
        m_check->resize(m_check->sizeHint());
    }
    // The tick comes from the model alone. Clicking a row does not flip the check itself; the row
    // changes when the card is given the new state.
    void set(const HabitDetailStep& step) {
        m_step = step;
        setObjectName(keys::habitDetailStep(step.id));
        setAccessibleName(step.title);
        m_check->setChecked(step.ticked);
        update();
    }
    bool ticked() const { return m_step.ticked; }

protected:
    // The check is placed by hand because the row has no layout; `paintEvent` starts the title 12
    // px to the right of it.
    void resizeEvent(QResizeEvent*) override { m_check->move(0, (height() - m_check->height()) / 2); }
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        const TolvaTokens& t = tokens();
        TextStyle s = body(m_step.ticked ? t.inkFaint : t.ink, 14);
        s.font.setStrikeOut(m_step.ticked);
        const int x = m_check->width() + 12;
        drawText(p, QRectF(x, 0, width() - x, height()), m_step.title, s, {Qt::AlignLeft | Qt::AlignVCenter, 1, false});
    }

private:
    HabitDetailStep m_step;
    TaskCheck* m_check;
};

// One day of the month grid: its state's fill, joined to done neighbours within the week.
class DayCell : public QAbstractButton {
public:
    DayCell() {
        // Tab reaches the day, a click leaves the focus where it was; a done day's fill is the focus
        // colour itself, so its focus shows as a halo around it.
        setFocusPolicy(Qt::TabFocus);
        KeyboardFocus::setFocusHalo(this);
        // A long press opens the day's actions instead of marking it.
        m_hold = new QTimer(this);
        m_hold->setSingleShot(true);
        m_hold->setInterval(500);
        connect(m_hold, &QTimer::timeout, this, [this] {
            // The pointer may have slid off the cell during the half second, in which case Qt has
            // already cleared the down state and no menu should open.
            if (!m_cell.interactive || !isDown()) return;
            // Set before the menu opens, so that the release ending this press is recognised as
            // part of the long press whenever it arrives.
            m_held = true;
            showHabitActionsAt(this, m_habit, m_cell.date, mapToGlobal(rect().center()));
        });
        // A tap marks the day done; for a habit to quit it records or removes a relapse.
        connect(this, &QAbstractButton::clicked, this, [this] {
            if (m_cell.interactive)
                markHabitDay(this, m_habit, m_cell.date, m_habit.isNegative() ? u"failed"_s : u"done"_s);
        });
    }
    // The cell keeps its own copy of the habit and day, so the timer, the click and the context
    // menu act on whatever was set last, even after the cell was reused for another month.
    void set(const Habit& habit, const HabitDetailCell& cell) {
        m_habit = habit;
        m_cell = cell;
        // Only a day that can be acted on carries a name. A reused cell that turns into a blank or
        // a locked day has its old name cleared, so a lookup by day cannot find two cells.
        setObjectName(cell.date.isValid() && cell.interactive ? keys::habitDetailDay(cell.date) : QString());
        setEnabled(cell.interactive);
        setCursor(cell.interactive ? Qt::PointingHandCursor : Qt::ArrowCursor);
        setAccessibleName(cell.date.isValid() ? cell.date.toString(Qt::ISODate) : QString());
        update();
    }
    const HabitDetailCell& cell() const { return m_cell; }
    // The painted shape: 2 px in on a free side, flush on a joined one.
    QRectF shape() const {
        // A side that is joined gives up its 2 px inset. Two neighbours that are joined to each
        // other therefore touch, while unjoined ones are left with a 4 px gap between them.
        return QRectF(rect()).adjusted(m_cell.joinLeft ? 0 : 2, 0, m_cell.joinRight ? 0 : -2, 0);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        // A cell without a date only holds a place in its week. It paints nothing, but still takes
        // a position in the grid so that the days after it fall in the right column.
        if (!m_cell.date.isValid()) return;
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const TolvaTokens& t = tokens();
        const QRectF r = shape();
        const double radius = r.height() / 2;
        QPainterPath pill;
        pill.addRoundedRect(r, radius, radius);
        if (m_cell.fill != DetailInk::none) {
            const QColor fill = detailInk(t, m_cell.fill);
            p.fillPath(pill, fill);
            // The pill is rounded at both ends, so a joined side is squared off by filling that
            // half again as a plain rectangle. A 40 px cell joined only on the left has its shape
            // from 0 to 38; the fill over 0 to 19 covers the left curve and the right end stays
            // round.
            if (m_cell.joinLeft) p.fillRect(QRectF(r.left(), r.top(), r.width() / 2, r.height()), fill);
            if (m_cell.joinRight) p.fillRect(QRectF(r.center().x(), r.top(), r.width() / 2, r.height()), fill);
        }
        // Drawn over the state's fill and under the ring and the number, so hovering tints the day
        // without hiding what it shows.
        if (isEnabled() && (underMouse() || isDown())) {
            QColor hover = t.ink;
            hover.setAlphaF(isDown() ? 0.12 : 0.06);
            p.fillPath(pill, hover);
        }
        if (m_cell.today) {
            // The pen is 1.5 px wide and centred on its path, so it reaches 0.75 px outwards.
            // Insets of 2.75 and 0.75 put its outer edge at 2 px from the sides and 0 from the
            // top, the same outline as an unjoined fill.
            const QRectF ring = QRectF(rect()).adjusted(2.75, 0.75, -2.75, -0.75);
            p.setPen(QPen(t.ink, 1.5));
            p.drawRoundedRect(ring, ring.height() / 2, ring.height() / 2);
        }
        drawText(p, QRectF(rect()), m_cell.text, body(detailInk(t, m_cell.textInk), 12, 600),
                 {Qt::AlignCenter, 1, false});
    }
    // The hover tint depends on `underMouse()`, so entering and leaving must each ask for a
    // repaint.
    void enterEvent(QEnterEvent* e) override {
        QAbstractButton::enterEvent(e);
        update();
    }
    void leaveEvent(QEvent* e) override {
        QAbstractButton::leaveEvent(e);
        update();
    }
    void mousePressEvent(QMouseEvent* e) override {
        // Clears what an earlier press may have left behind, for example when its release never
        // reached this cell. The base class runs next and sets the down state that the timer
        // checks.
        m_held = false;
        QAbstractButton::mousePressEvent(e);
        if (e->button() == Qt::LeftButton) m_hold->start();
    }
    void mouseReleaseEvent(QMouseEvent* e) override {
        // A release before 500 ms cancels the long press, and the base class then turns it into an
        // ordinary click.
        m_hold->stop();
        if (m_held) {
            // The press became the menu: no tap as well.
            setDown(false);
            m_held = false;
            // The base handler is skipped on purpose, since it would emit `clicked` for a button
            // that is still down and mark the day on top of opening the menu.
            e->accept();
            return;
        }
        QAbstractButton::mouseReleaseEvent(e);
    }
    void contextMenuEvent(QContextMenuEvent* e) override {
        if (!m_cell.interactive) return;
        showHabitActionsAt(this, m_habit, m_cell.date, e->globalPos());
    }

private:
    Habit m_habit;
    HabitDetailCell m_cell;
    QTimer* m_hold;
    bool m_held = false;
};

// The grid's week rows: the cells laid out by hand, 7 equal columns of 30 px rows.
class MonthGrid : public QWidget {
public:
    // Shares the card's list instead of copying it, so cells that the card adds or removes are
    // picked up at the next `relayout`. The grid must not be laid out once that list is gone.
    explicit MonthGrid(QList<QAbstractButton*>* cells) : m_cells(cells) {
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    }
    void relayout() {
        // Rounds up to whole weeks: 35 cells give 41 / 7 = 5 rows and 36 give 42 / 7 = 6. Five
        // rows make the grid 20 + 5 * 34 = 190 px high, where 20 is the weekday letters and the
        // gap below them.
        const int rows = int(m_cells->size() + 6) / 7;
        setFixedHeight(16 + 4 + rows * (kCellHeight + kRowGap));
        const double w = width() / 7.0;
        for (int i = 0; i < m_cells->size(); ++i) {
            QAbstractButton* c = m_cells->at(i);
            const int col = i % 7;
            const int row = i / 7;
            // Both edges are rounded from the same column positions, so one cell ends exactly
            // where the next begins. At 300 px wide a column is 42.86: the first spans 0 to 43 and
            // the second 43 to 86. Rounding a width instead would leave cracks between joined
            // days.
            const int x0 = int(std::round(col * w));
            const int x1 = int(std::round((col + 1) * w));
            c->setGeometry(x0, 20 + row * (kCellHeight + kRowGap), x1 - x0, kCellHeight);
        }
    }

protected:
    // `relayout` fixes the height from inside the resize, which can cause one more resize event.
    // The second pass computes the same height, so it settles there.
    void resizeEvent(QResizeEvent*) override { relayout(); }
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        // The week starts on Monday, so the first cell in the list has to stand for a Monday,
        // blank or not, for the letters to match the days below.
        static const QStringList letters{u"L"_s, u"M"_s, u"X"_s, u"J"_s, u"V"_s, u"S"_s, u"D"_s};
        const double w = width() / 7.0;
        for (int i = 0; i < 7; ++i)
            drawText(p, QRectF(i * w, 0, w, 16), letters.at(i), body(tokens().inkFaint, 12),
                     {Qt::AlignCenter, 1, false});
    }

private:
    QList<QAbstractButton*>* m_cells;
};

// The clean run's progress towards its next milestone: 5 px, fully rounded, `accent` on `border`.
class CleanBar : public QWidget {
public:
    CleanBar() {
        setFixedHeight(5);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    }
    void setProgress(double progress) {
        m_progress = progress;
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const TolvaTokens& t = tokens();
        QPainterPath track;
        track.addRoundedRect(QRectF(rect()), 2.5, 2.5);
        p.fillPath(track, t.border);
        // No progress leaves the bare track. Without this exit the minimum width below would show
        // a dot for a run that has not advanced.
        if (m_progress <= 0) return;
        QPainterPath bar;
        // Never narrower than its 5 px height, so small values still have round ends. On a 200 px
        // track a progress of 0.01 would be 2 px and is drawn as a 5 px dot.
        bar.addRoundedRect(QRectF(0, 0, std::max(5.0, width() * m_progress), height()), 2.5, 2.5);
        p.fillPath(bar, t.accent);
    }

private:
    double m_progress = 0;
};

// One line of the history card.
class HistoryLine : public QWidget {
public:
    HistoryLine() {
        auto* h = new QHBoxLayout(this);
        h->setContentsMargins(16, 8, 16, 8);
        h->setSpacing(0);
        m_icon = new TolvaIcon(kDoneIcon, 16);
        h->addWidget(m_icon);
        h->addSpacing(12);
        m_label = new ElidedLine;
        h->addWidget(m_label, 1);
        m_note = new TolvaIcon(kNoteIcon, 14);
        h->addWidget(m_note);
        // The gap is a widget rather than layout spacing because it must vanish together with the
        // note icon. A hidden widget takes no room in the layout, while plain spacing would stay.
        m_noteGap = new QWidget;
        m_noteGap->setFixedWidth(8);
        h->addWidget(m_noteGap);
        m_detail = new ElidedLine;
        h->addWidget(m_detail);
    }
    void set(const HabitDetailHistoryLine& line, bool first) {
        const TolvaTokens& t = tokens();
        setObjectName(keys::habitHistoryLine(line.periodKey));
        m_first = first;
        const QColor c = detailInk(t, line.ink);
        static const QHash<QString, IconGlyph> icons{{u"done"_s, kDoneIcon},
                                                    {u"skipped"_s, kSkipIcon},
                                                    {u"failed"_s, kFailIcon},
                                                    {u"partial"_s, kMinusIcon}};
        // A status that is not in the table shows the minus icon, the same one as a partial day.
        m_icon->setIcon(icons.value(line.status, kMinusIcon));
        m_icon->setColor(c);
        m_label->set(line.label, body(t.ink, 14));
        m_note->setVisible(!line.note.isEmpty());
        m_noteGap->setVisible(!line.note.isEmpty());
        m_note->setColor(t.inkFaint);
        m_note->setToolTip(plainToolTip(line.note));
        m_detail->set(line.detail, body(c, 12, 600));
        update();
    }
    QString detail() const { return m_detail->text(); }

protected:
    void paintEvent(QPaintEvent*) override {
        // The separator is drawn at the top of a line, so the first one leaves it out and the card
        // has no rule along its upper edge. This is why `set` must be told the position again when
        // lines shift.
        if (m_first) return;
        QPainter(this).fillRect(QRect(0, 0, width(), 1), tokens().border);
    }

private:
    TolvaIcon* m_icon;
    ElidedLine* m_label;
    TolvaIcon* m_note;
    QWidget* m_noteGap;
    ElidedLine* m_detail;
    bool m_first = true;
};

// A row of the about card: a label 120 wide and a value that wraps.
class AboutRow : public QWidget {
public:
    AboutRow() {
        auto* h = new QHBoxLayout(this);
        h->setContentsMargins(0, 4, 0, 4);
        h->setSpacing(0);
        m_label = new ElidedLine;
        // The fixed width makes the values of all rows start at the same x, although each row has
        // a layout of its own.
        m_label->setFixedWidth(120);
        h->addWidget(m_label, 0, Qt::AlignTop);
        m_value = plainLabel(QString(), body(tokens().ink, 14));
        h->addWidget(m_value, 1);
    }
    void set(const HabitDetailAboutRow& row) {
        const TolvaTokens& t = tokens();
        setObjectName(keys::habitAboutRow(row.label));
        m_label->set(row.label, body(t.inkFaint, 12));
        m_value->setText(row.value);
    }
    QString value() const { return m_value->text(); }

private:
    ElidedLine* m_label;
    QLabel* m_value;
};

}  // namespace

QColor detailInk(const TolvaTokens& t, DetailInk ink) {
    switch (ink) {
        case DetailInk::none: return QColor(Qt::transparent);
        case DetailInk::ink: return t.ink;
        case DetailInk::inkMuted: return t.inkMuted;
        case DetailInk::inkFaint: return t.inkFaint;
        case DetailInk::accent: return t.accent;
        case DetailInk::warn: return t.warn;
        case DetailInk::warnSoft: return t.warnSoft;
        case DetailInk::danger: return t.danger;
        case DetailInk::dangerSoft: return t.dangerSoft;
        case DetailInk::panel: return t.panel;
        case DetailInk::onAccent: return t.onAccent;
    }
    // The switch has no default, which lets a compiler warn when an ink is added without a colour.
    // This line only serves a value outside the enumeration.
    return t.ink;
}

// ---- Metrics ------------------------------------------------------------------------------------

DetailMetricsCard::DetailMetricsCard() : TolvaCard(nullptr, QMargins(12, 12, 12, 12), 16) {
    auto* content = new QWidget;
    auto* h = new QHBoxLayout(content);
    h->setContentsMargins(0, 0, 0, 0);
    h->setSpacing(8);
    for (int i = 0; i < 3; ++i) {
        // Dividers go between cells, not before the first. They have no stretch, so the three
        // cells share the remaining width equally.
        if (i > 0) h->addWidget(new KitDivider(Qt::Vertical));
        auto* cell = new FigureCell(20, false);
        cell->setObjectName(keys::habitDetailMetric(i));
        m_cells.append(cell);
        h->addWidget(cell, 1);
    }
    setContent(content);
}

void DetailMetricsCard::set(const QList<HabitDetailMetric>& metrics) {
    // Stops at the shorter of the two lists. Extra metrics are ignored, and a cell beyond the end
    // of the list keeps what it showed before.
    for (int i = 0; i < m_cells.size() && i < metrics.size(); ++i)
        static_cast<FigureCell*>(m_cells[i])->set(metrics[i].label, metrics[i].value, metrics[i].ink);
}

// ---- Period ---------------------------------------------------------------------------------------

DetailPeriodCard::DetailPeriodCard() : TolvaCard(nullptr, std::nullopt, 16) {
    setObjectName(keys::habitDetailPeriod());
    QVBoxLayout* v = cardColumn(this);
    auto* titleRow = new QHBoxLayout;
    titleRow->setSpacing(8);
    m_title = new ElidedLine;
    m_amount = new ElidedLine;
    titleRow->addWidget(m_title, 1);
    titleRow->addWidget(m_amount);
    v->addLayout(titleRow);
    v->addSpacing(12);
    auto* chips = new QWidget;
    auto* flow = new FlowLayout(chips, 8, 8);
    flow->setContentsMargins(0, 0, 0, 0);
    struct Chip {
        QString status, label;
        IconGlyph icon;
    };
    // The order matters: `set` addresses the chips by index, 0 for done, 1 for skipped and 2 for
    // failed.
    for (const Chip& c : {Chip{u"done"_s, u"Hecho"_s, kDoneIcon}, Chip{u"skipped"_s, u"Saltar"_s, kSkipIcon},
                          Chip{u"failed"_s, u"Fallado"_s, kFailIcon}}) {
        // Copied because the chip's callback outlives the temporary list this loop runs over.
        const QString status = c.status;
        auto* chip = new DioramaChip(c.label, false, [this, status] { markHabitDay(this, m_habit, m_day, status); },
                                     c.icon, status == u"failed"_s ? std::optional<QColor>(tokens().danger) : std::nullopt);
        chip->setObjectName(keys::habitDetailChip(status));
        m_chips.append(chip);
        flow->addWidget(chip);
    }
    v->addWidget(chips);
    m_amountRow = new QWidget;
    auto* h = new QHBoxLayout(m_amountRow);
    h->setContentsMargins(0, 12, 0, 0);
    h->setSpacing(8);
    m_minus = new KitButton(ButtonVariant::outlined);
    m_minus->setGlyph(kMinusIcon);
    m_minus->setObjectName(keys::habitDetailMinus());
    m_minus->setToolTip(plainToolTip(u"Quitar uno"_s));
    m_minus->setAccessibleName(u"Quitar uno"_s);
    connect(m_minus, &QAbstractButton::clicked, this, [this] { addHabitAmount(this, m_habit, m_day, -1); });
    m_plus = new KitButton(ButtonVariant::filled);
    m_plus->setGlyph(kPlusIcon);
    m_plus->setObjectName(keys::habitDetailPlus());
    connect(m_plus, &QAbstractButton::clicked, this, [this] { addHabitAmount(this, m_habit, m_day, 1); });
    h->addWidget(m_minus);
    h->addWidget(m_plus);
    h->addStretch();
    v->addWidget(m_amountRow);
}

void DetailPeriodCard::set(const HabitDetailModel& m, const QDate& day) {
    const TolvaTokens& t = tokens();
    // Stored for the chips and the minus and plus buttons, which have no habit or day of their
    // own. Leaving this out would make them write to the day shown before.
    m_habit = m.habit;
    m_day = day;
    m_title->set(m.periodTitle, body(t.inkMuted, 14, 600));
    m_amount->setVisible(!m.amountText.isEmpty());
    TextStyle amount = TolvaType::figure(detailInk(t, m.amountInk), 12, true);
    // Digits of equal width keep the amount from shifting sideways as it counts up or down.
    amount.tabularFigures = true;
    m_amount->set(m.amountText, amount);
    m_chips[0]->setSelected(m.doneSelected);
    m_chips[1]->setSelected(m.skippedSelected);
    m_chips[2]->setSelected(m.failedSelected);
    m_amountRow->setVisible(m.amountRow);
    m_minus->setEnabled(m.minusEnabled);
    m_plus->setText(m.plusLabel);
}

// ---- Steps ----------------------------------------------------------------------------------------

DetailStepsCard::DetailStepsCard() : TolvaCard(nullptr, std::nullopt, 16) {
    setObjectName(keys::habitDetailSteps());
    QVBoxLayout* v = cardColumn(this);
    m_title = new ElidedLine;
    v->addWidget(m_title);
    v->addSpacing(8);
    m_rows = new KeyedColumn;
    v->addWidget(m_rows);
}

void DetailStepsCard::set(const HabitDetailModel& m) {
    m_title->set(m.stepsTitle, TolvaType::label(tokens().inkMuted));
    QList<KeyedColumn::Entry> entries;
    for (const HabitDetailStep& step : m.steps) {
        entries.append({keys::habitDetailStep(step.id),
                        [this, id = step.id] {
                            auto* row = new StepRow;
                            // The row captures only the step's id. Habit and period are read from
                            // the card at the click, so a row that stays while the day changes
                            // ticks the step in the period now shown.
                            connect(row, &QAbstractButton::clicked, this, [this, id] {
                                auto* c = AppScope::read<AppController>(this);
                                // Without a controller in scope or with an empty period key the
                                // click does nothing, as there is no period to write the tick to.
                                if (c && !m_periodKey.isEmpty()) c->toggleHabitChecklistItem(m_habit, m_periodKey, id);
                            });
                            return row;
                        },
                        [step](QWidget* w) { static_cast<StepRow*>(w)->set(step); }});
    }
    m_habit = m.habit;
    m_periodKey = m.periodKey;
    m_rows->setEntries(entries);
}

// ---- Clean time -----------------------------------------------------------------------------------

DetailHeroCard::DetailHeroCard(const Clock& clock, const Habit& habit) : TolvaCard(nullptr, std::nullopt, 16) {
    setObjectName(keys::habitDetailHero());
    const TolvaTokens& t = tokens();
    QVBoxLayout* v = cardColumn(this);
    auto* label = new ElidedLine;
    label->set(u"TIEMPO LIMPIO"_s, TolvaType::label(t.inkMuted));
    v->addWidget(label);
    v->addSpacing(4);
    m_elapsed = new LiveElapsedText(habit, true, clock);
    TextStyle figure = TolvaType::figure(t.accent, 20, true);
    figure.tabularFigures = true;
    m_elapsed->setTextStyle(figure);
    v->addWidget(m_elapsed);
    v->addSpacing(8);
    auto* barRow = new QHBoxLayout;
    barRow->setSpacing(8);
    m_bar = new CleanBar;
    barRow->addWidget(m_bar, 1, Qt::AlignVCenter);
    m_milestone = new ElidedLine;
    barRow->addWidget(m_milestone);
    v->addLayout(barRow);
    v->addSpacing(12);
    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(8);
    auto* relapse = new KitButton(ButtonVariant::outlined, u"Registrar recaída…"_s);
    relapse->setObjectName(keys::habitRelapseButton());
    relapse->setGlyph(kRelapseIcon);
    relapse->setForeground(t.danger);
    connect(relapse, &QAbstractButton::clicked, this, [this] { confirmHabitRelapse(this, m_habit, m_day); });
    m_undo = new KitButton(ButtonVariant::text, u"Quitar recaída"_s);
    m_undo->setObjectName(keys::habitRelapseUndo());
    connect(m_undo, &QAbstractButton::clicked, this, [this] {
        auto* c = AppScope::read<AppController>(this);
        // Undoing writes the period back as pending with the rest of the entry empty, so whatever
        // else that entry held is not carried over by this call.
        if (c && !m_periodKey.isEmpty()) c->setHabitLog(m_habit, m_periodKey, {u"pending"_s, {}, {}, {}, {}});
    });
    buttons->addWidget(relapse);
    buttons->addWidget(m_undo);
    buttons->addStretch();
    v->addLayout(buttons);
}

void DetailHeroCard::set(const HabitDetailModel& m, const QDate& day) {
    const TolvaTokens& t = tokens();
    // The target is stored even when the model has no clean run, so the buttons follow the habit.
    // Bar, milestone and undo button are then left as they were.
    m_habit = m.habit;
    m_day = day;
    m_periodKey = m.periodKey;
    m_elapsed->setHabit(m.habit);
    if (m.hero) {
        static_cast<CleanBar*>(m_bar)->setProgress(m.hero->progress);
        TextStyle s = TolvaType::figure(t.inkFaint, 12);
        s.tabularFigures = true;
        m_milestone->set(m.hero->milestone, s);
        m_undo->setVisible(m.hero->canUndoRelapse);
    }
}

// ---- Month ----------------------------------------------------------------------------------------

DetailMonthCard::DetailMonthCard(std::function<void(const QDate&)> onMonth)
    : TolvaCard(nullptr, std::nullopt, 16), m_onMonth(std::move(onMonth)) {
    setObjectName(keys::habitDetailMonth());
    QVBoxLayout* v = cardColumn(this);
    auto* header = new QHBoxLayout;
    header->setSpacing(4);
    m_title = new ElidedLine;
    header->addWidget(m_title, 1);
    m_previous = compactIcon(kPrevious, u"Mes anterior"_s, keys::habitMonthPrevious());
    m_next = compactIcon(kNext, u"Mes siguiente"_s, keys::habitMonthNext());
    connect(m_previous, &QAbstractButton::clicked, this, [this] {
        // The card does not turn the page itself. It passes the wanted month to the callback and
        // changes when `set` brings that month in. Counting from the first of the month avoids
        // clamping: 1 March gives 1 February, whereas 31 March would give the last day of
        // February.
        if (m_onMonth) m_onMonth(m_first.addMonths(-1));
    });
    connect(m_next, &QAbstractButton::clicked, this, [this] {
        if (m_onMonth) m_onMonth(m_first.addMonths(1));
    });
    header->addWidget(m_previous);
    header->addWidget(m_next);
    v->addLayout(header);
    v->addSpacing(8);
    m_countsRow = new QHBoxLayout;
    m_countsRow->setSpacing(4);
    v->addLayout(m_countsRow);
    v->addSpacing(12);
    m_grid = new MonthGrid(&m_cells);
    v->addWidget(m_grid);
}

void DetailMonthCard::set(const Habit& habit, const HabitDetailMonth& month) {
    const TolvaTokens& t = tokens();
    m_first = month.first;
    m_title->set(month.title, body(t.ink, 14, 600));
    m_next->setEnabled(month.nextEnabled);
    // Cells are reused by position and only the difference is created or deleted. Deleting a
    // widget also takes it out of its layout, so the row needs no further cleaning up.
    while (m_counts.size() < month.counts.size()) {
        auto* cell = new FigureCell(16, true);
        m_counts.append(cell);
        m_countsRow->addWidget(cell, 1);
    }
    while (m_counts.size() > month.counts.size()) delete m_counts.takeLast();
    for (int i = 0; i < month.counts.size(); ++i) {
        const HabitDetailCount& c = month.counts[i];
        m_counts[i]->setObjectName(keys::withId(u"habit-mes-cuenta", c.label));
        static_cast<FigureCell*>(m_counts[i])->set(c.label, c.value, c.ink, c.deltaText(), c.deltaInk());
    }
    bool resized = false;
    while (m_cells.size() < month.cells.size()) {
        auto* cell = new DayCell;
        cell->setParent(m_grid);
        // Changing the parent hides a widget, and Qt does not show children that are added to a
        // parent already on screen, so new days would stay invisible without this.
        cell->show();
        m_cells.append(cell);
        resized = true;
    }
    while (m_cells.size() > month.cells.size()) {
        delete m_cells.takeLast();
        resized = true;
    }
    for (int i = 0; i < month.cells.size(); ++i) static_cast<DayCell*>(m_cells[i])->set(habit, month.cells[i]);
    // Positions depend only on the number of cells and the width, and the grid handles width
    // changes itself. Going from 35 to 42 cells adds a row and grows the grid from 190 to 224 px;
    // two months with equal counts need no new layout.
    if (resized || m_grid->height() == 0) static_cast<MonthGrid*>(m_grid)->relayout();
}

// ---- Notes ----------------------------------------------------------------------------------------

DetailNoteCard::DetailNoteCard(QWidget* field) : TolvaCard(nullptr, std::nullopt, 16) {
    QVBoxLayout* v = cardColumn(this);
    m_label = new ElidedLine;
    v->addWidget(m_label);
    v->addSpacing(4);
    // Adding the field to the column makes the card's content its parent, so the field is deleted
    // along with it. A caller that keeps a pointer to the field has to allow for that.
    v->addWidget(field);
}

void DetailNoteCard::set(const QString& periodLabel) { m_label->set(periodLabel, body(tokens().inkFaint, 12, 600)); }

DetailNoteRow::DetailNoteRow() {
    auto* h = new QHBoxLayout(this);
    h->setContentsMargins(0, 0, 0, 0);
    h->setSpacing(8);
    h->addWidget(new TolvaIcon(kNoteIcon, 16, tokens().inkFaint), 0, Qt::AlignTop);
    auto* v = new QVBoxLayout;
    v->setSpacing(2);
    m_label = new ElidedLine;
    m_text = plainLabel(QString(), body(tokens().ink, 14));
    v->addWidget(m_label);
    v->addWidget(m_text);
    h->addLayout(v, 1);
}

void DetailNoteRow::set(const HabitDetailNote& note) {
    setObjectName(keys::habitOtherNote(note.periodKey));
    m_label->set(note.label, body(tokens().inkFaint, 12));
    m_text->setText(note.note);
}

// ---- History --------------------------------------------------------------------------------------

DetailHistoryCard::DetailHistoryCard() : TolvaCard(nullptr, QMargins(0, 0, 0, 0), 16) {
    m_rows = new KeyedColumn;
    setContent(m_rows);
}

void DetailHistoryCard::set(const QList<HabitDetailHistoryLine>& lines) {
    QList<KeyedColumn::Entry> entries;
    entries.reserve(lines.size());
    for (int i = 0; i < lines.size(); ++i) {
        const HabitDetailHistoryLine& line = lines[i];
        // The period key names both the entry and its widget, so a line keeps its identity when
        // newer periods push it down the list.
        entries.append({keys::habitHistoryLine(line.periodKey), [] { return new HistoryLine; },
                        [&line, first = i == 0](QWidget* w) { static_cast<HistoryLine*>(w)->set(line, first); }});
    }
    m_rows->setEntries(entries);
}

// ---- About ----------------------------------------------------------------------------------------

DetailAboutCard::DetailAboutCard(QWidget* description) : TolvaCard(nullptr, std::nullopt, 16) {
    QVBoxLayout* v = cardColumn(this);
    v->addWidget(description);
    v->addSpacing(12);
    v->addWidget(new KitDivider);
    v->addSpacing(8);
    m_rows = new KeyedColumn;
    v->addWidget(m_rows);
}

// Rows are keyed by their label, so a new value under the same label keeps its key, while a
// changed label counts as a different row.
void DetailAboutCard::set(const QList<HabitDetailAboutRow>& rows) {
    QList<KeyedColumn::Entry> entries;
    for (const HabitDetailAboutRow& row : rows)
        entries.append({keys::habitAboutRow(row.label), [] { return new AboutRow; },
                        [row](QWidget* w) { static_cast<AboutRow*>(w)->set(row); }});
    m_rows->setEntries(entries);
}

}  // namespace verdanel
