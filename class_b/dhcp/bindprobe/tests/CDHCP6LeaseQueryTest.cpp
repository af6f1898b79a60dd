// class_b/dhcp/bindprobe/tests/CDHCP6LeaseQueryTest.cpp
#include "class_b/dhcp/bindprobe/CDHCP6LeaseQuery.h"

#include "class_b/dhcp/bindprobe/tests/support/BindprobeTestSupport.h"
#include "class_b/dhcp/dhcp_base/DHCP6Codes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

using namespace qel;
using namespace qel::test;

namespace {

// Client identifier of the binding most cases look up. Replies are compared with it as text, so it
// has to stay in the dashed upper-case form that string() gives.
const char* const kDuid = "00-01-00-01-2A-3B-4C-5D-00-11-22-33-44-77";
const char* const kOwnDuid = "00-03-00-01-02-00-00-00-00-01";

// Every test gets a new bed and handler. Within one test, bindings, settings and log entries stay
// until the test clears or changes them.
class V6Handler : public ::testing::Test {
protected:
    V6Handler() : handler(&bed.context, bed.records) {}
    // Matches a whole log line, so the expected text must include its "(warning) " or "(audit) "
    // prefix. The log is held in a local because both iterators must come from the same container.
    bool logged(const std::string& line) const {
        const auto log = bed.log();
        return std::find(log.begin(), log.end(), line) != log.end();
    }
    // The server identifier is fixed to kOwnDuid here, so a query naming another server has to set
    // serverId in q.
    Answer ask(const LeaseQueryBed::Query6& q, const std::string& source = "2001:db8::99") {
        return bed.ask6(handler, source, q, kOwnDuid);
    }

    // Must stay declared before handler: members are built in declaration order, and the handler
    // is constructed from the bed's context and records.
    LeaseQueryBed bed{6};
    CDHCP6LeaseQuery handler;
};

LeaseQueryBed::Query6 byAddress(const std::string& address) {
    LeaseQueryBed::Query6 q;
    q.address = address;
    return q;
}

// With the link left at "::" the query covers the client's bindings on all links. A specific
// address limits it to that link: kDuid bound behind 2001:db8:1::1 gives no data when asked for on
// 2001:db8:2::1.
LeaseQueryBed::Query6 byClient(const std::string& duid, const std::string& link = "::") {
    LeaseQueryBed::Query6 q;
    q.type = 2;
    q.duid = duid;
    q.link = link;
    return q;
}

} // namespace

