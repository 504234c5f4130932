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

// How the picker's grid draws one day of the month shown (`shownYear`, `shownMonth`).
struct DatePickerCellLook {
    bool inMonth = true;     // else a day of a neighbouring month, faint
    bool enabled = true;     // inside [first, last]
    bool selected = false;   // the chosen day: filled in the accent
    bool todayRing = false;  // today, when it is not the chosen day: ringed in the accent
    bool operator==(const DatePickerCellLook&) const = default;
};
DatePickerCellLook datePickerCellLook(const QDate& date, int shownYear, int shownMonth, const QDate& selected,
                                      const QDate& today, const QDate& first, const QDate& last);

// A month calendar in a dialog of the window of `context`: Monday first, month and weekday names
// in Spanish. "Aceptar" (or Enter, or a double click on a day) answers the chosen day; "Cancelar",
// Esc and a click outside answer nothing. The first shown day is `initial` clamped into the range.
Route* showDatePicker(QWidget* context, const QDate& initial, std::function<void(std::optional<QDate>)> done,
                      const DatePickerOptions& options = {});

}  // namespace verdanel
