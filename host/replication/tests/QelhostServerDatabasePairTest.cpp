// host/replication/tests/QelhostServerDatabasePairTest.cpp
// Two replicating hosts, one with its database embedded and one with its database on a
// Firebird server of the test's own: changes go both ways, and a transaction sent while the
// server is away is applied whole once it is back, and lease queries are answered again.
#include "host/tests/support/FbServerProcess.h"
#include "host/replication/tests/support/ReplicationHostSetup.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <string>
#include <vector>

using namespace qel::host::test;

namespace {

const char* const kProcessed = "has processed file";

// A DHCPv4 lease query (RFC 4388) by the address, as a relay on 127.0.0.1 sends it to the host;
// the answer's message type, 0 when none came within two seconds.
int leaseQuery(const HostSetup& h, const char* address) {
    std::vector<unsigned char> packet(240, 0);
    packet[0] = 1; // BOOTREQUEST
    packet[1] = 1;
    packet[2] = 6;
    packet[4] = 0x4c;
    packet[5] = 0x51;
    ::inet_pton(AF_INET, address, &packet[12]);     // ciaddr
    ::inet_pton(AF_INET, "127.0.0.1", &packet[24]); // giaddr
    const unsigned char cookie[] = {99, 130, 83, 99};
    std::copy(cookie, cookie + 4, packet.begin() + 236);
    packet.insert(packet.end(), {53, 1, 10, 255}); // DHCPLEASEQUERY
    const int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    sockaddr_in local{};
    local.sin_family = AF_INET;
    local.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(fd, reinterpret_cast<sockaddr*>(&local), sizeof local);
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(h.dhcpPort);
    ::inet_pton(AF_INET, h.address.c_str(), &to.sin_addr);
    ::sendto(fd, packet.data(), packet.size(), 0, reinterpret_cast<sockaddr*>(&to), sizeof to);
    pollfd wait{fd, POLLIN, 0};
    unsigned char answer[1500];
    const ssize_t n = ::poll(&wait, 1, 2000) > 0 ? ::recv(fd, answer, sizeof answer, 0) : -1;
    ::close(fd);
    for (ssize_t at = 240; at + 2 < n && answer[at] != 255;)
        if (answer[at] == 0)
            ++at;
        else if (answer[at] == 53)
            return answer[at + 2];
        else
            at += 2 + answer[at + 1];
    return 0;
}

// Every key/value and user account of a host, one row each.
Lines state(HostSetup& h) {
    Lines rows = h.rows("'kv', KKEY, CAST(KVALUE AS VARCHAR(255)) FROM qel_keyvalues ORDER BY KKEY");
    const Lines users = h.rows("'user', NAME, DESCRIPTION FROM qel_user_accounts ORDER BY NAME");
    rows.insert(rows.end(), users.begin(), users.end());
    return rows;
}

class QelhostServerDatabasePair : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(server.start());
        b.useServer(server.hostname(), FbServerProcess::kUser, server.password());
        ASSERT_NO_FATAL_FAILURE(makePeers(a, b));
    }

    FbServerProcess server;
    HostSetup a{1, "127.0.0.2", "sync.interval=1\n"};
    HostSetup b{2, "127.0.0.3", "sync.interval=1\n"};
};

