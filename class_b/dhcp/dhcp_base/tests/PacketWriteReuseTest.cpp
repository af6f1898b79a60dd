// A packet written again after its stores changed gives what a fresh packet gives for the same
// stores, and every byte of its write buffer after the write's end is zero, whatever an earlier
// write left there.

#include "class_b/dhcp/dhcp_base/CDHCP6Packet.h"
#include "class_b/dhcp/dhcp_base/CValueTypeInserter.h"
#include "class_b/dhcp/dhcp_base/DHCP6Codes.h"
#include "class_b/dhcp/dhcp_base/tests/support/PacketTestSupport.h"
#include "class_b/dhcp/dhcp_base/tests/support/ScapyPackets.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <random>
#include <string>
#include <vector>

using namespace qel;

using namespace dhcp::test;

namespace {

// The well-known group address that DHCPv6 clients and relays send to. Each serverSetFromRaw()
// call in these tests passes it along with the datagram.
const qel::CIPAddress kMulticast("ff02::1:2");
const qel::CIPAddress kUnset(qel::CIPAddress::UNKNOWN);

/// A context whose catalogue also has a container, so that a write can withdraw one.
class WriteContext : public V6Context {
public:
    // Tag 56 is defined as a container and 56/1 as a byte string inside it. The withdrawn case,
    // the 16-bit and parent cases' neighbours and the drawn tests all share this catalogue, so a
    // change here reaches each of them.
    WriteContext() {
        define("56", "subencoded", "ntp-server");
        define("56/1", "byte_sequence", "ntp-suboption");
    }
};

/// The relayed SOLICIT turned into a relayed reply, as a server answers it.
void answer(WriteContext& context, CDHCP6Packet& packet) {
    // Reading comes first because it fills the stores that the lines below look up. Calling this
    // again on a used packet reads the same datagram anew, which the buffer test relies on to get
    // its first stores back.
    const std::vector<unsigned char> in = packetBytes(packetNamed(kScapy6, "relay-forward"));
    packet.serverSetFromRaw(in.data(), in.size(), kMulticast);
    // In DHCPv6, message type 7 is Reply and 13 is Relay-reply. The inner message and the outer
    // relay layer keep separate type fields, so both are changed. Only the outer layer is handled
    // here; a datagram with two layers needs the loop over optionStores() used further down.
    CValueTypeInserter::replace(static_cast<uint8_t>(7),
                                packet.options()->find(CTagPath(DHCP6_MSG_TYPE)), 0);
    CValueTypeInserter::replace(static_cast<uint8_t>(13),
                                packet.outerRelayOptions()->find(CTagPath(DHCP6_MSG_TYPE)), 0);
    COptionPtr server = context.create(2);
    CValueTypeInserter::push_back(qel::CHexStore("00-03-00-01-00-aa-bb-cc-dd-ee"), server);
    // The server id goes in after everything read from the datagram, so it is the last member. A
    // later pop_back() with nothing else appended therefore takes away the server id.
    packet.options()->append(server, CTagPath());
}

/// The written bytes, after checking that the rest of the write buffer is zero.
std::string writtenClean(CDHCP6Packet& packet) {
    uint64_t length = 0;
    const unsigned char* out = packet.serializeAsServer(length);
    EXPECT_LE(length, CDHCP6Packet::kMaxWireSize);
    // The check starts at the first byte after the write and runs to the size limit, not to the
    // end of any datagram read earlier. If the length check above failed, the loop has nothing to
    // visit, since EXPECT_LE does not stop the function.
    for (uint64_t i = length; i < CDHCP6Packet::kMaxWireSize; ++i)
        if (out[i] != 0) {
            // One report per write is enough, so the loop stops at the first non-zero byte. The
            // int{} makes the byte print as a number instead of a character.
            ADD_FAILURE() << "byte " << i << " after a write of " << length << " is " << int{out[i]};
            break;
        }
    return hex(out, length);
}

TEST(PacketWriteReuse, AWriteAfterAnotherGivesAFreshPacketsBytesAndZeroesPastItsEnd) {
    using Change = std::function<void(WriteContext&, CDHCP6Packet&)>;
    // Makes a change that appends one byte string option. The tag and value are copied into the
    // returned lambda because the change runs later and twice, once on the reused packet and once
    // on the fresh one.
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
        // The container is passed in so that tag 1 belongs to it, matching the definition of 56/1.
        // No value is pushed into this member, which is what leaves it with nothing to write.
        COptionPtr empty = context.create(1, container.get());
        container->append(empty, CTagPath());
        packet.options()->append(container, CTagPath());
    };
    // Takes away whatever member is last. It undoes an append only when nothing was added since;
    // in the cases below it follows a first change that appended exactly one option.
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
    // Each row sets up a different leftover. In the second one, the option takes 604 bytes, 600 of
    // value and 4 of header, so once it is erased the next write ends 604 bytes earlier and all of
    // those must read as zero.
    const Case cases[] = {
        {"the same write twice", none, none},
        {"a longer write, then a shorter", append(37, std::vector<unsigned char>(600, 0x5A)), erase},
        {"a shorter write, then a longer", none, append(37, std::vector<unsigned char>(300, 0xA5))},
        {"a write that withdrew its last option, then the same without it", withdrawn, erase},
        {"a withdrawn option, then one that writes in its place", withdrawn,
         [&](WriteContext& context, CDHCP6Packet& packet) {
             // The erase has to run before the append: it drops the container at the end, and
             // option 37 then takes the place where the withdrawn header was written. In the other
             // order the new option would be the one removed.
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
             // back() is the option appended just above. The setter gets a plain pointer to the
             // context, so four has to stay alive for the second write as well.
             packet.options()->storage<COptionPtr>().back()->setContext(&four);
         },
         text(six, 100001)},
    };
    // Both packets of a case use this one context, so a difference between their bytes comes from
    // the packet's own history and not from the catalogue.
    WriteContext context;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new packet per case keeps one row's leftovers from reaching the next; only the two
        // writes inside a case share a buffer.
        CDHCP6Packet reused(&context, "reused");
        answer(context, reused);
        c.first(context, reused);
        // What a write leaves after its end (a withdrawn option's header, a refused write's
        // bytes) is not part of it; the next write must not see it.
        uint64_t length = 0;
        // The 1300-byte row is expected to be refused here, and the test goes on with whatever the
        // refused write left. The later writes through writtenClean() have no such catch, so a
        // refusal there fails the test.
        try {
            reused.serializeAsServer(length);
        } catch (qel::CException&) {
        }
        c.second(context, reused);
        const std::string again = writtenClean(reused);
        // The fresh packet gets both changes before its only write, so its stores match those of
        // the reused packet while its buffer has never been written.
        CDHCP6Packet fresh(&context, "fresh");
        answer(context, fresh);
        c.first(context, fresh);
        c.second(context, fresh);
        EXPECT_EQ(again, writtenClean(fresh));
    }
}

