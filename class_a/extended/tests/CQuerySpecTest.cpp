#include "class_a/extended/CQuerySpec.h"

#include "class_a/standard/CGeneralPtr.h"
#include "class_a/standard/tests/support/ExpectFailure.h"

#include <gtest/gtest.h>

#include <string>

using qel::CQuerySpec;
using qel::test::expectFailure;

namespace {

std::string argsText(const CQuerySpec::Args& args) {
    std::string out;
    for (uint64_t i = 0; i < args.count(); ++i)
        out += (i == 0 ? "" : ",") + args.arg(i);
    return out;
}

TEST(CQuerySpecFields, ObjectIdSpecHoldsOneNameAndValue) {
    CQuerySpec spec(2);
    spec.names().pushString("OID");
    spec.values().pushi(17);
    EXPECT_EQ(spec.kind(), 2);
    ASSERT_EQ(spec.names().count(), 1u);
    ASSERT_EQ(spec.values().count(), 1u);
    EXPECT_EQ(spec.names().arg(0), "OID");
    EXPECT_EQ(spec.values().arg(0), "17");
    EXPECT_EQ(spec.link(), nullptr);
}

TEST(CQuerySpecFields, AddPairsNamesWithValues) {
    CQuerySpec spec(131);
    spec.add("address", "10.0.0.1");
    spec.add("a name of exactly 29 letters.", "");
    spec.add("long", std::string(250, 'v'));
    EXPECT_EQ(argsText(spec.names()), "address,a name of exactly 29 letters.,long");
    EXPECT_EQ(argsText(spec.values()), "10.0.0.1,," + std::string(250, 'v'));
}

TEST(CQuerySpecFields, EleventhAddFailsAndKeepsTheListsPaired) {
    CQuerySpec spec(130);
    for (int i = 0; i < 10; ++i)
        spec.add("n" + std::to_string(i), std::to_string(i));
    expectFailure([&] { spec.add("n10", "10"); }, "Cannot process argument.",
                  "Too many arguments.");
    EXPECT_EQ(spec.names().count(), 10u);
    EXPECT_EQ(spec.values().count(), 10u);
}

struct SpaceCase {
    std::string name;
    std::string value;
    uint64_t fits;
};

// 300 bytes of area per list; inline texts take their length plus one, long ones 16 bytes.
const SpaceCase kSpace[] = {
    {"n", std::string(99, 'v'), 3},
    {"n", std::string(100, 'v'), 2},
    {std::string(100, 'n'), "v", 2},
    {"n", std::string(500, 'v'), 10},
};

TEST(CQuerySpecFields, FullAreaFailsWithoutAddingAName) {
    for (const auto& c : kSpace) {
        SCOPED_TRACE(std::to_string(c.name.size()) + "/" + std::to_string(c.value.size()));
        CQuerySpec spec(134);
        for (uint64_t i = 0; i < c.fits; ++i)
            spec.add(c.name, c.value);
        expectFailure([&] { spec.add(c.name, c.value); }, "Cannot process argument.",
                      c.fits == 10 ? "Too many arguments." : "Not enough buffer space.");
        EXPECT_EQ(spec.names().count(), c.fits);
        EXPECT_EQ(spec.values().count(), c.fits);
    }
}

TEST(CQuerySpecCopies, CopyClearsTheLinkAndAssignmentKeepsIt) {
    CQuerySpec target(1);
    CQuerySpec spec(133);
    spec.setLink(&target);
    spec.add("vendor", std::string(220, 'x'));

    CQuerySpec copy(spec);
    EXPECT_EQ(copy.link(), nullptr);
    EXPECT_EQ(copy.kind(), 133);

    CQuerySpec assigned(5);
    assigned.add("old", "1");
    assigned = spec;
    EXPECT_EQ(assigned.link(), &target);
    EXPECT_EQ(assigned.kind(), 133);

    // Copies own their texts.
    spec.names().clear();
    spec.values().clear();
    EXPECT_EQ(argsText(copy.names()), "vendor");
    EXPECT_EQ(argsText(assigned.values()), std::string(220, 'x'));
    assigned = assigned;
    EXPECT_EQ(argsText(assigned.names()), "vendor");
}

TEST(CQuerySpecCopies, TravelsInASharedPointer) {
    qel::CGeneralPtr<CQuerySpec> a(new CQuerySpec(2));
    a->add("OID", "42");
    qel::CGeneralPtr<CQuerySpec> b(a);
    EXPECT_EQ(b->values().arg(0), "42");
    EXPECT_TRUE(a == b);
}

} // namespace
