/*
 * Gives smart views their texts and view references their field accessors, hashes and preference
 * keys. The smart view functions read one table indexed by the enumeration, and viewKey() combines
 * the reference's kind with the matching accessor. Hashing dispatches on the alternative held and
 * has to stay in step with the equality operators, since equal references must hash equally.
 */
#include "records/view_ref.h"

namespace verdanel {

using namespace Qt::Literals::StringLiterals;

namespace {

struct SmartViewTexts {
    const char16_t* name;
    const char16_t* label;
    const char16_t* emoji;
};

// In the order of the enumeration.
constexpr SmartViewTexts kTexts[] = {
    {u"myDay", u"Mi día", u"☀️"},
    {u"important", u"Importante", u"⭐"},
    {u"planned", u"Planeado", u"📅"},
    {u"assigned", u"Asignadas a mí", u"👤"},
    {u"all", u"Todas", u"🗂️"},
};

// The index is not checked, so a new enumerator needs its row at the same position in kTexts.
const SmartViewTexts& texts(SmartView v) { return kTexts[static_cast<int>(v)]; }

}  // namespace

QString smartViewName(SmartView v) { return QString::fromUtf16(texts(v).name); }
QString smartViewLabel(SmartView v) { return QString::fromUtf16(texts(v).label); }
QString smartViewEmoji(SmartView v) { return QString::fromUtf16(texts(v).emoji); }

std::optional<SmartView> smartViewFromName(const QString& name) {
    // The match is exact and case-sensitive; an unknown name gives an absent result rather than a
    // default view.
    for (const SmartView v : kSmartViews)
        if (name == QStringView(texts(v).name)) return v;
    return std::nullopt;
}

QString ViewRef::listId() const {
    const auto* r = as<ListViewRef>();
    // An empty result can also come from a list reference whose id is empty; kind() tells the two
    // apart.
    return r ? r->listId : QString();
}

QString ViewRef::filterId() const {
    const auto* r = as<FilterViewRef>();
    return r ? r->filterId : QString();
}

std::optional<SmartView> ViewRef::smartView() const {
    const auto* r = as<SmartViewRef>();
    return r ? std::optional<SmartView>(r->view) : std::nullopt;
}

QString ViewRef::searchQuery() const {
    const auto* r = as<SearchViewRef>();
    return r ? r->query : QString();
}

// Hashed as UTF-16 words so each agrees with qHash of the same QString.
size_t qHash(const ListViewRef& r, size_t seed) { return qHashMulti(seed, QStringView(u"list"), r.listId); }
size_t qHash(const FilterViewRef& r, size_t seed) { return qHashMulti(seed, QStringView(u"filter"), r.filterId); }
size_t qHash(const SmartViewRef& r, size_t seed) {
    return qHashMulti(seed, QStringView(u"smart"), static_cast<int>(r.view));
}
// The query is left out on purpose: all search references compare equal, so hashing it would break
// lookups in hash containers.
size_t qHash(const SearchViewRef&, size_t seed) { return qHash(QStringView(u"search"), seed); }
size_t qHash(const GardenViewRef&, size_t seed) { return qHash(QStringView(u"garden"), seed); }
size_t qHash(const HistoryViewRef&, size_t seed) { return qHash(QStringView(u"history"), seed); }
size_t qHash(const HabitsViewRef&, size_t seed) { return qHash(QStringView(u"habits"), seed); }

size_t qHash(const ViewRef& r, size_t seed) {
    // The overload is chosen by the type held. A new alternative needs its own qHash, or it could
    // convert implicitly back to ViewRef and recurse without end.
    return std::visit([seed](const auto& ref) { return qHash(ref, seed); }, r.variant());
}

QString viewKey(const ViewRef& ref) {
    switch (ref.kind()) {
    case ViewRef::Kind::list: return "list:"_L1 + ref.listId();
    case ViewRef::Kind::filter: return "filter:"_L1 + ref.filterId();
    // The dereference relies on kind() being the variant's index: for this case smartView() is
    // present.
    case ViewRef::Kind::smart: return "smart:"_L1 + smartViewName(*ref.smartView());
    case ViewRef::Kind::search: return u"search"_s;
    case ViewRef::Kind::garden: return u"garden"_s;
    case ViewRef::Kind::history: return u"history"_s;
    case ViewRef::Kind::habits: return u"habits"_s;
    }
    return {};
}

}  // namespace verdanel
