// host/tests/support/FbServerProcess.h
#pragma once
#include "class_a/standard/tests/support/CommandOutput.h"
#include "host/tests/HostTestSupport.h"
#include "host/tests/TestPorts.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace qel::host::test {

/// A Firebird server of the test's own, never the system's service: the package's server
/// program in a temporary folder with its own "firebird.conf" (loopback only, a port of the
/// test port window, an encrypted wire required, SRP logins), its own security database with
/// one user that may create databases, its own lock folder and log. Databases go below
/// dataFolder(). Started by start(), stopped by stop() or at the end.
class FbServerProcess {
public:
    static constexpr const char* kUser = "QELHOST";

    explicit FbServerProcess(std::string password = "host-secret")
        : _password(std::move(password)), _port(unusedPort()) {
        std::filesystem::create_directories(_folder.file("lock"));
        std::filesystem::create_directories(_folder.file("data"));
        _folder.write("firebird.conf",
                      "RemoteBindAddress = 127.0.0.1\nRemoteServicePort = " +
                          std::to_string(_port) +
                          "\nWireCrypt = Required\nAuthServer = Srp256, Srp\n"
                          "UserManager = Srp\nServerMode = Super\nSecurityDatabase = " +
                          _folder.file("security.fdb") + "\n");
        _folder.write("databases.conf", "");
        // The security database and its user, through the embedded engine with this server's
        // configuration, before the server holds the file.
        const std::string made = embeddedIsql(
            "", "CREATE DATABASE '" + _folder.file("security.fdb") + "' USER 'SYSDBA';\n");
        EXPECT_EQ(made, "") << "cannot make the security database";
        const std::string user = embeddedIsql(
            _folder.file("security.fdb"),
            std::string("CREATE USER ") + kUser + " PASSWORD '" + _password +
                "' USING PLUGIN Srp;\nGRANT CREATE DATABASE TO USER " + kUser + ";\nCOMMIT;\n");
        EXPECT_EQ(user, "") << "cannot make the server's user";
    }
    ~FbServerProcess() { stop(); }
    FbServerProcess(const FbServerProcess&) = delete;
    FbServerProcess& operator=(const FbServerProcess&) = delete;

    /// Runs the server, from its next start on, as the user (as Debian's service runs it as its
    /// own): its folder and everything in it become that user's.
    void runAs(uid_t uid) {
        _uid = uid;
        std::error_code ignored;
        for (const auto& entry : std::filesystem::recursive_directory_iterator(_folder.path()))
            (void)!::lchown(entry.path().c_str(), uid, uid);
        (void)!::chown(_folder.path().c_str(), uid, uid);
    }

