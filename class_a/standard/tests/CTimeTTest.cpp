// class_a/standard/tests/CTimeTTest.cpp
#include "class_a/standard/CTimeT.h"

#include "class_a/standard/tests/support/ExpectFailure.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <ctime>
#include <string>
#include <vector>

using qel::CTimeT;
using qel::test::expectFailure;

namespace {

// Sets the process's local zone for one test and restores the previous one.
class ZoneGuard {
public:
    // Keeps a copy of the old text and not the pointer from getenv, which the setenv below may
    // invalidate. tzset then makes the C library take up the new zone.
    explicit ZoneGuard(const char* zone) {
        const char* old = std::getenv("TZ");
        _hadZone = old != nullptr;
        if (_hadZone)
            _oldZone = old;
        setenv("TZ", zone, 1);
        tzset();
    }
    // An unset TZ and an empty one are different settings, so a variable that was missing is
    // removed again and not set to an empty text.
    ~ZoneGuard() {
        if (_hadZone)
            setenv("TZ", _oldZone.c_str(), 1);
        else
            unsetenv("TZ");
        tzset();
    }
    // A copy would restore the zone a second time when it is destroyed, possibly in the middle of
    // another guard's test.
    ZoneGuard(const ZoneGuard&) = delete;
    ZoneGuard& operator=(const ZoneGuard&) = delete;

private:
    bool _hadZone = false;
    std::string _oldZone;
};

// UTC itself, a zone behind it and a zone ahead of it. Lord Howe is at +10:30 or +11:00, so its
// daylight-saving change is half an hour, which catches code that assumes whole hours.
const char* const kZones[] = {"UTC", "America/New_York", "Australia/Lord_Howe"};

// Expected texts from Python's time.strftime("%a %b %d %H:%M:%S %Y", time.gmtime(v)).
struct DateCase {
    int64_t seconds;
    const char* text;
};
// 2147483647 and 2147483648 lie on either side of the signed 32-bit limit, so a value narrowed on
// the way would print a wrong date for the second.
const DateCase kUtcDates[] = {
    {0, "Thu Jan 01 00:00:00 1970"},
    {1000000000, "Sun Sep 09 01:46:40 2001"},
    {2147483647, "Tue Jan 19 03:14:07 2038"},
    {2147483648, "Tue Jan 19 03:14:08 2038"},
    {951825600, "Tue Feb 29 12:00:00 2000"},
    {1709251199, "Thu Feb 29 23:59:59 2024"},
    {4107542400, "Mon Mar 01 00:00:00 2100"},
    {32535215999, "Wed Dec 31 23:59:59 3000"},
};

} // namespace

// The local zone must not leak into UTC texts, so the same expectations hold under each zone, for
// dateUTC() and for its equivalent date(false).
TEST(CTimeTDate, WritesUtcTextsWithTwoDigitDaysInEveryZone) {
    for (const char* zone : kZones) {
        ZoneGuard guard(zone);
        for (const auto& c : kUtcDates) {
            EXPECT_EQ(CTimeT(c.seconds).dateUTC(), c.text) << zone << " " << c.seconds;
            EXPECT_EQ(CTimeT(c.seconds).date(false), c.text) << zone << " " << c.seconds;
        }
    }
}

