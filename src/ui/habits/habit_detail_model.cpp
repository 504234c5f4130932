/*
 * Turns one habit's stored records into the texts, colours and flags that the detail panel draws.
 * read() gathers the habit, its logs, the moments and the areas from the controller, and compute()
 * works on that copy without touching the controller again. compute() first settles the period
 * key, its log, the ended flag and the moment names, since later sections are built from them. The
 * month grid and the history have functions of their own. Missing data becomes a dash, an empty
 * text or an absent row.
 */
#include "ui/habits/habit_detail_model.h"

#include <algorithm>
#include <chrono>
#include <cmath>

#include "core/habit_calendar.h"
#include "state/app_controller.h"

namespace verdanel {

using namespace Qt::StringLiterals;

namespace {

const QString kSep = u" · "_s;

// done / (due - skipped), absent when nothing was due that was not skipped.
std::optional<double> monthRate(const HabitCounts& c) {
    // Skipped days leave the base, so they neither help nor hurt: 20 due, 2 skipped and 9 done
    // give 9 / 18 = 0.5. The check below also keeps the division away from zero.
    const int base = c.due - c.skipped;
    if (base <= 0) return std::nullopt;
    return double(c.done) / base;
}

// A habit to quit counts its streak in days, as in "12 d"; for the others habitStreakLabel words
// the number.
QString streakText(const Habit& habit, int n) {
    return habit.isNegative() ? QString::number(n) + u" d"_s : habitStreakLabel(habit, n);
}

// A stored instant as a long Spanish date of its local day, "—" when it did not parse.
QString longDate(const QDateTime& at) {
    if (!at.isValid()) return u"—"_s;
    // The instant is moved to local time before its date is taken, otherwise one stored near
    // midnight could show the neighbouring day.
    return dates::formatDate(at.toLocalTime().date(), u"d 'de' MMMM 'de' yyyy");
}

// The delta is signed, this month less the previous one, so 8 after 11 gives -3. The suffix stays
// empty, which makes deltaText() print a bare number.
HabitDetailCount count(const QString& label, int now, int before, DetailInk ink, bool higherIsBetter,
                       bool neutral = false) {
    HabitDetailCount c;
    c.label = label;
    c.value = QString::number(now);
    c.delta = now - before;
    c.ink = ink;
    c.higherIsBetter = higherIsBetter;
    c.neutral = neutral;
    return c;
}

QList<HabitDetailCount> monthCounts(const Habit& habit, const HabitCounts& now, const HabitCounts& before) {
    // Zero failures are drawn muted, so the danger colour appears once there is something to
    // report.
    const DetailInk failedInk = now.failed == 0 ? DetailInk::inkMuted : DetailInk::danger;
    if (habit.isNegative())
        return {count(u"DÍAS LIMPIOS"_s, now.done, before.done, DetailInk::accent, true),
                count(u"RECAÍDAS"_s, now.failed, before.failed, failedInk, false)};
    const std::optional<double> rate = monthRate(now);
    const std::optional<double> previous = monthRate(before);
    HabitDetailCount month;
    month.label = u"MES"_s;
    month.value = rate ? QString::number(std::lround(*rate * 100)) + u" %"_s : u"—"_s;
    // The change is in percentage points and comes from the unrounded rates: 0.80 after 0.65 gives
    // 15. When either month has no rate it is 0, which deltaText() turns into no text.
    month.delta = rate && previous ? int(std::lround((*rate - *previous) * 100)) : 0;
    month.ink = DetailInk::accent;
    month.suffix = u" %"_s;
    return {count(u"HECHOS"_s, now.done, before.done, DetailInk::accent, true),
            count(u"FALLADOS"_s, now.failed, before.failed, failedInk, false),
            count(u"SALTADOS"_s, now.skipped, before.skipped, DetailInk::inkMuted, true, true), month};
}

// Needs the cell's state and date to be set already. Skipped and failed days give up their number
// for a sign; every other state shows the day of the month.
void paintCell(HabitDetailCell& cell) {
    switch (cell.state) {
        case HabitDayState::done: cell.fill = DetailInk::accent; cell.textInk = DetailInk::onAccent; break;
        case HabitDayState::partial: cell.fill = DetailInk::warnSoft; cell.textInk = DetailInk::warn; break;
        case HabitDayState::failed: cell.fill = DetailInk::dangerSoft; cell.textInk = DetailInk::danger; break;
        case HabitDayState::skipped:
        case HabitDayState::pending: cell.fill = DetailInk::panel; cell.textInk = DetailInk::inkMuted; break;
        case HabitDayState::off:
        case HabitDayState::none: cell.fill = DetailInk::none; cell.textInk = DetailInk::inkFaint; break;
    }
    if (cell.state == HabitDayState::skipped) cell.text = u"→"_s;
    else if (cell.state == HabitDayState::failed) cell.text = u"×"_s;
    else cell.text = QString::number(cell.date.day());
}

}  // namespace

HabitDetailData HabitDetailData::read(AppController& controller, const QString& habitId) {
    HabitDetailData d;
    for (const Habit& h : controller.allHabits())
        if (h.id == habitId) {
            d.habit = h;
            break;
        }
    // An unknown id leaves the habit unset and the other lists empty; compute() checks for that
    // before anything else.
    if (!d.habit) return d;
    d.logs = controller.habitLogsFor(habitId);
    d.moments = controller.habitMoments();
    d.areas = controller.areas();
    return d;
}

QString HabitDetailCount::deltaText() const {
    if (delta == 0) return {};
    // The sign is added by hand to get a true minus character, so the number goes in without its
    // own: -12 with the suffix " %" reads "−12 %".
    return (delta > 0 ? u"+"_s : u"−"_s) + QString::number(std::abs(delta)) + suffix;
}

DetailInk HabitDetailCount::deltaInk() const {
    if (neutral) return DetailInk::inkFaint;
    // Compares two yes/no answers: a fall of 2 in a count where lower is better is false == false,
    // hence good news. A delta of 0 has a colour too, but deltaText() is empty then.
    return (delta > 0) == higherIsBetter ? DetailInk::accent : DetailInk::danger;
}

const QStringList& habitDetailEmojiSuggestions() {
    static const QStringList list{u"💧"_s, u"🧘"_s, u"📚"_s, u"🏃"_s, u"🗓️"_s, u"💪"_s, u"💊"_s, u"🥗"_s,
                                  u"✍️"_s, u"🛌"_s, u"🌿"_s, u"🧠"_s, u"🎯"_s, u"☀️"_s, u"🧹"_s, u"🚶"_s,
                                  u"🎸"_s, u"☕"_s, u"🍬"_s, u"📱"_s, u"🚬"_s, u"🍺"_s, u"🛡️"_s, u"🌱"_s};
    return list;
}

HabitDetailMonth habitDetailMonth(const Habit& habit, const QList<HabitLog>& logs, const QDate& firstOfMonth,
                                  dates::Now now) {
    HabitDetailMonth m;
    // Accepts a date anywhere in the month and moves it to day 1, which the leading cells and the
    // count ranges below rely on.
    const QDate first(firstOfMonth.year(), firstOfMonth.month(), 1);
    m.first = first;
    m.title = dates::capitalize(dates::formatDate(first, u"MMMM yyyy"));
    const QDate today = habitGameDay(now);
    const QDate start = habitStartDate(habit, now);
    // Going forward stops at the month that holds today.
    m.nextEnabled = !(first.year() == today.year() && first.month() == today.month());
    // The logs are indexed once here, so the day loop does not have to search the whole list for
    // each date.
    const HabitLogIndex index = indexHabitLogs(logs);

    // Qt numbers weekdays from Monday as 1, so a month starting on a Thursday gets 4 - 1 = 3 empty
    // cells. With 31 days that makes 34, and one trailing cell fills the last week to 35.
    const int leading = first.dayOfWeek() - 1;
    for (int i = 0; i < leading; ++i) m.cells.append(HabitDetailCell{});
    for (int d = 1; d <= first.daysInMonth(); ++d) {
        HabitDetailCell cell;
        cell.date = QDate(first.year(), first.month(), d);
        cell.state = habitDayState(habit, index, cell.date, now);
        cell.today = cell.date == today;
        // Days before the habit's start or after today are drawn but do not respond.
        cell.interactive = cell.date >= start && cell.date <= today;
        paintCell(cell);
        m.cells.append(cell);
    }
    while (m.cells.size() % 7 != 0) m.cells.append(HabitDetailCell{});

    // Runs of done days join within a week row only.
    for (int i = 0; i < m.cells.size(); ++i) {
        HabitDetailCell& c = m.cells[i];
        if (c.state != HabitDayState::done) continue;
        // The column guards the neighbours as well as the week edge: past column 0 there is a cell
        // at i - 1, and before column 6 there is one at i + 1 because the size is a multiple of 7.
        const int col = i % 7;
        c.joinLeft = col > 0 && m.cells.at(i - 1).state == HabitDayState::done;
        c.joinRight = col < 6 && m.cells.at(i + 1).state == HabitDayState::done;
    }
    // Stepping back from day 1 lands on day 1 of the previous month, so both ranges cover whole
    // months; 1 March plus 31 - 1 days is 31 March.
    const QDate before = first.addMonths(-1);
    m.counts = monthCounts(habit, habitCounts(habit, logs, first, first.addDays(first.daysInMonth() - 1), now),
                           habitCounts(habit, logs, before, before.addDays(before.daysInMonth() - 1), now));
    return m;
}

QList<HabitDetailHistoryLine> habitDetailHistory(const Habit& habit, const QList<HabitLog>& logs) {
    // Pointers into `logs` avoid copying each entry while sorting; they hold because the list is
    // not changed before the lines are built. A pending log without an amount is no history and is
    // left out.
    QList<const HabitLog*> entries;
    for (const HabitLog& l : logs)
        if (l.status != u"pending"_s || l.value > 0) entries.append(&l);
    // Only the newest lines are shown: years of daily logs need no full sort.
    const qsizetype keep = std::min<qsizetype>(entries.size(), kHabitDetailHistoryMax);
    // Keys are compared as text, so newest first depends on a habit's period keys sorting in time
    // order. Of 400 entries the first 90 end up sorted, and the resize then drops the unordered
    // rest.
    std::partial_sort(entries.begin(), entries.begin() + keep, entries.end(),
                      [](const HabitLog* a, const HabitLog* b) { return a->periodKey > b->periodKey; });
    entries.resize(keep);

    QList<HabitDetailHistoryLine> out;
    out.reserve(entries.size());
    for (const HabitLog* l : entries) {
        HabitDetailHistoryLine line;
        line.periodKey = l->periodKey;
        line.label = habitPeriodLabel(l->periodKey);
        line.note = l->note;
        QString word;
        if (l->isDone()) {
            line.status = u"done"_s;
            word = u"Hecho"_s;
            line.ink = DetailInk::accent;
        } else if (l->isSkipped()) {
            line.status = u"skipped"_s;
            word = u"Saltado"_s;
            line.ink = DetailInk::inkMuted;
        } else if (l->isFailed()) {
            line.status = u"failed"_s;
            word = habit.isNegative() ? u"Recaída"_s : u"Fallado"_s;
            line.ink = DetailInk::danger;
        } else {
            line.status = u"partial"_s;
            word = u"A medias"_s;
            line.ink = DetailInk::warn;
        }
        QStringList pieces{word};
        // The amount is added for targets above 1, giving "Hecho · 5/8"; at a target of 1 the word
        // says it all.
        if (!habit.isNegative() && habit.target > 1) pieces << u"%1/%2"_s.arg(l->value).arg(habit.target);
        if (l->relapsedAt && l->relapsedAt->isValid()) pieces << l->relapsedAt->toLocalTime().toString(u"HH:mm"_s);
        line.detail = pieces.join(kSep);
        out.append(line);
    }
    return out;
}

HabitDetailModel HabitDetailModel::compute(const HabitDetailData& data, const QDate& day,
                                           const std::optional<QDate>& shownMonth, dates::Now now) {
    HabitDetailModel m;
    if (!data.habit) return m;
    m.found = true;
    const Habit& h = *data.habit;
    m.habit = h;
    m.periodKey = habitPeriodKey(h, day);
    for (const HabitLog& l : data.logs)
        if (l.periodKey == m.periodKey) {
            m.log = l;
            break;
        }
    m.ended = habitEnded(h, data.logs, now);
    // Walking the stored moments instead of the habit's ids gives the names in the moments' own
    // order and drops ids that no longer match a moment.
    for (const HabitMoment& moment : data.moments)
        if (h.moments.contains(moment.id)) m.momentNames << moment.name;

    // Header.
    QStringList sub{habitCadenceLabel(h)};
    if (!m.momentNames.isEmpty()) sub << m.momentNames.join(kSep);
    if (h.reminderTime) sub << u"Recordatorio "_s + *h.reminderTime;
    if (m.ended) sub << u"Terminado"_s;
    m.subtitle = sub.join(kSep);
    m.archiveLabel = h.isArchived() ? u"Recuperar"_s : u"Archivar"_s;

    // Metrics.
    const int current = habitCurrentStreak(h, data.logs, now);
    const int best = habitBestStreak(h, data.logs, now);
    const std::optional<double> consistency = habitConsistency(h, data.logs, 30, now);
    m.metrics = {{u"RACHA"_s, streakText(h, current), current >= 1 ? DetailInk::accent : DetailInk::ink},
                 {u"MEJOR"_s, streakText(h, best), DetailInk::ink},
                 {u"30 DÍAS"_s,
                  consistency ? QString::number(std::lround(*consistency * 100)) + u" %"_s : u"—"_s, DetailInk::ink}};

    // The period.
    const QString status = m.log ? m.log->status : u"pending"_s;
    const int value = m.log ? m.log->value : 0;
    if (h.isNegative()) {
        HabitDetailHero hero;
        // Both steps round down, so a day counts once its 24 hours are complete: 47 hours are 1
        // day.
        hero.days = int(std::chrono::duration_cast<std::chrono::hours>(habitNegativeElapsed(h, now)).count() / 24);
        hero.next = habitNextMilestone(hero.days);
        // With 10 days and a next milestone of 14 the bar stands at 10 / 14, about 0.71, and the
        // text says "a 4 d de 14".
        hero.progress = std::clamp(double(hero.days) / hero.next, 0.0, 1.0);
        hero.milestone = u"a %1 d de %2"_s.arg(hero.next - hero.days).arg(hero.next);
        hero.canUndoRelapse = status == u"failed"_s;
        m.hero = hero;
    } else {
        if (h.isWeekly()) m.periodTitle = u"Semana "_s + m.periodKey;
        else if (h.isMonthly()) m.periodTitle = u"Mes "_s + m.periodKey;
        else m.periodTitle = dates::capitalize(dates::formatDate(day, u"EEEE d 'de' MMMM"));
        if (h.target > 1) {
            m.amountText = u"%1 / %2 %3"_s.arg(value).arg(h.target).arg(h.unit);
            m.amountInk = status == u"done"_s ? DetailInk::accent : DetailInk::warn;
            m.amountRow = true;
            m.minusEnabled = value >= 1;
            m.plusLabel = u"1 "_s + h.unit;
        }
        m.doneSelected = status == u"done"_s;
        m.skippedSelected = status == u"skipped"_s;
        m.failedSelected = status == u"failed"_s;
        const QStringList checked = m.log ? m.log->checkedItems : QStringList();
        // Only ids of steps the habit still has count: a step removed since it was ticked
        // would otherwise read as "3/2".
        int ticked = 0;
        for (const HabitChecklistItem& step : h.checklist) {
            const bool on = checked.contains(step.id);
            ticked += on ? 1 : 0;
            m.steps.append({step.id, step.title, on});
        }
        m.stepsTitle = u"PASOS · %1/%2"_s.arg(ticked).arg(h.checklist.size());
    }

    // The month card.
    const QDate month = shownMonth ? *shownMonth : QDate(day.year(), day.month(), 1);
    m.month = habitDetailMonth(h, data.logs, month, now);

    // Notes.
    m.periodLabel = habitPeriodLabel(m.periodKey);
    // A note of blanks alone is passed over, and so is the shown period's, which has its own
    // field. The text itself is kept untrimmed.
    for (const HabitLog& l : data.logs)
        if (!l.note.trimmed().isEmpty() && l.periodKey != m.periodKey)
            m.otherNotes.append({l.periodKey, habitPeriodLabel(l.periodKey), l.note});
    std::sort(m.otherNotes.begin(), m.otherNotes.end(),
              [](const HabitDetailNote& a, const HabitDetailNote& b) { return a.periodKey > b.periodKey; });

    m.history = habitDetailHistory(h, data.logs);

    // About.
    m.descriptionHint = h.isNegative() ? u"Añade por qué quieres dejarlo…"_s : u"Añade por qué lo haces…"_s;
    m.about.append({u"Repetición"_s, habitCadenceLabel(h)});
    if (!h.isNegative() && h.target > 1) m.about.append({u"Meta"_s, u"%1 %2"_s.arg(h.target).arg(h.unit)});
    if (!h.isNegative())
        m.about.append({u"Momento del día"_s, m.momentNames.isEmpty() ? u"A cualquier hora"_s : m.momentNames.join(kSep)});
    if (h.reminderTime) m.about.append({u"Recordatorio"_s, *h.reminderTime});
    // An area id that matches no area adds no row. The trim below removes the leading space left
    // by an area without an icon.
    if (h.areaId)
        for (const TaskList& area : data.areas)
            if (area.id == *h.areaId) {
                m.about.append({u"Área"_s, (area.icon() + u" "_s + area.name).trimmed()});
                break;
            }
    if (!h.checklist.isEmpty()) {
        QStringList titles;
        for (const HabitChecklistItem& step : h.checklist) titles << step.title;
        m.about.append({u"Pasos"_s, titles.join(kSep)});
    }
    // The two kinds keep their start in different fields; longDate() turns an unset instant into a
    // dash.
    m.about.append({u"Empezó"_s, longDate(h.isNegative() ? h.initialStartedAt : h.startedAt)});
    m.about.append({u"Creado"_s, longDate(h.createdAt)});
    if (!h.isNegative())
        m.about.append({u"Cuándo termina"_s, habitEndLabel(h) + (m.ended ? u" · terminado"_s : QString())});
    return m;
}

}  // namespace verdanel
