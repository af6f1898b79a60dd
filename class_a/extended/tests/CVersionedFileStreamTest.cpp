// class_a/extended/tests/CVersionedFileStreamTest.cpp
#include "class_a/extended/CVersionedFileStream.h"

#include "class_a/extended/CExceptionFacade.h"
#include "class_a/extended/tests/support/TestController.h"
#include "class_a/standard/tests/support/ExpectFailure.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

using qel::CException;
using qel::CVersionedFileStream;
using qel::test::expectFailure;

namespace {

// Checks how a versioned file stream names, numbers and keeps its files, against a real temporary
// folder. Tests write through stream(), then rotate, close or reopen, and compare the returned
// number, the folder listing and the file contents. Text collects in a working file under the
// plain name, and rotation renames it to one with a twelve-digit prefix. Failures surface in two
// ways: a failed open throws to the caller, while a failed rotation returns a number and leaves an
// entry in the controller's recorder.
const std::string kLog = "transactions.log";
const std::string kV0 = "000000000000-transactions.log";
const std::string kV1 = "000000000001-transactions.log";
const std::string kV2 = "000000000002-transactions.log";

class CVersionedFileStreamTest : public ::testing::Test {
protected:
    CVersionedFileStream makeStream() {
        // The base name and the working name are the same here, so a numbered name is simply the
        // working name with its prefix. The test of escaping names passes them separately.
        return CVersionedFileStream(&controller, folder.path(), kLog, kLog);
    }
    /// Every name in the folder, sorted.
    std::vector<std::string> names() const {
        std::vector<std::string> out;
        for (const auto& entry : std::filesystem::directory_iterator(folder.path()))
            out.push_back(entry.path().filename().string());
        // Directory iteration has no fixed order. After sorting, the numbered names come first and
        // the working name last, because digits sort before letters.
        std::sort(out.begin(), out.end());
        return out;
    }
    // A missing file reads as "", just like an empty one, so a test that expects "" must also
    // check names().
    std::string read(const std::string& name) const {
        std::ifstream in(folder.file(name), std::ios::binary);
        std::ostringstream text;
        text << in.rdbuf();
        return text.str();
    }
    void makeDirectory(const std::string& name) const {
        std::filesystem::create_directory(folder.file(name));
    }