TEST(CTimeTDate, WritesUtcTextsAsTheCLibraryBreaksThemDown) {
    // The C library's own calendar as the oracle: a stride across the whole range, and every
    // second around the turns of days, months and years where leap rules differ.
    const auto expected = [](int64_t seconds) {
        const time_t t = static_cast<time_t>(seconds);
        struct tm record {};
        gmtime_r(&t, &record);
        char text[64];
        std::strftime(text, sizeof text, "%a %b %d %H:%M:%S %Y", &record);
        return std::string(text);
    };
    std::vector<int64_t> values;
    // The stride is 115 days, 17 hours, 46 minutes and 31 seconds, so date, weekday and time of
    // day all shift from one sample to the next. The second loop adds turn - 2 to turn + 1; at
    // kMaxCalendarValue its range check drops the last of these, which dateUTC() would refuse.
    for (int64_t v = 0; v <= CTimeT::kMaxCalendarValue; v += 9999991)
        values.push_back(v);
    // 1972 and 2000 leap, 2100 not, 2400 leap; the last second of the range.
    for (const int64_t turn : {int64_t(68256000), int64_t(951782400), int64_t(951868800),
                               int64_t(978307200), int64_t(4107456000), int64_t(4107542400),
                               int64_t(13574563200), int64_t(13574649600),
                               CTimeT::kMaxCalendarValue})
        for (int64_t v = turn - 2; v <= turn + 1; ++v)
            if (v >= 0 && v <= CTimeT::kMaxCalendarValue)
                values.push_back(v);
    // In a zone hours ahead of UTC, a breakdown that used local time by mistake would differ from
    // the reference at once.
    ZoneGuard guard("Australia/Lord_Howe");
    // ASSERT stops at the first mismatch, since one calendar error could otherwise print thousands
    // of failures.
    for (const int64_t v : values)
        ASSERT_EQ(CTimeT(v).dateUTC(), expected(v)) << v;
}

TEST(CTimeTDate, WritesLocalTexts) {
    // Expected texts from Python's datetime.fromtimestamp(v, ZoneInfo(zone)).
    struct LocalCase {
        const char* zone;
        int64_t seconds;
        const char* text;
    };
    // The range check applies to the seconds and not to the local year: 0 in New York is five
    // hours before midnight UTC and prints as 19:00:00 on 31 December 1969. For Lord Howe,
    // 01:46:40 plus 10:30 gives 12:16:40.
    const LocalCase cases[] = {
        {"UTC", 1000000000, "Sun Sep 09 01:46:40 2001"},
        {"America/New_York", 1000000000, "Sat Sep 08 21:46:40 2001"},
        {"America/New_York", 0, "Wed Dec 31 19:00:00 1969"},
        {"America/New_York", 1577836800, "Tue Dec 31 19:00:00 2019"},
        {"Australia/Lord_Howe", 1000000000, "Sun Sep 09 12:16:40 2001"},
        {"Australia/Lord_Howe", 1577836800, "Wed Jan 01 11:00:00 2020"},
        {"Australia/Lord_Howe", 0, "Thu Jan 01 10:00:00 1970"},
    };
    for (const auto& c : cases) {
        ZoneGuard guard(c.zone);
        // date() without an argument means local time, the same as date(true).
        EXPECT_EQ(CTimeT(c.seconds).date(), c.text) << c.zone << " " << c.seconds;
        EXPECT_EQ(CTimeT(c.seconds).date(true), c.text) << c.zone << " " << c.seconds;
    }
}

TEST(CTimeTDate, RefusesValuesOutsideTheCalendarRange) {
    // The values next to the range, -1 and kMaxCalendarValue + 1, show that both 0 and
    // kMaxCalendarValue themselves still belong to it; the others lie further out.
    for (const int64_t v : {int64_t(-1), int64_t(-86400), CTimeT::kMaxCalendarValue + 1, INT64_MAX}) {
        // A named object and not a temporary, so that its address can be compared with the one the
        // exception reports.
        CTimeT t(v);
        auto e = expectFailure([&] { t.dateUTC(); }, "Cannot display time string.", "Invalid time.");
        EXPECT_EQ(e.method(), "CTimeT::dateUTC") << v;
        EXPECT_EQ(e.object(), &t);
        EXPECT_EQ(e.severity(), qel::CException::Error);
        EXPECT_EQ(e.module(), "standard");
        EXPECT_NE(e.className().find("CTimeT"), std::string::npos) << e.className();
        e = expectFailure([&] { t.date(); }, "Cannot display time string.", "Invalid time.");
        EXPECT_EQ(e.method(), "CTimeT::date") << v;
        struct tm record {};
        // gmtime() refuses the same values but under its own message, so callers can tell which
        // operation failed.
        e = expectFailure([&] { t.gmtime(record); }, "Cannot process gmtime.", "Invalid time.");
        EXPECT_EQ(e.method(), "CTimeT::gmtime") << v;
        e = expectFailure([&] { t.formattedTimeUTC("%Y"); }, "Cannot format time string.",
                          "Invalid time.");
        // The failure is reported under the helper's name, _formattedTime, and not under the
        // public method that was called.
        EXPECT_EQ(e.method(), "CTimeT::_formattedTime") << v;
        expectFailure([&] { t.formattedTime("%Y"); }, "Cannot format time string.",
                      "Invalid time.");
    }
}

