// class_a/extended/tests/CMasterControllerQueryTest.cpp
#include "class_a/extended/CMasterController.h"

#include "class_a/extended/tests/support/TestController.h"
#include "class_a/standard/tests/support/ExpectFailure.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>

using namespace qel;

using qel::CException;
using namespace qel::test;

namespace {

// Checks how a controller keeps prepared answers to query datagrams: which names it accepts, which
// received bytes match a name, and what replacing, removing and copying do to the stored pairs.
// Each test builds its own TestController, so no registration carries over from one test to
// another. Datagrams held in strings go through this helper, which passes the bytes with their
// explicit length, so a zero byte inside one reaches the look-up. The return value tells whether a
// name matched, and the answer comes back through the reference. The last test runs registrations
// and look-ups on two threads at once.
bool lookup(TestController& controller, const std::string& datagram, std::string& answer) {
    return controller.lookupQueryResponse(datagram.data(), static_cast<int>(datagram.size()),
                                          answer);
}

// The prefix is compared with its case and from the first byte, so a leading space or a capital
// letter is enough to refuse a name. The underscore belongs to the prefix, but nothing needs to
// follow it: 'query_' passes and 'query' does not.
TEST(CMasterControllerQueries, RegisterOnlyNamesWithAQueryPrefix) {
    struct Case {
        std::string name;
        bool accepted;
    };
    const Case cases[] = {
        {"config_port", true},    {"query_state_4", true},
        {"query_", true},         {"config_", true},
        {"config", false},        {"query", false},
        {"Query_state_4", false}, {"CONFIG_port", false},
        {" query_state", false},  {"", false},
    };
    for (const auto& c : cases) {
        // A new controller for each case lets the check for an empty map below speak for that one
        // refused name.
        TestController controller;
        if (c.accepted) {
            EXPECT_NO_THROW(controller.registerQueryResponse(c.name, "answer")) << c.name;
            continue;
        }
        const CException e =
            expectFailure([&] { controller.registerQueryResponse(c.name, "answer"); },
                          "Failed to register query '" + c.name + "'.",
                          "A registered query must begin with 'query_' or 'config_'.");
        EXPECT_EQ(e.method(), "CMasterController::registerQueryResponse") << c.name;
        EXPECT_EQ(e.module(), "extended");
        EXPECT_EQ(e.errorCode(), 0);
        EXPECT_EQ(e.object(), &controller);
        // A refused name must not leave a pair behind, so the whole table is copied out and
        // checked.
        qel::CStringMap all;
        controller.queryResponses(all);
        EXPECT_TRUE(all.empty()) << c.name;
    }
}

TEST(CMasterControllerQueries, AZeroByteInsideThePrefixFails) {
    TestController controller;
    // The length of 8 is given because construction from a plain literal would stop at the zero
    // byte and leave only 'query'. Here the zero byte sits where the underscore belongs; in the
    // accepted name below it comes after the complete prefix.
    EXPECT_THROW(controller.registerQueryResponse(std::string("query\0_x", 8), "a"), CException);
    EXPECT_THROW(controller.registerQueryResponse(std::string("config\0_", 8), "a"), CException);
    EXPECT_NO_THROW(controller.registerQueryResponse(std::string("query_\0x", 8), "a"));
}

TEST(CMasterControllerQueries, AnswersExactlyTheRegisteredBytes) {
    TestController controller;
    controller.registerQueryResponse("query_state_4", "mode=servicing\nindex=1");
    controller.registerQueryResponse("config_port", "7911");
    struct Case {
        std::string datagram;
        bool answered;
        std::string answer;
    };
    // A match needs the same bytes and the same length. The name has 13 characters, so the string
    // of 14 bytes carries one trailing zero byte and is not answered, just like the name with a
    // line feed.
    const Case cases[] = {
        {"query_state_4", true, "mode=servicing\nindex=1"},
        {"config_port", true, "7911"},
        {"query_state_4\n", false, ""},
        {std::string("query_state_4\0", 14), false, ""},
        {"query_state_6", false, ""},
        {"QUERY_STATE_4", false, ""},
        {"query", false, ""},
        {"", false, ""},
        {"other_port", false, ""},
    };
    for (const auto& c : cases) {
        // The preset text shows that a failed look-up leaves the caller's string as it was instead
        // of clearing it.
        std::string answer = "untouched";
        EXPECT_EQ(lookup(controller, c.datagram, answer), c.answered) << c.datagram;
        EXPECT_EQ(answer, c.answered ? c.answer : "untouched") << c.datagram;
    }
    std::string answer;
    // A null pointer with a positive length and a valid pointer with a negative length both count
    // as no match.
    EXPECT_FALSE(controller.lookupQueryResponse(nullptr, 20, answer));
    EXPECT_FALSE(controller.lookupQueryResponse("query_state_4", -1, answer));
}

TEST(CMasterControllerQueries, LookUpUsesTheFirst256BytesOnly) {
    TestController controller;
    // The 6 characters of the prefix and 250 more give exactly 256 bytes, the longest name a
    // look-up can match.
    const std::string name = "query_" + std::string(250, 'x');
    ASSERT_EQ(name.size(), 256u);
    controller.registerQueryResponse(name, "long");
    // This name has 266 bytes. Registering it succeeds, but a datagram is cut to 256 bytes before
    // the comparison, so it can never equal the name.
    const std::string longer = "query_" + std::string(260, 'y');
    controller.registerQueryResponse(longer, "never");
    std::string answer;
    // The datagram has 300 bytes; its first 256 are the registered name and the 44 after them are
    // ignored.
    EXPECT_TRUE(lookup(controller, name + std::string(44, 'z'), answer));
    EXPECT_EQ(answer, "long");
    EXPECT_FALSE(lookup(controller, longer, answer));
    EXPECT_FALSE(lookup(controller, name.substr(0, 255), answer));
}

TEST(CMasterControllerQueries, ALaterRegistrationReplacesAndRemovalForgets) {
    TestController controller;
    controller.registerQueryResponse("query_state_4", "mode=standby");
    controller.registerQueryResponse("query_state_4", "mode=servicing");
    std::string answer;
    ASSERT_TRUE(lookup(controller, "query_state_4", answer));
    EXPECT_EQ(answer, "mode=servicing");
    qel::CStringMap all;
    controller.queryResponses(all);
    EXPECT_EQ(all.size(), 1u);
    controller.unregisterQueryResponse("query_state_4");
    // Removing a name that is absent, or one without a valid prefix, passes silently; an exception
    // here would fail the test.
    controller.unregisterQueryResponse("query_absent");
    controller.unregisterQueryResponse("no prefix");
    EXPECT_FALSE(lookup(controller, "query_state_4", answer));
    controller.queryResponses(all);
    EXPECT_TRUE(all.empty());
}

TEST(CMasterControllerQueries, CopyReplacesTheTargetsPairs) {
    TestController controller;
    controller.registerQueryResponse("query_b", "2");
    controller.registerQueryResponse("config_a", "1");
    controller.registerQueryResponse("query_B", "3");
    qel::CStringMap all;
    all.set("stale", "x");
    controller.queryResponses(all);
    // The pairs come out in byte order of their names, so the capital B precedes the small b, and
    // the stale pair is gone.
    EXPECT_EQ(all.string(), "config_a=1\nquery_B=3\nquery_b=2\n");
}

TEST(CMasterControllerQueries, RegistrationsAndLookUpsMayOverlap) {
    TestController controller;
    // The first value is stored before the writer starts, so the reader finds an answer however
    // the threads are scheduled.
    controller.registerQueryResponse("query_state_4", "0");
    std::thread writer([&] {
        for (int i = 1; i <= 2000; ++i)
            controller.registerQueryResponse("query_state_4", std::to_string(i));
    });
    int last = 0;
    for (int i = 0; i < 2000; ++i) {
        std::string answer;
        ASSERT_TRUE(lookup(controller, "query_state_4", answer));
        const int now = std::stoi(answer);
        // Replacing must look like one step to a reader: it sees the old number or the new one,
        // never a gap or an older value. Equal numbers are allowed because several look-ups may
        // fall between two writes.
        EXPECT_GE(now, last);
        last = now;
    }
    writer.join();
    std::string answer;
    lookup(controller, "query_state_4", answer);
    EXPECT_EQ(answer, "2000");
}

} // namespace
