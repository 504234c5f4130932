/*
 * Builds the card of the day's habits for the task list page, and the section header the page also
 * uses for its tasks. Data runs one way: the card's refresh() picks the habits due on the day,
 * looks up their logs, has MyDayHabitsCardModel::compute turn them into a flat list of strips,
 * folds and habits, and hands that list to a keyed column. Taps either change the controller's
 * data or the card's own open/closed state, and the rows are never edited directly: they change
 * through the next refresh(). fillMyDayHabitsSlots offers both widgets to the page.
 */
#include "ui/habits/my_day_habits_card.h"

#include "core/day_moments.h"
#include "core/habit_calendar.h"
#include "state/app_controller.h"
#include "ui/habits/habit_actions.h"
#include "ui/habits/habit_colors.h"
#include "ui/kit/app_scope.h"
#include "ui/kit/dialogs.h"
#include "ui/kit/elided_line.h"
#include "ui/kit/keyed_column.h"
#include "ui/kit/keys.h"
#include "ui/kit/kit_button.h"
#include "ui/kit/marks.h"
#include "ui/kit/pixel_art.h"
#include "ui/kit/theme.h"
#include "ui/kit/tolva_card.h"
#include "ui/kit/tolva_icons.h"
#include "ui/kit/tolva_type.h"
#include "ui/tasks/task_list_page.h"
#include "ui/tasks/task_list_slots.h"

#include <QAccessible>
#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

#include <cmath>

