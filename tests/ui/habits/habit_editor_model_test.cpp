// The habit editor's form without widgets: its starting values, the changes of its controls, what
// shows, the footer's sentence, and what saving hands the controller (read back from the outbox).
#include "state/task_ops_fixture.h"

#include "core/day_moments.h"
#include "ui/habits/habit_editor_model.h"

#include <QJsonArray>

using namespace verdanel;
using namespace verdanel::test;

namespace {

// Most expected dates are worked out from this instant, a Tuesday at 10:00 local time. The UTC
// values in the tests hold only where local time is UTC+1 on 1 March and UTC+2 in July and August.
const QDateTime kNow = QDateTime(QDate(2025, 7, 15), QTime(10, 0), Qt::LocalTime);
// Both ids must also exist in the controller's own moment list, because the save tests filter the
// form's moments against ctl->habitMoments() and expect these ids to survive.
const QString kMorning = QStringLiteral("00000000-0000-4000-8000-000000000001");
const QString kEvening = QStringLiteral("00000000-0000-4000-8000-000000000003");

HabitMoment moment(const QString& id, const QString& name) {
    HabitMoment m;
    m.id = id;
    m.name = name;
    return m;
}

// Has to stay below kMorning and kEvening: globals in one source file are initialised in the order
// they are written, and this list copies both strings.
const QList<HabitMoment> kMoments{moment(kMorning, QStringLiteral("Mañana")),
                                  moment(QStringLiteral("00000000-0000-4000-8000-000000000002"), QStringLiteral("Tarde")),
                                  moment(kEvening, QStringLiteral("Noche"))};

// A habit with every optional block filled, so that editing it opens them all. Its values differ
// from the form's defaults (target 8 against 1, end streak 45 against 30), so a field that was not
// read shows up. The spaces around the description are there to be trimmed on saving.
Habit stored() {
    Habit h;
    h.id = QStringLiteral("h-agua");
    h.name = QStringLiteral("Beber agua & té");
    h.icon = QStringLiteral("💧");
    h.color = QStringLiteral("sky");
    h.target = 8;
    h.unit = QStringLiteral("vasos");
    h.daysOfWeek = {1, 3, 5};
    h.checklist = {{QStringLiteral("a1b2c3d4"), QStringLiteral("Llenar la jarra")}};
    h.reminderTime = QStringLiteral("07:30");
    h.areaId = QStringLiteral("area-casa");
    h.moments = {kMorning};
    h.description = QStringLiteral("  Para la piel  ");
    h.endStreak = 45;
    h.initialStartedAt = QDateTime(QDate(2025, 3, 1), QTime(7, 0), Qt::UTC);
    return h;
}

// A form for a new habit, with no habit, area filter or moment filter given.
HabitForm fresh() { return HabitForm::start({}); }


}  // namespace

// The start arguments are, in order, the habit to edit, the area filter and the moment filter. The
// filters prefill a new habit; for an edited one the area filter only fills a gap.
TEST(HabitFormTest, StartsFromTheDefaultsOrTheHabit) {
    HabitForm filtered = HabitForm::start({std::nullopt, QStringLiteral("area-casa"), kEvening});
    EXPECT_EQ(filtered.areaId, QStringLiteral("area-casa"));
    EXPECT_EQ(filtered.moments, QStringList{kEvening});
    EXPECT_EQ(filtered.title(), QStringLiteral("Nuevo hábito"));
    // Days are numbered from 1 for Monday to 7 for Sunday, and a new habit begins with all seven.
    EXPECT_EQ(filtered.days, (QList<int>{1, 2, 3, 4, 5, 6, 7}));
    EXPECT_EQ(filtered.unit, QStringLiteral("veces"));
    EXPECT_FALSE(filtered.startedAt.isValid());  // read when first needed

    // An edited habit keeps its own moments and area; the moment filter is ignored.
    HabitForm edited = HabitForm::start({stored(), QStringLiteral("area-otra"), kEvening});
    EXPECT_EQ(edited.title(), QStringLiteral("Editar hábito"));
    EXPECT_EQ(edited.moments, QStringList{kMorning});
    EXPECT_EQ(edited.areaId, QStringLiteral("area-casa"));
    // Each block opens because the habit has something in it: a target above 1, a checklist step,
    // a description that isn't blank, and an end streak.
    EXPECT_TRUE(edited.showMeta && edited.showSteps && edited.showReason && edited.showEnd);
    EXPECT_EQ(edited.endMode, QStringLiteral("streak"));
    EXPECT_EQ(edited.endStreak, 45);
    // The habit stores 07:00 UTC and the form holds local time, which is 08:00 on that winter day.
    EXPECT_EQ(edited.startedAt, QDateTime(QDate(2025, 3, 1), QTime(8, 0), Qt::LocalTime));
    EXPECT_FALSE(edited.showsIdeas());
    edited.name.clear();
    EXPECT_FALSE(edited.showsIdeas());  // never while editing
    EXPECT_FALSE(edited.canSave());

    // The opposite case: a target of 1 and a description of spaces count as nothing set, so their
    // blocks stay closed. With an end date in place of a streak, the mode becomes "date" and the
    // streak keeps its default of 30.
    Habit plain = stored();
    plain.target = 1;
    plain.areaId.reset();
    plain.description = QStringLiteral("   ");
    plain.endStreak.reset();
    plain.endDate = QDate(2026, 2, 28);
    const HabitForm withDate = HabitForm::start({plain, QStringLiteral("area-otra"), std::nullopt});
    EXPECT_FALSE(withDate.showMeta);
    EXPECT_FALSE(withDate.showReason);
    EXPECT_EQ(withDate.areaId, QStringLiteral("area-otra"));  // the habit has none
    EXPECT_EQ(withDate.endMode, QStringLiteral("date"));
    EXPECT_EQ(withDate.endDate, QDate(2026, 2, 28));
    EXPECT_EQ(withDate.endStreak, 30);
}

