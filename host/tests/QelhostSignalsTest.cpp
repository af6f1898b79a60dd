// host/tests/QelhostSignalsTest.cpp
// The signals qelhost takes: SIGINT and SIGTERM stop it, SIGHUP reopens its log file and says
// so, SIGPIPE, SIGUSR1, SIGUSR2 and SIGALRM change nothing, while it serves and during its
// start-up; a standard error whose reader went away does not end it.
#include "host/tests/HostTestSupport.h"
#include "host/tests/support/HostProcess.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <thread>
#include <filesystem>
#include <fstream>
#include <spawn.h>
#include <string>
#include <sys/ptrace.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

using namespace qel::host::test;

namespace fs = std::filesystem;

extern char** environ;

namespace {

using Lines = std::vector<std::string>;

enum class When { Serving, StartingUp };

struct Case {
    const char* name;
    int signal;
    When when;
    // The host's lines from the signal on, with "%LOG%" for the log file's path.
    Lines after;
    int exit;
};

const char* const kServing = "(info) host: Serving until SIGINT or SIGTERM.";
const char* const kHanging = "(info) fixture: hanginit initialize";
const char* const kReopened = "(info) host: Received SIGHUP; reopened the log file '%LOG%'.";
const char* const kTerm = "(info) host: Received SIGTERM; stopping.";
const char* const kStopped = "(info) host: Stopped.";
const char* const kTermAtStart = "(error) host: Received SIGTERM during start-up; stopping.";

// A signal that does not stop the host is followed by a SIGTERM, which does.
const Case kCases[] = {
    {"SIGTERM", SIGTERM, When::Serving, {kTerm, kStopped}, 0},
    {"SIGINT", SIGINT, When::Serving, {"(info) host: Received SIGINT; stopping.", kStopped}, 0},
    {"SIGHUP", SIGHUP, When::Serving, {kReopened, kTerm, kStopped}, 0},
    {"SIGPIPE", SIGPIPE, When::Serving, {kTerm, kStopped}, 0},
    {"SIGUSR1", SIGUSR1, When::Serving, {kTerm, kStopped}, 0},
    {"SIGUSR2", SIGUSR2, When::Serving, {kTerm, kStopped}, 0},
    {"SIGALRM", SIGALRM, When::Serving, {kTerm, kStopped}, 0},
    {"SIGTERM at start-up", SIGTERM, When::StartingUp, {kTermAtStart}, 1},
    {"SIGHUP at start-up", SIGHUP, When::StartingUp, {kReopened, kTermAtStart}, 1},
    {"SIGPIPE at start-up", SIGPIPE, When::StartingUp, {kTermAtStart}, 1},
    {"SIGUSR1 at start-up", SIGUSR1, When::StartingUp, {kTermAtStart}, 1},
    {"SIGALRM at start-up", SIGALRM, When::StartingUp, {kTermAtStart}, 1},
};

// The host's and the fixture's lines, in order, after the first that equals the line.
Lines linesAfter(const std::string& output, const std::string& first) {
    Lines out;
    bool seen = false;
    for (const std::string& line : splitLines(output)) {
        if (seen && (line.find(" host: ") != std::string::npos))
            out.push_back(line);
        seen = seen || line == first;
    }
    return out;
}

class QelhostSignals : public ::testing::Test {
protected:
    void SetUp() override {
        fs::create_directory(folder.file("none"));
        fs::create_directory(folder.file("hang"));
        fs::create_symlink(fixturePlugin("hanginit"), folder.file("hang/hanginit.so"));
        config = folder.write("qel.conf", "system.storage.path=" + folder.file("storage") +
                                              "\nsystem.log.levels=all\n"
                                              "system.log.target.file=qelhost.log\n");
    }
    TempFolder folder;
    std::string config;
};

TEST_F(QelhostSignals, StopOnlyOnSigintAndSigtermAndReopenTheLogOnSighup) {
    const std::string log = folder.file("storage/qelhost.log");
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(folder.file("storage"));
        const bool serving = c.when == When::Serving;
        HostProcess host({"--config", config, "--plugins", folder.file(serving ? "none" : "hang")});
        const char* const ready = serving ? kServing : kHanging;
        ASSERT_TRUE(host.readUntilCount(ready, 1)) << host.output();
        // A log rotation moves the file away first.
        fs::rename(log, log + ".1");
        host.signal(c.signal);
        if (c.signal == SIGHUP)
            EXPECT_TRUE(host.readUntilCount("Received SIGHUP", 1, 10000)) << host.output();
        else
            ::usleep(300 * 1000);
        if (c.signal != SIGINT && c.signal != SIGTERM)
            host.signal(SIGTERM);
        EXPECT_EQ(host.wait(), c.exit) << host.output();
        Lines expected;
        for (std::string line : c.after) {
            if (const size_t at = line.find("%LOG%"); at != std::string::npos)
                line.replace(at, 5, log);
            expected.push_back(line);
        }
        EXPECT_EQ(linesAfter(host.output(), ready), expected) << host.output();
        // The moved file kept what came before; a new one at the path takes what follows.
        EXPECT_NE(folder.read("storage/qelhost.log.1").find(ready), std::string::npos);
        if (c.signal == SIGHUP) {
            Lines written;
            for (const std::string& line :
                 splitLines(withoutLogTimes(folder.read("storage/qelhost.log"))))
                if (line.find(" host: ") != std::string::npos)
                    written.push_back(line);
            EXPECT_EQ(written, expected);
            struct stat status {};
            EXPECT_EQ(::stat(log.c_str(), &status), 0);
            EXPECT_EQ(status.st_mode & 07777, 0600u);
        } else {
            EXPECT_FALSE(fs::exists(log));
        }
    }
}

