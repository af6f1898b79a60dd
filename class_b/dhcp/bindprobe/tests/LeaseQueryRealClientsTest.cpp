// class_b/dhcp/bindprobe/tests/LeaseQueryRealClientsTest.cpp
// Lease queries of both families against bindings stored on Firebird the way a DHCP server
// makes them: DHCPv4 clients with type 1 and DUID-form (RFC 4361) identifiers, with and
// without stored packets; DHCPv6 clients with ia_na, ia_ta and ia_pd bindings of non-zero
// IAIDs, on one link and on two.
#include "class_a/oodb_persistence/PrstModes.h"
#include "class_b/dhcp/bindprobe/CDHCP4LeaseQuery.h"
#include "class_b/dhcp/bindprobe/CDHCP6LeaseQuery.h"
#include "class_b/dhcp/bindprobe/CPrstLeaseQueryRecords.h"
#include "class_b/dhcp/bindprobe/tests/support/BindprobeTestSupport.h"
#include "class_b/dhcp/bindprobe/tests/StoredBindingsTest.h"
#include "class_b/dhcp/dhcp_base/CIAType.h"
#include "class_b/dhcp/dhcp_base/DHCP4Codes.h"
#include "class_b/dhcp/dhcp_base/DHCP6Codes.h"
#include "class_b/dhcp/dhcp_base/tests/support/LeaseQueryWire.h"
#include "class_b/dhcp/dhcp_database/CBinding6Identifier.h"
#include "class_b/dhcp/dhcp_database/CPrstAddressBinding4.h"
#include "class_b/dhcp/dhcp_database/CPrstAddressBinding6.h"
#include "class_b/dhcp/dhcp_database/CPrstAddressPool4.h"
#include "class_b/dhcp/dhcp_database/CPrstAddressPool6.h"
#include "class_b/dhcp/dhcp_database/CPrstNetworkBinding6.h"
#include "class_b/dhcp/dhcp_database/CPrstNetworkPool6.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <tuple>
#include <vector>

using namespace qel;
using namespace qel::test;

namespace {

// Header fields are looked up in an Answer by the decimal text of their tag, just like options
// such as "53". The cast makes the text that of the unsigned tag.
const std::string kHeader[] = {std::to_string(static_cast<uint32_t>(DHCP4_CIADDR)),
                               std::to_string(static_cast<uint32_t>(DHCP4_HTYPE)),
                               std::to_string(static_cast<uint32_t>(DHCP4_HLEN)),
                               std::to_string(static_cast<uint32_t>(DHCP4_CHADDR))};
// These four names refer into kHeader, so its entries must keep their order and it must be defined
// before them.
const std::string& kCiaddr = kHeader[0];
const std::string& kHtype = kHeader[1];
const std::string& kHlen = kHeader[2];
const std::string& kChaddr = kHeader[3];

// DHCPv4 clients: type 1 with its MAC, and the DUID form of RFC 4361 (255, IAID, DUID).
const char* const kTypeOne = "01-00-11-22-33-44-55";
const char* const kTypeOneMac = "00-11-22-33-44-55";
// FF marks the form, 00-00-00-01 is the IAID, and the rest is a DUID of type 1 (link-layer plus
// time) for hardware type 1. Its last six bytes are the MAC below, which is where a MAC can be
// read from the identifier.
const char* const kDuidForm = "FF-00-00-00-01-00-01-00-01-2A-3B-4C-5D-00-AA-BB-CC-DD-EE";
const char* const kDuidFormMac = "00-AA-BB-CC-DD-EE";
const char* const kBare = "01-00-22-22-22-22-22"; // no stored packet
const char* const kBareMac = "00-22-22-22-22-22";
// Stored with no time left, so its address is known to the server but its lease is not active.
const char* const kExpired = "01-00-33-33-33-33-33";

// Fixture with four DHCPv4 clients stored behind one relay agent. ask() builds a query from a few
// fields, passes it to the handler directly and returns the reply as an Answer, without going
// through bytes.
class RealClients4 : public StoredBindings<4> {
protected:
    void SetUp() override {
        StoredBindings<4>::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        // The two numbers are the seconds left and the seconds since the commit, so this lease ran
        // for 1030 seconds in all. The first test works the age out from the time left, so the
        // pairs must stay distinct.
        store<CPrstAddressBinding4>("10.0.0.5", kTypeOne, 1000, 30, "192.0.2.1");
        store<CPrstAddressBinding4>("10.0.0.6", kDuidForm, 500, 40, "192.0.2.1");
        store<CPrstAddressBinding4>("10.0.0.7", kBare, 800, 50, "192.0.2.1");
        store<CPrstAddressBinding4>("10.0.0.8", kExpired, 0, 500, "192.0.2.1");
        pool<CPrstAddressPool4>("office", "10.0.0.1", "10.0.0.200");
        // The acknowledgements as the server stored them, keyed by client identifier and by
        // hardware type and address.
        storePacket("request/ack", ack(kTypeOneMac, "10.0.0.5", "host-a"), kTypeOne,
                    std::string("01-") + kTypeOneMac);
        // For this client the identifier and the hardware key differ, unlike for the type 1 client
        // above. The stored packet links the two, so a query by MAC can reach the binding of
        // 10.0.0.6.
        storePacket("request/ack", ack(kDuidFormMac, "10.0.0.6", "host-b"), kDuidForm,
                    std::string("01-") + kDuidFormMac);
        handler = std::make_unique<CDHCP4LeaseQuery>(context.get(), records());
    }
    // The handler goes before the context it logs through.
    void TearDown() override {
        handler.reset();
        StoredBindings<4>::TearDown();
    }
    // T is deduced from the argument, so callers cast their literals: a bare 2 would be pushed as
    // an int and not as the single byte the field takes.
    template <class T>
    void put(CDHCPPacket& packet, int32_t tag, T value) {
        COptionPtr option =
            context->provider.factory->createByTag(tag, CVendorID(0), nullptr, true);
        CValueTypeInserter::push_back(value, option);
        packet.options()->append(option, CTagPath());
    }
    // Builds the acknowledgement of a server as raw bytes. It holds no options 58 and 59, so any
    // renewal or rebinding time in an answer must have been computed.
    std::vector<unsigned char> ack(const char* mac, const char* yiaddr, const char* host) {
        CDHCP4Packet packet(context.get(), "stored");
        put(packet, DHCP4_OP, static_cast<uint8_t>(2));
        put(packet, DHCP4_XID, static_cast<uint32_t>(0x1002));
        put(packet, DHCP4_MAGIC_COOKIE, CIPAddress("99.130.83.99"));
        put(packet, DHCP4_YIADDR, CIPAddress(yiaddr));
        put(packet, DHCP4_HTYPE, static_cast<uint8_t>(1));
        put(packet, DHCP4_HLEN, static_cast<uint8_t>(6));
        put(packet, DHCP4_CHADDR, CHexStore(mac));
        put(packet, 53, static_cast<uint8_t>(5));
        put(packet, 54, CIPAddress("10.0.0.1"));
        put(packet, 1, CIPAddress("255.255.255.0"));
        put(packet, 3, CIPAddress("10.0.0.1"));
        // 3600 differs from every remaining time in the fixture, so an answer that merely copied
        // the stored option would show.
        put(packet, 51, CTimeT(3600));
        put(packet, 12, std::string(host));
        uint64_t length = 0;
        const unsigned char* out = packet.serializeAsServer(length);
        // The bytes are copied into a vector before the packet goes out of scope.
        return std::vector<unsigned char>(out, out + length);
    }

