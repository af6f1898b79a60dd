// class_b/dhcp/bindprobe/tests/CDHCP4LeaseQueryTest.cpp
#include "class_b/dhcp/bindprobe/CDHCP4LeaseQuery.h"

#include "class_b/dhcp/bindprobe/tests/support/BindprobeTestSupport.h"
#include "class_b/dhcp/dhcp_base/DHCP4Codes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

using namespace qel;
using namespace qel::test;

namespace {

// Runs the DHCPv4 lease-query handler against the records of a LeaseQueryBed. A test puts bindings
// and stored packets into the bed, builds a query, sends it with a source address through ask4,
// and then reads the options of the answer and the lines of the log. Changed records count from
// the next query on, whereas a changed setting reaches the handler through reconfigure() or one of
// the parse methods. Table tests share one handler over all their rows, so rows that need other
// records clear the old ones first.
const char* const kClient = "01-00-11-22-33-44-55";
// The same six bytes as in kClient without its leading hardware type 01. This pairing is what lets
// a query by hardware type 1 and this address reach the bindings of kClient.
const char* const kMac = "00-11-22-33-44-55";

class V4Handler : public ::testing::Test {
protected:
    V4Handler() : handler(&bed.context, bed.records) {
        bed.records->pools.push_back({CIPAddress("10.0.0.0"), CIPAddress("10.0.0.255")});
    }
    // Compares whole lines, level prefix included. A line that ends in text the test cannot
    // foretell has to be searched by its beginning instead.
    bool logged(const std::string& line) const {
        const auto log = bed.log();
        return std::find(log.begin(), log.end(), line) != log.end();
    }
    /// The bytes of an acknowledgement with the options a server gave the client.
    std::vector<uint8_t> ack(std::initializer_list<uint32_t> tags) {
        CDHCP4Packet packet(&bed.context, "stored");
        bed.put(packet, DHCP4_OP, static_cast<uint8_t>(2));
        bed.put(packet, DHCP4_MAGIC_COOKIE, CIPAddress("99.130.83.99"));
        bed.put(packet, DHCP4_YIADDR, CIPAddress("10.0.0.5"));
        bed.put(packet, DHCP4_HTYPE, static_cast<uint8_t>(1));
        bed.put(packet, DHCP4_HLEN, static_cast<uint8_t>(6));
        bed.put(packet, DHCP4_CHADDR, CHexStore(kMac));
        bed.put(packet, 53, static_cast<uint8_t>(5));
        // A tag without a case below adds nothing and raises no error, so a new test that needs
        // another option must add its case here first.
        for (uint32_t tag : tags) {
            switch (tag) {
            case 1:
                bed.put(packet, 1, CIPAddress("255.255.255.0"));
                break;
            case 3:
                bed.put(packet, 3, CIPAddress("10.0.0.1"));
                break;
            case 6:
                bed.put(packet, 6, CIPAddress("10.0.0.53"));
                break;
            case 12:
                bed.put(packet, 12, std::string("host1"));
                break;
            case 51:
                // The grant the timer tests count from: 3600 seconds, with renewal (58) after half
                // of it, 1800, and rebinding (59) after seven eighths, 3150. The expected values
                // in those tests change with these three numbers.
                bed.put(packet, 51, CTimeT(3600));
                break;
            case 58:
                bed.put(packet, 58, CTimeT(1800));
                break;
            case 59:
                bed.put(packet, 59, CTimeT(3150));
                break;
            }
        }
        uint64_t length = 0;
        // The bytes are copied into the vector while the packet still exists, so the result does
        // not depend on the packet's storage after the return.
        const unsigned char* out = packet.serializeAsServer(length);
        return std::vector<uint8_t>(out, out + length);
    }
    // The zero ciaddr leaves the client id as the key; with an address there the query would be
    // one by address.
    Answer byClientId(const std::string& id, const std::string& source = "192.0.2.1") {
        auto query = bed.query4("0.0.0.0");
        bed.put(*query, 61, CHexStore(id));
        return bed.ask4(handler, source, query);
    }

    // Must stay declared before the handler: members are built in this order, and the handler's
    // constructor takes the context and the records of the bed. For the same reason the bed is
    // destroyed last.
    LeaseQueryBed bed{4};
    CDHCP4LeaseQuery handler;
};

} // namespace

