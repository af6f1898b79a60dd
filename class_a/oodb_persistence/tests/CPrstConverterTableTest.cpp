// class_a/oodb_persistence/tests/CPrstConverterTableTest.cpp
#include "class_a/oodb_persistence/CPrstConverterTable.h"

#include "class_a/exp_eval/CExpEval.h"
#include "class_a/exp_eval/CExpression.h"
#include "class_a/extended/tests/support/TestController.h"
#include "class_a/oodb/CDBFieldType.h"
#include "class_a/oodb_persistence/CPrstAttrFunctor.h"
#include "class_a/oodb_persistence/CPrstBootProto.h"
#include "class_a/oodb_persistence/tests/ConverterTestSupport.h"
#include "class_a/security/CAccessID.h"
#include "class_a/security/CAccessRights.h"
#include "class_a/security/CDomainGroupID.h"
#include "class_a/security/CDomainID.h"
#include "class_a/standard/CHexStore.h"
#include "class_a/standard/CIPAddress.h"
#include "class_a/standard/CTimeT.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <functional>
#include <map>
#include <string>

using namespace qel;

namespace {

// A case reads the text into the column's value type and writes it back; an empty error
// means success and `out` is the text written.
struct Case {
    // Selects the table row under test, and with it the value type the text passes through.
    const char* tag;
    // May be a null marker, that is, a type tag in place of a value.
    const char* in;
    const char* out;
    const char* error = "";
    // The word ERANGE is a placeholder that the test replaces with the system's own text for that
    // error.
    const char* reason = "";
};

const Case kCases[] = {
    // Texts are copied, null markers and all.
    {"[__DB_TYPE_STRING__]", "a b\nc", "a b\nc"},
    {"[__DB_TYPE_STRING__]", "", ""},
    {"[__DB_TYPE_VARYING__]", "[__DB_TYPE_VARYING__]", "[__DB_TYPE_VARYING__]"},
    {"[__DB_TYPE_TEXT_BLOB__]", "long text", "long text"},
    // 16 bits, never cut.
    {"[__DB_TYPE_SHORT__]", "-32768", "-32768"},
    {"[__DB_TYPE_SHORT__]", "32767", "32767"},
    {"[__DB_TYPE_SHORT__]", "32768", "", "Cannot deserialize number from text.",
     "Value '32768' overflows 16 bits."},
    {"[__DB_TYPE_SHORT__]", "[__DB_TYPE_SHORT__]", "0"},
    {"[__DB_TYPE_SHORT__]", "017", "", "Cannot deserialize number '017' from text.",
     "The text is no plain decimal number."},
    {"[__DB_TYPE_USHORT__]", "65535", "65535"},
    {"[__DB_TYPE_USHORT__]", "65536", "", "Cannot deserialize number from text.",
     "Value '65536' overflows 16 bits."},
    {"[__DB_TYPE_USHORT__]", "-1", "", "Cannot deserialize number from text.",
     "Invalid format '-1' appears signed."},
    // 32 bits.
    {"[__DB_TYPE_LONG__]", "-2147483648", "-2147483648"},
    {"[__DB_TYPE_LONG__]", "2147483647", "2147483647"},
    {"[__DB_TYPE_LONG__]", "2147483648", "", "Cannot deserialize number from text.",
     "Value '2147483648' overflows 32 bits."},
    {"[__DB_TYPE_LONG__]", "0x1F", "", "Cannot deserialize number '0x1F' from text.",
     "The text is no plain decimal number."},
    {"[__DB_TYPE_LONG__]", "[__DB_TYPE_LONG__]", "0"},
    {"[__DB_TYPE_INT32__]", "0", "0"},
    {"[__DB_TYPE_INT32__]", " 7", "", "Cannot deserialize number ' 7' from text.",
     "The text is no plain decimal number."},
    {"[__DB_TYPE_INT32__]", "7 ", "", "Cannot deserialize number '7 ' from text.",
     "The text is no plain decimal number."},
    {"[__DB_TYPE_INT32__]", "+7", "", "Cannot deserialize number '+7' from text.",
     "The text is no plain decimal number."},
    {"[__DB_TYPE_INT32__]", "", "", "Cannot deserialize number '' from text.",
     "The text is no plain decimal number."},
    {"[__DB_TYPE_INT32__]", "-", "", "Cannot deserialize number '-' from text.",
     "The text is no plain decimal number."},
    {"[__DB_TYPE_ULONG__]", "4294967295", "4294967295"},
    {"[__DB_TYPE_ULONG__]", "4294967296", "", "Cannot deserialize number from text.",
     "Value '4294967296' overflows 32 bits."},
    {"[__DB_TYPE_UINT32__]", "-5", "", "Cannot deserialize number from text.",
     "Invalid format '-5' appears signed."},
    {"[__DB_TYPE_UINT32__]", "[__DB_TYPE_UINT32__]", "0"},
    // 64 bits stay whole.
    {"[__DB_TYPE_INT64__]", "9223372036854775807", "9223372036854775807"},
    {"[__DB_TYPE_INT64__]", "-9223372036854775808", "-9223372036854775808"},
    {"[__DB_TYPE_INT64__]", "5000000000", "5000000000"},
    {"[__DB_TYPE_INT64__]", "9223372036854775808", "",
     "Cannot deserialize number '9223372036854775808' from text.", "ERANGE"},
    {"[__DB_TYPE_INT64__]", "[__DB_TYPE_INT64__]", "0"},
    {"[__DB_TYPE_UINT64__]", "18446744073709551615", "18446744073709551615"},
    {"[__DB_TYPE_UINT64__]", "18446744073709551616", "",
     "Cannot deserialize number '18446744073709551616' from text.", "ERANGE"},
    // Floating numbers: six decimals when they say it all, every digit otherwise.
    {"[__DB_TYPE_DOUBLE__]", "0.5", "0.500000"},
    {"[__DB_TYPE_DOUBLE__]", "-1234.25", "-1234.250000"},
    {"[__DB_TYPE_DOUBLE__]", "1e-07", "9.9999999999999995e-08"},
    {"[__DB_TYPE_DOUBLE__]", "[__DB_TYPE_DOUBLE__]", "0.000000"},
    {"[__DB_TYPE_DOUBLE__]", "0x1p3", "", "Cannot deserialize number '0x1p3' from text.",
     "The text is no decimal floating number."},
    {"[__DB_TYPE_DOUBLE__]", "1.5x", "", "Cannot deserialize number '1.5x' from text.",
     "The text is no decimal floating number."},
    {"[__DB_TYPE_DOUBLE__]", "", "", "Cannot deserialize number '' from text.",
     "The text is no decimal floating number."},
    {"[__DB_TYPE_FLOAT__]", "0.25", "0.250000"},
    {"[__DB_TYPE_FLOAT__]", "1e-10", "1.00000001e-10"},
    {"[__DB_TYPE_FLOAT__]", "1e39", "", "Cannot deserialize number '1e39' from text.",
     "The text is no decimal floating number."},
    // Bools are written "1" and "0".
    {"[__DB_TYPE_BOOL__]", "1", "1"},
    {"[__DB_TYPE_BOOL__]", "2", "1"},
    {"[__DB_TYPE_BOOL__]", "0", "0"},
    {"[__DB_TYPE_BOOL__]", "[__DB_TYPE_BOOL__]", "0"},
    {"[__DB_TYPE_BOOL__]", "yes", "", "Cannot deserialize number 'yes' from text.",
     "The text is no plain decimal number."},
    // Times are 64-bit seconds.
    {"[__DB_TYPE_TIME_STAMP__]", "4102444800", "4102444800"},
    {"[__DB_TYPE_DATE__]", "-1", "-1"},
    {"[__DB_TYPE_TIME__]", "[__DB_TYPE_LONG__]", "31453200"},
    {"[__DB_TYPE_TIME_STAMP__]", "[__DB_TYPE_INT64__]", "0"},
    {"[__DB_TYPE_TIME_STAMP__]", "1e3", "", "Cannot deserialize number '1e3' from text.",
     "The text is no plain decimal number."},
    // Addresses are written fixed-width and read in decimal.
    {"[__DB_TYPE_IP_ADDRESS__]", "10.1.2.3", "010.001.002.003"},
    {"[__DB_TYPE_IP_ADDRESS__]", "010.001.002.003", "010.001.002.003"},
    {"[__DB_TYPE_IP_ADDRESS__]", "[__DB_TYPE_STRING__]", "000.000.000.000"},
    {"[__DB_TYPE_IP_ADDRESS__]", "2001:db8::1", "2001:0db8:0000:0000:0000:0000:0000:0001"},
    {"[__DB_TYPE_IP_ADDRESS__]", "300.1.1.1", "", "Cannot create an ip address.",
     "Text '300.1.1.1' is not a valid IP address."},
    {"[__DB_TYPE_HEX_STORE__]", "01-ab-FF", "01-AB-FF"},
    {"[__DB_TYPE_HEX_STORE__]", "[__DB_TYPE_HEX_STORE__]", ""},
    {"[__DB_TYPE_DOMAIN_ID__]", "-1", "-1"},
    {"[__DB_TYPE_DOMAIN_ID__]", "[__DB_TYPE_DOMAIN_ID__]", "0"},
    {"[__DB_TYPE_DOMAIN_ID__]", "08", "", "Cannot deserialize number '08' from text.",
     "The text is no plain decimal number."},
    {"[__DB_TYPE_DOMAIN_GROUP_ID__]", "2147483647", "2147483647"},
    {"[__DB_TYPE_DOMAIN_GROUP_ID__]", "2147483648", "", "Cannot deserialize number from text.",
     "Value '2147483648' overflows 32 bits."},
    {"[__DB_TYPE_ACCESS_ID__]", "42", "42"},
    {"[__DB_TYPE_ACCESS_RIGHTS__]", "15", "15"},
    {"[__DB_TYPE_ACCESS_RIGHTS__]", "4294967295", "4294967295"},
    {"[__DB_TYPE_ACCESS_RIGHTS__]", "-1", "", "Cannot deserialize number from text.",
     "Invalid format '-1' appears signed."},
    {"[__DB_TYPE_BOOT_PROTO__]", "bootp", "bootp"},
    {"[__DB_TYPE_BOOT_PROTO__]", "[__DB_TYPE_STRING__]", "dhcpv4"},
    {"[__DB_TYPE_COBJECT__]", "some text", "some text"},
    {"[__DB_TYPE_COBJECT__]", "[__DB_TYPE_COBJECT__]", ""},
    {"[__DB_TYPE_EXPR__]", "[1 + 2]", "[1 + 2]"},
    {"[__DB_TYPE_EXPR__]", "[__DB_TYPE_EXPR__]", ""},
    {"[__DB_TYPE_EXPR__]", "[(1]", "", "Cannot parse expression '[(1]'.",
     "Expression does not evaluate."},
};

// Takes each case the way a column is converted. The row is found by its tag, its two converters
// are bound to a reading and a writing functor under one column name, and the text goes into a
// typed value and back out. A row gives its value type only as a string, while the functors need a
// C++ type, so _byType maps that string to a closure that knows the type. SetUp fills the map, and
// a value type missing from it is reported as a failure.
class CPrstConverterTableTest : public ::testing::Test {
protected:
    // Reads the case's text into a value of the row's type through a functor whose column is
    // bound to the row's converters, and writes it back; returns the text written.
    std::string roundTrip(const CPrstConverterTable::Row& row, const std::string& in) {
        // The functors receive plain pointers from get(), so the converters are held in locals
        // declared before them and thus destroyed after them.
        const auto from = row.makeFrom();
        const auto to = row.makeTo();
        CPrstAttrFunctor reading;
        CPrstAttrFunctor writing;
        reading.setConverter("C", from.get(), row.tag);
        writing.setConverter("C", to.get(), row.tag);
        const auto it = _byType.find(row.valueType);
        // A table row with a new value type ends up here until SetUp registers that type.
        if (it == _byType.end()) {
            ADD_FAILURE() << "no test for value type " << row.valueType;
            return std::string();
        }
        return it->second(reading, writing, in);
    }

