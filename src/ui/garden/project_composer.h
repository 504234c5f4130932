#pragma once

#include <QString>
#include <functional>
#include <optional>

#include "records/view_ref.h"
#include "ui/kit/overlay_host.h"

class QWidget;

namespace verdanel {

// What the project composer answers: a new project's name and area, growing.
struct ProjectDraft {
    QString name;
    std::optional<QString> areaId;
};

// The dialog "Plantar proyecto": the name and the area ("Sin área", the areas the user may edit,
// "Nueva área…"). "Plantar" and Enter answer the trimmed name and do nothing while it is blank;
// "Cancelar" and a dismissal answer nothing. The answer comes while the dialog is open, which stays
// with what was typed when the store refused the project.
Route* showProjectComposerDialog(QWidget* context, const std::optional<QString>& areaId,
                                 std::function<void(std::optional<ProjectDraft>)> done);

// Plants a project: the composer, then the new project created and opened through `onOpen`.
// Nothing is created when the composer is dismissed or `context` is gone by the time it answers.
void plantProject(QWidget* context, std::function<void(const ViewRef&)> onOpen,
                  const std::optional<QString>& areaId = std::nullopt);

}  // namespace verdanel
