// class_b/dhcp/dhcp_base/tests/CEncodedIOTest.cpp
// Option areas read into option trees and written back: pads, end options, unknown and bad
// children, joined long options, length prefixes, vendor contexts, text and JSON forms.
#include "class_b/dhcp/dhcp_base/CPktIOException.h"
#include "class_b/dhcp/dhcp_base/tests/support/DHCPTestSupport.h"

#include "class_a/standard/tests/support/ExpectFailure.h"

#include <gtest/gtest.h>

using namespace qel;

using namespace dhcp::test;
using qel::test::expectFailure;

namespace {

class Area : public ::testing::Test {
protected:
    explicit Area(int family = 4) : context(family) {
        context.define("1", "ipaddress", "subnet-mask");
        context.define("3", "ipaddress", "routers", "arrayed=true");
        context.define("12", "string", "host-name");
        context.define("51", "time", "lease-time");
        context.define("255", "control", "end");
        context.define("82", "subencoded", "relay-agent-information");
        context.define("82/1", "byte_sequence", "circuit-id");
        context.define("82/2", "byte_sequence", "remote-id");
        context.define("43", "subencoded", "vendor-encapsulated", "context_vendor_id=<60>");
        context.define("60", "string", "vendor-class");
        context.define("tagpath=43/1\ntype=string\nname=acme-text\nvendor_id=4491\n");
        context.define("tagpath=43/1\ntype=8bit\nname=standard-byte\n");
        context.vendor("acme", 4491);
        store = context.store();
    }
    std::string read(const std::string& area) {
        skipped = readArea(store, bytes(area));
        return store->string();
    }
    std::string write() {
        std::vector<uint8_t> buffer(2048);
        COptionOutputContext output(store.get());
        uint8_t* end = store->valueOutput(buffer.data(), 2048, output);
        return hex(buffer.data(), static_cast<size_t>(end - buffer.data()));
    }

