// host/console/tests/CRConsoleServerTest.cpp
// The framework's console client against the host's console server, over loopback.
#include "host/console/CRConsoleServer.h"

#include "class_a/rconsole_base/CExNoResponse.h"
#include "class_a/rconsole_base/CRConsoleClient.h"
#include "class_a/security/CBlowfish.h"
#include "class_a/standard/CEndpoint.h"
#include "class_a/standard/CHexStore.h"
#include "class_a/standard/CStringMap.h"
#include "class_a/standard/tests/ExpectFailure.h"
#include "host/CHostController.h"
#include "host/tests/HostTestSupport.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <chrono>
#include <netinet/in.h>
#include <poll.h>
#include <random>
#include <string>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <vector>

using qel::CBlowfish;
using qel::CEndpoint;
using qel::CException;
using qel::CExNoResponse;
using qel::CHexStore;
using qel::CRConsoleClient;
using qel::CStringMap;
using qel::host::CHostController;
using qel::host::CRConsoleServer;
using qel::host::test::TempFolder;
using qel::test::expectFailure;

namespace {

using Reply = CRConsoleServer::Reply;

uint16_t freePort() {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    ::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
    socklen_t length = sizeof a;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &length);
    ::close(fd);
    return ntohs(a.sin_port);
}

class PeerClient : public CRConsoleClient {
public:
    explicit PeerClient(std::string secret, std::string user = "peer", int timeouts = 5)
        : CRConsoleClient("QEL DHCP", 9, 9, timeouts, timeouts), secret(std::move(secret)),
          user(std::move(user)) {}

    bool password(std::string& out) override {
        ++passwordCalls;
        if (passwordsAllowed >= 0 && passwordCalls > passwordsAllowed)
            return false;
        out = secret;
        return true;
    }
    bool userName(std::string& out) override {
        out = user;
        return true;
    }
    void onGreeting(const std::string& text) override { greeting = text; }
    void onData(const char*, int32_t) override {}
    void onRecord(const std::string& record) override { records.emplace_back(record, "\n"); }
    bool allowReconnect() override { return reconnect; }

    std::string secret;
    std::string user;
    int passwordCalls = 0;
    int passwordsAllowed = -1;
    bool reconnect = false;
    std::string greeting;
    std::vector<CStringMap> records;
};

/// A running server with its query port on loopback.
class CRConsoleServerLoopback : public ::testing::Test {
protected:
    void SetUp() override { server.setPassword("s3cret pass"); }

    void startServer() {
        console = server.start(CEndpoint("127.0.0.1:0"));
        query = server.openQueryPort(CEndpoint("127.0.0.1:0"));
    }
    std::string queryText() const { return query.string(); }

    CRConsoleServer server;
    CEndpoint console;
    CEndpoint query;
};

TEST_F(CRConsoleServerLoopback, ClientLogsInAndGetsEachScriptedAnswer) {
    startServer();
    server.script(Reply::acknowledge());
    server.script(Reply::stale("Record is older than the stored one."));
    server.script(Reply::refuse("Unknown table."));
    PeerClient client("s3cret pass");
    ASSERT_TRUE(client.connect(queryText()));
    EXPECT_TRUE(client.isEncrypted());
    EXPECT_EQ(client.greeting, "Remote console ready.\n\n");

    struct Step {
        std::string command;
        int result;
        std::string message;
    };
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
        EXPECT_EQ(client.recordCount(), 1u);
    }
    EXPECT_EQ(server.commands(),
              (std::vector<std::string>{"begin_transaction",
                                        "sync_lease\nquery=address='192.0.2.1'\n_event_server=1",
                                        "select\ntable=nothing", "end_transaction"}));
    EXPECT_EQ(server.users(), std::vector<std::string>{"peer"});
    EXPECT_EQ(server.acceptedLogins(), 1);
}

