#pragma once

#include "records/project_status.h"
#include "records/row.h"

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <optional>

namespace verdanel {

// A list, project, group or vision (groups and visions are areas), joined with the current
// user's membership (role, position) and the task counts of the list and its child lists.
struct TaskList {
    QString id;
    QString name;
    std::optional<QString> emoji;
    QString ownerId;
    bool isInbox = false;
    bool noShells = false;
    QString role = QStringLiteral("owner");  // "owner", "editor" or "viewer"
    QString position;
    int memberCount = 1;
    int openCount = 0;
    int doneCount = 0;
    QString kind = QStringLiteral("list");  // "list", "project", "group" or "vision"
    std::optional<QString> groupId;
    QStringList columns;
    std::optional<QString> status;  // project stage, see stage()
    QString notes;
    std::optional<QDate> startDate;
    std::optional<QDate> targetDate;
    std::optional<double> kpiCurrent;
    std::optional<double> kpiTarget;
    std::optional<QString> kpiUnit;
    std::optional<QDateTime> harvestedAt;
    // Latest of the last task activity, the list's update and its creation.
    std::optional<QDateTime> lastActivity;

    static TaskList fromRow(const Row& row);

    bool isOwner() const { return role == QLatin1String("owner"); }
    bool canEdit() const { return isOwner() || role == QLatin1String("editor"); }
    bool isProject() const { return kind == QLatin1String("project"); }
    bool isGroup() const { return kind == QLatin1String("group"); }
    bool isVision() const { return kind == QLatin1String("vision"); }
    bool isArea() const { return isGroup() || isVision(); }
    ProjectStatus stage() const { return projectStatusFromValue(status); }

    // "Bandeja" for an inbox still carrying its stored name "Semillas"; otherwise the name.
    QString displayName() const;
    // Emoji, a blank and the display name, for lists with an emoji that are neither projects
    // nor the inbox; otherwise the display name.
    QString labelWithEmoji() const;
    QString icon() const;
    QString projectStageIcon() const;
    // The board columns, or "Por hacer" and "En curso" when none are set.
    QStringList boardColumns() const;
    // 0..1: the numeric goal when it has a positive target, else done / all tasks.
    double progress() const;
    // "3/10 km", "2.5/4", "4/9" or "Sin tareas".
    QString progressLabel() const;
    // A growing project with open tasks and no activity for more than 14 days.
    bool isThirsty(const QDateTime& now) const;

    // A whole number without decimals, anything else with one decimal and a point.
    static QString fmtNum(double value);

    bool operator==(const TaskList&) const = default;
};

}  // namespace verdanel
