// A packet written again after its stores changed gives what a fresh packet gives for the same
// stores, and every byte of its write buffer after the write's end is zero, whatever an earlier
// write left there.

#include "class_b/dhcp/dhcp_base/CDHCP6Packet.h"
#include "class_b/dhcp/dhcp_base/CValueTypeInserter.h"
#include "class_b/dhcp/dhcp_base/DHCP6Codes.h"
#include "class_b/dhcp/dhcp_base/tests/support/PacketTestSupport.h"
#include "class_b/dhcp/dhcp_base/tests/support/ScapyPackets.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

using namespace qel;

using namespace dhcp::test;

namespace {

const qel::CIPAddress kMulticast("ff02::1:2");

/// A context whose catalogue also has a container, so that a write can withdraw one.
class WriteContext : public V6Context {
public:
    WriteContext() {
        define("56", "subencoded", "ntp-server");
        define("56/1", "byte_sequence", "ntp-suboption");
    }
};

/// The relayed SOLICIT turned into a relayed reply, as a server answers it.
void answer(WriteContext& context, CDHCP6Packet& packet) {
    const std::vector<unsigned char> in = packetBytes(packetNamed(kScapy6, "relay-forward"));
    packet.serverSetFromRaw(in.data(), in.size(), kMulticast);
    CValueTypeInserter::replace(static_cast<uint8_t>(7),
                                packet.options()->find(CTagPath(DHCP6_MSG_TYPE)), 0);
    CValueTypeInserter::replace(static_cast<uint8_t>(13),
                                packet.outerRelayOptions()->find(CTagPath(DHCP6_MSG_TYPE)), 0);
    COptionPtr server = context.create(2);
    CValueTypeInserter::push_back(qel::CHexStore("00-03-00-01-00-aa-bb-cc-dd-ee"), server);
    packet.options()->append(server, CTagPath());
}

/// The written bytes, after checking that the rest of the write buffer is zero.
std::string writtenClean(CDHCP6Packet& packet) {
    uint64_t length = 0;
    const unsigned char* out = packet.serializeAsServer(length);
    EXPECT_LE(length, CDHCP6Packet::kMaxWireSize);
    for (uint64_t i = length; i < CDHCP6Packet::kMaxWireSize; ++i)
        if (out[i] != 0) {
            ADD_FAILURE() << "byte " << i << " after a write of " << length << " is " << int{out[i]};
            break;
        }
    return hex(out, length);
}

TEST(PacketWriteReuse, AWriteAfterAnotherGivesAFreshPacketsBytesAndZeroesPastItsEnd) {
    using Change = std::function<void(WriteContext&, CDHCP6Packet&)>;
    auto append = [](uint32_t tag, std::vector<unsigned char> value) {
        return [tag, value](WriteContext& context, CDHCP6Packet& packet) {
            COptionPtr option = context.create(tag);
            CValueTypeInserter::push_back(qel::CHexStore(value.data(), value.size(), "-"), option);
            packet.options()->append(option, CTagPath());
        };
    };
    // A container whose only member writes nothing: its header is written, then withdrawn.
    const Change withdrawn = [](WriteContext& context, CDHCP6Packet& packet) {
        COptionPtr container = context.create(56);
        COptionPtr empty = context.create(1, container.get());
        container->append(empty, CTagPath());
        packet.options()->append(container, CTagPath());
    };
    const Change erase = [](WriteContext&, CDHCP6Packet& packet) {
        packet.options()->storage<COptionPtr>().pop_back();
    };
    const Change none = [](WriteContext&, CDHCP6Packet&) {};
    // Server control options are left out of every write, of whichever family's context.
    const auto text = [](TestContext& made, uint32_t tag) {
        return [&made, tag](WriteContext&, CDHCP6Packet& packet) {
            COptionPtr option = made.create(tag);
            CValueTypeInserter::push_back(std::string("note"), option);
            packet.options()->append(option, CTagPath());
        };
    };
    V4Context four;
    WriteContext six;
    struct Case {
        const char* name;
        Change first;  // before the first write
        Change second; // between the writes
    };
    const Case cases[] = {
        {"the same write twice", none, none},
        {"a longer write, then a shorter", append(37, std::vector<unsigned char>(600, 0x5A)), erase},
        {"a shorter write, then a longer", none, append(37, std::vector<unsigned char>(300, 0xA5))},
        {"a write that withdrew its last option, then the same without it", withdrawn, erase},
        {"a withdrawn option, then one that writes in its place", withdrawn,
         [&](WriteContext& context, CDHCP6Packet& packet) {
             erase(context, packet);
             append(37, {1})(context, packet);
         }},
        {"a write refused for its size, then a smaller", append(37, std::vector<unsigned char>(1300, 7)),
         erase},
        {"a server control option in both writes",
         [&](WriteContext& own, CDHCP6Packet& packet) { text(own, 100001)(own, packet); }, none},
        {"another context's server control option in both writes", text(six, 100001), none},
        {"a DHCPv4 context's server control option between the writes", none, text(four, 1000)},
        {"a DHCPv4 context's option, then a server control option",
         [&](WriteContext& context, CDHCP6Packet& packet) {
             append(37, {1})(context, packet);
             packet.options()->storage<COptionPtr>().back()->setContext(&four);
         },
         text(six, 100001)},
    };
    WriteContext context;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CDHCP6Packet reused(&context, "reused");
        answer(context, reused);
        c.first(context, reused);
        // What a write leaves after its end (a withdrawn option's header, a refused write's
        // bytes) is not part of it; the next write must not see it.
        uint64_t length = 0;
        try {
            reused.serializeAsServer(length);
        } catch (qel::CException&) {
        }
        c.second(context, reused);
        const std::string again = writtenClean(reused);
        CDHCP6Packet fresh(&context, "fresh");
        answer(context, fresh);
        c.first(context, fresh);
        c.second(context, fresh);
        EXPECT_EQ(again, writtenClean(fresh));
    }
}

} // namespace