    // Registers the round trip for one value type under the name the rows use. For the number
    // types make returns 9 and not 0, so a null marker has to change the value: a converter that
    // left it alone would write 9 where the case expects 0.
    template <class V>
    void add(const char* type, std::function<V()> make) {
        // The closure stays in the map after add returns, so make is captured by copy.
        _byType[type] = [make](const CPrstAttrFunctor& reading, const CPrstAttrFunctor& writing,
                               const std::string& in) {
            // The bound converters serve the row's type, so none of their own is taken.
            using C = typename CPrstConvertedType<V>::type;
            using From = CPrstFromConverter<std::string, C>;
            using To = CPrstToConverter<C, std::string>;
            // A pointer cast gives null on a mismatch, so a row whose converters do not fit its
            // valueType is reported here, apart from any wrong text later.
            EXPECT_NE(dynamic_cast<const From*>(reading.converter("C")), nullptr);
            EXPECT_NE(dynamic_cast<const To*>(writing.converter("C")), nullptr);
            V value = make();
            reading.convertFrom("C", in, value);
            // Filled beforehand because some null cases expect an empty text: a converter that
            // writes nothing would otherwise pass them.
            std::string out = "untouched";
            writing.convertTo("C", value, out);
            return out;
        };
    }

    // The keys must equal the valueType strings of the rows exactly. The binary rows have no
    // entry, since their other side is a blob and not a text; they have tests of their own below.
    void SetUp() override {
        add<std::string>("std::string", [] { return std::string("x"); });
        add<int16_t>("int16_t", [] { return int16_t{9}; });
        add<uint16_t>("uint16_t", [] { return uint16_t{9}; });
        add<int32_t>("int32_t", [] { return int32_t{9}; });
        add<uint32_t>("uint32_t", [] { return uint32_t{9}; });
        add<int64_t>("int64_t", [] { return int64_t{9}; });
        add<uint64_t>("uint64_t", [] { return uint64_t{9}; });
        add<double>("double", [] { return 9.0; });
        add<float>("float", [] { return 9.0f; });
        add<bool>("bool", [] { return true; });
        add<CTimeT>("CTimeT", [] { return CTimeT(9); });
        add<CIPAddress>("CIPAddress", [] { return CIPAddress("9.9.9.9"); });
        add<CHexStore>("CHexStore", [] { return CHexStore("09"); });
        add<CDomainID>("CDomainID", [] { return CDomainID(9); });
        add<CDomainGroupID>("CDomainGroupID", [] { return CDomainGroupID(9); });
        add<CAccessID>("CAccessID", [] { return CAccessID(9); });
        add<CAccessRights>("CAccessRights", [] { return CAccessRights(9); });
        add<CPrstBootProto>("CPrstBootProto", [] { return CPrstBootProto("x"); });
        // The row's value type is CObject, and TestValue is the object read and written for it.
        add<test::TestValue>("CObject", [] { return test::TestValue(); });
        // An expression needs an evaluator, so this closure captures the fixture. That holds
        // because the map is a member and dies with it.
        add<CExpression>("CExpression", [this] { return CExpression(&_evaluator, "x"); });
    }

