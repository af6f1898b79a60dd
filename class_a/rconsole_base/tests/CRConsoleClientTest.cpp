// class_a/rconsole_base/tests/CRConsoleClientTest.cpp
#include "class_a/rconsole_base/CRConsoleClient.h"

#include "class_a/rconsole_base/CExNoResponse.h"
#include "class_a/rconsole_base/tests/support/ScriptedPeer.h"
#include "class_a/standard/CEndpoint.h"
#include "class_a/standard/tests/support/ExpectFailure.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <memory>
#include <random>
#include <string>
#include <thread>
#include <vector>

using qel::CEndpoint;
using qel::CException;
using qel::CExNoResponse;
using qel::CRConsoleClient;
using namespace qel::test;

namespace {

/// Records what the hooks receive; credentials and reconnects are set per test.
class TestClient : public CRConsoleClient {
public:
    explicit TestClient(int queryTimeout = 5, int commandTimeout = 5, uint16_t v4Port = 9,
                        uint16_t v6Port = 9)
        : CRConsoleClient("QEL TEST", v4Port, v6Port, queryTimeout, commandTimeout) {}

    bool password(std::string& out) override {
        ++passwordCalls;
        if (refuseAtFailures >= 0 && loginFailures() >= refuseAtFailures)
            return false;
        // A client that never counts its failures would otherwise retry for ever.
        if (passwordCalls > 50)
            return false;
        if (passwordsAllowed >= 0 && passwordCalls > passwordsAllowed)
            return false;
        out = secret;
        return true;
    }
    bool userName(std::string& out) override {
        out = user;
        return giveUser;
    }
    void onGreeting(const std::string& text) override { greetings.push_back(text); }
    void onData(const char* bytes, int32_t count) override { data.append(bytes, count); }
    void onRecord(const std::string& record) override { records.push_back(record); }
    bool allowReconnect() override {
        ++reconnectQuestions;
        return reconnect;
    }

    std::string secret = "pw";
    std::string user = "admin";
    bool giveUser = true;
    int refuseAtFailures = -1;
    int passwordsAllowed = -1;
    int passwordCalls = 0;
    bool reconnect = false;
    int reconnectQuestions = 0;
    std::vector<std::string> greetings;
    std::string data;
    std::vector<std::string> records;
};

std::string loopbackWith(uint16_t port) {
    return "127.0.0.1:" + std::to_string(port);
}

void expectThrownBy(const CException& e, const std::string& method) {
    EXPECT_EQ(e.method(), method);
    EXPECT_EQ(e.module(), "rconsole_base");
    EXPECT_EQ(e.severity(), CException::Error);
}

// ---------------------------------------------------------------------------------------------
// Port query

struct ModeCase {
    const char* suffix; // after the announced port
    bool clear;
    int32_t index = -1; // the server's index the answer names
};
const ModeCase kModes[] = {
    {",clear", true},
    {"", false},
    {",other", false},
    {",Clear", false},
    {",clear,x", true},
    {", clear", false},
    {",clear ", false},
    {"xyz", false},
    {",clear,", true},
    {",,clear", false},
    {",,index=2", false, 2},
    {",clear,index=0", true, 0},
    {",clear,x,index=17", true, 17},
    {",,index=-1", false},
    {",,index=2x", false},
    {",,index=", false},
    {",,index=+3", false},
    {",,index=99999999999", false},
    {",index=5", false},
};

TEST(CRConsoleClientQuery, TakesThePortAndTheClearWordFromTheAnswer) {
    for (const auto& c : kModes) {
        SCOPED_TRACE(c.suffix);
        LoginScript script;
        StreamPeer console([&](PeerSocket& socket, int) {
            if (c.clear) {
                // No block in the clear mode: the greeting comes first.
                socket.sendSession("Clear hello\n\n");
                return;
            }
            serveLogin(socket, script);
        });
        QueryPeer query({{std::to_string(console.port()) + c.suffix, ""}});
        TestClient client;
        ASSERT_TRUE(client.connect(loopbackWith(query.port())));
        EXPECT_EQ(client.isEncrypted(), !c.clear);
        EXPECT_EQ(client.serverIndex(), c.index);
        ASSERT_EQ(client.greetings.size(), 1u);
        EXPECT_EQ(client.greetings[0], c.clear ? "Clear hello\n\n" : "Welcome\n\n");
        EXPECT_EQ(client.serverName(), loopbackWith(query.port()));
        EXPECT_EQ(query.payloads(), std::vector<std::string>{"config_port"});
    }
}

TEST(CRConsoleClientQuery, RefusesAnAnswerWithoutAUsablePort) {
    // No leading digits, or more than a port can hold.
    for (const char* answer :
         {"abc", "", ",clear", " 5555", "-5", "0", "65536", "65537", "70000", "99999999999"}) {
        SCOPED_TRACE(answer);
        QueryPeer query({{answer, ""}});
        TestClient client;
        const std::string server = loopbackWith(query.port());
        const CException e =
            expectFailure([&] { client.connect(server); },
                          "Cannot connect to server '" + server + "'.", "Invalid port.");
        expectThrownBy(e, "CRConsoleClient::connect");
    }
}

TEST(CRConsoleClientQuery, AsksTheFamilysQueryPortWhenTheTextHasNone) {
    LoginScript script;
    StreamPeer console([&](PeerSocket& socket, int) { serveLogin(socket, script); });
    QueryPeer query({{std::to_string(console.port()), ""}});
    TestClient client(5, 5, query.port(), 9);
    ASSERT_TRUE(client.connect("127.0.0.1"));
    EXPECT_EQ(query.payloads().size(), 1u);
    EXPECT_EQ(client.serverName(), "127.0.0.1");
}

TEST(CRConsoleClientQuery, AsksTheIpv6QueryPortForAnIpv6Address) {
    const int fd = ::socket(AF_INET6, SOCK_DGRAM, 0);
    sockaddr_in6 a{};
    a.sin6_family = AF_INET6;
    a.sin6_addr = in6addr_loopback;
    if (fd < 0 || ::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
        if (fd >= 0)
            ::close(fd);
        GTEST_SKIP() << "no IPv6 loopback";
    }
    socklen_t length = sizeof a;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &length);
    std::thread answer([fd] {
        pollfd p{fd, POLLIN, 0};
        if (::poll(&p, 1, 5000) <= 0)
            return;
        char buffer[64];
        sockaddr_in6 sender{};
        socklen_t size = sizeof sender;
        const ssize_t count =
            ::recvfrom(fd, buffer, sizeof buffer, 0, reinterpret_cast<sockaddr*>(&sender), &size);
        EXPECT_EQ(std::string(buffer, static_cast<size_t>(std::max<ssize_t>(count, 0))),
                  "config_port");
        // Port 0: the failure shows that the answer came back to the client.
        ::sendto(fd, "0", 1, 0, reinterpret_cast<sockaddr*>(&sender), size);
    });
    TestClient client(5, 5, 9, ntohs(a.sin6_port));
    expectFailure([&] { client.connect("::1"); }, "Cannot connect to server '::1'.",
                  "Invalid port.");
    answer.join();
    ::close(fd);
}

