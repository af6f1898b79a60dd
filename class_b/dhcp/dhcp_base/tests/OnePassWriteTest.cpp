// class_b/dhcp/dhcp_base/tests/OnePassWriteTest.cpp
// Containers written in one pass with their lengths filled in afterwards: long values split
// into instances at every size around the length field's limit, refusals worded as the size
// check before writing words them, containers that write nothing, relay layers nested up to
// the limit, and DHCPv4 writes whose store changes while they run.
#include "class_b/dhcp/dhcp_base/CDHCP4Packet.h"
#include "class_b/dhcp/dhcp_base/CDHCP6Packet.h"
#include "class_b/dhcp/dhcp_base/CPktIOException.h"
#include "class_b/dhcp/dhcp_base/CValueTypeConverter.h"
#include "class_b/dhcp/dhcp_base/CValueTypeInserter.h"
#include "class_b/dhcp/dhcp_base/tests/support/PacketTestSupport.h"
#include "class_b/dhcp/dhcp_base/tests/support/ScapyPackets.h"

#include "class_a/standard/tests/support/ExpectFailure.h"
#include "class_b/dhcp/dhcp_base/DHCP4Codes.h"
#include "class_b/dhcp/dhcp_base/DHCP6Codes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

using namespace qel;

using namespace dhcp::test;
using qel::test::expectFailure;

