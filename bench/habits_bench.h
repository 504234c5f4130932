#pragma once

// The habits of the habits page's benchmarks: `habits` daily habits, a third of them counted (4 a
// day), each with a log for every one of the `days` days before `today` (every fifth skipped).
// Ids run "h00", "h01", …

#include "data/sqlite_db.h"

#include <QDate>
#include <QString>

namespace verdanel::bench {

inline void seedDailyHabits(sql::Database& db, const QDate& today, int habits, int days) {
    db.execScript(QStringLiteral("BEGIN"));
    for (int h = 0; h < habits; ++h) {
        const QString id = QStringLiteral("h%1").arg(h, 2, 10, QLatin1Char('0'));
        db.exec(QStringLiteral("INSERT INTO habits (id, name, target, started_at, initial_started_at, position,"
                               " created_at, updated_at) VALUES (?, ?, ?, '2023-01-01T08:00:00.000Z',"
                               " '2023-01-01T08:00:00.000Z', ?, '2023-01-01T08:00:00.000Z', '2023-01-01T08:00:00.000Z')"),
                id, QStringLiteral("Hábito número %1 & algo más 🌱").arg(h), h % 3 == 0 ? 4 : 1, double(h));
        for (int d = 1; d <= days; ++d) {
            const QString key = today.addDays(-d).toString(Qt::ISODate);
            db.exec(QStringLiteral("INSERT INTO habit_logs (id, habit_id, period_key, status, value, updated_at)"
                                   " VALUES (?, ?, ?, ?, ?, '2025-01-01T00:00:00.000Z')"),
                    id + key, id, key, d % 5 == 0 ? QStringLiteral("skipped") : QStringLiteral("done"),
                    h % 3 == 0 ? 4 : 1);
        }
    }
    db.execScript(QStringLiteral("COMMIT"));
}

}  // namespace verdanel::bench