TEST(CRConsoleClientQuery, FailsAsNoResponseWhenNobodyAnswers) {
    QueryPeer silent({}, 1);
    TestClient client(1, 5);
    const CExNoResponse e = expectFailure<CExNoResponse>(
        [&] { client.connect(loopbackWith(silent.port())); }, "Cannot connect.",
        "The QEL TEST service is not running on the remote server.");
    expectThrownBy(e, "CRConsoleClient::_queryPort");
    EXPECT_EQ(e.errorCode(), 0);
}

TEST(CRConsoleClientQuery, IgnoresAnswersFromAnotherAddress) {
    LoginScript script;
    StreamPeer console([&](PeerSocket& socket, int) { serveLogin(socket, script); });
    LoginScript decoyScript;
    StreamPeer decoy([&](PeerSocket& socket, int) { serveLogin(socket, decoyScript); });
    // The foreign answer arrives first and names another console.
    QueryPeer query(
        {{std::to_string(decoy.port()), "127.0.0.2"}, {std::to_string(console.port()), ""}});
    TestClient client;
    ASSERT_TRUE(client.connect(loopbackWith(query.port())));
    EXPECT_EQ(console.connections(), 1);
    EXPECT_EQ(decoy.connections(), 0);
}

TEST(CRConsoleClientQuery, OnlyForeignAnswersAreNoResponse) {
    QueryPeer query({{"4242,clear", "127.0.0.2"}, {"4243", "127.0.0.3"}});
    TestClient client(1, 5);
    expectFailure<CExNoResponse>([&] { client.connect(loopbackWith(query.port())); },
                                 "Cannot connect.",
                                 "The QEL TEST service is not running on the remote server.");
}

TEST(CRConsoleClientQuery, InvalidServerTextFailsInTheEndpoint) {
    TestClient client;
    expectFailure([&] { client.connect("127.0.0.1:99999"); }, "Cannot create endpoint.",
                  "Port '99999' is not a number from 0 to 65535.");
}

// ---------------------------------------------------------------------------------------------
// Login

struct LoginCase {
    const char* name;
    std::string password;
    std::string user;
    uint8_t longPasswords;
    std::string key; // what the challenge must be enciphered with
};

const std::string k80(80, 'p');
const std::string k300User = [] {
    std::string user;
    for (int i = 0; i < 300; ++i)
        user += static_cast<char>('a' + i % 26);
    return user;
}();

