// host/console/tests/CRConsoleServerTest.cpp
// The framework's console client against the host's console server, over loopback.
#include "host/console/CRConsoleServer.h"

#include "class_a/rconsole_base/CExNoResponse.h"
#include "class_a/rconsole_base/CRConsoleClient.h"
#include "class_a/standard/CEndpoint.h"
#include "class_a/standard/CStringMap.h"
#include "class_a/standard/qel_text.h"
#include "class_a/standard/tests/support/ExpectFailure.h"
#include "host/CHostController.h"
#include "host/console/CUnsupportedCommandHandler.h"
#include "host/console/tests/support/ConsoleTestSupport.h"
#include "host/tests/CRecordingLogger.h"
#include "host/tests/FailingCalls.h"
#include "host/tests/HostTestSupport.h"
#include "platform/Sanitizers.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <future>
#include <iterator>
#include <memory>
#include <netinet/in.h>
#include <poll.h>
#include <random>
#include <string>
#include <sys/mman.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <vector>

using qel::CEndpoint;
using qel::CException;
using qel::CExNoResponse;
using qel::CRConsoleClient;
using qel::CStringMap;
using qel::host::CHostController;
using qel::host::CRecordingLogger;
using qel::host::CRConsoleServer;
using qel::host::test::eventually;
using qel::host::test::FailingCalls;
using qel::host::test::freePort;
using qel::host::test::PeerClient;
using qel::host::test::closedByServer;
using qel::host::test::rawConnection;
using qel::host::test::rawConnectionFrom;
using qel::host::test::readToEnd;
using qel::host::test::ScriptedCommandHandler;
using qel::host::test::storedPassword;
using qel::host::test::TempFolder;
using qel::test::expectFailure;

namespace {

using Reply = CRConsoleServer::Reply;

/// A running server with its query port on loopback.
class CRConsoleServerLoopback : public ::testing::Test {
protected:
    // Password and handler are in place before a start, which would fail without the password. The
    // server is not started here, so that a test can first choose its encryption mode, limits,
    // time-outs or logger.
    void SetUp() override {
        server.setPassword("s3cret pass");
        server.setHandler(handler);
    }

    // Port 0 lets the system pick free ports, and the endpoints returned carry the numbers picked.
    // A test that stops the server and calls this again gets new endpoints in both members, so
    // addresses read before the restart no longer apply.
    void startServer() {
        console = server.start(CEndpoint("127.0.0.1:0"));
        query = server.openQueryPort(CEndpoint("127.0.0.1:0"));
    }
    // Clients are given the address of the query port, not of the console: they ask there for the
    // console's port and its mode and then connect to the console itself.
    std::string queryText() const { return query.string(); }

    // Shared with the server, while the test reads the recorded commands through its own
    // reference. Declared before the server, it is destroyed after it.
    std::shared_ptr<ScriptedCommandHandler> handler = std::make_shared<ScriptedCommandHandler>();
    CRConsoleServer server;
    CEndpoint console;
    CEndpoint query;
};

TEST_F(CRConsoleServerLoopback, ClientLogsInAndGetsEachScriptedAnswer) {
    startServer();
    // The replies are used up in this order, one per command; from the fourth command on the
    // handler falls back to its default.
    handler->script(Reply::acknowledge());
    handler->script(Reply::stale("Record is older than the stored one."));
    handler->script(Reply::refuse("Unknown table."));
    PeerClient client("s3cret pass");
    ASSERT_TRUE(client.connect(queryText()));
    EXPECT_TRUE(client.isEncrypted());
    EXPECT_EQ(client.greeting, "Remote console ready.\n\n");

    struct Step {
        std::string command;
        int result;
        std::string message;
    };
    // The expected results are the client's numbers for the answers: 0 for an acknowledgement, 1
    // for a stale record, 2 for a refusal. The last command goes out with three newlines at its
    // end.
    const Step steps[] = {
        {"begin_transaction", 0, ""},
        {"sync_lease\nquery=address='192.0.2.1'\n_event_server=1", 1,
         "Record is older than the stored one."},
        {"select\ntable=nothing", 2, "Unknown table."},
        {"end_transaction\n\n\n", 0, ""}, // the handler's default acknowledgement
    };
    for (const auto& s : steps) {
        SCOPED_TRACE(s.command);
        EXPECT_EQ(client.sendCommand(s.command), s.result);
        EXPECT_EQ(client.message(), s.message);
        // An acknowledgement without a message is still one record, as the code itself travels in
        // it.
        EXPECT_EQ(client.recordCount(), 1u);
    }
    // Newlines inside a command reach the handler as sent, while those at its end are gone:
    // "end_transaction\n\n\n" arrives as "end_transaction".
    EXPECT_EQ(handler->commands(),
              (std::vector<std::string>{"begin_transaction",
                                        "sync_lease\nquery=address='192.0.2.1'\n_event_server=1",
                                        "select\ntable=nothing", "end_transaction"}));
    // The name is the one PeerClient logs in with when the test gives none. It comes with each of
    // the four commands, though the client logged in once.
    EXPECT_EQ(handler->users(), std::vector<std::string>(4, "peer"));
    EXPECT_EQ(server.acceptedLogins(), 1);
}

TEST_F(CRConsoleServerLoopback, HandlerRepliesWithSeveralRecords) {
    handler->setFallback([](const std::string& user, const std::string& command) {
        Reply reply;
        for (int i = 1; i <= 3; ++i) {
            CStringMap record;
            record.set("row", std::to_string(i));
            record.set("user", user);
            record.set("echo", command); // two lines: they must not break the record
            reply.records.push_back(record);
        }
        // One code serves the whole reply: the first record carries it, the other two have none,
        // and the client still returns 0 for the command.
        reply.records.front().set("code", "ack");
        return reply;
    });
    startServer();
    PeerClient client("s3cret pass", "admin");
    ASSERT_TRUE(client.connect(queryText()));
    EXPECT_EQ(client.sendCommand("list\nall"), 0);
    ASSERT_EQ(client.recordCount(), 3u);
    ASSERT_EQ(client.records.size(), 3u);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(client.records[i].get("row"), std::to_string(i + 1));
        EXPECT_EQ(client.records[i].get("user"), "admin");
        // The newline in the value arrives as a blank. On the wire a newline ends a field and an
        // empty line ends a reply, so a value passed on unchanged would be read as two fields.
        EXPECT_EQ(client.records[i].get("echo"), "list all");
    }
}

TEST_F(CRConsoleServerLoopback, WrongPasswordIsRefused) {
    startServer();
    PeerClient client("s3cret paX");
    const std::string endpoint = console.string();
    // The password is wrong in its last character only, so a comparison that stopped early would
    // let it in. The error names the console's endpoint, although the client was given the query
    // port.
    expectFailure([&] { client.connect(queryText()); },
                  "Failed to login to remote server '" + endpoint + "'.",
                  "The password is incorrect.");
    EXPECT_EQ(server.refusedLogins(), 1);
    EXPECT_EQ(server.acceptedLogins(), 0);
    EXPECT_TRUE(handler->commands().empty());
}

TEST_F(CRConsoleServerLoopback, ShortPasswordBlocksCompareSevenCharacters) {
    server.setLongPasswords(false);
    server.setPassword("longpassword");
    startServer();
    struct Case {
        const char* password;
        bool accepted;
    };
    // With short blocks "longpassword" counts as "longpas". "longpassXYZ" has the same first seven
    // characters and is admitted, "longpaX" differs in the seventh and is not. The two failures
    // stay below the five that shut a source out.
    for (const Case& c : {Case{"longpas", true}, Case{"longpassXYZ", true}, Case{"longpaX", false},
                          Case{"", false}}) {
        SCOPED_TRACE(c.password);
        PeerClient client(c.password);
        if (c.accepted) {
            EXPECT_TRUE(client.connect(queryText()));
            EXPECT_EQ(client.sendCommand("ping"), 0);
        } else {
            expectFailure([&] { client.connect(queryText()); },
                          "Failed to login to remote server '" + console.string() + "'.",
                          "The password is incorrect.");
        }
    }
}

TEST(CRConsoleServerPassword, WithoutAPasswordTheConsoleDoesNotStart) {
    // An empty password on the client's side is sent as one blank: neither opens a console.
    for (const char* password : {"", " "}) {
        SCOPED_TRACE(std::string("'") + password + "'");
        CRConsoleServer server;
        server.setPassword(password);
        expectFailure([&] { server.start(CEndpoint("127.0.0.1:0")); },
                      "Cannot start the remote console.", "No administrator password is set.");
        // Port 0 shows that the refused start left no console listening.
        EXPECT_EQ(server.port(), 0);
    }
    // A server whose password was not set at all is refused with the same reason as one that was
    // given an empty password.
    CRConsoleServer unset;
    expectFailure([&] { unset.start(CEndpoint("127.0.0.1:0")); },
                  "Cannot start the remote console.", "No administrator password is set.");
}