// A target of 1 means there is no numeric goal, so opening the block has to start at 2 and
// removing it has to return to 1.
TEST(HabitFormTest, MetaOpensAtTwoAndClosesBackToOneKeepingTheUnit) {
    HabitForm f = fresh();
    ASSERT_TRUE(f.pills(false).contains(HabitPill::meta));
    f.openPill(HabitPill::meta);
    EXPECT_EQ(f.target, 2);
    // An open block is no longer offered as a pill.
    EXPECT_FALSE(f.pills(false).contains(HabitPill::meta));
    f.unit = QStringLiteral("páginas");
    // This takes the target from 2 to 7. Removing the block forgets the 7, so reopening gives 2
    // again, while the unit "páginas" survives both steps.
    f.stepTarget(5);
    f.removeMeta();
    EXPECT_EQ(f.target, 1);
    EXPECT_EQ(f.unit, QStringLiteral("páginas"));
    f.openPill(HabitPill::meta);
    EXPECT_EQ(f.target, 2);
    EXPECT_EQ(f.unit, QStringLiteral("páginas"));
}

TEST(HabitFormTest, DaysAreNeverEmptiedAndPresetsMatchExactly) {
    HabitForm f = fresh();
    f.setDays({3});
    // Day 3 is the only one left, so switching it off is refused and the list stays as it was.
    f.toggleDay(3);
    EXPECT_EQ(f.days, QList<int>{3});
    // The added day is put in week order, giving 1, 3 and not 3, 1.
    f.toggleDay(1);
    EXPECT_EQ(f.days, (QList<int>{1, 3}));

    // The index fixes the order of the presets as well as their content: "Finde" has to stay
    // third.
    f.setDays(habitDayPresets().at(2).days);  // "Finde"
    EXPECT_EQ(f.days, (QList<int>{6, 7}));
    EXPECT_EQ(habitDayPresets().at(2).label, QStringLiteral("Finde"));
    EXPECT_FALSE(f.presetSelected(0));
    EXPECT_FALSE(f.presetSelected(1));
    EXPECT_TRUE(f.presetSelected(2));
    // The days are now 5, 6 and 7. They still contain the whole weekend, but a preset counts as
    // selected only when the days are exactly its own.
    f.toggleDay(5);
    EXPECT_FALSE(f.presetSelected(2));
}

