// class_a/exp_eval/tests/CExpEvalDatesTest.cpp
#include "class_a/exp_eval/CExpEval.h"
#include "class_a/exp_eval/tests/EvalSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <string>

using namespace qel;

using qel::CExpEval;
using namespace qel::test;

namespace {

// Runs the process in one time zone for the test's duration.
class TimeZone {
public:
    explicit TimeZone(const char* zone) {
        const char* old = std::getenv("TZ");
        _had = old != nullptr;
        if (_had)
            _old = old;
        ::setenv("TZ", zone, 1);
        ::tzset();
    }
    ~TimeZone() {
        if (_had)
            ::setenv("TZ", _old.c_str(), 1);
        else
            ::unsetenv("TZ");
        ::tzset();
    }

private:
    bool _had = false;
    std::string _old;
};

// 2023-08-08 09:05:07 UTC, a Tuesday (Python: calendar.timegm((2023, 8, 8, 9, 5, 7))).
const ValueCase kFormatted[] = {
    // A format whose third character is "-" is written in double quotes: in single quotes
    // it would be read as a byte sequence.
    {"$TIME.FORMAT.UTC(1691485507, \"%Y-%m-%d %H:%M:%S\")", "string:2023-08-08 09:05:07"},
    {"$TIME.FORMAT.UTC(1691485507, '%Y-%m')",
     "error: Cannot convert character to nybble. (Invalid hexadecimal character '%'.)"},
    {"$TIME.FORMAT.UTC(1691485507, '%x %X %A %B %j')",
     "string:08/08/23 09:05:07 Tuesday August 220"},
    {"$TIME.FORMAT.UTC('Tue Aug 08 09:05:07 2023', '%Y%m%d%H%M')", "string:202308080905"},
    // Times break down from 1970 to the end of 3000 only.
    {"$TIME.FORMAT.UTC(32535215999, \"%Y-%m-%d %H:%M:%S %A\")",
     "string:3000-12-31 23:59:59 Wednesday"},
    {"$TIME.FORMAT.UTC(32535216000, '%Y')", "error: Cannot format time string. (Invalid time.)"},
    {"$TIME.FORMAT.UTC('-1', '%Y')", "error: Cannot format time string. (Invalid time.)"},
    {"$TIME.FORMAT.UTC(0, ' %Y ')", "string:1970"},
    {"$TIME.FORMAT.UTC(0, 'plain words')", "string:plain words"},
    // Python: time.strftime with TZ CET-1CEST,M3.5.0,M10.5.0/3.
    {"$TIME.FORMAT.LOCAL(1691485507, \"%Y-%m-%d %H:%M:%S %Z\")", "string:2023-08-08 11:05:07 CEST"},
    {"$TIME.FORMAT.LOCAL(1673825400, \"%Y-%m-%d %H:%M:%S %Z %A\")",
     "string:2023-01-16 00:30:00 CET Monday"},
    {"$TIME.FORMAT.UTC(1691485507)",
     "error: Failed to execute function $TIME.FORMAT.UTC(). (Not enough arguments.)"},
    {"$TIME.FORMAT.LOCAL($TIME.UTC())",
     "error: Failed to execute function $TIME.FORMAT.LOCAL(). (Not enough arguments.)"},
    {"$TIME.FORMAT.LOCAL()",
     "error: Failed to execute function $TIME.FORMAT.LOCAL(). (Not enough arguments.)"},
    {"$TIME.FORMAT.UTC(0, '%Y', 1)",
     "error: Failed to execute function $TIME.FORMAT.UTC(). (Too many arguments.)"},
    {"$TIME.UTC(1)", "error: Failed to execute function $TIME.UTC(). (Too many arguments.)"},
    {"$YEAR('%Y', 1)", "error: Failed to execute function $YEAR(). (Too many arguments.)"},
    {"$DATE(1, 2)", "error: Failed to execute function $DATE(). (Too many arguments.)"},
};

struct CalendarCase {
    const char* text;
    const char* format; // strftime of the local time; the slashes of DATE become dashes
    bool integer;
};
const CalendarCase kCalendar[] = {
    {"$DATE()", "%x", false},
    {"$DATE('string')", "%x", false},
    {"$DATE('integer')", "%Y%m%d", true},
    {"$DATE('INTEGER')", "%Y%m%d", true},
    {"$DATE('%Y/%m/%d')", "%Y/%m/%d", false},
    {"$TIME()", "%X", false},
    {"$TIME('integer')", "%H%M", true},
    {"$TIME('%H:%M')", "%H:%M", false},
    {"$DAY()", "%A", false},
    {"$DAY('integer')", "%d", true},
    {"$MONTH()", "%B", false},
    {"$MONTH('Integer')", "%m", true},
    {"$YEAR()", "%Y", false},
    {"$YEAR('integer')", "%Y", true},
    {"$YEAR('String')", "%Y", false},
};

std::string expectedNow(const CalendarCase& c, time_t now) {
    struct tm local = {};
    ::localtime_r(&now, &local);
    char buffer[100];
    std::string text(buffer, ::strftime(buffer, sizeof buffer, c.format, &local));
    if (c.integer)
        return "integer:" + std::to_string(std::stoll(text));
    if (std::string(c.text).rfind("$DATE", 0) == 0)
        for (char& ch : text)
            if (ch == '/')
                ch = '-';
    return "string:" + text;
}

} // namespace

class CExpEvalDatesTest : public ::testing::Test {
protected:
    TimeZone _zone{"CET-1CEST,M3.5.0,M10.5.0/3"};
    CExpEval _evaluator{nullptr};
};

TEST_F(CExpEvalDatesTest, FormatsTimeValuesInUtcAndLocalTime) {
    for (const auto& c : kFormatted)
        EXPECT_EQ(evaluate(_evaluator, c.text), c.value) << c.text;
}

TEST_F(CExpEvalDatesTest, GivesFieldsOfTheLocalDateAsTextOrInteger) {
    for (const auto& c : kCalendar) {
        // Retried when the clock moves to the next second meanwhile.
        for (int attempt = 0; attempt < 5; ++attempt) {
            const time_t before = ::time(nullptr);
            const std::string value = evaluate(_evaluator, c.text);
            if (::time(nullptr) != before)
                continue;
            EXPECT_EQ(value, expectedNow(c, before)) << c.text;
            break;
        }
    }
}

TEST_F(CExpEvalDatesTest, TimeUtcIsNow) {
    const time_t before = ::time(nullptr);
    qel::CVariant now;
    _evaluator.execute(now, _evaluator.compile("$TIME.UTC()"));
    const time_t after = ::time(nullptr);
    EXPECT_EQ(now.type().value(), CVariantType::TIME);
    EXPECT_GE(now.time().value(), before);
    EXPECT_LE(now.time().value(), after);
}