TEST_F(V4Handler, AnswersEachKeyWithTheRfcMessageType) {
    // The third argument is the lease time left: 100 seconds here, -1 for a lease without end, 0
    // for one that is over. The optional fourth is how many seconds ago the last transaction was.
    bed.records->add4("10.0.0.5", kClient, 100);
    bed.records->add4("10.0.0.6", "01-00-AA-AA-AA-AA-AA", -1);
    bed.records->add4("10.0.0.7", "01-00-BB-BB-BB-BB-BB", 0, 500);
    bed.records->packet("request/ack", ack({1}), kClient, "01-00-11-22-33-44-55");
    struct Case {
        const char* name;
        const char* ciaddr;
        const char* clientId; // option 61, null for none
        const char* chaddr;   // null for none
        uint32_t type;
        const char* replyCiaddr; // "" for an empty field
        bool lastTransaction;
    } const cases[] = {
        {"active by address", "10.0.0.5", nullptr, nullptr, 13, "10.0.0.5", true},
        {"infinite lease by address", "10.0.0.6", nullptr, nullptr, 13, "10.0.0.6", true},
        {"expired by address", "10.0.0.7", nullptr, nullptr, 11, "10.0.0.7", false},
        {"free address of a pool", "10.0.0.9", nullptr, nullptr, 11, "10.0.0.9", false},
        {"address of no pool", "172.16.0.9", nullptr, nullptr, 12, "172.16.0.9", false},
        {"active by client id", "0.0.0.0", kClient, nullptr, 13, "10.0.0.5", true},
        {"expired by client id", "0.0.0.0", "01-00-BB-BB-BB-BB-BB", nullptr, 12, "", false},
        {"unknown client id", "0.0.0.0", "01-00-CC-CC-CC-CC-CC", nullptr, 12, "", false},
        {"hardware address of a stored packet", "0.0.0.0", nullptr, kMac, 13, "10.0.0.5", true},
        {"unknown hardware address", "0.0.0.0", nullptr, "00-99-99-99-99-99", 12, "", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto query = bed.query4(c.ciaddr);
        if (c.clientId != nullptr)
            bed.put(*query, 61, CHexStore(c.clientId));
        if (c.chaddr != nullptr) {
            bed.put(*query, DHCP4_HTYPE, static_cast<uint8_t>(1));
            bed.put(*query, DHCP4_HLEN, static_cast<uint8_t>(6));
            bed.put(*query, DHCP4_CHADDR, CHexStore(c.chaddr));
        }
        const Answer a = bed.ask4(handler, "192.0.2.1", query);
        ASSERT_EQ(a.disposition, CIBindprobe::kSend4);
        EXPECT_EQ(a.number("53"), c.type);
        // An answer finds header fields as it finds options, by the decimal text of their code,
        // hence the way through uint32_t. For types 11 and 12 by address, the field still repeats
        // the address asked about.
        EXPECT_EQ(a.address(std::to_string(static_cast<uint32_t>(DHCP4_CIADDR))), c.replyCiaddr);
        EXPECT_EQ(a.has("91"), c.lastTransaction);
        EXPECT_FALSE(a.has(std::to_string(static_cast<uint32_t>(DHCP4_YIADDR)))) << "yiaddr";
    }
}

// An answer looks for the stored packets of its client unless the binding tells that none are
// stored under the client id; a binding that has some gets their options, by every key.
TEST_F(V4Handler, LooksForStoredPacketsUnlessTheBindingTellsThereAreNone) {
    using Stored = CILeaseQueryRecords::Binding::Stored;
    struct Case {
        const char* name;
        Stored told;  // of the client id as primary and as secondary id
        bool stored;  // the client's request/ack is stored
        int lookUps;  // look-ups by primary id of each query (by hardware address, by both ids)
    } const cases[] = {
        {"told none", Stored::None, false, 0},
        {"told some", Stored::Some, true, 1},
        {"not told", Stored::Unknown, true, 1},
        {"not told, none stored", Stored::Unknown, false, 1},
    };
    for (const auto& c : cases) {
        bed.records->bindings.clear();
        bed.records->packets.clear();
        CILeaseQueryRecords::Binding& binding = bed.records->add4("10.0.0.5", kClient, 100);
        binding.asPrimary = binding.asSecondary = c.told;
        if (c.stored)
            bed.records->packet("request/ack", ack({12}), kClient, kClient);
        for (const std::string key : {"address", "client id", "hardware address"}) {
            SCOPED_TRACE(std::string(c.name) + ", by " + key);
            auto query = bed.query4(key == "address" ? "10.0.0.5" : "0.0.0.0");
            if (key == "client id")
                bed.put(*query, 61, CHexStore(kClient));
            if (key == "hardware address") {
                bed.put(*query, DHCP4_HTYPE, static_cast<uint8_t>(1));
                bed.put(*query, DHCP4_HLEN, static_cast<uint8_t>(6));
                bed.put(*query, DHCP4_CHADDR, CHexStore(kMac));
            }
            bed.requestList(*query, {12, 51});
            // Zeroed before each query, so that the counts below belong to one query and not to
            // the keys tried before it.
            bed.records->primaryLookUps = bed.records->secondaryLookUps = 0;
            const Answer a = bed.ask4(handler, "192.0.2.1", query);
            EXPECT_EQ(a.number("53"), 13u);
            EXPECT_EQ(a.address(std::to_string(static_cast<uint32_t>(DHCP4_CIADDR))), "10.0.0.5");
            EXPECT_EQ(a.has("12"), c.stored);
            EXPECT_EQ(bed.records->primaryLookUps, c.lookUps);
            // Only the query by hardware address is expected to look under the secondary id, and
            // not even that one where the binding told none. By address or by client id the count
            // stays 0.
            EXPECT_EQ(bed.records->secondaryLookUps, key == "hardware address" ? c.lookUps : 0);
        }
    }
}

// By hardware address, packets stored under the key as secondary id only still name their
// client, though the key's own binding has none as primary id.
TEST_F(V4Handler, FindsTheClientOfPacketsStoredUnderTheHardwareAddressAsSecondaryIdOnly) {
    using Stored = CILeaseQueryRecords::Binding::Stored;
    const char* const other = "FF-00-00-00-01-00-01";
    CILeaseQueryRecords::Binding& own = bed.records->add4("10.0.0.5", kClient, 100);
    own.asPrimary = Stored::None;
    own.asSecondary = Stored::Some;
    bed.records->add4("10.0.0.8", other, 100, 5);
    bed.records->packet("request/ack", ack({12}), other, kClient);
    auto query = bed.query4("0.0.0.0");
    bed.put(*query, DHCP4_HTYPE, static_cast<uint8_t>(1));
    bed.put(*query, DHCP4_HLEN, static_cast<uint8_t>(6));
    bed.put(*query, DHCP4_CHADDR, CHexStore(kMac));
    bed.requestList(*query, {12, 51});
    const Answer a = bed.ask4(handler, "192.0.2.1", query);
    EXPECT_EQ(a.number("53"), 13u);
    EXPECT_EQ(a.address(std::to_string(static_cast<uint32_t>(DHCP4_CIADDR))), "10.0.0.8");
    EXPECT_TRUE(a.has("12"));
}

TEST_F(V4Handler, ReportsTheLatestBindingOfAClientAndListsTheOthers) {
    bed.records->add4("10.0.0.5", kClient, 100, 300);
    bed.records->add4("10.0.0.8", kClient, 100, 20); // committed last
    bed.records->add4("10.0.0.9", kClient, 100, 20); // as late, later in the selection
    const Answer a = byClientId(kClient);
    EXPECT_EQ(a.address(std::to_string(static_cast<uint32_t>(DHCP4_CIADDR))), "10.0.0.8");
    // One option carries both remaining addresses; they are values 0 and 1 of it, not two options.
    ASSERT_EQ(a.count("92"), 1u);
    EXPECT_EQ(a.address("92", 0), "10.0.0.5");
    EXPECT_EQ(a.address("92", 1), "10.0.0.9");
    // One binding: no associated-ip option.
    bed.records->bindings.resize(1);
    EXPECT_FALSE(byClientId(kClient).has("92"));
}

TEST_F(V4Handler, ClampsTheLastTransactionTimeInsteadOfWrapping) {
    struct Case {
        // Option 91 is an unsigned 32-bit count of seconds. A transaction time ahead of the clock,
        // -3600, would wrap to more than four billion and is given as 0; 2^33 seconds would be cut
        // to 0 and is given as 0xFFFFFFFE.
        int64_t ago;
        uint32_t expected;
    } const cases[] = {{25, 25}, {0, 0}, {-3600, 0}, {int64_t(1) << 33, 0xFFFFFFFEu}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.ago);
        bed.records->bindings.clear();
        bed.records->add4("10.0.0.5", kClient, 100, c.ago);
        const uint32_t got = bed.ask4(handler, "192.0.2.1", bed.byAddress("10.0.0.5")).number("91");
        // The clock may move on between storing the binding and answering, so a difference of two
        // seconds is allowed.
        EXPECT_NEAR(static_cast<double>(got), static_cast<double>(c.expected), 2.0);
    }
}

