// host/frontend/CSenderLogLimit.cpp
#include "host/frontend/CSenderLogLimit.h"

#include <chrono>

namespace qel::host {

namespace {
// Keeps a last-line time and a held count per sender behind one lock. A line passes when its entry
// is created or the interval has run out; otherwise it is counted. With an interval of 1000, calls
// at 0, 400, 900 and 1000 pass the first and the last, which reports 2 suppressed.
const char* const kOthers = "";
}

CSenderLogLimit::CSenderLogLimit(int64_t intervalMs, Clock clock)
    : _interval(intervalMs), _clock(std::move(clock)) {}

int64_t CSenderLogLimit::_now() const {
    if (_clock)
        return _clock();
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

bool CSenderLogLimit::admit(const std::string& sender, uint64_t& suppressed) {
    const int64_t now = _now();
    std::lock_guard<std::mutex> guard(_lock);
    auto it = _senders.find(sender);
    if (it == _senders.end()) {
        if (_senders.size() >= kMaxSenders) {
            // Runs only for an unknown sender with the table full. An erased sender loses its held
            // count as well.
            for (auto e = _senders.begin(); e != _senders.end();)
                e = now - e->second.last >= _interval ? _senders.erase(e) : std::next(e);
        }
        const bool room = _senders.size() < kMaxSenders;
        it = _senders.find(room ? sender : kOthers);
        if (it == _senders.end()) {
            _senders.emplace(room ? sender : kOthers, Entry{now, 0});
            suppressed = 0;
            return true;
        }
    }
    Entry& entry = it->second;
    // The clock is read before the lock, so another thread may have stored a later time; the
    // negative difference then counts as within the interval.
    if (now - entry.last < _interval) {
        ++entry.held;
        return false;
    }
    suppressed = entry.held;
    entry.last = now;
    entry.held = 0;
    return true;
}

} // namespace qel::host
