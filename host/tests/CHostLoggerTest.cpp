// host/tests/CHostLoggerTest.cpp
#include "host/CHostLogger.h"

#include "class_a/standard/tests/support/ExpectFailure.h"
#include "host/CHostController.h"
#include "host/tests/HostTestSupport.h"
#include "host/tests/TestPorts.h"
#include "host/tests/support/Loopback.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <regex>
#include <fcntl.h>
#include <netinet/in.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

using qel::CException;
using qel::CMessage;
using qel::host::CHostController;
using qel::host::test::loopback;
using qel::host::test::splitLines;
using qel::host::test::TempFolder;
using qel::host::test::withoutLogTimes;
using qel::test::expectFailure;

namespace fs = std::filesystem;

namespace {

// A datagram socket of the test's, bound to the address, that reads with a time limit.
class Listener {
public:
    // The family comes from the address, so the same class serves a UDP port and a Unix socket
    // path. Build it before the logger opens or sends: from then on datagrams wait in the socket
    // until next() fetches them.
    Listener(const sockaddr* address, socklen_t size)
        : _fd(::socket(address->sa_family, SOCK_DGRAM | SOCK_CLOEXEC, 0)) {
        // EXPECT and not ASSERT, as GoogleTest's fatal assertions return from the function and
        // cannot be used in a constructor.
        EXPECT_GE(_fd, 0);
        EXPECT_EQ(::bind(_fd, address, size), 0) << std::strerror(errno);
        // Ten seconds, so a datagram that never comes fails the test instead of hanging it.
        const timeval limit{10, 0};
        ::setsockopt(_fd, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
    }
    ~Listener() { ::close(_fd); }
    // A copy would close the same descriptor a second time.
    Listener(const Listener&) = delete;
    Listener& operator=(const Listener&) = delete;
    /// The next datagram; empty after ten seconds without one.
    std::string next() {
        // Larger than the biggest UDP payload over IPv4, 65,507 bytes, so no such datagram is cut
        // short.
        char buffer[65536];
        // One recv() on a datagram socket takes exactly one message, so each call matches one log
        // line.
        const ssize_t size = ::recv(_fd, buffer, sizeof buffer, 0);
        // A time-out makes recv() return -1, which callers see as an empty string that matches
        // none of their patterns.
        return size > 0 ? std::string(buffer, static_cast<size_t>(size)) : std::string();
    }

private:
    int _fd;
};

// One message of each severity and the syslog severity it must carry.
struct LevelCase {
    // The framework's own severity constant, as passed to log().
    int level;
    const char* name;
    // The syslog code, where a lower number is more severe.
    int severity;
};
// Debug and verbose share 7, since syslog has no level below debug. The tests send and expect the
// messages in this order.
const LevelCase kLevels[] = {
    {CException::Error, "error", 3},  {CException::Warning, "warning", 4},
    {CException::Audit, "audit", 5},  {CException::Info, "info", 6},
    {CException::Debug, "debug", 7},  {CException::Verbose, "verbose", 7},
};
// The syslog code of facility local3. The number at the front of a message is facility * 8 +
// severity, so an error from local3 carries 19 * 8 + 3 = 155.
constexpr int kLocal3 = 19;

// Each test gets a folder, a controller and its logger afresh. The controller is never started:
// tests put settings in through configure() and then open the logger themselves, so call
// configure() before open().
class CHostLoggerTest : public ::testing::Test {
protected:
    // A controller whose storage is the folder, with the given settings added.
    void configure(const std::string& settings) {
        // Set first, so that the given settings could still replace it; relative log file names
        // are resolved against this folder.
        controller.settings().set("system.storage.path", folder.path());
        qel::CStringMap extra(settings);
        controller.settings().update(extra);
    }
    // Times differ from run to run, so they are stripped before lines are compared.
    std::vector<std::string> fileLines(const std::string& name) const {
        return splitLines(withoutLogTimes(folder.read(name)));
    }

