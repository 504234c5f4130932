#pragma once

#include <QHash>
#include <QString>
#include <array>
#include <optional>
#include <variant>

namespace verdanel {

// The built-in smart lists, in this order.
enum class SmartView { myDay, important, planned, assigned, all };

inline constexpr std::array<SmartView, 5> kSmartViews = {
    SmartView::myDay, SmartView::important, SmartView::planned, SmartView::assigned, SmartView::all};
// The sidebar's default order.
inline constexpr std::array<SmartView, 5> kSidebarSmartViewOrder = {
    SmartView::myDay, SmartView::planned, SmartView::important, SmartView::assigned, SmartView::all};

// "myDay", "important", "planned", "assigned", "all".
QString smartViewName(SmartView v);
std::optional<SmartView> smartViewFromName(const QString& name);
QString smartViewLabel(SmartView v);
QString smartViewEmoji(SmartView v);

// What the central page shows. Each kind of reference is its own small type; `ViewRef` holds any
// one of them. List, filter and smart references are equal when their field is; every search
// reference equals every other whatever its query (editing the search text never changes the
// current view); garden, history and habits references are equal by kind. References of
// different kinds are never equal.
struct ListViewRef {
    QString listId;
    bool operator==(const ListViewRef&) const = default;
};

struct FilterViewRef {
    QString filterId;
    bool operator==(const FilterViewRef&) const = default;
};

struct SmartViewRef {
    SmartView view = SmartView::myDay;
    bool operator==(const SmartViewRef&) const = default;
};

struct SearchViewRef {
    QString query;
    bool operator==(const SearchViewRef&) const { return true; }
};

struct GardenViewRef {
    bool operator==(const GardenViewRef&) const = default;
};

struct HistoryViewRef {
    bool operator==(const HistoryViewRef&) const = default;
};

struct HabitsViewRef {
    bool operator==(const HabitsViewRef&) const = default;
};

class ViewRef {
public:
    using Variant = std::variant<ListViewRef, FilterViewRef, SmartViewRef, SearchViewRef, GardenViewRef,
                                 HistoryViewRef, HabitsViewRef>;
    // Same order as the alternatives of Variant.
    enum class Kind { list, filter, smart, search, garden, history, habits };

    // My Day.
    ViewRef() : m_ref(SmartViewRef{}) {}
    ViewRef(ListViewRef r) : m_ref(std::move(r)) {}
    ViewRef(FilterViewRef r) : m_ref(std::move(r)) {}
    ViewRef(SmartViewRef r) : m_ref(r) {}
    ViewRef(SearchViewRef r) : m_ref(std::move(r)) {}
    ViewRef(GardenViewRef r) : m_ref(r) {}
    ViewRef(HistoryViewRef r) : m_ref(r) {}
    ViewRef(HabitsViewRef r) : m_ref(r) {}

    Kind kind() const { return static_cast<Kind>(m_ref.index()); }
    template <class T>
    bool is() const { return std::holds_alternative<T>(m_ref); }
    // The reference as one kind, or nullptr when it is another.
    template <class T>
    const T* as() const { return std::get_if<T>(&m_ref); }
    const Variant& variant() const { return m_ref; }

    // Shorthands for the fields; empty / absent when the reference is of another kind.
    QString listId() const;
    QString filterId() const;
    std::optional<SmartView> smartView() const;
    QString searchQuery() const;

    friend bool operator==(const ViewRef& a, const ViewRef& b) { return a.m_ref == b.m_ref; }

private:
    Variant m_ref;
};

size_t qHash(const ListViewRef& r, size_t seed = 0);
size_t qHash(const FilterViewRef& r, size_t seed = 0);
size_t qHash(const SmartViewRef& r, size_t seed = 0);
size_t qHash(const SearchViewRef& r, size_t seed = 0);
size_t qHash(const GardenViewRef& r, size_t seed = 0);
size_t qHash(const HistoryViewRef& r, size_t seed = 0);
size_t qHash(const HabitsViewRef& r, size_t seed = 0);
size_t qHash(const ViewRef& r, size_t seed = 0);

// The key under which per-view preferences are kept: "smart:" + smart view name, "list:" + list id,
// "filter:" + filter id, or "search", "garden", "history", "habits".
QString viewKey(const ViewRef& ref);

}  // namespace verdanel

template <>
struct std::hash<verdanel::ViewRef> {
    size_t operator()(const verdanel::ViewRef& r) const noexcept { return verdanel::qHash(r); }
};
