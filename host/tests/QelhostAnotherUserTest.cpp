// host/tests/QelhostAnotherUserTest.cpp
// qelhost running as root beside another local user, who owns a folder on the host's paths,
// plants links there and swaps folders while the host starts, loads its plug-ins and reopens
// its log: every folder from "/" down to each file the host reads or writes must be root's or
// the host's and writable by nobody else (a sticky shared folder only as the folder of an entry
// of root's), the configuration and merge files too, and the host never loads, writes or
// follows what the other user planted.
#include "host/tests/HostTestSupport.h"
#include "host/tests/support/FolderTree.h"
#include "host/tests/support/HostProcess.h"
#include "host/tests/support/Ownership.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <pwd.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

using namespace qel::host::test;

namespace fs = std::filesystem;

namespace {

using Lines = std::vector<std::string>;

// The unprivileged second user: "nobody", by its number where the system has no such name.
uid_t otherUser() {
    const passwd* entry = ::getpwnam("nobody");
    return entry != nullptr ? entry->pw_uid : 65534;
}

void linkOf(const std::string& target, const std::string& path, uid_t uid) {
    fs::create_directory_symlink(target, path);
    own(path, uid, 0);
}

std::string refused(const std::string& what, const std::string& path, const std::string& why) {
    return "(error) host: Cannot use the " + what + " '" + path + "'. (" + why + ")";
}

std::string theirs(const std::string& folder, const std::string& mode = "0755") {
    return "Its folder '" + folder + "': It belongs to user " + std::to_string(otherUser()) +
           ", neither to user 0 that the host runs as nor to root (mode " + mode + ").";
}

std::string notOwner(const std::string& mode) {
    return "It belongs to user " + std::to_string(otherUser()) +
           ", neither to user 0 that the host runs as nor to root (mode " + mode + ").";
}

std::string open(const std::string& mode) {
    return "Group or others may write to it (mode " + mode + "); only its owner may.";
}

Lines failed(Lines lines) {
    lines.push_back("(error) host: Start-up failed.");
    return lines;
}

// A case's folder c (root's, 0755) holds "plugins" (root's, with the fixture alpha.so),
// "system" (root's 0755, standing for a system folder nobody may change) and the
// configuration "qel.conf" (root's, 0644) naming "storage" there; set-up changes them.
struct Layout {
    std::string config;
    std::string storage;
    std::string plugins;
    std::string settings;
};

struct Case {
    const char* name;
    std::function<void(const std::string& c, Layout& layout)> setup;
    // The host's error lines; empty for a start that serves.
    std::function<Lines(const std::string& c, const Layout& layout)> errors;
};

const Case kCases[] = {
    {"plug-ins folder in a folder of the other user",
     [](const std::string& c, Layout& l) {
         folderOf(c + "/theirs", otherUser(), 0755);
         fs::rename(c + "/plugins", c + "/theirs/plugins");
         l.plugins = c + "/theirs/plugins";
     },
     [](const std::string& c, const Layout& l) {
         return failed({refused("plugins folder", l.plugins, theirs(c + "/theirs"))});
     }},
    {"plug-in library reached through a folder of the other user",
     [](const std::string& c, Layout& l) {
         folderOf(c + "/theirs/lib", 0, 0755);
         own(c + "/theirs", otherUser(), 0755);
         fs::rename(c + "/plugins/alpha.so", c + "/theirs/lib/alpha.so");
         fs::create_symlink(c + "/theirs/lib/alpha.so", c + "/plugins/alpha.so");
         l.plugins = c + "/plugins";
     },
     [](const std::string& c, const Layout& l) {
         return failed(
             {refused("plugin library", l.plugins + "/alpha.so", theirs(c + "/theirs"))});
     }},
    {"storage folder in a folder of the other user",
     [](const std::string& c, Layout& l) {
         folderOf(c + "/theirs/storage", 0, 0700);
         own(c + "/theirs", otherUser(), 0755);
         l.storage = c + "/theirs/storage";
     },
     [](const std::string& c, const Layout& l) {
         return failed({refused("storage folder", l.storage, theirs(c + "/theirs"))});
     }},
    {"storage folder a link the other user made to a system folder",
     [](const std::string& c, Layout& l) {
         folderOf(c + "/theirs", otherUser(), 0755);
         linkOf(c + "/system", c + "/theirs/storage", otherUser());
         l.storage = c + "/theirs/storage";
     },
     [](const std::string& c, const Layout& l) {
         return failed({refused("storage folder", l.storage, theirs(c + "/theirs"))});
     }},
    {"storage folder in a shared sticky folder, made first by the other user",
     [](const std::string& c, Layout& l) {
         folderOf(c + "/shared", 0, 01777);
         folderOf(c + "/shared/storage", otherUser(), 0700);
         l.storage = c + "/shared/storage";
     },
     [](const std::string&, const Layout& l) {
         return failed({refused("storage folder", l.storage, theirs(l.storage, "0700"))});
     }},
    {"storage folder a link in a shared sticky folder, made by the other user",
     [](const std::string& c, Layout& l) {
         folderOf(c + "/shared", 0, 01777);
         linkOf(c + "/system", c + "/shared/storage", otherUser());
         l.storage = c + "/shared/storage";
     },
     [](const std::string&, const Layout& l) {
         return failed({refused("storage folder", l.storage, theirs(l.storage, "0777"))});
     }},
    {"storage folder that the host makes in a shared sticky folder",
     [](const std::string& c, Layout& l) {
         folderOf(c + "/shared", 0, 01777);
         l.storage = c + "/shared/storage";
     },
     [](const std::string&, const Layout&) { return Lines{}; }},
    {"storage folder a link of root's to a folder of root's",
     [](const std::string& c, Layout& l) {
         folderOf(c + "/real", 0, 0700);
         linkOf(c + "/real", c + "/storage", 0);
     },
     [](const std::string&, const Layout&) { return Lines{}; }},
    {"configuration file that others may write",
     [](const std::string&, Layout& l) { own(l.config, 0, 0666); },
     [](const std::string&, const Layout& l) {
         return failed({refused("configuration file", l.config, open("0666"))});
     }},
    {"configuration file of the other user",
     [](const std::string&, Layout& l) { own(l.config, otherUser(), 0644); },
     [](const std::string&, const Layout& l) {
         return failed({refused("configuration file", l.config, notOwner("0644"))});
     }},
    {"configuration file in a folder of the other user",
     [](const std::string& c, Layout& l) {
         folderOf(c + "/theirs", otherUser(), 0755);
         fs::rename(l.config, c + "/theirs/qel.conf");
         l.config = c + "/theirs/qel.conf";
     },
     [](const std::string& c, const Layout& l) {
         return failed({refused("configuration file", l.config, theirs(c + "/theirs"))});
     }},
    {"merge file of the other user",
     [](const std::string& c, Layout& l) {
         folderOf(c + "/storage", 0, 0700);
         std::ofstream(c + "/storage/merge.conf") << "rconsole.encryption=clear\n";
         own(c + "/storage/merge.conf", otherUser(), 0600);
         (void)l;
     },
     [](const std::string& c, const Layout&) {
         return failed({refused("merge file", c + "/storage/merge.conf", notOwner("0600"))});
     }},
};

class QelhostAnotherUser : public ::testing::Test {
protected:
    void SetUp() override {
        if (::geteuid() != 0)
            GTEST_SKIP() << "needs root, to run the host as root beside another user";
        ::chmod(folder.path().c_str(), 0755);
    }