struct Case2 {
    // Shown by SCOPED_TRACE when a comparison in the row fails.
    const char* name;
    std::function<void(WriteContext&, CDHCP6Packet&)> change; // after the first two writes
};

/// What a server write gives: its bytes (checked as writtenClean checks them), or the texts of
/// its refusal.
std::string writeOrRefusal(CDHCP6Packet& packet) {
    // A refusal becomes text so that it can be compared like written bytes: two packets also agree
    // when both refuse with the same message and reason. The prefix cannot be mistaken for bytes,
    // because hex digits contain no "r".
    try {
        return writtenClean(packet);
    } catch (qel::CException& e) {
        return "refused: " + e.message().text() + " / " + e.reason().text();
    }
}

// Looks up a tag directly below the store. Callers use the result without testing it, so this is
// for tags that the row just read is known to hold; found() below is for stores whose members may
// have gone.
COptionPtr member(const COptionPtr& store, uint32_t tag) { return store->find(CTagPath(tag)); }

/// The interface-id, client id, server id, ORO, elapsed time and IA_NA of a relayed reply with
/// one relay layer, as scapy reads them.
std::string dissectReply(const unsigned char* data, uint64_t length) {
    // The datagram reaches the script as hex in its first argument, and the result is the line it
    // prints. The order of the printed fields is the order of the expected text in the scapy test,
    // so the two must change together.
    return scapyDissect(
        "from scapy.layers.dhcp6 import *\n"
        "p = DHCP6_RelayReply(bytes.fromhex(sys.argv[1]))\n"
        "q = p[DHCP6OptRelayMsg].message\n"
        "print(p.hopcount, p[DHCP6OptIfaceId].ifaceid.hex(), type(q).__name__, hex(q.trid), "
        "bytes(q[DHCP6OptClientId].duid).hex(), bytes(q[DHCP6OptServerId].duid).hex(), "
        "q[DHCP6OptOptReq].reqopts, q[DHCP6OptElapsedTime].elapsedtime, q[DHCP6OptIA_NA].iaid, "
        "q[DHCP6OptIA_NA].T1, q[DHCP6OptIA_NA].T2)",
        data, length);
}