TEST(HabitFormTest, IdeasSetNameIconCadenceAndTarget) {
    struct Case {
        QString name;
        QString period;
        QList<int> days;
        bool meta;
        int target;
        QString unit;
    };
    // The first idea has no target, so the block closes, the target returns to 1 and the unit
    // already in the form stays. The other two bring their own target and unit. The weekly one
    // also puts all seven days back.
    const Case cases[] = {
        {QStringLiteral("Acostarse pronto"), QStringLiteral("daily"), {1, 2, 3, 4, 7}, false, 1, QStringLiteral("min")},
        {QStringLiteral("Beber agua"), QStringLiteral("daily"), {1, 2, 3, 4, 5, 6, 7}, true, 8, QStringLiteral("vasos")},
        {QStringLiteral("Correr"), QStringLiteral("weekly"), {1, 2, 3, 4, 5, 6, 7}, true, 3, QStringLiteral("veces")},
    };
    for (const Case& c : cases) {
        HabitForm f = fresh();
        // The form is filled with other values first (unit "min", target 2 + 10 = 12, Saturday
        // only), so that anything an idea fails to overwrite is caught.
        f.unit = QStringLiteral("min");
        f.openPill(HabitPill::meta);
        f.stepTarget(10);
        f.setDays({6});
        const QList<HabitIdea>& ideas = habitIdeas(QStringLiteral("positive"));
        const auto idea = std::find_if(ideas.begin(), ideas.end(), [&](const HabitIdea& i) { return i.name == c.name; });
        // Has to be an ASSERT, since the iterator is dereferenced below and must not be the end of
        // the list.
        ASSERT_NE(idea, ideas.end()) << c.name.toStdString();
        f.applyIdea(*idea);
        EXPECT_EQ(f.name, c.name);
        EXPECT_EQ(f.icon, idea->emoji);
        EXPECT_EQ(f.period, c.period) << c.name.toStdString();
        EXPECT_EQ(f.days, c.days) << c.name.toStdString();
        EXPECT_EQ(f.showMeta, c.meta) << c.name.toStdString();
        EXPECT_EQ(f.target, c.target) << c.name.toStdString();
        EXPECT_EQ(f.unit, c.unit) << c.name.toStdString();
        EXPECT_EQ(f.kind, QStringLiteral("positive"));
    }
    // The emoji is two code points, the bed and the variation selector U+FE0F. The selector can't
    // be seen in an editor, and the comparison fails if it gets lost.
    EXPECT_EQ(habitIdeas(QStringLiteral("positive")).at(5).emoji, QString::fromUtf8("\U0001F6CF\uFE0F"));
    EXPECT_EQ(habitIdeas(QStringLiteral("positive")).size(), 8);
    EXPECT_EQ(habitIdeas(QStringLiteral("negative")).size(), 5);
}

TEST(HabitFormTest, ButtonsKeepTargetAndEndStreakInBounds) {
    HabitForm f = fresh();
    // 1 - 1 would be 0, so the target is held at 1.
    f.stepTarget(-1);
    EXPECT_EQ(f.target, 1);
    f.stepTarget(5000);
    EXPECT_EQ(f.target, 5001);  // no upper bound
    // The end streak is held between 1 and 999. From 2 the two steps down give 1 and 1 again; from
    // 998 the two steps up give 999 and 999 again.
    f.endStreak = 2;
    f.stepEndStreak(-1);
    f.stepEndStreak(-1);
    EXPECT_EQ(f.endStreak, 1);
    f.endStreak = 998;
    f.stepEndStreak(1);
    f.stepEndStreak(1);
    EXPECT_EQ(f.endStreak, 999);
}

// addStep() reads its text from newStep and returns whether it added a step. On success it empties
// newStep; when the list is full it leaves the text, so nothing typed is lost.
TEST(HabitFormTest, StepsRefuseBlankTextAndAThirtyFirst) {
    HabitForm f = fresh();
    f.newStep = QStringLiteral("   ");
    EXPECT_FALSE(f.addStep());
    EXPECT_TRUE(f.checklist.isEmpty());
    for (int i = 0; i < 30; ++i) {
        // The outer spaces are trimmed, while the tags, the ampersand and the emoji must come
        // through as plain text.
        f.newStep = QStringLiteral("  Paso <b>%1</b> & más 🚿 ").arg(i + 1);
        ASSERT_TRUE(f.addStep());
        EXPECT_TRUE(f.newStep.isEmpty());
    }
    EXPECT_EQ(f.checklist.first().title, QStringLiteral("Paso <b>1</b> & más 🚿"));
    // The ids have to differ even between steps added in quick succession, because removeStep()
    // finds its step by id.
    EXPECT_EQ(f.checklist.first().id.size(), 8);
    EXPECT_NE(f.checklist.first().id, f.checklist.last().id);
    f.newStep = QStringLiteral("Uno más");
    EXPECT_FALSE(f.addStep());
    EXPECT_EQ(f.checklist.size(), 30);
    EXPECT_EQ(f.newStep, QStringLiteral("Uno más"));

    const QString second = f.checklist.at(1).id;
    f.removeStep(second);
    EXPECT_EQ(f.checklist.size(), 29);
    // Removing the block both empties the list and closes it, whereas removing a single step
    // leaves the others in place.
    f.removeSteps();
    EXPECT_TRUE(f.checklist.isEmpty());
    EXPECT_FALSE(f.showSteps);
}

