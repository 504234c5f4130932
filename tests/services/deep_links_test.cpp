/*
 * Follows links from a fake source through DeepLinks to its signals: they are held until
 * markReady(), then sent in arrival order, and later ones go straight through. The fakes are
 * declared before the DeepLinks that uses them, so they outlive it.
 */
#include "services/deep_links.h"

#include <QSignalSpy>
#include <gtest/gtest.h>

using namespace verdanel;

namespace {

// The first argument of each recorded emission, oldest first.
QStringList delivered(const QSignalSpy& spy) {
    QStringList out;
    for (const auto& args : spy) out << args.at(0).toString();
    return out;
}

}  // namespace

TEST(DeepLinks, HoldsLinksUntilReadyThenDeliversInArrivalOrder) {
    FakeSchemeRegistrar registrar;
    FakeLinkSource source;
    // Present before init(), so it has to come out ahead of everything delivered later.
    source.received = {QStringLiteral("verdanel://join?server=s&token=start")};
    DeepLinks links(registrar, source);
    QSignalSpy spy(&links, &DeepLinks::link);

    links.init(QStringLiteral("/opt/verdanel/verdanel"));
    EXPECT_EQ(registrar.registeredPaths, QStringList{"/opt/verdanel/verdanel"});
    source.deliver(QStringLiteral("verdanel://join?server=s&token=2"));
    source.deliver(QStringLiteral("verdanel://otra/cosa"));  // not an invitation: still passed on
    EXPECT_EQ(spy.size(), 0);

    links.markReady();
    EXPECT_EQ(delivered(spy), (QStringList{"verdanel://join?server=s&token=start", "verdanel://join?server=s&token=2",
                                           "verdanel://otra/cosa"}));
    source.deliver(QStringLiteral("verdanel://join?server=s&token=3"));
    EXPECT_EQ(spy.size(), 4);
    EXPECT_EQ(spy.last().at(0).toString(), QStringLiteral("verdanel://join?server=s&token=3"));
    // A second call must not send the held links again.
    links.markReady();
    EXPECT_EQ(spy.size(), 4);
}

// A failing registrar must neither throw out of init() nor stop links and activation requests from
// being relayed afterwards.
TEST(DeepLinks, RegistrationFailureIsTolerated) {
    FakeSchemeRegistrar registrar;
    registrar.failing = true;
    FakeLinkSource source;
    DeepLinks links(registrar, source);
    QSignalSpy spy(&links, &DeepLinks::link);
    QSignalSpy front(&links, &DeepLinks::activationRequested);
    EXPECT_NO_THROW(links.init(QStringLiteral("/x/verdanel")));
    links.markReady();
    source.deliver(QStringLiteral("verdanel://join?server=s&token=1"));
    emit source.activationRequested();
    EXPECT_EQ(spy.size(), 1);
    EXPECT_EQ(front.size(), 1);
}