// A write takes the last write's plan where the stores kept their shape; a plan kept for one
// shape must never write another. Each case changes the answered packet after two writes (the
// second by the first one's plan), and the third write must give what a fresh packet's only
// write of the same stores gives.
TEST(PacketWriteReuse, AWriteByTheLastWritesPlanGivesAFreshPacketsBytes) {
    using Change = std::function<void(WriteContext&, CDHCP6Packet&)>;
    // Makes a change that replaces the first value of a byte string option, in the message or in
    // the outer relay layer. The member stays in place with one value, so the shape is kept while
    // the length may differ. The option must already hold a value, since front() needs one.
    const auto bytesOf = [](uint32_t tag, std::vector<unsigned char> value, bool relay = false) {
        return [=](WriteContext&, CDHCP6Packet& packet) {
            COptionPtr option = member(relay ? packet.outerRelayOptions() : packet.options(), tag);
            option->storage<qel::CHexStore>().front() =
                qel::CHexStore(value.data(), value.size(), "-");
        };
    };
    // Makes a change that reads another datagram into the packet, so the number of relay layers
    // and the set of options change at once under a plan made for the earlier datagram.
    const auto readInstead = [](const char* row, bool server) {
        return [=](WriteContext& context, CDHCP6Packet& packet) {
            const std::vector<unsigned char> in = packetBytes(packetNamed(kScapy6, row));
            if (server) {
                packet.serverSetFromRaw(in.data(), in.size(), kMulticast);
                CValueTypeInserter::replace(static_cast<uint8_t>(7),
                                            member(packet.options(), DHCP6_MSG_TYPE), 0);
                // Unlike answer(), this turns every relay layer into a Relay-reply, as the row
                // with two layers needs.
                for (COptionPtr& relay : packet.optionStores())
                    CValueTypeInserter::replace(static_cast<uint8_t>(13),
                                                member(relay, DHCP6_MSG_TYPE), 0);
                // From here to the end of the branch this pointer hides the captured bool of the
                // same name, which was already tested above.
                COptionPtr server = context.create(2);
                CValueTypeInserter::push_back(qel::CHexStore("00-03-00-01-00-aa-bb-cc-dd-ee"),
                                              server);
                packet.options()->append(server, CTagPath());
            } else {
                // This row is already a reply, so no type is changed and no server id is added. It
                // is read without a known destination address and then written like the others.
                packet.unknownSetFromRaw(in.data(), in.size(), kUnset);
            }
        };
    };
    // Gives the IA_NA's member by position: 0 is its id, 1 is T1, 2 is T2 and 3 is the field
    // holding its sub-options. The index is not checked, so it suits only an IA_NA that still has
    // that field.
    const auto field = [](CDHCP6Packet& packet, size_t k) {
        return member(packet.options(), 3)->storage<COptionPtr>()[k];
    };
    const Change none = [](WriteContext&, CDHCP6Packet&) {};
    const Case2 cases[] = {
        {"nothing", none},
        {"a longer client id", bytesOf(1, std::vector<unsigned char>(20, 0x11))},
        {"a one-byte server id", bytesOf(2, {0x42})},
        {"an empty server id", bytesOf(2, {})},
        {"a 17-byte interface-id", bytesOf(18, std::vector<unsigned char>(17, 0x33), true)},
        {"a 300-byte interface-id", bytesOf(18, std::vector<unsigned char>(300, 0x44), true)},
        {"a new transaction id, hop count and peer address",
         [](WriteContext&, CDHCP6Packet& packet) {
             // The transaction id is 24 bits on the wire, and 0xABCDEF fills all three bytes with
             // different values, so a lost or misplaced byte would show.
             CValueTypeInserter::replace(static_cast<uint32_t>(0xABCDEF),
                                         member(packet.options(), DHCP6_TRANSACTION_ID), 0);
             CValueTypeInserter::replace(static_cast<uint8_t>(9),
                                         member(packet.outerRelayOptions(), DHCP6_HOP_COUNT), 0);
             member(packet.outerRelayOptions(), DHCP6_PEER_ADDRESS)
                 ->storage<qel::CIPAddress>()
                 .front() = qel::CIPAddress("2001:db8::77");
         }},
        {"a peer address of IPv4",
         [](WriteContext&, CDHCP6Packet& packet) {
             // The peer address field of a relay header is 16 bytes, while this address has 4. The
             // test does not say which result is right, only that the reused and the fresh packet
             // give the same one.
             member(packet.outerRelayOptions(), DHCP6_PEER_ADDRESS)
                 ->storage<qel::CIPAddress>()
                 .front() = qel::CIPAddress("192.0.2.1");
         }},
        {"a third requested option",
         [](WriteContext&, CDHCP6Packet& packet) {
             // The datagram requests options 23 and 24, so the body grows from 4 to 6 bytes. The
             // member count stays the same, and a plan has to take the length from the current
             // values.
             member(packet.options(), 6)->storage<unsigned short>().push_back(23);
         }},
        {"no requested option",
         [](WriteContext&, CDHCP6Packet& packet) {
             member(packet.options(), 6)->storage<unsigned short>().clear();
         }},
        {"an option more",
         [](WriteContext& context, CDHCP6Packet& packet) {
             COptionPtr option = context.create(37);
             CValueTypeInserter::push_back(qel::CHexStore("01-02"), option);
             packet.options()->append(option, CTagPath());
         }},
        {"the last option taken away",
         [](WriteContext&, CDHCP6Packet& packet) {
             // This is the server id that answer() appended.
             packet.options()->storage<COptionPtr>().pop_back();
         }},
        {"two options swapped",
         [](WriteContext&, CDHCP6Packet& packet) {
             std::vector<COptionPtr>& members = packet.options()->storage<COptionPtr>();
             // Index 2 is the client id's place. The swap keeps the same members and the same
             // total length, so only their order tells the two shapes apart.
             std::swap(members[2], members[3]);
         }},
        {"a server control option",
         [](WriteContext& context, CDHCP6Packet& packet) {
             COptionPtr option = context.create(100001);
             CValueTypeInserter::push_back(std::string("note"), option);
             packet.options()->append(option, CTagPath());
         }},
        {"new IA_NA times", [&](WriteContext&, CDHCP6Packet& packet) {
             field(packet, 1)->storage<qel::CTimeT>().front() = qel::CTimeT(3600);
             // T1 and T2 get different kinds of value, one ordinary and one negative, so mixing up
             // the two fields would show.
             field(packet, 2)->storage<qel::CTimeT>().front() = qel::CTimeT(-1);
         }},
        {"an IA_NA time past 32 bits", [&](WriteContext&, CDHCP6Packet& packet) {
             // T1 has four bytes on the wire, and 1 << 32 is 4294967296, one more than they can
             // hold. The int64_t matters: shifting a 32-bit int by 32 is undefined.
             field(packet, 1)->storage<qel::CTimeT>().front() = qel::CTimeT(int64_t{1} << 32);
         }},
        {"an IA_NA without its sub-options field", [&](WriteContext&, CDHCP6Packet& packet) {
             member(packet.options(), 3)->storage<COptionPtr>().pop_back();
         }},
        {"an address in the IA_NA", [&](WriteContext& context, CDHCP6Packet& packet) {
             // The address option is built inside the sub-options field and its value inside the
             // address option, each created with its container passed in. The change lies two
             // levels below the message, where a look at the message's own members would not find
             // it.
             COptionPtr options = field(packet, 3);
             COptionPtr address = context.create(5, options.get());
             options->append(address, CTagPath());
             COptionPtr value = context.create(1, address.get());
             value->storage<qel::CIPAddress>().push_back(qel::CIPAddress("2001:db8::10"));
             address->append(value, CTagPath());
         }},
        {"a length prefix in the client id's own definition",
         [](WriteContext&, CDHCP6Packet& packet) {
             // Only the definition changes here; the client id's value and place stay as they
             // were. A plan that looked at tags and value types alone would miss it.
             member(packet.options(), 1)->attributes().elementAttributes().setLenPrefixWidth(1);
         }},
        {"the client id of a DHCPv4 context",
         [](WriteContext&, CDHCP6Packet& packet) {
             // The context is static because the option is given a plain pointer to it and the
             // write happens after this lambda has returned.
             static V4Context four;
             member(packet.options(), 1)->setContext(&four);
         }},
        {"the client id under a sub-option container",
         [](WriteContext& context, CDHCP6Packet& packet) {
             // Static for the same reason: only a plain pointer goes to setParent(), and the
             // container must still exist when the packet is written. The reused and the fresh
             // packet share it.
             static COptionPtr container = context.create(56);
             member(packet.options(), 1)->setParent(container.get());
         }},
        {"a client id of 16-bit numbers in its place",
         [](WriteContext& context, CDHCP6Packet& packet) {
             COptionPtr option = context.create(6);
             option->storage<unsigned short>().push_back(0x1234);
             // The option is made as tag 6, which stores 16-bit numbers, and is then given the
             // path of tag 1. It stands at the client id's index with the client id's tag, so only
             // the type of its storage differs, and reading it as bytes by an old plan would be
             // wrong.
             option->attributes().setTagPath(CTagPath(1));
             packet.options()->storage<COptionPtr>()[2] = option;
         }},
        {"two relay layers read instead", readInstead("relay-forward twice", true)},
        {"no relay layer read instead", readInstead("solicit", true)},
        {"a reply of an IA address read instead", readInstead("relay-reply twice of a reply", false)},
    };
    WriteContext context;
    for (const Case2& c : cases) {
        SCOPED_TRACE(c.name);
        CDHCP6Packet reused(&context, "reused");
        answer(context, reused);
        // The first write leaves a plan and the second one uses it. Checking that they agree, and
        // that a plan is held, makes sure the change below really meets an existing plan.
        const std::string first = writeOrRefusal(reused);
        EXPECT_EQ(writeOrRefusal(reused), first);
        EXPECT_TRUE(reused.keepsWritePlan());
        c.change(context, reused);
        const std::string again = writeOrRefusal(reused);
        CDHCP6Packet fresh(&context, "fresh");
        answer(context, fresh);
        c.change(context, fresh);
        EXPECT_EQ(again, writeOrRefusal(fresh));
        // And once more, from the plan of the changed shape where one was kept.
        EXPECT_EQ(writeOrRefusal(reused), again);
        // The second repeat covers a write that follows one made with the changed shape, so a plan
        // kept after the change is itself put to use.
        EXPECT_EQ(writeOrRefusal(reused), again);
    }
}

