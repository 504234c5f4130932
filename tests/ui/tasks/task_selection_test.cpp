// The list page's selection: the click rules, select all, clear and who is told.
#include "ui/tasks/task_selection.h"

#include <QSignalSpy>
#include <gtest/gtest.h>

using namespace verdanel;

namespace {

using Mods = TaskSelection::Modifiers;
// The first flag is shift and the second ctrl, so kCtrlShift sets both.
const Mods kPlain{false, false};
const Mods kShift{true, false};
const Mods kCtrl{false, true};
const Mods kCtrlShift{true, true};

// Reads the literals as Latin-1, so the ids have to stay plain ASCII; the order given is the order
// compared.
QList<QString> ids(std::initializer_list<const char*> list) {
    QList<QString> out;
    for (const char* s : list) out.append(QString::fromLatin1(s));
    return out;
}

}  // namespace

// Each case starts a fresh selection over the visible order a to e, replays its clicks and checks
// the state after the last one.
TEST(TaskSelection, ClickRules) {
    struct Step {
        const char* id;
        Mods mods;
    };
    struct Case {
        const char* name;
        // The open task's id, passed unchanged to each tap of the case; a tap does not open
        // anything here.
        std::optional<QString> open;
        QList<Step> steps;
        // What the last tap returned: false for a plain click, which leaves opening to the caller,
        // true when the click went to the selection.
        bool lastResult;
        QList<QString> selected;  // in the order added
        QString anchor;
    };
    const std::optional<QString> none;
    // "ctrl+shift adds the range" traced: plain a sets the anchor, shift b selects a and b, ctrl e
    // appends e and moves the anchor there, and ctrl+shift d covers d to e. As e is already in,
    // just d is appended, giving a, b, e, d with the anchor still on e.
    const Case cases[] = {
        {"plain click opens, sets the anchor", none, {{"b", kPlain}}, false, {}, "b"},
        {"plain click after a selection clears it", none, {{"a", kCtrl}, {"c", kCtrl}, {"d", kPlain}}, false, {}, "d"},
        {"shift without anchor toggles like ctrl", none, {{"c", kShift}}, true, ids({"c"}), "c"},
        {"shift range from the anchor, both ends", none, {{"b", kPlain}, {"d", kShift}}, true, ids({"b", "c", "d"}), "b"},
        {"shift range upwards", none, {{"d", kPlain}, {"b", kShift}}, true, ids({"b", "c", "d"}), "d"},
        {"second shift replaces the range, same anchor", none, {{"c", kPlain}, {"e", kShift}, {"a", kShift}}, true,
         ids({"a", "b", "c"}), "c"},
        {"ctrl+shift adds the range", none, {{"a", kPlain}, {"b", kShift}, {"e", kCtrl}, {"d", kCtrlShift}}, true,
         ids({"a", "b", "e", "d"}), "e"},
        {"ctrl+shift keeps what was selected", none, {{"e", kCtrl}, {"b", kCtrlShift}}, true, ids({"e", "b", "c", "d"}),
         "e"},
        {"shift with an anchor no longer visible toggles", none, {{"zz", kPlain}, {"c", kShift}}, true, ids({"c"}), "c"},
        {"ctrl with an open task selects both", QString("a"), {{"c", kCtrl}}, true, ids({"a", "c"}), "c"},
        {"ctrl on the open task selects only it", QString("a"), {{"a", kCtrl}}, true, ids({"a"}), "a"},
        {"ctrl toggles off", none, {{"b", kCtrl}, {"c", kCtrl}, {"b", kCtrl}}, true, ids({"c"}), "b"},
        {"open task joins only an empty selection", QString("a"), {{"c", kCtrl}, {"a", kCtrl}}, true, ids({"c"}),
         "a"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TaskSelection s;
        s.setVisible(ids({"a", "b", "c", "d", "e"}));
        bool result = false;
        // Overwritten by each step, so the results of earlier clicks are not checked.
        for (const Step& step : c.steps) result = s.tap(QString::fromLatin1(step.id), c.open, step.mods);
        EXPECT_EQ(result, c.lastResult);
        EXPECT_EQ(s.selected(), c.selected);
        ASSERT_TRUE(s.anchor().has_value());
        EXPECT_EQ(*s.anchor(), c.anchor);
        EXPECT_EQ(s.length(), c.selected.size());
    }
}

TEST(TaskSelection, NoticesAndSelectAll) {
    TaskSelection s;
    QSignalSpy spy(&s, &TaskSelection::changed);

    // Clearing nothing and a plain click with nothing selected tell nobody.
    s.clear();
    EXPECT_FALSE(s.tap(QStringLiteral("a"), std::nullopt, kPlain));
    EXPECT_EQ(spy.count(), 0);
    EXPECT_EQ(s.anchor(), QStringLiteral("a"));

    // Writing the visible order is the page's own refresh: no notice.
    s.setVisible(ids({"a", "b", "c"}));
    EXPECT_EQ(spy.count(), 0);

    // Toggling also moves the anchor from a to c, which the checks after select all and clear rely
    // on.
    s.toggle(QStringLiteral("c"));
    EXPECT_EQ(spy.count(), 1);
    s.selectAll();
    EXPECT_EQ(spy.count(), 2);
    EXPECT_EQ(s.selected(), ids({"a", "b", "c"}));
    EXPECT_EQ(s.anchor(), QStringLiteral("c"));  // select all keeps the anchor
    EXPECT_TRUE(s.contains(QStringLiteral("b")));

    // Ids no longer visible stay selected until cleared.
    s.setVisible(ids({"a"}));
    // Still counts b and c, although a is the one id left visible.
    EXPECT_EQ(s.length(), 3);
    s.clear();
    EXPECT_EQ(spy.count(), 3);
    EXPECT_TRUE(s.isEmpty());
    EXPECT_EQ(s.anchor(), QStringLiteral("c"));  // clear keeps the anchor
    s.clear();
    EXPECT_EQ(spy.count(), 3);
}
