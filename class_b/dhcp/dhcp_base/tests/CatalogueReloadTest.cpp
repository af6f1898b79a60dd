// class_b/dhcp/dhcp_base/tests/CatalogueReloadTest.cpp
// A catalogue emptied and filled again, or one key replaced over and over, while options made
// from the earlier entries are still held: they keep what they were made with, and new options
// and lookups see only the current entries.
#include "class_b/dhcp/dhcp_base/CDHCP4Packet.h"
#include "class_b/dhcp/dhcp_base/CValueTypeConverter.h"
#include "class_b/dhcp/dhcp_base/CValueTypeInserter.h"
#include "class_b/dhcp/dhcp_base/tests/support/PacketTestSupport.h"
#include "class_b/dhcp/dhcp_base/tests/support/ScapyPackets.h"

#include "class_a/standard/tests/support/ExpectFailure.h"
#include "class_b/dhcp/dhcp_base/DHCP4Codes.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace qel;

using namespace dhcp::test;

namespace {

// Changes a lookup by clearing, refilling and replacing, and after each change compares options
// created earlier with options and lookups made afresh. The first test swaps two tables that share
// their keys, the second reads one packet again under renamed definitions, and the third redefines
// three keys ten thousand times. Each filing gives its entries telling names (a- or b-, renamed-,
// n with a count), so a stale entry shows up as a wrong name.
struct Row {
    const char* path;
    const char* type;
    const char* name;
};

/// Top-level tags of both indexes (below and above 1024), a container and its sub-options.
const Row kFirst[] = {
    {"3", "ipaddress", "a-routers"},  {"2000", "string", "a-far"},
    {"43", "subencoded", "a-vendor"}, {"43/1", "8bit", "a-one"},
    {"43/2", "string", "a-two"},
};
/// The same keys with other names, and one sub-option of another type.
const Row kSecond[] = {
    {"3", "ipaddress", "b-routers"},  {"2000", "string", "b-far"},
    {"43", "subencoded", "b-vendor"}, {"43/1", "16bit", "b-one"},
    {"43/2", "string", "b-two"},
};

// N is deduced from the array, so a table can gain rows without a count to keep in step.
template <size_t N> void fill(TestContext& context, const Row (&rows)[N]) {
    for (const Row& row : rows)
        context.define(row.path, row.type, row.name);
}

TEST(CatalogueReload, HeldOptionsKeepTheirDefinitionsThroughClearAndRefill) {
    TestContext context(4);
    fill(context, kFirst);
    COptionPtr routers = context.create(3);
    routers->string(std::string("10.0.0.1"));
    COptionPtr far = context.create(2000);
    far->string(std::string("far away"));
    COptionPtr vendor = context.create(43);
    // Tag 1 has no top-level row. The parent passed here makes the key 43/1, which is how the
    // definition is found.
    COptionPtr one = context.create(1, vendor.get());
    // The value is stored as a single byte and must still convert to 7 once the catalogue lists
    // 43/1 as 16bit.
    CValueTypeInserter::push_back(static_cast<uint8_t>(7), one);
    // The empty path files the sub-option directly under vendor, and later finds on vendor use
    // paths relative to it, "1" and not "43/1".
    vendor->append(one, CTagPath());
    COptionPtr two = context.create(2, vendor.get());
    two->string(std::string("second"));
    vendor->append(two, CTagPath());
    // The text form of a string option is quoted, so the expected text is taken from the option,
    // not from the input.
    const std::string farText = far->string();

    // Rounds 0 and 2 file kSecond and round 1 files kFirst, so every round changes all names and
    // switches 43/1 between 16bit and 8bit.
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        context.provider.lookup->clear();
        // Shows that the refill starts from an empty catalogue and does not merely replace entries
        // that are still there.
        EXPECT_EQ(context.provider.lookup->find(CTagPath(3), CVendorID::standard), nullptr);
        if (round % 2 == 0)
            fill(context, kSecond);
        else
            fill(context, kFirst);

        // The held options are as they were made, their tree included.
        EXPECT_EQ(routers->definition().name(), "a-routers");
        EXPECT_EQ(routers->string(), "10.0.0.1");
        EXPECT_EQ(far->definition().name(), "a-far");
        EXPECT_EQ(far->string(), farText);
        EXPECT_EQ(vendor->definition().name(), "a-vendor");
        // After round 0 the catalogue says 16bit here. An option that followed the catalogue would
        // change its type while holding an 8-bit value.
        EXPECT_EQ(one->definition().type().type(), COptionType::UINT8);
        EXPECT_EQ(one->parent(), vendor.get());
        EXPECT_EQ(one->fullTagPath().string(), "43/1");
        EXPECT_EQ(vendor->find(CTagPath("1"))->definition().name(), "a-one");
        EXPECT_EQ(CValueTypeConverter::asUChar(vendor->find(CTagPath("1")), 0), 7);
        EXPECT_EQ(two->parent(), vendor.get());
        EXPECT_EQ(two->storage<std::string>().at(0), "second");

        // New options and lookups see the current entries only.
        const char* prefix = round % 2 == 0 ? "b-" : "a-";
        EXPECT_EQ(context.create(3)->definition().name(), std::string(prefix) + "routers");
        EXPECT_EQ(context.create(2000)->definition().name(), std::string(prefix) + "far");
        COptionPtr newVendor = context.create(43);
        COptionPtr newOne = context.create(1, newVendor.get());
        EXPECT_EQ(newOne->definition().name(), std::string(prefix) + "one");
        EXPECT_EQ(newOne->definition().type().type(),
                  round % 2 == 0 ? COptionType::UINT16 : COptionType::UINT8);
    }

