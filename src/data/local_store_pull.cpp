// Applying a pull of the server: its rows and removals, then the waiting mutations once more
// over them, its revision and the labels implied by hashtags, all in one transaction.
//
// A full answer of a large account is tens of megabytes, so the answer is read straight from its
// UTF-8 bytes (simdjson's on-demand parser) into one prepared statement per table and column set:
// no JSON tree, no UTF-16 text, no SQL built per row. Texts are bound as the bytes the parser
// unescaped, arrays and objects as their compact JSON text.
#include "data/local_store.h"
#include "data/local_store_sql.h"
#include "data/refused_answer.h"
#include "data/wire/answers.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <simdjson.h>
#include <sqlite3.h>

#include <algorithm>
#include <array>
#include <cfloat>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <stdexcept>
#include <string>
#include <string_view>
#include <unordered_map>

namespace verdanel {

using namespace Qt::StringLiterals;

namespace {

namespace od = simdjson::ondemand;

// How a row marked deleted (`deleted_at` not null) leaves the store.
enum class Removal {
    Ignored,  // the mark is not looked at: the row is written as it comes
    Row,      // DELETE FROM <table> WHERE <key> = ?
    Task,     // with its subtree and everything hanging on it
    List,     // with its tasks, memberships and activity
    Habit,    // with its logs
    Member,   // DELETE FROM members WHERE list_id = ? AND user_id = ?
};

constexpr int kMaxColumns = 32;

struct PulledTable {
    const char* array;  // key of the answer
    const char* table;
    const char* key;    // key column: its value must be text (none for members)
    std::vector<const char*> columns;  // written when the row carries them, in this order
    Removal removal;
    const char16_t* one;   // one row, as the user is told of it ("una tarea")
    const char16_t* many;  // the array ("las tareas")
};

// The arrays in the order they are applied.
const std::vector<PulledTable>& pulledTables() {
    static const std::vector<PulledTable> tables = {
        {"lists", "lists", "id",
         {"name", "emoji", "color", "owner_id", "is_inbox", "created_at", "updated_at", "kind", "group_id", "columns",
          "status", "notes", "start_date", "target_date", "kpi_current", "kpi_target", "kpi_unit", "merged_into",
          "merge_name", "harvested_at", "no_shells"},
         Removal::List, u"una lista", u"las listas"},
        {"members", "members", nullptr, {"list_id", "user_id", "role", "position", "via_group"}, Removal::Member,
         u"un miembro de una lista", u"los miembros de las listas"},
        {"tasks", "tasks", "id",
         {"list_id", "parent_id", "title", "notes", "start_date", "due_date", "due_time", "recurrence", "recur_from",
          "is_important", "assignee_id", "position", "completed_at", "completed_by", "created_by", "created_at",
          "updated_at", "updated_by", "labels", "bucket", "series_id", "archived_at", "postponed"},
         Removal::Task, u"una tarea", u"las tareas"},
        {"reminders", "reminders", "id", {"task_id", "remind_at", "offset_minutes"}, Removal::Row,
         u"un recordatorio", u"los recordatorios"},
        {"my_day", "my_day", "task_id", {"day", "position"}, Removal::Row, u"una entrada de Mi día", u"Mi día"},
        {"comments", "comments", "id", {"task_id", "list_id", "user_id", "body", "created_at", "updated_at"},
         Removal::Row, u"un comentario", u"los comentarios"},
        {"attachments", "attachments", "id",
         {"task_id", "list_id", "user_id", "name", "size", "mime", "created_at"}, Removal::Row,
         u"un adjunto", u"los adjuntos"},
        {"activity", "activity", "id", {"list_id", "task_id", "actor_id", "kind", "data", "at", "rev"},
         Removal::Ignored, u"una actividad", u"la actividad"},
        {"filters", "filters", "id", {"name", "emoji", "definition", "position"}, Removal::Row,
         u"un filtro", u"los filtros"},
        {"rewards", "rewards", "id", {"reason", "subject", "detail", "amount", "day", "week", "at"}, Removal::Row,
         u"una recompensa", u"las recompensas"},
        {"garden_items", "garden_items", "id", {"kind", "level", "spot", "spent", "data", "created_at"},
         Removal::Row, u"un elemento del jardín", u"el jardín"},
        {"habits", "habits", "id",
         {"name", "icon", "color", "kind", "period", "days_of_week", "target", "unit", "checklist", "reminder_time",
          "started_at", "initial_started_at", "position", "archived_at", "area_id", "moments", "description",
          "end_date", "end_streak", "created_at", "updated_at"},
         Removal::Habit, u"un hábito", u"los hábitos"},
        {"habit_logs", "habit_logs", "id",
         {"habit_id", "period_key", "status", "value", "checked_items", "note", "relapsed_at", "updated_at"},
         Removal::Row, u"un registro de hábito", u"los registros de hábitos"},
        {"habit_moments", "habit_moments", "id",
         {"name", "icon", "start_time", "end_time", "position", "deleted_at"}, Removal::Ignored,
         u"un momento del día", u"los momentos del día"},
        {"achievements", "achievements", "id", {"code", "unlocked_at"}, Removal::Ignored, u"un logro", u"los logros"},
        {"users", "users", "id", {"display_name", "avatar_url", "kind"}, Removal::Ignored,
         u"un usuario", u"los usuarios"},
    };
    return tables;
}

// Emptied by a full answer, in this order; users, the outbox and meta stay.
const char* const kFullPullTables[] = {"lists",       "members",  "tasks",        "reminders",    "my_day",
                                       "filters",     "comments", "activity",     "attachments",  "rewards",
                                       "garden_items", "habits",  "habit_logs",   "habit_moments", "achievements"};

// What the user is told of an answer refused as a whole.
namespace said {
const QString notJson = u"la respuesta del servidor no es JSON válido"_s;
const QString notPull = u"la respuesta del servidor no tiene la forma de una sincronización"_s;
const QString badRevision = u"la respuesta del servidor trae una revisión no válida"_s;
const QString behind = u"el servidor está en una revisión anterior a la de este equipo (¿se restauró una copia de"
                       u" seguridad?); «Sincronizar ahora» en Ajustes trae todo su estado"_s;
}  // namespace said

[[noreturn]] void malformed(const std::string& what, const QString& cause) {
    throw MalformedAnswer("pull: " + what, cause);
}

// A failure of the parser: what is left after the lenient readings below is bytes that are no JSON.
void check(simdjson::error_code error, const char* what) {
    if (error) malformed(std::string(what) + " (" + simdjson::error_message(error) + ")", said::notJson);
}

// One value of a row as it is bound: absent (the row does not carry the column), null, an
// integer, a real or UTF-8 text.
struct Cell {
    enum Kind : uint8_t { Absent, Null, Int, Real, Text };
    Kind kind = Absent;
    qint64 i = 0;
    double d = 0;
    std::string_view text;