// "qelhost ... 2>&1 | head -c 2000": the reader of standard error goes away, and the host goes
// on, its log file whole.
// Whether the process ignores the signal now, as /proc tells; false once it is gone.
bool ignores(pid_t pid, int number) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(in, line))
        if (line.rfind("SigIgn:", 0) == 0)
            return ((std::stoull(line.substr(7), nullptr, 16) >> (number - 1)) & 1) != 0;
    return false;
}

// A log rotation's SIGHUP may come as the host starts: from the moment its own code runs (the
// loader done, before any library's initialisers and before it ignores SIGPIPE) it is held for
// the reopen, never the end of the process (exit 129). Sent the moment SIGPIPE is ignored.
TEST_F(QelhostSignals, ASighupInTheFirstMillisecondsDoesNotEndTheHost) {
    for (int run = 0; run < 5; ++run) {
        SCOPED_TRACE(run);
        HostProcess host({"--config", config, "--plugins", folder.file("none")});
        while (!ignores(host.pid(), SIGPIPE) && ::kill(host.pid(), 0) == 0)
            std::this_thread::yield();
        host.signal(SIGHUP);
        ASSERT_TRUE(host.readUntil(kServing)) << host.output();
        host.signal(SIGTERM);
        EXPECT_EQ(host.wait(), 0) << host.output();
    }
}

