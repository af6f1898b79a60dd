// host/frontend/tests/CCaughtFailureTest.cpp
#include "host/frontend/CCaughtFailure.h"

#include "class_a/extended/tests/support/TestController.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

using qel::host::CCaughtFailure;
using qel::test::TestController;

namespace {

// Throws an int and a std::runtime_error in turn and has CCaughtFailure::report log each from
// inside a catch-all handler. Each must leave exactly one Error entry: a fixed text for the int,
// what() for the standard exception.
TEST(CCaughtFailure, ReportsWhateverWasThrown) {
    TestController controller;
    const struct {
        const char* name;
        void (*thrower)();
        const char* logged;
    } cases[] = {
        {"int", [] { throw 42; }, "An unknown exception reached the DHCP front end."},
        {"std::runtime_error", [] { throw std::runtime_error("plug-in broke"); }, "plug-in broke"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        controller.recorder.entries.clear();
        try {
            c.thrower();
        } catch (...) {
            // Only the controller is passed, so the exception has to be the one being handled; the
            // call belongs inside the handler.
            CCaughtFailure::report(controller);
        }
        // Stops here on a wrong count, before entries[0] is read from a list that may be empty.
        ASSERT_EQ(controller.recorder.entries.size(), 1u);
        EXPECT_EQ(controller.recorder.entries[0].text, c.logged);
        EXPECT_EQ(controller.recorder.entries[0].level, qel::CException::Error);
    }
}

} // namespace
