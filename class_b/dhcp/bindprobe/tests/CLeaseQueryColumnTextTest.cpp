// class_b/dhcp/bindprobe/tests/CLeaseQueryColumnTextTest.cpp
// The look-ups' own reading and writing of stored column texts against the converters and
// the address texts they stand in for.
#include "class_b/dhcp/bindprobe/CLeaseQueryColumnText.h"

#include "class_a/oodb/CDBFieldType.h"
#include "class_a/oodb_persistence/CPrstFromConverter.h"
#include "class_a/standard/CException.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

using namespace qel;

namespace {

// What the value type's own converter reads of the text; none where it refuses it.
template <class V>
std::optional<int64_t> converted(const std::string& text) {
    // Value-initialised, so the variable is never read indeterminate, whatever the converter does
    // with it.
    V value{};
    try {
        CPrstFromConverter<std::string, V>().convert(text, value);
    } catch (CException&) {
        // A refusal becomes an empty optional, so the caller can tell it from any number, 0 and -1
        // included.
        return std::nullopt;
    }
    // A time gives its number through value(); the integer types are widened to int64_t, which
    // holds all of uint32_t and int32_t without loss.
    if constexpr (std::is_same_v<V, CTimeT>)
        return value.value();
    else
        return static_cast<int64_t>(value);
}

// Where plainDigits reads the text, the converter reads the same number; a text it refuses
// the converter reads or refuses itself. Returns whether plainDigits read it.
template <class V>
bool readsAsItsConverter(const std::string& text) {
    V value{};
    // Digits without a sign can't give -7, so a time that plainDigits claims to have read but left
    // unwritten fails the comparison below.
    if constexpr (std::is_same_v<V, CTimeT>)
        value.set(-7);
    // Not a failure here: the caller compares the returned flag with the table's narrow or wide
    // column.
    if (!CLeaseQueryColumnText::plainDigits(text, value))
        return false;
    const std::optional<int64_t> expected = converted<V>(text);
    // An EXPECT, since ASSERT macros can't be used in a function that returns a value. The test
    // therefore runs on after a refusal, and value_or(-1) below keeps the empty optional from
    // throwing while still not matching an unsigned digit text.
    EXPECT_TRUE(expected.has_value()) << "the converter refuses what plainDigits reads";
    if constexpr (std::is_same_v<V, CTimeT>)
        EXPECT_EQ(value.value(), expected.value_or(-1));
    else
        EXPECT_EQ(static_cast<int64_t>(value), expected.value_or(-1));
    return true;
}

struct DigitsCase {
    std::string text;
    // Whether plainDigits reads it for 32-bit types and for 64-bit ones (times).
    bool narrow;
    bool wide;
};
// The limits are digit counts, not the types' own maxima: nine digits for 32-bit types and
// eighteen for 64-bit ones. So 999999999 is read as narrow but 1000000000 is left to the
// converter, though it would fit; 999999999999999999 is the last wide one. "0" is read, while "00"
// and "007" are not.
const DigitsCase kDigits[] = {
    {"0", true, true},
    {"7", true, true},
    {"3600", true, true},
    {"999999999", true, true},
    {"1000000000", false, true},
    {"2147483647", false, true},
    {"2147483648", false, true},
    {"4294967295", false, true},
    {"4294967296", false, true},
    {"1767225600", false, true},
    {"999999999999999999", false, true},
    {"1000000000000000000", false, false},
    {"9223372036854775807", false, false},
    {"9223372036854775808", false, false},
    {"", false, false},
    {"00", false, false},
    {"007", false, false},
    {"-1", false, false},
    {"-0", false, false},
    {"+5", false, false},
    {" 5", false, false},
    {"5 ", false, false},
    {"1e3", false, false},
    {"0x10", false, false},
    {"12a", false, false},
    {"٣", false, false},
    {CDBFieldType::dbTypeLong(), false, false},
    {CDBFieldType::dbTypeUnknown(), false, false},
};

} // namespace

TEST(CLeaseQueryColumnTextPlainDigits, ReadsWhatEachOwnConverterReadsAndLeavesTheRestToIt) {
    for (const DigitsCase& c : kDigits) {
        // The quotes make the empty text and those with spaces visible in a failure message.
        SCOPED_TRACE('"' + c.text + '"');
        EXPECT_EQ(readsAsItsConverter<uint32_t>(c.text), c.narrow);
        EXPECT_EQ(readsAsItsConverter<int32_t>(c.text), c.narrow);
        EXPECT_EQ(readsAsItsConverter<int64_t>(c.text), c.wide);
        EXPECT_EQ(readsAsItsConverter<CTimeT>(c.text), c.wide);
    }
}

TEST(CLeaseQueryColumnTextStoredAddress, WritesWhatFatStringGivesOverAnyEarlierText) {
    const char* const addresses[] = {"::",
                                     "::1",
                                     "2001:db8::",
                                     "2001:db8:0:27::fc",
                                     "fe80::a:bc:def:1234",
                                     "ffff:ffff:ffff:ffff:ffff:ffff:ffff:ffff",
                                     "0.0.0.0",
                                     "10.1.2.3",
                                     "255.255.255.255"};
    // The 80 characters are longer than any address text, so a tail left from the earlier content
    // would show; the empty text makes the string grow.
    const std::string earlier[] = {"", "010.000.000.001", std::string(80, 'x')};
    for (const char* address : addresses)
        for (const std::string& before : earlier) {
            SCOPED_TRACE(std::string(address) + " over \"" + before + '"');
            // A fresh copy for each pass, because setStoredAddress writes into the string it is
            // given.
            std::string text = before;
            CLeaseQueryColumnText::setStoredAddress(CIPAddress(address), text);
            EXPECT_EQ(text, CIPAddress(address).fat_string());
        }
}

TEST(CLeaseQueryColumnTextStoredAddress, RefusesAnAddressOfNoFamilyAsFatStringDoes) {
    const CIPAddress unknown(static_cast<int32_t>(CIPAddress::UNKNOWN));
    std::string expected;
    // The expected message is taken from fat_string itself, so the test holds only that both
    // refuse alike, not a fixed wording.
    try {
        (void)unknown.fat_string();
    } catch (CException& e) {
        expected = e.text();
    }
    // Stops here if fat_string didn't throw or gave no text, as there would be nothing to compare
    // with.
    ASSERT_FALSE(expected.empty());
    std::string text = "kept";
    try {
        CLeaseQueryColumnText::setStoredAddress(unknown, text);
        // Without this, a call that returned normally would let the test pass.
        ADD_FAILURE() << "no failure";
    } catch (CException& e) {
        EXPECT_EQ(e.text(), expected);
    }
}
