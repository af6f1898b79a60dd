// host/tests/QelhostLauncherTest.cpp
// The qelhost launcher runs the host program "qelhost.bin" from its own folder, only when no
// other user could have changed the program or a folder on the way to it, and names the path,
// the owner and the mode when it refuses.
#include "host/tests/HostTestSupport.h"
#include "host/tests/support/ProgramRun.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

using namespace qel::host::test;

namespace fs = std::filesystem;

namespace {

struct Case {
    const char* name;
    // Changes the copy's folder (and its host program) before the run.
    std::function<void(const std::string& folder)> change;
    // The refusal after "qelhost: Cannot use the host program '<folder>/qelhost.bin'. ", with
    // "%F" for the folder; empty when the host program runs.
    std::string refusal;
    bool asRoot = false;
};

const Case kCases[] = {
    {"both files of root, not writable by others", [](const std::string&) {}, ""},
    {"the host program writable by its group",
     [](const std::string& f) { ::chmod((f + "/qelhost.bin").c_str(), 0775); },
     "Group or others may write to it (mode 0775); only its owner may."},
    {"the folder writable by everyone", [](const std::string& f) { ::chmod(f.c_str(), 0777); },
     "Its folder '%F': Group or others may write in it (mode 0777); only its owner may."},
    {"the host program a link to the build's",
     [](const std::string& f) {
         fs::remove(f + "/qelhost.bin");
         fs::create_symlink(buildFolder() + "/host/qelhost.bin", f + "/qelhost.bin");
     },
     "It is a symbolic link, and the host follows no link in its folders."},
    {"no host program", [](const std::string& f) { fs::remove(f + "/qelhost.bin"); },
     "(No such file or directory)"},
    {"the host program another user's",
     [](const std::string& f) { (void)::chown((f + "/qelhost.bin").c_str(), 65534, 65534); },
     "It belongs to user 65534, neither to user 0 that the host runs as nor to root (mode "
     "0755).",
     true},
};

TEST(QelhostLauncher, RunsTheHostProgramBesideItOnlyWhenNoOtherUserCanChangeIt) {
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        if (c.asRoot && ::geteuid() != 0)
            continue;
        TempFolder folder;
        const std::string copy = folder.file("bin");
        fs::create_directory(copy);
        ::chmod(copy.c_str(), 0755);
        for (const char* name : {"qelhost", "qelhost.bin"}) {
            fs::copy_file(buildFolder() + "/host/" + name, copy + "/" + name);
            ::chmod((copy + "/" + name).c_str(), 0755);
        }
        c.change(copy);
        // Started through a link elsewhere: the launcher's own folder is the one looked in.
        fs::create_symlink(copy + "/qelhost", folder.file("qelhost"));
        const ProgramRun run = runProgram({"--version"}, "", folder.file("qelhost"));
        ::chmod(copy.c_str(), 0755);
        if (c.refusal.empty()) {
            EXPECT_EQ(run.status, 0) << run.err;
            EXPECT_EQ(run.out.rfind("qelhost ", 0), 0u) << run.out;
            continue;
        }
        std::string why = c.refusal;
        if (const size_t at = why.find("%F"); at != std::string::npos)
            why.replace(at, 2, copy);
        EXPECT_EQ(run.status, 1);
        EXPECT_EQ(run.err,
                  "qelhost: Cannot use the host program '" + copy + "/qelhost.bin'. " + why + "\n");
        EXPECT_EQ(run.out, "");
    }
}

} // namespace
