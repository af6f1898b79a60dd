// host/tests/QelhostFoldersTest.cpp
// The folders qelhost keeps its files in and the files in them, as root and as an unprivileged
// user: a folder or library that group or others may write, or that belongs to another user
// than the host's (root excepted), is refused naming its path and mode; a link planted in a
// folder is never followed; and a start that is refused has made nothing.
#include "host/console/tests/support/ConsoleTestSupport.h"
#include "host/tests/HostTestSupport.h"
#include "host/tests/support/FolderTree.h"
#include "host/tests/support/HostProcess.h"
#include "host/tests/support/Ownership.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

using namespace qel::host::test;

namespace fs = std::filesystem;

namespace {

using Lines = std::vector<std::string>;

// Serves as both the user id and the group id of the unprivileged run, since startAs passes the
// one number to --reuid and --regid.
constexpr uid_t kNobody = 65534;
// Must differ from both users the suite runs as, 0 and 65534; otherwise the "of another user"
// cases would describe a folder or library that the host's own user owns.
constexpr uid_t kStranger = 1234;

// The arguments that run qelhost as the user: itself for root, through setpriv otherwise.
HostProcess* startAs(uid_t uid, const std::vector<std::string>& args) {
    // The host simply inherits the test's user here, so the root run needs the tests themselves to
    // run as root, and so does setpriv to change the ids. The caller owns the returned process in
    // either branch.
    if (uid == 0)
        return new HostProcess(args);
    // setpriv reads its own options first, then the program to run, and hands on what follows.
    // --clear-groups drops the supplementary groups inherited from the test, which could otherwise
    // still give the host access through a group.
    std::vector<std::string> all = {"--reuid=" + std::to_string(uid),
                                    "--regid=" + std::to_string(uid), "--clear-groups",
                                    buildFolder() + "/host/qelhost"};
    all.insert(all.end(), args.begin(), args.end());
    return new HostProcess(all, "/usr/bin/setpriv");
}

// The test calls setup before it writes the configuration, because the returned settings go into
// that file, and calls errors only after the host has ended. Both get the same folder and user, so
// expected lines can name real paths and ids.
struct Case {
    const char* name;
    // Makes what the case needs in the case's folder for the user; returns more settings.
    std::function<std::string(const std::string& c, uid_t uid)> setup;
    // The host's error lines; empty for a start that serves.
    std::function<Lines(const std::string& c, uid_t uid)> errors;
};

// The lines are compared whole, so the wording, the quotes and the full stop after the bracket are
// all part of what is tested.
std::string refused(const std::string& what, const std::string& path, const std::string& why) {
    return "(error) host: Cannot use the " + what + " '" + path + "'. (" + why + ")";
}

// The mode is the text the host prints, four octal digits such as "0777", not a number. With
// folder false the sentence reads "write to it", as for a library.
std::string open(const std::string& mode, bool folder = true) {
    return std::string("Group or others may write ") + (folder ? "in" : "to") + " it (mode " +
           mode + "); only its owner may.";
}

std::string stranger(uid_t uid, const std::string& mode) {
    return "It belongs to user " + std::to_string(kStranger) + ", neither to user " +
           std::to_string(uid) + " that the host runs as nor to root (mode " + mode + ").";
}

// Fits only the refusals that "host" logs; the key file is refused by "extended" in other words,
// so its case spells out the whole line.
const char* const kLink = "It is a symbolic link, and the host follows no link in its folders.";

// Every refused start ends with this line after its reason, so it has to stay last: the comparison
// is by order too.
Lines failed(Lines lines) {
    lines.push_back("(error) host: Start-up failed.");
    return lines;
}

// Plants in the storage folder a link named entry to target, a file or folder of the case's
// folder ("elsewhere" is made as a folder for it); the case's settings are more.
std::function<std::string(const std::string&, uid_t)>
linkIn(const std::string& entry, const std::string& target, const std::string& more = "") {
    // The captures are copies because the function is kept in kCases and runs long after linkIn's
    // arguments, often temporaries, are gone.
    return [entry, target, more](const std::string& c, uid_t uid) {
        // Owner and mode are acceptable here, which leaves the link as the one reason for a
        // refusal.
        folderOf(c + "/storage", uid, 0700);
        if (target == "elsewhere") {
            folderOf(c + "/elsewhere", uid, 0700);
            fs::create_directory_symlink(c + "/" + target, c + "/storage/" + entry);
        } else {
            // A link can be made without its target. "victim" already exists, written by the test
            // before setup runs, while "nothing" is never made, which gives the dangling link: a
            // host that opened it for writing would create the file, and the folder comparison
            // would show it.
            fs::create_symlink(c + "/" + target, c + "/storage/" + entry);
        }
        own(c + "/storage/" + entry, uid, 0);
        return more;
    };
}

// A link planted as entry of the storage folder, refused as the what it stands for.
Case linkPlanted(const char* name, const std::string& entry, const std::string& what,
                 const std::string& target, const std::string& more = "") {
    // The expected path is that of the link inside the storage folder, not that of the target it
    // points to.
    return {name, linkIn(entry, target, more), [entry, what](const std::string& c, uid_t) {
                return failed({refused(what, c + "/storage/" + entry, kLink)});
            }};
}

const Case kCases[] = {
    {"storage folder 0777",
     [](const std::string& c, uid_t uid) {
         folderOf(c + "/storage", uid, 0777);
         return "";
     },
     [](const std::string& c, uid_t) {
         return failed({refused("storage folder", c + "/storage", open("0777"))});
     }},
    {"storage folder 1777",
     [](const std::string& c, uid_t uid) {
         // The sticky bit does not excuse a folder: 01777 still has the write bits of group and
         // others (022) set, and the message shows all four digits.
         folderOf(c + "/storage", uid, 01777);
         return "";
     },
     [](const std::string& c, uid_t) {
         return failed({refused("storage folder", c + "/storage", open("1777"))});
     }},
    {"storage folder 0770",
     [](const std::string& c, uid_t uid) {
         // Others have no access at all here; the group's write bit alone (0770 & 022 = 020) is
         // enough for a refusal.
         folderOf(c + "/storage", uid, 0770);
         return "";
     },
     [](const std::string& c, uid_t) {
         return failed({refused("storage folder", c + "/storage", open("0770"))});
     }},
    {"storage folder of another user",
     [](const std::string& c, uid_t) {
         // Mode 0700 passes the write check, so only the owner can be the reason.
         folderOf(c + "/storage", kStranger, 0700);
         return "";
     },
     [](const std::string& c, uid_t uid) {
         return failed({refused("storage folder", c + "/storage", stranger(uid, "0700"))});
     }},
    {"storage folder a link to a shared folder",
     [](const std::string& c, uid_t uid) {
         // Unlike an entry within it, the storage folder may itself be reached through a link: the
         // expected reason is the target's mode 0777, not the link. The message still names the
         // configured path, "/storage", and not "/shared".
         folderOf(c + "/shared", uid, 0777);
         fs::create_directory_symlink(c + "/shared", c + "/storage");
         own(c + "/storage", uid, 0);
         return "";
     },
     [](const std::string& c, uid_t) {
         return failed({refused("storage folder", c + "/storage", open("0777"))});
     }},
    linkPlanted("message file a link to another file", "messages.spec", "message file", "victim",
                "system.msg.file=messages.spec\n"),
    {"database folder 0777",
     [](const std::string& c, uid_t uid) {
         // The storage folder is deliberately left out: the host would have to make it, and the
         // later folder comparison proves that the database folder is refused before that happens.
         folderOf(c + "/db", uid, 0777);
         return "";
     },
     [](const std::string& c, uid_t) {
         return failed({refused("database folder", c + "/db", open("0777"))});
     }},
    {"log folder 0777",
     [](const std::string& c, uid_t uid) {
         folderOf(c + "/logs", uid, 0777);
         // The test's own configuration sets this key again further down, to "qelhost.log". The
         // case relies on the first value counting, as the expected error names the folder of this
         // one.
         return "system.log.target.file=" + c + "/logs/qelhost.log\n";
     },
     [](const std::string& c, uid_t) {
         return failed({refused("log folder", c + "/logs", open("0777"))});
     }},
    linkPlanted("log file a link to another file", "qelhost.log", "log file", "victim"),
    linkPlanted("log file a dangling link", "qelhost.log", "log file", "nothing"),
    {"key file a link to another file", linkIn("private_key.bin", "victim"),
     [](const std::string& c, uid_t) {
         return failed({"(error) extended: Cannot use blowfish key file '" + c +
                        "/storage/private_key.bin'. (It is a symbolic link, and the host follows "
                        "no link to its files.)"});
     }},
    linkPlanted("DUID file a link to another file", "server.duid", "DUID file", "victim"),
    linkPlanted("sync folder a link to another folder", "sync", "sync folder", "elsewhere"),
    linkPlanted("known peers' folder a link to another folder", "sync.known", "sync folder",
                "elsewhere"),
    {"plug-ins folder 0777",
     [](const std::string& c, uid_t) {
         ::chmod((c + "/plugins").c_str(), 0777);
         return "";
     },
     [](const std::string& c, uid_t) {
         return failed({refused("plugins folder", c + "/plugins", open("0777"))});
     }},
    {"plug-in library 0666",
     [](const std::string& c, uid_t uid) {
         // A copy, not a link to the built plug-in, so that the mode and owner set next do not
         // change the file other tests load.
         fs::copy_file(fixturePlugin("alpha"), c + "/plugins/alpha.so");
         own(c + "/plugins/alpha.so", uid, 0666);
         return "";
     },
     [](const std::string& c, uid_t) {
         return failed({refused("plugin library", c + "/plugins/alpha.so", open("0666", false))});
     }},
    {"plug-in library of another user",
     [](const std::string& c, uid_t) {
         fs::copy_file(fixturePlugin("alpha"), c + "/plugins/alpha.so");
         own(c + "/plugins/alpha.so", kStranger, 0644);
         return "";
     },
     [](const std::string& c, uid_t uid) {
         return failed({refused("plugin library", c + "/plugins/alpha.so", stranger(uid, "0644"))});
     }},
    {"plug-in library a link into a shared folder",
     [](const std::string& c, uid_t uid) {
         // Library and link both belong to the host's user and the library's mode is 0644, so the
         // folder behind the link is the only fault. Anyone who may write there could replace the
         // library, hence the reason names that folder while the message starts with the link's
         // path.
         folderOf(c + "/shared", uid, 0777);
         fs::copy_file(fixturePlugin("alpha"), c + "/shared/alpha.so");
         own(c + "/shared/alpha.so", uid, 0644);
         fs::create_symlink(c + "/shared/alpha.so", c + "/plugins/alpha.so");
         own(c + "/plugins/alpha.so", uid, 0);
         return "";
     },
     [](const std::string& c, uid_t) {
         return failed({refused("plugin library", c + "/plugins/alpha.so",
                                "Its folder '" + c + "/shared': " + open("0777"))});
     }},
    {"a stored password whose key file is missing",
     [](const std::string& c, uid_t uid) {
         // The password is encrypted under "/other", so the storage folder has no key file. The
         // host must not make a fresh key here, as it does in a good start, because a new key
         // could not decrypt the password.
         folderOf(c + "/storage", uid, 0700);
         folderOf(c + "/other", 0, 0700);
         return "rconsole.password=" + storedPassword(c + "/other", "pw") + "\n";
     },
     [](const std::string& c, uid_t) {
         return failed({"(error) extended: Cannot use blowfish key file '" + c +
                        "/storage/private_key.bin'. (The file is missing, and "
                        "'rconsole.password' is stored encrypted with its key.)"});
     }},
    {"a stored password whose key file and folder are missing",
     [](const std::string& c, uid_t) {
         // With no storage folder either, the folder comparison also shows that the missing key is
         // noticed before the folder is made.
         folderOf(c + "/other", 0, 0700);
         return "rconsole.password=" + storedPassword(c + "/other", "pw") + "\n";
     },
     [](const std::string& c, uid_t) {
         return failed({"(error) extended: Cannot use blowfish key file '" + c +
                        "/storage/private_key.bin'. (The file is missing, and "
                        "'rconsole.password' is stored encrypted with its key.)"});
     }},
    {"a storage folder that is made", [](const std::string&, uid_t) { return ""; },
     [](const std::string&, uid_t) { return Lines{}; }},
    {"a storage folder of mode 0755",
     [](const std::string& c, uid_t uid) {
         // Others may read and enter the folder but not write in it (0755 & 022 = 0), so the start
         // succeeds.
         folderOf(c + "/storage", uid, 0755);
         return "";
     },
     [](const std::string&, uid_t) { return Lines{}; }},
};

class QelhostFolders : public ::testing::TestWithParam<uid_t> {
protected:
    void SetUp() override {
        // Every user of the cases must reach their folders.
        ::chmod(folder.path().c_str(), 0755);
    }
    TempFolder folder;
};

// All cases run in one test per user, each in a folder of its own, so what one case plants cannot
// affect the next.
TEST_P(QelhostFolders, RefusesSharedFoldersAndLinksAndMakesNothingFirst) {
    const uid_t uid = GetParam();
    int index = 0;
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        const std::string at = folder.file("case-" + std::to_string(index++));
        // The case's folder belongs to the host's user, who could therefore create files in it.
        // That gives the later comparison its meaning: nothing new appears because the host
        // refused, not because it lacked permission.
        folderOf(at, uid, 0755);
        folderOf(at + "/plugins", uid, 0755);
        // write takes a path relative to the temporary folder, hence only the last part of the
        // case's folder, as in "case-1/victim" for the second case.
        folder.write(fs::path(at).filename().string() + "/victim", "someone else's\n");
        own(at + "/victim", 0, 0644);
        const std::string more = c.setup(at, uid);
        // The case's settings come first so that they take precedence over the common ones below
        // them.
        const std::string config =
            folder.write(fs::path(at).filename().string() + "/qel.conf",
                         more + "system.storage.path=" + at + "/storage\nsystem.db.path=" + at +
                             "/db\nsystem.log.levels=error,warning,info\n"
                             "system.log.target.file=qelhost.log\n");
        own(config, uid, 0644);
        // Taken after setup and the configuration file, so that any difference later comes from
        // the host alone.
        const std::vector<std::string> before = folderTree(at);
        // --once makes a successful start end by itself; without it the wait below would not
        // return for the cases that serve.
        std::unique_ptr<HostProcess> host(
            startAs(uid, {"--config", config, "--plugins", at + "/plugins", "--once"}));
        const int status = host->wait();
        const Lines expected = c.errors(at, uid);
        EXPECT_EQ(linesStartingWith(host->output(), {"(error) "}), expected) << host->output();
        if (!expected.empty()) {
            EXPECT_EQ(status, 1) << host->output();
            // Nothing was made or changed, nor followed through a link.
            EXPECT_EQ(folderTree(at), before);
            continue;
        }
        EXPECT_EQ(status, 0) << host->output();
        struct stat made {};
        ASSERT_EQ(::stat((at + "/storage").c_str(), &made), 0);
        EXPECT_EQ(made.st_uid, uid);
        // lstat looks at the entry itself, so a link in place of either file would not pass for
        // the file it points to. The mask 07777 keeps the special bits in the comparison: exactly
        // 0600 is expected, even in the storage folder of mode 0755.
        for (const char* file : {"qelhost.log", "private_key.bin"}) {
            ASSERT_EQ(::lstat((at + "/storage/" + file).c_str(), &made), 0) << file;
            EXPECT_EQ(made.st_mode & 07777, 0600u) << file;
            EXPECT_EQ(made.st_uid, uid) << file;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(AsRootAndAsNobody, QelhostFolders, ::testing::Values(0, kNobody),
                         [](const ::testing::TestParamInfo<uid_t>& info) {
                             // The result becomes part of the test's name, where GoogleTest
                             // accepts no spaces or dashes and needs each name to be unique.
                             return info.param == 0 ? std::string("root") : std::string("nobody");
                         });

} // namespace
