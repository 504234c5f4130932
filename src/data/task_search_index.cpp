#include "data/task_search_index.h"

#include "data/list_ids.h"
#include "data/local_store_sql.h"
#include "data/sqlite_db.h"

#include <QByteArray>
#include <QJsonArray>
#include <QJsonDocument>
#include <QRegularExpression>

#include <algorithm>
#include <cstring>
#include <sqlite3.h>
#include <string_view>

namespace verdanel {

using namespace Qt::StringLiterals;

namespace {

// More tasks written between two searches than this are read again with the whole table.
constexpr size_t kMostWritten = 2000;

// LIKE's folding: ASCII capitals only; every other byte, and so every other character, as it is.
void appendFolded(std::string& out, const char* bytes, size_t size) {
    const size_t at = out.size();
    out.append(bytes, size);
    for (size_t i = at; i < out.size(); ++i)
        if (out[i] >= 'A' && out[i] <= 'Z') out[i] = char(out[i] - 'A' + 'a');
}

std::string folded(const QByteArray& bytes) {
    std::string out;
    appendFolded(out, bytes.constData(), size_t(bytes.size()));
    return out;
}

// The labels as json_each gives their values when the column is a JSON array (anything else
// has no labels): text as it is, numbers and booleans as their SQL text, null as nothing.
void appendLabels(std::string& out, QByteArrayView json) {
    if (json.size() <= 2) return;  // "[]", the usual case
    const QJsonDocument doc = QJsonDocument::fromJson(QByteArray::fromRawData(json.data(), json.size()));
    if (!doc.isArray()) return;
    for (const QJsonValue& v : doc.array()) {
        QByteArray text;
        switch (v.type()) {
        case QJsonValue::String: text = v.toString().toUtf8(); break;
        case QJsonValue::Bool: text = v.toBool() ? "1" : "0"; break;
        case QJsonValue::Double: {
            const double d = v.toDouble();
            text = d == double(qint64(d)) ? QByteArray::number(qint64(d)) : QByteArray::number(d, 'g', 15);
            break;
        }
        case QJsonValue::Array: text = QJsonDocument(v.toArray()).toJson(QJsonDocument::Compact); break;
        case QJsonValue::Object: text = QJsonDocument(v.toObject()).toJson(QJsonDocument::Compact); break;
        default: continue;
        }
        appendFolded(out, text.constData(), size_t(text.size()));
        out.push_back('\0');
    }
}

std::string bytesOf(QByteArrayView v) { return std::string(v.data(), size_t(v.size())); }

struct Word {
    std::string bytes;
    bool label;
};

// A task's columns as the index reads them: its text, then what its place in the views depends
// on: its id, its list, whether it is archived or completed, and the values of the order.
const QString kRowColumns = QStringLiteral("rowid, id, title, notes, labels, list_id, archived_at IS NULL,"
                                           " completed_at IS NULL, due_date, due_time, created_at");
constexpr int kFirstPlaceColumn = 5;
constexpr int kListColumn = 5;
constexpr int kOpenColumn = 7;
constexpr int kLastColumn = 10;

// A hash of the place columns and the id: each value's type, size and bytes. Never 0, which
// marks a row that is gone. Completing a task or opening it again does not move it: the order
// puts open tasks first, but within each part they keep the order of tasks_any_order, where
// completed_at comes after the id and so decides nothing while ids are distinct text.
std::uint64_t placeOf(const sql::Statement& s) {
    size_t hash = 0;
    auto add = [&](int column) {
        const QByteArrayView bytes = s.utf8(column);
        hash = qHashMulti(hash, s.type(column), bytes.size());
        hash = qHashBits(bytes.data(), size_t(bytes.size()), hash);
    };
    add(1);
    for (int column = kFirstPlaceColumn; column <= kLastColumn; ++column)
        if (column != kOpenColumn || s.type(1) != SQLITE_TEXT) add(column);
    return hash ? hash : 1;
}

}  // namespace

QStringList searchWords(const QString& search) {
    static const QRegularExpression blanks(QStringLiteral("\\s+"));
    return search.trimmed().split(blanks, Qt::SkipEmptyParts);
}

TaskSearchIndex::TaskSearchIndex(sql::Database& db) : m_db(db), m_handle(db.handle()) {}

TaskSearchIndex::~TaskSearchIndex() = default;

void TaskSearchIndex::noteWrite(void* self, int, const char* database, const char* table, long long rowid) {
    auto* index = static_cast<TaskSearchIndex*>(self);
    if (!index->m_built) return;
    ++index->m_writes;
    if (std::strcmp(database, "main") != 0) return;
    if (std::strcmp(table, "lists") == 0) index->m_listsWritten = true;
    if (std::strcmp(table, "tasks") != 0 || index->m_tooManyWritten) return;
    index->m_writtenTasks.insert(rowid);
    if (index->m_writtenTasks.size() > kMostWritten) {
        index->m_tooManyWritten = true;
        index->m_writtenTasks.clear();
    }
}

void TaskSearchIndex::bringUpToDate() {
    const std::int64_t changes = sqlite3_total_changes64(m_handle);
    const std::int64_t dataVersion = m_db.scalar(QStringLiteral("PRAGMA data_version"))->toInteger();
    const bool inTransaction = !sqlite3_get_autocommit(m_handle);
    // Rows written again leave their old text behind; past as much again as is live, start over.
    const bool wasteful = m_text.size() > 2 * m_liveText + (size_t(1) << 20);
    if (!m_built || inTransaction || m_tooManyWritten || wasteful || dataVersion != m_dataVersion) {
        m_lastKept = false;
        readAll();
        walkOrder();
    } else if (changes != m_changes || m_writes > 0) {
        m_lastKept = false;
        // A change the hook did not see (a table emptied at once) may have removed tasks.
        bool walk = m_listsWritten || changes - m_changes != m_writes;
        for (const std::int64_t rowid : m_writtenTasks)
            if (readRow(rowid)) walk = true;
        if (walk) walkOrder();
    }
    // What a transaction has written may yet roll back, and rows it rolls back are not noted:
    // the next search reads everything again.
    m_built = !inTransaction;
    m_writtenTasks.clear();
    m_writes = 0;
    m_listsWritten = false;
    m_tooManyWritten = false;
    m_changes = changes;
    m_dataVersion = dataVersion;
}

int TaskSearchIndex::slotOf(std::int64_t rowid) const {
    if (rowid >= 0 && std::uint64_t(rowid) < m_slotByRowid.size() && m_slotByRowid[size_t(rowid)] >= 0)
        return m_slotByRowid[size_t(rowid)];
    return m_slotOfRowid.isEmpty() ? -1 : m_slotOfRowid.value(rowid, -1);
}

void TaskSearchIndex::setSlot(std::int64_t rowid, int slot) {
    if (rowid >= 0 && std::uint64_t(rowid) < 4 * m_rows.size() + 65536) {
        if (std::uint64_t(rowid) >= m_slotByRowid.size()) m_slotByRowid.resize(size_t(rowid) + 1, -1);
        m_slotByRowid[size_t(rowid)] = slot;
    } else {
        m_slotOfRowid.insert(rowid, slot);
    }
}

void TaskSearchIndex::forget() {
    m_lastKept = false;
    m_lastWords.clear();
    m_lastFound.clear();
    m_text.clear();
    m_liveText = 0;
    m_rows.clear();
    m_listOfSlot.clear();
    m_openOfSlot.clear();
    m_slotByRowid.clear();
    m_slotOfRowid.clear();
    m_listIds.clear();
    m_listIndex.clear();
    m_order.clear();
}

void TaskSearchIndex::readAll() {
    forget();
    auto s = m_db.prepare(u"SELECT "_s + kRowColumns + u" FROM tasks WHERE archived_at IS NULL"_s);
    while (s.step()) keepRow(s.int64(0), s);
}

bool TaskSearchIndex::readRow(std::int64_t rowid) {
    auto s = m_db.prepare(u"SELECT "_s + kRowColumns + u" FROM tasks WHERE rowid = ?"_s);
    s.bind(1, qint64(rowid));
    const int slot = slotOf(rowid);
    if (!s.step()) {
        // Gone: it had a place only if it was read before.
        if (slot < 0 || m_rows[size_t(slot)].place == 0) return false;
        m_liveText -= m_rows[size_t(slot)].fieldsSize + m_rows[size_t(slot)].labelsSize;
        m_rows[size_t(slot)] = Row{};
        m_listOfSlot[size_t(slot)] = -1;
        m_openOfSlot[size_t(slot)] = false;
        return true;
    }
    const bool moved = slot < 0 || m_rows[size_t(slot)].place != placeOf(s);
    keepRow(rowid, s);
    return moved;
}

// Keeps the row the statement stands on (the columns of kRowColumns).
void TaskSearchIndex::keepRow(std::int64_t rowid, const sql::Statement& s) {
    int slot = slotOf(rowid);
    if (slot < 0) {
        slot = int(m_rows.size());
        m_rows.emplace_back();
        m_listOfSlot.push_back(-1);
        m_openOfSlot.push_back(false);
        setSlot(rowid, slot);
    }
    Row& row = m_rows[size_t(slot)];
    m_liveText -= row.fieldsSize + row.labelsSize;
    row.id = QString::fromUtf8(s.utf8(1));
    row.at = std::uint32_t(m_text.size());
    // A NULL reads as empty, in which no word is found, as LIKE finds nothing in NULL.
    for (int column = 2; column <= 4; ++column) {
        const QByteArrayView bytes = s.utf8(column);
        appendFolded(m_text, bytes.data(), size_t(bytes.size()));
        m_text.push_back('\0');
    }
    row.fieldsSize = std::uint32_t(m_text.size() - row.at);
    appendLabels(m_text, s.utf8(4));
    row.labelsSize = std::uint32_t(m_text.size() - row.at - row.fieldsSize);
    row.place = placeOf(s);
    m_openOfSlot[size_t(slot)] = s.int64(kOpenColumn) != 0;
    m_liveText += row.fieldsSize + row.labelsSize;
    std::string list = char('0' + s.type(kListColumn)) + bytesOf(s.utf8(kListColumn));
    const auto known = m_listIndex.find(list);
    if (known != m_listIndex.end()) {
        m_listOfSlot[size_t(slot)] = known->second;
    } else {
        m_listOfSlot[size_t(slot)] = int(m_listIds.size());
        m_listIndex.emplace(list, int(m_listIds.size()));
        m_listIds.push_back(std::move(list));
    }
}

void TaskSearchIndex::walkOrder() {
    m_order.clear();
    // Whether each list the rows name exists, as the views' join with lists finds it; asked once
    // per list.
    const store_sql::ListIds lists(m_db);
    std::vector<signed char> listed;
    auto isListed = [&](int list) {
        if (size_t(list) >= listed.size()) listed.resize(m_listIds.size(), -1);
        signed char& known = listed[size_t(list)];
        if (known < 0) {
            const std::string& id = m_listIds[size_t(list)];
            known = lists.contains(id[0] - '0', QByteArrayView(id.data() + 1, qsizetype(id.size() - 1)));
        }
        return known == 1;
    };
    auto s = m_db.prepare(u"SELECT t.rowid FROM tasks t"
                          u" INDEXED BY tasks_any_order WHERE t.archived_at IS NULL ORDER BY "_s +
                          store_sql::kOrderAll);
    while (s.step()) {
        const std::int64_t rowid = s.int64(0);
        int slot = slotOf(rowid);
        if (slot < 0 || m_listOfSlot[size_t(slot)] < 0) {
            readRow(rowid);
            slot = slotOf(rowid);
            if (slot < 0 || m_listOfSlot[size_t(slot)] < 0) continue;
        }
        if (!isListed(m_listOfSlot[size_t(slot)])) continue;
        m_order.push_back(slot);
    }
}

QStringList TaskSearchIndex::matching(const QStringList& searchWords, qsizetype limit) {
    std::vector<Word> words;
    for (const QString& w : searchWords) {
        if (w.size() > 1 && w.startsWith(u'#')) words.push_back({folded(w.mid(1).toLower().toUtf8()), true});
        else words.push_back({folded(w.toUtf8()), false});
        // The fields end at a NUL here: a word holding one, which no typed search does, finds nothing.
        if (words.back().bytes.find('\0') != std::string::npos) return {};
    }
    if (words.empty() || limit == 0) return {};
    bringUpToDate();
    auto matches = [&](const Row& text) {
        const std::string_view fields(m_text.data() + text.at, text.fieldsSize);
        const std::string_view labels(m_text.data() + text.at + text.fieldsSize, text.labelsSize);
        return std::all_of(words.begin(), words.end(), [&](const Word& w) {
            if (!w.label) return fields.find(w.bytes) != std::string_view::npos;
            for (size_t at = 0; at < labels.size();) {
                const size_t end = labels.find('\0', at);
                if (labels.substr(at, end - at).starts_with(w.bytes)) return true;
                at = end + 1;
            }
            return false;
        });
    };
    std::vector<std::string> marked;
    for (const Word& w : words) marked.push_back((w.label ? 'l' : 'w') + w.bytes);
    // Every word of the last search is held by this one's word in its place (a label's as its
    // start): the rows this one finds are among those, in the same order.
    const bool narrower =
        m_lastKept && marked.size() >= m_lastWords.size() &&
        std::equal(m_lastWords.begin(), m_lastWords.end(), marked.begin(), [](const std::string& last, const std::string& now) {
            if (last[0] != now[0]) return false;
            const std::string_view was = std::string_view(last).substr(1), is = std::string_view(now).substr(1);
            return last[0] == 'l' ? is.starts_with(was) : is.find(was) != std::string_view::npos;
        });
    std::vector<int> found;
    auto consider = [&](int slot) {
        if (!matches(m_rows[size_t(slot)])) return true;
        found.push_back(slot);
        return qsizetype(found.size()) != limit;
    };
    if (narrower) {
        for (const int slot : m_lastFound)
            if (!consider(slot)) break;
    } else {
        [&] {
            for (const bool open : {true, false})
                for (const int slot : m_order)
                    if (bool(m_openOfSlot[size_t(slot)]) == open && !consider(slot)) return;
        }();
    }
    QStringList out;
    out.reserve(qsizetype(found.size()));
    for (const int slot : found) out.append(m_rows[size_t(slot)].id);
    // A search cut short by its limit has not found every row: the next one cannot start from it.
    m_lastKept = m_built && qsizetype(found.size()) != limit;
    if (m_lastKept) {
        m_lastWords = std::move(marked);
        m_lastFound = std::move(found);
    }
    if (!m_built) forget();
    return out;
}

}  // namespace verdanel
