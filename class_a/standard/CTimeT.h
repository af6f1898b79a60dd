// class_a/standard/CTimeT.h
#pragma once
#include <cstdint>
#include <ctime>
#include <string>
#include <utility>

namespace qel {

class CStringMap;

/// A point in time (seconds since 1970, UTC) or a duration in seconds; -1 is an infinite duration.
class CTimeT {
public:
    /// Largest value the calendar conversions accept: 3000-12-31 23:59:59 UTC.
    static constexpr int64_t kMaxCalendarValue = 32535215999;

    CTimeT() = default;
    CTimeT(const CTimeT& other) = default;
    explicit CTimeT(int64_t seconds) : _seconds(seconds) {}
    virtual ~CTimeT() = default;

    CTimeT& operator=(const CTimeT& other) = default;
    CTimeT& operator=(int64_t seconds);

    void set(int64_t seconds) { _seconds = seconds; }
    int64_t value() const { return _seconds; }
    /// Sets the current time (the system clock's) and returns it.
    int64_t setNow();
    static CTimeT now();
    /// The time of a change made now to what last changed at the time: the later of the clock
    /// and one second past it, so that a change is never older than the one before it (0 or
    /// less is no change yet).
    static CTimeT nowAfter(const CTimeT& last);
    static int64_t infinite() { return -1; }

    bool operator==(const CTimeT& other) const { return _seconds == other._seconds; }
    bool operator!=(const CTimeT& other) const { return _seconds != other._seconds; }
    bool operator<(const CTimeT& other) const { return _seconds < other._seconds; }
    bool operator<=(const CTimeT& other) const { return _seconds <= other._seconds; }
    bool operator>(const CTimeT& other) const { return _seconds > other._seconds; }
    bool operator>=(const CTimeT& other) const { return _seconds >= other._seconds; }
    bool operator==(int64_t seconds) const { return _seconds == seconds; }
    bool operator!=(int64_t seconds) const { return _seconds != seconds; }
    bool operator<(int64_t seconds) const { return _seconds < seconds; }
    bool operator<=(int64_t seconds) const { return _seconds <= seconds; }
    bool operator>(int64_t seconds) const { return _seconds > seconds; }
    bool operator>=(int64_t seconds) const { return _seconds >= seconds; }

    // Sums, differences, products and negations wrap around modulo 2^64.
    CTimeT& operator+=(const CTimeT& other);
    CTimeT& operator+=(int64_t seconds);
    CTimeT& operator-=(const CTimeT& other);
    CTimeT& operator-=(int64_t seconds);
    CTimeT operator+(const CTimeT& other) const;
    CTimeT operator+(int64_t seconds) const;
    CTimeT operator-(const CTimeT& other) const;
    CTimeT operator-(int64_t seconds) const;
    CTimeT operator*(const CTimeT& other) const;
    CTimeT operator*(int64_t factor) const;
    /// Truncates toward zero; a zero divisor (or the smallest value divided by -1) throws.
    CTimeT operator/(const CTimeT& other) const;
    CTimeT operator/(int64_t divisor) const;
    CTimeT operator-() const;
    CTimeT& operator++();
    CTimeT& operator--();
    /// Return the value before the step.
    CTimeT operator++(int);
    CTimeT operator--(int);

    /// Breaks the value down as UTC; throws when it lies outside 0..kMaxCalendarValue.
    void gmtime(struct tm& out) const;

    /// "Www Mmm DD hh:mm:ss YYYY" in local time.
    std::string date() const;
    /// "Www Mmm DD hh:mm:ss YYYY" in UTC, e.g. "Thu Jan 01 00:00:00 1970".
    std::string dateUTC() const;
    std::string date(bool local) const { return local ? date() : dateUTC(); }

    /// strftime of the value broken down as local time or UTC.
    std::string formattedTime(const char* format) const;
    std::string formattedTimeUTC(const char* format) const;
    /// strftime of a record; a null format or record throws.
    std::string _formattedTime(const char* format, const struct tm* record) const;

    /// "h:m:s" without padding, or "infinite" for -1.
    std::string durationString() const;

    // Parsers set the value (0 first) and report failure by a false result; none throws.
    bool parseDate(std::string text);
    bool parseDateUTC(std::string text);
    bool parseDate(bool local, std::string text) {
        return local ? parseDate(std::move(text)) : parseDateUTC(std::move(text));
    }
    bool _parseDate(std::string text, bool local);
    /// "[[[[[years:]months:]days:]hours:]minutes:]seconds", or "infinite" / "infinity".
    bool parseDuration(std::string text);

    /// Clears the map and stores the five blank-separated parts of date() (dateUTC()) under
    /// dayKey(), monthKey(), dateKey(), timeKey() and yearKey().
    void dateMap(CStringMap& map) const;
    void dateMapUTC(CStringMap& map) const;
    static void _dateToMap(const std::string& text, CStringMap& map);
    static std::string dayKey() { return "day"; }
    static std::string monthKey() { return "month"; }
    static std::string dateKey() { return "date"; }
    static std::string timeKey() { return "time"; }
    static std::string yearKey() { return "year"; }

private:
    int64_t _seconds = 0;
};

} // namespace qel
