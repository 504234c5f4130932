#pragma once

#include <QDate>
#include <QString>
#include <functional>
#include <optional>

#include "ui/kit/overlay_host.h"

class QWidget;

namespace verdanel {

// What the date picker may offer; an invalid bound leaves that side open.
struct DatePickerOptions {
    QDate first;
    QDate last;
    QString helpText;  // a small line above the chosen date ("Fecha objetivo"); none when empty
    QDate today;       // what an invalid `initial` stands for; the system's date when invalid
};

// `initial` moved into [first, last] (each bound only when valid); today when `initial` is invalid.
QDate clampPickerDate(const QDate& initial, const QDate& first, const QDate& last, const QDate& today);

// A month calendar in a dialog of the window of `context`: Monday first, month and weekday names
// in Spanish. "Aceptar" (or Enter, or a double click on a day) answers the chosen day; "Cancelar",
// Esc and a click outside answer nothing. The first shown day is `initial` clamped into the range.
Route* showDatePicker(QWidget* context, const QDate& initial, std::function<void(std::optional<QDate>)> done,
                      const DatePickerOptions& options = {});

}  // namespace verdanel
