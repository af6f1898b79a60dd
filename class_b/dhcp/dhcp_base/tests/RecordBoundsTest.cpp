// class_b/dhcp/dhcp_base/tests/RecordBoundsTest.cpp
// Option areas cut at every byte of their last record, in both families' header widths and in
// the header widths of a sub-option container: what fits is read, what does not is refused
// with the header field's own message.
#include "class_b/dhcp/dhcp_base/CPktIOException.h"
#include "class_b/dhcp/dhcp_base/tests/support/DHCPTestSupport.h"

#include "class_a/standard/tests/support/ExpectFailure.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace qel;

using namespace dhcp::test;
using qel::test::expectFailure;

namespace {

struct Cut {
    const char* name;
    int family;
    const char* area;
    const char* text;    // the store's text when the area reads
    const char* written; // what the store writes then (empty values write back empty)
    const char* message; // the refusal's message otherwise
    const char* reason;  // the refusal's reason
    bool skips = false;  // whether the refusal is inside the container, which keeps its bytes
};

const char* const kTooLarge = "The 'length' field value is too large.";
const char* const kNoTerminator = "Malformed buffer (no terminator found).";
const char* const kTag = "Cannot read option tag.";
const char* const kLength = "Cannot read option length.";
const char* const kLengthField = "Failed to read the 'length' field for this option.";

TEST(RecordBounds, EveryCutOfTheLastRecordReadsOrIsRefused) {
    const Cut cuts[] = {
        {"v4 exact", 4, "0C 01 41 0C 02 42 43", "host-name = \"ABC\"\n", "0C 03 41 42 43", nullptr,
         nullptr},
        {"v4 length one over", 4, "0C 01 41 0F 03 42 43", nullptr, nullptr, kLengthField,
         kTooLarge},
        {"v4 tag without length", 4, "0C 01 41 0F", nullptr, nullptr, kLength, kNoTerminator},
        {"v4 empty last value", 4, "0C 01 41 0F 00", "host-name = \"A\"\ndomain-name = \"\"\n",
         "0C 01 41 0F 00", nullptr, nullptr},
        {"v4 length 255 of 254 left", 4, "0F FF", nullptr, nullptr, kLengthField, kTooLarge},
        {"v6 exact", 6, "00 0C 00 01 41 00 0F 00 01 42", "host-name = \"A\"\ndomain-name = \"B\"\n",
         "00 0C 00 01 41 00 0F 00 01 42", nullptr, nullptr},
        {"v6 length one over", 6, "00 0C 00 01 41 00 0F 00 02 42", nullptr, nullptr, kLengthField,
         kTooLarge},
        {"v6 half a tag", 6, "00 0C 00 01 41 00", nullptr, nullptr, kTag, kNoTerminator},
        {"v6 half a length", 6, "00 0C 00 01 41 00 0F 00", nullptr, nullptr, kLength,
         kNoTerminator},
        {"v6 length 65535 of 0 left", 6, "00 0F FF FF", nullptr, nullptr, kLengthField, kTooLarge},
        // Container 90 writes its children with one-byte tags and lengths in DHCPv6.
        {"v6 narrow children exact", 6, "00 5A 00 05 01 01 07 02 00",
         "narrow = { a = 7 }, { b = \"\" }\n", "00 5A 00 05 01 01 07 02 00", nullptr, nullptr},
        {"v6 narrow child one over", 6, "00 5A 00 05 01 01 07 02 01", nullptr, nullptr,
         "Failed to read the 'length' field for option 90.", kTooLarge, true},
        {"v6 narrow child tag only", 6, "00 5A 00 04 01 01 07 02", nullptr, nullptr, kLength,
         kNoTerminator, true},
    };
    for (const Cut& c : cuts) {
        SCOPED_TRACE(c.name);
        TestContext context(c.family);
        context.define("12", "string", "host-name");
        context.define("15", "string", "domain-name");
        context.define("90", "subencoded", "narrow", "subtag_width=1\nsublen_width=1");
        context.define("90/1", "8bit", "a");
        context.define("90/2", "string", "b");
        COptionPtr store = context.store();
        const std::vector<uint8_t> area = bytes(c.area);
        if (c.text != nullptr) {
            EXPECT_EQ(readArea(store, area), 0u);
            EXPECT_EQ(store->string(), c.text);
            EXPECT_EQ(hex(writeValue(store)), hex(bytes(c.written)));
            continue;
        }
        // A refusal inside the container is recorded; one at the top fails the area.
        if (c.skips) {
            COptionInputContext input(area.data(), store.get());
            store->valueInput(area.data(), static_cast<uint32_t>(area.size()), input);
            ASSERT_NE(input.firstSkipped(), nullptr);
            qel::CException skipped = *input.firstSkipped();
            EXPECT_EQ(skipped.message().text(), c.message);
            EXPECT_EQ(skipped.reason().text(), c.reason);
            // The container keeps the records before the break for reading and writes its
            // payload back as it came.
            EXPECT_EQ(store->string(), "narrow = { a = 7 }\n");
            EXPECT_EQ(hex(writeValue(store)), hex(area));
            continue;
        }
        expectFailure<CPktIOException>([&] { readArea(store, area); }, c.message, c.reason);
    }
}

TEST(RecordBounds, InstancesOfWideAndNarrowTagsJoinInAnyNumber) {
    // A DHCPv4 container with two-byte child tags: tags above 255 join as one-byte ones do.
    for (int pairs : {1, 2, 40, 70}) {
        SCOPED_TRACE(pairs);
        TestContext context(4);
        context.define("91", "subencoded", "wide", "subtag_width=2");
        context.define("91/300", "string", "far");
        context.define("91/5", "string", "near");
        std::vector<uint8_t> value;
        std::string far, near;
        for (int i = 0; i < pairs; ++i) {
            value.insert(value.end(), {0x01, 0x2C, 1, static_cast<uint8_t>('a' + i % 26)});
            value.insert(value.end(), {0x00, 0x05, 1, static_cast<uint8_t>('A' + i % 26)});
            far += static_cast<char>('a' + i % 26);
            near += static_cast<char>('A' + i % 26);
        }
        COptionPtr wide = context.create(91);
        readValue(wide, value);
        ASSERT_EQ(wide->valueCount(), 2u);
        EXPECT_EQ(wide->storage<COptionPtr>()[0]->definition().tag(), 300u);
        EXPECT_EQ(wide->find(CTagPath(300u))->string(), "\"" + far + "\"");
        EXPECT_EQ(wide->find(CTagPath(5u))->string(), "\"" + near + "\"");
    }
}

} // namespace
