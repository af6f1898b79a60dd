// class_a/standard/CSleep.cpp
#include "class_a/standard/CSleep.h"

#include <chrono>
#include <thread>

namespace qel {

void CSleep::sleep(int32_t seconds, int32_t nanoseconds) {
    // 64-bit, so that large second counts neither wrap nor turn into an endless wait.
    const int64_t milliseconds = int64_t{seconds} * 1000 + nanoseconds / 1000000;
    if (milliseconds > 0)
        std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}

void CSleep::seconds(int32_t n) {
    sleep(n, 0);
}

void CSleep::milliseconds(int32_t n) {
    sleep(n / 1000, (n % 1000) * 1000000);
}

void CSleep::microseconds(int32_t n) {
    sleep(n / 1000000, (n % 1000000) * 1000);
}

void CSleep::nanoseconds(int32_t n) {
    sleep(0, n);
}

} // namespace qel
