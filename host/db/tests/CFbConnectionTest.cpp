// host/db/tests/CFbConnectionTest.cpp
#include "host/db/CFbConnection.h"

#include "class_a/extended/tests/support/DatabaseSettingCases.h"
#include "class_a/extended/tests/support/TestController.h"
#include "class_a/standard/tests/support/ExpectFailure.h"

#include <gtest/gtest.h>

#include <string>

namespace qel::host {
namespace {

TEST(CFbConnectionFromConfig, HoldsTheDatabaseSettingsToTheHostsBounds) {
    for (const auto& c : qel::test::kDatabaseSettingCases) {
        SCOPED_TRACE(std::string(c.key) + " = '" + c.text + "'");
        qel::test::TestController controller;
        controller.settings().set(c.key, c.text);
        if (c.reason == nullptr)
            EXPECT_NO_THROW(CFbConnection::fromConfig(controller));
        else
            qel::test::expectFailure([&] { CFbConnection::fromConfig(controller); },
                                std::string("Cannot read setting '") + c.key + "'.", c.reason);
    }
}

TEST(CFbConnectionFromConfig, ReadsTheBoundsItAccepts) {
    qel::test::TestController controller;
    controller.settings().set("system.db.cache_buffers", "1048576");
    controller.settings().set("system.db.page_size", "16384");
    const CFbConnection connection = CFbConnection::fromConfig(controller);
    EXPECT_EQ(connection.cacheBuffers(), 1048576);
    EXPECT_EQ(connection.pageSize(), 16384);
    EXPECT_FALSE(connection.remote());
}

} // namespace
} // namespace qel::host
