// class_a/extended/tests/CMasterControllerTest.cpp
#include "class_a/extended/CMasterController.h"

#include "class_a/extended/CExceptionFacade.h"
#include "class_a/extended/tests/support/TestController.h"
#include "class_a/standard/CNumberConversionException.h"
#include "class_a/standard/tests/support/ExpectFailure.h"

#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sys/resource.h>
#include <sys/utsname.h>
#include <thread>
#include <unistd.h>
#include <vector>

using namespace qel;

using qel::CException;
using namespace qel::test;

namespace fs = std::filesystem;

namespace {

// Checks a controller from start-up to its services: configuration, key and message files,
// folders, shared key, system information, open file limit and the exception facades of its
// threads. TestController stands in for a real host; its recorder keeps what reaches the logger,
// and its programFile replaces the program's path. The start-up tests share a fixture whose files
// must be in place before start() is called, while the path tests only load the settings. Several
// values are fixed at their first request, so those tests change a setting afterwards and ask
// again. This helper reads a file in binary mode, so that its exact bytes can be compared.
std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

/// A controller over a configuration file in a fresh folder; the plug-in list names an empty
/// folder so that start-up loads nothing.
class CMasterControllerStart : public ::testing::Test {
protected:
    // Both folders exist before any configuration names them.
    void SetUp() override {
        fs::create_directory(folder.file("storage"));
        fs::create_directory(folder.file("plugins"));
    }
    // The extra settings follow the two fixed lines, so each of them has to bring its own line
    // end. The result is the path that the controller is built with.
    std::string writeConfig(const std::string& extra) {
        return folder.write("qel.conf", "system.storage.path=" + folder.file("storage") +
                                            "\nsystem.plugins=" + folder.file("plugins") + "\n" +
                                            extra);
    }

