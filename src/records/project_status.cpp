/*
 * Gives the texts of a project stage and finds the stage for a stored value. One table serves both
 * directions, so what projectStatusValue writes, projectStatusFromValue reads back as the same
 * stage.
 */
#include "records/project_status.h"

namespace verdanel {

namespace {

struct StatusTexts {
    const char16_t* value;
    const char16_t* label;
    const char16_t* emoji;
    const char16_t* description;
};

// In the order of the enumeration.
constexpr StatusTexts kTexts[] = {
    {u"seed", u"Semilla", u"🌱", u"Idea o visión en incubadora"},
    {u"growing", u"Creciendo", u"🌿", u"Proyecto activo ahora mismo"},
    {u"dormant", u"En reposo", u"🍂", u"En pausa temporal"},
    {u"harvested", u"Cosechado", u"🌻", u"Terminado y cerrado"},
};

// The enumerator's number is the table index, so a new stage needs its row at the same position.
const StatusTexts& texts(ProjectStatus s) { return kTexts[static_cast<int>(s)]; }

}  // namespace

QString projectStatusValue(ProjectStatus s) { return QString::fromUtf16(texts(s).value); }
QString projectStatusLabel(ProjectStatus s) { return QString::fromUtf16(texts(s).label); }
QString projectStatusEmoji(ProjectStatus s) { return QString::fromUtf16(texts(s).emoji); }
QString projectStatusDescription(ProjectStatus s) { return QString::fromUtf16(texts(s).description); }

ProjectStatus projectStatusFromValue(const std::optional<QString>& value) {
    if (!value) return ProjectStatus::seed;
    // The match is exact: "Growing" falls through to seed.
    for (const ProjectStatus s : kProjectStatuses)
        if (*value == QStringView(texts(s).value)) return s;
    return ProjectStatus::seed;
}

}  // namespace verdanel