// The record follows the C conventions: tm_mon counts from 0, so September is 8, and tm_year
// counts from 1900, so 2001 is 101. tm_yday also counts from 0: the 243 days of January to August
// plus 8 give 251.
TEST(CTimeTGmtime, FillsTheCalendarRecord) {
    struct tm r {};
    CTimeT(1000000000).gmtime(r);
    EXPECT_EQ(r.tm_sec, 40);
    EXPECT_EQ(r.tm_min, 46);
    EXPECT_EQ(r.tm_hour, 1);
    EXPECT_EQ(r.tm_mday, 9);
    EXPECT_EQ(r.tm_mon, 8);
    EXPECT_EQ(r.tm_year, 101);
    EXPECT_EQ(r.tm_wday, 0);
    EXPECT_EQ(r.tm_yday, 251);
    CTimeT(CTimeT::kMaxCalendarValue).gmtime(r);
    EXPECT_EQ(r.tm_year + 1900, 3000);
}

TEST(CTimeTFormattedTime, FormatsUtcAndLocalRecords) {
    ZoneGuard guard("America/New_York");
    EXPECT_EQ(CTimeT(1000000000).formattedTimeUTC("%Y-%m-%d %H:%M:%S"), "2001-09-09 01:46:40");
    EXPECT_EQ(CTimeT(1000000000).formattedTime("%Y-%m-%d %H:%M:%S %Z"),
              "2001-09-08 21:46:40 EDT");
    // strftime returns 0 both for an empty result and for a buffer that is too small. An empty
    // format must therefore come back as an empty text and not be taken for a lack of space.
    EXPECT_EQ(CTimeT(0).formattedTimeUTC(""), "");
}

// When both arguments are bad, the format is the one reported: -1 has no calendar record, yet a
// null format still yields the message about the format specifier. _formattedTime is called
// directly further down, because that is how a null record can be passed in.
TEST(CTimeTFormattedTime, ChecksTheFormatBeforeTheRecord) {
    CTimeT bad(-1);
    expectFailure([&] { bad.formattedTimeUTC(nullptr); }, "Cannot format time string.",
                  "Invalid format specifier.");
    CTimeT good(0);
    struct tm r {};
    good.gmtime(r);
    expectFailure([&] { good._formattedTime(nullptr, &r); }, "Cannot format time string.",
                  "Invalid format specifier.");
    expectFailure([&] { good._formattedTime("%Y", nullptr); }, "Cannot format time string.",
                  "Invalid time.");
}

// One hundred times "%Y" gives 400 characters, and the result must arrive whole, neither cut off
// nor empty.
TEST(CTimeTFormattedTime, KeepsResultsLongerThanTheBuffer) {
    std::string format;
    for (int i = 0; i < 100; ++i)
        format += "%Y";
    std::string expected;
    for (int i = 0; i < 100; ++i)
        expected += "2001";
    EXPECT_EQ(CTimeT(1000000000).formattedTimeUTC(format.c_str()), expected);
}

