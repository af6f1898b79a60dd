// class_b/dhcp/dhcp_base/tests/InputContextVendorTest.cpp
// The vendor-id stack of a read: pushes, repeats and pops in every order, ids that stay put
// while the stack grows above them, and containers of alternating vendors nested deeply, each
// with a sibling read after its nested container has popped its vendor.
#include "class_b/dhcp/dhcp_base/tests/DHCPTestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace dhcp::test;

namespace {

struct StackCase {
    const char* name;
    std::vector<int32_t> ops; // >= 0 push that id, -1 repeat the top, -2 pop
    std::vector<int32_t> tops;
    std::vector<uint64_t> depths;
};

TEST(InputContextVendorStack, EveryOrderOfPushRepeatAndPop) {
    const std::vector<StackCase> cases = {
        {"fresh", {}, {}, {}},
        {"standard pushed twice", {0, 0, -2, -2}, {0, 0, 0, 0}, {2, 3, 2, 1}},
        {"vendor over standard", {4491, -2}, {4491, 0}, {2, 1}},
        {"repeat of a vendor",
         {4491, -1, -1, -2, -2, -2},
         {4491, 4491, 4491, 4491, 4491, 0},
         {2, 3, 4, 3, 2, 1}},
        {"standard over a vendor",
         {4491, 0, 4491, -2, -2},
         {4491, 0, 4491, 0, 4491},
         {2, 3, 4, 3, 2}},
        {"popped below empty", {-2, -2, -2}, {0, 0, 0}, {0, 0, 0}},
        {"vendor on an empty stack",
         {-2, 9, -1, -2, -2, -2},
         {0, 9, 9, 9, 0, 0},
         {0, 1, 2, 1, 0, 0}},
        {"repeat on an empty stack", {-2, -1, 7, -2, -2}, {0, 0, 7, 0, 0}, {0, 1, 2, 1, 0}},
        {"negative and large ids",
         {-5, 2147483647, -5, -2, -2, -2},
         {-5, 2147483647, -5, 2147483647, -5, 0},
         {2, 3, 4, 3, 2, 1}},
    };
    for (const StackCase& c : cases) {
        SCOPED_TRACE(c.name);
        COptionInputContext input(nullptr, nullptr);
        EXPECT_EQ(input.vendorID(), CVendorID::standard);
        EXPECT_EQ(input.vendorDepth(), 1u);
        for (size_t i = 0; i < c.ops.size(); ++i) {
            const int32_t op = c.ops[i];
            // Negative ids other than the op codes are pushed as they are.
            if (op == -1) {
                const CVendorID& top = input.repeatVendorID();
                EXPECT_EQ(&top, &input.vendorID());
            } else if (op == -2) {
                input.popVendorID();
            } else {
                EXPECT_EQ(input.pushVendorID(CVendorID(op)), CVendorID(op));
            }
            EXPECT_EQ(input.vendorID(), CVendorID(c.tops[i])) << "after op " << i;
            EXPECT_EQ(input.vendorDepth(), c.depths[i]) << "after op " << i;
        }
    }
    // A negative id is an ordinary id to the stack.
    COptionInputContext input(nullptr, nullptr);
    input.pushVendorID(CVendorID(-5));
    EXPECT_EQ(input.vendorID(), CVendorID(-5));
}

TEST(InputContextVendorStack, AnIdStaysInPlaceWhileThousandsArePushedAbove) {
    COptionInputContext input(nullptr, nullptr);
    const CVendorID& outer = input.pushVendorID(CVendorID(4491));
    const CVendorID* address = &outer;
    const CVendorID multi = CVendorID(4491) + 77; // a two-element id
    const CVendorID& second = input.pushVendorID(multi);
    for (int32_t i = 0; i < 5000; ++i) {
        if (i % 3 == 0)
            input.repeatVendorID();
        else
            input.pushVendorID(CVendorID(i));
    }
    EXPECT_EQ(input.vendorDepth(), 5003u);
    EXPECT_EQ(&outer, address);
    EXPECT_EQ(outer, CVendorID(4491));
    EXPECT_EQ(second, multi);
    for (int32_t i = 0; i < 5000; ++i)
        input.popVendorID();
    EXPECT_EQ(&input.vendorID(), &second);
    EXPECT_EQ(input.vendorID().string(), multi.string());
    input.popVendorID();
    EXPECT_EQ(&input.vendorID(), address);
    EXPECT_EQ(input.vendorID(), CVendorID(4491));
}

// Containers 43/1/1/... alternate between vendors 4491 and 7: level k holds a container (tag 1)
// and a byte (tag 2) of vendor k, and the container's children are of the other vendor. The
// byte comes after the nested container, so it is found only under the vendor in force before
// the nested container was read.
class NestedVendors : public ::testing::Test {
protected:
    static constexpr int kDepth = 24;
    NestedVendors() : context(4) {
        context.define("43", "subencoded", "vendor-encapsulated", "context_vendor_id=4491");
        context.define("12", "string", "host-name");
        context.define("15", "string", "domain-name");
        std::string path = "43";
        for (int level = 1; level <= kDepth; ++level) {
            const int32_t vendor = vendorOf(level);
            const int32_t inner = vendorOf(level + 1);
            context.define("tagpath=" + path + "/2\ntype=8bit\nname=byte-" + std::to_string(level) +
                           "\nvendor_id=" + std::to_string(vendor) + "\n");
            path += "/1";
            context.define("tagpath=" + path + "\ntype=subencoded\nname=level-" +
                           std::to_string(level) + "\nvendor_id=" + std::to_string(vendor) +
                           "\ncontext_vendor_id=" + std::to_string(inner) + "\n");
        }
    }
    static int32_t vendorOf(int level) { return level % 2 == 1 ? 4491 : 7; }