// A start of the program that stops at each system call, from its exec on, while traced.
class TracedStart {
public:
    /// Runs the program with the arguments, its standard output on /dev/null and its standard
    /// error on the descriptor, SIGHUP unblocked and at its default as a service manager leaves
    /// it. At the n-th stop (a system call's entry or exit, counted across the launcher's exec
    /// of the host program), SIGHUP is sent and the program goes on untraced; with n < 0 it runs
    /// traced to its end.
    /// The leak check of a sanitizer's build stops every thread by tracing it, which it cannot
    /// in a process traced to its end: withoutLeakCheck leaves it out.
    TracedStart(const std::vector<std::string>& args, int n, int errorFd,
                bool withoutLeakCheck = false) {
        std::vector<char*> argv;
        std::vector<std::string> all = args;
        for (auto& a : all)
            argv.push_back(a.data());
        argv.push_back(nullptr);
        std::vector<std::string> variables;
        for (char** v = environ; *v != nullptr; ++v)
            if (!withoutLeakCheck || std::strncmp(*v, "ASAN_OPTIONS=", 13) != 0)
                variables.push_back(*v);
        if (withoutLeakCheck) {
            const char* options = std::getenv("ASAN_OPTIONS");
            variables.push_back(std::string("ASAN_OPTIONS=") + (options != nullptr ? options : "") +
                                ":detect_leaks=0");
        }
        std::vector<char*> envp;
        for (auto& v : variables)
            envp.push_back(v.data());
        envp.push_back(nullptr);
        const int null = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
        _pid = ::fork();
        if (_pid == 0) {
            ::dup2(null, STDOUT_FILENO);
            ::dup2(errorFd, STDERR_FILENO);
            ::signal(SIGHUP, SIG_DFL);
            sigset_t hup;
            sigemptyset(&hup);
            sigaddset(&hup, SIGHUP);
            ::sigprocmask(SIG_UNBLOCK, &hup, nullptr);
            ::ptrace(PTRACE_TRACEME, 0, nullptr, nullptr);
            ::execve(argv[0], argv.data(), envp.data());
            ::_exit(127);
        }
        ::close(null);
        int status = 0;
        if (_pid < 0 || ::waitpid(_pid, &status, 0) != _pid || !WIFSTOPPED(status)) {
            ADD_FAILURE() << "the traced program did not stop at its exec";
            _ended = true;
            return;
        }
        ::ptrace(PTRACE_SETOPTIONS, _pid, nullptr,
                 PTRACE_O_TRACESYSGOOD | PTRACE_O_TRACEEXEC | PTRACE_O_EXITKILL);
        int pass = 0;
        for (;;) {
            if (_stops == n) {
                ::kill(_pid, SIGHUP);
                ::ptrace(PTRACE_DETACH, _pid, nullptr, nullptr);
                return;
            }
            ::ptrace(PTRACE_SYSCALL, _pid, nullptr, reinterpret_cast<void*>(intptr_t(pass)));
            pass = 0;
            if (::waitpid(_pid, &_status, 0) != _pid || WIFEXITED(_status) ||
                WIFSIGNALED(_status)) {
                _ended = true;
                return;
            }
            const int stop = WSTOPSIG(_status);
            if (stop == (SIGTRAP | 0x80))
                ++_stops;
            else if ((_status >> 8) == (SIGTRAP | (PTRACE_EVENT_EXEC << 8)))
                _hostExec = _stops;
            else
                pass = stop;
        }
    }
    TracedStart(const TracedStart&) = delete;
    TracedStart& operator=(const TracedStart&) = delete;
    ~TracedStart() {
        if (!_ended) {
            ::kill(_pid, SIGKILL);
            ::waitpid(_pid, &_status, 0);
        }
    }

    pid_t pid() const { return _pid; }
    /// The stops made while traced.
    int stops() const { return _stops; }
    /// The stop at which the host program's exec came (a launcher ran it); -1 without one.
    int hostExec() const { return _hostExec; }
    /// Waits for the end; its wait status.
    int wait() {
        if (!_ended && ::waitpid(_pid, &_status, 0) == _pid)
            _ended = true;
        return _status;
    }

private:
    pid_t _pid = -1;
    int _status = 0;
    int _stops = 0;
    int _hostExec = -1;
    bool _ended = false;
};

std::string endText(int status) {
    if (WIFSIGNALED(status))
        return std::string("ended by ") + ::strsignal(WTERMSIG(status));
    return "exit " + std::to_string(WEXITSTATUS(status));
}

