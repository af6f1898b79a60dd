// class_b/dhcp/dhcp_base/tests/LeafWriteTest.cpp
// Whole options written by their own converters: integers of every width at their limits, byte
// strings and address lists around the one-instance limits, control options, fixed-offset
// fields given in any order, and the tags an output context leaves out.
#include "class_b/dhcp/dhcp_base/CPktIOException.h"
#include "class_b/dhcp/dhcp_base/CValueTypeInserter.h"
#include "class_b/dhcp/dhcp_base/tests/support/DHCPTestSupport.h"

#include "class_a/standard/tests/support/ExpectFailure.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <memory>
#include <string>
#include <vector>

using namespace qel;

using namespace dhcp::test;
using qel::test::expectFailure;

namespace {

/// The big-endian bytes of the low `width` bytes of the value.
std::vector<uint8_t> bigEndian(uint64_t value, uint32_t width) {
    std::vector<uint8_t> out(width);
    // Byte i, counted from the least significant, lands at width - 1 - i: 258 in width 2 puts 02
    // at index 1 and 01 at index 0. Bytes of the value above the width are dropped without notice,
    // so callers pass values that fit. The width must not exceed 8, or the shift would reach the
    // 64 bits of the value.
    for (uint32_t i = 0; i < width; ++i)
        out[width - 1 - i] = static_cast<uint8_t>(value >> (8 * i));
    return out;
}

/// Written one byte short of its room, the option is refused as the texts say (by default, its
/// header) and nothing is written.
void expectRefusedOneByteShort(
    const COptionPtr& option, uint32_t room, const std::string& message = std::string(),
    const std::string& reason = "The output buffer is too small by 1 bytes.") {
    // The buffer really has `room` bytes although the option is told one fewer. A stray write into
    // the withheld byte therefore stays inside the vector and shows up in the comparison below.
    // `room` must be at least 1, or the subtraction wraps to a huge capacity.
    std::vector<uint8_t> buffer(room, 0xEE);
    COptionOutputContext output(option.get());
    // The default message is built from the option's full tag path, so the same call serves
    // top-level options and options in a container. Kinds of option that refuse with other words
    // pass their own message and reason.
    expectFailure([&] { option->fullOutput(buffer.data(), room - 1, output); },
                  message.empty()
                      ? "Cannot write header for option " + option->fullTagPath().string() + "."
                      : message,
                  reason);
    EXPECT_EQ(hex(buffer), hex(std::vector<uint8_t>(room, 0xEE))) << "written when refused";
}

// Five boundary values go into one arrayed option, so a single write checks width, byte order and
// element order together. The joined text serves twice: as the input, and as what the bytes must
// read back to.
TEST(LeafWrite, IntegersOfEveryWidthAtTheirLimitsWriteAndReadBack) {
    struct Width {
        const char* type;
        uint32_t bytes;
    };
    const Width widths[] = {{"8bit", 1}, {"16bit", 2}, {"24bit", 3}, {"32bit", 4}, {"64bit", 8}};
    for (int family : {4, 6}) {
        for (const Width& w : widths) {
            SCOPED_TRACE(std::string(w.type) + " in family " + std::to_string(family));
            TestContext context(family);
            context.define("90", w.type, "number", "arrayed=true");
            // Shifting a 64-bit one by 64 is undefined, so the 8-byte width takes its maximum
            // directly. The others are computed: 3 bytes give (1 << 24) - 1 = 16777215.
            const uint64_t max = w.bytes == 8 ? UINT64_MAX : (uint64_t{1} << (8 * w.bytes)) - 1;
            // For one byte these are 0, 1, 127, 254 and 255: both ends, their neighbours, and the
            // largest value whose top bit is clear. A width or sign mistake would change at least
            // one of them.
            const uint64_t values[] = {0, 1, max / 2, max - 1, max};
            std::string text;
            std::vector<uint8_t> value;
            for (uint64_t v : values) {
                text += (text.empty() ? "" : ", ") + std::to_string(v);
                const std::vector<uint8_t> b = bigEndian(v, w.bytes);
                value.insert(value.end(), b.begin(), b.end());
            }
            COptionPtr option = context.create(90);
            option->string(text);
            // Five values of at most 8 bytes make 40 bytes, so the length fits one byte. That is
            // why the DHCPv6 header can have a fixed 0 as the high byte of its length.
            std::vector<uint8_t> expected =
                family == 4 ? std::vector<uint8_t>{90, static_cast<uint8_t>(value.size())}
                            : std::vector<uint8_t>{0, 90, 0, static_cast<uint8_t>(value.size())};
            expected.insert(expected.end(), value.begin(), value.end());
            EXPECT_EQ(hex(writeOption(option)), hex(expected));
            EXPECT_EQ(hex(writeValue(option)), hex(value));
            // Exactly the room it needs is enough.
            EXPECT_EQ(hex(writeOption(option, static_cast<uint32_t>(expected.size()))),
                      hex(expected));
            // A fresh option is read into, so the text compared can only come from the bytes and
            // not from what was set before.
            COptionPtr back = context.create(90);
            readValue(back, value);
            EXPECT_EQ(back->string(), text);
        }
    }
}

// The wire form is taken apart by hand here rather than compared with a computed one. The walk
// checks each header, counts the instances and joins their contents, and only then is the same
// wire given to the reader.
TEST(LeafWrite, ByteStringsAroundTheInstanceLimitsSplitAndJoinAgain) {
    struct Case {
        int family;
        uint32_t size;
        // The size divided by the limit, rounded up, but at least 1. So 509 = 254 + 254 + 1 takes
        // 3 instances, 65535 = 258 * 254 + 3 takes 259, and a value of size 0 still takes one
        // header.
        uint32_t instances;
    };
    // One instance holds at most 254 bytes in DHCPv4 and 65534 in DHCPv6.
    const Case cases[] = {{4, 0, 1},   {4, 1, 1},   {4, 254, 1},     {4, 255, 2},
                          {4, 508, 2}, {4, 509, 3}, {4, 65535, 259}, {6, 0, 1},
                          {6, 1, 1},   {6, 254, 1}, {6, 255, 1},     {6, 65534, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE("family " + std::to_string(c.family) + ", " + std::to_string(c.size) +
                     " bytes");
        TestContext context(c.family);
        context.define("90", "bytes", "blob");
        const COptionPtr store = context.store();
        std::vector<uint8_t> value(c.size);
        // The factor 7 is odd, so the pattern repeats only after 256 bytes. That is not the 254 of
        // a DHCPv4 instance, so swapped or repeated instances would give a different joined value.
        for (uint32_t i = 0; i < c.size; ++i)
            value[i] = static_cast<uint8_t>(i * 7 + 3);
        COptionPtr option = context.create(90);
        CValueTypeInserter::push_back(qel::CHexStore(value.data(), value.size(), "-"), option);
        // The capacity must hold the headers of every instance as well as the value. The largest
        // case is 65535 bytes in 259 instances of 2 header bytes each, 66053 bytes in all.
        const std::vector<uint8_t> wire = writeOption(option, 70000);

        // The instances, each a header of the family's widths and at most the limit.
        const uint32_t header = c.family == 4 ? 2 : 4;
        // Each limit is one below the largest number its length field can hold: 254 against 255,
        // and 65534 against 65535.
        const uint32_t limit = c.family == 4 ? 254 : 65534;
        std::vector<uint8_t> joined;
        uint32_t instances = 0;
        // `at` points at a header at the start of each round and moves past that header and its
        // contents. For 255 bytes in DHCPv4 the headers lie at 0 and 256 and the walk ends at 259.
        // Since a header is never empty, the walk ends even when a length is 0.
        for (size_t at = 0; at < wire.size(); ++instances) {
            // Checked before the header bytes are indexed, as the length check further down is
            // made before the contents are copied. Both are assertions because going on would read
            // past the end of the wire.
            ASSERT_LE(at + header, wire.size());
            // The DHCPv6 tag and length are two bytes each, high byte first, so 00 5A is 90. In
            // DHCPv4 each is a single byte.
            const uint32_t tag = c.family == 4 ? wire[at] : (wire[at] << 8 | wire[at + 1]);
            const uint32_t length =
                c.family == 4 ? wire[at + 1] : (wire[at + 2] << 8 | wire[at + 3]);
            EXPECT_EQ(tag, 90u);
            EXPECT_LE(length, limit);
            ASSERT_LE(at + header + length, wire.size());
            joined.insert(joined.end(), wire.begin() + at + header,
                          wire.begin() + at + header + length);
            at += header + length;
        }
        EXPECT_EQ(instances, c.instances);
        EXPECT_TRUE(joined == value);
        // Read back as an option area: the instances are one value again.
        COptionPtr area = context.store();
        EXPECT_EQ(readArea(area, wire), 0u);
        COptionPtr back = area->find(CTagPath(90u));
        ASSERT_TRUE(back.isValid());
        // front() needs an element, so the cases of size 0 also rely on an instance of length 0
        // reading back as one empty string and not as an empty list.
        const qel::CHexStore& read = back->storage<qel::CHexStore>().front();
        EXPECT_EQ(read.size(), c.size);
        EXPECT_TRUE(std::vector<uint8_t>(read.rawData(), read.rawData() + read.size()) == value);
    }
}

TEST(LeafWrite, ByteStringsNumbersAndAddressesWriteEveryHeaderFormUpToTheirRoom) {
    // The usual form (the family's header, no type field, no length prefixes) of each kind
    // beside each form that differs from it, at exactly the room needed and one byte short of it.
    struct Case {
        const char* name;
        int family;
        const char* type;
        // Further lines of the definition in key=value form. They change what lies behind the
        // header, such as a type byte or a length before each element, while `container` changes
        // the header itself.
        const char* more;       // further definition keys
        const char* container;  // the parent's definition keys; none for a top-level option
        const char* text;
        // The whole option in hex, header included. Its byte count is also the exact room used for
        // the writes below, so a wrong entry here shifts the capacity checks too.
        const char* wire;
    };
    // The header's length counts what the definition adds to the data. In 5A 04 07 01 02 03 the 4
    // covers the type byte 07 and three data bytes; in 5A 04 03 01 02 03 it covers the length
    // prefix 03 and the same data. The two address families behind prefixes need 1 + 4 + 1 + 16 =
    // 22 bytes, hence the length 16 in hex.
    const Case cases[] = {
        {"v4 bytes", 4, "bytes", "", nullptr, "01:02:03", "5A 03 01 02 03"},
        {"v6 bytes", 6, "bytes", "", nullptr, "01:02:03", "00 5A 00 03 01 02 03"},
        {"v4 16bit", 4, "16bit", "arrayed=true", nullptr, "258, 3", "5A 04 01 02 00 03"},
        {"v6 16bit", 6, "16bit", "arrayed=true", nullptr, "258, 3", "00 5A 00 04 01 02 00 03"},
        {"v6 8bit", 6, "8bit", "", nullptr, "255", "00 5A 00 01 FF"},
        {"bytes with a type field", 4, "bytes", "output_type_encoding_value=7", nullptr,
         "01:02:03", "5A 04 07 01 02 03"},
        {"16bit with a type field", 6, "16bit", "output_type_encoding_value=7", nullptr, "9",
         "00 5A 00 03 07 00 09"},
        {"bytes with length prefixes", 4, "bytes", "len_prefix_width=1", nullptr,
         "01:02:03", "5A 04 03 01 02 03"},
        {"bytes in a container of wide headers", 4, "bytes", "",
         "subtag_width=2\nsublen_width=2", "01:02:03", "00 5A 00 03 01 02 03"},
        {"16bit in a container of wide headers", 4, "16bit", "",
         "subtag_width=2\nsublen_width=2", "7", "00 5A 00 02 00 07"},
        {"v4 address", 4, "ipaddress", "", nullptr, "192.0.2.1", "5A 04 C0 00 02 01"},
        {"v4 addresses", 4, "ipaddress", "arrayed=true", nullptr, "192.0.2.1, 10.0.0.255",
         "5A 08 C0 00 02 01 0A 00 00 FF"},
        {"v6 address", 6, "ipaddress", "", nullptr, "2001:db8::1",
         "00 5A 00 10 20 01 0D B8 00 00 00 00 00 00 00 00 00 00 00 01"},
        {"v6 addresses", 6, "ipaddress", "arrayed=true", nullptr, "2001:db8::1, ::ff",
         "00 5A 00 20 20 01 0D B8 00 00 00 00 00 00 00 00 00 00 00 01 "
         "00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 FF"},
        {"address with a type field", 4, "ipaddress", "output_type_encoding_value=7", nullptr,
         "192.0.2.1", "5A 05 07 C0 00 02 01"},
        {"address with length prefixes", 4, "ipaddress", "len_prefix_width=1", nullptr,
         "192.0.2.1", "5A 05 04 C0 00 02 01"},
        {"v4 and v6 addresses behind length prefixes", 4, "ipaddress",
         "arrayed=true\nlen_prefix_width=1", nullptr, "192.0.2.1, ::1",
         "5A 16 04 C0 00 02 01 10 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 01"},
        {"address in a container of wide headers", 4, "ipaddress", "",
         "subtag_width=2\nsublen_width=2", "192.0.2.1", "00 5A 00 04 C0 00 02 01"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TestContext context(c.family);
        // Declared outside the block that fills it, so that the container lives as long as the
        // option: the option is given only a raw pointer to its parent. For a top-level option it
        // stays empty.
        COptionPtr parent;
        std::string path = "90";
        // A null `container` selects a top-level option. Otherwise the leaf is defined under the
        // path 7/90, and its header takes the widths that the container's keys set.
        if (c.container != nullptr) {
            context.define("7", "subencoded", "area", c.container);
            parent = context.create(7);
            path = "7/90";
        }
        context.define(path, c.type, "leaf", c.more);
        COptionPtr option = context.create(90, parent.isValid() ? parent.get() : nullptr);
        option->string(std::string(c.text));
        const std::vector<uint8_t> wire = bytes(c.wire);
        const uint32_t room = static_cast<uint32_t>(wire.size());
        EXPECT_EQ(hex(writeOption(option, room)), hex(wire));
        // More room than needed must not change the output: the write ends where the option ends
        // and does not fill the buffer.
        EXPECT_EQ(hex(writeOption(option, room + 5)), hex(wire));
        expectRefusedOneByteShort(option, room);
    }
}

TEST(LeafWrite, ControlOptionsWriteTheFamilysTagAndAnEmptyPrefixUpToTheirRoom) {
    // The tag alone in the family's tag width, then an empty length field of the prefix width;
    // refused one byte short of its room with nothing written. Moved to another family's
    // context, the option writes that family's tag.
    struct Case {
        const char* name;
        int family;
        uint32_t tagWidth;
        const char* more;
        const char* wire;
    };
    const Case cases[] = {
        {"v4", 4, 1, "", "5A"},
        {"v6", 6, 2, "", "00 5A"},
        {"v4 with a prefix", 4, 1, "len_prefix_width=1", "5A 00"},
        {"v6 with a prefix", 6, 2, "len_prefix_width=2", "00 5A 00 00"},
        {"tags of 4 bytes", 4, 4, "len_prefix_width=1", "00 00 00 5A 00"},
        {"tags of 3 bytes", 6, 3, "", "00 00 5A"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TestContext context(c.family);
        // Set before the option is created and written, as the tag width is read from the family.
        // The first four cases repeat the family's usual width; in the last two, tag 90 is padded
        // with leading zeros to 4 and 3 bytes.
        context.familyObject().tag = c.tagWidth;
        context.define("90", "control", "marker", c.more);
        COptionPtr option = context.create(90);
        const std::vector<uint8_t> wire = bytes(c.wire);
        const uint32_t room = static_cast<uint32_t>(wire.size());
        EXPECT_EQ(hex(writeOption(option, room)), hex(wire));
        EXPECT_EQ(hex(writeOption(option, room + 3)), hex(wire));
        // A control option is refused with its own texts, so the default header message does not
        // fit and both strings are given. For the one-byte wire 5A the capacity tried is 0.
        expectRefusedOneByteShort(option, room, "Cannot output binary data for option 90.",
                                  "Output buffer is too small.");
    }
    // Both contexts are declared before the option, so they outlive it while it points from one to
    // the other.
    TestContext four(4), six(6);
    four.define("90", "control", "marker");
    six.define("90", "control", "marker");
    COptionPtr option = four.create(90);
    // This write comes before the first move on purpose: a tag width remembered from it would show
    // in the writes that follow.
    EXPECT_EQ(hex(writeOption(option)), "5A");
    option->setContext(&six);
    EXPECT_EQ(hex(writeOption(option)), "00 5A");
    option->setContext(&four);
    EXPECT_EQ(hex(writeOption(option)), "5A");
}

TEST(LeafWrite, ByteStringsOfEveryShortSizeWriteTheirExactBytes) {
    // A value list's bytes go behind the family's header as they are: one string of each size
    // up to past the short copies, and lists of empty and short strings. Each is written into
    // exactly its room, and refused one byte short of it with nothing written.
    struct Case {
        std::string name;
        // One element per entry, in this order; an entry of 0 is an empty string that is still
        // pushed as an element.
        std::vector<uint32_t> sizes;
    };
    std::vector<Case> cases;
    // Sizes 1 to 40 one by one, so that any length at which the copying changes its method has its
    // neighbours on both sides in the table. Even the longest value stays within one instance of
    // either family.
    for (uint32_t size = 1; size <= 40; ++size)
        cases.push_back({"one of " + std::to_string(size), {size}});
    cases.push_back({"empty and short", {0, 5}});
    cases.push_back({"a word, an empty one and one past a word", {8, 0, 9}});
    cases.push_back({"three of three", {3, 3, 3}});
    cases.push_back({"short, then long", {2, 17}});
    cases.push_back({"one byte among empty ones", {0, 0, 1, 0}});
    cases.push_back({"two of sixteen", {16, 16}});
    for (int family : {4, 6}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(c.name + " in family " + std::to_string(family));
            TestContext context(family);
            context.define("90", "bytes", "blob", "arrayed=true");
            COptionPtr option = context.create(90);
            std::vector<uint8_t> value;
            for (uint32_t size : c.sizes) {
                std::vector<uint8_t> element(size);
                // The bytes depend on the size and on how much was written before, so neighbours
                // of equal size differ. In the case of three threes the elements begin with 03, 06
                // and 09, and writing one of them twice or in the wrong place would be seen.
                for (uint32_t i = 0; i < size; ++i)
                    element[i] = static_cast<uint8_t>(value.size() + i * 37 + size);
                CValueTypeInserter::push_back(qel::CHexStore(element.data(), size, "-"), option);
                value.insert(value.end(), element.begin(), element.end());
            }
            // One header covers the whole list and nothing separates the elements. The sizes 8, 0
            // and 9 give a length of 17 followed by 17 bytes, where the empty element leaves no
            // trace.
            std::vector<uint8_t> wire =
                family == 4 ? std::vector<uint8_t>{90, static_cast<uint8_t>(value.size())}
                            : std::vector<uint8_t>{0, 90, 0, static_cast<uint8_t>(value.size())};
            wire.insert(wire.end(), value.begin(), value.end());
            const uint32_t room = static_cast<uint32_t>(wire.size());
            EXPECT_EQ(hex(writeOption(option, room)), hex(wire));
            expectRefusedOneByteShort(option, room);
        }
    }
}

// Two options that are alike except for who holds their definition go through the same writes, and
// the outcomes are compared as text. The owned one is the reference, so no expected bytes are
// listed; a fault common to both ways would not show here but in the tests with fixed wires.
TEST(LeafWrite, UsualByteStringsAndNumbersWriteAsUnderAnOwnedDefinition) {
    // A shared definition's usual leaves are written without asking their converter anything;
    // an owned copy of the definition is always asked. Both give the same bytes, ends and
    // refusals around every edge of the usual form: sizes, layouts, parents, filters and room.
    struct Case {
        const char* name;
        const char* type;
        const char* more;       // further definition keys
        const char* container;  // the parent's definition keys; none for a top-level option
        // Given to the option one after another, each by its own call. An empty list leaves the
        // option without any element.
        std::vector<std::string> values;
    };
    // Sixteen bytes as hex text. Dropping the first three characters, "00:", leaves fifteen, and
    // adding ":01" makes seventeen, which gives the three sizes around sixteen in the table.
    const std::string sixteen = "00:11:22:33:44:55:66:77:88:99:aa:bb:cc:dd:ee:ff";
    const Case cases[] = {
        {"one byte", "bytes", "", nullptr, {"7f"}},
        {"fifteen bytes", "bytes", "", nullptr, {sixteen.substr(3)}},
        {"sixteen bytes", "bytes", "", nullptr, {sixteen}},
        {"seventeen bytes", "bytes", "", nullptr, {sixteen + ":01"}},
        {"no bytes", "bytes", "", nullptr, {""}},
        {"two strings", "bytes", "arrayed=true", nullptr, {"01:02", "03"}},
        {"no strings", "bytes", "arrayed=true", nullptr, {}},
        {"bytes with a type field", "bytes", "output_type_encoding_value=7", nullptr, {"01:02"}},
        {"bytes with length prefixes", "bytes", "len_prefix_width=1", nullptr, {"01:02"}},
        {"bytes in a container of wide headers", "bytes", "", "subtag_width=2\nsublen_width=2",
         {"01:02"}},
        {"bytes in a container of the family's headers", "bytes", "", "", {"01:02"}},
        {"a 16-bit number", "16bit", "", nullptr, {"258"}},
        {"16-bit numbers", "16bit", "arrayed=true", nullptr, {"258", "3", "65535"}},
        {"no 16-bit numbers", "16bit", "arrayed=true", nullptr, {}},
        {"a 16-bit number with a type field", "16bit", "output_type_encoding_value=7", nullptr,
         {"9"}},
        {"a 16-bit number in a container of wide headers", "16bit", "",
         "subtag_width=2\nsublen_width=2", {"7"}},
        {"an 8-bit number", "8bit", "", nullptr, {"255"}},
        {"a 32-bit number", "32bit", "", nullptr, {"4294967295"}},
        {"a 24-bit number", "24bit", "", nullptr, {"65538"}},
    };
    // What the output context leaves out: nothing, the option's tag, another tag, or (with
    // server control left out) an option of a server control tag.
    enum Filter { kNothing, kItsTag, kAnotherTag, kServerControl };
    // Every case runs in both families and under all four filters, each time in a new context, so
    // nothing learned under one filter can carry over to the next.
    for (int family : {4, 6})
        for (const Case& c : cases)
            for (Filter filter : {kNothing, kItsTag, kAnotherTag, kServerControl}) {
                SCOPED_TRACE(std::string(c.name) + " in family " + std::to_string(family) +
                             ", filter " + std::to_string(filter));
                TestContext context(family);
                // 1000 and 100000 are the first server control tags of DHCPv4 and DHCPv6; 90 lies
                // in neither range. The definition, the path and the option must all use this one
                // tag.
                const uint32_t tag =
                    filter == kServerControl ? (family == 4 ? 1000u : 100000u) : 90u;
                std::string path = std::to_string(tag);
                if (c.container != nullptr) {
                    context.define("7", "subencoded", "area", c.container);
                    path = "7/" + path;
                }
                context.define(path, c.type, "leaf", c.more);
                // Builds one option, with its container if the case has one. Called twice with the
                // same values, it gives two options that differ only in whether they own their
                // definition.
                auto make = [&](bool owned) {
                    COptionPtr parent = c.container != nullptr ? context.create(7) : COptionPtr();
                    COptionPtr option =
                        context.create(tag, parent.isValid() ? parent.get() : nullptr);
                    for (const std::string& value : c.values)
                        option->string(value);
                    // The call matters for its effect and not for its result: asking for
                    // attributes that can be changed gives the option its own copy of the
                    // definition. The assertions after both calls confirm that this happened to
                    // one option and not to the other.
                    if (owned)
                        option->attributes();
                    if (parent.isValid()) {
                        // Written at the top level first, so that its converter knows the
                        // family's header too: inside the container it is not the one written.
                        option->setParent(nullptr);
                        writeOption(option);
                        option->setParent(parent.get());
                    }
                    // The container is returned together with the option because the option has
                    // only a raw pointer to it. Returning the option alone would leave that
                    // pointer dangling.
                    return std::make_pair(parent, option);
                };
                const auto shared = make(false), owned = make(true);
                ASSERT_TRUE(shared.second->sharesDefinition());
                ASSERT_FALSE(owned.second->sharesDefinition());
                // Turns everything a write shows into one string: where it ended or how it was
                // refused, and then the whole buffer. Comparing two such strings compares all of
                // it at once. The 8 bytes beyond the stated capacity make an overrun visible.
                auto write = [&](const COptionPtr& option, uint32_t capacity) {
                    std::vector<uint8_t> buffer(capacity + 8, 0xEE);
                    std::string outcome;
                    // One output context for several writes, as a packet's write keeps it.
                    COptionOutputContext output(option.get());
                    if (filter == kServerControl)
                        output.setIncludeServerControl(false);
                    if (filter == kItsTag)
                        output.exclude(90);
                    if (filter == kAnotherTag)
                        output.exclude(91);
                    // The second round uses the same output context and writes over the first
                    // result. It covers whatever the option, its converter or the context
                    // remembers from the first write.
                    for (int round = 0; round < 2; ++round) {
                        try {
                            const uint8_t* end =
                                option->fullOutput(buffer.data(), capacity, output);
                            outcome += "end " + std::to_string(end - buffer.data());
                        } catch (qel::CException& e) {
                            // A refusal is recorded rather than reported as a failure, since both
                            // options may refuse; they only have to do so with the same texts.
                            outcome += e.message().text() + " / " + e.reason().text();
                        }
                        outcome += " [" + hex(buffer) + "] ";
                    }
                    return outcome;
                };
                const std::string roomy = write(owned.second, 64);
                // The text of a successful write starts like "end 21 [", so the number begins
                // right behind "end ". If the write was refused the position means nothing, and
                // the condition below then does not use it.
                const size_t at = roomy.find("end ") + 4;
                // The exact room is learned from the reference option with ample capacity. When
                // that write is refused there is no such number, and 20 serves as an ordinary
                // capacity to try instead.
                const uint32_t fits =
                    roomy.compare(0, 4, "end ") == 0
                        ? static_cast<uint32_t>(std::stoul(roomy.substr(at)))
                        : 20;
                // The capacities go from ample through one more, exact and one less down to 2 and
                // 0. An option that is left out ends at 0, where subtracting 1 would wrap around
                // to the largest capacity, so 0 is used in its place. Some capacities may repeat,
                // which does no harm.
                for (uint32_t capacity : {64u, fits + 1, fits, fits == 0 ? 0u : fits - 1, 2u, 0u})
                    EXPECT_EQ(write(shared.second, capacity), write(owned.second, capacity))
                        << "capacity " << capacity;
            }
}

// Whatever order the text gives the fields in, the bytes must follow the offset table. The wires
// are listed by hand, and each is then read back and written again.
TEST(LeafWrite, FixedOffsetFieldsInAnyOrderWriteTheSameRecords) {
    struct Case {
        const char* name;
        bool arrayed;
        const char* text;
        const char* wire;
    };
    const Case cases[] = {
        {"table order", false, "{ a = 1 }, { b = 2 }, { c = 3 }", "00 00 00 01 00 02 03"},
        {"reversed", false, "{ c = 3 }, { b = 2 }, { a = 1 }", "00 00 00 01 00 02 03"},
        {"middle first", false, "{ b = 258 }, { a = 4294967295 }, { c = 255 }",
         "FF FF FF FF 01 02 FF"},
        {"two records", true, "{ a = 1 }, { b = 2 }, { c = 3 }, { a = 4 }, { b = 5 }, { c = 6 }",
         "00 00 00 01 00 02 03 00 00 00 04 00 05 06"},
        {"two records reversed", true,
         "{ c = 3 }, { b = 2 }, { a = 1 }, { c = 6 }, { b = 5 }, { a = 4 }",
         "00 00 00 01 00 02 03 00 00 00 04 00 05 06"},
        {"three records, mixed orders", true,
         "{ a = 1 }, { b = 2 }, { c = 3 }, { b = 5 }, { a = 4 }, { c = 6 }, { c = 9 }, "
         "{ b = 8 }, { a = 7 }",
         "00 00 00 01 00 02 03 00 00 00 04 00 05 06 00 00 00 07 00 08 09"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TestContext context(4);
        // Each triple gives a field's tag, its offset and its width: a takes bytes 0 to 3, b bytes
        // 4 and 5, c byte 6. A record is thus 7 bytes, and in an arrayed option the second one
        // starts at byte 7. With b = 258, bytes 4 and 5 are 01 02.
        context.define(std::string("tagpath=90\ntype=fixed_offset\nname=record\n") +
                       "fixed_offsets=\"1,0,4\",\"2,4,2\",\"3,6,1\"\n" +
                       (c.arrayed ? "arrayed=true\n" : ""));
        context.define("90/1", "32bit", "a");
        context.define("90/2", "16bit", "b");
        context.define("90/3", "8bit", "c");
        COptionPtr option = context.create(90);
        option->string(c.text);
        const std::vector<uint8_t> value = bytes(c.wire);
        EXPECT_EQ(hex(writeValue(option)), hex(value));
        // One header covers all records together: its length is 7, 14 or 21 for one, two or three
        // of them.
        std::vector<uint8_t> whole = {90, static_cast<uint8_t>(value.size())};
        whole.insert(whole.end(), value.begin(), value.end());
        EXPECT_EQ(hex(writeOption(option)), hex(whole));
        // What reads back writes the same bytes.
        COptionPtr back = context.create(90);
        readValue(back, value);
        EXPECT_EQ(hex(writeValue(back)), hex(value));
    }
}

TEST(LeafWrite, ContainerFieldsWriteWhatTheirOwnWritesGive) {
    // A record of an 8-bit field at 0 and a container field at 3: a container field without
    // members still reaches its offset, and writes its length prefix where it has one.
    const struct {
        const char* name;
        const char* type;
        const char* more;
        // Whether the container field gets its one field b. Without it the container is still
        // appended, so it is present but empty.
        bool member;
        // The value without its header: 07 at offset 0, two untouched bytes, then the container at
        // offset 3. Sub-options write the member with a header of its own, 01 01 09, while a
        // record writes the bare 09. An empty container adds nothing, or one 00 where it has a
        // length prefix.
        const char* wire;
    } cases[] = {
        {"empty sub-options", "subencoded", "", false, "07 00 00"},
        {"empty sub-options with a length prefix", "subencoded", "len_prefix_width=1\n", false,
         "07 00 00 00"},
        {"sub-options with a member", "subencoded", "", true, "07 00 00 01 01 09"},
        {"an empty record", "fixed_offset", "fixed_offsets=\"1,0,1\"\n", false, "07 00 00"},
        {"a record with its field", "fixed_offset", "fixed_offsets=\"1,0,1\"\n", true,
         "07 00 00 09"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TestContext context(4);
        // Field 2 is listed with width 0, and its written size follows from its members instead.
        // The bytes at offsets 1 and 2 belong to no field.
        context.define("tagpath=95\ntype=fixed_offset\nname=record\n"
                       "fixed_offsets=\"1,0,1\",\"2,3,0\"\n");
        context.define("95/1", "8bit", "a");
        context.define("95/2", c.type, "inner", c.more);
        context.define("95/2/1", "8bit", "b");
        COptionPtr record = context.create(95);
        // The record is passed as parent because only 95/1 is defined in this context; there is no
        // definition of tag 1 at the top level.
        COptionPtr a = record->append(context.create(1, record.get()), CTagPath());
        a->string(std::string("7"));
        COptionPtr inner = record->append(context.create(2, record.get()), CTagPath());
        if (c.member) {
            COptionPtr b = inner->append(context.create(1, inner.get()), CTagPath());
            b->string(std::string("9"));
        }
        // Into zeroed buffers, as packets write: the bytes between fields are not written.
        const std::vector<uint8_t> value = bytes(c.wire);
        std::vector<uint8_t> whole = {95, static_cast<uint8_t>(value.size())};
        whole.insert(whole.end(), value.begin(), value.end());
        // None of these tags lies in the DHCPv4 control range, so leaving out server control
        // options must not change a byte. It only makes the writes go through the filter.
        for (bool includeControl : {true, false}) {
            COptionOutputContext output(record.get());
            output.setIncludeServerControl(includeControl);
            std::vector<uint8_t> buffer(32);
            uint8_t* end = record->valueOutput(buffer.data(), 32, output);
            EXPECT_EQ(hex(buffer.data(), static_cast<size_t>(end - buffer.data())), hex(value));
            std::vector<uint8_t> full(32);
            // The full write goes to a second zeroed buffer. In the first one, gap bytes left over
            // from the value write could hide a difference.
            end = record->fullOutput(full.data(), 32, output);
            EXPECT_EQ(hex(full.data(), static_cast<size_t>(end - full.data())), hex(whole));
        }
    }
    // An empty container field of a DHCP context whose family has no control range still asks
    // its own filter, which refuses.
    TestContext home(4), odd(4);
    // Both contexts get the same definitions, so that the record can come from one and its
    // container field from the other.
    for (TestContext* context : {&home, &odd}) {
        context->define("tagpath=95\ntype=fixed_offset\nname=record\n"
                        "fixed_offsets=\"1,0,1\",\"2,3,0\"\n");
        context->define("95/1", "8bit", "a");
        context->define("95/2", "subencoded", "inner");
    }
    COptionPtr record = home.create(95);
    record->append(home.create(1, record.get()), CTagPath())->string(std::string("7"));
    record->append(odd.create(2, record.get()), CTagPath());
    // Changed only after the options exist, so the definitions, the creation and the appending all
    // ran under family 4. The write alone meets the unknown family.
    odd.familyObject()._family = 1;
    COptionOutputContext strict(record.get());
    strict.setIncludeServerControl(false);
    std::vector<uint8_t> buffer(32);
    expectFailure([&] { record->valueOutput(buffer.data(), 32, strict); },
                  "Cannot determine if option 2 is a server control option.",
                  "Unknown protocol family.");
}

TEST(LeafWrite, TagsLeftOutAreFoundWhereverTheyLie) {
    struct Case {
        const char* name;
        std::vector<int32_t> excluded;
        // `in` must be reported as left out and `out` must not. The `out` tags sit mostly right
        // beside the excluded ones, where an error by one would show. Starting at -256, the window
        // of 64 ends at -193. Starting at INT32_MAX - 1, it wraps and ends at INT32_MIN + 61, so
        // INT32_MIN + 62 is the first tag beyond it.
        std::vector<int32_t> in, out;
    };
    const Case cases[] = {
        {"none", {}, {}, {INT32_MIN, -1, 0, 1, INT32_MAX}},
        {"header fields", {-256, -255}, {-256, -255}, {-257, -254, 0, 1, 255, INT32_MAX}},
        {"the extremes",
         {INT32_MIN, INT32_MAX},
         {INT32_MIN, INT32_MAX},
         {INT32_MIN + 1, -1, 0, INT32_MAX - 1}},
        {"one in the middle", {53}, {53}, {52, 54, -53}},
        {"more than the few kept in place",
         {1, 3, 5, 7, 9, 11, 13, 15, 17, 19, -40, 400},
         {1, 3, 5, 7, 9, 11, 13, 15, 17, 19, -40, 400},
         {0, 2, 18, 20, -39, 399, 401, -41}},
        {"the same tag again", {7, 7, 7}, {7}, {6, 8}},
        // The first tag left out places a window of 64 tags; others lie outside it.
        {"both ends of the window", {-256, -193}, {-256, -193}, {-257, -255, -194, -192}},
        {"just past the window", {-256, -192}, {-256, -192}, {-257, -193, -191}},
        {"below the first", {10, 9, 73, 74}, {10, 9, 73, 74}, {8, 11, 72, 75}},
        {"a window across the wrap", {INT32_MAX - 1, INT32_MIN, INT32_MIN + 61},
         {INT32_MAX - 1, INT32_MIN, INT32_MIN + 61},
         {INT32_MAX - 2, INT32_MAX, INT32_MIN + 1, INT32_MIN + 60, INT32_MIN + 62, 0}},
        {"many in and out of the window",
         {-256, 1, -255, 2, -254, 3, -253, 4, -252, 5, 6, 7, 8, 9, -240},
         {-256, 1, -255, 2, -254, 3, -253, 4, -252, 5, 6, 7, 8, 9, -240},
         {-257, -251, -241, -239, 0, 10}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        COptionOutputContext output;
        // The order in the list matters, since the first tag excluded places the window. With 10
        // first, 73 is its last tag, while 9 and 74 lie outside and have to be found another way.
        for (int32_t tag : c.excluded)
            output.exclude(tag);
        // The family is 6 because its control tags begin at 100000, above every tag asked about
        // here. The answer of writes() then depends on the exclusions alone.
        TestContext context(6);
        // A tag left out is not written; any other tag below `asked` (none of them a server
        // control tag) is.
        const struct {
            const std::vector<int32_t>& tags;
            bool excluded;
            // The bound, itself not included, below which writes() is asked about a tag as well.
            int32_t asked;
        } groups[] = {{c.in, true, 65536}, {c.out, false, 1000}};
        for (const auto& g : groups) {
            for (int32_t tag : g.tags) {
                EXPECT_EQ(output.isExcluded(tag), g.excluded) << tag;
                // Negative tags are skipped because the conversion to an unsigned tag would turn
                // them into very large ones. They are checked through isExcluded() only.
                if (tag > 0 && tag < g.asked) {
                    EXPECT_EQ(output.writes(&context, static_cast<uint32_t>(tag)), !g.excluded)
                        << tag;
                }
            }
        }
    }
}

TEST(LeafWrite, ARestartLeavesNothingOutAndPlacesTheWindowAnew) {
    COptionOutputContext output;
    // The first two tags lie inside the window that -256 places, and 500 and 900 lie outside it.
    // The restart therefore has to clear both ways of remembering a tag.
    for (int32_t tag : {-256, -255, 500, 900})
        output.exclude(tag);
    output.restart(nullptr);
    for (int32_t tag : {-256, -255, 500, 900, 0})
        EXPECT_FALSE(output.isExcluded(tag)) << tag;
    // The window now starts at the next write's first tag left out.
    output.exclude(1000);
    output.exclude(-256);
    // The window now covers 1000 to 1063, so this is its last tag, and -256, which placed the
    // window before the restart, is outside it.
    output.exclude(1063);
    for (int32_t tag : {1000, -256, 1063})
        EXPECT_TRUE(output.isExcluded(tag)) << tag;
    // Besides the old tags, this checks places where something stale would surface. -255 was
    // second in the old window and 1001 is second in the new one, so a mark left from before would
    // make 1001 look excluded.
    for (int32_t tag : {-255, 500, 900, 999, 1001, 1064})
        EXPECT_FALSE(output.isExcluded(tag)) << tag;
}

TEST(LeafWrite, WhatAContextLeavesOutFollowsTheServerControlSetting) {
    // Each step asks about one tag in the same output context, so what was judged for a DHCP
    // context before must not outlive a change of the setting.
    TestContext v4(4), v6(6);
    // The steps run from top to bottom in one output context, and their order is part of the
    // check: an answer kept for one context or setting is followed by a question where it would be
    // wrong. The control ranges they show are 1000 to 2999 for DHCPv4 and 100000 to 102999 for
    // DHCPv6. Without a context, even 1500 is written.
    const struct {
        const char* step;
        bool include; // the setting before the question (set again at every step)
        TestContext* context;
        uint32_t tag;
        bool written;
    } steps[] = {
        {"v4 below its range", false, &v4, 999, true},
        {"v4 first control tag", false, &v4, 1000, false},
        {"v4 last control tag", false, &v4, 2999, false},
        {"v4 above its range", false, &v4, 3000, true},
        {"v4 control tag once included", true, &v4, 1000, true},
        {"v4 last control tag still included", true, &v4, 2999, true},
        {"v4 control tag left out again", false, &v4, 1500, false},
        {"v6 tag of v4's range", false, &v6, 1500, true},
        {"v6 first control tag", false, &v6, 100000, false},
        {"v6 last control tag", false, &v6, 102999, false},
        {"v6 above its range", false, &v6, 103000, true},
        {"v4 again after v6", false, &v4, 2000, false},
        {"v4 highest tag", false, &v4, UINT32_MAX, true},
        {"v4 tag 0", false, &v4, 0, true},
        {"v6 included", true, &v6, 100000, true},
        {"no DHCP context", false, nullptr, 1500, true},
        {"v4 after no context", false, &v4, 1500, false},
    };
    COptionOutputContext output;
    for (const auto& s : steps) {
        SCOPED_TRACE(s.step);
        output.setIncludeServerControl(s.include);
        EXPECT_EQ(output.writes(s.context, s.tag), s.written);
        // Asked again without a change: the same answer.
        EXPECT_EQ(output.writes(s.context, s.tag), s.written);
    }
    // The setting changed between two options of one context, without a restart.
    output.setIncludeServerControl(false);
    EXPECT_FALSE(output.writes(&v6, 100001));
    output.setIncludeServerControl(true);
    EXPECT_TRUE(output.writes(&v6, 100001));
    // A restart keeps the setting and what the contexts said.
    output.setIncludeServerControl(false);
    output.restart(nullptr);
    EXPECT_FALSE(output.writes(&v6, 100001));
    EXPECT_TRUE(output.writes(&v6, 1));
    // An exclusion made by tag holds whatever the context: tag 1 was written for DHCPv6 just
    // before, and now neither family writes it.
    output.exclude(1);
    EXPECT_FALSE(output.writes(&v6, 1));
    EXPECT_FALSE(output.writes(&v4, 1));
}

// The filter is applied here while a container writes its members, not by asking the output
// context directly. Each expected wire is the full one with the left-out members cut away.
TEST(LeafWrite, AContainerLeavesOutItsMembersAsTheirOwnFiltersWould) {
    // routers (3) and host-name (12) read from a DHCPv4 area, and a server control option
    // (1500, whose tag writes as its low byte) added after them.
    const std::vector<uint8_t> area = bytes("03 04 0A 00 00 01 0C 01 41");
    // Builds the same store for each case: two members read from bytes and one appended by hand.
    // The control option comes last, so its bytes end the wire: 1500 is 05 DC in hex, and the
    // one-byte tag field keeps DC.
    auto storeOf = [&](TestContext& context) {
        context.define("3", "ipaddress", "routers");
        context.define("12", "string", "host-name");
        context.define("1500", "8bit", "control-value");
        COptionPtr store = context.store();
        EXPECT_EQ(readArea(store, area), 0u);
        COptionPtr control = context.create(1500);
        control->string(std::string("7"));
        store->append(control);
        return store;
    };
    const struct {
        const char* name;
        bool include;
        // Added to what the setting already leaves out. With the setting off and tag 3 excluded,
        // both the routers and the control option are missing, and only host-name remains.
        std::vector<int32_t> excluded;
        const char* written;
    } cases[] = {
        {"everything", true, {}, "03 04 0A 00 00 01 0C 01 41 DC 01 07"},
        {"no control option", false, {}, "03 04 0A 00 00 01 0C 01 41"},
        {"no routers", false, {3}, "0C 01 41"},
        {"the last left out", true, {1500}, "03 04 0A 00 00 01 0C 01 41"},
        {"every tag left out", true, {3, 12, 1500}, ""},
        {"tags of others left out", false, {4, 13, -256}, "03 04 0A 00 00 01 0C 01 41"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TestContext context(4);
        COptionPtr store = storeOf(context);
        COptionOutputContext output(store.get());
        output.setIncludeServerControl(c.include);
        for (int32_t tag : c.excluded)
            output.exclude(tag);
        std::vector<uint8_t> buffer(64);
        uint8_t* end = store->valueOutput(buffer.data(), 64, output);
        EXPECT_EQ(hex(buffer.data(), static_cast<size_t>(end - buffer.data())),
                  hex(bytes(c.written)));
    }
    // Members of a DHCP context whose family has no control range, in a store of another: the
    // first member refuses, even when its tag is left out.
    for (const std::vector<int32_t>& excluded :
         {std::vector<int32_t>{}, std::vector<int32_t>{3}, std::vector<int32_t>{3, 12}}) {
        // Only the second context defines the two tags. The members are created from it and then
        // appended to a store of the first, so container and members belong to different contexts.
        TestContext home(4), odd(4);
        odd.define("3", "ipaddress", "routers");
        odd.define("12", "string", "host-name");
        COptionPtr store = home.store();
        for (uint32_t tag : {3u, 12u}) {
            COptionPtr member = odd.create(tag);
            member->string(std::string(tag == 3 ? "10.0.0.1" : "A"));
            store->append(member);
        }
        // Set after the members have their values, so that only the write below meets the unknown
        // family.
        odd.familyObject()._family = 1;
        COptionOutputContext strict(store.get());
        strict.setIncludeServerControl(false);
        for (int32_t tag : excluded)
            strict.exclude(tag);
        std::vector<uint8_t> buffer(64);
        expectFailure([&] { store->valueOutput(buffer.data(), 64, strict); },
                      "Cannot determine if option 3 is a server control option.",
                      "Unknown protocol family.");
    }
}

} // namespace

namespace {

/// The instances of a value written behind headers of the widths given: each as long as one
/// length field allows, the last one with the rest.
std::vector<uint8_t> instances(uint32_t tag, uint32_t tagWidth, uint32_t lengthWidth,
                               const std::vector<uint8_t>& value) {
    // One byte of length gives 256 - 2 = 254 and two bytes give 65534, the same limits that the
    // splitting test uses. Four bytes and more take a constant, which keeps the shift within 64
    // bits.
    const uint64_t limit = lengthWidth >= 4 ? 0xFFFFFFFFu : (uint64_t{1} << (8 * lengthWidth)) - 2;
    std::vector<uint8_t> wire;
    // An empty value gives no instance at all here, whereas an option with an empty value does
    // write a header. Callers must therefore pass at least one byte.
    for (size_t at = 0; at < value.size();) {
        // The last instance takes what is left: 255 bytes behind a one-byte length become pieces
        // of 254 and 1, each with the tag repeated before it.
        const size_t length = static_cast<size_t>(std::min<uint64_t>(limit, value.size() - at));
        for (uint8_t b : bigEndian(tag, tagWidth))
            wire.push_back(b);
        for (uint8_t b : bigEndian(length, lengthWidth))
            wire.push_back(b);
        wire.insert(wire.end(), value.begin() + at, value.begin() + at + length);
        at += length;
    }
    return wire;
}

/// Equal bytes; else where the first difference lies (a long value prints no hex dump).
::testing::AssertionResult sameBytes(const std::vector<uint8_t>& written,
                                     const std::vector<uint8_t>& expected) {
    const size_t common = std::min(written.size(), expected.size());
    size_t at = 0;
    // The bound is tested before the bytes are read. If one vector is merely the start of the
    // other, the walk stops at the shorter length, and that position is reported as the first
    // difference.
    while (at < common && written[at] == expected[at])
        ++at;
    if (at == common && written.size() == expected.size())
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure()
           << written.size() << " bytes written, " << expected.size()
           << " expected; the first difference at byte " << at;
}

} // namespace

TEST(LeafWrite, EveryFamilyHeaderWidthWritesItsFieldsAndSplitsAtItsLimit) {
    // The usual forms (1+1, 2+2) beside others, each at its one-instance limit and one past
    // it, written into exactly their room; one instance is refused one byte short of it with
    // nothing written.
    struct Case {
        int family;
        // These replace the family's own widths, so the table can combine any tag width with any
        // length width in either family.
        uint32_t tagWidth, lengthWidth;
        const char* type;
        // The size counts bytes for both types and must be even for 16bit: 254 bytes are 127
        // numbers in one instance, and 256 bytes need a second. The tag 4660 is 12 34 in hex, two
        // different bytes, so a swapped tag would be noticed; one-byte tag fields use 90.
        uint32_t tag, size;
    };
    const Case cases[] = {
        {4, 1, 1, "bytes", 90, 1},      {4, 1, 1, "bytes", 90, 254},
        {4, 1, 1, "bytes", 90, 255},    {6, 2, 2, "bytes", 4660, 1},
        {6, 2, 2, "bytes", 4660, 65534}, {6, 2, 2, "bytes", 4660, 65535},
        {4, 2, 1, "bytes", 4660, 254},  {4, 2, 1, "bytes", 4660, 255},
        {6, 1, 2, "bytes", 90, 300},    {6, 4, 4, "bytes", 4660, 300},
        {4, 3, 1, "bytes", 4660, 5},    {6, 2, 3, "bytes", 4660, 70000},
        {4, 1, 1, "16bit", 90, 254},    {4, 1, 1, "16bit", 90, 256},
        {6, 2, 2, "16bit", 4660, 6},    {6, 2, 1, "16bit", 4660, 256},
        {6, 4, 2, "16bit", 4660, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.type) + " of " + std::to_string(c.size) + " bytes behind " +
                     std::to_string(c.tagWidth) + "+" + std::to_string(c.lengthWidth) +
                     " in family " + std::to_string(c.family));
        TestContext context(c.family);
        context.familyObject().tag = c.tagWidth;
        context.familyObject().length = c.lengthWidth;
        context.define(std::to_string(c.tag), c.type, "leaf", "arrayed=true");
        COptionPtr option = context.create(c.tag);
        std::vector<uint8_t> value(c.size);
        for (uint32_t i = 0; i < c.size; ++i)
            value[i] = static_cast<uint8_t>(i * 13 + 5);
        if (std::string(c.type) == "bytes") {
            CValueTypeInserter::push_back(qel::CHexStore(value.data(), value.size(), "-"), option);
        } else {
            auto& numbers = option->storage<unsigned short>();
            // Each pair of bytes becomes one number, high byte first. Written in big-endian order
            // the numbers give back `value` itself, so the same expected bytes serve both types.
            // An odd size would read one byte past the end.
            for (uint32_t i = 0; i < c.size; i += 2)
                numbers.push_back(static_cast<unsigned short>(value[i] << 8 | value[i + 1]));
        }
        const std::vector<uint8_t> wire = instances(c.tag, c.tagWidth, c.lengthWidth, value);
        const uint32_t room = static_cast<uint32_t>(wire.size());
        EXPECT_TRUE(sameBytes(writeOption(option, room), wire));
        EXPECT_TRUE(sameBytes(writeOption(option, room + 7), wire));
        // The sizes are equal only when there is a single header. 255 bytes behind 1+1 take 259
        // bytes on the wire, not 257, so that case counts as split.
        if (wire.size() != c.tagWidth + c.lengthWidth + c.size)
            continue; // split: refused by the split's own check
        expectRefusedOneByteShort(option, room);
    }
}

TEST(LeafWrite, AddressListsAroundTheInstanceLimitSplitAndAreRefusedWhole) {
    // 63 addresses fill one DHCPv4 instance, 64 take two; a list with one address of the
    // other family is refused whatever its place, as the reader could not read it back.
    for (uint32_t count : {1u, 62u, 63u, 64u, 127u, 200u}) {
        SCOPED_TRACE(std::to_string(count) + " addresses");
        TestContext context(4);
        context.define("90", "ipaddress", "leaf", "arrayed=true");
        COptionPtr option = context.create(90);
        std::vector<uint8_t> value;
        // Address i is 10, the high and low bytes of i, and i * 7, so all addresses in a list
        // differ and a lost or moved one is noticed.
        for (uint32_t i = 0; i < count; ++i) {
            const uint8_t address[4] = {10, static_cast<uint8_t>(i >> 8),
                                        static_cast<uint8_t>(i), static_cast<uint8_t>(i * 7)};
            value.insert(value.end(), address, address + 4);
            option->storage<qel::CIPAddress>().emplace_back(address, 4);
        }
        // The split goes by bytes and not by addresses. With 64 addresses, 256 bytes are cut at
        // 254, so the last address has two bytes in the first instance and two in the second.
        const std::vector<uint8_t> wire = instances(90, 1, 1, value);
        EXPECT_TRUE(sameBytes(writeOption(option, static_cast<uint32_t>(wire.size())), wire));
        // The two sizes differ by a single 2-byte header exactly when one instance is enough: 63
        // addresses are 252 bytes and fit in 254, while 64 are 256 and do not.
        EXPECT_EQ(wire.size() == value.size() + 2, count <= 63);
        // In front, in the middle and behind the last address. For a single address the first two
        // places are the same.
        for (uint32_t at : {0u, count / 2, count}) {
            SCOPED_TRACE("a v6 address at " + std::to_string(at));
            COptionPtr mixed = context.create(90);
            auto& addresses = mixed->storage<qel::CIPAddress>();
            // The list is copied before the foreign address goes in, so the original option stays
            // as it was and each place starts from the same valid list.
            addresses = option->storage<qel::CIPAddress>();
            addresses.insert(addresses.begin() + at, qel::CIPAddress(std::string("2001:db8::1")));
            // The exception type is part of what is expected here. The reason names the offending
            // address and not the room, so a refusal for lack of space would not pass.
            expectFailure<CPktIOException>(
                [&] { writeOption(mixed); }, "Cannot output binary data for option 90.",
                "Address '2001:db8::1' does not belong to the protocol family.");
        }
    }
}

TEST(LeafWrite, AnOptionGivenAnotherContextWritesThatFamilysHeader) {
    // The header form a converter keeps is the one of its present context: moved between
    // families, and to a family of unusual widths, each write takes the new widths.
    TestContext four(4), six(6), wide(4);
    // A DHCPv4 context with a 2-byte tag and a 1-byte length, a mixture that neither usual family
    // has. Its header 00 5A 03 differs from both others, so a kept header of either kind would be
    // seen.
    wide.familyObject().tag = 2;
    wide.familyObject().length = 1;
    // The definitions are the same in all three contexts, so only the header can differ between
    // the steps.
    for (TestContext* context : {&four, &six, &wide}) {
        context->define("90", "bytes", "blob");
        context->define("91", "16bit", "number");
    }
    COptionPtr blob = six.create(90);
    blob->string(std::string("01:02:03"));
    COptionPtr number = six.create(91);
    number->string(std::string("258"));
    // The same two options go through all the steps. DHCPv6 and DHCPv4 both come up again after
    // the unusual widths, which shows that going back to an earlier header works as well as
    // leaving it.
    const struct {
        TestContext* context;
        const char* blob;
        const char* number;
    } steps[] = {
        {&six, "00 5A 00 03 01 02 03", "00 5B 00 02 01 02"},
        {&four, "5A 03 01 02 03", "5B 02 01 02"},
        {&wide, "00 5A 03 01 02 03", "00 5B 02 01 02"},
        {&six, "00 5A 00 03 01 02 03", "00 5B 00 02 01 02"},
        {&four, "5A 03 01 02 03", "5B 02 01 02"},
    };
    int step = 0;
    for (const auto& s : steps) {
        SCOPED_TRACE("step " + std::to_string(step++));
        blob->setContext(s.context);
        number->setContext(s.context);
        EXPECT_EQ(hex(writeOption(blob)), s.blob);
        EXPECT_EQ(hex(writeOption(number)), s.number);
    }
}

TEST(LeafWrite, ADefinitionChangedBetweenWritesWritesItsNewLayout) {
    // The option shares its catalogue definition for the first write; each change after it is
    // made on the option's own definition, which later writes follow, a change back included.
    using Change = void (*)(COptionAttributes&);
    struct Step {
        // A plain function pointer, which the lambdas in the table convert to because they capture
        // nothing. Null marks a first step that writes without a change.
        Change change;
        const char* wire;
    };
    struct Case {
        const char* name;
        const char* type;
        const char* text;
        // The steps build on one another on the same option, so each wire is the result of all the
        // changes up to that step. A length prefix of width 2 gives 00 05 00 03 01 02 03 behind
        // the tag: 2 bytes of prefix and 3 of data.
        std::vector<Step> steps;
    };
    const Case cases[] = {
        {"bytes given length prefixes",
         "bytes",
         "01:02:03",
         {{nullptr, "00 5A 00 03 01 02 03"},
          {[](COptionAttributes& d) { d.elementAttributes().setLenPrefixWidth(1); },
           "00 5A 00 04 03 01 02 03"},
          {[](COptionAttributes& d) { d.elementAttributes().setLenPrefixWidth(2); },
           "00 5A 00 05 00 03 01 02 03"},
          {[](COptionAttributes& d) { d.elementAttributes().setLenPrefixWidth(0); },
           "00 5A 00 03 01 02 03"}}},
        {"16bit given a type field",
         "16bit",
         "9",
         {{nullptr, "00 5A 00 02 00 09"},
          {[](COptionAttributes& d) { d.setOutputTypeEncodingValue(7); }, "00 5A 00 03 07 00 09"},
          {[](COptionAttributes& d) { d.setOutputTypeEncodingValue(-1); }, "00 5A 00 02 00 09"}}},
        {"an address given length prefixes",
         "ipaddress",
         "2001:db8::1",
         {{nullptr, "00 5A 00 10 20 01 0D B8 00 00 00 00 00 00 00 00 00 00 00 01"},
          {[](COptionAttributes& d) { d.elementAttributes().setLenPrefixWidth(1); },
           "00 5A 00 11 10 20 01 0D B8 00 00 00 00 00 00 00 00 00 00 00 01"},
          {[](COptionAttributes& d) { d.elementAttributes().setLenPrefixWidth(0); },
           "00 5A 00 10 20 01 0D B8 00 00 00 00 00 00 00 00 00 00 00 01"}}},
        {"bytes given a type field, then its record text",
         "bytes",
         "01:02",
         {{nullptr, "00 5A 00 02 01 02"},
          {[](COptionAttributes& d) { d.setOutputTypeEncodingValue(4); }, "00 5A 00 03 04 01 02"},
          {[](COptionAttributes& d) {
               // The record text replaces the whole definition. The type byte 04 of the step
               // before is gone because the text does not name it, and a length prefix takes its
               // place: the length stays 3, but the first byte is now 02.
               d.string("tagpath=90\ntype=bytes\nname=leaf\nlen_prefix_width=1");
           },
           "00 5A 00 03 02 01 02"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TestContext context(6);
        context.define("90", c.type, "leaf");
        COptionPtr option = context.create(90);
        option->string(std::string(c.text));
        int step = 0;
        for (const Step& s : c.steps) {
            SCOPED_TRACE("step " + std::to_string(step++));
            // Skipping the call for a null change is needed: asking for the attributes would by
            // itself give the option its own definition, and the first write would no longer use
            // the shared one.
            if (s.change != nullptr)
                s.change(option->attributes());
            EXPECT_EQ(hex(writeOption(option)), s.wire);
        }
    }
}

TEST(LeafWrite, ASharedDefinitionIsReadThroughItsAccessorsAndACopyAfresh) {
    // A definition class that answers from elsewhere than the plain fields (as a stored one
    // does) is written as its accessors answer; a copy of a definition already written with,
    // changed before it is shared, is written as changed.
    struct Answering : COptionAttributes {
        // Copies all the plain fields of the base, so the length prefix width carries over and
        // only the overridden accessor answers differently.
        explicit Answering(const COptionAttributes& base) : COptionAttributes(base) {}
        int32_t outputTypeEncodingValue() const override { return 7; }
    };
    TestContext context(6);
    context.define("90", "bytes", "leaf", "len_prefix_width=1");
    COptionPtr option = context.create(90);
    option->string(std::string("01:02"));
    EXPECT_EQ(hex(writeOption(option)), "00 5A 00 03 02 01 02");
    // Makes sure that the write above used the shared definition and that writing did not give the
    // option a copy of its own.
    ASSERT_TRUE(option->sharesDefinition());
    // Copied after the definition has been used for a write. Anything worked out for the old
    // layout and taken along in the copy would write a prefix of one byte instead of two.
    auto copy = std::make_shared<COptionAttributes>(option->definition());
    copy->elementAttributes().setLenPrefixWidth(2);
    option->shareDefinition(copy);
    EXPECT_EQ(hex(writeOption(option)), "00 5A 00 04 00 02 01 02");
    // No type field was ever set in the copied fields, so the 07 can only come from the overridden
    // accessor. The length 5 is one type byte, two prefix bytes and two data bytes.
    option->shareDefinition(std::make_shared<Answering>(*copy));
    EXPECT_EQ(hex(writeOption(option)), "00 5A 00 05 07 00 02 01 02");
}