    /// The value of the container above level `level`: level's container (unless it is the
    /// last), then level's byte.
    static std::vector<uint8_t> levelValue(int level) {
        std::vector<uint8_t> value;
        if (level < kDepth) {
            const std::vector<uint8_t> inner = levelValue(level + 1);
            value.push_back(1);
            value.push_back(static_cast<uint8_t>(inner.size()));
            value.insert(value.end(), inner.begin(), inner.end());
        }
        value.insert(value.end(), {2, 1, static_cast<uint8_t>(level)});
        return value;
    }

    TestContext context;
};

TEST_F(NestedVendors, SiblingsAfterNestedVendorContainersReadUnderTheirOwnVendor) {
    std::vector<uint8_t> area = {12, 1, 'h'};
    const std::vector<uint8_t> top = levelValue(1);
    area.insert(area.end(), {43, static_cast<uint8_t>(top.size())});
    area.insert(area.end(), top.begin(), top.end());
    area.insert(area.end(), {15, 1, 'i'}); // a standard option after the vendor tree
    ASSERT_LT(top.size(), 256u);

    COptionPtr store = context.store();
    EXPECT_EQ(readArea(store, area), 0u);
    std::string path = "43";
    for (int level = 1; level <= kDepth; ++level) {
        SCOPED_TRACE(level);
        COptionPtr byte = store->find(CTagPath(path + "/2"));
        ASSERT_TRUE(byte.isValid());
        EXPECT_EQ(byte->attributes().vendorID(), CVendorID(vendorOf(level)));
        EXPECT_EQ(byte->string(), std::to_string(level));
        path += "/1";
        if (level < kDepth)
            EXPECT_EQ(store->find(CTagPath(path))->attributes().vendorID(),
                      CVendorID(vendorOf(level)));
    }
    EXPECT_EQ(store->find(CTagPath(15u))->attributes().vendorID(), CVendorID::standard);

    std::vector<uint8_t> buffer(1024);
    COptionOutputContext output(store.get());
    uint8_t* end = store->valueOutput(buffer.data(), 1024, output);
    EXPECT_EQ(hex(buffer.data(), static_cast<size_t>(end - buffer.data())), hex(area));
}

TEST_F(NestedVendors, AnUndefinedChildIsLeftOutAndItsSiblingsStillRead) {
    // Level 1's container holds tag 3, which vendor 7 does not define there: it is left out,
    // the byte after it is still read under vendor 7 and level 1's byte under vendor 4491.
    const std::vector<uint8_t> area = {43, 11, 1, 6, 3, 1, 9, 2, 1, 1, 2, 1, 5, 12, 1, 'h'};
    COptionPtr store = context.store();
    EXPECT_EQ(readArea(store, area), 0u);
    EXPECT_EQ(store->find(CTagPath("43/1/2"))->attributes().vendorID(), CVendorID(7));
    EXPECT_EQ(store->find(CTagPath("43/2"))->attributes().vendorID(), CVendorID(4491));
    EXPECT_FALSE(store->defined(CTagPath("43/1/3"), COptionType::UNKNOWN, 0));
    EXPECT_EQ(store->find(CTagPath("12"))->string(), "\"h\"");
}

} // namespace