    bool present() const { return kind != Absent; }
    bool holds() const { return kind != Absent && kind != Null; }
};

// A JSON number bound as the store binds numbers: integral values below 9e15 as integers,
// others as reals.
Cell numberCell(double d) {
    Cell c;
    if (std::isfinite(d) && d == std::trunc(d) && std::fabs(d) < 9.0e15) {
        c.kind = Cell::Int;
        c.i = static_cast<qint64>(d);
    } else {
        c.kind = Cell::Real;
        c.d = d;
    }
    return c;
}

// The unescaped key of an object's field; false for a key the parser does not unescape (an escaped
// surrogate without its pair), which names no column. Any other failure is the answer's.
bool readKey(simdjson::simdjson_result<od::field>& field, std::string_view& key) {
    const simdjson::error_code error = field.unescaped_key().get(key);
    if (error == simdjson::STRING_ERROR) return false;
    check(error, "unreadable key");
    return true;
}

// A number the parser does not read (beyond the range of a double, a 20-digit integer) is read as
// the nearest double, so that one odd value does not refuse the whole answer.
Cell outsizedNumber(od::value& value) {
    const std::string token(value.raw_json_token());
    double d = std::strtod(token.c_str(), nullptr);
    if (std::isnan(d)) d = 0;
    return numberCell(std::clamp(d, -DBL_MAX, DBL_MAX));
}

// A text the parser does not unescape (an escaped surrogate without its pair) is read as every
// other answer reads it, with a replacement character in its place.
Cell oddText(od::value& value, std::string& scratch) {
    const std::string_view raw = value.raw_json_token();
    const QByteArray wrapped = "[" + QByteArray(raw.data(), qsizetype(raw.size())) + "]";
    const QJsonValue read = decodeAnswer(wrapped).toArray().at(0);
    if (!read.isString()) malformed("unreadable text", said::notJson);
    const QByteArray bytes = read.toString().toUtf8();
    scratch.assign(bytes.constData(), size_t(bytes.size()));
    Cell c;
    c.kind = Cell::Text;
    c.text = scratch;
    return c;
}

// Reads the value into a cell; arrays and objects become their compact text in `scratch`, which
// must stay untouched while the cell is used.
Cell readCell(od::value value, std::string& scratch) {
    od::json_type type;
    check(value.type().get(type), "unreadable value");
    Cell c;
    switch (type) {
    case od::json_type::null: {
        bool isNull = false;
        check(value.is_null().get(isNull), "unreadable null");
        if (!isNull) malformed("unreadable null", said::notJson);
        c.kind = Cell::Null;
        return c;
    }
    case od::json_type::boolean: {
        bool b = false;
        check(value.get_bool().get(b), "unreadable boolean");
        c.kind = Cell::Int;
        c.i = b ? 1 : 0;
        return c;
    }
    case od::json_type::number: {
        od::number_type numberType;
        if (value.get_number_type().get(numberType)) return outsizedNumber(value);
        if (numberType == od::number_type::signed_integer) {
            int64_t i = 0;
            if (value.get_int64().get(i)) return outsizedNumber(value);
            if (i > -9000000000000000LL && i < 9000000000000000LL) {
                c.kind = Cell::Int;
                c.i = i;
                return c;
            }
            return numberCell(static_cast<double>(i));
        }
        if (numberType == od::number_type::unsigned_integer) {
            uint64_t u = 0;
            if (value.get_uint64().get(u)) return outsizedNumber(value);
            return numberCell(static_cast<double>(u));
        }
        double d = 0;
        if (value.get_double().get(d)) return outsizedNumber(value);
        return numberCell(d);
    }
    case od::json_type::string: {
        if (value.get_string().get(c.text)) return oddText(value, scratch);
        c.kind = Cell::Text;
        return c;
    }
    case od::json_type::array:
    case od::json_type::object: {
        std::string_view raw;
        if (type == od::json_type::array) {
            od::array a;
            check(value.get_array().get(a), "unreadable array");
            check(a.raw_json().get(raw), "unreadable array");
        } else {
            od::object o;
            check(value.get_object().get(o), "unreadable object");
            check(o.raw_json().get(raw), "unreadable object");
        }
        scratch.resize(raw.size());
        size_t length = 0;
        check(simdjson::minify(raw.data(), raw.size(), scratch.data(), length), "unreadable JSON value");
        scratch.resize(length);
        c.kind = Cell::Text;
        c.text = scratch;
        return c;
    }
    }
    malformed("unreadable value", said::notJson);
}

// Prepared statements of one pull, finalized with it.
class Statements {
public:
    explicit Statements(sql::Database& db) : m_db(db) {}
    ~Statements() {
        for (auto& [key, s] : m_cache) sqlite3_finalize(s);
    }
    Statements(const Statements&) = delete;
    Statements& operator=(const Statements&) = delete;

