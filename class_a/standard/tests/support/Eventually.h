// class_a/standard/tests/support/Eventually.h
#pragma once
#include <chrono>
#include <functional>
#include <thread>

namespace qel::test {

/// Polls the condition every few milliseconds until it holds (true) or the deadline has passed
/// (false); the condition is asked once more at the deadline.
inline bool eventually(std::chrono::milliseconds deadline, const std::function<bool()>& done) {
    const auto giveUp = std::chrono::steady_clock::now() + deadline;
    while (!done()) {
        if (std::chrono::steady_clock::now() >= giveUp)
            return done();
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

} // namespace qel::test