TEST_F(CRConsoleServerLoopback, WithoutAHandlerEveryCommandIsRefused) {
    // Taking the handler away does not leave the server without one: its commands then get the
    // answer of CUnsupportedCommandHandler, a refusal.
    server.setHandler(nullptr);
    startServer();
    PeerClient client("s3cret pass");
    ASSERT_TRUE(client.connect(queryText()));
    for (const char* command : {"begin_transaction", "sync_lease\nquery=1", "end_transaction"}) {
        EXPECT_EQ(client.sendCommand(command), CRConsoleClient::Refused) << command;
        EXPECT_EQ(client.message(), "not supported");
    }
    // The handler that SetUp installed must no longer be reached once it was replaced.
    EXPECT_TRUE(handler->commands().empty());
}

TEST_F(CRConsoleServerLoopback, RetryLoginEndsWhenTheClientWithholdsThePassword) {
    startServer();
    PeerClient client("wrong");
    client.setRetry(true);
    // The client hands out three wrong passwords, each answered with a failure, and withholds the
    // fourth. It thus counts three failures where the server counts four refused logins, one short
    // of the five that shut the source out.
    client.passwordsAllowed = 3;
    EXPECT_FALSE(client.connect(queryText()));
    EXPECT_EQ(client.loginFailures(), 3);
    // The fourth connection was closed before any login block was answered.
    for (int i = 0; i < 500 && server.refusedLogins() < 4; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    // The server counts on its own thread, hence the wait of up to 500 times 2 ms above. If the
    // time runs out the count is still checked here, so a missing refusal fails the test.
    EXPECT_EQ(server.refusedLogins(), 4);
}

TEST_F(CRConsoleServerLoopback, ClearModeIsAnnouncedAndSkipsTheLogin) {
    server.setEncrypted(false);
    startServer();
    // The second field of the answer tells the client the mode before it connects. It is empty
    // when the console is encrypted.
    EXPECT_EQ(server.queryAnswer(), std::to_string(console.port()) + ",clear");
    handler->script(Reply::stale("old"));
    PeerClient client("not asked");
    ASSERT_TRUE(client.connect(queryText()));
    EXPECT_FALSE(client.isEncrypted());
    // The client learned from the query answer that no login follows, so it does not ask its owner
    // for a password.
    EXPECT_EQ(client.passwordCalls, 0);
    EXPECT_EQ(client.sendCommand("x"), 1);
    EXPECT_EQ(client.message(), "old");
    // The user name comes from the login. Without one the handler gets an empty name, not the
    // client's.
    EXPECT_EQ(handler->users(), std::vector<std::string>{""});
}

TEST_F(CRConsoleServerLoopback, DroppedConnectionGivesThreeWithoutReconnect) {
    startServer();
    handler->script(Reply::dropConnection());
    PeerClient client("s3cret pass");
    ASSERT_TRUE(client.connect(queryText()));
    // Result 3 stands for a connection lost before the answer. The command did reach the handler,
    // so the client cannot conclude from a 3 that nothing was done.
    EXPECT_EQ(client.sendCommand("replicate"), 3);
    EXPECT_EQ(handler->commands(), std::vector<std::string>{"replicate"});
}

// Commands that arrive together are answered in order, each answer in blocks of its own; a
// command that drops the connection still lets the answers before it out.
TEST_F(CRConsoleServerLoopback, CommandsOnTheWayAreAnsweredInOrderUpToADrop) {
    // The first command waits until all are sent, so that the others arrive in one read.
    std::promise<void> allSent;
    // A shared_future can be copied, so the lambda that captures it by value can be copied too;
    // with a plain future it could only be moved.
    std::shared_future<void> sent = allSent.get_future().share();
    const std::vector<Reply> replies = {Reply::acknowledge(),
                                        Reply::stale("Record is older than the stored one."),
                                        Reply::refuse("Unknown table."), Reply::dropConnection(),
                                        Reply::acknowledge()};
    // The replies are captured by reference and must outlive the server's use of the lambda, which
    // ends here with the dropped connection at the fourth command.
    handler->setFallback([&, sent](const std::string&, const std::string& command) {
        if (command == "begin_transaction")
            sent.wait();
        // The command being answered is already in the handler's list: the first finds a size of 1
        // and takes replies[0], the fourth takes replies[3], the drop.
        const size_t index = handler->commands().size() - 1;
        return replies[index];
    });
    startServer();
    PeerClient client("s3cret pass");
    ASSERT_TRUE(client.connect(queryText()));
    const std::vector<std::string> commands = {
        "begin_transaction", "sync_lease\nquery=address='192.0.2.1'\n_event_server=1",
        "select\ntable=nothing", "sync_lease\nquery=address='192.0.2.2'\n_event_server=1",
        "end_transaction"};
    for (const std::string& c : commands)
        client.postCommand(c);
    // Released after the fifth command was posted. Set any earlier, the server could answer the
    // first command and read the others one by one, and the test would no longer cover commands
    // that arrive together.
    allSent.set_value();
    EXPECT_EQ(client.takeReply(), 0);
    EXPECT_EQ(client.takeReply(), 1);
    EXPECT_EQ(client.message(), "Record is older than the stored one.");
    EXPECT_EQ(client.takeReply(), 2);
    EXPECT_EQ(client.message(), "Unknown table.");
    // The three answers before the drop were delivered, and the lost connection is the result of
    // the fourth command. It also settles the fifth, so no command stays unanswered.
    EXPECT_EQ(client.takeReply(), 3);
    EXPECT_EQ(client.unanswered(), 0u);
    // Four of the five commands: what was sent behind the one that dropped the connection is not
    // executed.
    EXPECT_EQ(handler->commands(), std::vector<std::string>(commands.begin(), commands.begin() + 4));
}

TEST_F(CRConsoleServerLoopback, DroppedConnectionIsReconnectedWhenAllowed) {
    startServer();
    handler->script(Reply::dropConnection());
    handler->script(Reply::stale("second"));
    PeerClient client("s3cret pass");
    // With this set, the client answers a lost connection by logging in again and sending the same
    // command once more. The handler therefore sees "replicate" twice, and the result is that of
    // the second run. A command that changes something must bear being repeated.
    client.reconnect = true;
    ASSERT_TRUE(client.connect(queryText()));
    EXPECT_EQ(client.sendCommand("replicate"), 1);
    EXPECT_EQ(client.message(), "second");
    EXPECT_EQ(handler->commands(), (std::vector<std::string>{"replicate", "replicate"}));
    EXPECT_EQ(server.acceptedLogins(), 2);
}

/// Accepts and port queries that keep failing at once, and what sets each off.
struct FailingCase {
    // Names the case in the trace of a failed expectation.
    const char* name;
    // The system call that is made to fail; it also decides which of the two ports the failures
    // are armed for.
    FailingCalls::Call call;
    int error;
    // The line expected in the log for a whole run of failures. It is left empty where the test
    // that uses the case does not read it.
    const char* line;
};
// A call that fails this way leaves the connection or the datagram waiting, so the socket stays
// readable and the next wait returns at once. That would turn into a busy loop without pauses, and
// it is also why the waiting client can still be answered later.
const FailingCase kFailing[] = {
    {"accept", FailingCalls::Accept4, EMFILE,
     "(warning) The console cannot accept connections and pauses between attempts."},
    {"query", FailingCalls::Recvfrom, ENOMEM,
     "(warning) The console cannot read its port queries and pauses between attempts."},
};

// Waits short of memory, set off by a port query.
const FailingCase kWaits{"wait", FailingCalls::Poll, ENOMEM, ""};

// Adds failing system calls to the running server. A case is armed for the port of its socket and
// then set off from outside by a connection or a query; the tests look at the pauses, the log and
// what happens once the calls work again.
class CRConsoleServerFailing : public CRConsoleServerLoopback {
protected:
    // The armed failures belong to the process and not to the fixture, so they would reach the
    // next test. This runs after a failed assertion too, and before the server is destroyed.
    void TearDown() override {
        for (int call = 0; call < FailingCalls::Calls; ++call)
            FailingCalls::disarm(static_cast<FailingCalls::Call>(call));
    }
    /// Arms the call to fail on its socket and sets it off: a connection or a port query,
    /// whose descriptor is returned.
    int failFrom(const FailingCase& c) {
        // The failure is armed before the connection is made; the other way round the server could
        // accept it before the call fails. A wait is armed on the query port like a query, since a
        // query is what wakes it.
        if (c.call == FailingCalls::Accept4) {
            FailingCalls::arm(c.call, console.port(), c.error);
            return rawConnection(console.port());
        }
        FailingCalls::arm(c.call, query.port(), c.error);
        return sendQuery();
    }
    /// A socket that has sent the port query.
    int sendQuery() const {
        // The socket is not bound: the system gives it a port with the first send, and the answer
        // comes back there. The text goes out as its 11 characters without a terminating zero. The
        // caller closes the descriptor.
        const int fd = ::socket(AF_INET, SOCK_DGRAM, 0);
        sockaddr_in to{};
        to.sin_family = AF_INET;
        to.sin_port = htons(query.port());
        to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::sendto(fd, "config_port", 11, 0, reinterpret_cast<sockaddr*>(&to), sizeof to);
        return fd;
    }
    /// Stopping ends the pause that the persistent failures of the call led to.
    void stopsPromptly(const FailingCase& c) {
        startServer();
        const int fd = failFrom(c);
        // By the eighteenth the pauses are at their longest, a second.
        ASSERT_TRUE(FailingCalls::waitFailed(c.call, 18, std::chrono::seconds(30)));
        // The clock starts while the server is in a pause of about a second. A stop that sat the
        // pause out would usually miss the 500 ms, so passing means that the stop wakes the
        // thread.
        const auto start = std::chrono::steady_clock::now();
        server.stop();
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(500));
        ::close(fd);
    }
    /// Whether what set the failures off gets its answer (a login block, the port).
    static bool answered(const FailingCase& c, int fd) {
        // Ten seconds are well above the longest pause of one second, so a server that still works
        // again has the time to come back to the socket.
        pollfd wait{fd, POLLIN, 0};
        if (::poll(&wait, 1, 10000) != 1)
            return false;
        char block[CRConsoleServer::kLoginBlockSize];
        // On the console's stream MSG_WAITALL waits for the whole login block, which may come in
        // parts. On the query socket one receive gives one datagram, shorter than the buffer, so
        // there it is enough that something came.
        const ssize_t got = ::recv(fd, block, sizeof block, MSG_WAITALL);
        return c.call == FailingCalls::Accept4 ? got == static_cast<ssize_t>(sizeof block)
                                               : got > 0;
    }
};

