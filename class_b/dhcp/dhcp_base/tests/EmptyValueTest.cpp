// class_b/dhcp/dhcp_base/tests/EmptyValueTest.cpp
// Options of no value bytes through read, write and read again, one of every value type in
// both families: a type whose value may be empty, and every list of elements (0 elements), writes
// back empty; one with a fixed part is refused on read, so that what reads always writes back as
// it came.
#include "class_b/dhcp/dhcp_base/tests/support/DHCPTestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace qel;

using namespace dhcp::test;

namespace {

struct EmptyCase {
    const char* type;
    const char* extra; // further definition keys
    bool kept;         // whether the empty value is kept and written back
};

const EmptyCase kTypes[] = {
    {"8bit", "", false},          {"16bit", "", false},
    {"24bit", "", false},         {"32bit", "", false},
    {"64bit", "", false},         {"ipaddress", "", false},
    {"boolean", "", false},       {"time", "", false},
    {"ip_endpoint", "", false},   {"expression", "", false},
    {"subencoded", "", true},     {"fixed_offset", "fixed_offsets=\"1,0,1\"", false},
    {"ipaddress", "arrayed=true", true}, {"16bit", "arrayed=true", true},
    {"byte_sequence", "len_prefix_width=1\narrayed=true", true},
    {"subencoded", "len_prefix_width=1", false},
    {"string", "", true},         {"byte_sequence", "", true},
    {"dnsname", "", true},        {"snmp_oid", "", true},
    {"control", "", true},
};

TEST(EmptyValues, OfEveryTypeReadWriteAndReadAgainAlike) {
    for (int family : {4, 6}) {
        for (const EmptyCase& c : kTypes) {
            SCOPED_TRACE(std::string(c.type) + " in DHCPv" + std::to_string(family));
            TestContext context(family);
            const std::string width = family == 4 ? "1" : "2";
            std::string extra = c.extra;
            if (std::string(c.type) == "control")
                extra = "len_prefix_width=" + width;
            context.define("200", c.type, "empty", extra);
            context.define("200/1", "8bit", "field");
            context.define("12", "string", "host-name");
            const std::string empty = family == 4 ? "C8 00" : "00 C8 00 00";
            const std::string after = family == 4 ? "0C 01 41" : "00 0C 00 01 41";
            COptionPtr store = context.store();
            EXPECT_EQ(readArea(store, bytes(empty + " " + after)), c.kept ? 0u : 1u);
            EXPECT_EQ(store->defined(CTagPath(200u)), c.kept);
            const std::string written = hex(writeValue(store));
            EXPECT_EQ(written, c.kept ? empty + " " + after : after);
            COptionPtr again = context.store();
            EXPECT_EQ(readArea(again, bytes(written)), 0u);
            EXPECT_EQ(again->string(), store->string());
        }
    }
}

} // namespace