    struct Query {
        const char* ciaddr = "0.0.0.0";
        const char* clientId = nullptr; // option 61
        const char* mac = nullptr;      // htype 1 and chaddr
        std::vector<uint8_t> requested; // option 55 when not empty
        const char* giaddr = "192.0.2.1";
    };
    /// The reply as the host's engine starts it (the query's hardware fields only when it
    /// names some), completed by the handler.
    Answer ask(const Query& q, const char* source = "192.0.2.1") {
        CDHCP4Packet query(context.get(), "query");
        put(query, DHCP4_OP, static_cast<uint8_t>(1));
        put(query, DHCP4_XID, static_cast<uint32_t>(0x4C51));
        put(query, DHCP4_MAGIC_COOKIE, CIPAddress("99.130.83.99"));
        // 10 is DHCPLEASEQUERY; the replies are 11 for unassigned, 12 for unknown and 13 for
        // active (RFC 4388).
        put(query, 53, static_cast<uint8_t>(10));
        put(query, DHCP4_GIADDR, CIPAddress(q.giaddr));
        put(query, DHCP4_CIADDR, CIPAddress(q.ciaddr));
        put(query, DHCP4_HTYPE, static_cast<uint8_t>(1));
        // Without a MAC the length is 0 and the address empty, which tells the handler that the
        // hardware address is not a key. The hardware type is 1 in both cases.
        put(query, DHCP4_HLEN, static_cast<uint8_t>(q.mac != nullptr ? 6 : 0));
        put(query, DHCP4_CHADDR, q.mac != nullptr ? CHexStore(q.mac) : CHexStore());
        if (q.clientId != nullptr)
            put(query, 61, CHexStore(q.clientId));
        // An empty list leaves option 55 out altogether, which is its own case: the handler then
        // adds what it has stored instead of following a list.
        if (!q.requested.empty()) {
            COptionPtr list =
                context->provider.factory->createByTag(55, CVendorID(0), nullptr, true);
            for (uint8_t code : q.requested)
                CValueTypeInserter::push_back(code, list);
            query.options()->append(list, CTagPath());
        }
        Answer a;
        a.reply = std::make_unique<CDHCP4Packet>(context.get(), "lq-reply");
        for (int32_t tag : {DHCP4_XID, DHCP4_GIADDR, DHCP4_MAGIC_COOKIE})
            copy(query, *a.reply, tag);
        // When the query names no MAC these fields stay out of the reply, so a hardware address
        // found there later was put in by the handler and is not an echo.
        if (q.mac != nullptr)
            for (int32_t tag : {DHCP4_HTYPE, DHCP4_HLEN, DHCP4_CHADDR})
                copy(query, *a.reply, tag);
        put(*a.reply, DHCP4_OP, static_cast<uint8_t>(2));
        CDHCPQueryContext context4{CProtocolFamily(4)};
        // The sender is set apart from giaddr, because the two are checked separately against the
        // admitted sources.
        context4.setSource(CIPAddress(source));
        a.disposition = handler->handleQuery4(context4, query, *a.reply);
        a.sent = a.disposition == CIBindprobe::kSend4;
        return a;
    }
    void copy(CDHCPPacket& from, CDHCPPacket& to, int32_t tag) {
        COptionPtr found;
        if (from.options()->find(CTagPath(static_cast<uint32_t>(tag)), found, COptionType::UNKNOWN,
                                 0))
            to.options()->append(context->provider.factory->duplicate(found), CTagPath());
    }