    // The statement for `key`, prepared from `sql()` the first time.
    template <typename MakeSql>
    sqlite3_stmt* get(quint64 key, MakeSql sql) {
        auto it = m_cache.find(key);
        if (it != m_cache.end()) {
            sqlite3_reset(it->second);
            return it->second;
        }
        const std::string text = sql();
        sqlite3_stmt* s = nullptr;
        const int rc = sqlite3_prepare_v3(m_db.handle(), text.c_str(), int(text.size()), SQLITE_PREPARE_PERSISTENT,
                                          &s, nullptr);
        if (rc != SQLITE_OK) m_db.fail(rc);
        m_cache.emplace(key, s);
        return s;
    }

    void bind(sqlite3_stmt* s, int index, const Cell& c) {
        int rc = SQLITE_OK;
        switch (c.kind) {
        case Cell::Absent:
        case Cell::Null: rc = sqlite3_bind_null(s, index); break;
        case Cell::Int: rc = sqlite3_bind_int64(s, index, c.i); break;
        case Cell::Real: rc = sqlite3_bind_double(s, index, c.d); break;
        case Cell::Text:
            // A null pointer would bind NULL: an empty text must stay a text.
            rc = sqlite3_bind_text(s, index, c.text.data() ? c.text.data() : "", int(c.text.size()), SQLITE_STATIC);
            break;
        }
        if (rc != SQLITE_OK) m_db.fail(rc);
    }

