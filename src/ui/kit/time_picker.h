#pragma once

#include <QString>
#include <QTime>
#include <functional>
#include <optional>

#include "ui/kit/overlay_host.h"

class QWidget;

namespace verdanel {

struct TimePickerOptions {
    QString helpText;  // a small line above the time ("Hora"); none when empty
};

// A 24-hour time in a dialog of the window of `context`: the hour and the minute, each with
// its own arrows (wrapping round) and typed digits. "Aceptar" (or Enter) answers the time;
// "Cancelar", Esc and a click outside answer nothing. An invalid `initial` starts at 09:00.
Route* showTimePicker(QWidget* context, const QTime& initial, std::function<void(std::optional<QTime>)> done,
                      const TimePickerOptions& options = {});

}  // namespace verdanel