TEST_F(CRConsoleServerFailing, AcceptsAndQueriesThatKeepFailingArePausedAndLoggedOnce) {
    // Calls that fail at once every time do not spin the server's thread: after the first
    // few it leaves the socket unwatched for a pause (2 ms, doubling), logs the run once, and
    // takes what waited when the calls work again.
    CRecordingLogger log;
    server.setLogger(&log);
    startServer();
    for (const auto& c : kFailing) {
        SCOPED_TRACE(c.name);
        // Both cases run against the same server, so the lines of the case before must go or the
        // comparison below would find two.
        log.clear();
        const auto start = std::chrono::steady_clock::now();
        const int fd = failFrom(c);
        // Eight at once, then pauses of 2 + 4 + ... + 128 ms before the sixteenth.
        ASSERT_TRUE(FailingCalls::waitFailed(c.call, 16, std::chrono::seconds(30)));
        // The lower bound is the sum of the seven pauses from 2 to 128 ms. Sixteen failures in
        // less time would mean that the server tries again without waiting.
        EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(254));
        // The pause after the sixteenth failure is 256 ms long, which leaves room for one more
        // attempt at the most before the count is read here.
        EXPECT_LE(FailingCalls::failed(c.call), 17u);
        // Sixteen failures and one line: the run is logged, not the single failure. The entry also
        // carries the error number of the call.
        EXPECT_EQ(log.lines("host"), std::vector<std::string>{c.line});
        const auto entries = log.entries();
        ASSERT_FALSE(entries.empty());
        EXPECT_EQ(entries.front().code, c.error);
        // The connection or query that set the failures off was not lost. With the call working
        // again the server takes it after the current pause, and the same descriptor gets its
        // answer.
        FailingCalls::disarm(c.call);
        EXPECT_TRUE(answered(c, fd));
        ::close(fd);
    }
    // After both runs the server must still do its whole work: answer a port query, admit a login
    // and execute a command.
    PeerClient client("s3cret pass");
    ASSERT_TRUE(client.connect(queryText()));
    EXPECT_EQ(client.sendCommand("ping"), 0);
}

TEST_F(CRConsoleServerFailing, AWaitShortOfMemoryIsTriedAgainAfterPauses) {
    // The server's thread stays when its wait fails: the query after twelve failed waits is
    // answered, and the run was logged once.
    CRecordingLogger log;
    server.setLogger(&log);
    startServer();
    // The last argument ends the failures after twelve, so the server recovers without being
    // disarmed. They are armed on the query port, whose socket is among those the server waits
    // for.
    FailingCalls::arm(FailingCalls::Poll, query.port(), ENOMEM, 12);
    // The first query wakes a wait that began before the failures were armed.
    const int first = sendQuery();
    EXPECT_TRUE(answered(kWaits, first));
    ASSERT_TRUE(FailingCalls::waitFailed(FailingCalls::Poll, 12, std::chrono::seconds(30)));
    // Sent when the twelve failures are used up, so its answer shows that the thread outlived them
    // and waits as before.
    const int second = sendQuery();
    EXPECT_TRUE(answered(kWaits, second));
    // One line for the whole run of twelve, as with accepts and queries, in words of its own.
    EXPECT_EQ(log.lines("host"),
              std::vector<std::string>{"(warning) The console cannot wait for connections and "
                                       "pauses between attempts."});
    ::close(second);
    ::close(first);
}

TEST_F(CRConsoleServerFailing, StopsPromptlyWhilePausedAfterFailedAccepts) {
    stopsPromptly(kFailing[0]);
}

TEST_F(CRConsoleServerFailing, StopsPromptlyWhilePausedAfterFailedWaits) {
    stopsPromptly(kWaits);
}

TEST_F(CRConsoleServerLoopback, StoppedServerClosesTheSession) {
    startServer();
    PeerClient client("s3cret pass");
    ASSERT_TRUE(client.connect(queryText()));
    server.stop();
    // Stopping ends sessions that are logged in as well. The client notices it with its next
    // command, which gives the same 3 as a connection dropped by the handler.
    EXPECT_EQ(client.sendCommand("ping"), 3);
}

TEST_F(CRConsoleServerLoopback, HandlerFailureBecomesARefusal) {
    // The handler throws a standard exception rather than one of the framework. Its text becomes
    // the message of the refusal, and neither the server's thread nor the connection is lost over
    // it before the answer is out.
    handler->setFallback([](const std::string&, const std::string&) -> Reply {
        throw std::runtime_error("table is locked");
    });
    startServer();
    PeerClient client("s3cret pass");
    ASSERT_TRUE(client.connect(queryText()));
    EXPECT_EQ(client.sendCommand("update"), 2);
    EXPECT_EQ(client.message(), "table is locked");
}

TEST_F(CRConsoleServerLoopback, AnswerFromAnotherAddressIsNotTaken) {
    // A wildcard query socket answers from the address the route prefers (127.0.0.1), not
    // from the one the client asked (127.0.0.2): the client waits for the right one instead.
    console = server.start(CEndpoint("127.0.0.1:0"));
    query = server.openQueryPort(CEndpoint("0.0.0.0:0"));
    PeerClient client("s3cret pass", "peer", 1);
    expectFailure<CExNoResponse>(
        [&] { client.connect("127.0.0.2:" + std::to_string(query.port())); }, "Cannot connect.",
        "The QEL DHCP service is not running on the remote server.");
    // Asked at the address it answers from, it is found.
    EXPECT_TRUE(client.connect("127.0.0.1:" + std::to_string(query.port())));
}