    /// Starts the server and waits until its port answers; false when it does not within a
    /// minute or the program ends first.
    bool start() {
        if (_pid > 0)
            return true;
        std::string program = QEL_FB_SERVER;
        std::vector<std::string> env = {"FIREBIRD=" + _folder.path(),
                                        "FIREBIRD_LOCK=" + _folder.file("lock")};
        for (char** e = environ; *e != nullptr; ++e) {
            const std::string entry = *e;
            if (entry.rfind("FIREBIRD=", 0) != 0 && entry.rfind("FIREBIRD_LOCK=", 0) != 0 &&
                entry.rfind("ISC_", 0) != 0)
                env.push_back(entry);
        }
        std::vector<char*> envp;
        for (std::string& e : env)
            envp.push_back(e.data());
        envp.push_back(nullptr);
        std::vector<std::string> args = {program};
        if (_uid != 0) {
            args = {"/usr/bin/setpriv", "--reuid=" + std::to_string(_uid),
                    "--regid=" + std::to_string(_uid), "--clear-groups", program};
            program = args.front();
        }
        std::vector<char*> argv;
        for (std::string& arg : args)
            argv.push_back(arg.data());
        argv.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        const std::string out = _folder.file("server.out");
        posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, out.c_str(),
                                         O_WRONLY | O_CREAT | O_APPEND, 0600);
        posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);
        posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
        const int spawned =
            posix_spawn(&_pid, program.c_str(), &actions, nullptr, argv.data(), envp.data());
        posix_spawn_file_actions_destroy(&actions);
        if (spawned != 0) {
            ADD_FAILURE() << "cannot start " << program;
            _pid = -1;
            return false;
        }
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(1);
        while (std::chrono::steady_clock::now() < deadline) {
            if (answers())
                return true;
            int status = 0;
            if (::waitpid(_pid, &status, WNOHANG) == _pid) {
                _pid = -1;
                ADD_FAILURE() << "the server ended at start: " << log();
                return false;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        ADD_FAILURE() << "the server's port did not answer: " << log();
        return false;
    }
    /// Stops the server as its service would, waiting for it.
    void stop() { _end(SIGTERM); }
    /// Kills the server at once, as a crash or a lost machine would.
    void kill() { _end(SIGKILL); }
    bool running() const { return _pid > 0; }
    pid_t pid() const { return _pid; }

    /// Whether the server's port takes a connection now.
    bool answers() const {
        const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(_port);
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        const bool connected =
            ::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
        ::close(fd);
        return connected;
    }

    uint16_t port() const { return _port; }
    /// "127.0.0.1/<port>", as "system.db.hostname" names the server.
    std::string hostname() const { return "127.0.0.1/" + std::to_string(_port); }
    const std::string& password() const { return _password; }
    /// Where the server's databases go.
    std::string dataFolder() const { return _folder.file("data"); }
    /// The server's address of a file.
    std::string address(const std::string& file) const { return hostname() + ":" + file; }
    /// What the server wrote and logged.
    std::string log() const {
        std::string text;
        for (const char* name : {"server.out", "firebird.log"}) {
            std::ifstream in(_folder.file(name));
            text += std::string(std::istreambuf_iterator<char>(in), {});
        }
        return text;
    }

    /// Runs isql-fb on a database of the server over the wire, logged in as the host's user;
    /// returns what it printed (errors included).
    std::string isql(const std::string& file, const std::string& script) const {
        const std::string input = _folder.write("script.sql", script + "\n");
        const std::string command = std::string(QEL_ISQL) + " -q -pagelength 0 -user " + kUser +
                                    " -password '" + _password + "' '" + address(file) +
                                    "' -i '" + input + "' 2>&1";
        return qel::test::runCommand(command).text;
    }
    /// Creates an empty database on the server (without the host's tables).
    std::string createEmpty(const std::string& file) const {
        const std::string input = _folder.write(
            "create.sql", "CREATE DATABASE '" + address(file) + "' USER '" + kUser +
                              "' PASSWORD '" + _password + "';\n");
        return qel::test::runCommand(std::string(QEL_ISQL) + " -q -i '" + input + "' 2>&1").text;
    }

private:
    // isql-fb through the embedded engine with the server's configuration and lock folder.
    std::string embeddedIsql(const std::string& database, const std::string& script) const {
        const std::string input = _folder.write("setup.sql", script);
        std::string command = "FIREBIRD='" + _folder.path() + "' FIREBIRD_LOCK='" +
                              _folder.file("lock") + "' " + QEL_ISQL + " -q";
        if (!database.empty())
            command += " -user SYSDBA '" + database + "'";
        command += " -i '" + input + "' 2>&1";
        return qel::test::runCommand(command).text;
    }

    void _end(int signal) {
        if (_pid <= 0)
            return;
        ::kill(_pid, signal);
        int status = 0;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (::waitpid(_pid, &status, WNOHANG) == 0) {
            if (std::chrono::steady_clock::now() > deadline) {
                ::kill(_pid, SIGKILL);
                ::waitpid(_pid, &status, 0);
                break;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        _pid = -1;
    }

    TempFolder _folder;
    std::string _password;
    uint16_t _port;
    pid_t _pid = -1;
    uid_t _uid = 0;
};

} // namespace qel::host::test
