// The DHCPv4 header fields read and written by the packet hold and give what their options'
// converters read and write for the same bytes and values, whatever the header holds and
// however a caller changed the fields or their definitions.
#include "class_b/dhcp/dhcp_base/CDHCP4Packet.h"
#include "class_b/dhcp/dhcp_base/CValueTypeInserter.h"
#include "class_b/dhcp/dhcp_base/DHCP4Codes.h"
#include "class_b/dhcp/dhcp_base/tests/support/PacketTestSupport.h"
#include "class_b/dhcp/dhcp_base/tests/support/ScapyPackets.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <thread>
#include <random>
#include <string>
#include <vector>

using namespace qel;

using namespace dhcp::test;

namespace {

// Passed as the address argument of every serverSetFromRaw in these tests, so the reads differ in
// their bytes and in the context's definitions, not in an address given by the caller.
const qel::CIPAddress kUnset(qel::CIPAddress::UNKNOWN);

// One header field as the tests see it. The entries of kFields together cover bytes 0 to 239
// without gap or overlap: xid takes 4 to 7, secs 8 and 9, flags 10 and 11. Any raw buffer handed
// to convertedRead must therefore hold at least 240 bytes.
struct Field {
    // Signed because the header tags are negative, such as -30 for chaddr. Lookups cast it to
    // uint32_t, which wraps modulo 2^32, so -30 becomes 4294967266; the cast has to be the same
    // wherever a tag path is built.
    int32_t tag;
    uint32_t offset;
    uint32_t width;
};

// In the order the packet reads them: a field that fails ends the read.
const Field kFields[] = {
    {DHCP4_CIADDR, 12, 4},
    {DHCP4_YIADDR, 16, 4},
    {DHCP4_SIADDR, 20, 4},
    {DHCP4_GIADDR, 24, 4},
    {DHCP4_MAGIC_COOKIE, 236, 4},
    {DHCP4_SNAME, 44, 64},
    {DHCP4_FILE, 108, 128},
    {DHCP4_OP, 0, 1},
    {DHCP4_HTYPE, 1, 1},
    {DHCP4_HLEN, 2, 1},
    {DHCP4_HOPS, 3, 1},
    {DHCP4_FLAGS, 10, 2},
    {DHCP4_CHADDR, 28, 16},
    {DHCP4_SECS, 8, 2},
    {DHCP4_XID, 4, 4},
};

/// The converter's reading of the field's bytes, or its refusal.
std::string convertedRead(TestContext& context, const Field& field, const uint8_t* raw) {
    // chaddr is the one field whose read length comes from the message: hlen at byte 2, capped at
    // the field's 16 bytes. An hlen of 6 reads 6 bytes, 0 reads none, and 17 or 255 both read 16.
    const uint32_t width = field.tag == -30 ? std::min<uint32_t>(raw[2], 16) : field.width;
    try {
        // The option is created from the context at the time of the call, so a definition changed
        // by redefineHeader is honoured here without further work. A failure in creating, reading
        // or printing ends in the same catch.
        COptionPtr option = context.create(static_cast<uint32_t>(field.tag));
        readValue(option, std::vector<uint8_t>(raw + field.offset, raw + field.offset + width));
        return option->string();
    } catch (qel::CException& e) {
        // ReadsWhatTheConvertersRead looks for this word at position 0 to tell a refusal from a
        // value. The reason after it is not compared with anything.
        return "refused: " + e.reason().text();
    }
}

/// The packet's option of the field, as text.
std::string parsedField(CDHCP4Packet& packet, int32_t tag) {
    // This form of find reports absence through its result, which lets a field after a refused one
    // become the plain text "missing" for the comparison.
    COptionPtr option;
    if (!packet.options()->find(CTagPath(static_cast<uint32_t>(tag)), option, 19, 0))
        return "missing";
    return option->string();
}

/// What the converter writes for the option into a zeroed field (zeros when it refuses).
std::string convertedWrite(COption& option, const Field& field) {
    // Starting from zeros gives the expected padding: whatever the converter leaves unwritten in a
    // wide field such as sname has to be zero in the packet's output too.
    std::vector<uint8_t> out(field.width, 0);
    COptionOutputContext output(&option);
    try {
        option.valueOutput(out.data(), field.width, output);
    } catch (qel::CException&) {
        // The converter may have written some bytes before it threw, so the whole buffer is
        // cleared again. A refused field is thus expected as all zeros, never as a partial value.
        std::fill(out.begin(), out.end(), 0);
    }
    return hex(out);
}

// Builds a new vector on each call, so a test can overwrite bytes in its copy without touching
// another's.
std::vector<uint8_t> discover() { return packetBytes(packetNamed(kScapyClient4, "discover")); }

/// Header byte patterns: each changes the scapy DISCOVER's fixed part.
std::vector<std::pair<std::string, std::vector<uint8_t>>> headerPatterns() {
    // Twenty rows come out, all with bytes 236 onward as in the DISCOVER. The cookie and the
    // options behind it stay the same, so the differences between rows come from the header alone.
    std::vector<std::pair<std::string, std::vector<uint8_t>>> rows;
    // Each change works on its own copy of the DISCOVER, so rows don't build on one another and
    // can be read in any order.
    auto with = [&](const std::string& name, const std::function<void(std::vector<uint8_t>&)>& change) {
        std::vector<uint8_t> b = discover();
        change(b);
        rows.emplace_back(name, b);
    };
    with("as sent", [](auto&) {});
    // 16 is the last length that fits chaddr and 17 the first that does not; 0 gives an empty
    // address and 255 is the largest value the byte can hold.
    for (uint8_t hlen : {0, 1, 15, 16, 17, 255})
        with("hlen " + std::to_string(hlen), [hlen](auto& b) {
            // The sixteen address bytes are all different, 0xBC at 28 up to 0xCB at 43, so a read
            // that takes one byte too many or too few shows in the text. When chaddr is redefined
            // with a length prefix, the first of them, 188, is the prefix.
            b[2] = hlen;
            for (int i = 28; i < 44; ++i) b[i] = static_cast<uint8_t>(0xA0 + i);
        });
    // All 64 bytes are filled, so the end of the field is the only thing that can end the string.
    with("sname without a zero", [](auto& b) { std::fill(b.begin() + 44, b.begin() + 108, 'a'); });
    with("sname with a zero inside", [](auto& b) {
        // The length 5 is given by hand because the text has a zero in it: the bytes a, b, 0, c, d
        // are copied, where a copy that stops at the zero would leave out the last two.
        const char text[] = "ab\0cd";
        std::copy(text, text + 5, b.begin() + 44);
    });
    with("sname zero first", [](auto& b) { b[44] = 0; b[45] = 'x'; });
    // Under redefineHeader the first 'z', 0x7A, is a length of 122, which fits in the 127 bytes
    // after it. The same bytes thus test an unterminated string and a prefixed one.
    with("file without a zero", [](auto& b) { std::fill(b.begin() + 108, b.begin() + 236, 'z'); });
    // Sets hlen to 255 as well, so this row also goes through the cap on chaddr's length.
    with("all ones", [](auto& b) { std::fill(b.begin(), b.begin() + 236, 0xFF); });
    // The fixed seed makes the rows the same on every call and every run, so a failing row can be
    // found again by its name. The lambda takes the generator by reference; a copy would give
    // eight equal rows.
    std::mt19937 random(21);
    for (int n = 0; n < 8; ++n)
        with("random " + std::to_string(n), [&random](auto& b) {
            for (int i = 0; i < 236; ++i) b[i] = static_cast<uint8_t>(random());
        });
    return rows;
}

/// Definitions with element attributes that the converters honour (prefixed elements,
/// terminated strings).
void redefineHeader(TestContext& context) {
    // Must run before the read that is to see it. With a prefix width of 1 the first byte of file
    // or chaddr is a length and no longer part of the value, so some header patterns can be
    // refused that are accepted as shipped.
    context.define("-22", "string", "sname", "null_terminated=true");
    context.define("-32", "string", "file", "len_prefix_width=1");
    context.define("-30", "byte_sequence", "chaddr", "len_prefix_width=1");
}

TEST(HeaderField, ReadsWhatTheConvertersRead) {
    for (bool redefined : {false, true}) {
        SCOPED_TRACE(redefined ? "redefined" : "as shipped");
        V4Context four;
        if (redefined) redefineHeader(four);
        // Lives across all patterns, so each read finds the fields left by the one before. The
        // fresh packet in the loop has no such past, and both are held to the same converter
        // results.
        CDHCP4Packet reused(&four, "header");
        for (const auto& [name, in] : headerPatterns()) {
            SCOPED_TRACE(name);
            CDHCP4Packet fresh(&four, "header");
            for (CDHCP4Packet* packet : {&reused, &fresh}) {
                packet->serverSetFromRaw(in.data(), in.size(), kUnset);
                // Starts again for each packet and is carried along kFields, which works only
                // because that table is in reading order.
                bool refused = false;
                for (const Field& field : kFields) {
                    SCOPED_TRACE(field.tag);
                    const std::string expected = convertedRead(four, field, in.data());
                    // A refused field ends the read, as the converter's failure does.
                    if (refused) {
                        EXPECT_EQ(parsedField(*packet, field.tag), "missing");
                        continue;
                    }
                    // The refused field itself is passed over; from the next one on, every field
                    // must be missing.
                    if (expected.rfind("refused", 0) == 0) {
                        refused = true;
                        continue;
                    }
                    EXPECT_EQ(parsedField(*packet, field.tag), expected);
                }
            }
            // Compares the whole packet text, so a leftover from an earlier pattern shows even
            // where it lies outside the header fields.
            EXPECT_EQ(reused.string(), fresh.string());
        }
    }
}

// One edit made to an option in place, through the handle found in the packet's store. The tag
// says which option the test looks up and hands to apply.
struct Change {
    const char* name;
    int32_t tag;
    std::function<void(COptionPtr&)> apply;
};

TEST(HeaderField, WritesWhatTheConvertersWrite) {
    // The rows sit around the limits of the field widths: too many values, none, a value of
    // another address family, and strings of 63, 64 and 65 characters against the 64 bytes of
    // sname.
    const Change changes[] = {
        {"two xids", DHCP4_XID,
         [](COptionPtr& o) { CValueTypeInserter::push_back(uint32_t{7}, o); }},
        {"no xid", DHCP4_XID, [](COptionPtr& o) { o->clearValues(); }},
        {"largest xid", DHCP4_XID,
         [](COptionPtr& o) { CValueTypeInserter::replace(uint32_t{0xFFFFFFFF}, o, 0); }},
        {"three flags", DHCP4_FLAGS,
         [](COptionPtr& o) {
             // The value read from the message stays first, so the option holds three 2-byte
             // values, 6 bytes for a field of 2.
             CValueTypeInserter::push_back(uint16_t{1}, o);
             CValueTypeInserter::push_back(uint16_t{2}, o);
         }},
        {"two ops", DHCP4_OP, [](COptionPtr& o) { CValueTypeInserter::push_back(uint8_t{2}, o); }},
        {"IPv6 ciaddr", DHCP4_CIADDR,
         [](COptionPtr& o) { CValueTypeInserter::replace(qel::CIPAddress("::1"), o, 0); }},
        {"unset yiaddr", DHCP4_YIADDR,
         [](COptionPtr& o) {
             CValueTypeInserter::replace(qel::CIPAddress(qel::CIPAddress::UNKNOWN), o, 0);
         }},
        {"two siaddr", DHCP4_SIADDR,
         [](COptionPtr& o) { CValueTypeInserter::push_back(qel::CIPAddress("10.0.0.9"), o); }},
        {"no giaddr", DHCP4_GIADDR, [](COptionPtr& o) { o->clearValues(); }},
        {"set giaddr", DHCP4_GIADDR,
         [](COptionPtr& o) { CValueTypeInserter::replace(qel::CIPAddress("192.0.2.1"), o, 0); }},
        {"sname of 63", DHCP4_SNAME,
         [](COptionPtr& o) { CValueTypeInserter::replace(std::string(63, 's'), o, 0); }},
        {"sname of 64", DHCP4_SNAME,
         [](COptionPtr& o) { CValueTypeInserter::replace(std::string(64, 's'), o, 0); }},
        {"sname of 65", DHCP4_SNAME,
         [](COptionPtr& o) { CValueTypeInserter::replace(std::string(65, 's'), o, 0); }},
        {"two files", DHCP4_FILE,
         [](COptionPtr& o) {
             CValueTypeInserter::replace(std::string("boot"), o, 0);
             CValueTypeInserter::push_back(std::string("file"), o);
         }},
        {"files over 128", DHCP4_FILE,
         [](COptionPtr& o) {
             // 100 and 29 characters make 129, one more than the field's 128, though each string
             // would fit alone.
             CValueTypeInserter::replace(std::string(100, 'f'), o, 0);
             CValueTypeInserter::push_back(std::string(29, 'g'), o);
         }},
        {"chaddr of 16", DHCP4_CHADDR,
         [](COptionPtr& o) {
             const std::vector<uint8_t> b(16, 0xCC);
             CValueTypeInserter::replace(qel::CHexStore(b.data(), b.size(), "-"), o, 0);
         }},
        {"chaddr of 17", DHCP4_CHADDR,
         [](COptionPtr& o) {
             // One byte over the width of chaddr, where the row before fills it exactly.
             const std::vector<uint8_t> b(17, 0xCC);
             CValueTypeInserter::replace(qel::CHexStore(b.data(), b.size(), "-"), o, 0);
         }},
        {"empty chaddr", DHCP4_CHADDR,
         [](COptionPtr& o) {
             CValueTypeInserter::replace(qel::CHexStore(uint64_t{0}, std::string("-")), o, 0);
         }},
        // Definitions the caller changed for the option alone.
        {"prefixed ciaddr", DHCP4_CIADDR,
         [](COptionPtr& o) { o->attributes().elementAttributes().setLenPrefixWidth(1); }},
        {"prefixed giaddr of 3", DHCP4_GIADDR,
         [](COptionPtr& o) {
             // One prefix byte and four address bytes need 5, so an ordinary IPv4 address no
             // longer fits the 4-byte field.
             o->attributes().elementAttributes().setLenPrefixWidth(1);
             CValueTypeInserter::replace(qel::CIPAddress("192.0.2.1"), o, 0);
         }},
        {"terminated sname of 63", DHCP4_SNAME,
         [](COptionPtr& o) {
             // 63 characters and the terminator fill the 64 bytes exactly. The next row needs 65,
             // although its 64 characters would fit without a terminator.
             o->attributes().elementAttributes().setNullTerminated(true);
             CValueTypeInserter::replace(std::string(63, 's'), o, 0);
         }},
        {"terminated sname of 64", DHCP4_SNAME,
         [](COptionPtr& o) {
             o->attributes().elementAttributes().setNullTerminated(true);
             CValueTypeInserter::replace(std::string(64, 's'), o, 0);
         }},
        {"prefixed file", DHCP4_FILE,
         [](COptionPtr& o) {
             // The length byte and "pxe" take 4 of the 128 bytes, and the rest has to stay zero.
             o->attributes().elementAttributes().setLenPrefixWidth(1);
             CValueTypeInserter::replace(std::string("pxe"), o, 0);
         }},
        {"prefixed chaddr", DHCP4_CHADDR,
         [](COptionPtr& o) { o->attributes().elementAttributes().setLenPrefixWidth(1); }},
        {"prefixed xid", DHCP4_XID,
         [](COptionPtr& o) { o->attributes().elementAttributes().setLenPrefixWidth(2); }},
    };
    const std::vector<uint8_t> in = discover();
    {
        V4Context four;
        CDHCP4Packet packet(&four, "header");
        for (const Change& change : changes) {
            SCOPED_TRACE(change.name);
            // Reading again before each row sets the fields back to the DISCOVER's values, so a
            // change is tested alone even though one packet serves the whole table.
            packet.serverSetFromRaw(in.data(), in.size(), kUnset);
            COptionPtr option = packet.options()->find(CTagPath(static_cast<uint32_t>(change.tag)));
            // A missing option ends the test here, before apply would work on an invalid handle.
            ASSERT_TRUE(option.isValid());
            change.apply(option);
            uint64_t length = 0;
            const unsigned char* out = packet.serializeAsClient(length);
            // Every field is compared, not just the changed one. A value that ran past its width,
            // such as a fifth byte written for ciaddr, would show in the field next to it.
            for (const Field& field : kFields) {
                SCOPED_TRACE(field.tag);
                COptionPtr member = packet.options()->find(CTagPath(static_cast<uint32_t>(field.tag)));
                ASSERT_TRUE(member.isValid());
                // The expected bytes come from the option in the store with its own attributes, so
                // a definition changed for that one option applies to both sides of the
                // comparison.
                EXPECT_EQ(hex(out + field.offset, field.width), convertedWrite(*member.get(), field));
            }
        }
    }
}

TEST(HeaderField, AFieldOfAnotherClassIsWrittenByItsConverter) {
    // A caller may put any option of a header tag into the store: a 32-bit secs, an address in
    // sname, a string in ciaddr.
    V4Context four;
    const std::vector<uint8_t> in = discover();
    CDHCP4Packet packet(&four, "header");
    // Carries the field's offset and width itself, because the option's new type says nothing
    // about the room the header has for it.
    struct Replacement {
        int32_t tag;
        const char* type;
        std::function<void(COptionPtr&)> fill;
        Field field;
    };
    // Sizes again lie on both sides of the field: a 4-byte and a 1-byte value for the 2 bytes of
    // secs, "abcd" filling the 4 bytes of ciaddr and "abcde" one over.
    const Replacement replacements[] = {
        {DHCP4_SECS,
         "32bit",
         [](COptionPtr& o) { CValueTypeInserter::push_back(uint32_t{0x01020304}, o); },
         {DHCP4_SECS, 8, 2}},
        {DHCP4_SECS,
         "8bit",
         [](COptionPtr& o) { CValueTypeInserter::push_back(uint8_t{9}, o); },
         {DHCP4_SECS, 8, 2}},
        {DHCP4_SNAME,
         "ipaddress",
         [](COptionPtr& o) { CValueTypeInserter::push_back(qel::CIPAddress("10.1.2.3"), o); },
         {DHCP4_SNAME, 44, 64}},
        {DHCP4_CIADDR,
         "string",
         [](COptionPtr& o) { CValueTypeInserter::push_back(std::string("abcd"), o); },
         {DHCP4_CIADDR, 12, 4}},
        {DHCP4_CIADDR,
         "string",
         [](COptionPtr& o) { CValueTypeInserter::push_back(std::string("abcde"), o); },
         {DHCP4_CIADDR, 12, 4}},
    };
    for (const Replacement& r : replacements) {
        SCOPED_TRACE(std::to_string(r.tag) + " as " + r.type);
        // The changed definition is put into a second context so that the packet's own context
        // keeps its normal one and still reads the DISCOVER as usual.
        V4Context other;
        other.define(std::to_string(r.tag), r.type, "replacement");
        COptionPtr option = other.create(static_cast<uint32_t>(r.tag));
        r.fill(option);
        // The second context ends with this turn of the loop, while the packet holds the option
        // until it is read again or destroyed. The option is therefore moved to the context that
        // outlives the packet.
        option->setContext(&four);
        packet.serverSetFromRaw(in.data(), in.size(), kUnset);
        // The original has to go first, or the store would hold two options of this tag. The order
        // after the read matters as well, since a read fills the header fields anew. The
        // replacement ends up last in the store, not in the field's old place.
        packet.options()->erase(CTagPath(static_cast<uint32_t>(r.tag)));
        packet.options()->append(option, CTagPath());
        uint64_t length = 0;
        const unsigned char* out = packet.serializeAsClient(length);
        EXPECT_EQ(hex(out + r.field.offset, r.field.width), convertedWrite(*option.get(), r.field));
    }
}

} // namespace

