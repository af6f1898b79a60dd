// class_a/oodb_persistence/tests/CPrstFormatTest.cpp
#include "class_a/oodb_persistence/CPrstFormat.h"
#include "class_a/ace_ext/tests/support/TaskTestSupport.h"
#include "class_a/oodb/CDBException.h"
#include "class_a/oodb/tests/support/FirebirdProbe.h"
#include "class_a/oodb_persistence/CPrstException.h"
#include "class_a/standard/tests/support/ExpectFailure.h"
#include "class_a/standard/tests/support/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <string>

using namespace qel;

namespace {

using qel::CPrstException;
using qel::CPrstFormat;
using qel::test::expectFailure;

// This exact text, including the missing space in "long,integer", becomes part of the expected
// reason for both refusals of "text_blob".
const char* const kAvailable =
    "any, time_stamp, time, date, short, long,integer, double, float, string, numeric, bool, "
    "object, unsigned_long, unsigned_short, hex_store, domain_id, access_rights, access_id, ip, "
    "boot_proto, expression, domain_group_id";

// The formatted text is the whole result of execute, without enclosing quotes. A value with commas
// may be a list or one single text, depending on the type.
struct FormatCase {
    const char* type;
    const char* value;
    const char* formatted;
};

// The controller is declared before the formatter that gets its address, so it is constructed
// first and destroyed last.
class PrstFormat : public ::testing::Test {
protected:
    qel::test::TaskController owner;
    CPrstFormat format{&owner};
};

// Text types double each single quote and keep commas as content, so "a'b,c" becomes "a''b,c".
// List types are cut at commas, translated element by element and joined again: "TRUE,false" gives
// "1,0". The rights "read,write" instead combine into the single number 3. Dates become seconds
// since the start of 1970 without a zone offset, so one minute past midnight gives 60. An empty
// value gives an empty result.
TEST_F(PrstFormat, FormatsEveryTypeAndDoublesQuotes) {
    const FormatCase cases[] = {
        {"any", "a'b,c", "a''b,c"},
        {"string", "it's, a 'list'", "it''s, a ''list''"},
        {"object", "o'", "o''"},
        {"boot_proto", "b'", "b''"},
        {"expression", "x = 'y'", "x = ''y''"},
        {"long", "1,-2,30", "1,-2,30"},
        {"integer", "2147483647", "2147483647"},
        {"short", "-32768,32767", "-32768,32767"},
        {"numeric", "9223372036854775807", "9223372036854775807"},
        {"unsigned_long", "4294967295", "4294967295"},
        {"unsigned_short", "0,65535", "0,65535"},
        {"domain_id", "7", "7"},
        {"domain_group_id", "-1", "-1"},
        {"access_id", "12", "12"},
        {"double", "1.5,-2e3", "1.5,-2e3"},
        {"float", "2.5", "2.5"},
        {"bool", "TRUE,false", "1,0"},
        {"ip", "10.1.2.3", "010.001.002.003"},
        {"hex_store", "0a-ff", "0a-ff"},
        {"access_rights", "read,write", "3"},
        {"time_stamp", "Thu Jan 01 00:01:00 1970", "60"},
        // A list type cuts at every comma, also inside what looks like one date.
        {"date", "Thu Jan 01 00:01:00 1970,Thu Jan 01 00:00:10 1970", "60,10"},
        // Seconds are 64-bit: nothing breaks in 2038.
        {"time", "Fri Jan 01 00:00:00 2100", "4102444800"},
        {"long", "", ""},
        {"bool", "", ""},
        {"string", "", ""},
    };
    // One formatter serves all cases, so a result left over from an earlier call would show up as
    // a mismatch in a later one.
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.type) + " " + c.value);
        EXPECT_EQ(format.execute(c.value, c.type), c.formatted);
        // There is no result to compare here; the check is that no exception leaves the call for a
        // type that execute accepts.
        format.validateType(c.type);
    }
}

// Two stages refuse a type. "text_blob" is a known field type without a format, which gives
// CPrstException<15> and the list of types. A name that is no field type at all gives
// CDBException<14> instead.
TEST_F(PrstFormat, TypesWithoutAFormatAreRefusedWithTheAvailableOnes) {
    auto e = expectFailure<CPrstException<15>>([&] { format.execute("x", "text_blob"); },
                                               "Unable to format value 'x' of type 'text_blob'.",
                                               std::string("Illegal type. Available types are: '") +
                                                   kAvailable + "'.");
    EXPECT_EQ(e.method(), "CPrstFormat::execute");
    EXPECT_EQ(e.module(), "oodb_persistence");
    EXPECT_EQ(e.severity(), qel::CException::Error);
    // validateType has no value to quote, so both its message and its reason are worded
    // differently from those of execute.
    auto v = expectFailure<CPrstException<15>>(
        [&] { format.validateType("text_blob"); }, "Illegal type 'text_blob'.",
        std::string("Available types are '") + kAvailable + "'.");
    EXPECT_EQ(v.method(), "CPrstFormat::validateType");
    // "Long" shows that type names are case-sensitive, and the empty name is refused like an
    // unknown one.
    for (const char* name : {"nope", "Long", ""}) {
        expectFailure<qel::CDBException<14>>(
            [&] { format.execute("1", name); },
            std::string("Cannot deserialize field type '") + name + "'.", "No such field type.");
        expectFailure<qel::CDBException<14>>(
            [&] { format.validateType(name); },
            std::string("Cannot deserialize field type '") + name + "'.", "No such field type.");
    }
}

