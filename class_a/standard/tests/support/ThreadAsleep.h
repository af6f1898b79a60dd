// class_a/standard/tests/support/ThreadAsleep.h
#pragma once
#include <sys/syscall.h>
#include <sys/types.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <functional>
#include <string>
#include <thread>

namespace qel::test {

/// The calling thread's kernel id.
inline pid_t kernelThreadId() {
    return static_cast<pid_t>(::syscall(SYS_gettid));
}

/// True once the thread of the kernel id sleeps in the kernel function named in part by `in`:
/// "futex" for a thread blocked on a lock or a condition, "nanosleep" for one that pauses
/// between tries; false when `ended` holds first or after 30 seconds.
inline bool asleepIn(const char* in, pid_t tid, const std::function<bool()>& ended) {
    const std::string task = "/proc/self/task/" + std::to_string(tid);
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!ended() && std::chrono::steady_clock::now() < limit) {
        std::string stat, wchan;
        std::getline(std::ifstream(task + "/stat"), stat);
        std::getline(std::ifstream(task + "/wchan"), wchan);
        const size_t close = stat.rfind(')');
        if (close != std::string::npos && close + 2 < stat.size() && stat[close + 2] == 'S' &&
            wchan.find(in) != std::string::npos)
            return !ended();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return false;
}

} // namespace qel::test
