// host/tests/support/ProgramRun.h
#pragma once
#include "host/tests/HostTestSupport.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <spawn.h>
#include <string>
#include <sys/socket.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace qel::host::test {

/// What a program run to its end gave: its exit code (-1 when a signal ended it) and what it
/// wrote to standard output and standard error, each kept apart.
struct ProgramRun {
    int status = -1;
    std::string out;
    std::string err;
};

/// Runs the program (the build's qelhost when empty; a name without a slash is looked for on
/// PATH) with the arguments, the input on its standard input, until it ends.
inline ProgramRun runProgram(const std::vector<std::string>& args, const std::string& input = {},
                             std::string program = {}) {
    ProgramRun run;
    if (program.empty())
        program = buildFolder() + "/host/qelhost";
    // Standard input is a socket, so that the input is sent without a SIGPIPE when the program
    // ends before it reads it all.
    int in[2], out[2], err[2];
    if (::socketpair(AF_UNIX, SOCK_STREAM, 0, in) != 0 || ::pipe(out) != 0 || ::pipe(err) != 0) {
        ADD_FAILURE() << "pipe";
        return run;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, in[0], STDIN_FILENO);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    posix_spawn_file_actions_adddup2(&actions, err[1], STDERR_FILENO);
    for (int fd : {in[0], in[1], out[0], out[1], err[0], err[1]})
        posix_spawn_file_actions_addclose(&actions, fd);
    std::vector<std::string> all = {program};
    all.insert(all.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (auto& a : all)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t pid = -1;
    const int spawned =
        posix_spawnp(&pid, program.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    for (int fd : {in[0], out[1], err[1]})
        ::close(fd);
    const auto drain = [](int fd, std::string& into) {
        char buffer[4096];
        for (;;) {
            const ssize_t n = ::read(fd, buffer, sizeof buffer);
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                break;
            into.append(buffer, static_cast<size_t>(n));
        }
        ::close(fd);
    };
    std::thread outReader(drain, out[0], std::ref(run.out));
    std::thread errReader(drain, err[0], std::ref(run.err));
    for (size_t done = 0; spawned == 0 && done < input.size();) {
        const ssize_t n = ::send(in[1], input.data() + done, input.size() - done, MSG_NOSIGNAL);
        if (n <= 0)
            break;
        done += static_cast<size_t>(n);
    }
    ::close(in[1]);
    outReader.join();
    errReader.join();
    if (spawned != 0) {
        ADD_FAILURE() << "cannot start " << program;
        return run;
    }
    int status = 0;
    if (::waitpid(pid, &status, 0) == pid && WIFEXITED(status))
        run.status = WEXITSTATUS(status);
    return run;
}

} // namespace qel::host::test