const LoginCase kLogins[] = {
    {"short flag cuts to 7", "secret123", "bob", 0, "secret1"},
    {"long flag keeps 9", "secret123", "bob", 1, "secret123"},
    {"empty password is a blank", "", "bob", 0, " "},
    {"empty password, long flag", "", "", 1, " "},
    {"80 characters cut to 75", k80, "x", 1, std::string(75, 'p')},
    {"80 characters cut to 7", k80, "x", 0, std::string(7, 'p')},
    {"user of 300 bytes", "abc", k300User, 0, "abc"},
    {"user of exactly 250 bytes", "abc", k300User.substr(0, 250), 2, "abc"},
    {"7 characters exactly", "1234567", "u", 0, "1234567"},
};

TEST(CRConsoleClientLogin, AnswersTheChallengeBlockByteForByte) {
    for (const auto& c : kLogins) {
        SCOPED_TRACE(c.name);
        LoginScript script;
        script.password = c.password;
        script.longPasswords = c.longPasswords;
        std::atomic<bool> accepted{false};
        auto console = std::make_unique<StreamPeer>(
            [&](PeerSocket& socket, int) { accepted = serveLogin(socket, script); });
        TestClient client;
        client.secret = c.password;
        client.user = c.user;
        ASSERT_TRUE(client.directConnect(CEndpoint(console->endpoint())));
        console.reset(); // the server's checks are complete
        EXPECT_TRUE(accepted);
        const Bytes& sent = script.sent;
        const Bytes& answer = script.answer;
        ASSERT_EQ(answer.size(), 1024u);
        const size_t nameLength = std::min<size_t>(c.user.size(), 250);
        EXPECT_EQ(toText(Bytes(answer.begin(), answer.begin() + nameLength)),
                  c.user.substr(0, nameLength));
        // The rest of the name field, the four bytes after it and the server's flag come back.
        EXPECT_TRUE(
            std::equal(sent.begin() + nameLength, sent.begin() + 254, answer.begin() + nameLength));
        EXPECT_EQ(answer[254], c.longPasswords != 0 ? 1 : 0x5A);
        EXPECT_EQ(answer[255], c.longPasswords);
        const Bytes challenge(sent.begin() + 256, sent.end());
        EXPECT_EQ(Bytes(answer.begin() + 256, answer.end()), cbcEncrypt(c.key, challenge));
        EXPECT_EQ(client.greetings, std::vector<std::string>{"Welcome\n\n"});
        EXPECT_EQ(client.loginFailures(), 0);
    }
}

TEST(CRConsoleClientLogin, CancelledCredentialsReturnFalseBeforeTheBlock) {
    for (const bool cancelPassword : {true, false}) {
        SCOPED_TRACE(cancelPassword ? "password" : "user name");
        std::atomic<bool> clientClosed{false};
        auto console = std::make_unique<StreamPeer>(
            [&](PeerSocket& socket, int) { clientClosed = socket.closedByClient(); });
        TestClient client;
        client.passwordsAllowed = cancelPassword ? 0 : -1;
        client.giveUser = cancelPassword;
        EXPECT_FALSE(client.directConnect(CEndpoint(console->endpoint())));
        EXPECT_TRUE(client.greetings.empty());
        while (console->connections() == 0)
            std::this_thread::yield();
        console.reset();
        // Nothing was sent, and the useless connection was closed.
        EXPECT_TRUE(clientClosed);
    }
}

TEST(CRConsoleClientLogin, WrongPasswordFailsWhenTheServerHangsUp) {
    LoginScript script;
    script.password = "right";
    StreamPeer console([&](PeerSocket& socket, int) { serveLogin(socket, script); });
    TestClient client;
    client.secret = "wrong";
    const std::string endpoint = console.endpoint();
    const CException e = expectFailure([&] { client.directConnect(CEndpoint(endpoint)); },
                                       "Failed to login to remote server '" + endpoint + "'.",
                                       "The password is incorrect.");
    expectThrownBy(e, "CRConsoleClient::connect");
    EXPECT_EQ(console.connections(), 1);
}

TEST(CRConsoleClientLogin, RetryReconnectsUntilTheCredentialsAreWithheld) {
    LoginScript script;
    script.password = "right";
    StreamPeer console([&](PeerSocket& socket, int) { serveLogin(socket, script); });
    TestClient client;
    client.secret = "wrong";
    client.refuseAtFailures = 3;
    client.setRetry(true);
    EXPECT_FALSE(client.directConnect(CEndpoint(console.endpoint())));
    EXPECT_EQ(client.loginFailures(), 3);
    EXPECT_EQ(client.passwordCalls, 4);
    while (console.connections() < 4)
        std::this_thread::yield();
    EXPECT_EQ(console.connections(), 4);
}

TEST(CRConsoleClientLogin, RetrySucceedsOnALaterConnectionAndResetsTheCount) {
    LoginScript script;
    StreamPeer console([&](PeerSocket& socket, int index) {
        if (index < 2) {
            socket.sendAll(qel::test::serverBlock(1));
            socket.recvExact(1024);
            return; // hangs up: a refused login
        }
        serveLogin(socket, script);
    });
    TestClient client;
    client.setRetry(true);
    ASSERT_TRUE(client.directConnect(CEndpoint(console.endpoint())));
    EXPECT_EQ(client.loginFailures(), 0);
    EXPECT_EQ(client.passwordCalls, 3);
    EXPECT_EQ(client.greetings.size(), 1u);
}

