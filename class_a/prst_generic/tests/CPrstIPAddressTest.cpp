// class_a/prst_generic/tests/CPrstIPAddressTest.cpp
#include "class_a/oodb_persistence/PrstModes.h"
#include "class_a/prst_generic/CPrstIPAddress.h"

#include "class_a/oodb/CDBFieldType.h"
#include "class_a/oodb_persistence/CPrstUserClassFactory.h"
#include "class_a/oodb_persistence/CPrstUserClassPrototype.inl"
#include "class_a/prst_generic/CPrstIPAddressRange.h"
#include "class_a/prst_generic/tests/support/GenericFirebirdTest.h"
#include "class_a/prst_generic/tests/GenericSessionSetUp.h"
#include "class_a/standard/tests/support/ExpectFailure.h"

#include <gtest/gtest.h>

#include <memory>

using namespace qel;
using namespace qel::test;

namespace {

const char* const kRangeTable = R"sql(
CREATE TABLE prst_range (PK INTEGER NOT NULL PRIMARY KEY, START_IP VARCHAR(64),
  STOP_IP VARCHAR(64));
CREATE SEQUENCE prst_range;
COMMIT;
)sql";

/// A range class of the tests, as the pools' ranges derive.
class TestRange : public CPrstIPAddressRange {
public:
    explicit TestRange(CPrstContext* context, bool persistent = true)
        : CPrstIPAddressRange(context, "TestRange", "prst_range", "START_IP", "STOP_IP",
                              persistent) {}
    TestRange(CPrstContext* context, const CPrstID& id, bool persistent)
        : CPrstIPAddressRange(context, "prst_range", "START_IP", "STOP_IP", id, persistent) {}
    CPrstIPAddressRange* _newInstance(const CPrstID& id, bool persistent) override {
        auto* made = new TestRange(context(), id, persistent);
        made->setInstanceMode(instanceMode());
        return made;
    }
    CPrstIPAddressRange* _newInstance(bool persistent) override {
        return new TestRange(context(), persistent);
    }
};

class CPrstIPAddressTest : public GenericFirebirdTest {
protected:
    CPrstIPAddressTest() : GenericFirebirdTest(kRangeTable) {}
    void closeSetUps() override { _setUp.reset(); }
    void setUpPersistence() {
        CDBTypeStringMap address;
        address["ADDR"] = CDBFieldType::dbTypeIPAddress();
        CDBTypeStringMap range;
        range["START_IP"] = CDBFieldType::dbTypeIPAddress();
        range["STOP_IP"] = CDBFieldType::dbTypeIPAddress();
        _setUp = std::make_unique<GenericSessionSetUp>(
            &_master, &_context,
            std::vector<CPrstProxyArgs>{
                CPrstProxyArgs(_master.databasePath(), "qel_address", address, nullptr),
                CPrstProxyArgs(_master.databasePath(), "prst_range", range, nullptr)},
            std::deque<std::string>{"CPrstIPAddress"});
        CPrstUserClassFactory<CPrstIPAddressRange>(_setUp->root.get())
            .registerPrototype<TestRange>("TestRange");
    }
    CPrstDBSession* session() { return _setUp->root.get(); }

    CPrstContext _context{nullptr};
    std::unique_ptr<GenericSessionSetUp> _setUp;
};

struct RangeCase {
    const char* text;
    const char* made; // nullptr: refused
};
const RangeCase kRanges[] = {
    {"10.0.0.1", "10.0.0.1-10.0.0.1"},
    {"10.0.0.1-10.0.0.20", "10.0.0.1-10.0.0.20"},
    {"2001:db8::1-2001:db8::ff", "2001:db8::1-2001:db8::ff"},
    {"10.0.0.1-10.0.0.2-3", nullptr},
    {"-10.0.0.1", nullptr},
    {"10.0.0.1-", nullptr},
    {"", nullptr},
    {"10.0.0.256", nullptr},
};

TEST_F(CPrstIPAddressTest, RangesReadAndWriteFirstDashLastAndRefuseBadPartsUnchanged) {
    setUpPersistence();
    for (const RangeCase& c : kRanges) {
        TestRange range(&_context, false);
        range.string("192.168.0.1-192.168.0.9");
        if (c.made != nullptr) {
            range.string(c.text);
            EXPECT_EQ(range.string(), c.made) << c.text;
        } else {
            EXPECT_THROW(range.string(c.text), CException) << c.text;
            EXPECT_EQ(range.string(), "192.168.0.1-192.168.0.9") << c.text;
        }
    }
    TestRange range(&_context, false);
    expectFailure([&] { range.string("10.0.0.1-10.0.0.2-3"); }, "Cannot create an ip address.",
                  "Text '10.0.0.2-3' is not a valid IP address.");
    range.string("10.0.0.1-10.0.0.20");
    EXPECT_TRUE(range.contains(CIPAddress("10.0.0.5")));
}

TEST_F(CPrstIPAddressTest, StoresAddressesAndRangesInTheirColumns) {
    setUpPersistence();
    int32_t key = 0;
    {
        std::unique_ptr<CPrstIPAddress> address(
            CPrstUserClassFactory<CPrstIPAddress>(session()).createNew(
                CPrstIPAddress::prstClassName(), CPrstIPAddress::addressTable(), 0,
                new CPrstIPAddress(&_context)));
        address->string("2001:db8::7");
        EXPECT_EQ(address->srcPk(), -1) << "the text sets the address alone";
        EXPECT_EQ(address->string(), "2001:db8::7");
        expectFailure([&] { address->string("10.0.0"); }, "Cannot create an ip address.",
                      "Text '10.0.0' is not a valid IP address.");
        EXPECT_EQ(address->string(), "2001:db8::7");
        address->setSrcPk(12);
        address->setSrcTable("dhcp_apools4");
        address->commit(kPrstArgument, kPrstDBMode);
        key = address->id().simpleID().pk();

        std::unique_ptr<CPrstIPAddressRange> range(
            CPrstUserClassFactory<CPrstIPAddressRange>(session()).createNew(
                "TestRange", "prst_range", 0, new TestRange(&_context)));
        range->string("10.1.0.1-10.1.0.99");
        range->commit(kPrstArgument, kPrstDBMode);
    }
    EXPECT_EQ(tableRows("SELECT ADDR, SRC_PK, SRC_TABLE FROM qel_address WHERE PK = " +
                        std::to_string(key)),
              std::vector<std::string>{"2001:0db8:0000:0000:0000:0000:0000:0007|12|dhcp_apools4"});
    EXPECT_EQ(tableRows("SELECT START_IP, STOP_IP FROM prst_range"),
              std::vector<std::string>{"010.001.000.001|010.001.000.099"});
}

} // namespace
