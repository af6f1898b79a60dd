// host/replication/tests/QelhostServerOutageTest.cpp
// A host with its database on a Firebird server of the test's own, the server killed and
// started again while lease queries of every kind of both families and console writes arrive:
// each kind is answered again soon after the server is back, and the log says once that the
// database is away and once that it is back.
#include "class_a/standard/tests/support/TimeFactor.h"
#include "class_b/dhcp/dhcp_base/tests/support/LeaseQueryWire.h"
#include "host/replication/tests/support/ReplicationHostSetup.h"
#include "host/tests/support/FbServerProcess.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

using namespace qel::host::test;

namespace {

using Clock = std::chrono::steady_clock;

/// One kind of request the host answers from its database.
struct Kind {
    const char* name;
    int family; // 4 or 6: a lease query of the family; 0: a console write
};
const Kind kKinds[] = {
    {"v4 by address", 4},   {"v4 by client id", 4}, {"v4 by hardware address", 4},
    {"v6 by address", 6},   {"v6 by client id", 6}, {"console write", 0},
};

class QelhostServerOutage : public ::testing::Test {
protected:
    void SetUp() override {
        queries = qel::test::scapyLeaseQueries();
        ASSERT_FALSE(queries.empty()) << "lq_queries.py did not run (python3-scapy missing?)";
        ASSERT_TRUE(server.start());
        h.useServer(server.hostname(), FbServerProcess::kUser, server.password());
        h.addPlugin("bindprobe.so",
                    (std::filesystem::path(QEL_DB_PLUGIN).parent_path() / "libbindprobe.so")
                        .string());
        HostProcess once(h.args(true));
        ASSERT_EQ(once.wait(), 0) << once.output();
    }

    /// Whether the kind's request was answered (a lease query within the wait, a console
    /// write acknowledged); each from a socket of its own, so that no late answer of an
    /// earlier request counts.
    bool answered(const Kind& kind, int milliseconds = 500) {
        if (kind.family == 0)
            return write();
        Client from(kind.family, kind.family == 4 ? h.dhcpPort : h.dhcp6Port);
        const std::vector<unsigned char>& query = queries.at(kind.name);
        from.send(query.data(), query.size());
        std::string answer;
        return from.receive(answer, milliseconds);
    }
    /// A console session that applies one key/value record, as qelconsole runs one; the
    /// refusal's text is kept.
    bool write() {
        PeerClient peer("pw", "sync", 5);
        if (!peer.directConnect(qel::CEndpoint(h.address + ":" + std::to_string(h.consolePort)))) {
            refusal = "no connection";
            return false;
        }
        const std::string key = "k" + std::to_string(++writes);
        for (const std::string& command :
             {std::string("set_context=4"), record("add", key, "class=c\nkey=" + key + "\nvalue=v\n", 2)})
            if (peer.sendCommand(command) != qel::CRConsoleClient::Success) {
                refusal = peer.message();
                return false;
            }
        ++acknowledged;
        return true;
    }

    qel::test::LeaseQueries queries;
    FbServerProcess server;
    HostSetup h{1, "127.0.0.1", "", true};
    int writes = 0;
    int acknowledged = 0;
    std::string refusal;
};

TEST_F(QelhostServerOutage, AnswersEveryKindAgainSoonAfterTheServerIsBack) {
    HostProcess host(h.args());
    ASSERT_NO_FATAL_FAILURE(serves(host));
    for (const Kind& kind : kKinds)
        EXPECT_TRUE(answered(kind, 5000 * qel::test::timeFactor())) << kind.name << "\n"
                                                                   << host.output();
    server.kill();
    // Requests of every kind keep coming while the server is away: none is answered, and the
    // console names the server it cannot reach.
    const std::string lost = "(warning) host_db: Lost database '" + server.address(h.database()) +
                             "'; attaching again.";
    for (int round = 0; round < 6 || host.linesHolding(lost) == 0; ++round) {
        ASSERT_LT(round, 200) << host.output();
        for (const Kind& kind : kKinds)
            EXPECT_FALSE(answered(kind, 100)) << kind.name;
    }
    EXPECT_EQ(refusal, "Unable to initialize database 'peer'. (The database server '" +
                           server.hostname() + "' cannot be reached.)");
    ASSERT_TRUE(server.start());
    const auto back = Clock::now();
    const auto bound = std::chrono::seconds(5) * qel::test::timeFactor();
    std::map<std::string, double> seconds;
    for (bool all = false; !all && Clock::now() - back < 2 * bound;) {
        all = true;
        for (const Kind& kind : kKinds)
            if (seconds.count(kind.name) == 0) {
                if (answered(kind, 200))
                    seconds[kind.name] =
                        std::chrono::duration<double>(Clock::now() - back).count();
                else
                    all = false;
            }
    }
    for (const Kind& kind : kKinds) {
        SCOPED_TRACE(kind.name);
        ASSERT_EQ(seconds.count(kind.name), 1u) << host.output();
        EXPECT_LT(seconds[kind.name], std::chrono::duration<double>(bound).count());
    }
    const std::string again =
        "(info) host_db: Attached again to database '" + server.address(h.database()) + "'.";
    ASSERT_TRUE(host.readUntilCount(again, 1, 10000)) << host.output();
    // Once each, however many of the host's connections found the server away.
    EXPECT_EQ(host.linesHolding("(warning) host_db: Lost database '"), 1u) << host.output();
    EXPECT_EQ(host.linesHolding("host_db: Attached again to database '"), 1u) << host.output();
    EXPECT_EQ(host.linesHolding("deemed unusable"), 0u) << host.output();
    // A query dropped while the database is away says nothing more.
    EXPECT_EQ(linesStartingWith(host.output(), {"(error)"}), Lines{}) << host.output();
    host.signal(SIGTERM);
    EXPECT_EQ(host.wait(), 0) << host.output();
    // Every acknowledged write is stored.
    EXPECT_EQ(h.rows("COUNT(*) FROM qel_keyvalues WHERE KCLASS = 'c'"),
              Lines{std::to_string(acknowledged)});
}

} // namespace