TEST(CRConsoleClientLogin, AShortBlockCannotBeAnswered) {
    // The server sends part of the block and hangs up.
    StreamPeer console([](PeerSocket& socket, int) { socket.sendAll(Bytes(100, 1)); });
    TestClient client;
    const CException e = expectFailure([&] { client.directConnect(CEndpoint(console.endpoint())); },
                                       "Can't communicate with the server.", "");
    expectThrownBy(e, "CRConsoleClient::_authenticate");
    EXPECT_EQ(e.errorCode(), 0);
}

TEST(CRConsoleClientLogin, ABlockThatNeverCompletesTimesOut) {
    StreamPeer console([](PeerSocket& socket, int) {
        socket.sendAll(Bytes(100, 1));
        socket.closedByClient();
    });
    TestClient client(1, 5);
    CException e;
    try {
        client.directConnect(CEndpoint(console.endpoint()));
        ADD_FAILURE() << "no failure";
    } catch (CException& caught) {
        e = caught;
    }
    EXPECT_EQ(e.message().text(), "Can't communicate with the server.");
    EXPECT_NE(e.errorCode(), 0);
    EXPECT_EQ(e.reason().text(), CException::systemErrorText(e.errorCode()));
}

TEST(CRConsoleClientLogin, RefusedConnectionNamesTheEndpoint) {
    const uint16_t port = qel::test::unusedPort();
    TestClient client;
    const CException e = expectFailure([&] { client.directConnect(CEndpoint(loopbackWith(port))); },
                                       "Cannot connect to server " + loopbackWith(port) + ".",
                                       CException::systemErrorText(ECONNREFUSED));
    expectThrownBy(e, "CRConsoleClient::_connectServer");
    EXPECT_EQ(e.errorCode(), ECONNREFUSED);
}

TEST(CRConsoleClientLogin, GreetingMayArriveInPieces) {
    LoginScript script;
    script.greeting = "";
    StreamPeer console([&](PeerSocket& socket, int) {
        serveLogin(socket, script);
        socket.sendSessionPieces("Line one\nline two\n\n", 3);
    });
    TestClient client;
    ASSERT_TRUE(client.directConnect(CEndpoint(console.endpoint())));
    EXPECT_EQ(client.greetings, std::vector<std::string>{"Line one\nline two\n\n"});
}

TEST(CRConsoleClientLogin, EndlessGreetingIsRefused) {
    LoginScript script;
    script.greeting = "";
    StreamPeer console([&](PeerSocket& socket, int) {
        serveLogin(socket, script);
        const std::string line(4096, 'g');
        for (int i = 0; i < 300 && socket.sendSession(line); ++i) {
        }
    });
    TestClient client;
    const CException e = expectFailure([&] { client.directConnect(CEndpoint(console.endpoint())); },
                                       "Failed to read from a socket.", "The reply is too long.");
    expectThrownBy(e, "CRConsoleClient::_readGreeting");
}

// ---------------------------------------------------------------------------------------------
// Session

/// A logged-in client and a console whose per-connection script the test supplies after the
/// login.
class CRConsoleClientSession : public ::testing::Test {
protected:
    using Script = std::function<void(PeerSocket&, int)>;

    void start(Script afterLogin, int commandTimeout = 5) {
        _afterLogin = std::move(afterLogin);
        _console = std::make_unique<StreamPeer>([this](PeerSocket& socket, int index) {
            LoginScript script;
            script.password = "pw";
            if (serveLogin(socket, script))
                _afterLogin(socket, index);
        });
        _client = std::make_unique<TestClient>(5, commandTimeout);
        ASSERT_TRUE(_client->directConnect(CEndpoint(_console->endpoint())));
    }

    /// Replies to one command with the reply text and remembers the command.
    Script replyWith(const std::string& reply) {
        return [this, reply](PeerSocket& socket, int) {
            std::string command = socket.recvCommand();
            _commands.push_back(command);
            _wires.push_back(socket.lastWire);
            socket.sendSession(reply);
            socket.closedByClient();
        };
    }

    /// After the login the peer reads nothing; it hangs up only when the test is over.
    static Script readNothingUntil(const std::atomic<bool>& finished) {
        return [&finished](PeerSocket&, int) {
            const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(120);
            while (!finished && std::chrono::steady_clock::now() < giveUp)
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
        };
    }

    TestClient& client() { return *_client; }

    Script _afterLogin;
    std::unique_ptr<StreamPeer> _console;
    std::unique_ptr<TestClient> _client;
    std::vector<std::string> _commands;
    std::vector<Bytes> _wires;
};