TEST(CTimeTParseDate, ReadsUtcTexts) {
    // Values from Python's calendar.timegm.
    const DateCase cases[] = {
        {1000000000, "Sun Sep 09 01:46:40 2001"},
        {1000000000, "sep 9 01:46:40 2001 extra"},
        {1000000000, "  Sun  Sep  9  1:46:40  2001"},
        {1000000000, "Mon Sep 09 01:46:40 2001"}, // weekday not checked
        {1000000000, "Sep 9 01:46:40:99 2001"},   // fourth time field ignored
        {999993600, "Sep 9 2001"},
        {999993600, "SEP 9 2001"},
        {999993600, "Sep 09x 2001"},
        {999997240, "Sep 9 1::40 2001"},
        {951825600, "Tue Feb 29 12:00:00 2000"},
        {2678400, "Jan 32 1970"},         // day 32 of January is 1 February
        {86400, "Jan 1 24:00:00 1970"},   // hour 24 is the next day
        {0, "thu jan 01 00:00:00 1970"},
        {32535215999, "Dec 31 23:59:59 3000"},
        {2147483648, "Jan 19 03:14:08 2038"},
    };
    for (const char* zone : kZones) {
        ZoneGuard guard(zone);
        for (const auto& c : cases) {
            // Starts at 5, a value no case expects, so a parse that returns true without storing
            // its result is noticed.
            CTimeT t(5);
            EXPECT_TRUE(t.parseDateUTC(c.text)) << zone << " '" << c.text << "'";
            EXPECT_EQ(t.value(), c.seconds) << zone << " '" << c.text << "'";
            CTimeT u(5);
            EXPECT_TRUE(u.parseDate(false, c.text)) << zone << " '" << c.text << "'";
            EXPECT_EQ(u.value(), c.seconds) << zone << " '" << c.text << "'";
        }
    }
}

TEST(CTimeTParseDate, FailsAndLeavesZero) {
    struct FailCase {
        const char* text;
        bool utcOnly; // fails as UTC; read as local time it may lie inside the range
    };
    // The utcOnly texts sit right at the ends of the range, where the zone decides. 23:59:59 on 31
    // December 1969 is -1 as UTC, but in New York it is 04:59:59 UTC on the next day, which is
    // 17999 and valid.
    const FailCase cases[] = {
        {"", false},
        {"   ", false},
        {"Sun Sep 09 01:46 2001", false}, // the time needs three fields
        {"Sep 9 01:46: 2001", false},
        {"Foo Sep 09 2001", false},
        {"September 9 2001", false},
        {"Monday Sep 9 2001", false},
        {"Sun", false},
        {"Sep", false},
        {"Sep 9", false},
        {"Sep 9 01:46:40", false},
        {"Sep\t9\t2001", false},         // blanks are spaces only
        {"Sep 99999999999 2001", false}, // beyond 32 bits
        {"Dec 30 1969", false},          // before the calendar range
        {"Jan 2 3001", false},           // after it
        {"Dec 31 23:59:59 1969", true},
        {"Jan 1 00:00:00 3001", true},
    };
    for (const char* zone : kZones) {
        ZoneGuard guard(zone);
        for (const auto& c : cases) {
            CTimeT t(5);
            EXPECT_FALSE(t.parseDateUTC(c.text)) << zone << " '" << c.text << "'";
            // A failed parse does not keep the earlier value: the 5 is replaced by 0. Since 0 is
            // also a valid time, callers have to look at the return value.
            EXPECT_EQ(t.value(), 0) << zone << " '" << c.text << "'";
            if (c.utcOnly)
                continue;
            CTimeT u(5);
            EXPECT_FALSE(u.parseDate(c.text)) << zone << " '" << c.text << "'";
            EXPECT_EQ(u.value(), 0) << zone << " '" << c.text << "'";
        }
    }
}

TEST(CTimeTParseDate, ReadsLocalTexts) {
    struct LocalCase {
        const char* zone;
        const char* text;
        int64_t seconds;
    };
    // The offset in force on the date itself has to be taken off: 21:46:40 in New York in
    // September is four hours behind UTC, while 19:00:00 in December is five.
    const LocalCase cases[] = {
        {"UTC", "Sun Sep 09 01:46:40 2001", 1000000000},
        {"America/New_York", "Sat Sep 08 21:46:40 2001", 1000000000},
        {"America/New_York", "Wed Dec 31 19:00:00 1969", 0},
        {"Australia/Lord_Howe", "Sun Sep 09 12:16:40 2001", 1000000000}, // +10:30
        {"Australia/Lord_Howe", "Wed Jan 01 11:00:00 2020", 1577836800}, // +11:00
    };
    for (const auto& c : cases) {
        ZoneGuard guard(c.zone);
        CTimeT t;
        // In the case that expects 0, the value equals that of a fresh object and that of a failed
        // parse, so this return value is what proves success.
        EXPECT_TRUE(t.parseDate(c.text)) << c.zone << " '" << c.text << "'";
        EXPECT_EQ(t.value(), c.seconds) << c.zone << " '" << c.text << "'";
        CTimeT u;
        EXPECT_TRUE(u.parseDate(true, c.text)) << c.zone << " '" << c.text << "'";
        EXPECT_EQ(u.value(), c.seconds) << c.zone << " '" << c.text << "'";
    }
}

