// class_a/extended/tests/CExceptionFacadeTest.cpp
#include "class_a/extended/CExceptionFacade.h"

#include "class_a/extended/tests/support/TestController.h"
#include "class_a/standard/CMessageStore.h"
#include "class_a/standard/tests/support/ExpectFailure.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <string>

using namespace qel;

using qel::CException;
using qel::CMessage;
using qel::test::expectFailure;

namespace {

// Builds an exception field by field without throwing it. The defaults give an error with code 0,
// which matters for an empty reason: with a nonzero code the facade would put in the system's
// text.
CException makeException(const std::string& message, const std::string& reason,
                         int severity = CException::Error, int code = 0) {
    CException e;
    e.setMessage(CMessage(message));
    e.setReason(CMessage(reason));
    e.setModule("testing");
    e.setSeverity(severity);
    e.setErrorCode(code);
    return e;
}

class CExceptionFacadeTest : public ::testing::Test {
protected:
    // Makes a new exception on each turn, because one reported again would not be stacked again.
    // Numbering starts at 1, so "Failure 1." is the oldest and the last number equals the count.
    void report(CExceptionFacade& facade, int n) {
        for (int i = 1; i <= n; ++i) {
            CException e = makeException("Failure " + std::to_string(i) + ".", "");
            e.report(&facade);
        }
    }

