// class_b/dhcp/bindprobe/tests/LeaseQueryOnTheWireTest.cpp
// scapy-built lease queries answered from bindings stored on Firebird; the answers, written
// as the host writes them, decoded by tshark.
#include "class_b/dhcp/bindprobe/CDHCP4LeaseQuery.h"
#include "class_b/dhcp/bindprobe/CDHCP6LeaseQuery.h"
#include "class_b/dhcp/bindprobe/CPrstLeaseQueryRecords.h"
#include "class_b/dhcp/bindprobe/tests/support/BindprobeTestSupport.h"
#include "class_b/dhcp/bindprobe/tests/StoredBindingsTest.h"
#include "class_b/dhcp/dhcp_base/CDHCP4ReplySkeleton.h"
#include "class_b/dhcp/dhcp_base/CIDHCPFamilyProvider.h"
#include "class_b/dhcp/dhcp_base/COptionFactory.h"
#include "class_b/dhcp/dhcp_base/DHCP6Codes.h"
#include "class_b/dhcp/dhcp_base/tests/support/LeaseQueryWire.h"
#include "class_b/dhcp/dhcp_database/CPrstAddressBinding4.h"
#include "class_b/dhcp/dhcp_database/CPrstAddressBinding6.h"
#include "class_b/dhcp/dhcp_database/CPrstAddressPool4.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

using namespace qel;
using namespace qel::test;

namespace {

// Fixture that turns named scapy queries into packets, runs them through a handler over the stored
// bindings and hands the reply bytes to checkAnswers. FAMILY picks the packet classes, the source
// address and the binding class, so a test supplies only its data, its handler and its expected
// texts.
template <int FAMILY>
class OnTheWire : public StoredBindings<FAMILY> {
protected:
    using StoredBindings<FAMILY>::context;
    // The base SetUp can skip or fail without ending this one, so both states are looked at before
    // the queries are loaded; otherwise a skipped run would report a second, misleading failure
    // here.
    void SetUp() override {
        StoredBindings<FAMILY>::SetUp();
        if (this->IsSkipped() || this->HasFatalFailure())
            return;
        queries = scapyLeaseQueries();
        ASSERT_FALSE(queries.empty()) << "lq_queries.py did not run (python3-scapy missing?)";
    }
    // Duplicates one option of `from` into `to`; a tag that `from` lacks leaves `to` as it was.
    void copy(CDHCPPacket& from, CDHCPPacket& to, int32_t tag) {
        COptionPtr found;
        if (from.options()->find(CTagPath(static_cast<uint32_t>(tag)), found, COptionType::UNKNOWN,
                                 0))
            to.options()->append(context->provider.factory->duplicate(found), CTagPath());
    }
    /// The handler's answer to the named query as the host would send it; empty when dropped.
    std::string answer(CIBindprobe& handler, const std::string& name) {
        // An unknown name throws from at(), so a misspelt query cannot pass for one that the
        // handler dropped.
        const auto& bytes = queries.at(name);
        CDHCPQueryContext q{CProtocolFamily(FAMILY)};
        q.setSource(CIPAddress(FAMILY == 4 ? "127.0.0.1" : "::1"));
        q.serverDuid() = CHexStore("00-03-00-01-02-00-00-00-00-01");
        const CIPAddress none(static_cast<int32_t>(CIPAddress::UNKNOWN));
        uint64_t length = 0;
        const unsigned char* out = nullptr;
        // This is a plain run-time test, so both branches are compiled for both values of FAMILY
        // and each must stay valid for either.
        if (FAMILY == 4) {
            CDHCP4Packet query(context.get(), "received"), reply(context.get(), "lq-reply");
            query.unknownSetFromRaw(bytes.data(), bytes.size(), none);
            // The reply has to hold what it takes over from the query before the handler runs,
            // since the handler only completes it.
            CDHCP4ReplySkeleton::fill(query, reply);
            if (handler.handleQuery4(q, query, reply) != CIBindprobe::kSend4)
                return std::string();
            // The bytes are copied with their length because they contain zeros, and inside this
            // block because the reply ends with it.
            out = reply.serializeAsServer(length);
            return std::string(reinterpret_cast<const char*>(out), length);
        }
        CDHCP6Packet query(context.get(), "received"), reply(context.get(), "lq-reply");
        query.unknownSetFromRaw(bytes.data(), bytes.size(), none);
        // DHCPv6 has no skeleton call here, so the transaction id and the server identifier are
        // put into the reply by hand before the handler sees it.
        copy(query, reply, DHCP6_TRANSACTION_ID);
        COptionPtr server =
            context->provider.factory->createByTag(D6O_SERVERID, CVendorID(0), nullptr, true);
        CValueTypeInserter::push_back(q.serverDuid(), server);
        reply.options()->append(server, CTagPath());
        if (handler.handleQuery6(q, query, reply) != CIBindprobe::kSend6)
            return std::string();
        out = reply.serializeAsServer(length);
        return std::string(reinterpret_cast<const char*>(out), length);
    }
    void check(CIBindprobe& handler, const std::vector<WireCase>& cases) {
        // An empty string from answer() means dropped, and the callback reports it as false. Cases
        // that expect no answer therefore list no texts at all.
        checkAnswers(FAMILY, queries, cases, this->_dir.path("answers.pcap"),
                     [&](const WireCase& c, const std::vector<unsigned char>&, std::string& a) {
                         a = answer(handler, c.query);
                         return !a.empty();
                     });
    }
    /// The first `count` of the family's stored leases (all by default).
    void storeLeases(size_t count = ~size_t(0)) {
        using Leaf = std::conditional_t<FAMILY == 4, CPrstAddressBinding4, CPrstAddressBinding6>;
        const auto& leases = storedLeases(FAMILY);
        // The default count is the largest size_t, so the size of the list ends the loop; a
        // smaller count stores a prefix of the list, such as only the first lease for 1.
        for (size_t i = 0; i < leases.size() && i < count; ++i)
            this->template store<Leaf>(leases[i].address, leases[i].client, leases[i].left,
                                       leases[i].ago, leases[i].relay);
    }
    /// The shared cases of the family, then `more`.
    static std::vector<WireCase> casesWith(std::vector<WireCase> more) {
        std::vector<WireCase> cases = storedLeaseCases(FAMILY);
        cases.insert(cases.end(), more.begin(), more.end());
        return cases;
    }