    // Steps to the end; the engine's result code on failure (0 when done). The engine's message
    // of a failure is kept in `error()` as it was at that moment: resetting the statement or
    // running another one replaces the connection's own.
    int run(sqlite3_stmt* s) {
        int rc;
        while ((rc = sqlite3_step(s)) == SQLITE_ROW) {
        }
        if (rc != SQLITE_DONE) m_error = QString::fromUtf8(sqlite3_errmsg(m_db.handle()));
        sqlite3_reset(s);
        return rc == SQLITE_DONE ? 0 : rc;
    }
    const QString& error() const { return m_error; }

private:
    sql::Database& m_db;
    std::unordered_map<quint64, sqlite3_stmt*> m_cache;
    QString m_error;
};

// A row's key as it goes into a message: its text (cut short when long), else its JSON form.
QString keyText(const Cell& c) {
    constexpr qsizetype kLongest = 80;
    QString text;
    switch (c.kind) {
    case Cell::Absent: return u"(none)"_s;
    case Cell::Null: return u"null"_s;
    case Cell::Int: return QString::number(c.i);
    case Cell::Real: return QString::number(c.d);
    case Cell::Text: text = QString::fromUtf8(c.text.data(), qsizetype(c.text.size())); break;
    }
    if (text.size() > kLongest) text = text.left(kLongest) + u"…"_s;
    return u"\""_s + text + u"\""_s;
}

// A row's key as the user reads it between quotes: its text (cut short when long) or its JSON form.
QString keyWords(const Cell& c) {
    const QString text = keyText(c);
    return c.kind == Cell::Text ? text.mid(1, text.size() - 2) : text;
}

// Statement keys: table index, the set of columns carried and the form.
enum Form : quint64 { Upsert = 0, Plain = 1, UpdateOnly = 2, Other = 3 };
quint64 statementKey(size_t table, quint32 mask, quint64 form) {
    return (quint64(table) << 40) | (form << 36) | mask;
}

// The answer's bytes as simdjson wants them: with padding readable after the end, copied only when
// the buffer has no room for it.
struct PaddedAnswer {
    explicit PaddedAnswer(const QByteArray& bytes) {
        if (size_t(bytes.capacity() - bytes.size()) >= simdjson::SIMDJSON_PADDING && !bytes.isNull()) {
            view = simdjson::padded_string_view(bytes.constData(), size_t(bytes.size()), size_t(bytes.capacity()));
        } else {
            copy = simdjson::padded_string(bytes.constData(), size_t(bytes.size()));
            view = copy;
        }
    }
    simdjson::padded_string copy;
    simdjson::padded_string_view view;
};

// Whether the users of an answer (the bytes of its array) are the rows stored, each with every
// column: then replacing the table would write it as it stands.
bool usersAsStored(sql::Database& db, std::string_view array) {
    const QJsonDocument doc = QJsonDocument::fromJson(QByteArray::fromRawData(array.data(), qsizetype(array.size())));
    if (!doc.isArray()) return false;
    const QJsonArray rows = doc.array();
    QHash<QString, std::array<QJsonValue, 3>> stored;
    {
        auto s = db.prepare(u"SELECT id, display_name, avatar_url, kind FROM users"_s);
        auto cell = [&](int c) { return s.type(c) == SQLITE_NULL ? QJsonValue(QJsonValue::Null) : QJsonValue(s.text(c)); };
        while (s.step()) stored.insert(s.text(0), {cell(1), cell(2), cell(3)});
    }
    if (stored.size() != rows.size()) return false;
    for (const QJsonValue& value : rows) {
        const QJsonObject row = value.toObject();
        const auto it = stored.constFind(row.value(u"id").toString());
        if (!row.value(u"id").isString() || it == stored.cend()) return false;
        const std::array<QJsonValue, 3> cells{row.value(u"display_name"), row.value(u"avatar_url"), row.value(u"kind")};
        for (size_t c = 0; c < cells.size(); ++c) {
            const QJsonValue& v = cells[c];
            if (!(v.isString() || v.isNull()) || v != (*it)[c]) return false;
        }
        stored.erase(it);
    }
    return true;
}

// The answer's top level, read in one pass in the answer's own order: the revision, the full
// flag and where each array lies. The tables are applied in a fixed order that is not the
// answer's, and looking each key up in turn made the parser skip over the largest arrays once for
// every key that lay behind them (several times the whole task array); instead each array is
// parsed again from its own bytes when its turn comes.
class AnswerParts {
public:
    AnswerParts(od::parser& parser, const simdjson::padded_string_view& answer) : m_parser(parser), m_answer(answer) {
        od::document doc;
        simdjson::error_code error = parser.iterate(m_answer).get(doc);
        if (error == simdjson::UTF8_ERROR) {
            // Bytes that are not UTF-8 read as replacement characters, as in every other answer;
            // the parser validates the whole answer up front, so no other one pays for this.
            const QByteArray repaired = withMalformedUtf8Replaced(
                QByteArray::fromRawData(answer.data(), qsizetype(answer.size())));
            m_repaired = simdjson::padded_string(repaired.constData(), size_t(repaired.size()));
            m_answer = m_repaired;
            error = parser.iterate(m_answer).get(doc);
        }
        check(error, "the answer is not JSON");
        od::object object;
        if (const simdjson::error_code notObject = doc.get_object().get(object)) {
            // A JSON value that is no object says so; an answer that is no JSON at all says that.
            od::json_type type{};
            if (notObject != simdjson::INCORRECT_TYPE) check(notObject, "the answer is not JSON");
            check(doc.type().get(type), "the answer is not JSON");
            malformed("the answer is not a JSON object", said::notPull);
        }
        for (auto field : object) {
            std::string_view key;
            if (!readKey(field, key)) continue;  // none of the keys read
            if (find(key)) continue;  // a repeated key: the first one holds
            od::value value;
            check(field.value().get(value), "unreadable answer");
            od::json_type type{};
            check(value.type().get(type), "unreadable answer");
            Part part;
            part.key = std::string(key);
            if (key == "rev") {
                std::string scratch;
                const Cell c = readCell(value, scratch);
                if (c.kind == Cell::Int) {
                    if (c.i < 0) malformed("the revision is negative", said::badRevision);
                    rev = c.i;
                } else if (c.kind != Cell::Null) {
                    malformed("the revision is not an integer", said::badRevision);
                }
            } else if (key == "full") {
                if (type == od::json_type::boolean) check(value.get_bool().get(full), "unreadable answer");
            } else if (type == od::json_type::array) {
                od::array array;
                check(value.get_array().get(array), "unreadable array");
                check(array.raw_json().get(part.raw), "unreadable array");
                part.kind = Part::Array;
            } else if (type == od::json_type::null) {
                part.kind = Part::Null;
            }
            m_parts.push_back(std::move(part));
        }
    }

