// class_b/dhcp/dhcp_base/tests/OptionDefinitionTest.cpp
// Option types, fixed offsets, element attributes and definition records.
#include "class_b/dhcp/dhcp_base/CElementAttributes.h"
#include "class_b/dhcp/dhcp_base/CFixedOffsetStorage.h"
#include "class_b/dhcp/dhcp_base/COptionAttributes.h"
#include "class_b/dhcp/dhcp_base/COptionType.h"
#include "class_b/dhcp/dhcp_base/CUserDefinable.h"

#include "class_a/standard/tests/support/ExpectFailure.h"

#include <gtest/gtest.h>

#include <functional>

using namespace qel;

using qel::test::expectFailure;

namespace {

// Failures whose reason belongs to the number conversion: only the main message is ours.
void expectMessage(const std::function<void()>& fn, const std::string& message) {
    try {
        fn();
        ADD_FAILURE() << "no exception; expected \"" << message << '"';
    } catch (qel::CException& e) {
        EXPECT_EQ(e.message().text(), message);
    }
}

TEST(COptionTypeText, AcceptsEveryNameInAnyLetterCase) {
    struct Case {
        const char* name;
        int32_t type;
    } const cases[] = {
        {"8bit", 0},          {"16BIT", 1},          {"24bit", 2},       {"32bit", 3},
        {"64bit", 4},         {"128bit", 5},         {"String", 6},      {"IPADDR", 7},
        {"ipaddress", 7},     {"BOOL", 8},           {"boolean", 8},     {"time", 9},
        {"MAC", 10},          {"byte_seq", 10},      {"hardware_address", 10},
        {"hexstore", 10},     {"bytes", 10},         {"subenc", 11},     {"topencoded", 12},
        {"dnsname", 13},      {"expression", 14},    {"control", 15},    {"fixed_offset", 16},
        {"snmp_oid", 17},     {"ip_endpoint", 18},
    };
    for (const auto& c : cases) {
        COptionType type;
        type.string(std::string(c.name));
        EXPECT_EQ(type.type(), c.type) << c.name;
    }
    EXPECT_EQ(COptionType(5).string(), "128bit");
    EXPECT_EQ(COptionType(20).string(), "unknown");
    EXPECT_EQ(COptionType(-1).string(), "unknown");
    EXPECT_EQ(COptionType(19).string(), "unknown");
}

TEST(COptionTypeText, RefusesUnknownAndPaddedNamesLeavingUnknown) {
    for (const char* name : {" string", "8bit ", "unknown", ""}) {
        COptionType type(6);
        expectFailure([&] { type.string(std::string(name)); }, "Cannot serialize option type.",
                      std::string("Unknown option type '") + name + "'.");
        EXPECT_EQ(type.type(), 19) << '"' << name << '"';
    }
}

TEST(CFixedOffsetText, ReadsEntriesInTagOrderAndRefusesMissingFields) {
    CFixedRawOffset entry(" \"7,2,1\" ");
    EXPECT_EQ(entry.string(), "7,2,1");
    EXPECT_EQ(CFixedRawOffset("7,x,1").offset(), 0);
    EXPECT_EQ(CFixedRawOffset("7,2,1,9").string(), "7,2,1");
    struct Bad {
        const char* text;
        const char* reason;
    } const bad[] = {{"7,2", "Cannot locate a 'length' definition."},
                     {",2,1", "Cannot locate a 'tag' definition."},
                     {"7,,1", "Cannot locate an 'offset' definition."}};
    for (const auto& b : bad)
        expectFailure([&] { CFixedRawOffset x{std::string(b.text)}; },
                      std::string("Format '") + b.text + "' does not describe a valid fixed offset.",
                      b.reason);

    CFixedOffsetStorage table;
    table.string("\"3,0,1\",\"-1,5,0\",\"1,1,4\",\"3,9,2\"");
    EXPECT_EQ(table.string(), "\"1,1,4\",\"3,9,2\",\"-1,5,0\"");
    expectFailure([&] { table.string("1,0,4"); },
                  "Format '1' does not describe a valid fixed offset.",
                  "Cannot locate an 'offset' definition.");
}

TEST(CElementAttributesText, WritesTenLinesAndReadsThemBack) {
    CElementAttributes attributes;
    EXPECT_EQ(attributes.string(),
              "arrayed=false\nlen_prefix_width=0\nmax_value=\nmin_value=\nnull_terminated=false\n"
              "signed=false\nsublen_width=0\nsubtag_width=0\nsubtype_width=0\nunit=\n");
    attributes.setMinValue(-5);
    attributes.setSigned(true);
    attributes.setSubtagWidth(2);
    CElementAttributes back;
    back.string(attributes.string());
    EXPECT_EQ(back.minValue(), -5);
    EXPECT_EQ(back.maxValue(), CElementAttributes::noMaximum);
    EXPECT_TRUE(back.isSigned());
    EXPECT_EQ(back.subtagWidth(), 2u);
    expectFailure([&] { back.string("len_prefix_width=-1"); },
                  "Cannot deserialize number from text.", "Invalid format '-1' appears signed.");
}

TEST(COptionAttributesRecord, DefaultsOfAMinimalRecord) {
    COptionAttributes definition;
    EXPECT_EQ(definition.userDefinable().state(), CUserDefinable::DISALLOWED);
    definition.string("tagpath=43/1\ntype=string\nname=vendor-name\n");
    EXPECT_EQ(definition.tagPath().string(), "43/1");
    EXPECT_EQ(definition.tag(), 1u);
    EXPECT_EQ(definition.maxInstances(), 1u);
    EXPECT_EQ(definition.userDefinable().state(), CUserDefinable::ALLOWED);
    EXPECT_EQ(definition.vendorID().string(), "0");
    EXPECT_EQ(definition.inputTypeEncodingValue(), -1);
    EXPECT_EQ(definition.outputTypeEncodingValue(), -1);
    EXPECT_TRUE(definition.fixedOffsets().empty());
    definition.string("tagpath=\ntype=8bit\nname=\n");
    EXPECT_TRUE(definition.tagPath().empty());
}

TEST(COptionAttributesRecord, RecordTextReadsBackToAnEqualDefinition) {
    COptionAttributes definition;
    definition.string("tagpath=125/2/7\ntype=fixed_offset\nname=n\nclass=c\ndescription=d\n"
                      "default_value=v\nmax_instances=0\nuser_definable=REQUIRED\nvendor_id=311\n"
                      "vendor_oro=True\ncontext_vendor_id=<124/1>\ninput_type_encoding_value=5\n"
                      "output_type_encoding_value=6\nfixed_offsets=\"1,0,4\",\"2,4,2\"\n"
                      "arrayed=true\nunit=s\nmin_value=1\nmax_value=9\n");
    const std::string text = definition.string();
    EXPECT_EQ(text.substr(0, text.find("arrayed")),
              "class=c\ncontext_vendor_id=<124/1>\ndefault_value=v\ndescription=d\n"
              "fixed_offsets=\"1,0,4\",\"2,4,2\"\ninput_type_encoding_value=5\nmax_instances=0\n"
              "name=n\noutput_type_encoding_value=6\ntagpath=125/2/7\ntype=fixed_offset\n"
              "user_definable=required\nvendor_id=311\nvendor_oro=true\n");
    COptionAttributes back;
    back.string(text);
    EXPECT_EQ(back.string(), text);
}

TEST(COptionAttributesRecord, RefusesMissingKeysAndRewrapsValueFailures) {
    COptionAttributes definition;
    expectFailure([&] { definition.string("type=string\nname=x\n"); },
                  "Invalid option attribute data.",
                  "An option type definition must include a 'tagpath' setting.");
    expectFailure([&] { definition.string("tagpath=7\nname=x\n"); }, "Invalid data for option 7.",
                  "An option type definition must include a 'type' setting.");
    auto e = expectFailure([&] { definition.string("tagpath=7\ntype=string\nName=x\n"); },
                           "Invalid data for option 7.",
                           "An option type definition must include a 'name' setting.");
    EXPECT_EQ(e.method(), "COptionAttributesImpl::_set");
    expectFailure([&] { definition.string("tagpath=7\ntype=unknown\nname=x\n"); },
                  "Cannot serialize option type.", "Unknown option type 'unknown'.");
    expectMessage([&] { definition.string("tagpath=7\ntype=string\nname=x\nmax_instances=a\n"); },
                  "Invalid data for option 7.");
    expectFailure(
        [&] { definition.string("tagpath=7\ntype=string\nname=x\nuser_definable=maybe\n"); },
        "Invalid data for option 7.", "Illegal value.");
    expectFailure([&] { definition.string("tagpath=7\ntype=string\nname=x\nfixed_offsets=\"1\"\n"); },
                  "Invalid data for option 7.", "Cannot locate an 'offset' definition.");
    COptionAttributes unknown;
    unknown.setTagPath(CTagPath(9u));
    expectFailure([&] { definition.string(unknown.string()); }, "Cannot serialize option type.",
                  "Unknown option type 'unknown'.");
}

} // namespace