    // A case's folder, as the comment of Layout says.
    Layout prepare(const std::string& c) {
        folderOf(c, 0, 0755);
        folderOf(c + "/plugins", 0, 0755);
        fs::copy_file(fixturePlugin("alpha"), c + "/plugins/alpha.so");
        own(c + "/plugins/alpha.so", 0, 0644);
        folderOf(c + "/system", 0, 0755);
        std::ofstream(c + "/system/passwd") << "root:x:0:0\n";
        Layout layout;
        layout.config = c + "/qel.conf";
        layout.storage = c + "/storage";
        layout.plugins = c + "/plugins";
        std::ofstream(layout.config) << "\n";
        own(layout.config, 0, 0644);
        return layout;
    }

    static void writeConfig(const Layout& layout) {
        // Written in place: the case may have changed the file's owner and mode.
        std::ofstream(layout.config, std::ios::trunc)
            << layout.settings << "system.storage.path=" << layout.storage
            << "\nsystem.log.levels=error,warning,info\nsystem.log.target.file=qelhost.log\n";
    }

    TempFolder folder;
};

TEST_F(QelhostAnotherUser, RefusesEveryPathTheOtherUserCanChangeAndServesTheRest) {
    int index = 0;
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        const std::string at = folder.file("case-" + std::to_string(index++));
        Layout layout = prepare(at);
        c.setup(at, layout);
        writeConfig(layout);
        const std::vector<std::string> system = folderTree(at + "/system");
        HostProcess host({"--config", layout.config, "--plugins", layout.plugins, "--once"});
        const int status = host.wait();
        const Lines expected = c.errors(at, layout);
        EXPECT_EQ(linesStartingWith(host.output(), {"(error) "}), expected) << host.output();
        EXPECT_EQ(status, expected.empty() ? 0 : 1) << host.output();
        EXPECT_EQ(folderTree(at + "/system"), system);
        // "--check" names the same problems, and makes nothing.
        if (expected.empty())
            continue;
        HostProcess check({"--check", "--config", layout.config, "--plugins", layout.plugins});
        EXPECT_EQ(check.wait(), 1) << check.output();
        EXPECT_NE(check.output().find(expected.front().substr(std::string("(error) ").size())),
                  std::string::npos)
            << check.output();
    }
}

