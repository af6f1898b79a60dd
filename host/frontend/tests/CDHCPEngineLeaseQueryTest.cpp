// host/frontend/tests/CDHCPEngineLeaseQueryTest.cpp
// DHCPv4 lease queries built by scapy through the engine: what reaches the handler, what the
// answer carries besides the handler's work (scapy dissects it), and malformed queries
// dropped, counted and logged once a minute per sender.
#include "host/frontend/CDHCPEngine.h"

#include "class_a/extended/tests/support/TestController.h"
#include "class_a/standard/tests/support/TemporaryFolder.h"
#include "class_b/dhcp/dhcp_base/CDHCPPacket.h"
#include "class_b/dhcp/dhcp_base/CIDHCPFamilyProvider.h"
#include "class_b/dhcp/dhcp_base/COption.h"
#include "class_b/dhcp/dhcp_base/COptionFactory.h"
#include "class_b/dhcp/dhcp_base/CTagPath.h"
#include "class_b/dhcp/dhcp_base/CValueTypeInserter.h"
#include "class_b/dhcp/dhcp_base/CVendorID.h"
#include "class_b/dhcp/dhcp_base/DHCP4Codes.h"
#include "class_b/dhcp/dhcp_base/tests/support/LeaseQueryWire.h"
#include "host/dhcp/tests/support/ShippedContext.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

using namespace qel;

using namespace dhcp::test;
using qel::host::CDHCPEngine;
using qel::test::TestController;

namespace {

/// Answers every query DHCPLEASEUNKNOWN and counts the queries it sees.
class UnknownToAll : public qel::CIBindprobe {
public:
    explicit UnknownToAll(CDHCPContext& context) : _context(context) {}
    void reconfigure() override {}
    // The test builds its context for family 4 only, so a DHCPv6 query is dropped and not counted.
    int32_t handleQuery6(const qel::CDHCPQueryContext&, CDHCPPacket&, CDHCPPacket&) override {
        return kDrop6;
    }
    // Puts nothing but the message type into the reply. Whatever else the test finds in an answer,
    // such as the server identifier and the op, was therefore not set here.
    int32_t handleQuery4(const qel::CDHCPQueryContext&, CDHCPPacket&, CDHCPPacket& reply) override {
        ++queries;
        COptionPtr type = _context.familyProvider()->optionFactory()->createByTag(
            DHO_DHCP_MESSAGE_TYPE, CVendorID(0), nullptr, true);
        CValueTypeInserter::push_back(static_cast<uint8_t>(DHCPLEASEUNKNOWN), type);
        reply.options()->append(type, CTagPath());
        return kSend4;
    }
    int queries = 0;

private:
    CDHCPContext& _context;
};

// Counts entries, not occurrences: an entry that holds the text twice adds one.
size_t linesWith(const TestController& controller, const std::string& part) {
    size_t found = 0;
    for (const auto& e : controller.recorder.entries)
        found += e.text.find(part) != std::string::npos ? 1 : 0;
    return found;
}

// Runs in two stages. A table of two good and two malformed queries checks the answers, the
// handler's count and the malformed count; then a flood from one sender checks that its log lines
// are held back while other senders still get theirs.
TEST(CDHCPEngineLeaseQuery, AnswersNameTheServerAndMalformedQueriesAreDroppedCountedAndLogged) {
    const auto queries = qel::test::scapyLeaseQueries();
    ASSERT_FALSE(queries.empty()) << "lq_queries.py did not run (python3-scapy missing?)";
    TestController controller;
    const auto context = shipped(4, &controller);
    CDHCPEngine engine(controller, *context);
    // The raw pointer is kept to read the count later; the smart pointer given to the engine takes
    // over the object, so the handler must not be deleted here.
    auto* handler = new UnknownToAll(*context);
    engine.setLeaseQuery(qel::CIBindprobePtr(handler));
    // The address that the dissected answers must carry as their server_id.
    engine.setServerAddress(qel::CIPAddress("127.0.0.1"));
    const qel::CEndpoint relay(qel::CIPAddress("127.0.0.1"), 67);

    // The query with hlen 17 needs a sender of its own: from the relay, its line would be held
    // back behind the one for the boot reply, and the last check would find nothing.
    const qel::CEndpoint third(qel::CIPAddress("127.0.0.3"), 67);
    struct Case {
        const char* query;
        bool answered;
        const qel::CEndpoint& from;
    } const cases[] = {
        {"v4 by address", true, relay},
        {"v4 by unknown client id", true, relay},
        {"v4 as a boot reply", false, relay},
        {"v4 with hlen 17", false, third},
    };
    std::map<std::string, std::string> answers;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.query);
        const auto& bytes = queries.at(c.query);
        std::string answer;
        // The malformed queries must give no reply at all, so only answered rows are collected for
        // scapy.
        EXPECT_EQ(engine.handle(bytes.data(), bytes.size(), c.from, answer), c.answered);
        if (c.answered)
            answers[c.query] = answer;
    }
    EXPECT_EQ(handler->queries, 2) << "a malformed query never reaches the handler";
    // The two are the boot reply, with op 2, and the query with hlen 17.
    EXPECT_EQ(engine.counts().malformed.load(), 2u);
    qel::test::TemporaryFolder folder{"qel-engine-lq"};
    const auto dissected = qel::test::scapyDissect(4, answers, folder.path("answers.txt"));
    for (const auto& [name, answer] : answers) {
        SCOPED_TRACE(name);
        ASSERT_EQ(dissected.count(name), 1u) << "scapy dissected nothing";
        EXPECT_NE(dissected.at(name).find(" server_id=127.0.0.1 "), std::string::npos)
            << dissected.at(name);
        EXPECT_NE(dissected.at(name).find(" op=2 "), std::string::npos) << dissected.at(name);
    }

    // A flood of malformed queries: one line for the sender within the minute.
    const auto& reply = queries.at("v4 as a boot reply");
    // A sender not yet seen, so its single malformed query must be logged even though the relay's
    // lines are being held back.
    const qel::CEndpoint other(qel::CIPAddress("127.0.0.2"), 67);
    std::string answer;
    for (int i = 0; i < 500; ++i)
        engine.handle(reply.data(), reply.size(), relay, answer);
    engine.handle(reply.data(), reply.size(), other, answer);
    // 2 from the table, 500 from the relay and 1 from the other sender: lines held back from the
    // log are still counted.
    EXPECT_EQ(engine.counts().malformed.load(), 503u);
    // The relay sent 501 malformed queries, one in the table and 500 in the loop, and the first of
    // them took the minute's only line.
    EXPECT_EQ(linesWith(controller, "Dropping lease-query from host '127.0.0.1:67'"), 1u);
    EXPECT_EQ(linesWith(controller, "Dropping lease-query from host '127.0.0.2:67'. The header's "
                                    "op is 2 and its hlen 0."),
              1u);
    EXPECT_EQ(linesWith(controller, "Dropping lease-query from host '127.0.0.3:67'. The header's "
                                    "op is 1 and its hlen 17."),
              1u);
}

} // namespace