    std::unique_ptr<CDHCP4LeaseQuery> handler;
};

TEST_F(RealClients4, AnswersEveryKindOfQueryWithTheClientAndItsRemainingTime) {
    // One query with what its reply must hold. `present` and `absent` are option tags as text; 91
    // is the time since the client's last transaction and 92 the other addresses of the client.
    struct Case {
        const char* name;
        Query query;
        uint32_t type;
        const char* ciaddr; // of the reply, "" when empty
        const char* chaddr; // the reply's hardware address, "" when it names none
        int64_t leaseTime;  // option 51, -1 when absent
        std::vector<const char*> present, absent;
    };
    // The request lists matter as much as the keys. The second case asks for 1, 3 and the times,
    // so the stored host name (12) must stay out; the first asks for nothing and gets it. The
    // clients without a stored packet must have no mask, since nothing could supply one.
    const std::vector<Case> cases = {
        {"by address", {"10.0.0.5"}, 13, "10.0.0.5", kTypeOneMac, 1000, {"91", "12", "1"}, {"92"}},
        {"by address asking for timers",
         {"10.0.0.5", nullptr, nullptr, {1, 3, 51, 58, 59}}, 13, "10.0.0.5", kTypeOneMac, 1000,
         {"1", "3", "58", "59", "91"}, {"12", "55"}},
        {"by address, DUID-form client, asking", {"10.0.0.6", nullptr, nullptr, {51, 12}}, 13,
         "10.0.0.6", kDuidFormMac, 500, {"12"}, {"1"}},
        {"by address, nothing stored, asking", {"10.0.0.7", nullptr, nullptr, {51, 58, 59, 1}},
         13, "10.0.0.7", kBareMac, 800, {"58", "59", "91"}, {"1"}},
        // The binding names its client without a stored packet too.
        {"by address, nothing stored", {"10.0.0.7"}, 13, "10.0.0.7", kBareMac, 800,
         {"58", "59", "61", "91"}, {"1"}},
        {"by address, expired", {"10.0.0.8", nullptr, nullptr, {51}}, 11, "10.0.0.8", "", -1,
         {}, {"58", "91"}},
        {"by free address of a pool", {"10.0.0.9"}, 11, "10.0.0.9", "", -1, {}, {"91"}},
        {"by type 1 client id", {"0.0.0.0", kTypeOne, nullptr, {51}}, 13, "10.0.0.5", kTypeOneMac,
         1000, {"91"}, {"92"}},
        {"by DUID-form client id", {"0.0.0.0", kDuidForm}, 13, "10.0.0.6", kDuidFormMac, 500,
         {"12"}, {}},
        {"by unknown client id", {"0.0.0.0", "01-00-99-99-99-99-99"}, 12, "", "", -1, {},
         {"91"}},
        {"by MAC of a stored packet", {"0.0.0.0", nullptr, kDuidFormMac}, 13, "10.0.0.6",
         kDuidFormMac, 500, {"12"}, {}},
        {"by MAC of a type 1 client, nothing stored", {"0.0.0.0", nullptr, kBareMac, {51}}, 13,
         "10.0.0.7", kBareMac, 800, {"91"}, {}},
        {"by unknown MAC, echoed", {"0.0.0.0", nullptr, "00-99-99-99-99-99"}, 12, "",
         "00-99-99-99-99-99", -1, {}, {"91"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Answer a = ask(c.query);
        // A fatal check, since everything below reads a reply that the handler completed.
        ASSERT_TRUE(a.sent);
        EXPECT_EQ(a.number("53"), c.type);
        EXPECT_EQ(a.address(kCiaddr), c.ciaddr);
        if (*c.chaddr != '\0') {
            EXPECT_EQ(a.number(kHtype), 1u);
            EXPECT_EQ(a.number(kHlen), 6u);
            EXPECT_EQ(CValueTypeConverter::asHexStore(a.find(kChaddr), 0).string(), c.chaddr);
        } else {
            // A missing length and a length of 0 both count as naming no hardware address; the
            // first test also keeps number() from being asked for an absent field.
            EXPECT_FALSE(a.has(kHlen) && a.number(kHlen) != 0) << "a hardware address";
        }
        if (c.leaseTime < 0) {
            EXPECT_FALSE(a.has("51"));
        } else {
            // Three seconds of slack cover the time that passes between storing the binding and
            // asking.
            EXPECT_NEAR(a.number("51"), c.leaseTime, 3);
        }
        for (const char* tag : c.present)
            EXPECT_TRUE(a.has(tag)) << tag;
        for (const char* tag : c.absent)
            EXPECT_FALSE(a.has(tag)) << tag;
        // Nothing stored gives the timers of RFC 2131 section 4.4.5, less the time since.
        // Stored as left + ago seconds, committed ago seconds back.
        const int64_t ago = c.leaseTime == 1000 ? 30 : c.leaseTime == 500 ? 40 : 50;
        // Half the lease less its age. With 1000 seconds left and 30 gone the lease was 1030
        // seconds, half is 515, and 485 are left. A case with another remaining time needs its own
        // age above.
        if (a.has("58"))
            EXPECT_NEAR(a.number("58"), (c.leaseTime + ago) / 2 - ago, 3);
        // Seven eighths of the lease less its age: 1030 * 7 / 8 is 901 in whole numbers, so 871
        // seconds are left.
        if (a.has("59"))
            EXPECT_NEAR(a.number("59"), (c.leaseTime + ago) * 7 / 8 - ago, 3);
        // The stored acknowledgements carry a yiaddr, and it must not leak into the answer.
        EXPECT_FALSE(a.has(std::to_string(static_cast<uint32_t>(DHCP4_YIADDR)))) << "yiaddr";
        uint64_t length = 0;
        // Checking fields does not prove that the reply can be sent, so each one is also written
        // out.
        EXPECT_NO_THROW(a.reply->serializeAsServer(length));
    }
}

TEST_F(RealClients4, AnswersOnlyAdmittedSourcesAndKeepsTimersWithinTheOptionFilter) {
    handler->parseAllowedSources("192.0.2.1, 192.0.2.2");
    EXPECT_TRUE(ask({"10.0.0.5"}, "192.0.2.2").sent);
    EXPECT_EQ(ask({"10.0.0.5"}, "192.0.2.3").disposition, CIBindprobe::kDrop);
    EXPECT_EQ(ask({"0.0.0.0", nullptr, kBareMac}, "203.0.113.1").disposition,
              CIBindprobe::kDrop);
    // The option filter holds for the computed renewal and rebinding times; the client is
    // still named, and the lease time left is in every DHCPLEASEACTIVE (RFC 4388 section
    // 6.4.2).
    handler->parseAllowedOptions("1");
    const Answer filtered = ask({"10.0.0.7", nullptr, nullptr, {1, 51, 58, 59}});
    EXPECT_EQ(filtered.number("53"), 13u);
    EXPECT_NEAR(filtered.number("51"), 800, 3);
    EXPECT_FALSE(filtered.has("58"));
    EXPECT_FALSE(filtered.has("59"));
    EXPECT_EQ(CValueTypeConverter::asHexStore(filtered.find(kChaddr), 0).string(), kBareMac);
}

// The answer goes to giaddr: the sender and giaddr must both be admitted.
TEST_F(RealClients4, AnswersOnlyWhenBothTheSenderAndTheRelayAgentAreAdmitted) {
    struct Case {
        const char* list;
        const char* sender;
        const char* giaddr;
        bool answered;
    } const cases[] = {
        {"", "203.0.113.1", "203.0.113.2", true},
        {"127.0.0.1", "127.0.0.1", "127.0.0.1", true},
        {"127.0.0.1", "127.0.0.1", "127.0.0.9", false},  // answer put on another host
        {"127.0.0.9", "127.0.0.1", "127.0.0.9", false},  // sender not admitted
        {"127.0.0.1, 127.0.0.9", "127.0.0.1", "127.0.0.9", true},
        {"192.0.2.1, bogus", "192.0.2.1", "192.0.2.1", false},
    };
    // The empty list admits a sender and a relay agent that no list names. With a list set, both
    // have to be on it, and the last row shows that one unreadable entry refuses even a sender
    // that is listed.
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.list) + " " + c.sender + " " + c.giaddr);
        // Each round sets its own list on the shared handler, replacing the one before, so the
        // rows do not depend on their order.
        handler->parseAllowedSources(c.list);
        Query q{"10.0.0.5"};
        q.giaddr = c.giaddr;
        const Answer a = ask(q, c.sender);
        EXPECT_EQ(a.sent, c.answered);
        if (a.sent)
            EXPECT_EQ(a.number("53"), 13u);
    }
}