TEST_F(V4Handler, DropsQueriesItCannotOrMayNotAnswer) {
    bed.records->add4("10.0.0.5", kClient, 100);
    auto noGiaddr = bed.query4("10.0.0.5", "");
    EXPECT_EQ(bed.ask4(handler, "192.0.2.1", noGiaddr).disposition, CIBindprobe::kDrop);
    auto zeroGiaddr = bed.query4("10.0.0.5", "0.0.0.0");
    EXPECT_EQ(bed.ask4(handler, "192.0.2.1", zeroGiaddr).disposition, CIBindprobe::kDrop);
    EXPECT_TRUE(logged("(warning) Dropping lease-query from host '192.0.2.1'. Field 'giaddr' "
                       "does not contain a valid ip address."));
    // Neither client id nor hardware address: nothing to ask about.
    auto nothing = bed.query4("0.0.0.0");
    bed.put(*nothing, DHCP4_HTYPE, static_cast<uint8_t>(1));
    bed.put(*nothing, DHCP4_HLEN, static_cast<uint8_t>(0));
    bed.put(*nothing, DHCP4_CHADDR, CHexStore());
    // Comes from another host than the queries above, because dropped queries are logged once a
    // minute per sender and an earlier line could otherwise hold this one back.
    EXPECT_EQ(bed.ask4(handler, "192.0.2.2", nothing).disposition, CIBindprobe::kDrop);
    EXPECT_TRUE(logged("(warning) Dropping lease-query from host '192.0.2.2'. Cannot determine "
                       "query type."));
    // The handler answers DHCPv4 alone; the DHCPv6 entry point drops whatever it is given, so the
    // same packet can stand for query and reply.
    EXPECT_EQ(handler.handleQuery6(CDHCPQueryContext(CProtocolFamily(4)), *nothing, *nothing),
              CIBindprobe::kDrop);
}

