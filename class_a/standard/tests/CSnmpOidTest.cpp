// class_a/standard/tests/CSnmpOidTest.cpp
#include "class_a/standard/CSnmpOid.h"

#include "class_a/standard/tests/support/ExpectFailure.h"

#include <gtest/gtest.h>

using namespace qel;

using qel::test::expectFailure;

namespace {

TEST(CSnmpOid, EveryConstructorButTheTextOneWritesDots) {
    const uint32_t ids[] = {1, 3, 6, 1};
    EXPECT_EQ(CSnmpOid().string(), "");
    EXPECT_EQ(CSnmpOid(9u).string(), "9");
    EXPECT_EQ(CSnmpOid(ids, 4).string(), "1.3.6.1");
    const CNumericPath<uint32_t> slashed("1/3/6", '/');
    EXPECT_EQ(CSnmpOid(slashed).string(), "1.3.6");
    const CSnmpOid dotted("1.3.6.1.2.1", '.');
    EXPECT_EQ(CSnmpOid(dotted).string(), "1.3.6.1.2.1");
    // The text constructor keeps the separator it was given.
    EXPECT_EQ(CSnmpOid("1/3", '/').string(), "1/3");
}

TEST(CSnmpOid, NumericPathOperationsApply) {
    CSnmpOid oid("1.3.6.1.2.1.1", '.');
    const CSnmpOid parent("1.3.6.1", '.');
    EXPECT_TRUE(oid.isChildOf(parent));
    EXPECT_EQ(CSnmpOid(oid.relativePath(parent)).string(), "2.1.1");
    oid += 5u;
    EXPECT_EQ(oid.string(), "1.3.6.1.2.1.1.5");
    oid = "1.3.0x10000";
    EXPECT_EQ(oid.string(), "1.3.0x10000");
    EXPECT_EQ(oid[2], 65536u);
    CSnmpOid copy;
    copy = oid;
    EXPECT_EQ(copy, oid);
    std::vector<uint32_t> many(101, 1);
    expectFailure([&] { CSnmpOid o(many.data(), 101); }, "Cannot create numeric path.",
                  "Depth 101 is larger than the maximum allowed depth of 100.");
}

} // namespace
