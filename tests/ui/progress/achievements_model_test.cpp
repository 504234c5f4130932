// The achievements tab's model: counts and showcase title, card texts, the filter and sections,
// the shell rewards and where a tap leads.
#include <gtest/gtest.h>

#include "ui/progress/achievements_model.h"

#include <QTimeZone>

using namespace verdanel;
using namespace Qt::Literals::StringLiterals;

namespace {

// The table's progress with the first `achieved` definitions unlocked (stamped), the rest at 0.
QList<AchievementProgress> withAchieved(int achieved) {
    QList<AchievementProgress> out;
    for (const AchievementDef& def : achievementDefs()) {
        AchievementProgress p;
        p.def = def;
        // The size of the list is the index of the definition in hand, since each one is appended
        // at the end of its turn; a count past the table's end simply unlocks them all.
        if (out.size() < achieved) {
            p.unlocked = true;
            p.current = def.target;
            // Late in the UTC day on purpose: a card that printed the UTC date instead of the
            // local one would be a day behind.
            p.unlockedAt = QDateTime(QDate(2026, 3, 2), QTime(23, 30), QTimeZone::utc());
        }
        out.append(p);
    }
    return out;
}

// The pointer reaches into the model passed in, so that model must outlive it. Null means no
// section holds the code, which is also the case when the filter has left the card out.
const AchievementCardModel* card(const AchievementsModel& m, const QString& code) {
    for (const AchievementSectionModel& s : m.sections)
        for (const AchievementCardModel& c : s.cards)
            if (c.def.code == code) return &c;
    return nullptr;
}

QStringList sectionTitles(const AchievementsModel& m) {
    QStringList out;
    for (const AchievementSectionModel& s : m.sections) out << s.title;
    return out;
}

}  // namespace

TEST(AchievementsModel, ShowcaseTitleFollowsTheCountAchieved) {
    // The counts below are tied to a table of 27, the last title needing all of them; a table of
    // another size stops the test here, before the cases give misleading failures.
    ASSERT_EQ(achievementDefs().size(), 27);
    // Each step is tried from both sides: 2 and 3, 8 and 9, 17 and 18, 26 and 27. A title
    // therefore starts exactly at 3, 9, 18 and 27 achieved.
    const QList<std::pair<int, QString>> cases = {
        {0, u"Recién llegado"_s}, {2, u"Recién llegado"_s},      {3, u"Sembrador"_s}, {8, u"Sembrador"_s},
        {9, u"Guardián de la isla"_s}, {17, u"Guardián de la isla"_s}, {18, u"Navegante"_s}, {26, u"Navegante"_s},
        {27, u"Maestro isleño"_s},
    };
    for (const auto& [a, title] : cases) {
        const AchievementsModel m = AchievementsModel::fromProgress(withAchieved(a), AchFilter::all, false);
        EXPECT_EQ(m.achieved, a);
        EXPECT_EQ(m.total, 27);
        EXPECT_EQ(m.title, title) << a;
        EXPECT_DOUBLE_EQ(m.ratio, a / 27.0);
    }
    // No definitions: never a master, and no division by zero.
    const AchievementsModel none = AchievementsModel::fromProgress({}, AchFilter::all, false);
    EXPECT_EQ(none.title, u"Recién llegado"_s);
    EXPECT_EQ(none.ratio, 0);
    EXPECT_TRUE(none.sections.isEmpty());
}

