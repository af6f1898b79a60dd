// class_b/dhcp/dhcp_base/tests/ValueAccessTest.cpp
// Reading option values by index (CValueTypeConverter) and putting typed values in
// (CValueTypeInserter).
#include "class_b/dhcp/dhcp_base/CValueTypeConverter.h"
#include "class_b/dhcp/dhcp_base/CValueTypeInserter.h"
#include "class_b/dhcp/dhcp_base/tests/support/DHCPTestSupport.h"

#include "class_a/exp_eval/CExpression.h"
#include "class_a/standard/tests/support/ExpectFailure.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

using namespace qel;

using namespace dhcp::test;
using qel::test::expectFailure;

namespace {

// Checks the typed ways in and out of an option's value list: the converter reads one element as a
// requested type, the inserter appends or replaces one. The fixture defines one option per type
// name and finds its tag by that name, so tests ask for a type and not a number. Refusals are
// compared by their full text, which also fixes which check comes first when several would fail.
class ValueAccess : public ::testing::Test {
protected:
    ValueAccess() : context(4) {
        const char* const types[] = {"8bit",   "16bit",   "24bit",      "32bit",
                                     "64bit",  "string",  "ipaddress",  "boolean",
                                     "time",   "byte_sequence", "subencoded", "dnsname",
                                     "expression", "control", "fixed_offset", "snmp_oid",
                                     "ip_endpoint"};
        // Tags follow the order of the list, and refusal texts below contain them: 201 is 8bit,
        // 202 16bit, 204 32bit, 206 string, 211 subencoded. A type added anywhere but at the end
        // shifts them.
        uint32_t tag = 201;
        for (const char* type : types) {
            context.define(std::to_string(tag), type, type);
            tags[type] = tag++;
        }
    }
    // Without text the option has no value at all, which the index tests rely on. at() throws for
    // a type name the fixture did not define.
    COptionPtr option(const std::string& type, const std::string& text = "") {
        COptionPtr o = context.create(tags.at(type));
        if (!text.empty())
            o->string(text);
        return o;
    }