TEST_F(V4Handler, AdmitsOnlyTheConfiguredSourcesAndFailsClosed) {
    bed.records->add4("10.0.0.5", kClient, 100);
    struct Case {
        const char* list;
        const char* source;
        bool admitted;
    } const cases[] = {
        {"", "203.0.113.9", true},
        {"192.0.2.1, 192.0.2.2", "192.0.2.2", true},
        {"192.0.2.1, 192.0.2.2", "192.0.2.1", true},
        {"192.0.2.1, 192.0.2.2", "192.0.2.3", false},
        {"192.0.2.1,bogus", "192.0.2.1", false},
        {"192.0.2.1,,192.0.2.2", "192.0.2.1", false},
        {" , ", "192.0.2.1", false},
        {"192.0.2.1,", "192.0.2.1", true},
        {"192.0.2.256", "192.0.2.1", false},
        {"2001:db8::1", "192.0.2.1", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.list);
        bed.controller.settings().set("ipv4.dhcpv4.lq.sources.allowed", c.list);
        handler.reconfigure();
        EXPECT_EQ(bed.ask4(handler, c.source, bed.byAddress("10.0.0.5")).sent, c.admitted)
            << c.source;
    }
    // A good list after a bad one admits again; the absent key admits everybody.
    handler.parseAllowedSources("192.0.2.1");
    EXPECT_TRUE(handler.isAllowedSource(CIPAddress("192.0.2.1")));
    bed.controller.settings().erase("ipv4.dhcpv4.lq.sources.allowed");
    handler.reconfigure();
    EXPECT_TRUE(handler.isAllowedSource(CIPAddress("198.51.100.1")));
    // The lines checked from here on were written while the table ran; the log keeps growing
    // through the whole test.
    EXPECT_TRUE(logged("(audit) Dropping lease-query from host '192.0.2.3' for relay agent "
                       "'192.0.2.1'. This host is not authorized to query this server."));
    EXPECT_TRUE(logged("(debug) This server accepts lease-query messages from the following "
                       "sources: 192.0.2.1,192.0.2.2."));
    EXPECT_TRUE(logged("(info) This server is configured to accept lease-query messages from "
                       "any source."));
    EXPECT_TRUE(logged("(error) Cannot parse lease-query source 'bogus'. No host may send "
                       "lease-query messages to this server until the list is corrected."));
}