TEST_F(CRConsoleServerLoopback, MalformedClientsDoNotStopTheServer) {
    startServer();
    // The seed is fixed, so each run sends the same sizes and bytes and a failure can be repeated.
    std::mt19937 random(7);
    constexpr int kJunkClients = 20;
    for (int round = 0; round < kJunkClients; ++round) {
        // Each from a source of its own: junk that fills a login answer is a failed login, and
        // five from one source would shut it out.
        const std::string source = "127.0.1." + std::to_string(round + 1);
        const int fd = rawConnectionFrom(console.port(), source.c_str());
        ASSERT_GE(fd, 0);
        // From 0 to 2999 bytes: some clients may send nothing or break off within the login
        // answer, others send more than it holds.
        std::vector<unsigned char> junk(random() % 3000);
        for (auto& byte : junk)
            byte = static_cast<unsigned char>(random());
        (void)::send(fd, junk.data(), junk.size(), MSG_NOSIGNAL);
        ::close(fd);
    }
    // The junk sessions close on their own; until they have, the session cap may refuse more.
    // A connection the server has not accepted yet belongs to no session, so no open sessions
    // alone does not say that all have ended: each junk client ends as a refused login or,
    // beyond the cap, as a refused session.
    const auto allEnded = [&] {
        // Both conditions are needed. The sum reaches 20 only when the server has dealt with each
        // junk client, and the open sessions show that it has let go of them.
        return server.refusedLogins() + server.refusedSessions() == kJunkClients &&
               server.openSessions() == 0;
    };
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!allEnded() && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    // Checked again one by one after the wait, so that a time-out shows which of the two did not
    // come true.
    ASSERT_EQ(server.refusedLogins() + server.refusedSessions(), kJunkClients);
    ASSERT_EQ(server.openSessions(), 0u);
    PeerClient client("s3cret pass");
    ASSERT_TRUE(client.connect(queryText()));
    EXPECT_EQ(client.sendCommand("ping"), 0);
    // The one accepted login is that of the genuine client: none of the junk passed for a login.
    EXPECT_EQ(server.acceptedLogins(), 1);
}

TEST_F(CRConsoleServerLoopback, ClearCommandsMayArriveByteByByte) {
    server.setEncrypted(false);
    handler->script(Reply::refuse("first"));
    startServer();
    const int fd = rawConnection(console.port());
    const std::string commands = "one\nline\n\ntwo\n\n";
    for (const char c : commands) {
        // The pause between the bytes makes the server read in small pieces, so a read can end
        // within a word or between the two newlines that end a command. It must keep what it has
        // and put the command together.
        ASSERT_EQ(::send(fd, &c, 1, MSG_NOSIGNAL), 1);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ::shutdown(fd, SHUT_WR);
    // The client has closed its sending side only, so it can still read. The server answers both
    // commands before it closes, and one newline within the first command did not end it.
    EXPECT_EQ(readToEnd(fd), "Remote console ready.\n\ncode=nak\nmessage=first\n\ncode=ack\n\n");
    ::close(fd);
    EXPECT_EQ(handler->commands(), (std::vector<std::string>{"one\nline", "two"}));
}

TEST_F(CRConsoleServerLoopback, CommandsBeyondTheLimitAreRefusedAndLoggedAndTheSessionGoesOn) {
    constexpr size_t kLimit = 100;
    server.setMaxCommand(kLimit);
    CRecordingLogger log;
    server.setLogger(&log);
    const std::string refused = "code=nak\nmessage=Command is larger than 100 bytes.\n\n";
    // The log names the source of the command, which the client's own message leaves out.
    const std::string logged = "(error) Refused a console command from 127.0.0.1: it is larger "
                               "than the 100 bytes a command may hold.";
    struct Case {
        const char* name;
        std::string command;
        bool taken;
    };
    // The limit counts the command's text with its inner newlines: 100 characters pass, 101 do
    // not, and 100 characters with "\nf" behind them make 102. The 200000 bytes show that the rest
    // of a refused command is skipped across reads.
    const Case cases[] = {
        {"one byte over", std::string(kLimit + 1, 'a'), false},
        {"at the limit", std::string(kLimit, 'b'), true},
        {"far over, in many reads", std::string(200000, 'd'), false},
        {"over by its last line", std::string(kLimit, 'e') + "\nf", false},
    };
    server.setEncrypted(false);
    startServer();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new handler for each case starts with an empty list. The server keeps running and
        // takes the exchange for the connection opened next.
        handler = std::make_shared<ScriptedCommandHandler>();
        server.setHandler(handler);
        log.clear();
        const int fd = rawConnection(console.port());
        // The ping behind the command shows two things: the session outlives the refusal, and
        // nothing of the oversized command is left over to be taken as a command or put in front
        // of the next.
        const std::string wire = c.command + "\n\nping\n\n";
        for (size_t at = 0; at < wire.size();) {
            // A send may take less than it was offered, so the position moves on by what was
            // taken. The 200008 bytes of the longest case need at least 49 rounds of 4096.
            const ssize_t sent = ::send(fd, wire.data() + at, std::min<size_t>(wire.size() - at, 4096),
                                        MSG_NOSIGNAL);
            ASSERT_GT(sent, 0);
            at += static_cast<size_t>(sent);
        }
        ::shutdown(fd, SHUT_WR);
        EXPECT_EQ(readToEnd(fd),
                  "Remote console ready.\n\n" + (c.taken ? "code=ack\n\n" : refused) +
                      "code=ack\n\n");
        ::close(fd);
        const std::vector<std::string> commands =
            c.taken ? std::vector<std::string>{c.command, "ping"} : std::vector<std::string>{"ping"};
        EXPECT_EQ(handler->commands(), commands);
        const std::vector<std::string> lines =
            c.taken ? std::vector<std::string>{} : std::vector<std::string>{logged};
        EXPECT_EQ(log.lines("host"), lines);
    }

    // Enciphered, the client gets the refusal and the session goes on.
    server.stop();
    server.setEncrypted(true);
    handler = std::make_shared<ScriptedCommandHandler>();
    server.setHandler(handler);
    startServer();
    PeerClient client("s3cret pass");
    ASSERT_TRUE(client.connect(queryText()));
    // One byte over the limit again, now through the cipher. The following 100 characters are not
    // a whole number of Blowfish's 8-byte blocks and still pass, so what fills up the last block
    // does not count.
    EXPECT_EQ(client.sendCommand(std::string(kLimit + 1, 'x')), CRConsoleClient::Refused);
    EXPECT_EQ(client.message(), "Command is larger than 100 bytes.");
    EXPECT_EQ(client.sendCommand(std::string(kLimit, 'y')), 0);
    EXPECT_EQ(handler->commands(), std::vector<std::string>{std::string(kLimit, 'y')});
}

TEST_F(CRConsoleServerLoopback, ASessionBeyondTheLimitIsRefusedWithAReplyAndLogged) {
    CRecordingLogger log;
    server.setLogger(&log);
    server.setMaxSessions(1);
    server.setEncrypted(false);
    startServer();
    const int first = rawConnection(console.port());
    const std::string greeting = "Remote console ready.\n\n";
    std::string got(greeting.size(), '\0');
    // The greeting is read before the second connection is opened. It proves that the first
    // session holds the single place; otherwise it would be open which of the two is refused.
    ASSERT_EQ(::recv(first, got.data(), got.size(), MSG_WAITALL),
              static_cast<ssize_t>(got.size()));
    EXPECT_EQ(got, greeting);
    const int second = rawConnection(console.port());
    bool closed = false;
    // The refusal takes the place of the greeting, and the server closes the connection behind it.
    // The client thus learns the reason instead of just losing the connection.
    EXPECT_EQ(readToEnd(second, &closed),
              std::string("code=nak\nmessage=") + CRConsoleServer::kSessionsTaken + "\n\n");
    EXPECT_TRUE(closed);
    ::close(second);
    ::close(first);
    EXPECT_EQ(server.refusedSessions(), 1);
    EXPECT_EQ(log.lines("host"),
              std::vector<std::string>{"(warning) Refused a console session from 127.0.0.1: "
                                       "all 1 sessions are taken."});
}

TEST_F(CRConsoleServerLoopback, StartsOnlyOnce) {
    startServer();
    // The second start asks for port 0 as well, so no address in use could make it fail: the
    // refusal comes from the server's own state. A stop in between allows another start, as other
    // tests show.
    expectFailure([&] { server.start(CEndpoint("127.0.0.1:0")); },
                  "Cannot start the remote console.", "The console is running already.");
}

