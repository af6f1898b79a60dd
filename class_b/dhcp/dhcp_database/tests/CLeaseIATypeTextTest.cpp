// class_b/dhcp/dhcp_database/tests/CLeaseIATypeTextTest.cpp
// "iatype" in the text form of every DHCPv6 lease class: written by name, read by name or by the
// decimal code that older texts and peers hold, and kept through Firebird.
#include "class_a/oodb_persistence/PrstModes.h"
#include "class_a/standard/tests/support/ExpectFailure.h"
#include "class_b/dhcp/dhcp_database/CLeaseClientColumns.h"
#include "class_b/dhcp/dhcp_database/tests/DHCPDefaultClassesTest.h"

#include <gtest/gtest.h>

#include <iterator>
#include <string>
#include <vector>

using namespace qel;
using namespace qel::test;

namespace {

// Puts "iatype" values through each DHCPv6 lease class by appending an iatype line to a text that
// is otherwise complete. The first test checks the name written back or the reason for a refusal,
// for each pairing of the class and value tables. The second commits records of four types per
// class, sets up again and compares the reloaded text with the one noted at storing time. The last
// calls the mapping from text to code directly.
struct ClassCase {
    const char* className;
    // Ends with a line break, because the tests append the iatype line straight after it.
    const char* text; // without "iatype"
};

// Each row has an address and a client_id of its own. In the storing test a row is committed four
// times with nothing but the iatype changed.
const ClassCase kClasses[] = {
    {"CPrstAddressBinding6",
     "ipaddr=2001:db8::10\nrelay=2001:db8::1\nclient_id=00-01-0a\niaid=1\nlease_duration=60\n"},
    {"CPrstNetworkBinding6",
     "ipaddr=2001:db8:1::\nprefix_len=56\nrelay=2001:db8::1\nclient_id=0b\niaid=7\n"
     "lease_duration=60\n"},
    {"CPrstAddressPending6", "ipaddr=2001:db8::12\nrelay=2001:db8::1\n"
                             "offer_time=Thu Jan 01 00:01:40 1970\nclient_id=0e\niaid=0\n"},
    {"CPrstNetworkPending6", "ipaddr=2001:db8:3::\nprefix_len=64\nrelay=2001:db8::1\n"
                             "offer_time=Thu Jan 01 00:01:40 1970\nclient_id=0f\niaid=9\n"},
    {"CPrstFAddressBinding6", "ipaddr=2001:db8::11\nrelay=2001:db8::1\nclient_id=0c\niaid=1\n"
                              "source_pool=1\nsession_id=1\n"},
    {"CPrstFNetworkBinding6", "ipaddr=2001:db8:2::\nprefix_len=48\nrelay=2001:db8::1\n"
                              "client_id=0d\niaid=2\nsource_pool=1\nsession_id=3\n"},
};

// Exactly one of written and reason is set in each row, and the test chooses its path by whether
// written is null.
struct ValueCase {
    const char* given;
    const char* written; // null: refused with the reason
    const char* reason;
};

// Names are accepted in either case and with or without the underscore, and codes come back as
// names: "0" is written as "iata". The two reasons differ on purpose: "3" is a number but no known
// type, giving "Invalid type value", while "1x" is not a number at all, giving "Invalid value".
const ValueCase kValues[] = {
    {"iana", "iana", nullptr},
    {"ia_na", "iana", nullptr},
    {"IA_TA", "iata", nullptr},
    {"iapd", "iapd", nullptr},
    {"unknown", "unknown", nullptr},
    {"0", "iata", nullptr},
    {"1", "iana", nullptr},
    {"2", "iapd", nullptr},
    {"255", "unknown", nullptr},
    {"3", nullptr, "Invalid type value '3'."},
    {"254", nullptr, "Invalid type value '254'."},
    {"4294967295", nullptr, "Invalid type value '4294967295'."},
    {"bogus", nullptr, "Invalid value 'bogus'."},
    {"1x", nullptr, "Invalid value '1x'."},
    {"-1", nullptr, "Invalid value '-1'."},
    {"", nullptr, "Invalid value ''."},
};

// Picks out the one key, so that a comparison does not depend on the rest of the record's text.
std::string iaTypeIn(const std::string& text) {
    return CStringMap(text, "\n").get("iatype");
}

using CLeaseIATypeTextTest = DHCPDefaultClassesTest;

TEST_F(CLeaseIATypeTextTest, EveryDHCPv6LeaseClassWritesNamesAndReadsNamesAndCodes) {
    setUpDefault(6);
    // A fatal failure inside the set-up call does not end this test by itself, so it is checked
    // before any record is made.
    ASSERT_FALSE(HasFatalFailure());
    for (const ClassCase& c : kClasses)
        for (const ValueCase& v : kValues) {
            SCOPED_TRACE(std::string(c.className) + " iatype=" + v.given);
            const std::string text = std::string(c.text) + "iatype=" + v.given + "\n";
            try {
                if (v.written == nullptr) {
                    // The record is first made from an empty text so that the refusal is thrown by
                    // string() inside expectFailure(), and not while the record is being created.
                    std::unique_ptr<CPrstUserBase> record = made(c.className, "");
                    expectFailure([&] { record->string(text); }, "Cannot set IA type.", v.reason);
                    continue;
                }
                std::unique_ptr<CPrstUserBase> record = made(c.className, text);
                ASSERT_NE(record, nullptr);
                EXPECT_EQ(iaTypeIn(record->string()), v.written);
            } catch (CException& e) {
                ADD_FAILURE() << e.text() << " at " << e.method() << ": " << e.reason().text();
            }
        }
}

TEST_F(CLeaseIATypeTextTest, TheTypeSurvivesFirebirdAndItsOwnText) {
    // Every class and type written on one set-up, each read back on the next.
    struct Written {
        std::string trace;
        const char* className;
        int32_t key;
        std::string text;
    };
    // Holds plain values only, so nothing in it refers to a record or context of the first set-up
    // once the second has begun.
    std::vector<Written> all;
    setUpDefault(6);
    ASSERT_FALSE(HasFatalFailure());
    for (const ClassCase& c : kClasses)
        for (const char* given : {"0", "iana", "2", "unknown"}) {
            const std::string trace = std::string(c.className) + " iatype=" + given;
            SCOPED_TRACE(trace);
            try {
                std::unique_ptr<CPrstUserBase> record =
                    made(c.className, std::string(c.text) + "iatype=" + given + "\n");
                ASSERT_NE(record, nullptr);
                record->commit(kPrstArgument, kPrstDBMode);
                // The text is taken after the commit, so it can be compared whole with the text of
                // the reloaded record.
                all.push_back({trace, c.className, record->id().simpleID().pk(), record->string()});
            } catch (CException& e) {
                ADD_FAILURE() << e.text() << " at " << e.method() << ": " << e.reason().text();
            }
        }
    // Six classes with four types make 24 records. This is not a fatal check, so the records that
    // were stored are still read back when one is missing.
    EXPECT_EQ(all.size(), std::size(kClasses) * 4);
    setUpDefault(6);
    ASSERT_FALSE(HasFatalFailure());
    for (const Written& w : all) {
        SCOPED_TRACE(w.trace);
        try {
            std::unique_ptr<CPrstUserBase> back = loaded(w.className, w.key);
            ASSERT_NE(back, nullptr);
            EXPECT_EQ(back->string(), w.text);
            // Its own text reads back into the same values.
            std::unique_ptr<CPrstUserBase> again = made(w.className, w.text);
            // Compares the type alone, because the new record is made from text and was never
            // stored.
            EXPECT_EQ(iaTypeIn(again->string()), iaTypeIn(w.text));
        } catch (CException& e) {
            ADD_FAILURE() << e.text() << " at " << e.method() << ": " << e.reason().text();
        }
    }
}

// Uses no fixture, as the mapping needs no database. Forms that a lenient number parser would
// take, such as "+1" or "0x1", have to throw, and so does 99999999999, which does not fit in 32
// bits.
TEST(CLeaseClientColumnsIATypeTest, TextsMapToTheirCodes) {
    const struct {
        const char* text;
        int32_t code;
    } cases[] = {{"iata", 0},      {"ia_ta", 0}, {"iana", 1}, {"IANA", 1}, {"ia_pd", 2},
                 {"unknown", 255}, {"0", 0},     {"1", 1},    {"2", 2},    {"255", 255}};
    for (const auto& c : cases)
        EXPECT_EQ(CLeaseClientColumns::iaTypeOf(c.text).value(), c.code) << c.text;
    // Hexadecimal and fractional forms and overflowing numbers are no codes.
    for (const char* bad : {"0x1", "99999999999", "2.0", "+1"})
        EXPECT_THROW(CLeaseClientColumns::iaTypeOf(bad), CException) << bad;
}

} // namespace