    LeaseQueries queries;
};

using OnTheWire4 = OnTheWire<4>;
using OnTheWire6 = OnTheWire<6>;

} // namespace

TEST_F(OnTheWire4, AnswersEveryKindOfQueryFromStoredBindings) {
    storeLeases();
    pool<CPrstAddressPool4>("office", "10.0.0.1", "10.0.0.200");
    CDHCP4LeaseQuery handler(context.get(),
                             std::make_shared<CPrstLeaseQueryRecords>(context.get()));
    check(handler,
          casesWith({
              {"v4 by address",
               {"DHCP: Lease Active (13)", "Client IP address: 10.0.0.5",
                "Option: (91) Client last transaction time", "Relay agent IP address: 127.0.0.1"},
               {"Option: (92)"}},
              {"v4 by address with a request list", {"DHCP: Lease Active (13)"}, {"Option: (55)"}},
              // No stored packet: the client whose identifier is type 1 and that MAC.
              {"v4 by hardware address",
               {"DHCP: Lease Active (13)", "Client IP address: 10.0.0.5",
                "Client MAC address: ", "(00:11:22:33:44:55)"}},
              {"v4 without any key", {}},
              {"v4 relayed through another agent",
               {"DHCP: Lease Active (13)", "Relay agent IP address: 127.0.0.2"}},
          }));
}

TEST_F(OnTheWire4, RefusesSourcesAndFiltersOptionsAsConfigured) {
    storeLeases(1);
    CDHCP4LeaseQuery handler(context.get(),
                             std::make_shared<CPrstLeaseQueryRecords>(context.get()));
    handler.parseAllowedSources("127.0.0.2");
    check(handler, {{"v4 by address", {}}});
    handler.parseAllowedSources("127.0.0.1, oops");
    check(handler, {{"v4 by address", {}}});
    // The same handler answers again, so a new list replaces the old one, and the admitted address
    // need not come first.
    handler.parseAllowedSources("127.0.0.2, 127.0.0.1");
    check(handler, {{"v4 by address", {"DHCP: Lease Active (13)"}}});
}