TEST(AchievementsModel, CardTextsForStampedUnstampedAndPendingGoals) {
    QList<AchievementProgress> p = withAchieved(1);  // habito_primero, stamped 2 March 23:30 UTC
    // tareas_10 at its target without a row from the server yet; botellas_10 at 4 of 10.
    for (AchievementProgress& a : p) {
        // Only the count changes and unlocked stays false, so this goal is achieved by reaching
        // its target alone.
        if (a.def.code == u"tareas_10") a.current = 10;
        if (a.def.code == u"botellas_10") a.current = 4;
        if (a.def.code == u"orden_1") {  // a row whose stamp did not parse
            a.unlocked = true;
            a.current = 1;
            a.unlockedAt = QDateTime();
        }
    }
    const AchievementsModel m = AchievementsModel::fromProgress(p, AchFilter::all, false);
    // The three are habito_primero with its stamp, tareas_10 by its count and orden_1 by its
    // unlocked row; botellas_10, at 4 of 10, is left out.
    EXPECT_EQ(m.achieved, 3);

    const AchievementCardModel* stamped = card(m, u"habito_primero"_s);
    ASSERT_TRUE(stamped);
    EXPECT_TRUE(stamped->achieved);
    EXPECT_EQ(stamped->chip, u"HECHO"_s);
    // 23:30 UTC is already 3 March in Madrid.
    EXPECT_EQ(stamped->doneLine, u"Conseguido el 3 mar 2026"_s);
    EXPECT_EQ(stamped->rewardTip, u"Te dio 3 conchas"_s);

    const AchievementCardModel* early = card(m, u"tareas_10"_s);
    ASSERT_TRUE(early);
    EXPECT_TRUE(early->achieved);
    EXPECT_EQ(early->chip, u"HECHO"_s);
    EXPECT_EQ(early->doneLine, u"Conseguido"_s);
    EXPECT_EQ(early->rewardTip, u"Te dio 3 conchas"_s);

    const AchievementCardModel* unreadable = card(m, u"orden_1"_s);
    ASSERT_TRUE(unreadable);
    // An invalid stamp costs the card its date but not its achieved state, and the line falls back
    // to the bare word.
    EXPECT_EQ(unreadable->doneLine, u"Conseguido"_s);

    const AchievementCardModel* pending = card(m, u"botellas_10"_s);
    ASSERT_TRUE(pending);
    EXPECT_FALSE(pending->achieved);
    // A pending goal shows its count where an achieved one shows the done mark, and its tip
    // promises the reward in the present tense instead of telling of it in the past.
    EXPECT_EQ(pending->chip, u"4/10"_s);
    EXPECT_DOUBLE_EQ(pending->ratio, 0.4);
    EXPECT_TRUE(pending->doneLine.isEmpty());
    EXPECT_EQ(pending->rewardTip, u"Da 10 conchas"_s);
}

TEST(AchievementsModel, FilterKeepsTableOrderAndDropsEmptySections) {
    // Nothing achieved: "Conseguidos" leaves no section at all.
    EXPECT_TRUE(AchievementsModel::fromProgress(withAchieved(0), AchFilter::unlocked, false).sections.isEmpty());

    const AchievementsModel all = AchievementsModel::fromProgress(withAchieved(0), AchFilter::all, false);
    EXPECT_EQ(sectionTitles(all),
              (QStringList{u"HÁBITOS"_s, u"PROYECTOS Y ESPECIES"_s, u"ORDEN Y TAREAS"_s, u"ISLA"_s}));
    // Table order within a section.
    QStringList habits;
    // The first section is the habits one, as the titles just checked show.
    for (const AchievementCardModel& c : all.sections.first().cards) habits << c.def.code;
    EXPECT_EQ(habits, (QStringList{u"habito_primero"_s, u"habito_7"_s, u"habito_30"_s, u"habito_100"_s,
                                   u"negativo_7"_s, u"negativo_30"_s, u"negativo_90"_s}));

    // The 7 habit goals achieved: "Conseguidos" shows only their section, "Pendientes" every other.
    const QList<AchievementProgress> seven = withAchieved(7);
    // Unlocking the first 7 definitions covers exactly the habit goals because they open the
    // table, so each of the two filters empties whole sections and splits none.
    EXPECT_EQ(sectionTitles(AchievementsModel::fromProgress(seven, AchFilter::unlocked, false)),
              QStringList{u"HÁBITOS"_s});
    EXPECT_EQ(sectionTitles(AchievementsModel::fromProgress(seven, AchFilter::pending, false)),
              (QStringList{u"PROYECTOS Y ESPECIES"_s, u"ORDEN Y TAREAS"_s, u"ISLA"_s}));
    // The header counts every achievement whatever the filter.
    EXPECT_EQ(AchievementsModel::fromProgress(seven, AchFilter::pending, false).achieved, 7);
}