namespace verdanel {

using namespace Qt::Literals::StringLiterals;

namespace {

constexpr IconGlyph kCaretRight{0xE13B};
constexpr IconGlyph kCaretDown{0xE137};
// The first window width that counts as wide: 840 does, 839 does not.
constexpr int kWideFrom = 840;

// Read again at each paint, so painted widgets pick up another theme on their next repaint. Texts
// built with a fixed style do not, which is why a habit row keeps the theme in its signature.
const TolvaTokens& tokens() { return activeTheme().tokens; }

TextStyle small(const QColor& color, int weight = 400) {
    return activeTheme().text.bodySmall.withSize(12).withColor(color).withWeight(weight);
}

// Measures the window, not the widget: a card in a narrow column of a wide window still takes the
// wide form. For a widget that is not inside a window yet, window() is the widget itself.
bool wideWindow(const QWidget* w) { return w && w->window() && w->window()->width() >= kWideFrom; }

ElidedLine* elided(const QString& text, const TextStyle& style, QWidget* parent) {
    auto* line = new ElidedLine(parent);
    line->set(text, style);
    // Mouse events pass through the text to the tappable area it lies on; otherwise a tap on the
    // words would miss the button.
    line->setAttribute(Qt::WA_TransparentForMouseEvents);
    return line;
}

// A 1 px line in `border` between two entries of the card.
class Divider : public QWidget {
public:
    Divider() { setFixedHeight(1); }

protected:
    void paintEvent(QPaintEvent*) override { QPainter(this).fillRect(rect(), tokens().border); }
};

// A band in `panel` naming a moment, with the "Ahora" pill on the current one.
class MomentStrip : public QWidget {
public:
    MomentStrip() { setFixedHeight(28); }
    void set(const QString& label, bool now) {
        m_label = label;
        m_now = now;
        // The pill is only painted, so the name has to carry "Ahora" for a screen reader.
        setAccessibleName(now ? label + u" · Ahora"_s : label);
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const TolvaTokens& t = tokens();
        p.fillRect(rect(), t.panel);
        const TextStyle style = small(t.inkMuted, 600);
        const double w = measureText(m_label, style, -1, {Qt::AlignLeft, 1, false}).width() + 1;
        // Room for the pill is kept free before the label is drawn, so a long label is cut short
        // and not the pill. With a width of 300 on the current moment the label may take 300 - 16
        // - 60 = 224 px.
        const double room = width() - 16 - (m_now ? 60 : 0);
        drawText(p, QRectF(16, 0, std::min(w, room), height()), m_label, style,
                 {Qt::AlignLeft | Qt::AlignVCenter, 1, false});
        if (m_now) {
            const TextStyle pill = small(t.info, 600);
            const double pw = measureText(u"Ahora"_s, pill, -1, {Qt::AlignLeft, 1, false}).width() + 16;
            // The pill follows the label as drawn, 8 px on: a label 101 px wide puts it at 16 +
            // 101 + 8 = 125. In the 28 px strip its 20 px height starts at y 4.
            const QRectF box(16 + std::min(w, room) + 8, (height() - 20) / 2.0, pw, 20);
            QPainterPath path;
            path.addRoundedRect(box, 10, 10);
            p.fillPath(path, t.infoSoft);
            drawText(p, box, u"Ahora"_s, pill, {Qt::AlignCenter, 1, false});
        }
    }

private:
    QString m_label;
    bool m_now = false;
};

// A tappable fold: caret, label and a one-line detail.
class FoldRow : public QAbstractButton {
public:
    FoldRow() { setCursor(Qt::PointingHandCursor); }
    // Only receives what to show. The open state belongs to the card, which changes it on a tap
    // and passes it back through here.
    void set(const QString& label, const QString& detail, bool open, bool wide) {
        m_label = label;
        m_detail = detail;
        m_open = open;
        setFixedHeight(wide ? 40 : 48);
        setAccessibleName(label + u" · "_s + detail);
        update();
    }
    bool isOpen() const { return m_open; }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const TolvaTokens& t = tokens();
        // The background depends on underMouse(), so the enter and leave handlers below must ask
        // for a repaint, or the hover colour would lag behind the pointer.
        if (underMouse()) p.fillRect(rect(), activeTheme().hoverColor);
        TolvaIcons::paint(p, QRectF(12, 0, 24, height()), m_open ? kCaretDown : kCaretRight, 16, t.inkFaint);
        const TextStyle label = activeTheme().text.bodyMedium.withSize(14).withWeight(600).withColor(t.inkMuted);
        const double lw = measureText(m_label, label, -1, {Qt::AlignLeft, 1, false}).width() + 1;
        drawText(p, QRectF(44, 0, lw, height()), m_label, label, {Qt::AlignLeft | Qt::AlignVCenter, 1, false});
        // The detail starts 10 px after the label and stops 16 px before the edge: with a label 80
        // px wide in a row of 400 it starts at 134 and gets 250 px. A label that fills the row
        // would make that negative, hence the floor at 0.
        const double left = 44 + lw + 10;
        drawText(p, QRectF(left, 0, std::max(0.0, width() - left - 16), height()), m_detail, small(t.inkFaint),
                 {Qt::AlignLeft | Qt::AlignVCenter, 1, false});
    }
    void enterEvent(QEnterEvent*) override { update(); }
    void leaveEvent(QEvent*) override { update(); }

private:
    QString m_label;
    QString m_detail;
    bool m_open = false;
};

// A plain tappable area; its children paint.
class Tap : public QAbstractButton {
public:
    using QAbstractButton::QAbstractButton;

protected:
    // QAbstractButton leaves paintEvent pure virtual, so an empty one is needed for a button that
    // draws nothing itself.
    void paintEvent(QPaintEvent*) override {}
};

// The round tap area of a row's check.
class CheckButton : public QAbstractButton {
public:
    // The tap area is larger than the mark on purpose, 40 px or 28 px when compact, with the mark
    // centred in it. The mark ignores the mouse, so clicks reach this button.
    CheckButton(bool done, bool compact, QWidget* parent) : QAbstractButton(parent) {
        const int side = compact ? 28 : 40;
        setFixedSize(side, side);
        setCursor(Qt::PointingHandCursor);
        m_check = new TaskCheck(done, compact, this);
        m_check->setAttribute(Qt::WA_TransparentForMouseEvents);
        m_check->resize(m_check->sizeHint());
        m_check->move((side - m_check->width()) / 2, (side - m_check->height()) / 2);
    }
    // Limits taps to the circle inside the square. In the 40 px form the centre is (20, 20) and
    // the radius 20, so a tap at (2, 2), about 25 px away, does not count.
    bool hitButton(const QPoint& pos) const override {
        const QPointF c = QRectF(rect()).center();
        return std::hypot(pos.x() - c.x(), pos.y() - c.y()) <= width() / 2.0;
    }
    bool isChecked() const { return m_check->isChecked(); }

protected:
    void paintEvent(QPaintEvent*) override {}

private:
    TaskCheck* m_check;
};

}  // namespace

// ---- rules --------------------------------------------------------------------------------------

QList<Habit> myDayHabits(const QList<Habit>& habits, const QDate& day) {
    QList<Habit> out;
    for (const Habit& h : habits) {
        if (h.isNegative() || h.isArchived()) continue;
        if (h.isWeekly() || h.isMonthly() || h.daysOfWeek.contains(day.dayOfWeek())) out << h;
    }
    return out;
}

// Without a day this uses habitGameDay of the controller's clock, the same day the card's
// refresh() works with, so the page's question whether there are habits and the card's answer
// agree.
QList<Habit> myDayHabits(AppController& controller, std::optional<QDate> day) {
    return myDayHabits(controller.habits(), day.value_or(habitGameDay(dates::Now(controller.clock()))));
}

