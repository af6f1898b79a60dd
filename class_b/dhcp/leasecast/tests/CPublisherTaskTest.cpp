// class_b/dhcp/leasecast/tests/CPublisherTaskTest.cpp
// The publisher against a peer's console on loopback, whose answers are scripted.
#include "class_b/dhcp/leasecast/CPublisherTask.h"

#include "class_b/dhcp/leasecast/tests/support/ConsolePeer.h"
#include "class_b/dhcp/leasecast/tests/support/LeasecastTestSupport.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <fstream>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

using namespace qel;

using leasecast::test::ConsolePeer;
using leasecast::test::StorageFixture;
using ConsoleReply = ConsolePeer::Reply;

namespace {

const char* const kPassword = "s3cret pass";

struct PublisherFixture : StorageFixture {
    PublisherFixture() {
        controller.config()->set("sync.interval", "1");
        std::filesystem::create_directory(folder());
    }
    ~PublisherFixture() {
        if (publisher)
            publisher->stop();
        publisher.reset();
        console->stop();
    }
    std::string folder() const { return peerFolder("peer"); }
    std::string target() const { return console->target(); }
    void writeLog(const std::string& dir, int number, const std::string& content) const {
        char name[32];
        std::snprintf(name, sizeof(name), "%012d-transactions.log", number);
        std::ofstream(dir + "/" + name) << content;
    }
    void start(bool enabled = true, const std::string& password = kPassword) {
        publisher = std::make_unique<CPublisherTask>(target(), folder(), "sync", password, enabled,
                                                     &controller);
        ASSERT_EQ(publisher->run(), 0);
    }
    /// True once no closed log is left in the folder.
    bool drained(const std::string& dir) const {
        return eventually([&] {
            for (const auto& name : names(dir))
                if (name.find("-transactions.log") != std::string::npos)
                    return false;
            return true;
        });
    }
    /// The console acknowledges the begin of every transaction and drops the link at its first
    /// record.
    void dropAtEveryRecord() {
        console->setFallback([](const std::string&, const std::string& command) {
            return command == "begin_transaction" ? ConsoleReply::acknowledge()
                                                  : ConsoleReply::dropConnection();
        });
    }
    size_t count(const std::string& command) const {
        const auto all = console->commands();
        return static_cast<size_t>(std::count(all.begin(), all.end(), command));
    }