// A refused boolean or date produces two reports. The thrown exception quotes the whole input and
// the type, while the controller's facade holds the inner cause, which names only the failing
// element: for "true,maybe" that is 'maybe'.
TEST_F(PrstFormat, ARefusedValueIsReportedAndReplaced) {
    struct Refusal {
        const char* type;
        const char* value;
        const char* reported;
    };
    const Refusal refusals[] = {
        {"bool", "true,maybe", "Cannot deserialize boolean value 'maybe'."},
        {"bool", "1", "Cannot deserialize boolean value '1'."},
        {"date", "yesterday", "Cannot deserialize date 'yesterday'."},
    };
    for (const auto& r : refusals) {
        SCOPED_TRACE(r.value);
        CExceptionFacade* facade = owner.exceptionFacade();
        // The facade belongs to the fixture and outlasts each round, so without clearing it the
        // count below would include earlier refusals.
        facade->clear();
        expectFailure<CPrstException<15>>([&] { format.execute(r.value, r.type); },
                                          std::string("Unable to translate value '") + r.value +
                                              "' to required type '" + r.type + "'.",
                                          "Illegal value.");
        // This has to be an assertion that stops the test, because the next lines read the inner
        // exception and need one to be there.
        ASSERT_EQ(facade->count(), 1u);
        EXPECT_EQ(facade->inner().message().text(), r.reported);
        EXPECT_EQ(facade->inner().reason().text(), "Invalid value.");
    }
    owner.exceptionFacade()->clear();
}

// Failures in numbers, addresses and hex ranges are not wrapped in "Unable to translate value" and
// leave nothing in the facade, unlike those of booleans and dates.
TEST_F(PrstFormat, OtherFailuresPassOutAsTheyAre) {
    expectFailure([&] { format.execute("1,12abc", "long"); },
                  "Cannot deserialize number '12abc' from text.", "");
    // A short is signed and ends at 32767, so 70000 is well-formed but out of range and gets a
    // reason, while "12abc" above has an empty one.
    expectFailure([&] { format.execute("70000", "short"); }, "Cannot deserialize number from text.",
                  "Value '70000' overflows 16 bits.");
    EXPECT_THROW(format.execute("300.1.1.1", "ip"), qel::CException);
    EXPECT_THROW(format.execute("zz-1", "hex_store"), qel::CException);
    EXPECT_EQ(owner.exceptionFacade()->count(), 0u);
}

// RDB$DATABASE holds exactly one row, so a count of 1 means that the literal and the bound
// parameter are equal, and 0 means that formatting changed the value.
TEST_F(PrstFormat, AQuotedLiteralEqualsTheSameValueBoundInFirebird) {
    // The folder is declared before the probe, so the probe is destroyed first and the database
    // file is no longer in its use when the folder goes.
    qel::test::TemporaryFolder folder("qel-prst");
    qel::test::FirebirdProbe firebird(folder.path() + "/formats.fdb");
    ASSERT_TRUE(firebird.available()) << firebird.error();
    for (const char* value :
         {"'", "''", "--", "a'; DROP TABLE T; --", "x' OR '1'='1", "/* c */", "\\'", ""}) {
        SCOPED_TRACE(value);
        // The formatter only doubles inner quotes; the caller adds the outer pair. A single quote
        // thus becomes '' and then the literal ''''.
        const std::string literal = "'" + format.execute(value, "string") + "'";
        EXPECT_EQ(firebird.countRows("SELECT 1 FROM RDB$DATABASE WHERE " + literal +
                                         " = CAST(? AS VARCHAR(100))",
                                     {value}),
                  1)
            << firebird.error();
    }
    // Numbers go into the statement without quotes, so the sign and the largest 32-bit value must
    // be read by the server as they stand.
    for (const char* value : {"-5", "0", "2147483647"}) {
        SCOPED_TRACE(value);
        EXPECT_EQ(firebird.countRows("SELECT 1 FROM RDB$DATABASE WHERE " +
                                         format.execute(value, "long") + " = CAST(? AS INTEGER)",
                                     {value}),
                  1)
            << firebird.error();
    }
}

} // namespace
