// class_a/exp_eval/CExpEvalDates.cpp
// The date and time functions of CExpEval: DATE, TIME, DAY, MONTH, YEAR, TIME.UTC,
// TIME.FORMAT.UTC and TIME.FORMAT.LOCAL.
#include "class_a/exp_eval/CExpEval.h"
#include "class_a/exp_eval/CFunctionArguments.h"
#include "class_a/standard/CTimeT.h"
#include "class_a/standard/qel_text.h"

#include <charconv>
#include <ctime>
#include <string>

namespace qel {

namespace {

using T = CVariantType;

struct Calendar {
    const char* name;
    const char* method;
    const char* textFormat;
    const char* integerFormat;
    bool slashesToDashes;
};

// Zero or one argument: "integer" or "string" (any letter case) choose the form, any other
// text is the format itself.
void calendar(const Calendar& c, CMultiVariant& results, CMultiVariant& arguments) {
    CFunctionArguments args(arguments, c.name, c.method);
    std::string format = c.textFormat;
    bool integer = false;
    if (!args.empty()) {
        const std::string choice = args.pop().string();
        if (qel_text::equalNoCase(choice, "integer")) {
            format = c.integerFormat;
            integer = true;
        } else if (!qel_text::equalNoCase(choice, "string")) {
            format = choice;
        }
        args.end();
    }
    const time_t now = ::time(nullptr);
    struct tm local = {};
    char buffer[100] = {};
    size_t length = 0;
    if (::localtime_r(&now, &local) != nullptr)
        length = ::strftime(buffer, sizeof buffer, format.c_str(), &local);
    // A format that does not fit gives the empty text (the integer 0).
    std::string text(buffer, length);
    if (integer) {
        int64_t number = 0;
        std::from_chars(text.data(), text.data() + text.size(), number);
        results.push_back(CVariant(number));
        return;
    }
    if (c.slashesToDashes)
        text = qel_text::replaceChar(text, '/', "-");
    CVariant value{CVariantType(T::STRING)};
    value = text;
    results.push_back(value);
}

void formatTime(CMultiVariant& results, CMultiVariant& arguments, bool utc, const char* name,
                const char* method) {
    CFunctionArguments args(arguments, name, method);
    const CTimeT time = args.pop().time();
    const std::string format = args.pop().string();
    args.end();
    CVariant value{CVariantType(T::STRING)};
    value = utc ? time.formattedTimeUTC(format.c_str()) : time.formattedTime(format.c_str());
    results.push_back(value);
}

} // namespace

void CExpEval::_date(CExpEval&, CMultiVariant& results, CMultiVariant& arguments) {
    calendar({"DATE", "CExpEval::_date", "%x", "%Y%m%d", true}, results, arguments);
}

void CExpEval::_time(CExpEval&, CMultiVariant& results, CMultiVariant& arguments) {
    calendar({"TIME", "CExpEval::_time", "%X", "%H%M", false}, results, arguments);
}

void CExpEval::_day(CExpEval&, CMultiVariant& results, CMultiVariant& arguments) {
    calendar({"DAY", "CExpEval::_day", "%A", "%d", false}, results, arguments);
}

void CExpEval::_month(CExpEval&, CMultiVariant& results, CMultiVariant& arguments) {
    calendar({"MONTH", "CExpEval::_month", "%B", "%m", false}, results, arguments);
}

void CExpEval::_year(CExpEval&, CMultiVariant& results, CMultiVariant& arguments) {
    calendar({"YEAR", "CExpEval::_year", "%Y", "%Y", false}, results, arguments);
}

void CExpEval::_timeUTC(CExpEval&, CMultiVariant& results, CMultiVariant& arguments) {
    CFunctionArguments args(arguments, "TIME.UTC", "CExpEval::_timeUTC");
    args.end();
    CTimeT now;
    now.setNow();
    results.push_back(CVariant(now));
}

void CExpEval::_timeFormatUTC(CExpEval&, CMultiVariant& results, CMultiVariant& arguments) {
    formatTime(results, arguments, true, "TIME.FORMAT.UTC", "CExpEval::_timeFormatUTC");
}

void CExpEval::_timeFormatLocal(CExpEval&, CMultiVariant& results, CMultiVariant& arguments) {
    formatTime(results, arguments, false, "TIME.FORMAT.LOCAL", "CExpEval::_timeFormatLocal");
}

} // namespace qel
