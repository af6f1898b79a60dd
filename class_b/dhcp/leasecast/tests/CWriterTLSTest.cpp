// class_b/dhcp/leasecast/tests/CWriterTLSTest.cpp
#include "class_b/dhcp/leasecast/CWriterTLS.h"

#include "class_a/standard/CStat.h"
#include "class_a/standard/tests/support/ExpectFailure.h"
#include "class_b/dhcp/leasecast/CPublisherTask.h"
#include "class_b/dhcp/leasecast/tests/support/LeasecastTestSupport.h"

#include <gtest/gtest.h>

#include <sys/resource.h>

#include <algorithm>
#include <csignal>
#include <fstream>

using namespace qel;

using leasecast::test::peer;
using leasecast::test::StorageFixture;

using leasecast::test::noPublisher;

namespace {

// Drives a writer that keeps a working log of changes for each replication peer, and reads the
// resulting files back from a storage folder. addPeer sets up a peer's folder and log, recordEvent
// appends a change to the logs of the peers that take it, and dispatch closes logs holding records
// under the next number. Closing the writer does the same for what is left. The tests follow this
// path through framing, numbering, peer changes, size caps, failed writes and restarts. Tests that
// need settings in place first, or two writers in turn over the same folders, build storage and
// writer separately.
struct WriterFixture : StorageFixture {
    WriterFixture() : writer(&controller, noPublisher) { writer.open(); }
    // The number is padded to twelve digits, so 0 gives "000000000000-transactions.log", and
    // sorting by name is sorting by number. That is 29 characters and the closing null, which fit
    // the buffer of 32.
    std::string closed(const std::string& logdir, int number) const {
        char name[32];
        std::snprintf(name, sizeof(name), "%012d-transactions.log", number);
        return peerFolder(logdir) + "/" + name;
    }
    std::string working(const std::string& logdir) const {
        return peerFolder(logdir) + "/transactions.log";
    }
    // The writer is a member of the derived struct, so it is built after the storage and its
    // controller and destroyed before them; it can still close its logs when a test ends.
    CWriterTLS writer;
};

// Each text ends with one newline. The writer adds the blank line that ends a record, which is why
// the expected logs below append another "\n" to each.
const std::string kRecordA = "sync_keyvalue\n_event_operation=add\nquery=2\nquery.OID=1\n";
const std::string kRecordB = "sync_keyvalue\n_event_operation=modify\nquery=2\nquery.OID=1\n";
const std::string kRecordC = "sync_account\n_event_operation=del\nquery=2\nquery.OID=9\n";

TEST(WriterLogs, FramesRecordsWithAContextRecordAtEveryFamilySwitch) {
    WriterFixture f;
    f.writer.addPeer(1, peer("target=a\nclasses=*\noid=1\n"), "");
    // The first argument is the family that appears as "set_context=". The first two records share
    // family 4 and need one context record; the third switches to 6 and gets a new one. The next
    // log starts with "set_context=6" although the family did not change, so each log can be read
    // without the one before.
    f.writer.recordEvent(4, 0, "keyvalue", kRecordA);
    f.writer.recordEvent(4, 0, "keyvalue", kRecordB);
    f.writer.recordEvent(6, 0, "account", kRecordC);
    f.writer.dispatch();
    // After a rotation the family is stated again.
    f.writer.recordEvent(6, 0, "account", kRecordC);
    f.writer.dispatch();
    EXPECT_EQ(StorageFixture::read(f.closed("a", 0)), "set_context=4\n\n" + kRecordA + "\n" +
                                                          kRecordB + "\n" + "set_context=6\n\n" +
                                                          kRecordC + "\n");
    EXPECT_EQ(StorageFixture::read(f.closed("a", 1)), "set_context=6\n\n" + kRecordC + "\n");
    EXPECT_EQ(StorageFixture::names(f.peerFolder("a")),
              (std::vector<std::string>{"000000000000-transactions.log",
                                        "000000000001-transactions.log", "transactions.log"}));
}

TEST(WriterLogs, AnIntervalWithoutRecordsUsesNoNumber) {
    WriterFixture f;
    f.writer.addPeer(1, peer("target=a\nclasses=*\noid=1\n"), "");
    // Both dispatches find nothing to close, so number 0 is still free for the record that
    // follows.
    f.writer.dispatch();
    f.writer.dispatch();
    f.writer.recordEvent(4, 0, "keyvalue", kRecordA);
    f.writer.dispatch();
    EXPECT_EQ(StorageFixture::names(f.peerFolder("a")),
              (std::vector<std::string>{"000000000000-transactions.log", "transactions.log"}));
}

TEST(WriterLogs, SkipsTheOriginDisabledPeersAndClassesAPeerDoesNotTake) {
    WriterFixture f;
    struct PeerCase {
        int32_t id;
        const char* text;
        int32_t index;
        bool gets;
    };
    // The change is made on server 3. The peer with index 3 is left out though it takes all
    // classes, index 4 is another server, and -1 matches no origin. "all" works like "*", a peer
    // without a class list takes nothing, and "!keyvalue" takes a class out of "*".
    const PeerCase peers[] = {
        {1, "target=all\nclasses=*\n", -1, true},
        {2, "target=origin\nclasses=*\n", 3, false},
        {3, "target=other\nclasses=all\n", 4, true},
        {4, "target=off\nclasses=*\nenabled=false\n", -1, false},
        {5, "target=none\n", -1, false},
        {6, "target=named\nclasses=keyvalue,account\n", -1, true},
        {7, "target=excluded\nclasses=*,!keyvalue\n", -1, false},
        {8, "target=others\nclasses=account\n", -1, false},
    };
    for (const auto& c : peers) {
        f.writer.addPeer(c.id, peer(c.text), "");
        // The index is not part of the peer's text here; it is given to the writer after the peer
        // has been added, and before the change that is judged by it.
        f.writer.refreshPeerIndex(c.id, qel::CIPAddress("127.0.0.1"), c.index);
    }
    f.writer.recordEvent(4, 3, "keyvalue", kRecordA);
    f.writer.dispatch();
    for (const auto& c : peers) {
        // These peers have no logdir, so their folder bears the name of the target.
        const std::string logdir = peer(c.text).target();
        EXPECT_EQ(qel::CStat::isFile(f.closed(logdir, 0)), c.gets) << c.text;
        // Every peer keeps a working log, whatever it takes.
        EXPECT_TRUE(qel::CStat::isFile(f.working(logdir))) << c.text;
    }
    EXPECT_EQ(f.logged("Skipping event change for class 'keyvalue' to target origin (server id "
                       "3). The target originated this event."),
              1u);
}

TEST(WriterLogs, NumberingGoesOnAfterTheHighestClosedLogAcrossARestart) {
    StorageFixture storage;
    std::filesystem::create_directory(storage.peerFolder("a"));
    // Number 41 is already taken by a log put there by hand, so the first log this writer closes
    // must be 42.
    std::ofstream(storage.peerFolder("a") + "/000000000041-transactions.log") << "x\n\n";
    {
        CWriterTLS writer(&storage.controller, noPublisher);
        writer.addPeer(1, peer("target=a\nclasses=*\n"), "");
        writer.recordEvent(4, 0, "keyvalue", kRecordA);
        writer.dispatch();
        // Left in the working log when the writer goes.
        writer.recordEvent(4, 0, "keyvalue", kRecordB);
    }
    // The second writer knows nothing of the first but the files. Record B, left over from the
    // first run, gets number 43 before the new record gets 44, so the changes keep their order
    // across the restart.
    CWriterTLS writer(&storage.controller, noPublisher);
    writer.addPeer(1, peer("target=a\nclasses=*\n"), "");
    writer.recordEvent(6, 0, "keyvalue", kRecordC);
    writer.dispatch();
    EXPECT_EQ(
        StorageFixture::names(storage.peerFolder("a")),
        (std::vector<std::string>{"000000000041-transactions.log", "000000000042-transactions.log",
                                  "000000000043-transactions.log", "000000000044-transactions.log",
                                  "transactions.log"}));
    EXPECT_EQ(StorageFixture::read(storage.peerFolder("a") + "/000000000043-transactions.log"),
              "set_context=4\n\n" + kRecordB + "\n");
    EXPECT_EQ(StorageFixture::read(storage.peerFolder("a") + "/000000000044-transactions.log"),
              "set_context=6\n\n" + kRecordC + "\n");
}

TEST(WriterLogs, FoldersAreOwnerOnlyAndLogsTooAndStayBelowTheSyncFolder) {
    WriterFixture f;
    f.writer.addPeer(1, peer("target=a\nclasses=*\n"), "");
    f.writer.recordEvent(4, 0, "keyvalue", kRecordA);
    f.writer.dispatch();
    EXPECT_EQ(StorageFixture::mode(f.peerFolder("a")), 0700u);
    EXPECT_EQ(StorageFixture::mode(f.working("a")), 0600u);
    EXPECT_EQ(StorageFixture::mode(f.closed("a", 0)), 0600u);
    // Whatever the record says, a peer's logs stay in one folder right below "sync".
    const std::pair<const char*, const char*> hostile[] = {
        {"..", "___"},    {".", "__"},     {"../escape", ".._escape"},
        {"/tmp", "_tmp"}, {"a\\b", "a_b"}, {"x\ny", "x_y"}};
    int32_t id = 2;
    for (const auto& [logdir, folder] : hostile) {
        // The map is filled entry by entry, not parsed from text, because a newline inside a value
        // such as "x\ny" would end the entry.
        qel::CStringMap map;
        map.set("target", "t");
        map.set("logdir", logdir);
        map.set("classes", "*");
        f.writer.addPeer(id++, CReplicatePeerInfo(map), "");
        EXPECT_TRUE(std::filesystem::is_directory(f.peerFolder(folder))) << logdir;
    }
    // Beside the sync folder only the marks of the folders made.
    EXPECT_EQ(StorageFixture::names(f.folder.path()),
              (std::vector<std::string>{"sync", "sync.known"}));
    // This is where "../escape" would lead if it were joined to the sync folder unchanged.
    EXPECT_FALSE(std::filesystem::exists(f.folder.path("escape")));
}

TEST(WriterPeers, AddingTwiceRefreshingAndRemovingFollowTheirRules) {
    WriterFixture f;
    f.writer.addPeer(1, peer("target=a\nlogdir=first\nclasses=*\n"), "");
    // Adding an id that is already there changes nothing: the target stays "a" and the folder
    // "first".
    f.writer.addPeer(1, peer("target=b\nlogdir=other\nclasses=*\n"), "");
    EXPECT_EQ(f.writer.targets().at(1).peer().target(), "a");
    // A refresh of an unknown id does not add the peer.
    f.writer.refreshPeer(2, peer("target=z\nclasses=*\n"));
    EXPECT_EQ(f.writer.targets().size(), 1u);

    // No dispatch follows before the folder moves. The log numbered 0 that is found in "second" is
    // thus closed by the refresh itself, and the record written under the old folder is kept.
    f.writer.recordEvent(4, 0, "keyvalue", kRecordA);
    f.writer.refreshPeerIndex(1, qel::CIPAddress("127.0.0.1"), 5);
    // A new logdir takes the old folder with its logs along; the index stays.
    f.writer.refreshPeer(1, peer("target=a\nlogdir=second\nclasses=*\n"));
    EXPECT_FALSE(std::filesystem::exists(f.peerFolder("first")));
    EXPECT_EQ(StorageFixture::names(f.peerFolder("second")),
              (std::vector<std::string>{"000000000000-transactions.log", "transactions.log"}));
    EXPECT_EQ(f.writer.targets().at(1).peer().serverIndex(), 5);
    // The peer's running mark goes along.
    EXPECT_EQ(StorageFixture::names(f.sync() + "/+running"), std::vector<std::string>{"second"});

    // A subfolder with a log of its own shows that removal clears the peer's folder with
    // everything below it.
    std::filesystem::create_directory(f.peerFolder("second") + "/resync");
    std::ofstream(f.peerFolder("second") + "/resync/000000000000-transactions.log") << "r\n\n";
    f.writer.removePeer(1, true);
    EXPECT_TRUE(f.writer.targets().empty());
    EXPECT_FALSE(std::filesystem::exists(f.peerFolder("second")));
    EXPECT_TRUE(StorageFixture::names(f.sync() + "/+running").empty());
    EXPECT_EQ(f.logged("Replication peer 'a' has been removed."), 2u);
}

// Peers stored before their records were checked may share a folder: the second is refused,
// whether it is added or a refresh moves it there, and the first keeps its folder alone.
TEST(WriterPeers, ASecondPeerInAFolderTakenIsRefusedNamingBoth) {
    WriterFixture f;
    f.writer.addPeer(1, peer("target=a\nlogdir=shared\nclasses=*\n"), "");
    f.writer.addPeer(3, peer("target=c\nlogdir=own\nclasses=*\n"), "");
    // Both failures below give the same reason, because peer 3 is refreshed with the target "b" as
    // well as with the shared folder.
    const char* const reason = "Replication peers 'a' and 'b' have the same log folder 'shared'.";
    qel::test::expectFailure(
        [&] { f.writer.addPeer(2, peer("target=b\nlogdir=shared\nclasses=*\n"), ""); },
        "Cannot add replication peer 'b'.", reason);
    EXPECT_EQ(f.writer.targets().count(2), 0u);
    qel::test::expectFailure(
        [&] { f.writer.refreshPeer(3, peer("target=b\nlogdir=shared\nclasses=*\n")); },
        "Cannot add replication peer 'b'.", reason);
    // A refused refresh drops the peer altogether; it does not go on in its old folder "own".
    EXPECT_EQ(f.writer.targets().count(3), 0u);
    f.writer.recordEvent(4, 0, "keyvalue", kRecordA);
    f.writer.dispatch();
    // The record stands in the shared log once, so neither refused peer wrote to it.
    EXPECT_EQ(StorageFixture::read(f.closed("shared", 0)), "set_context=4\n\n" + kRecordA + "\n");
    EXPECT_EQ(f.writer.targets().size(), 1u);
}

TEST(WriterPeers, OnePeersWriteFailureDoesNotKeepTheRecordFromTheOthers) {
    WriterFixture f;
    f.writer.addPeer(1, peer("target=a\nclasses=*\n"), "");
    f.writer.addPeer(2, peer("target=b\nclasses=*\n"), "");
    // Peer a's folder is gone: its log cannot be opened again at the rotation.
    std::filesystem::remove_all(f.peerFolder("a"));
    // This rotation meets the missing folder with no record waiting. Peer b uses up no number for
    // it, so its record still ends up in log 0.
    f.writer.dispatch();
    f.writer.recordEvent(4, 0, "keyvalue", kRecordA);
    f.writer.dispatch();
    EXPECT_EQ(StorageFixture::read(f.closed("b", 0)), "set_context=4\n\n" + kRecordA + "\n");
}

TEST(WriterPeers, CloseNumbersEveryWorkingLog) {
    WriterFixture f;
    f.writer.addPeer(1, peer("target=a\nclasses=*\n"), "");
    f.writer.addPeer(2, peer("target=b\nclasses=*\n"), "");
    f.writer.recordEvent(4, 0, "keyvalue", kRecordA);
    // The record has not been dispatched: close itself gives the working log its number. The file
    // is renamed out of the way, so no working log is left, and the writer holds no peers
    // afterwards.
    f.writer.close();
    EXPECT_TRUE(f.writer.targets().empty());
    for (const char* logdir : {"a", "b"}) {
        EXPECT_EQ(StorageFixture::read(f.closed(logdir, 0)), "set_context=4\n\n" + kRecordA + "\n")
            << logdir;
        EXPECT_FALSE(std::filesystem::exists(f.working(logdir))) << logdir;
    }
}

TEST(WriterConfig, ABadIntervalIsReportedAndTheIntervalStays) {
    struct IntervalCase {
        const char* text;
        int32_t interval;
    };
    // The interval stays 1 for text that is no number, for empty text and for 99999999999, which
    // is beyond the largest 32-bit value, 2147483647.
    const IntervalCase cases[] = {{"30", 30}, {"abc", 1}, {"", 1}, {"99999999999", 1}};
    for (const auto& c : cases) {
        StorageFixture storage;
        storage.controller.config()->set("sync.interval", c.text);
        CWriterTLS writer(&storage.controller, noPublisher);
        writer.open();
        EXPECT_EQ(writer.interval(), c.interval) << c.text;
    }
}

} // namespace