    // The test framework creates a new fixture object for each test, so each one also gets its own
    // folder.
    TempFolder folder;
};

TEST_F(CMasterControllerStart, StartsWithTheConfigurationAndReportsNoPlugins) {
    TestController controller(writeConfig("system.index=3\n"));
    EXPECT_EQ(controller.start(), 0);
    EXPECT_EQ(controller.recorder.opened, 1);
    EXPECT_EQ(controller.serverIndex(), 3);
    EXPECT_EQ(controller.storagePath(), folder.file("storage"));
    EXPECT_FALSE(controller.hostName().empty());
    // The key file holds 1,024 fresh bytes.
    EXPECT_EQ(fs::file_size(folder.file("storage/private_key.bin")), 1024u);
    // Only the lines of the 'extended' module are compared, and their order counts. With no
    // plug-in found the list of names is empty, which leaves the lone full stop after the colon.
    const std::vector<std::string> expected = {
        "(debug) Scanning for plugins in '" + folder.file("plugins") + "'.",
        "(debug) Found 0 available plugins.",
        "(debug) Loaded 0 plugins: .",
    };
    EXPECT_EQ(controller.recorder.lines("extended"), expected);
}

TEST_F(CMasterControllerStart, AppliesTheMergeFileOfTheStorageFolder) {
    TestController controller(writeConfig("system.index=3\n"));
    // The file is written after the controller is built, which is early enough because it is
    // applied during start(). The index goes from 3 to 9, and the file is removed afterwards, so a
    // later start does not apply it again.
    folder.write("storage/merge.conf", "set system.index=9\n");
    controller.start();
    EXPECT_EQ(controller.serverIndex(), 9);
    EXPECT_FALSE(fs::exists(folder.file("storage/merge.conf")));
}

TEST_F(CMasterControllerStart, KeepsAnExistingKeyFile) {
    // The bare file name is looked for in the storage folder, since no key folder is set.
    TestController controller(writeConfig("rconsole.private_key_file=console.key\n"));
    folder.write("storage/console.key", "short");
    // It is kept, and refused for its size.
    expectFailure([&] { controller.start(); },
                  "Cannot use blowfish key file '" + folder.file("storage/console.key") + "'.",
                  "The file holds 5 bytes instead of 1024.");
    EXPECT_EQ(readFile(folder.file("storage/console.key")), "short");
    // Refusing the configured file must not lead to a new key under the default name beside it.
    EXPECT_FALSE(fs::exists(folder.file("storage/private_key.bin")));
}

TEST_F(CMasterControllerStart, CreatesTheKeyFileInTheConfiguredFolder) {
    // Only the folder is configured here, so the key keeps its default file name. The folder is
    // created first, and the test does not depend on start-up making it.
    fs::create_directory(folder.file("keys"));
    TestController controller(
        writeConfig("rconsole.private_key_path=" + folder.file("keys") + "\n"));
    controller.start();
    EXPECT_EQ(fs::file_size(folder.file("keys/private_key.bin")), 1024u);
}

TEST_F(CMasterControllerStart, FailsWithoutItsConfigurationFile) {
    TestController controller(folder.file("missing.conf"));
    const CException e =
        expectFailure([&] { controller.start(); },
                      "Failed to read configuration file '" + folder.file("missing.conf") + "'.",
                      std::strerror(ENOENT));
    EXPECT_EQ(e.errorCode(), ENOENT);
    EXPECT_EQ(e.module(), "extended");
    EXPECT_EQ(e.method(), "CMasterController::readConfig");
    EXPECT_EQ(e.object(), &controller);
    // The failed read ends start-up before the recorder counts an opening.
    EXPECT_EQ(controller.recorder.opened, 0);
}

// Text that is no number must stop the start with a conversion error instead of passing as index
// 0.
TEST_F(CMasterControllerStart, FailsOnAServerIndexThatIsNotANumber) {
    TestController controller(writeConfig("system.index=two\n"));
    EXPECT_THROW(controller.start(), qel::CNumberConversionException);
}

TEST_F(CMasterControllerStart, ReadsTheMessageFileFromTheStorageFolder) {
    folder.write("storage/messages.txt", "id=5\nen_US=Loaded %1 plugins: %2.\n"
                                         "de_DE=%1 Plugins geladen: %2.\n");
    TestController controller(writeConfig("system.msg.file=messages.txt\n"
                                          "system.msg.locale=de_DE\n"));
    controller.start();
    qel::CMessage message("Loaded %1 plugins: %2.");
    // The store finds the entry by the message's English text and changes the message in place:
    // its format becomes the German text and its id becomes 5. The placeholders stay unfilled,
    // because only the format is exchanged.
    controller.messageStore()->translate(message, "de_DE");
    EXPECT_EQ(message.format(), "%1 Plugins geladen: %2.");
    EXPECT_EQ(message.id(), 5);
}

// A start without this setting succeeds, as the tests above show, but a file that is named has to
// exist.
TEST_F(CMasterControllerStart, FailsOnAMissingMessageFile) {
    TestController controller(writeConfig("system.msg.file=absent.txt\n"));
    EXPECT_THROW(controller.start(), CException);
}

// One row gives the program's path and the settings text, followed by the storage and database
// folders expected from them.
struct PathCase {
    const char* program;
    const char* settings;
    const char* storage;
    const char* database;
};

// The program's folder is its path cut at the last slash: '/qelhost' leaves an empty string, and
// 'qelhost', which has no slash, stays whole. Without a database setting the storage folder serves
// for both. A database setting that is present but empty is still joined to the program's folder,
// which gives '/opt/qel/bin/' with a trailing slash. Parent steps such as '../data/db' are joined
// as they are and not resolved.
const PathCase kPaths[] = {
    {"/opt/qel/bin/qelhost", "", "/opt/qel/bin", "/opt/qel/bin"},
    {"/opt/qel/bin/qelhost", "system.storage.path=/srv/qel\n", "/srv/qel", "/srv/qel"},
    // The database folder lies in the program's folder unless it is absolute.
    {"/opt/qel/bin/qelhost", "system.db.path=db\n", "/opt/qel/bin", "/opt/qel/bin/db"},
    {"/opt/qel/bin/qelhost", "system.db.path=../data/db\n", "/opt/qel/bin",
     "/opt/qel/bin/../data/db"},
    {"/opt/qel/bin/qelhost", "system.db.path=\n", "/opt/qel/bin", "/opt/qel/bin/"},
    {"/opt/qel/bin/qelhost", "system.storage.path=/srv/qel\nsystem.db.path=/var/lib/qel\n",
     "/srv/qel", "/var/lib/qel"},
    {"/qelhost", "", "", ""},
    {"qelhost", "", "qelhost", "qelhost"},
};

TEST(CMasterControllerPaths, ComeFromTheProgramFolderAndTheSettings) {
    for (const auto& c : kPaths) {
        TempFolder folder;
        TestController controller(folder.write("qel.conf", c.settings));
        // The path must be replaced before the first request for a folder, because the controller
        // keeps what it works out then.
        controller.programFile = c.program;
        ASSERT_TRUE(controller.settings().load(""));
        // The filesystem library reports no parent for 'qelhost', so the name itself is expected,
        // as in the table.
        const std::string program = fs::path(c.program).has_parent_path()
                                        ? fs::path(c.program).parent_path().string()
                                        : std::string(c.program);
        EXPECT_EQ(controller.storagePath(), c.storage) << c.program << " / " << c.settings;
        EXPECT_EQ(controller.databasePath(), c.database) << c.program << " / " << c.settings;
        // For '/qelhost' the library calls the parent '/', while the controller yields an empty
        // string. The empty storage column marks that row.
        EXPECT_EQ(controller.programDirectory(), c.storage[0] == '\0' ? "" : program) << c.program;
        // The folders below are expected to build on a program folder, so the row with an empty
        // one ends here.
        if (controller.programDirectory().empty())
            continue;
        EXPECT_EQ(controller.pluginDirectory(), program + "/plugins");
        EXPECT_EQ(controller.extraDirectoryA(), program);
        EXPECT_EQ(controller.extraDirectoryB(), program);
    }
}

TEST(CMasterControllerPaths, ProgramFolderIsTheRunningExecutablesFolder) {
    TestController controller;
    char buffer[4096] = {};
    // readlink does not terminate its result. The buffer is filled with zeros and one byte is held
    // back, so the text ends properly even when the path fills the rest.
    ASSERT_GT(::readlink("/proc/self/exe", buffer, sizeof buffer - 1), 0);
    EXPECT_EQ(controller.programDirectory(), fs::path(buffer).parent_path().string());
}

TEST(CMasterControllerPaths, AreKeptOnceFilled) {
    TempFolder folder;
    TestController controller(folder.write("qel.conf", "system.storage.path=/first\n"));
    ASSERT_TRUE(controller.settings().load(""));
    EXPECT_EQ(controller.storagePath(), "/first");
    EXPECT_EQ(controller.databasePath(), "/first");
    // Both paths were asked for above and are now fixed. Changing the settings afterwards shows
    // that neither is worked out again.
    controller.settings().set("system.storage.path", "/second");
    controller.settings().set("system.db.path", "/elsewhere");
    EXPECT_EQ(controller.storagePath(), "/first");
    EXPECT_EQ(controller.databasePath(), "/first");
}

// Plug-ins set up on several threads at once ask for the paths first from any of them.
TEST(CMasterControllerPaths, AreOneValueWhenManyThreadsAskFirstAtOnce) {
    TempFolder folder;
    TestController controller(folder.write("qel.conf", "system.db.path=db\n"));
    // A long folder name makes typical string implementations allocate memory, so threads that
    // filled the same string at once would be more likely to disturb each other visibly.
    controller.programFile = "/opt/qel/a-program-folder-name-longer-than-a-short-string/qelhost";
    ASSERT_TRUE(controller.settings().load(""));
    const std::string program = "/opt/qel/a-program-folder-name-longer-than-a-short-string";
    constexpr int kThreads = 8;
    // This counter is a starting gate: each thread takes one off and waits for zero, so that the
    // first requests fall as close together as possible.
    std::atomic<int> waiting{kThreads};
    // The rows exist before any thread starts and each thread writes only to its own, so the
    // results need no lock.
    std::vector<std::array<std::string, 6>> seen(kThreads);
    // The six paths, in the order of the expected values below.
    using Ask = std::function<std::string()>;
    const std::array<Ask, 6> ask = {
        Ask([&] { return controller.programDirectory(); }),
        Ask([&] { return controller.storagePath(); }),
        Ask([&] { return controller.databasePath(); }),
        Ask([&] { return controller.pluginDirectory(); }),
        Ask([&] { return controller.extraDirectoryA(); }),
        Ask([&] { return controller.extraDirectoryB(); }),
    };
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([&, t] {
            waiting.fetch_sub(1);
            while (waiting.load() > 0)
                std::this_thread::yield();
            // Each thread asks in another order, so that every path is someone's first.
            for (size_t i = 0; i < ask.size(); ++i) {
                // The start is shifted by the thread's number: thread 2 begins with path 2 and
                // ends with (5 + 2) % 6 = 1. Threads 0 to 5 thus each begin with a different path,
                // and threads 6 and 7 repeat the orders of 0 and 1.
                const size_t which = (i + t) % ask.size();
                seen[t][which] = ask[which]();
            }
        });
    // All threads must have ended before their rows are read below.
    for (auto& thread : threads)
        thread.join();
    const std::array<std::string, 6> expected = {
        program, program, program + "/db", program + "/plugins", program, program};
    for (int t = 0; t < kThreads; ++t)
        EXPECT_EQ(seen[t], expected) << "thread " << t;
}

TEST(CMasterControllerServices, CodeIsSix) {
    TestController controller;
    EXPECT_EQ(controller.controllerCode(), 6);
}

TEST(CMasterControllerServices, LoggerTextIsTakenOnce) {
    TestController controller;
    EXPECT_EQ(controller.loggerText(), "recording");
    EXPECT_EQ(controller.loggerText(), "recording");
    // Two requests lead to one call of the logger, so the second answer comes from the kept text.
    EXPECT_EQ(controller.recorder.textCalls, 1);
}

TEST(CMasterControllerServices, SignalReleasesEveryLaterWait) {
    TestController controller;
    std::thread waiter([&] { controller.wait(); });
    // The signal may come before or after the other thread begins to wait, and both orders must
    // release it. The signal also stays set, so the two waits at the end return at once. If it
    // were lost, the test would hang rather than report a failure.
    controller.signal();
    waiter.join();
    controller.wait();
    controller.wait();
}

TEST(CMasterControllerServices, TaskRegistryIsOneSharedRegistry) {
    TestController controller;
    auto first = controller.taskRegistry();
    auto second = controller.taskRegistry();
    EXPECT_EQ(first.get(), second.get());
    // The task is registered for the calling thread, so its name is found under the current
    // thread's number, and through the other pointer as well.
    first->registerTask("worker");
    EXPECT_EQ(second->taskName(qel::platform::currentThreadNumber()), "worker");
    second->deregisterTask();
}

TEST(CMasterControllerSharedKey, ComesFromTheSettingOnce) {
    TestController controller;
    controller.settings().set("system.shared_key", "01-a2-03-04-05");
    // The setting is written in small letters and comes back in capitals: the text is parsed into
    // a key and written out again.
    EXPECT_EQ(controller.sharedServerKey().string(), "01-A2-03-04-05");
    // The key was fixed by the first request, so this change has no effect.
    controller.settings().set("system.shared_key", "ff-ff");
    EXPECT_EQ(controller.sharedServerKey().string(), "01-A2-03-04-05");
    EXPECT_TRUE(controller.recorder.entries.empty());
}

TEST(CMasterControllerSharedKey, AbsentOrEmptySettingWarnsAndUsesTheDefault) {
    // A missing setting and an empty one must behave alike, so both take the same path through the
    // checks.
    for (const bool present : {false, true}) {
        TestController controller;
        if (present)
            controller.settings().set("system.shared_key", "");
        const std::string key = controller.sharedServerKey().string();
        EXPECT_EQ(controller.sharedServerKey().size(), 4u) << key;
        EXPECT_EQ(controller.sharedServerKey().string(), key);
        // The key is requested three times above, yet only one warning is expected, because the
        // default is kept after its first use.
        const std::vector<std::string> expected = {
            "(warning) The config file does not define a shared server key "
            "('system.shared_key'). A default value will be used."};
        EXPECT_EQ(controller.recorder.lines("extended"), expected) << present;
    }
}

// The error names the setting but gives only a general reason, so a mistyped key does not end up
// in a log.
TEST(CMasterControllerSharedKey, ABadSettingFailsWithoutShowingIt) {
    TestController controller;
    controller.settings().set("system.shared_key", "12-3456-secret");
    const CException e = expectFailure([&] { controller.sharedServerKey(); },
                                       "Cannot parse the shared server key ('system.shared_key').",
                                       "Invalid value.");
    EXPECT_EQ(e.method(), "CMasterController::sharedServerKey");
}

TEST(CMasterControllerSystemInformation, ReportsTheBuiltInsAndTheAdditions) {
    TestController controller;
    controller.init();
    controller.settings().set("system.index", "4");
    qel::CStringMap info;
    info.set("stale", "x");
    controller.systemInformation(info);
    // The map is emptied before it is filled, so pairs from an earlier use do not survive.
    EXPECT_FALSE(info.exists("stale"));
    EXPECT_EQ(info.get("name"), controller.hostName());
    EXPECT_EQ(info.get("index"), "0"); // read by readSettings only
    EXPECT_EQ(info.get("version"), "1.2.3");
    EXPECT_EQ(info.get("build"), "build 7");
    struct utsname system {};
    ASSERT_EQ(::uname(&system), 0);
    // Searching backwards from position 0 can only match at the start, which makes this a test for
    // a prefix: the system's name and a space.
    EXPECT_EQ(info.get("platform").rfind(std::string(system.sysname) + " ", 0), 0u)
        << info.get("platform");

    qel::CStringMap added;
    added.set("platform", "Test OS 1.0");
    added.set("role", "standby");
    // An added pair wins over a built-in one of the same name, and a new name joins the list. The
    // five built-ins and 'role' make the six pairs counted at the end.
    controller.addSystemInformation(added);
    controller.systemInformation(info);
    EXPECT_EQ(info.get("platform"), "Test OS 1.0");
    EXPECT_EQ(info.get("role"), "standby");
    EXPECT_EQ(info.size(), 6u);
}

// The limit belongs to the whole process, not to a controller. It is therefore saved before each
// test and put back afterwards, so that a changed limit does not reach the tests that follow.
class CMasterControllerOpenFiles : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_EQ(::getrlimit(RLIMIT_NOFILE, &_saved), 0); }
    void TearDown() override { ::setrlimit(RLIMIT_NOFILE, &_saved); }

    rlim_t soft() const {
        struct rlimit now {};
        ::getrlimit(RLIMIT_NOFILE, &now);
        return now.rlim_cur;
    }
    // Only the soft limit is changed. The hard limit is copied from the saved one, because a
    // process without special rights cannot raise it again once it is lowered.
    bool setSoft(rlim_t value) {
        struct rlimit lowered = _saved;
        lowered.rlim_cur = value;
        return ::setrlimit(RLIMIT_NOFILE, &lowered) == 0;
    }

    struct rlimit _saved {};
};