// Clients holding several bindings, as a server keeps them: active ones, one released (its
// lease ended at the release) and one expired. Each binding is stored as committed `ago`
// seconds back for a lease of `lease` seconds.
TEST_F(RealClients4, AnswersTheNewestActiveBindingAndItsTimersAsScapyReadsThem) {
    const char* const typeOne = "01-00-44-44-44-44-44";
    const char* const typeOneMac = "00-44-44-44-44-44";
    const char* const rfc4361 = "FF-00-00-00-07-00-01-00-01-2A-3B-4C-5D-00-66-66-66-66-66";
    const char* const gone = "01-00-55-55-55-55-55";
    const char* const goneMac = "00-55-55-55-55-55";
    const char* const text = "00-70-72-69-6E-74-65-72-2D-37"; // type 0, "printer-7"
    struct Stored {
        const char* address;
        const char* client;
        int64_t ago, lease;
    } const stored[] = {
        {"10.0.0.20", typeOne, 1000, 4000},  // newest active
        {"10.0.0.21", typeOne, 5, 0},        // released since
        {"10.0.0.22", typeOne, 9000, 4000},  // expired
        {"10.0.0.23", typeOne, 2500, 4000},  // active, past its renewal time
        {"10.0.0.40", rfc4361, 3000, 10000}, // active
        {"10.0.0.41", rfc4361, 20, 0},       // released since
        {"10.0.0.30", gone, 9000, 4000},     // expired
        {"10.0.0.31", gone, 10, 0},          // released
        {"10.0.0.50", text, 100, 1000},
    };
    // storeLease takes the age and then the whole lease, whereas store() in the fixture takes the
    // seconds left and then the age.
    for (const Stored& b : stored)
        storeLease<CPrstAddressBinding4>(b.address, b.client, b.ago,
                                         static_cast<uint32_t>(b.lease), "192.0.2.1");
    // `items` and `absent` are pieces of the text scapyDissect returns. The tilde is part of the
    // text looked for, so the dissected times have to carry it too.
    struct Case {
        const char* name;
        Query query;
        std::vector<const char*> items, absent;
    };
    const std::vector<Case> cases = {
        // T1 and T2 of a 4000-second lease are 2000 and 3500 seconds (RFC 2131 section
        // 4.4.5); 1000 of them are gone.
        {"type 1 client id",
         {"0.0.0.0", typeOne, nullptr, {51, 58, 59, 61}},
         {"type=13", "ciaddr=10.0.0.20", "lease_time=~3000", "renewal_time=~1000",
          "rebinding_time=~2500", "last_transaction=present", "client_id=01004444444444",
          "chaddr=00:44:44:44:44:44"},
         {"10.0.0.21", "10.0.0.22"}},
        {"MAC of a type 1 client",
         {"0.0.0.0", nullptr, typeOneMac, {51, 58, 59}},
         {"type=13", "ciaddr=10.0.0.20", "renewal_time=~1000", "rebinding_time=~2500"},
         {"10.0.0.21", "10.0.0.22"}},
        {"address past its renewal time",
         {"10.0.0.23", nullptr, nullptr, {51, 58, 59}},
         {"type=13", "ciaddr=10.0.0.23", "lease_time=~1500", "rebinding_time=~1000"},
         {"renewal_time"}},
        {"RFC 4361 client id",
         {"0.0.0.0", rfc4361, nullptr, {58, 61}},
         {"type=13", "ciaddr=10.0.0.40", "renewal_time=~2000",
          "client_id=ff00000007000100012a3b4c5d006666666666"},
         {"10.0.0.41"}},
        {"text client id", {"0.0.0.0", text, nullptr, {61}}, {"type=13", "ciaddr=10.0.0.50"}},
        // Nothing active: the answer carries what the query named and no more.
        {"client id without an active binding",
         {"0.0.0.0", gone, nullptr, {51, 61}},
         {"type=12", "ciaddr=0.0.0.0"},
         {"last_transaction", "10.0.0.3", "lease_time", "client_id"}},
        {"MAC without an active binding",
         {"0.0.0.0", nullptr, goneMac, {51}},
         {"type=12", "ciaddr=0.0.0.0", "chaddr=00:55:55:55:55:55"},
         {"last_transaction", "10.0.0.3", "lease_time"}},
        {"expired address",
         {"10.0.0.30", nullptr, nullptr, {51}},
         {"type=11", "ciaddr=10.0.0.30", "hlen=0"},
         {"last_transaction", "lease_time", "chaddr=00"}},
    };
    // The replies are gathered under their case names first, so one scapy run reads them all. The
    // names must be unique, or a later reply would replace an earlier one.
    std::map<std::string, std::string> answers;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Answer a = ask(c.query);
        ASSERT_TRUE(a.sent);
        uint64_t length = 0;
        const unsigned char* out = a.reply->serializeAsServer(length);
        answers[c.name] = std::string(reinterpret_cast<const char*>(out), length);
    }
    const auto dissected = scapyDissect(4, answers, _dir.path("answers.txt"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Guards the at() below, which would throw for a reply that scapy did not read.
        ASSERT_EQ(dissected.count(c.name), 1u) << "scapy dissected nothing";
        const std::string& items = dissected.at(c.name);
        EXPECT_EQ(items.find("undissectable"), std::string::npos) << items;
        for (const char* item : c.items)
            EXPECT_NE(items.find(std::string(" ") + item + " "), std::string::npos)
                << item << "\n" << items;
        // Absent texts are sought without spaces, so a name alone, such as lease_time, rules out
        // the field with any value.
        for (const char* item : c.absent)
            EXPECT_EQ(items.find(item), std::string::npos) << item << "\n" << items;
    }
    // The client's other active address, and only that one.
    const Answer a = ask({"0.0.0.0", typeOne});
    ASSERT_EQ(a.count("92"), 1u);
    ASSERT_EQ(a.find("92")->valueCount(), 1u);
    EXPECT_EQ(a.address("92"), "10.0.0.23");
}

