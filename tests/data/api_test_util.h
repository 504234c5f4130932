#pragma once

#include "data/api_client.h"
#include "support/await_task.h"
#include "support/test_server.h"

#include <gtest/gtest.h>
#include <memory>

namespace verdanel::test {

// The ApiException a finished call failed with; fails the test when it ended otherwise.
template <typename T>
ApiException apiErrorOf(const Awaited<T>& a) {
    EXPECT_TRUE(a.done) << "the call did not finish";
    EXPECT_TRUE(a.error) << "the call did not fail";
    if (!a.error) return {};
    try {
        std::rethrow_exception(a.error);
    } catch (const ApiException& e) {
        return e;
    } catch (const std::exception& e) {
        ADD_FAILURE() << "not an ApiException: " << e.what();
    }
    return {};
}

// A running test server and a client signed in as Ana.
struct ServerFixture : ::testing::Test {
    TestServer server;
    std::unique_ptr<ApiClient> api;
    QString token;

    void SetUp() override {
        ASSERT_TRUE(server.listen());
        token = server.issueToken(server.anaId());
        api = std::make_unique<ApiClient>(server.url(), token);
    }
};

}  // namespace verdanel::test