TEST_F(CMasterControllerOpenFiles, RaisesTheLimitTo2048WhateverIsAsked) {
    // The soft limit cannot exceed the hard one, so 2048 would be out of reach here.
    if (_saved.rlim_max != RLIM_INFINITY && _saved.rlim_max < 2048)
        GTEST_SKIP() << "the hard limit is below 2048";
    ASSERT_TRUE(setSoft(256));
    TestController controller;
    // The request for 5 still raises the limit from 256 to 2048, and the result is the limit now
    // in force, not the number asked for.
    EXPECT_EQ(controller.setOpenFileLimit(5), 2048);
    EXPECT_EQ(soft(), 2048u);
}

TEST_F(CMasterControllerOpenFiles, NeverLowersAHigherLimit) {
    if (_saved.rlim_max != RLIM_INFINITY && _saved.rlim_max < 4096)
        GTEST_SKIP() << "the hard limit is below 4096";
    ASSERT_TRUE(setSoft(4096));
    TestController controller;
    // The current 4096 lies above both the request of 100 and the minimum of 2048, so it stays and
    // is returned.
    EXPECT_EQ(controller.setOpenFileLimit(100), 4096);
    EXPECT_EQ(soft(), 4096u);
}

TEST_F(CMasterControllerOpenFiles, RefusesZero) {
    TestController controller;
    const rlim_t before = soft();
    const CException e = expectFailure([&] { controller.setOpenFileLimit(0); },
                                       "Cannot set max open file limit to 0.", "Invalid limit.");
    EXPECT_EQ(e.method(), "CMasterController::setOpenFileLimit");
    // The refusal must come before any change to the process's limit.
    EXPECT_EQ(soft(), before);
}

