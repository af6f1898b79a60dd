// class_a/standard/CTimeVal.h
#pragma once
#include <cstdint>
#include <string>

namespace qel {

/// Wall-clock time or duration with microsecond resolution; counts of microseconds are signed
/// 64-bit, so differences neither wrap nor lose their sign.
class CTimeVal {
public:
    CTimeVal() = default;
    /// Both fields stored unchanged.
    CTimeVal(int64_t seconds, int32_t microseconds) : _seconds(seconds), _microseconds(microseconds) {}
    /// Split into seconds and 0..999999 microseconds (rounding toward minus infinity).
    explicit CTimeVal(int64_t microsecondCount) { setMicroseconds(microsecondCount); }
    CTimeVal(const CTimeVal& other) = default;
    CTimeVal& operator=(const CTimeVal& other) = default;

    int64_t seconds() const { return _seconds; }
    int32_t microsecondPart() const { return _microseconds; }

    /// The current wall-clock time.
    void setNow();
    void setMicroseconds(int64_t count);
    /// seconds * 1000000 + microseconds.
    int64_t microseconds() const;

    bool operator==(const CTimeVal& other) const {
        return _seconds == other._seconds && _microseconds == other._microseconds;
    }
    bool operator!=(const CTimeVal& other) const { return !(*this == other); }
    bool operator==(int64_t count) const { return *this == CTimeVal(count); }
    bool operator!=(int64_t count) const { return !(*this == CTimeVal(count)); }
    bool operator<(const CTimeVal& other) const {
        return _seconds < other._seconds ||
               (_seconds == other._seconds && _microseconds < other._microseconds);
    }
    bool operator>(const CTimeVal& other) const { return !(*this < other) && !(*this == other); }
    bool operator<=(const CTimeVal& other) const { return !(*this > other); }
    bool operator>=(const CTimeVal& other) const { return !(*this < other); }

    CTimeVal operator+(const CTimeVal& other) const;
    CTimeVal operator+(int64_t count) const { return *this + CTimeVal(count); }
    CTimeVal& operator+=(const CTimeVal& other) { return *this = *this + other; }
    CTimeVal& operator+=(int64_t count) { return *this = *this + CTimeVal(count); }
    /// The difference in microseconds; negative when the operand is later.
    int64_t operator-(const CTimeVal& other) const;
    int64_t operator-(int64_t count) const { return *this - CTimeVal(count); }
    CTimeVal& operator-=(const CTimeVal& other);
    CTimeVal& operator-=(int64_t count) { return *this -= CTimeVal(count); }

    /// Sets out to the time from this value to now.
    void elapsed(CTimeVal& out) const;
    /// elapsed into out, then this value becomes that same now; returns out.
    CTimeVal& lap(CTimeVal& out);

    std::string text() const { return durationText(microseconds()); }
    /// "M minutes, S seconds, m ms, u us"; a negative count gets a leading "-".
    static std::string durationText(int64_t count);

private:
    int64_t _seconds = 0;
    int32_t _microseconds = 0;
};

} // namespace qel