// Derives what a row shows and which controls it offers from the habit and its log for the period.
// No log reads as not done, not skipped, value 0 and no steps ticked.
MyDayHabitLine MyDayHabitLine::of(const Habit& habit, const std::optional<HabitLog>& log) {
    MyDayHabitLine l;
    l.done = log && log->status == u"done";
    l.skipped = log && log->status == u"skipped";
    l.value = log ? log->value : 0;
    // A target of 2 or more makes a habit counted: it is filled one unit at a time. With a smaller
    // target the check settles it in one tap.
    l.counted = habit.target >= 2;
    l.ticked = log ? int(log->checkedItems.size()) : 0;
    QStringList parts;
    if (l.skipped) parts << u"Saltado"_s;
    // A value of 3 with target 8 and unit "vasos" reads "3 de 8 vasos"; without a unit, trimmed()
    // drops the space left at the end. The unit is filled in last, so a percent sign in it is not
    // taken for a placeholder.
    if (l.counted && !l.skipped) parts << u"%1 de %2 %3"_s.arg(l.value).arg(habit.target).arg(habit.unit).trimmed();
    // The steps are named only when there is no count, so the line shows one progress and not two.
    if (!habit.checklist.isEmpty() && !l.counted)
        parts << u"Pasos %1 de %2"_s.arg(l.ticked).arg(habit.checklist.size());
    if (habit.isWeekly()) parts << u"Esta semana"_s;
    l.meta = parts.join(u" · "_s);
    // Done is tested first because the check of a finished habit undoes it, even on a counted one.
    // The row's click handler makes the same choice, so the two have to change together.
    l.checkTip = l.done ? u"Desmarcar"_s : l.counted ? u"Sumar uno"_s : u"Marcar como hecho"_s;
    l.plusOne = l.counted && !l.done;
    return l;
}

// Works only from its arguments, with no controller or widget involved, and the order of `entries`
// is the order on screen. Without habits it returns early with `visible` false and no entries.
MyDayHabitsCardModel MyDayHabitsCardModel::compute(const QList<Habit>& dayHabits, const QList<HabitMoment>& moments,
                                                   const QHash<QString, HabitLog>& logs, const QDate& day,
                                                   const MyDayHabitsState& state, dates::Now now) {
    MyDayHabitsCardModel m;
    m.day = day;
    m.total = int(dayHabits.size());
    m.visible = !dayHabits.isEmpty();
    if (!m.visible) return m;
    const auto logOf = [&](const Habit& h) -> std::optional<HabitLog> {
        const auto it = logs.constFind(h.id);
        return it == logs.constEnd() ? std::nullopt : std::optional(*it);
    };
    // A skipped habit counts as settled just like a done one. The header's count and the plan both
    // use this test, so they cannot disagree.
    const auto settled = [&](const Habit& h) {
        const std::optional<HabitLog> log = logOf(h);
        return log && (log->status == u"done" || log->status == u"skipped");
    };
    for (const Habit& h : dayHabits)
        if (settled(h)) ++m.settled;
    const MyDayHabitPlan plan = planMyDayHabits(dayHabits, moments, settled, now);

    // The key is built from the habit's id, so it stays the same when the habit moves between
    // sections, such as from the open ones into the done fold.
    const auto habitEntry = [&](const Habit& h) {
        MyDayCardEntry e;
        e.kind = MyDayCardEntry::Kind::habit;
        e.key = keys::myDayHabit(h.id);
        e.habit = h;
        e.log = logOf(h);
        e.stepsOpen = state.stepsOpen.contains(h.id);
        return e;
    };
    const auto strip = [](const QString& id, const QString& label, bool isNow) {
        MyDayCardEntry e;
        e.kind = MyDayCardEntry::Kind::strip;
        e.key = keys::myDayStrip(id);
        e.label = label;
        e.now = isNow;
        return e;
    };
    const auto fold = [](const QString& key, const QString& label, const QString& detail, bool open) {
        MyDayCardEntry e;
        e.kind = MyDayCardEntry::Kind::fold;
        e.key = key;
        e.label = label;
        e.detail = detail;
        e.open = open;
        return e;
    };

    if (!plan.now.isEmpty()) {
        // The strip's key is fixed and not made from the moment's id, so it remains the same strip
        // when another moment becomes the current one. A plan without a moment lists its habits
        // with no strip above them.
        if (plan.moment) m.entries << strip(u"ahora"_s, plan.moment->name, true);
        for (const Habit& h : plan.now) m.entries << habitEntry(h);
    }
    // The earlier habits by their first moment, the groups in the order their first habit comes.
    QList<std::pair<HabitMoment, QList<Habit>>> groups;
    for (const Habit& h : plan.earlier) {
        // Searches in the order of `moments`, not in the order the habit lists its own. With
        // moments A and B, a habit that holds B and A goes under A, and so appears once even
        // though it has two moments.
        const auto first = std::find_if(moments.begin(), moments.end(),
                                        [&](const HabitMoment& mo) { return h.moments.contains(mo.id); });
        if (first == moments.end()) continue;
        auto g = std::find_if(groups.begin(), groups.end(), [&](const auto& gr) { return gr.first.id == first->id; });
        // The first habit of a moment opens its group and later ones join it. Earlier habits with
        // first moments B, A, B give the groups B with two habits, then A with one.
        if (g == groups.end()) groups.append({*first, {h}});
        else g->second.append(h);
    }
    for (const auto& [moment, habits] : groups) {
        m.entries << strip(moment.id, moment.name + u" · pendiente"_s, false);
        for (const Habit& h : habits) m.entries << habitEntry(h);
    }
    if (!plan.later.isEmpty()) {
        QStringList names;
        for (const Habit& h : plan.later) names << h.name;
        // The fold names the habits it holds, such as "Leer · Correr", so they can be read without
        // opening it. While it is closed their rows are not entries at all, rather than hidden
        // ones.
        m.entries << fold(keys::myDayLaterFold(), u"Más tarde"_s, names.join(u" · "_s), state.laterOpen);
        if (state.laterOpen)
            for (const Habit& h : plan.later) m.entries << habitEntry(h);
    }
    if (!plan.settled.isEmpty()) {
        // True when nothing is left open for the day, skipped habits included; only the fold's
        // label depends on it.
        const bool all = plan.settled.size() == dayHabits.size();
        m.entries << fold(keys::myDayDoneFold(), all ? u"Todos hechos"_s : u"Hechos"_s,
                          QString::number(plan.settled.size()), state.doneOpen);
        if (state.doneOpen)
            for (const Habit& h : plan.settled) m.entries << habitEntry(h);
    }
    return m;
}