TEST_F(V6Handler, AnswersWithClientDataOrAStatusCode) {
    // The numbers are the seconds of lifetime left and the seconds since the binding was made. 100
    // and 30 therefore come back as valid lifetime 100, preferred lifetime 50 and client
    // transaction time 30.
    bed.records->add("2001:db8::5", kDuid, 100, 30, "2001:db8:1::1");
    // No lifetime left, but the address is still on record, so it yields status 0 where the wholly
    // unknown 2001:db8::77 yields 9.
    bed.records->add("2001:db8::6", "00-03-00-01-00-00-00-00-00-06", 0, 600);
    // The pool holds no bindings. It is what makes 2001:db8:5::7 a known but free address and
    // 2001:db8:5::1 a served link, both answered with status 0 instead of 9.
    bed.records->pools.push_back({CIPAddress("2001:db8:5::1"), CIPAddress("2001:db8:5::ff")});
    LeaseQueryBed::Query6 noClientId = byAddress("2001:db8::5");
    // Removes the requestor's own client id, the outer option 1, and not an identifier being asked
    // about.
    noClientId.requestor.clear();
    LeaseQueryBed::Query6 noLeaseQuery;
    noLeaseQuery.type = 0;
    LeaseQueryBed::Query6 noQueryOptions = byAddress("2001:db8::5");
    noQueryOptions.queryOptions = false;
    // The address is valid, so the unknown type is the only reason left for status 7.
    LeaseQueryBed::Query6 typeThree = byAddress("2001:db8::5");
    typeThree.type = 3;
    LeaseQueryBed::Query6 ownServer = byAddress("2001:db8::5");
    ownServer.serverId = kOwnDuid;
    struct Case {
        const char* name;
        LeaseQueryBed::Query6 query;
        // Real status codes start at 0, which is itself expected below, so -1 is free to mark the
        // cases that return a binding; message is not read for those.
        int status; // -1: client data
        const char* message;
    } const cases[] = {
        {"by address", byAddress("2001:db8::5"), -1, ""},
        {"by address naming this server", ownServer, -1, ""},
        {"by address, link ignored",
         [] {
             // The binding sits behind 2001:db8:1::1, so this link does not match it, and a query
             // by address must still find it.
             auto q = byAddress("2001:db8::5");
             q.link = "2001:db8:9::1";
             return q;
         }(),
         -1, ""},
        {"by client id", byClient(kDuid), -1, ""},
        {"by client id on its link", byClient(kDuid, "2001:db8:1::1"), -1, ""},
        {"by client id on another link", byClient(kDuid, "2001:db8:2::1"), 9, "No data available."},
        {"unknown address", byAddress("2001:db8::77"), 9, "No data available."},
        // No active binding on a link this server serves: success without client data.
        {"unknown client id", byClient("00-03-00-01-00-00-00-00-00-99"), 0, "No active binding."},
        {"unknown client id on a served link",
         byClient("00-03-00-01-00-00-00-00-00-99", "2001:db8:5::1"), 0, "No active binding."},
        {"free address of a pool", byAddress("2001:db8:5::7"), 0, "No active binding."},
        {"expired address", byAddress("2001:db8::6"), 0, "No active binding."},
        {"no client id", noClientId, 8, "Malformed query - missing 'client-id' option."},
        {"no lease-query option", noLeaseQuery, 8,
         "Malformed query - missing 'lease-query' option."},
        {"no query options", noQueryOptions, 8, "Malformed query - missing lease-query options."},
        {"no ia address",
         [] {
             // A client id among the query options keeps them from being empty, so the error has
             // to name the missing iaaddr. With neither, the reply says the query options are
             // missing.
             auto q = byAddress("");
             q.duid = kDuid;
             return q;
         }(),
         8, "Malformed query - missing 'iaaddr' option."},
        {"empty query options", byAddress(""), 8, "Malformed query - missing lease-query options."},
        {"no queried client id", byClient(""), 8, "Malformed query - missing 'client-id' option."},
        {"query type 3", typeThree, 7, "Unknown query type."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Answer a = ask(c.query);
        // Malformed queries are answered too, with a status code, not dropped. The assertion ends
        // the test because the checks below read the reply.
        ASSERT_EQ(a.disposition, CIBindprobe::kSend6);
        // 15 is the LEASEQUERY-REPLY message type, used for errors as well as for data.
        EXPECT_EQ(a.number(std::to_string(static_cast<uint32_t>(DHCP6_MSG_TYPE))), 15u);
        EXPECT_EQ(a.has("1"), !c.query.requestor.empty());
        if (c.status < 0) {
            // Success with client data carries no status option at all; status 0 is sent only when
            // there is no binding to report.
            EXPECT_FALSE(a.has("13"));
            // Paths name nested option codes: 45 is the client data, 5 the address option inside
            // it and 1 that option's first field. All the data cases find the same binding, so the
            // expected values are fixed.
            EXPECT_EQ(a.address("45/5/1"), "2001:db8::5");
            EXPECT_EQ(CValueTypeConverter::asHexStore(a.find("45/1"), 0).string(), kDuid);
            // The tolerance of 2 allows for seconds passing between adding the binding and asking
            // for it.
            EXPECT_NEAR(a.number("45/5/3"), 100, 2);
            // The preferred lifetime is half of the valid lifetime that is left.
            EXPECT_NEAR(a.number("45/5/2"), 50, 2);
            EXPECT_NEAR(a.number("45/46"), 30, 2);
        } else {
            EXPECT_FALSE(a.has("45"));
            EXPECT_EQ(a.number("13/1"), static_cast<uint32_t>(c.status));
            EXPECT_EQ(a.text("13/2"), c.message);
        }
        // The reply goes on the wire as it is.
        uint64_t length = 0;
        try {
            a.reply->serializeAsServer(length);
        } catch (CException& e) {
            ADD_FAILURE() << e.message().text() << " " << e.reason().text();
        }
    }
    // The requestor's own client id is copied, not taken as the queried one.
    const Answer copied = ask(byClient(kDuid));
    // The outer option 1 holds the requestor's identifier, while the queried kDuid appears only
    // inside the client data as 45/1.
    EXPECT_EQ(CValueTypeConverter::asHexStore(copied.find("1"), 0).string(),
              "00-03-00-01-00-00-5E-00-53-01");
}

// A lease-query option without its query type or link address is reported by the field's
// path and the query dropped.
TEST_F(V6Handler, DropsAQueryWithoutTheQueryTypeOrLinkAddressAndReportsTheField) {
    struct Case {
        const char* name;
        bool typeField;
        bool linkField;
        // With both fields absent only 44/1 is reported, since the type is read before the link
        // address.
        const char* reported;
    } const cases[] = {
        {"no query type", false, true, "Cannot read lease-query option 44/1."},
        {"no link address", true, false, "Cannot read lease-query option 44/2."},
        {"neither", false, false, "Cannot read lease-query option 44/1."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Entries add up across queries, so without clearing them the count of exactly one below
        // would include earlier cases.
        bed.controller.recorder.entries.clear();
        LeaseQueryBed::Query6 q = byAddress("2001:db8::5");
        q.typeField = c.typeField;
        q.linkField = c.linkField;
        // Unlike the other malformed queries, this one gets no reply, and the log entry is its
        // only trace.
        EXPECT_EQ(ask(q).disposition, CIBindprobe::kDrop6);
        const auto& entries = bed.controller.recorder.entries;
        EXPECT_EQ(std::count_if(entries.begin(), entries.end(),
                                [&](const LogEntry& e) {
                                    // Both texts must be in the same entry: which field failed,
                                    // and that the cause was absence and not a bad value.
                                    return e.text.find(c.reported) != std::string::npos &&
                                           e.text.find("Option is missing.") != std::string::npos;
                                }),
                  1);
    }
}

// Several links produce a list of links in place of client data, so the requestor has to ask again
// for one link. The later parts replace the bindings to try unusual lifetimes.
TEST_F(V6Handler, ListsTheLinksOfAClientBoundOnSeveralAndLeavesExpiredOnesOut) {
    bed.records->add("2001:db8:1::5", kDuid, 100, 30, "2001:db8:1::1");
    bed.records->add("2001:db8:2::5", kDuid, 100, 30, "2001:db8:2::1");
    const Answer a = ask(byClient(kDuid));
    EXPECT_FALSE(a.has("45"));
    EXPECT_FALSE(a.has("13"));
    // One OPTION_CLIENT_LINK listing each link once (RFC 5007 section 4.1.2.5).
    ASSERT_EQ(a.count("48"), 1u);
    // The links are two values of a single option, read below by index, and not two options.
    EXPECT_EQ(a.find("48")->valueCount(), 2u);
    EXPECT_EQ(a.address("48", 0), "2001:db8:1::1");
    EXPECT_EQ(a.address("48", 1), "2001:db8:2::1");

    bed.records->bindings.clear();
    // Made 200 seconds ago; the duration set next is 100, so the lifetime ended halfway through
    // that time.
    bed.records->add("2001:db8::5", kDuid, -5, 200);
    bed.records->bindings.back().duration = 100; // expired 100 seconds ago
    const Answer expired = ask(byAddress("2001:db8::5"));
    EXPECT_FALSE(expired.has("45")) << "only bindings with valid lifetime left are reported";
    bed.records->bindings.clear();
    // A remaining lifetime of -1 means a lease without end, unlike the negative value above, which
    // is an expired one.
    bed.records->add("2001:db8::5", kDuid, -1, 10);
    const Answer infinite = ask(byAddress("2001:db8::5"));
    // Neither lifetime is computed from the clock here: the preferred one is infinite as well, not
    // half of something.
    EXPECT_EQ(CValueTypeConverter::asTimeT(infinite.find("45/5/2"), 0).value(), -1);
    EXPECT_EQ(CValueTypeConverter::asTimeT(infinite.find("45/5/3"), 0).value(), -1);
    bed.records->bindings.clear();
    bed.records->add("2001:db8::5", kDuid, 100, -7200); // committed in the future
    // The elapsed time stops at 0. Taken as an unsigned 32-bit number, -7200 would read as
    // 4294960096 seconds.
    EXPECT_EQ(ask(byAddress("2001:db8::5")).number("45/46"), 0u);
}

// Wherever among its bindings a client's other link comes, the links are listed each once in
// the order of its bindings (the server's own link, of bindings without a relay, as "::"); a
// client on one link, however many bindings, gets its client data.
struct LinksCase {
    // One entry for each binding, in the order added; an empty string stands for a binding without
    // a relay.
    std::vector<const char*> relays;
    std::vector<const char*> listed; // none: client data
};
// The differing link comes last, then in the middle, then as the server's own link. Relays 2, 1, 2
// list as 2, 1, because a link keeps the place where it first appears. Two bindings without a
// relay share one link and so give client data.
const LinksCase kLinks[] = {
    {{"2001:db8:1::1", "2001:db8:1::1", "2001:db8:1::1"}, {}},
    {{"2001:db8:1::1", "2001:db8:1::1", "2001:db8:2::1"}, {"2001:db8:1::1", "2001:db8:2::1"}},
    {{"2001:db8:2::1", "2001:db8:1::1", "2001:db8:2::1"}, {"2001:db8:2::1", "2001:db8:1::1"}},
    {{"2001:db8:1::1", "", "2001:db8:1::1"}, {"2001:db8:1::1", "::"}},
    {{"", ""}, {}},
};

TEST_F(V6Handler, ListsEachLinkOnceWhereverTheClientsOtherLinkComes) {
    for (const LinksCase& c : kLinks) {
        SCOPED_TRACE(testing::PrintToString(c.relays));
        bed.records->bindings.clear();
        // Gives each binding its own address, 2001:db8:9::5, ::6 and so on, so that bindings
        // differ even where their relays are equal.
        int host = 5;
        for (const char* relay : c.relays) {
            // Taken by reference because the relay is replaced in the stored binding afterwards; a
            // copy would leave "::" in the records.
            auto& b = bed.records->add("2001:db8:9::" + std::to_string(host++), kDuid, 100, 30,
                                          *relay != '\0' ? relay : "::");
            // No relay: a client on the server's own link.
            if (*relay == '\0')
                b.relay = CIPAddress(static_cast<int32_t>(CIPAddress::UNKNOWN));
        }
        const Answer a = ask(byClient(kDuid));
        if (c.listed.empty()) {
            EXPECT_FALSE(a.has("48"));
            // Every binding on the single link is reported, each as its own address option inside
            // one client data option.
            EXPECT_EQ(a.count("45/5"), c.relays.size());
            continue;
        }
        EXPECT_FALSE(a.has("45"));
        ASSERT_EQ(a.count("48"), 1u);
        // Asserted, not just expected, so that the indexed reads below stay within the values
        // present.
        ASSERT_EQ(a.find("48")->valueCount(), c.listed.size());
        for (size_t i = 0; i < c.listed.size(); ++i)
            EXPECT_EQ(a.address("48", static_cast<uint32_t>(i)), c.listed[i]);
    }
}

TEST_F(V6Handler, DropsQueriesForOtherServersAndRefusesUnadmittedHosts) {
    bed.records->add("2001:db8::5", kDuid, 100);
    LeaseQueryBed::Query6 foreign = byAddress("2001:db8::5");
    // Any identifier other than kOwnDuid would do; the query is otherwise one that can be
    // answered.
    foreign.serverId = "00-03-00-01-00-00-00-00-00-02";
    EXPECT_EQ(ask(foreign).disposition, CIBindprobe::kDrop6);
    EXPECT_TRUE(logged("(warning) Dropping lease-query from host '2001:db8::99'. Query is "
                       "explicitly for server '00-03-00-01-00-00-00-00-00-02'."));
    bed.controller.settings().set("ipv6.dhcpv6.lq.sources.allowed", "2001:db8::1, 2001:db8::2");
    // The handler takes up a changed setting only through this call, so it has to follow each
    // set().
    handler.reconfigure();
    // Uses the second entry of the list, so the space after the comma must not spoil the address.
    EXPECT_TRUE(ask(byAddress("2001:db8::5"), "2001:db8::2").has("45"));
    // A refused host still gets a reply, with status 10, whereas a query for another server is
    // silently dropped from the requestor's view.
    const Answer refused = ask(byAddress("2001:db8::5"), "2001:db8::98");
    EXPECT_EQ(refused.disposition, CIBindprobe::kSend6);
    EXPECT_EQ(refused.number("13/1"), 10u);
    EXPECT_EQ(refused.text("13/2"), "Access denied.");
    EXPECT_FALSE(refused.has("45"));
    EXPECT_TRUE(logged("(audit) Unauthorized lease-query from host '2001:db8::98'. The host is "
                       "not authorized to query this server."));
    // A bad list denies everybody, with a status code.
    bed.controller.settings().set("ipv6.dhcpv6.lq.sources.allowed", "2001:db8::1, ::g");
    handler.reconfigure();
    // 2001:db8::1 is a valid entry of the list, yet it is refused: one unreadable entry voids the
    // whole list.
    EXPECT_EQ(ask(byAddress("2001:db8::5"), "2001:db8::1").number("13/1"), 10u);
    // The DHCPv4 entry point of this handler drops what it is given, with the version 4
    // disposition and not kDrop6.
    EXPECT_EQ(handler.handleQuery4(CDHCPQueryContext(CProtocolFamily(6)), *bed.query6({}),
                                   *bed.query6({})),
              CIBindprobe::kDrop);
}

TEST_F(V6Handler, NamesTheServersOwnLinkUnspecifiedForABindingWithoutRelay) {
    bed.records->add("2001:db8:1::5", kDuid, 100, 30);
    // Replaces the relay with the unknown address, which is how a binding made without a relay is
    // marked.
    bed.records->bindings.back().relay = CIPAddress(static_cast<int32_t>(CIPAddress::UNKNOWN));
    bed.records->add("2001:db8:2::5", kDuid, 100, 30, "2001:db8:2::1");
    const Answer a = ask(byClient(kDuid));
    ASSERT_EQ(a.count("48"), 1u);
    EXPECT_EQ(a.address("48", 0), "::");
    EXPECT_EQ(a.address("48", 1), "2001:db8:2::1");
    uint64_t length = 0;
    try {
        // The list must also encode: the unknown relay has to have become a real IPv6 address,
        // "::", by this point.
        a.reply->serializeAsServer(length);
    } catch (CException& e) {
        ADD_FAILURE() << e.message().text() << " " << e.reason().text();
    }
}

// Answers in turn on one thread, of clients with more and fewer bindings: each names its own
// client's bindings and no others.
struct InTurnCase {
    const char* name;
    LeaseQueryBed::Query6 query;
    const char* duid; // empty: no client data
    // Exact number of address options expected; not read when duid is empty.
    uint32_t addresses;
};

// All queries go through one handler, and the order 3, 1, 1, 3, 0, 1, 3 puts small answers after
// large ones, where anything left from the previous answer would show.
TEST_F(V6Handler, AnswersInTurnEachNameTheirOwnClientsBindingsAlone) {
    const char* const other = "00-03-00-01-00-00-00-00-00-0B";
    // All three share one relay, so the client counts as being on one link and gets client data
    // instead of a list of links.
    for (const char* address : {"2001:db8::a1", "2001:db8::a2", "2001:db8::a3"})
        bed.records->add(address, kDuid, 100, 30, "2001:db8:1::1");
    bed.records->add("2001:db8::b1", other, 100, 30, "2001:db8:1::1");
    const InTurnCase cases[] = {
        {"three of one client", byAddress("2001:db8::a1"), kDuid, 3},
        {"one of another", byAddress("2001:db8::b1"), other, 1},
        {"the other by client id", byClient(other), other, 1},
        {"three again", byAddress("2001:db8::a2"), kDuid, 3},
        {"none", byAddress("2001:db8::77"), "", 0},
        {"one again", byAddress("2001:db8::b1"), other, 1},
        {"three by client id", byClient(kDuid), kDuid, 3},
    };
    for (const InTurnCase& c : cases) {
        SCOPED_TRACE(c.name);
        const Answer a = ask(c.query);
        ASSERT_EQ(a.disposition, CIBindprobe::kSend6);
        EXPECT_EQ(a.has("45"), *c.duid != '\0');
        if (*c.duid == '\0')
            continue;
        EXPECT_EQ(CValueTypeConverter::asHexStore(a.find("45/1"), 0).string(), c.duid);
        // A query for one address returns all of that client's bindings on the link: asking for
        // ::a1 gives three addresses, not one.
        EXPECT_EQ(a.count("45/5"), c.addresses);
    }
}
