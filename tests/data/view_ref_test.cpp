/*
 * Checks the value types behind views and saved filters, with no server or interface involved. A
 * view reference is compared, hashed and turned into a key, and these three have to agree, because
 * references are used in hash containers. Smart views and project statuses go to their stored
 * names and back. Filter definitions are read leniently from JSON and written back in a normal
 * form, which is also what a saved filter's row relies on.
 */
#include "records/json_read.h"
#include "records/project_status.h"
#include "records/saved_filter.h"
#include "records/view_ref.h"

#include <QSet>
#include <gtest/gtest.h>
#include <unordered_set>

using namespace verdanel;
using namespace Qt::Literals::StringLiterals;

// Two references are equal when kind and field match, so a list and a filter with the same id
// differ. Search is the exception: its query does not count, and "leche" equals "pan". A default
// reference is the My Day view.
TEST(ViewRefs, EqualityFollowsKindAndField) {
    EXPECT_EQ(ViewRef(ListViewRef{u"a"_s}), ViewRef(ListViewRef{u"a"_s}));
    EXPECT_NE(ViewRef(ListViewRef{u"a"_s}), ViewRef(ListViewRef{u"b"_s}));
    EXPECT_NE(ViewRef(ListViewRef{u"a"_s}), ViewRef(FilterViewRef{u"a"_s}));
    EXPECT_EQ(ViewRef(SmartViewRef{SmartView::all}), ViewRef(SmartViewRef{SmartView::all}));
    EXPECT_NE(ViewRef(SmartViewRef{SmartView::all}), ViewRef(SmartViewRef{SmartView::planned}));
    EXPECT_EQ(ViewRef(SearchViewRef{u"leche"_s}), ViewRef(SearchViewRef{u"pan"_s}));
    EXPECT_EQ(ViewRef(GardenViewRef{}), ViewRef(GardenViewRef{}));
    EXPECT_NE(ViewRef(GardenViewRef{}), ViewRef(HistoryViewRef{}));
    EXPECT_NE(ViewRef(HabitsViewRef{}), ViewRef(HistoryViewRef{}));
    EXPECT_NE(ViewRef(SearchViewRef{}), ViewRef(ListViewRef{}));
    EXPECT_EQ(ViewRef(), ViewRef(SmartViewRef{SmartView::myDay}));
}

// Equal references must hash alike, or a set would keep duplicates and miss lookups. The search
// pair matters most, since the queries differ while the references are equal.
TEST(ViewRefs, HashAgreesWithEqualityInBothHashContainers) {
    EXPECT_EQ(qHash(ViewRef(SearchViewRef{u"leche"_s})), qHash(ViewRef(SearchViewRef{u"pan"_s})));
    EXPECT_EQ(qHash(ViewRef(SearchViewRef{u"leche"_s}), 7), qHash(ViewRef(SearchViewRef{u"pan"_s}), 7));
    // For a view without a field, the hash is that of its key string, and a seed is passed through
    // unchanged.
    EXPECT_EQ(qHash(ViewRef(GardenViewRef{})), qHash(u"garden"_s));
    EXPECT_EQ(qHash(ViewRef(HabitsViewRef{}), 3), qHash(u"habits"_s, 3));
    EXPECT_NE(qHash(ViewRef(ListViewRef{u"a"_s})), qHash(ViewRef(FilterViewRef{u"a"_s})));

    // Eleven references, seven of them distinct: list a, filter a, smart all, search, garden,
    // history and habits. The two searches collapse into one despite their different queries.
    const QList<ViewRef> refs{ListViewRef{u"a"_s}, ListViewRef{u"a"_s},        FilterViewRef{u"a"_s},
                              SmartViewRef{SmartView::all}, SmartViewRef{SmartView::all}, SearchViewRef{u"x"_s},
                              SearchViewRef{u"y"_s}, GardenViewRef{},             GardenViewRef{},
                              HistoryViewRef{},      HabitsViewRef{}};
    const QSet<ViewRef> qset(refs.begin(), refs.end());
    const std::unordered_set<ViewRef> stdset(refs.begin(), refs.end());
    EXPECT_EQ(qset.size(), 7);
    EXPECT_EQ(stdset.size(), 7u);
    // This query was never inserted; the lookup succeeds because any search reference equals any
    // other.
    EXPECT_TRUE(qset.contains(SearchViewRef{u"otra"_s}));
}