// Gives the spoken form of a header, such as "Hábitos: 2 de 5".
QString myDaySectionName(const QString& label, int done, int total) {
    return u"%1: %2 de %3"_s.arg(label).arg(done).arg(total);
}

// ---- section header -----------------------------------------------------------------------------

MyDaySectionHeader::MyDaySectionHeader(const QString& label, int done, int total, QWidget* action, QWidget* parent)
    : QWidget(parent), m_label(label) {
    setFixedHeight(32);
    auto* h = new QHBoxLayout(this);
    h->setContentsMargins(0, 0, 0, 0);
    h->setSpacing(8);
    // The label and the counts are painted by the header over these two slots, so the header is
    // announced once, as a whole, and its parts not at all.
    m_title = new QWidget(this);
    m_title->setAttribute(Qt::WA_TransparentForMouseEvents);
    const TextStyle titleStyle = TolvaType::label(tokens().inkMuted);
    // Measured in capitals because that is how paintEvent draws it. The width is rounded up with 2
    // px to spare, so the text is not cut by a fraction of a pixel.
    m_title->setFixedWidth(
        int(std::ceil(measureText(label.toUpper(), titleStyle, -1, {Qt::AlignLeft, 1, false}).width())) + 2);
    h->addWidget(m_title, 0);
    m_counts = new QWidget(this);
    m_counts->setAttribute(Qt::WA_TransparentForMouseEvents);
    h->addWidget(m_counts);
    m_bar = new PixelProgress(0, tokens().accent, 4, 3, this);
    // The bar gives way first when space is short, down to 24 px. Past 72 px the extra room goes
    // to the stretch after it, which pushes the action to the right edge.
    m_bar->setMaximumWidth(72);
    m_bar->setMinimumWidth(24);
    h->addWidget(m_bar, 1, Qt::AlignVCenter);
    h->addStretch(1);
    if (action) h->addWidget(action, 0, Qt::AlignVCenter);
    setCounts(done, total);
}

// Can be called at any time after construction. The counts slot is measured anew because the text
// changes length, as from "9 de 9" to "10 de 12", and the bar beside it has to move along.
void MyDaySectionHeader::setCounts(int done, int total) {
    m_done = done;
    m_total = total;
    const TextStyle style = TolvaType::figure(tokens().inkMuted, 12);
    m_counts->setFixedWidth(int(std::ceil(measureText(countsText(), style, -1, {Qt::AlignLeft, 1, false}).width())) + 2);
    // 2 of 5 sets the bar to 0.4. A total of 0 gives an empty bar instead of a division by zero.
    m_bar->setValue(total > 0 ? double(done) / total : 0.0);
    setAccessibleName(myDaySectionName(m_label, done, total));
    update();
}