struct CommandCase {
    std::string command;
    std::string plain; // what the server deciphers, padding included
};
const CommandCase kCommands[] = {
    {"abc", std::string("abc\n\n\0\0\0", 8)},
    {"abc\n\n\n", std::string("abc\n\n\0\0\0", 8)},
    {"", std::string("\n\n\0\0\0\0\0\0", 8)},
    {"show", std::string("show\n\n\0\0", 8)},
    {"status\n", "status\n\n"},
    {"select table=leases", std::string("select table=leases\n\n\0\0\0", 24)},
    {"a\nb=c", std::string("a\nb=c\n\n\0", 8)},
};

TEST_F(CRConsoleClientSession, CommandsTravelInSeparatelyEncipheredBlocks) {
    for (const auto& c : kCommands) {
        SCOPED_TRACE(c.command);
        _commands.clear();
        _wires.clear();
        start(replyWith("code=ack\n\n"));
        EXPECT_EQ(client().sendCommand(c.command), 0);
        ASSERT_EQ(_wires.size(), 1u);
        // Every block is enciphered on its own from the zero vector.
        EXPECT_EQ(_wires[0], blockEncrypt(loginKey("pw", true), toBytes(c.plain)));
        EXPECT_EQ(_commands[0], c.plain);
        _client.reset();
        _console.reset();
    }
}

struct ReplyCase {
    const char* name;
    std::string reply;
    int result;
    std::string message;
    std::vector<std::string> records;
};
const ReplyCase kReplies[] = {
    {"ack alone", "code=ack\n\n", 0, "", {"code=ack\n"}},
    {"ack with message", "code=ack\nmessage=done\n\n", 1, "done", {"code=ack\nmessage=done\n"}},
    {"nak in capitals",
     "code=NAK\nmessage=no such table\n\n",
     2,
     "no such table",
     {"code=NAK\nmessage=no such table\n"}},
    {"nak without message", "code=nak\n\n", 2, "", {"code=nak\n"}},
    {"mixed-case ack",
     "Code=x\ncode=AcK\nmessage= spaced \n\n",
     1,
     "spaced",
     {"Code=x\ncode=AcK\nmessage= spaced \n"}},
    {"two records, first sets the result",
     "code=ack\nmessage=a\n-\ncode=ok\n\n",
     1,
     "a",
     {"code=ack\nmessage=a\n", "\ncode=ok\n"}},
    {"refusal followed by a plain ack",
     "code=nak\nmessage=x\n-\ncode=ack\n\n",
     2,
     "",
     {"code=nak\nmessage=x\n", "\ncode=ack\n"}},
    {"records without code",
     "lease=1\n-\nlease=2\n-\nlease=3\n\n",
     0,
     "",
     {"lease=1\n", "\nlease=2\n", "\nlease=3\n"}},
    {"marker without line feed", "a=1\n-b=2\n\n", 0, "", {"a=1\n", "b=2\n"}},
    {"empty reply", "\n\n", 0, "", {"\n"}},
    {"dash inside a value",
     "code=ack\nmessage=x-y\nnote=-\n\n",
     1,
     "x-y",
     {"code=ack\nmessage=x-y\nnote=-\n"}},
    {"code case of the key matters", "CODE=nak\n\n", 0, "", {"CODE=nak\n"}},
};

TEST_F(CRConsoleClientSession, ReplyRecordsDecideTheResult) {
    for (const auto& c : kReplies) {
        SCOPED_TRACE(c.name);
        start(replyWith(c.reply));
        EXPECT_EQ(client().sendCommand("cmd"), c.result);
        EXPECT_EQ(client().message(), c.message);
        EXPECT_EQ(client().recordCount(), c.records.size());
        EXPECT_EQ(client().records, c.records);
        // Every byte read reaches onData, the padding included.
        EXPECT_EQ(client().data.substr(0, c.reply.size()), c.reply);
        EXPECT_EQ(client().data.size() % 8, 0u);
        _client.reset();
        _console.reset();
    }
}

TEST_F(CRConsoleClientSession, AReplyInOddPiecesIsGatheredToWholeBlocks) {
    const std::string reply = "code=ack\nmessage=in pieces\n-\nrow=1\n-\nrow=2\n\n";
    for (const size_t piece : {1u, 3u, 7u, 9u, 13u}) {
        SCOPED_TRACE(piece);
        start([&](PeerSocket& socket, int) {
            socket.recvCommand();
            socket.sendSessionPieces(reply, piece);
            socket.closedByClient();
        });
        EXPECT_EQ(client().sendCommand("cmd"), 1);
        EXPECT_EQ(client().message(), "in pieces");
        EXPECT_EQ(client().recordCount(), 3u);
        _client.reset();
        _console.reset();
    }
}