TEST_F(CRConsoleServerLoopback, IdleConnectionsCannotLockTheConsole) {
    // Sixteen connections that never log in, from one source or from sixteen: a genuine
    // login still gets its place, and each connection had its login block first.
    server.setLoginTimeout(600);
    // The login time-out of ten minutes set above keeps the idle connections from ending on their
    // own during the test, so the drops counted below come from the limits on waiting connections.
    startServer();
    for (const bool oneSource : {true, false}) {
        SCOPED_TRACE(oneSource ? "one source" : "sixteen sources");
        std::vector<int> idle;
        for (uint32_t i = 0; i < CRConsoleServer::kMaxPending; ++i) {
            const std::string source =
                oneSource ? std::string("127.0.0.1") : "127.0.2." + std::to_string(i + 1);
            idle.push_back(rawConnectionFrom(console.port(), source.c_str()));
            ASSERT_GE(idle.back(), 0);
            char block[CRConsoleServer::kLoginBlockSize];
            // Waiting for the login block settles that the server has taken this connection before
            // the next is opened, which gives the connections a definite age.
            ASSERT_EQ(::recv(idle.back(), block, sizeof block, MSG_WAITALL),
                      static_cast<ssize_t>(sizeof block));
        }
        PeerClient client("s3cret pass");
        ASSERT_TRUE(client.connect(queryText()));
        EXPECT_EQ(client.sendCommand("ping"), 0);
        client.close();
        for (const int fd : idle)
            ::close(fd);
        // The second round needs empty places. Connections left over from the first would count
        // against the same limits and change the number of drops.
        EXPECT_TRUE(eventually([&] { return server.openSessions() == 0; }));
    }
    EXPECT_EQ(server.acceptedLogins(), 2);
    // One source keeps its newest four; sixteen sources lose their oldest for the login.
    EXPECT_EQ(server.droppedConnections(), 16 - 4 + 1 + 1);
}

TEST_F(CRConsoleServerLoopback, ConnectionsBeyondThePendingLimitsDropTheOldest) {
    // Ten minutes, so that a connection found closed was closed by a limit and not by its login
    // deadline.
    server.setLoginTimeout(600);
    startServer();
    struct Opened {
        int fd;
        std::string source;
    };
    std::vector<Opened> opened;
    // Opens a connection, waits until the server has taken it, and appends it, so the index in the
    // list is its age. A failed ASSERT leaves only this lambda: the test goes on with an entry
    // missing.
    const auto open = [&](const std::string& source) {
        const int fd = rawConnectionFrom(console.port(), source.c_str());
        ASSERT_GE(fd, 0);
        char block[CRConsoleServer::kLoginBlockSize];
        ASSERT_EQ(::recv(fd, block, sizeof block, MSG_WAITALL), static_cast<ssize_t>(sizeof block));
        opened.push_back({fd, source});
    };
    // Six from one source: the two oldest go.
    for (int i = 0; i < 6; ++i)
        open("127.0.3.1");
    // The server closes on its own thread, so the test waits for it. The loop behind it then
    // checks that the four newer connections of the source were spared.
    EXPECT_TRUE(eventually(
        [&] { return closedByServer(opened[0].fd) && closedByServer(opened[1].fd); }));
    for (size_t i = 2; i < 6; ++i)
        EXPECT_FALSE(closedByServer(opened[i].fd)) << i;
    // Four sources of three more make sixteen waiting; the seventeenth pushes out the oldest
    // of all, the third of the first source.
    for (int source = 2; source <= 5; ++source)
        for (int i = 0; i < 3; ++i)
            open("127.0.3." + std::to_string(source));
    // Four of the first source and four times three of the others make 16. No later source reaches
    // its own limit of four, so nothing more was dropped on the way.
    EXPECT_TRUE(eventually([&] { return server.openSessions() == 16u; }));
    // The source is new, so the limit per source does not apply and the limit on the total
    // decides. opened[2] is the oldest still there, since 0 and 1 went before.
    open("127.0.3.6");
    EXPECT_TRUE(eventually([&] { return closedByServer(opened[2].fd); }));
    for (size_t i = 3; i < opened.size(); ++i)
        EXPECT_FALSE(closedByServer(opened[i].fd)) << opened[i].source << " #" << i;
    // Two for the limit per source and one for the limit in total.
    EXPECT_EQ(server.droppedConnections(), 3);
    for (const auto& o : opened)
        ::close(o.fd);
}

TEST_F(CRConsoleServerLoopback, LoggedInSessionsAreLimited) {
    server.setMaxSessions(2);
    startServer();
    PeerClient first("s3cret pass");
    PeerClient second("s3cret pass");
    ASSERT_TRUE(first.connect(queryText()));
    ASSERT_TRUE(second.connect(queryText()));
    EXPECT_EQ(first.sendCommand("ping"), 0);
    EXPECT_EQ(second.sendCommand("ping"), 0);
    {
        PeerClient third("s3cret pass");
        bool connected = false;
        // How the third client learns of the refusal is left open: connect may return false or
        // throw, or the command may fail. What counts is that it was not served, and that the
        // server counted one refused session.
        try {
            connected = third.connect(queryText()) && third.sendCommand("ping") == 0;
        } catch (CException&) {
        }
        EXPECT_FALSE(connected) << "a third session was served";
    }
    EXPECT_EQ(server.refusedSessions(), 1);
    first.close();
    // The place is free once the server has noticed the close, not when the client makes it.
    // Without the wait the fourth client could still be refused.
    EXPECT_TRUE(eventually([&] { return server.openSessions() == 1; }));
    PeerClient fourth("s3cret pass");
    ASSERT_TRUE(fourth.connect(queryText()));
    EXPECT_EQ(fourth.sendCommand("ping"), 0);
}

TEST_F(CRConsoleServerLoopback, FailedLoginsAreLoggedAndTheSourceIsRefused) {
    CRecordingLogger log;
    server.setLogger(&log);
    startServer();
    // Exactly as many failures as the server allows one source. The passwords differ so that the
    // check at the end can look for their common beginning in the log.
    for (uint32_t i = 0; i < CRConsoleServer::kMaxFailedLogins; ++i) {
        PeerClient wrong("guessed-pass-" + std::to_string(i), "intruder");
        EXPECT_THROW(wrong.connect(queryText()), CException);
    }
    // Six lines: the five failed logins and the notice that the source is shut out. The log is
    // written by the server's thread, hence the wait.
    EXPECT_TRUE(eventually([&] { return log.lines("host").size() == 6u; }));
    std::vector<std::string> expected(CRConsoleServer::kMaxFailedLogins,
                                      "(warning) Failed console login from 127.0.0.1 as user "
                                      "'intruder'.");
    expected.push_back("(warning) Refusing console logins from 127.0.0.1 for 60 seconds after 5 "
                       "failed logins.");
    EXPECT_EQ(log.lines("host"), expected);
    // The right password from that source is refused too, without a login block.
    for (int i = 0; i < 2; ++i) {
        PeerClient right("s3cret pass");
        bool connected = false;
        try {
            connected = right.connect(queryText());
        } catch (CException&) {
        }
        EXPECT_FALSE(connected);
    }
    // A raw connection shows what the client classes hide: the server closes without sending a
    // byte, so there is no login block to try a password on.
    const int refused = rawConnection(console.port());
    bool closed = false;
    EXPECT_EQ(readToEnd(refused, &closed), "");
    EXPECT_TRUE(closed);
    ::close(refused);
    // Another source still gets its login block; the refusal was logged once.
    const int other = rawConnectionFrom(console.port(), "127.0.4.1");
    char block[CRConsoleServer::kLoginBlockSize];
    EXPECT_EQ(::recv(other, block, sizeof block, MSG_WAITALL), static_cast<ssize_t>(sizeof block));
    ::close(other);
    // Two clients and one raw connection were turned away since the notice, and the log has not
    // grown. A source that keeps on trying cannot fill it.
    EXPECT_EQ(log.lines("host"), expected);
    EXPECT_EQ(server.acceptedLogins(), 0);
    // The user name is logged, the password tried with it must not be.
    for (const auto& entry : log.entries())
        EXPECT_EQ(entry.text.find("guessed-pass"), std::string::npos) << entry.text;
}

constexpr char kMask = 0x5A;

// Masking twice gives the text back: 'a' is 0x61, masked 0x3B, and masked again 0x61. The
// parameter is changed in place and moved out, so a text given as a literal leaves no clear copy
// behind in writable memory.
std::string masked(std::string text) {
    for (char& c : text)
        c = static_cast<char>(c ^ kMask);
    return text;
}

