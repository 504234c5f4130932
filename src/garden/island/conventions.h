#pragma once

// Arithmetic conventions shared by all island code. The island must come out pixel for pixel the
// same on every machine and build type, so rounding, remainders, hashing, map order and sorting are
// fixed here once instead of being left to the language defaults.

#include <QHash>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <utility>
#include <vector>

namespace verdanel::island {

// Rounds halves away from zero (162.5 -> 163, -0.5 -> -1), exactly as std::round does, but inline
// (the library call costs more than the terrain arithmetic around it). v - trunc(v) is exact.
inline double roundHalfAway(double v) {
    const double t = std::trunc(v);
    return std::fabs(v - t) >= 0.5 ? t + std::copysign(1.0, v) : t;
}

// Floor as an integer through the truncating conversion. A baseline x86-64 build has no rounding
// instruction, so std::floor and std::trunc expand to long sequences that cost more than the
// noise and terrain arithmetic around them. Exact for |v| < 2^63, far beyond any coordinate,
// lattice index or level here; double(floorToInt(v)) equals std::floor(v) but for the sign of a
// zero result.
inline int64_t floorToInt(double v) {
    const auto t = static_cast<int64_t>(v);
    return t - (v < static_cast<double>(t) ? 1 : 0);
}
inline int ifloor(double v) { return static_cast<int>(floorToInt(v)); }

// roundHalfAway as an integer, on the same truncation (v - t is exact).
inline int iround(double v) {
    const auto t = static_cast<int64_t>(v);
    const double f = v - static_cast<double>(t);
    return static_cast<int>(f >= 0.5 ? t + 1 : (f <= -0.5 ? t - 1 : t));
}

// Non-negative remainder: mod(-1, 4) is 3 (C++ % would give -1).
inline int mod(int a, int n) {
    const int r = a % n;
    return r < 0 ? r + n : r;
}
inline double mod(double a, double n) {
    const double r = std::fmod(a, n);
    return r < 0 ? r + n : r;
}

inline double clampD(double v, double lo, double hi) { return v < lo ? lo : (v > hi ? hi : v); }

// Hash arithmetic wraps around at 2^32: products and sums are taken on uint32_t, never on int
// (signed overflow is undefined).
inline uint32_t u32(int64_t v) { return static_cast<uint32_t>(static_cast<uint64_t>(v)); }
inline uint32_t mul32(uint32_t a, uint32_t b) { return a * b; }

// A map that remembers insertion order (QMap sorts its keys, QHash has no order): a flat vector
// of entries plus an index by key. Entries are never removed.
template <typename K, typename V>
class OrderedMap {
public:
    using Entry = std::pair<K, V>;

    bool contains(const K& key) const { return index_.contains(key); }
    int size() const { return static_cast<int>(entries_.size()); }
    bool isEmpty() const { return entries_.empty(); }

    // The value of the key, inserted default-constructed at the end when new.
    V& operator[](const K& key) {
        auto it = index_.constFind(key);
        if (it != index_.constEnd()) return entries_[static_cast<size_t>(*it)].second;
        index_.insert(key, static_cast<int>(entries_.size()));
        entries_.emplace_back(key, V{});
        return entries_.back().second;
    }
    // Inserts or replaces; a replaced key keeps its place.
    void insert(const K& key, V value) { (*this)[key] = std::move(value); }
    // Inserts only when new; answers whether it did.
    bool tryInsert(const K& key, V value) {
        if (contains(key)) return false;
        (*this)[key] = std::move(value);
        return true;
    }
    const V* find(const K& key) const {
        auto it = index_.constFind(key);
        return it == index_.constEnd() ? nullptr : &entries_[static_cast<size_t>(*it)].second;
    }
    V value(const K& key, V fallback = V{}) const {
        const V* v = find(key);
        return v ? *v : fallback;
    }

    auto begin() const { return entries_.begin(); }
    auto end() const { return entries_.end(); }
    auto begin() { return entries_.begin(); }
    auto end() { return entries_.end(); }
    const std::vector<Entry>& entries() const { return entries_; }

    friend bool operator==(const OrderedMap& a, const OrderedMap& b) { return a.entries_ == b.entries_; }

private:
    std::vector<Entry> entries_;
    QHash<K, int> index_;
};

// Sorting always keeps the order of equal elements, so ties come out the same everywhere.
template <typename Range, typename Less>
void stableSort(Range& range, Less less) {
    std::stable_sort(range.begin(), range.end(), less);
}

}  // namespace verdanel::island
