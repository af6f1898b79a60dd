// class_a/oodb_persistence/tests/CPrstAttrFunctorTest.cpp
#include "class_a/oodb_persistence/CPrstAttrFunctor.h"

#include "class_a/oodb/CDBFieldType.h"
#include "class_a/oodb_persistence/CPrstConverterTable.h"
#include "class_a/oodb_persistence/CPrstException.h"
#include "class_a/oodb_persistence/tests/ConverterTestSupport.h"
#include "class_a/standard/CHexStore.h"
#include "class_a/standard/CTimeT.h"
#include "class_a/standard/tests/support/ExpectFailure.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

using namespace qel;
using qel::test::expectFailure;

namespace {

// Checks the table that binds column names to converters and type tags, one functor for reading
// and another for writing. A conversion first finds the column's binding, then converts by the C++
// type of the value; on writing, the bound type tag also limits which numbers are accepted.
// Binding therefore has to come before converting. The functor is given plain pointers, so the
// tests that bind converters keep them in local owners that are declared first and outlive it.
TEST(CPrstAttrFunctor, AColumnWithoutEntryHasNoConverter) {
    CPrstAttrFunctor functor;
    int32_t value = 5;
    std::string text = "kept";
    const auto e = expectFailure<CPrstException<14>>(
        [&] { functor.convertFrom("MISSING", "1", value); },
        "Cannot find converter for attribute 'MISSING'.", "No such attribute.");
    EXPECT_EQ(e.method(), "CPrstAttrFunctor::convertFrom");
    EXPECT_EQ(e.module(), "oodb_persistence");
    EXPECT_EQ(e.file(), "class_a/oodb_persistence/CPrstAttrFunctor.cpp");
    EXPECT_EQ(e.object(), &functor);
    expectFailure<CPrstException<14>>([&] { functor.convertTo("MISSING", value, text); },
                                      "Cannot find converter for attribute 'MISSING'.",
                                      "No such attribute.");
    // A binding with a null converter still counts as an entry, so the failure that follows comes
    // from the spelling alone: column names are case sensitive.
    functor.setConverter("PRESENT", nullptr);
    expectFailure<CPrstException<14>>([&] { functor.convertTo("present", value, text); },
                                      "Cannot find converter for attribute 'present'.",
                                      "No such attribute.");
    // Failed conversions in both directions must leave the caller's target as it was.
    EXPECT_EQ(value, 5);
    EXPECT_EQ(text, "kept");
}

TEST(CPrstAttrFunctor, AValueConvertsByItsOwnTypeWhateverTheColumnIsBoundTo) {
    // A time kept in a BIGINT column: the column's converter is the 64-bit integer one.
    const auto from = CPrstConverterTable::find(CDBFieldType::dbTypeInt64())->makeFrom();
    const auto to = CPrstConverterTable::find(CDBFieldType::dbTypeInt64())->makeTo();
    CPrstAttrFunctor reading;
    CPrstAttrFunctor writing;
    reading.setConverter("EXPIRES", from.get(), CDBFieldType::dbTypeInt64());
    writing.setConverter("EXPIRES", to.get(), CDBFieldType::dbTypeInt64());
    CTimeT expires;
    // The number lies above 2147483647, so it would not survive a path through a 32-bit integer.
    reading.convertFrom("EXPIRES", "4102444800", expires);
    EXPECT_EQ(expires.value(), 4102444800);
    std::string text;
    // Times are signed, so a value before the epoch must keep its sign.
    writing.convertTo("EXPIRES", CTimeT(-2), text);
    EXPECT_EQ(text, "-2");

    // An empty slot converts by the value's type too.
    reading.setConverter("NAME", nullptr, CDBFieldType::dbTypeString());
    std::string name;
    reading.convertFrom("NAME", "pool", name);
    EXPECT_EQ(name, "pool");

    // Any other value object goes through its text form.
    test::TestValue object;
    reading.convertFrom("NAME", "some", object);
    EXPECT_EQ(object.value, "some");
    // The null marker is recognised before the text reaches the object, so the object does not
    // receive the marker as its value.
    reading.convertFrom("NAME", "[__DB_TYPE_STRING__]", object);
    EXPECT_EQ(object.value, "");
}

TEST(CPrstAttrFunctor, BindingAgainReplacesTheColumnsConverter) {
    const auto first = CPrstConverterTable::find(CDBFieldType::dbTypeShort())->makeFrom();
    const auto second = CPrstConverterTable::find(CDBFieldType::dbTypeLong())->makeFrom();
    CPrstAttrFunctor functor;
    functor.setConverter("C", first.get(), CDBFieldType::dbTypeShort());
    functor.setConverter("C", second.get(), CDBFieldType::dbTypeLong());
    // The functor returns the very pointer it was given, which shows that it stores no copy of the
    // converter.
    EXPECT_EQ(functor.converter("C"), second.get());
    EXPECT_EQ(functor.bindings().size(), 1u);
    // The tag has to change along with the converter, because range checks on writing go by the
    // tag: a leftover short tag would refuse 40000 in what is now a long column.
    EXPECT_EQ(functor.bindings().at("C").typeTag, CDBFieldType::dbTypeLong());
    // Asking for the converter of an unbound column gives null, while converting through such a
    // column throws.
    EXPECT_EQ(functor.converter("D"), nullptr);
}

// All bindings have null converters, so the limits can come only from the type tags. A plain cast
// would store a different number without notice: -1 written as an unsigned 32-bit value would
// become 4294967295.
TEST(CPrstAttrFunctor, ANumberThatDoesNotFitItsColumnIsRefusedNotCut) {
    CPrstAttrFunctor writing;
    writing.setConverter("S", nullptr, CDBFieldType::dbTypeShort());
    writing.setConverter("U", nullptr, CDBFieldType::dbTypeULong());
    writing.setConverter("L", nullptr, CDBFieldType::dbTypeLong());
    writing.setConverter("B", nullptr, CDBFieldType::dbTypeInt64());
    writing.setConverter("T", nullptr, CDBFieldType::dbTypeString());
    std::string text = "kept";
    struct Refused {
        std::function<void()> write;
        const char* column;
        const char* reason;
    };
    // The closures capture by reference and run in the loop below. The values lie outside their
    // columns' ranges: 40000 is above 32767, 4294967295 above 2147483647, 18446744073709551615
    // above 9223372036854775807, and the time is 2 to the power of 40.
    const Refused refused[] = {
        {[&] { writing.convertTo("S", int32_t{40000}, text); }, "S",
         "Value 40000 does not fit a column of type [__DB_TYPE_SHORT__]."},
        {[&] { writing.convertTo("U", int32_t{-1}, text); }, "U",
         "Value -1 does not fit a column of type [__DB_TYPE_ULONG__]."},
        {[&] { writing.convertTo("L", int64_t{5000000000}, text); }, "L",
         "Value 5000000000 does not fit a column of type [__DB_TYPE_LONG__]."},
        {[&] { writing.convertTo("L", uint32_t{4294967295u}, text); }, "L",
         "Value 4294967295 does not fit a column of type [__DB_TYPE_LONG__]."},
        {[&] { writing.convertTo("B", uint64_t{18446744073709551615u}, text); }, "B",
         "Value 18446744073709551615 does not fit a column of type [__DB_TYPE_INT64__]."},
        {[&] { writing.convertTo("L", CTimeT(int64_t{1} << 40), text); }, "L",
         "Value 1099511627776 does not fit a column of type [__DB_TYPE_LONG__]."},
    };
    for (const Refused& r : refused) {
        SCOPED_TRACE(r.reason);
        const auto e = expectFailure<CPrstException<15>>(
            r.write, "Cannot convert attribute '" + std::string(r.column) + "'.", r.reason);
        EXPECT_EQ(e.method(), "CPrstAttrFunctor::convertTo");
    }
    // Checked once after the whole loop: a single refused write that touched its target would show
    // here.
    EXPECT_EQ(text, "kept");

    // The smallest value of a short column still fits; the limits themselves belong to the range.
    writing.convertTo("S", int32_t{-32768}, text);
    EXPECT_EQ(text, "-32768");
    writing.convertTo("B", int64_t{-5000000000}, text);
    EXPECT_EQ(text, "-5000000000");
    writing.convertTo("T", int64_t{5000000000}, text);
    EXPECT_EQ(text, "5000000000") << "a text column holds any number";
    writing.convertTo("L", CTimeT(2147483647), text);
    EXPECT_EQ(text, "2147483647");
}

} // namespace