TEST(ViewRefs, ViewKeysAndAccessors) {
    // Kinds with a field put it after a prefix, so list "l1" gives "list:l1". Search gives plain
    // "search" and drops its query, in line with equality.
    const QList<std::pair<ViewRef, QString>> cases{
        {SmartViewRef{SmartView::myDay}, u"smart:myDay"_s}, {SmartViewRef{SmartView::all}, u"smart:all"_s},
        {ListViewRef{u"l1"_s}, u"list:l1"_s},               {FilterViewRef{u"f1"_s}, u"filter:f1"_s},
        {SearchViewRef{u"q"_s}, u"search"_s},               {GardenViewRef{}, u"garden"_s},
        {HistoryViewRef{}, u"history"_s},                   {HabitsViewRef{}, u"habits"_s},
    };
    for (const auto& [ref, key] : cases) EXPECT_EQ(viewKey(ref), key);

    const ViewRef list = ListViewRef{u"l1"_s};
    EXPECT_EQ(list.kind(), ViewRef::Kind::list);
    EXPECT_EQ(list.listId(), u"l1"_s);
    // Asking for a field of another kind is allowed and gives an empty string, or no value for the
    // smart view.
    EXPECT_EQ(list.filterId(), QString());
    EXPECT_FALSE(list.smartView().has_value());
    // The query can still be read from the reference, although equality and key ignore it.
    EXPECT_EQ(ViewRef(SearchViewRef{u"q"_s}).searchQuery(), u"q"_s);
    EXPECT_EQ(ViewRef(HabitsViewRef{}).kind(), ViewRef::Kind::habits);
}

TEST(SmartViews, NamesLabelsAndOrder) {
    EXPECT_EQ(smartViewLabel(SmartView::assigned), u"Asignadas a mí"_s);
    EXPECT_EQ(smartViewEmoji(SmartView::myDay), u"☀️"_s);
    // Each smart view must survive the trip through its name. Names are case-sensitive, so "MyDay"
    // is not found.
    for (const SmartView v : kSmartViews) EXPECT_EQ(smartViewFromName(smartViewName(v)), v);
    EXPECT_FALSE(smartViewFromName(u"MyDay"_s).has_value());
    // The general order and the sidebar order are separate: planned is third in one and second in
    // the other.
    EXPECT_EQ(kSmartViews[2], SmartView::planned);
    EXPECT_EQ(kSidebarSmartViewOrder[1], SmartView::planned);
}

TEST(ProjectStatuses, FromValue) {
    EXPECT_EQ(projectStatusFromValue(u"growing"_s), ProjectStatus::growing);
    EXPECT_EQ(projectStatusFromValue(u"dormant"_s), ProjectStatus::dormant);
    EXPECT_EQ(projectStatusFromValue(u"harvested"_s), ProjectStatus::harvested);
    // An unknown or missing value falls back to seed instead of failing, and a different capital
    // is enough to make a value unknown.
    EXPECT_EQ(projectStatusFromValue(u"Growing"_s), ProjectStatus::seed);
    EXPECT_EQ(projectStatusFromValue(std::nullopt), ProjectStatus::seed);
    EXPECT_EQ(projectStatusLabel(ProjectStatus::dormant), u"En reposo"_s);
    EXPECT_EQ(projectStatusDescription(ProjectStatus::harvested), u"Terminado y cerrado"_s);
    // Also covers seed's own value, though the fallback alone would give the same result there.
    for (const ProjectStatus s : kProjectStatuses) EXPECT_EQ(projectStatusFromValue(projectStatusValue(s)), s);
}

namespace {

QJsonObject obj(const QString& text) { return json::parseObject(text); }

}  // namespace

// With every key set, writing must reproduce the input exactly. The progress pair is split into
// two bounds on reading and joined again on writing.
TEST(FilterDefinition, ReadsEveryKeyAndWritesOnlyWhatIsSet) {
    const QJsonObject full = obj(uR"({"lists":["l1"],"areas":["a1"],"kind":"project","statuses":["growing"],
        "progress":[10,90],"target":"overdue","labels":["casa"],"assignee":"me","due":"today","important":true,
        "my_day":true,"reminder":true,"repeat":"none","state":"open","created":"week","text":"pan"})"_s);
    const FilterDef f = FilterDef::fromJson(full);
    EXPECT_EQ(f.lists, QStringList{u"l1"_s});
    EXPECT_EQ(f.kind, u"project"_s);
    EXPECT_EQ(f.progressMin, 10);
    EXPECT_EQ(f.progressMax, 90);
    EXPECT_TRUE(f.important && f.myDay && f.reminder);
    EXPECT_EQ(f.repeat, u"none"_s);
    EXPECT_EQ(f.text, u"pan"_s);
    EXPECT_EQ(f.toJson(), full);
    EXPECT_FALSE(f.isEmpty());
    // JSON text reads the same as the object.
    EXPECT_EQ(FilterDef::fromJson(QJsonValue(json::compact(full))).toJson(), full);
}