// A log rotation's SIGHUP may reach the host from its exec on, before its dynamic loader has
// mapped and relocated its libraries: at no system call of its start, the launcher's, the
// loader's or the host's own, does it end the process. The moment is set by the system calls
// the traced program makes, so that the test does not depend on the machine's speed: the
// signal mask changes only through a system call, so a SIGHUP between two of them meets the
// process as one at the first. Before its first instruction no program can hold it back; the
// stop at the exec is left out. Every stop up to the end of "--version" (in a sanitizer's build
// the first ones, then a spread), then a few at which the host goes on to serve.
TEST_F(QelhostSignals, ASighupAtAnySystemCallOfTheStartDoesNotEndTheHost) {
    const std::string program = buildFolder() + "/host/qelhost";
    const int null = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
    int total = 0;
    int hostExec = 0;
    {
        TracedStart calibration({program, "--version"}, -1, null, true);
        ASSERT_TRUE(WIFEXITED(calibration.wait()) && WEXITSTATUS(calibration.wait()) == 0);
        total = calibration.stops();
        hostExec = std::max(calibration.hostExec(), 0);
    }
    // A sanitizer's build starts many times slower: there every stop up to the host program's
    // first ones, then stops spread over the rest.
    std::vector<int> stops;
    const int most = qel::test::timeFactor() > 1 ? 60 : total;
    const int dense = std::min(total - 1, std::max(most / 2, hostExec + 10));
    for (int n = 1; n <= dense; ++n)
        stops.push_back(n);
    for (int i = 1, spread = std::min(most - dense, total - 1 - dense); i <= spread; ++i)
        stops.push_back(dense + (total - 1 - dense) * i / spread);
    int ended = 0;
    std::string first;
    for (int n : stops) {
        TracedStart start({program, "--version"}, n, null);
        const int status = start.wait();
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
            if (++ended <= 10)
                first += " " + std::to_string(n) + " (" + endText(status) + ")";
        }
    }
    ::close(null);
    EXPECT_EQ(ended, 0) << "of " << stops.size() << " starts with a SIGHUP at a system-call stop "
                        << "of " << total << "; "
                        << "the host program's exec at stop " << hostExec << "; the first at:"
                        << first;

    for (int n : {hostExec + 1, hostExec + 20, (hostExec + total) / 2}) {
        SCOPED_TRACE(n);
        int ends[2];
        ASSERT_EQ(::pipe2(ends, O_CLOEXEC), 0);
        TracedStart start({program, "--config", config, "--plugins", folder.file("none")}, n,
                          ends[1]);
        ::close(ends[1]);
        std::string output;
        // What the host writes until the text comes, it ends or a minute passes.
        const auto readUntil = [&](const char* text) {
            const int limit = 60000 * qel::test::timeFactor();
            char buffer[4096];
            pollfd wait{ends[0], POLLIN, 0};
            while (output.find(text) == std::string::npos && ::poll(&wait, 1, limit) == 1) {
                const ssize_t got = ::read(ends[0], buffer, sizeof buffer);
                if (got <= 0)
                    return;
                output.append(buffer, static_cast<size_t>(got));
            }
        };
        readUntil(kServing);
        ::kill(start.pid(), SIGTERM);
        readUntil(kStopped);
        ::close(ends[0]);
        const int status = start.wait();
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << endText(status) << output;
        EXPECT_NE(output.find(kServing), std::string::npos) << output;
        EXPECT_NE(output.find(kStopped), std::string::npos) << output;
    }
}

TEST_F(QelhostSignals, AStandardErrorWhoseReaderWentAwayDoesNotEndTheHost) {
    int ends[2];
    ASSERT_EQ(::pipe(ends), 0);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, ends[1], STDERR_FILENO);
    posix_spawn_file_actions_addclose(&actions, ends[0]);
    posix_spawn_file_actions_addclose(&actions, ends[1]);
    // Its reader is gone before the host writes a line.
    ::close(ends[0]);
    std::string program = buildFolder() + "/host/qelhost";
    std::vector<std::string> args = {program,     "--config",          config,
                                     "--plugins", folder.file("none"), "--once"};
    std::vector<char*> argv;
    for (auto& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t pid = -1;
    ASSERT_EQ(posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), environ), 0);
    posix_spawn_file_actions_destroy(&actions);
    ::close(ends[1]);
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status);
    EXPECT_EQ(WEXITSTATUS(status), 0);
    const Lines lines = splitLines(withoutLogTimes(folder.read("storage/qelhost.log")));
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.back(), kStopped);
}

} // namespace