    // Emptied for good: the held options still read and change as before.
    context.provider.lookup->clear();
    EXPECT_EQ(context.provider.lookup->findTopShared(2000), nullptr);
    routers->string(std::string("10.0.0.2"));
    // Setting text adds to the values already held, so both addresses are listed.
    EXPECT_EQ(routers->string(), "10.0.0.1, 10.0.0.2");
    vendor->erase(CTagPath(2));
    // The test still holds the erased option, so it lives on outside the tree and its parent must
    // become null, not keep pointing at vendor.
    EXPECT_EQ(two->parent(), nullptr);
    EXPECT_EQ(vendor->instanceCount(CTagPath(1)), 1u);
    // The text form names members from the catalogue: with theirs gone it fails cleanly.
    qel::test::expectFailure([&] { (void)vendor->string(); },
                             "Cannot find attributes for tag 43/1, vendor id 0.",
                             "No option with this tag/id exists.");
}

TEST(CatalogueReload, ARereadAfterARefillTakesTheNewDefinitionsAndLeavesHeldOptionsAlone) {
    const std::vector<unsigned char> discover = packetBytes(packetNamed(kScapyClient4, "discover"));
    const qel::CIPAddress unset(qel::CIPAddress::UNKNOWN);
    // Only the catalogue of four is emptied. donor keeps the first definitions and supplies them
    // twice, for the renamed copies and for the return at the end.
    V4Context four;
    V4Context donor;
    CDHCP4Packet packet(&four, "reloaded");
    packet.serverSetFromRaw(discover.data(), discover.size(), unset);
    const std::string before = packet.string();
    // These two pointers keep options of the first reading alive across the second one.
    COptionPtr xid = packet.options()->find(CTagPath(DHCP4_XID));
    COptionPtr kind = packet.options()->find(CTagPath(53));
    ASSERT_TRUE(xid.isValid());
    ASSERT_TRUE(kind.isValid());
    const uint32_t xidValue = CValueTypeConverter::asUInt(xid, 0);

    // The same definitions under new names, filed after the catalogue was emptied.
    COptionLookup::Definitions renamed;
    for (const COptionPtr& member : packet.options()->storage<COptionPtr>()) {
        const CTagPath path = member->fullTagPath();
        // The attributes are copied by value because the located entry belongs to donor. Renaming
        // it in place would spoil the definitions needed again below.
        COptionAttributesPtr copy(new COptionAttributes(
            *donor.provider.lookup->locate(path, CVendorID::standard, true).get()));
        copy->setName("renamed-" + copy->name());
        // The key stays the same, path plus standard vendor id, so the next reading finds the copy
        // where the first definition was.
        renamed[COptionLookupHelper(path, CVendorID::standard)] = copy;
    }
    // Clearing before adding means that no definition under an old name is left to be found.
    four.provider.lookup->clear();
    four.provider.lookup->add(renamed);

    packet.serverSetFromRaw(discover.data(), discover.size(), unset);
    EXPECT_EQ(packet.options()->find(CTagPath(DHCP4_XID))->definition().name(), "renamed-xid");
    EXPECT_EQ(packet.options()->find(CTagPath(53))->definition().name(),
              "renamed-message-type");
    EXPECT_EQ(CValueTypeConverter::asUInt(packet.options()->find(CTagPath(DHCP4_XID)), 0),
              xidValue);
    EXPECT_EQ(xid->definition().name(), "xid");
    EXPECT_EQ(kind->definition().name(), "message-type");
    EXPECT_EQ(CValueTypeConverter::asUInt(xid, 0), xidValue);
    // A second reading into the same packet must replace the earlier options. If it added to them,
    // this count would be 2.
    EXPECT_EQ(packet.options()->instanceCount(CTagPath(53)), 1u);
    EXPECT_NE(packet.string(), before);

    // Back to the first definitions: the packet reads as it did at first.
    four.provider.lookup->clear();
    // The loop writes through references into the map, so the keys stay and each renamed copy
    // gives way to donor's own entry.
    for (auto& [key, definition] : renamed)
        definition = donor.provider.lookup->locate(key.tagPath(), CVendorID::standard, true);
    four.provider.lookup->add(renamed);
    packet.serverSetFromRaw(discover.data(), discover.size(), unset);
    EXPECT_EQ(packet.string(), before);
}

