#pragma once

#include "core/imported.h"
#include "records/clock.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace verdanel {

// CSV fields an import reads, and the header names (normalised: trimmed, lower case, without
// acute accents) that find each of them, in priority order.
enum class CsvField { Title, List, Notes, DueDate, DueTime, Important, Completed, Labels, Recurrence, Parent };

struct CsvColumnAliases {
    CsvField field;
    QStringList aliases;
};

const QList<CsvColumnAliases>& csvColumnAliases();

// Rows of fields (untrimmed). The delimiter is ";" when the first line holds more semicolons than
// commas, else ","; quotes may hold delimiters and line ends; blank rows are dropped.
QList<QStringList> parseCsv(const QString& text);

// The work a read did, for the tests and benchmarks that count it: how many tasks were looked at
// as a possible parent while the rows naming a parent were placed.
struct CsvReadWork {
    qint64 parentCandidates = 0;
};

// Lists of tasks found in a CSV text (header row first); empty when there is nothing to import.
// Completed cells that only say "yes" are stamped with the clock's current time.
QList<ImportedList> importCsv(const QString& text, const Clock& clock = Clock::real(), CsvReadWork* work = nullptr);

// "YYYY-MM-DD" from "2024-3-5", "5/3/2024" or "05.03.24" (day first; two-digit years are 20yy);
// nullopt otherwise or when the day does not exist.
std::optional<QString> normalizeDate(const QString& text);

}  // namespace verdanel