namespace {

/// The most value bytes one DHCPv4 instance carries; a longer value continues in further
/// instances of the same tag.
constexpr size_t kInstance = 254;

/// The instances of one tag that carry the payload, each `tag length bytes`.
std::vector<uint8_t> instances(uint8_t tag, const std::vector<uint8_t>& payload) {
    std::vector<uint8_t> out;
    size_t at = 0;
    do {
        const size_t part = std::min(kInstance, payload.size() - at);
        out.push_back(tag);
        out.push_back(static_cast<uint8_t>(part));
        out.insert(out.end(), payload.begin() + static_cast<long>(at),
                   payload.begin() + static_cast<long>(at + part));
        at += part;
    } while (at < payload.size());
    return out;
}

std::vector<uint8_t> filled(size_t size, uint8_t first) {
    std::vector<uint8_t> out(size);
    for (size_t i = 0; i < size; ++i) out[i] = static_cast<uint8_t>(first + i);
    return out;
}

std::vector<uint8_t> concat(std::vector<uint8_t> a, const std::vector<uint8_t>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

COptionPtr relayAgent(V4Context& context, const std::vector<uint8_t>& circuit,
                      const std::vector<uint8_t>& remote) {
    COptionPtr relay = context.create(82);
    for (const auto& [tag, value] : {std::pair<uint32_t, const std::vector<uint8_t>*>(1, &circuit),
                                     {2, &remote}}) {
        if (value->empty()) continue;
        COptionPtr sub = context.create(tag, relay.get());
        CValueTypeInserter::push_back(qel::CHexStore(value->data(), value->size(), "-"), sub);
        relay->append(sub, CTagPath());
    }
    return relay;
}

TEST(OnePassWrite, SplitsContainersAndTheirChildrenAtEverySizeAroundTheLimit) {
    V4Context context;
    // Sub-option sizes around one instance's limit, alone and together: the container's own
    // length crosses it where its children do not, and children split inside it.
    const std::pair<size_t, size_t> sizes[] = {
        {1, 0},   {10, 10},  {125, 125}, {250, 0},   {250, 1},   {250, 2},   {252, 0},
        {253, 0}, {254, 0},  {255, 0},   {200, 100}, {300, 0},   {508, 0},   {509, 0},
        {600, 7}, {1000, 900},
    };
    for (const auto& [circuitSize, remoteSize] : sizes) {
        SCOPED_TRACE(std::to_string(circuitSize) + "+" + std::to_string(remoteSize));
        const std::vector<uint8_t> circuit = filled(circuitSize, 1), remote = filled(remoteSize, 128);
        std::vector<uint8_t> children = instances(1, circuit);
        if (!remote.empty()) children = concat(children, instances(2, remote));
        const std::vector<uint8_t> expected = instances(82, children);

        COptionPtr relay = relayAgent(context, circuit, remote);
        EXPECT_EQ(hex(writeOption(relay)), hex(expected));

        // The instances read back joined into the sub-options written.
        COptionPtr store = context.store();
        EXPECT_EQ(readArea(store, expected), 0u);
        EXPECT_EQ(CValueTypeConverter::asHexStore(store->find(CTagPath("82/1")), 0).size(),
                  circuitSize);
        if (remoteSize != 0) {
            EXPECT_EQ(CValueTypeConverter::asHexStore(store->find(CTagPath("82/2")), 0).size(),
                      remoteSize);
        }
    }
}

TEST(OnePassWrite, RefusesATooSmallBufferAsTheSizeCheckBeforeWritingDid) {
    V4Context context;
    // 20-byte circuit and remote ids: the estimate is 40 value bytes, the container needs 46.
    const std::vector<uint8_t> circuit = filled(20, 1), remote = filled(20, 64);
    struct Case {
        uint32_t capacity;
        const char* message; // "" for a write that fits
        const char* reason;
    } const cases[] = {
        {0, "Cannot write header for option 82.", "The output buffer is too small by 42 bytes."},
        {2, "Cannot write header for option 82.", "The output buffer is too small by 40 bytes."},
        {30, "Cannot write header for option 82.", "The output buffer is too small by 12 bytes."},
        {41, "Cannot write header for option 82.", "The output buffer is too small by 1 bytes."},
        // The estimate fits, a child does not: the child's own refusal.
        {42, "Cannot write header for option 82/2.", "The output buffer is too small by 4 bytes."},
        {45, "Cannot write header for option 82/2.", "The output buffer is too small by 1 bytes."},
        {46, "", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.capacity);
        COptionPtr relay = relayAgent(context, circuit, remote);
        if (*c.message == '\0') {
            EXPECT_EQ(writeOption(relay, c.capacity).size(), 46u);
            continue;
        }
        std::vector<uint8_t> buffer(c.capacity + 8, 0);
        COptionOutputContext output(relay.get());
        const CPktIOException e = expectFailure<CPktIOException>(
            [&] { relay->fullOutput(buffer.data(), c.capacity, output); }, c.message, c.reason);
        EXPECT_EQ(e.position(), buffer.data());
        if (std::string(c.message).find("82/2") == std::string::npos) {
            // Refused before anything stays written.
            EXPECT_EQ(std::count(buffer.begin(), buffer.end(), 0), static_cast<long>(buffer.size()));
        }
    }

    // A store written as a value is refused by its estimate the same way.
    COptionPtr store = context.store();
    store->append(relayAgent(context, circuit, remote), CTagPath());
    std::vector<uint8_t> buffer(64, 0);
    COptionOutputContext output(store.get());
    expectFailure<CPktIOException>([&] { store->valueOutput(buffer.data(), 39, output); },
                                   "Cannot output binary data for option 0xfffffffe.",
                                   "Output buffer is too small.");
    EXPECT_EQ(std::count(buffer.begin(), buffer.end(), 0), 64);
    EXPECT_EQ(store->valueOutput(buffer.data(), 46, output), buffer.data() + 46);
}

TEST(OnePassWrite, EmptyContainersWriteNothingAndLeaveThePacketAsWithout) {
    V4Context context;
    const std::vector<unsigned char> in =
        packetBytes(packetNamed(kScapyClient4, "discover"));
    CDHCP4Packet plain(&context, "plain");
    plain.serverSetFromRaw(in.data(), in.size(), qel::CIPAddress(qel::CIPAddress::UNKNOWN));
    uint64_t plainLength = 0;
    const std::vector<unsigned char> without = [&] {
        const unsigned char* out = plain.serializeAsClient(plainLength);
        return std::vector<unsigned char>(out, out + plainLength);
    }();

    CDHCP4Packet packet(&context, "empty");
    packet.serverSetFromRaw(in.data(), in.size(), qel::CIPAddress(qel::CIPAddress::UNKNOWN));
    // A container whose only child has no value (the first 82, the one written), and an
    // empty one after it.
    COptionPtr hollow = context.create(82);
    hollow->append(context.create(1, hollow.get()), CTagPath());
    packet.options()->append(hollow, CTagPath());
    packet.options()->append(context.create(82), CTagPath());
    EXPECT_EQ(hex(writeOption(context.create(82))), "");
    uint64_t length = 0;
    const unsigned char* out = packet.serializeAsClient(length);
    EXPECT_EQ(hex(out, length), hex(without.data(), without.size()));
}

TEST(OnePassWrite, ChangesOfTheStoreDuringAWriteAreSeen) {
    // Control option 1000 becomes the file field during the write (the store changes); the
    // options found before and after the change are those a write of the plain packet finds.
    V4Context context;
    auto answer = [&](bool viaControl) {
        CDHCP4Packet packet(&context, viaControl ? "control" : "direct");
        const std::vector<unsigned char> in =
            packetBytes(packetNamed(kScapyClient4, "discover"));
        packet.serverSetFromRaw(in.data(), in.size(), qel::CIPAddress(qel::CIPAddress::UNKNOWN));
        COptionPtr op = packet.options()->find(CTagPath(DHCP4_OP));
        CValueTypeInserter::replace(static_cast<uint8_t>(2), op, 0);
        CValueTypeInserter::replace(static_cast<uint8_t>(2),
                                    packet.options()->find(CTagPath(53u)), 0);
        COptionPtr lease = context.create(51);
        CValueTypeInserter::push_back(qel::CTimeT(3600), lease);
        packet.options()->append(lease, CTagPath());
        if (viaControl) {
            COptionPtr control = context.create(1000);
            CValueTypeInserter::push_back(std::string("boot.img"), control);
            packet.options()->append(control, CTagPath());
        } else {
            CValueTypeInserter::replace(std::string("boot.img"),
                                        packet.options()->find(CTagPath(DHCP4_FILE)), 0);
        }
        packet.options()->append(relayAgent(context, filled(4, 1), filled(3, 9)), CTagPath());
        uint64_t length = 0;
        const unsigned char* out = packet.serializeAsServer(length);
        return hex(out, length);
    };
    const std::string direct = answer(false);
    EXPECT_EQ(answer(true), direct);
    // The file field, then 82 last before the end option.
    EXPECT_NE(direct.find("62 6F 6F 74 2E 69 6D 67"), std::string::npos);
    EXPECT_NE(direct.find("52 0B 01 04 01 02 03 04 02 03 09 0A 0B FF"), std::string::npos);
}

/// A relay-reply layer around `inner`, with an interface-id when asked.
std::vector<unsigned char> replyLayer(const std::vector<unsigned char>& inner, uint8_t hops,
                                      bool interface) {
    std::vector<unsigned char> out(34, 0);
    out[0] = 13;
    out[1] = hops;
    out[2] = 0x20;
    out[17] = hops; // a link address per layer
    out[33] = 1;
    if (interface) out.insert(out.end(), {0, 18, 0, 2, 'p', hops});
    out.insert(out.end(), {0, 9, static_cast<unsigned char>(inner.size() >> 8),
                           static_cast<unsigned char>(inner.size())});
    out.insert(out.end(), inner.begin(), inner.end());
    return out;
}

TEST(OnePassWrite, WritesRelayLayersNestedUpToTheLimitByteForByte) {
    V6Context context;
    // 32 layers of 38 bytes and a 16-byte reply fit the 1280 bytes of a written packet.
    const std::vector<unsigned char> reply = {7, 0x12, 0x34, 0x56, 0, 2, 0, 2, 0xAA, 0xBB,
                                              0, 1,    0,    2,    0xCC, 0xDD};
    const std::vector<unsigned char> advertise = packetBytes(packetNamed(kScapy6, "advertise"));
    struct Case {
        uint64_t depth;
        const std::vector<unsigned char>* inner;
        bool interface;
    } const cases[] = {
        {1, &advertise, true},  {2, &advertise, true}, {17, &advertise, true},
        {31, &reply, false},    {CDHCP6Packet::kMaxRelayDepth, &reply, false},
    };
    for (const Case& c : cases) {
        const uint64_t depth = c.depth;
        SCOPED_TRACE(depth);
        std::vector<unsigned char> in = *c.inner;
        for (uint64_t i = 0; i < depth; ++i)
            in = replyLayer(in, static_cast<uint8_t>(depth - 1 - i), c.interface);
        CDHCP6Packet packet(&context, "stored");
        packet.unknownSetFromRaw(in.data(), in.size(), qel::CIPAddress(qel::CIPAddress::UNKNOWN));
        ASSERT_EQ(packet.relayCount(), depth);
        uint64_t length = 0;
        const unsigned char* out = packet.serializeAsServer(length);
        EXPECT_EQ(hex(out, length), hex(in.data(), in.size()));
    }
}

// The header fields written in place are asked about once for the whole header on a judged
// output context, and one by one on the first write or for a field of another DHCP context.
TEST(OnePassWrite, HeaderFieldsOfEveryContextAreWrittenByteForByteOnEveryWrite) {
    V6Context context, other;
    struct Case {
        const char* name;
        uint64_t depth;
        bool interface;
        int foreign; // which store's first header field comes from the other context: -1 none,
                     // 0 the message, 1 the outer relay layer
    } const cases[] = {
        {"advertise", 0, false, -1}, {"reply", 0, false, -1},     {"reconfigure", 0, false, -1},
        {"advertise", 1, true, -1},  {"reply", 2, true, -1},      {"reply", 3, false, -1},
        {"advertise", 0, false, 0},  {"reply", 2, true, 0},       {"reply", 2, true, 1},
        {"advertise", 1, false, 1},  {"lease-query-reply", 1, true, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name) + " depth " + std::to_string(c.depth) + " foreign " +
                     std::to_string(c.foreign));
        std::vector<unsigned char> in = packetBytes(packetNamed(kScapy6, c.name));
        for (uint64_t i = 0; i < c.depth; ++i)
            in = replyLayer(in, static_cast<uint8_t>(c.depth - 1 - i), c.interface);
        CDHCP6Packet packet(&context, "stored");
        packet.unknownSetFromRaw(in.data(), in.size(), qel::CIPAddress(qel::CIPAddress::UNKNOWN));
        ASSERT_EQ(packet.relayCount(), c.depth);
        if (c.foreign >= 0) {
            COptionPtr store = c.foreign == 0 ? packet.options() : packet.outerRelayOptions();
            std::vector<COptionPtr>& members = store->storage<COptionPtr>();
            COption& first = *members[0].get();
            COptionPtr field = other.create(first.tag());
            if (first.tag() == static_cast<uint32_t>(DHCP6_TRANSACTION_ID))
                CValueTypeInserter::push_back(CValueTypeConverter::asUInt(members[0], 0), field);
            else
                CValueTypeInserter::push_back(CValueTypeConverter::asUChar(members[0], 0), field);
            members[0] = field;
        }
        for (int round = 0; round < 3; ++round) {
            SCOPED_TRACE(round);
            uint64_t length = 0;
            const unsigned char* out = packet.serializeAsServer(length);
            EXPECT_EQ(hex(out, length), hex(in.data(), in.size()));
        }
    }
}

} // namespace