    std::unique_ptr<ConsolePeer> console = ConsolePeer::make(kPassword);
    std::unique_ptr<CPublisherTask> publisher;
};

const std::string kRecord1 = "sync_keyvalue\n_event_operation=add\nquery=2\nquery.OID=1\n";
const std::string kRecord2 = "sync_keyvalue\n_event_operation=modify\nquery=2\nquery.OID=2\n";

std::string chomp(std::string text) {
    while (!text.empty() && text.back() == '\n')
        text.pop_back();
    return text;
}

TEST(PublisherTask, SendsClosedLogsInOrderEachAsOneTransactionAndDeletesThem) {
    PublisherFixture f;
    f.writeLog(f.folder(), 10, "set_context=6\n\n" + kRecord2 + "\n");
    f.writeLog(f.folder(), 3, "set_context=4\n\n" + kRecord1 + "\n");
    f.writeLog(f.folder(), 4, "");
    std::ofstream(f.folder() + "/transactions.log") << "set_context=4\n\n" + kRecord2 + "\n";
    f.start();
    ASSERT_TRUE(f.drained(f.folder()));
    ASSERT_TRUE(StorageFixture::eventually([&] { return f.console->commands().size() >= 10; }));
    EXPECT_EQ(f.console->commands(),
              (std::vector<std::string>{"begin_transaction", "set_context=4", chomp(kRecord1),
                                        "end_transaction", "begin_transaction", "end_transaction",
                                        "begin_transaction", "set_context=6", chomp(kRecord2),
                                        "end_transaction"}));
    // The working log is never sent.
    EXPECT_EQ(StorageFixture::names(f.folder()), std::vector<std::string>{"transactions.log"});
    EXPECT_EQ(f.console->users().front(), "sync");
    EXPECT_EQ(f.logged("Synchronization initiated with server '" + f.target() + "'."), 1u);
    EXPECT_EQ(f.logged("The leasecast publisher for server " + f.target() +
                       " has processed file '000000000003-transactions.log'."),
              1u);
    const auto texts = f.controller.log.texts();
    EXPECT_TRUE(std::any_of(texts.begin(), texts.end(), [](const std::string& t) {
        return t.rfind("The sync publisher processed 2 commands in ", 0) == 0;
    }));
    EXPECT_TRUE(std::any_of(texts.begin(), texts.end(), [](const std::string& t) {
        return t.rfind("The sync publisher processed 0 commands in ", 0) == 0;
    }));
}

TEST(PublisherTask, AStaleRecordIsSkippedAndTheFileCompletes) {
    PublisherFixture f;
    f.console->setFallback([](const std::string&, const std::string& command) {
        return command == chomp(kRecord1) ? ConsoleReply::stale("old")
                                          : ConsoleReply::acknowledge();
    });
    f.writeLog(f.folder(), 0, "set_context=4\n\n" + kRecord1 + "\n" + kRecord2 + "\n");
    f.start();
    ASSERT_TRUE(f.drained(f.folder()));
    ASSERT_TRUE(StorageFixture::eventually([&] { return f.count("end_transaction") == 1; }));
    EXPECT_EQ(f.count(chomp(kRecord2)), 1u);
    EXPECT_EQ(f.count("abort_transaction"), 0u);
    const auto entries = f.controller.log.entries();
    EXPECT_TRUE(std::any_of(entries.begin(), entries.end(), [&](const auto& e) {
        return e.fromException && e.level == qel::CException::Warning &&
               e.text.find("Replication request contains stale data.") != std::string::npos;
    }));
}

// Every record answered stale, the last one too: the file still ends, goes, and the next follows.
TEST(PublisherTask, AFileOfStaleRecordsEndsAndTheNextFileFollows) {
    PublisherFixture f;
    const std::string del = "sync_keyvalue\n_event_operation=del\nquery=2\nquery.OID=1\n";
    f.console->setFallback([](const std::string&, const std::string& command) {
        return command.rfind("sync_", 0) == 0 && command != chomp(kRecord2)
                   ? ConsoleReply::stale("old")
                   : ConsoleReply::acknowledge();
    });
    f.writeLog(f.folder(), 0, "set_context=6\n\n" + kRecord1 + "\n" + del + "\n");
    f.writeLog(f.folder(), 1, "set_context=4\n\n" + kRecord2 + "\n");
    f.start();
    ASSERT_TRUE(f.drained(f.folder()));
    ASSERT_TRUE(StorageFixture::eventually([&] { return f.count("end_transaction") == 2; }));
    EXPECT_EQ(f.count("abort_transaction"), 0u);
    const auto commands = f.console->commands();
    EXPECT_EQ(commands.back(), "end_transaction");
    EXPECT_EQ(commands[commands.size() - 2], chomp(kRecord2));
}

TEST(PublisherTask, ARefusalHoldsThePeerAndIsLoggedOnceWithItsFileAndLine) {
    struct RefusalCase {
        const char* name;
        std::string refused;
        bool named; // the report gives the line and the file
        int line;
        bool aborts;
    };
    const RefusalCase cases[] = {
        {"begin", "begin_transaction", false, 0, true},
        {"record", chomp(kRecord2), true, 12, true},
        {"end", "end_transaction", true, 12, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        PublisherFixture f;
        const std::string refused = c.refused;
        f.console->setFallback([refused](const std::string&, const std::string& command) {
            return command == refused ? ConsoleReply::refuse("no such pool")
                                      : ConsoleReply::acknowledge();
        });
        const std::string held = f.folder() + "/000000000000-transactions.log";
        f.writeLog(f.folder(), 0, "set_context=4\n\n" + kRecord1 + "\n" + kRecord2 + "\n");
        f.writeLog(f.folder(), 1, "set_context=4\n\n" + kRecord1 + "\n");
        f.start();
        const std::string semantic =
            "Semantic error on server " + f.target() + " at line number " + std::to_string(c.line) +
            " in file '" + (c.named ? held : std::string()) +
            "'. Manual intervention is required before synchronization can continue.";
        // Retried every interval, logged at the first refusal only. Stopped between two tries,
        // so that no try is cut short by the stop.
        ASSERT_TRUE(StorageFixture::eventually([&] {
            const size_t begun = f.count("begin_transaction");
            return begun >= 3 &&
                   f.count(c.aborts ? "abort_transaction" : "end_transaction") == begun;
        })) << ::testing::PrintToString(f.controller.log.texts());
        f.publisher->stop();
        EXPECT_EQ(f.logged(semantic), 1u) << ::testing::PrintToString(f.controller.log.texts());
        // What the operator does, with the file's path and the record's line.
        const std::string steps = "Replication to server " + f.target() +
                                  " waits at the record on line " + std::to_string(c.line) +
                                  " of '" + held + "', which it refused for the reason above: "
                                  "mend that on server " + f.target() +
                                  ", or stop this host and take the record out of the file.";
        size_t told = 0;
        for (const std::string& text : f.controller.log.texts())
            told += text.rfind(steps, 0) == 0 ? 1 : 0;
        EXPECT_EQ(told, 1u) << ::testing::PrintToString(f.controller.log.texts());
        size_t errors = 0;
        for (const auto& e : f.controller.log.entries())
            errors += e.level <= qel::CException::Error ? 1 : 0;
        EXPECT_EQ(errors, 3u) << ::testing::PrintToString(f.controller.log.texts());
        // Each try ends with an abort unless the end itself was refused; the later file is
        // never sent, and nothing is deleted.
        EXPECT_GE(f.count("begin_transaction"), 2u);
        EXPECT_EQ(f.count("abort_transaction"), c.aborts ? f.count("begin_transaction") : 0u);
        EXPECT_EQ(f.count("end_transaction"), c.aborts ? 0u : f.count("begin_transaction"));
        EXPECT_EQ(StorageFixture::names(f.folder()),
                  (std::vector<std::string>{"000000000000-transactions.log",
                                            "000000000001-transactions.log"}));
    }
}

// A console still applying an earlier attempt of the peer refuses its next begin, and one
// whose other session changed the same object refuses the record: either way the file is sent
// again at the next interval, with nothing logged as an error, and goes through once the
// console takes it.
TEST(PublisherTask, ARefusalThatAsksForTheFileLaterIsTriedAgainLater) {
    struct Case {
        const char* name;
        bool atTheRecord;
        std::string refusal;
        std::string logged;
    };
    const Case cases[] = {
        {"an earlier attempt still applied", false,
         "A transaction of this peer is being applied on another session; send it again later.",
         "still applies an earlier attempt of file '%F'; it is sent again in 1 seconds."},
        {"another session's change of the object", true,
         "Cannot apply a record of class 'address_binding'. (Another session's open "
         "transaction holds the same object.) Another session changed the same object at the "
         "same time; send it again later.",
         "refused line 7 of file '%F': another session there changed the same object at the "
         "same time; the file is sent again in 1 seconds."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PublisherFixture f;
        std::mutex lock;
        int refusals = 2;
        f.console->setFallback([&](const std::string&, const std::string& command) {
            std::lock_guard<std::mutex> guard(lock);
            if ((c.atTheRecord ? command == chomp(kRecord1) : command == "begin_transaction") &&
                refusals > 0) {
                --refusals;
                return ConsoleReply::refuse(c.refusal);
            }
            return ConsoleReply::acknowledge();
        });
        f.writeLog(f.folder(), 0, "set_context=4\n\n" + kRecord1 + "\n");
        f.start();
        ASSERT_TRUE(f.drained(f.folder())) << ::testing::PrintToString(f.controller.log.texts());
        f.publisher->stop();
        EXPECT_EQ(f.count("begin_transaction"), 3u);
        EXPECT_EQ(f.count("end_transaction"), 1u);
        size_t errors = 0;
        for (const auto& e : f.controller.log.entries())
            errors += e.level == qel::CException::Error ? 1 : 0;
        EXPECT_EQ(errors, 0u) << ::testing::PrintToString(f.controller.log.texts());
        std::string line = "Server " + f.target() + " " + c.logged;
        line.replace(line.find("%F"), 2, f.folder() + "/000000000000-transactions.log");
        EXPECT_EQ(f.logged(line), 2u) << ::testing::PrintToString(f.controller.log.texts());
    }
}

// A user account's record carries its stored password form; a peer that answers it stale or
// refuses it makes the publisher log the record with the form masked.
TEST(PublisherTask, AStoredPasswordFormNeverReachesALogLine) {
    const std::string hash = "$y$j9T$0123456789abcdef$ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789abcdefg";
    const std::string account = "sync_user_account\n_event_operation=modify\nquery=130\n"
                                "query.NAME=dee\nname=dee\npass=**********\npass_hash=" +
                                hash + "\n";
    for (const bool stale : {true, false}) {
        SCOPED_TRACE(stale ? "stale" : "refused");
        PublisherFixture f;
        f.console->setFallback([&](const std::string&, const std::string& command) {
            if (command != chomp(account))
                return ConsoleReply::acknowledge();
            return stale ? ConsoleReply::stale("old") : ConsoleReply::refuse("no");
        });
        f.writeLog(f.folder(), 0, "set_context=4\n\n" + account + "\n");
        f.start();
        ASSERT_TRUE(StorageFixture::eventually([&] {
            for (const std::string& text : f.controller.log.texts())
                if (text.find("pass_hash=**********") != std::string::npos)
                    return true;
            return false;
        })) << ::testing::PrintToString(f.controller.log.texts());
        f.publisher->stop();
        // The peer got the form; no log line holds it.
        EXPECT_GE(f.count(chomp(account)), 1u);
        for (const std::string& text : f.controller.log.texts())
            EXPECT_EQ(text.find(hash), std::string::npos) << text;
    }
}

TEST(PublisherTask, ALostConnectionIsMadeAgainAndTheFileSentFromItsBeginning) {
    PublisherFixture f;
    f.console->script(ConsoleReply::acknowledge());
    f.console->script(ConsoleReply::acknowledge());
    // The link drops at the end of the first try: the file must not count as taken.
    f.console->script(ConsoleReply::dropConnection());
    f.writeLog(f.folder(), 0, kRecord1 + "\n");
    f.start();
    ASSERT_TRUE(f.drained(f.folder()));
    ASSERT_TRUE(StorageFixture::eventually([&] { return f.count("end_transaction") == 2; }));
    EXPECT_EQ(f.console->commands(),
              (std::vector<std::string>{"begin_transaction", chomp(kRecord1), "end_transaction",
                                        "begin_transaction", chomp(kRecord1), "end_transaction"}));
    EXPECT_EQ(f.logged("Synchronization initiated with server '" + f.target() + "'."), 2u);
}

// The link drops while records of the file are on the way: the file goes again from its
// beginning on the new connection, whole, and is deleted only after that.
TEST(PublisherTask, ALinkLostWithRecordsOnTheWaySendsTheFileAgainFromItsBeginning) {
    PublisherFixture f;
    std::vector<std::string> records;
    std::string log = "set_context=4\n\n";
    for (int i = 0; i < 30; ++i) {
        records.push_back("sync_keyvalue\n_event_operation=modify\nquery=2\nquery.OID=" +
                          std::to_string(1000 + i));
        log += records.back() + "\n\n";
    }
    auto dropped = std::make_shared<std::atomic<bool>>(false);
    const std::string dropAt = records[6];
    f.console->setFallback([dropped, dropAt](const std::string&, const std::string& command) {
        if (command == dropAt && !dropped->exchange(true))
            return ConsoleReply::dropConnection();
        return ConsoleReply::acknowledge();
    });
    f.writeLog(f.folder(), 0, log);
    f.start();
    ASSERT_TRUE(f.drained(f.folder()));
    ASSERT_TRUE(StorageFixture::eventually([&] { return f.count("end_transaction") == 1; }));
    f.publisher->stop();
    std::vector<std::string> second = {"begin_transaction", "set_context=4"};
    second.insert(second.end(), records.begin(), records.end());
    second.push_back("end_transaction");
    const auto all = f.console->commands();
    // The first try ends where the link dropped: the console read nothing after it.
    std::vector<std::string> first = {"begin_transaction", "set_context=4"};
    first.insert(first.end(), records.begin(), records.begin() + 7);
    first.insert(first.end(), second.begin(), second.end());
    EXPECT_EQ(all, first);
    EXPECT_EQ(f.logged("Synchronization initiated with server '" + f.target() + "'."), 2u);
}

TEST(PublisherTask, AFileThatAlwaysDropsTheLinkIsRetriedOnlyEveryInterval) {
    PublisherFixture f;
    f.dropAtEveryRecord();
    f.writeLog(f.folder(), 0, kRecord1 + "\n");
    const auto started = std::chrono::steady_clock::now();
    f.start();
    // Twice at once (the first loss of the link is retried at once), then once a second: the
    // fourth login comes two intervals after the start, and a handful follow, not a storm.
    ASSERT_TRUE(StorageFixture::eventually([&] { return f.console->acceptedLogins() >= 4; }));
    EXPECT_GE(std::chrono::steady_clock::now() - started, std::chrono::milliseconds(1900));
    f.publisher->stop();
    EXPECT_GE(f.console->acceptedLogins(), 2);
    EXPECT_LE(f.console->acceptedLogins(), 5);
    EXPECT_EQ(StorageFixture::names(f.folder()),
              std::vector<std::string>{"000000000000-transactions.log"});
}

TEST(PublisherTask, AConsoleWithoutEncryptionIsNotUsed) {
    PublisherFixture f;
    f.console = ConsolePeer::make(kPassword, false);
    f.writeLog(f.folder(), 0, kRecord1 + "\n");
    f.start();
    ASSERT_TRUE(StorageFixture::eventually([&] {
        const auto texts = f.controller.log.texts();
        return std::any_of(texts.begin(), texts.end(), [](const std::string& t) {
            return t.find("The peer's console is not encrypted.") != std::string::npos;
        });
    })) << ::testing::PrintToString(f.controller.log.texts());
    f.publisher->stop();
    EXPECT_TRUE(f.console->commands().empty());
    EXPECT_EQ(StorageFixture::names(f.folder()),
              std::vector<std::string>{"000000000000-transactions.log"});
}

TEST(PublisherTask, TheResyncFolderGoesFirst) {
    PublisherFixture f;
    const std::string resync = f.folder() + "/resync";
    std::filesystem::create_directory(resync);
    f.writeLog(f.folder(), 0, "set_context=4\n\n" + kRecord2 + "\n");
    f.writeLog(resync, 0, "set_context=4\n\n" + kRecord1 + "\n");
    f.start();
    ASSERT_TRUE(f.drained(resync));
    // The peer's own logs wait while the resync folder is there: a resync log that comes later
    // (moved in whole) is taken at a later scan, still before them.
    const std::string staging = f.peerFolder("staging");
    std::filesystem::create_directory(staging);
    f.writeLog(staging, 1, "set_context=4\n\n" + kRecord1 + "\n");
    std::filesystem::rename(staging + "/000000000001-transactions.log",
                            resync + "/000000000001-transactions.log");
    ASSERT_TRUE(f.drained(resync));
    ASSERT_TRUE(StorageFixture::eventually([&] { return f.count("end_transaction") == 2; }));
    EXPECT_EQ(f.count(chomp(kRecord2)), 0u);
    std::filesystem::remove(resync);
    ASSERT_TRUE(f.drained(f.folder()));
    ASSERT_TRUE(StorageFixture::eventually([&] { return f.count("end_transaction") == 3; }));
    const auto all = f.console->commands();
    EXPECT_EQ(all[2], chomp(kRecord1));
    EXPECT_EQ(all[6], chomp(kRecord1));
    EXPECT_EQ(all[10], chomp(kRecord2));
}

// A failed copy drops its files, which the publisher may be sending, and the copy that starts
// again may close a file of the same name meanwhile: the file sent goes whole, and the new one
// is kept and sent after it.
TEST(PublisherTask, AFileReplacedWhileItIsSentIsKeptAndSentInItsTurn) {
    PublisherFixture f;
    const std::string resync = f.folder() + "/resync";
    std::filesystem::create_directory(resync);
    f.writeLog(resync, 0, "set_context=4\n\n" + kRecord1 + "\n");
    std::atomic<bool> replaced{false};
    f.console->setFallback([&](const std::string&, const std::string& command) {
        if (command == chomp(kRecord1) && !replaced.exchange(true)) {
            std::filesystem::remove(resync + "/000000000000-transactions.log");
            f.writeLog(resync, 0, "set_context=4\n\n" + kRecord2 + "\n");
        }
        return ConsoleReply::acknowledge();
    });
    f.start();
    ASSERT_TRUE(StorageFixture::eventually([&] { return f.count("end_transaction") == 2; }));
    ASSERT_TRUE(f.drained(resync));
    EXPECT_EQ(f.count(chomp(kRecord1)), 1u);
    EXPECT_EQ(f.count(chomp(kRecord2)), 1u);
    for (const std::string& text : f.controller.log.texts())
        EXPECT_EQ(text.find("disappeared"), std::string::npos) << text;
}

TEST(PublisherTask, ADisabledPeerNeverConnectsAndKeepsItsLogs) {
    PublisherFixture f;
    f.writeLog(f.folder(), 0, kRecord1 + "\n");
    // An enabled publisher started beside it shows the time passing: its third login comes one
    // interval after the start, by then a disabled one that connected would have.
    PublisherFixture beside;
    beside.dropAtEveryRecord();
    beside.writeLog(beside.folder(), 0, kRecord1 + "\n");
    f.start(false);
    beside.start();
    ASSERT_TRUE(StorageFixture::eventually([&] { return beside.console->acceptedLogins() >= 3; }));
    f.publisher->stop();
    EXPECT_TRUE(f.console->commands().empty());
    EXPECT_EQ(f.console->acceptedLogins(), 0);
    EXPECT_EQ(f.logged("The leasecast publisher for server " + f.target() +
                       " is disabled and will not start."),
              1u);
    EXPECT_EQ(StorageFixture::names(f.folder()),
              std::vector<std::string>{"000000000000-transactions.log"});
}

TEST(PublisherTask, AWrongPasswordIsRetriedAndNeverLogged) {
    PublisherFixture f;
    f.writeLog(f.folder(), 0, kRecord1 + "\n");
    f.start(true, "wrong password");
    const std::string failed =
        "Failed to initiate synchronization with server '" + f.target() + "'.";
    ASSERT_TRUE(StorageFixture::eventually([&] {
        const auto texts = f.controller.log.texts();
        return std::count_if(texts.begin(), texts.end(), [&](const std::string& t) {
                   return t.find(failed) != std::string::npos;
               }) >= 2;
    })) << ::testing::PrintToString(f.controller.log.texts());
    f.publisher->stop();
    for (const auto& text : f.controller.log.texts())
        EXPECT_EQ(text.find("wrong password"), std::string::npos) << text;
    EXPECT_TRUE(f.console->commands().empty());
}

// The writer makes a new peer's folder just after it starts the publisher, which may have
// connected and scanned by then: a folder that is not there yet holds nothing to send, and the
// logs written once it is there go as usual, with nothing logged as an error.
TEST(PublisherTask, APeerFolderMadeAfterTheStartIsNoFailure) {
    PublisherFixture f;
    std::filesystem::remove(f.folder());
    f.start();
    ASSERT_TRUE(StorageFixture::eventually([&] {
        return f.logged("Synchronization initiated with server '" + f.target() + "'.") == 1;
    }));
    std::filesystem::create_directory(f.folder() + ".new");
    f.writeLog(f.folder() + ".new", 0, kRecord1 + "\n");
    std::filesystem::rename(f.folder() + ".new", f.folder());
    ASSERT_TRUE(f.drained(f.folder())) << ::testing::PrintToString(f.controller.log.texts());
    f.publisher->stop();
    EXPECT_EQ(f.count(chomp(kRecord1)), 1u);
    for (const auto& e : f.controller.log.entries())
        EXPECT_GT(e.level, qel::CException::Error) << e.text;
}

// A peer that is not there (no answer to the port query) is a warning at the first failed
// attempt only, the later ones are at debug level, and its return is one info line; nothing is
// an error. The port query goes to a datagram socket that drops it while the peer is away and
// then hands it to the peer's console, the answer back.
TEST(PublisherTask, APeerAwayIsOneWarningAndItsReturnOneInfoLine) {
    PublisherFixture f;
    f.writeLog(f.folder(), 0, kRecord1 + "\n");
    const auto loopback = [](uint16_t port) {
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        address.sin_port = htons(port);
        return address;
    };
    const int front = ::socket(AF_INET, SOCK_DGRAM, 0);
    const int relay = ::socket(AF_INET, SOCK_DGRAM, 0);
    ASSERT_GE(front, 0);
    ASSERT_GE(relay, 0);
    sockaddr_in address = loopback(0);
    ASSERT_EQ(::bind(front, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    socklen_t length = sizeof address;
    ASSERT_EQ(::getsockname(front, reinterpret_cast<sockaddr*>(&address), &length), 0);
    const std::string console = f.target();
    const sockaddr_in peer =
        loopback(static_cast<uint16_t>(std::stoi(console.substr(console.rfind(':') + 1))));
    std::atomic<bool> back{false};
    std::atomic<bool> done{false};
    std::thread relaying([&] {
        while (!done) {
            pollfd ready{front, POLLIN, 0};
            if (::poll(&ready, 1, 100) != 1)
                continue;
            char query[512];
            sockaddr_in from{};
            socklen_t size = sizeof from;
            const ssize_t n = ::recvfrom(front, query, sizeof query, 0,
                                         reinterpret_cast<sockaddr*>(&from), &size);
            if (n <= 0 || !back)
                continue;
            ::sendto(relay, query, static_cast<size_t>(n), 0,
                     reinterpret_cast<const sockaddr*>(&peer), sizeof peer);
            pollfd answered{relay, POLLIN, 0};
            if (::poll(&answered, 1, 2000) != 1)
                continue;
            char answer[512];
            const ssize_t m = ::recv(relay, answer, sizeof answer, 0);
            if (m > 0)
                ::sendto(front, answer, static_cast<size_t>(m), 0,
                         reinterpret_cast<const sockaddr*>(&from), size);
        }
    });
    const std::string target = "127.0.0.1:" + std::to_string(ntohs(address.sin_port));
    f.publisher = std::make_unique<CPublisherTask>(target, f.folder(), "sync", kPassword, true,
                                                   &f.controller);
    ASSERT_EQ(f.publisher->run(), 0);
    const std::string failed = "Failed to initiate synchronization with server '" + target +
                               "'. (Cannot connect to server.)";
    const auto failures = [&] {
        const auto texts = f.controller.log.texts();
        return static_cast<size_t>(std::count(texts.begin(), texts.end(), failed));
    };
    // Two attempts fail (1 s and 2 s of back-off); the third finds the peer back.
    EXPECT_TRUE(StorageFixture::eventually([&] { return failures() >= 2; }))
        << ::testing::PrintToString(f.controller.log.texts());
    back = true;
    EXPECT_TRUE(f.drained(f.folder())) << ::testing::PrintToString(f.controller.log.texts());
    f.publisher->stop();
    done = true;
    relaying.join();
    ::close(front);
    ::close(relay);

    std::vector<std::string> warnings;
    size_t errors = 0;
    for (const auto& e : f.controller.log.entries()) {
        errors += e.level == qel::CException::Error ? 1 : 0;
        if (e.level == qel::CException::Warning)
            warnings.push_back(e.text);
    }
    EXPECT_EQ(errors, 0u) << ::testing::PrintToString(f.controller.log.texts());
    EXPECT_EQ(warnings, (std::vector<std::string>{
                            "Cannot connect. (The QEL DHCP service is not running on the remote "
                            "server.)",
                            failed}))
        << ::testing::PrintToString(f.controller.log.texts());
    EXPECT_EQ(f.logged("Replication peer " + target + " is back."), 1u)
        << ::testing::PrintToString(f.controller.log.texts());
    EXPECT_EQ(f.logged("Synchronization initiated with server '" + target + "'."), 1u);
}

// Neither a peer that never answers the port query nor one that stops reading in the middle
// of a log holds the stop: the wait is cancelled, nothing is reported for it, and the log
// stays to be sent whole later.
TEST(PublisherTask, AStopIsPromptWhateverThePeerDoesAndKeepsTheLog) {
    struct StallCase {
        const char* name;
        bool silentQuery;
        size_t largeRecords; // after the stall: the publisher then waits to send, not to read
    };
    for (const StallCase& c :
         {StallCase{"silent port query", true, 0},
          StallCase{"peer stops reading mid-log", false, 0},
          StallCase{"peer stops reading with records on the way", false, 48}}) {
        SCOPED_TRACE(c.name);
        PublisherFixture f;
        std::string log = "set_context=4\n\n" + kRecord1 + "\n" + kRecord2 + "\n" + kRecord1 + "\n";
        std::vector<std::string> whole = {"begin_transaction", "set_context=4", chomp(kRecord1),
                                          chomp(kRecord2), chomp(kRecord1)};
        // Half a megabyte each, more than the socket buffers hold together.
        for (size_t i = 0; i < c.largeRecords; ++i) {
            whole.push_back("sync_keyvalue\n_event_operation=add\nquery=134\nquery.KCLASS=c\n"
                            "query.KKEY=big" +
                            std::to_string(i) + "\nquery.SUBCLASS=\nclass=c\nkey=big" +
                            std::to_string(i) + "\nvalue=" + std::string(512 * 1024, 'v'));
            log += whole.back() + "\n\n";
        }
        whole.push_back("end_transaction");
        f.writeLog(f.folder(), 1, log);
        // A datagram socket that takes the query and never answers.
        const int silent = ::socket(AF_INET, SOCK_DGRAM, 0);
        ASSERT_GE(silent, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ASSERT_EQ(::bind(silent, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
        socklen_t length = sizeof address;
        ASSERT_EQ(::getsockname(silent, reinterpret_cast<sockaddr*>(&address), &length), 0);
        std::mutex lock;
        std::condition_variable changed;
        bool stalled = false;
        bool released = false;
        f.console->setFallback([&](const std::string&, const std::string& command) {
            std::unique_lock<std::mutex> guard(lock);
            if (!released && command == chomp(kRecord2)) {
                // The session stops reading: the publisher waits for this reply.
                stalled = true;
                changed.notify_all();
                changed.wait(guard, [&] { return released; });
            }
            return ConsoleReply::acknowledge();
        });
        const std::string target =
            c.silentQuery ? "127.0.0.1:" + std::to_string(ntohs(address.sin_port)) : f.target();
        f.publisher = std::make_unique<CPublisherTask>(target, f.folder(), "sync", kPassword, true,
                                                       &f.controller);
        ASSERT_EQ(f.publisher->run(), 0);
        if (c.silentQuery) {
            pollfd ready{silent, POLLIN, 0};
            ASSERT_EQ(::poll(&ready, 1, 20000), 1);
        } else {
            std::unique_lock<std::mutex> guard(lock);
            ASSERT_TRUE(changed.wait_for(guard, std::chrono::seconds(20), [&] { return stalled; }));
        }
        const auto before = std::chrono::steady_clock::now();
        f.publisher->stop();
        // Far below the client's 60-second time-outs.
        EXPECT_LT(std::chrono::steady_clock::now() - before, std::chrono::seconds(10));
        f.publisher.reset();
        {
            std::lock_guard<std::mutex> guard(lock);
            released = true;
        }
        changed.notify_all();
        ::close(silent);
        EXPECT_EQ(StorageFixture::names(f.folder()),
                  std::vector<std::string>{"000000000001-transactions.log"});
        for (const auto& e : f.controller.log.entries())
            EXPECT_GT(e.level, qel::CException::Error) << e.text;
        // The stalled session first ends: records already on the way when the publisher
        // stopped are still handed to the console then.
        ASSERT_TRUE(StorageFixture::eventually([&] { return f.console->openSessions() == 0; }));
        // The next publisher sends the log whole.
        const size_t sent = f.console->commands().size();
        f.start();
        ASSERT_TRUE(f.drained(f.folder()));
        const auto all = f.console->commands();
        EXPECT_EQ(std::vector<std::string>(all.begin() + static_cast<long>(sent), all.end()),
                  whole);
    }
}

} // namespace
