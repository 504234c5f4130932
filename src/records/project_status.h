#pragma once

#include <QString>
#include <array>
#include <optional>

namespace verdanel {

// A project's stage, stored in the list's `status` column as its lower-case value.
enum class ProjectStatus { seed, growing, dormant, harvested };

inline constexpr std::array<ProjectStatus, 4> kProjectStatuses = {
    ProjectStatus::seed, ProjectStatus::growing, ProjectStatus::dormant, ProjectStatus::harvested};

// "seed", "growing", "dormant", "harvested".
QString projectStatusValue(ProjectStatus s);
QString projectStatusLabel(ProjectStatus s);
QString projectStatusEmoji(ProjectStatus s);
QString projectStatusDescription(ProjectStatus s);
// The stage of a stored status: "growing", "dormant" and "harvested" are those stages; any other
// text and a missing status are `seed`.
ProjectStatus projectStatusFromValue(const std::optional<QString>& value);

}  // namespace verdanel