TEST(HabitFormTest, QuittingHidesTheCultivatingPartsAndComingBackShowsThemAgain) {
    HabitForm f = fresh();
    f.openPill(HabitPill::meta);
    f.openPill(HabitPill::steps);
    f.openPill(HabitPill::end);
    f.period = QStringLiteral("weekly");
    // Changing the kind only hides the blocks. Their flags and values stay in the form, which is
    // why the target of 2 and the weekly period are back after the switch to "positive".
    f.kind = QStringLiteral("negative");
    EXPECT_EQ(f.title(), QStringLiteral("Dejar un hábito"));
    EXPECT_EQ(f.nameHint(), QStringLiteral("Ej. Azúcar, Redes por la noche…"));
    EXPECT_FALSE(f.metaShown() || f.stepsShown() || f.reasonShown() || f.endShown());
    // While quitting, the pills for the goal, the steps, the reason and the end are not offered,
    // whether or not their blocks had been opened.
    EXPECT_EQ(f.pills(false), (QList<HabitPill>{HabitPill::reminder, HabitPill::area}));
    f.kind = QStringLiteral("positive");
    EXPECT_TRUE(f.metaShown() && f.stepsShown() && f.endShown());
    EXPECT_EQ(f.target, 2);
    EXPECT_EQ(f.period, QStringLiteral("weekly"));
    // The goal, the steps and the end are open again and so missing from the pills. The list for
    // true has no area pill either, unlike the one for false above.
    EXPECT_EQ(f.pills(true), (QList<HabitPill>{HabitPill::reminder, HabitPill::reason}));
}

TEST(HabitFormTest, EndOpensOnTheStreakAndRemembersItsNumber) {
    HabitForm f = fresh();
    f.openPill(HabitPill::end);
    EXPECT_EQ(f.endMode, QStringLiteral("streak"));
    EXPECT_EQ(f.endStreak, 30);
    // 30 + 12 = 42. Removing the end only sets the mode to "never" and keeps the number, so
    // reopening shows 42 and not the default 30.
    f.stepEndStreak(12);
    f.removeEnd();
    EXPECT_EQ(f.endMode, QStringLiteral("never"));
    f.openPill(HabitPill::end);
    EXPECT_EQ(f.endStreak, 42);

    const std::pair<const char*, const char*> units[] = {
        {"daily", "Al cumplir 42 días seguidos"},
        {"weekly", "Al cumplir 42 semanas seguidos"},
        {"monthly", "Al cumplir 42 meses seguidos"},
    };
    for (const auto& [period, text] : units) {
        f.period = QString::fromLatin1(period);
        EXPECT_EQ(f.endText(), QString::fromUtf8(text));
    }
    // From 15 July, 16 days reach the end of the month and 14 more give 14 August. The first call
    // stores that date, so a call with a later "now" doesn't move it.
    EXPECT_EQ(f.endDateFor(kNow), QDate(2025, 8, 14));  // 30 days ahead, fixed once read
    EXPECT_EQ(f.endDateFor(kNow.addDays(3)), QDate(2025, 8, 14));
}

