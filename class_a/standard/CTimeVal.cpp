// class_a/standard/CTimeVal.cpp
#include "class_a/standard/CTimeVal.h"

#include <cstdio>
#include <ctime>

namespace qel {

namespace {

constexpr int64_t kPerSecond = 1000000;

// Quotient and remainder with the remainder in 0..kPerSecond-1, also for negative counts.
int64_t floorDiv(int64_t n) { return n / kPerSecond - (n % kPerSecond < 0 ? 1 : 0); }
int32_t floorMod(int64_t n) {
    const int64_t r = n % kPerSecond;
    return static_cast<int32_t>(r < 0 ? r + kPerSecond : r);
}

} // namespace

void CTimeVal::setNow() {
    struct timespec now {};
    clock_gettime(CLOCK_REALTIME, &now);
    _seconds = static_cast<int64_t>(now.tv_sec);
    _microseconds = static_cast<int32_t>(now.tv_nsec / 1000);
}

void CTimeVal::setMicroseconds(int64_t count) {
    _seconds = floorDiv(count);
    _microseconds = floorMod(count);
}

int64_t CTimeVal::microseconds() const {
    // Exact for any time within some 292,000 years of 1970; wraps rather than overflows beyond.
    return static_cast<int64_t>(static_cast<uint64_t>(_seconds) * kPerSecond +
                                static_cast<uint64_t>(static_cast<int64_t>(_microseconds)));
}

CTimeVal CTimeVal::operator+(const CTimeVal& other) const {
    const int64_t sum = static_cast<int64_t>(_microseconds) + other._microseconds;
    CTimeVal result;
    result._seconds = _seconds + other._seconds + floorDiv(sum);
    result._microseconds = floorMod(sum);
    return result;
}

int64_t CTimeVal::operator-(const CTimeVal& other) const {
    const int64_t seconds = _seconds - other._seconds;
    const int64_t micro = static_cast<int64_t>(_microseconds) - other._microseconds;
    return seconds * kPerSecond + micro;
}

CTimeVal& CTimeVal::operator-=(const CTimeVal& other) {
    setMicroseconds(*this - other);
    return *this;
}

void CTimeVal::elapsed(CTimeVal& out) const {
    CTimeVal now;
    now.setNow();
    out.setMicroseconds(now - *this);
}

CTimeVal& CTimeVal::lap(CTimeVal& out) {
    CTimeVal now;
    now.setNow();
    out.setMicroseconds(now - *this);
    *this = now;
    return out;
}

std::string CTimeVal::durationText(int64_t count) {
    const bool negative = count < 0;
    const uint64_t n = negative ? 0 - static_cast<uint64_t>(count) : static_cast<uint64_t>(count);
    char buffer[128];
    std::snprintf(buffer, sizeof buffer, "%s%llu minutes, %llu seconds, %llu ms, %llu us",
                  negative ? "-" : "", static_cast<unsigned long long>(n / 60000000),
                  static_cast<unsigned long long>(n % 60000000 / 1000000),
                  static_cast<unsigned long long>(n % 1000000 / 1000),
                  static_cast<unsigned long long>(n % 1000));
    return buffer;
}

} // namespace qel
