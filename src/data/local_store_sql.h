#pragma once

// SQL fragments shared by the store's read queries.

#include <QString>

namespace verdanel::store_sql {

// The name a list shows: the inbox keeps its stored name "Semillas" but reads "Bandeja".
inline const QString kListName =
    QStringLiteral("CASE WHEN l.is_inbox = 1 AND l.name = 'Semillas' THEN 'Bandeja' ELSE l.name END");

// The order of the all view (and of the open and the completed part of a search); the index
// tasks_any_order holds it. "x IS NULL" sorts rows that have x first (false before true).
inline const QString kOrderAll =
    QStringLiteral("t.due_date IS NULL, t.due_date, t.due_time IS NULL, t.due_time, t.created_at DESC");

// A task's labels as a JSON array json_each can always read: malformed or non-array text reads
// as no labels (as the record's own decoder does) instead of failing the whole statement.
inline const QString kLabelsArray =
    QStringLiteral("CASE WHEN json_valid(t.labels) AND json_type(t.labels) = 'array' THEN t.labels ELSE '[]' END");

// The body of the triggers that mark a task for the hashtag pass. A statement inside a trigger
// runs under the conflict policy of the statement that fired it (an upsert's, when a pull writes
// rows), which overrides the trigger's own "OR IGNORE": so the mark inserts only where the id is
// absent and can never fail, whatever statement fires it.
inline const QString kHashtagMark = QStringLiteral(
    " WHEN instr(NEW.title, '#') > 0 BEGIN INSERT INTO hashtag_rows (id) SELECT NEW.id"
    " WHERE NOT EXISTS (SELECT 1 FROM hashtag_rows WHERE id = NEW.id); END;");

// Marks the tasks written with a "#" in their title for the hashtag pass (see LocalStore's
// watchHashtagRows); a full pull sets it aside while it fills the emptied table, then marks
// every such task at once.
inline const QString kHashtagInsertTrigger =
    QStringLiteral("CREATE TEMP TRIGGER IF NOT EXISTS hashtag_rows_insert AFTER INSERT ON main.tasks") + kHashtagMark;

}  // namespace verdanel::store_sql
