// class_a/ace_ext/tests/ReactorTestSupport.h
#pragma once
#include <ace/Event_Handler.h>
#include <ace/Time_Value.h>

#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace qel::test {

/// Generous upper bound for waits that only guard against a hang; correctness never depends
/// on it.
inline constexpr std::chrono::seconds kGuard{20};

/// One upcall as a handler saw it.
struct Upcall {
    std::string what; // "input", "output", "exception", "timeout", "close"
    ACE_HANDLE handle = ACE_INVALID_HANDLE;
    ACE_Reactor_Mask mask = 0;
    const void* arg = nullptr;

    bool operator==(const Upcall& other) const {
        return what == other.what && handle == other.handle && mask == other.mask &&
               arg == other.arg;
    }
};

inline std::ostream& operator<<(std::ostream& os, const Upcall& u) {
    return os << u.what << '(' << u.handle << ", " << u.mask << ", " << u.arg << ')';
}

/// Records its upcalls (in one list shared by any handlers given the same log) and answers
/// them with configurable results; input reads and drops what is waiting on the handle.
class RecordingHandler : public ACE_Event_Handler {
public:
    explicit RecordingHandler(std::vector<Upcall>* log = nullptr, std::string name = "")
        : _log(log != nullptr ? log : &_ownLog), _name(std::move(name)) {}

    int handle_input(ACE_HANDLE h) override {
        char buffer[256];
        if (drainInput)
            while (::read(h, buffer, sizeof buffer) > 0) {
            }
        _record({_name + "input", h, 0, nullptr});
        return inputResult;
    }
    int handle_output(ACE_HANDLE h) override {
        _record({_name + "output", h, 0, nullptr});
        return outputResult;
    }
    int handle_exception(ACE_HANDLE h) override {
        _record({_name + "exception", h, 0, nullptr});
        return exceptionResult;
    }
    int handle_timeout(const ACE_Time_Value&, const void* arg) override {
        _record({_name + "timeout", ACE_INVALID_HANDLE, 0, arg});
        return timeoutResult;
    }
    int handle_close(ACE_HANDLE h, ACE_Reactor_Mask mask) override {
        _record({_name + "close", h, mask, nullptr});
        return 0;
    }
    ACE_HANDLE get_handle() const override { return handle; }

    std::vector<Upcall> calls() const {
        std::lock_guard<std::mutex> lock(_mutex);
        return *_log;
    }
    size_t count(const std::string& what) const {
        std::lock_guard<std::mutex> lock(_mutex);
        size_t n = 0;
        for (const auto& u : *_log)
            n += u.what == _name + what ? 1 : 0;
        return n;
    }
    /// Waits until `what` was recorded at least n times; false after the guard time.
    bool waitFor(const std::string& what, size_t n) {
        std::unique_lock<std::mutex> lock(_mutex);
        return _changed.wait_for(lock, kGuard, [&] {
            size_t seen = 0;
            for (const auto& u : *_log)
                seen += u.what == _name + what ? 1 : 0;
            return seen >= n;
        });
    }

    ACE_HANDLE handle = ACE_INVALID_HANDLE;
    int inputResult = 0;
    int outputResult = 0;
    int exceptionResult = 0;
    int timeoutResult = 0;
    bool drainInput = true;

private:
    void _record(Upcall u) {
        {
            std::lock_guard<std::mutex> lock(_mutex);
            _log->push_back(std::move(u));
        }
        _changed.notify_all();
    }

    mutable std::mutex _mutex;
    std::condition_variable _changed;
    std::vector<Upcall> _ownLog;
    std::vector<Upcall>* _log;
    std::string _name;
};

/// An interval timer's handler that takes `slowness` for each firing, longer than the
/// interval it is given. At the firing that reaches `cap` it answers -1, which cancels the
/// timer: a loop that keeps firing it cannot run for ever, and a test sees it reach the cap.
class SlowTimer : public ACE_Event_Handler {
public:
    SlowTimer(std::chrono::microseconds slowness, int cap) : _slowness(slowness), _cap(cap) {}

    int handle_timeout(const ACE_Time_Value&, const void*) override {
        std::this_thread::sleep_for(_slowness);
        int n;
        {
            std::lock_guard<std::mutex> lock(_mutex);
            n = ++_fired;
        }
        _changed.notify_all();
        return n >= _cap ? -1 : 0;
    }

    int fired() const {
        std::lock_guard<std::mutex> lock(_mutex);
        return _fired;
    }
    /// Waits until the timer fired at least n times; false after the guard time.
    bool waitFor(int n) {
        std::unique_lock<std::mutex> lock(_mutex);
        return _changed.wait_for(lock, kGuard, [&] { return _fired >= n; });
    }
    int cap() const { return _cap; }

private:
    mutable std::mutex _mutex;
    std::condition_variable _changed;
    std::chrono::microseconds _slowness;
    int _cap;
    int _fired = 0;
};

/// A pipe whose ends close with it; both ends non-blocking.
class Pipe {
public:
    Pipe() {
        if (::pipe2(_fds, O_NONBLOCK | O_CLOEXEC) != 0)
            _fds[0] = _fds[1] = -1;
    }
    ~Pipe() {
        closeRead();
        closeWrite();
    }
    Pipe(const Pipe&) = delete;
    Pipe& operator=(const Pipe&) = delete;

    int readEnd() const { return _fds[0]; }
    int writeEnd() const { return _fds[1]; }
    void put(const char* text = "x") {
        [[maybe_unused]] const auto n = ::write(_fds[1], text, std::char_traits<char>::length(text));
    }
    void closeRead() {
        if (_fds[0] >= 0)
            ::close(_fds[0]);
        _fds[0] = -1;
    }
    void closeWrite() {
        if (_fds[1] >= 0)
            ::close(_fds[1]);
        _fds[1] = -1;
    }

private:
    int _fds[2];
};

} // namespace qel::test
