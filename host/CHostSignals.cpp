// host/CHostSignals.cpp
#include "host/CHostSignals.h"

#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <sys/signalfd.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>

namespace qel::host {

namespace {

sigset_t stopSignals() {
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, SIGINT);
    sigaddset(&set, SIGTERM);
    sigaddset(&set, SIGHUP);
    return set;
}

} // namespace

void CHostSignals::ignoreOthers() {
    // First, so that whoever sees the others ignored knows SIGHUP held.
    sigset_t reopen;
    sigemptyset(&reopen);
    sigaddset(&reopen, SIGHUP);
    pthread_sigmask(SIG_BLOCK, &reopen, nullptr);
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    for (int number : {SIGPIPE, SIGUSR1, SIGUSR2, SIGALRM})
        ::sigaction(number, &ignore, nullptr);
}

CHostSignals::CHostSignals() {
    ignoreOthers();
    const sigset_t set = stopSignals();
    pthread_sigmask(SIG_BLOCK, &set, nullptr);
    _signals = ::signalfd(-1, &set, SFD_CLOEXEC);
    if (::pipe2(_wake, O_CLOEXEC) != 0)
        _wake[0] = _wake[1] = -1;
    _thread = std::thread([this] { _run(); });
}

CHostSignals::~CHostSignals() {
    if (_wake[1] >= 0) {
        const char byte = 0;
        [[maybe_unused]] const ssize_t written = ::write(_wake[1], &byte, 1);
    }
    if (_thread.joinable())
        _thread.join();
    for (int fd : {_signals, _wake[0], _wake[1]})
        if (fd >= 0)
            ::close(fd);
}

void CHostSignals::setStartupHook(StartupHook hook) {
    std::lock_guard<std::mutex> guard(_lock);
    _hook = std::move(hook);
}

void CHostSignals::setReopenHook(ReopenHook hook) {
    std::lock_guard<std::mutex> guard(_lock);
    _reopen = std::move(hook);
}

void CHostSignals::serving() {
    std::lock_guard<std::mutex> guard(_lock);
    _stage = Stage::Serving;
}

const char* CHostSignals::wait() {
    std::unique_lock<std::mutex> guard(_lock);
    _arrived.wait(guard, [this] { return _received != nullptr; });
    return _received;
}

void CHostSignals::stopping() {
    std::lock_guard<std::mutex> guard(_lock);
    _stage = Stage::Stopping;
}

void CHostSignals::_run() {
    for (;;) {
        pollfd waits[2] = {{_signals, POLLIN, 0}, {_wake[0], POLLIN, 0}};
        if (::poll(waits, 2, -1) < 0) {
            if (errno == EINTR)
                continue;
            return;
        }
        if (waits[1].revents != 0)
            return;
        signalfd_siginfo info{};
        if (::read(_signals, &info, sizeof info) != static_cast<ssize_t>(sizeof info))
            continue;
        if (info.ssi_signo == SIGHUP) {
            // Under the lock, so that what the hook uses does not go while it runs.
            std::lock_guard<std::mutex> guard(_lock);
            if (_reopen)
                _reopen();
            continue;
        }
        const char* name = info.ssi_signo == SIGINT ? "SIGINT" : "SIGTERM";
        std::lock_guard<std::mutex> guard(_lock);
        if (_stage == Stage::Serving && _received == nullptr) {
            _received = name;
            _arrived.notify_all();
        }
        if (_stage != Stage::Starting)
            continue;
        // Start-up may be waiting on anything (a plug-in, a file): the process ends here. The
        // lock stays taken, so that nothing the hook uses goes away while it runs.
        if (_hook)
            _hook(name);
        std::_Exit(1);
    }
}

} // namespace qel::host
