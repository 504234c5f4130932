/*
 * Fills a list record from one row and derives from its fields what is displayed: name, icon,
 * board columns, progress and whether a project is being neglected. Nothing derived is cached, so
 * each call reflects the current fields. Icon and progress are linked: a growing project's icon
 * depends on the fraction that progress() returns, and progressLabel() picks its measure by the
 * same test as progress().
 */
#include "records/task_list.h"

#include <algorithm>
#include <cmath>

namespace verdanel {

using namespace Qt::Literals::StringLiterals;

namespace {

// The latest of the given instants; absent when none is present.
std::optional<QDateTime> latest(std::initializer_list<std::optional<QDateTime>> candidates) {
    std::optional<QDateTime> best;
    // Absent candidates are skipped, so one present instant is enough for a result.
    for (const auto& c : candidates)
        if (c && (!best || *c > *best)) best = c;
    return best;
}

}  // namespace

TaskList TaskList::fromRow(const Row& row) {
    TaskList l;
    l.id = row.text("id"_L1);
    l.name = row.text("name"_L1);
    l.emoji = row.optText("emoji"_L1);
    l.ownerId = row.text("owner_id"_L1);
    l.isInbox = row.boolean("is_inbox"_L1);
    l.noShells = row.boolean("no_shells"_L1);
    l.role = row.text("role"_L1, u"owner"_s);
    l.position = row.text("position"_L1);
    l.memberCount = row.integer("member_count"_L1, 1);
    l.openCount = row.integer("open_count"_L1);
    l.doneCount = row.integer("done_count"_L1);
    l.kind = row.text("kind"_L1, u"list"_s);
    l.groupId = row.optText("group_id"_L1);
    l.columns = row.labels("columns"_L1);
    l.status = row.optText("status"_L1);
    l.notes = row.text("notes"_L1);
    l.startDate = row.date("start_date"_L1);
    l.targetDate = row.date("target_date"_L1);
    l.kpiCurrent = row.optReal("kpi_current"_L1);
    l.kpiTarget = row.optReal("kpi_target"_L1);
    l.kpiUnit = row.optText("kpi_unit"_L1);
    l.harvestedAt = row.instant("harvested_at"_L1);
    l.lastActivity = latest({row.instant("last_task_activity"_L1), row.instant("updated_at"_L1),
                             row.instant("created_at"_L1)});
    return l;
}

QString TaskList::displayName() const {
    if (isInbox && name == "Semillas"_L1) return u"Bandeja"_s;
    return name;
}

QString TaskList::labelWithEmoji() const {
    if (emoji && !emoji->isEmpty() && !isProject() && !isInbox) return *emoji + u' ' + displayName();
    return displayName();
}

QString TaskList::icon() const {
    // The order decides: a project shows its stage and the inbox its tray even when an emoji is
    // stored, and the tree for areas is only a fallback for a missing or empty emoji.
    if (isProject()) return projectStageIcon();
    if (isInbox) return u"📥"_s;
    if (emoji && !emoji->isEmpty()) return *emoji;
    if (isArea()) return u"🌳"_s;
    return u"📝"_s;
}

QString TaskList::projectStageIcon() const {
    switch (stage()) {
    case ProjectStatus::seed: return u"🌱"_s;
    case ProjectStatus::dormant: return u"🍂"_s;
    case ProjectStatus::harvested: return u"🌻"_s;
    case ProjectStatus::growing: break;
    }
    // Only growing projects get here. With 4 of 14 tasks done the fraction is about 0.29 and gives
    // 🌿, 7 of 14 gives 🪴, and 10 of 14, about 0.714, gives 🌳.
    const double p = progress();
    if (p >= 0.71) return u"🌳"_s;
    if (p >= 0.36) return u"🪴"_s;
    return u"🌿"_s;
}

QStringList TaskList::boardColumns() const {
    if (!columns.isEmpty()) return columns;
    return {u"Por hacer"_s, u"En curso"_s};
}

double TaskList::progress() const {
    // A positive target takes precedence over the task counts, and testing it first also rules out
    // a division by zero. A missing current value counts as 0, and 12 of 10 is held at 1.0.
    if (kpiTarget && *kpiTarget > 0) return std::clamp(kpiCurrent.value_or(0.0) / *kpiTarget, 0.0, 1.0);
    const int total = openCount + doneCount;
    if (total == 0) return 0.0;
    return std::clamp(static_cast<double>(doneCount) / total, 0.0, 1.0);
}

QString TaskList::progressLabel() const {
    if (kpiTarget && *kpiTarget > 0) {
        // Not clamped, unlike progress(): 12 of 10 reads "12/10" while the fraction stays 1.0.
        QString s = fmtNum(kpiCurrent.value_or(0.0)) + u'/' + fmtNum(*kpiTarget);
        const QString unit = kpiUnit.value_or(QString()).trimmed();
        if (!unit.isEmpty()) s += u' ' + unit;
        return s;
    }
    const int total = openCount + doneCount;
    if (total == 0) return u"Sin tareas"_s;
    return QString::number(doneCount) + u'/' + QString::number(total);
}

bool TaskList::isThirsty(const QDateTime& now) const {
    // Compares the stored text rather than stage(), so a project without a status is never
    // thirsty.
    if (!isProject() || status != u"growing"_s || openCount <= 0 || !lastActivity) return false;
    constexpr qint64 fourteenDaysMs = 14LL * 24 * 3600 * 1000;
    // Exactly 14 days is not enough, and activity later than now gives a negative span and so
    // false.
    return lastActivity->msecsTo(now) > fourteenDaysMs;
}

QString TaskList::fmtNum(double value) {
    // NaN and infinity must leave here, because converting them to an integer below is undefined.
    if (!std::isfinite(value)) return QString::number(value);
    if (value == std::round(value)) {
        // The bound keeps the conversion well inside the range of qint64; larger whole numbers are
        // printed from the double itself.
        if (std::fabs(value) < 9.0e15) return QString::number(static_cast<qint64>(value));
        return QString::number(value, 'f', 0);
    }
    return QString::number(value, 'f', 1);
}

}  // namespace verdanel