// DHCPv6 clients, each with its DUID's usual type: link-layer plus time, link-layer, and
// enterprise number.
const char* const kLlt = "00-01-00-01-2A-3B-4C-5D-00-11-22-33-44-77";
const char* const kLl = "00-03-00-01-00-AA-BB-CC-DD-EE";
const char* const kEn = "00-02-00-00-00-09-0C-C0-84-D3-03-00-09-12";
// A link is named by the relay address stored with a binding; the same text serves as the link
// address of a query.
const char* const kLink1 = "2001:db8:1::1";
const char* const kLink2 = "2001:db8:2::1";

// Fixture with three DHCPv6 clients that differ in IA types and links. ask() builds the nested
// lease query, runs the handler and returns the reply options for the tests to check.
class RealClients6 : public StoredBindings<6> {
protected:
    void SetUp() override {
        StoredBindings<6>::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        // One client with an address, a temporary address and a delegated prefix on link 1.
        store6<CPrstAddressBinding6>("2001:db8:1::5", kLlt, 1, 1, 100, kLink1);
        // After the DUID come the IA type, the IAID and the seconds left. Type 0 is a temporary
        // address, 1 an ordinary one and 2 a delegated prefix.
        store6<CPrstAddressBinding6>("2001:db8:1::6", kLlt, 0, 2, 200, kLink1);
        // The prefix does not lie under the link's own addresses; the relay alone ties it to link
        // 1. It also needs the prefix length at the end.
        store6<CPrstNetworkBinding6>("2001:db8:100::", kLlt, 2, 3, 300, kLink1, 56);
        // One client on two links.
        store6<CPrstAddressBinding6>("2001:db8:1::9", kLl, 1, 7, 400, kLink1);
        // Same DUID as the binding before but another relay, so a query by DUID that names no link
        // has two links to choose from.
        store6<CPrstAddressBinding6>("2001:db8:2::9", kLl, 1, 8, 500, kLink2);
        // A binding stored without its IA type.
        store6<CPrstAddressBinding6>("2001:db8:3::5", kEn, 255, 9, 600, "2001:db8:3::1");
        handler = std::make_unique<CDHCP6LeaseQuery>(context.get(), records());
    }
    // The handler goes before the context it logs through.
    void TearDown() override {
        handler.reset();
        StoredBindings<6>::TearDown();
    }
    template <class C>
    void store6(const std::string& address, const char* duid, int32_t iaType, uint32_t iaid,
                int64_t left, const char* relay, int32_t prefixLen = -1) {
        auto record = fresh<CIPrstBinding, C>();
        record->setIPAddress(CIPAddress(address));
        record->setRelay(CIPAddress(relay));
        record->setIdentifier(CBinding6Identifier(CHexStore(duid), CIAType(iaType), iaid));
        // Only a network binding has a prefix length, so the cast yields null for addresses and
        // the default of -1 goes unused. A caller storing a prefix has to pass a real length.
        if (auto* network = dynamic_cast<CPrstNetworkBinding*>(record.get()))
            network->setPrefixLen(static_cast<uint32_t>(prefixLen));
        // Each lease began 20 seconds ago and runs 20 + left, so 100 seconds left are stored as a
        // duration of 120. The test of option 46 relies on this age of 20.
        record->setLeaseCommit(CTimeT(nowSeconds() - 20));
        record->setLeaseDuration(static_cast<uint32_t>(20 + left));
        record->commit(kPrstArgument, kPrstDBMode);
    }
    // The parent goes into createByTag because a tag has its meaning only inside its parent: here
    // 1 is the query type in option 44, the address in option 5 and the client identifier among
    // the query options.
    template <class T>
    void child(COptionPtr parent, uint32_t tag, T value) {
        COptionPtr option =
            context->provider.factory->createByTag(static_cast<int32_t>(tag), CVendorID(0),
                                                   parent.get(), true);
        CValueTypeInserter::push_back(value, option);
        parent->append(option, CTagPath());
    }
    // Type 1 asks by address and type 2 by DUID; the unused key is null and its option is left
    // out. The link "::" names no link.
    Answer ask(int type, const char* link, const char* address, const char* duid,
               const char* source = "2001:db8::99") {
        CDHCP6Packet query(context.get(), "query");
        COptionPtr top = query.options();
        auto put = [&](int32_t tag, auto value) {
            COptionPtr o = context->provider.factory->createByTag(tag, CVendorID(0), nullptr, true);
            CValueTypeInserter::push_back(value, o);
            top->append(o, CTagPath());
        };
        // 14 is LEASEQUERY; the reply has to be 15.
        put(DHCP6_MSG_TYPE, static_cast<uint8_t>(14));
        put(DHCP6_TRANSACTION_ID, static_cast<uint32_t>(0x6C0001));
        // The identifier of the requestor, not of the client asked about. A refusal still carries
        // it back.
        put(1, CHexStore("00-03-00-01-00-00-5E-00-53-01"));
        COptionPtr lq = context->provider.factory->createByTag(44, CVendorID(0), nullptr, true);
        child(lq, 1, static_cast<uint8_t>(type));
        child(lq, 2, CIPAddress(link));
        COptionPtr options =
            context->provider.factory->createByTag(3, CVendorID(0), lq.get(), true);
        lq->append(options, CTagPath());
        if (address != nullptr) {
            COptionPtr ia =
                context->provider.factory->createByTag(5, CVendorID(0), options.get(), true);
            options->append(ia, CTagPath());
            child(ia, 1, CIPAddress(address));
            // The address option has fixed lifetime fields, so zeros are given for them although a
            // query has no lifetimes to state.
            child(ia, 2, CTimeT(0));
            child(ia, 3, CTimeT(0));
        }
        if (duid != nullptr)
            child(options, 1, CHexStore(duid));
        top->append(lq, CTagPath());
        CDHCPQueryContext q{CProtocolFamily(6)};
        q.setSource(CIPAddress(source));
        q.serverDuid() = CHexStore("00-03-00-01-02-00-00-00-00-01");
        Answer a;
        // The reply starts with nothing but the transaction id, the same value as in the query,
        // and the handler adds the rest.
        a.reply = std::make_unique<CDHCP6Packet>(context.get(), "lq-reply");
        COptionPtr xid = context->provider.factory->createByTag(DHCP6_TRANSACTION_ID, CVendorID(0),
                                                                nullptr, true);
        CValueTypeInserter::push_back(static_cast<uint32_t>(0x6C0001), xid);
        a.reply->options()->append(xid, CTagPath());
        a.disposition = handler->handleQuery6(q, query, *a.reply);
        a.sent = a.disposition == CIBindprobe::kSend6;
        return a;
    }