QString MyDaySectionHeader::countsText() const { return u"%1 de %2"_s.arg(m_done).arg(m_total); }

void MyDaySectionHeader::paintEvent(QPaintEvent*) {
    QPainter p(this);
    // The layout only places the slots; their left edge and width are taken from it, while the
    // full header height is used so that both texts centre on the same line.
    const QRect t = m_title->geometry();
    drawText(p, QRectF(t.left(), 0, t.width(), height()), m_label.toUpper(), TolvaType::label(tokens().inkMuted),
             {Qt::AlignLeft | Qt::AlignVCenter, 1, false});
    const QRect c = m_counts->geometry();
    drawText(p, QRectF(c.left(), 0, c.width(), height()), countsText(), TolvaType::figure(tokens().inkMuted, 12),
             {Qt::AlignLeft | Qt::AlignVCenter, 1, false});
}

// ---- habit row ----------------------------------------------------------------------------------

namespace {

// One habit's row with its check, texts, "+1", actions and, when open, its steps. The outer widget
// stays while everything inside it is one body that gets replaced as a whole whenever something
// shown has changed.
class MyDayHabitRow : public QWidget {
public:
    MyDayHabitRow() = default;

    void set(const MyDayCardEntry& e, const QDate& day, bool wide, std::function<void()> onToggleSteps) {
        // Taken over before the early return below, so a row that is not rebuilt still calls the
        // newest callback.
        m_onToggleSteps = std::move(onToggleSteps);
        // The signature gathers the values the row is drawn from; equal signatures mean the
        // present widgets can stay. A new value that affects the row's look must be added here, or
        // a change in it would not show.
        QStringList sig{e.habit.id, e.habit.name, e.habit.icon, e.habit.unit, QString::number(e.habit.target),
                        e.habit.period, QString::number(e.stepsOpen), QString::number(wide), day.toString(Qt::ISODate),
                        // The row's texts carry the theme's inks: another theme builds it again.
                        QString::number(int(activeTheme().brightness)), QString::number(int(activeTheme().season))};
        for (const HabitChecklistItem& s : e.habit.checklist) sig << s.id << s.title;
        if (e.log) sig << e.log->status << QString::number(e.log->value) << e.log->checkedItems.join(u',');
        // The separator is a control character that does not occur in ordinary text, so
        // neighbouring fields stay apart: "ab" and "c" do not give the same signature as "a" and
        // "bc".
        const QString signature = sig.join(u'\x1f');
        m_habit = e.habit;
        // Stored ahead of rebuild(), which reads the day from here.
        m_day = day;
        if (signature == m_signature) {
            // An unchanged row keeps its widgets, and only the actions button is handed the fresh
            // habit and day.
            if (m_actions) m_actions->set(e.habit, day);
            return;
        }
        m_signature = signature;
        rebuild(e, wide);
    }

private:
    void rebuild(const MyDayCardEntry& e, bool wide) {
        // Deleted later: the tap that asked for this rebuild may come from inside it.
        if (m_body) {
            layout()->removeWidget(m_body);
            m_body->hide();
            m_body->deleteLater();
        }
        // The old button goes with the old body, so the pointer is cleared before anything can use
        // it; a new one is set further down.
        m_actions = nullptr;
        // The row's own layout is made once and outlives the bodies placed in it.
        if (!layout()) {
            auto* v = new QVBoxLayout(this);
            v->setContentsMargins(0, 0, 0, 0);
            v->setSpacing(0);
        }
        m_body = new QWidget(this);
        static_cast<QVBoxLayout*>(layout())->addWidget(m_body);
        auto* col = new QVBoxLayout(m_body);
        col->setContentsMargins(4, 0, 8, 0);
        col->setSpacing(0);

        // The click handlers below outlive the entry passed in, so they capture these copies and
        // not `e`.
        const Habit habit = e.habit;
        const QDate day = m_day;
        const MyDayHabitLine line = MyDayHabitLine::of(habit, e.log);
        const TolvaTokens& t = tokens();

        auto* rowBox = new QWidget(m_body);
        rowBox->setMinimumHeight(wide ? 40 : 56);
        auto* h = new QHBoxLayout(rowBox);
        h->setContentsMargins(0, 0, 0, 0);
        h->setSpacing(6);
        auto* check = new CheckButton(line.done, false, rowBox);
        check->setObjectName(keys::myDayHabitCheck(habit.id));
        check->setToolTip(line.checkTip);
        check->setAccessibleName(line.checkTip);
        QObject::connect(check, &QAbstractButton::clicked, this, [this, habit, day, line] {
            // A plain habit is toggled, and so is a finished counted one, which undoes it. An
            // unfinished counted habit gains one unit instead: at 3 of 8 the check adds 1, the
            // same step as the "+1" button.
            if (!line.counted || line.done) {
                if (auto* c = AppScope::read<AppController>(this)) c->toggleHabit(habit, day);
            } else {
                addHabitAmount(this, habit, day, 1);
            }
        });
        h->addWidget(check);
        if (!habit.icon.trimmed().isEmpty()) h->addWidget(new HabitGlyph(habit, 16, false, std::nullopt, rowBox));

        auto* body = new Tap(rowBox);
        body->setObjectName(keys::myDayHabitTitle(habit.id));
        if (!habit.checklist.isEmpty()) body->setCursor(Qt::PointingHandCursor);
        // A wide window puts the meta text beside the title, a narrow one puts it underneath.
        QBoxLayout* texts = wide ? static_cast<QBoxLayout*>(new QHBoxLayout(body)) : new QVBoxLayout(body);
        texts->setContentsMargins(4, 4, 4, 4);
        texts->setSpacing(wide ? 8 : 1);
        TextStyle titleStyle = activeTheme().text.bodyMedium.withSize(wide ? 14 : 16).withColor(
            line.done || line.skipped ? t.inkFaint : t.ink);
        // Done and skipped titles are both faint, but only a done one is struck through, which
        // tells the two apart.
        titleStyle.font.setStrikeOut(line.done);
        auto* title = elided(habit.name, titleStyle, body);
        title->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
        texts->addWidget(title);
        if (!line.meta.isEmpty()) {
            TextStyle metaStyle = TolvaType::figure(t.inkFaint, 12);
            auto* meta = elided(line.meta, metaStyle, body);
            texts->addWidget(meta);
        }
        if (wide) texts->addStretch(1);
        // The title acts as the switch for the steps. The callback is looked up at the tap, so it
        // is the one last given to set(), and a habit without steps ignores the tap.
        QObject::connect(body, &QAbstractButton::clicked, this, [this, hasSteps = !habit.checklist.isEmpty()] {
            if (hasSteps && m_onToggleSteps) m_onToggleSteps();
        });
        body->setAccessibleName(line.meta.isEmpty() ? habit.name : habit.name + u" · "_s + line.meta);
        h->addWidget(body, 1);

        if (line.plusOne) {
            auto* plus = new KitButton(ButtonVariant::tonal, u"+1"_s, rowBox);
            plus->setObjectName(keys::myDayPlusOne(habit.id));
            plus->setFont(TolvaType::figure(t.accent, 14, true).font);
            plus->setMinimumSize(wide ? QSize(40, 30) : QSize(48, 44));
            plus->setAccessibleName(u"Sumar uno"_s);
            QObject::connect(plus, &QAbstractButton::clicked, this,
                             [this, habit, day] { addHabitAmount(this, habit, day, 1); });
            h->addWidget(plus, 0, Qt::AlignVCenter);
        }
        m_actions = new HabitActionsButton(habit, day, rowBox);
        // The row is the menu's context because it stays in place, while the button itself is
        // replaced at each rebuild.
        m_actions->setMenuContext(this);
        h->addWidget(m_actions, 0, Qt::AlignVCenter);
        col->addWidget(rowBox);

        if (e.stepsOpen && !habit.checklist.isEmpty()) {
            // The log covers a period and not always one day, so a step is ticked under the
            // habit's period key. The card's refresh() looks the log up with the same key.
            const QString periodKey = habitPeriodKey(habit, day);
            // Without a log no step has been ticked yet, so they all start open.
            const QStringList checked = e.log ? e.log->checkedItems : QStringList{};
            for (const HabitChecklistItem& step : habit.checklist) {
                const bool ticked = checked.contains(step.id);
                auto* stepRow = new Tap(m_body);
                stepRow->setObjectName(keys::myDayStep(habit.id, step.id));
                stepRow->setCursor(Qt::PointingHandCursor);
                stepRow->setAccessibleName(step.title);
                auto* sh = new QHBoxLayout(stepRow);
                sh->setContentsMargins(44, 2, 8, 2);
                sh->setSpacing(8);
                auto* mark = new TaskCheck(ticked, true, stepRow);
                // The whole step row is the button; the mark and the title let the mouse through
                // to it.
                mark->setAttribute(Qt::WA_TransparentForMouseEvents);
                sh->addWidget(mark);
                TextStyle ss = small(ticked ? t.inkFaint : t.inkMuted);
                ss.font.setStrikeOut(ticked);
                sh->addWidget(elided(step.title, ss, stepRow), 1);
                QObject::connect(stepRow, &QAbstractButton::clicked, this, [this, habit, periodKey, id = step.id] {
                    if (auto* c = AppScope::read<AppController>(this)) c->toggleHabitChecklistItem(habit, periodKey, id);
                });
                col->addWidget(stepRow);
            }
            col->addSpacing(6);
        }
        // A child added to a widget already on screen starts out hidden, so the new body is shown
        // here at once.
        m_body->show();
    }

