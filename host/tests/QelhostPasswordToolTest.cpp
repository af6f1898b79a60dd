// host/tests/QelhostPasswordToolTest.cpp
// "qelhost --password": the console's cipher repeats its key over its schedule, so that a
// password and its repetitions are one key, and so is any password whose repetition over the
// schedule's 72 bytes a shorter one gives; the tool refuses every password that a shorter one
// unlocks, blanks only and bytes that are not UTF-8, each saying why, and makes no key file
// for a password it refuses.
#include "class_a/security/CBlowfish.h"
#include "class_a/standard/CHexStore.h"
#include "host/tests/HostTestSupport.h"
#include "host/tests/support/ProgramRun.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

using namespace qel::host::test;

namespace fs = std::filesystem;

namespace {

struct Case {
    const char* name;
    std::string typed;   // the line, without its line end
    std::string refusal; // empty: the stored form is printed
};

const std::string kCannot = "Cannot make the console password. (";

const Case kCases[] = {
    {"a repetition twice", "tiger!tiger!",
     kCannot + "The password repeats its first 6 bytes 2 times: the console's cipher repeats "
               "its key, so those 6 bytes alone would log in as well.)\n"},
    {"a repetition three times", "tiger!tiger!tiger!",
     kCannot + "The password repeats its first 6 bytes 3 times: the console's cipher repeats "
               "its key, so those 6 bytes alone would log in as well.)\n"},
    {"one byte repeated", "zzzz",
     kCannot + "The password repeats its first 1 bytes 4 times: the console's cipher repeats "
               "its key, so those 1 bytes alone would log in as well.)\n"},
    {"56 bytes of a repeated 8",
     std::string("pass-w0!") + "pass-w0!pass-w0!pass-w0!pass-w0!"
                               "pass-w0!pass-w0!",
     kCannot + "The password repeats its first 8 bytes 7 times: the console's cipher repeats "
               "its key, so those 8 bytes alone would log in as well.)\n"},
    // Repeated over the schedule's 72 bytes, the first 40 bytes give what the whole gives.
    {"56 bytes that their first 40 unlock",
     std::string("ABCDEFGHIJKLMNOP") + "ABCDEFGHIJKLMNOP" + "qrstuvwx" + "ABCDEFGHIJKLMNOP",
     kCannot + "The console's cipher repeats its key over 72 bytes, and the first 40 bytes of "
               "the password, repeated so, give the same 72 bytes: they alone would log in as "
               "well.)\n"},
    {"48 bytes that their first 40 unlock",
     std::string("abcdefgh") + "abcdefgh" + "abcdefgh" + "abcdefgh" + "12345678" + "abcdefgh",
     kCannot + "The console's cipher repeats its key over 72 bytes, and the first 40 bytes of "
               "the password, repeated so, give the same 72 bytes: they alone would log in as "
               "well.)\n"},
    {"three blanks", "   ",
     kCannot + "The password is blanks only, which shows as nothing where it is typed and is "
               "guessed at once.)\n"},
    {"tabs and blanks", "\t \t",
     kCannot + "The password is blanks only, which shows as nothing where it is typed and is "
               "guessed at once.)\n"},
    {"bytes that are not UTF-8", "\xFF\xFEpw",
     kCannot + "The password is not UTF-8 text (byte 1 of 4 is not), so that it would not be "
               "typed alike on another terminal.)\n"},
    {"a cut UTF-8 sequence", "pass\xC3",
     kCannot + "The password is not UTF-8 text (byte 5 of 5 is not), so that it would not be "
               "typed alike on another terminal.)\n"},
    {"an overlong form", "pa\xC0\xAFss",
     kCannot + "The password is not UTF-8 text (byte 3 of 6 is not), so that it would not be "
               "typed alike on another terminal.)\n"},
    {"an empty line", "", kCannot + "A password is one line of at least one character.)\n"},
    {"a password", "tiger!", ""},
    {"a repetition cut short", "tiger!tiger!t", ""},
    {"blanks around a word", "  tiger  ", ""},
    {"UTF-8 text", "\xC3\xA9t\xC3\xA9 \xE2\x82\xAC", ""},
    {"56 bytes", "0123456789abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRST", ""},
};

TEST(QelhostPasswordTool, RefusesPasswordsWithShorterEquivalentsBlanksOnlyAndNonUtf8) {
    TempFolder folder;
    int index = 0;
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        const std::string storage = folder.file("storage-" + std::to_string(index++));
        const std::string config = folder.write("qel.conf", "system.storage.path=" + storage +
                                                                "\nsystem.log.levels=error\n");
        fs::create_directory(folder.file("none"));
        const ProgramRun run = runProgram(
            {"--password", "--config", config, "--plugins", folder.file("none")}, c.typed + "\n");
        if (!c.refusal.empty()) {
            EXPECT_EQ(run.status, 1);
            EXPECT_EQ(run.err, c.refusal);
            EXPECT_EQ(run.out, "");
            // Nothing made for a password refused.
            EXPECT_FALSE(fs::exists(storage)) << storage;
            continue;
        }
        EXPECT_EQ(run.status, 0) << run.err;
        EXPECT_EQ(run.err, "");
        ASSERT_FALSE(run.out.empty());
        // The stored form deciphers to the password under the key file the tool made.
        qel::CBlowfish cipher;
        cipher.init_from_file(storage, "private_key.bin", qel::CBlowfish::kKeyFileSize);
        std::string clear;
        cipher.decrypt_string(qel::CHexStore(run.out.substr(0, run.out.size() - 1)), clear);
        EXPECT_EQ(clear, c.typed);
    }
}

} // namespace

namespace {

// The tool makes the key file where the host keeps it: a folder others may write in is refused
// before anything is read or made, as at start-up.
TEST(QelhostPasswordTool, RefusesAStorageFolderOthersMayWriteIn) {
    TempFolder folder;
    fs::create_directory(folder.file("shared"));
    ::chmod(folder.file("shared").c_str(), 0777);
    fs::create_directory(folder.file("none"));
    const std::string config = folder.write(
        "qel.conf", "system.storage.path=" + folder.file("shared") + "\nsystem.log.levels=error\n");
    const ProgramRun run = runProgram(
        {"--password", "--config", config, "--plugins", folder.file("none")}, "tiger!\n");
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err, "Cannot use the storage folder '" + folder.file("shared") +
                           "'. (Group or others may write in it (mode 0777); only its owner "
                           "may.)\n");
    EXPECT_TRUE(fs::is_empty(folder.file("shared")));
}

} // namespace
