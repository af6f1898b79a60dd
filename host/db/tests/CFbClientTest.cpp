// host/db/tests/CFbClientTest.cpp
#include "host/db/CFbClient.h"

#include "class_a/standard/tests/support/CommandOutput.h"
#include "host/db/tests/FbTestSupport.h"
#include "platform/Sanitizers.h"

#include <sys/wait.h>

#include <gtest/gtest.h>

#include <string>

namespace qel::host {
namespace {

using test::TempFolder;

// A program of its own, as the host runs the engine: loaded at run time, its library unloaded
// when Firebird shuts down. The leak check is off: the work left open stays open by design.
qel::test::CommandOutput probe(const std::string& mode, const std::string& file) {
    return qel::test::runCommand("ASAN_OPTIONS=detect_leaks=0 " + std::string(QEL_FB_PROBE) +
                                 " " + mode + " '" + file + "' 2>&1");
}

void expectEnded(const qel::test::CommandOutput& out, const std::string& mode) {
    ASSERT_TRUE(WIFEXITED(out.status)) << out.text;
    EXPECT_EQ(0, WEXITSTATUS(out.status)) << out.text;
    EXPECT_NE(std::string::npos, out.text.find(mode + ": done")) << out.text;
}

// The engine's shutdown as the process exits waits for its plug-in: neither work left open (a
// host that exits without unloading its plug-ins) nor work closed holds the process; an alarm
// ends one that hangs.
TEST(CFbClientShutdown, WorkOpenOrClosedDoesNotHoldTheProcessAtExit) {
    TempFolder folder;
    for (const char* mode : {"left-open", "closed"}) {
        SCOPED_TRACE(mode);
        expectEnded(probe(mode, test::copyTestDatabase(folder.path(), mode)), mode);
    }
}

// After Firebird shut the engine down (its library is gone), every call is refused with a
// reason and the handles still held are let go without calling into it.
TEST(CFbClientShutdown, HandlesHeldPastTheEngineShutdownAreDroppedAndCallsRefused) {
    TempFolder folder;
    const auto out = probe("held", test::copyTestDatabase(folder.path(), "held"));
    expectEnded(out, "held");
#if defined(QEL_ASAN_BUILD)
    GTEST_SKIP() << "the sanitizer build goes through the dispatcher, which refuses calls itself";
#endif
    EXPECT_NE(std::string::npos, out.text.find("provider engine")) << out.text;
    EXPECT_NE(std::string::npos, out.text.find("stopped 1")) << out.text;
    EXPECT_NE(std::string::npos, out.text.find("refused 6, 5 by the engine's absence")) << out.text;
}

} // namespace
} // namespace qel::host
