// class_a/standard/CTimeT.cpp
#include "class_a/standard/CTimeT.h"

#include "class_a/standard/CException.h"
#include "class_a/standard/CStringMap.h"
#include "class_a/standard/qel_text.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace qel {

namespace {

const char* const kWeekdays[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
const char* const kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                               "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

int64_t wrapAdd(int64_t a, int64_t b) {
    return static_cast<int64_t>(static_cast<uint64_t>(a) + static_cast<uint64_t>(b));
}
int64_t wrapSub(int64_t a, int64_t b) {
    return static_cast<int64_t>(static_cast<uint64_t>(a) - static_cast<uint64_t>(b));
}
int64_t wrapMul(int64_t a, int64_t b) {
    return static_cast<int64_t>(static_cast<uint64_t>(a) * static_cast<uint64_t>(b));
}

bool inCalendarRange(int64_t seconds) {
    return seconds >= 0 && seconds <= CTimeT::kMaxCalendarValue;
}

bool breakDown(int64_t seconds, bool local, struct tm& out) {
    if (!inCalendarRange(seconds))
        return false;
    const time_t t = static_cast<time_t>(seconds);
    return (local ? localtime_r(&t, &out) : gmtime_r(&t, &out)) != nullptr;
}

std::string dateText(const struct tm& record) {
    char buffer[64];
    const int wday = record.tm_wday >= 0 && record.tm_wday < 7 ? record.tm_wday : 0;
    const int mon = record.tm_mon >= 0 && record.tm_mon < 12 ? record.tm_mon : 0;
    std::snprintf(buffer, sizeof buffer, "%s %s %02d %02d:%02d:%02d %d", kWeekdays[wday],
                  kMonths[mon], record.tm_mday, record.tm_hour, record.tm_min, record.tm_sec,
                  record.tm_year + 1900);
    return buffer;
}

void putTwoDigits(char* at, int64_t value) {
    at[0] = static_cast<char>('0' + value / 10);
    at[1] = static_cast<char>('0' + value % 10);
}

// The UTC text of a value in the calendar range, the same as dateText of gmtime_r's record,
// by arithmetic on the day count (no time-zone lock, no printf).
std::string utcDateText(int64_t seconds) {
    const int64_t days = seconds / 86400;
    const int64_t inDay = seconds % 86400;
    // The civil date of a day count from 1970-01-01, in eras of 400 years from 0000-03-01.
    const int64_t shifted = days + 719468;
    const int64_t era = shifted / 146097;
    const int64_t dayOfEra = shifted - era * 146097;
    const int64_t yearOfEra =
        (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
    const int64_t dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
    const int64_t monthFromMarch = (5 * dayOfYear + 2) / 153;
    const int64_t day = dayOfYear - (153 * monthFromMarch + 2) / 5 + 1;
    const int64_t month = monthFromMarch < 10 ? monthFromMarch + 2 : monthFromMarch - 10;
    const int64_t year = yearOfEra + era * 400 + (month < 2 ? 1 : 0);
    // "Www Mmm dd hh:mm:ss yyyy": the range keeps the year at four digits.
    char text[24];
    std::copy_n(kWeekdays[(days + 4) % 7], 3, text);
    text[3] = ' ';
    std::copy_n(kMonths[month], 3, text + 4);
    text[7] = ' ';
    putTwoDigits(text + 8, day);
    text[10] = ' ';
    putTwoDigits(text + 11, inDay / 3600);
    text[13] = ':';
    putTwoDigits(text + 14, inDay / 60 % 60);
    text[16] = ':';
    putTwoDigits(text + 17, inDay % 60);
    text[19] = ' ';
    putTwoDigits(text + 20, year / 100);
    putTwoDigits(text + 22, year % 100);
    return std::string(text, sizeof text);
}

// The next blank-delimited token after leading blanks; false when none is left.
bool nextToken(std::string& text, std::string& out) {
    qel_text::trimLeft(text, ' ');
    return qel_text::token(text, ' ', out);
}

// The leading decimal number of a text (white space and a sign accepted, no digits give 0);
// false when it lies outside the signed 32-bit range.
bool leadingNumber(const std::string& text, int32_t& out) {
    errno = 0;
    const long long v = std::strtoll(text.c_str(), nullptr, 10);
    if (errno == ERANGE || v < INT32_MIN || v > INT32_MAX)
        return false;
    out = static_cast<int32_t>(v);
    return true;
}

int indexOfName(const std::string& token, const char* const* names, int count) {
    for (int i = 0; i < count; ++i)
        if (token.size() == 3 && qel_text::equalNoCase(token, names[i]))
            return i;
    return -1;
}

} // namespace

CTimeT& CTimeT::operator=(int64_t seconds) {
    _seconds = seconds;
    return *this;
}

int64_t CTimeT::setNow() {
    _seconds = static_cast<int64_t>(std::time(nullptr));
    return _seconds;
}

CTimeT CTimeT::nowAfter(const CTimeT& last) {
    const CTimeT clock = now();
    if (last > 0 && clock <= last)
        return last + 1;
    return clock;
}

CTimeT CTimeT::now() {
    CTimeT t;
    t.setNow();
    return t;
}

CTimeT& CTimeT::operator+=(const CTimeT& other) { return *this += other._seconds; }
CTimeT& CTimeT::operator+=(int64_t seconds) {
    _seconds = wrapAdd(_seconds, seconds);
    return *this;
}
CTimeT& CTimeT::operator-=(const CTimeT& other) { return *this -= other._seconds; }
CTimeT& CTimeT::operator-=(int64_t seconds) {
    _seconds = wrapSub(_seconds, seconds);
    return *this;
}
CTimeT CTimeT::operator+(const CTimeT& other) const { return *this + other._seconds; }
CTimeT CTimeT::operator+(int64_t seconds) const { return CTimeT(wrapAdd(_seconds, seconds)); }
CTimeT CTimeT::operator-(const CTimeT& other) const { return *this - other._seconds; }
CTimeT CTimeT::operator-(int64_t seconds) const { return CTimeT(wrapSub(_seconds, seconds)); }
CTimeT CTimeT::operator*(const CTimeT& other) const { return *this * other._seconds; }
CTimeT CTimeT::operator*(int64_t factor) const { return CTimeT(wrapMul(_seconds, factor)); }
CTimeT CTimeT::operator/(const CTimeT& other) const { return *this / other._seconds; }

CTimeT CTimeT::operator/(int64_t divisor) const {
    if (divisor == 0)
        QEL_THROW(CException, "CTimeT::operator/", CMessage("Cannot divide time value."),
                  CMessage("Division by zero."));
    if (divisor == -1 && _seconds == INT64_MIN)
        QEL_THROW(CException, "CTimeT::operator/", CMessage("Cannot divide time value."),
                  CMessage("Integer overflow."));
    return CTimeT(_seconds / divisor);
}

CTimeT CTimeT::operator-() const { return CTimeT(wrapSub(0, _seconds)); }
CTimeT& CTimeT::operator++() { return *this += 1; }
CTimeT& CTimeT::operator--() { return *this -= 1; }

CTimeT CTimeT::operator++(int) {
    CTimeT before(*this);
    ++*this;
    return before;
}

CTimeT CTimeT::operator--(int) {
    CTimeT before(*this);
    --*this;
    return before;
}

void CTimeT::gmtime(struct tm& out) const {
    if (!breakDown(_seconds, false, out))
        QEL_THROW(CException, "CTimeT::gmtime", CMessage("Cannot process gmtime."),
                  CMessage("Invalid time."));
}

std::string CTimeT::date() const {
    struct tm record {};
    if (!breakDown(_seconds, true, record))
        QEL_THROW(CException, "CTimeT::date", CMessage("Cannot display time string."),
                  CMessage("Invalid time."));
    return dateText(record);
}

std::string CTimeT::dateUTC() const {
    if (!inCalendarRange(_seconds))
        QEL_THROW(CException, "CTimeT::dateUTC", CMessage("Cannot display time string."),
                  CMessage("Invalid time."));
    return utcDateText(_seconds);
}

std::string CTimeT::formattedTime(const char* format) const {
    struct tm record {};
    return _formattedTime(format, breakDown(_seconds, true, record) ? &record : nullptr);
}

std::string CTimeT::formattedTimeUTC(const char* format) const {
    struct tm record {};
    return _formattedTime(format, breakDown(_seconds, false, record) ? &record : nullptr);
}

std::string CTimeT::_formattedTime(const char* format, const struct tm* record) const {
    if (format == nullptr)
        QEL_THROW(CException, "CTimeT::_formattedTime", CMessage("Cannot format time string."),
                  CMessage("Invalid format specifier."));
    if (record == nullptr)
        QEL_THROW(CException, "CTimeT::_formattedTime", CMessage("Cannot format time string."),
                  CMessage("Invalid time."));
    // strftime gives 0 both for an empty result and for one that does not fit: a longer
    // result gets a larger buffer instead of an undefined text.
    for (size_t size = 256; size <= 65536; size *= 4) {
        std::vector<char> buffer(size, '\0');
        const size_t n = std::strftime(buffer.data(), size, format, record);
        if (n > 0 || *format == '\0')
            return std::string(buffer.data(), n);
    }
    return std::string();
}

std::string CTimeT::durationString() const {
    if (_seconds == infinite())
        return "infinite";
    char buffer[80];
    std::snprintf(buffer, sizeof buffer, "%lld:%lld:%lld",
                  static_cast<long long>(_seconds / 3600),
                  static_cast<long long>(_seconds % 3600 / 60),
                  static_cast<long long>(_seconds % 3600 % 60));
    return buffer;
}

bool CTimeT::parseDate(std::string text) { return _parseDate(std::move(text), true); }

bool CTimeT::parseDateUTC(std::string text) { return _parseDate(std::move(text), false); }

bool CTimeT::_parseDate(std::string text, bool local) {
    _seconds = 0;
    std::string token;
    if (!nextToken(text, token))
        return false;
    if (indexOfName(token, kWeekdays, 7) >= 0 && !nextToken(text, token))
        return false;
    const int month = indexOfName(token, kMonths, 12);
    if (month < 0)
        return false;

    int32_t day = 0, hour = 0, minute = 0, second = 0, year = 0;
    if (!nextToken(text, token) || !leadingNumber(token, day))
        return false;
    if (!nextToken(text, token))
        return false;
    if (token.find(':') != std::string::npos) {
        std::vector<std::string> fields;
        qel_text::split(token, fields, ':');
        if (fields.size() < 3 || !leadingNumber(fields[0], hour) ||
            !leadingNumber(fields[1], minute) || !leadingNumber(fields[2], second))
            return false;
        if (!nextToken(text, token))
            return false;
    }
    if (!leadingNumber(token, year) || year < INT32_MIN + 1900)
        return false;

    struct tm record {};
    record.tm_sec = second;
    record.tm_min = minute;
    record.tm_hour = hour;
    record.tm_mday = day;
    record.tm_mon = month;
    record.tm_year = year - 1900;
    record.tm_isdst = -1;
    const int64_t result = static_cast<int64_t>(local ? mktime(&record) : timegm(&record));
    // Dates the calendar conversions cannot print back are refused.
    if (!inCalendarRange(result))
        return false;
    _seconds = result;
    return true;
}

bool CTimeT::parseDuration(std::string text) {
    static const int64_t kUnits[] = {1, 60, 3600, 86400, 2592000, 31536000};
    _seconds = 0;
    if (text.empty())
        return false;
    if (text.size() == 8 &&
        (qel_text::equalNoCase(text, "infinite") || qel_text::equalNoCase(text, "infinity"))) {
        _seconds = infinite();
        return true;
    }
    for (const int64_t unit : kUnits) {
        std::string field;
        if (!qel_text::tokenFromEnd(text, ':', field))
            break;
        if (field.empty())
            continue;
        int32_t number = 0;
        if (!leadingNumber(field, number))
            return false;
        _seconds += number * unit;
    }
    return true;
}

void CTimeT::dateMap(CStringMap& map) const {
    _dateToMap(date(), map);
}

void CTimeT::dateMapUTC(CStringMap& map) const {
    _dateToMap(dateUTC(), map);
}

void CTimeT::_dateToMap(const std::string& text, CStringMap& map) {
    map.clear();
    size_t at = 0;
    for (const std::string& key : {dayKey(), monthKey(), dateKey(), timeKey(), yearKey()}) {
        at = std::min(text.find_first_not_of(' ', at), text.size());
        const size_t end = std::min(text.find(' ', at), text.size());
        map.set(key, text.substr(at, end - at));
        at = end;
    }
}

} // namespace qel
