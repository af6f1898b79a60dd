// class_a/standard/tests/support/ClockOffsetPreload.cpp
// Loaded with LD_PRELOAD into a program that a test runs with its clock behind or ahead of
// another's: the C library's time() answers the system clock moved by the seconds that the
// environment variable QEL_TEST_CLOCK_OFFSET gives (a signed whole number of at most a day,
// read once). Unset, or not such a number, the clock is left alone.
#include <cerrno>
#include <cstdlib>
#include <time.h>

namespace {

long long readOffset() {
    const char* text = std::getenv("QEL_TEST_CLOCK_OFFSET");
    if (text == nullptr || *text == '\0')
        return 0;
    errno = 0;
    char* end = nullptr;
    const long long value = std::strtoll(text, &end, 10);
    if (errno != 0 || *end != '\0' || value < -86400 || value > 86400)
        return 0;
    return value;
}

} // namespace

extern "C" time_t time(time_t* out) noexcept {
    static const long long offset = readOffset();
    struct timespec now {};
    ::clock_gettime(CLOCK_REALTIME, &now);
    const time_t moved = static_cast<time_t>(now.tv_sec + offset);
    if (out != nullptr)
        *out = moved;
    return moved;
}