// Whether the process's writable memory holds the text, which is given masked so that the
// search holds no clear copy of its own: each piece read is unmasked in a mapping of its own,
// which the search leaves out, and there the masked text is looked for.
bool writableMemoryHolds(const std::string& maskedText) {
    constexpr size_t kPiece = size_t{1} << 20;
    // Each read takes the length of the text more than the step to the next, so neighbouring
    // pieces overlap and a text lying across the border of two pieces is whole in the first.
    const size_t size = kPiece + maskedText.size();
    void* mapped =
        ::mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    // If the search cannot be made it reports the text as found. The tests expect it to be absent,
    // so they fail instead of passing unsearched; a memory file that cannot be opened is treated
    // the same way below.
    if (mapped == MAP_FAILED)
        return true;
    // Unmasking turns the masked text, wherever a piece contains it, into a clear one in this
    // buffer. That is why the buffer is left out of the search and zeroed before it is unmapped.
    auto* piece = static_cast<char*>(mapped);
    const uintptr_t own = reinterpret_cast<uintptr_t>(mapped);
    const int memory = ::open("/proc/self/mem", O_RDONLY | O_CLOEXEC);
    std::ifstream maps("/proc/self/maps");
    bool found = memory < 0;
    std::string line;
    while (!found && std::getline(maps, line)) {
        uintptr_t from = 0;
        uintptr_t to = 0;
        char permissions[5] = {};
        // Read-only mappings are skipped, among them the one with the program's string literals,
        // which would otherwise count as a copy. The mapping that holds the buffer is recognised
        // by its address lying within the range.
        if (std::sscanf(line.c_str(), "%lx-%lx %4s", &from, &to, permissions) != 3 ||
            permissions[0] != 'r' || permissions[1] != 'w' || (from <= own && own < to))
            continue;
        for (uintptr_t at = from; !found && at < to; at += kPiece) {
            const size_t want = std::min<uintptr_t>(size, to - at);
            // In /proc/self/mem the offset is the address. A range that cannot be read ends the
            // loop for this mapping only, and the search goes on with the next line.
            const ssize_t got = ::pread(memory, piece, want, static_cast<off_t>(at));
            if (got <= 0)
                break;
            // The mask is applied to the memory instead of being taken off the text: a clear copy
            // becomes equal to maskedText, and the clear text need not exist for the comparison.
            for (ssize_t i = 0; i < got; ++i)
                piece[i] = static_cast<char>(piece[i] ^ kMask);
            found = ::memmem(piece, static_cast<size_t>(got), maskedText.data(),
                             maskedText.size()) != nullptr;
        }
    }
    ::explicit_bzero(piece, size);
    ::munmap(mapped, size);
    if (memory >= 0)
        ::close(memory);
    return found;
}

TEST(CRConsoleServerMemory, KeepsNoClearCopyOfThePassword) {
#if defined(QEL_ASAN_BUILD) || defined(QEL_TSAN_BUILD)
    GTEST_SKIP() << "The sanitizer's shadow memory makes a scan of every writable page take hours.";
#endif
    // The text is kept masked from here on, so that the test's own variable is not what the search
    // finds.
    const std::string hidden = masked("Wiped once the console's key is made 4177");
    CRConsoleServer server;
    {
        std::string password = masked(hidden);
        // The search finds a clear copy where there is one.
        ASSERT_TRUE(writableMemoryHolds(hidden));
        server.setPassword(password);
        // The test's own copy must go before the search, or it would be found whatever the server
        // does with the password.
        qel::qel_text::wipe(password);
    }
    EXPECT_FALSE(writableMemoryHolds(hidden));
    // The ciphers it keeps still admit the password, and only it.
    const CEndpoint console = server.start(CEndpoint("127.0.0.1:0"));
    const CEndpoint query = server.openQueryPort(CEndpoint("127.0.0.1:0"));
    PeerClient right(masked(hidden));
    EXPECT_TRUE(right.connect(query.string()));
    // The text has 41 characters, and this one keeps 40 of them and ends in 8 instead of 7. Its
    // refusal shows that the whole password is compared and not a shortened one.
    PeerClient wrong(masked(hidden).substr(0, 40) + "8");
    EXPECT_THROW(wrong.connect(query.string()), CException);
}

TEST_F(CRConsoleServerLoopback, LoggedLoginNamesHoldOnlyPrintableAscii) {
    CRecordingLogger log;
    server.setLogger(&log);
    startServer();
    // Fewer than the failures that refuse the source.
    const std::pair<std::string, std::string> names[] = {
        {"\xFF\xFEroot", "\\xFF\\xFEroot"},
        {"caf\xC3\xA9 \x80", "caf\\xC3\\xA9 \\x80"},
        {"a\tb\x7F\x1B[2J\x01", "a\\x09b\\x7F\\x1B[2J\\x01"},
        {"x\\x41'", "x\\x5Cx41'"},
    };
    // The four names are four failed logins from the same address. A fifth would shut the source
    // out and add a line that the comparison does not expect.
    static_assert(std::size(names) < CRConsoleServer::kMaxFailedLogins);
    std::vector<std::string> expected;
    // Bytes outside printable ASCII appear as \x and two capital hex digits, a tab as \x09. The
    // backslash is written as \x5C itself, so a name that spells out \x41 cannot be mistaken for
    // an escaped byte. The quote stays as it is.
    for (const auto& [name, shown] : names) {
        PeerClient wrong("guessed-pass", name);
        EXPECT_THROW(wrong.connect(queryText()), CException);
        expected.push_back("(warning) Failed console login from 127.0.0.1 as user '" + shown +
                           "'.");
        // Waiting for the line before the next login keeps the log in the order of the names.
        EXPECT_TRUE(eventually([&] { return log.lines("host").size() == expected.size(); }));
    }
    EXPECT_EQ(log.lines("host"), expected);
}

TEST_F(CRConsoleServerLoopback, CommandsHoldingANulByteAreRefused) {
    startServer();
    PeerClient client("s3cret pass");
    ASSERT_TRUE(client.connect(queryText()));
    // The length is given because a string made from the literal alone would end at the zero byte.
    // The 9 characters count it and the x behind it.
    EXPECT_EQ(client.sendCommand(std::string("set\nv=v\0x", 9)), CRConsoleClient::Refused);
    EXPECT_EQ(client.message(), CRConsoleServer::kNulRefused);
    EXPECT_EQ(client.sendCommand(std::string("\0ping", 5)), CRConsoleClient::Refused);
    // The padding of one command does not reach the next.
    EXPECT_EQ(client.sendCommand("set\nv=vx"), 0);
    // The accepted command equals the first refused one without its zero byte. It is listed once,
    // so the refused one was not passed on with the byte removed.
    EXPECT_EQ(handler->commands(), std::vector<std::string>{"set\nv=vx"});

    server.stop();
    server.setEncrypted(false);
    startServer();
    const int fd = rawConnection(console.port());
    // Without encryption there is no padding: a NUL before a command is in it.
    const std::string commands("a\0b\n\n\0c\n\nd\n\n", 13);
    ASSERT_EQ(::send(fd, commands.data(), commands.size(), MSG_NOSIGNAL),
              static_cast<ssize_t>(commands.size()));
    ::shutdown(fd, SHUT_WR);
    const std::string refused =
        std::string("code=nak\nmessage=") + CRConsoleServer::kNulRefused + "\n\n";
    // Two refusals and an acknowledgement: a zero byte spoils the command that holds it, within or
    // in front, and the session goes on with the next.
    EXPECT_EQ(readToEnd(fd), "Remote console ready.\n\n" + refused + refused + "code=ack\n\n");
    ::close(fd);
    // The handler is the same as before the restart, so its list still begins with the command of
    // the encrypted session.
    EXPECT_EQ(handler->commands(), (std::vector<std::string>{"set\nv=vx", "d"}));
}

TEST_F(CRConsoleServerLoopback, ATricklingLoginEndsAtTheDeadline) {
    server.setLoginTimeout(1);
    startServer();
    const int fd = rawConnection(console.port());
    char block[CRConsoleServer::kLoginBlockSize];
    // The block shows that the login has begun; from here on its one second runs.
    ASSERT_EQ(::recv(fd, block, sizeof block, MSG_WAITALL), static_cast<ssize_t>(sizeof block));
    // One byte of the answer every 50 ms would take the client almost a minute.
    bool closed = false;
    int sent = 0;
    // A byte every 50 ms keeps the connection busy, so a time-out counted from the last byte would
    // not end it. The hundred rounds last about five seconds, several times the deadline for the
    // whole login.
    for (; sent < 100 && !closed; ++sent) {
        if (::send(fd, "x", 1, MSG_NOSIGNAL) != 1)
            break;
        pollfd p{fd, POLLIN, 0};
        // The poll both paces the sending and watches for the end: a receive of 0 bytes after it
        // is the server's close. A connection that was reset instead makes a send fail and leaves
        // the loop early, which the check below accepts as well.
        closed = ::poll(&p, 1, 50) > 0 && ::recv(fd, block, 1, 0) == 0;
    }
    EXPECT_TRUE(closed || sent < 100) << "the login was still open after " << sent << " bytes";
    ::close(fd);
    EXPECT_EQ(server.refusedLogins(), 1);
}

