/*
 * Parses fuzzed text as a recurrence rule and, if accepted, checks its text form and the dates it
 * gives.
 */
#include "core/recurrence.h"
#include "fuzz_input.h"

using namespace verdanel;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const auto rule = Recurrence::parse(fuzz::text(data, size));
    if (!rule)
        return 0;
    // The text form reads back as the same rule.
    const auto again = Recurrence::parse(rule->format());
    fuzz::check(again && again->format() == rule->format());

    static const FakeClock clock(QDateTime(QDate(2025, 4, 2), QTime(10, 0), Qt::UTC));
    // The 31st before a leap February: a monthly step meets a month of only 29 days.
    const QDate from(2024, 1, 31);
    const QDate next = rule->nextAfter(from);
    fuzz::check(next.isValid() && next > from);
    // Unlike nextAfter, this may return the start day itself.
    fuzz::check(rule->firstOnOrAfter(from) >= from);
    const QList<QDate> dates = rule->upcoming(from, 12);
    fuzz::check(dates.size() <= 12);
    for (qsizetype i = 1; i < dates.size(); ++i)
        fuzz::check(dates[i] > dates[i - 1]);
    // The due date lies 125 years behind the clock.
    fuzz::check(rule->nextDue(clock.nowLocal(), QDate(1900, 1, 1), QStringLiteral("due")).isValid());
    fuzz::check(!rule->fullLabel(clock).isEmpty());
    (void)rule->continueTo(from);
    return 0;
}