    QString m_signature;
    Habit m_habit;
    QDate m_day;
    std::function<void()> m_onToggleSteps;
    QWidget* m_body = nullptr;
    HabitActionsButton* m_actions = nullptr;
};

}  // namespace

// ---- card ---------------------------------------------------------------------------------------

MyDayHabitsCard::MyDayHabitsCard(std::function<void()> onOpenHabits, QWidget* parent)
    : QWidget(parent), m_onOpenHabits(std::move(onOpenHabits)) {
    setObjectName(keys::myDayHabitsCard());
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    // Hidden without habits, leaving a box of no size.
    m_body = new QWidget(this);
    outer->addWidget(m_body);
    auto* col = new QVBoxLayout(m_body);
    // The gap of 16 px below the card belongs to the body, so it disappears together with it.
    col->setContentsMargins(0, 0, 0, 16);
    col->setSpacing(0);
    auto* open = dialogButton(ButtonVariant::text, u"Abrir Hábitos"_s, this);
    open->setObjectName(keys::myDayOpenHabits());
    connect(open, &QAbstractButton::clicked, this, [this] {
        if (m_onOpenHabits) m_onOpenHabits();
    });
    // refresh() changes this button's text with the window's width.
    m_open = open;
    m_header = new MyDaySectionHeader(u"Hábitos"_s, 0, 0, open, m_body);
    m_header->setObjectName(keys::myDayHabitsHeader());
    col->addWidget(m_header);
    m_rows = new KeyedColumn;
    col->addWidget(new TolvaCard(m_rows, QMargins(0, 0, 0, 0), 16, false, m_body));
    // Comes after the header and the rows are made, because refresh() writes to both. The callback
    // brings later changes of the controller to the card; the call below fills it for the first
    // time.
    m_controller = AppScope::of<AppController>(this, [this] { refresh(); });
    refresh();
}