// The summary joins its parts with " · " in a fixed order: cadence, moments, target with unit,
// steps, reminder. A part with nothing to say is left out together with its separator.
TEST(HabitFormTest, SummarySpellsTheCadenceMomentsTargetStepsAndReminder) {
    HabitForm full = fresh();
    full.setDays({1, 3, 5});
    // The second id is not in kMoments, so the summary skips it and names only "Mañana".
    full.moments = {kMorning, QStringLiteral("borrado")};
    full.openPill(HabitPill::meta);
    full.target = 8;
    full.unit = QStringLiteral(" vasos ");
    full.openPill(HabitPill::steps);
    full.newStep = QStringLiteral("Llenar");
    full.addStep();
    full.newStep = QStringLiteral("Beber");
    full.addStep();
    full.reminderTime = QStringLiteral("07:30");
    EXPECT_EQ(full.summary(kMoments, kNow), QStringLiteral("L X V · Mañana · 8 vasos · 2 pasos · 07:30"));

    struct Case {
        QList<int> days;
        QString period;
        QString text;
    };
    // Known sets of days get a phrase and other sets are spelled with day letters. A weekly or
    // monthly period ignores the days, so Tuesday and Thursday don't appear in the last two.
    const Case cases[] = {
        {{2, 4, 6}, QStringLiteral("daily"), QStringLiteral("M J S")},
        {{6, 7}, QStringLiteral("daily"), QStringLiteral("Fines de semana")},
        {{1, 2, 3, 4, 5}, QStringLiteral("daily"), QStringLiteral("De lunes a viernes")},
        {{1, 2, 3, 4, 5, 6, 7}, QStringLiteral("daily"), QStringLiteral("Cada día")},
        {{2, 4}, QStringLiteral("weekly"), QStringLiteral("Cada semana")},
        {{2, 4}, QStringLiteral("monthly"), QStringLiteral("Cada mes")},
    };
    for (const Case& c : cases) {
        HabitForm f = fresh();
        f.setDays(c.days);
        f.period = c.period;
        f.target = 5;           // not shown while "META NUMÉRICA" is closed
        f.showSteps = true;     // open without steps: no count
        EXPECT_EQ(f.summary(kMoments, kNow), c.text);
    }

    HabitForm one = fresh();
    one.openPill(HabitPill::meta);
    // A blank unit reads as "veces". A single step takes the singular, "1 paso".
    one.unit = QStringLiteral("  ");
    one.openPill(HabitPill::steps);
    one.newStep = QStringLiteral("Solo uno");
    one.addStep();
    EXPECT_EQ(one.summary(kMoments, kNow), QStringLiteral("Cada día · 2 veces · 1 paso"));

    // For a habit to quit, the start date takes the place of the cadence.
    HabitForm quit = fresh();
    quit.kind = QStringLiteral("negative");
    quit.setStartDate(QDate(2025, 3, 9), kNow);
    EXPECT_EQ(quit.summary(kMoments, kNow), QStringLiteral("Para dejar · cuenta desde 9 mar"));
}

TEST(HabitFormTest, PickersStartWhereTheValuesAre) {
    // The hour and the minute fall back separately, to 9 and to 0. "xx:30" keeps its minutes and
    // gives 9:30, "18:yy" keeps its hour and gives 18:00, and "2105" without a colon gives 9:00.
    const std::pair<std::optional<QString>, QTime> reminders[] = {
        {QStringLiteral("21:05"), QTime(21, 5)},
        {std::nullopt, QTime(9, 0)},
        {QStringLiteral("2105"), QTime(9, 0)},
        {QStringLiteral("xx:30"), QTime(9, 30)},
        {QStringLiteral("18:yy"), QTime(18, 0)},
    };
    // Inside this loop, stored is the reminder text from the table and hides the function stored()
    // above.
    for (const auto& [stored, time] : reminders) {
        HabitForm f = fresh();
        f.reminderTime = stored;
        EXPECT_EQ(f.reminderPickerTime(), time) << stored.value_or("none").toStdString();
    }
    HabitForm f = fresh();
    // Both parts are written with two digits, so 7:05 becomes "07:05".
    f.setReminder(QTime(7, 5));
    EXPECT_EQ(f.reminderTime, QStringLiteral("07:05"));

    // A start in the future opens the date picker on today; a chosen day keeps the time.
    f.startedAt = QDateTime(QDate(2025, 7, 20), QTime(22, 15, 40), Qt::LocalTime);
    EXPECT_EQ(f.startPickerDay(kNow), QDate(2025, 7, 15));
    // The start was 22:15:40. The new day keeps the hour and the minute, but the seconds are
    // dropped.
    f.setStartDate(QDate(2025, 7, 1), kNow);
    EXPECT_EQ(f.startedAt, QDateTime(QDate(2025, 7, 1), QTime(22, 15), Qt::LocalTime));
    EXPECT_EQ(f.startPickerDay(kNow), QDate(2025, 7, 1));
    // The counterpart of setStartDate(): the time changes and the day, 1 July, stays.
    f.setStartTime(QTime(6, 45), kNow);
    EXPECT_EQ(f.startedAt, QDateTime(QDate(2025, 7, 1), QTime(6, 45), Qt::LocalTime));
}

// ---- saving, through the controller to the outbox

