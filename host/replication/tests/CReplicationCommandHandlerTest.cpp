// host/replication/tests/CReplicationCommandHandlerTest.cpp
// The console's replication handler: one applier per session, and one open transaction per
// peer at a time.
#include "host/console/CReplicationCommandHandler.h"

#include "class_a/extended/tests/support/TestController.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>

namespace {

using qel::host::CReplicationCommandHandler;

/// The reply's code, and its message when it is a refusal, from a session of its own.
std::string onOtherSession(CReplicationCommandHandler& handler, const std::string& user,
                           const std::string& command) {
    std::string answer;
    std::thread session([&] {
        const qel::host::CConsoleReply reply = handler.execute(user, command);
        answer = reply.records[0].getOr("code", "");
        if (answer != "ack")
            answer += ": " + reply.records[0].getOr("message", "");
    });
    session.join();
    return answer;
}

// A peer whose earlier attempt is still open on one session cannot begin another beside it;
// another peer can, and the peer can once the first one ends.
TEST(CReplicationCommandHandler, APeerHasOneTransactionOpenAtATime) {
    qel::test::TestController controller;
    CReplicationCommandHandler handler(&controller);
    ASSERT_EQ(handler.execute("a", "begin_transaction").records[0].getOr("code", ""), "ack");
    EXPECT_EQ(onOtherSession(handler, "a", "begin_transaction"),
              std::string("nak: ") + CReplicationCommandHandler::kBusy);
    EXPECT_EQ(onOtherSession(handler, "b", "begin_transaction"), "ack");
    ASSERT_EQ(handler.execute("a", "abort_transaction").records[0].getOr("code", ""), "ack");
    EXPECT_EQ(onOtherSession(handler, "a", "begin_transaction"), "ack");
    // A session that ends inside its transaction lets the next one begin.
    EXPECT_EQ(onOtherSession(handler, "c", "begin_transaction"), "ack");
    EXPECT_EQ(onOtherSession(handler, "c", "begin_transaction"), "ack");
}

} // namespace
