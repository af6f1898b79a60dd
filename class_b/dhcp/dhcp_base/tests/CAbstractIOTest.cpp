// class_b/dhcp/dhcp_base/tests/CAbstractIOTest.cpp
// Option headers in the family's and the container's widths, long values split into instances,
// and the header readers.
#include "class_b/dhcp/dhcp_base/CAbstractIO.h"
#include "class_b/dhcp/dhcp_base/CPktIOException.h"
#include "class_b/dhcp/dhcp_base/tests/support/DHCPTestSupport.h"

#include "class_a/standard/tests/support/ExpectFailure.h"

#include <gtest/gtest.h>

using namespace qel;

using namespace dhcp::test;
using qel::test::expectFailure;

namespace {

COptionPtr byteOption(TestContext& context, size_t size, uint32_t tag = 200) {
    COptionPtr option = context.create(tag);
    std::vector<uint8_t> value(size);
    for (size_t i = 0; i < size; ++i)
        value[i] = static_cast<uint8_t>(i);
    readValue(option, value);
    return option;
}

// The lengths of consecutive instances of one option in a buffer.
std::vector<uint32_t> instanceLengths(const std::vector<uint8_t>& wire, uint32_t tagWidth,
                                      uint32_t lengthWidth) {
    std::vector<uint32_t> lengths;
    size_t p = 0;
    while (p + tagWidth + lengthWidth <= wire.size()) {
        const uint32_t length = CAbstractIO::get32bitFromPtr(wire.data() + p + tagWidth, lengthWidth);
        lengths.push_back(length);
        p += tagWidth + lengthWidth + length;
    }
    EXPECT_EQ(p, wire.size());
    return lengths;
}

TEST(CAbstractIOSplit, LongValuesBecomeSeveralInstancesOfTheTag) {
    struct Case {
        int family;
        size_t size;
        std::vector<uint32_t> lengths;
    } const cases[] = {
        {4, 254, {254}},        {4, 255, {254, 1}},       {4, 600, {254, 254, 92}},
        {6, 65534, {65534}},    {6, 65535, {65534, 1}},
    };
    for (const auto& c : cases) {
        TestContext context(c.family);
        context.define("200", "byte_sequence", "blob");
        const std::vector<uint8_t> wire = writeOption(byteOption(context, c.size), 70000);
        const uint32_t w = c.family == 4 ? 1 : 2;
        EXPECT_EQ(instanceLengths(wire, w, w), c.lengths) << c.size;
        // Every instance carries the tag, and the value bytes follow each other in order.
        std::vector<uint8_t> joined;
        for (size_t p = 0; p < wire.size();) {
            EXPECT_EQ(CAbstractIO::get32bitFromPtr(wire.data() + p, w), 200u);
            const uint32_t length = CAbstractIO::get32bitFromPtr(wire.data() + p + w, w);
            joined.insert(joined.end(), wire.begin() + p + 2 * w, wire.begin() + p + 2 * w + length);
            p += 2 * w + length;
        }
        ASSERT_EQ(joined.size(), c.size);
        for (size_t i = 0; i < joined.size(); ++i)
            ASSERT_EQ(joined[i], static_cast<uint8_t>(i));
    }
}

TEST(CAbstractIOSplit, ASplitNeedsRoomForTheFurtherHeaders) {
    TestContext context(4);
    context.define("200", "byte_sequence", "blob");
    COptionPtr option = byteOption(context, 255);
    EXPECT_EQ(writeOption(option, 259).size(), 259u);
    auto e = expectFailure<CPktIOException>([&] { writeOption(option, 258); },
                                            "Cannot split option 200.",
                                            "The output buffer is too small.");
    EXPECT_EQ(e.method(), "CAbstractIO::finishTLTHeader");
    expectFailure<CPktIOException>([&] { writeOption(option, 200); },
                                   "Cannot write header for option 200.",
                                   "The output buffer is too small by 57 bytes.");
}

TEST(CAbstractIOWidths, SubOptionsUseTheContainersWidthsAndTypeFields) {
    TestContext context(4);
    context.define("82", "subencoded", "container", "subtag_width=2\nsublen_width=2\nsubtype_width=1");
    context.define("82/1", "8bit", "child", "output_type_encoding_value=5");
    context.define("82/2", "8bit", "plain");
    COptionPtr container = context.create(82);
    COptionPtr child = context.create(1, container.get());
    child->string(std::string("7"));
    container->append(child, CTagPath());
    COptionPtr plain = context.create(2, container.get());
    plain->string(std::string("9"));
    container->append(plain, CTagPath());
    EXPECT_EQ(hex(writeOption(container)), "52 0B 00 01 00 02 05 07 00 02 00 01 09");

    COptionPtr back = context.create(82);
    const std::vector<uint8_t> wire = writeOption(container);
    context.define("82/1", "8bit", "child", "output_type_encoding_value=5\ninput_type_encoding_value=5");
    COptionInputContext input(wire.data(), back.get());
    back->fullInput(wire.data(), static_cast<uint32_t>(wire.size()), input);
    EXPECT_EQ(back->string(), "{ child = 7 }, { plain = 9 }");
}

TEST(CAbstractIOReaders, RefuseFieldsAndLengthsBeyondTheBuffer) {
    TestContext context(4);
    context.define("200", "8bit", "probe");
    context.define("82", "subencoded", "container");
    context.define("82/1", "8bit", "child");
    const auto read = [&](COptionPtr option, const std::string& bytesText) {
        const std::vector<uint8_t> wire = bytes(bytesText);
        COptionInputContext input(wire.data(), option.get());
        option->fullInput(wire.data(), static_cast<uint32_t>(wire.size()), input);
    };
    expectFailure<CPktIOException>([&] { read(context.create(200), ""); },
                                   "Cannot read option tag.",
                                   "Malformed buffer (no terminator found).");
    expectFailure<CPktIOException>([&] { read(context.create(200), "C8"); },
                                   "Cannot read option length.",
                                   "Malformed buffer (no terminator found).");
    auto e = expectFailure<CPktIOException>([&] { read(context.create(200), "C8 02 01"); },
                                            "Failed to read the 'length' field for this option.",
                                            "The 'length' field value is too large.");
    EXPECT_EQ(e.length(), 1u);
    COptionPtr container = context.create(82);
    COptionPtr child = context.create(1, container.get());
    expectFailure<CPktIOException>([&] { read(child, "01 05 01"); },
                                   "Failed to read the 'length' field for option 82.",
                                   "The 'length' field value is too large.");
}

TEST(CAbstractIOReaders, WidthsBeyondFourOrThreeCannotBeRead) {
    uint8_t buffer[8] = {};
    EXPECT_EQ(CAbstractIO::put32bitToPtr(buffer, 0x010203, 3), buffer + 3);
    EXPECT_EQ(hex(buffer, 3), "01 02 03");
    for (uint32_t width : {0u, 3u, 5u})
        expectFailure([&] { CAbstractIO::get32bitFromPtr(buffer, width); },
                      "Cannot read wire-format option data.",
                      "Data width " + std::to_string(width) + " is not supported.");
    expectFailure([&] { CAbstractIO::put32bitToPtr(buffer, 1, 5); },
                  "Cannot write wire-format option data.", "Data width 5 is not supported.");

    TestContext context(4);
    context.familyObject().tag = 5;
    context.define("200", "8bit", "probe");
    COptionPtr option = context.create(200);
    option->string(std::string("1"));
    expectFailure([&] { writeOption(option); }, "Cannot write wire-format option data.",
                  "Data width 5 is not supported.");
}

} // namespace
