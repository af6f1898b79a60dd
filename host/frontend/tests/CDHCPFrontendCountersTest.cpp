// host/frontend/tests/CDHCPFrontendCountersTest.cpp
// The front end with all three DHCP plug-ins built so far: every datagram raises the counters
// of its family's block, which the counters plug-in samples.
#include "class_a/extended/tests/support/TestController.h"
#include "class_a/standard/tests/support/ExpectFailure.h"
#include "class_b/dhcp/dhcp_base/CDHCPMetricEnums.h"
#include "host/bus/CHostSystemBus.h"
#include "host/frontend/CCounterSampler.h"
#include "host/frontend/CDHCPEngine.h"
#include "host/frontend/CDHCPFrontend.h"
#include "host/frontend/tests/support/FrontendTestSupport.h"

#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <vector>

using namespace qel;

using qel::host::test::Client;
using qel::host::test::FrontendBase;
using Metric = CDHCPMetricEnums;

namespace {

// Runs the front end with its plug-ins loaded and compares the counters with the datagrams sent.
// SetUp brings up the bus and then opens the front end; counter() takes a new sample from a
// family's engine and picks one value out of it. The tests send packets through clients or call
// the engine directly, which lets them choose the sender's address. They cover the totals per
// family, who may ask for the counters, and the range of the sample rate.
class FrontendCounters : public FrontendBase {
protected:
    void SetUp() override {
        bus.setController(&controller);
        CMasterController::PluginList pass = {&bus};
        controller.initializePlugins(pass);
        const std::string plugins = QEL_PLUGIN_DIR;
        open({std::string(QEL_FIXTURE_DIR) + "/tallyneeds.so", plugins + "/libtallyhook.so",
              plugins + "/libloadsplit.so", plugins + "/libfanshare.so"});
        // Stops the set-up if a plug-in did not load, so that the tests do not go on to fail for a
        // less obvious reason.
        ASSERT_EQ(controller.findPlugins("CITallyhookFactory").size(), 1u);
        ASSERT_EQ(controller.findPlugins("CIFanshareFactory").size(), 1u);
    }
    /// The family's counter in a fresh sample.
    int64_t counter(int family, int32_t which) {
        const CITallyhookPtr& handler = engine(family).counters();
        EXPECT_TRUE(handler.get() != nullptr);
        // EXPECT_TRUE does not end the function, so a null handler needs its own return; -1
        // matches none of the expected counts.
        if (handler.get() == nullptr)
            return -1;
        // The block found below is a pointer obtained from this sample, so the sample stays in a
        // local until the value has been read.
        const auto sample = handler->sample();
        const CDHCPCounterArray* block = sample->find(CDHCPMeasurementSpec(
            family == 4 ? "dhcpv4" : "dhcpv6", controller.serverIndex(), CProtocolFamily(family)));
        EXPECT_NE(block, nullptr);
        return block != nullptr ? block->value(static_cast<size_t>(which)) : -1;
    }

    qel::host::CHostSystemBus bus;
};

} // namespace

// Sends each row of kPackets three times, then one query, two short packets and one empty
// datagram, and adds up by hand what the counters must show.
TEST_F(FrontendCounters, EveryDatagramRaisesItsFamilysCounters) {
    using qel::host::test::bytesOf;
    using qel::host::test::kPackets;
    // Gives the query sent further down something to answer; the same name is used there.
    controller.registerQueryResponse("query_state_4", "mode=init\nindex=0");
    // Only half the clients are this server's: the type counters count every packet received.
    for (int family : {4, 6})
        balance(family, qel::host::test::hbaText({}, 0x0F), qel::host::test::hbaText({}, 0xFF));
    // Family, then counter number, to count. A key not yet present starts at zero, so the
    // increments below need no set-up.
    std::map<int, std::map<int32_t, int64_t>> expected;
    Client from4 = client(4), from6 = client(6);
    for (int round = 0; round < 3; ++round)
        for (const auto& row : kPackets) {
            deliver(row.family, row.family == 4 ? from4 : from6, bytesOf(row.bytes));
            ++expected[row.family][Metric::PacketsInput];
        }
    // Per message type, from the rows' names.
    expected[4][Metric::PacketsV4Discover] = 3 * 5;
    // The DHCPv4 rows are five discovers and one each of request, inform and BOOTP request: 8
    // rows, so 24 packets in three rounds.
    expected[4][Metric::PacketsV4Request] = 3;
    expected[4][Metric::PacketsV4Inform] = 3;
    expected[4][Metric::PacketsV4BootpRequest] = 3;
    expected[6][Metric::PacketsV6Solicit] = 3 * 2;
    expected[6][Metric::PacketsV6Request] = 3;
    expected[6][Metric::PacketsV6RelayForward] = 3;
    expected[6][Metric::PacketsV6InfoReq] = 3;
    // Events: an answered query, a packet that does not parse, an empty datagram.
    std::string answer;
    from4.send("query_state_4");
    ASSERT_TRUE(from4.receive(answer));
    // Two bytes are far short of a DHCPv4 header, so this is the parse failure; the empty datagram
    // after it has a counter of its own and must not add to the failures.
    deliver(4, from4, {0x01, 0x02});
    deliver(4, from4, {});
    deliver(6, from6, {0x02, 0x00, 0x00, 0x01});
    // The query, the short packet and the empty datagram are all input too, which takes family 4
    // from 24 to 27.
    expected[4][Metric::PacketsInput] += 3;
    expected[4][Metric::PacketsQueryResponse] = 1;
    expected[4][Metric::PacketsParseFail] = 1;
    expected[4][Metric::PacketsRecvEmpty] = 1;
    expected[6][Metric::PacketsInput] += 1;
    expected[6][Metric::PacketsParseFail] = 1;
    // Each comparison takes another sample, so the totals must also hold after earlier samples
    // were taken.
    for (int family : {4, 6})
        for (const auto& [which, count] : expected[family])
            EXPECT_EQ(counter(family, which), count) << "family " << family << " counter " << which;
    // The balancer declined some clients and served the others; the counters saw them all.
    const auto& counts = engine(4).counts();
    // Only the 24 packets from the table end up as served or declined; the query, the parse
    // failure and the empty datagram are in neither count.
    EXPECT_EQ(counts.served + counts.declined, 3u * 8u);
    EXPECT_GT(counts.served, 0u);
    EXPECT_GT(counts.declined, 0u);
}