TEST_F(CRConsoleServerLoopback, AnIdleSessionIsClosed) {
    server.setEncrypted(false);
    server.setIdleTimeout(1);
    startServer();
    const int fd = rawConnection(console.port());
    // One command is answered first, so the connection is a working session and is closed for its
    // silence afterwards. The client does not close its sending side, which would end the session
    // for another reason.
    ASSERT_EQ(::send(fd, "one\n\n", 5, MSG_NOSIGNAL), 5);
    bool closed = false;
    // Ends when the server closes after the second of idling. The flag tells that close from a
    // read that was given up.
    EXPECT_EQ(readToEnd(fd, &closed), "Remote console ready.\n\ncode=ack\n\n");
    EXPECT_TRUE(closed) << "the idle session was not closed";
    ::close(fd);
    EXPECT_TRUE(eventually([&] { return server.openSessions() == 0; }));
}

TEST_F(CRConsoleServerLoopback, AClientThatStopsReadingItsRepliesIsDropped) {
    server.setEncrypted(false);
    server.setIdleTimeout(1);
    handler->setFallback([](const std::string&, const std::string&) {
        Reply reply = Reply::acknowledge();
        // A large answer to a small command, to fill the connection: 200 commands of 8 bytes ask
        // for 200 times 256 KiB, which is 50 MiB and far more than the socket buffers take.
        reply.records.back().set("rows", std::string(256 * 1024, 'r'));
        return reply;
    });
    startServer();
    const int fd = rawConnection(console.port(), "127.0.0.1", 4096);
    const std::string commands = [] {
        std::string text;
        for (int i = 0; i < 200; ++i)
            text += "select\n\n";
        return text;
    }();
    // The 1600 bytes of commands go out at once, and from then on the client neither sends nor
    // reads.
    ASSERT_EQ(::send(fd, commands.data(), commands.size(), MSG_NOSIGNAL),
              static_cast<ssize_t>(commands.size()));
    // The server still has answers to send when its writing comes to a halt. The idle time-out
    // must cover this as well, or the session would keep its place for as long as the client stays
    // connected.
    EXPECT_TRUE(eventually([&] { return server.openSessions() == 0; }))
        << "the session still waits for a client that reads nothing";
    ::close(fd);
}

// A configuration to be refused: the settings laid over the fixture's own, and the two parts of
// the error expected, what could not be done and why.
struct SettingsCase {
    const char* name;
    std::vector<std::pair<std::string, std::string>> settings;
    std::string message;
    std::string reason;
};

class CRConsoleServerController : public ::testing::Test {
protected:
    // The stored form of the password depends on the storage folder, so both settings name the
    // same folder. The clear text is not what stands in the setting.
    void SetUp() override {
        controller.settings().set("system.storage.path", folder.path());
        controller.settings().set("rconsole.password",
                                  storedPassword(folder.path(), "from the key file"));
    }

    // Declared before the controller and so destroyed after it: the folder exists for as long as
    // the controller may use it.
    TempFolder folder;
    CHostController controller{""};
};

TEST_F(CRConsoleServerController, KeepsNoClearCopyOfTheStoredPasswordOnceConfigured) {
#if defined(QEL_ASAN_BUILD) || defined(QEL_TSAN_BUILD)
    GTEST_SKIP() << "The sanitizer's shadow memory makes a scan of every writable page take hours.";
#endif
    const std::string hidden = masked("Deciphered at start and then wiped 5821");
    {
        std::string password = masked(hidden);
        controller.settings().set("rconsole.password", storedPassword(folder.path(), password));
        qel::qel_text::wipe(password);
    }
    // A freed copy loses its first bytes to the allocator's own use: its end is looked for.
    const std::string end = hidden.substr(hidden.size() - 16);
    // Checked before the server is configured: the test itself has left no copy, so one found
    // afterwards comes from configuring.
    ASSERT_FALSE(writableMemoryHolds(end));
    CRConsoleServer server;
    server.configure(controller);
    EXPECT_FALSE(writableMemoryHolds(end));
    const CEndpoint query = server.openQueryPort(CEndpoint("127.0.0.1:0"));
    server.start(CEndpoint("127.0.0.1:0"));
    // Logging in with the full password shows that the server kept what it needs and did not
    // merely lose the password.
    PeerClient right(masked(hidden));
    EXPECT_TRUE(right.connect(query.string()));
}

TEST_F(CRConsoleServerController, TakesPasswordModeAndPortFromTheConfiguration) {
    // Written with a capital, since the word is taken in either case. The second configure below
    // must then replace the mode of the first on the same server.
    controller.settings().set("rconsole.encryption", "Clear");
    CRConsoleServer server;
    server.configure(controller);
    EXPECT_FALSE(server.isEncrypted());
    // A fixed number is needed here, because port 0 in the setting means that the console stays
    // closed.
    const uint16_t port = freePort();
    controller.settings().set("rconsole.encryption", "blowfish");
    controller.settings().set("rconsole.port", std::to_string(port));
    server.configure(controller);
    EXPECT_TRUE(server.isEncrypted());
    // No setting names these three, so they are the defaults.
    EXPECT_EQ(server.maxSessions(), 16u);
    EXPECT_EQ(server.loginTimeout(), 10u);
    EXPECT_EQ(server.idleTimeout(), 600u);

    // Without an argument the server listens on the configured endpoints. As none are set, it
    // takes the configured port on 127.0.0.1.
    const std::vector<CEndpoint> console = server.start();
    ASSERT_EQ(console.size(), 1u);
    EXPECT_EQ(console[0].string(), "127.0.0.1:" + std::to_string(port));
    // Puts the console's answer among those the controller gives to port queries. The server's own
    // query port, opened further down, is not needed for it.
    server.registerQuery(controller);
    std::string answer;
    ASSERT_TRUE(controller.lookupQueryResponse("config_port", 11, answer));
    // The mode is blowfish; the host names its index (0 without "system.index").
    EXPECT_EQ(answer, std::to_string(port) + ",,index=0");

    const CEndpoint query = server.openQueryPort(CEndpoint("127.0.0.1:0"));
    PeerClient client("from the key file");
    ASSERT_TRUE(client.connect(query.string()));
    // configure brings no handler, so the server still has the one that refuses. The login itself
    // works with the password taken from the settings.
    EXPECT_EQ(client.sendCommand("ping"), CRConsoleClient::Refused);
    EXPECT_EQ(client.message(), qel::host::CUnsupportedCommandHandler::kMessage);
}

TEST_F(CRConsoleServerController, TakesTheLimitsFromTheConfiguration) {
    controller.settings().set("rconsole.max_sessions", "3");
    controller.settings().set("rconsole.login_time_out", "7");
    controller.settings().set("rconsole.idle_time_out", "86400");
    CRConsoleServer server;
    server.configure(controller);
    // A command holds as much as the writers of the peers put in one record.
    EXPECT_EQ(server.maxCommand(), size_t{256} << 20);
    // Configuring again replaces the default of 256 MiB by the setting, and the limits set before
    // are read again unchanged.
    controller.settings().set("rconsole.replication.max_bytes", "1500000");
    server.configure(controller);
    EXPECT_EQ(server.maxCommand(), 1500000u);
    EXPECT_EQ(server.maxSessions(), 3u);
    EXPECT_EQ(server.loginTimeout(), 7u);
    EXPECT_EQ(server.idleTimeout(), 86400u);
}

TEST_F(CRConsoleServerController, ListensOnTheConfiguredEndpointsOnly) {
    const uint16_t port = freePort();
    const uint16_t other = freePort();
    const std::string p = std::to_string(port);
    const std::string o = std::to_string(other);
    struct Case {
        bool set;
        std::string listenOn;
        std::vector<std::string> endpoints;
    };
    // A setting that is missing or empty means 127.0.0.1. Blanks around an address are dropped, an
    // address without a port takes 'rconsole.port', one with a port keeps its own, and the comma
    // at the end adds no endpoint.
    const Case cases[] = {
        {false, "", {"127.0.0.1:" + p}},
        {true, "", {"127.0.0.1:" + p}},
        {true, " 127.0.0.2 ", {"127.0.0.2:" + p}},
        {true, "127.0.0.2, 127.0.0.3:" + o + ",", {"127.0.0.2:" + p, "127.0.0.3:" + o}},
    };
    controller.settings().set("rconsole.port", p);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.set ? "'" + c.listenOn + "'" : "(not set)");
        if (c.set)
            controller.settings().set("rconsole.listen_on", c.listenOn);
        else
            controller.settings().erase("rconsole.listen_on");
        // The server lives for one case. The next case listens on the same port, so the port must
        // be free again when the server is destroyed.
        CRConsoleServer server;
        server.configure(controller);
        std::vector<std::string> listening;
        for (const CEndpoint& e : server.start())
            listening.push_back(e.string());
        EXPECT_EQ(listening, c.endpoints);
        // Another loopback address on the same port finds nobody.
        const char* elsewhere =
            listening[0].rfind("127.0.0.1:", 0) == 0 ? "127.0.0.4" : "127.0.0.1";
        const int fd = rawConnection(port, elsewhere);
        EXPECT_LT(fd, 0) << "answered on " << elsewhere;
        if (fd >= 0)
            ::close(fd);
    }
}

