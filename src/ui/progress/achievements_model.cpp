/*
 * Builds the achievements tab's model from local records. Completions are counted and logs grouped
 * by habit unless the caller already supplied them, then computeAchievements yields the progress
 * list. fromProgress takes the totals over that whole list and sorts the cards that pass the
 * filter into category sections.
 */
#include "ui/progress/achievements_model.h"

#include "core/dates.h"

namespace verdanel {

using namespace Qt::Literals::StringLiterals;

namespace {

// Counts a goal as reached once the local count gets to the target, even if `unlocked` is not yet
// set; 10 of 10 is achieved either way.
bool isAchieved(const AchievementProgress& p) { return p.unlocked || p.current >= p.def.target; }

AchievementCardModel cardOf(const AchievementProgress& p, bool shellsOff) {
    AchievementCardModel m;
    m.def = p.def;
    m.achieved = isAchieved(p);
    m.ratio = p.ratio();
    m.showReward = !shellsOff;
    if (m.achieved) {
        m.chip = u"HECHO"_s;
        // A goal reached only by the local count may have no unlock time, so the line then goes
        // without a date.
        m.doneLine = p.unlockedAt && p.unlockedAt->isValid()
                         ? u"Conseguido el "_s + dates::formatDate(p.unlockedAt->toLocalTime(), u"d MMM yyyy")
                         : u"Conseguido"_s;
        m.rewardTip = u"Te dio %1 conchas"_s.arg(p.def.reward);
    } else {
        m.chip = u"%1/%2"_s.arg(p.current).arg(p.def.target);
        m.rewardTip = u"Da %1 conchas"_s.arg(p.def.reward);
    }
    return m;
}

}  // namespace

QString AchievementsModel::showcaseTitle(int a, int n) {
    // Tested before the thresholds so that a complete set wins at any size: 2 of 2 gives this
    // title, while 2 of 20 falls to the next line. Requiring n >= 1 keeps 0 of 0 out.
    if (n >= 1 && a == n) return u"Maestro isleño"_s;
    if (a < 3) return u"Recién llegado"_s;
    if (a < 9) return u"Sembrador"_s;
    if (a < 18) return u"Guardián de la isla"_s;
    return u"Navegante"_s;
}

std::optional<ViewRef> AchievementsModel::tapTarget(AchievementCategory category) {
    switch (category) {
    case AchievementCategory::isla:
    case AchievementCategory::proyectos: return ViewRef(GardenViewRef{});
    case AchievementCategory::habitos: return ViewRef(HabitsViewRef{});
    case AchievementCategory::orden: return std::nullopt;
    }
    return std::nullopt;
}

AchievementsModel AchievementsModel::fromProgress(const QList<AchievementProgress>& progress, AchFilter filter,
                                                  bool shellsOff) {
    AchievementsModel m;
    m.total = int(progress.size());
    // Counted before filtering, so the title and ratio stay the same whichever filter is chosen.
    for (const AchievementProgress& p : progress)
        if (isAchieved(p)) ++m.achieved;
    m.title = showcaseTitle(m.achieved, m.total);
    m.ratio = m.total == 0 ? 0 : double(m.achieved) / m.total;

    // The order of this list is the order of the sections on screen; a category missing from it
    // would show no cards.
    for (AchievementCategory category : {AchievementCategory::habitos, AchievementCategory::proyectos,
                                         AchievementCategory::orden, AchievementCategory::isla}) {
        AchievementSectionModel section;
        section.category = category;
        section.title = achievementCategoryLabel(category).toUpper();
        for (const AchievementProgress& p : progress) {
            if (p.def.category != category) continue;
            const bool achieved = isAchieved(p);
            if ((filter == AchFilter::unlocked && !achieved) || (filter == AchFilter::pending && achieved)) continue;
            section.cards.append(cardOf(p, shellsOff));
        }
        if (!section.cards.isEmpty()) m.sections.append(section);
    }
    return m;
}

AchievementsModel AchievementsModel::build(const AchievementsInputs& in, AchFilter filter, dates::Now now) {
    const int completions = in.completedCount ? *in.completedCount : countedCompletions(in.completed, in.userId);
    QHash<QString, QList<HabitLog>> grouped;
    // Grouping is skipped when the caller brought its own, and `grouped` then stays empty and
    // unused.
    if (!in.logsByHabit)
        for (const HabitLog& log : in.logs) grouped[log.habitId].append(log);
    return fromProgress(computeAchievements(completions, in.gardenItems, in.logsByHabit ? *in.logsByHabit : grouped,
                                            in.habits, in.userId, in.projects, in.rewards, in.stored, now),
                        filter, in.shellsOff);
}

}  // namespace verdanel