TEST_F(V4Handler, LogsRefusedAndMalformedQueriesOnceAMinutePerSender) {
    bed.records->add4("10.0.0.5", kClient, 100);
    handler.parseAllowedSources("192.0.2.1");
    // 600 dropped queries from two senders, one refused and one malformed, must leave one line
    // each. The fixture's handler follows the real clock, so the loop has to be over within a
    // minute.
    for (int i = 0; i < 300; ++i) {
        EXPECT_FALSE(bed.ask4(handler, "192.0.2.7", bed.byAddress("10.0.0.5")).sent);
        EXPECT_FALSE(bed.ask4(handler, "192.0.2.8", bed.query4("10.0.0.5", "")).sent);
    }
    const auto log = bed.log();
    // Looks for a part of the line, so a repeated line with a count of suppressed ones at its end
    // would be counted as well.
    const auto count = [&](const std::string& part) {
        return std::count_if(log.begin(), log.end(), [&](const std::string& line) {
            return line.find(part) != std::string::npos;
        });
    };
    EXPECT_EQ(count("Dropping lease-query from host '192.0.2.7' for relay agent '192.0.2.1'. "
                    "This host is not authorized to query this server."),
              1);
    EXPECT_EQ(count("Dropping lease-query from host '192.0.2.8'. Field 'giaddr' does not "
                    "contain a valid ip address."),
              1);
}

TEST_F(V4Handler, TakesRequestedOptionsFromTheHistoryWithTheGrantedTimersLessTheTimeSince) {
    // The grant of this lease: 3600 seconds, 10 of them gone.
    bed.records->add4("10.0.0.5", kClient, 3590);
    // Only this packet has option 12, and the acknowledgement lacks it. The host name in the reply
    // therefore shows that requested options are gathered from several stored packets.
    bed.records->packet("discover", ack({12}), kClient, "");
    bed.records->packet("request/ack", ack({1, 3, 51, 58, 59}), kClient, "");
    auto query = bed.byAddress("10.0.0.5");
    bed.requestList(*query, {1, 3, 6, 12, 51, 58, 59});
    const Answer a = bed.ask4(handler, "192.0.2.1", query);
    EXPECT_EQ(a.address("1"), "255.255.255.0");
    EXPECT_EQ(a.address("3"), "10.0.0.1");
    EXPECT_EQ(a.text("12"), "host1");
    EXPECT_FALSE(a.has("6"));
    EXPECT_FALSE(a.has("55"));
    // The lease time is what the binding has left, not the stored 3600. The other timers lose the
    // time already gone, 3600 - 3590 = 10 seconds: 1800 becomes 1790 and 3150 becomes 3140.
    EXPECT_NEAR(a.number("51"), 3590, 2);
    // The grant's 1800 and 3150 seconds, given 10 seconds ago.
    EXPECT_NEAR(a.number("58"), 1790, 2);
    EXPECT_NEAR(a.number("59"), 3140, 2);
    EXPECT_TRUE(logged("(debug) The server's response to this lease-query is incomplete. No "
                       "historical information for the following options: 6."));
}

