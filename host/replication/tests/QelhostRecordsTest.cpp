// host/replication/tests/QelhostRecordsTest.cpp
// The operator's ways into a host: "qelhost --records FILE" applying change records at start-up
// through the console's applier, and "qelhost --password" making the "rconsole.password" value
// that the console then logs in with. Rows are read back with isql.
#include "class_a/standard/CEndpoint.h"
#include "class_a/standard/tests/support/CommandOutput.h"
#include "host/console/tests/support/ConsoleTestSupport.h"
#include "host/replication/tests/support/ReplicationHostSetup.h"
#include "host/tests/support/HostProcess.h"
#include "host/tests/HostTestSupport.h"
#include "platform/Sanitizers.h"

#include <gtest/gtest.h>

#include <poll.h>
#include <pty.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

using qel::host::test::buildFolder;
using qel::host::test::HostProcess;
using qel::host::test::HostSetup;
using qel::host::test::kHostProcessTimeout;
using qel::host::test::Lines;
using qel::host::test::linesStartingWith;
using qel::host::test::PeerClient;
using qel::host::test::record;
using qel::host::test::recordsText;
using qel::host::test::splitLines;

namespace fs = std::filesystem;

namespace {

const char* const kKeyValues =
    "KKEY, CAST(KVALUE AS VARCHAR(255)) FROM qel_keyvalues WHERE KCLASS = 'c' ORDER BY KKEY";

std::string add(const std::string& key, const std::string& value) {
    return record("add", key, "class=c\nkey=" + key + "\nvalue=" + value + "\n", -1);
}

/// A peer record as an operator writes it, with the console password in clear.
std::string peer(const std::string& target, const std::string& password,
                 const std::string& logDir = "") {
    return "sync_replicate_peer\n_event_operation=add\nquery=130\nquery.TARGET=" + target +
           "\ntarget=" + target + "\nclasses=*\nconsole_user=sync\nconsole_pass=" + password +
           "\nhb_monitor=" + target + (logDir.empty() ? "" : "\nlogdir=" + logDir) +
           "\nenabled=true\n";
}

/// The 1-based line on which the text first begins a line of the file.
int lineOf(const std::string& text, const std::string& start) {
    int line = 1;
    for (size_t at = 0; at < text.size(); at = text.find('\n', at) + 1, ++line) {
        if (text.compare(at, start.size(), start) == 0)
            return line;
        if (text.find('\n', at) == std::string::npos)
            break;
    }
    return -1;
}

struct Outcome {
    int status;
    std::string output;
    long peakKib = 0; ///< the host's most resident memory
};

/// qelhost once with the records file; its exit status and standard error.
Outcome applyOnce(const HostSetup& setup, const std::string& path) {
    std::vector<std::string> args = setup.args(true);
    args.push_back("--records");
    args.push_back(path);
    HostProcess host(args);
    const int status = host.wait();
    return {status, host.output(), host.peakKib()};
}

TEST(QelhostRecords, AppliesEachGroupInOneTransactionAndStoresPeerPasswordsEncrypted) {
    HostSetup setup;
    const std::string text =
        "# Two keys in one transaction, one alone, and a replication peer.\n" +
        recordsText({"set_context=4", "begin_transaction", add("k1", "one"), add("k2", "two"),
                     "end_transaction", add("k3", "three"), peer("127.0.0.9:6767", "peer-secret")});
    const Outcome run = applyOnce(setup, setup.folder.write("good.records", text));
    ASSERT_EQ(run.status, 0) << run.output;
    EXPECT_NE(run.output.find("(info) host: Applied 4 records of '"), std::string::npos)
        << run.output;
    EXPECT_EQ(setup.rows(kKeyValues), (Lines{"k1|one", "k2|two", "k3|three"}));
    const Lines peers =
        setup.rows("TARGET, CONSOLE_USER, CONSOLE_PASS, HBMONITOR FROM qel_rep_peers");
    ASSERT_EQ(peers.size(), 1u);
    EXPECT_EQ(peers[0].rfind("127.0.0.9:6767|sync|enc:", 0), 0u) << peers[0];
    EXPECT_EQ(peers[0].find("peer-secret"), std::string::npos) << peers[0];
    EXPECT_EQ(run.output.find("peer-secret"), std::string::npos) << run.output;

    // The same file again changes nothing: the peer is found by its target.
    const Outcome again = applyOnce(setup, setup.folder.file("good.records"));
    ASSERT_EQ(again.status, 0) << again.output;
    EXPECT_EQ(setup.rows("COUNT(*) FROM qel_rep_peers"), (Lines{"1"}));
}

struct Refused {
    const char* name;
    Lines records;
    const char* line;   ///< the start of the line the host must name
    const char* reason; ///< a part of the reason it gives
};

TEST(QelhostRecords, StopsAtTheFirstRefusedRecordNamingItsLineAndAppliesNothingOfItsGroup) {
    HostSetup setup;
    const Outcome first =
        applyOnce(setup, setup.folder.write("first.records", recordsText({add("k0", "kept")})));
    ASSERT_EQ(first.status, 0) << first.output;
    const std::string unknown = "sync_nosuch\n_event_operation=add\nquery=130\nquery.NAME=x\n";
    const std::string badOperation =
        "sync_keyvalue\n_event_operation=rename\nquery=134\nquery.KCLASS=c\nquery.KKEY=k9\n"
        "query.SUBCLASS=\nclass=c\nkey=k9\nvalue=v\n";
    std::string longUser = peer("127.0.0.9:6767", "pw");
    longUser.replace(longUser.find("console_user=sync"), 17,
                     "console_user=" + std::string(300, 'u'));
    const Refused cases[] = {
        {"a record of a class the host does not keep, inside a group",
         {"begin_transaction", add("k1", "v"), "# no host keeps this class\n" + unknown,
          add("k2", "v"), "end_transaction", add("k3", "v")},
         "sync_nosuch",
         "This host does not keep records of that class."},
        {"an unknown operation, alone after a good group",
         {"begin_transaction", add("k4", "v"), "end_transaction", badOperation, add("k5", "v")},
         "sync_keyvalue\n_event_operation=rename",
         "Unknown operation 'rename'."},
        {"a group whose record fails where it is applied",
         {"begin_transaction", add("k6", "v"), peer("127.0.0.9:6767", "pw", "../out"),
          "end_transaction", add("k7", "v")},
         "sync_replicate_peer",
         "A log folder is one name"},
        {"a deletion of a built-in domain, then an add that would join it",
         {"begin_transaction", add("k13", "v"),
          "sync_domain\n_event_operation=del\nquery=130\nquery.NAME=Observers\n",
          add("k14", "v"), "end_transaction"},
         "sync_domain",
         "Cannot delete domain 'Observers'. (The built-in domains (Administrators, Observers, All "
         "devices) are never deleted: new records join them.)"},
        {"a file that ends inside a group",
         {add("k8", "v"), "begin_transaction", add("k9", "v")},
         "begin_transaction",
         "The file ends before the transaction's 'end_transaction'."},
        {"an unknown command",
         {"drop_everything", add("k10", "v")},
         "drop_everything",
         "Unknown replication command."},
        {"a key longer than its column",
         {add(std::string(300, 'k'), "v"), add("k11", "v")},
         "sync_keyvalue",
         "(Cannot fast select in table 'qel_keyvalues'. (Cannot write column 'KKEY' of table "
         "'qel_keyvalues'. (The value does not fit the argument's type.)))"},
        {"a value longer than its column",
         {longUser, add("k12", "v")},
         "sync_replicate_peer",
         "in table 'qel_rep_peers'. (Cannot write column 'CONSOLE_USER' of table "
         "'qel_rep_peers'. (The value does not fit the argument's type.))))"},
    };
    for (const Refused& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string text = "# refused\n\n" + recordsText(c.records);
        const std::string path = setup.folder.write("refused.records", text);
        const Outcome run = applyOnce(setup, path);
        EXPECT_EQ(run.status, 1) << run.output;
        const int line = lineOf(text, c.line);
        EXPECT_NE(run.output.find("Cannot apply the record at line " + std::to_string(line) +
                                  " of '" + path + "'."),
                  std::string::npos)
            << "line " << line << "\n"
            << run.output;
        EXPECT_NE(run.output.find(c.reason), std::string::npos) << run.output;
    }
    // Of all the refused files, only what came before each refused group was applied.
    EXPECT_EQ(setup.rows(kKeyValues), (Lines{"k0|kept", "k4|v", "k8|v"}));
    EXPECT_EQ(setup.rows("COUNT(*) FROM qel_rep_peers"), (Lines{"0"}));
    EXPECT_EQ(setup.rows("OID, NAME FROM qel_domains WHERE OID < 3 ORDER BY OID"),
              (Lines{"0|Administrators", "1|Observers", "2|All|devices"}));
}

// A record older than the stored object is not applied and not counted as applied; a value that
// a record's text cannot carry is refused where it enters, naming its key.
TEST(QelhostRecords, CountsStaleRecordsApartAndRefusesValuesARecordCannotCarry) {
    HostSetup setup;
    const auto timed = [](const std::string& key, const std::string& time,
                          const std::string& value) {
        return record("add", key,
                      "_event_time=" + time + "\nclass=c\nkey=" + key + "\nvalue=" + value + "\n",
                      -1);
    };
    const std::string path = setup.folder.write(
        "stale.records",
        recordsText({timed("k1", "Thu Jan 01 00:16:40 2026", "new"),
                     timed("k1", "Thu Jan 01 00:00:00 2026", "old"), add("k2", "two")}));
    const Outcome run = applyOnce(setup, path);
    ASSERT_EQ(run.status, 0) << run.output;
    EXPECT_NE(run.output.find("(info) host: Applied 2 records of '" + path +
                              "'; 1 were stale and not applied."),
              std::string::npos)
        << run.output;
    EXPECT_EQ(setup.rows(kKeyValues), (Lines{"k1|new", "k2|two"}));

    struct Unwritable {
        const char* name;
        std::string value;
        const char* reason;
    };
    const Unwritable cases[] = {
        {"a lone carriage return", "a\rb", "The value of 'value' holds a line break."},
        {"a NUL byte", std::string("a\0b", 3), "The value of 'value' holds a NUL byte."},
    };
    for (const Unwritable& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string text = recordsText({add("k3", c.value)});
        const std::string refusedPath = setup.folder.write("unwritable.records", text);
        const Outcome refused = applyOnce(setup, refusedPath);
        EXPECT_EQ(refused.status, 1) << refused.output;
        EXPECT_NE(refused.output.find("Cannot apply the record at line 1 of '" + refusedPath +
                                      "'. (Cannot apply a record of class 'keyvalue'. (" +
                                      c.reason + "))"),
                  std::string::npos)
            << refused.output;
    }
    EXPECT_EQ(setup.rows(kKeyValues), (Lines{"k1|new", "k2|two"}));
}

std::string carriageReturns(std::string text) {
    std::replace(text.begin(), text.end(), '\n', '\r');
    return text;
}

// A refused record is quoted with its passwords masked wherever they stand, its control bytes
// shown as "\xHH" and at most 200 bytes of any value, with its length: a file whose lines end
// in carriage returns alone is one line, and it is not quoted whole.
TEST(QelhostRecords, QuotesARefusedRecordMaskedAndBounded) {
    HostSetup setup;
    struct Quoted {
        const char* name;
        std::string text;
        std::string reason;
    };
    const Quoted cases[] = {
        {"carriage returns alone",
         "set_context=4\r\rsync_user_account\r_event_operation=add\rquery=130\rname=u\r"
         "pass=tiger!Secret\r\r" +
             carriageReturns(peer("127.0.0.9:6767", "peer-Secret")),
         "(Unknown protocol family '4\\x0D\\x0Dsync_user_account\\x0D_event_operation=add\\x0D"
         "query=130\\x0Dname=u\\x0Dpass=**********\\x0D\\x0Dsync_replicate_peer\\x0D"
         "_event_operation=add\\x0Dquery=130\\x0Dquery.TARGET=127.0.0.9:6767\\x0Dtarget="
         "127.0.0.9:6767\\x0Dclasses=*\\x0Dconsole_user=...' (270 bytes).)"},
        {"a password inside the class",
         "sync_nosuch pass=tiger!Secret\n_event_operation=add\n",
         "(Cannot apply a record of class 'nosuch pass=**********'. (This host does not keep "
         "records of that class.))"},
        {"a 1 MiB class", "sync_" + std::string(1 << 20, 'c') + "\n_event_operation=add\n",
         "(Cannot apply a record of class '" + std::string(200, 'c') +
             "...' (1048576 bytes). (This host does not keep records of that class.))"},
    };
    for (const Quoted& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = setup.folder.write("quoted.records", c.text);
        const Outcome run = applyOnce(setup, path);
        EXPECT_EQ(run.status, 1) << run.output.substr(0, 2000);
        const Lines errors = linesStartingWith(run.output, {"(error) "});
        ASSERT_EQ(errors.size(), 2u) << run.output.substr(0, 2000);
        EXPECT_EQ(errors[0],
                  "(error) host: Cannot apply the record at line 1 of '" + path + "'. " + c.reason);
        EXPECT_EQ(errors[1], "(error) host: Start-up failed.");
        EXPECT_EQ(run.output.find("Secret"), std::string::npos) << run.output.substr(0, 2000);
        for (const std::string& line : splitLines(run.output))
            EXPECT_LT(line.size(), 1000u);
    }
    EXPECT_EQ(setup.rows("COUNT(*) FROM qel_rep_peers"), (Lines{"0"}));
}

// Two peers writing into one log folder would each send a part of the changes: the second
// one is refused, naming both, and the host does not start.
TEST(QelhostRecords, RefusesTwoPeersWithOneLogFolderNamingBoth) {
    struct Case {
        const char* name;
        const char* firstFolder;
        const char* secondFolder;
        const char* shared;
    };
    const Case cases[] = {
        {"the same folder named", "shared", "shared", "shared"},
        {"a folder named as the other's target", "", "127.0.0.9_6767", "127.0.0.9_6767"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        HostSetup setup;
        const std::string first = peer("127.0.0.9:6767", "pw", c.firstFolder);
        const std::string text = recordsText({first, peer("127.0.0.8:6767", "pw", c.secondFolder)});
        const std::string path = setup.folder.write("peers.records", text);
        const Outcome run = applyOnce(setup, path);
        EXPECT_EQ(run.status, 1) << run.output;
        // The second record starts after the first one's lines and a blank line.
        const auto second = std::count(first.begin(), first.end(), '\n') + 2;
        EXPECT_NE(run.output.find("Cannot apply the record at line " + std::to_string(second) +
                                  " of '" + path + "'."),
                  std::string::npos)
            << run.output;
        EXPECT_NE(run.output.find(std::string("Replication peers '127.0.0.9:6767' and "
                                              "'127.0.0.8:6767' have the same log folder '") +
                                  c.shared + "'."),
                  std::string::npos)
            << run.output;
        EXPECT_EQ(setup.rows("TARGET FROM qel_rep_peers"), (Lines{"127.0.0.9:6767"}));
    }
}

// A records file is read one record at a time, and a record only up to the bytes a
// transaction takes: a longer one is refused, naming its line, before the rest of it is read,
// and a comment line is passed over without being kept. A device or a FIFO is refused before
// anything is read (QelhostStartup).
TEST(QelhostRecords, RefusesARecordLongerThanATransactionTakesBeforeReadingItAll) {
    constexpr size_t kLimit = 65536;
    constexpr size_t kHuge = size_t{48} << 20;
    HostSetup setup(1, "127.0.0.1",
                    "rconsole.replication.max_bytes=" + std::to_string(kLimit) + "\n");
    const Outcome baseline =
        applyOnce(setup, setup.folder.write("base.records", recordsText({add("k0", "v")})));
    ASSERT_EQ(baseline.status, 0) << baseline.output;
    const std::string tooLong = "(The record holds more than 65536 bytes, the most of a "
                                "transaction ('rconsole.replication.max_bytes').)";
    std::string manyLines;
    for (int i = 0; manyLines.size() <= kLimit; ++i)
        manyLines += "value=" + std::string(58, 'm') + "\n";
    // The file is the head, then the fill character as often as it says, then the tail;
    // written in pieces, so that the test's own memory stays small as the host's is measured.
    struct Case {
        const char* name;
        std::string head;
        size_t fill;
        std::string tail;
        const char* line;   ///< the start of the refused record's line; none: applied
        const char* reason; ///< the refusal after the line's sentence
        Lines keys;         ///< the keys stored after it, with their values' first letter
    };
    const std::string huge = add("k2", "");
    const Case cases[] = {
        {"a record of one huge line",
         "# one line of 48 MiB\n\n" + recordsText({add("k1", "v")}) +
             huge.substr(0, huge.size() - 1),
         kHuge,
         "\n\n",
         "sync_keyvalue\n_event_operation=add\n_event_server=-1\nquery=134\nquery.KCLASS=c\n"
         "query.KKEY=k2",
         tooLong.c_str(),
         {"k0|v", "k1|v"}},
        {"a record of many short lines",
         recordsText({add("k3", "v" + std::string("\n") + manyLines)}),
         0,
         "",
         "sync_keyvalue",
         tooLong.c_str(),
         {"k0|v", "k1|v"}},
        {"a huge comment line between records",
         recordsText({add("k4", "four")}) + "# ",
         kHuge,
         "\n\n" + recordsText({add("k5", "five")}),
         nullptr,
         nullptr,
         {"k0|v", "k1|v", "k4|f", "k5|f"}},
        {"a record of just the limit",
         recordsText({add("k6", std::string(kLimit - add("k6", "").size(), 'w'))}),
         0,
         "",
         nullptr,
         nullptr,
         {"k0|v", "k1|v", "k4|f", "k5|f", "k6|w"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = setup.folder.file("long.records");
        {
            std::ofstream out(path, std::ios::binary | std::ios::trunc);
            out << c.head;
            const std::string piece(1 << 20, c.line == nullptr ? 'c' : 'x');
            for (size_t left = c.fill; left > 0; left -= std::min(left, piece.size()))
                out.write(piece.data(), static_cast<std::streamsize>(std::min(left, piece.size())));
            out << c.tail;
        }
        const Outcome run = applyOnce(setup, path);
        if (c.line == nullptr) {
            EXPECT_EQ(run.status, 0) << run.output.substr(0, 2000);
        } else {
            EXPECT_EQ(run.status, 1) << run.output.substr(0, 2000);
            EXPECT_NE(run.output.find("(error) host: Cannot apply the record at line " +
                                      std::to_string(lineOf(c.head, c.line)) + " of '" + path +
                                      "'. " + c.reason + "\n"),
                      std::string::npos)
                << run.output.substr(0, 2000);
        }
        // What the host held stays well below the huge line it passed over or refused.
#if !defined(QEL_ASAN_BUILD) && !defined(QEL_TSAN_BUILD)
        EXPECT_LT(run.peakKib, baseline.peakKib + static_cast<long>(kHuge / 1024 / 2))
            << "baseline " << baseline.peakKib << " KiB";
#endif
        EXPECT_EQ(setup.rows("KKEY, CAST(SUBSTRING(KVALUE FROM 1 FOR 1) AS VARCHAR(8)) FROM "
                             "qel_keyvalues WHERE KCLASS = 'c' ORDER BY KKEY"),
                  c.keys);
    }
#if defined(QEL_ASAN_BUILD) || defined(QEL_TSAN_BUILD)
    GTEST_SKIP() << "The memory bound is not checked: the sanitizer's allocator keeps freed "
                    "memory resident and its shadow grows with every byte the host touches.";
#endif
}

/// Applies the records, takes the settings that begin with any of the prefixes out of the
/// configuration and removes the key file; its path.
std::string storeThenLoseTheKey(HostSetup& setup, const Lines& records, const Lines& dropped) {
    EXPECT_EQ(applyOnce(setup, setup.folder.write("p.records", recordsText(records))).status, 0);
    std::ifstream in(setup.config);
    std::string kept;
    for (std::string line; std::getline(in, line);)
        if (std::none_of(dropped.begin(), dropped.end(),
                         [&line](const std::string& prefix) { return line.rfind(prefix, 0) == 0; }))
            kept += line + "\n";
    setup.folder.write("qel.conf", kept);
    const std::string key = setup.folder.file("storage/private_key.bin");
    fs::remove(key);
    return key;
}

// A host whose peers' console passwords are stored encrypted does not start without its key
// file, even with no console password of its own: a new key would not read them. The key it
// made is not kept, so that the next start fails alike; a host with nothing encrypted makes one.
TEST(QelhostRecords, DoesNotStartWithoutTheKeyFileItsPeersPasswordsAreStoredWith) {
    struct Case {
        const char* name;
        Lines records; ///< applied before the key file goes
        bool refused;
    };
    const Case cases[] = {
        {"a peer's password stored", {peer("127.0.0.9:6767", "peer-secret")}, true},
        {"no peer stored", {add("k1", "v")}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        HostSetup setup;
        // The host's own console password goes, and with it the console.
        const std::string key =
            storeThenLoseTheKey(setup, c.records, {"rconsole.password=", "rconsole.port="});
        for (int start = 1; start <= 2; ++start) {
            SCOPED_TRACE(start);
            HostProcess host(setup.args(true));
            const int status = host.wait();
            if (!c.refused) {
                EXPECT_EQ(status, 0) << host.output();
                EXPECT_TRUE(fs::exists(key));
                continue;
            }
            EXPECT_EQ(status, 1) << host.output();
            EXPECT_NE(host.output().find("Cannot use blowfish key file '" + key +
                                         "'. (The file is missing, and a replication peer's "
                                         "'console_pass' is stored encrypted with its key.)"),
                      std::string::npos)
                << host.output();
            EXPECT_FALSE(fs::exists(key));
        }
    }
}

// An option definition's code is as wide as its family's tags, by the records path as by the
// definition files.
TEST(QelhostRecords, RefusesAnOptionCodeItsFamilyCannotCarry) {
    HostSetup setup;
    const auto option = [](const std::string& tagPath) {
        return "sync_option\n_event_operation=add\nquery=132\nquery.TAGPATH=" + tagPath +
               "\nquery.VENDOR_ID=0\ntagpath=" + tagPath + "\nname=o" + tagPath + "\ntype=8bit\n";
    };
    struct Case {
        const char* tagPath;
        const char* reason; ///< none: applied
    };
    const Case cases[] = {
        {"256", "Option code 256 of tag path '256' is larger than 255, the family's largest."},
        {"300/1", "Option code 300 of tag path '300/1' is larger than 255, the family's largest."},
        {"254", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tagPath);
        const std::string text = recordsText({"set_context=4", option(c.tagPath)});
        const std::string path = setup.folder.write("option.records", text);
        const Outcome run = applyOnce(setup, path);
        if (c.reason == nullptr) {
            EXPECT_EQ(run.status, 0) << run.output;
            continue;
        }
        EXPECT_EQ(run.status, 1) << run.output;
        EXPECT_NE(run.output.find("Cannot apply the record at line 3 of '" + path + "'."),
                  std::string::npos)
            << run.output;
        EXPECT_NE(run.output.find(c.reason), std::string::npos) << run.output;
    }
}

TEST(QelhostRecords, RefusesAMissingFileAndAHostWithoutADatabase) {
    HostSetup setup;
    const Outcome missing = applyOnce(setup, setup.folder.file("none.records"));
    EXPECT_EQ(missing.status, 1) << missing.output;
    EXPECT_NE(missing.output.find("Cannot open file '"), std::string::npos) << missing.output;

    // Without the replication plug-in too, which the start would name for what it lacks.
    fs::remove(setup.folder.file("plugins/qeldatabase.so"));
    fs::remove(setup.folder.file("plugins/leasecast.so"));
    const Outcome bare =
        applyOnce(setup, setup.folder.write("k.records", recordsText({add("k1", "v")})));
    EXPECT_EQ(bare.status, 1) << bare.output;
    // The configuration names a database that is not open: the host does not start at all.
    EXPECT_NE(bare.output.find("(No database plug-in is running.)"), std::string::npos)
        << bare.output;
}

/// qelhost --password with the text on its standard input; its exit status and standard output.
Outcome storedPassword(const std::string& config, const std::string& input) {
    const qel::test::CommandOutput out =
        qel::test::runCommand("printf '" + input + "' | " + buildFolder() +
                              "/host/qelhost --password --config '" + config + "' 2>&1");
    return {WIFEXITED(out.status) ? WEXITSTATUS(out.status) : -1, out.text};
}

TEST(QelhostPassword, MakesTheValueTheConsoleLogsInWith) {
    HostSetup setup;
    // The host's configuration without its password; the storage folder and key file are
    // made by the tool.
    fs::remove_all(setup.folder.file("storage"));
    std::string text = setup.folder.read("qel.conf");
    const size_t at = text.find("rconsole.password=");
    text.erase(at, text.find('\n', at) + 1 - at);
    setup.folder.write("qel.conf", text);

    const Outcome made = storedPassword(setup.config, "s3cret pass\\n");
    ASSERT_EQ(made.status, 0) << made.output;
    ASSERT_FALSE(made.output.empty());
    const std::string value = made.output.substr(0, made.output.find('\n'));
    EXPECT_EQ(value.find("s3cret"), std::string::npos);
    struct stat key {};
    ASSERT_EQ(::stat(setup.folder.file("storage/private_key.bin").c_str(), &key), 0);
    EXPECT_EQ(key.st_mode & 0777, 0600u);
    // The same key makes the same value; nothing is read beyond the first line.
    EXPECT_EQ(storedPassword(setup.config, "s3cret pass\\nmore\\n").output, made.output);

    setup.folder.write("qel.conf", text + "rconsole.password=" + value + "\n");
    HostProcess host(setup.args());
    ASSERT_TRUE(host.readUntil("(info) host: Serving until SIGINT or SIGTERM.")) << host.output();
    const qel::CEndpoint console(setup.address + ":" + std::to_string(setup.consolePort));
    PeerClient right("s3cret pass", "operator", kHostProcessTimeout);
    EXPECT_TRUE(right.directConnect(console)) << host.output();
    PeerClient wrong("s3cret", "operator", kHostProcessTimeout);
    EXPECT_THROW(wrong.directConnect(console), qel::CException);
    host.signal(SIGTERM);
    EXPECT_EQ(host.wait(), 0) << host.output();
}

// The password tool makes no key in place of a missing one that something stored was
// encrypted with, the host's console password or a peer's, as the host's start refuses it: it
// names the key file, prints no value and leaves no key behind. A host with nothing encrypted
// gets its first key.
TEST(QelhostPassword, MakesNoKeyInPlaceOfAMissingOneThatStoredPasswordsNeed) {
    struct Case {
        const char* name;
        Lines records;              ///< applied before the key file goes
        bool ownPassword;           ///< whether "rconsole.password" stays in the configuration
        const char* refusal;        ///< the reason given after the key file's name; none: made
        bool databasePlugin = true; ///< whether the tool finds one to read the database with
    };
    const Case cases[] = {
        {"a peer's password stored",
         {peer("127.0.0.9:6767", "peer-secret")},
         false,
         "(The file is missing, and a replication peer's 'console_pass' is stored encrypted "
         "with its key.)"},
        {"the console password kept",
         {add("k1", "v")},
         true,
         "(The file is missing, and 'rconsole.password' is stored encrypted with its key.)"},
        {"nothing encrypted", {add("k1", "v")}, false, nullptr},
        {"no plug-in to read the database with",
         {add("k1", "v")},
         false,
         "(The file is missing, and no database plug-in tells whether the database holds what "
         "was encrypted with its key.)",
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        HostSetup setup;
        const std::string key = storeThenLoseTheKey(
            setup, c.records, c.ownPassword ? Lines{} : Lines{"rconsole.password="});
        const qel::test::CommandOutput out = qel::test::runCommand(
            "printf 'new-secret\\n' | " + buildFolder() + "/host/qelhost --password --config '" +
            setup.config + "' --plugins '" +
            setup.folder.file(c.databasePlugin ? "plugins" : "storage") + "' 2>&1");
        ASSERT_TRUE(WIFEXITED(out.status)) << out.text;
        if (c.refusal == nullptr) {
            EXPECT_EQ(WEXITSTATUS(out.status), 0) << out.text;
            EXPECT_TRUE(fs::exists(key));
            continue;
        }
        EXPECT_EQ(WEXITSTATUS(out.status), 1) << out.text;
        EXPECT_NE(out.text.find("Cannot use blowfish key file '" + key + "'. " + c.refusal + "\n"),
                  std::string::npos)
            << out.text;
        // No value is printed, and no key is left for the next start to take.
        EXPECT_EQ(splitLines(out.text).back().rfind("Cannot use blowfish key file '", 0), 0u)
            << out.text;
        EXPECT_FALSE(fs::exists(key));
    }
}

/// What the terminal shows while the program (under the build folder) reads the typed line
/// there.
std::string typedOnATerminal(const std::vector<std::string>& command, const std::string& typed) {
    int terminal = -1;
    const std::string program = buildFolder() + "/" + command.front();
    std::vector<char*> argv{const_cast<char*>(program.c_str())};
    for (size_t i = 1; i < command.size(); ++i)
        argv.push_back(const_cast<char*>(command[i].c_str()));
    argv.push_back(nullptr);
    const pid_t child = ::forkpty(&terminal, nullptr, nullptr, nullptr);
    if (child == 0) {
        ::execv(program.c_str(), argv.data());
        ::_exit(127);
    }
    std::string shown;
    // Until the prompt, then until the program ends and the terminal closes.
    const auto readUntil = [&](bool prompt) {
        char buffer[512];
        for (pollfd ready{terminal, POLLIN, 0}; ::poll(&ready, 1, 30000) > 0; ready.revents = 0) {
            const ssize_t n = ::read(terminal, buffer, sizeof buffer);
            if (n <= 0)
                break;
            shown.append(buffer, static_cast<size_t>(n));
            if (prompt && shown.find("Password: ") != std::string::npos)
                return;
        }
    };
    readUntil(true);
    (void)!::write(terminal, typed.data(), typed.size());
    readUntil(false);
    ::close(terminal);
    int status = 0;
    ::waitpid(child, &status, 0);
    return shown;
}

// The echo is off before the prompt shows, so a line typed (or pasted) as soon as the prompt
// shows is neither echoed nor thrown away.
TEST(QelhostPassword, DoesNotEchoThePasswordOnATerminal) {
    HostSetup setup;
    const std::string shown = typedOnATerminal(
        {"host/qelhost", "--password", "--config", setup.config}, "typed-secret\n");
    EXPECT_EQ(shown.rfind("Password: ", 0), 0u) << shown;
    EXPECT_EQ(shown.find("typed-secret"), std::string::npos) << shown;
    // The stored value follows on a line of its own.
    EXPECT_NE(shown.find("\r\n"), std::string::npos) << shown;
    EXPECT_GT(shown.size(), std::string("Password: \r\n").size() + 16) << shown;

    // The console client reads its password the same way, then finds no host on the port.
    const std::string client =
        typedOnATerminal({"host/qelconsole", "127.0.0.1:1"}, "typed-secret\n");
    EXPECT_EQ(client.rfind("Password: ", 0), 0u) << client;
    EXPECT_EQ(client.find("typed-secret"), std::string::npos) << client;
}

TEST(QelhostPassword, RefusesAnEmptyPasswordAndABadCommandLine) {
    HostSetup setup;
    for (const char* input : {"", "\\n"}) {
        const Outcome run = storedPassword(setup.config, input);
        EXPECT_EQ(run.status, 1) << '"' << input << '"' << run.output;
        EXPECT_NE(run.output.find("Cannot make the console password."), std::string::npos)
            << run.output;
    }
    // The console's cipher keys with at most 56 bytes: a longer password would count in part.
    // Not a repetition of a shorter password, which the tool refuses too.
    const std::string bytes56 = "0123456789abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRST";
    EXPECT_EQ(storedPassword(setup.config, bytes56 + "\\n").status, 0);
    for (const std::string& input : {bytes56 + "q", std::string(100000, 'p')}) {
        const Outcome run = storedPassword(setup.config, input + "\\n");
        EXPECT_EQ(run.status, 1) << input.size() << run.output;
        EXPECT_EQ(run.output, "Cannot make the console password. (A password may have at most 56 "
                              "bytes: the console's cipher takes no longer key, so the bytes after "
                              "them would not count.)\n")
            << input.size();
    }
    const qel::test::CommandOutput extra =
        qel::test::runCommand(buildFolder() + "/host/qelhost --password --once --config '" +
                              setup.config + "' </dev/null 2>&1");
    EXPECT_EQ(WEXITSTATUS(extra.status), 2) << extra.text;
}

} // namespace
