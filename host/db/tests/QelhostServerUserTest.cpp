// host/db/tests/QelhostServerUserTest.cpp
// qelhost as root with its database on a Firebird server of this machine that runs as its own
// user, as Debian's service does: the database folder named the server's
// ("system.db.server_user") is checked as that user's, private to it, and the server writes the
// database there; without the setting, or with any other owner or mode, start-up is refused.
#include "host/console/tests/support/ConsoleTestSupport.h"
#include "host/tests/HostTestSupport.h"
#include "host/tests/support/FbServerProcess.h"
#include "host/tests/support/HostProcess.h"

#include <gtest/gtest.h>

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace qel::host::test {
namespace {

namespace fs = std::filesystem;
using Lines = std::vector<std::string>;

// The server's user: "nobody" stands for the package's "firebird".
uid_t serverUid() {
    // getpwnam() gives null when the machine has no such user; the number 65534 then serves, as
    // chown and a change of user need no entry.
    const passwd* entry = ::getpwnam("nobody");
    return entry != nullptr ? entry->pw_uid : 65534;
}

std::string serverUser() {
    // The name is looked up from the number, so the setting and the expected messages agree with
    // the owner that the folders get. Without an entry the number itself is used as text, such as
    // "65534".
    const passwd* entry = ::getpwuid(serverUid());
    return entry != nullptr ? entry->pw_name : std::to_string(serverUid());
}

// One start of the host: how the database folder is owned and protected, which settings are given,
// and the errors that must follow.
struct Case {
    const char* name;
    uid_t owner; // of the database folder; the server's user when kServer
    mode_t mode;
    bool named;  // "system.db.server_user" set
    // When false, no host name, user or password is written, and the host uses the embedded
    // engine.
    bool onServer;
    // The host's error lines; empty for a start that makes the database.
    std::function<Lines(const std::string& db)> errors;
};

// A mark in the table, replaced by serverUid() before chown is called. It must differ from 0,
// which a row uses for root.
constexpr uid_t kServer = static_cast<uid_t>(-2);

// Builds the host's line about the folder: for "/t/db" and "Why." it gives "(error) host: Cannot
// use the database folder '/t/db'. (Why.)".
std::string refused(const std::string& db, const std::string& why) {
    return "(error) host: Cannot use the database folder '" + db + "'. (" + why + ")";
}

// A refused start ends with this second line, so an expected refusal has two lines, while an empty
// list stands for success.
Lines failed(Lines lines) {
    lines.push_back("(error) host: Start-up failed.");
    return lines;
}

// The first row is the one that succeeds, and each later row changes a single thing in it: the
// setting, the owner, the mode or the server. The errors are functions because the folder's path
// is known only once the test has made it.
const Case kCases[] = {
    {"the server's own private folder, named the server's", kServer, 0700, true, true,
     [](const std::string&) { return Lines{}; }},
    // The host's rule for its own folders stays.
    {"the server's own private folder, not named the server's", kServer, 0700, false, true,
     [](const std::string& db) {
         // Without the setting the folder is judged as the host's own, which must belong to the
         // host's user or to root; the server's user is neither.
         return failed({refused(db, "It belongs to user " + std::to_string(serverUid()) +
                                        ", neither to user 0 that the host runs as nor to root "
                                        "(mode 0700).")});
     }},
    {"a folder of root's, named the server's", 0, 0700, true, true,
     [](const std::string& db) {
         // The setting replaces the usual rule instead of widening it, so even root's folder is
         // refused although the host runs as root.
         return failed({refused(db, "It belongs to user 0, not to user '" + serverUser() +
                                        "' (" + std::to_string(serverUid()) +
                                        ") that the database server runs as (mode 0700).")});
     }},
    {"the server's folder that its group may use", kServer, 0770, true, true,
     [](const std::string& db) {
         // The owner is right here, but 0770 & 0077 leaves 0070, the group's rights, and any such
         // bit is enough to refuse.
         return failed({refused(db, "Group or others may use it (mode 0770); only the database "
                                    "server's user '" +
                                        serverUser() + "' may.")});
     }},
    {"the server's folder that others may read", kServer, 0705, true, true,
     [](const std::string& db) {
         // Here 0705 & 0077 leaves 0005, the rights of others, with nothing for the group.
         return failed({refused(db, "Group or others may use it (mode 0705); only the database "
                                    "server's user '" +
                                        serverUser() + "' may.")});
     }},
    {"a server's user named for the embedded engine", kServer, 0700, true, false,
     [](const std::string&) {
         // The folder is the same as in the first row; it is the combination of settings that is
         // refused.
         return failed({"(error) host: Cannot read setting 'system.db.server_user'. (It names "
                        "the user of a database server, and 'system.db.hostname' names none.)"});
     }},
};

TEST(QelhostServerUser, ChecksTheDatabaseFolderAsTheServersAndTheServerWritesIt) {
    // Besides the change of user, the expected messages name user 0 as the one the host runs as.
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs root, to run the server as another user";
    // The engine is loaded at run time, which the sanitizer's leak check cannot read.
    ::setenv("ASAN_OPTIONS", "detect_leaks=0", 1);
    // The folders above the database are opened to 0755, because the server's user must be able to
    // pass through them; only the database folder itself is private.
    TempFolder folder;
    ::chmod(folder.path().c_str(), 0755);
    fs::create_directory(folder.file("dbonly"));
    fs::create_symlink(QEL_DB_PLUGIN, folder.file("dbonly/qeldatabase.so"));
    FbServerProcess server;
    // The user has to be set before the start, as the server process takes it on then.
    server.runAs(serverUid());
    ASSERT_TRUE(server.start());
    int index = 0;
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        // Each case has a folder of its own, so a database made by one cannot be found by the
        // next. The index is already raised after this line, hence "index - 1" for the
        // configuration: case-0 goes with case-0.conf.
        const std::string at = folder.file("case-" + std::to_string(index++));
        fs::create_directory(at);
        ::chmod(at.c_str(), 0755);
        const std::string db = at + "/db";
        fs::create_directory(db);
        const uid_t owner = c.owner == kServer ? serverUid() : c.owner;
        // The group gets the same number as the owner. The mode is set with chmod afterwards
        // because the one from create_directory depends on the umask.
        ASSERT_EQ(::chown(db.c_str(), owner, owner), 0);
        ASSERT_EQ(::chmod(db.c_str(), c.mode), 0);
        // The storage folder remains root's and private in all cases: it is the host's own, and
        // "system.db.server_user" is about the database folder.
        const std::string storage = at + "/storage";
        fs::create_directory(storage);
        ::chmod(storage.c_str(), 0700);
        std::string settings = "system.storage.path=" + storage + "\nsystem.db.path=" + db +
                               "\nsystem.db.name=leases\nsystem.log.levels=error,warning,info\n";
        if (c.onServer)
            settings += "system.db.hostname=" + server.hostname() +
                        "\nsystem.db.user=" + FbServerProcess::kUser + "\nsystem.db.password=" +
                        storedPassword(storage, server.password()) + "\n";
        if (c.named)
            settings += "system.db.server_user=" + serverUser() + "\n";
        const std::string config = folder.write("case-" + std::to_string(index - 1) + ".conf",
                                                settings);
        HostProcess host({"--config", config, "--plugins", folder.file("dbonly"), "--once"},
                         QEL_HOST_PROGRAM);
        const int status = host.wait();
        const Lines expected = c.errors(db);
        EXPECT_EQ(linesStartingWith(host.output(), {"(error) "}), expected) << host.output();
        // A refused start must also leave nothing behind in the folder; the checks after this
        // block are for the start that succeeds.
        if (!expected.empty()) {
            EXPECT_EQ(status, 1) << host.output();
            EXPECT_FALSE(fs::exists(db + "/leases.fdb"));
            continue;
        }
        EXPECT_EQ(status, 0) << host.output() << server.log();
        EXPECT_EQ(linesStartingWith(host.output(), {"(info) host_db: Created database"}),
                  Lines{"(info) host_db: Created database '" + server.address(db + "/leases.fdb") +
                        "'."})
            << host.output();
        // The server wrote the database as its own user.
        struct stat made {};
        // The host runs as root, so a file that it had written itself would belong to user 0; the
        // owner shows which process made it.
        ASSERT_EQ(::stat((db + "/leases.fdb").c_str(), &made), 0);
        EXPECT_EQ(made.st_uid, serverUid());
        // A check beside it passes too, and the next start opens it.
        HostProcess again({"--config", config, "--plugins", folder.file("dbonly"), "--once"},
                          QEL_HOST_PROGRAM);
        // The second start meets a folder that now holds the server's file, and has to accept it
        // just the same.
        EXPECT_EQ(again.wait(), 0) << again.output();
        EXPECT_EQ(linesStartingWith(again.output(), {"(error) "}), Lines{}) << again.output();
    }
}

// The embedded engine's lock folder in the temporary folder, made first by another user: the
// start is refused naming its owner, not with a bare "Permission denied".
TEST(QelhostServerUser, ALockFolderAnotherUserMadeFirstIsRefusedNamingItsOwner) {
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs root, to make a folder of another user";
    ::setenv("ASAN_OPTIONS", "detect_leaks=0", 1);
    TempFolder folder;
    fs::create_directory(folder.file("dbonly"));
    fs::create_symlink(QEL_DB_PLUGIN, folder.file("dbonly/qeldatabase.so"));
    // A temporary folder of the test's own, with the mode usual for /tmp, keeps the machine's real
    // lock folder out of the test.
    const std::string tmp = folder.file("tmp");
    fs::create_directory(tmp);
    ::chmod(tmp.c_str(), 01777);
    // The path where the host looks for its lock folder under this TMPDIR, as the expected message
    // shows. It exists before the host starts and belongs to someone else.
    const std::string lock = tmp + "/firebird-0";
    fs::create_directory(lock);
    ASSERT_EQ(::chown(lock.c_str(), serverUid(), serverUid()), 0);
    ASSERT_EQ(::chmod(lock.c_str(), 0700), 0);
    const std::string config = folder.write(
        "qel.conf", "system.storage.path=" + folder.file("storage") + "\nsystem.db.path=" +
                        folder.file("db") + "\nsystem.db.name=leases\nsystem.log.levels=error\n");
    // The values are copied into strings, since the pointers from getenv() may not outlive the
    // changes below. The pointers are then only compared with null, to tell an unset variable from
    // an empty one.
    const char* saved = std::getenv("FIREBIRD_LOCK");
    const std::string savedLock = saved != nullptr ? saved : "";
    const char* savedTmp = std::getenv("TMPDIR");
    const std::string savedTmpDir = savedTmp != nullptr ? savedTmp : "";
    ::unsetenv("FIREBIRD_LOCK");
    ::setenv("TMPDIR", tmp.c_str(), 1);
    // The host inherits the environment when it starts, so both variables have to be changed
    // before this.
    HostProcess host({"--config", config, "--plugins", folder.file("dbonly"), "--once"},
                     QEL_HOST_PROGRAM);
    const int status = host.wait();
    // FIREBIRD_LOCK was removed above, so nothing is left to do if it was not set before; TMPDIR
    // was set and must be removed again in that case. Both are put back before the checks, so
    // later tests in this process find them as they were.
    if (saved != nullptr)
        ::setenv("FIREBIRD_LOCK", savedLock.c_str(), 1);
    if (savedTmp != nullptr)
        ::setenv("TMPDIR", savedTmpDir.c_str(), 1);
    else
        ::unsetenv("TMPDIR");
    EXPECT_EQ(status, 1) << host.output();
    // The message is searched for within the output, so other lines around it do not matter, but
    // the owner, the mode and the reason must all be there.
    EXPECT_NE(host.output().find("Cannot prepare the database lock folder '" + lock +
                                 "'. (It belongs to user " + std::to_string(serverUid()) +
                                 ", not to user 0 that the host runs as (mode 0700); another "
                                 "user made it first.)"),
              std::string::npos)
        << host.output();
}

} // namespace
} // namespace qel::host::test