    // Declared before the controller, so it is destroyed after it; a test's local streams are gone
    // before either.
    qel::test::TempFolder folder;
    qel::test::TestController controller;
};

using Names = std::vector<std::string>;

TEST_F(CVersionedFileStreamTest, ConstructionTouchesNoFile) {
    CVersionedFileStream stream = makeStream();
    EXPECT_EQ(stream.version(), -1);
    EXPECT_EQ(stream.rotate(), -1);
    EXPECT_TRUE(names().empty());
}

TEST_F(CVersionedFileStreamTest, NumbersEachNonEmptyWorkingFileInTurn) {
    CVersionedFileStream stream = makeStream();
    stream.stream() << "record 1\n";
    EXPECT_EQ(stream.version(), 0);
    // Written text is in the file before any rotation or close.
    EXPECT_EQ(read(kLog), "record 1\n");

    // A successful rotation returns the number after the one it used: the file became version 0,
    // the result is 1.
    EXPECT_EQ(stream.rotate(), 1);
    EXPECT_EQ(names(), (Names{kV0}));
    EXPECT_EQ(read(kV0), "record 1\n");

    stream.stream() << "record 2\n";
    EXPECT_EQ(stream.version(), 1);
    EXPECT_EQ(stream.rotate(), 2);
    stream.stream() << "record 3\n";
    EXPECT_EQ(stream.version(), 2);
    EXPECT_EQ(names(), (Names{kV0, kV1, kLog}));
    EXPECT_EQ(read(kV1), "record 2\n");
    EXPECT_EQ(read(kLog), "record 3\n");
    EXPECT_TRUE(controller.recorder.entries.empty());
}

TEST_F(CVersionedFileStreamTest, EmptyWorkingFileIsRemovedAndUsesNoNumber) {
    CVersionedFileStream stream = makeStream();
    stream.stream();
    // Asking for the stream is enough to create the working file, even with nothing written.
    EXPECT_EQ(names(), (Names{kLog}));
    EXPECT_EQ(stream.rotate(), 0);
    EXPECT_TRUE(names().empty());
    stream.stream() << "x";
    EXPECT_EQ(stream.version(), 0);
}

TEST_F(CVersionedFileStreamTest, SecondRotationWithoutTextChangesNothing) {
    CVersionedFileStream stream = makeStream();
    stream.stream() << "x";
    EXPECT_EQ(stream.rotate(), 1);
    EXPECT_EQ(stream.rotate(), 0); // no stream: the stored version, unchanged
    EXPECT_EQ(names(), (Names{kV0}));
}

TEST_F(CVersionedFileStreamTest, WorkingFileOfAPreviousRunIsAppendedAndNumberedNext) {
    folder.write(kLog, "old\n");
    // Numbering continues from the highest version present, not from the first gap: 4 exists, so
    // the next is 5 although 0 to 3 are free.
    folder.write("000000000004-transactions.log", "four\n");
    CVersionedFileStream stream = makeStream();
    stream.stream() << "new\n";
    EXPECT_EQ(stream.version(), 5);
    EXPECT_EQ(stream.rotate(), 6);
    EXPECT_EQ(read("000000000005-transactions.log"), "old\nnew\n");
    EXPECT_EQ(read("000000000004-transactions.log"), "four\n");
}

TEST_F(CVersionedFileStreamTest, CloseNumbersAsRotateDoes) {
    CVersionedFileStream stream = makeStream();
    stream.stream() << "a";
    EXPECT_EQ(stream.close(), 1);
    stream.stream();
    // Gives 1 like the close() above, but for another reason: close() returned the number after 0,
    // while this returns version 1, taken at the open and left unused.
    EXPECT_EQ(stream._rotate(), 1); // empty: removed
    EXPECT_EQ(names(), (Names{kV0}));
}

TEST_F(CVersionedFileStreamTest, ReopenNumbersTheOpenFileFirst) {
    CVersionedFileStream stream = makeStream();
    stream.stream() << "a";
    stream.reopen();
    EXPECT_EQ(stream.version(), 1);
    EXPECT_EQ(names(), (Names{kV0, kLog}));
    // "a" went to version 0, so the new working file starts empty.
    EXPECT_EQ(read(kLog), "");
}

TEST_F(CVersionedFileStreamTest, TakenVersionIsKeptAndTheNextFreeNumberUsed) {
    CVersionedFileStream stream = makeStream();
    stream.stream() << "mine";
    // Written after the open, when the stream has already settled on version 0, so the clash is
    // met only at rotation.
    folder.write(kV0, "theirs");
    // The result is 1 here as it is for a plain rename to version 0, so only the contents read
    // below show which name was used.
    EXPECT_EQ(stream.rotate(), 1);
    EXPECT_EQ(read(kV0), "theirs");
    EXPECT_EQ(read(kV1), "mine");
    EXPECT_TRUE(controller.recorder.entries.empty());
    // The next working file skips the number taken.
    stream.stream() << "later";
    EXPECT_EQ(stream.version(), 2);
    EXPECT_EQ(stream.rotate(), 3);
    EXPECT_EQ(read(kV2), "later");
}

TEST_F(CVersionedFileStreamTest, ClashOnBothNamesLeavesEveryFileInPlace) {
    CVersionedFileStream stream = makeStream();
    stream.stream() << "mine";
    folder.write(kV0, "theirs");
    // Version 0 is the highest one counted, so the second attempt goes to 1, and the directory
    // holds that name.
    makeDirectory(kV1); // not a version, but its name is taken
    EXPECT_EQ(stream.rotate(), -1);
    EXPECT_EQ(read(kV0), "theirs");
    EXPECT_EQ(read(kLog), "mine");
    EXPECT_TRUE(std::filesystem::is_directory(folder.file(kV1)));
    // An assertion that ends the test, because front() on an empty vector is undefined.
    ASSERT_EQ(controller.recorder.entries.size(), 1u);
    const auto& entry = controller.recorder.entries.front();
    EXPECT_EQ(entry.text, "Failed to rename versioned working file from '" + folder.file(kLog) +
                              "' to '" + folder.file(kV1) + "'.");
    EXPECT_EQ(entry.level, CException::Error);
    EXPECT_EQ(entry.module, "extended");
    EXPECT_EQ(entry.code, EEXIST);

    // The name that would come next is still taken: opening again reports the conflict.
    expectFailure([&] { stream.stream(); }, "Cannot open a versioned file.",
                  "Another process appears to be conflicting with the version files.");
    std::filesystem::remove(folder.file(kV1));
    stream.stream() << " more";
    EXPECT_EQ(stream.version(), 1);
    EXPECT_EQ(stream.rotate(), 2);
    // The failed rotation left "mine" in the working file, and the later open appended to it.
    EXPECT_EQ(read(kV1), "mine more");
}

TEST_F(CVersionedFileStreamTest, NextNameTakenAtOpenIsAConflict) {
    makeDirectory(kV0); // not counted as a version, yet its name is taken
    CVersionedFileStream stream = makeStream();
    CException e =
        expectFailure([&] { stream.stream(); }, "Cannot open a versioned file.",
                      "Another process appears to be conflicting with the version files.");
    EXPECT_EQ(e.method(), "CVersionedFileStream::reopen");
    EXPECT_EQ(e.module(), "extended");
    EXPECT_EQ(e.severity(), CException::Error);
    // The conflict is found by looking at the names and carries no system error number.
    EXPECT_EQ(e.errorCode(), 0);
    EXPECT_EQ(e.object(), &stream);
    EXPECT_EQ(names(), (Names{kV0}));
}

TEST_F(CVersionedFileStreamTest, UnopenableWorkingFileFailsAndIsTriedAgain) {
    makeDirectory(kLog);
    CVersionedFileStream stream = makeStream();
    // The message names the numbered file that was being prepared, although the path blocked by a
    // directory is the working one.
    CException e = expectFailure([&] { stream.stream(); },
                                 "Cannot open versioned file '" + folder.file(kV0) + "'.",
                                 CException::systemErrorText(EISDIR));
    EXPECT_EQ(e.errorCode(), EISDIR);
    EXPECT_EQ(stream.version(), -1); // the number is taken only with the open file
    EXPECT_EQ(stream.rotate(), -1);  // nothing was kept open
    std::filesystem::remove(folder.file(kLog));
    // The same stream object recovers once the obstacle is gone; a failed open does not spoil it.
    stream.stream() << "x";
    EXPECT_EQ(read(kLog), "x");
}

TEST_F(CVersionedFileStreamTest, VanishedWorkingFileIsLoggedAndTheStreamReleased) {
    CVersionedFileStream stream = makeStream();
    stream.stream() << "x";
    // Removes only the name; the stream still holds the open file, so the loss is noticed at
    // rotation.
    std::filesystem::remove(folder.file(kLog));
    EXPECT_EQ(stream.rotate(), 0);
    ASSERT_EQ(controller.recorder.entries.size(), 1u);
    EXPECT_EQ(controller.recorder.entries[0].text,
              "Failed to read versioned working file '" + folder.file(kLog) + "'.");
    EXPECT_EQ(controller.recorder.entries[0].code, ENOENT);
    // Opens a fresh working file: "x" went with the removed one and only "y" is found.
    stream.stream() << "y";
    EXPECT_EQ(read(kLog), "y");
}

TEST_F(CVersionedFileStreamTest, FailureWhileNumberingGoesToTheFacadeAndKeepsTheFile) {
    CVersionedFileStream stream = makeStream();
    stream.stream() << "mine";
    folder.write(kV0, "theirs");
    // Both files appear after the open. Version 0 being taken forces a search for another number,
    // and the highest found is the largest signed 32-bit value, which has no successor.
    folder.write("002147483647-transactions.log", "last"); // no number is left after it
    EXPECT_EQ(stream.rotate(), 0);
    // A batch is counted only by logExceptions(), so this shows that the failure was logged as an
    // exception and not as a plain message.
    ASSERT_EQ(controller.recorder.batches, 1);
    ASSERT_EQ(controller.recorder.entries.size(), 1u);
    EXPECT_EQ(controller.recorder.entries[0].text,
              "Cannot number the next version of 'transactions.log'. (The highest version "
              "number is taken.)");
    // The facade has handed its exceptions on and holds none for a later report.
    EXPECT_EQ(controller.exceptionFacade()->count(), 0u);
    EXPECT_EQ(read(kLog), "mine");
    EXPECT_EQ(read(kV0), "theirs");
}

TEST_F(CVersionedFileStreamTest, CopiesShareTheOpenFile) {
    CVersionedFileStream stream = makeStream();
    stream.stream() << "a";
    // The copy writes to the file already open: no second file or number appears, and "a" and "b"
    // end up together.
    CVersionedFileStream copy(stream);
    copy.stream() << "b";
    EXPECT_EQ(copy.version(), 0);
    EXPECT_EQ(names(), (Names{kLog}));
    EXPECT_EQ(read(kLog), "ab");
}

TEST_F(CVersionedFileStreamTest, DestructionClosesWithoutNumbering) {
    {
        // The inner block runs the destructor before the checks. The file has text, yet it keeps
        // its plain name, unlike after close().
        CVersionedFileStream stream = makeStream();
        stream.stream() << "kept";
    }
    EXPECT_EQ(names(), (Names{kLog}));
    EXPECT_EQ(read(kLog), "kept");
}

// One pair of names of which at least one is refused. A bad working name is reported as given, a
// bad base name with its version prefix, as in "000000000000-../escape.log".
struct NameCase {
    const char* baseName;
    const char* workingName;
    const char* shown; // the name in the message
};
const NameCase kEscapingNames[] = {
    {"transactions.log", "../escape.log", "../escape.log"},
    {"transactions.log", "/tmp/escape.log", "/tmp/escape.log"},
    {"transactions.log", "sub/file.log", "sub/file.log"},
    {"transactions.log", "..", ".."},
    {"transactions.log", ".", "."},
    {"transactions.log", "", ""},
    {"../escape.log", "transactions.log", "000000000000-../escape.log"},
    {"sub/x.log", "transactions.log", "000000000000-sub/x.log"},
};

TEST_F(CVersionedFileStreamTest, NamesThatLeaveTheDirectoryAreRefused) {
    // The stream works one level below the temporary folder, so a file written through "../" would
    // show up in names().
    const std::string inner = folder.file("inner");
    makeDirectory("inner");
    // With this directory present, "sub/file.log" could really be created, so the refusal must
    // come from the check of the name and not from a missing path.
    makeDirectory("inner/sub");
    for (const auto& c : kEscapingNames) {
        CVersionedFileStream stream(&controller, inner, c.baseName, c.workingName);
        expectFailure([&] { stream.stream(); },
                      std::string("Cannot open versioned file '") + c.shown + "'.",
                      "The file name leaves its directory.");
        EXPECT_EQ(names(), (Names{"inner"})) << c.baseName << " " << c.workingName;
        EXPECT_TRUE(std::filesystem::is_empty(inner + "/sub"))
            << c.baseName << " " << c.workingName;
        // The one entry allowed is "sub": a refused open leaves no working file behind.
        EXPECT_EQ(std::distance(std::filesystem::directory_iterator(inner),
                                std::filesystem::directory_iterator()),
                  1)
            << c.baseName << " " << c.workingName;
    }
}

} // namespace
