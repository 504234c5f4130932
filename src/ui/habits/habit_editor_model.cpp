/*
 * Holds the state and rules of the habit editor apart from its widgets. A form begins as defaults
 * or as a copy of a stored habit, is altered by small step methods, and is read back as texts,
 * visible sections and finally the values to save. The start and end dates stay unset until
 * something needs them, so several reading methods also write to the form and take the current
 * time as an argument. Saving has one path: the field set for an edited habit is built from the
 * same result as a new habit, so both follow identical rules.
 */
#include "ui/habits/habit_editor_model.h"

#include <QJsonArray>
#include <algorithm>

#include "core/dates.h"
#include "core/leading_emoji.h"
#include "records/clock.h"
#include "records/ids.h"

namespace verdanel {

namespace {

// Days are numbered 1 to 7 from Monday. This full set also stands in wherever a habit has no days
// of its own.
const QList<int> kAllDays{1, 2, 3, 4, 5, 6, 7};
// Indexed by day number minus one, so day 3 gives "X".
const char* const kDayLetters[] = {"L", "M", "X", "J", "V", "S", "D"};

// Pads with a leading zero, so 7 becomes "07".
QString twoDigits(int n) { return QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0')); }

}  // namespace

// Any kind other than "negative" gets the positive ideas. The lists are static, so the returned
// reference stays valid between calls.
const QList<HabitIdea>& habitIdeas(const QString& kind) {
    static const QList<HabitIdea> positive{
        {QStringLiteral("💧"), QStringLiteral("Beber agua"), QStringLiteral("daily"), kAllDays, 8, QStringLiteral("vasos")},
        {QStringLiteral("🧘"), QStringLiteral("Meditar"), QStringLiteral("daily"), kAllDays, 10, QStringLiteral("min")},
        {QStringLiteral("📚"), QStringLiteral("Leer"), QStringLiteral("daily"), kAllDays, 20, QStringLiteral("páginas")},
        {QStringLiteral("🏃"), QStringLiteral("Correr"), QStringLiteral("weekly"), kAllDays, 3, QStringLiteral("veces")},
        {QStringLiteral("🚶"), QStringLiteral("Caminar"), QStringLiteral("daily"), kAllDays, 30, QStringLiteral("min")},
        {QStringLiteral("🛏\uFE0F"), QStringLiteral("Acostarse pronto"), QStringLiteral("daily"), {1, 2, 3, 4, 7}, 1,
         QStringLiteral("veces")},
        {QStringLiteral("📝"), QStringLiteral("Escribir diario"), QStringLiteral("daily"), kAllDays, 1, QStringLiteral("veces")},
        {QStringLiteral("🧹"), QStringLiteral("Ordenar casa"), QStringLiteral("weekly"), kAllDays, 1, QStringLiteral("veces")},
    };
    // Each of these has a target of 1, so applying one leaves the target section closed.
    static const QList<HabitIdea> negative = [] {
        QList<HabitIdea> ideas;
        const std::pair<const char*, const char*> named[] = {
            {"🍬", "Azúcar"}, {"📱", "Móvil en la cama"}, {"🚬", "Tabaco"}, {"🍷", "Alcohol"}, {"☕", "Café por la tarde"}};
        for (const auto& [emoji, name] : named)
            ideas.append({QString::fromUtf8(emoji), QString::fromUtf8(name), QStringLiteral("daily"), kAllDays, 1,
                          QStringLiteral("veces")});
        return ideas;
    }();
    return kind == QLatin1String("negative") ? negative : positive;
}

const QList<HabitDayPreset>& habitDayPresets() {
    static const QList<HabitDayPreset> presets{
        {QStringLiteral("Cada día"), kAllDays},
        {QStringLiteral("L–V"), {1, 2, 3, 4, 5}},
        {QStringLiteral("Finde"), {6, 7}},
    };
    return presets;
}

// A new habit takes only the area and the moment from the arguments and keeps the defaults for the
// rest. An edited habit ignores the initial moment, and its own area wins over the one passed in.
HabitForm HabitForm::start(const HabitEditorArgs& args) {
    HabitForm f;
    f.habit = args.habit;
    if (!args.habit) {
        f.areaId = args.areaId;
        if (args.initialMomentId) f.moments = {*args.initialMomentId};
        return f;
    }
    const Habit& h = *args.habit;
    f.name = h.name;
    f.icon = h.icon;
    f.kind = h.kind;
    f.period = h.period;
    // The day list must be ascending, free of duplicates and not empty, because sameDays compares
    // it element by element. A stored {5, 1, 1} becomes {1, 5}, and an empty list becomes all
    // seven days.
    f.days = h.daysOfWeek.isEmpty() ? kAllDays : h.daysOfWeek;
    std::sort(f.days.begin(), f.days.end());
    f.days.erase(std::unique(f.days.begin(), f.days.end()), f.days.end());
    f.target = std::max(1, h.target);
    f.unit = h.unit;
    f.checklist = h.checklist;
    f.reminderTime = h.reminderTime;
    // Without a valid stored start the field stays invalid, and startedAtFor later fills it with
    // the current time.
    if (h.initialStartedAt.isValid()) f.startedAt = h.initialStartedAt.toLocalTime();
    f.areaId = h.areaId ? h.areaId : args.areaId;
    f.description = h.description;
    f.moments = h.moments;
    // An end date takes precedence when a habit has both a date and a streak.
    f.endMode = h.endDate ? QStringLiteral("date") : h.endStreak ? QStringLiteral("streak") : QStringLiteral("never");
    if (h.endDate && h.endDate->isValid()) f.endDate = *h.endDate;
    if (h.endStreak) f.endStreak = *h.endStreak;
    // A section opens only when the habit holds something to show in it; a target of 1 counts as
    // having none.
    f.showMeta = h.target > 1;
    f.showSteps = !h.checklist.isEmpty();
    f.showReason = !h.description.trimmed().isEmpty();
    f.showEnd = h.endDate.has_value() || h.endStreak.has_value();
    return f;
}

QString HabitForm::title() const {
    if (editing()) return QStringLiteral("Editar hábito");
    return negative() ? QStringLiteral("Dejar un hábito") : QStringLiteral("Nuevo hábito");
}

QString HabitForm::nameHint() const {
    return negative() ? QStringLiteral("Ej. Azúcar, Redes por la noche…") : QStringLiteral("Ej. Meditar, Beber agua, Leer…");
}

QString HabitForm::saveLabel(bool wide) const {
    if (!editing()) return QStringLiteral("Crear hábito");
    return wide ? QStringLiteral("Guardar") : QStringLiteral("Guardar cambios");
}

// The first call stores the moment it was given and later calls return that same one, so the
// summary, the pickers and saving agree however long the editor stays open.
QDateTime HabitForm::startedAtFor(const QDateTime& now) {
    if (!startedAt.isValid()) startedAt = now.toLocalTime();
    return startedAt;
}

// Works like startedAtFor: opened on 1 March with no date chosen, it settles on 31 March and keeps
// it.
QDate HabitForm::endDateFor(const QDateTime& now) {
    if (!endDate.isValid()) endDate = now.toLocalTime().date().addDays(30);
    return endDate;
}

// Goes through setDays so the day list stays ordered. An idea with target 8 opens the target
// section with its unit, while one with target 1 closes it.
void HabitForm::applyIdea(const HabitIdea& idea) {
    name = idea.name;
    icon = idea.emoji;
    period = idea.period;
    setDays(idea.days);
    if (idea.target < 2) {
        showMeta = false;
        target = 1;
    } else {
        showMeta = true;
        target = idea.target;
        unit = idea.unit;
    }
}

// The short id lets removeStep tell apart two steps with the same title. The typed text is cleared
// only after the step is added.
bool HabitForm::addStep() {
    const QString title = newStep.trimmed();
    if (title.isEmpty() || checklist.size() >= kHabitMaxSteps) return false;
    checklist.append({uuid4().left(8), title});
    newStep.clear();
    return true;
}

void HabitForm::removeStep(const QString& stepId) {
    checklist.removeIf([&](const HabitChecklistItem& s) { return s.id == stepId; });
}

// Only the argument is sorted, since the form's own list is kept ascending by every method that
// changes it. {7, 6} therefore matches a stored {6, 7}.
bool HabitForm::sameDays(const QList<int>& wanted) const {
    QList<int> sorted = wanted;
    std::sort(sorted.begin(), sorted.end());
    return days == sorted;
}

void HabitForm::toggleDay(int day) {
    if (day < 1 || day > 7) return;
    if (days.contains(day)) {
        // The last remaining day stays selected, because a habit needs at least one.
        if (days.size() > 1) days.removeAll(day);
        return;
    }
    days.append(day);
    std::sort(days.begin(), days.end());
}

// Builds the new list aside, so input without a single usable day leaves the current days alone.
// {7, 3, 3, 9} becomes {3, 7}.
void HabitForm::setDays(const QList<int>& wanted) {
    QList<int> next;
    for (int d : wanted)
        if (d >= 1 && d <= 7 && !next.contains(d)) next.append(d);
    if (next.isEmpty()) return;
    std::sort(next.begin(), next.end());
    days = next;
}

// The ids stay in the order they were chosen; summary and savedMoments put them in the order of
// the existing moments.
void HabitForm::toggleMoment(const QString& momentId) {
    if (moments.contains(momentId)) moments.removeAll(momentId);
    else moments.append(momentId);
}

void HabitForm::stepTarget(int delta) { target = std::max(1, target + delta); }

void HabitForm::stepEndStreak(int delta) { endStreak = std::clamp(endStreak + delta, 1, kHabitMaxEndStreak); }

void HabitForm::openPill(HabitPill pill) {
    switch (pill) {
    case HabitPill::meta:
        showMeta = true;
        // A target of 1 reads as no target in the summary, so an opened section starts at 2 or
        // keeps a higher value.
        if (target < 2) target = 2;
        break;
    case HabitPill::steps: showSteps = true; break;
    case HabitPill::reason: showReason = true; break;
    case HabitPill::end:
        showEnd = true;
        // An open section needs a real end, so "never" turns into a streak; a mode already chosen
        // is kept.
        if (endMode == QLatin1String("never")) endMode = QStringLiteral("streak");
        break;
    case HabitPill::reminder:
    case HabitPill::area: break;
    }
}

// Resetting the target as well means reopening the section starts again at 2.
void HabitForm::removeMeta() {
    showMeta = false;
    target = 1;
}

void HabitForm::removeSteps() {
    showSteps = false;
    checklist.clear();
}

void HabitForm::removeReason() {
    showReason = false;
    description.clear();
}

// The date and the streak length survive, so reopening the section brings back the earlier streak
// length.
void HabitForm::removeEnd() {
    showEnd = false;
    endMode = QStringLiteral("never");
}

void HabitForm::setReminder(const QTime& time) {
    // An invalid time leaves the current reminder as it is; 7:05 is stored as "07:05".
    if (time.isValid()) reminderTime = twoDigits(time.hour()) + QLatin1Char(':') + twoDigits(time.minute());
}

void HabitForm::setStartDate(const QDate& day, const QDateTime& now) {
    // The start is settled first so that changing the day keeps the hour and minute already set,
    // or those of now.
    const QDateTime current = startedAtFor(now);
    startedAt = dates::localDateTime(day, current.time().hour(), current.time().minute());
}

void HabitForm::setStartTime(const QTime& time, const QDateTime& now) {
    const QDateTime current = startedAtFor(now);
    startedAt = dates::localDateTime(current.date(), time.hour(), time.minute());
}

// An id that matches no area gives none here, yet areaId itself is not cleared and is still saved.
std::optional<TaskList> HabitForm::resolvedArea(const QList<TaskList>& areas) const {
    if (!areaId) return std::nullopt;
    for (const TaskList& a : areas)
        if (a.id == *areaId) return a;
    return std::nullopt;
}

// A pill is offered only while its section is closed or its value unset. A habit to quit can get
// just the reminder and area pills.
QList<HabitPill> HabitForm::pills(bool areaResolves) const {
    QList<HabitPill> out;
    if (!negative() && !showMeta) out << HabitPill::meta;
    if (!negative() && !showSteps) out << HabitPill::steps;
    if (!reminderTime) out << HabitPill::reminder;
    if (!areaResolves) out << HabitPill::area;
    if (!negative() && !showReason) out << HabitPill::reason;
    if (!negative() && !showEnd) out << HabitPill::end;
    return out;
}

QString HabitForm::endText() const {
    // Any period other than weekly or monthly counts in days, as in "Al cumplir 30 días seguidos".
    const QString unitText = period == QLatin1String("weekly")    ? QStringLiteral("semanas")
                             : period == QLatin1String("monthly") ? QStringLiteral("meses")
                                                                  : QStringLiteral("días");
    return QStringLiteral("Al cumplir %1 %2 seguidos").arg(endStreak).arg(unitText);
}

QString HabitForm::summary(const QList<HabitMoment>& existing, const QDateTime& now) {
    // Reading the start here may also fix it, which is why this method is not const.
    if (negative()) return QStringLiteral("Para dejar · cuenta desde ") + dates::formatDate(startedAtFor(now), u"d MMM");
    QStringList parts;
    // Weekly and monthly habits show no days, even if the form holds a selection. The named sets
    // come before the letters, so {1, 3, 5} gives "L X V" but {6, 7} gives "Fines de semana".
    if (period == QLatin1String("weekly")) parts << QStringLiteral("Cada semana");
    else if (period == QLatin1String("monthly")) parts << QStringLiteral("Cada mes");
    else if (sameDays(kAllDays)) parts << QStringLiteral("Cada día");
    else if (sameDays({1, 2, 3, 4, 5})) parts << QStringLiteral("De lunes a viernes");
    else if (sameDays({6, 7})) parts << QStringLiteral("Fines de semana");
    else {
        QStringList letters;
        for (int d : days) letters << QString::fromLatin1(kDayLetters[d - 1]);
        parts << letters.join(QLatin1Char(' '));
    }
    // Walking the existing moments sets their order and drops chosen ids that no longer exist.
    for (const HabitMoment& m : existing)
        if (moments.contains(m.id)) parts << m.name;
    if (showMeta && target > 1) {
        const QString u = unit.trimmed();
        parts << QString::number(target) + QLatin1Char(' ') + (u.isEmpty() ? QStringLiteral("veces") : u);
    }
    if (showSteps && !checklist.isEmpty())
        parts << QString::number(checklist.size()) +
                     (checklist.size() == 1 ? QStringLiteral(" paso") : QStringLiteral(" pasos"));
    if (reminderTime) parts << *reminderTime;
    return parts.join(QStringLiteral(" · "));
}

// Hour and minute fall back separately: "x:30" gives 9:30 and "7:x" gives 7:00. A pair out of
// range, such as "25:00", gives 9:00 as a whole.
QTime HabitForm::reminderPickerTime() const {
    if (!reminderTime || !reminderTime->contains(QLatin1Char(':'))) return QTime(9, 0);
    const QStringList bits = reminderTime->split(QLatin1Char(':'));
    bool okHour = false, okMinute = false;
    int hour = bits.value(0).toInt(&okHour);
    int minute = bits.value(1).toInt(&okMinute);
    if (!okHour) hour = 9;
    if (!okMinute) minute = 0;
    const QTime t(hour, minute);
    return t.isValid() ? t : QTime(9, 0);
}

QDate HabitForm::startPickerDay(const QDateTime& now) {
    const QDateTime start = startedAtFor(now);
    return start > now ? now.toLocalTime().date() : start.date();
}

// An emoji typed at the start of the name wins over the picked icon, which is used only when there
// is none.
HabitForm::Saved HabitForm::savedNameAndIcon() const {
    const auto [emoji, rest] = splitLeadingEmoji(name.trimmed());
    if (emoji) return {rest, *emoji};
    return {name.trimmed(), icon};
}

QStringList HabitForm::savedMoments(const QList<HabitMoment>& existing) const {
    QStringList out;
    if (negative()) return out;
    for (const HabitMoment& m : existing)
        if (moments.contains(m.id)) out << m.id;
    return out;
}

QDateTime HabitForm::savedStart(const QDateTime& now) {
    // The time picker is unbounded: a start later than now would begin a clean run in the future.
    const QDateTime start = startedAtFor(now);
    // Only the returned value is held back; the form keeps the later start that was entered.
    return start > now ? now.toLocalTime() : start;
}

// Hidden sections do not leak into the result: a habit to quit is always daily with target 1 and
// has no steps or end, whatever was entered before the kind changed. Reminder, area and
// description are passed on for both kinds.
std::pair<QString, AppController::NewHabit> HabitForm::newHabit(const QList<HabitMoment>& existing,
                                                                  const QDateTime& now) {
    const Saved saved = savedNameAndIcon();
    AppController::NewHabit h;
    h.icon = saved.icon;
    h.kind = kind;
    h.daysOfWeek = days.isEmpty() ? kAllDays : days;
    const QString u = unit.trimmed();
    h.unit = u.isEmpty() ? QStringLiteral("veces") : u;
    h.reminderTime = reminderTime;
    h.startedAt = savedStart(now);
    h.areaId = areaId;
    h.description = description.trimmed();
    h.moments = savedMoments(existing);
    if (negative()) {
        h.period = QStringLiteral("daily");
        h.target = 1;
    } else {
        h.period = period;
        h.target = showMeta ? target : 1;
        if (showSteps) h.checklist = checklist;
        // If no date was picked yet, this settles it at 30 days ahead.
        if (showEnd && endMode == QLatin1String("date")) h.endDate = endDateFor(now);
        if (showEnd && endMode == QLatin1String("streak")) h.endStreak = endStreak;
    }
    return {saved.name, h};
}

QJsonObject HabitForm::updateFields(const QList<HabitMoment>& existing, const QDateTime& now) {
    // The name bound here is the saved one, without its leading emoji, and hides the form's raw
    // field.
    const auto [name, h] = newHabit(existing, now);
    QJsonArray daysJson;
    for (int d : h.daysOfWeek) daysJson.append(d);
    QJsonArray steps;
    for (const HabitChecklistItem& s : h.checklist) steps.append(s.toJson());
    // Cleared values are written as explicit nulls, so the key is present in the object even when
    // there is no value.
    const auto orNull = [](const std::optional<QString>& v) { return v ? QJsonValue(*v) : QJsonValue(QJsonValue::Null); };
    // Reading startedAt without a check relies on newHabit having set it for both kinds. It is
    // converted to UTC here because the form works in local time.
    return {
        {QStringLiteral("name"), name},
        {QStringLiteral("icon"), h.icon},
        {QStringLiteral("color"), QStringLiteral("moss")},
        {QStringLiteral("kind"), h.kind},
        {QStringLiteral("period"), h.period},
        {QStringLiteral("days_of_week"), daysJson},
        {QStringLiteral("target"), h.target},
        {QStringLiteral("unit"), h.unit},
        {QStringLiteral("checklist"), steps},
        {QStringLiteral("reminder_time"), orNull(h.reminderTime)},
        {QStringLiteral("initial_started_at"), isoUtc(h.startedAt->toUTC())},
        {QStringLiteral("area_id"), orNull(h.areaId)},
        {QStringLiteral("moments"), QJsonArray::fromStringList(h.moments)},
        {QStringLiteral("description"), h.description},
        {QStringLiteral("end_date"), h.endDate ? QJsonValue(isoDate(*h.endDate)) : QJsonValue(QJsonValue::Null)},
        {QStringLiteral("end_streak"), h.endStreak ? QJsonValue(*h.endStreak) : QJsonValue(QJsonValue::Null)},
    };
}

}  // namespace verdanel