namespace {

// Daylight-saving changes of 2020 (from Python's zoneinfo) and a sweep of the calendar range.
std::vector<int64_t> roundTripValues() {
    std::vector<int64_t> values = {0, 1, 59, 86399, 86400, 951825600, 1000000000, 2147483647,
                                   2147483648, 4107542400, CTimeT::kMaxCalendarValue};
    // Samples on both sides of each change. Steps of 1800 seconds fit Lord Howe's half-hour shift
    // and steps of 3600 fit New York's full hour; one second more or less checks the edges.
    for (const int64_t change : {int64_t(1583650800), int64_t(1604210400), int64_t(1586012400),
                                 int64_t(1601739000)})
        for (const int64_t d : {-3601, -3600, -1801, -1800, -1, 0, 1, 1799, 1800, 3600})
            values.push_back(change + d);
    // The step is 75 days, 7 hours, 30 minutes and 43 seconds, so the sweep meets varying dates
    // and times of day and not the same hour again and again.
    for (int64_t v = 12345; v <= CTimeT::kMaxCalendarValue; v += 6507043)
        values.push_back(v);
    return values;
}

} // namespace

// UTC has no repeated or skipped hours, so parseDateUTC() must return exactly the value that
// dateUTC() wrote, whatever the local zone.
TEST(CTimeTParseDate, RestoresEveryUtcDateInEveryZone) {
    const std::vector<int64_t> values = roundTripValues();
    for (const char* zone : kZones) {
        ZoneGuard guard(zone);
        for (const int64_t v : values) {
            const std::string text = CTimeT(v).dateUTC();
            CTimeT back;
            ASSERT_TRUE(back.parseDateUTC(text)) << zone << " " << v << " '" << text << "'";
            ASSERT_EQ(back.value(), v) << zone << " '" << text << "'";
        }
    }
}

TEST(CTimeTParseDate, RestoresLocalDates) {
    const std::vector<int64_t> values = roundTripValues();
    for (const char* zone : kZones) {
        ZoneGuard guard(zone);
        for (const int64_t v : values) {
            const std::string text = CTimeT(v).date();
            CTimeT back;
            ASSERT_TRUE(back.parseDate(text)) << zone << " " << v << " '" << text << "'";
            // A repeated hour at a daylight-saving change reads as one of its two instants;
            // either prints the same text.
            ASSERT_EQ(back.date(), text) << zone << " " << v;
            // The bound is the larger of the two shifts. In New York, 01:30:00 on 1 November 2020
            // is both 1604208600 and 1604212200, which are 3600 apart; a larger distance would
            // mean a wrong offset and not an ambiguous hour.
            ASSERT_LE(std::abs(back.value() - v), 3600) << zone << " '" << text << "'";
        }
    }
}

TEST(CTimeTParseDuration, ReadsFieldsFromTheRight) {
    struct DurationCase {
        const char* text;
        int64_t seconds;
    };
    // From the right the units are 1, 60, 3600 and 86400 seconds, then a month of 30 days
    // (2592000) and a year of 365 days (31536000). Each field has its own sign and an empty one
    // counts as zero: "1:-30" is 60 - 30 = 30, and "1::30" is 3600 + 0 + 30 = 3630.
    const DurationCase cases[] = {
        {"45", 45},
        {"1:30", 90},
        {"2:0:0", 7200},
        {"1:0:0:0", 86400},
        {"1:0:0:0:0", 2592000},
        {"1:0:0:0:0:0", 31536000},
        {"9:1:0:0:0:0:0", 31536000}, // a seventh field is ignored
        {"1::30", 3630},
        {":30", 30},
        {"1:", 60},
        {":", 0},
        {"1:30x", 90},
        {"1.5", 1},
        {"1:-30", 30},
        {"abc", 0},
        {" 7", 7},
        {"+7", 7},
        {"INFINITY", -1},
        {"infinite", -1},
        {"Infinity", -1},
        {" infinite", 0}, // the keyword is not trimmed: a field without digits
        {"infinitely", 0},
        {"2147483647", 2147483647},
        {"-2147483648", -2147483648LL},
        {"68:0:0:0:0:0", 68LL * 31536000},
        {"100:0:0:0:0:0", 100LL * 31536000}, // products beyond 32 bits are kept
        {"1:1:1:1:1:1", 31536000 + 2592000 + 86400 + 3600 + 60 + 1},
    };
    for (const auto& c : cases) {
        CTimeT t(5);
        // Success does not mean that a number was found: "abc" and ":" return true and leave 0.
        EXPECT_TRUE(t.parseDuration(c.text)) << "'" << c.text << "'";
        EXPECT_EQ(t.value(), c.seconds) << "'" << c.text << "'";
    }
}