void MyDayHabitsCard::resizeEvent(QResizeEvent* e) {
    // Only crossing the limit matters for a visible card: going from 900 to 850 keeps the rows as
    // they are, going on to 800 refreshes them.
    QWidget::resizeEvent(e);
    // Rows and the open button change with the window's width.
    if (wideWindow(this) != m_wide) refresh();
}

void MyDayHabitsCard::setSidePadding(int pad) {
    const QMargins m = layout()->contentsMargins();
    // The page calls this after each of its refreshes, so an unchanged padding returns before it
    // can set off another layout pass.
    if (m.left() == pad && m.right() == pad) return;
    layout()->setContentsMargins(pad, 0, pad, 0);
}

// The set of open habits lives in the card and not in the rows, so it survives a row being rebuilt
// or removed while its fold is closed.
void MyDayHabitsCard::toggleSteps(const QString& habitId) {
    if (m_state.stepsOpen.contains(habitId)) m_state.stepsOpen.remove(habitId);
    else m_state.stepsOpen.insert(habitId);
    refresh();
}

void MyDayHabitsCard::refresh() {
    if (!m_controller) return;
    // One reading of the clock serves both the day and the plan, so they cannot fall on different
    // sides of a day's change.
    const dates::Now now(m_controller->clock());
    const QDate day = habitGameDay(now);
    const QList<Habit> habits = myDayHabits(m_controller->habits(), day);
    QHash<QString, HabitLog> logs;
    // A log is looked up by the period that holds the day, so a weekly habit finds the same log on
    // each day of its week. Habits without a log stay out of the table, which compute() reads as
    // untouched.
    for (const Habit& h : habits)
        if (std::optional<HabitLog> log = m_controller->habitLogFor(h.id, habitPeriodKey(h, day))) logs.insert(h.id, *log);
    m_model = MyDayHabitsCardModel::compute(habits, m_controller->habitMoments(), logs, day, m_state, now);
    m_body->setVisible(m_model.visible);
    if (!m_model.visible) {
        // The rows are emptied as well as hidden, so no row of an earlier day is left behind.
        m_rows->setEntries({});
        return;
    }
    const bool wide = wideWindow(this);
    // Remembered for resizeEvent, which compares the window against it.
    m_wide = wide;
    static_cast<KitButton*>(m_open)->setText(wide ? u"Abrir Hábitos"_s : u"Abrir"_s);
    m_header->setCounts(m_model.settled, m_model.total);

    QList<KeyedColumn::Entry> entries;
    QPointer<MyDayHabitsCard> self(this);
    for (const MyDayCardEntry& e : m_model.entries) {
        // Each entry but the first is preceded by a line: 3 entries give 2 lines, 5 items in the
        // column.
        if (!entries.isEmpty()) {
            KeyedColumn::Entry d;
            // The line takes its key from the entry below it, so the two stay paired when entries
            // come, go or move.
            d.key = u"divisor-"_s + e.key;
            d.create = [] { return new Divider; };
            d.update = [](QWidget*) {};
            entries << d;
        }
        KeyedColumn::Entry k;
        k.key = e.key;
        switch (e.kind) {
        case MyDayCardEntry::Kind::strip:
            k.create = [] { return new MomentStrip; };
            // The unchecked cast relies on a key keeping its kind: a widget made by `create` for
            // this key is the one `update` gets. Keys of different kinds must therefore stay
            // distinct.
            k.update = [e](QWidget* w) { static_cast<MomentStrip*>(w)->set(e.label, e.now); };
            break;
        case MyDayCardEntry::Kind::fold:
            // Captures only what never changes for the key. What varies between refreshes goes
            // through `update`, so the click handler holds no old state.
            k.create = [self, key = e.key] {
                auto* f = new FoldRow;
                QObject::connect(f, &QAbstractButton::clicked, f, [self, key] {
                    if (!self) return;
                    // The fold is told by its key: the "later" key flips laterOpen and the other
                    // one flips doneOpen. A further fold would need a branch of its own.
                    if (key == keys::myDayLaterFold()) self->m_state.laterOpen = !self->m_state.laterOpen;
                    else self->m_state.doneOpen = !self->m_state.doneOpen;
                    self->refresh();
                });
                return f;
            };
            k.update = [e, wide](QWidget* w) { static_cast<FoldRow*>(w)->set(e.label, e.detail, e.open, wide); };
            break;
        case MyDayCardEntry::Kind::habit:
            k.create = [] { return new MyDayHabitRow; };
            // The entry is captured by value because m_model is replaced at the next refresh().
            k.update = [e, wide, self, day](QWidget* w) {
                static_cast<MyDayHabitRow*>(w)->set(e, day, wide, [self, id = e.habit.id] {
                    if (self) self->toggleSteps(id);
                });
            };
            break;
        }
        entries << k;
    }
    m_rows->setEntries(entries);
}