TEST_F(CRConsoleClientSession, SeveralCommandsOnOneConnection) {
    start([&](PeerSocket& socket, int) {
        for (const char* reply :
             {"code=ack\n\n", "code=nak\nmessage=busy\n\n", "code=ack\nmessage=old\n\n"}) {
            _commands.push_back(socket.recvCommand());
            socket.sendSession(reply);
        }
        socket.closedByClient();
    });
    EXPECT_EQ(client().sendCommand("begin_transaction"), 0);
    EXPECT_EQ(client().sendCommand("sync_x\nquery=1"), 2);
    EXPECT_EQ(client().message(), "busy");
    EXPECT_EQ(client().sendCommand("end_transaction"), 1);
    EXPECT_EQ(client().message(), "old");
    EXPECT_EQ(client().recordCount(), 1u);
    ASSERT_EQ(_commands.size(), 3u);
    EXPECT_EQ(_commands[1].substr(0, 16), "sync_x\nquery=1\n\n");
}

TEST_F(CRConsoleClientSession, ServerClosingBeforeTheReplyGivesThree) {
    start([&](PeerSocket& socket, int) {
        socket.recvCommand();
        socket.close();
    });
    EXPECT_EQ(client().sendCommand("cmd"), 3);
    EXPECT_EQ(client().reconnectQuestions, 1);
    EXPECT_EQ(client().recordCount(), 0u);
}

TEST_F(CRConsoleClientSession, AnUnfinishedBlockIsDroppedNotShownAsText) {
    start([&](PeerSocket& socket, int) {
        socket.recvCommand();
        Bytes wire = blockEncrypt(loginKey("pw", true), toBytes("code=ack"));
        wire.insert(wire.end(), {1, 2, 3, 4});
        socket.sendAll(wire);
        socket.close();
    });
    EXPECT_EQ(client().sendCommand("cmd"), 3);
    EXPECT_EQ(client().data, "code=ack");
}

TEST_F(CRConsoleClientSession, ReadTimeOutFailsWithTheSocketError) {
    start(
        [&](PeerSocket& socket, int) {
            socket.recvCommand();
            socket.closedByClient(); // never answers
        },
        1);
    CException e;
    try {
        client().sendCommand("cmd");
        ADD_FAILURE() << "no failure";
    } catch (CException& caught) {
        e = caught;
    }
    EXPECT_EQ(e.message().text(), "Failed to read from a socket.");
    expectThrownBy(e, "CRConsoleClient::sendCommand");
    EXPECT_NE(e.errorCode(), 0);
    EXPECT_EQ(e.reason().text(), CException::systemErrorText(e.errorCode()));
}

// Far more than the socket buffers of both ends hold.
const size_t kHugeCommand = 32 * 1024 * 1024;

TEST_F(CRConsoleClientSession, ASendThatThePeerStopsTakingEndsAtTheCommandTimeOut) {
    std::atomic<bool> finished{false};
    // The client enciphers the whole command first, which takes seconds on a loaded build.
    start(readNothingUntil(finished), 1);
    CException e;
    try {
        client().sendCommand(std::string(kHugeCommand, 'c'));
        ADD_FAILURE() << "no failure";
    } catch (CException& caught) {
        e = caught;
    }
    finished = true;
    EXPECT_EQ(e.message().text(), "Failed to write to a socket.");
    expectThrownBy(e, "CRConsoleClient::sendCommand");
    EXPECT_EQ(e.errorCode(), ETIME);
    EXPECT_EQ(e.reason().text(), CException::systemErrorText(ETIME));
    EXPECT_EQ(client().reconnectQuestions, 1);
}

/// Tells the peer when it was asked to reconnect.
class ReconnectingClient : public TestClient {
public:
    ReconnectingClient() : TestClient(5, 1) { reconnect = true; }
    bool allowReconnect() override {
        asked = true;
        return TestClient::allowReconnect();
    }
    std::atomic<bool> asked{false};
};

TEST_F(CRConsoleClientSession, ASendThatThePeerStopsTakingIsRetriedOnANewConnection) {
    std::atomic<size_t> received{0};
    ReconnectingClient client;
    LoginScript script;
    // The padded command with its empty line, enciphered.
    const size_t wire = (kHugeCommand + 2 + 7) / 8 * 8;
    StreamPeer console([&](PeerSocket& socket, int index) {
        if (!serveLogin(socket, script))
            return;
        // The client enciphers the whole command before its first byte goes out, which takes
        // seconds on a loaded or instrumented build: the waits for it are generous, and only the
        // client's own command time-out is short.
        const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(120);
        if (index == 0) {
            // Reads nothing until the client has given up on this connection.
            while (!client.asked && std::chrono::steady_clock::now() < giveUp)
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            return;
        }
        socket.setTimeout(120);
        size_t got = 0;
        for (Bytes part; got < wire;) {
            part = socket.recvExact(std::min<size_t>(wire - got, 1 << 20));
            if (part.empty())
                break;
            got += part.size();
        }
        received = got;
        socket.sendSession("code=ack\nmessage=taken\n\n");
    });
    QueryPeer query({{std::to_string(console.port()), ""}}, 2);
    ASSERT_TRUE(client.connect(loopbackWith(query.port())));
    EXPECT_EQ(client.sendCommand(std::string(kHugeCommand, 'c')), 1);
    EXPECT_EQ(client.message(), "taken");
    EXPECT_EQ(received, wire);
    EXPECT_EQ(client.greetings.size(), 2u);
}