    test::TestController _controller;
    // Must stay declared after _controller, whose address it takes: members are built in this
    // order and destroyed in reverse.
    CExpEval _evaluator{&_controller};
    // Keyed by a row's valueType; each closure takes the reading functor, the writing functor and
    // the input text, and returns the text written.
    std::map<std::string, std::function<std::string(const CPrstAttrFunctor&,
                                                    const CPrstAttrFunctor&, const std::string&)>>
        _byType;
};

TEST_F(CPrstConverterTableTest, EveryTypeTagWithAValueHasOneRow) {
    // These tags name no concrete value type, so the table must have no row for them.
    const char* const without[] = {"[__DB_TYPE_UNKNOWN__]", "[__DB_TYPE_ANY__]",
                                   "[__DB_TYPE_ANY_NUMERIC__]", "[__DB_TYPE_NUMERIC__]",
                                   "[__DB_TYPE_FIXED_OFFSET__]"};
    size_t tags = 0;
    for (int32_t code = 0; code <= CDBFieldType::DomainGroupId; ++code) {
        // The skip comes before the count, so code 13 is neither looked up nor included in the
        // size check below.
        if (code == 13)
            continue;
        ++tags;
        const std::string& tag = CDBFieldType::tagOf(code);
        const bool none =
            std::find(std::begin(without), std::end(without), tag) != std::end(without);
        // Checks both directions: a tag outside the list must have a row, and one in the list must
        // have none.
        EXPECT_EQ(CPrstConverterTable::find(tag) == nullptr, none) << tag;
    }
    // Completes the loop: each expected tag was found, so an equal number of rows leaves no room
    // for a second row of one tag or a row with an unknown tag.
    EXPECT_EQ(CPrstConverterTable::rows().size(), tags - std::size(without));
    // The trailing space shows that a tag must match as a whole and is not trimmed.
    EXPECT_EQ(CPrstConverterTable::find("[__DB_TYPE_LONG__] "), nullptr);
    EXPECT_EQ(std::string(CPrstConverterTable::find("[__DB_TYPE_INT64__]")->valueType), "int64_t");
    EXPECT_EQ(std::string(CPrstConverterTable::find("[__DB_TYPE_UINT64__]")->valueType),
              "uint64_t");
    // LONG columns hold 32 bits whatever the width of long on the platform, while 64-bit columns
    // have rows of their own.
    EXPECT_EQ(std::string(CPrstConverterTable::find("[__DB_TYPE_LONG__]")->valueType), "int32_t");
}

TEST_F(CPrstConverterTableTest, ReadsAndWritesEachTypeWithItsBoundsNullsAndJunk) {
    for (const Case& c : kCases) {
        SCOPED_TRACE(std::string(c.tag) + " '" + c.in + "'");
        const CPrstConverterTable::Row* row = CPrstConverterTable::find(c.tag);
        // Ends the test at once, because the row is dereferenced below.
        ASSERT_NE(row, nullptr);
        // An empty message marks a case that must succeed; a filled one goes on to the exception
        // check.
        if (*c.error == '\0') {
            EXPECT_EQ(roundTrip(*row, c.in), c.out);
            continue;
        }
        // The wording of a system error differs between platforms, so it is looked up at run time
        // and not fixed in the table.
        const std::string reason =
            std::string(c.reason) == "ERANGE" ? CException::systemErrorText(ERANGE) : c.reason;
        try {
            roundTrip(*row, c.in);
            // Reached only when the bad text was converted without an exception.
            ADD_FAILURE() << "no failure";
        } catch (CException& e) {
            EXPECT_EQ(e.message().text(), c.error);
            EXPECT_EQ(e.reason().text(), reason);
        }
    }
}

// Guards the completeness of kCases. The test above loops over the cases, so it would not notice a
// new table row that has none.
TEST_F(CPrstConverterTableTest, EveryRowHasCases) {
    for (const auto& row : CPrstConverterTable::rows()) {
        // Binary columns do not convert from text, so they cannot have a case; the blob tests
        // cover them.
        if (row.tag == CDBFieldType::dbTypeBinary() || row.tag == CDBFieldType::dbTypeBinaryBlob())
            continue;
        bool found = false;
        for (const Case& c : kCases)
            found |= row.tag == c.tag;
        EXPECT_TRUE(found) << row.tag;
    }
}

TEST_F(CPrstConverterTableTest, BlobColumnsMoveBytesBetweenBlobsAndHexStores) {
    for (const std::string& tag :
         {CDBFieldType::dbTypeBinary(), CDBFieldType::dbTypeBinaryBlob()}) {
        SCOPED_TRACE(tag);
        const CPrstConverterTable::Row* row = CPrstConverterTable::find(tag);
        ASSERT_NE(row, nullptr);
        const auto from = row->makeFrom();
        const auto to = row->makeTo();
        CPrstAttrFunctor reading;
        CPrstAttrFunctor writing;
        reading.setConverter("B", from.get(), tag);
        writing.setConverter("B", to.get(), tag);

        test::TestBlob inlineBlob(CDBLargeBlob::kInline);
        // The length is given because the second byte is zero: a string made from the literal
        // alone would end after 01.
        inlineBlob.fill(std::string("\x01\x00\xff", 3));
        CHexStore store;
        reading.convertFrom("B", inlineBlob, store);
        EXPECT_EQ(store.string(), "01-00-FF");
        EXPECT_EQ(inlineBlob.reads, 0) << "an inline blob is read from its own segment";

        // A blob of another kind does not carry its bytes inline, so converting it costs one
        // counted read.
        test::TestBlob stored(2);
        stored.fill("ab");
        // The store still holds 01-00-FF, so the result also shows that reading replaces the old
        // bytes and does not append: a is 61 in hex and b is 62.
        reading.convertFrom("B", stored, store);
        EXPECT_EQ(store.string(), "61-62");
        EXPECT_EQ(stored.reads, 1);
    }
}

// The way a store is written depends on both the blob's kind and the number of bytes; the counters
// of TestBlob tell which way was taken.
TEST_F(CPrstConverterTableTest, AnInlineBlobTakesFewerThanASegmentOfBytesInline) {
    const auto to = CPrstConverterTable::find(CDBFieldType::dbTypeBinaryBlob())->makeTo();
    CPrstAttrFunctor writing;
    writing.setConverter("B", to.get());
    struct Size {
        size_t length;
        // Passed to TestBlob as its kind, either kInline or another value.
        int32_t kind;
        int inlineWrites;
        int writes;
    };
    // For an inline blob the limit lies between 4095 bytes, still written inline, and 4096, which
    // takes the ordinary write. An empty store still makes one inline write. A blob of kind 2
    // takes the ordinary write even for 10 bytes, so a small size alone is not enough.
    const Size sizes[] = {{0, CDBLargeBlob::kInline, 1, 0},
                          {4095, CDBLargeBlob::kInline, 1, 0},
                          {4096, CDBLargeBlob::kInline, 0, 1},
                          {10, 2, 0, 1}};
    for (const Size& s : sizes) {
        SCOPED_TRACE(s.length);
        // Only the length matters here, so one byte value fills the whole buffer.
        const std::vector<unsigned char> bytes(s.length, 0x5a);
        CHexStore store(bytes.data(), bytes.size());
        test::TestBlob blob(s.kind);
        writing.convertTo("B", store, blob);
        EXPECT_EQ(blob.inlineWrites, s.inlineWrites);
        EXPECT_EQ(blob.writes, s.writes);
        // Whichever way was taken, the blob must end up with the full length, with nothing cut at
        // the segment limit.
        EXPECT_EQ(blob.bytes.size(), s.length);
    }
}

} // namespace
