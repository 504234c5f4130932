/*
 * Turns a task's recurrence into the texts and choices the user sees, and the user's choices back
 * into a rule. The ready-made rows and the draft both take their weekday, day and month position
 * from a RepeatAnchor. A RecurrenceDraft is filled by start(), altered through its fields and
 * setters, and read back by rule(); the previews go through rule() as well, so they describe the
 * same rule the draft yields. The current time is always handed in as `now`, which keeps the texts
 * repeatable for given inputs.
 */
#include "ui/tasks/task_repeat.h"

#include <algorithm>

#include "core/dates.h"

namespace verdanel {

namespace {

// `pos` and `weekday` belong together: the second Tuesday of each month is rule(Freq::Monthly, 1,
// {}, 2, 2).
Recurrence rule(Freq freq, int interval, QList<int> byDay = {}, std::optional<int> pos = std::nullopt,
                std::optional<int> weekday = std::nullopt) {
    Recurrence r;
    r.freq = freq;
    r.interval = interval;
    r.byDay = std::move(byDay);
    r.setPos = pos;
    r.posWeekday = weekday;
    return r;
}

// Without count and until, two rules can be compared by their pattern alone.
Recurrence bare(const Recurrence& r) {
    return r.copyWith(std::optional<int>{}, std::optional<QDate>{});
}

}  // namespace

QString firstUpper(const QString& text) { return dates::capitalize(text); }

RepeatAnchor repeatAnchor(const QDate& date) {
    RepeatAnchor a;
    a.date = date;
    a.weekday = date.dayOfWeek();
    a.day = date.day();
    a.position = Recurrence::positionInMonth(date);
    // The 25th of March plus 7 days is the 1st of April, so it is a last weekday; the 24th gives
    // the 31st and is not.
    a.last = date.addDays(7).month() != date.month();
    return a;
}

QList<RepeatChoice> repeatChoices(const RepeatAnchor& a, const std::optional<Recurrence>& current) {
    const QString name = dates::weekdayName(a.weekday);
    QList<RepeatChoice> out{
        {QStringLiteral("Cada día"), rule(Freq::Daily, 1)},
        {QStringLiteral("Días laborables"), rule(Freq::Weekly, 1, {1, 2, 3, 4, 5})},
        {QStringLiteral("Cada semana, el ") + name, rule(Freq::Weekly, 1, {a.weekday})},
        {QStringLiteral("Cada 2 semanas, el ") + name, rule(Freq::Weekly, 2, {a.weekday})},
        {QStringLiteral("Cada mes, el día ") + QString::number(a.day), rule(Freq::Monthly, 1)},
    };
    // A fifth weekday gets no row of its own here, but it is always the month's last, so the row
    // below covers it. The 25th of March is both fourth and last and gets both rows.
    if (a.position <= 4)
        out << RepeatChoice{QStringLiteral("Cada mes, ") + Recurrence::positionLabel(a.position, a.weekday),
                            rule(Freq::Monthly, 1, {}, a.position, a.weekday)};
    if (a.last)
        out << RepeatChoice{QStringLiteral("Cada mes, ") + Recurrence::positionLabel(-1, a.weekday),
                            rule(Freq::Monthly, 1, {}, -1, a.weekday)};
    out << RepeatChoice{QStringLiteral("Cada año, el ") + dates::formatDate(a.date, u"d 'de' MMMM"),
                        rule(Freq::Yearly, 1)};
    if (current) {
        const Recurrence plain = bare(*current);
        // A rule that no row produces, such as every 3 weeks, leaves them all unmarked.
        for (RepeatChoice& c : out) c.current = c.rule == plain;
    }
    return out;
}

// The end always comes from the current rule, even when it has none: choosing "Cada día" over a
// weekly rule with count 5 gives a daily rule with count 5.
Recurrence carriedRule(const Recurrence& chosen, const std::optional<Recurrence>& current) {
    if (!current) return bare(chosen);
    return chosen.copyWith(std::optional<int>(current->count), std::optional<QDate>(current->until));
}

// The current rule is returned whole, with its count and until, so the dialog can show how it
// ends.
Recurrence customStart(const std::optional<Recurrence>& current, const RepeatAnchor& anchor) {
    if (current) return *current;
    return rule(Freq::Weekly, 1, {anchor.weekday});
}

RepeatTileModel repeatTile(const Task& task, bool canEdit, const SeriesStats& stats, const QDateTime& now) {
    RepeatTileModel m;
    m.enabled = canEdit;
    // Text that does not parse is treated like no rule: the title falls back to "Repetir", and
    // neither skip nor remove is offered.
    const std::optional<Recurrence> r = task.recurrence ? Recurrence::parse(*task.recurrence) : std::nullopt;
    m.hasRule = r.has_value();
    m.title = r ? r->label() : QStringLiteral("Repetir");
    if (r) {
        const FakeClock at(now);
        if (const std::optional<QString> end = r->endLabel(at)) m.lines << firstUpper(*end);
        // No dates are listed here, as the next one depends on the day the task gets done.
        if (task.recurFrom == QLatin1String("completion")) {
            m.lines << QStringLiteral("Cuenta desde que la haces");
        } else if (task.dueDate) {
            // The first of the four dates stands for the present occurrence and is dropped,
            // leaving at most three to show.
            const QList<QDate> next = r->upcoming(*task.dueDate, 4).mid(1);
            if (next.isEmpty()) {
                m.lines << QStringLiteral("Después de esta, ya no se repite");
            } else {
                QStringList shown;
                for (const QDate& d : next) shown << dates::shortDate(d, now);
                m.lines << QStringLiteral("Después: ") + shown.join(QStringLiteral(" · "));
            }
        }
        // Skipping needs an open occurrence, while the rule can still be removed from a completed
        // task.
        m.showSkip = canEdit && !task.isCompleted();
        m.showRemove = canEdit;
    }
    // Outside the rule's block, so a task that no longer repeats still shows how often it was
    // done.
    if (stats.done > 0) {
        QString done = QStringLiteral("Hecha %1 %2").arg(stats.done).arg(stats.done == 1 ? QStringLiteral("vez")
                                                                                           : QStringLiteral("veces"));
        if (stats.last) done += QStringLiteral(" · la última, ") + dates::agoLabel(*stats.last, now);
        m.lines << done;
    }
    return m;
}

RecurrenceDraft RecurrenceDraft::start(const Recurrence& r, const QString& recurFrom, const QDate& anchorDate) {
    RecurrenceDraft d;
    d.anchor = repeatAnchor(anchorDate);
    d.freq = r.freq;
    d.interval = std::clamp(r.interval, 1, kMaxInterval);
    d.days = r.byDay;
    // Only the kind of position is kept; its number and weekday are taken from the anchor in
    // rule().
    d.monthMode = !r.setPos ? QStringLiteral("day") : *r.setPos == -1 ? QStringLiteral("last") : QStringLiteral("pos");
    // Count wins if a rule carries both ends.
    d.end = r.count ? QStringLiteral("count") : r.until ? QStringLiteral("until") : QStringLiteral("never");
    d.count = std::clamp(r.count.value_or(10), 1, kMaxCount);
    // Three months on, the same day of the month; a day that month lacks runs over into the next.
    d.until = r.until ? *r.until
                      : QDate(anchorDate.year(), anchorDate.month(), 1).addMonths(3).addDays(anchorDate.day() - 1);
    // Any value other than "completion", an empty one included, counts as "due".
    d.from = recurFrom == QLatin1String("completion") ? recurFrom : QStringLiteral("due");
    return d;
}

void RecurrenceDraft::setInterval(int value) { interval = std::clamp(value, 1, kMaxInterval); }

void RecurrenceDraft::setCount(int value) { count = std::clamp(value, 1, kMaxCount); }

void RecurrenceDraft::toggleDay(int weekday) {
    // removeOne reports whether the day was there, so one call both tests and removes; a missing
    // day goes to the end.
    if (!days.removeOne(weekday)) days << weekday;
}

// An empty day list matters only for weekly rules, the only ones that use it.
bool RecurrenceDraft::valid() const { return freq != Freq::Weekly || !days.isEmpty(); }

// Copies only the fields that the chosen frequency and end use. The draft keeps the rest, so days
// picked under weekly are still there after a switch to monthly and back.
Recurrence RecurrenceDraft::rule() const {
    Recurrence r;
    r.freq = freq;
    r.interval = interval;
    if (freq == Freq::Weekly) {
        r.byDay = days;
        // Sorts the rule's copy, not the draft's list: days picked as 5, 1 are written as 1, 5.
        std::sort(r.byDay.begin(), r.byDay.end());
    }
    if (freq == Freq::Monthly && monthMode != QLatin1String("day")) {
        // An anchor in the fifth week counts as the fourth here; positionLabel() clamps the same
        // way, so text and rule agree.
        r.setPos = monthMode == QLatin1String("last") ? -1 : std::clamp(anchor.position, 1, 4);
        r.posWeekday = anchor.weekday;
    }
    if (end == QLatin1String("count")) r.count = count;
    if (end == QLatin1String("until")) r.until = until;
    return r;
}

QString RecurrenceDraft::unitLabel(Freq f) const {
    const bool one = interval == 1;
    switch (f) {
    case Freq::Daily: return one ? QStringLiteral("día") : QStringLiteral("días");
    case Freq::Weekly: return one ? QStringLiteral("semana") : QStringLiteral("semanas");
    case Freq::Monthly: return one ? QStringLiteral("mes") : QStringLiteral("meses");
    case Freq::Yearly: return one ? QStringLiteral("año") : QStringLiteral("años");
    }
    // Reached only by a value outside the four cases.
    return {};
}

QString RecurrenceDraft::monthDayLabel() const { return QStringLiteral("El día ") + QString::number(anchor.day); }

QString RecurrenceDraft::positionLabel() const {
    return firstUpper(Recurrence::positionLabel(std::clamp(anchor.position, 1, 4), anchor.weekday));
}

QString RecurrenceDraft::lastLabel() const { return firstUpper(Recurrence::positionLabel(-1, anchor.weekday)); }

QString RecurrenceDraft::countSuffix() const {
    return count == 1 ? QStringLiteral("vez, contando la próxima") : QStringLiteral("veces, contando la próxima");
}

QString RecurrenceDraft::previewTitle(const QDateTime& now) const {
    if (!valid()) return QStringLiteral("Elige al menos un día");
    return rule().fullLabel(FakeClock(now));
}

// Empty while the draft is invalid, when the title already asks for a day.
QString RecurrenceDraft::previewDetail(const QDateTime& now) const {
    if (!valid()) return {};
    const Recurrence r = rule();
    if (from == QLatin1String("completion")) return r.label() + QStringLiteral(", contando desde el día que la hagas.");
    QStringList shown;
    // Unlike the tile, this keeps the first date, since the list starts at the anchor.
    for (const QDate& d : r.upcoming(anchor.date, 5)) shown << dates::shortDate(d, now);
    return shown.join(QStringLiteral(" · "));
}

}  // namespace verdanel