TEST(AchievementsModel, ShellsOffHidesEveryRewardOnly) {
    // With 5 achieved, the cards compared below include both done and pending ones. The two models
    // differ only in the last argument, which turns the shells off when true.
    const AchievementsModel on = AchievementsModel::fromProgress(withAchieved(5), AchFilter::all, false);
    const AchievementsModel off = AchievementsModel::fromProgress(withAchieved(5), AchFilter::all, true);
    int cards = 0;
    for (const AchievementSectionModel& s : off.sections)
        for (const AchievementCardModel& c : s.cards) {
            ++cards;
            EXPECT_FALSE(c.showReward) << c.def.code.toStdString();
            // Cards are matched by code, so the comparison does not depend on both models placing
            // them alike.
            EXPECT_TRUE(card(on, c.def.code)->showReward);
            EXPECT_EQ(c.chip, card(on, c.def.code)->chip);
        }
    // Without this count the loop would pass on a model that had lost its sections or some of its
    // cards.
    EXPECT_EQ(cards, 27);
}

TEST(AchievementsModel, TapsOpenTheIslandOrTheHabitsAndOrderOpensNothing) {
    EXPECT_EQ(AchievementsModel::tapTarget(AchievementCategory::isla), std::optional<ViewRef>(GardenViewRef{}));
    EXPECT_EQ(AchievementsModel::tapTarget(AchievementCategory::proyectos), std::optional<ViewRef>(GardenViewRef{}));
    EXPECT_EQ(AchievementsModel::tapTarget(AchievementCategory::habitos), std::optional<ViewRef>(HabitsViewRef{}));
    // An empty target means that the tap leads nowhere, unlike the other three categories.
    EXPECT_FALSE(AchievementsModel::tapTarget(AchievementCategory::orden).has_value());
    // The second column starts at a width of exactly 600.
    EXPECT_EQ(AchievementsModel::columns(599), 1);
    EXPECT_EQ(AchievementsModel::columns(600), 2);
}

TEST(AchievementsModel, BuildReadsTheRecords) {
    // Ten completed tasks of the signed-in user reach "En marcha" before the server's row.
    AchievementsInputs in;
    in.userId = u"ana"_s;
    for (int i = 0; i < 10; ++i) {
        Task t;
        t.id = u"t%1"_s.arg(i);
        t.title = u"Tarea #casa & <b>%1</b>"_s.arg(i);
        // The index serves as the minute, so the ten tasks finish at different times, from 10:00
        // to 10:09.
        t.completedAt = QDateTime(QDate(2026, 3, 1), QTime(10, i), QTimeZone::utc());
        t.completedBy = u"ana"_s;
        in.completed.append(t);
    }
    in.stored = {Achievement{u"plantar_1"_s, QDateTime()}};  // its stamp did not parse
    // Under the unlocked filter a card is present only if its goal counts as achieved, so finding
    // one below already proves that part.
    const AchievementsModel m =
        AchievementsModel::build(in, AchFilter::unlocked, dates::Now(QDateTime(QDate(2026, 3, 11), QTime(10, 0))));
    // One comes from counting the ten completed tasks and the other from the stored row, which is
    // enough even without a valid stamp.
    EXPECT_EQ(m.achieved, 2);
    ASSERT_TRUE(card(m, u"tareas_10"_s));
    // The tasks carry completion times, yet no date is taken from them: the line shows one only
    // when the achievement has a stamp of its own.
    EXPECT_EQ(card(m, u"tareas_10"_s)->doneLine, u"Conseguido"_s);
    ASSERT_TRUE(card(m, u"plantar_1"_s));
    EXPECT_EQ(card(m, u"plantar_1"_s)->doneLine, u"Conseguido"_s);
}