    TempFolder folder;
    CHostController controller{""};
    // Has to be declared after the controller: members are initialized in the order of
    // declaration, and this reference is taken from it.
    qel::host::CHostLogger& logger = controller.hostLogger();
};

TEST_F(CHostLoggerTest, WritesSeverityModuleAndTextToStandardErrorAndTheFile) {
    configure("system.log.target.file=host.log\nsystem.log.levels=all\n");
    logger.open();
    EXPECT_EQ(logger.filePath(), folder.file("host.log"));
    testing::internal::CaptureStderr();
    // The last argument is a system error code; 0 means none, so nothing is appended to the text.
    logger.log(CException::Error, CMessage("Failed to load plugin '%1'.", "extended") << "x.so", 0);
    logger.log(CException::Debug, CMessage("Found %1 available plugins.", "extended") << 2u, 0);
    logger.log(CException::Verbose, CMessage("Closing plugin '%1'.", "leasecast") << "a", 0);
    const std::string err = withoutLogTimes(testing::internal::GetCapturedStderr());
    const std::vector<std::string> expected = {
        "(error) extended: Failed to load plugin 'x.so'.",
        "(debug) extended: Found 2 available plugins.",
        "(verbose) leasecast: Closing plugin 'a'.",
    };
    EXPECT_EQ(splitLines(err), expected);
    EXPECT_EQ(fileLines("host.log"), expected);
    // No list of targets is configured: the terminal is used by default, and the file joins it
    // because a file name is set.
    EXPECT_EQ(logger.text(), "stderr,file:" + folder.file("host.log"));
}

TEST_F(CHostLoggerTest, StartsEachLineWithItsUtcTimeInBothTargets) {
    configure("system.log.target.file=host.log\n");
    logger.open();
    testing::internal::CaptureStderr();
    // The clock the logger reads: time() is a coarse clock that may still show the second before.
    const auto now = [] {
        return std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
    };
    const std::time_t before = now();
    logger.log(CException::Info, CMessage("Serving until SIGINT or SIGTERM.", "host"), 0);
    const std::time_t after = now();
    const std::string err = testing::internal::GetCapturedStderr();
    // Equal down to the milliseconds, so the time must be taken once for a line and not once for
    // each target.
    EXPECT_EQ(folder.read("host.log"), err);
    std::smatch time;
    // regex_match() has to cover the whole output, so a second line or stray text fails too. The
    // group keeps the time without its milliseconds.
    ASSERT_TRUE(std::regex_match(
        err, time,
        std::regex(R"((\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d)\.\d{3}Z \(info\) host: Serving until )"
                   R"(SIGINT or SIGTERM\.\n)")))
        << err;
    // The seconds are those of UTC, between the clock's readings around the call.
    char first[32];
    char last[32];
    std::tm utc{};
    std::strftime(first, sizeof first, "%Y-%m-%dT%H:%M:%S", ::gmtime_r(&before, &utc));
    std::strftime(last, sizeof last, "%Y-%m-%dT%H:%M:%S", ::gmtime_r(&after, &utc));
    // All fields have a fixed width and run from year to second, so comparing the strings compares
    // the times. Equality is allowed because the call usually begins and ends within one second.
    EXPECT_GE(time[1].str(), std::string(first));
    EXPECT_LE(time[1].str(), std::string(last));
}

TEST_F(CHostLoggerTest, ShowsControlBytesEscapedInEveryLine) {
    configure("system.log.target.file=host.log\nsystem.log.levels=all\n");
    logger.open();
    testing::internal::CaptureStderr();
    // The literal is split after \x01 because a hex escape swallows all hex digits that follow,
    // and "d" is one. Tab and 0x7F are included as the bytes that must pass unchanged.
    logger.log(CException::Warning,
               CMessage("Unknown class '%1'.", "host") << "a\nb\rc\x01" "d\te\x1b[2J\x7f",
               0);
    auto* e = new CException;
    e->setSeverity(CException::Error);
    e->setModule("oodb");
    // Left as it is, the line break would make the rest of the argument look like a log line of
    // its own.
    e->setMessage(CMessage("Cannot read '%1'.") << "x\n(info) forged");
    // The control byte sits in the message text itself and not in an argument, so escaping has to
    // cover the finished line.
    e->setReason(CMessage("Bad byte \x01."));
    qel::CILogger::ExceptionList list;
    list.push_back(qel::CGeneralPtr<CException>(e));
    logger.logExceptions(list);
    // A control byte that opens or ends the text, two in a row, and a text with none.
    logger.log(CException::Warning, CMessage("%1", "host") << "\x1b[1mbold\x1b", 0);
    // A line break at the end must be shown like any other, not trimmed away.
    logger.log(CException::Warning, CMessage("%1", "host") << "\x1b[1mbold\r\n", 0);
    logger.log(CException::Warning, CMessage("%1", "host") << "plain\ttext", 0);
    const std::string err = withoutLogTimes(testing::internal::GetCapturedStderr());
    // The double backslashes stand for visible text: a line feed comes out as the four characters
    // \x0A.
    const std::vector<std::string> expected = {
        "(warning) host: Unknown class 'a\\x0Ab\\x0Dc\\x01d\te\\x1B[2J\x7f'.",
        "(error) oodb: Cannot read 'x\\x0A(info) forged'. (Bad byte \\x01.)",
        "(warning) host: \\x1B[1mbold\\x1B",
        "(warning) host: \\x1B[1mbold\\x0D\\x0A",
        "(warning) host: plain\ttext",
    };
    // Five messages must give five lines; a line feed that got through would add a sixth.
    EXPECT_EQ(splitLines(err), expected);
    EXPECT_EQ(fileLines("host.log"), expected);
}

TEST_F(CHostLoggerTest, MakesItsFilePrivateWhateverTheUmask) {
    configure("system.log.target.file=host.log\n");
    // With this umask a file created in the ordinary way would end up as 0644, so the 0600 below
    // can only come from the logger. The umask holds for the whole process and is put back right
    // after open().
    const mode_t old = ::umask(022);
    logger.open();
    ::umask(old);
    struct stat status {};
    ASSERT_EQ(::stat(folder.file("host.log").c_str(), &status), 0);
    EXPECT_EQ(status.st_mode & 0777, 0600u);
}

TEST_F(CHostLoggerTest, TightensAnExistingFileToPrivate) {
    configure("system.log.target.file=old.log\n");
    folder.write("old.log", "an earlier line\n");
    // Sets the mode explicitly, since the one a new file gets depends on the umask of whoever runs
    // the tests.
    ASSERT_EQ(::chmod(folder.file("old.log").c_str(), 0644), 0);
    logger.open();
    struct stat status {};
    ASSERT_EQ(::stat(folder.file("old.log").c_str(), &status), 0);
    EXPECT_EQ(status.st_mode & 0777, 0600u);
    // Taking over an existing file must not truncate it: earlier lines stay.
    EXPECT_EQ(fileLines("old.log"), std::vector<std::string>{"an earlier line"});
}

TEST_F(CHostLoggerTest, WritesOnlyTheConfiguredSeverities) {
    struct Case {
        // Null means that the setting is left out altogether, which is not the same as an empty
        // value.
        const char* levels;
        // In the order the messages are logged, not the order in which the setting names the
        // levels.
        std::vector<std::string> written;
    };
    const Case cases[] = {
        {"error", {"(error) t: e"}},
        {"warning, debug", {"(warning) t: w", "(debug) t: d"}},
        {"all",
         {"(info) t: i", "(warning) t: w", "(error) t: e", "(debug) t: d", "(audit) t: a",
          "(verbose) t: v"}},
        // Without the setting: errors, warnings, info and audit.
        {nullptr, {"(info) t: i", "(warning) t: w", "(error) t: e", "(audit) t: a"}},
    };
    for (const auto& c : cases) {
        TempFolder local;
        // A controller for each case, so the levels of one case cannot reach the next; the
        // fixture's own is not used here.
        CHostController host("");
        host.settings().set("system.storage.path", local.path());
        host.settings().set("system.log.target.file", "levels.log");
        if (c.levels != nullptr)
            host.settings().set("system.log.levels", c.levels);
        host.hostLogger().open();
        // The terminal is a target too. Its output is caught and dropped only to keep the test's
        // own output readable.
        testing::internal::CaptureStderr();
        const std::pair<int, const char*> messages[] = {
            {CException::Info, "i"},  {CException::Warning, "w"}, {CException::Error, "e"},
            {CException::Debug, "d"}, {CException::Audit, "a"},   {CException::Verbose, "v"}};
        for (const auto& [level, text] : messages)
            host.hostLogger().log(level, CMessage(text, "t"), 0);
        testing::internal::GetCapturedStderr();
        EXPECT_EQ(splitLines(withoutLogTimes(local.read("levels.log"))), c.written)
            << '"' << (c.levels != nullptr ? c.levels : "(not set)") << '"';
    }
}

TEST_F(CHostLoggerTest, BeforeOpenWritesDefaultSeveritiesToStandardErrorOnly) {
    testing::internal::CaptureStderr();
    // Neither configure() nor open() has run, so the built-in levels decide, and debug is not
    // among them.
    logger.log(CException::Debug, CMessage("hidden", "t"), 0);
    logger.log(CException::Warning, CMessage("shown", "t"), 0);
    // Compared whole, which also proves that the debug message left no trace.
    EXPECT_EQ(withoutLogTimes(testing::internal::GetCapturedStderr()), "(warning) t: shown\n");
    EXPECT_EQ(logger.text(), "stderr");
}

TEST_F(CHostLoggerTest, AppendsTheSystemTextOfAnErrorCode) {
    testing::internal::CaptureStderr();
    // A code other than 0 adds its number and system text. On Linux ENOSPC is 28, so the line ends
    // in "(system error 28: No space left on device)" in the C locale.
    logger.log(CException::Error, CMessage("Cannot write.", "t"), ENOSPC);
    EXPECT_EQ(withoutLogTimes(testing::internal::GetCapturedStderr()),
              "(error) t: Cannot write. (system error " + std::to_string(ENOSPC) + ": " +
                  std::strerror(ENOSPC) + ")\n");
}

TEST_F(CHostLoggerTest, LogsEachStackedExceptionWithItsOwnSeverityAndModule) {
    configure("system.log.target.file=host.log\nsystem.log.levels=error,warning\n");
    logger.open();
    qel::CILogger::ExceptionList list;
    // Three cases in one list: a reason goes in parentheses after the message, a severity outside
    // the configured levels is dropped, and severity 0 is logged as an error. An empty reason
    // leaves no empty parentheses.
    const std::tuple<int, const char*, const char*, const char*> stacked[] = {
        {CException::Warning, "oodb", "Cannot open table.", "Locked."},
        {CException::Debug, "oodb", "Filtered.", ""},
        {0, "leasecast", "Cannot replicate.", ""},
    };
    for (const auto& [severity, module, message, reason] : stacked) {
        auto* e = new CException;
        e->setSeverity(severity);
        e->setModule(module);
        e->setMessage(CMessage(message));
        e->setReason(CMessage(reason));
        list.push_back(qel::CGeneralPtr<CException>(e));
    }
    testing::internal::CaptureStderr();
    logger.logExceptions(list);
    testing::internal::GetCapturedStderr();
    // The dropped entry does not stop the ones after it, and the order of the list is kept.
    EXPECT_EQ(fileLines("host.log"),
              (std::vector<std::string>{"(warning) oodb: Cannot open table. (Locked.)",
                                        "(error) leasecast: Cannot replicate."}));
}

TEST_F(CHostLoggerTest, TranslatesForTheConfiguredLocale) {
    configure("system.log.target.file=host.log\nsystem.msg.locale=de_DE\n");
    qel::CMessageEntry entry(3);
    entry.setText("de_DE", "Plugin '%1' wird entladen.");
    // The key is the original text with its placeholder still in it, so the lookup has to come
    // before the argument is filled in.
    controller.messageStore()->setEntry("Unloading plugin '%1'.", entry);
    logger.open();
    testing::internal::CaptureStderr();
    // The translation puts %1 in another place, and "alpha" must land there. Severity and module
    // stay untranslated.
    logger.log(CException::Info, CMessage("Unloading plugin '%1'.", "extended") << "alpha", 0);
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(fileLines("host.log"),
              std::vector<std::string>{"(info) extended: Plugin 'alpha' wird entladen."});
}

TEST_F(CHostLoggerTest, AbsoluteFileNamesStandAlone) {
    // A folder other than the storage folder, so a name wrongly joined to the storage path would
    // not end up here.
    TempFolder other;
    configure("system.log.target.file=" + other.file("abs.log") + "\n");
    logger.open();
    EXPECT_EQ(logger.filePath(), other.file("abs.log"));
    testing::internal::CaptureStderr();
    logger.log(CException::Info, CMessage("x", "t"), 0);
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(withoutLogTimes(other.read("abs.log")), "(info) t: x\n");
    logger.close();
    // After close() there is no current file, and the path says so by being empty.
    EXPECT_EQ(logger.filePath(), "");
}

TEST_F(CHostLoggerTest, FailsOnBadLevelsAndUnwritableFiles) {
    configure("system.log.levels=error,loud\n");
    // The message quotes the complete value, not just the word "loud" that is wrong in it.
    expectFailure([&] { logger.open(); }, "Cannot read setting 'system.log.levels'.",
                  "Value 'error,loud' is not a comma list of error, warning, info, audit, debug, "
                  "verbose and all.");
    // The levels must be valid again, or the next open() would fail on them before it gets to the
    // file.
    controller.settings().set("system.log.levels", "error");
    // The folder "missing" does not exist, and the logger reports ENOENT instead of creating it.
    controller.settings().set("system.log.target.file", folder.file("missing/host.log"));
    const CException e = expectFailure(
        [&] { logger.open(); }, "Cannot open log file '" + folder.file("missing/host.log") + "'.",
        std::strerror(ENOENT));
    EXPECT_EQ(e.module(), "host");
}

} // namespace

namespace {

TEST_F(CHostLoggerTest, SendsEachSeverityToTheRemoteSyslogServerInRfc5424Form) {
    const uint16_t port = qel::host::test::unusedPort();
    const sockaddr_in address = loopback(port);
    // Bound before the logger opens, so that the first datagram already finds a receiver.
    Listener server(reinterpret_cast<const sockaddr*>(&address), sizeof address);
    configure("system.log.levels=all\nsystem.log.targets=rsyslog,file\n"
              "system.log.target.file=host.log\nsystem.log.facility=local3\n"
              "system.log.target.rsyslog=127.0.0.1:" + std::to_string(port) + "\n");
    logger.open();
    // The setting says rsyslog,file but the file is named first: text() does not follow the order
    // of the setting.
    EXPECT_EQ(logger.text(),
              "file:" + folder.file("host.log") + ",rsyslog:127.0.0.1:" + std::to_string(port));
    testing::internal::CaptureStderr();
    for (const LevelCase& c : kLevels)
        logger.log(c.level, CMessage("Line\nof %1.", "tallyhook") << c.name, 0);
    // The terminal is not a target of this list.
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    char host[256] = {};
    // One byte is held back because gethostname() need not terminate a name it cuts; the array
    // starts zeroed, so the last byte stays 0.
    ASSERT_EQ(::gethostname(host, sizeof host - 1), 0);
    for (const LevelCase& c : kLevels) {
        const std::string datagram = server.next();
        // PRI VERSION TIMESTAMP HOSTNAME APP-NAME PROCID MSGID STRUCTURED-DATA MSG
        std::smatch parts;
        ASSERT_TRUE(std::regex_match(datagram, parts,
                                     std::regex(R"(<(\d+)>1 \d{4}-\d\d-\d\dT\d\d:\d\d:\d\d\.\d{3}Z )"
                                                R"((\S+) qelhost (\d+) - - (.*))")))
            << datagram;
        // For the error message this is 19 * 8 + 3 = 155, for debug and verbose 19 * 8 + 7 = 159.
        EXPECT_EQ(std::stoi(parts[1]), kLocal3 * 8 + c.severity) << c.name;
        EXPECT_EQ(parts[2], host);
        EXPECT_EQ(std::stoi(parts[3]), ::getpid());
        // The severity word travels in the text as well, which is what tells debug from verbose.
        // The line feed arrives escaped here too.
        EXPECT_EQ(parts[4], std::string("(") + c.name + ") tallyhook: Line\\x0Aof " + c.name + ".");
    }
    // Both targets receive all the messages, and the escaped line feed keeps each on a single
    // line.
    EXPECT_EQ(fileLines("host.log").size(), std::size(kLevels));
}

TEST_F(CHostLoggerTest, WritesEachSeverityToTheLocalSystemLog) {
    if (::geteuid() != 0)
        GTEST_SKIP() << "a private /dev/log needs root";
    // The test's own socket stands for the system log at /dev/log, in a mount namespace of a
    // child process that logs a line of each severity through syslog(3).
    fs::create_directories(folder.file("dev-upper"));
    // An overlay mount wants an empty work folder on the same file system as its upper folder, so
    // both are made side by side.
    fs::create_directories(folder.file("dev-work"));
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const std::string socketPath = folder.file("log.sock");
    // A Unix socket path has to fit a small fixed array with its final zero; the strcpy() below
    // relies on this check.
    ASSERT_LT(socketPath.size(), sizeof address.sun_path);
    std::strcpy(address.sun_path, socketPath.c_str());
    // Bound before the fork, so the child's messages queue here for the parent to read later.
    Listener journal(reinterpret_cast<const sockaddr*>(&address), sizeof address);
    configure("system.log.levels=all\nsystem.log.targets=eventlog\n");
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        const std::string options = "lowerdir=/dev,upperdir=" + folder.file("dev-upper") +
                                    ",workdir=" + folder.file("dev-work");
        // Counts the preparations so that the exit status tells which failed: 10 unshare, 11
        // private mounts, 12 the overlay, 13 creating the mount point, 14 binding the socket.
        // Status 2 is a wrong target text and 3 an exception.
        int step = 10;
        // The order matters. The child first gets a mount namespace of its own and makes it
        // private, so that no mount spreads to the parent's. The overlay then lets files be
        // created in /dev while the real one stays untouched, and the bind mount needs an existing
        // file to cover.
        if (::unshare(CLONE_NEWNS) != 0 ||
            (++step, ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr)) != 0 ||
            (++step, ::mount("overlay", "/dev", "overlay", 0, options.c_str())) != 0 ||
            (++step, ::close(::open("/dev/log", O_CREAT | O_WRONLY | O_CLOEXEC, 0644))) != 0 ||
            (++step, ::mount(socketPath.c_str(), "/dev/log", nullptr, MS_BIND, nullptr)) != 0)
            ::_exit(step);
        // The child leaves through _exit() on every path. Returning or throwing out of the test
        // body would have it carry on with the test program as a second copy.
        try {
            logger.open();
            if (logger.text() != "eventlog")
                ::_exit(2);
            for (const LevelCase& c : kLevels)
                logger.log(c.level, CMessage("Line of %1.", "pulsewire") << c.name, 0);
            logger.close();
        } catch (...) {
            ::_exit(3);
        }
        ::_exit(0);
    }
    int status = 0;
    // The messages are read only after the child has ended, so all of them have to fit in the
    // socket's queue meanwhile.
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    // Checked first, since WEXITSTATUS() means something only for a child that ended normally and
    // not by a signal.
    ASSERT_TRUE(WIFEXITED(status));
    ASSERT_EQ(WEXITSTATUS(status), 0);
    for (const LevelCase& c : kLevels) {
        // syslog(3)'s form: "<PRI>Mmm dd hh:mm:ss IDENT[PID]: MSG".
        const std::string datagram = journal.next();
        std::smatch parts;
        // The day of the month is padded with a space and not a zero, hence the class of space or
        // digit before its last digit.
        ASSERT_TRUE(std::regex_match(
            datagram, parts,
            std::regex(R"(<(\d+)>\w{3} [ \d]\d \d\d:\d\d:\d\d qelhost\[(\d+)\]: (.*))")))
            << datagram;
        // No facility is configured here, and the lines carry daemon, code 3: an error gives 3 * 8
        // + 3 = 27.
        EXPECT_EQ(std::stoi(parts[1]), 3 * 8 + c.severity) << c.name; // daemon
        // The child did the logging, so the line has its process id and not the parent's.
        EXPECT_EQ(std::stoi(parts[2]), child);
        EXPECT_EQ(parts[3], std::string("(") + c.name + ") pulsewire: Line of " + c.name + ".");
    }
}