TEST(CTimeTParseDuration, FailsOnEmptyTextsAndNumbersBeyond32Bits) {
    struct FailCase {
        const char* text;
        // Value expected after the failure. Fields are added from the right, so in "2147483648:15"
        // the 15 seconds are stored before the minutes turn out to be too large.
        int64_t left;
    };
    // The 32-bit limit applies to each number as written, before it is multiplied by its unit, so
    // a total may exceed 32 bits while a single field may not.
    const FailCase cases[] = {
        {"", 0},
        {"2147483648", 0},
        {"-2147483649", 0},
        {"99999999999999999999", 0},
        {"2147483648:15", 15}, // the seconds already read stay
    };
    for (const auto& c : cases) {
        CTimeT t(5);
        EXPECT_FALSE(t.parseDuration(c.text)) << "'" << c.text << "'";
        EXPECT_EQ(t.value(), c.left) << "'" << c.text << "'";
    }
}

TEST(CTimeTDurationString, WritesHoursMinutesSecondsAndReadsBack) {
    struct TextCase {
        int64_t seconds;
        const char* text;
    };
    // Hours are the largest unit and are not folded into days, so 90000 gives "25:0:0", and fields
    // are not padded. Negative values carry the sign on each nonzero part: -90 is "0:-1:-30",
    // which reads back because the parser adds signed fields. Minus one second has no text of its
    // own, since -1 is the infinite value.
    const TextCase cases[] = {
        {-1, "infinite"},
        {0, "0:0:0"},
        {3725, "1:2:5"},
        {90000, "25:0:0"},
        {-90, "0:-1:-30"},
        {-3725, "-1:-2:-5"},
        {2147483647, "596523:14:7"},
        {10000000000, "2777777:46:40"}, // beyond 32 bits
    };
    for (const auto& c : cases) {
        EXPECT_EQ(CTimeT(c.seconds).durationString(), c.text) << c.seconds;
        CTimeT back;
        EXPECT_TRUE(back.parseDuration(c.text)) << c.text;
        EXPECT_EQ(back.value(), c.seconds) << c.text;
    }
}

// infinite() is an ordinary -1 to these operators and therefore sorts below zero. Code that
// compares a duration with a limit has to test for infinite first, or it will count as the
// shortest.
TEST(CTimeTOperators, CompareSigned) {
    const CTimeT inf(CTimeT::infinite());
    const CTimeT zero;
    EXPECT_TRUE(inf < zero);
    EXPECT_TRUE(inf <= zero);
    EXPECT_FALSE(inf > zero);
    EXPECT_FALSE(inf >= zero);
    EXPECT_TRUE(inf != zero);
    EXPECT_FALSE(inf == zero);
    EXPECT_TRUE(inf < 0);
    EXPECT_TRUE(zero > -1);
    EXPECT_TRUE(zero >= 0);
    EXPECT_TRUE(zero <= 0);
    EXPECT_TRUE(zero == 0);
    EXPECT_TRUE(zero != 1);
    // The distance between these two does not fit into 64 bits, so a comparison made by
    // subtracting would give the wrong sign.
    EXPECT_TRUE(CTimeT(INT64_MIN) < CTimeT(INT64_MAX));
    EXPECT_TRUE(CTimeT(7) == CTimeT(7));
}

