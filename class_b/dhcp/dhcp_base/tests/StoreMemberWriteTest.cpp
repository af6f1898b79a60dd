// A DHCPv6 write puts each store's members but its header fields on the wire as the store's
// own write does with those fields left out: the bytes, and the refusal of a member that does
// not fit, for every packet of the tables and for stores a caller changed.
#include "class_b/dhcp/dhcp_base/CDHCP6Packet.h"
#include "class_b/dhcp/dhcp_base/CIDHCPFamilyProvider.h"
#include "class_b/dhcp/dhcp_base/COptionFactory.h"
#include "class_b/dhcp/dhcp_base/COptionOutputContext.h"
#include "class_b/dhcp/dhcp_base/CValueTypeConverter.h"
#include "class_b/dhcp/dhcp_base/CValueTypeInserter.h"
#include "class_b/dhcp/dhcp_base/DHCP6Codes.h"
#include "class_b/dhcp/dhcp_base/tests/support/PacketTestSupport.h"
#include "class_b/dhcp/dhcp_base/tests/support/ScapyPackets.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

using namespace qel;

using namespace dhcp::test;

namespace {

// Reads each packet of the scapy tables into a fresh CDHCP6Packet, makes it look like a server's
// answer, applies one change and serializes it as a server. The same result is then assembled by
// hand: each store writes its own members with the header tags excluded, and the relay message
// options are built around them. Both sides end as one string, hex bytes or a refusal text, so a
// single comparison covers success and failure. The packet has to be serialized first, because the
// hand-made side borrows its header bytes.
const qel::CIPAddress kMulticast("ff02::1:2");

// Keeps message and reason, so two refusals compare equal only when both texts agree; the prefix
// keeps a refusal from looking like a hex dump.
std::string refusal(qel::CException& e) {
    return "refused: " + e.message().text() + " / " + e.reason().text();
}

/// The store's members through its own write, the header tags left out.
std::string storeWrite(COption& store, std::initializer_list<int32_t> fields,
                       std::vector<unsigned char>& wire, uint64_t at) {
    COptionOutputContext output;
    output.setIncludeServerControl(false);
    output.restart(&store);
    for (int32_t tag : fields) output.exclude(tag);
    try {
        // The store gets just the room left after `at`, so a member that does not fit is refused
        // under the same limit as in the whole packet.
        unsigned char* end = store.valueOutput(wire.data() + at,
                                               static_cast<uint32_t>(wire.size() - at), output);
        // Trimmed to the end of the write: the caller reads the next position from wire.size() and
        // must grow the buffer again before writing on. After a refusal the size stays as it was.
        wire.resize(static_cast<size_t>(end - wire.data()));
        return std::string();
    } catch (qel::CException& e) {
        return refusal(e);
    }
}

/// The server write assembled from the header bytes the packet wrote and each store's own
/// write; the first store refusal instead, when one refuses.
std::string expectedWrite(CDHCP6Packet& packet, const std::vector<unsigned char>& written) {
    std::vector<unsigned char> wire(CDHCP6Packet::kMaxWireSize, 0);
    uint64_t at = 0;
    std::vector<uint64_t> lengths;
    // Header bytes are borrowed from the packet's output, since the store writes leave those
    // fields out. When the packet refused, `written` is empty: the bytes stay zero, but `at` still
    // advances, so the stores see the same remaining room.
    auto header = [&](uint64_t size) {
        if (written.size() >= at + size)
            std::copy(written.begin() + at, written.begin() + at + size, wire.begin() + at);
        at += size;
    };
    for (const COptionPtr& relay : packet.optionStores()) {
        // A relay header is 34 bytes: message type 1, hop count 1, link address 16 and peer
        // address 16.
        header(34);
        wire.resize(CDHCP6Packet::kMaxWireSize);
        std::string failed = storeWrite(
            *relay.get(), {DHCP6_MSG_TYPE, DHCP6_HOP_COUNT, DHCP6_LINK_ADDRESS, DHCP6_PEER_ADDRESS},
            wire, at);
        if (!failed.empty()) return failed;
        at = wire.size();
        wire.resize(CDHCP6Packet::kMaxWireSize);
        // Opens the relay message option, code 9, which wraps everything that follows. Its two
        // length bytes are unknown until the end, so their position is noted and `at` skips code
        // and length, 4 bytes.
        wire[at] = 0;
        wire[at + 1] = 9;
        lengths.push_back(at + 2);
        at += 4;
    }
    // The client message's header: one byte of type and three of transaction id.
    header(4);
    wire.resize(CDHCP6Packet::kMaxWireSize);
    std::string failed =
        storeWrite(*packet.options().get(), {DHCP6_MSG_TYPE, DHCP6_TRANSACTION_ID}, wire, at);
    if (!failed.empty()) return failed;
    // Each length counts from behind its own field to the end of the packet, high byte first. With
    // one relay without options the field is at 36; a bare 4-byte message ends the packet at 42,
    // giving 42 - 36 - 2 = 4.
    for (uint64_t field : lengths) {
        const uint64_t size = wire.size() - field - 2;
        wire[field] = static_cast<unsigned char>(size >> 8);
        wire[field + 1] = static_cast<unsigned char>(size);
    }
    return hex(wire);
}

COptionPtr option(CDHCPContext& context, int32_t tag, const std::vector<unsigned char>& value) {
    COptionPtr made =
        context.familyProvider()->optionFactory()->createByTag(tag, CVendorID(0), nullptr, true);
    CValueTypeInserter::push_back(qel::CHexStore(value.data(), value.size(), "-"), made);
    return made;
}

TEST(StoreMemberWrite, EveryStoreWritesAsItsOwnWriteWithoutTheHeaderFields) {
    V6Context six;
    const std::vector<unsigned char> serverId = {0, 3, 0, 1, 0, 0xaa, 0xbb, 0xcc, 0xdd, 0xee};
    struct Change {
        const char* name;
        std::function<void(CDHCP6Packet&)> apply;
    };
    // Does nothing for a packet without relays, so a change made only through it leaves such a
    // packet as read.
    auto eachRelay = [](CDHCP6Packet& p, const std::function<void(COption&)>& f) {
        for (COptionPtr& relay : p.optionStores()) f(*relay.get());
    };
    const Change changes[] = {
        {"as read", [](CDHCP6Packet&) {}},
        {"a second msg-type member in every store",
         [&](CDHCP6Packet& p) {
             // The clone is a separate member with the same tag, so leaving out header fields has
             // to go by tag and not stop at the first match.
             auto twice = [&](COption& store) {
                 COptionPtr extra = store.find(CTagPath(DHCP6_MSG_TYPE))->clone(&six, nullptr);
                 store.append(extra, CTagPath());
             };
             twice(*p.options().get());
             eachRelay(p, twice);
         }},
        {"header fields moved to the end",
         [&](CDHCP6Packet& p) {
             auto move = [](COption& store, int32_t tag) {
                 // Fetched before the erase, since the store could not find it afterwards. The
                 // write may not count on header fields standing first.
                 COptionPtr field = store.find(CTagPath(tag));
                 store.erase(CTagPath(tag));
                 store.append(field, CTagPath());
             };
             move(*p.options().get(), DHCP6_MSG_TYPE);
             eachRelay(p, [&](COption& store) { move(store, DHCP6_LINK_ADDRESS); });
         }},
        {"a server control option in every store",
         [&](CDHCP6Packet& p) {
             auto control = [&](COption& store) {
                 // Tag 100001 exceeds the two-byte option code of DHCPv6, so it must stay off the
                 // wire.
                 COptionPtr note = six.familyProvider()->optionFactory()->createByTag(
                     100001, CVendorID(0), nullptr, true);
                 CValueTypeInserter::push_back(std::string("note"), note);
                 store.append(note, CTagPath());
             };
             control(*p.options().get());
             eachRelay(p, control);
         }},
        {"a relay option too long for the wire",
         [&](CDHCP6Packet& p) {
             eachRelay(p, [&](COption& store) {
                 store.append(option(six, 37, std::vector<unsigned char>(1300, 0x11)), CTagPath());
             });
         }},
        {"a message option just too long for the wire",
         [&](CDHCP6Packet& p) {
             // What the relay layers and the message leave, but for one byte.
             uint64_t left = CDHCP6Packet::kMaxWireSize;
             uint64_t length = 0;
             p.serializeAsServer(length);
             left -= length;
             // The option's code and length take 4 bytes: with 100 left, a value of 97 makes 101,
             // one too many.
             p.options()->append(option(six, 13, std::vector<unsigned char>(left - 3, 0x22)),
                                 CTagPath());
         }},
        {"a message option that just fits",
         [&](CDHCP6Packet& p) {
             uint64_t length = 0;
             p.serializeAsServer(length);
             const uint64_t left = CDHCP6Packet::kMaxWireSize - length;
             // Here value and option header fill the remaining room exactly: with 100 left, 96 +
             // 4.
             p.options()->append(option(six, 13, std::vector<unsigned char>(left - 4, 0x33)),
                                 CTagPath());
         }},
    };
    for (const NamedPacket& row : kScapy6) {
        const std::vector<unsigned char> in = packetBytes(row);
        for (const Change& change : changes) {
            SCOPED_TRACE(std::string(row.name) + ": " + change.name);
            // Read anew for each change, so that changes do not add up.
            CDHCP6Packet packet(&six, "members");
            packet.unknownSetFromRaw(in.data(), in.size(), kMulticast);
            // Turned into what a server sends back.
            CValueTypeInserter::replace(static_cast<uint8_t>(7),
                                        packet.options()->find(CTagPath(DHCP6_MSG_TYPE)), 0);
            for (COptionPtr& relay : packet.optionStores())
                CValueTypeInserter::replace(static_cast<uint8_t>(13),
                                            relay->find(CTagPath(DHCP6_MSG_TYPE)), 0);
            // Done before the change is applied, because the two length-filling changes measure
            // the packet and would be off if it grew later.
            if (packet.options()->instanceCount(CTagPath(2), COptionType::UNKNOWN) == 0)
                packet.options()->append(option(six, 2, serverId), CTagPath());
            change.apply(packet);
            std::string ours;
            std::vector<unsigned char> written;
            try {
                uint64_t length = 0;
                const unsigned char* out = packet.serializeAsServer(length);
                written.assign(out, out + length);
                ours = hex(written);
            } catch (qel::CException& e) {
                ours = refusal(e);
            }
            EXPECT_EQ(ours, expectedWrite(packet, written));
        }
    }
}

} // namespace
