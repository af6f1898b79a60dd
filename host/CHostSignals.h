// host/CHostSignals.h
#pragma once
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

namespace qel::host {

/// Takes SIGINT, SIGTERM and SIGHUP for the whole process on a thread of its own, so that a
/// signal stops the host at any stage. Made first, it blocks them for every thread created
/// after it. Until serving(), SIGINT or SIGTERM ends the process at once (the start-up hook
/// runs first, then exit code 1); from then on it is kept for wait(). Once stopping() is called
/// they are ignored. SIGHUP runs the reopen hook at any stage (a log rotation's signal), and
/// SIGPIPE, SIGUSR1, SIGUSR2 and SIGALRM are ignored (ignoreOthers).
class CHostSignals {
public:
    /// Runs on the signal thread with the name of a signal that came before serving().
    using StartupHook = std::function<void(const char* name)>;
    /// Runs on the signal thread for each SIGHUP; setReopenHook(nullptr) waits for a run to end.
    using ReopenHook = std::function<void()>;

    CHostSignals();
    ~CHostSignals();
    CHostSignals(const CHostSignals&) = delete;
    CHostSignals& operator=(const CHostSignals&) = delete;

    /// Ignores SIGPIPE (a write to a closed pipe or socket then fails with EPIPE instead of
    /// ending the process), SIGUSR1, SIGUSR2 and SIGALRM, which would end it otherwise, and
    /// holds SIGHUP back (blocked) until an instance takes it, so that a log rotation's signal
    /// in the first moments of the process does not end it.
    static void ignoreOthers();
    void setStartupHook(StartupHook hook);
    void setReopenHook(ReopenHook hook);
    /// Start-up is done: signals are kept for wait() from now on.
    void serving();
    /// Waits for a signal after serving(); returns its name ("SIGINT" or "SIGTERM").
    const char* wait();
    /// The host is stopping: later signals change nothing.
    void stopping();

private:
    enum class Stage { Starting, Serving, Stopping };

    void _run();

    std::mutex _lock;
    std::condition_variable _arrived;
    Stage _stage = Stage::Starting;
    const char* _received = nullptr;
    StartupHook _hook;
    ReopenHook _reopen;
    int _signals = -1;
    int _wake[2] = {-1, -1};
    std::thread _thread;
};

} // namespace qel::host