    TestContext context;
    std::map<std::string, uint32_t> tags;
};

// A value is read in its own type or converted to the one asked for. Narrowing keeps the low bits
// and does not refuse.
TEST_F(ValueAccess, ReadsStoredKindsDirectlyAndOthersThroughAVariant) {
    EXPECT_EQ(CValueTypeConverter::asUInt(option("24bit", "70000"), 0), 70000u);
    // 70000 is 0x11170, so its low byte is 0x70, or 112.
    EXPECT_EQ(CValueTypeConverter::asUChar(option("24bit", "70000"), 0), 70000u & 0xFF);
    // 300 - 256 = 44.
    EXPECT_EQ(CValueTypeConverter::asUChar(option("16bit", "300"), 0), 44u);
    EXPECT_EQ(CValueTypeConverter::asULongLong(option("64bit", "0xFFFFFFFFFFFFFFFF"), 0),
              UINT64_MAX);
    // A variant's integer is signed, so the largest unsigned 64-bit value comes out as -1, while
    // asULongLong above keeps it.
    EXPECT_EQ(CValueTypeConverter::asVariant(option("64bit", "0xFFFFFFFFFFFFFFFF"), 0).integer(), -1);
    EXPECT_EQ(CValueTypeConverter::asLongLong(option("32bit", "4294967295"), 0), 4294967295ll);
    EXPECT_EQ(CValueTypeConverter::asString(option("dnsname", "example.com"), 0), "example.com");
    EXPECT_EQ(CValueTypeConverter::asString(option("string", "a"), 0), "a");
    EXPECT_EQ(CValueTypeConverter::asIPAddress(option("string", "10.1.2.3"), 0).string(),
              "10.1.2.3");
    // An address option takes an IPv6 address even in a context made for family 4.
    EXPECT_EQ(CValueTypeConverter::asIPAddress(option("ipaddress", "2001:db8::7"), 0).string(),
              "2001:db8::7");
    EXPECT_EQ(CValueTypeConverter::asHexStore(option("byte_sequence", "01-02"), 0).string(), "01-02");
    // Index 1 picks the second value of the list, here the true one.
    EXPECT_TRUE(CValueTypeConverter::asBool(option("boolean", "false, true"), 1));
    // The word "infinite" is held as -1.
    EXPECT_EQ(CValueTypeConverter::asTimeT(option("time", "infinite"), 0).value(), -1);
    EXPECT_EQ(CValueTypeConverter::asVariant(option("snmp_oid", "1.3.6.1;integer=5"), 0).type().value(),
              CVariantType::STRING);
    EXPECT_EQ(CValueTypeConverter::asEndpoint(option("ip_endpoint", "10.0.0.1:67"), 0).port(), 67);
}

TEST_F(ValueAccess, ExpressionsRunOnEveryRead) {
    COptionPtr expression = option("expression");
    // An expression is accepted only from input marked as configuration, so plain string(text)
    // would refuse it here.
    COptionInputContext configuration(nullptr, expression.get());
    configuration.setConfiguration(true);
    expression->string(std::string("[1+2, 7]"), configuration);
    // The bracketed list evaluates to its last element, 7, and both the text and the integer read
    // see that result.
    EXPECT_EQ(CValueTypeConverter::asVariant(expression, 0).string(), "7");
    EXPECT_EQ(CValueTypeConverter::asUInt(expression, 0), 7u);
}

TEST_F(ValueAccess, RefusesIndexesOutsideTheListFirst) {
    // The lists are empty, and subencoded and control have no conversion either. Still the index
    // is what gets reported, so that check comes first.
    for (const char* type : {"8bit", "string", "subencoded", "control"}) {
        auto e = expectFailure([&] { CValueTypeConverter::asUChar(option(type), 0); },
                               "Cannot access element 0 in option " +
                                   std::to_string(tags.at(type)) + ".",
                               "Index out of range.");
        EXPECT_EQ(e.severity(), qel::CException::Warning);
    }
    // Two values make 1 the last valid index; an index equal to the count is refused.
    expectFailure([&] { CValueTypeConverter::asUChar(option("8bit", "1,2"), 2); },
                  "Cannot access element 2 in option 201.", "Index out of range.");
}

TEST_F(ValueAccess, RefusesKindsWithoutAVariant) {
    // One element is put straight into each list, so that index 0 exists and the read gets as far
    // as the conversion.
    COptionPtr container = option("subencoded");
    container->storage<COptionPtr>().push_back(option("8bit", "1"));
    COptionPtr fixed = option("fixed_offset");
    fixed->storage<COptionPtr>().push_back(option("8bit", "1"));
    COptionPtr control = option("control");
    control->storage<uint8_t>().push_back(0);
    COptionPtr store = context.store();
    store->storage<COptionPtr>().push_back(option("8bit", "1"));
    const struct {
        COptionPtr option;
        const char* message;
    } cases[] = {
        {container, "Cannot convert a subencoded option to a variant."},
        {fixed, "Cannot convert a fixed_offset option to a variant."},
        {control, "Cannot convert protocol control data type to a variant."},
        {store, "Cannot convert a topencoded option to a variant."},
    };
    for (const auto& c : cases)
        expectFailure([&] { CValueTypeConverter::asVariant(c.option, 0); }, c.message,
                      "Invalid conversion.");
}

TEST_F(ValueAccess, InsertsOnlyIntoOptionsOfTheKind) {
    // The check goes by the type that holds the value, not by its width: a 24bit option takes a
    // uint32_t, and 0x01020304 = 16909060 is stored whole.
    COptionPtr wide = option("24bit");
    CValueTypeInserter::push_back(uint32_t{0x01020304}, wide);
    EXPECT_EQ(wide->string(), "16909060");
    // The reverse also holds: 7 would fit into 16 bits, but a uint32_t is refused because the
    // option holds another type.
    expectFailure([&] { CValueTypeInserter::push_back(uint32_t{7}, option("16bit")); },
                  "Cannot insert value '7' into option 202, type '16bit'.", "Type mismatch.");
    expectFailure([&] { CValueTypeInserter::push_back((uint64_t{1} << 32) + 5, option("32bit")); },
                  "Cannot insert value '5' into option 204, type '32bit'.", "Type mismatch.");
    CValueTypeInserter::push_back(std::string("example.com"), option("dnsname"));
    // The text is not parsed into an address; the inserter converts nothing on the way in.
    expectFailure([&] { CValueTypeInserter::push_back("10.0.0.1", option("ipaddress")); },
                  "Cannot insert value '10.0.0.1' into option 207, type 'ipaddress'.",
                  "Type mismatch.");
    expectFailure([&] { CValueTypeInserter::push_back(qel::CTimeT(-1), option("32bit")); },
                  "Cannot insert value 'infinite' into option 204, type '32bit'.", "Type mismatch.");
    // 3725 seconds are 1 hour, 2 minutes and 5 seconds, which the message shows without leading
    // zeros.
    expectFailure([&] { CValueTypeInserter::push_back(qel::CTimeT(3725), option("32bit")); },
                  "Cannot insert value '1:2:5' into option 204, type '32bit'.", "Type mismatch.");
    expectFailure([&] { CValueTypeInserter::push_back(option("8bit"), option("string")); },
                  "Cannot insert option '201' into option 206, type 'string'.", "Type mismatch.");
    // replace() never appends: on an empty option even index 0 is out of range.
    expectFailure([&] { CValueTypeInserter::replace(uint8_t{1}, option("8bit"), 0); },
                  "Cannot access element 0 in option 201.", "Index out of range.");
    // This option is empty too, yet the type is reported, so the type check comes before the index
    // check.
    expectFailure([&] { CValueTypeInserter::replace(std::string("x"), option("8bit"), 0); },
                  "Cannot insert value 'x' into option 201, type '8bit'.", "Type mismatch.");
}

// A temporary store is moved in: the option holds its bytes and separator after the values it
// had; a refused one is left as it was and named in the refusal.
TEST_F(ValueAccess, MovesATemporaryByteStoreIn) {
    const unsigned char id[] = {0x00, 0x01, 0x00, 0x01, 0xAA, 0xBB, 0xCC, 0xDD,
                                0x00, 0x11, 0x22, 0x33, 0x44, 0x55};
    std::vector<unsigned char> longBytes(200);
    for (size_t i = 0; i < longBytes.size(); ++i)
        longBytes[i] = static_cast<unsigned char>(i);
    const struct {
        const unsigned char* bytes;
        uint64_t count;
        const char* separator;
    } cases[] = {{id, sizeof id, "-"}, {id, 1, ":"}, {longBytes.data(), longBytes.size(), ""}};
    for (const auto& c : cases) {
        COptionPtr bytes = option("byte_sequence", "0A");
        qel::CHexStore source(c.bytes, c.count, c.separator);
        // Copied before the move, because the contents of `source` are not relied on afterwards.
        const qel::CHexStore expected(source);
        CValueTypeInserter::push_back(std::move(source), bytes);
        // An ASSERT, since the next line indexes element 1 and would run past a shorter list.
        ASSERT_EQ(bytes->valueCount(), 2u);
        const qel::CHexStore& stored = bytes->storage<qel::CHexStore>()[1];
        EXPECT_EQ(stored, expected);
        EXPECT_EQ(stored.string(), expected.string());
        EXPECT_EQ(CValueTypeConverter::asHexStore(bytes, 0).string(), "0A");
        // The source is usable again.
        source = expected;
        EXPECT_EQ(source.string(), expected.string());

        qel::CHexStore refused(c.bytes, c.count, c.separator);
        // Taken before the call, to show afterwards that a refused store was not moved from: the
        // type has to be checked before the contents are taken.
        const std::string text = refused.string();
        COptionPtr word = option("16bit", "7");
        expectFailure([&] { CValueTypeInserter::push_back(std::move(refused), word); },
                      "Cannot insert value '" + text + "' into option 202, type '16bit'.",
                      "Type mismatch.");
        EXPECT_EQ(refused.string(), text);
        EXPECT_EQ(word->valueCount(), 1u);
    }
}

TEST_F(ValueAccess, ReplacesValuesAndChildrenInPlace) {
    COptionPtr flags = option("boolean");
    CValueTypeInserter::push_back(false, flags);
    CValueTypeInserter::replace(true, flags, 0);
    EXPECT_EQ(flags->string(), "true");
    COptionPtr container = option("subencoded");
    // The same child goes in twice below. The container holds pointers and does not look for
    // duplicates, so the count becomes 3.
    COptionPtr a = option("8bit", "1"), b = option("8bit", "2"), c = option("8bit", "3");
    CValueTypeInserter::push_back(a, container);
    CValueTypeInserter::push_back(b, container);
    CValueTypeInserter::push_back(a, container);
    EXPECT_EQ(container->valueCount(), 3u);
    CValueTypeInserter::replace(c, container, 1);
    // The very option passed in sits in the list, not a copy of it.
    EXPECT_EQ(container->storage<COptionPtr>()[1].get(), c.get());
    expectFailure([&] { CValueTypeInserter::replace(c, container, 3); },
                  "Cannot access element 3 in option 211.", "Index out of range.");
    COptionPtr expression = option("expression");
    // Inserted as a finished expression object and not as text, it needs no configuration mark.
    CValueTypeInserter::push_back(qel::CExpression(context.provider.evaluator.get(), "[2*3]"),
                                  expression);
    EXPECT_EQ(CValueTypeConverter::asUInt(expression, 0), 6u);
}

TEST_F(ValueAccess, RowsRefuseEmptyPointersAndIndexesPastTheListInTheirOrder) {
    // An empty pointer fails with the pointer's own refusal, before type or index is looked at.
    const COptionPtr empty;
    for (const auto& call : std::vector<std::function<void()>>{
             [&] { CValueTypeInserter::push_back(uint8_t{1}, empty); },
             [&] { CValueTypeInserter::push_back(qel::CHexStore("01-02"), empty); },
             [&] { CValueTypeInserter::replace(uint8_t{1}, empty, 0); },
             [&] { CValueTypeInserter::replace(true, empty, 0); }})
        expectFailure(call, "Cannot dereference pointer.", "Pointee is null.");

    // One value each: index 0 is replaced in place, index 1 is past the list.
    COptionPtr byte = option("8bit", "9"), word = option("32bit", "9"),
               text = option("string", "a"), bytes = option("byte_sequence", "0A"),
               flag = option("boolean", "false");
    // Each row's function works on the same option as its first member, captured by reference, so
    // the two must be kept in step. `after` is the line form, hence the quotes around the string.
    const struct {
        COptionPtr option;
        std::function<void(uint32_t)> replace;
        const char* after;
    } rows[] = {
        {byte, [&](uint32_t i) { CValueTypeInserter::replace(uint8_t{7}, byte, i); }, "7"},
        {word, [&](uint32_t i) { CValueTypeInserter::replace(uint32_t{70000}, word, i); },
         "70000"},
        {text, [&](uint32_t i) { CValueTypeInserter::replace(std::string("b"), text, i); },
         "\"b\""},
        {bytes, [&](uint32_t i) { CValueTypeInserter::replace(qel::CHexStore("0B-0C"), bytes, i); },
         "0B-0C"},
        {flag, [&](uint32_t i) { CValueTypeInserter::replace(true, flag, i); }, "true"},
    };
    for (const auto& row : rows) {
        const std::string path = row.option->fullTagPath().string();
        row.replace(0);
        EXPECT_EQ(row.option->string(), row.after) << path;
        // 1 is the first index past the list. 0xFFFFFFFF is the largest: adding one to it in 32
        // bits gives 0, so a check written that way would let it through.
        for (uint32_t index : {1u, 0xFFFFFFFFu})
            expectFailure([&] { row.replace(index); },
                          "Cannot access element " + std::to_string(index) + " in option " +
                              path + ".",
                          "Index out of range.");
        // The refused calls must not have lengthened the list either.
        EXPECT_EQ(row.option->valueCount(), 1u) << path;
    }

    // The type code is checked before the list: an option whose definition claims another
    // type than its list holds fails on the list, never writes past it.
    COptionPtr relabelled = option("string", "a");
    // Only the type changes, so the tag in the refusal is still 206. The new type matches uint8_t
    // and passes the first check, which leaves the string list to refuse.
    relabelled->attributes().setType(COptionType(COptionType::UINT8));
    expectFailure([&] { CValueTypeInserter::replace(uint8_t{1}, relabelled, 0); },
                  "Cannot access storage for option 206.", "Option is not of the implied type.");
}

} // namespace