/// The store's first member of the tag, or none.
COptionPtr found(const COptionPtr& store, uint32_t tag) {
    // Walks the members by hand and compares tags, so swapped or repeated members are no trouble:
    // the first match wins.
    for (const COptionPtr& option : store->storage<COptionPtr>())
        if (option->tag() == tag)
            return option;
    // An empty pointer tells the caller that the tag is gone, which drawn changes can cause.
    // Callers test isValid() before using the result.
    return COptionPtr();
}

// Writes of drawn shapes one after another, each from whatever plan the last left, give what a
// fresh packet's only write of the same stores gives. Each round reads a drawn datagram (no,
// one or two relay layers), answers it and makes a few drawn changes of the kinds a plan must
// notice: values and lengths, members added, taken away or swapped (header fields included),
// other DHCP contexts, own definitions, IA_NA fields and sub-options.
TEST(PacketWriteReuse, WritesOfDrawnShapesInTurnGiveAFreshPacketsBytes) {
    using Change = std::function<void(WriteContext&, CDHCP6Packet&)>;
    // The fixed seed gives the same rounds on every run, so a failing round can be repeated. The
    // distribution's algorithm is left to the standard library, so another library may draw other
    // rounds.
    std::mt19937 random(20270103);
    const auto draw = [&](uint32_t n) {
        // Gives a number from 0 to n - 1, so draw(3) gives 0, 1 or 2. n must not be 0, because n -
        // 1 would wrap to the largest 32-bit value.
        return std::uniform_int_distribution<uint32_t>(0, n - 1)(random);
    };
    const auto drawBytes = [&]() {
        // The lengths include nothing at all, both sides of the one-byte limit (255 and 256) and
        // 1300, the size that the reuse test above expects to be refused.
        static const size_t lengths[] = {0, 1, 2, 7, 14, 16, 40, 255, 256, 300, 1300};
        std::vector<unsigned char> bytes(lengths[draw(std::size(lengths))]);
        for (unsigned char& b : bytes)
            b = static_cast<unsigned char>(draw(256));
        return bytes;
    };
    // The store a change reaches: the message, or a relay layer where the packet has one.
    const auto storeOf = [](CDHCP6Packet& packet, uint32_t which) {
        // Without a relay layer every choice falls back to the message, so a change never asks for
        // a layer that is not there. Otherwise 1 is the outer layer and 2 the inner one.
        return which == 0 || packet.relayCount() == 0 ? packet.options()
               : which == 1                           ? packet.outerRelayOptions()
                                                      : packet.innerRelayOptions();
    };
    // Both contexts are declared before the packets, because options put into the packets keep
    // referring to them until those are destroyed.
    V4Context four;
    WriteContext other;
    // Each maker draws its change's values when called.
    const std::vector<std::function<Change()>> makers = {
        [&] { // a byte string's value
            // The three tags are equally likely: one third goes to the interface-id, and the
            // remaining two thirds are halved between client id and server id.
            const uint32_t tag = draw(3) == 0   ? D6O_INTERFACE_ID
                                 : draw(2) == 0 ? D6O_CLIENTID
                                                : D6O_SERVERID;
            const std::vector<unsigned char> value = drawBytes();
            return Change([=](WriteContext&, CDHCP6Packet& packet) {
                COptionPtr option = found(storeOf(packet, tag == D6O_INTERFACE_ID ? 1 : 0), tag);
                // An earlier change in the round may have removed the option, so it is tested
                // first. The storage type is tested before the storage is asked for, and an empty
                // one is left alone because front() needs a value.
                if (option.isValid() && option->boundTo<qel::CHexStore>() &&
                    !option->storage<qel::CHexStore>().empty())
                    option->storage<qel::CHexStore>().front() =
                        qel::CHexStore(value.data(), value.size(), "-");
            });
        },
        [&] { // the requested options and the elapsed time
            const uint32_t count = draw(4), elapsed = draw(0x10000);
            return Change([=](WriteContext&, CDHCP6Packet& packet) {
                // Puts in count copies of 23: 0 leaves the option without values, 3 gives a body
                // of 6 bytes.
                if (COptionPtr oro = found(packet.options(), D6O_ORO); oro.isValid())
                    oro->storage<unsigned short>().assign(count, 23);
                if (COptionPtr time = found(packet.options(), D6O_ELAPSED_TIME); time.isValid())
                    time->storage<unsigned short>().assign(1, static_cast<unsigned short>(elapsed));
            });
        },
        [&] { // header values
            // One draw in three goes past the 24 bits of a transaction id: the largest that fits
            // is 0xFFFFFF, and these start at 0x1000000.
            const uint32_t id = draw(3) == 0 ? 0x1000000 + draw(16) : draw(0x1000000);
            const uint8_t hops = static_cast<uint8_t>(draw(256));
            const uint32_t which = 1 + draw(2);
            const bool four = draw(4) == 0;
            // At most 9999 is appended, and four decimal digits are also a valid last group of an
            // IPv6 address.
            const std::string peer = four ? "192.0.2." + std::to_string(draw(256))
                                          : "2001:db8::" + std::to_string(draw(10000));
            return Change([=](WriteContext&, CDHCP6Packet& packet) {
                if (COptionPtr field = found(packet.options(), DHCP6_TRANSACTION_ID);
                    field.isValid())
                    CValueTypeInserter::replace(id, field, 0);
                // Without this return, storeOf() would hand back the message, and the relay header
                // values would be looked up there.
                if (packet.relayCount() == 0)
                    return;
                COptionPtr relay = storeOf(packet, which);
                if (COptionPtr field = found(relay, DHCP6_HOP_COUNT); field.isValid())
                    CValueTypeInserter::replace(hops, field, 0);
                if (COptionPtr field = found(relay, DHCP6_PEER_ADDRESS); field.isValid())
                    field->storage<qel::CIPAddress>().assign(1, qel::CIPAddress(peer.c_str()));
            });
        },
        [&] { // IA_NA times and its id
            // The two large entries sit on either side of the 32-bit limit: 0xFFFFFFFF is the last
            // value that fits and 1 << 32 the first that does not.
            static const int64_t times[] = {0, 3600, -1, -2, 0xFFFFFFFFll, int64_t{1} << 32};
            const int64_t t1 = times[draw(std::size(times))], t2 = times[draw(std::size(times))];
            const uint32_t id = draw(0xFFFFFFFFu);
            return Change([=](WriteContext&, CDHCP6Packet& packet) {
                COptionPtr ia = found(packet.options(), D6O_IA_NA);
                // Fields 0 to 2 are indexed below, so an IA_NA that has fewer is left as it is.
                if (!ia.isValid() || ia->storage<COptionPtr>().size() < 3)
                    return;
                std::vector<COptionPtr>& fields = ia->storage<COptionPtr>();
                fields[0]->storage<unsigned int>().assign(1, id);
                fields[1]->storage<qel::CTimeT>().assign(1, qel::CTimeT(t1));
                fields[2]->storage<qel::CTimeT>().assign(1, qel::CTimeT(t2));
            });
        },
        [&] { // IA_NA sub-options: an address added, or the field taken away
            const bool address = draw(2) == 0;
            return Change([=](WriteContext& context, CDHCP6Packet& packet) {
                COptionPtr ia = found(packet.options(), D6O_IA_NA);
                // With fewer than four fields the sub-options field is already gone. This also
                // keeps a second removal in the same round from taking T2 away.
                if (!ia.isValid() || ia->storage<COptionPtr>().size() < 4)
                    return;
                if (!address) {
                    ia->storage<COptionPtr>().pop_back();
                    return;
                }
                COptionPtr options = ia->storage<COptionPtr>()[3];
                COptionPtr added = context.create(D6O_IAADDR, options.get());
                options->append(added, CTagPath());
                COptionPtr value = context.create(1, added.get());
                value->storage<qel::CIPAddress>().push_back(qel::CIPAddress("2001:db8::10"));
                added->append(value, CTagPath());
            });
        },
        [&] { // an option more: a byte string, a server control option, another context's
            const uint32_t kind = draw(3), which = draw(2);
            const std::vector<unsigned char> value = drawBytes();
            // The other context is captured by reference, as a plain [=] would copy it into the
            // change. The same holds for four further down.
            return Change([=, &other](WriteContext& context, CDHCP6Packet& packet) {
                COptionPtr option;
                if (kind == 0) {
                    option = context.create(37);
                    CValueTypeInserter::push_back(qel::CHexStore(value.data(), value.size(), "-"),
                                                  option);
                } else {
                    // Kind 1 takes the option from the packet's own context and kind 2 from the
                    // other one, so the same tag is tried from both.
                    option =
                        (kind == 1 ? static_cast<TestContext&>(context) : other).create(100001);
                    CValueTypeInserter::push_back(std::string("note"), option);
                }
                storeOf(packet, which)->append(option, CTagPath());
            });
        },
        [&] { // a member taken away, or two swapped
            const uint32_t which = draw(2), first = draw(8), second = draw(8);
            const bool swap = draw(2) == 0;
            return Change([=](WriteContext&, CDHCP6Packet& packet) {
                std::vector<COptionPtr>& members = storeOf(packet, which)->storage<COptionPtr>();
                // An empty store has no member to pick, and the remainder by its size below would
                // divide by zero. The remainder maps any draw to a real index: with five members,
                // 7 picks index 2. Equal picks leave the order as it was.
                if (members.empty())
                    return;
                if (!swap)
                    members.erase(members.begin() + first % members.size());
                else
                    std::swap(members[first % members.size()], members[second % members.size()]);
            });
        },
        [&] { // a member of a DHCPv4 context, or of its own definition
            const uint32_t which = draw(2), at = draw(8);
            const bool context = draw(2) == 0;
            return Change([=, &four](WriteContext&, CDHCP6Packet& packet) {
                std::vector<COptionPtr>& members = storeOf(packet, which)->storage<COptionPtr>();
                if (members.empty())
                    return;
                // Any member can be picked, header fields too. In the second branch the name is
                // set to itself, so nothing visible changes; the call is there to give the option
                // a definition of its own.
                COptionPtr option = members[at % members.size()];
                if (context)
                    option->setContext(&four);
                else
                    option->attributes().setName(option->attributes().name());
            });
        },
    };
    const char* const rows[] = {"relay-forward", "relay-forward twice", "solicit"};
    // Does for any of the rows what answer() does for one: it changes the type of every relay
    // layer, however many there are.
    const auto answerRow = [](WriteContext& context, CDHCP6Packet& packet, const char* row) {
        const std::vector<unsigned char> in = packetBytes(packetNamed(kScapy6, row));
        packet.serverSetFromRaw(in.data(), in.size(), kMulticast);
        CValueTypeInserter::replace(static_cast<uint8_t>(7),
                                    found(packet.options(), DHCP6_MSG_TYPE), 0);
        for (COptionPtr& relay : packet.optionStores())
            CValueTypeInserter::replace(static_cast<uint8_t>(13), found(relay, DHCP6_MSG_TYPE), 0);
        COptionPtr server = context.create(2);
        CValueTypeInserter::push_back(qel::CHexStore("00-03-00-01-00-aa-bb-cc-dd-ee"), server);
        packet.options()->append(server, CTagPath());
    };
    WriteContext context;
    // One name, which refusals quote.
    CDHCP6Packet reused(&context, "written");
    size_t byPlan = 0;
    for (int round = 0; round < 600; ++round) {
        // Seven rounds in eight take the first row, so neighbouring rounds often have like shapes
        // and a plan gets used. The other two rows share the rest, one in sixteen each.
        const char* const row = rows[draw(8) == 0 ? 1 + draw(2) : 0];
        std::vector<Change> changes;
        // Makes between 0 and 3 changes. The test comes before the decrement, so a draw of 0 skips
        // the loop.
        for (uint32_t n = draw(4); n-- > 0;)
            changes.push_back(makers[draw(static_cast<uint32_t>(makers.size()))]());
        answerRow(context, reused, row);
        for (const Change& change : changes)
            change(context, reused);
        // Counted after the reading and the changes but before the write, so it tells whether a
        // plan from an earlier round is still held at that point.
        byPlan += reused.keepsWritePlan() ? 1 : 0;
        const std::string got = writeOrRefusal(reused);
        const std::string again = writeOrRefusal(reused);
        CDHCP6Packet fresh(&context, "written");
        answerRow(context, fresh, row);
        for (const Change& change : changes)
            change(context, fresh);
        const std::string expected = writeOrRefusal(fresh);
        // The first mismatch ends the test, since later rounds would start from a packet already
        // known to differ.
        ASSERT_EQ(got, expected) << "round " << round << ", " << row << ", " << changes.size()
                                 << " changes";
        ASSERT_EQ(again, expected) << "round " << round;
    }
    // Most rounds meet a plan, of their own shape or another.
    EXPECT_GT(byPlan, 150u);
}