namespace {

/// The header field options at the front of the store.
std::vector<const COption*> headerObjects(CDHCP4Packet& packet) {
    // Plain pointers are collected on purpose: a COptionPtr would count as another holder and so
    // change the very reuse that the tests look at. They serve for comparing identity and should
    // not be followed after a later read.
    std::vector<const COption*> objects;
    const auto& members = packet.options()->storage<COptionPtr>();
    // A store shorter than the table, as after a refused field or a clear, gives a shorter list
    // and no access past its end.
    for (size_t i = 0; i < members.size() && i < std::size(kFields); ++i)
        objects.push_back(members[i].get());
    return objects;
}

/// One packet that has read the DISCOVER, and the REQUEST to read next.
class HeaderReuse : public ::testing::Test {
protected:
    void SetUp() override {
        packet.serverSetFromRaw(discover4.data(), discover4.size(), kUnset);
        first = headerObjects(packet);
        // Fifteen fields must be there, or the test body does not run; comparisons with first
        // would mean little on a partial store.
        ASSERT_EQ(first.size(), std::size(kFields));
    }
    // Declared before the packet, which takes its address. Members are destroyed in reverse order,
    // so the context is still there when the packet goes.
    V4Context four;
    const std::vector<uint8_t> discover4 = discover();
    const std::vector<uint8_t> request = packetBytes(packetNamed(kScapyClient4, "request"));
    CDHCP4Packet packet{&four, "kept"};
    // The field objects after the first read, for tests that expect the same objects after later
    // ones.
    std::vector<const COption*> first;
};

TEST_F(HeaderReuse, ARereadKeepsItsFieldsOnlyWhileNobodyElseHoldsThem) {

    // What a caller may do to the store or its fields between reads.
    struct Meddling {
        const char* name;
        std::function<void(CDHCP4Packet&)> apply;
        // True demands the same objects in the same order after the reread. False demands nothing
        // about identity; the content must match a fresh packet either way.
        bool keeps;
    };
    const Meddling meddlings[] = {
        {"nothing", [](CDHCP4Packet&) {}, true},
        {"a write",
         [](CDHCP4Packet& p) {
             uint64_t n = 0;
             p.serializeAsServer(n);
             p.serializeAsClient(n);
         },
         true},
        {"values changed",
         [](CDHCP4Packet& p) {
             CValueTypeInserter::replace(uint32_t{7}, p.options()->find(CTagPath(DHCP4_XID)), 0);
             CValueTypeInserter::push_back(qel::CIPAddress("10.9.9.9"),
                                           p.options()->find(CTagPath(DHCP4_CIADDR)));
         },
         true},
        {"parent set",
         [](CDHCP4Packet& p) {
             // After the reread every option in the store must have a null parent again, although
             // this option was itself kept.
             COptionPtr store = p.options();
             store->find(CTagPath(DHCP4_HTYPE))->setParent(store.get());
         },
         true},
        {"a field appended twice",
         [](CDHCP4Packet& p) {
             p.options()->append(p.options()->find(CTagPath(DHCP4_OP)), CTagPath());
         },
         false},
        {"a field moved to the end",
         [](CDHCP4Packet& p) {
             // The local handle keeps the option alive between erase and append. It is gone when
             // the function returns, so what differs at the reread is the option's place, not an
             // extra holder.
             COptionPtr xid = p.options()->find(CTagPath(DHCP4_XID));
             p.options()->erase(CTagPath(DHCP4_XID));
             p.options()->append(xid, CTagPath());
         },
         false},
        {"a field erased", [](CDHCP4Packet& p) { p.options()->erase(CTagPath(DHCP4_CIADDR)); },
         false},
        {"a definition changed",
         [](CDHCP4Packet& p) {
             p.options()->find(CTagPath(DHCP4_FLAGS))->attributes().setName("renamed");
         },
         false},
        {"a field held", [](CDHCP4Packet&) {}, false},
        {"cleared", [](CDHCP4Packet& p) { p.clear(); }, false},
    };
    // Lives outside the table's functions because the hold must last through the reread, while a
    // handle taken inside apply would be gone by then. That is why the "a field held" row has an
    // empty apply and is recognised by name.
    COptionPtr holder;
    for (const Meddling& m : meddlings) {
        // SetUp ended with the DISCOVER, so starting with the REQUEST makes every reread in the
        // whole table bring the other message. Values left from the read before can't pass for new
        // ones.
        for (const std::vector<uint8_t>* in : {&request, &discover4}) {
            SCOPED_TRACE(std::string(m.name) + " before " + (in == &request ? "request" : "discover"));
            // Taken before the meddling, so a field replaced by the change itself would be noticed
            // as well.
            const std::vector<const COption*> before = headerObjects(packet);
            m.apply(packet);
            if (std::string(m.name) == "a field held")
                holder = packet.options()->find(CTagPath(DHCP4_SECS));
            // Copied as text before the read, to show afterwards that the read did not write into
            // the held option.
            const std::string held = holder.isValid() ? holder->string() : "";
            packet.serverSetFromRaw(in->data(), in->size(), kUnset);
            CDHCP4Packet fresh(&four, "kept");
            fresh.serverSetFromRaw(in->data(), in->size(), kUnset);
            EXPECT_EQ(packet.string(), fresh.string());
            uint64_t a = 0, b = 0;
            const unsigned char* x = packet.serializeAsServer(a);
            const std::string ours = hex(x, a);
            const unsigned char* y = fresh.serializeAsServer(b);
            EXPECT_EQ(ours, hex(y, b));
            for (const COptionPtr& member : packet.options()->storage<COptionPtr>())
                EXPECT_EQ(member->parent(), nullptr);
            if (m.keeps) {
                EXPECT_EQ(headerObjects(packet), before);
            }
            // The caller keeps the old secs with its old value, and the packet has to use a
            // different object for the new one.
            if (holder.isValid()) {
                EXPECT_EQ(holder->string(), held);
                EXPECT_NE(packet.options()->find(CTagPath(DHCP4_SECS)).get(), holder.get());
            }
            // Lets go before the next turn, so that a hold from this row doesn't spoil the rows
            // that expect reuse.
            holder = COptionPtr();
        }
    }
}

TEST(HeaderField, AFieldThatFailsInAKeptStoreEndsTheStoreThere) {
    V4Context four;
    four.define("-30", "byte_sequence", "chaddr", "len_prefix_width=1");
    std::vector<uint8_t> good = discover(), bad = discover();
    // With hlen 2 the converter gets two bytes. In the good message they are a prefix of 1 and the
    // byte AA; in the bad one the prefix asks for 5 bytes and one follows, so chaddr is refused.
    good[2] = 2; good[28] = 1; good[29] = 0xAA;
    bad[2] = 2; bad[28] = 5; bad[29] = 0xAA;
    CDHCP4Packet packet(&four, "failing");
    // The order goes through each step between the two kinds: good to good, good to bad, bad to
    // bad and bad to good. Repeating it shows that a store cut short fills up again after every
    // failure.
    for (int round = 0; round < 3; ++round)
        for (const std::vector<uint8_t>* in : {&good, &good, &bad, &bad, &good}) {
            SCOPED_TRACE(std::to_string(round) + (in == &good ? " good" : " bad"));
            packet.serverSetFromRaw(in->data(), in->size(), kUnset);
            CDHCP4Packet fresh(&four, "failing");
            fresh.serverSetFromRaw(in->data(), in->size(), kUnset);
            EXPECT_EQ(packet.string(), fresh.string());
            // chaddr is the 13th field read; a failure leaves the twelve before it.
            EXPECT_EQ(packet.options()->storage<COptionPtr>().size(),
                      in == &good ? fresh.options()->storage<COptionPtr>().size() : 12u);
        }
}

TEST_F(HeaderReuse, TenThousandRereadsKeepOneSetOfFields) {
    for (int i = 0; i < 10000; ++i) {
        const std::vector<uint8_t>& in = i % 2 == 0 ? request : discover4;
        packet.serverSetFromRaw(in.data(), in.size(), kUnset);
        uint64_t n = 0;
        // Writing between the reads makes sure that serializing does not cost the packet its kept
        // fields.
        packet.serializeAsClient(n);
    }
    EXPECT_EQ(headerObjects(packet), first);
    CDHCP4Packet fresh(&four, "kept");
    // The last turn, 9999, is odd and so read the DISCOVER, which the fresh packet must read as
    // well.
    fresh.serverSetFromRaw(discover4.data(), discover4.size(), kUnset);
    EXPECT_EQ(packet.string(), fresh.string());
}

} // namespace