TEST(CMasterControllerFacades, OneFacadePerThread) {
    TestController controller;
    CExceptionFacade* mine = controller.exceptionFacade();
    ASSERT_NE(mine, nullptr);
    EXPECT_EQ(controller.exceptionFacade(), mine);
    CExceptionFacade* other = nullptr;
    // The pointer is only compared after the join and never followed, since the facade ends with
    // its thread. The caller's own facade still exists, so the two addresses cannot coincide.
    std::thread([&] { other = controller.exceptionFacade(); }).join();
    EXPECT_NE(other, nullptr);
    EXPECT_NE(other, mine);
}

TEST(CMasterControllerFacades, AThreadsFacadeGoesWhenTheThreadEnds) {
    TestController controller;
    qel::CGeneralPtr<CException> kept;
    std::thread([&] {
        CException e;
        e.setMessage(qel::CMessage("Left behind."));
        e.report(controller.exceptionFacade());
        // The facade's stack and this pointer now share one exception, which gives the count of 2.
        // It has to be checked inside the thread, while the facade still exists. The local
        // exception is not one of the two owners.
        kept = controller.exceptionFacade()->stack().front();
        EXPECT_EQ(kept.count(), 2);
    }).join();
    // The facade that held the other reference has been deleted with its thread.
    EXPECT_EQ(kept.count(), 1);
    EXPECT_EQ(kept.get()->message().text(), "Left behind.");
}

TEST(CMasterControllerFacades, ReportsReachTheLoggerThroughTheFacade) {
    TestController controller;
    CException e;
    e.setMessage(qel::CMessage("Reported."));
    e.report(controller.exceptionFacade());
    // The flush hands the reported exception to the logger. One batch holding one entry is
    // expected, and that check has to pass before the first entry is read.
    controller.exceptionFacade()->flush();
    ASSERT_EQ(controller.recorder.batchSizes, std::vector<size_t>{1});
    EXPECT_EQ(controller.recorder.entries[0].text, "Reported.");
}

} // namespace