TEST_F(V4Handler, GivesNoTimersForAnExpiredLeaseAndInfiniteOnesForAnInfiniteLease) {
    bed.records->add4("10.0.0.5", kClient, 0, 100);
    bed.records->add4("10.0.0.6", "01-00-AA-AA-AA-AA-AA", -1);
    bed.records->packet("request/ack", ack({1, 51, 58, 59}), kClient, "");
    bed.records->packet("request/ack", ack({1, 51, 58, 59}), "01-00-AA-AA-AA-AA-AA", "");
    // With a list the handler picks the named options, without one it adds every stored option the
    // reply lacks. Both ways could bring the stored finite timers into the reply, so both are
    // tried.
    for (bool withList : {true, false}) {
        SCOPED_TRACE(withList);
        auto expired = bed.byAddress("10.0.0.5");
        auto infinite = bed.byAddress("10.0.0.6");
        if (withList) {
            bed.requestList(*expired, {1, 51, 58, 59});
            bed.requestList(*infinite, {1, 51, 58, 59});
        }
        const Answer e = bed.ask4(handler, "192.0.2.1", expired);
        EXPECT_EQ(e.number("53"), 11u);
        EXPECT_FALSE(e.has("1")) << "an unassigned address has no history";
        for (const char* timer : {"51", "58", "59"})
            EXPECT_FALSE(e.has(timer)) << timer;
        const Answer i = bed.ask4(handler, "192.0.2.1", infinite);
        EXPECT_EQ(i.number("53"), 13u);
        // A lease without end is sent as 32 bits all set, which reads as -1 when taken as a time.
        // The stored 3600, 1800 and 3150 must not show through for it.
        for (const char* timer : {"51", "58", "59"})
            EXPECT_EQ(CValueTypeConverter::asTimeT(i.find(timer), 0).value(), -1) << timer;
    }
}

// The allowed set limits what a request list asks for; without a list every stored option the
// reply lacks is added, with the lease time of every active lease (RFC 4388 section 6.4.2).
TEST_F(V4Handler, LimitsHistoryOptionsToTheAllowedSetOfARequestListAlone) {
    bed.records->add4("10.0.0.5", kClient, 1000);
    // The acknowledgement has no option 51, so a lease time in the replies below can only come
    // from the binding.
    bed.records->packet("request/ack", ack({1, 3, 6, 12}), kClient, "");
    struct Case {
        // In an entry with a slash, the number after it is the one that counts for these options:
        // "43/3, 6" lets 3 and 6 through. An entry that cannot be read, such as "x" or "1/", shuts
        // out every option of the history for a query with a list, "3,x" even the valid 3, and
        // changes nothing for a query without one.
        const char* allowed;
        bool list;
        const char* present; // of 1, 3, 6, 12, 51
    } const cases[] = {
        // The lease time is in every DHCPLEASEACTIVE, listed or not (RFC 4388 section 6.4.2).
        {"", true, "1 3 6 12 51"},   {"", false, "1 3 6 12 51"},
        {"3,6", true, "3 6 51"},     {"3,6", false, "1 3 6 12 51"},
        {"43/3, 6", true, "3 6 51"}, {"3,6,43/2", false, "1 3 6 12 51"},
        {"3,x", true, "51"},         {"3,x", false, "1 3 6 12 51"},
        {"1/", true, "51"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.allowed) + (c.list ? " with list" : " without list"));
        handler.parseAllowedOptions(c.allowed);
        auto query = bed.byAddress("10.0.0.5");
        // The list also asks for option 15, which no stored packet has; that gives the line about
        // missing options checked at the end.
        if (c.list)
            bed.requestList(*query, {1, 3, 6, 12, 15});
        const Answer a = bed.ask4(handler, "192.0.2.1", query);
        std::string present;
        // The tags are tried in the order the table writes them, so the joined text can be
        // compared as a whole.
        for (const char* tag : {"1", "3", "6", "12", "51"})
            if (a.has(tag))
                present += (present.empty() ? "" : " ") + std::string(tag);
        EXPECT_EQ(present, c.present);
        EXPECT_EQ(a.number("53"), 13u) << "the handler's own options are never filtered";
        EXPECT_TRUE(a.has("91"));
    }
    EXPECT_TRUE(logged("(debug) This server is configured to only allow the following options "
                       "in response to a lease-query: 3,6."));
    EXPECT_TRUE(logged("(error) Cannot parse lease-query option 'x'. No option is copied into "
                       "lease-query replies until the list is corrected."));
    // A missing option is reported also when the filter excludes it.
    EXPECT_TRUE(logged("(debug) The server's response to this lease-query is incomplete. No "
                       "historical information for the following options: 15."));
}