    std::optional<qint64> rev;  // nullopt: the answer has none
    bool full = false;

    // The array under `key`, parsed from its bytes; false when the key is missing or null.
    // Anything else is a malformed answer, which must not be half applied. The array is valid
    // until the next call.
    bool array(const char* key, const QString& cause, od::array& out) {
        const Part* part = find(key);
        if (!part || part->kind == Part::Null) return false;
        if (part->kind != Part::Array) malformed(std::string("\"") + key + "\" is not an array", cause);
        // The bytes after the array (the rest of the answer and its padding) are its padding.
        const size_t offset = size_t(part->raw.data() - m_answer.data());
        const simdjson::padded_string_view bytes(part->raw.data(), part->raw.size(), m_answer.capacity() - offset);
        check(m_parser.iterate(bytes).get(m_current), "unreadable array");
        check(m_current.get_array().get(out), "unreadable array");
        return true;
    }
    // The bytes of the array under `key`; empty when it is missing or no array.
    std::string_view rawArray(const char* key) const {
        const Part* part = find(key);
        return part && part->kind == Part::Array ? part->raw : std::string_view();
    }

private:
    struct Part {
        enum Kind : uint8_t { Other, Null, Array };
        std::string key;
        Kind kind = Other;
        std::string_view raw;
    };
    const Part* find(std::string_view key) const {
        for (const Part& p : m_parts)
            if (p.key == key) return &p;
        return nullptr;
    }

