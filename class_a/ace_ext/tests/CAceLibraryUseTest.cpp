#include <ace/Init_ACE.h>
#include <ace/Thread_Manager.h>
#include <gtest/gtest.h>

#include <atomic>

namespace {

ACE_THR_FUNC_RETURN markRun(void* flag) {
    static_cast<std::atomic<bool>*>(flag)->store(true);
    return 0;
}

// A plug-in initialises ACE when it is created and finalises it when it is destroyed; threads
// started after the last plug-in went must still find ACE's object manager.
TEST(CAceLibraryUse, ThreadsStillStartAfterAPluginFinalisedAce) {
    ACE::init();
    ACE::fini();
    std::atomic<bool> ran{false};
    ACE_Thread_Manager manager;
    ASSERT_NE(manager.spawn(markRun, &ran), -1);
    manager.wait();
    EXPECT_TRUE(ran.load());
}

} // namespace