TEST(FilterDefinition, LenientDecoding) {
    struct Case {
        QString json;
        QString expected;  // toJson of the result
    };
    // Bad parts are dropped or repaired one at a time, so a numeric kind is lost while "due"
    // beside it survives. In [12.6,"x"] the lower bound rounds to 13 and the unreadable upper one
    // becomes 100; bounds outside 0 to 100 are clamped. Flags accept only a real true, not 1 or
    // "true". For repeat, true means "any" and false means unset.
    const QList<Case> cases{
        {uR"({"repeat":true})"_s, uR"({"repeat":"any"})"_s},
        {uR"({"progress":[12.6,"x"]})"_s, uR"({"progress":[13,100]})"_s},
        {uR"({"progress":[-5,250]})"_s, uR"({"progress":[0,100]})"_s},
        {uR"({"progress":[null,40]})"_s, uR"({"progress":[0,40]})"_s},
        {uR"({"progress":50})"_s, u"{}"_s},
        {uR"({"lists":[1,"a"]})"_s, uR"({"lists":["1","a"]})"_s},
        {uR"({"lists":"a"})"_s, u"{}"_s},
        {uR"({"important":1,"my_day":"true","reminder":null})"_s, u"{}"_s},
        {uR"({"kind":3,"text":false,"due":"today"})"_s, uR"({"due":"today"})"_s},
        {uR"({"repeat":false})"_s, u"{}"_s},
    };
    for (const auto& c : cases) EXPECT_EQ(FilterDef::fromJson(obj(c.json)).toJson(), obj(c.expected)) << c.json.toStdString();

    // A string is parsed as JSON text, so broken text, text holding an array, and values that are
    // neither text nor object must all end as an empty definition.
    for (const QJsonValue& junk : {QJsonValue(u"{no json"_s), QJsonValue(u"[1,2]"_s), QJsonValue(QJsonArray{1}),
                                   QJsonValue(), QJsonValue(u""_s), QJsonValue(3)}) {
        const FilterDef f = FilterDef::fromJson(junk);
        EXPECT_TRUE(f.toJson().isEmpty());
        EXPECT_TRUE(f.isEmpty());
    }
    EXPECT_TRUE(FilterDef::empty().isEmpty());
}

// Each call returns a changed copy. An empty array, false, an empty string or null removes the
// key, so an unset condition is not written out.
TEST(FilterDefinition, WithValueSetsOrRemovesOneKey) {
    const FilterDef base = FilterDef::fromJson(obj(uR"({"labels":["a"],"text":"pan","progress":[20,80]})"_s));
    EXPECT_TRUE(base.withValue(u"labels"_s, QJsonArray()).labels.isEmpty());
    EXPECT_TRUE(base.withValue(u"my_day"_s, true).myDay);
    EXPECT_FALSE(base.withValue(u"my_day"_s, true).withValue(u"my_day"_s, false).toJson().contains("my_day"_L1));
    EXPECT_EQ(base.withValue(u"text"_s, u""_s).text, QString());
    EXPECT_FALSE(base.withValue(u"text"_s, QJsonValue()).toJson().contains("text"_L1));
    EXPECT_EQ(base.withValue(u"due"_s, u"today"_s).due, u"today"_s);
    // The definition it came from is left as it was.
    EXPECT_EQ(base.labels, QStringList{u"a"_s});
    // A one-sided bound comes back with the other filled in.
    FilterDef upperOnly;
    // Set directly, this leaves the lower bound unset. Changing only the text still returns 0 to
    // 40, the same pair that reading [null,40] gives.
    upperOnly.progressMax = 40;
    const FilterDef filled = upperOnly.withValue(u"text"_s, u"pan"_s);
    EXPECT_EQ(filled.progressMin, 0);
    EXPECT_EQ(filled.progressMax, 40);
}

TEST(SavedFilterRecord, FromRow) {
    // The definition arrives from the row as JSON text, and an empty emoji string counts as having
    // none.
    const SavedFilter f = SavedFilter::fromRow(MapRow{{u"id"_s, u"f1"_s},
                                                      {u"name"_s, u"Urgente"_s},
                                                      {u"emoji"_s, u""_s},
                                                      {u"definition"_s, uR"({"important":true})"_s},
                                                      {u"position"_s, u"V"_s}});
    EXPECT_EQ(f.name, u"Urgente"_s);
    EXPECT_FALSE(f.hasEmoji());
    EXPECT_TRUE(f.definition.important);

    // Unreadable definition text gives an empty filter and leaves the rest of the row usable.
    // Absent columns, here id, name and position, are tolerated too.
    const SavedFilter broken = SavedFilter::fromRow(MapRow{{u"emoji"_s, u"🔥"_s}, {u"definition"_s, u"{roto"_s}});
    EXPECT_TRUE(broken.hasEmoji());
    EXPECT_TRUE(broken.definition.isEmpty());
    EXPECT_FALSE(SavedFilter::fromRow(MapRow{{u"emoji"_s, QVariant()}}).hasEmoji());
}