// Asks for the counters from loopback and other addresses, then takes a sample by hand to show
// that the answer changes with the sample and not with each packet.
TEST_F(FrontendCounters, AnswersTheCountersQueryToLoopbackSendersOnly) {
    using qel::host::test::bytesOf;
    using qel::host::test::kPackets;
    Client from4 = client(4);
    deliver(4, from4, bytesOf(kPackets[0].bytes));
    deliver(4, from4, bytesOf(kPackets[0].bytes));
    // The answer holds the sample taken when the family opened, until the next one.
    std::string answer;
    from4.send("query_counters_4");
    ASSERT_TRUE(from4.receive(answer));
    // The whole answer must be the time line: the two discovers just delivered came after the
    // sample and must not show.
    EXPECT_TRUE(std::regex_match(answer, std::regex(R"(sampled=\d{4}-\d\d-\d\dT\d\d:\d\d:\d\dZ)")))
        << answer;
    const std::string query = "query_counters_4";
    const auto* bytes = reinterpret_cast<const unsigned char*>(query.data());
    for (const char* sender : {"127.0.0.2:68", "[::1]:546", "[::ffff:127.0.0.9]:68"}) {
        SCOPED_TRACE(sender);
        EXPECT_TRUE(engine(4).handle(bytes, query.size(), CEndpoint(sender), answer));
    }
    // Taken after the accepted queries, so that the comparison below shows the refused ones did
    // not count as answered.
    const uint64_t answered = engine(4).counts().answered;
    for (const char* sender : {"192.0.2.1:68", "[2001:db8::1]:546", "[::ffff:192.0.2.1]:68"}) {
        SCOPED_TRACE(sender);
        // The string still holds the last answer; without clearing it, the check for an empty one
        // would fail although the engine wrote nothing.
        answer.clear();
        EXPECT_FALSE(engine(4).handle(bytes, query.size(), CEndpoint(sender), answer));
        EXPECT_EQ(answer, "");
    }
    EXPECT_EQ(engine(4).counts().answered, answered);
    // Other queries go to any sender.
    controller.registerQueryResponse("query_state_4", "mode=init\nindex=0");
    const std::string state = "query_state_4";
    EXPECT_TRUE(engine(4).handle(reinterpret_cast<const unsigned char*>(state.data()), state.size(),
                                 CEndpoint("192.0.2.1:68"), answer));
    // A sample taken now shows the two discovers, in the log's order of counter numbers.
    host::CCounterSampler sampler(controller);
    // The same name, server index and family as counter() looks up for DHCPv4.
    sampler.add(4, engine(4).counters(),
                CDHCPMeasurementSpec("dhcpv4", controller.serverIndex(), CProtocolFamily(4)));
    sampler.sample(false);
    from4.send("query_counters_4");
    ASSERT_TRUE(from4.receive(answer));
    // The newlines on both sides pin a complete line, so a count of 20 would not match. The 2 is
    // the first row of kPackets, delivered twice above.
    EXPECT_NE(answer.find("\npackets.v4_discover=2\n"), std::string::npos) << answer;
}

// Tries the values just outside both ends, 0 and 86401, and one that is not a plain number, then
// the upper end itself, 86400 seconds or one day, which must be accepted.
TEST_F(FrontendCounters, RefusesASampleRateOutsideItsRange) {
    for (const char* rate : {"0", "86401", "1m"}) {
        SCOPED_TRACE(rate);
        controller.settings().set("stats.sample_rate", rate);
        // The setting is read while the sampler is constructed, so it has to be set first and the
        // constructor alone must throw.
        qel::test::expectFailure([&] { host::CCounterSampler sampler(controller); },
                                 "Cannot read setting 'stats.sample_rate'.",
                                 std::string("Value '") + rate + "' is not a number from 1 to 86400.");
    }
    controller.settings().set("stats.sample_rate", "86400");
    EXPECT_EQ(host::CCounterSampler(controller).seconds(), 86400u);
}
