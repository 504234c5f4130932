/*
 * Runs one fuzzed text through the CSV parser, the list importer and two date readers, aborting
 * when a result breaks an invariant.
 */
#include "core/csv_import.h"
#include "core/iso8601.h"
#include "fuzz_input.h"

using namespace verdanel;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QString text = fuzz::text(data, size);
    static const FakeClock clock(QDateTime(QDate(2025, 4, 2), QTime(10, 0), Qt::UTC));

    for (const QStringList& row : parseCsv(text)) {
        // A row whose fields are all blank, such as "" and " ", leaves this false and aborts.
        bool someText = false;
        for (const QString& field : row)
            someText = someText || !field.trimmed().isEmpty();
        fuzz::check(someText);
    }
    for (const ImportedList& list : importCsv(text, clock)) {
        fuzz::check(!list.name.isEmpty());
        for (const ImportedTask& task : list.tasks) {
            fuzz::check(!task.title.isEmpty());
            if (task.dueDate)
                fuzz::check(parseIsoDate(*task.dueDate).has_value());
            // Nesting stops at one level, so a subtask holding subtasks aborts.
            for (const ImportedTask& sub : task.subtasks)
                fuzz::check(!sub.title.isEmpty() && sub.subtasks.isEmpty());
        }
    }
    // Text may be turned down; only an accepted date is checked.
    if (const auto d = normalizeDate(text))
        fuzz::check(parseIsoDate(*d).has_value());
    if (const auto t = readIso8601(text))
        fuzz::check(t->isValid());
    return 0;
}