TEST_F(CRConsoleServerController, RefusesSettingsItCannotUse) {
    const std::vector<SettingsCase> cases = {
        {"no password",
         {{"rconsole.password", ""}},
         "Cannot start the remote console.",
         "No administrator password is set in 'rconsole.password'."},
        {"port beyond 65535",
         {{"rconsole.port", "70000"}},
         "Cannot read setting 'rconsole.port'.",
         "Value '70000' is not a number from 0 to 65535."},
        {"port that wraps to 0",
         {{"rconsole.port", "65536"}},
         "Cannot read setting 'rconsole.port'.",
         "Value '65536' is not a number from 0 to 65535."},
        {"negative port",
         {{"rconsole.port", "-1"}},
         "Cannot read setting 'rconsole.port'.",
         "Value '-1' is not a number from 0 to 65535."},
        {"endpoint port beyond 65535",
         {{"rconsole.listen_on", "127.0.0.1:70000"}},
         "Cannot create endpoint.",
         "Port '70000' is not a number from 0 to 65535."},
        {"no sessions",
         {{"rconsole.max_sessions", "0"}},
         "Cannot read setting 'rconsole.max_sessions'.",
         "Value '0' is not a number from 1 to 1024."},
        {"login without a deadline",
         {{"rconsole.login_time_out", "0"}},
         "Cannot read setting 'rconsole.login_time_out'.",
         "Value '0' is not a number from 1 to 3600."},
        {"encryption named 'none'",
         {{"rconsole.encryption", "none"}},
         "Cannot read setting 'rconsole.encryption'.",
         "Value 'none' is neither 'clear' nor 'blowfish' (the default)."},
        {"encryption named 'off'",
         {{"rconsole.encryption", "off"}},
         "Cannot read setting 'rconsole.encryption'.",
         "Value 'off' is neither 'clear' nor 'blowfish' (the default)."},
        {"encryption named 'false'",
         {{"rconsole.encryption", "false"}},
         "Cannot read setting 'rconsole.encryption'.",
         "Value 'false' is neither 'clear' nor 'blowfish' (the default)."},
        {"encryption named 'No'",
         {{"rconsole.encryption", "No"}},
         "Cannot read setting 'rconsole.encryption'.",
         "Value 'No' is neither 'clear' nor 'blowfish' (the default)."},
        {"encryption with more than the word",
         {{"rconsole.encryption", "clear x"}},
         "Cannot read setting 'rconsole.encryption'.",
         "Value 'clear x' is neither 'clear' nor 'blowfish' (the default)."},
        {"clear mode on every address",
         {{"rconsole.encryption", "clear"}, {"rconsole.listen_on", "0.0.0.0:4000"}},
         "Cannot start the remote console.",
         "'rconsole.encryption' is 'clear', which takes commands without a login, so "
         "'rconsole.listen_on' may name loopback addresses only, not 0.0.0.0:4000."},
        {"clear mode on loopback and another address",
         {{"rconsole.encryption", "CLEAR"},
          {"rconsole.listen_on", "127.0.0.1:4000, 192.0.2.1:4000"}},
         "Cannot start the remote console.",
         "'rconsole.encryption' is 'clear', which takes commands without a login, so "
         "'rconsole.listen_on' may name loopback addresses only, not 192.0.2.1:4000."},
        {"clear mode on every IPv6 address",
         {{"rconsole.encryption", "Clear"}, {"rconsole.listen_on", "[::]:4000"}},
         "Cannot start the remote console.",
         "'rconsole.encryption' is 'clear', which takes commands without a login, so "
         "'rconsole.listen_on' may name loopback addresses only, not [::]:4000."},
        {"command size that is no number",
         {{"rconsole.replication.max_bytes", "x"}},
         "Cannot read setting 'rconsole.replication.max_bytes'.",
         "Value 'x' is not a number from 1 to 4294967295."},
        {"idle time-out that is no number",
         {{"rconsole.idle_time_out", "10m"}},
         "Cannot read setting 'rconsole.idle_time_out'.",
         "Value '10m' is not a number from 1 to 86400."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The first case overwrites the password and the cleanup erases what a case has set, so it
        // is kept here and put back at the end of the round.
        const std::string password = controller.settings().get("rconsole.password");
        // A usable port comes first, because without one open returns false before the fault is
        // found. A case about the port overwrites it.
        controller.settings().set("rconsole.port", std::to_string(freePort()));
        for (const auto& [key, value] : c.settings)
            controller.settings().set(key, value);
        CRConsoleServer server;
        // Five differs from the default of 16, so a configure that took over some settings before
        // it met the bad one would show.
        server.setMaxSessions(5);
        expectFailure([&] { server.configure(controller); }, c.message, c.reason);
        EXPECT_EQ(server.maxSessions(), 5u) << "a refused configuration changed the server";
        // open must report the error like configure does. Returning false would look like a
        // console that was left switched off.
        expectFailure([&] { server.open(controller); }, c.message, c.reason);
        EXPECT_EQ(server.port(), 0);
        for (const auto& [key, value] : c.settings)
            controller.settings().erase(key);
        // Restored after the erasing loop, which in the first case has removed the password; done
        // before it, the cases that follow would fail for want of one.
        controller.settings().set("rconsole.password", password);
        controller.settings().erase("rconsole.port");
    }
}

TEST_F(CRConsoleServerController, ClearModeListensOnLoopbackAndWarnsAtStart) {
    CRecordingLogger log;
    controller.setLogger(&log);
    struct Case {
        const char* mode;
        const char* listenOn;
        bool encrypted;
    };
    // An empty mode is the encrypted default. Both loopback forms are allowed in clear mode, and
    // the case with two endpoints still expects a single warning.
    const Case cases[] = {
        {"clear", "127.0.0.3", false},
        {"cLeAr", "127.0.0.1, [::1]", false},
        {"", "127.0.0.1", true},
        {"Blowfish", "127.0.0.1", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("'") + c.mode + "' on " + c.listenOn);
        log.clear();
        controller.settings().set("rconsole.encryption", c.mode);
        controller.settings().set("rconsole.listen_on", c.listenOn);
        controller.settings().set("rconsole.port", std::to_string(freePort()));
        CRConsoleServer server;
        ASSERT_TRUE(server.open(controller));
        EXPECT_EQ(server.isEncrypted(), c.encrypted);
        const std::vector<std::string> warned =
            c.encrypted ? std::vector<std::string>{}
                        : std::vector<std::string>{
                              "(warning) The console takes commands without a login."};
        EXPECT_EQ(log.lines("host"), warned);
        // Closed before the server is destroyed, so that the controller does not keep the
        // console's query answer, and the next round starts afresh.
        server.close(controller);
    }
    // The controller belongs to the fixture and outlives the local log, so it must not keep a
    // pointer to it.
    controller.setLogger(nullptr);
}

TEST_F(CRConsoleServerController, OpensOnlyWithAPortAndClosesAgain) {
    CRConsoleServer server;
    // A port that is missing and a port of 0 both mean that no console is wanted: open returns
    // false and throws nothing.
    EXPECT_FALSE(server.open(controller));
    controller.settings().set("rconsole.port", "0");
    EXPECT_FALSE(server.open(controller));
    const uint16_t port = freePort();
    controller.settings().set("rconsole.port", std::to_string(port));
    ASSERT_TRUE(server.open(controller));
    EXPECT_EQ(server.port(), port);
    std::string answer;
    EXPECT_TRUE(controller.lookupQueryResponse("config_port", 11, answer));
    PeerClient client("from the key file");
    // Connects to the console's port itself, without a port query, as this test opens no query
    // port.
    ASSERT_TRUE(client.directConnect(CEndpoint("127.0.0.1:" + std::to_string(port))));
    server.close(controller);
    // Closing withdraws the answer from the controller too; otherwise clients would still be sent
    // to a port where nobody listens, as the last check shows.
    EXPECT_FALSE(controller.lookupQueryResponse("config_port", 11, answer));
    EXPECT_LT(rawConnection(port), 0);
}

} // namespace