TEST_F(QelhostServerDatabasePair, ReplicatesBothWaysAndEndsEqualRowForRow) {
    const std::string user = "query=130\nquery.NAME=dee\n";
    {
        std::unique_ptr<HostProcess> hostA, hostB;
        ASSERT_NO_FATAL_FAILURE(startBoth(a, b, hostA, hostB));
        size_t before = hostA->linesHolding(kProcessed);
        a.send({"set_context=4", "begin_transaction",
                record("add", "a", "class=c\nkey=a\nvalue=from-a\n", 1),
                record("add", "b", "class=c\nkey=b\nvalue=from-a\n", 1),
                change("user_account", "add", 1, user, "description=from-a\nname=dee\n"),
                "end_transaction"});
        reached(*hostA, a, "b", before);
        before = hostB->linesHolding(kProcessed);
        b.send({"set_context=4", record("add", "c", "class=c\nkey=c\nvalue=from-b\n", 2),
                record("modify", "a", "class=c\nkey=a\nvalue=changed-on-b\n", 2),
                change("user_account", "modify", 2, user, "description=changed-on-b\nname=dee\n"),
                record("del", "b", "", 2)});
        reached(*hostB, b, "a", before);
        EXPECT_TRUE(a.drained("b"));
        hostA->signal(SIGTERM);
        hostB->signal(SIGTERM);
        EXPECT_EQ(hostA->wait(), 0) << hostA->output();
        EXPECT_EQ(hostB->wait(), 0) << hostB->output();
    }
    const Lines expected = {"kv|a|changed-on-b", "kv|c|from-b", "user|dee|changed-on-b"};
    EXPECT_EQ(state(a), expected);
    EXPECT_EQ(state(b), expected);
}

TEST_F(QelhostServerDatabasePair, AttachesAgainAfterTheServerIsKilledAndTakesTheTransactionResent) {
    const int kLeaseUnknown = 12;
    b.addPlugin("bindprobe.so",
                (std::filesystem::path(QEL_DB_PLUGIN).parent_path() / "libbindprobe.so").string());
    std::unique_ptr<HostProcess> hostA, hostB;
    ASSERT_NO_FATAL_FAILURE(startBoth(a, b, hostA, hostB));
    // B answers lease queries from its database on the server.
    EXPECT_EQ(leaseQuery(b, "10.9.9.9"), kLeaseUnknown) << hostB->output();
    size_t before = hostA->linesHolding(kProcessed);
    a.send({"set_context=4", record("add", "first", "class=c\nkey=first\nvalue=1\n", 1)});
    reached(*hostA, a, "b", before);
    server.kill();
    // Sent while the server is away: B cannot commit it and refuses it, A keeps it.
    before = hostA->linesHolding(kProcessed);
    a.send({"set_context=4", "begin_transaction",
            record("add", "t1", "class=c\nkey=t1\nvalue=whole\n", 1),
            record("add", "t2", "class=c\nkey=t2\nvalue=whole\n", 1),
            record("add", "t3", "class=c\nkey=t3\nvalue=whole\n", 1), "end_transaction"});
    ASSERT_TRUE(hostB->readUntilCount("(warning) host_db: Lost database '", 1, 60000))
        << hostB->output();
    // A's log to B holds the transaction until B takes it.
    EXPECT_TRUE(HostSetup::eventually(600, [&] {
        return !HostSetup::isDrained(a.folder.file("storage/sync/b"));
    }));
    // B refuses it, and A sends it again.
    ASSERT_TRUE(hostA->readUntilCount("(error) leasecast: Failed to send command 'sync_keyvalue",
                                      2, 60000))
        << hostA->output();
    ASSERT_TRUE(server.start());
    ASSERT_TRUE(hostB->readUntil("(info) host_db: Attached again to database '" +
                                 server.address(b.database()) + "'."))
        << hostB->output();
    reached(*hostA, a, "b", before, 60);
    // Each of B's connections attaches again at its next use, after its back-off.
    EXPECT_TRUE(HostSetup::eventually(
        300, [&] { return leaseQuery(b, "10.9.9.9") == kLeaseUnknown; }))
        << hostB->output();
    EXPECT_EQ(state(b), (Lines{"kv|first|1", "kv|t1|whole", "kv|t2|whole", "kv|t3|whole"}))
        << hostB->output();
    // B goes on serving and stops as usual.
    hostB->signal(SIGTERM);
    EXPECT_EQ(hostB->wait(), 0) << hostB->output();
    hostA->signal(SIGTERM);
    EXPECT_EQ(hostA->wait(), 0) << hostA->output();
}

} // namespace