namespace {

TEST(OnePassWrite, AnOptionThatFailsHalfWrittenLeavesNoBytesBehind) {
    V4Context context;
    context.define("90", "subencoded", "box");
    context.define("90/1", "byte_sequence", "label");
    context.define("90/2", "ipaddress", "address");
    const std::vector<unsigned char> in = packetBytes(packetNamed(kScapyClient4, "discover"));
    auto write = [&](bool failing) {
        CDHCP4Packet packet(&context, failing ? "failing" : "plain");
        packet.serverSetFromRaw(in.data(), in.size(), qel::CIPAddress(qel::CIPAddress::UNKNOWN));
        if (failing) {
            // The label is written, then the address of the other family fails the option.
            COptionPtr box = context.create(90);
            COptionPtr label = context.create(1, box.get());
            CValueTypeInserter::push_back(qel::CHexStore(filled(40, 0x41).data(), 40, "-"), label);
            box->append(label, CTagPath());
            COptionPtr address = context.create(2, box.get());
            address->string(std::string("2001:db8::1"));
            box->append(address, CTagPath());
            packet.options()->append(box, CTagPath());
        }
        uint64_t length = 0;
        const unsigned char* out = packet.serializeAsClient(length);
        return hex(out, length);
    };
    const std::string plain = write(false);
    EXPECT_EQ(plain.size(), 300u * 3 - 1); // padded to 300 bytes
    EXPECT_EQ(write(true), plain);
}

} // namespace
