// host/frontend/CSenderLogLimit.h
#pragma once
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <unordered_map>

namespace qel::host {

/// Lets one log line per sender through per interval and counts the lines it holds back, so
/// that a flood of bad datagrams cannot flood the log. The senders remembered are bounded: when
/// the table is full, senders not heard within the interval are forgotten, and while it stays
/// full the rest share one entry. Locks once per call.
class CSenderLogLimit {
public:
    /// Milliseconds of a steady clock.
    using Clock = std::function<int64_t()>;
    static constexpr size_t kMaxSenders = 4096;

    explicit CSenderLogLimit(int64_t intervalMs = 1000, Clock clock = Clock());

    /// True when a line for the sender may be logged now; `suppressed` is then the number of
    /// its lines held back since its last line.
    bool admit(const std::string& sender, uint64_t& suppressed);

private:
    struct Entry {
        int64_t last = 0;
        uint64_t held = 0;
    };
    int64_t _now() const;

    int64_t _interval;
    Clock _clock;
    std::mutex _lock;
    std::unordered_map<std::string, Entry> _senders;
};

} // namespace qel::host