    std::unique_ptr<CDHCP6LeaseQuery> handler;
};

// What one client data option holds, in order: "address/valid" and "prefix/length/valid".
std::vector<std::string> clientData(const Answer& a) {
    std::vector<std::string> out;
    COptionPtr data = a.find("45");
    // No client data gives an empty list, which is what the cases with a status or with links
    // expect.
    if (!data.isValid())
        return out;
    for (const COptionPtr& o : data->storage<COptionPtr>()) {
        COptionPtr field;
        const uint32_t tag = o->attributes().tag();
        auto value = [&](uint32_t sub) {
            o->find(CTagPath(sub), field, COptionType::UNKNOWN, 0);
            return field;
        };
        // Valid lifetimes are rounded to tens: a slow run takes seconds off.
        if (tag == 5)
            out.push_back(CValueTypeConverter::asIPAddress(value(1), 0).string() + "/" +
                          std::to_string((CValueTypeConverter::asTimeT(value(3), 0).value() + 5) /
                                         10 * 10));
        // The fields are numbered differently here: 2 is the valid lifetime, 3 the prefix length
        // and 4 the prefix. Rounding takes 295 to 304 to 300, so an answer up to five seconds late
        // still matches.
        if (tag == 26)
            out.push_back(CValueTypeConverter::asIPAddress(value(4), 0).string() + "/" +
                          std::to_string(CValueTypeConverter::asUChar(value(3), 0)) + "/" +
                          std::to_string((CValueTypeConverter::asTimeT(value(2), 0).value() + 5) /
                                         10 * 10));
    }
    return out;
}