// The other user, in a process of its own, exchanges two names of a folder it owns as fast as
// it can (renameat2 with RENAME_EXCHANGE) until it is stopped; counts its exchanges.
class Swapper {
public:
    Swapper(const std::string& a, const std::string& b) {
        void* shared = ::mmap(nullptr, sizeof(Shared), PROT_READ | PROT_WRITE,
                              MAP_SHARED | MAP_ANONYMOUS, -1, 0);
        _shared = static_cast<Shared*>(shared);
        new (_shared) Shared();
        const uid_t uid = otherUser();
        _pid = ::fork();
        if (_pid == 0) {
            if (::syscall(SYS_setresgid, uid, uid, uid) != 0 ||
                ::syscall(SYS_setresuid, uid, uid, uid) != 0)
                ::_exit(2);
            while (!_shared->stop.load()) {
                if (::syscall(SYS_renameat2, AT_FDCWD, a.c_str(), AT_FDCWD, b.c_str(),
                              2 /* RENAME_EXCHANGE */) == 0)
                    _shared->swaps.fetch_add(1);
                else
                    _shared->failures.fetch_add(1);
            }
            ::_exit(0);
        }
    }
    ~Swapper() {
        _shared->stop.store(true);
        int status = 0;
        if (_pid > 0)
            ::waitpid(_pid, &status, 0);
        ::munmap(_shared, sizeof(Shared));
    }
    uint64_t swaps() const { return _shared->swaps.load(); }

private:
    struct Shared {
        std::atomic<bool> stop{false};
        std::atomic<uint64_t> swaps{0};
        std::atomic<uint64_t> failures{0};
    };
    Shared* _shared = nullptr;
    pid_t _pid = -1;
};

constexpr uint64_t kLeastSwaps = 3000;
constexpr int kStarts = 12;

// A race: its layout in a case's folder, the two names the other user exchanges, and whether
// the host serves (SIGHUPs sent while it does) or stops at once.
struct Race {
    const char* name;
    std::function<void(const std::string& c, Layout& layout)> setup;
    std::string a;
    std::string b;
    bool serve;
};

// The storage folder in a folder of the other user, beside the other user's link to the
// system folder.
void storageBesideALink(const std::string& c, Layout& l) {
    folderOf(c + "/theirs/storage", 0, 0700);
    own(c + "/theirs", otherUser(), 0755);
    linkOf(c + "/system", c + "/theirs/planted", otherUser());
    l.storage = c + "/theirs/storage";
}

const Race kRaces[] = {
    {"plug-ins folder swapped for the other user's while the host loads it",
     [](const std::string& c, Layout& l) {
         folderOf(c + "/theirs", otherUser(), 0755);
         fs::rename(c + "/plugins", c + "/theirs/plugins");
         folderOf(c + "/theirs/planted", otherUser(), 0755);
         fs::copy_file(fixturePlugin("beta"), c + "/theirs/planted/alpha.so");
         own(c + "/theirs/planted/alpha.so", otherUser(), 0644);
         l.plugins = c + "/theirs/plugins";
     },
     "theirs/plugins", "theirs/planted", false},
    {"storage folder swapped for a link to a system folder while the host starts",
     storageBesideALink, "theirs/storage", "theirs/planted", false},
    {"storage folder swapped for a link to a system folder while the host reopens its log",
     storageBesideALink, "theirs/storage", "theirs/planted", true},
};

TEST_F(QelhostAnotherUser, NeverLoadsWritesOrFollowsWhatTheOtherUserSwapsIn) {
    int index = 0;
    for (const Race& race : kRaces) {
        SCOPED_TRACE(race.name);
        const std::string at = folder.file("race-" + std::to_string(index++));
        Layout layout = prepare(at);
        race.setup(at, layout);
        writeConfig(layout);
        const std::vector<std::string> system = folderTree(at + "/system");
        Swapper swapper(at + "/" + race.a, at + "/" + race.b);
        int starts = 0;
        while (starts < kStarts || swapper.swaps() < kLeastSwaps) {
            ++starts;
            std::vector<std::string> args = {"--config", layout.config, "--plugins",
                                             layout.plugins};
            if (!race.serve)
                args.push_back("--once");
            HostProcess host(args);
            if (race.serve) {
                // Once its own code runs (its first line), a reopen at every swap it may see.
                host.readMore(std::chrono::steady_clock::now() + std::chrono::seconds(30));
                for (int hup = 0; hup < 200; ++hup) {
                    host.signal(SIGHUP);
                    std::this_thread::yield();
                }
                host.signal(SIGTERM);
            }
            const int status = host.wait();
            ASSERT_EQ(status, 1) << host.output();
            // The planted library's plug-in ("beta") was never loaded, nor anything of it run.
            ASSERT_EQ(host.output().find("CIBeta"), std::string::npos) << host.output();
            ASSERT_EQ(host.output().find("beta"), std::string::npos) << host.output();
            ASSERT_EQ(folderTree(at + "/system"), system) << host.output();
            ASSERT_LT(starts, 2000) << "too few swaps";
        }
        EXPECT_GE(swapper.swaps(), kLeastSwaps);
    }
}

} // namespace