TEST(PacketWriteReuse, ScapyReadsAWriteByThePlanOfAnotherValuesWrite) {
    WriteContext context;
    CDHCP6Packet packet(&context, "reused");
    answer(context, packet);
    uint64_t length = 0;
    packet.serializeAsServer(length);
    // The second write goes by the plan of the first, and the assertion after it stops the test if
    // no plan is held, as the rest would then prove nothing about plans.
    packet.serializeAsServer(length);
    ASSERT_TRUE(packet.keepsWritePlan());
    // Values of other lengths and numbers, the shape the same.
    const std::vector<unsigned char> duid = {0, 2, 0, 0, 0, 9, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11};
    member(packet.options(), 1)->storage<qel::CHexStore>().front() =
        qel::CHexStore(duid.data(), duid.size(), "-");
    member(packet.outerRelayOptions(), 18)->storage<qel::CHexStore>().front() =
        qel::CHexStore("70-6f-72-74-2d-31-32");
    CValueTypeInserter::replace(static_cast<uint32_t>(0x010203),
                                member(packet.options(), DHCP6_TRANSACTION_ID), 0);
    CValueTypeInserter::replace(static_cast<uint8_t>(4),
                                member(packet.outerRelayOptions(), DHCP6_HOP_COUNT), 0);
    // The list read from the datagram is 23 and 24, so the expected text below shows three
    // numbers.
    member(packet.options(), 6)->storage<unsigned short>().push_back(31);
    member(packet.options(), 8)->storage<unsigned short>().front() = 700;
    COptionPtr ia = member(packet.options(), 3);
    ia->storage<COptionPtr>()[0]->storage<unsigned int>().front() = 77;
    ia->storage<COptionPtr>()[1]->storage<qel::CTimeT>().front() = qel::CTimeT(1800);
    ia->storage<COptionPtr>()[2]->storage<qel::CTimeT>().front() = qel::CTimeT(2880);
    const unsigned char* out = packet.serializeAsServer(length);
    // Changed values and lengths must not cost the packet its plan.
    EXPECT_TRUE(packet.keepsWritePlan());
    const std::string text = dissectReply(out, length);
    // No output is taken to mean that the script could not run. The plan checks above have already
    // counted by then.
    if (text.empty()) GTEST_SKIP() << "python3 with scapy is not installed";
    EXPECT_EQ(text, "4 706f72742d3132 DHCP6_Reply 0x10203 0002000000090102030405060708090a0b "
                    "0003000100aabbccddee [23, 24, 31] 700 77 1800 2880\n");
}