namespace {

/// The packet's store as text and its server write, the pair a fresh packet must give too.
std::pair<std::string, std::string> readBack(CDHCP4Packet& packet) {
    uint64_t length = 0;
    const unsigned char* out = packet.serializeAsServer(length);
    // The bytes are turned into text at once, so the result doesn't depend on the packet's buffer.
    // freshRead needs that, because its packet is gone when it returns.
    return {packet.string(), hex(out, length)};
}

// Uses the context's definitions as they are at the call. A result taken before a define can't be
// compared with a packet that reads after it.
std::pair<std::string, std::string> freshRead(V4Context& context, const std::vector<uint8_t>& in) {
    CDHCP4Packet fresh(&context, "fresh");
    fresh.serverSetFromRaw(in.data(), in.size(), kUnset);
    return readBack(fresh);
}

TEST(HeaderField, AReloadedCatalogueIsReadAsAFreshPacketReadsItWhileACallerHoldsOldFields) {
    struct Reload {
        const char* tag;
        const char* type;
        const char* attributes;
    };
    // Prefixes and terminators the converters honour, other types (which fail the read as
    // createLike reports) and a rename of the same type.
    const Reload reloads[] = {
        {"-22", "string", "null_terminated=true"}, {"-32", "string", "len_prefix_width=1"},
        {"-30", "byte_sequence", "len_prefix_width=1"}, {"-18", "ipaddress", "len_prefix_width=1"},
        {"-24", "32bit", ""}, {"-18", "string", ""}, {"-29", "32bit", ""}, {"-25", "16bit", ""},
    };
    // From no outside holder, to a holder of just the field being redefined, to a holder of all
    // fifteen; a reread has to give the same content in each case.
    enum Holding { kNone, kTheField, kEveryField };
    const std::vector<uint8_t> discover4 = discover();
    const std::vector<uint8_t> request = packetBytes(packetNamed(kScapyClient4, "request"));
    for (const Reload& reload : reloads)
        for (Holding holding : {kNone, kTheField, kEveryField}) {
            SCOPED_TRACE(std::string(reload.tag) + " as " + reload.type + " " + reload.attributes +
                         " holding " + std::to_string(holding));
            V4Context four;
            CDHCP4Packet packet(&four, "reloaded");
            packet.serverSetFromRaw(discover4.data(), discover4.size(), kUnset);
            // The second read makes the packet go through a reread before the handles are taken,
            // so the held options come from a store already in use.
            packet.serverSetFromRaw(discover4.data(), discover4.size(), kUnset);
            std::vector<COptionPtr> held;
            for (const Field& field : kFields)
                if (holding == kEveryField ||
                    (holding == kTheField && std::to_string(field.tag) == reload.tag))
                    held.push_back(packet.options()->find(CTagPath(static_cast<uint32_t>(field.tag))));
            // Text and name are copied before the definition changes, as the held options are
            // expected to keep both.
            std::vector<std::string> heldTexts, heldNames;
            for (const COptionPtr& option : held) {
                heldTexts.push_back(option->string());
                heldNames.push_back(option->definition().name());
            }

            four.define(reload.tag, reload.type, "reloaded", reload.attributes);
            // The first read meets the new definition, the second rereads the store that the first
            // one left, and the third brings other bytes.
            for (const std::vector<uint8_t>* in : {&request, &request, &discover4}) {
                packet.serverSetFromRaw(in->data(), in->size(), kUnset);
                EXPECT_EQ(readBack(packet), freshRead(four, *in));
            }
            // An old option held by a caller keeps its value and its old name, and has no parent
            // in the packet's store.
            for (size_t i = 0; i < held.size(); ++i) {
                EXPECT_EQ(held[i]->string(), heldTexts[i]);
                EXPECT_EQ(held[i]->definition().name(), heldNames[i]);
                EXPECT_EQ(held[i]->parent(), nullptr);
            }
            // What a caller does to the old fields stays out of the packet.
            const auto before = readBack(packet);
            // Emptying and renaming the old options would show in the packet's text or bytes if it
            // still used one of them. With nothing held, the loop is empty and the check is that
            // reading back twice gives the same.
            for (COptionPtr& option : held) {
                option->clearValues();
                option->attributes().setName("meddled");
            }
            EXPECT_EQ(readBack(packet), before);
            held.clear();
            // With the handles gone, the packet must still read on correctly from the store it
            // built while they were held.
            packet.serverSetFromRaw(request.data(), request.size(), kUnset);
            EXPECT_EQ(readBack(packet), freshRead(four, request));
        }
}

TEST(HeaderField, APacketReadOnOneThreadIsRereadOnAnother) {
    V4Context four;
    const std::vector<uint8_t> discover4 = discover();
    const std::vector<uint8_t> request = packetBytes(packetNamed(kScapyClient4, "request"));
    auto packet = std::make_unique<CDHCP4Packet>(&four, "moved");
    std::vector<const COption*> fields;
    // The thread owns the packet while it runs and hands it back as its last step. The lambda is
    // mutable because moving out of a captured pointer changes it.
    std::thread first([&, moved = std::move(packet)]() mutable {
        moved->serverSetFromRaw(discover4.data(), discover4.size(), kUnset);
        moved->serverSetFromRaw(discover4.data(), discover4.size(), kUnset);
        fields = headerObjects(*moved);
        packet = std::move(moved);
    });
    // The join has to come before the packet and the field list are touched here, since the thread
    // writes both through references.
    first.join();
    ASSERT_NE(packet, nullptr);
    // Held from the main thread between the two workers, so the second worker's read meets a field
    // with an outside holder.
    COptionPtr held = packet->options()->find(CTagPath(DHCP4_XID));
    const std::string heldText = held->string();
    std::pair<std::string, std::string> second, third;
    std::vector<const COption*> secondFields;
    std::thread other([&, moved = std::move(packet)]() mutable {
        moved->serverSetFromRaw(request.data(), request.size(), kUnset);
        second = readBack(*moved);
        // A second read on this thread covers the reuse of the new xid that the first one had to
        // make.
        moved->serverSetFromRaw(request.data(), request.size(), kUnset);
        third = readBack(*moved);
        secondFields = headerObjects(*moved);
        packet = std::move(moved);
    });
    other.join();
    EXPECT_EQ(second, freshRead(four, request));
    EXPECT_EQ(third, freshRead(four, request));
    // The held xid was left behind; the others were kept.
    ASSERT_EQ(secondFields.size(), fields.size());
    // For each field, being the same object must coincide with not being the held one. The held
    // xid is still alive, so its address can't have been given to the new xid and the comparison
    // of pointers holds.
    for (size_t i = 0; i < fields.size(); ++i)
        EXPECT_EQ(secondFields[i] == fields[i], fields[i] != held.get()) << kFields[i].tag;
    EXPECT_EQ(held->string(), heldText);
    // With the packet destroyed, the held option lives on through its handle and must not point to
    // a parent.
    packet.reset();
    EXPECT_EQ(held->parent(), nullptr);
}

TEST(HeaderField, TenThousandReadsOfAlternatingHeaderShapesGiveWhatFreshPacketsGive) {
    const auto patterns = headerPatterns();
    for (bool redefined : {false, true}) {
        SCOPED_TRACE(redefined ? "redefined" : "as shipped");
        V4Context four;
        if (redefined) redefineHeader(four);
        std::vector<std::pair<std::string, std::string>> expected;
        // Worked out once for each pattern with a fresh packet, under the definitions of this
        // pass, and then used for all 10000 reads.
        for (const auto& pattern : patterns) expected.push_back(freshRead(four, pattern.second));
        CDHCP4Packet packet(&four, "shapes");
        std::mt19937 random(4);
        std::vector<const COption*> kept;
        for (int i = 0; i < 10000; ++i) {
            // Strides through the patterns and random jumps, so each shape follows many others.
            const size_t n = i % 2 == 0 ? static_cast<size_t>(i / 2) % patterns.size()
                                        : random() % patterns.size();
            packet.serverSetFromRaw(patterns[n].second.data(), patterns[n].second.size(), kUnset);
            const auto got = readBack(packet);
            // Stops at the first wrong read, as a wrong store could go on to spoil thousands of
            // later ones and hide where it began.
            if (got != expected[n]) {
                ADD_FAILURE() << "read " << i << " of " << patterns[n].first;
                break;
            }
            // Left out for the redefined pass, where a refused chaddr or file can cut the store
            // short and its fields need not survive to the next read.
            if (!redefined) {
                // Every shape reads as shipped, so the first set of fields stays.
                if (kept.empty()) kept = headerObjects(packet);
                ASSERT_EQ(headerObjects(packet), kept) << "read " << i;
            }
        }
    }
}

TEST_F(HeaderReuse, ACallerHoldingTheStoreSeesEachRead) {
    // Holding the store is not the same as holding a field: the store object and its fields are
    // all expected to stay in use, and the caller sees the new values through the old handle.
    COptionPtr store = packet.options();
    packet.serverSetFromRaw(request.data(), request.size(), kUnset);
    EXPECT_EQ(packet.options().get(), store.get());
    EXPECT_EQ(headerObjects(packet), first);
    EXPECT_EQ(store->string(), freshRead(four, request).first);

    // Emptied through the held store: the next read builds its fields again.
    store->clearValues();
    packet.serverSetFromRaw(discover4.data(), discover4.size(), kUnset);
    EXPECT_EQ(readBack(packet), freshRead(four, discover4));
    // A new reference set, since the fields in first were dropped with the clear. The next read
    // must keep these.
    const std::vector<const COption*> rebuilt = headerObjects(packet);
    packet.serverSetFromRaw(request.data(), request.size(), kUnset);
    EXPECT_EQ(headerObjects(packet), rebuilt);
    EXPECT_EQ(readBack(packet), freshRead(four, request));

    // The store outlives the packet with what it last read.
    const std::string last = store->string();
    {
        CDHCP4Packet other(&four, "other");
        other.serverSetFromRaw(discover4.data(), discover4.size(), kUnset);
        // Takes over the other packet's store and lets go of the first one's. When the block ends,
        // this handle is what keeps the other store alive.
        store = other.options();
    }
    EXPECT_EQ(store->string(), freshRead(four, discover4).first);
    // The packet's hold on its fields went with it.
    const auto& members = store->storage<COptionPtr>();
    // A count of 1 means the store is the field's sole holder, so nothing the destroyed packet
    // kept for reuse still holds on to it.
    for (size_t i = 0; i < std::size(kFields) && i < members.size(); ++i)
        EXPECT_EQ(members[i].count(), 1) << kFields[i].tag;
    // The first packet's store is untouched by what the other packet read in the meantime.
    EXPECT_EQ(packet.options()->string(), last);
}

} // namespace