TEST_F(RealClients6, AnswersByAddressAndByDuidOverEveryIaTypeAndLink) {
    struct Case {
        const char* name;
        int type;
        const char* link;
        const char* address;
        const char* duid;
        const char* source;
        // A value of 0 or more is the status code the reply must carry. -2 stands for neither a
        // status nor client data, as when the reply only lists links.
        int status; // -1: client data
        std::vector<std::string> data;
        const char* dataDuid;
        std::vector<std::string> links; // of one OPTION_CLIENT_LINK
    };
    const char* const any = "::";
    const char* const allowed = "2001:db8::99";
    // A query by address answers every address and prefix the client holds on that link.
    const std::vector<std::string> all = {"2001:db8:1::5/100", "2001:db8:1::6/200",
                                          "2001:db8:100::/56/300"};
    // 2001:db8:100:ff:1::5 falls inside the /56, since only the upper half of the fourth group
    // counts and it is zero; 2001:db8:101:: falls outside. Status 9 means not configured. The
    // ia_ta case names link 2 and is still answered with the bindings of link 1.
    const std::vector<Case> cases = {
        {"address of an ia_na", 1, any, "2001:db8:1::5", nullptr, allowed, -1, all, kLlt, {}},
        {"address of an ia_ta", 1, kLink2, "2001:db8:1::6", nullptr, allowed, -1, all, kLlt, {}},
        {"delegated prefix", 1, any, "2001:db8:100::", nullptr, allowed, -1, all, kLlt, {}},
        {"address inside a delegated prefix", 1, any, "2001:db8:100:ff:1::5", nullptr, allowed,
         -1, all, kLlt, {}},
        {"address past a delegated prefix", 1, any, "2001:db8:101::", nullptr, allowed, 9, {},
         nullptr, {}},
        {"address of one of two links", 1, any, "2001:db8:2::9", nullptr, allowed, -1,
         {"2001:db8:2::9/500"}, kLl, {}},
        {"unknown address", 1, any, "2001:db8:1::77", nullptr, allowed, 9, {}, nullptr, {}},
        {"DUID on one link, no link named", 2, any, nullptr, kLlt, allowed, -1,
         {"2001:db8:1::5/100", "2001:db8:1::6/200", "2001:db8:100::/56/300"}, kLlt, {}},
        {"DUID on its link", 2, kLink1, nullptr, kLlt, allowed, -1,
         {"2001:db8:1::5/100", "2001:db8:1::6/200", "2001:db8:100::/56/300"}, kLlt, {}},
        {"DUID on another link", 2, kLink2, nullptr, kLlt, allowed, 9, {}, nullptr, {}},
        {"DUID on two links, no link named", 2, any, nullptr, kLl, allowed, -2, {}, nullptr,
         {kLink1, kLink2}},
        {"DUID on two links, one named", 2, kLink2, nullptr, kLl, allowed, -1,
         {"2001:db8:2::9/500"}, kLl, {}},
        {"DUID of a binding without IA type", 2, any, nullptr, kEn, allowed, -1,
         {"2001:db8:3::5/600"}, kEn, {}},
        // No binding of the DUID, no link named: a success without client data.
        {"unknown DUID", 2, any, nullptr, "00-03-00-01-00-00-00-00-00-99", allowed, 0, {},
         nullptr, {}},
        {"refused source", 2, any, nullptr, kLlt, "2001:db8::98", 10, {}, nullptr, {}},
    };
    // Set once before the loop: all cases use this sender but the last, which comes from
    // 2001:db8::98.
    handler->parseAllowedSources("2001:db8::99");
    std::map<std::string, std::string> answers;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Answer a = ask(c.type, c.link, c.address, c.duid, c.source);
        ASSERT_TRUE(a.sent);
        EXPECT_EQ(a.number(std::to_string(static_cast<uint32_t>(DHCP6_MSG_TYPE))), 15u);
        // The status option and the client data exclude each other: a successful answer with data
        // has no option 13 at all.
        EXPECT_EQ(a.has("13"), c.status >= 0);
        if (c.status >= 0) {
            EXPECT_EQ(a.number("13/1"), static_cast<uint32_t>(c.status));
        }
        EXPECT_EQ(a.count("45"), c.status == -1 ? 1u : 0u);
        EXPECT_EQ(clientData(a), c.data);
        if (c.dataDuid != nullptr) {
            EXPECT_EQ(CValueTypeConverter::asHexStore(a.find("45/1"), 0).string(), c.dataDuid);
            EXPECT_NEAR(a.number("45/46"), 20, 3);
        }
        // Both links are values of a single option 48, in the order in which the bindings were
        // stored.
        EXPECT_EQ(a.count("48"), c.links.empty() ? 0u : 1u);
        for (size_t i = 0; i < c.links.size(); ++i)
            EXPECT_EQ(a.address("48", static_cast<uint32_t>(i)), c.links[i]);
        uint64_t length = 0;
        const unsigned char* bytes = nullptr;
        // A reply that cannot be written is reported under its case name and the loop goes on.
        // `bytes` then stays null, which keeps the reply out of the scapy run.
        try {
            bytes = a.reply->serializeAsServer(length);
        } catch (CException& e) {
            ADD_FAILURE() << e.message().text() << " " << e.reason().text();
        }
        if (bytes != nullptr)
            answers[c.name] = std::string(reinterpret_cast<const char*>(bytes), length);
        // The wire form holds every prefix the client data names (26 inside 45).
        if (bytes != nullptr && c.data.size() == 3) {
            // Only the cases that answer the first client's three bindings get here, and these
            // include the delegated prefix.
            const std::string wire(reinterpret_cast<const char*>(bytes), length);
            // The length is given because the text starts with a zero byte. 0x1A is option 26 and
            // 0x19 its 25 bytes: two lifetimes of 4, a length of 1 and a prefix of 16.
            EXPECT_NE(wire.find(std::string("\x00\x1A\x00\x19", 4)), std::string::npos)
                << "no IAPREFIX of 25 bytes";
        }
    }
    // scapy reads the answers as a requestor would.
    const auto dissected = scapyDissect(6, answers, _dir.path("answers6.txt"));
    struct Seen {
        const char* name;
        std::vector<std::string> items, absent;
    } const seen[] = {
        {"address inside a delegated prefix",
         {" client_data ", " iaprefix=2001:db8:100::/56/", " iaaddr=2001:db8:1::5/",
          " iaaddr=2001:db8:1::6/", " data_duid=000100012a3b4c5d001122334477 "},
         {"status="}},
        {"unknown DUID", {" status=0 "}, {"client_data"}},
        {"address past a delegated prefix", {" status=9 "}, {"client_data"}},
        {"refused source", {" status=10 ", " client_duid=0003000100005e005301 "}, {"client_data"}},
    };
    // The items end at the slash before the lifetimes, so elapsed seconds do not matter here. The
    // refused source must still get its own DUID back, the one ask() puts into each query.
    for (const Seen& w : seen) {
        SCOPED_TRACE(w.name);
        ASSERT_EQ(dissected.count(w.name), 1u) << "scapy dissected nothing";
        const std::string& items = dissected.at(w.name);
        for (const std::string& item : w.items)
            EXPECT_NE(items.find(item), std::string::npos) << item << "\n" << items;
        for (const std::string& item : w.absent)
            EXPECT_EQ(items.find(item), std::string::npos) << item << "\n" << items;
    }
    // The rows hold what a server writes: real IA types, non-zero IAIDs, the prefix length.
    handler.reset();
    // Ordering by PK gives the rows as SetUp stored them, so the list has to follow its five
    // address bindings.
    EXPECT_EQ(tableRows("SELECT IATYPE, IAID FROM dhcp_abindings6 ORDER BY PK"),
              (std::vector<std::string>{"1|1", "0|2", "1|7", "1|8", "255|9"}));
    EXPECT_EQ(tableRows("SELECT IATYPE, IAID, PREFIX_LEN FROM dhcp_nbindings6"),
              (std::vector<std::string>{"2|3|56"}));
}

} // namespace

