// class_b/dhcp/dhcp_base/tests/InputContextVendorTest.cpp
// The vendor-id stack of a read: pushes, repeats and pops in every order, ids that stay put
// while the stack grows above them, and containers of alternating vendors nested deeply, each
// with a sibling read after its nested container has popped its vendor.
#include "class_b/dhcp/dhcp_base/tests/support/DHCPTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <string>
#include <vector>

using namespace qel;

using namespace dhcp::test;

namespace {

struct StackCase {
    const char* name;
    /// >= 0 push that id, -1 repeat the top, -2 pop, -3 push CVendorID::standard itself
    std::vector<int32_t> ops;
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
        {"the standard id itself, under and over a vendor",
         {-3, 4491, -3, -1, -2, -2, -2, -2},
         {0, 4491, 0, 0, 0, 4491, 0, 0},
         {2, 3, 4, 5, 4, 3, 2, 1}},
        {"the standard id itself on an empty stack",
         {-2, -3, -3, -2, -2, -2, -3},
         {0, 0, 0, 0, 0, 0, 0},
         {0, 1, 2, 1, 0, 0, 1}},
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
            } else if (op == -3) {
                EXPECT_EQ(input.pushVendorID(CVendorID::standard), CVendorID::standard);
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

// A reference to the top taken in each kind of entry (the standard bottom, a vendor run, a
// repeat within that run, a standard id above a vendor), then thousands of pushes, repeats and
// pops above it, some of them of the referenced id: the reference keeps its place and value
// until its own entry is popped.
TEST(InputContextVendorStack, EveryKindOfReferenceOutlivesThePushesAboveIt) {
    struct Kind {
        const char* name;
        std::vector<int32_t> below; // pushed before the reference is taken (-1 repeats the top)
        int32_t id;
    };
    CVendorID longest(9);
    while (longest.depth() < CVendorID::maxDepth)
        longest = longest + static_cast<int32_t>(longest.depth());
    ASSERT_EQ(longest.depth(), CVendorID::maxDepth);
    const std::vector<Kind> kinds = {
        {"standard bottom", {}, 0},
        {"vendor run", {4491}, 4491},
        {"repeat within a vendor run", {4491, -1, -1}, 4491},
        {"standard above a vendor", {4491, 0}, 0},
        {"vendor after standard above a vendor", {4491, 0, 0, 7}, 7},
    };
    for (const Kind& kind : kinds) {
        SCOPED_TRACE(kind.name);
        COptionInputContext input(nullptr, nullptr);
        for (int32_t id : kind.below)
            id == -1 ? input.repeatVendorID() : input.pushVendorID(CVendorID(id));
        const uint64_t depth = input.vendorDepth();
        const CVendorID& kept = input.vendorID();
        const CVendorID* address = &kept;
        ASSERT_EQ(kept, CVendorID(kind.id));
        for (int round = 0; round < 3; ++round) {
            uint64_t pushed = 0;
            for (int32_t i = 0; i < 3000; ++i, ++pushed) {
                switch (i % 5) {
                case 0: input.repeatVendorID(); break;
                case 1: input.pushVendorID(CVendorID(kind.id)); break;
                case 2: input.pushVendorID(longest); break;
                case 3: input.pushVendorID(CVendorID::standard); break;
                default: input.pushVendorID(CVendorID(i)); break;
                }
                if (i % 7 == 6 && pushed > 0) { // pops in between
                    input.popVendorID();
                    --pushed;
                }
            }
            EXPECT_EQ(input.vendorDepth(), depth + pushed);
            for (; pushed > 0; --pushed)
                input.popVendorID();
            EXPECT_EQ(input.vendorDepth(), depth);
            EXPECT_EQ(&input.vendorID(), address);
            EXPECT_EQ(kept, CVendorID(kind.id));
        }
    }
}

/// Checks, from the container at `path` down, that level k's byte (tag 2) holds k and that it
/// and level k's container (tag 1, all but the last level's) are of vendor vendorOf(k); returns
/// the path of the last level's container.
template <class VendorOf>
std::string expectLevels(const COptionPtr& store, std::string path, int levels,
                         VendorOf vendorOf) {
    for (int level = 1; level <= levels; ++level) {
        SCOPED_TRACE(level);
        const COptionPtr byte = store->find(CTagPath(path + "/2"));
        if (!byte.isValid()) {
            ADD_FAILURE() << "no byte in " << path;
            return path;
        }
        EXPECT_EQ(byte->attributes().vendorID(), CVendorID(vendorOf(level)));
        EXPECT_EQ(byte->string(), std::to_string(level));
        path += "/1";
        if (level < levels) {
            EXPECT_EQ(store->find(CTagPath(path))->attributes().vendorID(),
                      CVendorID(vendorOf(level)));
        }
    }
    return path;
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
    expectLevels(store, "43", kDepth, vendorOf);
    EXPECT_EQ(store->find(CTagPath(15u))->attributes().vendorID(), CVendorID::standard);

    std::vector<uint8_t> buffer(1024);
    COptionOutputContext output(store.get());
    uint8_t* end = store->valueOutput(buffer.data(), 1024, output);
    EXPECT_EQ(hex(buffer.data(), static_cast<size_t>(end - buffer.data())), hex(area));
}

TEST_F(NestedVendors, AnUndefinedChildIsKeptAsItsBytesAndItsSiblingsStillRead) {
    // Level 1's container holds tag 3, which vendor 7 does not define there: it is kept as its
    // bytes under that vendor, the byte after it is still read under vendor 7 and level 1's
    // byte under vendor 4491; the area writes back as it came.
    const std::vector<uint8_t> area = {43, 11, 1, 6, 3, 1, 9, 2, 1, 1, 2, 1, 5, 12, 1, 'h'};
    COptionPtr store = context.store();
    EXPECT_EQ(readArea(store, area), 0u);
    EXPECT_EQ(store->find(CTagPath("43/1/2"))->attributes().vendorID(), CVendorID(7));
    EXPECT_EQ(store->find(CTagPath("43/2"))->attributes().vendorID(), CVendorID(4491));
    COptionPtr unknown = store->find(CTagPath("43/1/3"));
    EXPECT_EQ(unknown->string(), "09");
    EXPECT_EQ(unknown->attributes().vendorID(), CVendorID(7));
    EXPECT_EQ(store->find(CTagPath("12"))->string(), "\"h\"");
    EXPECT_EQ(hex(writeValue(store)), hex(area));
}

} // namespace

namespace {

// Vendor containers nested to the tag-path limit in DHCPv6: option 17 holds level 1, and level
// k's container (tag 1) holds level k + 1 beside level k's byte (tag 2). The vendor of a level's
// items runs through vendor runs, repeats (a container with no context vendor id) and standard
// ids above vendors; a level's items lie at depth k + 1.
class DeepVendors : public ::testing::TestWithParam<int> {
protected:
    static int32_t vendorOf(int level) {
        static const int32_t kPattern[] = {4491, 4491, 0, 0, 0, 7, 0, 7, 7, 4491};
        return kPattern[(level - 1) % std::size(kPattern)];
    }
    /// Defines levels 1 to `defined`: the catalogue holds no path deeper than the limit.
    static void define(TestContext& context, int defined) {
        context.define("17", "subencoded", "vendor-opts", "context_vendor_id=4491");
        context.define("12", "string", "host-name");
        context.define("15", "string", "domain-name");
        std::string path = "17";
        for (int level = 1; level <= defined; ++level) {
            const std::string vendor = "\nvendor_id=" + std::to_string(vendorOf(level));
            context.define("tagpath=" + path + "/2\ntype=8bit\nname=byte-" +
                           std::to_string(level) + vendor + "\n");
            path += "/1";
            std::string switched;
            if (vendorOf(level + 1) != vendorOf(level))
                switched = "\ncontext_vendor_id=" + std::to_string(vendorOf(level + 1));
            context.define("tagpath=" + path + "\ntype=subencoded\nname=level-" +
                           std::to_string(level) + vendor + switched + "\n");
        }
    }
    static void record(std::vector<uint8_t>& out, uint16_t tag, const std::vector<uint8_t>& value) {
        out.insert(out.end(), {static_cast<uint8_t>(tag >> 8), static_cast<uint8_t>(tag),
                               static_cast<uint8_t>(value.size() >> 8),
                               static_cast<uint8_t>(value.size())});
        out.insert(out.end(), value.begin(), value.end());
    }
    /// The value of the container above `level`, with levels up to `last`.
    static std::vector<uint8_t> levelValue(int level, int last) {
        std::vector<uint8_t> value;
        if (level < last)
            record(value, 1, levelValue(level + 1, last));
        record(value, 2, {static_cast<uint8_t>(level)});
        return value;
    }
};

TEST_P(DeepVendors, EveryLevelReadsUnderItsVendorAndTheStackUnwinds) {
    // 99 levels put the deepest byte at depth 100, the limit; 100 levels go one further.
    const int levels = GetParam();
    const int defined = std::min(levels, static_cast<int>(CTagPath::maxDepth) - 1);
    TestContext context(6);
    define(context, defined);
    std::vector<uint8_t> area;
    record(area, 12, {'h'});
    record(area, 17, levelValue(1, levels));
    record(area, 15, {'i'}); // a standard option after the vendor tree
    COptionPtr store = context.store();
    COptionInputContext input(area.data(), store.get());
    store->valueInput(area.data(), static_cast<uint32_t>(area.size()), input);

    const std::string path = expectLevels(store, "17", defined, vendorOf);
    for (uint32_t tag : {12u, 15u})
        EXPECT_EQ(store->find(CTagPath(tag))->attributes().vendorID(), CVendorID::standard);
    EXPECT_EQ(store->find(CTagPath(15u))->string(), "\"i\"");
    if (levels == defined) {
        EXPECT_EQ(input.skippedCount(), 0u);
        // Written back byte for byte, and read back from its text.
        std::vector<uint8_t> buffer(4096);
        COptionOutputContext output(store.get());
        uint8_t* end = store->valueOutput(buffer.data(), 4096, output);
        const std::string written = hex(buffer.data(), static_cast<size_t>(end - buffer.data()));
        EXPECT_TRUE(written == hex(area)) << written;
        COptionPtr again = context.store();
        again->string(store->string());
        EXPECT_EQ(again->string(), store->string());
        EXPECT_TRUE(hex(writeValue(again)) == hex(area));
    } else {
        // The items past the limit cannot be named: they are skipped, all above them reads.
        const COptionPtr last = store->find(CTagPath(path));
        ASSERT_TRUE(last.isValid());
        EXPECT_EQ(last->valueCount(), 0u);
        EXPECT_EQ(input.skippedCount(), 1u);
        ASSERT_NE(input.firstSkipped(), nullptr);
        qel::CException first = *input.firstSkipped();
        EXPECT_EQ(first.message().text(), "Cannot append to numeric path.");
        EXPECT_EQ(first.reason().text(), "Depth 101 is larger than the maximum allowed depth of 100.");
    }
}

INSTANTIATE_TEST_SUITE_P(ToTheLimitAndBeyond, DeepVendors, ::testing::Values(24, 98, 99, 100));

} // namespace