    od::parser& m_parser;
    simdjson::padded_string m_repaired;  // the answer with its malformed UTF-8 replaced, when it had some
    simdjson::padded_string_view m_answer;
    std::vector<Part> m_parts;
    od::document m_current;
};

QString qtext(std::string_view s) { return QString::fromUtf8(s.data(), qsizetype(s.size())); }

}  // namespace

bool LocalStore::applyPull(const QJsonObject& answer, const QString& userId, std::optional<qint64> since,
                           const QList<SentOccurrence>& sent) {
    return applyPull(QJsonDocument(answer).toJson(QJsonDocument::Compact), userId, since, sent);
}

bool LocalStore::applyPull(const QByteArray& body, const QString& userId, std::optional<qint64> since,
                           const QList<SentOccurrence>& sent) {
    const PaddedAnswer padded(body);
    od::parser parser;
    // Read before anything is written: a bad revision refuses the whole answer.
    AnswerParts answer(parser, padded.view);
    const std::optional<qint64> rev = answer.rev;
    const bool full = answer.full;

    bool applied = false;
    _tx([&] {
        // An answer to a request made from another revision arrives late: another connection (the
        // application, or its background pull) stored newer rows meanwhile.
        const qint64 stored = this->rev();
        if (since && *since != stored) return;
        // A full answer is the server's whole state, even one older than the stored one (a server
        // put back from a backup); an incremental one from behind is no "everything since".
        if (!full && rev && *rev < stored) malformed("the revision is behind the stored one", said::behind);

        // Occurrences made here and sent: an incremental answer tells which the server made too.
        const bool settleSent = !sent.isEmpty() && !full;
        QSet<QString> carriedTasks;  // the task ids of this answer, read only while some are to settle

        Statements statements(*_db);
        const auto& tables = pulledTables();

        // A full answer fills emptied tables: plain inserts, and the secondary indexes built once
        // at the end instead of row by row.
        std::vector<std::pair<QString, QString>> dropped;  // index name, its SQL
        auto restoreIndexes = [&] {
            for (const auto& [name, sql] : dropped) _db->execScript(sql);
            dropped.clear();
        };
        bool plain = false;
        if (full) {
            {
                auto s = _db->prepare(
                    u"SELECT name, sql FROM sqlite_master WHERE type = 'index' AND sql IS NOT NULL AND tbl_name IN"
                    u" ('lists', 'members', 'tasks', 'reminders', 'comments', 'attachments', 'activity', 'habit_logs')"_s);
                while (s.step()) dropped.emplace_back(s.text(0), s.text(1));
            }
            for (const auto& [name, sql] : dropped) _db->execScript(u"DROP INDEX "_s + name);
            ++_viewWrites.unseen;
            for (const char* table : kFullPullTables) _db->exec(u"DELETE FROM "_s + QLatin1String(table));
            plain = true;
            // Every task row is this answer's: marking them for the hashtag pass in one statement
            // afterwards marks the same rows as the insert trigger would, without running it for
            // each insert (which cost as much as the inserts themselves).
            _db->execScript(u"DROP TRIGGER IF EXISTS temp.hashtag_rows_insert"_s);
            // The lists' task counts likewise: counted once over the filled table.
            _setListCountsAside();
        }
        auto markHashtagRows = [&] {
            if (!full) return;
            _db->execScript(store_sql::kHashtagInsertTrigger);
            _db->exec(u"INSERT OR IGNORE INTO temp.hashtag_rows (id) SELECT id FROM main.tasks WHERE instr(title, '#') > 0"_s);
        };
        // Removals walk subtrees and lists through the indexes.
        auto leavePlain = [&] {
            if (!plain) return;
            restoreIndexes();
            plain = false;
        };

        std::array<Cell, kMaxColumns> cells;
        std::array<std::string, kMaxColumns> scratch;
        Cell key;
        std::string keyScratch;
        for (size_t ti = 0; ti < tables.size(); ++ti) {
            const PulledTable& t = tables[ti];
            od::array rows;
            const bool carried = answer.array(
                t.array, u"el servidor envió "_s + QString::fromUtf16(t.many) + u" en una forma que no es una lista"_s, rows);
            // The users table is replaced whole, but only by an answer that carries it, and not
            // when it carries the rows stored (as nearly every answer does), which writes nothing.
            if (std::strcmp(t.table, "users") == 0 && carried) {
                if (usersAsStored(*_db, answer.rawArray(t.array))) continue;
                _db->exec(u"DELETE FROM users"_s);
            }
            if (!carried) continue;

            const int n = int(t.columns.size());
            // The names as views, measured once rather than at every comparison of every row.
            std::array<std::string_view, kMaxColumns> names;
            for (int c = 0; c < n; ++c) names[size_t(c)] = t.columns[size_t(c)];
            const std::string_view keyName = t.key ? std::string_view(t.key) : std::string_view();
            const bool habitLogs = std::strcmp(t.table, "habit_logs") == 0;
            const bool achievements = std::strcmp(t.table, "achievements") == 0;
            const bool gardenItems = std::strcmp(t.table, "garden_items") == 0;
            // A row the store refuses (a required column left empty, say) ends the pull naming the
            // table, the row (its key, or a membership's list and user) and the engine's own reason.
            auto refuse = [&](int rc, const QString& reason) {
                const bool member = t.removal == Removal::Member;
                const QString row = member ? keyText(cells[0]) + u" / "_s + keyText(cells[1]) : keyText(key);
                const QString what =
                    u"pull: the "_s + QLatin1String(t.table) + u" row "_s + row + u" was refused: "_s + reason;
                // A fault of this computer's storage met while writing the row is reported as such.
                if (sql::storageFaultOf(rc) != sql::StorageFault::other) _db->fail(rc, what);
                QString cause = u"el servidor envió "_s + QString::fromUtf16(t.one) + u" («"_s +
                                (member ? keyWords(cells[0]) + u"» / «"_s + keyWords(cells[1]) : keyWords(key)) +
                                u"») que este equipo no puede guardar"_s;
                static const QLatin1StringView kNotNull("NOT NULL constraint failed: ");
                if (reason.startsWith(kNotNull))
                    cause += u": le falta «"_s + reason.mid(reason.lastIndexOf(u'.') + 1) + u"»"_s;
                throw RefusedRow(rc, what, cause);
            };
            auto run = [&](sqlite3_stmt* s) {
                if (const int rc = statements.run(s)) refuse(rc, statements.error());
            };
            for (auto element : rows) {
                od::object row;
                if (element.get_object().get(row))
                    malformed(std::string("an element of \"") + t.array + "\" is not an object",
                              u"el servidor envió "_s + QString::fromUtf16(t.one) + u" ilegible"_s);
                for (int c = 0; c < n; ++c) cells[size_t(c)] = Cell();
                key = Cell();
                bool deletedMark = false;
                int hint = 0;  // rows of one answer carry their keys in the same order
                for (auto field : row) {
                    std::string_view name;
                    if (!readKey(field, name)) continue;
                    int column = -1;
                    if (hint < n && name == names[size_t(hint)]) {
                        column = hint;
                    } else {
                        for (int c = 0; c < n; ++c)
                            if (name == names[size_t(c)]) {
                                column = c;
                                break;
                            }
                    }
                    if (column >= 0) {
                        hint = column + 1;
                        cells[size_t(column)] = readCell(field.value(), scratch[size_t(column)]);
                        if (name == "deleted_at") deletedMark = cells[size_t(column)].holds();
                    } else if (t.key && name == keyName) {
                        key = readCell(field.value(), keyScratch);
                    } else if (name == "deleted_at") {
                        deletedMark = readCell(field.value(), keyScratch).holds();
                    }
                }

                if (t.removal == Removal::Member) {
                    if (deletedMark) {
                        leavePlain();
                        sqlite3_stmt* s = statements.get(statementKey(ti, 0, Other), [] {
                            return std::string("DELETE FROM members WHERE list_id = ? AND user_id = ?");
                        });
                        statements.bind(s, 1, cells[0]);
                        statements.bind(s, 2, cells[1]);
                        run(s);
                        continue;
                    }
                    sqlite3_stmt* s = statements.get(statementKey(ti, 1, Other), [] {
                        return std::string("INSERT OR REPLACE INTO members (list_id, user_id, role, position, via_group)"
                                           " VALUES (?, ?, ?, ?, ?)");
                    });
                    if (!cells[3].holds()) {
                        cells[3].kind = Cell::Text;
                        cells[3].text = std::string_view("", 0);
                    }
                    for (int c = 0; c < 5; ++c) statements.bind(s, c + 1, cells[size_t(c)]);
                    run(s);
                    continue;
                }

                if (key.kind != Cell::Text)
                    malformed(std::string("a row of \"") + t.array + "\" has no text " + t.key,
                              u"el servidor envió "_s + QString::fromUtf16(t.one) + u" sin identificador"_s);
                if (settleSent && t.removal == Removal::Task) carriedTasks.insert(qtext(key.text));
                if (t.removal != Removal::Ignored && deletedMark) {
                    leavePlain();
                    const QString id = qtext(key.text);
                    switch (t.removal) {
                    case Removal::Task: _deleteTask(id); break;
                    case Removal::List: _deleteList(id); break;
                    case Removal::Habit:
                        _db->exec(u"DELETE FROM habit_logs WHERE habit_id = ?"_s, id);
                        _db->exec(u"DELETE FROM habits WHERE id = ?"_s, id);
                        break;
                    default:
                        _db->exec(u"DELETE FROM "_s + QLatin1String(t.table) + u" WHERE "_s + QLatin1String(t.key) +
                                      u" = ?"_s,
                                  id);
                    }
                    continue;
                }

                // One row per (habit, period) and per achievement code: another id gives way.
                if (habitLogs) {
                    sqlite3_stmt* s = statements.get(statementKey(ti, 0, Other), [] {
                        return std::string("DELETE FROM habit_logs WHERE habit_id = ? AND period_key = ? AND id <> ?");
                    });
                    statements.bind(s, 1, cells[0]);
                    statements.bind(s, 2, cells[1]);
                    statements.bind(s, 3, key);
                    run(s);
                } else if (achievements) {
                    sqlite3_stmt* s = statements.get(statementKey(ti, 0, Other), [] {
                        return std::string("DELETE FROM achievements WHERE code = ? AND id <> ?");
                    });
                    statements.bind(s, 1, cells[0]);
                    statements.bind(s, 2, key);
                    run(s);
                } else if (gardenItems && !cells[4].holds()) {
                    cells[4].kind = Cell::Text;  // always written, "{}" when there is none
                    cells[4].text = "{}";
                }

                // Only the columns the row carries are written.
                quint32 mask = 0;
                for (int c = 0; c < n; ++c)
                    if (cells[size_t(c)].present()) mask |= 1u << c;
                auto columnsSql = [&](std::string& sql) {
                    sql += "INSERT INTO ";
                    sql += t.table;
                    sql += " (";
                    sql += t.key;
                    for (int c = 0; c < n; ++c)
                        if (mask & (1u << c)) (sql += ", ") += t.columns[size_t(c)];
                    sql += ") VALUES (?";
                    for (int c = 0; c < n; ++c)
                        if (mask & (1u << c)) sql += ", ?";
                    sql += ")";
                };
                auto bindRow = [&](sqlite3_stmt* s, bool keyFirst) {
                    int index = 1;
                    if (keyFirst) statements.bind(s, index++, key);
                    for (int c = 0; c < n; ++c)
                        if (mask & (1u << c)) statements.bind(s, index++, cells[size_t(c)]);
                    if (!keyFirst) statements.bind(s, index, key);
                };
                auto upsert = [&]() -> int {
                    sqlite3_stmt* s = statements.get(statementKey(ti, mask, Upsert), [&] {
                        std::string sql;
                        columnsSql(sql);
                        sql += " ON CONFLICT (";
                        sql += t.key;
                        sql += ") DO ";
                        if (!mask) return sql + "NOTHING";
                        sql += "UPDATE SET ";
                        bool first = true;
                        for (int c = 0; c < n; ++c) {
                            if (!(mask & (1u << c))) continue;
                            if (!first) sql += ", ";
                            first = false;
                            ((sql += t.columns[size_t(c)]) += " = excluded.") += t.columns[size_t(c)];
                        }
                        return sql;
                    });
                    bindRow(s, true);
                    return statements.run(s);
                };

                int rc = 0;
                if (plain) {
                    sqlite3_stmt* s = statements.get(statementKey(ti, mask, Plain), [&] {
                        std::string sql;
                        columnsSql(sql);
                        return sql;
                    });
                    bindRow(s, true);
                    rc = statements.run(s);
                    // The same key twice in one answer: the later row updates the earlier one.
                    if (rc == SQLITE_CONSTRAINT_PRIMARYKEY || rc == SQLITE_CONSTRAINT_UNIQUE) rc = upsert();
                } else {
                    rc = upsert();
                }
                if (rc == SQLITE_CONSTRAINT_NOTNULL && mask) {
                    // The INSERT half checks NOT NULL columns before it meets the conflict, so a row
                    // that carries only some columns fails here even when it exists. Such a row
                    // updates just what it carries; a new one stays refused, for the insert's reason.
                    const QString reason = statements.error();
                    sqlite3_stmt* s = statements.get(statementKey(ti, mask, UpdateOnly), [&] {
                        std::string sql = std::string("UPDATE ") + t.table + " SET ";
                        bool first = true;
                        for (int c = 0; c < n; ++c) {
                            if (!(mask & (1u << c))) continue;
                            if (!first) sql += ", ";
                            first = false;
                            (sql += t.columns[size_t(c)]) += " = ?";
                        }
                        return ((sql += " WHERE ") += t.key) += " = ?";
                    });
                    bindRow(s, false);
                    run(s);
                    if (_db->changes() == 0) refuse(rc, reason);
                } else if (rc) {
                    refuse(rc, statements.error());
                }
            }
        }
        markHashtagRows();
        leavePlain();
        if (full) {
            _watchListCounts();
            _fillListCounts();
        }

        for (const char* key : {"removed_lists", "removed_task_ids"}) {
            const bool lists = std::strcmp(key, "removed_lists") == 0;
            od::array ids;
            if (!answer.array(key, lists ? u"el servidor quitó listas sin decir cuáles"_s
                                         : u"el servidor quitó tareas sin decir cuáles"_s, ids))
                continue;
            for (auto element : ids) {
                od::value value;
                check(element.get(value), "unreadable removal");
                const Cell id = readCell(value, keyScratch);  // read as the rows' ids are
                if (id.kind != Cell::Text)
                    malformed(lists ? "a removed list id is not text" : "a removed task id is not text",
                              lists ? u"el servidor quitó una lista sin decir cuál"_s
                                    : u"el servidor quitó una tarea sin decir cuál"_s);
                if (lists) _deleteList(qtext(id.text));
                else _deleteTask(qtext(id.text));
            }
        }

        // (A full answer is the server's whole state: what it did not make went with the emptied tables.)
        if (settleSent) _settleSentOccurrences(sent, stored, carriedTasks);

        // Waiting mutations go over the server's rows again, every one of them, page by page.
        constexpr int kPage = 500;
        qint64 after = 0;
        for (;;) {
            const QList<PendingOp> page = pendingOps(kPage, after);
            for (const PendingOp& op : page) _applyLocal(op.entity, op.id, op.op, op.fields, userId);
            if (page.size() < kPage) break;
            after = page.last().seq;
        }

        // An answer without a revision stores a value that reads as revision 0.
        setMeta(u"rev"_s, rev ? QString::number(*rev) : u"null"_s);

        _hashtagsAsLabels();
        applied = true;
    });
    if (applied) _changed();
    return applied;
}

}  // namespace verdanel