/// Reads until the deciphered session text holds `count` commands; the text, padding included.
std::string recvCommands(PeerSocket& socket, size_t count) {
    std::string text;
    const auto commands = [&text] {
        size_t n = 0;
        for (size_t at = text.find("\n\n"); at != std::string::npos; at = text.find("\n\n", at + 2))
            ++n;
        return n;
    };
    while (commands() < count) {
        const std::string more = socket.recvCommand();
        if (more.empty())
            break;
        text += more;
    }
    return text;
}

// A transaction's commands go out before any reply; the replies are taken one by one in the
// order of the commands, each with its own records.
TEST_F(CRConsoleClientSession, PostedCommandsTakeTheirRepliesInOrder) {
    const std::vector<std::string> commands = {
        "begin_transaction", "sync_keyvalue\n_event_operation=add\nquery=134\nquery.KKEY=a",
        "sync_keyvalue\n_event_operation=add\nquery=134\nquery.KKEY=b", "set_context=6",
        "end_transaction"};
    std::string received;
    start([&](PeerSocket& socket, int) {
        received = recvCommands(socket, commands.size());
        // Each reply padded to whole blocks on its own, as a console writes them; the last
        // three in one write.
        socket.sendSession("code=ack\n\n");
        socket.sendSession("code=ack\nmessage=old\n-\nrow=1\n\n");
        const std::string rest[] = {"code=nak\nmessage=busy\n\n", "code=ack\n\n",
                                    "code=ack\nmessage=done\n\n"};
        Bytes wire;
        for (const std::string& reply : rest) {
            const Bytes block = blockEncrypt(loginKey("pw", true), toBytes(reply));
            wire.insert(wire.end(), block.begin(), block.end());
        }
        socket.sendAll(wire);
        socket.closedByClient();
    });
    for (const std::string& c : commands)
        client().postCommand(c);
    EXPECT_EQ(client().unanswered(), commands.size());
    struct Expected {
        int result;
        const char* message;
        uint64_t records;
    };
    const Expected expected[] = {
        {0, "", 1}, {1, "old", 2}, {2, "busy", 1}, {0, "", 1}, {1, "done", 1}};
    for (const Expected& e : expected) {
        EXPECT_EQ(client().takeReply(), e.result);
        EXPECT_EQ(client().message(), e.message);
        EXPECT_EQ(client().recordCount(), e.records);
    }
    EXPECT_EQ(client().unanswered(), 0u);
    std::string sent;
    for (const std::string& c : commands) {
        sent += c + "\n\n";
        sent.resize((sent.size() + 7) / 8 * 8, '\0');
    }
    EXPECT_EQ(received, sent);
}

// A peer that hangs up with replies owed: the first missing one is Closed, the connection is
// given up and nothing stays unanswered, so that the next command cannot take a stale reply.
TEST_F(CRConsoleClientSession, APeerClosingWithRepliesOwedLeavesNoneUnanswered) {
    start([&](PeerSocket& socket, int) {
        recvCommands(socket, 4);
        socket.sendSession("code=ack\n\ncode=ack\nmessage=old\n\n");
        socket.close();
    });
    for (int i = 0; i < 4; ++i)
        client().postCommand("sync_x\nquery.OID=" + std::to_string(i + 16));
    EXPECT_EQ(client().takeReply(), 0);
    EXPECT_EQ(client().takeReply(), 1);
    EXPECT_EQ(client().takeReply(), 3);
    EXPECT_EQ(client().unanswered(), 0u);
    const CException e =
        expectFailure([&] { client().takeReply(); }, "Failed to read from a socket.",
                      "No command waits for its reply.");
    expectThrownBy(e, "CRConsoleClient::takeReply");
}

// A peer that stops reading cannot make posting wait beyond the command time-out: the post
// fails, the connection is given up, nothing is held for it.
TEST_F(CRConsoleClientSession, APostThatThePeerStopsTakingEndsAtTheCommandTimeOut) {
    std::atomic<bool> finished{false};
    start(readNothingUntil(finished), 1);
    client().postCommand("begin_transaction");
    CException e;
    try {
        client().postCommand(std::string(kHugeCommand, 'c'));
        ADD_FAILURE() << "no failure";
    } catch (CException& caught) {
        e = caught;
    }
    finished = true;
    EXPECT_EQ(e.message().text(), "Failed to write to a socket.");
    expectThrownBy(e, "CRConsoleClient::postCommand");
    EXPECT_EQ(e.errorCode(), ETIME);
    EXPECT_EQ(client().unanswered(), 0u);
    EXPECT_EQ(client().reconnectQuestions, 0);
}

TEST_F(CRConsoleClientSession, EndlessRecordIsRefused) {
    start([&](PeerSocket& socket, int) {
        socket.recvCommand();
        const std::string line(4096, 'r');
        for (int i = 0; i < 300 && socket.sendSession(line); ++i) {
        }
    });
    const CException e = expectFailure([&] { client().sendCommand("cmd"); },
                                       "Failed to read from a socket.", "The reply is too long.");
    expectThrownBy(e, "CRConsoleClient::sendCommand");
}