// A write by a plan writes its own bytes alone, so it zeroes what others left after them in the
// write buffer: a holder of the buffer, a longer datagram read into it.
TEST(PacketWriteReuse, AWriteByAPlanZeroesWhatOthersLeftInTheBuffer) {
    WriteContext context;
    CDHCP6Packet packet(&context, "reused");
    answer(context, packet);
    const std::string first = writtenClean(packet);
    ASSERT_EQ(writtenClean(packet), first);
    ASSERT_TRUE(packet.keepsWritePlan());
    // Overwrites the whole writable range, the bytes of the last write included, so the next write
    // cannot pass by leaving any old byte in place.
    std::memset(packet.pkt(), 0x77, CDHCP6Packet::kMaxWireSize);
    EXPECT_EQ(writtenClean(packet), first);
    EXPECT_TRUE(packet.keepsWritePlan());
    // A datagram longer than the write, read and answered as the first.
    std::vector<unsigned char> longer = packetBytes(packetNamed(kScapy6, "relay-forward"));
    const std::vector<unsigned char> padding(400, 0x5A);
    const size_t relayMessage = 36;
    // An option header: code 37, then the length in two bytes, 1 * 256 + 144 = 400, which must
    // match the padding appended after it.
    longer.insert(longer.end(), {0, 37, 1, 144});
    longer.insert(longer.end(), padding.begin(), padding.end());
    longer[relayMessage + 2] = static_cast<unsigned char>((longer.size() - relayMessage - 4) >> 8);
    longer[relayMessage + 3] = static_cast<unsigned char>(longer.size() - relayMessage - 4);
    packet.serverSetFromRaw(longer.data(), longer.size(), kMulticast);
    ASSERT_GT(packet.options()->storage<COptionPtr>().size(), 2u);
    packet.options()->storage<COptionPtr>().pop_back();
    // The ordinary datagram is read again here, so the stores are those of the first write and its
    // bytes are expected once more, with zeroes where longer data had been.
    answer(context, packet);
    EXPECT_EQ(writtenClean(packet), first);
    // Past the write's limit a long datagram's bytes stay, as a write of the general way leaves
    // them.
    std::vector<unsigned char> huge = packetBytes(packetNamed(kScapy6, "solicit"));
    // Again a header of option 37: 0x07D0 is 2000, the number of bytes the resize below adds.
    huge.insert(huge.end(), {0, 37, 0x07, 0xD0});
    huge.resize(huge.size() + 2000, 0x3C);
    packet.serverSetFromRaw(huge.data(), huge.size(), kMulticast);
    answer(context, packet);
    // The fill below takes the difference of these two as its count, so the raw length has to be
    // the larger. It also means that the byte checked at the very end lies inside the raw bytes.
    ASSERT_GT(packet.rawLength(), CDHCP6Packet::kMaxWireSize);
    std::memset(packet.pkt() + CDHCP6Packet::kMaxWireSize, 0x3C,
                packet.rawLength() - CDHCP6Packet::kMaxWireSize);
    uint64_t length = 0;
    const unsigned char* out = packet.serializeAsServer(length);
    EXPECT_TRUE(packet.keepsWritePlan());
    EXPECT_EQ(hex(out, length), first);
    for (uint64_t i = length; i < CDHCP6Packet::kMaxWireSize; ++i)
        ASSERT_EQ(out[i], 0) << i;
    // The first byte past the limit still has its fill value, so the zeroing stops exactly at
    // kMaxWireSize.
    EXPECT_EQ(out[CDHCP6Packet::kMaxWireSize], 0x3C);
}

} // namespace