// ---- slots --------------------------------------------------------------------------------------

void fillMyDayHabitsSlots(TaskListSlots& table) {
    // Each slot is filled only when it is still empty, so one set earlier stays and a second call
    // changes nothing.
    if (!table.hasMyDayHabits)
        table.hasMyDayHabits = [](AppController* c) { return c && !myDayHabits(*c).isEmpty(); };
    if (!table.myDayHabitsCard)
        table.myDayHabitsCard = [](TaskListPage* page) -> QWidget* {
            // The open button's callback is kept by the card, so it reaches the page through a
            // guard, and does nothing when the page has no onOpenView.
            QPointer<TaskListPage> guard(page);
            auto* card = new MyDayHabitsCard([guard] {
                if (guard && guard->args().onOpenView) guard->args().onOpenView(HabitsViewRef{});
            });
            // Keeps the card's side padding equal to the page's. It runs once now, since the page
            // may already be laid out, and again after each refresh of the page.
            auto follow = [card, guard] {
                if (guard) card->setSidePadding(guard->model().pad);
            };
            follow();
            // With the card as the receiver the connection ends when the card is destroyed, so the
            // plain pointer captured in `follow` is not used after that.
            QObject::connect(page, &TaskListPage::refreshed, card, follow);
            return card;
        };
    if (!table.myDaySectionHeader)
        table.myDaySectionHeader = [](TaskListPage* page) -> QWidget* {
            QPointer<TaskListPage> guard(page);
            // The holder carries the page's padding around the header, which has none of its own.
            auto* holder = new QWidget;
            auto* h = new QHBoxLayout(holder);
            auto* header = new MyDaySectionHeader(u"Tareas"_s, 0, 0, nullptr, holder);
            header->setObjectName(keys::myDayTasksHeader());
            h->addWidget(header);
            auto follow = [holder, header, h, guard] {
                if (!guard) return;
                const TaskListPageModel& m = guard->model();
                h->setContentsMargins(m.pad, 0, m.pad, 0);
                // Starts from 0 of 0 and takes the page's own figures here, on the first call and
                // after each page refresh.
                header->setCounts(m.doneCount, m.viewCount);
            };
            follow();
            QObject::connect(page, &TaskListPage::refreshed, holder, follow);
            return holder;
        };
}

}  // namespace verdanel
