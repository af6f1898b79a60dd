// class_b/dhcp/leasecast/tests/CPrstObjectFinderTest.cpp
// The receiver's object finders on the host's Firebird plug-in.
#include "class_b/dhcp/leasecast/CPrstObjectFinder.h"

#include "class_a/oodb_persistence/CPrstContext.h"
#include "class_a/oodb_persistence/CPrstController.h"
#include "class_a/prst_generic/CPrstDeviceAccount.h"
#include "class_a/prst_generic/CPrstGenericInitializer.h"
#include "class_a/prst_generic/CPrstKeyValue.h"
#include "class_a/standard/tests/ExpectFailure.h"
#include "class_b/dhcp/leasecast/CGenericObjectFinder.h"
#include "class_b/dhcp/leasecast/tests/GenericRecordsTest.h"

#include <gtest/gtest.h>

#include <memory>

using namespace qel;
using namespace qel::test;

namespace {

class CPrstObjectFinderTest : public leasecast::test::GenericRecordsTest {};

TEST_F(CPrstObjectFinderTest, FindsEachClassByItsOidWithItsQueryAndWithoutTheOid) {
    const int32_t kv = storedKeyValue("class=c\nsubclass=s\nkey=k\nvalue=v\n");
    const int32_t account = storedAccount("name=cable-7\nclass=device4\n");
    CPrstObjectFinder finder(session());

    CStringMap keys(false);
    keys.set("left", "over");
    auto spec = finder.find("keyvalue", kv, keys);
    EXPECT_EQ(keys.getOr("class", ""), "c");
    EXPECT_EQ(keys.getOr("value", ""), "v");
    EXPECT_FALSE(keys.exists("oid"));
    EXPECT_FALSE(keys.exists("left"));
    EXPECT_EQ(spec->kind(), 134);

    CStringMap accountKeys(false);
    auto accountSpec = finder.find("account", account, accountKeys);
    EXPECT_EQ(accountKeys.getOr("name", ""), "cable-7");
    EXPECT_FALSE(accountKeys.exists("oid"));
    ASSERT_NE(accountSpec.get(), nullptr);
}

TEST_F(CPrstObjectFinderTest, AMissingObjectFailsInThePointerAndLeavesTheMap) {
    const int32_t kv = storedKeyValue("class=c\nkey=k\nvalue=v\n");
    CPrstObjectFinder finder(session());
    CStringMap keys(false);
    keys.set("kept", "yes");
    for (int32_t oid : {kv + 16, -1, 0}) {
        expectFailure([&] { finder.find("keyvalue", oid, keys); },
                      "Cannot dereference persistent object of type 'CPrstKeyValue'.",
                      "No such object.");
        EXPECT_EQ(keys.getOr("kept", ""), "yes") << oid;
    }
    // A key/value id is no account.
    expectFailure([&] { finder.find("account", kv, keys); },
                  "Cannot dereference persistent object of type 'CPrstDeviceAccount'.",
                  "No such object.");
    expectFailure([&] { finder.find("snmp_query", kv, keys); },
                  "Failed to locate record type 'snmp_query' with oid " + std::to_string(kv) + ".",
                  "Invalid event class.");
}

} // namespace
