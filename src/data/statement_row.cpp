/*
 * Reads a statement's current row by column name. The constructor indexes the names once; value()
 * then gets a position from indexOf(), which tries a small table keyed by address before the full
 * lookup. The statement is held by reference, so it must outlive the adapter.
 */
#include "data/statement_row.h"

#include <cstdint>
#include <cstring>

namespace verdanel {

StatementRow::StatementRow(const sql::Statement& statement) : m_statement(statement) {
    const int n = statement.columnCount();
    // The views in m_index point into m_names: reserve first so they never move.
    m_names.reserve(static_cast<size_t>(n));
    m_index.reserve(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) {
        m_names.push_back(statement.columnName(i).toStdString());
        // emplace keeps an existing key: for columns id, name, id the key id stays at 0, not 2.
        m_index.emplace(std::string_view(m_names.back()), i);
    }
}

int StatementRow::lookUp(QLatin1StringView column) const {
    const auto it = m_index.find(std::string_view(column.data(), static_cast<size_t>(column.size())));
    return it == m_index.end() ? -1 : it->second;
}

int StatementRow::indexOf(QLatin1StringView column) const {
    const char* data = column.data();
    // Fibonacci hashing of the address: literals sit a few bytes apart.
    const auto h = (reinterpret_cast<std::uintptr_t>(data) * 0x9E3779B97F4A7C15ull) >> 56;
    // The shift leaves 8 bits, 0 to 255, one for each of the 256 slots.
    Recent& slot = m_recent[h % m_recent.size()];
    if (slot.data == data && slot.index >= 0) {
        const std::string& name = m_names[static_cast<size_t>(slot.index)];
        // An address can later hold other text, so length and bytes must match too.
        if (name.size() == static_cast<size_t>(column.size()) && std::memcmp(name.data(), data, name.size()) == 0)
            return slot.index;
    }
    const int index = lookUp(column);
    // Absent names are not remembered; a colliding address takes over the slot.
    if (index >= 0) slot = Recent{data, index};
    return index;
}

QVariant StatementRow::value(QLatin1StringView column) const {
    const int i = indexOf(column);
    // An unknown name gives an invalid variant, unlike a NULL column, whose variant holds
    // nullptr_t.
    if (i < 0) return {};
    return m_statement.variant(i);
}

}  // namespace verdanel