TEST_F(CRConsoleServerLoopback, HandlerRepliesWithSeveralRecords) {
    server.setHandler([](const std::string& user, const std::string& command) {
        Reply reply;
        for (int i = 1; i <= 3; ++i) {
            CStringMap record;
            record.set("row", std::to_string(i));
            record.set("user", user);
            record.set("echo", command); // two lines: they must not break the record
            reply.records.push_back(record);
        }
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
        EXPECT_EQ(client.records[i].get("echo"), "list all");
    }
}

TEST_F(CRConsoleServerLoopback, WrongPasswordIsRefused) {
    startServer();
    PeerClient client("s3cret paX");
    const std::string endpoint = console.string();
    expectFailure([&] { client.connect(queryText()); },
                  "Failed to login to remote server '" + endpoint + "'.",
                  "The password is incorrect.");
    EXPECT_EQ(server.refusedLogins(), 1);
    EXPECT_EQ(server.acceptedLogins(), 0);
    EXPECT_TRUE(server.commands().empty());
}

TEST_F(CRConsoleServerLoopback, ShortPasswordBlocksCompareSevenCharacters) {
    server.setLongPasswords(false);
    server.setPassword("longpassword");
    startServer();
    struct Case {
        const char* password;
        bool accepted;
    };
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

TEST_F(CRConsoleServerLoopback, EmptyPasswordsOnBothSidesAreOneBlank) {
    server.setPassword("");
    startServer();
    PeerClient client("");
    EXPECT_TRUE(client.connect(queryText()));
    PeerClient blank(" ");
    EXPECT_TRUE(blank.connect(queryText()));
}

TEST_F(CRConsoleServerLoopback, RetryLoginEndsWhenTheClientWithholdsThePassword) {
    startServer();
    PeerClient client("wrong");
    client.setRetry(true);
    client.passwordsAllowed = 3;
    EXPECT_FALSE(client.connect(queryText()));
    EXPECT_EQ(client.loginFailures(), 3);
    // The fourth connection was closed before any login block was answered.
    for (int i = 0; i < 500 && server.refusedLogins() < 4; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    EXPECT_EQ(server.refusedLogins(), 4);
}

TEST_F(CRConsoleServerLoopback, ClearModeIsAnnouncedAndSkipsTheLogin) {
    server.setEncrypted(false);
    startServer();
    EXPECT_EQ(server.queryAnswer(), std::to_string(console.port()) + ",clear");
    server.script(Reply::stale("old"));
    PeerClient client("not asked");
    ASSERT_TRUE(client.connect(queryText()));
    EXPECT_FALSE(client.isEncrypted());
    EXPECT_EQ(client.passwordCalls, 0);
    EXPECT_EQ(client.sendCommand("x"), 1);
    EXPECT_EQ(client.message(), "old");
    EXPECT_EQ(server.users(), std::vector<std::string>{""});
}

TEST_F(CRConsoleServerLoopback, DroppedConnectionGivesThreeWithoutReconnect) {
    startServer();
    server.script(Reply::dropConnection());
    PeerClient client("s3cret pass");
    ASSERT_TRUE(client.connect(queryText()));
    EXPECT_EQ(client.sendCommand("replicate"), 3);
    EXPECT_EQ(server.commands(), std::vector<std::string>{"replicate"});
}

TEST_F(CRConsoleServerLoopback, DroppedConnectionIsReconnectedWhenAllowed) {
    startServer();
    server.script(Reply::dropConnection());
    server.script(Reply::stale("second"));
    PeerClient client("s3cret pass");
    client.reconnect = true;
    ASSERT_TRUE(client.connect(queryText()));
    EXPECT_EQ(client.sendCommand("replicate"), 1);
    EXPECT_EQ(client.message(), "second");
    EXPECT_EQ(server.commands(), (std::vector<std::string>{"replicate", "replicate"}));
    EXPECT_EQ(server.acceptedLogins(), 2);
}

TEST_F(CRConsoleServerLoopback, StoppedServerClosesTheSession) {
    startServer();
    PeerClient client("s3cret pass");
    ASSERT_TRUE(client.connect(queryText()));
    server.stop();
    EXPECT_EQ(client.sendCommand("ping"), 3);
}

TEST_F(CRConsoleServerLoopback, HandlerFailureBecomesARefusal) {
    server.setHandler([](const std::string&, const std::string&) -> Reply {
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
    std::mt19937 random(7);
    for (int round = 0; round < 20; ++round) {
        const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_port = htons(console.port());
        ::inet_pton(AF_INET, "127.0.0.1", &a.sin_addr);
        ASSERT_EQ(::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
        std::vector<unsigned char> junk(random() % 3000);
        for (auto& byte : junk)
            byte = static_cast<unsigned char>(random());
        (void)::send(fd, junk.data(), junk.size(), MSG_NOSIGNAL);
        ::close(fd);
    }
    PeerClient client("s3cret pass");
    ASSERT_TRUE(client.connect(queryText()));
    EXPECT_EQ(client.sendCommand("ping"), 0);
    EXPECT_EQ(server.acceptedLogins(), 1);
}

/// A plain TCP connection to the console, for bytes no client would send.
int rawConnection(uint16_t port) {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(port);
    ::inet_pton(AF_INET, "127.0.0.1", &a.sin_addr);
    EXPECT_EQ(::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
    timeval limit{5, 0};
    ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
    return fd;
}

/// Everything the server sends until it closes (or goes quiet for five seconds).
std::string readToEnd(int fd) {
    std::string text;
    char buffer[4096];
    ssize_t count;
    while ((count = ::recv(fd, buffer, sizeof buffer, 0)) > 0)
        text.append(buffer, static_cast<size_t>(count));
    return text;
}

TEST_F(CRConsoleServerLoopback, ClearCommandsMayArriveByteByByte) {
    server.setEncrypted(false);
    server.script(Reply::refuse("first"));
    startServer();
    const int fd = rawConnection(console.port());
    const std::string commands = "one\nline\n\ntwo\n\n";
    for (const char c : commands) {
        ASSERT_EQ(::send(fd, &c, 1, MSG_NOSIGNAL), 1);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ::shutdown(fd, SHUT_WR);
    EXPECT_EQ(readToEnd(fd), "Remote console ready.\n\ncode=nak\nmessage=first\n\ncode=ack\n\n");
    ::close(fd);
    EXPECT_EQ(server.commands(), (std::vector<std::string>{"one\nline", "two"}));
}

TEST_F(CRConsoleServerLoopback, EndlessCommandDropsTheConnection) {
    server.setEncrypted(false);
    startServer();
    const int fd = rawConnection(console.port());
    const std::string block(64 * 1024, 'x');
    size_t sent = 0;
    while (sent <= CRConsoleServer::kMaxPendingCommand + block.size()) {
        const ssize_t count = ::send(fd, block.data(), block.size(), MSG_NOSIGNAL);
        if (count <= 0)
            break;
        sent += static_cast<size_t>(count);
    }
    // The greeting, then the server hangs up without a reply.
    EXPECT_EQ(readToEnd(fd), "Remote console ready.\n\n");
    ::close(fd);
    EXPECT_TRUE(server.commands().empty());
}

TEST_F(CRConsoleServerLoopback, StartsOnlyOnce) {
    startServer();
    expectFailure([&] { server.start(CEndpoint("127.0.0.1:0")); },
                  "Cannot start the remote console.", "The console is running already.");
}

TEST(CRConsoleServerController, TakesPasswordModeAndPortFromTheConfiguration) {
    TempFolder folder;
    CBlowfish().create_key_file(folder.path(), "private_key.bin");
    CBlowfish cipher;
    cipher.init_from_file(folder.path(), "private_key.bin", 1024);
    CHexStore stored(uint64_t(0), std::string("-"));
    cipher.encrypt_string("from the key file", stored);

    CHostController controller("");
    controller.settings().set("system.storage.path", folder.path());
    controller.settings().set("rconsole.password", stored.string());
    controller.settings().set("rconsole.encryption", "Clear");

    CRConsoleServer server;
    server.configure(controller);
    EXPECT_FALSE(server.isEncrypted());
    const uint16_t port = freePort();
    controller.settings().set("rconsole.encryption", "blowfish");
    controller.settings().set("rconsole.port", std::to_string(port));
    server.configure(controller);
    EXPECT_TRUE(server.isEncrypted());

    const CEndpoint console = server.start();
    EXPECT_EQ(console.port(), port);
    server.registerQuery(controller);
    std::string answer;
    ASSERT_TRUE(controller.lookupQueryResponse("config_port", 11, answer));
    EXPECT_EQ(answer, std::to_string(console.port()));

    const CEndpoint query = server.openQueryPort(CEndpoint("127.0.0.1:0"));
    PeerClient client("from the key file");
    ASSERT_TRUE(client.connect(query.string()));
    EXPECT_EQ(client.sendCommand("ping"), 0);
}

} // namespace
