/*
 * Maps each project status to its stored word and to the Spanish label, emoji and description
 * shown for it, and maps a stored word back to its status.
 */
#include "data/records/project_status.h"

namespace verdanel {

using namespace Qt::Literals::StringLiterals;

QString projectStatusValue(ProjectStatus s) {
    // Without a default case, compilers can warn when a new status is not handled. The return
    // after the switch serves a number outside the enum.
    switch (s) {
    case ProjectStatus::seed: return u"seed"_s;
    case ProjectStatus::growing: return u"growing"_s;
    case ProjectStatus::dormant: return u"dormant"_s;
    case ProjectStatus::harvested: return u"harvested"_s;
    }
    return u"seed"_s;
}

QString projectStatusLabel(ProjectStatus s) {
    switch (s) {
    case ProjectStatus::seed: return u"Semilla"_s;
    case ProjectStatus::growing: return u"Creciendo"_s;
    case ProjectStatus::dormant: return u"En reposo"_s;
    case ProjectStatus::harvested: return u"Cosechado"_s;
    }
    return {};
}

QString projectStatusEmoji(ProjectStatus s) {
    switch (s) {
    case ProjectStatus::seed: return u"🌱"_s;
    case ProjectStatus::growing: return u"🌿"_s;
    case ProjectStatus::dormant: return u"🍂"_s;
    case ProjectStatus::harvested: return u"🌻"_s;
    }
    return {};
}

QString projectStatusDescription(ProjectStatus s) {
    switch (s) {
    case ProjectStatus::seed: return u"Idea o visión en incubadora"_s;
    case ProjectStatus::growing: return u"Proyecto activo ahora mismo"_s;
    case ProjectStatus::dormant: return u"En pausa temporal"_s;
    case ProjectStatus::harvested: return u"Terminado y cerrado"_s;
    }
    return {};
}

// Compares against projectStatusValue, so the stored words are spelled in one place. A missing or
// unknown word reads as seed; matching is exact, so "Growing" gives seed too.
ProjectStatus projectStatusFromValue(const std::optional<QString>& value) {
    if (!value) return ProjectStatus::seed;
    for (const ProjectStatus s : kProjectStatuses)
        if (*value == projectStatusValue(s)) return s;
    return ProjectStatus::seed;
}

}  // namespace verdanel
