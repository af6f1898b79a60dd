// class_b/dhcp/dhcp_base/tests/CFixedIOTest.cpp
// Fixed-offset options of a shared definition (written through its flat table, in place)
// against the same options with a definition of their own (written through the table itself):
// messages of every IA type with several addresses or prefixes, status codes, vendor options,
// an empty option and relay layers come back as read; single options give the same bytes and
// refusals at every capacity around their size, and split past the longest length alike. In a
// packet's write, every member changed after reading writes as its own write does.
#include "class_b/dhcp/dhcp_base/CDHCP6Packet.h"
#include "class_b/dhcp/dhcp_base/COptionOutputContext.h"
#include "class_b/dhcp/dhcp_base/CValueTypeInserter.h"
#include "class_b/dhcp/dhcp_base/DHCP6Codes.h"
#include "class_b/dhcp/dhcp_base/tests/support/PacketTestSupport.h"
#include "class_b/dhcp/dhcp_base/tests/support/ScapyPackets.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

using namespace qel;

using namespace dhcp::test;

namespace {

/// A DHCPv6 context with the fixed-offset options as the host ships them.
class FixedContext : public TestContext {
public:
    FixedContext() : TestContext(6) {
        const char* const simple[][3] = {
            {"-256", "8bit", "msg-type"},       {"-255", "24bit", "transaction-id"},
            {"-254", "8bit", "hop-count"},      {"-253", "ipaddress", "link-address"},
            {"-252", "ipaddress", "peer-address"}, {"1", "byte_sequence", "clientid"},
            {"2", "byte_sequence", "serverid"}, {"9", "byte_sequence", "relay-msg"},
            {"11", "byte_sequence", "auth"},    {"18", "byte_sequence", "interface-id"},
            {"3/1", "32bit", "iaid"},           {"3/2", "time", "t1"},
            {"3/3", "time", "t2"},              {"3/4", "subencoded", "options"},
            {"4/1", "32bit", "iaid"},           {"4/2", "subencoded", "options"},
            {"25/1", "32bit", "iaid"},          {"25/2", "time", "t1"},
            {"25/3", "time", "t2"},             {"25/4", "subencoded", "options"},
            {"16/1", "32bit", "enterprise-number"}, {"17/1", "32bit", "enterprise-number"},
            {"17/2", "byte_sequence", "options"},
        };
        for (const auto& d : simple) define(d[0], d[1], d[2]);
        define("16/2", "byte_sequence", "vendor-class-data", "len_prefix_width=2\narrayed=true");
        fixed("3", "ia-na", "\"1,0,4\",\"2,4,4\",\"3,8,4\",\"4,12,0\"");
        fixed("4", "ia-ta", "\"1,0,4\",\"2,4,0\"");
        fixed("25", "ia-pd", "\"1,0,4\",\"2,4,4\",\"3,8,4\",\"4,12,0\"");
        fixed("16", "vendor-class", "\"1,0,4\",\"2,4,0\"");
        fixed("17", "vendor-opts", "\"1,0,4\",\"2,4,0\"");
        status("13");
        // Numbers and a time in entries of other widths than their own.
        fixed("40", "narrow-record", "\"1,0,2\",\"2,2,8\",\"3,10,0\"");
        define("40/1", "32bit", "narrow");
        define("40/2", "time", "wide");
        define("40/3", "32bit", "rest");
        // Words after gaps: their offsets, not their count, bound the record.
        fixed("41", "gapped-record", "\"1,4,4\",\"2,12,4\"");
        define("41/1", "32bit", "first");
        define("41/2", "time", "second");
        for (const char* ia : {"3/4", "4/2"}) {
            const std::string at = std::string(ia) + "/5";
            fixed(at, "iaaddr", "\"1,0,16\",\"2,16,4\",\"3,20,4\",\"4,24,0\"");
            define(at + "/1", "ipaddress", "address");
            define(at + "/2", "time", "preferred-lifetime");
            define(at + "/3", "time", "valid-lifetime");
            define(at + "/4", "subencoded", "options");
            status(at + "/4/13");
            status(std::string(ia) + "/13");
        }
        fixed("25/4/26", "iaprefix", "\"1,0,4\",\"2,4,4\",\"3,8,1\",\"4,9,16\",\"5,25,0\"");
        define("25/4/26/1", "time", "preferred-lifetime");
        define("25/4/26/2", "time", "valid-lifetime");
        define("25/4/26/3", "8bit", "prefix-length");
        define("25/4/26/4", "ipaddress", "prefix");
        define("25/4/26/5", "subencoded", "options");
        status("25/4/26/5/13");
        status("25/4/13");
    }

private:
    void fixed(const std::string& path, const std::string& name, const std::string& offsets) {
        define(path, "fixed_offset", name, "fixed_offsets=" + offsets + "\nmax_instances=0");
    }
    void status(const std::string& path) {
        fixed(path, "status-code", "\"1,0,2\",\"2,2,0\"");
        define(path + "/1", "16bit", "status");
        define(path + "/2", "string", "message");
    }
};

const qel::CIPAddress kMulticast("ff02::1:2");

/// Whether the option is of the fixed-offset type.
bool isFixed(const COptionPtr& option) {
    return option->definition().typeCode() == COptionType::FIXED_OFFSET;
}

/// Every fixed-offset option of the store's top level takes a definition of its own, and so the
/// write through the table itself.
void ownDefinitions(COption& store) {
    for (const COptionPtr& member : store.storage<COptionPtr>())
        if (isFixed(member)) {
            member->attributes();
            ASSERT_FALSE(member->sharesDefinition());
        }
}

const NamedPacket kReplies[] = {
    {"ia-na with two addresses",
     "071122330002000a0003000100aabbccddee0001000e00010001010203040011223344550003005e0a0b"
     "0c0d00000e10000015180005002020010db800000000000000000000001000001c2000002a30000d0004"
     "00006f6b0005002a20010db80000000000000000000000110000000000000000000d000e00024e6f4164"
     "647273417661696c",
     ""},
    {"ia-pd with two prefixes and a status code",
     "071122330002000a0003000100aabbccddee0001000e00010001010203040011223344550019005d0102"
     "03040000070800000b40001a001900000e1000001c203820010db8000101000000000000000000001a00"
     "1f00000e1000001c203c20010db8000200000000000000000000000d00020000000d000d0000616c6c20"
     "6772616e746564",
     ""},
    {"ia-ta with two addresses",
     "071122330002000a0003000100aabbccddee0001000e0001000101020304001122334455000400460d0c"
     "0b0a0005001820010db80000000000000000000000200000012c000002580005002220010db800000000"
     "00000000000000210000012c00000258000d0006000066696e65",
     ""},
    {"every ia type, several of each",
     "071122330002000a0003000100aabbccddee0001000e00010001010203040011223344550003005e0a0b"
     "0c0d00000e10000015180005002020010db800000000000000000000001000001c2000002a30000d0004"
     "00006f6b0005002a20010db80000000000000000000000110000000000000000000d000e00024e6f4164"
     "647273417661696c000400460d0c0b0a0005001820010db80000000000000000000000200000012c0000"
     "02580005002220010db80000000000000000000000210000012c00000258000d0006000066696e650019"
     "005d010203040000070800000b40001a001900000e1000001c203820010db80001010000000000000000"
     "00001a001f00000e1000001c203c20010db8000200000000000000000000000d00020000000d000d0000"
     "616c6c206772616e7465640003005e0a0b0c0d00000e10000015180005002020010db800000000000000"
     "000000001000001c2000002a30000d000400006f6b0005002a20010db800000000000000000000001100"
     "00000000000000000d000e00024e6f4164647273417661696c0019005d010203040000070800000b4000"
     "1a001900000e1000001c203820010db8000101000000000000000000001a001f00000e1000001c203c20"
     "010db8000200000000000000000000000d00020000000d000d0000616c6c206772616e746564",
     ""},
    {"status codes with and without a message",
     "071122330002000a0003000100aabbccddee000d00020000000d000f0006757365206d756c7469636173"
     "740001000e0001000101020304001122334455",
     ""},
    {"vendor options",
     "071122330002000a0003000100aabbccddee0001000e0001000101020304001122334455001000100000"
     "118b00056d6f64656d0003636363001100130000118b00010004000200030002000345434d0003005e0a"
     "0b0c0d00000e10000015180005002020010db800000000000000000000001000001c2000002a30000d00"
     "0400006f6b0005002a20010db80000000000000000000000110000000000000000000d000e00024e6f41"
     "64647273417661696c",
     ""},
    {"an ia-na without addresses",
     "071122330002000a0003000100aabbccddee0003000c000000010000000000000000",
     ""},
    {"an empty option beside an ia-na",
     "071122330002000a0003000100aabbccddee000b00000003005e0a0b0c0d00000e100000151800050020"
     "20010db800000000000000000000001000001c2000002a30000d000400006f6b0005002a20010db80000"
     "000000000000000000110000000000000000000d000e00024e6f4164647273417661696c",
     ""},
    {"relayed three deep",
     "0d0220010db8000100000000000000000001fe80000000000000000000000000000100120005706f7274"
     "31000901450d0120010db8000200000000000000000001fe800000000000000000000000000002001200"
     "05706f727431000901160d0020010db8000300000000000000000001fe80000000000000000000000000"
     "000300120005706f727431000900e7071122330002000a0003000100aabbccddee0001000e0001000101"
     "0203040011223344550003005e0a0b0c0d00000e10000015180005002020010db8000000000000000000"
     "00001000001c2000002a30000d000400006f6b0005002a20010db8000000000000000000000011000000"
     "0000000000000d000e00024e6f4164647273417661696c0019005d010203040000070800000b40001a00"
     "1900000e1000001c203820010db8000101000000000000000000001a001f00000e1000001c203c20010d"
     "b8000200000000000000000000000d00020000000d000d0000616c6c206772616e746564",
     ""},
};

TEST(CFixedIOFlatWrite, MessagesOfEveryIATypeWriteTheirOwnBytesAsTheTableWriteDoes) {
    FixedContext context;
    for (const NamedPacket& row : kReplies) {
        SCOPED_TRACE(row.name);
        const std::vector<unsigned char> in = packetBytes(row);
        CDHCP6Packet shared(&context, "shared");
        shared.unknownSetFromRaw(in.data(), in.size(), kMulticast);
        ASSERT_EQ(shared.readFailures(), 0u);
        size_t fixedOptions = 0;
        for (const COptionPtr& member : shared.options()->storage<COptionPtr>())
            fixedOptions += isFixed(member) && member->sharesDefinition() ? 1 : 0;
        EXPECT_GT(fixedOptions, 0u) << "no option of the message takes the flat write";
        uint64_t length = 0;
        const unsigned char* out = shared.serializeAsServer(length);
        const std::string flat = hex(out, length);
        EXPECT_EQ(flat, hex(in));

        CDHCP6Packet own(&context, "own");
        own.unknownSetFromRaw(in.data(), in.size(), kMulticast);
        ownDefinitions(*own.options().get());
        out = own.serializeAsServer(length);
        EXPECT_EQ(flat, hex(out, length));
    }
}

/// The message's write as its members' own writes give it, one after the other behind the
/// header as read; "refused" where one of them refuses.
std::string memberByMemberWrite(CDHCP6Packet& packet, const std::vector<unsigned char>& in) {
    std::vector<unsigned char> out(CDHCP6Packet::kMaxWireSize, 0);
    std::memcpy(out.data(), in.data(), 4);
    COption& store = *packet.options().get();
    COptionOutputContext output(&store);
    output.setIncludeServerControl(false);
    output.exclude(DHCP6_MSG_TYPE);
    output.exclude(DHCP6_TRANSACTION_ID);
    unsigned char* p = out.data() + 4;
    unsigned char* const limit = out.data() + out.size();
    try {
        for (const COptionPtr& member : store.storage<COptionPtr>()) {
            const int32_t tag = static_cast<int32_t>(member->tag());
            if (tag == DHCP6_MSG_TYPE || tag == DHCP6_TRANSACTION_ID) continue;
            p = member->fullOutput(p, static_cast<uint32_t>(limit - p), output);
        }
    } catch (qel::CException&) {
        return "refused";
    }
    return hex(out.data(), static_cast<size_t>(p - out.data()));
}

std::string packetWrite(CDHCP6Packet& packet) {
    try {
        uint64_t length = 0;
        const unsigned char* out = packet.serializeAsServer(length);
        return hex(out, length);
    } catch (qel::CException&) {
        return "refused";
    }
}

/// What is done to one member of a message after reading it.
struct MemberChange {
    const char* name;
    std::function<void(COptionPtr&, FixedContext& other, size_t fill)> change;
};

// Within the packet's write, every member changed after reading (its records taking the word
// write or not), and an option of another DHCP context, writes as the member's own write does.
TEST(PacketMemberWrite, EveryMemberChangedAfterReadingWritesAsItsOwnWrite) {
    FixedContext context, other;
    const MemberChange changes[] = {
        {"as read", [](COptionPtr&, FixedContext&, size_t) {}},
        {"emptied", [](COptionPtr& m, FixedContext&, size_t) { m->clearValues(); }},
        {"another context", [](COptionPtr& m, FixedContext& o,
                               size_t) { m = m->clone(&o, m->parent()); }},
        {"a value more",
         [](COptionPtr& m, FixedContext&, size_t) {
             if (m->definition().typeCode() == COptionType::UINT16)
                 CValueTypeInserter::push_back(static_cast<uint16_t>(0x1234), m);
             else if (m->definition().typeCode() == COptionType::BYTE_SEQUENCE)
                 CValueTypeInserter::push_back(qel::CHexStore("01-02-03"), m);
         }},
        // Grown to fill the write to its last byte, and one byte past it.
        {"the largest length",
         [](COptionPtr& m, FixedContext&, size_t fill) {
             if (m->definition().typeCode() != COptionType::BYTE_SEQUENCE) return;
             const std::vector<unsigned char> bytes(fill, 0x5A);
             m->clearValues();
             CValueTypeInserter::push_back(qel::CHexStore(bytes.data(), bytes.size(), "-"), m);
         }},
        {"one byte past the largest length",
         [](COptionPtr& m, FixedContext&, size_t fill) {
             if (m->definition().typeCode() != COptionType::BYTE_SEQUENCE) return;
             const std::vector<unsigned char> bytes(fill + 1, 0x5A);
             m->clearValues();
             CValueTypeInserter::push_back(qel::CHexStore(bytes.data(), bytes.size(), "-"), m);
         }},
    };
    size_t compared = 0;
    for (const NamedPacket& row : kReplies) {
        const std::vector<unsigned char> in = packetBytes(row);
        if (in[0] == DHCPV6_RELAY_REPL) continue; // the message alone
        CDHCP6Packet probe(&context, "probe");
        probe.unknownSetFromRaw(in.data(), in.size(), kMulticast);
        const size_t members = probe.options()->storage<COptionPtr>().size();
        for (size_t i = 0; i < members; ++i)
            for (const MemberChange& c : changes) {
                SCOPED_TRACE(std::string(row.name) + ", member " + std::to_string(i) + " " + c.name);
                CDHCP6Packet packet(&context, "changed");
                packet.unknownSetFromRaw(in.data(), in.size(), kMulticast);
                ASSERT_EQ(packet.readFailures(), 0u);
                COptionPtr& member = packet.options()->storage<COptionPtr>()[i];
                const int32_t tag = static_cast<int32_t>(member->tag());
                if (tag == DHCP6_MSG_TYPE || tag == DHCP6_TRANSACTION_ID) continue;
                // The value size that makes the write CDHCP6Packet::kMaxWireSize bytes long.
                const size_t fill = CDHCP6Packet::kMaxWireSize - in.size() + member->valueLength();
                c.change(member, other, fill);
                // Twice: the second write runs on the output context the first one judged.
                const std::string expected = memberByMemberWrite(packet, in);
                EXPECT_EQ(packetWrite(packet), expected);
                EXPECT_EQ(packetWrite(packet), expected);
                ++compared;
            }
    }
    EXPECT_GT(compared, 100u);
}

/// The bytes and the end of one write of the option into `capacity` bytes of a buffer filled
/// with `fill`, or the failure's texts.
struct Written {
    std::string bytes;
    long end = -1;
    std::string failure;
};

/// The same through an output context set up first, as a caller's filter sets it.
Written writeFiltered(COption& option, uint32_t capacity, uint8_t fill,
                      const std::function<void(COptionOutputContext&)>& setUp) {
    std::vector<uint8_t> buffer(capacity + 8, fill);
    COptionOutputContext context(&option);
    setUp(context);
    Written w;
    try {
        w.end = option.fullOutput(buffer.data(), capacity, context) - buffer.data();
    } catch (qel::CException& e) {
        w.failure = e.method() + ": " + e.text();
    }
    w.bytes = hex(buffer);
    return w;
}

Written writeInto(COption& option, uint32_t capacity, uint8_t fill) {
    return writeFiltered(option, capacity, fill, [](COptionOutputContext&) {});
}

/// The same option twice, made alike: the second with a definition of its own.
std::pair<COptionPtr, COptionPtr> sharedAndOwn(const std::function<COptionPtr()>& make) {
    COptionPtr shared = make();
    COptionPtr own = make();
    own->attributes();
    EXPECT_TRUE(shared->sharesDefinition());
    return {shared, own};
}

/// The flat write of `shared` gives the bytes, the end and the failure of the table write of
/// `own` at every capacity up to `most`, into a zeroed buffer and into one that is not.
void expectAsTheTableWrite(COption& shared, COption& own, uint32_t most,
                           const std::function<void(COptionOutputContext&)>& setUp) {
    for (uint32_t capacity = 0; capacity <= most; ++capacity) {
        SCOPED_TRACE(capacity);
        for (const uint8_t fill : {uint8_t{0}, uint8_t{0xEE}}) {
            const Written flat = writeFiltered(shared, capacity, fill, setUp);
            const Written table = writeFiltered(own, capacity, fill, setUp);
            EXPECT_EQ(flat.failure, table.failure);
            EXPECT_EQ(flat.end, table.end);
            EXPECT_EQ(flat.bytes, table.bytes);
        }
    }
}

/// The option read from its bytes (header included), twice: with the catalogue's definition and
/// with one of its own.
std::pair<COptionPtr, COptionPtr> readTwice(FixedContext& context, const std::vector<uint8_t>& in) {
    COptionPtr shared = context.store();
    COptionPtr own = context.store();
    readArea(shared, in);
    readArea(own, in);
    EXPECT_EQ(shared->storage<COptionPtr>().size(), 1u);
    EXPECT_EQ(own->storage<COptionPtr>().size(), 1u);
    COptionPtr a = shared->storage<COptionPtr>().front();
    COptionPtr b = own->storage<COptionPtr>().front();
    b->attributes();
    EXPECT_TRUE(a->sharesDefinition());
    EXPECT_FALSE(b->sharesDefinition());
    return {a, b};
}

struct OptionCase {
    const char* name;
    const char* hex;
    /// Whether the record has bytes between its fields, which a write leaves as they were.
    bool gaps = false;
};
const OptionCase kOptions[] = {
    {"ia-na with an address and a status code",
     "00030032 0a0b0c0d 00000e10 00001518 00050022 20010db8000000000000000000000010 00001c20"
     "00002a30 000d0006 0000 6f6b6f6b"},
    {"ia-na without addresses", "0003000c 00000001 00000000 00000000"},
    {"ia-ta with an address", "00040020 0d0c0b0a 00050018 20010db8000000000000000000000020"
                              "0000012c 00000258"},
    {"ia-pd with a prefix", "00190029 01020304 00000708 00000b40 001a0019 00000e10 00001c20 38"
                            "20010db8000101000000000000000000"},
    {"status code without a message", "000d0002 0006"},
    {"vendor class", "00100010 0000118b 0005 6d6f64656d 0003 636363"},
    // Words whose offsets, not their count, bound the record.
    {"words after gaps", "00290010 00000000 00000001 00000000 00000002", true},
};

TEST(CFixedIOFlatWrite, WritesAndRefusesAsTheTableWriteAtEveryCapacityAroundTheSize) {
    FixedContext context;
    for (const OptionCase& row : kOptions) {
        SCOPED_TRACE(row.name);
        const std::vector<uint8_t> in = bytes(row.hex);
        auto [shared, own] = readTwice(context, in);
        const uint32_t size = static_cast<uint32_t>(in.size());
        for (uint32_t capacity = 0; capacity <= size + 9; ++capacity) {
            SCOPED_TRACE(capacity);
            // A zeroed buffer, as a packet's write gives every option, and one that is not:
            // the bytes a write leaves alone stay as they were.
            for (const uint8_t fill : {uint8_t{0}, uint8_t{0xEE}}) {
                const Written flat = writeInto(*shared.get(), capacity, fill);
                const Written table = writeInto(*own.get(), capacity, fill);
                EXPECT_EQ(flat.failure, table.failure);
                EXPECT_EQ(flat.end, table.end);
                EXPECT_EQ(flat.bytes, table.bytes);
                if (capacity >= size && (fill == 0 || !row.gaps)) {
                    EXPECT_EQ(hex(bytes(flat.bytes).data(), size), hex(in));
                }
            }
        }
    }
}

TEST(CFixedIOFlatWrite, RecordsChangedAfterReadingAndFilteredFieldsWriteAsTheTableWrite) {
    FixedContext context;
    TestContext four(4);
    // The fields of the ia-na: iaid, t1, t2 and the options holding an address.
    using Change = std::function<void(COption&)>;
    auto times = [](size_t field) {
        return [field](COption& ia) -> std::vector<qel::CTimeT>& {
            return ia.storage<COptionPtr>()[field]->storage<qel::CTimeT>();
        };
    };
    auto member = [](size_t field) {
        return [field](COption& ia) -> COptionPtr { return ia.storage<COptionPtr>()[field]; };
    };
    const struct {
        const char* name;
        Change change;
    } changes[] = {
        {"as read", [](COption&) {}},
        {"an infinite t1", [&](COption& ia) { times(1)(ia).front() = qel::CTimeT(-1); }},
        {"a t1 past 32 bits", [&](COption& ia) { times(1)(ia).front() = qel::CTimeT(0x100000000ll); }},
        {"a t1 below -1", [&](COption& ia) { times(1)(ia).front() = qel::CTimeT(-2); }},
        {"a t2 of two values", [&](COption& ia) { times(2)(ia).push_back(qel::CTimeT(7)); }},
        {"a t2 without a value", [&](COption& ia) { times(2)(ia).clear(); }},
        {"an iaid of two values",
         [&](COption& ia) { member(0)(ia)->storage<unsigned int>().push_back(9); }},
        {"an iaid without a value",
         [&](COption& ia) { member(0)(ia)->storage<unsigned int>().clear(); }},
        {"no t1", [](COption& ia) { ia.storage<COptionPtr>().erase(ia.storage<COptionPtr>().begin() + 1); }},
        {"no options", [](COption& ia) { ia.storage<COptionPtr>().pop_back(); }},
        {"the fields in reverse",
         [](COption& ia) {
             auto& fields = ia.storage<COptionPtr>();
             std::reverse(fields.begin(), fields.end());
         }},
        {"a second record's iaid",
         [&](COption& ia) { ia.storage<COptionPtr>().push_back(member(0)(ia)); }},
        {"a t1 of another family's context",
         [&](COption& ia) { member(1)(ia)->setContext(&four); }},
        {"no address in the options",
         [&](COption& ia) { member(3)(ia)->storage<COptionPtr>().clear(); }},
    };
    const struct {
        const char* name;
        std::function<void(COptionOutputContext&)> setUp;
    } filters[] = {
        {"no filter", [](COptionOutputContext&) {}},
        {"t1 left out", [](COptionOutputContext& c) { c.exclude(2); }},
        {"iaid and t2 left out", [](COptionOutputContext& c) { c.exclude(1); c.exclude(3); }},
        {"the options left out", [](COptionOutputContext& c) { c.exclude(4); }},
        {"a header tag left out", [](COptionOutputContext& c) { c.exclude(-256); }},
        {"tags around the fields left out",
         [](COptionOutputContext& c) { c.exclude(0); c.exclude(5); }},
        {"server control left out", [](COptionOutputContext& c) { c.setIncludeServerControl(false); }},
        {"server control and t2 left out",
         [](COptionOutputContext& c) {
             c.setIncludeServerControl(false);
             c.exclude(3);
         }},
    };
    const std::vector<uint8_t> in = bytes(kOptions[0].hex);
    for (const auto& change : changes) {
        SCOPED_TRACE(change.name);
        auto [shared, own] = readTwice(context, in);
        change.change(*shared.get());
        change.change(*own.get());
        ASSERT_TRUE(shared->sharesDefinition());
        for (const auto& filter : filters) {
            SCOPED_TRACE(filter.name);
            expectAsTheTableWrite(*shared.get(), *own.get(), static_cast<uint32_t>(in.size()) + 9,
                                  filter.setUp);
        }
    }
}

TEST(CFixedIOFlatWrite, NumbersInEntriesOfOtherWidthsWriteAsTheTableWrite) {
    FixedContext context;
    // Each field's value list, from the first on: iaid-like, time and number.
    const struct {
        const char* name;
        std::vector<unsigned int> narrow;
        std::vector<int64_t> wide;
        std::vector<unsigned int> rest;
    } rows[] = {
        {"one value each", {1}, {2}, {3}},
        {"a wide entry of two times", {1}, {2, 3}, {4}},
        {"no narrow value", {}, {2}, {3}},
        {"no rest", {1}, {2}, {}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        auto [shared, own] = sharedAndOwn([&] {
            COptionPtr record = context.create(40);
            COptionPtr narrow = context.create(1, record.get());
            narrow->storage<unsigned int>() = row.narrow;
            COptionPtr wide = context.create(2, record.get());
            for (const int64_t v : row.wide) wide->storage<qel::CTimeT>().push_back(qel::CTimeT(v));
            COptionPtr rest = context.create(3, record.get());
            rest->storage<unsigned int>() = row.rest;
            for (const COptionPtr& field : {narrow, wide, rest}) record->append(field, CTagPath());
            return record;
        });
        expectAsTheTableWrite(*shared.get(), *own.get(), 24, [](COptionOutputContext&) {});
    }
}

TEST(CFixedIOFlatWrite, AFilterChangedBetweenWritesOfOneContextIsObeyed) {
    FixedContext context;
    const std::vector<uint8_t> in = bytes(kOptions[1].hex); // ia-na without addresses
    auto [shared, own] = readTwice(context, in);
    COptionOutputContext output(shared.get());
    std::vector<uint8_t> buffer(64, 0xEE);
    auto write = [&](COption& option) {
        std::fill(buffer.begin(), buffer.end(), 0xEE);
        const uint8_t* end = option.fullOutput(buffer.data(), 64, output);
        return hex(buffer.data(), static_cast<size_t>(end - buffer.data()));
    };
    const std::string whole = write(*shared.get());
    EXPECT_EQ(whole, hex(in));
    // t1 left out: its four bytes are not written, the record keeps its length.
    output.exclude(2);
    const std::string withoutT1 = write(*shared.get());
    EXPECT_EQ(withoutT1, write(*own.get()));
    EXPECT_EQ(withoutT1, "00 03 00 0C 00 00 00 01 EE EE EE EE 00 00 00 00");
    // Another root: nothing is left out any more.
    output.restart(shared.get());
    EXPECT_EQ(write(*shared.get()), whole);
    output.setIncludeServerControl(false);
    EXPECT_EQ(write(*shared.get()), whole);
    output.exclude(1);
    EXPECT_EQ(write(*shared.get()), write(*own.get()));
}

TEST(CFixedIOFlatWrite, ARecordOfEmptyFieldsWritesNothingAndLeavesTheBufferAlone) {
    FixedContext context;
    // Fields without values have no size: nothing at all is written.
    auto emptyIA = [&](bool ownDefinition) {
        COptionPtr ia = context.create(3);
        for (const uint32_t tag : {1u, 2u, 3u, 4u})
            ia->append(context.create(tag, ia.get()), CTagPath());
        if (ownDefinition)
            ia->attributes();
        return ia;
    };
    COptionPtr shared = emptyIA(false);
    COptionPtr own = emptyIA(true);
    ASSERT_TRUE(shared->sharesDefinition());
    for (const uint8_t fill : {uint8_t{0}, uint8_t{0xEE}}) {
        const Written flat = writeInto(*shared.get(), 64, fill);
        const Written table = writeInto(*own.get(), 64, fill);
        EXPECT_EQ(table.end, 0);
        EXPECT_EQ(flat.failure, table.failure);
        EXPECT_EQ(flat.end, table.end);
        EXPECT_EQ(flat.bytes, table.bytes);
    }
}

TEST(CFixedIOFlatWrite, SplitsPastTheLongestLengthAsTheTableWrite) {
    FixedContext context;
    // Vendor options whose value is 65533, 65534 (the longest one length field carries) and
    // 65535 bytes long, the last in two instances.
    for (const uint32_t value : {65533u, 65534u, 65535u}) {
        SCOPED_TRACE(value);
        std::vector<uint8_t> in = {0x00, 0x11, static_cast<uint8_t>(value >> 8),
                                   static_cast<uint8_t>(value), 0x00, 0x00, 0x11, 0x8b};
        for (uint32_t i = 4; i < value; ++i) in.push_back(static_cast<uint8_t>(i));
        auto [shared, own] = readTwice(context, in);
        for (const uint32_t capacity : {value + 4, value + 7, value + 8, value + 9, value + 100}) {
            SCOPED_TRACE(capacity);
            const Written flat = writeInto(*shared.get(), capacity, 0);
            const Written table = writeInto(*own.get(), capacity, 0);
            EXPECT_EQ(flat.failure, table.failure);
            EXPECT_EQ(flat.end, table.end);
            EXPECT_EQ(flat.bytes == table.bytes, true);
        }
        const Written whole = writeInto(*shared.get(), value + 100, 0);
        ASSERT_TRUE(whole.failure.empty()) << whole.failure;
        EXPECT_EQ(whole.end, static_cast<long>(value + (value > 65534 ? 8 : 4)));
    }
}

} // namespace