// The preferred lifetime is the one the binding's pool grants, less the time since the last
// transaction, and never above the valid lifetime left.
TEST_F(RealClients6, GivesThePreferredLifetimeThePoolGrantedLessTheTimeSince) {
    // The pool is committed before the bindings because they record its oid(). Its range spans all
    // four addresses stored below.
    auto pool = fresh<CIPrstPool, CPrstAddressPool6>();
    pool->string("name=office6\nrangestart=2001:db8:1::40\nrangestop=2001:db8:1::7f\nrelay=" +
                 std::string(kLink1) + "\nvalid_lt=4000\npref_lt=3000\nprefix_len=64\n");
    pool->commit(kPrstArgument, kPrstDBMode);
    const char* const duid = "00-01-00-01-2A-3B-4C-5D-00-11-22-33-44-99";
    // 2001:db8:1::52 lies in the pool's range but carries no pool OID, and gets 3000 / 2 = 1500
    // instead of the 2000 that the range would give. The pool is thus found through the binding
    // and not through the address.
    struct Stored {
        const char* address;
        int64_t ago;
        uint32_t lease;
        bool inPool;
    } const stored[] = {
        {"2001:db8:1::50", 1000, 4000, true}, // 3000 granted, 1000 gone: 2000
        {"2001:db8:1::51", 3500, 4000, true}, // past its preferred lifetime: 0
        {"2001:db8:1::52", 1000, 4000, false}, // no pool known: half the valid time left
        {"2001:db8:1::53", 5000, 4000, true}, // expired: not reported
    };
    for (const Stored& s : stored) {
        auto record = fresh<CIPrstBinding, CPrstAddressBinding6>();
        record->setIPAddress(CIPAddress(s.address));
        record->setRelay(CIPAddress(kLink1));
        record->setIdentifier(CBinding6Identifier(CHexStore(duid), CIAType(1), 11));
        record->setLeaseCommit(CTimeT(nowSeconds() - s.ago));
        // This is the whole lease and not the seconds left as in store6, so 3500 of 4000 gone
        // leaves 500.
        record->setLeaseDuration(s.lease);
        if (s.inPool)
            record->setPoolOID(pool->oid());
        record->commit(kPrstArgument, kPrstDBMode);
    }
    // A delegated prefix takes its network pool's preferred lifetime in the same way.
    auto network = fresh<CIPrstPool, CPrstNetworkPool6>();
    // The prefix bound to this pool gets 3500 - 1000 = 2500 seconds. The other names no pool, so
    // it gets half of its 2000 valid seconds.
    network->string("name=pd6\nrangestart=2001:db8:200::\nrangestop=2001:db8:200:ff00::\nrelay=" +
                    std::string(kLink1) +
                    "\nvalid_lt=4000\npref_lt=3500\nsub_prefix_len=56\nprefix_len=48\n"
                    "prefix=2001:db8:200::\n");
    network->commit(kPrstArgument, kPrstDBMode);
    for (const auto& [prefix, ago, inPool] : {std::tuple{"2001:db8:200::", 1000, true},
                                              std::tuple{"2001:db8:200:100::", 2000, false}}) {
        auto record = fresh<CIPrstBinding, CPrstNetworkBinding6>();
        record->setIPAddress(CIPAddress(prefix));
        // The cast to a reference throws if the record is no network binding, whereas store6
        // passes over such a record.
        dynamic_cast<CPrstNetworkBinding&>(*record).setPrefixLen(56);
        record->setRelay(CIPAddress(kLink1));
        record->setIdentifier(CBinding6Identifier(CHexStore(duid), CIAType(2), 12));
        record->setLeaseCommit(CTimeT(nowSeconds() - ago));
        record->setLeaseDuration(4000);
        if (inPool)
            record->setPoolOID(network->oid());
        record->commit(kPrstArgument, kPrstDBMode);
    }
    // One query by address is enough: the bindings share a DUID and a link, so the answer lists
    // all that are active, prefixes included.
    const Answer a = ask(1, "::", "2001:db8:1::50", nullptr);
    ASSERT_TRUE(a.sent);
    uint64_t length = 0;
    const unsigned char* bytes = a.reply->serializeAsServer(length);
    const auto dissected = scapyDissect(
        6, {{"pool", std::string(reinterpret_cast<const char*>(bytes), length)}},
        _dir.path("preferred.txt"));
    ASSERT_EQ(dissected.count("pool"), 1u);
    const std::string& items = dissected.at("pool");
    // Each text gives the preferred and then the valid lifetime, so the order of the two numbers
    // is checked as well.
    for (const char* item : {" iaaddr=2001:db8:1::50/~2000/~3000 ", " iaaddr=2001:db8:1::51/~0/~500 ",
                             " iaaddr=2001:db8:1::52/~1500/~3000 ",
                             " iaprefix=2001:db8:200::/56/~2500/~3000 ",
                             " iaprefix=2001:db8:200:100::/56/~1000/~2000 "})
        EXPECT_NE(items.find(item), std::string::npos) << item << "\n" << items;
    // Its 4000 seconds ended 1000 seconds ago, and being in the pool does not bring it back.
    EXPECT_EQ(items.find("2001:db8:1::53"), std::string::npos) << items;
}