class HabitFormSaveTest : public TaskOpsTest {
protected:
    // The clock is set to the same instant as kNow, so that every start time taken from now() is
    // known exactly: 10:00 local, 08:00 UTC.
    void SetUp() override {
        TaskOpsTest::SetUp();
        clock.setLocal(QDate(2025, 7, 15), QTime(10, 0));
    }
    // This is in UTC while kNow is local, so the form has to convert it before it combines a local
    // day or time with it.
    QDateTime now() const { return clock.nowUtc(); }
    // Creates the form's habit and gives the fields it was sent with.
    QJsonObject create(HabitForm& f) {
        // Expects the new habit to be the only operation in the outbox. A test that changes
        // something else through the controller first has to call clearOutbox() before this.
        const auto [name, options] = f.newHabit(ctl->habitMoments(), now());
        const QString id = ctl->createHabit(name, options);
        const PendingOp op = onlyOp();
        EXPECT_EQ(op.id, id);
        EXPECT_EQ(op.entity, QStringLiteral("habit"));
        return op.fields;
    }
};

TEST_F(HabitFormSaveTest, DefaultsCreateADailyHabitOnEveryDay) {
    HabitForm f = fresh();
    f.name = QStringLiteral("  Leer & subrayar  ");
    // Opening the goal, blanking its unit and closing it again must leave no trace: the target is
    // sent as 1 and the unit as "veces".
    f.openPill(HabitPill::meta);
    f.unit = QStringLiteral("   ");
    f.removeMeta();
    const QJsonObject sent = create(f);
    const QString started = isoUtc(now());
    // Comparing the whole object also proves what is not sent. On creation an unset area, moments,
    // description and end are left out, while an unset reminder goes as null. Both start columns
    // get the same time.
    EXPECT_EQ(sent, (QJsonObject{{"name", "Leer & subrayar"},
                                 {"icon", ""},
                                 {"color", "moss"},
                                 {"kind", "positive"},
                                 {"period", "daily"},
                                 {"days_of_week", QJsonArray{1, 2, 3, 4, 5, 6, 7}},
                                 {"target", 1},
                                 {"unit", "veces"},
                                 {"checklist", QJsonArray{}},
                                 {"reminder_time", QJsonValue::Null},
                                 {"started_at", started},
                                 {"initial_started_at", started}}));
}

TEST_F(HabitFormSaveTest, ALeadingEmojiBecomesTheIcon) {
    // Only an emoji in front of other text moves to the icon, where it replaces the chosen one. At
    // the end of the name it stays where it is.
    const std::pair<const char*, std::pair<const char*, const char*>> cases[] = {
        {"🏃 Correr", {"Correr", "🏃"}},
        {"🏃", {"🏃", "📚"}},  // only an emoji: the name stays whole, the chosen icon stays
        {"Correr 🏃", {"Correr 🏃", "📚"}},
    };
    for (const auto& [typed, expected] : cases) {
        HabitForm f = fresh();
        f.icon = QStringLiteral("📚");
        f.name = QString::fromUtf8(typed);
        const HabitForm::Saved saved = f.savedNameAndIcon();
        EXPECT_EQ(saved.name, QString::fromUtf8(expected.first)) << typed;
        EXPECT_EQ(saved.icon, QString::fromUtf8(expected.second)) << typed;
    }
    // The same rule once more through the controller, to show that newHabit() uses the split name
    // and icon.
    HabitForm f = fresh();
    f.icon = QStringLiteral("📚");
    f.name = QStringLiteral("🏃 Correr");
    const QJsonObject sent = create(f);
    EXPECT_EQ(sent.value("name"), QStringLiteral("Correr"));
    EXPECT_EQ(sent.value("icon"), QStringLiteral("🏃"));
}

