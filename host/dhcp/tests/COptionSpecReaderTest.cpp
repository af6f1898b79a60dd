// host/dhcp/tests/COptionSpecReaderTest.cpp
// Option definition files: tags read strictly, option codes within the family's width, and a
// tag path defined once; a refused record names its file and line.
#include "host/dhcp/COptionSpecReader.h"

#include "class_a/standard/tests/support/ExpectFailure.h"
#include "class_a/standard/tests/support/TemporaryFolder.h"
#include "host/dhcp/CHostDHCPContext.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

using qel::host::CHostDHCPContext;
using qel::host::COptionSpecReader;
using qel::test::expectFailure;

namespace {

/// The reader with its record step open to the test.
class Reader : public COptionSpecReader {
public:
    explicit Reader(uint32_t maxCode) : COptionSpecReader(nullptr, maxCode) {}
    void read(const std::string& record, uint32_t line) { _processRecord(record, line); }
};

std::string definition(const std::string& tagPath, const std::string& more = "") {
    return "tagpath=" + tagPath + "\nname=o" + "\ntype=8bit\n" + more;
}

struct TagCase {
    const char* tagPath;
    uint32_t maxCode;
    const char* reason; // null: taken
};

const TagCase kTags[] = {
    {"12", 255, nullptr},
    {"82/1", 255, nullptr},
    {"255", 255, nullptr},
    {"-25", 255, nullptr},
    {"125/4491/1", 255, nullptr},
    {"65535", 65535, nullptr},
    {"0", 255, nullptr},
    {"012", 255, "Tag '012' of tag path '012' is not a decimal number of 32 bits."},
    {"abc", 255, "Tag 'abc' of tag path 'abc' is not a decimal number of 32 bits."},
    {"12abc", 255, "Tag '12abc' of tag path '12abc' is not a decimal number of 32 bits."},
    {"99999999999", 65535,
     "Tag '99999999999' of tag path '99999999999' is not a decimal number of 32 bits."},
    {"82/0x1", 255, "Tag '0x1' of tag path '82/0x1' is not a decimal number of 32 bits."},
    {"82//1", 255, "Tag '' of tag path '82//1' is not a decimal number of 32 bits."},
    {"-0", 255, "Tag '-0' of tag path '-0' is not a decimal number of 32 bits."},
    {"256", 255, "Option code 256 of tag path '256' is larger than 255, the family's largest."},
    {"300/1", 255,
     "Option code 300 of tag path '300/1' is larger than 255, the family's largest."},
    {"65536", 65535,
     "Option code 65536 of tag path '65536' is larger than 65535, the family's largest."},
};

TEST(COptionSpecReader, ReadsTagsStrictlyAndOptionCodesWithinTheFamily) {
    for (const TagCase& c : kTags) {
        SCOPED_TRACE(c.tagPath);
        Reader reader(c.maxCode);
        if (c.reason == nullptr) {
            reader.read(definition(c.tagPath), 3);
            EXPECT_EQ(reader.definitions().size(), 1u);
            continue;
        }
        expectFailure([&] { reader.read(definition(c.tagPath), 3); },
                      "Invalid option definition.", c.reason);
        EXPECT_TRUE(reader.definitions().empty());
    }
}

TEST(COptionSpecReader, RefusesATagPathDefinedTwiceForTheSameVendor) {
    Reader reader(255);
    reader.read(definition("43/1"), 3);
    // Another vendor's definition of the same path is its own.
    reader.read(definition("43/1", "vendor_id=4491\n"), 8);
    expectFailure([&] { reader.read(definition("43/1"), 13); }, "Invalid option definition.",
                  "Tag path '43/1' of vendor '0' is defined twice: first at line 3.");
    ASSERT_EQ(reader.definitions().size(), 2u);
    EXPECT_EQ(reader.definitions().begin()->second->name(), "o");
}

TEST(COptionSpecReader, AFileWithARefusedRecordFailsWithItsFileAndLine) {
    qel::test::TemporaryFolder folder("qel-dhcp");
    struct Case {
        const char* name;
        int family;
        std::string text;
        int line; // the reader's count: the line after the record
    };
    const Case cases[] = {
        {"tag path twice", 4,
         "spec_name=x\n\ntagpath=12\nname=a\ntype=8bit\n\ntagpath=12\nname=b\ntype=8bit\n", 10},
        {"DHCPv4 code 256", 4, "spec_name=x\n\ntagpath=256\nname=a\ntype=8bit\n", 6},
        {"DHCPv6 code 65536", 6, "spec_name=x\n\ntagpath=65536\nname=a\ntype=8bit\n", 6},
        {"lenient tag", 6, "spec_name=x\n\ntagpath=12abc\nname=a\ntype=8bit\n", 6},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string file = folder.write("options.specfile", c.text);
        expectFailure([&] { CHostDHCPContext context(nullptr, c.family, file, ""); },
                      "Error processing spec file " + file + " at line " +
                          std::to_string(c.line) + ".",
                      "Invalid record format.");
    }
    // DHCPv6 takes codes up to 65535.
    const std::string file =
        folder.write("wide.specfile", "spec_name=x\n\ntagpath=300\nname=a\ntype=8bit\n");
    CHostDHCPContext context(nullptr, 6, file, "");
}

} // namespace
