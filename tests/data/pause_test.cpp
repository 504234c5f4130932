#include <gtest/gtest.h>

#include "records/pause.h"
#include "support/wait.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QString>

#include <memory>
#include <vector>

using namespace verdanel;
using namespace std::chrono_literals;
using namespace Qt::Literals::StringLiterals;

namespace {

// Waits each duration in turn under `stop`, noting "<name>:<true|false>" as each wait ends.
QCoro::Task<> pauses(QString name, std::vector<std::chrono::milliseconds> durations, WaitStop stop,
                     std::shared_ptr<QStringList> ends) {
    for (const std::chrono::milliseconds d : durations) {
        const bool ranOut = co_await pauseFor(d, stop);
        ends->append(name + (ranOut ? u":true"_s : u":false"_s));
    }
}

}  // namespace

TEST(Pause, RunsOutOnALaterTurnOrEndsAtOnceWhenStopped) {
    WaitStop stop;
    const auto ends = std::make_shared<QStringList>();
    pauses(u"a"_s, {0ms, 20ms, 1h}, stop, ends);
    // Even a zero wait lets the event loop turn first.
    EXPECT_TRUE(ends->isEmpty());
    ASSERT_TRUE(test::waitUntil([&] { return ends->size() == 2; }));
    EXPECT_EQ(*ends, (QStringList{u"a:true"_s, u"a:true"_s}));
    // The hour is cut short inside stop() itself.
    stop.stop();
    EXPECT_EQ(ends->size(), 3);
    EXPECT_EQ(ends->last(), u"a:false"_s);
    // A stopped switch stays stopped: a later wait ends before it begins, and its timer never fires.
    pauses(u"b"_s, {1h}, stop, ends);
    EXPECT_EQ(ends->last(), u"b:false"_s);
    test::processFor(30);
    EXPECT_EQ(ends->size(), 4);
}

TEST(Pause, AStopEndsEveryWaitUnderItInOrderAndNoOtherOne) {
    WaitStop stop, other;
    const auto ends = std::make_shared<QStringList>();
    pauses(u"first"_s, {1h}, stop, ends);
    pauses(u"elsewhere"_s, {1h}, other, ends);
    pauses(u"second"_s, {1h, 1h}, stop, ends);
    // Not stopped: a gate that only its stop opens.
    [](WaitStop gate, std::shared_ptr<QStringList> ends) -> QCoro::Task<> {
        co_await pauseUntil(gate);
        ends->append(u"gate"_s);
    }(stop, ends);
    stop.stop();
    EXPECT_EQ(*ends, (QStringList{u"first:false"_s, u"second:false"_s, u"second:false"_s, u"gate"_s}));
    other.stop();
    EXPECT_EQ(ends->last(), u"elsewhere:false"_s);
}