TEST_F(CRConsoleClientSession, ArbitraryReplyBytesNeverBreakTheClient) {
    std::mt19937 random(20240611);
    static const char kAlphabet[] = "\n\n\n--==ackACKnakcodemessage \0\x01\xff";
    const std::string alphabet(kAlphabet, sizeof kAlphabet - 1);
    for (int round = 0; round < 60; ++round) {
        std::string reply;
        const size_t length = random() % 600;
        for (size_t i = 0; i < length; ++i)
            reply += round % 2 ? alphabet[random() % alphabet.size()]
                               : static_cast<char>(random() % 256);
        const bool raw = round % 3 == 0;
        start([&](PeerSocket& socket, int) {
            socket.recvCommand();
            if (raw)
                socket.sendAll(toBytes(reply)); // not enciphered at all
            else
                socket.sendSession(reply);
            socket.close();
        });
        const int result = client().sendCommand("cmd");
        EXPECT_GE(result, 0) << round;
        EXPECT_LE(result, 3) << round;
        _client.reset();
        _console.reset();
    }
}

TEST_F(CRConsoleClientSession, ReconnectsAndSendsTheCommandAgain) {
    LoginScript script;
    StreamPeer console([&](PeerSocket& socket, int index) {
        if (!serveLogin(socket, script))
            return;
        _commands.push_back(socket.recvCommand());
        if (index == 0)
            return; // drops the first connection after the command
        socket.sendSession("code=ack\nmessage=second\n\n");
        socket.closedByClient();
    });
    QueryPeer query({{std::to_string(console.port()), ""}}, 2);
    TestClient client;
    client.reconnect = true;
    ASSERT_TRUE(client.connect(loopbackWith(query.port())));
    EXPECT_EQ(client.sendCommand("replicate"), 1);
    EXPECT_EQ(client.message(), "second");
    ASSERT_EQ(_commands.size(), 2u);
    EXPECT_EQ(_commands[0], _commands[1]);
    EXPECT_EQ(client.greetings.size(), 2u);
    EXPECT_EQ(query.payloads().size(), 2u);
}

TEST_F(CRConsoleClientSession, ReconnectCancelledByTheCredentials) {
    LoginScript script;
    StreamPeer console([&](PeerSocket& socket, int) {
        if (!serveLogin(socket, script))
            return;
        socket.recvCommand();
    });
    QueryPeer query({{std::to_string(console.port()), ""}}, 2);
    TestClient client;
    client.reconnect = true;
    client.passwordsAllowed = 1;
    ASSERT_TRUE(client.connect(loopbackWith(query.port())));
    const CException e =
        expectFailure([&] { client.sendCommand("cmd"); }, "Failed to reconnect to remote server.",
                      "Reconnect cancelled by user request.");
    expectThrownBy(e, "CRConsoleClient::sendCommand");
}

TEST(CRConsoleClientClear, CommandsAndRepliesTravelAsTheyAre) {
    std::vector<std::string> commands;
    StreamPeer console([&](PeerSocket& socket, int) {
        socket.sendSession(std::string("Hello\n\n\0\0\0", 10));
        commands.push_back(socket.recvCommand());
        socket.sendSessionPieces("code=ack\nmessage=clear\n-\nx=1\n\n", 5);
        commands.push_back(socket.recvCommand());
        socket.sendSession("code=nak\n\n");
        socket.closedByClient();
    });
    QueryPeer query({{std::to_string(console.port()) + ",clear", ""}});
    TestClient client;
    client.secret = "never asked";
    ASSERT_TRUE(client.connect(loopbackWith(query.port())));
    EXPECT_EQ(client.passwordCalls, 0);
    EXPECT_EQ(client.greetings, std::vector<std::string>{"Hello\n\n"});
    EXPECT_EQ(client.sendCommand("abc"), 1);
    EXPECT_EQ(client.recordCount(), 2u);
    EXPECT_EQ(client.sendCommand("def\n"), 2);
    ASSERT_EQ(commands.size(), 2u);
    EXPECT_EQ(commands[0], "abc\n\n");
    EXPECT_EQ(commands[1], "def\n\n");
}

TEST(CRConsoleClientClear, DirectConnectKeepsTheLastAnnouncedMode) {
    StreamPeer console([&](PeerSocket& socket, int) {
        socket.sendSession("Hi\n\n");
        socket.closedByClient();
    });
    QueryPeer query({{std::to_string(console.port()) + ",clear", ""}});
    TestClient client;
    ASSERT_TRUE(client.connect(loopbackWith(query.port())));
    client.close();
    ASSERT_TRUE(client.directConnect(CEndpoint(console.endpoint())));
    EXPECT_FALSE(client.isEncrypted());
    EXPECT_EQ(client.greetings.size(), 2u);
}

} // namespace