namespace {

TEST(HeaderField, ServerControlOptionsFillTheHeaderByMessageType) {
    V4Context four;
    // Two of the three control options are defined here; 1000, used for file below, relies on a
    // definition that the context already has.
    four.define("1005", "string", "control-sname");
    four.define("1010", "ipaddress", "control-siaddr");
    const std::vector<uint8_t> in = discover();
    const std::string zeros64 = hex(std::vector<uint8_t>(64, 0));
    const std::string zeros128 = hex(std::vector<uint8_t>(128, 0));
    // Gives the expected content of a text field: "boot/pxe.0" is 10 bytes followed by 118 zeros
    // in file. The text must be no longer than the width, as resize would cut it.
    auto padded = [](const std::string& text, size_t width) {
        std::vector<uint8_t> bytes(text.begin(), text.end());
        bytes.resize(width, 0);
        return hex(bytes);
    };
    struct Row {
        int type;  // -1: no message type option
        // Whether the control option for that header field is taken over for this message type. An
        // offer, type 2, takes siaddr and file but not sname; an ack, type 5, takes all three; a
        // nak, type 6, takes none.
        bool siaddr, sname, file;
    };
    const Row rows[] = {
        {1, false, false, true}, {2, true, false, true},  {3, false, false, true},
        {5, true, true, true},   {6, false, false, false}, {-1, true, true, true},
    };
    for (const Row& row : rows)
        for (int present = 0; present < 8; ++present) {
            SCOPED_TRACE("type " + std::to_string(row.type) + " controls " + std::to_string(present));
            // A new packet for each combination, so control options appended for one don't carry
            // over to the next.
            CDHCP4Packet packet(&four, "controls");
            packet.serverSetFromRaw(in.data(), in.size(), kUnset);
            if (row.type < 0)
                packet.options()->erase(CTagPath(53));
            else
                CValueTypeInserter::replace(static_cast<uint8_t>(row.type),
                                            packet.options()->find(CTagPath(53)), 0);
            // Adds the option at the top level of the store, next to the ones read from the
            // message. The present bits choose which: 1 for siaddr, 2 for sname, 4 for file, so 5
            // gives siaddr and file.
            auto add = [&](uint32_t tag, const std::function<void(COptionPtr&)>& fill) {
                COptionPtr option = four.create(tag);
                fill(option);
                packet.options()->append(option, CTagPath());
            };
            if (present & 1)
                add(1010, [](COptionPtr& o) { CValueTypeInserter::push_back(qel::CIPAddress("192.0.2.7"), o); });
            if (present & 2)
                add(1005, [](COptionPtr& o) { CValueTypeInserter::push_back(std::string("next.example"), o); });
            if (present & 4)
                add(1000, [](COptionPtr& o) { CValueTypeInserter::push_back(std::string("boot/pxe.0"), o); });
            uint64_t length = 0;
            const unsigned char* out = packet.serializeAsServer(length);
            // Without a control that applies, siaddr keeps the bytes of the DISCOVER, while sname
            // and file are expected as zeros. For type 2 with controls 3, siaddr becomes C0 00 02
            // 07 and sname stays zero, although its control is present.
            EXPECT_EQ(hex(out + 20, 4), (present & 1) && row.siaddr ? "C0 00 02 07" : hex(in.data() + 20, 4));
            EXPECT_EQ(hex(out + 44, 64), (present & 2) && row.sname ? padded("next.example", 64) : zeros64);
            EXPECT_EQ(hex(out + 108, 128), (present & 4) && row.file ? padded("boot/pxe.0", 128) : zeros128);
        }
}

} // namespace