TEST_F(OnTheWire6, AnswersByAddressAndByClientIdFromStoredBindings) {
    storeLeases();
    CDHCP6LeaseQuery handler(context.get(),
                             std::make_shared<CPrstLeaseQueryRecords>(context.get()));
    check(handler, storedLeaseCases(6));
}

TEST_F(OnTheWire6, RefusesUnadmittedHostsWithAStatusCode) {
    storeLeases(1);
    CDHCP6LeaseQuery handler(context.get(),
                             std::make_shared<CPrstLeaseQueryRecords>(context.get()));
    // The first list lacks the sender ::1; the second holds it beside an entry that cannot be
    // read. Both must refuse, and unlike DHCPv4 the refusal is a reply with a status code, not
    // silence.
    for (const char* list : {"::2", "::1, ::zz"}) {
        SCOPED_TRACE(list);
        handler.parseAllowedSources(list);
        check(handler, {{"v6 by address",
                         {"Status Code: NotAllowed (10)", "Status Message: Access denied."},
                         {"Client Data"}}});
    }
}

TEST_F(OnTheWire4, TakesTheClientsHistoryFromStoredPackets) {
    storeLeases(1);
    // The scapy set also holds messages meant for storing. The client identifier and the hardware
    // key are the same text because a type 1 identifier is 01 followed by the MAC.
    storePacket("discover", queries.at("stored discover"), kLeaseClient, kLeaseClient);
    storePacket("request/ack", queries.at("stored request/ack"), kLeaseClient, kLeaseClient);
    storePacket("ack", {0x02, 0x01}, kLeaseClient, ""); // unreadable: skipped
    CDHCP4LeaseQuery handler(context.get(), records());
    // The stored lease time of 3600 seconds must not reappear, since the answer gives the time the
    // binding has left. The host name is stored too, yet it shows only where no request list
    // leaves it out.
    check(handler,
          {
              {"v4 by address with a request list",
               {"DHCP: Lease Active (13)", "Subnet Mask: 255.255.255.0", "Router: 10.0.0.1",
                "Domain Name Server: 10.0.0.53", "Option: (51) IP Address Lease Time",
                "Option: (58) Renewal Time Value", "Option: (59) Rebinding Time Value",
                "Your (client) IP address: 0.0.0.0"},
               {"Option: (55)", "Option: (12)", "IP Address Lease Time: (3600s)"}},
              {"v4 by address",
               {"DHCP: Lease Active (13)", "Subnet Mask: 255.255.255.0", "Host Name: host-a",
                "(00:11:22:33:44:55)", "Your (client) IP address: 0.0.0.0"},
               {"IP Address Lease Time: (3600s)"}},
              {"v4 by hardware address",
               {"DHCP: Lease Active (13)", "Client IP address: 10.0.0.5", "Host Name: host-a"}},
          });
    // The option filter holds for a request list; without one every stored option the reply
    // lacks is added. The lease time is in every DHCPLEASEACTIVE (RFC 4388 section 6.4.2).
    handler.parseAllowedOptions("3, 6");
    // With a request list only 3 and 6 pass besides the lease time, so the mask and both timers
    // vanish. Without a list the mask and host name stay although the filter does not name them.
    check(handler, {
                       {"v4 by address with a request list",
                        {"Router: 10.0.0.1", "Domain Name Server",
                         "Option: (51) IP Address Lease Time"},
                        {"Subnet Mask", "Option: (58)", "Option: (59)"}},
                       {"v4 by address",
                        {"Router: 10.0.0.1", "Domain Name Server", "Subnet Mask: 255.255.255.0",
                         "Host Name: host-a", "Option: (51) IP Address Lease Time"}},
                   });
    // The malformed "6/" voids the whole filter: with a request list not even the router passes,
    // although 3 reads well. The query without a list is answered as before.
    handler.parseAllowedOptions("3, 6/");
    check(handler, {{"v4 by address with a request list",
                     {"DHCP: Lease Active (13)", "Option: (51) IP Address Lease Time"},
                     {"Router", "Subnet Mask"}},
                    {"v4 by address",
                     {"DHCP: Lease Active (13)", "Router: 10.0.0.1", "Subnet Mask",
                      "Option: (51) IP Address Lease Time"}}});
}
