// class_b/dhcp/dhcp_base/tests/COptionLookupIndexTest.cpp
// The catalogue's hashed index against its ordered map: every key filed is found by each form
// of lookup, every key not filed is not, through growth, replacement and clear.
#include "class_b/dhcp/dhcp_base/COptionLookup.h"
#include "class_b/dhcp/dhcp_base/COptionType.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

using namespace qel;

namespace {

struct Key {
    std::vector<uint32_t> tags;
    std::vector<int32_t> vendor;
    CTagPath path() const { return CTagPath(tags.data(), tags.size()); }
    CVendorID vendorID() const { return CVendorID(vendor.data(), vendor.size()); }
};

COptionLookup::Definitions definitionsOf(const std::vector<Key>& keys, const std::string& name,
                                        int32_t type = COptionType::UINT8) {
    COptionLookup::Definitions definitions;
    for (const Key& k : keys) {
        auto* definition = new COptionAttributes(k.path());
        definition->setType(COptionType(type));
        definition->setVendorID(k.vendorID());
        definition->setName(name + k.path().string() + "@" + k.vendorID().string());
        definitions[COptionLookupHelper(k.path(), k.vendorID())] = COptionAttributesPtr(definition);
    }
    return definitions;
}

/// Keys at the edges: the direct table's bound, the largest tags, the deepest paths, vendor
/// ids of several depths, and paths that share every tag but the last or differ only in the
/// vendor.
std::vector<Key> edgeKeys() {
    std::vector<Key> keys = {
        {{0}, {0}}, {{1023}, {0}}, {{1024}, {0}}, {{0xFFFFFF00u}, {0}}, {{0xFFFFFFFFu}, {0}},
        {{1023}, {311}}, {{1024}, {311}}, {{3}, {0, 0}}, {{3}, {}}, {{3, 5}, {0}},
        {{3, 5}, {4491}}, {{3, 5, 1}, {0}}, {{0xFFFFFFFFu, 0xFFFFFFFFu}, {-1}},
    };
    Key deep{{}, {0}};
    for (uint32_t i = 0; i < CTagPath::maxDepth; ++i)
        deep.tags.push_back(i * 7u);
    keys.push_back(deep);
    deep.tags.back() += 1;
    keys.push_back(deep);
    deep.vendor = std::vector<int32_t>(CVendorID::maxDepth, 9);
    keys.push_back(deep);
    return keys;
}

std::vector<Key> randomKeys(uint32_t count, uint32_t seed) {
    std::mt19937 random(seed);
    std::vector<Key> keys;
    for (uint32_t i = 0; i < count; ++i) {
        Key k;
        const uint32_t depth = 1 + random() % 4;
        for (uint32_t d = 0; d < depth; ++d)
            k.tags.push_back(random() % 3 == 0 ? random() : random() % 300);
        k.vendor.push_back(random() % 2 == 0 ? 0 : static_cast<int32_t>(random() % 5000));
        if (random() % 8 == 0)
            k.vendor.push_back(static_cast<int32_t>(random() % 3));
        keys.push_back(k);
    }
    return keys;
}

/// Each lookup form agrees with the ordered map (locate) for the key.
void expectAgrees(const COptionLookup& lookup, const Key& k) {
    const CTagPath path = k.path();
    const CVendorID vendorID = k.vendorID();
    SCOPED_TRACE(path.string() + " @ " + vendorID.string());
    const COptionAttributesPtr located = lookup.locate(path, vendorID, false);
    const COptionAttributes* expected = located->name() == "Unknown" ? nullptr : located.get();
    EXPECT_EQ(lookup.find(path, vendorID), expected);
    const auto* byTags = lookup.findShared(k.tags.data(), k.tags.size(), vendorID);
    EXPECT_EQ(byTags != nullptr ? byTags->get() : nullptr, expected);
    if (k.tags.size() == 1 && vendorID == CVendorID::standard) {
        const auto* top = lookup.findTopShared(k.tags[0]);
        EXPECT_EQ(top != nullptr ? top->get() : nullptr, expected);
        // The type kept beside the entry is the filed definition's.
        int32_t type = -99;
        EXPECT_EQ(lookup.findTopShared(k.tags[0], type), top);
        if (expected != nullptr)
            EXPECT_EQ(type, located->type().type());
    }
}

TEST(COptionLookupIndex, EveryFormFindsExactlyTheFiledKeysThroughGrowthReplacementAndClear) {
    COptionLookup lookup(nullptr);
    std::vector<Key> filed = edgeKeys();
    const std::vector<Key> more = randomKeys(5000, 21);
    // Keys never filed: neighbours of the filed ones.
    std::vector<Key> absent;
    for (Key k : filed) {
        k.tags.back() ^= 1u << 31;
        absent.push_back(k);
        k.tags.pop_back();
        if (!k.tags.empty())
            absent.push_back(k);
    }
    absent.push_back({{2}, {0}});
    absent.push_back({{3, 5}, {1}});

    lookup.add(definitionsOf(filed, "a:"));
    for (const Key& k : filed)
        expectAgrees(lookup, k);
    for (const Key& k : absent)
        expectAgrees(lookup, k);

    // Added in small batches, so that the index grows many times.
    for (size_t i = 0; i < more.size(); i += 97) {
        std::vector<Key> batch(more.begin() + static_cast<std::ptrdiff_t>(i),
                               more.begin() + static_cast<std::ptrdiff_t>(std::min(i + 97, more.size())));
        lookup.add(definitionsOf(batch, "b:"));
    }
    filed.insert(filed.end(), more.begin(), more.end());
    for (const Key& k : filed) {
        expectAgrees(lookup, k);
        ASSERT_NE(lookup.find(k.path(), k.vendorID()), nullptr);
    }
    for (const Key& k : absent)
        expectAgrees(lookup, k);

    // Replaced entries are found as the new ones, with their types; the size does not grow.
    const size_t size = lookup.size();
    lookup.add(definitionsOf(edgeKeys(), "c:", COptionType::UINT32));
    EXPECT_EQ(lookup.size(), size);
    for (const Key& k : edgeKeys()) {
        expectAgrees(lookup, k);
        EXPECT_EQ(lookup.find(k.path(), k.vendorID())->name().substr(0, 2), "c:");
    }

    lookup.clear();
    for (const Key& k : filed)
        EXPECT_EQ(lookup.find(k.path(), k.vendorID()), nullptr);
    EXPECT_EQ(lookup.findTopShared(1024), nullptr);
    EXPECT_EQ(lookup.findTopShared(3), nullptr);
    lookup.add(definitionsOf(edgeKeys(), "d:", COptionType::STRING));
    for (const Key& k : edgeKeys())
        expectAgrees(lookup, k);
    for (const Key& k : more)
        expectAgrees(lookup, k);
}

TEST(COptionLookupIndex, PathsBeyondTheDepthLimitAreNeverFound) {
    COptionLookup lookup(nullptr);
    lookup.add(definitionsOf(edgeKeys(), "a:"));
    std::vector<uint32_t> tags(CTagPath::maxDepth + 1, 0);
    for (uint32_t i = 0; i < CTagPath::maxDepth; ++i)
        tags[i] = i * 7u;
    EXPECT_EQ(lookup.findShared(tags.data(), tags.size(), CVendorID(0)), nullptr);
    EXPECT_NE(lookup.findShared(tags.data(), tags.size() - 1, CVendorID(0)), nullptr);
}

} // namespace
