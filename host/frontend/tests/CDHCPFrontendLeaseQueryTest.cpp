// host/frontend/tests/CDHCPFrontendLeaseQueryTest.cpp
// Lease queries built by scapy go to the host over loopback; the answers are decoded by tshark.
#include "host/frontend/CDHCPFrontend.h"

#include "class_a/standard/tests/support/TemporaryFolder.h"
#include "class_b/dhcp/dhcp_base/tests/support/LeaseQueryWire.h"
#include "host/frontend/CDHCPEngine.h"
#include "host/frontend/tests/support/FrontendTestSupport.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

using namespace qel;

using namespace qel::host::test;
using qel::test::scapyLeaseQueries;

namespace {

class LeaseQueryFixture : public FrontendBase {
protected:
    void SetUp() override {
        queries = scapyLeaseQueries();
        ASSERT_FALSE(queries.empty()) << "lq_queries.py did not run (python3-scapy missing?)";
        open({std::string(QEL_FIXTURE_DIR) + "/tallyneeds.so",
              std::string(QEL_PLUGIN_DIR) + "/libbindprobe.so"});
        ASSERT_EQ(controller.findPlugins("CIBindprobeFactory").size(), 1u);
    }

    using Case = qel::test::WireCase;

    /// Sends every case's query from the family's loopback client, then decodes the answers.
    void check(int family, const std::vector<Case>& cases) {
        Client from = client(family);
        qel::test::checkAnswers(
            family, queries, cases, folder.path("answers.pcap"),
            [&](const Case& c, const std::vector<unsigned char>& query, std::string& answer) {
                deliver(family, from, query);
                return from.receive(answer, c.decoded.empty() ? 100 : 2000);
            });
    }

    qel::test::LeaseQueries queries;
    qel::test::TemporaryFolder folder{"qel-leasequery"};
};

} // namespace

TEST_F(LeaseQueryFixture, AnswersDHCPv4QueriesItHasNoBindingForAndDropsTheUnanswerable) {
    check(4, {
                 {"v4 by unknown client id",
                  {"(53) DHCP Message Type (Lease Unknown)", "Lease Unknown (12)",
                   "Relay agent IP address: 127.0.0.1", "Client IP address: 0.0.0.0"},
                  {"Option: (91)", "Option: (92)", "Option: (55)"}},
                 {"v4 by unknown hardware address",
                  {"Lease Unknown (12)", "Client MAC address: 00:99:99:99:99:99"},
                  {"Option: (91)"}},
                 {"v4 without giaddr", {}},
                 {"v4 without any key", {}},
             });
    EXPECT_EQ(engine(4).counts().leaseQueries, 4u);
    EXPECT_EQ(engine(4).counts().served, 0u) << "lease queries are not client traffic";
}

TEST_F(LeaseQueryFixture, AnswersMalformedAndUnknownDHCPv6QueriesWithTheirStatusCodes) {
    const char* own = "DUID: 00030001020000000001";
    check(6, {
                 // Without records every link counts as served: no binding is a success.
                 {"v6 by unknown address",
                  {"Leasequery-reply (15)", own, "Status Code: Success (0)",
                   "Status Message: No active binding.", "DUID: 0003000100005e005301"}},
                 {"v6 by client id", {"Status Code: Success (0)"}},
                 {"v6 by address naming this server", {"Status Code: Success (0)"}},
                 {"v6 of query type 3",
                  {"Status Code: UnknownQueryType (7)", "Status Message: Unknown query type."}},
                 {"v6 without a client id",
                  {"Status Code: MalformedQuery (8)",
                   "Status Message: Malformed query - missing 'client-id' option."},
                  {"Client Identifier"}},
                 {"v6 without a lease-query option",
                  {"Status Message: Malformed query - missing 'lease-query' option."}},
                 {"v6 without query options",
                  {"Status Message: Malformed query - missing lease-query options."}},
                 {"v6 without an ia address",
                  {"Status Message: Malformed query - missing 'iaaddr' option."}},
                 {"v6 by client id without the queried id",
                  {"Status Code: MalformedQuery (8)",
                   "Status Message: Malformed query - missing 'client-id' option."}},
                 {"v6 by address for another server", {}},
             });
    EXPECT_EQ(engine(6).counts().leaseQueries, 10u);
}

TEST_F(LeaseQueryFixture, AdmitsOnlyTheConfiguredSourcesAndDeniesAllOnABadList) {
    struct Row {
        const char* list;
        bool admitted;
    } const rows[] = {
        {"127.0.0.2", false},
        {"127.0.0.2, 127.0.0.1", true},
        {"127.0.0.1, bogus", false},
        {"", true},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.list);
        set("ipv4.dhcpv4.lq.sources.allowed", r.list);
        set("ipv6.dhcpv6.lq.sources.allowed", std::string(r.list).find("bogus") != std::string::npos
                                                  ? "::1, ::x"
                                              : r.admitted ? "::2, ::1"
                                                           : "::2");
        engine(4).reconfigure();
        engine(6).reconfigure();
        check(4, {{"v4 by unknown client id", r.admitted
                                                  ? std::vector<const char*>{"Lease Unknown (12)"}
                                                  : std::vector<const char*>{}}});
        // A refused DHCPv6 requestor learns why.
        check(6, {{"v6 by unknown address",
                   {r.admitted ? "Status Code: Success (0)" : "Status Code: NotAllowed (10)",
                    r.admitted ? "No active binding." : "Status Message: Access denied.",
                    "DUID: 0003000100005e005301"}}});
    }
}

