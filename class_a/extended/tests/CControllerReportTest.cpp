// class_a/extended/tests/CControllerReportTest.cpp
#include "class_a/extended/CControllerReport.h"

#include "class_a/extended/CExceptionFacade.h"
#include "class_a/extended/tests/support/TestController.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

using namespace qel;
using namespace qel::test;

namespace {

// A plain function without captures, so it fits the function pointers in the case tables below.
// Message and reason are separate texts, which lets a test check that both reach the logger.
void throwStored() {
    QEL_THROW_STATIC(CException, "CPrstStore::commit", CMessage("Cannot commit record 'pool-7'."),
                     CMessage("Disk full."));
}

// Fails as a logger whose disk is full would.
class FailingLogger : public RecordingLogger {
public:
    // Both logging calls throw, so a report fails inside the logger whichever of the two it uses.
    // The thrown type is a standard exception, not a CException.
    void logExceptions(const ExceptionList&) override { throw std::runtime_error("disk full"); }
    void log(int, const CMessage&, int) override { throw std::runtime_error("disk full"); }
};

// Each row throws a different type and reports it from the catch block. A CException must go to
// the logger and leave the callback alone; the other two must leave the logger empty and reach the
// callback.
TEST(CControllerReport, ReportsACaughtCExceptionThroughTheFacadeAndHandsTheRestToForeign) {
    const struct {
        const char* name;
        void (*thrower)();
        const char* logged; // the entry of a logExceptions batch, else nullptr
        const char* foreign; // what foreign was given: "(null)" for nullptr, nullptr when not called
    } cases[] = {
        {"CException", throwStored, "Cannot commit record 'pool-7'.", nullptr},
        {"std::out_of_range", [] { (void)std::vector<int>(4).at(9); }, nullptr,
         "vector::_M_range_check: __n (which is 9) >= this->size() (which is 4)"},
        {"int", [] { throw 7; }, nullptr, "(null)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TestController controller;
        std::string given;
        bool called = false;
        try {
            c.thrower();
        } catch (...) {
            // The call is made inside the handler because it is not given the exception: it has to
            // find the one being handled, and that exists only while the handler runs.
            CControllerReport::reportCaught(&controller, [&](const char* what) {
                called = true;
                given = what != nullptr ? what : "(null)";
            });
        }
        const auto& entries = controller.recorder.entries;
        if (c.logged != nullptr) {
            // One exception makes one entry, and that entry came in a batch. Its text must hold
            // the message as well as the reason.
            ASSERT_EQ(entries.size(), 1u);
            EXPECT_EQ(entries[0].batch, 1);
            EXPECT_NE(entries[0].text.find(c.logged), std::string::npos) << entries[0].text;
            EXPECT_NE(entries[0].text.find("Disk full."), std::string::npos) << entries[0].text;
        } else {
            EXPECT_TRUE(entries.empty());
        }
        // The report may not stay behind on the facade: it is flushed at once instead of waiting
        // for a full stack.
        EXPECT_EQ(controller.exceptionFacade()->count(), 0u);
        EXPECT_EQ(called, c.foreign != nullptr);
        if (c.foreign != nullptr)
            EXPECT_EQ(given, c.foreign);
    }
}

// reportCaught runs inside catch blocks, where a second exception would replace the first, so each
// kind of failure here has to be swallowed.
TEST(CControllerReport, LeavesWhatItCannotTellAndNeverThrowsFromACatchBlock) {
    // Without a controller, without foreign, with a logger and a foreign that fail in turn.
    TestController controller;
    FailingLogger failing;
    controller.loggerRef() = &failing;
    // The unary plus turns the lambda into a function pointer. Without it the two list elements
    // have different types and the element type of the braced list cannot be deduced.
    for (void (*thrower)() : {throwStored, +[] { throw std::runtime_error("x"); }}) {
        try {
            thrower();
        } catch (...) {
            EXPECT_NO_THROW(CControllerReport::reportCaught(nullptr));
            EXPECT_NO_THROW(CControllerReport::reportCaught(&controller));
            EXPECT_NO_THROW(CControllerReport::reportCaught(
                &controller, [](const char*) { throw std::logic_error("foreign failed"); }));
        }
    }
    CException e;
    EXPECT_NO_THROW(CControllerReport::report(nullptr, e));
    EXPECT_NO_THROW(CControllerReport::log(nullptr, CException::Error, CMessage("lost")));
    // A null logger is the last case. It also leaves the controller without a pointer to failing,
    // which is declared later and so destroyed first.
    controller.loggerRef() = nullptr;
    EXPECT_NO_THROW(CControllerReport::log(&controller, CException::Error, CMessage("lost")));
}

TEST(CControllerReport, LogsAtTheSeverityWithTheCode) {
    TestController controller;
    // The << fills in the %1 placeholder, so the entry holds the finished text. The trailing 13 is
    // the code; the call after it gives none and must be logged with 0.
    CControllerReport::log(&controller, CException::Warning,
                           CMessage("Failed console login from %1.") << "127.0.0.1", 13);
    CControllerReport::log(&controller, CException::Debug, CMessage("Serving client."));
    const auto& entries = controller.recorder.entries;
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[0].level, CException::Warning);
    EXPECT_EQ(entries[0].text, "Failed console login from 127.0.0.1.");
    EXPECT_EQ(entries[0].code, 13);
    // Batch 0 marks an entry written through log() and not as part of a logExceptions batch.
    EXPECT_EQ(entries[0].batch, 0);
    EXPECT_EQ(entries[1].level, CException::Debug);
    EXPECT_EQ(entries[1].code, 0);
}

} // namespace
