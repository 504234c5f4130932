// Signing in through the connect screen, as a user would: address, email, password, home page.
#include "app_fixture.h"

using namespace verdanel;
using namespace verdanel::test;

using ConnectFlow = AppTest;

TEST_F(ConnectFlow, TypingTheServerEmailAndPasswordReachesTheHomePage) {
    signInAsAna();
    EXPECT_EQ(controller->phase(), AppPhase::signedIn);
    // Inbox, two lists, the area and the project arrived with the first pull.
    ASSERT_TRUE(waitUntil([&] { return store->lists(controller->user()->id).size() == 5; }));
}
