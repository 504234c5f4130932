#pragma once

#include <QDate>
#include <QDateTime>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>
#include <QTime>
#include <optional>

#include "records/habit.h"
#include "records/task_list.h"
#include "state/app_controller.h"

namespace verdanel {

// The habit editor's form without widgets: its values with their defaults, every change a control
// makes, what shows, the footer's sentence and what saving sends. The editor only carries it out.

inline constexpr int kHabitEditorWideFrom = 840;  // a dialog from here, a bottom sheet below
inline constexpr int kHabitMaxSteps = 30;
inline constexpr int kHabitMaxEndStreak = 999;

// What the editor is opened with; unchanged while it is open.
struct HabitEditorArgs {
    std::optional<Habit> habit;               // none: a new habit
    std::optional<QString> areaId;            // an area to preselect
    std::optional<QString> initialMomentId;  // a day moment to preselect (new habits only)
};

// A ready-made habit offered while a new habit has no name yet.
struct HabitIdea {
    QString emoji;
    QString name;
    QString period;
    QList<int> days;
    int target = 1;
    QString unit;
};
// The ideas of a kind ("positive" or "negative"), in the order they are offered.
const QList<HabitIdea>& habitIdeas(const QString& kind);

// A day preset of a daily habit: "Cada día", "L–V", "Finde".
struct HabitDayPreset {
    QString label;
    QList<int> days;
};
const QList<HabitDayPreset>& habitDayPresets();

// The add pills, in the order they show.
enum class HabitPill { meta, steps, reminder, area, reason, end };

struct HabitForm {
    std::optional<Habit> habit;  // the habit edited
    QString name;
    QString icon;
    QString kind = QStringLiteral("positive");
    QString period = QStringLiteral("daily");
    QList<int> days{1, 2, 3, 4, 5, 6, 7};  // ascending, never empty
    int target = 1;
    QString unit = QStringLiteral("veces");
    QList<HabitChecklistItem> checklist;
    std::optional<QString> reminderTime;  // "HH:MM"
    QDateTime startedAt;                  // local; invalid until first needed (then now)
    std::optional<QString> areaId;
    QString description;
    QStringList moments;  // chosen day-moment ids
    QString endMode = QStringLiteral("never");  // "never", "date" or "streak"
    QDate endDate;                               // invalid until first needed (then 30 days ahead)
    int endStreak = 30;
    bool showMeta = false;
    bool showSteps = false;
    bool showReason = false;
    bool showEnd = false;
    QString newStep;

    static HabitForm start(const HabitEditorArgs& args);

    bool editing() const { return habit.has_value(); }
    bool negative() const { return kind == QLatin1String("negative"); }
    QString title() const;
    QString nameHint() const;
    bool canSave() const { return !name.trimmed().isEmpty(); }
    bool showsIdeas() const { return !editing() && name.trimmed().isEmpty(); }
    QString saveLabel(bool wide) const;

    // The start of a habit to quit and the end date, fixed from `now` the first time they are read.
    QDateTime startedAtFor(const QDateTime& now);
    QDate endDateFor(const QDateTime& now);

    // ---- changes, each one step
    void applyIdea(const HabitIdea& idea);
    // Appends the typed step; false (and the text kept) when it is blank or there are 30 steps.
    bool addStep();
    void removeStep(const QString& stepId);
    bool sameDays(const QList<int>& wanted) const;
    void toggleDay(int day);  // never removes the last day
    void setDays(const QList<int>& wanted);
    void toggleMoment(const QString& momentId);
    void stepTarget(int delta);     // never below 1
    void stepEndStreak(int delta);  // within 1..999
    void openPill(HabitPill pill);  // meta, steps, reason and end; the pickers set the others
    void removeMeta();
    void removeSteps();
    void removeReason();
    void removeEnd();
    void setReminder(const QTime& time);
    void setStartDate(const QDate& day, const QDateTime& now);
    void setStartTime(const QTime& time, const QDateTime& now);

    // ---- what shows
    bool metaShown() const { return !negative() && showMeta; }
    bool stepsShown() const { return !negative() && showSteps; }
    bool reasonShown() const { return !negative() && showReason; }
    bool endShown() const { return !negative() && showEnd; }
    // The chosen area among `areas` (the first with that id), or none.
    std::optional<TaskList> resolvedArea(const QList<TaskList>& areas) const;
    QList<HabitPill> pills(bool areaResolves) const;
    bool presetSelected(int index) const { return sameDays(habitDayPresets().at(index).days); }
    // "Al cumplir <n> <días|semanas|meses> seguidos".
    QString endText() const;
    // The footer's sentence, over the existing moments in their order.
    QString summary(const QList<HabitMoment>& existing, const QDateTime& now);

    // ---- pickers' starting points
    QTime reminderPickerTime() const;  // 09:00 without a usable reminder
    QDate startPickerDay(const QDateTime& now);  // today when the start lies ahead

    // ---- saving (only while canSave)
    struct Saved {
        QString name;
        QString icon;
    };
    // The trimmed name, with a leading emoji taken off as the icon.
    Saved savedNameAndIcon() const;
    // The chosen moments that still exist, in the moments' order (none for a habit to quit).
    QStringList savedMoments(const QList<HabitMoment>& existing) const;
    // What a new habit is created with (the name separately). A start later than now is saved as now.
    std::pair<QString, AppController::NewHabit> newHabit(const QList<HabitMoment>& existing, const QDateTime& now);
    // The sixteen columns an edited habit is written with; cleared values are nulls.
    QJsonObject updateFields(const QList<HabitMoment>& existing, const QDateTime& now);

private:
    QDateTime savedStart(const QDateTime& now);
};

}  // namespace verdanel
