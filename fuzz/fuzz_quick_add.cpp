#include "core/quick_add.h"
#include "core/recurrence.h"
#include "fuzz_input.h"

using namespace verdanel;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // The first byte chooses the disabled kinds; the rest is the typed line.
    QSet<QuickKind> disabled;
    if (size > 0) {
        for (int k = 0; k < 7; ++k)
            if (data[0] & (1 << k))
                disabled.insert(static_cast<QuickKind>(k));
        ++data;
        --size;
    }
    const QString input = fuzz::text(data, size);
    static const QList<QuickCandidate> lists{{"l1", QString::fromUtf8("Compra semanal")}, {"l2", "Trabajo"}};
    static const QList<QuickCandidate> members{{"u1", QString::fromUtf8("Ana López")}, {"u2", "luis.m"}};
    static const FakeClock clock(QDateTime(QDate(2025, 4, 2), QTime(10, 0), Qt::UTC));

    const QuickAdd q = parseQuickAdd(input, lists, members, disabled, clock);
    fuzz::check(q.title.isEmpty() == input.trimmed().isEmpty());
    if (q.dueDate)
        fuzz::check(parseIsoDate(*q.dueDate).has_value());
    if (q.dueTime)
        fuzz::check(q.dueTime->size() == 5 && q.dueTime->at(2) == u':');
    if (q.recurrence) {
        const auto r = Recurrence::parse(*q.recurrence);
        fuzz::check(r && r->format() == *q.recurrence);
    }
    fuzz::check(q.hasExtras() || (!q.dueDate && !q.dueTime && !q.recurrence && !q.important && q.labels.isEmpty()));
    // A disabled kind gives no chip (the date may still come from the time or rule default).
    for (const QuickChip& chip : q.chips)
        fuzz::check(chip.kind == QuickKind::Date || !disabled.contains(chip.kind));
    return 0;
}