    // Shared by the facades of a test and declared in the fixture, so it outlives them.
    qel::test::TestController controller;
};

// 25 is the most the facade holds without writing: the logger stays empty until flush(), which
// hands over everything as one batch and empties the stack.
TEST_F(CExceptionFacadeTest, TwentyFiveReportsWaitForTheFlush) {
    CExceptionFacade facade(&controller);
    report(facade, 25);
    EXPECT_EQ(facade.count(), 25u);
    EXPECT_TRUE(controller.recorder.entries.empty());
    facade.flush();
    EXPECT_EQ(facade.count(), 0u);
    ASSERT_EQ(controller.recorder.batchSizes, std::vector<size_t>{25});
    // Nothing but the batch, oldest first.
    ASSERT_EQ(controller.recorder.entries.size(), 25u);
    EXPECT_EQ(controller.recorder.entries.front().text, "Failure 1.");
    EXPECT_EQ(controller.recorder.entries.back().text, "Failure 25.");
    for (const auto& e : controller.recorder.entries)
        EXPECT_EQ(e.batch, 1);
}

// The report after the 25th empties the stack by itself. The logger then has 27 entries: one
// notice through log(), which is why its batch is 0, and then the 26 exceptions at indexes 1 to
// 26. The last report is part of the batch and does not start the next stack.
TEST_F(CExceptionFacadeTest, TheTwentySixthReportEmptiesTheStackIntoTheLogger) {
    CExceptionFacade facade(&controller);
    report(facade, 26);
    EXPECT_EQ(facade.count(), 0u);
    const auto& entries = controller.recorder.entries;
    ASSERT_EQ(entries.size(), 27u);
    EXPECT_EQ(entries[0].batch, 0);
    EXPECT_EQ(entries[0].level, CException::Error);
    EXPECT_EQ(entries[0].module, "extended");
    EXPECT_EQ(entries[0].code, 0);
    EXPECT_EQ(entries[0].text, "The exception stack is exhausted. The next 26 message(s) are "
                               "from the exception stack.");
    ASSERT_EQ(controller.recorder.batchSizes, std::vector<size_t>{26});
    EXPECT_EQ(entries[1].text, "Failure 1.");
    EXPECT_EQ(entries[26].text, "Failure 26.");
    // The stack starts again from empty.
    report(facade, 25);
    // Still one batch after 25 more reports, which shows that the count to the limit began again
    // at zero.
    EXPECT_EQ(controller.recorder.batches, 1);
    EXPECT_EQ(facade.count(), 25u);
}

TEST_F(CExceptionFacadeTest, AnExceptionIsStackedOnceHoweverOftenItIsReported) {
    CExceptionFacade facade(&controller);
    CException e = makeException("Once.", "");
    e.report(&facade);
    e.report(&facade);
    EXPECT_EQ(facade.count(), 1u);
}

// With nothing stacked, text() answers with a placeholder and texts() with an empty string, while
// severity(), inner() and outer() have no value to give and throw. Callers of those three must
// check count() first.
TEST_F(CExceptionFacadeTest, EmptyStackFailsTheQuestionsButNotText) {
    CExceptionFacade facade(&controller);
    EXPECT_EQ(facade.count(), 0u);
    EXPECT_EQ(facade.text("en_US"), "<No data>");
    EXPECT_EQ(facade.texts("en_US"), "");
    // expectFailure returns the exception it caught, so its other fields can be checked after
    // message and reason.
    const CException severity =
        expectFailure([&] { facade.severity(); }, "Cannot compute exception severity.",
                      "Exception stack is empty.");
    EXPECT_EQ(severity.method(), "CExceptionFacade::severity");
    EXPECT_EQ(severity.module(), "extended");
    EXPECT_EQ(severity.severity(), CException::Error);
    EXPECT_EQ(severity.errorCode(), 0);
    // The exception carries the address of the facade that failed, not of a copy.
    EXPECT_EQ(severity.object(), &facade);
    const CException inner = expectFailure(
        [&] { facade.inner(); }, "Cannot retrieve inner exception.", "Exception stack is empty.");
    EXPECT_EQ(inner.method(), "CExceptionFacade::inner");
    const CException outer = expectFailure(
        [&] { facade.outer(); }, "Cannot retrieve outer exception.", "Exception stack is empty.");
    EXPECT_EQ(outer.method(), "CExceptionFacade::outer");
}

// The stack runs from the root cause to the last consequence. text() takes the message of the
// inner exception but the reason of the outer one: "Inner." and "Gave up." give "Inner. (Gave
// up.)", and "Disk full." is left out. texts() lists each exception with its own reason, oldest
// first, and writes no brackets for "Middle.", whose reason is empty.
TEST_F(CExceptionFacadeTest, InnerIsTheFirstReportedAndOuterTheLast) {
    CExceptionFacade facade(&controller);
    makeException("Inner.", "Disk full.", CException::Warning).report(&facade);
    makeException("Middle.", "").report(&facade);
    makeException("Outer.", "Gave up.", CException::Audit).report(&facade);
    EXPECT_EQ(facade.inner().message().text(), "Inner.");
    EXPECT_EQ(facade.outer().message().text(), "Outer.");
    EXPECT_EQ(facade.severity(), CException::Audit);
    EXPECT_EQ(facade.text(""), "Inner. (Gave up.)");
    EXPECT_EQ(facade.texts(""), "Inner. (Disk full.) / Middle. / Outer. (Gave up.)");
    ASSERT_EQ(facade.stack().size(), 3u);
}

// The expected text is taken from strerror at run time, since its wording depends on the C library
// and the locale.
TEST_F(CExceptionFacadeTest, TextTakesTheSystemTextOfAnEmptyReasonWithACode) {
    CExceptionFacade facade(&controller);
    makeException("Cannot open file 'x'.", "", CException::Error, ENOENT).report(&facade);
    EXPECT_EQ(facade.text(""),
              std::string("Cannot open file 'x'. (") + std::strerror(ENOENT) + ")");
}

// The store is keyed by the message text itself. "Inner." has an entry for de_DE and is replaced;
// for en_US there is none, so the original message is returned unchanged.
TEST_F(CExceptionFacadeTest, TextsAreTranslatedThroughTheControllersStore) {
    qel::CMessageStore* store = controller.messageStore();
    store->setLocales("de_DE");
    qel::CMessageEntry entry(7);
    entry.setText("de_DE", "Innen.");
    store->setEntry("Inner.", entry);
    CExceptionFacade facade(&controller);
    makeException("Inner.", "").report(&facade);
    EXPECT_EQ(facade.text("de_DE"), "Innen.");
    EXPECT_EQ(facade.text("en_US"), "Inner.");
}

// Copying a facade copies its list but not the exceptions: both sides return the same address.
// Clearing one side empties only its own list, and the exceptions live on as long as another
// facade holds them. Assignment behaves the same way, even for a facade made without a controller.
TEST_F(CExceptionFacadeTest, CopiesShareTheStackedExceptions) {
    CExceptionFacade facade(&controller);
    makeException("Shared.", "").report(&facade);
    CExceptionFacade copy(facade);
    EXPECT_EQ(copy.count(), 1u);
    EXPECT_EQ(&copy.inner(), &facade.inner());
    facade.clear();
    EXPECT_EQ(copy.outer().message().text(), "Shared.");
    CExceptionFacade assigned(nullptr);
    assigned = copy;
    EXPECT_EQ(&assigned.inner(), &copy.inner());
}

} // namespace
