// host/tests/CHostLoggerTest.cpp
#include "host/CHostLogger.h"

#include "class_a/standard/tests/support/ExpectFailure.h"
#include "host/CHostController.h"
#include "host/tests/HostTestSupport.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <regex>
#include <sys/stat.h>

using qel::CException;
using qel::CMessage;
using qel::host::CHostController;
using qel::host::test::splitLines;
using qel::host::test::TempFolder;
using qel::host::test::withoutLogTimes;
using qel::test::expectFailure;

namespace {

class CHostLoggerTest : public ::testing::Test {
protected:
    // A controller whose storage is the folder, with the given settings added.
    void configure(const std::string& settings) {
        controller.settings().set("system.storage.path", folder.path());
        qel::CStringMap extra(settings);
        controller.settings().update(extra);
    }
    std::vector<std::string> fileLines(const std::string& name) const {
        return splitLines(withoutLogTimes(folder.read(name)));
    }

    TempFolder folder;
    CHostController controller{""};
    qel::host::CHostLogger& logger = controller.hostLogger();
};

TEST_F(CHostLoggerTest, WritesSeverityModuleAndTextToStandardErrorAndTheFile) {
    configure("system.log.target.file=host.log\nsystem.log.levels=all\n");
    logger.open();
    EXPECT_EQ(logger.filePath(), folder.file("host.log"));
    testing::internal::CaptureStderr();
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
    EXPECT_EQ(folder.read("host.log"), err);
    std::smatch time;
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
    EXPECT_GE(time[1].str(), std::string(first));
    EXPECT_LE(time[1].str(), std::string(last));
}

TEST_F(CHostLoggerTest, ShowsControlBytesEscapedInEveryLine) {
    configure("system.log.target.file=host.log\nsystem.log.levels=all\n");
    logger.open();
    testing::internal::CaptureStderr();
    logger.log(CException::Warning,
               CMessage("Unknown class '%1'.", "host") << "a\nb\rc\x01" "d\te\x1b[2J\x7f",
               0);
    auto* e = new CException;
    e->setSeverity(CException::Error);
    e->setModule("oodb");
    e->setMessage(CMessage("Cannot read '%1'.") << "x\n(info) forged");
    e->setReason(CMessage("Bad byte \x01."));
    qel::CILogger::ExceptionList list;
    list.push_back(qel::CGeneralPtr<CException>(e));
    logger.logExceptions(list);
    // A control byte that opens or ends the text, two in a row, and a text with none.
    logger.log(CException::Warning, CMessage("%1", "host") << "\x1b[1mbold\x1b", 0);
    logger.log(CException::Warning, CMessage("%1", "host") << "\x1b[1mbold\r\n", 0);
    logger.log(CException::Warning, CMessage("%1", "host") << "plain\ttext", 0);
    const std::string err = withoutLogTimes(testing::internal::GetCapturedStderr());
    const std::vector<std::string> expected = {
        "(warning) host: Unknown class 'a\\x0Ab\\x0Dc\\x01d\te\\x1B[2J\x7f'.",
        "(error) oodb: Cannot read 'x\\x0A(info) forged'. (Bad byte \\x01.)",
        "(warning) host: \\x1B[1mbold\\x1B",
        "(warning) host: \\x1B[1mbold\\x0D\\x0A",
        "(warning) host: plain\ttext",
    };
    EXPECT_EQ(splitLines(err), expected);
    EXPECT_EQ(fileLines("host.log"), expected);
}

TEST_F(CHostLoggerTest, MakesItsFilePrivateWhateverTheUmask) {
    configure("system.log.target.file=host.log\n");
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
    ASSERT_EQ(::chmod(folder.file("old.log").c_str(), 0644), 0);
    logger.open();
    struct stat status {};
    ASSERT_EQ(::stat(folder.file("old.log").c_str(), &status), 0);
    EXPECT_EQ(status.st_mode & 0777, 0600u);
    EXPECT_EQ(fileLines("old.log"), std::vector<std::string>{"an earlier line"});
}

TEST_F(CHostLoggerTest, WritesOnlyTheConfiguredSeverities) {
    struct Case {
        const char* levels;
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
        CHostController host("");
        host.settings().set("system.storage.path", local.path());
        host.settings().set("system.log.target.file", "levels.log");
        if (c.levels != nullptr)
            host.settings().set("system.log.levels", c.levels);
        host.hostLogger().open();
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
    logger.log(CException::Debug, CMessage("hidden", "t"), 0);
    logger.log(CException::Warning, CMessage("shown", "t"), 0);
    EXPECT_EQ(withoutLogTimes(testing::internal::GetCapturedStderr()), "(warning) t: shown\n");
    EXPECT_EQ(logger.text(), "stderr");
}

TEST_F(CHostLoggerTest, AppendsTheSystemTextOfAnErrorCode) {
    testing::internal::CaptureStderr();
    logger.log(CException::Error, CMessage("Cannot write.", "t"), ENOSPC);
    EXPECT_EQ(withoutLogTimes(testing::internal::GetCapturedStderr()),
              "(error) t: Cannot write. (system error " + std::to_string(ENOSPC) + ": " +
                  std::strerror(ENOSPC) + ")\n");
}

TEST_F(CHostLoggerTest, LogsEachStackedExceptionWithItsOwnSeverityAndModule) {
    configure("system.log.target.file=host.log\nsystem.log.levels=error,warning\n");
    logger.open();
    qel::CILogger::ExceptionList list;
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
    EXPECT_EQ(fileLines("host.log"),
              (std::vector<std::string>{"(warning) oodb: Cannot open table. (Locked.)",
                                        "(error) leasecast: Cannot replicate."}));
}

TEST_F(CHostLoggerTest, TranslatesForTheConfiguredLocale) {
    configure("system.log.target.file=host.log\nsystem.msg.locale=de_DE\n");
    qel::CMessageEntry entry(3);
    entry.setText("de_DE", "Plugin '%1' wird entladen.");
    controller.messageStore()->setEntry("Unloading plugin '%1'.", entry);
    logger.open();
    testing::internal::CaptureStderr();
    logger.log(CException::Info, CMessage("Unloading plugin '%1'.", "extended") << "alpha", 0);
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(fileLines("host.log"),
              std::vector<std::string>{"(info) extended: Plugin 'alpha' wird entladen."});
}

TEST_F(CHostLoggerTest, AbsoluteFileNamesStandAlone) {
    TempFolder other;
    configure("system.log.target.file=" + other.file("abs.log") + "\n");
    logger.open();
    EXPECT_EQ(logger.filePath(), other.file("abs.log"));
    testing::internal::CaptureStderr();
    logger.log(CException::Info, CMessage("x", "t"), 0);
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(withoutLogTimes(other.read("abs.log")), "(info) t: x\n");
    logger.close();
    EXPECT_EQ(logger.filePath(), "");
}

TEST_F(CHostLoggerTest, FailsOnBadLevelsAndUnwritableFiles) {
    configure("system.log.levels=error,loud\n");
    expectFailure([&] { logger.open(); }, "Cannot read setting 'system.log.levels'.",
                  "Value 'error,loud' is not a comma list of error, warning, info, audit, debug, "
                  "verbose and all.");
    controller.settings().set("system.log.levels", "error");
    controller.settings().set("system.log.target.file", folder.file("missing/host.log"));
    const CException e = expectFailure(
        [&] { logger.open(); }, "Cannot open log file '" + folder.file("missing/host.log") + "'.",
        std::strerror(ENOENT));
    EXPECT_EQ(e.module(), "host");
}

} // namespace
