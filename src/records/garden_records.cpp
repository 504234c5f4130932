/*
 * Builds garden items, rewards and achievements from rows by column name. Dates and instants
 * without a value become invalid objects, so code using them tests isValid.
 */
#include "records/garden_records.h"

namespace verdanel {

using namespace Qt::Literals::StringLiterals;

GardenItem GardenItem::fromRow(const Row& row) {
    GardenItem g;
    g.id = row.text("id"_L1);
    g.kind = row.text("kind"_L1);
    // The fallback matches the struct's default, so an item without a level counts as level 1.
    g.level = row.integer("level"_L1, 1);
    g.spot = row.integer("spot"_L1);
    g.spent = row.integer("spent"_L1);
    // Only stored JSON text holding an object gives details.
    if (row.optText("data"_L1)) g.data = row.json("data"_L1).toObject();
    g.createdAt = row.instant("created_at"_L1).value_or(QDateTime());
    return g;
}

Reward Reward::fromRow(const Row& row) {
    Reward r;
    r.id = row.text("id"_L1);
    r.reason = row.text("reason"_L1);
    r.amount = row.integer("amount"_L1);
    // Read as a calendar date, while the week key below stays plain text.
    r.day = row.date("day"_L1).value_or(QDate());
    r.week = row.text("week"_L1);
    r.at = row.instant("at"_L1).value_or(QDateTime());
    return r;
}

Achievement Achievement::fromRow(const Row& row) {
    Achievement a;
    a.code = row.text("code"_L1);
    a.unlockedAt = row.instant("unlocked_at"_L1).value_or(QDateTime());
    return a;
}

}  // namespace verdanel
