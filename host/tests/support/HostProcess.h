// host/tests/support/HostProcess.h
#pragma once
#include "class_a/standard/tests/support/TimeFactor.h"
#include "host/tests/HostTestSupport.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <csignal>
#include <mutex>
#include <spawn.h>
#include <string>
#include <sys/resource.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace qel::host::test {

/// qelhost running with its standard error on a pipe. A thread reads the pipe as the host
/// writes, so that a host that logs much while a test waits on something else never blocks on
/// a full pipe; the calls below take what it read.
class HostProcess {
public:
    /// Runs the program (the build's qelhost when empty; a name without a slash is looked for
    /// on PATH) with the arguments.
    explicit HostProcess(const std::vector<std::string>& args, std::string program = {}) {
        int pipeEnds[2];
        if (::pipe(pipeEnds) != 0) {
            ADD_FAILURE() << "pipe";
            return;
        }
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, pipeEnds[1], STDERR_FILENO);
        posix_spawn_file_actions_addclose(&actions, pipeEnds[0]);
        posix_spawn_file_actions_addclose(&actions, pipeEnds[1]);
        if (program.empty())
            program = buildFolder() + "/host/qelhost";
        std::vector<std::string> all = {program};
        all.insert(all.end(), args.begin(), args.end());
        std::vector<char*> argv;
        for (auto& a : all)
            argv.push_back(a.data());
        argv.push_back(nullptr);
        if (posix_spawnp(&_pid, program.c_str(), &actions, nullptr, argv.data(), environ) != 0) {
            ADD_FAILURE() << "cannot start " << program;
            _pid = -1;
        }
        posix_spawn_file_actions_destroy(&actions);
        ::close(pipeEnds[1]);
        _err = pipeEnds[0];
        _reader = std::thread([this] { _read(); });
    }
    HostProcess(const HostProcess&) = delete;
    HostProcess& operator=(const HostProcess&) = delete;
    ~HostProcess() {
        // A test that failed before it stopped the host does not wait for ever.
        if (_pid > 0) {
            ::kill(_pid, SIGKILL);
            wait();
        }
        if (_reader.joinable())
            _reader.join();
        if (_err >= 0)
            ::close(_err);
    }

    /// Reads standard error until a line equals the text (true) or the pipe ends (false).
    bool readUntil(const std::string& line) {
        for (;;) {
            const auto end = _output.find('\n', _scanned);
            if (end != std::string::npos) {
                const bool found = _output.compare(_scanned, end - _scanned, line) == 0;
                _scanned = end + 1;
                if (found)
                    return true;
                continue;
            }
            if (!_readMore())
                return false;
        }
    }
    /// Reads standard error until at least count lines hold the text (true), or until the
    /// pipe ends or nothing more comes within the limit (false). The limit is the plain
    /// build's: it grows by the build's time factor.
    bool readUntilCount(const std::string& text, size_t count, int limitMs = 120000) {
        const auto deadline = std::chrono::steady_clock::now() +
                              std::chrono::milliseconds(limitMs) * qel::test::timeFactor();
        for (;;) {
            if (linesHolding(text) >= count)
                return true;
            if (!_readMore(deadline))
                return false;
        }
    }
    /// The complete lines that hold the text, of everything the host wrote up to now.
    size_t linesHolding(const std::string& text) {
        _take();
        size_t count = 0;
        size_t start = 0;
        for (size_t end = _output.find('\n'); end != std::string::npos;
             start = end + 1, end = _output.find('\n', start))
            count += _output.substr(start, end - start).find(text) != std::string::npos;
        return count;
    }
    /// Reads standard error until each of the lines has appeared, in any order (true) or the
    /// pipe ends (false).
    bool readUntilEach(std::vector<std::string> lines) {
        while (!lines.empty()) {
            const auto end = _output.find('\n', _scanned);
            if (end == std::string::npos) {
                if (!_readMore())
                    return false;
                continue;
            }
            const std::string line = _output.substr(_scanned, end - _scanned);
            _scanned = end + 1;
            for (auto it = lines.begin(); it != lines.end(); ++it)
                if (*it == line) {
                    lines.erase(it);
                    break;
                }
        }
        return true;
    }
    /// Signals the host while it runs; never once it was waited for (a pid of -1 would signal
    /// every process).
    void signal(int number) {
        if (_pid > 0)
            ::kill(_pid, number);
    }
    pid_t pid() const { return _pid; }
    /// Reads everything, then the exit status (-1 when it did not exit normally).
    int wait() {
        while (_readMore()) {
        }
        int status = 0;
        struct rusage usage {};
        if (::wait4(_pid, &status, 0, &usage) == _pid)
            _peakKib = usage.ru_maxrss;
        _pid = -1;
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    /// The most memory the host held resident, in KiB, once wait has returned.
    long peakKib() const { return _peakKib; }
    /// Everything the host wrote, each line without its leading UTC time.
    const std::string& output() const { return _output; }
    /// Everything the host wrote, as written.
    const std::string& rawOutput() const { return _stripper.raw(); }
    /// Waits until the host writes more (true), or until it closed its standard error or the
    /// deadline passed (false); output() then holds what it wrote.
    bool readMore(std::chrono::steady_clock::time_point deadline) { return _readMore(deadline); }
    /// Everything the host wrote up to now, each line without its leading UTC time.
    const std::string& outputNow() {
        _take();
        return _output;
    }

private:
    using Clock = std::chrono::steady_clock;

    void _read() {
        char buffer[65536];
        for (;;) {
            const ssize_t n = ::read(_err, buffer, sizeof buffer);
            if (n < 0 && errno == EINTR)
                continue;
            std::lock_guard<std::mutex> guard(_lock);
            if (n <= 0) {
                _ended = true;
                _grown.notify_all();
                return;
            }
            _unread.append(buffer, static_cast<size_t>(n));
            _grown.notify_all();
        }
    }
    /// Moves what was read to the output; true when there was something.
    bool _take() {
        std::string bytes;
        {
            std::lock_guard<std::mutex> guard(_lock);
            bytes.swap(_unread);
        }
        if (bytes.empty())
            return false;
        _stripper.add(bytes, _output);
        return true;
    }
    /// Waits until the host wrote more (true) or closed its standard error or the deadline
    /// passed (false).
    bool _readMore(Clock::time_point deadline = Clock::time_point::max()) {
        {
            std::unique_lock<std::mutex> lock(_lock);
            const auto ready = [&] { return !_unread.empty() || _ended; };
            if (deadline == Clock::time_point::max())
                _grown.wait(lock, ready);
            else if (!_grown.wait_until(lock, deadline, ready))
                return false;
        }
        if (_take())
            return true;
        _stripper.finish(_output);
        return false;
    }

    pid_t _pid = -1;
    long _peakKib = 0;
    int _err = -1;
    LogTimeStripper _stripper;
    std::string _output;
    size_t _scanned = 0;
    std::mutex _lock;
    std::condition_variable _grown;
    std::string _unread;
    bool _ended = false;
    std::thread _reader;
};

} // namespace qel::host::test
