/*
 * Turns rows of a prepared SQLite statement into Task records, and gathers the per-task counts and
 * flags that live in other tables. The gathering half runs one combined query and tallies its rows
 * into hash maps keyed by the raw bytes of the task id, kept apart by storage type. The reading
 * half resolves column positions once at construction, so the statement must be prepared first,
 * and then decodes whichever row the statement currently stands on. When both are used, the
 * tallies are completed first and looked up by the id column of the current row; otherwise the
 * same fields come from the statement's own columns. Repeated short texts and label lists are
 * served from small caches that last as long as the reader.
 */
#include "data/task_reader.h"

#include "records/clock.h"
#include "records/row.h"

#include <iterator>
#include <limits>
#include <sqlite3.h>

namespace verdanel {

using namespace Qt::Literals::StringLiterals;

namespace {

// The column names Task::fromRow reads, in the order of TaskReader::Column.
constexpr const char* kNames[] = {
    "id", "list_id", "parent_id", "title", "notes", "start_date", "due_date", "due_time", "is_important",
    "assignee_id", "position", "completed_at", "completed_by", "created_by", "created_at", "in_my_day",
    "has_reminder", "list_name", "list_emoji", "recurrence", "recur_from", "subtask_count", "subtask_done",
    "parent_title", "labels", "comment_count", "bucket", "attachment_count", "series_id", "postponed",
};

// Values outside int become nullopt instead of wrapping, and the callers here turn that into 0: a
// stored 3000000000 reads as 0, not as a negative count.
std::optional<int> toInt(std::optional<qint64> v) {
    if (!v || *v < std::numeric_limits<int>::min() || *v > std::numeric_limits<int>::max()) return std::nullopt;
    return static_cast<int>(*v);
}

}  // namespace

// ---- TaskExtras ----

TaskExtras::Counts* TaskExtras::entry(const sql::Statement& statement, int column) {
    // Text and blob ids go to separate maps, so a blob holding the same bytes as a text id gets
    // its own counts. try_emplace creates zeroed counts on the first sight of an id and leaves
    // existing ones untouched afterwards.
    const int type = statement.type(column);
    if (type == SQLITE_TEXT) {
        const QByteArrayView bytes = statement.utf8(column);
        return &m_text.try_emplace(std::string(bytes.data(), static_cast<size_t>(bytes.size()))).first->second;
    }
    if (type == SQLITE_BLOB) {
        const QByteArray bytes = statement.variant(column).toByteArray();
        return &m_blob.try_emplace(std::string(bytes.constData(), static_cast<size_t>(bytes.size()))).first->second;
    }
    return nullptr;  // NULL matches nothing
}

TaskExtras TaskExtras::gather(sql::Database& db, const QString& day, const QString& scope, const QStringList& scopeArgs) {
    // One statement, one row per subtask, comment, attachment, reminder and My Day entry of the
    // day (?1): its kind (the order of `sources`), the task id it belongs to and, for subtasks,
    // whether it is done. Scoped, each table is reached from the scope's ids through its task
    // index; a join, not IN, so that the ids are not copied into a lookup table for every kind.
    enum Kind { subtask, comment, attachment, reminder, myDay };
    struct Source {
        const char* table;
        const char* key;
        const char* value;
        const char* where;
    };
    // The position in this array is selected as the kind number and cast back to Kind below, so
    // both lists must be reordered or extended together.
    static constexpr Source sources[] = {
        {"tasks", "parent_id", "x.completed_at IS NOT NULL", "x.parent_id IS NOT NULL"},  // the subtasks
        {"comments", "task_id", "0", nullptr},
        {"attachments", "task_id", "0", nullptr},
        {"reminders", "task_id", "0", nullptr},
        {"my_day", "task_id", "0", "x.day = ?1"},
    };
    QStringList selects;
    for (int kind = 0; kind < int(std::size(sources)); ++kind) {
        const Source& from = sources[kind];
        const QString key = u"x."_s + QLatin1StringView(from.key);
        // For comments this builds "SELECT 1, x.task_id, 0 FROM comments x" unscoped, and "SELECT
        // 1, x.task_id, 0 FROM scope v JOIN comments x ON x.task_id = v.id" scoped. A source's own
        // condition follows as WHERE in either form.
        QString select = u"SELECT "_s + QString::number(kind) + u", "_s + key + u", "_s +
                         QLatin1StringView(from.value) + u" FROM "_s;
        if (scope.isEmpty()) select += QLatin1StringView(from.table) + u" x"_s;
        else select += u"scope v JOIN "_s + QLatin1StringView(from.table) + u" x ON "_s + key + u" = v.id"_s;
        if (from.where) select += u" WHERE "_s + QLatin1StringView(from.where);
        selects << select;
    }
    // UNION would merge equal rows: two comments on one task both read (1, id, 0) and would count
    // once. UNION ALL keeps both.
    QString sql = selects.join(u" UNION ALL "_s);
    // The scope is named by all the selects, and MATERIALIZED has SQLite evaluate it once for
    // them.
    if (!scope.isEmpty()) sql = u"WITH scope(id) AS MATERIALIZED ("_s + scope + u") "_s + sql;
    auto s = db.prepare(sql);
    s.bind(1, day);
    // Parameter 1 is taken by the day, so scopeArgs[0] binds to ?2, scopeArgs[1] to ?3 and so on.
    for (int i = 0; i < scopeArgs.size(); ++i) s.bind(i + 2, scopeArgs[i]);
    TaskExtras out;
    while (s.step()) {
        Counts* c = out.entry(s, 1);
        if (!c) continue;
        switch (Kind(s.int64(0))) {
        case subtask:
            ++c->subtasks;
            // The third column is 1 for a completed subtask and 0 for an open one, so adding it
            // counts the done ones: rows with 1, 0, 1 leave subtasks at 3 and subtasksDone at 2.
            c->subtasksDone += s.int64(2);
            break;
        case comment: ++c->comments; break;
        case attachment: ++c->attachments; break;
        case reminder: c->hasReminder = true; break;
        case myDay: c->inMyDay = true; break;
        }
    }
    return out;
}

const TaskExtras::Counts* TaskExtras::find(const sql::Statement& statement, int column) const {
    const int type = statement.type(column);
    if (type != SQLITE_TEXT && type != SQLITE_BLOB) return nullptr;
    const Map& map = type == SQLITE_TEXT ? m_text : m_blob;
    if (map.empty()) return nullptr;
    // Declared outside the branch because `bytes` may point into it until the lookup below is
    // finished.
    QByteArray blob;
    QByteArrayView bytes;
    if (type == SQLITE_TEXT) {
        bytes = statement.utf8(column);
    } else {
        blob = statement.variant(column).toByteArray();
        bytes = blob;
    }
    // The map's transparent hash accepts a string_view, so looking up a task does not build a
    // std::string for each row.
    const auto it = map.find(std::string_view(bytes.data(), static_cast<size_t>(bytes.size())));
    return it == map.end() ? nullptr : &it->second;
}

// ---- TaskReader ----

TaskReader::TaskReader(const sql::Statement& statement, const TaskExtras* extras)
    : m_statement(statement),
      m_extras(extras),
      m_texts(std::make_unique<std::array<Shared<QString>, kSharedSlots>>()),
      m_labelLists(std::make_unique<std::array<Shared<QStringList>, kSharedSlots / 8>>()) {
    // This checks only the number of names; their order against Column has to be kept by hand.
    static_assert(std::size(kNames) == columnCount);
    // -1 marks a column the statement does not return. The readers below test for it and answer as
    // they would for NULL.
    m_index.fill(-1);
    const int n = statement.columnCount();
    for (int i = 0; i < n; ++i) {
        const QByteArray name = statement.columnName(i).toUtf8();
        for (int c = 0; c < columnCount; ++c) {
            // When two result columns share a name, the first one wins (as in StatementRow).
            if (m_index[c] < 0 && name == kNames[c]) m_index[c] = i;
        }
    }
}

std::optional<QString> TaskReader::optText(Column c) const {
    const int i = m_index[c];
    if (i < 0) return std::nullopt;
    switch (m_statement.type(i)) {
    case SQLITE_TEXT: {
        const QByteArrayView bytes = m_statement.utf8(i);
        return QString::fromUtf8(bytes.data(), bytes.size());
    }
    case SQLITE_BLOB:
        return readText(m_statement.variant(i));
    default:
        return std::nullopt;
    }
}

QString TaskReader::text(Column c, const QString& fallback) const { return optText(c).value_or(fallback); }

std::optional<QString> TaskReader::optRepeated(Column c) const {
    const int i = m_index[c];
    if (i < 0 || m_statement.type(i) != SQLITE_TEXT) return optText(c);
    const QByteArrayView bytes = m_statement.utf8(i);
    if (bytes.size() > kSharedMaxBytes) return QString::fromUtf8(bytes.data(), bytes.size());
    // The cache is reached through a pointer, so const methods still write to it; one reader must
    // not be used from two threads at once.
    auto& slot = (*m_texts)[qHash(bytes) % kSharedSlots];
    // Different texts can hash to the same slot, so the stored bytes are compared before reuse,
    // and a mismatch overwrites the slot. `set` tells an unused slot from one that holds an empty
    // text.
    if (!slot.set || slot.bytes != bytes) {
        slot.bytes = bytes.toByteArray();
        slot.value = QString::fromUtf8(bytes.data(), bytes.size());
        slot.set = true;
    }
    return slot.value;
}

QString TaskReader::repeated(Column c, const QString& fallback) const {
    return optRepeated(c).value_or(fallback);
}

bool TaskReader::boolean(Column c) const {
    const int i = m_index[c];
    if (i < 0) return false;
    switch (m_statement.type(i)) {
    case SQLITE_INTEGER:
        // Only exactly 1 is true: 2, or the text "1", reads as false.
        return m_statement.int64(i) == 1;
    case SQLITE_FLOAT:
        return m_statement.real(i) == 1.0;
    default:
        return false;
    }
}

int TaskReader::integer(Column c) const {
    const int i = m_index[c];
    if (i < 0) return 0;
    switch (m_statement.type(i)) {
    case SQLITE_INTEGER:
        return toInt(m_statement.int64(i)).value_or(0);
    case SQLITE_FLOAT:
        return toInt(readInteger(m_statement.variant(i))).value_or(0);
    default:
        return 0;
    }
}

// For a blob the returned view points into the caller's `blob`, which must therefore outlive every
// use of the view, as the locals in date() and instant() do.
std::optional<QByteArrayView> TaskReader::utf8(Column c, QByteArray& blob) const {
    const int i = m_index[c];
    if (i < 0) return std::nullopt;
    switch (m_statement.type(i)) {
    case SQLITE_TEXT:
        return m_statement.utf8(i);
    case SQLITE_BLOB:
        blob = m_statement.variant(i).toByteArray();
        return QByteArrayView(blob);
    default:
        return std::nullopt;
    }
}

std::optional<QDate> TaskReader::date(Column c) const {
    QByteArray blob;
    const auto bytes = utf8(c, blob);
    return bytes ? parseDatePartUtf8(*bytes) : std::nullopt;
}

std::optional<QDateTime> TaskReader::instant(Column c) const {
    QByteArray blob;
    const auto bytes = utf8(c, blob);
    return bytes ? parseIsoInstantUtf8(*bytes) : std::nullopt;
}

QStringList TaskReader::labelList(Column c) const {
    const int i = m_index[c];
    if (i < 0) return {};
    switch (m_statement.type(i)) {
    case SQLITE_TEXT: {
        // Most tasks carry no labels, and the others mostly the same few lists.
        const QByteArrayView bytes = m_statement.utf8(i);
        if (bytes == "[]") return {};
        if (bytes.size() > kSharedMaxBytes) return decodeLabels(m_statement.variant(i));
        // This table has 256 / 8 = 32 slots, so the modulus comes from its own size, not from
        // kSharedSlots.
        auto& slot = (*m_labelLists)[qHash(bytes) % m_labelLists->size()];
        if (!slot.set || slot.bytes != bytes) {
            slot.bytes = bytes.toByteArray();
            slot.value = decodeLabels(QString::fromUtf8(bytes.data(), bytes.size()));
            slot.set = true;
        }
        return slot.value;
    }
    case SQLITE_BLOB:
        return decodeLabels(m_statement.variant(i));
    default:
        return {};
    }
}

Task TaskReader::read() const {
    static const QString due = u"due"_s;
    Task t;
    t.id = text(id);
    t.listId = repeated(listId);
    t.parentId = optText(parentId);
    t.title = text(title);
    t.notes = repeated(notes);  // mostly empty
    t.startDate = date(startDate);
    t.dueDate = date(dueDate);
    t.dueTime = optRepeated(dueTime);
    t.isImportant = boolean(isImportant);
    t.assigneeId = optRepeated(assigneeId);
    t.position = text(position);
    t.completedAt = instant(completedAt);
    t.completedBy = optRepeated(completedBy);
    t.createdBy = repeated(createdBy);
    // A missing or unreadable creation time becomes an invalid QDateTime, since this field is not
    // optional here.
    t.createdAt = instant(createdAt).value_or(QDateTime());
    t.listName = optRepeated(listName);
    t.listEmoji = optRepeated(listEmoji);
    t.recurrence = optRepeated(recurrence);
    // An absent or NULL value reads as "due"; an empty text stored in the column stays empty.
    t.recurFrom = repeated(recurFrom, due);
    t.parentTitle = optText(parentTitle);
    t.labels = labelList(labels);
    t.bucket = optRepeated(bucket);
    t.seriesId = optText(seriesId);
    t.postponed = integer(postponed);
    // Given extras, the statement's own count and flag columns are ignored even if present. A task
    // without an entry, or a statement without an id column, leaves these fields at the defaults
    // of Task.
    if (m_extras) {
        if (m_index[id] >= 0) {
            // The lookup uses the raw column rather than t.id, because the decoded string no
            // longer tells whether the id was stored as text or as a blob.
            if (const TaskExtras::Counts* c = m_extras->find(m_statement, m_index[id])) {
                t.subtaskCount = toInt(c->subtasks).value_or(0);
                t.subtaskDone = toInt(c->subtasksDone).value_or(0);
                t.commentCount = toInt(c->comments).value_or(0);
                t.attachmentCount = toInt(c->attachments).value_or(0);
                t.inMyDay = c->inMyDay;
                t.hasReminder = c->hasReminder;
            }
        }
    } else {
        t.inMyDay = boolean(inMyDay);
        t.hasReminder = boolean(hasReminder);
        t.subtaskCount = integer(subtaskCount);
        t.subtaskDone = integer(subtaskDone);
        t.commentCount = integer(commentCount);
        t.attachmentCount = integer(attachmentCount);
    }
    return t;
}

}  // namespace verdanel