TEST_F(LeaseQueryFixture, SendsADHCPv4AnswerToTheRelayAgentNamedInGiaddr) {
    // The agent at 127.0.0.2 listens on the port the query came from.
    const int sender = ::socket(AF_INET, SOCK_DGRAM, 0), agent = ::socket(AF_INET, SOCK_DGRAM, 0);
    sockaddr_in local{};
    local.sin_family = AF_INET;
    local.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(::bind(sender, reinterpret_cast<sockaddr*>(&local), sizeof local), 0);
    socklen_t size = sizeof local;
    ::getsockname(sender, reinterpret_cast<sockaddr*>(&local), &size);
    sockaddr_in relay = local;
    relay.sin_addr.s_addr = htonl(0x7F000002);
    ASSERT_EQ(::bind(agent, reinterpret_cast<sockaddr*>(&relay), sizeof relay), 0);
    sockaddr_in server = local;
    server.sin_port = htons(ports[4]);
    const auto& query = queries["v4 relayed through another agent"];
    ::sendto(sender, query.data(), query.size(), 0, reinterpret_cast<sockaddr*>(&server),
             sizeof server);
    char buffer[1500];
    pollfd waits[2] = {{agent, POLLIN, 0}, {sender, POLLIN, 0}};
    ASSERT_GT(::poll(waits, 2, 2000), 0);
    EXPECT_TRUE(waits[0].revents & POLLIN) << "the answer went to the agent";
    EXPECT_FALSE(waits[1].revents & POLLIN) << "nothing went back to the sender";
    const ssize_t n = ::recv(agent, buffer, sizeof buffer, MSG_DONTWAIT);
    ASSERT_GT(n, 240);
    EXPECT_EQ(static_cast<unsigned char>(buffer[0]), 2) << "a boot reply";
    ::close(sender);
    ::close(agent);
}

TEST_F(LeaseQueryFixture, SurvivesHostileQueriesAndKeepsAnswering) {
    // An option that does not parse is left out of the query, which then lacks it; the next
    // query is answered as ever.
    check(6, {
                 {"v6 with a lease-query option cut inside its link",
                  {"Status Message: Malformed query - missing 'lease-query' option."}},
                 // The query options keep their bytes, but none of them reads.
                 {"v6 with query options longer than the option",
                  {"Status Message: Malformed query - missing lease-query options."}},
                 {"v6 with a query type only",
                  {"Status Message: Malformed query - missing 'lease-query' option."}},
                 {"v6 of query type 3", {"Status Code: UnknownQueryType (7)"}},
             });
    check(4, {
                 {"v4 with a request list of every code twice",
                  {"DHCP: Lease Unassigned (11)"},
                  {"Option: (55)"}},
                 {"v4 by unknown client id", {"Lease Unknown (12)"}},
             });
}

TEST_F(LeaseQueryFixture, NamesTheAddressAQueryCameToAsServerIdentifierAndAnswersFromIt) {
    struct Row {
        const char* listen;
        uint32_t to; // where the query goes
        const char* named;
    } const rows[] = {
        {"127.0.0.1", 0x7F000001, "DHCP Server Identifier: 127.0.0.1"},
        {"0.0.0.0", 0x7F000001, "DHCP Server Identifier: 127.0.0.1"},
        {"0.0.0.0", 0x7F000002, "DHCP Server Identifier: 127.0.0.2"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(std::string(r.listen) + " " + r.named);
        set("ipv4.dhcpv4.listen.address", r.listen);
        frontend.open(controller);
        ASSERT_NE(frontend.engine(4), nullptr);
        // The query names 127.0.0.1 as its relay agent, where this socket listens.
        const int fd = ::socket(AF_INET, SOCK_DGRAM, 0);
        sockaddr_in local{};
        local.sin_family = AF_INET;
        local.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&local), sizeof local), 0);
        sockaddr_in server = local;
        server.sin_addr.s_addr = htonl(r.to);
        server.sin_port = htons(ports[4]);
        qel::test::checkAnswers(
            4, queries, {{"v4 by unknown client id", {"Lease Unknown (12)", r.named}}},
            folder.path("answers.pcap"),
            [&](const Case&, const std::vector<unsigned char>& query, std::string& answer) {
                ::sendto(fd, query.data(), query.size(), 0, reinterpret_cast<sockaddr*>(&server),
                         sizeof server);
                pollfd wait{fd, POLLIN, 0};
                if (::poll(&wait, 1, 2000) <= 0)
                    return false;
                char buffer[1500];
                sockaddr_in source{};
                socklen_t size = sizeof source;
                const ssize_t n = ::recvfrom(fd, buffer, sizeof buffer, 0,
                                             reinterpret_cast<sockaddr*>(&source), &size);
                if (n <= 0)
                    return false;
                EXPECT_EQ(ntohl(source.sin_addr.s_addr), r.to) << "sent from another address";
                answer.assign(buffer, static_cast<size_t>(n));
                return true;
            });
        ::close(fd);
    }
}