namespace {

/// The change records of a log and its context records, counted as a peer's console counts.
struct LogCounts {
    uint64_t records = 0;
    uint64_t contexts = 0;
    uint64_t bytes = 0;
};

// Splits the text at blank lines: "set_context=4\n\nsync_x\n\n" counts as one context and one
// record. The byte count covers the whole text, contexts and blank lines included, since the byte
// cap applies to the log as a whole.
LogCounts countLog(const std::string& text) {
    LogCounts counts;
    counts.bytes = text.size();
    size_t at = 0;
    while (at < text.size()) {
        const size_t end = text.find("\n\n", at);
        const std::string record = text.substr(at, end - at);
        if (record.rfind("set_context=", 0) == 0)
            ++counts.contexts;
        else
            ++counts.records;
        // A last piece without a blank line is still counted, then the loop ends. A text that ends
        // with a blank line brings the position to its size instead, so no empty record is
        // counted.
        if (end == std::string::npos)
            break;
        at = end + 2;
    }
    return counts;
}

// The number goes into the key, so no two changes of a burst have the same text.
std::string keyvalueRecord(int i) {
    return "sync_keyvalue\n_event_operation=add\n_event_server=1\nquery=134\nquery.KKEY=k" +
           std::to_string(i) + "\nclass=burst\nkey=k" + std::to_string(i) + "\nvalue=v\n";
}

// A burst within one interval is closed into several logs, none past a cap of the peer's console.
TEST(WriterCaps, ABurstWithinOneIntervalIsSplitIntoLogsThePeerAccepts) {
    struct CapCase {
        const char* maxRecords;
        const char* maxBytes;
        int changes;
        uint64_t records;
        uint64_t bytes;
    };
    // Empty settings must lead to the default caps of 250000 records and 256 MiB. A change takes
    // under 130 bytes with its context, so 300000 of them stay below 40 MB and the record cap
    // forces the split. In the second case 1000 records per log call for at least three logs; in
    // the third the byte cap decides.
    const CapCase cases[] = {
        {"", "", 300000, 250000, uint64_t{256} << 20},
        {"1000", "", 2500, 1000, uint64_t{256} << 20},
        {"", "40000", 2500, 250000, 40000},
    };
    for (const auto& c : cases) {
        StorageFixture storage;
        storage.controller.config()->set("rconsole.replication.max_records", c.maxRecords);
        storage.controller.config()->set("rconsole.replication.max_bytes", c.maxBytes);
        CWriterTLS writer(&storage.controller, noPublisher);
        writer.open();
        writer.addPeer(1, peer("target=a\nclasses=*\n"), "");
        // Families 4 and 6 alternate, so each change needs a context record of its own. This adds
        // as many context bytes as possible, and the byte cap has to hold with them.
        for (int i = 0; i < c.changes; ++i)
            writer.recordEvent(i % 2 == 0 ? 4 : 6, 0, "keyvalue", keyvalueRecord(i));
        writer.dispatch();
        uint64_t total = 0;
        size_t logs = 0;
        for (const std::string& name : StorageFixture::names(storage.peerFolder("a"))) {
            // The working log is still open and belongs to the next interval, so it is not
            // counted.
            if (name == "transactions.log")
                continue;
            const LogCounts counts =
                countLog(StorageFixture::read(storage.peerFolder("a") + "/" + name));
            EXPECT_LE(counts.records, c.records) << name << ' ' << c.changes;
            EXPECT_LE(counts.bytes, c.bytes) << name << ' ' << c.changes;
            // A log begun in the middle of a burst must state its family again.
            EXPECT_GE(counts.contexts, 1u) << name;
            total += counts.records;
            ++logs;
        }
        // The sum over the logs equals the number of changes, so a split neither drops a record
        // nor writes one twice.
        EXPECT_EQ(total, static_cast<uint64_t>(c.changes));
        EXPECT_GE(logs, 2u) << c.changes;
    }
}

TEST(WriterCaps, ARecordLargerThanTheByteCapIsRefusedAndLogged) {
    StorageFixture storage;
    storage.controller.config()->set("rconsole.replication.max_bytes", "200");
    CWriterTLS writer(&storage.controller, noPublisher);
    writer.open();
    writer.addPeer(1, peer("target=a\nclasses=*\n"), "");
    writer.recordEvent(4, 0, "keyvalue", kRecordA);
    // The first record has 55 bytes and fits the cap of 200 with its context. This one has 262 by
    // itself, so no new log could hold it; it is left out, and the log keeps the record before it.
    writer.recordEvent(4, 0, "keyvalue", kRecordA + "value=" + std::string(200, 'x') + "\n");
    writer.dispatch();
    EXPECT_EQ(StorageFixture::read(storage.peerFolder("a") + "/000000000000-transactions.log"),
              "set_context=4\n\n" + kRecordA + "\n");
    std::vector<std::string> errors;
    // Entries up to level Error are gathered, and the refusal must be the one found: the record
    // that fits causes none.
    for (const auto& e : storage.controller.log.entries())
        if (e.level <= qel::CException::Error)
            errors.push_back(e.text);
    EXPECT_EQ(errors, std::vector<std::string>{"A change of class 'keyvalue' is not replicated to "
                                               "server a: it is larger than the 200 bytes of a "
                                               "replicated transaction."});
}

/// A file-size limit for this process while it lives; writing past it fails with EFBIG.
struct FileSizeLimit {
    explicit FileSizeLimit(rlim_t bytes) {
        ::getrlimit(RLIMIT_FSIZE, &saved);
        // By default this signal ends the process. Ignored, it lets the write return an error that
        // the writer can handle.
        previous = std::signal(SIGXFSZ, SIG_IGN);
        struct rlimit limit = saved;
        // Lowering the soft limit alone leaves the hard limit as it was, so the destructor may
        // raise the soft one again without privileges. The limit holds for all files the process
        // writes, hence the narrow scopes around it.
        limit.rlim_cur = bytes;
        ::setrlimit(RLIMIT_FSIZE, &limit);
    }
    ~FileSizeLimit() {
        ::setrlimit(RLIMIT_FSIZE, &saved);
        std::signal(SIGXFSZ, previous);
    }
    struct rlimit saved {};
    void (*previous)(int) = nullptr;
};

TEST(WriterFailure, AWriteFailingInARecordLeavesWholeRecordsAndThePeerOwesACopy) {
    WriterFixture f;
    f.writer.addPeer(1, peer("target=a\nclasses=*\n"), "");
    f.writer.addPeer(2, peer("target=b\nclasses=*\n"), "");
    f.writer.recordEvent(4, 0, "keyvalue", kRecordA);
    f.writer.recordEvent(4, 0, "keyvalue", kRecordB);
    // These are 130 bytes: a context of 15, then records of 55 and 58 with a blank line each. With
    // the limit at 150, just 20 bytes of the next record fit, and those must be taken off again.
    // Both peers' logs have the same content, so both fail at the same place.
    const std::string whole = "set_context=4\n\n" + kRecordA + "\n" + kRecordB + "\n";
    {
        // The limit falls in the middle of the next record.
        FileSizeLimit limit(whole.size() + 20);
        f.writer.recordEvent(4, 0, "account", kRecordC);
    }
    // The log of whole records is closed at once, to be sent as it is.
    for (const char* logdir : {"a", "b"}) {
        EXPECT_EQ(StorageFixture::read(f.closed(logdir, 0)), whole) << logdir;
        EXPECT_TRUE(std::filesystem::is_directory(f.peerFolder(logdir) + "/resync")) << logdir;
    }
    f.writer.recordEvent(6, 0, "keyvalue", kRecordB);
    f.writer.dispatch();
    // The writer goes on after the failure in a fresh log, with the next number and its family
    // stated anew.
    EXPECT_EQ(StorageFixture::read(f.closed("a", 1)), "set_context=6\n\n" + kRecordB + "\n");
    EXPECT_EQ(f.logged("Server a gets a full copy when the plug-in starts again: changes could "
                       "not be written to its log."),
              1u);
    const auto texts = f.controller.log.texts();
    // The text is compared from its start and may go on after the part given here.
    EXPECT_TRUE(std::any_of(texts.begin(), texts.end(), [&](const std::string& t) {
        return t.rfind("Cannot write a change of class 'account' for server a to transaction "
                       "log '" + f.working("a") + "'.", 0) == 0;
    })) << ::testing::PrintToString(texts);
}

// Each peer is marked while the writer runs. A clean close clears the mark; a change that
// could not be written keeps it, even where no "resync" folder could be made then, and the
// next writer makes the peer owe a full copy, as it does after a crash.
TEST(WriterFailure, APeerMarkedByARunThatLostChangesOwesACopyAtTheNextStart) {
    struct MarkCase {
        const char* name;
        bool failWrite;
        bool crash;
        bool owesCopy;
    };
    // The mark must outlast the run in the last two cases for different reasons: after the failed
    // write the writer is destroyed normally but keeps it, and in the crash the destructor never
    // runs.
    const MarkCase cases[] = {
        {"clean stop", false, false, false},
        {"write failed", true, false, true},
        {"crash", false, true, true},
    };
    const std::string warning = "Server a gets a full copy before its logs: the host did not "
                                "stop cleanly, or could not write every change to the server's "
                                "log, when it last ran.";
    for (const MarkCase& c : cases) {
        StorageFixture storage;
        const std::string mark = storage.sync() + "/+running/a";
        const std::string resync = storage.peerFolder("a") + "/resync";
        {
            auto writer = std::make_unique<CWriterTLS>(&storage.controller, noPublisher);
            writer->addPeer(1, peer("target=a\nclasses=*\n"), "");
            EXPECT_TRUE(std::filesystem::exists(mark)) << c.name;
            // A refresh is no new start.
            writer->refreshPeer(1, peer("target=a\nclasses=*\n"));
            EXPECT_EQ(storage.logged(warning), 0u) << c.name;
            if (c.failWrite) {
                // A full disk: neither the record nor the "resync" folder can be written.
                std::ofstream(resync) << "";
                // Ten bytes are fewer than the 15 of the first context record, so the write fails
                // at once. The plain file made just before occupies the name "resync", so no
                // folder can be made there either.
                FileSizeLimit limit(10);
                writer->recordEvent(4, 0, "keyvalue", kRecordA);
            }
            // Its files stay as a killed process leaves them; the writer stays reachable, as
            // a killed process's memory is no leak.
            static auto* const killed = new std::vector<CWriterTLS*>();
            if (c.crash)
                killed->push_back(writer.release());
        }
        EXPECT_EQ(std::filesystem::exists(mark), c.owesCopy) << c.name;
        // Clears the plain file away so that the next writer can make a folder of that name. In
        // the other cases there is nothing to remove, which is no error.
        std::filesystem::remove(resync);
        CWriterTLS next(&storage.controller, noPublisher);
        next.addPeer(1, peer("target=a\nclasses=*\n"), "");
        EXPECT_EQ(storage.logged(warning), c.owesCopy ? 1u : 0u) << c.name;
        EXPECT_EQ(std::filesystem::is_directory(resync), c.owesCopy) << c.name;
        // The mark is there in all three cases again, as the new run has set its own.
        EXPECT_TRUE(std::filesystem::exists(mark)) << c.name;
        // By now a debt from the earlier run has become the "resync" folder, so a clean close may
        // clear the mark even after lost changes.
        next.close();
        EXPECT_FALSE(std::filesystem::exists(mark)) << c.name;
    }
}

// A working log that a run left with a torn record at its end is sent without it.
TEST(WriterFailure, ATornRecordLeftByAnEarlierRunIsCutOffAtTheStart) {
    struct TornCase {
        std::string left;
        std::string sent;
    };
    // The log is cut back to its last blank line, so "sync_key" goes and the record before it
    // stays. In the last case a context record alone is left; it carries no change, so nothing is
    // sent and no number is used.
    const TornCase cases[] = {
        {"set_context=4\n\n" + kRecordA + "\nsync_key", "set_context=4\n\n" + kRecordA + "\n"},
        {"set_context=4\n\n" + kRecordA + "\n", "set_context=4\n\n" + kRecordA + "\n"},
        {"set_context=4\n\nsync_keyvalue\n_event_op", ""},
    };
    for (const auto& c : cases) {
        StorageFixture storage;
        std::filesystem::create_directory(storage.peerFolder("a"));
        std::ofstream(storage.peerFolder("a") + "/transactions.log") << c.left;
        CWriterTLS writer(&storage.controller, noPublisher);
        writer.addPeer(1, peer("target=a\nclasses=*\n"), "");
        // Family 6 differs from the family 4 of the log left behind, so the old records and the
        // new one can be told apart by their context.
        writer.recordEvent(6, 0, "keyvalue", kRecordB);
        writer.dispatch();
        const std::string next = "set_context=6\n\n" + kRecordB + "\n";
        std::vector<std::string> logs;
        for (const std::string& name : StorageFixture::names(storage.peerFolder("a")))
            if (name != "transactions.log")
                logs.push_back(StorageFixture::read(storage.peerFolder("a") + "/" + name));
        // The logs are compared in the order of their numbers: what the earlier run left comes
        // before the new record.
        const std::vector<std::string> expected =
            c.sent.empty() ? std::vector<std::string>{next} : std::vector<std::string>{c.sent, next};
        EXPECT_EQ(logs, expected) << c.left;
    }
}

} // namespace

namespace {

// A peer's folder that is a link (another user's, or left by anyone) is never written through:
// the peer is refused naming its folder, and nothing reaches where the link points.
TEST(WriterPeers, APeerFolderThatIsALinkIsRefusedAndNothingIsWrittenThroughIt) {
    WriterFixture f;
    const std::string elsewhere = f.folder.path("elsewhere");
    std::filesystem::create_directory(elsewhere);
    // The link stands where the peer's folder would be made, before the peer is added.
    std::filesystem::create_directory_symlink(elsewhere, f.peerFolder("linked"));
    qel::test::expectFailure(
        [&] { f.writer.addPeer(1, peer("target=a\nlogdir=linked\nclasses=*\n"), ""); },
        "Cannot use directory '" + f.peerFolder("linked") +
            "' for synchronization with server a.",
        "It is a symbolic link, and the host follows no link in its folders.");
    EXPECT_EQ(f.writer.targets().count(1), 0u);
    // A record and a dispatch after the refusal show that the peer left nothing behind in the
    // writer that could still write to the link's target.
    f.writer.recordEvent(4, 0, "keyvalue", kRecordA);
    f.writer.dispatch();
    EXPECT_TRUE(StorageFixture::names(elsewhere).empty());
}

} // namespace