TEST_F(V4Handler, CopiesTheStoredAcknowledgementWithoutARequestListAndSkipsBadPackets) {
    bed.records->add4("10.0.0.5", kClient, 1000);
    bed.records->packet("request/ack", ack({1, 3, 12, 51}), kClient, "");
    // Three bytes are too few for a DHCP packet. The handler must report this one, pass over it
    // and still answer from the good packet stored beside it.
    bed.records->packet("ack", {0x01, 0x02, 0x03}, kClient, "");
    const Answer a = bed.ask4(handler, "192.0.2.1", bed.byAddress("10.0.0.5"));
    EXPECT_EQ(a.number("53"), 13u);
    EXPECT_EQ(a.text("12"), "host1");
    EXPECT_NEAR(a.number("51"), 1000, 2) << "what is left, not the stored grant";
    EXPECT_EQ(CValueTypeConverter::asHexStore(
                  a.find(std::to_string(static_cast<uint32_t>(DHCP4_CHADDR))), 0)
                  .string(),
              kMac);
    EXPECT_FALSE(a.has(std::to_string(static_cast<uint32_t>(DHCP4_YIADDR))));
    const auto log = bed.log();
    // Only the beginning is compared, because the reason for the failure follows the colon and is
    // not fixed by this test.
    EXPECT_TRUE(std::any_of(log.begin(), log.end(), [](const std::string& line) {
        return line.rfind("(warning) Skipping the stored 'ack' packet of client "
                          "01-00-11-22-33-44-55 in a lease-query reply:",
                          0) == 0;
    }));
    // Without any stored acknowledgement the reply keeps what the binding gave.
    bed.records->packets.clear();
    const Answer bare = bed.ask4(handler, "192.0.2.1", bed.byAddress("10.0.0.5"));
    EXPECT_EQ(bare.number("53"), 13u);
    EXPECT_FALSE(bare.has("12"));
    EXPECT_TRUE(logged("(warning) The server's response to this lease-query is suboptimal. "
                       "Consider storing 'request/ack' packets."));
}

// A handler whose once-a-minute lines follow a clock the test sets.
class ClockedV4 : public CDHCP4LeaseQuery {
public:
    using CDHCP4LeaseQuery::CDHCP4LeaseQuery;
    // Counted in seconds: 59 more are still within the minute, 60 complete it.
    int64_t clock = 1000;

protected:
    // The handler asks this method for the time of its once-a-minute lines, so a test can let a
    // minute pass without waiting.
    int64_t _steadyNow() const override { return clock; }
};

TEST_F(V4Handler, WarnsOfAnswersWithoutStoredHistoryOnceAMinuteWithTheirCount) {
    const std::string line = "(warning) The server's response to this lease-query is "
                             "suboptimal. Consider storing 'request/ack' packets.";
    auto count = [&](const std::string& prefix) {
        const auto log = bed.log();
        return std::count_if(log.begin(), log.end(), [&](const std::string& l) {
            return l.rfind(prefix, 0) == 0;
        });
    };
    ClockedV4 clocked(&bed.context, bed.records);
    bed.records->add4("10.0.0.5", kClient, 1000);
    // A flood of answers, each one without history: one line.
    for (int i = 0; i < 200; ++i)
        ASSERT_EQ(bed.ask4(clocked, "192.0.2.1", bed.byAddress("10.0.0.5")).number("53"), 13u);
    // The first of the 200 answers writes the line and 199 are held back. The answer at 59 seconds
    // makes it 200, the number the next line reports.
    EXPECT_EQ(count(line), 1);
    clocked.clock += 59;
    bed.ask4(clocked, "192.0.2.1", bed.byAddress("10.0.0.5"));
    EXPECT_EQ(count(line), 1);
    // A minute on, the next answer's line counts those held back.
    clocked.clock += 1;
    bed.ask4(clocked, "192.0.2.1", bed.byAddress("10.0.0.5"));
    EXPECT_EQ(count(line), 2);
    EXPECT_TRUE(logged(line + " (200 more suppressed.)"));
    // An answer from stored history is no such answer.
    bed.records->packet("request/ack", ack({1, 12}), kClient, "");
    clocked.clock += 120;
    // Two minutes have passed, so the limit would allow a new line. That the count stays at 2
    // shows that this answer, which has history, did not ask for one.
    bed.ask4(clocked, "192.0.2.1", bed.byAddress("10.0.0.5"));
    EXPECT_EQ(count(line), 2);
}