TEST(CatalogueReload, LookupsBetweenManyReplacementsOfOneKeySeeTheLatest) {
    TestContext context(4);
    fill(context, kFirst);
    std::vector<COptionPtr> held;
    // Taken once all three keys exist. Replacing must not add entries, so the size after the loop
    // has to be the same.
    const size_t size = context.provider.lookup->size();
    for (int i = 0; i < 10000; ++i) {
        const std::string name = "n" + std::to_string(i);
        // Each form of key: a direct top tag, a hashed top tag and a sub-option.
        context.define("3", "ipaddress", name);
        context.define("2000", "string", name);
        context.define("43/1", i % 2 == 0 ? "8bit" : "16bit", name);
        const COptionLookup& lookup = *context.provider.lookup.get();
        ASSERT_EQ(lookup.findTopShared(3)->get()->name(), name);
        ASSERT_EQ(lookup.findTopShared(2000)->get()->name(), name);
        ASSERT_EQ(lookup.find(CTagPath("43/1"), CVendorID::standard)->name(), name);
        // The same key as a bare array of tags with its length, which must reach the same entry as
        // the CTagPath form.
        const uint32_t tags[] = {43, 1};
        ASSERT_EQ(lookup.findShared(tags, 2, CVendorID::standard)->get()->name(), name);
        // Samples are taken at i = 0, 1000, 2000 and so on, all even, so every held sub-option was
        // made while 43/1 was 8bit.
        if (i % 1000 == 0) {
            held.push_back(context.create(3));
            COptionPtr vendor = context.create(43);
            held.push_back(context.create(1, vendor.get()));
        }
    }
    EXPECT_EQ(context.provider.lookup->size(), size);
    // held stores pairs, the top-level option and then the sub-option of the same pass. For k = 4
    // the pass was 4 / 2 * 1000, so both are named "n2000".
    for (size_t k = 0; k < held.size(); k += 2) {
        const std::string name = "n" + std::to_string(k / 2 * 1000);
        EXPECT_EQ(held[k]->definition().name(), name);
        EXPECT_EQ(held[k + 1]->definition().name(), name);
        EXPECT_EQ(held[k + 1]->definition().type().type(), COptionType::UINT8);
    }
}

} // namespace
