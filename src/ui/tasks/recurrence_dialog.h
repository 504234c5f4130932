#pragma once

#include <QDate>
#include <QDateTime>
#include <QString>
#include <functional>
#include <optional>

#include "core/recurrence.h"
#include "ui/kit/overlay_host.h"

class QWidget;

namespace verdanel {

// What the custom rule dialog answers: the rule and what the next occurrence counts from.
struct RecurrenceChoice {
    Recurrence rule;
    QString from;  // "due" or "completion"
};

// The editor of a custom repeat rule, titled "Repetir": every how many units, which weekdays or
// which day of the month, when it ends and what it counts from, with a preview of the rule.
// "Guardar" answers the rule; "Cancelar", Esc and a click outside answer nothing. `now` dates
// the preview (whether a date shows its year).
Route* showRecurrenceDialog(QWidget* context, const Recurrence& start, const QString& recurFrom, const QDate& anchor,
                            const QDateTime& now, std::function<void(std::optional<RecurrenceChoice>)> done);

}  // namespace verdanel