TEST(CTimeTOperators, ComputeWithTimesAndSeconds) {
    const CTimeT a(100), b(7);
    EXPECT_EQ((a + b).value(), 107);
    EXPECT_EQ((a + 7).value(), 107);
    EXPECT_EQ((a - b).value(), 93);
    EXPECT_EQ((b - 100).value(), -93);
    EXPECT_EQ((a * b).value(), 700);
    EXPECT_EQ((a * -2).value(), -200);
    EXPECT_EQ((a / b).value(), 14);
    EXPECT_EQ((CTimeT(-7) / 2).value(), -3); // truncated toward zero
    EXPECT_EQ((CTimeT(7) / -2).value(), -3);
    EXPECT_EQ((-a).value(), -100);
    // Overflow of plain signed addition is undefined in C++, so the wrapped result expected here,
    // and for the negation below, is a promise of the operators and not of the language.
    EXPECT_EQ((CTimeT(INT64_MAX) + 1).value(), INT64_MIN); // wraps like the variants
    EXPECT_EQ((-CTimeT(INT64_MIN)).value(), INT64_MIN);

    CTimeT c(10);
    // Compound assignment returns the object itself and not a copy, so calls can be chained on it.
    EXPECT_EQ(&(c += b), &c);
    EXPECT_EQ(c.value(), 17);
    c -= 20;
    EXPECT_EQ(c.value(), -3);
    c += 3;
    c -= CTimeT(1);
    EXPECT_EQ(c.value(), -1);
    EXPECT_EQ((++c).value(), 0);
    EXPECT_EQ((--c).value(), -1);
    // The postfix forms return the value from before the step, while the prefix forms above return
    // the new one.
    EXPECT_EQ((c++).value(), -1);
    EXPECT_EQ(c.value(), 0);
    EXPECT_EQ((c--).value(), 0);
    EXPECT_EQ(c.value(), -1);
    c = 42;
    EXPECT_EQ(c.value(), 42);
    c = a;
    EXPECT_EQ(c.value(), 100);
    c.set(3);
    EXPECT_EQ(c.value(), 3);
}

TEST(CTimeTOperators, DivisionByZeroThrows) {
    const CTimeT a(100);
    auto e = expectFailure([&] { a / 0; }, "Cannot divide time value.", "Division by zero.");
    EXPECT_EQ(e.method(), "CTimeT::operator/");
    expectFailure([&] { a / CTimeT(); }, "Cannot divide time value.", "Division by zero.");
    // The quotient would be 2^63, one more than INT64_MAX. Unlike addition and negation, which
    // wrap, division reports this case as an error.
    expectFailure([&] { CTimeT(INT64_MIN) / -1; }, "Cannot divide time value.",
                  "Integer overflow.");
}

TEST(CTimeTNow, ReadsTheSystemClock) {
    // Two readings of the system clock enclose setNow(), so the test needs no exact time and still
    // passes if a second turns over in between. It does rely on the clock not being set back
    // meanwhile.
    const int64_t before = std::time(nullptr);
    CTimeT t;
    const int64_t set = t.setNow();
    const int64_t after = std::time(nullptr);
    EXPECT_EQ(set, t.value());
    EXPECT_GE(set, before);
    EXPECT_LE(set, after);
    const CTimeT n = CTimeT::now();
    EXPECT_GE(n.value(), set);
    EXPECT_EQ(CTimeT::infinite(), -1);
    EXPECT_EQ(CTimeT().value(), 0);
}

// The clock of a shipped program is the system's: no variable of its environment moves it.
TEST(CTimeTNow, FollowsNoVariableOfTheEnvironment) {
    ::setenv("QEL_TEST_CLOCK_OFFSET", "-3600", 1);
    // If the offset were honoured, now() would lie 3600 seconds before this reading and fail the
    // lower bound below.
    const int64_t before = std::time(nullptr);
    const int64_t now = CTimeT::now().value();
    ::unsetenv("QEL_TEST_CLOCK_OFFSET");
    EXPECT_GE(now, before);
    EXPECT_LE(now, std::time(nullptr));
}
