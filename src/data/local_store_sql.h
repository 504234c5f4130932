#pragma once

// SQL fragments shared by the store's read queries.

#include <QString>

namespace verdanel::store_sql {

// The name a list shows: the inbox keeps its stored name "Semillas" but reads "Bandeja".
inline const QString kListName =
    QStringLiteral("CASE WHEN l.is_inbox = 1 AND l.name = 'Semillas' THEN 'Bandeja' ELSE l.name END");

// A task's labels as a JSON array json_each can always read: malformed or non-array text reads
// as no labels (as the record's own decoder does) instead of failing the whole statement.
inline const QString kLabelsArray =
    QStringLiteral("CASE WHEN json_valid(t.labels) AND json_type(t.labels) = 'array' THEN t.labels ELSE '[]' END");

}  // namespace verdanel::store_sql