TEST_F(CHostLoggerTest, RefusesBadTargetSettingsNamingTheKey) {
    struct Case {
        const char* settings;
        const char* message;
        const char* reason;
    };
    // Each case breaks one thing and leaves the rest usable: the facility case, for example, names
    // a valid server. A list of blanks and commas counts as naming no target. The server must be a
    // numeric address with a port, so a host name is refused, and 65536 is one more than the
    // highest port.
    const Case cases[] = {
        {"system.log.targets=stdout,journal\n", "Cannot read setting 'system.log.targets'.",
         "Unknown log target 'journal'; the targets are stdout, file, eventlog and rsyslog."},
        {"system.log.targets= , \n", "Cannot read setting 'system.log.targets'.",
         "No log target is named."},
        {"system.log.targets=stdout,file\n", "Cannot read setting 'system.log.target.file'.",
         "The 'file' log target needs a file name."},
        {"system.log.targets=rsyslog\nsystem.log.target.rsyslog=127.0.0.1:514\n"
         "system.log.facility=local8\n",
         "Cannot read setting 'system.log.facility'.",
         "Unknown syslog facility 'local8'; the facilities are kern, user, mail, daemon, auth, "
         "syslog, lpr, news, uucp, cron, authpriv, ftp and local0 to local7."},
        {"system.log.targets=rsyslog\n", "Cannot read setting 'system.log.target.rsyslog'.",
         "Expected an address and port, as 192.0.2.1:514 or [2001:db8::1]:514, not ''."},
        {"system.log.targets=rsyslog\nsystem.log.target.rsyslog=127.0.0.1\n",
         "Cannot read setting 'system.log.target.rsyslog'.",
         "Expected an address and port, as 192.0.2.1:514 or [2001:db8::1]:514, not '127.0.0.1'."},
        {"system.log.targets=rsyslog\nsystem.log.target.rsyslog=logs.example:514\n",
         "Cannot read setting 'system.log.target.rsyslog'.",
         "Expected an address and port, as 192.0.2.1:514 or [2001:db8::1]:514, not "
         "'logs.example:514'."},
        {"system.log.targets=rsyslog\nsystem.log.target.rsyslog=[::1]:65536\n",
         "Cannot read setting 'system.log.target.rsyslog'.",
         "Expected an address and port, as 192.0.2.1:514 or [2001:db8::1]:514, not "
         "'[::1]:65536'."},
    };
    for (const Case& c : cases) {
        // Built anew for each case, so settings from an earlier one cannot cause the failure.
        CHostController fresh{""};
        fresh.settings().set("system.storage.path", folder.path());
        qel::CStringMap extra(c.settings);
        fresh.settings().update(extra);
        const CException e = expectFailure([&] { fresh.hostLogger().open(); }, c.message, c.reason);
        EXPECT_EQ(e.module(), "host") << c.settings;
        // A failed open() leaves the logger writing to standard error, even where the list also
        // named a valid target.
        EXPECT_EQ(fresh.hostLogger().text(), "stderr") << c.settings;
    }
    // Without a system log socket the eventlog target cannot open.
    if (::access("/dev/log", F_OK) != 0) {
        // Tried only where /dev/log is absent, since on a machine with a system log this open()
        // has something to connect to.
        configure("system.log.targets=eventlog\n");
        expectFailure([&] { logger.open(); },
                      "Cannot open log target 'eventlog' at '/dev/log' (setting "
                      "'system.log.targets').",
                      std::strerror(ENOENT));
    }
}

TEST_F(CHostLoggerTest, ReopensTheFileTargetUnderItsName) {
    configure("system.log.target.file=host.log\nsystem.log.levels=all\n");
    logger.open();
    testing::internal::CaptureStderr();
    logger.log(CException::Info, CMessage("Before.", "t"), 0);
    // Renaming does not affect an open descriptor: without reopen() the second message would
    // follow the file into host.log.1.
    fs::rename(folder.file("host.log"), folder.file("host.log.1"));
    // Opens the configured name again, which no longer exists at this point and is therefore
    // created.
    logger.reopen();
    logger.log(CException::Info, CMessage("After.", "t"), 0);
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(fileLines("host.log.1"), (std::vector<std::string>{"(info) t: Before."}));
    // The new file holds only the later line, so nothing was copied over or written twice.
    EXPECT_EQ(fileLines("host.log"), (std::vector<std::string>{"(info) t: After."}));
}

} // namespace
