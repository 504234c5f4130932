#pragma once

#include <QString>
#include <functional>
#include <optional>

#include "ui/kit/overlay_host.h"
#include "ui/shell/home_slots.h"

class QWidget;

namespace verdanel {

struct AreaComposerOptions {
    bool isList = false;                 // names a list instead of an area
    std::optional<QString> initialName;  // given: renaming ("Nombre e icono", "Guardar")
    std::optional<QString> initialEmoji;
};

// The dialog that names a new area or list, or renames one: an icon tile (the emoji chooser) and
// the name field. "Crear" / "Guardar" and Enter answer the trimmed name with the emoji (none when
// empty) and do nothing while the name is blank; "Cancelar" and a dismissal answer nothing. The
// answer comes while the dialog is open; it closes afterwards unless the store refused the change
// made with it (the controller's storeWriteFailed), and then keeps what was typed for another try.
Route* showAreaComposerDialog(QWidget* context, std::function<void(std::optional<NewListResult>)> done,
                              const AreaComposerOptions& options = {});

// Names a new area in the composer, creates it, shows the sidebar grouped by area and answers the
// new area's id; nothing when the composer was dismissed or `context` is gone by then.
void createAreaFlow(QWidget* context, std::function<void(std::optional<QString> areaId)> done = {});

}  // namespace verdanel