    TestContext context;
    COptionPtr store;
    uint32_t skipped = 0;
};

TEST_F(Area, ReadsOptionsUpToTheEndOptionAndSkipsPads) {
    EXPECT_EQ(read("00 00 01 04 FF FF FF 00 00 FF 03 04 0A 00 00 01"),
              "subnet-mask = 255.255.255.0\n");
    store->clearValues();
    EXPECT_EQ(read("00 00 00"), "");
    EXPECT_EQ(read("03 04 0A 00 00 01 03 04 0A 00 00 02"), "routers = 10.0.0.1, 10.0.0.2\n");
}

// A tag without a definition is kept as its bytes under its number (a site-specific option of
// RFC 3942, a relay's), and written back where it was; a child that cannot be read is left out
// and recorded.
TEST_F(Area, UnknownTagsAreKeptAsBytesAndBadChildrenRecordedOnce) {
    EXPECT_EQ(read("63 02 AA BB 01 03 01 02 03 33 02 00 00 0C 01 41"),
              "option-99 = AA-BB\nhost-name = \"A\"\n");
    EXPECT_EQ(write(), "63 02 AA BB 0C 01 41");
    EXPECT_EQ(skipped, 2u);
    COptionInputContext input(nullptr, store.get());
    const std::vector<uint8_t> area = bytes("01 03 01 02 03");
    store->valueInput(area.data(), static_cast<uint32_t>(area.size()), input);
    ASSERT_NE(input.firstSkipped(), nullptr);
    qel::CMessage message = input.firstSkipped()->message();
    EXPECT_EQ(message.text(), "Cannot decode option 1.");
}

TEST_F(Area, AHeaderThatCannotBeReadEndsTheAreaAndKeepsWhatCameBefore) {
    expectFailure<CPktIOException>([&] { read("0C 01 41 03 09 0A"); },
                                   "Failed to read the 'length' field for this option.",
                                   "The 'length' field value is too large.");
    EXPECT_EQ(store->string(), "host-name = \"A\"\n");
    EXPECT_EQ(hex(writeOption(store)), "FE 03 0C 01 41");
}

TEST_F(Area, InstancesOfOneTagAreJoinedBeforeDecoding) {
    // RFC 3396: the two instances of option 12 make one value.
    EXPECT_EQ(read("0C 02 61 62 03 04 0A 00 00 01 0C 01 63"),
              "host-name = \"abc\"\nrouters = 10.0.0.1\n");
    COptionPtr name = context.create(12);
    name->string("\"" + std::string(300, 'n') + "\"");
    COptionPtr fresh = context.store();
    fresh->append(name, CTagPath());
    COptionOutputContext output(fresh.get());
    std::vector<uint8_t> buffer(400);
    uint8_t* end = fresh->valueOutput(buffer.data(), 400, output);
    EXPECT_EQ(end - buffer.data(), 304);
    COptionPtr back = context.store();
    readArea(back, std::vector<uint8_t>(buffer.data(), end));
    ASSERT_EQ(back->valueCount(), 1u);
    EXPECT_EQ(back->string(), fresh->string());
}

TEST_F(Area, JoinedInstancesEachLoseTheirTypeField) {
    // Every instance of a typed child carries the type field: the value joined is what follows
    // each; an instance too short for its field refuses the child alone.
    context.familyObject().type = 1;
    context.define("200", "8bit", "probe", "input_type_encoding_value=1\narrayed=true");
    const struct {
        const char* area;
        const char* text;
        uint32_t skipped;
    } cases[] = {
        {"C8 03 01 05 06", "probe = 5, 6\n", 0},
        {"C8 02 01 05 C8 03 01 06 07", "probe = 5, 6, 7\n", 0},
        {"C8 02 01 05 0C 01 41 C8 02 01 06 C8 02 01 07", "probe = 5, 6, 7\nhost-name = \"A\"\n", 0},
        {"C8 02 01 05 C8 00 C8 02 01 07 0C 01 41", "host-name = \"A\"\n", 1},
        {"C8 00", "", 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.area);
        store = context.store();
        EXPECT_EQ(read(c.area), c.text);
        EXPECT_EQ(skipped, c.skipped);
    }
}

TEST_F(Area, SplitInstancesJoinInTheOrderTheirTagsFirstAppearAtEverySize) {
    // Areas of few records and of many (a crafted flood of split instances) join alike.
    for (int pairs : {1, 2, 31, 32, 33, 100, 2000}) {
        SCOPED_TRACE(pairs);
        std::string area = "03 04 0A 00 00 01 ";
        std::string name;
        for (int i = 0; i < pairs; ++i) {
            area += "0C 01 61 03 04 0A 00 00 02 ";
            name += 'a';
        }
        area += "01 04 FF FF FF 00";
        store->clearValues();
        read(area);
        std::vector<uint32_t> order;
        for (const COptionPtr& member : store->storage<COptionPtr>())
            order.push_back(member.get()->definition().tag());
        EXPECT_EQ(order, (std::vector<uint32_t>{3, 12, 1}));
        COptionPtr routers = store->find(CTagPath(3u));
        ASSERT_EQ(routers->valueCount(), static_cast<uint32_t>(pairs + 1));
        EXPECT_EQ(routers->storage<qel::CIPAddress>().front().string(), "10.0.0.1");
        EXPECT_EQ(routers->storage<qel::CIPAddress>().back().string(), "10.0.0.2");
        EXPECT_EQ(store->find(CTagPath(12u))->string(), "\"" + name + "\"");
        EXPECT_EQ(store->find(CTagPath(1u))->string(), "255.255.255.0");
    }
}

TEST_F(Area, SubOptionsRoundTripAndKeepTheirOrder) {
    const std::string area = "52 0C 01 04 00 01 02 03 02 04 0A 0B 0C 0D";
    EXPECT_EQ(read(area), "relay-agent-information = { circuit-id = 00-01-02-03 }, "
                          "{ remote-id = 0A-0B-0C-0D }\n");
    EXPECT_EQ(write(), area);
    EXPECT_EQ(store->find(CTagPath("82/2"))->parent(), store->find(CTagPath(82u)).get());
}

TEST_F(Area, VendorSubOptionsAreReadUnderTheResolvedVendorId) {
    EXPECT_EQ(read("3C 04 61 63 6D 65 2B 03 01 01 5A"),
              "vendor-class = \"acme\"\nvendor-encapsulated = { acme-text = \"Z\" }\n");
    COptionPtr sub = store->find(CTagPath("43/1"));
    EXPECT_EQ(sub->attributes().vendorID().string(), "4491");
    COptionPtr plain = context.store();
    // Without the vendor class the container cannot resolve its vendor: it is skipped.
    EXPECT_EQ(readArea(plain, bytes("2B 03 01 01 5A")), 1u);
}

TEST_F(Area, EmptyContainersAndUnknownVendorsAreKeptAndTheVendorStackUnwinds) {
    // A container option of no bytes is an empty list of sub-options, kept as it came; one
    // whose vendor cannot be resolved is reported and kept as its bytes; the read leaves the
    // vendor stack as it found it.
    const struct {
        const char* area;
        uint32_t skipped;
        const char* members; // the tags read, in order
        const char* written;
    } cases[] = {
        {"2B 00", 0, "43", "2B 00"},
        {"2B 03 01 01 5A", 1, "43", "2B 03 01 01 5A"},
        {"3C 04 61 63 6D 65 2B 00", 0, "60 43", "3C 04 61 63 6D 65 2B 00"},
        {"52 00", 0, "82", "52 00"},
        // The two instances are one option (RFC 3396).
        {"52 00 52 00 0C 01 41", 0, "82 12", "52 00 0C 01 41"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.area);
        COptionPtr fresh = context.store();
        const std::vector<uint8_t> area = bytes(c.area);
        COptionInputContext input(area.data(), fresh.get());
        fresh->valueInput(area.data(), static_cast<uint32_t>(area.size()), input);
        EXPECT_EQ(input.skippedCount(), c.skipped);
        EXPECT_EQ(input.vendorDepth(), 1u);
        std::string members;
        for (const COptionPtr& member : fresh->storage<COptionPtr>()) {
            if (!members.empty()) members += ' ';
            members += std::to_string(member->definition().tag());
            if (member->definition().typeCode() == COptionType::SUBENCODED) {
                EXPECT_EQ(member->valueCount(), 0u);
            }
        }
        EXPECT_EQ(members, c.members);
        store = fresh;
        EXPECT_EQ(write(), c.written);
    }
}

TEST_F(Area, TextAndJSONFormsOfNestedContainersReadBack) {
    read("52 0C 01 04 00 01 02 03 02 04 0A 0B 0C 0D 0C 05 22 2C 7B 7D 5C");
    const std::string text = store->find(CTagPath(82u))->string();
    COptionPtr relay = context.create(82);
    relay->string(text);
    EXPECT_EQ(relay->string(), text);
    const std::string json = store->find(CTagPath(82u))->json();
    EXPECT_EQ(json, "{\"tagpath\": \"82/1\", \"name\": \"circuit-id\", \"type\": "
                    "\"byte_sequence\", \"arrayed\": \"false\", \"vendorid\": \"0\", \"value\": "
                    "[\"00-01-02-03\"]}, {\"tagpath\": \"82/2\", \"name\": \"remote-id\", "
                    "\"type\": \"byte_sequence\", \"arrayed\": \"false\", \"vendorid\": \"0\", "
                    "\"value\": [\"0A-0B-0C-0D\"]}");
    COptionPtr fromJSON = context.create(82);
    fromJSON->json(json);
    EXPECT_EQ(fromJSON->string(), text);
    // A string holding a quote, a comma, braces and a backslash survives the store's forms.
    COptionPtr copy = context.store();
    copy->json(store->json());
    EXPECT_EQ(copy->string(), store->string());
    EXPECT_EQ(store->find(CTagPath(12u))->string(), "\"\\\",{}\\\\\"");
}

TEST_F(Area, ABracketedValueStaysAValueOfTheDefinitionsType) {
    COptionPtr container = context.create(82);
    expectFailure([&] { container->string(std::string("{ circuit-id = [1+1] }")); },
                  "Cannot convert character to nybble.", "Invalid hexadecimal character '['.");
    COptionPtr name = context.store();
    name->string(std::string("host-name = [1+1]"));
    EXPECT_EQ(name->find(CTagPath(12u))->attributes().type().type(), COptionType::STRING);
}

TEST_F(Area, ChildrenThatWriteNothingWithdrawTheContainer) {
    COptionPtr relay = context.create(82);
    relay->append(context.create(1, relay.get()), CTagPath());
    EXPECT_EQ(hex(writeOption(relay)), "");
    context.define("82/3", "control", "flag", "len_prefix_width=1");
    COptionPtr flagged = context.create(82);
    flagged->append(context.create(3, flagged.get()), CTagPath());
    EXPECT_EQ(hex(writeOption(flagged)), "52 02 03 00");
}

TEST_F(Area, LengthPrefixedContainersCountTheirChildren) {
    context.define("90", "subencoded", "prefixed", "len_prefix_width=2");
    context.define("90/1", "8bit", "a");
    EXPECT_EQ(read("5A 07 00 03 01 01 07 EE EE"), "prefixed = { a = 7 }\n");
    EXPECT_EQ(write(), "5A 05 00 03 01 01 07");
    store->clearValues();
    COptionInputContext input(nullptr, store.get());
    const std::vector<uint8_t> area = bytes("5A 03 00 05 01");
    store->valueInput(area.data(), static_cast<uint32_t>(area.size()), input);
    ASSERT_EQ(input.skippedCount(), 1u);
    qel::CMessage reason = const_cast<qel::CException*>(input.firstSkipped())->reason();
    EXPECT_EQ(reason.text(), "Payload length out of bounds.");
    // A payload shorter than the prefix, or a count past it, skips the container.
    const struct {
        const char* area;
        const char* reason;
    } refused[] = {
        {"5A 01 00", "Width of the length field is larger than the payload."},
        {"5A 00", "Buffer is too short to represent this option."},
        {"5A 02 00 01", "Payload length out of bounds."},
        {"5A 04 FF FF 01 01", "Payload length out of bounds."},
    };
    for (const auto& c : refused) {
        SCOPED_TRACE(c.area);
        COptionPtr fresh = context.store();
        const std::vector<uint8_t> bad = bytes(c.area);
        COptionInputContext badInput(nullptr, fresh.get());
        fresh->valueInput(bad.data(), static_cast<uint32_t>(bad.size()), badInput);
        ASSERT_EQ(badInput.skippedCount(), 1u);
        const qel::CException* failure = badInput.firstSkipped();
        EXPECT_EQ(const_cast<qel::CException*>(failure)->message().text(),
                  "Cannot decode option 90.");
        EXPECT_EQ(const_cast<qel::CException*>(failure)->reason().text(), c.reason);
        EXPECT_EQ(fresh->valueCount(), 0u);
    }
}

TEST_F(Area, ChildrenOfAVendorFromThePacketReadLastAndKeepTheirPlace) {
    // A container whose vendor comes from an option of the packet is read once the rest of the
    // area is, wherever that option stands; a container that loses such a child, or whose
    // child header is of a width no reader takes, keeps its payload as it came, and the
    // failure is recorded.
    context.define("93", "subencoded", "outer");
    context.define("93/1", "byte_sequence", "outer-bytes");
    context.define("93/9", "subencoded", "nested-vendor", "context_vendor_id=<60>");
    context.define("92", "subencoded", "odd-width", "sublen_width=3");
    context.define("92/1", "byte_sequence", "odd-child");
    const struct {
        const char* area;
        const char* text;
        uint32_t skipped;
        const char* written;
        const char* reason; // of the first failure recorded, or null
    } cases[] = {
        {"2B 03 01 01 5A 3C 04 61 63 6D 65",
         "vendor-encapsulated = { acme-text = \"Z\" }\nvendor-class = \"acme\"\n", 0,
         "2B 03 01 01 5A 3C 04 61 63 6D 65", nullptr},
        {"0C 01 41 2B 03 01 01 5A 3C 04 61 63 6D 65 0C 01 42",
         "host-name = \"AB\"\nvendor-encapsulated = { acme-text = \"Z\" }\n"
         "vendor-class = \"acme\"\n",
         0, "0C 02 41 42 2B 03 01 01 5A 3C 04 61 63 6D 65", nullptr},
        {"5D 07 01 01 AA 09 02 01 00", "outer = { outer-bytes = AA }\n", 1,
         "5D 07 01 01 AA 09 02 01 00", "Resolver option 60 does not exist in this container."},
        {"0C 01 41 5C 05 01 00 00 01 AA", "host-name = \"A\"\nodd-width = \n", 1,
         "0C 01 41 5C 05 01 00 00 01 AA", "Data width 3 is not supported."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.area);
        store = context.store();
        const std::vector<uint8_t> area = bytes(c.area);
        COptionInputContext input(area.data(), store.get());
        store->valueInput(area.data(), static_cast<uint32_t>(area.size()), input);
        EXPECT_EQ(store->string(), c.text);
        EXPECT_EQ(input.skippedCount(), c.skipped);
        EXPECT_EQ(write(), c.written);
        if (c.reason == nullptr)
            continue;
        ASSERT_NE(input.firstSkipped(), nullptr);
        qel::CMessage reason = const_cast<qel::CException*>(input.firstSkipped())->reason();
        EXPECT_EQ(reason.text(), c.reason);
    }
    // The store keeps no payload of its own: a header of such a width refuses its read.
    context.familyObject().length = 3;
    store = context.store();
    expectFailure([&] { read("0C 00 00 01 41"); }, "Cannot read wire-format option data.",
                  "Data width 3 is not supported.");
}

class AreaV6 : public Area {
protected:
    AreaV6() : Area(6) {
        context.define("14", "control", "rapid-commit", "len_prefix_width=2");
        context.define("23", "ipaddress", "dns-servers");
    }
};

// Tag 0 is no pad in DHCPv6: an option of its own, without a definition, kept as its bytes.
TEST_F(AreaV6, TagZeroIsNoPadAndTagsRepeatAsSeparateOptions) {
    EXPECT_EQ(read("00 00 00 00 00 0E 00 00 00 17 00 10 20 01 0D B8 00 00 00 00 00 00 00 00 00 00 "
                   "00 01 00 17 00 10 20 01 0D B8 00 00 00 00 00 00 00 00 00 00 00 02"),
              "option-0 = \nrapid-commit = \ndns-servers = 2001:db8::1\ndns-servers = 2001:db8::2\n");
    EXPECT_EQ(write(), "00 00 00 00 00 0E 00 00 00 17 00 10 20 01 0D B8 00 00 00 00 00 00 00 00 00 "
                       "00 00 01 00 17 00 10 20 01 0D B8 00 00 00 00 00 00 00 00 00 00 00 02");
}

} // namespace