TEST_F(V4Handler, LogsItsLifeAtDebugLevel) {
    { CDHCP4LeaseQuery other(&bed.context, bed.records); }
    EXPECT_TRUE(logged("(debug) The lease-query module is running."));
    // Can only come from the handler of the closed scope, since the fixture's own handler is still
    // alive here.
    EXPECT_TRUE(logged("(debug) The lease-query module has shutdown."));
}

TEST_F(V4Handler, NamesTheClientsHardwareOnlyFromAnIdentifierOfTheHardwareForm) {
    // A stored acknowledgement without hardware address, so the identifier must tell.
    CDHCP4Packet bare(&bed.context, "stored");
    bed.put(bare, DHCP4_OP, static_cast<uint8_t>(2));
    bed.put(bare, DHCP4_MAGIC_COOKIE, CIPAddress("99.130.83.99"));
    bed.put(bare, DHCP4_HTYPE, static_cast<uint8_t>(1));
    bed.put(bare, DHCP4_HLEN, static_cast<uint8_t>(0));
    bed.put(bare, DHCP4_CHADDR, CHexStore());
    bed.put(bare, 53, static_cast<uint8_t>(5));
    uint64_t length = 0;
    const unsigned char* raw = bare.serializeAsServer(length);
    const std::vector<uint8_t> bytes(raw, raw + length);
    struct Case {
        // The first byte has to be a hardware type, and 1 to 16 bytes must follow, as chaddr holds
        // no more. In "06-00-11-22-33-44-55" type 6 is followed by six bytes and gives a hardware
        // address; the long identifier has 17 after its type and "01" has none, so neither does.
        const char* clientId;
        const char* chaddr; // "" for none
    } const cases[] = {
        {"01-00-11-22-33-44-55", "00-11-22-33-44-55"},
        {"06-00-11-22-33-44-55", "00-11-22-33-44-55"}, // IEEE 802 type
        {"00-68-6F-73-74", ""},                        // a name, no hardware
        {"FF-00-00-00-01-00-03-00-01-00-11-22-33-44-55", ""},
        {"01-00-01-02-03-04-05-06-07-08-09-0A-0B-0C-0D-0E-0F-10", ""}, // longer than chaddr
        {"01", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.clientId);
        bed.records->bindings.clear();
        bed.records->packets.clear();
        bed.records->add4("10.0.0.5", c.clientId, 100);
        bed.records->packet("request/ack", bytes, c.clientId, "");
        auto query = bed.byAddress("10.0.0.5");
        bed.requestList(*query, {51, 51, 58});
        const Answer a = bed.ask4(handler, "192.0.2.1", query);
        EXPECT_EQ(a.number("53"), 13u);
        EXPECT_EQ(a.count("51"), 1u) << "a code asked twice is answered once";
        const std::string chaddr = std::to_string(static_cast<uint32_t>(DHCP4_CHADDR));
        // Where no hardware address is expected, the field must be absent altogether, not present
        // and empty.
        if (*c.chaddr == '\0') {
            EXPECT_FALSE(a.has(chaddr));
            continue;
        }
        EXPECT_EQ(CValueTypeConverter::asHexStore(a.find(chaddr), 0).string(), c.chaddr);
        // The type is read from the first two digits of the identifier as hexadecimal, so a reply
        // for "06-..." must carry 6 although the stored packet says 1. The length likewise counts
        // the six bytes after the type, not the stored 0.
        EXPECT_EQ(a.number(std::to_string(static_cast<uint32_t>(DHCP4_HTYPE))),
                  static_cast<uint32_t>(std::stoul(std::string(c.clientId, 2), nullptr, 16)));
        EXPECT_EQ(a.number(std::to_string(static_cast<uint32_t>(DHCP4_HLEN))), 6u);
    }
}