TEST_F(HabitFormSaveTest, AHabitToQuitDropsWhatOnlyCultivatingUses) {
    HabitForm f = fresh();
    f.name = QStringLiteral("Azúcar");
    f.period = QStringLiteral("weekly");
    f.setDays({2, 4});
    f.moments = {kMorning};
    f.openPill(HabitPill::meta);
    f.openPill(HabitPill::steps);
    f.newStep = QStringLiteral("Sin bollería");
    f.addStep();
    f.openPill(HabitPill::end);
    f.description = QStringLiteral("  Por mis dientes  ");
    // The kind changes last, after everything else is filled in, so the saving step itself has to
    // drop the hidden values: weekly goes out as daily, target 2 as 1, and the checklist empty.
    f.kind = QStringLiteral("negative");
    // No start was set before, so the time comes from now(): 1 July at 10:00 local, sent as 08:00
    // UTC.
    f.setStartDate(QDate(2025, 7, 1), now());
    const QJsonObject sent = create(f);
    EXPECT_EQ(sent.value("kind"), QStringLiteral("negative"));
    EXPECT_EQ(sent.value("period"), QStringLiteral("daily"));
    EXPECT_EQ(sent.value("target"), 1);
    EXPECT_EQ(sent.value("checklist"), QJsonArray{});
    // The days are kept, even though the moments and the end are dropped.
    EXPECT_EQ(sent.value("days_of_week"), (QJsonArray{2, 4}));
    EXPECT_FALSE(sent.contains("moments"));
    EXPECT_FALSE(sent.contains("end_date"));
    EXPECT_FALSE(sent.contains("end_streak"));
    EXPECT_EQ(sent.value("description"), QStringLiteral("Por mis dientes"));
    EXPECT_EQ(sent.value("started_at"), QStringLiteral("2025-07-01T08:00:00.000Z"));
}

TEST_F(HabitFormSaveTest, AStartLaterThanNowIsSavedAsNow) {
    HabitForm f = fresh();
    f.name = QStringLiteral("Tabaco");
    f.kind = QStringLiteral("negative");
    // With no start set yet, the day comes from now(), which makes 23:30 today. The form accepts
    // it, and the limit is applied on saving.
    f.setStartTime(QTime(23, 30), now());  // today, later than 10:00
    const QJsonObject sent = create(f);
    EXPECT_EQ(sent.value("initial_started_at"), isoUtc(now()));
}

// An update has to name a cleared field with null, where a creation just leaves it out. It sends
// initial_started_at but not started_at.
TEST_F(HabitFormSaveTest, EditingSendsSixteenColumnsAndClearsWithNulls) {
    HabitForm f = HabitForm::start({stored(), std::nullopt, std::nullopt});
    f.removeEnd();
    f.reminderTime.reset();
    f.areaId.reset();
    ctl->updateHabit(f.habit->id, f.updateFields(ctl->habitMoments(), now()));
    const QJsonObject sent = onlyOp().fields;
    // The start makes a round trip, from 07:00 UTC to 08:00 local in the form and back to 07:00
    // UTC. The description loses its outer spaces, and the colour goes out as "moss" although the
    // habit had "sky".
    EXPECT_EQ(sent, (QJsonObject{{"name", "Beber agua & té"},
                                 {"icon", "💧"},
                                 {"color", "moss"},
                                 {"kind", "positive"},
                                 {"period", "daily"},
                                 {"days_of_week", QJsonArray{1, 3, 5}},
                                 {"target", 8},
                                 {"unit", "vasos"},
                                 {"checklist", QJsonArray{QJsonObject{{"id", "a1b2c3d4"}, {"title", "Llenar la jarra"}}}},
                                 {"reminder_time", QJsonValue::Null},
                                 {"initial_started_at", "2025-03-01T07:00:00.000Z"},
                                 {"area_id", QJsonValue::Null},
                                 {"moments", QJsonArray{kMorning}},
                                 {"description", "Para la piel"},
                                 {"end_date", QJsonValue::Null},
                                 {"end_streak", QJsonValue::Null}}));
}

TEST_F(HabitFormSaveTest, AMomentDeletedMeanwhileIsNotSaved) {
    HabitForm f = fresh();
    f.name = QStringLiteral("Estirar");
    f.toggleMoment(kMorning);
    f.toggleMoment(kEvening);
    // The form still holds both ids at this point. The deleted one is dropped on saving, because
    // it is no longer in the list that create() passes in.
    ctl->deleteHabitMoment(kMorning);
    // The deletion queued an operation of its own, and create() expects to find just one.
    clearOutbox();
    const QJsonObject sent = create(f);
    EXPECT_EQ(sent.value("moments"), QJsonArray{kEvening});

    f.openPill(HabitPill::end);
    // Has to come after openPill(), which sets the mode to "streak". The date is then sent as a
    // plain day without a time.
    f.endMode = QStringLiteral("date");
    f.endDate = QDate(2026, 1, 31);
    EXPECT_EQ(f.updateFields(ctl->habitMoments(), now()).value("end_date"), QStringLiteral("2026-01-31"));
}
