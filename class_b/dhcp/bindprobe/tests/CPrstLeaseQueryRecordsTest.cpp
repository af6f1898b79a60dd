// class_b/dhcp/bindprobe/tests/CPrstLeaseQueryRecordsTest.cpp
// The handlers on lease bindings stored through the DHCP records on Firebird.
#include "class_b/dhcp/bindprobe/CPrstLeaseQueryRecords.h"

#include "class_a/extended/CExceptionFacade.h"
#include "class_a/oodb/CDBRecordBatch.h"
#include "class_a/oodb_persistence/CPrstAbstractFactory.h"
#include "class_a/oodb_persistence/CPrstAttrFunctor.h"
#include "class_a/oodb_persistence/CPrstCommitWork.h"
#include "class_a/oodb_persistence/CPrstDBProxy.h"
#include "class_a/oodb_persistence/CPrstFromConverter.h"
#include "class_a/oodb_persistence/CPrstDBSession.h"
#include "class_a/oodb_persistence/CPrstPrototypeFinder.h"
#include "class_a/security/CAccessRights.h"
#include "class_a/security/CDomainID.h"
#include "class_a/security/CUserAccessToken.h"
#include "class_a/standard/tests/support/ExpectFailure.h"
#include "class_b/dhcp/bindprobe/CDHCP4LeaseQuery.h"
#include "class_b/dhcp/bindprobe/CDHCP6LeaseQuery.h"
#include "class_b/dhcp/bindprobe/CLeaseQueryColumnText.h"
#include "class_b/dhcp/bindprobe/tests/support/BindprobeTestSupport.h"
#include "class_b/dhcp/bindprobe/tests/StoredBindingsTest.h"
#include "class_b/dhcp/dhcp_base/CIAType.h"
#include "class_b/dhcp/dhcp_base/DHCP4Codes.h"
#include "class_b/dhcp/dhcp_database/CBinding4Identifier.h"
#include "class_b/dhcp/dhcp_database/CBinding6Identifier.h"
#include "class_b/dhcp/dhcp_database/CIPrstPool.h"
#include "class_b/dhcp/dhcp_database/CLeaseRecordText.h"
#include "class_b/dhcp/dhcp_database/CPrstAddressBinding4.h"
#include "class_b/dhcp/dhcp_database/CPrstAddressBinding6.h"
#include "class_b/dhcp/dhcp_database/CPrstAddressPool4.h"
#include "class_b/dhcp/dhcp_database/CPrstAddressPool6.h"
#include "class_b/dhcp/dhcp_database/CPrstNetworkBinding6.h"
#include "class_b/dhcp/dhcp_database/CPrstPoolChanges.h"
#include "platform/Sanitizers.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <iterator>
#include <cstring>
#include <memory>
#include <set>
#include <string>
#include <type_traits>
#include <vector>

using namespace qel;
using namespace qel::test;

namespace {

using StoredBindings4 = StoredBindings<4>;
using StoredBindings6 = StoredBindings<6>;

// The i-th client id of type 1 behind one hardware address, in hex form.
std::string numbered(int i) {
    const unsigned char id[7] = {0x01,
                                 0x02,
                                 0x00,
                                 0x00,
                                 0x00,
                                 static_cast<unsigned char>(i >> 8),
                                 static_cast<unsigned char>(i)};
    return CHexStore(id, sizeof id, "-").string();
}

// What a reply reports of a binding, in one line.
std::string reported(const CILeaseQueryRecords::Binding& b) {
    return b.address.string() + " relay " + b.relay.string() + " at " +
           std::to_string(b.commitTime) + " for " + std::to_string(b.duration) + " by " +
           b.clientId.string() + " ia " + std::to_string(b.iaType) + "/" + std::to_string(b.iaid) +
           " prefix " + std::to_string(b.prefixLen);
}

// The same of binding objects, read through their accessors: what the records must match.
void reportObjects(CIPrstBinding::ObjectListPtr list, std::vector<std::string>& out) {
    ASSERT_TRUE(list);
    for (CIPrstBinding* raw : *list) {
        std::unique_ptr<CIPrstBinding> record(raw);
        CILeaseQueryRecords::Binding b;
        b.address = record->ipAddress();
        b.relay = record->relay();
        b.commitTime = record->leaseCommit().value();
        const uint32_t duration = record->leaseDuration();
        b.duration = duration == 0xFFFFFFFFu ? -1 : static_cast<int64_t>(duration);
        const CBindingIdentifier& id = record->identifier();
        b.clientId = id.hexStore();
        if (const auto* id6 = dynamic_cast<const CBinding6Identifier*>(&id)) {
            b.iaType = id6->iaType().value();
            b.iaid = id6->iaid();
        }
        if (const auto* network = dynamic_cast<const CPrstNetworkBinding*>(record.get()))
            b.prefixLen = static_cast<int32_t>(network->prefixLen());
        out.push_back(reported(b));
    }
}

std::vector<std::string> reportAll(const std::vector<CILeaseQueryRecords::Binding>& bindings) {
    std::vector<std::string> out;
    for (const auto& b : bindings)
        out.push_back(reported(b));
    return out;
}

} // namespace

// The look-ups read the reported columns straight from the rows; they must report what the
// binding objects of the same rows report, for bindings as a server writes them: relayed and
// not, an infinite and an expired lease, client ids of the hardware form and of others.
TEST_F(StoredBindings4, BindingsReadFromTheirRowsAreThoseTheirObjectsReport) {
    const std::string hardware = "01-00-11-22-33-44-55", text = "00-6C-61-62-2D-30-37";
    store<CPrstAddressBinding4>("10.0.0.5", hardware, 100, 300, "192.0.2.1");
    store<CPrstAddressBinding4>("10.0.0.8", hardware, -1, 20);
    store<CPrstAddressBinding4>("10.0.0.9", text, 0, 50, "192.0.2.1");
    store<CPrstAddressBinding4>("10.0.1.255", "FF-00-00-00-01-00-01-00-01", 86400, 1, "10.0.1.1");
    auto source = records();
    auto* prototype = CPrstPrototypeFinder<CPrstAddressBinding4, CPrstAbstractFactory>(
                          context->session()->abstractFactory())
                          .prototype();
    ASSERT_NE(prototype, nullptr);
    const CUserAccessToken all(CDomainID::administrators(), "*",
                               CAccessRights(CAccessRights::Read));
    for (const char* address : {"10.0.0.5", "10.0.0.8", "10.0.0.9", "10.0.1.255", "10.0.0.7"}) {
        SCOPED_TRACE(address);
        std::vector<std::string> objects;
        reportObjects(prototype->fastSelectRec(CIPAddress(address), kPrstDBMode, 1000), objects);
        EXPECT_EQ(reportAll(source->bindingsByAddress(CIPAddress(address))), objects);
    }
    for (const std::string& id : {hardware, text, std::string("01-00-99-99-99-99-99")}) {
        SCOPED_TRACE(id);
        std::vector<std::string> objects;
        reportObjects(
            prototype->fastSelectRec(CBinding4Identifier(CHexStore(id)), all, kPrstDBMode, 1000),
            objects);
        const auto rows = source->bindings4ByClientId(CHexStore(id));
        EXPECT_EQ(reportAll(rows), objects);
        EXPECT_EQ(rows.size(), id == hardware ? 2u : id == text ? 1u : 0u);
    }
}

// Converters a table may be given in place of a type's own: each reads as the own one, then
// changes what it read, so that a reader still using the converter it found before shows.
struct LaterLease : CPrstFromConverter<std::string, uint32_t> {
    bool convert(const std::string& text, uint32_t& value) const override {
        CPrstFromConverter<std::string, uint32_t>::convert(text, value);
        value += 7;
        return true;
    }
};
struct OtherHost : CPrstFromConverter<std::string, CIPAddress> {
    bool convert(const std::string& text, CIPAddress& value) const override {
        CPrstFromConverter<std::string, CIPAddress>::convert(text, value);
        value = CIPAddress("10.9.9.9");
        return true;
    }
};
struct OtherClient : CPrstFromConverter<std::string, CHexStore> {
    bool convert(const std::string& text, CHexStore& value) const override {
        CPrstFromConverter<std::string, CHexStore>::convert(text, value);
        value = CHexStore("FF-EE");
        return true;
    }
};

// The entries a look-up found through the table's converters are kept for the next look-ups
// only while no entry changes: after a column's converter is replaced, and again after it is
// put back, the look-ups read what the binding objects read.
TEST_F(StoredBindings4, LookUpsReadThroughAConverterReplacedAfterEarlierLookUps) {
    const std::string client = "01-00-11-22-33-44-55";
    store<CPrstAddressBinding4>("10.0.0.5", client, 100, 300, "192.0.2.1");
    auto source = records();
    auto* prototype = CPrstPrototypeFinder<CPrstAddressBinding4, CPrstAbstractFactory>(
                          context->session()->abstractFactory())
                          .prototype();
    ASSERT_NE(prototype, nullptr);
    CPrstAttrFunctor& from =
        (*context->session())[prototype->id().simpleID().prototype()]->fromFunctor();
    const LaterLease later;
    const OtherHost otherHost;
    const OtherClient otherClient;
    struct Case {
        const char* column;
        const CIPrstConverter* converter;
        const char* changed; // what the look-up then reports differently
    };
    const Case cases[] = {
        {"LEASE_DURATION", &later, " for 407 "},
        {"IPADDR", &otherHost, "10.9.9.9 relay"},
        {"RELAY", &otherHost, "relay 10.9.9.9"},
        {"CLIENT_ID", &otherClient, "by FF-EE"},
    };
    const CUserAccessToken all(CDomainID::administrators(), "*",
                               CAccessRights(CAccessRights::Read));
    const auto expectAsObjects = [&](const char* changed, bool shown) {
        std::vector<std::string> objects;
        reportObjects(prototype->fastSelectRec(CIPAddress("10.0.0.5"), kPrstDBMode, 1000),
                      objects);
        const auto byAddress = reportAll(source->bindingsByAddress(CIPAddress("10.0.0.5")));
        EXPECT_EQ(byAddress, objects);
        ASSERT_EQ(byAddress.size(), 1u);
        EXPECT_EQ(byAddress[0].find(changed) != std::string::npos, shown) << byAddress[0];
        objects.clear();
        reportObjects(prototype->fastSelectRec(CBinding4Identifier(CHexStore(client)), all,
                                               kPrstDBMode, 1000),
                      objects);
        EXPECT_EQ(reportAll(source->bindings4ByClientId(CHexStore(client))), objects);
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.column);
        const CPrstAttrFunctor::Binding* entry = from.binding(c.column);
        ASSERT_NE(entry, nullptr);
        const CIPrstConverter* own = entry->converter;
        const std::string tag = entry->typeTag;
        expectAsObjects(c.changed, false);
        from.setConverter(c.column, c.converter, tag);
        expectAsObjects(c.changed, true);
        expectAsObjects(c.changed, true);
        from.setConverter(c.column, own, tag);
        expectAsObjects(c.changed, false);
    }
}

// Addresses are stored in their fixed-width form: every digit and every place of a group or
// part must read as the binding objects read them, the relay's as the address's.
struct StoredAddressCase {
    const char* address;
    const char* relay;
};
const StoredAddressCase kStoredAddresses4[] = {
    {"1.2.3.4", "255.255.255.255"},   {"10.0.0.255", "0.0.0.1"},
    {"199.88.77.66", "100.200.250.5"}, {"250.251.252.253", "9.99.199.209"},
    {"0.0.0.7", "128.0.0.0"},
};
const StoredAddressCase kStoredAddresses6[] = {
    {"::7", "::"},
    {"2001:db8:abcd:ef01:2345:6789:a0b1:c2d3", "fe80::1"},
    {"ffff:ffff:ffff:ffff:ffff:ffff:ffff:fffe", "2001:db8::ffff:0:1"},
    {"::ffff:10.0.0.1", "1::"},
    {"fd00:89ab:cdef::4567:0", "::ffff:192.0.2.9"},
};

// Each case's binding, stored beforehand, read by its address and by its object.
template <size_t N>
void expectStoredAddressesRead(CILeaseQueryRecords& source, CIPrstBinding* prototype,
                               const StoredAddressCase (&cases)[N]) {
    ASSERT_NE(prototype, nullptr);
    for (const StoredAddressCase& c : cases) {
        SCOPED_TRACE(c.address);
        std::vector<std::string> objects;
        reportObjects(prototype->fastSelectRec(CIPAddress(c.address), kPrstDBMode, 1000), objects);
        const auto read = source.bindingsByAddress(CIPAddress(c.address));
        EXPECT_EQ(reportAll(read), objects);
        ASSERT_EQ(read.size(), 1u);
        EXPECT_EQ(read[0].address, CIPAddress(c.address));
        EXPECT_EQ(read[0].relay, CIPAddress(c.relay));
    }
}

TEST_F(StoredBindings4, AddressesOfEveryDigitAndPlaceReadAsTheirObjectsReadThem) {
    for (const StoredAddressCase& c : kStoredAddresses4)
        store<CPrstAddressBinding4>(c.address, "01-00-11-22-33-44-55", 100, 10, c.relay);
    expectStoredAddressesRead(*records(),
                              CPrstPrototypeFinder<CPrstAddressBinding4, CPrstAbstractFactory>(
                                  context->session()->abstractFactory())
                                  .prototype(),
                              kStoredAddresses4);
}

// The same of stored packets, as a server stores them: a whole DHCPACK and a DISCOVER of one
// client, by client id and by hardware address, beside another client's.
TEST_F(StoredBindings4, PacketsReadFromTheirRowsAreThoseTheirObjectsGive) {
    // The client id of the hardware form is also the hardware address's id.
    const std::string client = "01-00-11-22-33-44-55", hardware = client,
                      text = "00-6C-61-62-2D-30-37";
    std::vector<unsigned char> ack(236, 0);
    ack[0] = 2, ack[1] = 1, ack[2] = 6, ack[16] = 10, ack[19] = 5;
    const unsigned char chaddr[6] = {0x00, 0x11, 0x22, 0x33, 0x44, 0x55};
    std::copy(chaddr, chaddr + 6, ack.begin() + 28);
    const unsigned char options[] = {0x63, 0x82, 0x53, 0x63, 53, 1, 5, 54,   4,    10,
                                     0,    0,    1,    51,   4,  0, 0, 0x0E, 0x10, 255};
    ack.insert(ack.end(), options, options + sizeof options);
    storePacket("request/ack", ack, client, hardware);
    storePacket("discover", {0x01, 0x01, 0x06, 0x00, 0x10}, client, "");
    storePacket("request/ack", {0x02, 0x01, 0x06, 0x00, 0x11}, text, hardware);
    auto source = records();
    auto* prototype =
        CPrstPrototypeFinder<CPrstPkt, CPrstAbstractFactory>(context->session()->abstractFactory())
            .prototype();
    ASSERT_NE(prototype, nullptr);
    auto line = [](const CILeaseQueryRecords::Packet& p) {
        return p.type + " " + p.raw.string() + " " + p.primaryId.string();
    };
    auto objects = [&](CPrstPkt::ObjectListPtr list) {
        std::vector<std::string> out;
        for (CPrstPkt* raw : *list) {
            std::unique_ptr<CPrstPkt> record(raw);
            out.push_back(line({record->pktType(), record->pkt(), record->primaryID()}));
        }
        return out;
    };
    auto lines = [&](const std::vector<CILeaseQueryRecords::Packet>& packets) {
        std::vector<std::string> out;
        for (const auto& p : packets)
            out.push_back(line(p));
        return out;
    };
    for (const std::string& id : {client, text, std::string("01-00-99-99-99-99-99")}) {
        SCOPED_TRACE(id);
        const auto primary =
            objects(prototype->selectByPrimaryID(CHexStore(id), kPrstDBMode, 1000));
        const auto secondary =
            objects(prototype->selectBySecondaryID(CHexStore(id), kPrstDBMode, 1000));
        EXPECT_EQ(lines(source->packetsByPrimaryId(CHexStore(id))), primary);
        EXPECT_EQ(lines(source->packetsBySecondaryId(CHexStore(id))), secondary);
        std::vector<CILeaseQueryRecords::Packet> bySecondary, byPrimary;
        source->packetsBySecondaryAndPrimaryId(CHexStore(id), bySecondary, byPrimary);
        EXPECT_EQ(lines(bySecondary), secondary);
        EXPECT_EQ(lines(byPrimary), primary);
    }
    EXPECT_EQ(source->packetsByPrimaryId(CHexStore(client)).size(), 2u);
    EXPECT_EQ(source->packetsBySecondaryId(CHexStore(hardware)).size(), 2u);
}

TEST_F(StoredBindings4, SelectsByAddressAndByClientIdentifier) {
    store<CPrstAddressBinding4>("10.0.0.5", "01-00-11-22-33-44-55", 100, 300);
    store<CPrstAddressBinding4>("10.0.0.8", "01-00-11-22-33-44-55", -1, 20);
    store<CPrstAddressBinding4>("10.0.0.9", "01-00-AA-AA-AA-AA-AA", 0, 50);
    auto source = records();
    auto byAddress = source->bindingsByAddress(CIPAddress("10.0.0.8"));
    ASSERT_EQ(byAddress.size(), 1u);
    EXPECT_TRUE(byAddress[0].infinite());
    EXPECT_EQ(byAddress[0].clientId.string(), "01-00-11-22-33-44-55");
    EXPECT_TRUE(source->bindingsByAddress(CIPAddress("10.0.0.7")).empty());
    const auto byClient = source->bindings4ByClientId(CHexStore("01-00-11-22-33-44-55"));
    ASSERT_EQ(byClient.size(), 2u);
    EXPECT_EQ(byClient[0].address.string(), "10.0.0.5");
    EXPECT_EQ(byClient[0].duration, 400);
    // Pool records but no pool: no address is this server's; with pools, those of their ranges.
    EXPECT_FALSE(source->inPool(CIPAddress("10.0.0.5")));
    pool<CPrstAddressPool4>("office", "10.0.0.1", "10.0.0.200");
    pool<CPrstAddressPool4>("lab", "10.0.9.1", "10.0.9.9");
    EXPECT_TRUE(source->inPool(CIPAddress("10.0.0.200")));
    EXPECT_TRUE(source->inPool(CIPAddress("10.0.9.1")));
    EXPECT_FALSE(source->inPool(CIPAddress("10.0.0.201")));
    EXPECT_FALSE(source->inPool(CIPAddress("172.16.0.1")));
    // A hostile identifier matches nothing.
    EXPECT_TRUE(source->bindings4ByClientId(CHexStore("27-20-4F-52-20-27-31-27-3D-27-31")).empty());

    // The handler on these records: the later binding, the other as associated address.
    CDHCP4LeaseQuery handler(context.get(), source);
    CDHCP4Packet query(context.get(), "query"), reply(context.get(), "reply");
    auto put = [&](CDHCPPacket& packet, int32_t tag, auto value) {
        COptionPtr option =
            context->provider.factory->createByTag(tag, CVendorID(0), nullptr, true);
        CValueTypeInserter::push_back(value, option);
        packet.options()->append(option, CTagPath());
    };
    put(query, DHCP4_GIADDR, CIPAddress("192.0.2.1"));
    put(query, DHCP4_CIADDR, CIPAddress("0.0.0.0"));
    put(query, 61, CHexStore("01-00-11-22-33-44-55"));
    CDHCPQueryContext q{CProtocolFamily(4)};
    q.setSource(CIPAddress("192.0.2.1"));
    ASSERT_EQ(handler.handleQuery4(q, query, reply), CIBindprobe::kSend4);
    COptionPtr found;
    ASSERT_TRUE(reply.options()->find(CTagPath(53), found, COptionType::UNKNOWN, 0));
    EXPECT_EQ(CValueTypeConverter::asUChar(found, 0), 13);
    ASSERT_TRUE(reply.options()->find(CTagPath(DHCP4_CIADDR), found, COptionType::UNKNOWN, 0));
    EXPECT_EQ(CValueTypeConverter::asIPAddress(found, 0).string(), "10.0.0.8");
    ASSERT_TRUE(reply.options()->find(CTagPath(92), found, COptionType::UNKNOWN, 0));
    EXPECT_EQ(CValueTypeConverter::asIPAddress(found, 0).string(), "10.0.0.5");
}

// Each look-up gives its bindings in key order where the keys run against the rows' places in
// the table (keys given anew, as another writer may leave them): of a client id (by either
// id too), of an address, each with packets stored (its look-up then asks of them, the next
// does not) and without; past a batch, the first 1,000 in key order.
TEST_F(StoredBindings4, LookUpsGiveTheirBindingsInKeyOrderWhateverTheRowsPlaces) {
    writeWithoutWaitingForTheDisk();
    struct Case {
        const char* name;
        int bindings;
        bool oneAddress;
        bool packet;
    } const cases[] = {{"a few of a client", 5, false, false},
                       {"a few of an address", 4, true, false},
                       {"a few of a client with a packet", 3, false, true},
                       {"a few of an address with a packet", 3, true, true},
                       {"more of a client than a batch holds", 1001, false, false}};
    const auto addressOf = [](int i) {
        char text[24];
        std::snprintf(text, sizeof text, "10.%d.%d.%d", 1 + i / 65536, (i / 256) % 256, i % 256);
        return std::string(text);
    };
    int stored = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const int first = stored;
        const std::string client = numbered(first);
        const std::string shared = "10.0.9." + std::to_string(first % 200);
        for (; stored < first + c.bindings; ++stored)
            store<CPrstAddressBinding4>(c.oneAddress ? shared : addressOf(stored),
                                        c.oneAddress ? numbered(stored) : client, 100);
        if (c.packet)
            storePacket("request/ack", {0x02, 0x01, 0x06, 0x00}, client, client);
        // Keys in the order opposite to the rows' places, those of earlier cases kept.
        closeSetUps();
        ASSERT_EQ(isql("UPDATE dhcp_abindings4 SET PK = 900000 - PK WHERE PK < 450000;\n"
                       "UPDATE qel_domain_id SET SRC_PK = 900000 - SRC_PK WHERE SRC_TABLE = "
                       "'0_dhcp_abindings4' AND SRC_PK < 450000;\nCOMMIT;\n"),
                  "");
        open();
        // The last stored has the least key now.
        std::vector<std::string> expected;
        for (int i = stored - 1; i >= first && expected.size() < 1000; --i)
            expected.push_back(c.oneAddress ? numbered(i) : addressOf(i));
        auto source = records();
        for (int round = 0; round < (c.packet ? 2 : 1); ++round) {
            SCOPED_TRACE(round == 0 ? "asking of the packets" : "after packets were found");
            std::vector<std::string> given, either;
            if (c.oneAddress) {
                for (const auto& b : source->bindingsByAddress(CIPAddress(shared)))
                    given.push_back(b.clientId.string());
            } else {
                for (const auto& b : source->bindings4ByClientId(CHexStore(client)))
                    given.push_back(b.address.string());
                for (const auto& b : source->bindings4ByClientIdOfEitherId(CHexStore(client)))
                    either.push_back(b.address.string());
                EXPECT_EQ(either, expected);
            }
            EXPECT_EQ(given, expected);
        }
    }
}

// The DHCPv4 binding look-ups tell whether packets are stored under the client id as primary
// id (the look-up of either id: whether none is under either), as the packet look-ups find
// them, so that an answer looks for none where there are none.
TEST_F(StoredBindings4, BindingsTellWhetherPacketsAreStoredUnderTheirClientId) {
    using Stored = CILeaseQueryRecords::Binding::Stored;
    const std::string both = "01-00-11-22-33-44-55", primary = "01-00-AA-BB-CC-DD-EE",
                      secondary = "01-00-22-22-22-22-22", none = "01-00-33-33-33-33-33";
    struct Case {
        const char* address;
        const std::string& client;
        Stored asPrimary;
        Stored asSecondary;
    } const cases[] = {
        {"10.0.0.5", both, Stored::Some, Stored::Some},
        {"10.0.0.6", primary, Stored::Some, Stored::None},
        {"10.0.0.7", secondary, Stored::None, Stored::Some},
        {"10.0.0.8", none, Stored::None, Stored::None},
    };
    for (const Case& c : cases)
        store<CPrstAddressBinding4>(c.address, c.client, 100, 30);
    storePacket("request/ack", {0x02, 0x01, 0x06, 0x00, 0x11}, both, both);
    storePacket("discover", {0x01, 0x01, 0x06, 0x00, 0x10}, primary, "");
    storePacket("discover", {0x01, 0x01, 0x06, 0x00, 0x12}, "01-00-44-44-44-44-44", secondary);
    auto some = [](bool found) { return found ? Stored::Some : Stored::None; };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.address);
        // Each look-up on records of its own: none follows one that found packets.
        auto source = records();
        const CHexStore id(c.client);
        ASSERT_EQ(some(!source->packetsByPrimaryId(id).empty()), c.asPrimary);
        ASSERT_EQ(some(!source->packetsBySecondaryId(id).empty()), c.asSecondary);
        const auto byAddress = records()->bindingsByAddress(CIPAddress(c.address));
        ASSERT_EQ(byAddress.size(), 1u);
        EXPECT_EQ(byAddress[0].asPrimary, c.asPrimary);
        EXPECT_EQ(byAddress[0].asSecondary, Stored::Unknown);
        const auto byClient = records()->bindings4ByClientId(id);
        ASSERT_EQ(byClient.size(), 1u);
        EXPECT_EQ(byClient[0].asPrimary, c.asPrimary);
        EXPECT_EQ(byClient[0].asSecondary, Stored::Unknown);
        // Of either id: none under both, else not which.
        const Stored either = c.asPrimary == Stored::None && c.asSecondary == Stored::None
                                  ? Stored::None
                                  : Stored::Unknown;
        const auto byEither = records()->bindings4ByClientIdOfEitherId(id);
        ASSERT_EQ(byEither.size(), 1u);
        EXPECT_EQ(byEither[0].asPrimary, either);
        EXPECT_EQ(byEither[0].asSecondary, either);
    }
}

// After a look-up that found packets stored, the next fifteen do not ask (their answers look
// for the packets), and the one after asks again.
TEST_F(StoredBindings4, AfterFindingStoredPacketsTheLookUpsAskAgainOnlyNowAndThen) {
    using Stored = CILeaseQueryRecords::Binding::Stored;
    const std::string with = "01-00-11-22-33-44-55", without = "01-00-33-33-33-33-33";
    store<CPrstAddressBinding4>("10.0.0.5", with, 100, 30);
    store<CPrstAddressBinding4>("10.0.0.8", without, 100, 30);
    storePacket("request/ack", {0x02, 0x01, 0x06, 0x00, 0x11}, with, with);
    auto source = records();
    EXPECT_EQ(source->bindingsByAddress(CIPAddress("10.0.0.8"))[0].asPrimary, Stored::None);
    EXPECT_EQ(source->bindings4ByClientId(CHexStore(with))[0].asPrimary, Stored::Some);
    for (int i = 0; i < 15; ++i) {
        SCOPED_TRACE(i);
        const auto found = i % 2 == 0 ? source->bindingsByAddress(CIPAddress("10.0.0.8"))
                                       : source->bindings4ByClientIdOfEitherId(CHexStore(without));
        ASSERT_EQ(found.size(), 1u);
        EXPECT_EQ(found[0].asPrimary, Stored::Unknown);
        EXPECT_EQ(found[0].asSecondary, Stored::Unknown);
    }
    EXPECT_EQ(source->bindings4ByClientId(CHexStore(without))[0].asPrimary, Stored::None);
    EXPECT_EQ(source->bindingsByAddress(CIPAddress("10.0.0.8"))[0].asPrimary, Stored::None);
}

// A client id stored in another spelling than the one the packet look-ups bind (lower case,
// as another program may write it) tells nothing of the packets: they are looked for and found.
TEST_F(StoredBindings4, BindingsOfAnotherSpellingOfTheClientIdLeaveThePacketsToTheirLookUp) {
    using Stored = CILeaseQueryRecords::Binding::Stored;
    const std::string client = "01-00-AA-BB-CC-DD-EE";
    store<CPrstAddressBinding4>("10.0.0.5", client, 100, 30);
    storePacket("request/ack", {0x02, 0x01, 0x06, 0x00, 0x11}, client, client);
    closeSetUps();
    ASSERT_EQ(isql("UPDATE dhcp_abindings4 SET CLIENT_ID = LOWER(CLIENT_ID); COMMIT;"), "");
    open();
    auto source = records();
    const auto byAddress = source->bindingsByAddress(CIPAddress("10.0.0.5"));
    ASSERT_EQ(byAddress.size(), 1u);
    EXPECT_EQ(byAddress[0].clientId.string(), client);
    EXPECT_EQ(byAddress[0].asPrimary, Stored::Unknown);
    EXPECT_EQ(source->packetsByPrimaryId(byAddress[0].clientId).size(), 1u);
}

// A client id stored in any spelling the byte strings' parser takes reads as the binding
// objects read it: digits of either case, another separator, a trailing separator, one byte,
// a long id.
struct StoredIdCase {
    const char* stored;
    const char* read;
};
const StoredIdCase kStoredIds[] = {
    {"01-00-AA-BB-CC-DD-EE", "01-00-AA-BB-CC-DD-EE"},
    {"01-00-aa-bb-cc-dd-ee", "01-00-AA-BB-CC-DD-EE"},
    {"01-0a-Ab-bC-9f-F9-e0", "01-0A-AB-BC-9F-F9-E0"},
    {"01:00:AA:BB:CC:DD:EE", "01-00-AA-BB-CC-DD-EE"},
    {"01-00-AA-BB-CC-DD-EE-", "01-00-AA-BB-CC-DD-EE"},
    {"FF", "FF"},
    {"00-01-02-03-04-05-06-07-08-09-0A-0B-0C-0D-0E-0F-10-11-12-13",
     "00-01-02-03-04-05-06-07-08-09-0A-0B-0C-0D-0E-0F-10-11-12-13"},
};

TEST_F(StoredBindings4, ClientIdsOfEverySpellingReadAsTheirObjectsReadThem) {
    for (size_t host = 1; host <= std::size(kStoredIds); ++host)
        store<CPrstAddressBinding4>("10.0.0." + std::to_string(host), "01-00-11-22-33-44-55",
                                    100);
    closeSetUps();
    int32_t host = 1;
    for (const StoredIdCase& c : kStoredIds) {
        char stored[16];
        std::snprintf(stored, sizeof stored, "010.000.000.%03d", host++);
        ASSERT_EQ(isql(std::string("UPDATE dhcp_abindings4 SET CLIENT_ID = '") + c.stored +
                       "' WHERE IPADDR = '" + stored + "'; COMMIT;"),
                  "")
            << c.stored;
    }
    open();
    auto source = records();
    auto* prototype = CPrstPrototypeFinder<CPrstAddressBinding4, CPrstAbstractFactory>(
                          context->session()->abstractFactory())
                          .prototype();
    ASSERT_NE(prototype, nullptr);
    host = 1;
    for (const StoredIdCase& c : kStoredIds) {
        SCOPED_TRACE(c.stored);
        const CIPAddress address("10.0.0." + std::to_string(host++));
        std::vector<std::string> objects;
        reportObjects(prototype->fastSelectRec(address, kPrstDBMode, 1000), objects);
        const auto read = source->bindingsByAddress(address);
        EXPECT_EQ(reportAll(read), objects);
        ASSERT_EQ(read.size(), 1u);
        EXPECT_EQ(read[0].clientId.string(), c.read);
    }
}

// The packets a look-up by hardware address reads for both of its ids in one statement are
// those each id's own look-up returns, in the same order.
TEST_F(StoredBindings4, PacketsOfAnIdAsSecondaryAndAsPrimaryAreThoseOfEachLookUp) {
    const std::string client = "01-00-11-22-33-44-55", other = "01-00-AA-BB-CC-DD-EE",
                      third = "01-00-22-22-22-22-22", duidForm = "FF-00-00-00-01-00-01-00-01";
    // Stored as a server stores them: by client identifier and by hardware form, or with no
    // secondary id, several types per client, interleaved with other clients' packets.
    storePacket("discover", {0x01, 0x01, 0x06, 0x00, 0x10}, client, client);
    storePacket("request/ack", {0x02, 0x01, 0x06, 0x00, 0x11}, other, other);
    storePacket("request/ack", {0x02, 0x01, 0x06, 0x00, 0x12}, client, client);
    storePacket("ack", {0x02, 0x01, 0x06, 0x00, 0x13}, client, "");
    storePacket("request/ack", {0x02, 0x01, 0x06, 0x00, 0x14}, duidForm, client);
    storePacket("request", {0x01, 0x01, 0x06, 0x00, 0x15}, third, other);
    storePacket("request/ack", {0x02, 0x01, 0x06, 0x00, 0x16}, other, third);
    auto source = records();
    auto texts = [](const std::vector<CILeaseQueryRecords::Packet>& packets) {
        std::vector<std::string> out;
        for (const auto& p : packets)
            out.push_back(p.type + " " + p.raw.string() + " " + p.primaryId.string());
        return out;
    };
    struct Case {
        std::string id;
        size_t secondary, primary;
    } const cases[] = {
        {client, 3, 3},
        {other, 2, 2},
        {third, 1, 1},
        {duidForm, 0, 1},
        {"01-00-99-99-99-99-99", 0, 0},
        // A hostile id matches nothing.
        {"27-20-4F-52-20-27-31-27-3D-27-31", 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id);
        std::vector<CILeaseQueryRecords::Packet> bySecondary{{"stale", CHexStore(), CHexStore()}},
            byPrimary{{"stale", CHexStore(), CHexStore()}};
        source->packetsBySecondaryAndPrimaryId(CHexStore(c.id), bySecondary, byPrimary);
        const auto secondary = source->packetsBySecondaryId(CHexStore(c.id));
        const auto primary = source->packetsByPrimaryId(CHexStore(c.id));
        EXPECT_EQ(secondary.size(), c.secondary);
        EXPECT_EQ(primary.size(), c.primary);
        EXPECT_EQ(texts(bySecondary), texts(secondary));
        EXPECT_EQ(texts(byPrimary), texts(primary));
    }
}

// Each look-up alone returns its first 1,000 packets: the joint one keeps that cut and reads
// past batches that the other list's rows filled.
TEST_F(StoredBindings4, PacketsOfBothIdsAreCutAsEachLookUpCutsThem) {
    writeWithoutWaitingForTheDisk();
    // 1,001 clients behind one hardware address (a server keeps one packet of a type for each
    // pair of ids), then the packets of that address as a client.
    const std::string hardware = "01-00-11-22-33-44-55", client = "01-00-AA-BB-CC-DD-EE";
    for (int i = 0; i < 1001; ++i) {
        const unsigned char high = static_cast<unsigned char>(i >> 8),
                            low = static_cast<unsigned char>(i);
        storePacket("request/ack", {0x02, 0x01, 0x06, 0x00, high, low}, numbered(i), hardware);
    }
    storePacket("ack", {0x02, 0x01, 0x06, 0xFF, 0x01}, hardware, "");
    storePacket("request", {0x01, 0x01, 0x06, 0xFF, 0x02}, hardware, client);
    auto source = records();
    for (const std::string& id : {hardware, client}) {
        SCOPED_TRACE(id);
        std::vector<CILeaseQueryRecords::Packet> bySecondary, byPrimary;
        source->packetsBySecondaryAndPrimaryId(CHexStore(id), bySecondary, byPrimary);
        const auto secondary = source->packetsBySecondaryId(CHexStore(id));
        const auto primary = source->packetsByPrimaryId(CHexStore(id));
        EXPECT_EQ(secondary.size(), id == hardware ? 1000u : 1u);
        EXPECT_EQ(primary.size(), id == hardware ? 2u : 0u);
        ASSERT_EQ(bySecondary.size(), secondary.size());
        ASSERT_EQ(byPrimary.size(), primary.size());
        for (size_t i = 0; i < secondary.size(); ++i)
            EXPECT_EQ(bySecondary[i].raw.string(), secondary[i].raw.string()) << i;
        for (size_t i = 0; i < primary.size(); ++i)
            EXPECT_EQ(byPrimary[i].raw.string() + byPrimary[i].type,
                      primary[i].raw.string() + primary[i].type)
                << i;
    }
}

// The records, counting the rows the joint packet look-up reads.
class CountingLeaseQueryRecords : public CPrstLeaseQueryRecords {
public:
    using CPrstLeaseQueryRecords::CPrstLeaseQueryRecords;
    size_t jointRows = 0;

protected:
    void _packetBatch(CPrstPkt& prototype, const CStringMap* first, CDBRecordBatch& rows) override {
        CPrstLeaseQueryRecords::_packetBatch(prototype, first, rows);
        jointRows += rows.size();
    }
};

// Every request with a new client id behind one hardware address adds a row under that
// address: once the hardware address's own list is cut, the joint look-up leaves the rest to
// the primary id's look-up and does not read every row under the address.
TEST_F(StoredBindings4, PacketsOfAHardwareAddressWithManyClientsStopAtTheirCut) {
    writeWithoutWaitingForTheDisk();
    const std::string hardware = "01-00-11-22-33-44-55";
    // A DHCPACK of 10.0.x.y to the hardware address for the client id, as a server stores it.
    auto ack = [](const CHexStore& clientId, int i) {
        std::vector<unsigned char> raw(236, 0);
        raw[0] = 2, raw[1] = 1, raw[2] = 6;
        raw[4] = 0x3A, raw[5] = 0x1C, raw[6] = static_cast<unsigned char>(i >> 8);
        raw[7] = static_cast<unsigned char>(i);
        const unsigned char yiaddr[4] = {10, 0, static_cast<unsigned char>(i >> 8),
                                         static_cast<unsigned char>(i)};
        std::copy(yiaddr, yiaddr + 4, raw.begin() + 16);
        const unsigned char chaddr[6] = {0x00, 0x11, 0x22, 0x33, 0x44, 0x55};
        std::copy(chaddr, chaddr + 6, raw.begin() + 28);
        const unsigned char options[] = {0x63, 0x82, 0x53, 0x63, 53, 1, 5, 54,   4,   10,
                                         0,    0,    1,    51,   4,  0, 0, 0x0E, 0x10};
        raw.insert(raw.end(), options, options + sizeof options);
        raw.push_back(61);
        raw.push_back(static_cast<unsigned char>(clientId.size()));
        raw.insert(raw.end(), clientId.rawData(), clientId.rawData() + clientId.size());
        raw.push_back(255);
        return raw;
    };
    const int clients = 1001;
    for (int i = 0; i < clients; ++i)
        storePacket("request/ack", ack(CHexStore(numbered(i)), i), numbered(i), hardware);
    storePacket("request/ack", ack(CHexStore(hardware), clients), hardware, "");
    CountingLeaseQueryRecords source(context.get());
    std::vector<CILeaseQueryRecords::Packet> bySecondary, byPrimary;
    source.packetsBySecondaryAndPrimaryId(CHexStore(hardware), bySecondary, byPrimary);
    EXPECT_EQ(bySecondary.size(), 1000u);
    ASSERT_EQ(byPrimary.size(), 1u);
    EXPECT_EQ(byPrimary[0].raw.string(),
              source.packetsByPrimaryId(CHexStore(hardware))[0].raw.string());
    // The rows under the address number clients + 1; one full batch fills the first list.
    EXPECT_EQ(source.jointRows, 1000u);
}

TEST_F(StoredBindings6, SelectsByAddressAndByDuidOnEveryOrOneLink) {
    const char* duid = "00-01-00-01-00-00-00-01-00-11-22-33-44-77";
    store<CPrstAddressBinding6>("2001:db8:1::5", duid, 100, 30, "2001:db8:1::1");
    store<CPrstAddressBinding6>("2001:db8:2::5", duid, 100, 30, "2001:db8:2::1");
    auto source = records();
    ASSERT_EQ(source->bindingsByAddress(CIPAddress("2001:db8:2::5")).size(), 1u);
    EXPECT_EQ(source->bindings6ByDuid(CHexStore(duid), CIPAddress("::")).size(), 2u);
    const auto onLink = source->bindings6ByDuid(CHexStore(duid), CIPAddress("2001:db8:2::1"));
    ASSERT_EQ(onLink.size(), 1u);
    EXPECT_EQ(onLink[0].address.string(), "2001:db8:2::5");
    EXPECT_EQ(onLink[0].relay.string(), "2001:db8:2::1");
    EXPECT_TRUE(source->bindings6ByDuid(CHexStore(duid), CIPAddress("2001:db8:3::1")).empty());
}

// The bindings of an address come in key order where the keys run against the rows' places,
// with and without address pools (the look-up with the clients' bindings, and the address's
// own look-up).
TEST_F(StoredBindings6, BindingsOfAnAddressComeInKeyOrderWhateverTheRowsPlaces) {
    const CIPAddress shared("2001:db8:1::5");
    std::vector<std::string> expected;
    for (char n : {'1', '2', '3', '4'}) {
        const std::string duid = std::string("00-01-00-01-2A-3B-4C-5D-00-11-22-33-44-0") + n;
        store<CPrstAddressBinding6>(shared.string(), duid, 100, 30, "2001:db8:1::1");
        expected.insert(expected.begin(), duid);
    }
    closeSetUps();
    ASSERT_EQ(isql("UPDATE dhcp_abindings6 SET PK = 5000 - PK;\n"
                   "UPDATE qel_domain_id SET SRC_PK = 5000 - SRC_PK WHERE SRC_TABLE = "
                   "'0_dhcp_abindings6';\nCOMMIT;\n"),
              "");
    open();
    for (bool pools : {false, true}) {
        SCOPED_TRACE(pools ? "with a pool" : "without pools");
        if (pools)
            pool<CPrstAddressPool6>("lan", "2001:db8:1::2", "2001:db8:1::ff");
        auto source = records();
        std::vector<CILeaseQueryRecords::Binding> atAddress, ofClients;
        source->bindings6ByAddressWithClients(shared, atAddress, ofClients);
        std::vector<std::string> given, own;
        for (const auto& b : atAddress)
            given.push_back(b.clientId.string());
        for (const auto& b : source->bindingsByAddress(shared))
            own.push_back(b.clientId.string());
        EXPECT_EQ(given, expected);
        EXPECT_EQ(own, expected);
    }
}

// Look-ups in turn on one thread, of more rows and then of fewer or none: each gives its own.
TEST_F(StoredBindings6, LookUpsInTurnEachGiveTheirOwnBindings) {
    const std::string many = "00-01-00-01-2A-3B-4C-5D-00-11-22-33-44-0A";
    const std::string one = "00-01-00-01-2A-3B-4C-5D-00-11-22-33-44-0B";
    for (const char* address : {"2001:db8:1::a1", "2001:db8:1::a2", "2001:db8:1::a3"})
        store<CPrstAddressBinding6>(address, many, 100, 30, "2001:db8:1::1");
    store<CPrstAddressBinding6>("2001:db8:1::b1", one, 100, 30, "2001:db8:1::1");
    pool<CPrstAddressPool6>("lan", "2001:db8:1::2", "2001:db8:1::ff");
    auto source = records();
    struct Case {
        const char* name;
        const char* address; // by address with its clients; null: by DUID
        std::string duid;
        size_t atAddress;
        size_t ofClients;
    } const cases[] = {
        {"three by DUID", nullptr, many, 0, 3},
        {"three by address", "2001:db8:1::a1", many, 1, 3},
        {"one by address", "2001:db8:1::b1", one, 1, 1},
        {"one by DUID", nullptr, one, 0, 1},
        {"none", "2001:db8:1::77", "", 0, 0},
        {"three again", "2001:db8:1::a3", many, 1, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<CILeaseQueryRecords::Binding> atAddress, ofClients;
        if (c.address != nullptr)
            source->bindings6ByAddressWithClients(CIPAddress(c.address), atAddress, ofClients);
        else
            ofClients = source->bindings6ByDuid(CHexStore(c.duid), CIPAddress("::"));
        ASSERT_EQ(atAddress.size(), c.atAddress);
        ASSERT_EQ(ofClients.size(), c.ofClients);
        for (const auto& b : atAddress)
            EXPECT_EQ(b.address.string(), c.address);
        for (const auto& b : ofClients)
            EXPECT_EQ(b.clientId.string(), c.duid);
    }
}

TEST_F(StoredBindings6, AddressesOfEveryDigitAndPlaceReadAsTheirObjectsReadThem) {
    for (const StoredAddressCase& c : kStoredAddresses6)
        store<CPrstAddressBinding6>(c.address, "00-01-00-01-2A-3B-4C-5D-00-11-22-33-44-66", 100,
                                    10, c.relay);
    expectStoredAddressesRead(*records(),
                              CPrstPrototypeFinder<CPrstAddressBinding6, CPrstAbstractFactory>(
                                  context->session()->abstractFactory())
                                  .prototype(),
                              kStoredAddresses6);
}

TEST_F(StoredBindings6, BindingsReadFromTheirRowsAreThoseTheirObjectsReport) {
    const std::string duid = "00-01-00-01-2A-3B-4C-5D-00-11-22-33-44-77";
    auto bind = [&](auto made, const std::string& address, uint32_t iaid, int32_t iaType,
                    const std::string& relay, int64_t left) {
        made->setIPAddress(CIPAddress(address));
        made->setRelay(CIPAddress(relay));
        made->setClientId(CHexStore(duid));
        made->setIaid(iaid);
        made->setIaType(CIAType(iaType));
        made->setLeaseCommit(CTimeT(nowSeconds() - 30));
        made->setLeaseDuration(left < 0 ? 0xFFFFFFFFu : static_cast<uint32_t>(30 + left));
        return made;
    };
    bind(fresh<CIPrstBinding, CPrstAddressBinding6>(), "2001:db8:1::5", 7, 1, "2001:db8:1::1", 100)
        ->commit(kPrstArgument, kPrstDBMode);
    bind(fresh<CIPrstBinding, CPrstAddressBinding6>(), "2001:db8:1::9", 0xFFFFFFFFu, 0,
         "2001:db8:1::1", -1)
        ->commit(kPrstArgument, kPrstDBMode);
    auto prefix = bind(fresh<CIPrstBinding, CPrstNetworkBinding6>(), "2001:db8:100::", 3, 2,
                       "2001:db8:2::1", 0);
    prefix->setPrefixLen(56);
    prefix->commit(kPrstArgument, kPrstDBMode);
    auto source = records();
    auto* factory = context->session()->abstractFactory();
    auto* addresses =
        CPrstPrototypeFinder<CPrstAddressBinding6, CPrstAbstractFactory>(factory).prototype();
    auto* prefixes =
        CPrstPrototypeFinder<CPrstNetworkBinding6, CPrstAbstractFactory>(factory).prototype();
    ASSERT_NE(addresses, nullptr);
    ASSERT_NE(prefixes, nullptr);
    for (const char* address :
         {"2001:db8:1::5", "2001:db8:1::9", "2001:db8:100::", "2001:db8::7"}) {
        SCOPED_TRACE(address);
        std::vector<std::string> objects;
        reportObjects(addresses->fastSelectRec(CIPAddress(address), kPrstDBMode, 1000), objects);
        if (objects.empty())
            reportObjects(prefixes->fastSelectRec(CIPAddress(address), kPrstDBMode, 1000), objects);
        EXPECT_EQ(reportAll(source->bindingsByAddress(CIPAddress(address))), objects);
    }
    const auto all = reportAll(source->bindings6ByDuid(CHexStore(duid), CIPAddress("::")));
    ASSERT_EQ(all.size(), 3u);
    EXPECT_NE(all[2].find("prefix 56"), std::string::npos) << all[2];
    const auto onLink =
        reportAll(source->bindings6ByDuid(CHexStore(duid), CIPAddress("2001:db8:2::1")));
    EXPECT_EQ(onLink, std::vector<std::string>{all[2]});
    // With an address pool the addresses and the prefix come from one statement: the same.
    pool<CPrstAddressPool6>("lan", "2001:db8:1::2", "2001:db8:1::ff");
    EXPECT_EQ(reportAll(source->bindings6ByDuid(CHexStore(duid), CIPAddress("::"))), all);
    EXPECT_EQ(reportAll(source->bindings6ByDuid(CHexStore(duid), CIPAddress("2001:db8:2::1"))),
              onLink);
    std::vector<CILeaseQueryRecords::Binding> atAddress, ofClients;
    EXPECT_TRUE(
        source->bindings6ByAddressWithClients(CIPAddress("2001:db8:1::5"), atAddress, ofClients));
    EXPECT_EQ(reportAll(ofClients), all);
}

// The numbers of a binding row, read by the look-ups themselves, must be what the binding
// objects of the same rows read: IAIDs, lease durations and pool object ids of every width a
// server stores up to the largest, commits of long ago (and at 0) and of now.
TEST_F(StoredBindings6, NumbersOfEveryWidthReadAsTheirObjectsReadThem) {
    const std::string duid = "00-01-00-01-2A-3B-4C-5D-00-11-22-33-44-99";
    const int64_t now = nowSeconds();
    struct Case {
        const char* address;
        uint32_t iaid;
        uint32_t duration;
        int64_t commit;
        int32_t pool;
    } const cases[] = {
        {"2001:db8:1::10", 0, 1, now, 0},
        {"2001:db8:1::11", 9, 999999999, now - 5, 1},
        {"2001:db8:1::12", 999999999, 1000000000, now - 86400, 999999999},
        {"2001:db8:1::13", 1000000000, 4294967294u, 1000000000, 2147483647},
        {"2001:db8:1::14", 4294967295u, 0xFFFFFFFFu, 0, 16},
    };
    for (const Case& c : cases) {
        auto made = fresh<CIPrstBinding, CPrstAddressBinding6>();
        made->setIPAddress(CIPAddress(c.address));
        made->setRelay(CIPAddress("2001:db8:1::1"));
        made->setClientId(CHexStore(duid));
        made->setIaid(c.iaid);
        made->setIaType(CIAType(1));
        made->setPoolOID(c.pool);
        made->setLeaseCommit(CTimeT(c.commit));
        made->setLeaseDuration(c.duration);
        made->commit(kPrstArgument, kPrstDBMode);
    }
    auto source = records();
    auto* addresses = CPrstPrototypeFinder<CPrstAddressBinding6, CPrstAbstractFactory>(
                          context->session()->abstractFactory())
                          .prototype();
    ASSERT_NE(addresses, nullptr);
    std::vector<std::string> all;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.address);
        std::vector<std::string> objects;
        reportObjects(addresses->fastSelectRec(CIPAddress(c.address), kPrstDBMode, 1000), objects);
        const auto read = source->bindingsByAddress(CIPAddress(c.address));
        EXPECT_EQ(reportAll(read), objects);
        ASSERT_EQ(read.size(), 1u);
        EXPECT_EQ(read[0].poolOid, c.pool);
        all.insert(all.end(), objects.begin(), objects.end());
    }
    EXPECT_EQ(reportAll(source->bindings6ByDuid(CHexStore(duid), CIPAddress("::"))), all);
    // With an address pool, by DUID and by address with the address's clients, in one statement.
    pool<CPrstAddressPool6>("lan", "2001:db8:1::2", "2001:db8:1::ff");
    const auto byDuid = source->bindings6ByDuid(CHexStore(duid), CIPAddress("2001:db8:1::1"));
    EXPECT_EQ(reportAll(byDuid), all);
    std::vector<CILeaseQueryRecords::Binding> atAddress, ofClients;
    ASSERT_TRUE(source->bindings6ByAddressWithClients(CIPAddress(cases[3].address), atAddress,
                                                      ofClients));
    EXPECT_EQ(reportAll(ofClients), all);
    for (size_t i = 0; i < ofClients.size() && i < std::size(cases); ++i)
        EXPECT_EQ(ofClients[i].poolOid, cases[i].pool) << cases[i].address;
}

// The DUID look-ups read the preferred lifetime of each binding's address pool with the
// binding; it must be what the pool's own look-up gives: the pool's preferred lifetime, half
// its valid lifetime where it sets none, none for no pool or a pool that is gone. An ia_pd
// binding's pool is a network pool, which its own look-up reads.
TEST_F(StoredBindings6, BindingsByDuidTellWhatTheirPoolGrantsAsThePoolLookUpDoes) {
    const std::string duid = "00-01-00-01-2A-3B-4C-5D-00-11-22-33-44-88";
    auto pool = [&](const std::string& name, const std::string& net, const std::string& more) {
        auto record = fresh<CIPrstPool, CPrstAddressPool6>();
        record->string("name=" + name + "\nrangestart=" + net + "2\nrangestop=" + net +
                       "ff\nrelay=" + net + "1\nvalid_lt=3600\nprefix_len=64\n" + more);
        record->commit(kPrstArgument, kPrstDBMode);
        return record->oid();
    };
    const int32_t own = pool("own", "2001:db8:1::", "pref_lt=1200\n");
    const int32_t half = pool("half", "2001:db8:2::", "");
    struct Case {
        const char* address;
        int32_t poolOid;
        int32_t iaType;
        int64_t granted;
    } const cases[] = {{"2001:db8:1::5", own, 1, 1200},
                       {"2001:db8:2::5", half, 1, 1800},
                       {"2001:db8:3::5", 0, 1, -1},
                       {"2001:db8:4::5", own + half + 1000, 0, -1},
                       {"2001:db8:1::6", own, 2, CILeaseQueryRecords::Binding::kUnread}};
    uint32_t iaid = 1;
    for (const Case& c : cases) {
        auto made = fresh<CIPrstBinding, CPrstAddressBinding6>();
        made->setIPAddress(CIPAddress(c.address));
        made->setRelay(CIPAddress("2001:db8:1::1"));
        made->setClientId(CHexStore(duid));
        made->setIaid(iaid++);
        made->setIaType(CIAType(c.iaType));
        made->setPoolOID(c.poolOid);
        made->setLeaseCommit(CTimeT(nowSeconds() - 30));
        made->setLeaseDuration(600);
        made->commit(kPrstArgument, kPrstDBMode);
    }
    auto source = records();
    for (const char* link : {"::", "2001:db8:1::1"}) {
        SCOPED_TRACE(link);
        const auto bindings = source->bindings6ByDuid(CHexStore(duid), CIPAddress(link));
        ASSERT_EQ(bindings.size(), std::size(cases));
        for (const Case& c : cases) {
            SCOPED_TRACE(c.address);
            const auto b = std::find_if(bindings.begin(), bindings.end(), [&](const auto& each) {
                return each.address == CIPAddress(c.address);
            });
            ASSERT_NE(b, bindings.end());
            EXPECT_EQ(b->poolPreferred, c.granted);
            if (c.granted != CILeaseQueryRecords::Binding::kUnread)
                EXPECT_EQ(b->poolPreferred, source->preferredLifetime(b->poolOid, b->prefix()));
        }
    }
}

// The by-address look-up with the address's clients reads what each pool grants only with the
// clients' bindings, which the answer reports; the address's own come without it, as by
// bindingsByAddress, and an answer that needs it looks it up.
TEST_F(StoredBindings6, ByAddressWithItsClientsReadsThePoolGrantWithTheClientsBindingsOnly) {
    const std::string duid = "00-01-00-01-2A-3B-4C-5D-00-11-22-33-44-77";
    auto own = fresh<CIPrstPool, CPrstAddressPool6>();
    own->string("name=own\nrangestart=2001:db8:1::2\nrangestop=2001:db8:1::ff\nrelay=2001:db8:1::1"
                "\nvalid_lt=3600\nprefix_len=64\npref_lt=1200\n");
    own->commit(kPrstArgument, kPrstDBMode);
    uint32_t iaid = 1;
    for (const char* address : {"2001:db8:1::5", "2001:db8:1::6"}) {
        auto made = fresh<CIPrstBinding, CPrstAddressBinding6>();
        made->setIPAddress(CIPAddress(address));
        made->setRelay(CIPAddress("2001:db8:1::1"));
        made->setClientId(CHexStore(duid));
        made->setIaid(iaid++);
        made->setIaType(CIAType(1));
        made->setPoolOID(own->oid());
        made->setLeaseCommit(CTimeT(nowSeconds() - 30));
        made->setLeaseDuration(600);
        made->commit(kPrstArgument, kPrstDBMode);
    }
    auto source = records();
    std::vector<CILeaseQueryRecords::Binding> atAddress, ofClients;
    ASSERT_TRUE(
        source->bindings6ByAddressWithClients(CIPAddress("2001:db8:1::5"), atAddress, ofClients));
    ASSERT_EQ(atAddress.size(), 1u);
    EXPECT_EQ(atAddress[0].poolPreferred, CILeaseQueryRecords::Binding::kUnread);
    ASSERT_EQ(ofClients.size(), 2u);
    for (const auto& b : ofClients) {
        EXPECT_EQ(b.poolPreferred, 1200);
        EXPECT_EQ(b.poolPreferred, source->preferredLifetime(b.poolOid, b.prefix()));
    }
}

// The by-address look-up that reads the bindings of the address's DUIDs with them must give
// what the look-ups by address and by each DUID give: an address of two clients (the second's
// once before, expired, and now for good) whose first holds addresses on two links and a
// delegated prefix; an address only that prefix
// holds, and one nothing holds, which read no DUID's bindings.
TEST_F(StoredBindings6, ByAddressWithItsClientsIsWhatEachLookUpGives) {
    const std::string first = "00-01-00-01-2A-3B-4C-5D-00-11-22-33-44-01";
    const std::string second = "00-01-00-01-2A-3B-4C-5D-00-11-22-33-44-02";
    store<CPrstAddressBinding6>("2001:db8:1::5", second, -1, 7200, "2001:db8:1::1");
    storeLease<CPrstAddressBinding6>("2001:db8:1::5", second, 7200, 60, "2001:db8:1::1");
    store<CPrstAddressBinding6>("2001:db8:1::5", first, 100, 30, "2001:db8:1::1");
    store<CPrstAddressBinding6>("2001:db8:2::7", first, 100, 30, "2001:db8:2::1");
    auto prefix = fresh<CIPrstBinding, CPrstNetworkBinding6>();
    prefix->setIPAddress(CIPAddress("2001:db8:100::"));
    prefix->setRelay(CIPAddress("2001:db8:1::1"));
    prefix->setClientId(CHexStore(first));
    prefix->setLeaseCommit(CTimeT(nowSeconds() - 30));
    prefix->setLeaseDuration(600);
    prefix->setPrefixLen(56);
    prefix->commit(kPrstArgument, kPrstDBMode);
    pool<CPrstAddressPool6>("lan", "2001:db8:1::2", "2001:db8:1::ff");
    auto source = records();
    struct Case {
        const char* address;
        bool told;
    } const cases[] = {
        {"2001:db8:1::5", true}, {"2001:db8:100::9", false}, {"2001:db8:9::1", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.address);
        std::vector<CILeaseQueryRecords::Binding> atAddress, ofClients;
        EXPECT_EQ(
            source->bindings6ByAddressWithClients(CIPAddress(c.address), atAddress, ofClients),
            c.told);
        const auto byAddress = source->bindingsByAddress(CIPAddress(c.address));
        EXPECT_EQ(reportAll(atAddress), reportAll(byAddress));
        std::vector<CILeaseQueryRecords::Binding> expected;
        std::vector<CHexStore> duids;
        for (const auto& b : byAddress)
            if (c.told && std::find(duids.begin(), duids.end(), b.clientId) == duids.end()) {
                duids.push_back(b.clientId);
                for (const auto& each : source->bindings6ByDuid(b.clientId, CIPAddress("::")))
                    expected.push_back(each);
            }
        EXPECT_EQ(reportAll(ofClients), reportAll(expected));
    }
    std::vector<CILeaseQueryRecords::Binding> atAddress, ofClients;
    source->bindings6ByAddressWithClients(CIPAddress("2001:db8:1::5"), atAddress, ofClients);
    EXPECT_EQ(atAddress.size(), 3u);
    // The second client's two bindings, then the first's two addresses and its prefix.
    EXPECT_EQ(ofClients.size(), 5u);
}

// A client with more bindings than one look-up reads: the address's own bindings are those of
// the by-address look-up, and the clients' are left to their own look-ups.
// A client of one DUID with addresses and prefixes stored in turn: its addresses, then its
// prefixes, each in the order its own look-up gives them.
TEST_F(StoredBindings6, ByAddressWithItsClientOfOneDuidGivesItsAddressesThenItsPrefixes) {
    const std::string duid = "00-01-00-01-2A-3B-4C-5D-00-11-22-33-44-01";
    const auto delegate = [&](const char* prefix, uint32_t length) {
        auto record = fresh<CIPrstBinding, CPrstNetworkBinding6>();
        record->setIPAddress(CIPAddress(prefix));
        record->setRelay(CIPAddress("2001:db8:1::1"));
        record->setClientId(CHexStore(duid));
        record->setLeaseCommit(CTimeT(nowSeconds() - 30));
        record->setLeaseDuration(600);
        record->setPrefixLen(length);
        record->commit(kPrstArgument, kPrstDBMode);
    };
    delegate("2001:db8:100::", 56);
    store<CPrstAddressBinding6>("2001:db8:1::5", duid, 100, 30, "2001:db8:1::1");
    delegate("2001:db8:200::", 48);
    store<CPrstAddressBinding6>("2001:db8:1::6", duid, 200, 30, "2001:db8:1::1");
    pool<CPrstAddressPool6>("lan", "2001:db8:1::2", "2001:db8:1::ff");
    auto source = records();
    for (const char* address : {"2001:db8:1::5", "2001:db8:1::6"}) {
        SCOPED_TRACE(address);
        std::vector<CILeaseQueryRecords::Binding> atAddress, ofClients;
        ASSERT_TRUE(
            source->bindings6ByAddressWithClients(CIPAddress(address), atAddress, ofClients));
        EXPECT_EQ(reportAll(atAddress), reportAll(source->bindingsByAddress(CIPAddress(address))));
        const auto expected = source->bindings6ByDuid(CHexStore(duid), CIPAddress("::"));
        EXPECT_EQ(reportAll(ofClients), reportAll(expected));
        ASSERT_EQ(ofClients.size(), 4u);
        EXPECT_LT(ofClients[1].prefixLen, 0);
        EXPECT_GE(ofClients[2].prefixLen, 0);
    }
}

TEST_F(StoredBindings6, ByAddressWithClientsOfMoreBindingsThanABatchGivesTheAddressOwnOnly) {
    writeWithoutWaitingForTheDisk();
    const std::string many = "00-01-00-01-2A-3B-4C-5D-00-11-22-33-44-0A";
    const std::string other = "00-01-00-01-2A-3B-4C-5D-00-11-22-33-44-0B";
    for (int i = 0; i < 1000; ++i) {
        char address[40];
        std::snprintf(address, sizeof address, "2001:db8:1::1:%x", i);
        store<CPrstAddressBinding6>(address, many, 100, 30, "2001:db8:1::1");
    }
    store<CPrstAddressBinding6>("2001:db8:1::1:7", other, 100, 30, "2001:db8:1::1");
    pool<CPrstAddressPool6>("lan", "2001:db8:1::2", "2001:db8:1::ffff:ffff");
    auto source = records();
    std::vector<CILeaseQueryRecords::Binding> atAddress, ofClients;
    EXPECT_FALSE(
        source->bindings6ByAddressWithClients(CIPAddress("2001:db8:1::1:7"), atAddress, ofClients));
    const auto byAddress = source->bindingsByAddress(CIPAddress("2001:db8:1::1:7"));
    ASSERT_EQ(byAddress.size(), 2u);
    EXPECT_EQ(reportAll(atAddress), reportAll(byAddress));
    EXPECT_TRUE(ofClients.empty());
}

TEST(CPrstLeaseQueryRecords, HasNoBindingsWithoutDHCPRecordsAndFailsWithoutASession) {
    dhcp::test::TestContext plain(4);
    CPrstLeaseQueryRecords none(&plain);
    EXPECT_TRUE(none.bindingsByAddress(CIPAddress("10.0.0.5")).empty());
    lease::test::LeaseContext persistent(nullptr, 4);
    CPrstLeaseQueryRecords unopened(&persistent);
    expectFailure([&] { unopened.bindingsByAddress(CIPAddress("10.0.0.5")); },
                  "Cannot select lease bindings.", "The thread has no database session.");
}

TEST(CPrstLeaseQueryRecords, BothHandlersReportAFailureOfTheRecordsOnceAndDropTheQuery) {
    struct Case {
        int family;
        int32_t dropped;
    } const cases[] = {{4, CIBindprobe::kDrop}, {6, CIBindprobe::kDrop6}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.family);
        LeaseQueryBed bed(c.family);
        // A thread whose records session never opened, as when the listener's start hook failed.
        lease::test::LeaseContext persistent(nullptr, c.family);
        auto unopened = std::make_shared<CPrstLeaseQueryRecords>(&persistent);
        Answer a;
        if (c.family == 4) {
            CDHCP4LeaseQuery handler(&bed.context, unopened);
            a = bed.ask4(handler, "192.0.2.1", bed.byAddress("10.0.0.5"));
        } else {
            CDHCP6LeaseQuery handler(&bed.context, unopened);
            LeaseQueryBed::Query6 q;
            q.address = "2001:db8::5";
            a = bed.ask6(handler, "2001:db8::99", q);
        }
        EXPECT_EQ(a.disposition, c.dropped);
        const auto& entries = bed.controller.recorder.entries;
        const auto reported = std::count_if(entries.begin(), entries.end(), [](const LogEntry& e) {
            return e.batch != 0 &&
                   e.text.find("Cannot select lease bindings.") != std::string::npos &&
                   e.text.find("The thread has no database session.") != std::string::npos;
        });
        EXPECT_EQ(reported, 1);
        EXPECT_EQ(bed.controller.exceptionFacade()->count(), 0u);
    }
}

namespace {

// What the pool objects of the family tell of an address: held by a range, listed as a relay.
template <class POOL>
void poolObjectsTell(CPrstDBSession& session, const CIPAddress& address, bool& held,
                     bool& listed) {
    CIPrstPool* prototype =
        CPrstPrototypeFinder<POOL, CPrstAbstractFactory>(session.abstractFactory()).prototype();
    const CUserAccessToken token(CDomainID::administrators(), "*",
                                 CAccessRights(CAccessRights::Read));
    held = listed = false;
    auto list = prototype->selectAll(token, kPrstDBMode, 1000);
    if (list)
        for (CIPrstPool* raw : *list) {
            std::unique_ptr<CIPrstPool> pool(raw);
            held = held || pool->addressRange().contains(address);
            listed = listed || pool->hasRelay(address);
        }
}

struct PoolCase {
    const char* address;
    bool held;
    bool served;
};

template <class POOL, class FIXTURE>
void expectPoolAnswers(FIXTURE& fixture, const std::vector<std::string>& pools,
                       const std::vector<PoolCase>& cases) {
    for (const std::string& text : pools) {
        auto record = fixture.template freshPool<POOL>();
        record->string(text);
        record->commit(kPrstArgument, kPrstDBMode);
    }
    auto source = fixture.records();
    for (const PoolCase& c : cases) {
        SCOPED_TRACE(c.address);
        const CIPAddress address(c.address);
        bool held = false, listed = false;
        poolObjectsTell<POOL>(*fixture.session(), address, held, listed);
        EXPECT_EQ(held, c.held);
        EXPECT_EQ(held || listed, c.served);
        EXPECT_EQ(source->inPool(address), c.held);
        EXPECT_EQ(source->servesLink(address), c.served);
    }
}

} // namespace

template <int FAMILY> class PoolLookUps : public StoredBindings<FAMILY> {
public:
    template <class POOL> auto freshPool() {
        return this->template fresh<CIPrstPool, POOL>();
    }
    using StoredBindings<FAMILY>::records;
    CPrstDBSession* session() { return this->context->session(); }
    using StoredBindings<FAMILY>::writeWithoutWaitingForTheDisk;
};
using PoolLookUps4 = PoolLookUps<4>;
using PoolLookUps6 = PoolLookUps<6>;

// One look-up of a pool row answers whether an address or link is this server's, as the pool
// objects tell it: the ends of a range held, a relay of a pool served but not held, the
// addresses beside the ranges neither.
TEST_F(PoolLookUps4, AnAddressOrLinkIsThisServersAsThePoolObjectsTell) {
    expectPoolAnswers<CPrstAddressPool4>(
        *this,
        {"name=office\nrangestart=10.0.0.10\nrangestop=10.0.0.200\nrelay=192.0.2.1\n"
         "valid_lt=3600\nprefix_len=24\n",
         "name=lab\nrangestart=10.0.9.9\nrangestop=10.0.9.99\nrelay=10.0.9.1\n"
         "valid_lt=3600\nprefix_len=24\n"},
        {{"10.0.0.10", true, true},
         {"10.0.0.200", true, true},
         {"10.0.0.9", false, false},
         {"10.0.0.201", false, false},
         {"10.0.9.9", true, true},
         {"10.0.9.50", true, true},
         {"10.0.9.99", true, true},
         {"10.0.9.100", false, false},
         {"10.0.9.1", false, true},
         {"192.0.2.1", false, true},
         {"192.0.2.2", false, false},
         {"172.16.0.1", false, false}});
}

TEST_F(PoolLookUps6, AnAddressOrLinkIsThisServersAsThePoolObjectsTell) {
    expectPoolAnswers<CPrstAddressPool6>(
        *this,
        {"name=own\nrangestart=2001:db8:1::10\nrangestop=2001:db8:1::ff\nrelay=2001:db8:9::1\n"
         "valid_lt=3600\nprefix_len=64\n",
         "name=high\nrangestart=2001:db8:2::\nrangestop=2001:db8:2::a000\nrelay=2001:db8:2::1\n"
         "valid_lt=3600\nprefix_len=64\n"},
        {{"2001:db8:1::10", true, true},
         {"2001:db8:1::ff", true, true},
         {"2001:db8:1::f", false, false},
         {"2001:db8:1::100", false, false},
         {"2001:db8:2::1", true, true},
         {"2001:db8:2::9fff", true, true},
         {"2001:db8:2::a001", false, false},
         {"2001:db8:9::1", false, true},
         {"2001:db8:9::2", false, false},
         {"fe80::1", false, false}});
}

namespace {

// Host `host` of block `block`: 10.<block / 250>.<block % 250>.<host> or
// 2001:db8:<block>::<host> (hexadecimal).
std::string blockAddress(int family, int block, int host) {
    char text[64];
    if (family == 4)
        std::snprintf(text, sizeof text, "10.%d.%d.%d", block / 250, block % 250, host);
    else
        std::snprintf(text, sizeof text, "2001:db8:%x::%x", block, host);
    return text;
}

/// Pools of `blocks` blocks, each with the range .10 to .200 and the relay .1, and beside them
/// a range nested in another, one across two blocks, one beside another in its block, one over
/// several blocks whose ends pass those of later ranges, and a range of one address; the
/// addresses probed at and beside every end and relay.
struct RangeTable {
    std::vector<std::string> pools;
    std::vector<std::string> probes;

    RangeTable(int family, int blocks) {
        // A block's network, and one of all blocks for the ranges across blocks.
        const std::string block = family == 4 ? "24" : "64";
        const std::string all = family == 4 ? "16" : "32";
        const auto add = [&](const std::string& first, const std::string& last,
                             const std::string& relay, const std::string& length) {
            pools.push_back("name=p" + std::to_string(pools.size()) + "\nrangestart=" + first +
                            "\nrangestop=" + last + "\nrelay=" + relay +
                            "\nvalid_lt=3600\nprefix_len=" + length + "\n");
        };
        const auto at = [family](int block, int host) { return blockAddress(family, block, host); };
        for (int b = 0; b < blocks; ++b)
            add(at(b, 10), at(b, 200), at(b, 1), block);
        add(at(0, 50), at(0, 60), at(0, 1), block);     // nested
        add(at(1, 150), at(2, 30), at(1, 1), all);      // across two blocks
        add(at(3, 220), at(3, 240), at(3, 2), block);   // beside another in its block
        add(at(5, 100), at(8, 250), at(5, 1), all);     // over several blocks
        add(at(9, 230), at(9, 230), at(9, 231), block); // one address
        std::vector<int> sampled = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, blocks / 2, blocks - 1, blocks};
        for (int b : sampled)
            for (int host : {1, 2, 5, 9, 10, 11, 30, 31, 49, 50, 60, 61, 100, 149, 150, 199, 200,
                             201, 205, 219, 220, 229, 230, 231, 240, 241, 250, 251})
                probes.push_back(at(b, host));
        probes.push_back(family == 4 ? "172.16.0.1" : "fe80::1");
        probes.push_back(family == 4 ? "9.255.255.255" : "2001:db7:ffff::ffff");
    }
};

// What the pool objects of the family tell of each address: held by a range, listed as a
// relay. The pools are read once.
template <class POOL>
void poolObjectsTellAll(CPrstDBSession& session, const std::vector<std::string>& addresses,
                        std::vector<bool>& held, std::vector<bool>& listed) {
    CIPrstPool* prototype =
        CPrstPrototypeFinder<POOL, CPrstAbstractFactory>(session.abstractFactory()).prototype();
    const CUserAccessToken token(CDomainID::administrators(), "*",
                                 CAccessRights(CAccessRights::Read));
    held.assign(addresses.size(), false);
    listed.assign(addresses.size(), false);
    const std::vector<CIPAddress> parsed(addresses.begin(), addresses.end());
    auto list = prototype->selectAll(token, kPrstDBMode, 100000);
    ASSERT_TRUE(list);
    for (CIPrstPool* raw : *list) {
        std::unique_ptr<CIPrstPool> pool(raw);
        // Each pool's range and relays are read once, then asked of every address.
        const CIPAddressRange& range = pool->addressRange();
        CIPrstPool::AddressList relayObjects;
        pool->relays(relayObjects);
        std::vector<CIPAddress> relays;
        for (const auto& relay : relayObjects)
            relays.push_back(relay->address());
        for (size_t i = 0; i < parsed.size(); ++i) {
            if (!held[i] && range.contains(parsed[i]))
                held[i] = true;
            if (!listed[i] && std::find(relays.begin(), relays.end(), parsed[i]) != relays.end())
                listed[i] = true;
        }
    }
}

template <class POOL, class FIXTURE> void expectRangeTable(FIXTURE& fixture, int family, int blocks) {
    const RangeTable table(family, blocks);
    fixture.writeWithoutWaitingForTheDisk();
    try {
        // One transaction for all, as a copy of a server's pools writes them.
        CPrstCommitWork work(fixture.session(), family == 4 ? "dhcp_apools4" : "dhcp_apools6");
        for (const std::string& text : table.pools) {
            auto record = fixture.template freshPool<POOL>();
            record->string(text);
            record->commit(kPrstArgument, kPrstDBMode);
        }
        work.done();
    } catch (CException& e) {
        FAIL() << e.text();
    }
    std::vector<bool> held, listed;
    poolObjectsTellAll<POOL>(*fixture.session(), table.probes, held, listed);
    // The table has addresses of every kind: held, listed only, neither.
    size_t kinds[3] = {0, 0, 0};
    auto source = fixture.records();
    for (size_t i = 0; i < table.probes.size(); ++i) {
        SCOPED_TRACE(table.probes[i]);
        const CIPAddress address(table.probes[i]);
        ++kinds[held[i] ? 0 : listed[i] ? 1 : 2];
        EXPECT_EQ(source->inPool(address), held[i]);
        EXPECT_EQ(source->servesLink(address), held[i] || listed[i]);
    }
    EXPECT_GT(kinds[0], 100u);
    EXPECT_GT(kinds[1], 5u);
    EXPECT_GT(kinds[2], 100u);
}

} // namespace

// Range ends, the addresses beside them, relays and overlapping and nested ranges
// are this server's exactly as the pool objects tell, among few pools and among many.
// Under the address sanitizer committing ten thousand pools takes two minutes a family: there
// two thousand, still more than a batch of rows and over several values of the second octet,
// stand for them.
#if defined(QEL_ASAN_BUILD)
constexpr int kManyPools = 2000;
#else
constexpr int kManyPools = 10000;
#endif
TEST_F(PoolLookUps4, RangeEndsRelaysAndOverlapsOfTenPoolsAreAsThePoolObjectsTell) {
    expectRangeTable<CPrstAddressPool4>(*this, 4, 10);
}
TEST_F(PoolLookUps4, RangeEndsRelaysAndOverlapsOfTenThousandPoolsAreAsThePoolObjectsTell) {
    expectRangeTable<CPrstAddressPool4>(*this, 4, kManyPools);
}
TEST_F(PoolLookUps6, RangeEndsRelaysAndOverlapsOfTenPoolsAreAsThePoolObjectsTell) {
    expectRangeTable<CPrstAddressPool6>(*this, 6, 10);
}
TEST_F(PoolLookUps6, RangeEndsRelaysAndOverlapsOfTenThousandPoolsAreAsThePoolObjectsTell) {
    expectRangeTable<CPrstAddressPool6>(*this, 6, kManyPools);
}

namespace {

// Pools committed, changed and deleted after the ranges were read, each asked of at once.
template <class FIXTURE> void expectPoolChangesCountAtOnce(FIXTURE& fixture) {
    auto source = fixture.records();
    auto first = fixture.template freshPool<CPrstAddressPool4>();
    first->string("name=one\nrangestart=10.1.0.10\nrangestop=10.1.0.20\nrelay=10.1.0.1\n"
                  "valid_lt=3600\n"
                  "prefix_len=24\n");
    first->commit(kPrstArgument, kPrstDBMode);
    EXPECT_TRUE(source->inPool(CIPAddress("10.1.0.15")));
    EXPECT_FALSE(source->inPool(CIPAddress("10.2.0.15")));
    auto second = fixture.template freshPool<CPrstAddressPool4>();
    second->string("name=two\nrangestart=10.2.0.10\nrangestop=10.2.0.20\nrelay=10.2.0.1\n"
                   "valid_lt=3600\n"
                   "prefix_len=24\n");
    second->commit(kPrstArgument, kPrstDBMode);
    EXPECT_TRUE(source->inPool(CIPAddress("10.2.0.15")));
    second->setAddressRange("10.2.0.30-10.2.0.40");
    second->commit(kPrstArgument, kPrstDBMode);
    EXPECT_FALSE(source->inPool(CIPAddress("10.2.0.15")));
    EXPECT_TRUE(source->inPool(CIPAddress("10.2.0.35")));
    first->remove();
    first->commit(kPrstArgument, kPrstDBMode);
    EXPECT_FALSE(source->inPool(CIPAddress("10.1.0.15")));
    EXPECT_TRUE(source->inPool(CIPAddress("10.2.0.40")));
}

} // namespace

// A pool committed, changed or deleted after the ranges were read counts at once.
TEST_F(PoolLookUps4, APoolCommittedAfterTheRangesWereReadCountsAtOnce) {
    try {
        expectPoolChangesCountAtOnce(*this);
    } catch (CException& e) {
        FAIL() << e.text();
    }
}

// A pool committed inside a transaction kept open around it, as an applier keeps a replicated
// transaction, counts once the transaction ends and the applier settles, whether the
// transaction committed or rolled back, though the ranges were read while it was open.
TEST_F(PoolLookUps4, APoolCommittedInsideAnOpenTransactionCountsOnceItEnds) {
    try {
        auto source = records();
        const CIPAddress address("10.3.0.15");
        EXPECT_FALSE(source->inPool(address));
        int n = 0;
        for (const bool commit : {false, true}) {
            SCOPED_TRACE(commit ? "committed" : "rolled back");
            auto pool = freshPool<CPrstAddressPool4>();
            CPrstDBProxy* proxy = (*session())[pool->tableName()];
            proxy->beforeTableWork(0, false);
            pool->string("name=open" + std::to_string(++n) +
                         "\nrangestart=10.3.0.10\nrangestop=10.3.0.20\nrelay=10.3.0.1\n"
                         "valid_lt=3600\nprefix_len=24\n");
            pool->commit(kPrstArgument, kPrstDBMode);
            source->inPool(address);
            if (commit)
                proxy->afterTableWork();
            else
                proxy->afterTableFailure();
            CPrstPoolChanges::settle();
            EXPECT_EQ(source->inPool(address), commit);
        }
    } catch (CException& e) {
        FAIL() << e.text();
    }
}

namespace {

// The look-ups by address with the address's clients as they were written before they read
// each binding of the address once with its DUID's: the oracle of their rows.
const char* const kStatementsBefore =
    "\n"
    "name=binding6.lq_addr_dom_duid_plt.before\n"
    "group=dhcp_bindings6\n"
    "arg_names=IPADDR,POOL_DOMAIN_ID,POOL_SRC_TABLE,IPADDR,<<DOMAIN_ID>>\n"
    "arg_types=[__DB_TYPE_STRING__],[__DB_TYPE_UINT32__],[__DB_TYPE_STRING__],"
    "[__DB_TYPE_STRING__],<<DOMAIN_ID>>\n"
    "statement=SELECT T.PK, T.IPADDR, T.RELAY, T.LEASE_COMMIT, T.LEASE_DURATION, "
    "T.CLIENT_ID, T.POOL_OID, T.IATYPE, T.IAID, CAST(-2 AS BIGINT) AS POOL_PREF_LT, 0 AS PART "
    "FROM <<TABLE>> T WHERE T.IPADDR = ? UNION ALL SELECT T.PK, T.IPADDR, T.RELAY, "
    "T.LEASE_COMMIT, T.LEASE_DURATION, T.CLIENT_ID, T.POOL_OID, T.IATYPE, T.IAID, "
    "IIF(T.IATYPE = 2, -2, COALESCE((SELECT FIRST 1 IIF(COALESCE(P.PREF_LT, 0) <> 0, P.PREF_LT, "
    "IIF(COALESCE(P.VALID_LT, 0) > 1, P.VALID_LT / 2, COALESCE(P.VALID_LT, 0))) FROM "
    "dhcp_apools6 P WHERE P.OID = T.POOL_OID AND EXISTS (SELECT 1 FROM qel_domain_id J WHERE "
    "J.SRC_PK = P.PK AND J.DOMAIN_ID = ? AND J.SRC_TABLE = ?) ORDER BY P.OID, P.PK DESC), -1)) "
    "AS POOL_PREF_LT, 1 FROM (SELECT FIRST 1000 A.CLIENT_ID FROM <<TABLE>> A WHERE A.IPADDR = ?) "
    "D JOIN <<TABLE>> T ON T.CLIENT_ID = D.CLIENT_ID WHERE EXISTS (SELECT 1 FROM qel_domain_id I "
    "WHERE I.SRC_PK = T.PK AND <<DOMAIN_ID>>)\n"
    "cursor_num=59000\n"
    "generic_args=DOMAIN_ID\n"
    "\n"
    "name=binding6.lq_addr_dom_duid_plt_pfx.before\n"
    "group=dhcp_bindings6\n"
    "arg_names=IPADDR,POOL_DOMAIN_ID,POOL_SRC_TABLE,IPADDR,<<DOMAIN_ID>>,IPADDR,PFX_DOMAIN_ID,"
    "PFX_SRC_TABLE\n"
    "arg_types=[__DB_TYPE_STRING__],[__DB_TYPE_UINT32__],[__DB_TYPE_STRING__],"
    "[__DB_TYPE_STRING__],<<DOMAIN_ID>>,[__DB_TYPE_STRING__],[__DB_TYPE_UINT32__],"
    "[__DB_TYPE_STRING__]\n"
    "statement=SELECT T.PK, T.IPADDR, T.RELAY, T.LEASE_COMMIT, T.LEASE_DURATION, "
    "T.CLIENT_ID, T.POOL_OID, T.IATYPE, T.IAID, CAST(-2 AS BIGINT) AS POOL_PREF_LT, "
    "CAST(-1 AS BIGINT) AS NET_PREFIX_LEN, 0 AS PART FROM <<TABLE>> T WHERE T.IPADDR = ? UNION "
    "ALL SELECT T.PK, T.IPADDR, T.RELAY, T.LEASE_COMMIT, T.LEASE_DURATION, T.CLIENT_ID, "
    "T.POOL_OID, T.IATYPE, T.IAID, IIF(T.IATYPE = 2, -2, COALESCE((SELECT FIRST 1 "
    "IIF(COALESCE(P.PREF_LT, 0) <> 0, P.PREF_LT, IIF(COALESCE(P.VALID_LT, 0) > 1, P.VALID_LT / "
    "2, COALESCE(P.VALID_LT, 0))) FROM dhcp_apools6 P WHERE P.OID = T.POOL_OID AND EXISTS "
    "(SELECT 1 FROM qel_domain_id J WHERE J.SRC_PK = P.PK AND J.DOMAIN_ID = ? AND J.SRC_TABLE = "
    "?) ORDER BY P.OID, P.PK DESC), -1)) AS POOL_PREF_LT, CAST(-1 AS BIGINT) AS NET_PREFIX_LEN, "
    "1 FROM (SELECT FIRST 1000 A.CLIENT_ID FROM <<TABLE>> A WHERE A.IPADDR = ?) D JOIN <<TABLE>> "
    "T ON T.CLIENT_ID = D.CLIENT_ID WHERE EXISTS (SELECT 1 FROM qel_domain_id I WHERE I.SRC_PK = "
    "T.PK AND <<DOMAIN_ID>>) UNION ALL SELECT N.PK, N.IPADDR, N.RELAY, N.LEASE_COMMIT, "
    "N.LEASE_DURATION, N.CLIENT_ID, N.POOL_OID, N.IATYPE, N.IAID, CAST(-2 AS BIGINT), "
    "N.PREFIX_LEN, 2 FROM (SELECT FIRST 1000 A.CLIENT_ID FROM <<TABLE>> A WHERE A.IPADDR = ?) D "
    "JOIN dhcp_nbindings6 N ON N.CLIENT_ID = D.CLIENT_ID WHERE EXISTS (SELECT 1 FROM "
    "qel_domain_id J WHERE J.SRC_PK = N.PK AND J.DOMAIN_ID = ? AND J.SRC_TABLE = ?)\n"
    "cursor_num=60000\n"
    "generic_args=DOMAIN_ID\n";

// The DHCPv6 bindings by address with their clients, run by the statements of the catalogue
// and by those they replace, on one database of bindings as varied as a server's.
class LeaseQueryStatements6 : public StoredBindings6 {
protected:
    static std::string duid(char n) {
        return std::string("00-01-00-01-2A-3B-4C-5D-00-11-22-33-44-0") + n;
    }
    const std::string first = duid('1'), second = duid('2'), third = duid('3'), fourth = duid('4');

    LeaseQueryStatements6() {
        _dir.write("sql_statements.spec", _dir.read("sql_statements.spec") + kStatementsBefore);
    }
    /// The arguments of the look-ups' filter, for the address or client id and relay given.
    CStringMap lookUpArgs(const std::string& address, const std::string& duid = "",
                          const std::string& relay = "::") {
        CPrstAbstractFactory* factory = root->abstractFactory();
        const CUserAccessToken all(CDomainID::administrators(), "*",
                                   CAccessRights(CAccessRights::Read));
        CStringMap args(false);
        CLeaseRecordText::domainFilter(
            all, prototype<CPrstAddressBinding6>().id().simpleID().prototype(), args);
        const auto oneDomain = [&](const auto& records, const std::string& name) {
            CStringMap own(false);
            CLeaseRecordText::domainFilter(all, records.id().simpleID().prototype(), own);
            args.set(name + "_DOMAIN_ID", own.get("DOMAIN_ID_1"));
            args.set(name + "_SRC_TABLE", own.get("SRC_TABLE_1"));
        };
        oneDomain(
            *CPrstPrototypeFinder<CPrstAddressPool6, CPrstAbstractFactory>(factory).prototype(),
            "POOL");
        oneDomain(
            *CPrstPrototypeFinder<CPrstNetworkBinding6, CPrstAbstractFactory>(factory).prototype(),
            "PFX");
        CLeaseQueryColumnText::setStoredAddress(CIPAddress(address), args["IPADDR"]);
        CLeaseQueryColumnText::setStoredAddress(CIPAddress(relay), args["RELAY"]);
        args.set("CLIENT_ID", duid);
        return args;
    }
    /// The rows of the statement in the order read, each as its columns' "name=value" texts
    /// with PART and POOL_PREF_LT last.
    std::vector<std::string> rowList(const std::string& statement, const CStringMap& args) {
        CDBRecordBatch rows;
        prototype<CPrstAddressBinding6>().fastSelectRecords(statement, args, kPrstDBMode, 1000,
                                                            rows);
        std::vector<std::string> out;
        for (const CDBClonePtr& row : rows) {
            std::string part, columns, pool;
            for (const auto& [name, value] : *row) {
                if (name == "PART")
                    part = value;
                else if (name == "POOL_PREF_LT")
                    pool = value;
                else
                    columns += name + "=" + value + " ";
            }
            out.push_back(columns + "PART=" + part + " POOL_PREF_LT=" + pool);
        }
        return out;
    }
    /// The rows of the statement for the address, once each. A row of PART 3 counts as the
    /// PART 0 and the PART 1 row it stands for, and a PART 0 row's POOL_PREF_LT, which no
    /// reader reads, is left out.
    std::set<std::string> rowsOf(const std::string& statement, const std::string& address,
                                 size_t* read = nullptr) {
        const auto rows = rowList(statement, lookUpArgs(address));
        if (read != nullptr)
            *read = rows.size();
        std::set<std::string> out;
        for (const std::string& row : rows) {
            const size_t at = row.rfind("PART=");
            const std::string columns = row.substr(0, at);
            const std::string part = row.substr(at + 5, row.find(' ', at) - at - 5);
            const std::string pool = row.substr(row.find(' ', at) + 1);
            if (part == "0" || part == "3")
                out.insert("PART=0 " + columns);
            if (part != "0")
                out.insert("PART=" + (part == "3" ? std::string("1") : part) + " " + columns +
                           pool);
        }
        return out;
    }
    /// Runs the script on the database with the session closed, then opens it again.
    void sql(const std::string& script) {
        closeSetUps();
        EXPECT_EQ(isql(script), "") << script;
        open();
    }
    /// A committed DHCPv6 binding of the address, DUID and IA, in the pool of the object id;
    /// a delegated prefix of 56 bits with `prefix`.
    void bind(const std::string& address, const std::string& duid, int32_t iaType, uint32_t iaid,
              int32_t poolOid, bool prefix = false) {
        if (prefix)
            bindAs<CPrstNetworkBinding6>(address, duid, iaType, iaid, poolOid);
        else
            bindAs<CPrstAddressBinding6>(address, duid, iaType, iaid, poolOid);
    }
    template <class C>
    void bindAs(const std::string& address, const std::string& duid, int32_t iaType, uint32_t iaid,
                int32_t poolOid) {
        auto made = fresh<CIPrstBinding, C>();
        made->setIPAddress(CIPAddress(address));
        made->setRelay(CIPAddress("2001:db8:1::1"));
        made->setClientId(CHexStore(duid));
        made->setIaid(iaid);
        made->setIaType(CIAType(iaType));
        made->setPoolOID(poolOid);
        made->setLeaseCommit(CTimeT(nowSeconds() - 30));
        made->setLeaseDuration(600 + iaid);
        if constexpr (std::is_same_v<C, CPrstNetworkBinding6>)
            made->setPrefixLen(56);
        made->commit(kPrstArgument, kPrstDBMode);
    }
    /// A client (first) with addresses of both IA types in pools of every kind of lifetime,
    /// with delegated prefixes in and out of the domain; an address of four clients, the third
    /// outside the domain and the fourth without a client id; the second with a binding outside
    /// the domain.
    void storeVaried() {
        struct Pool {
            const char* name;
            const char* lifetimes; // SET clause of the pool's row
        } const pools[] = {{"own", "PREF_LT = 1200, VALID_LT = 3600"},
                           {"zero", "PREF_LT = 0, VALID_LT = 3601"},
                           {"none", "PREF_LT = NULL, VALID_LT = 1"},
                           {"nothing", "PREF_LT = NULL, VALID_LT = NULL"},
                           {"closed", "PREF_LT = 0, VALID_LT = 0"},
                           {"other", "PREF_LT = 900, VALID_LT = 3600"},
                           {"twice", "PREF_LT = 700, VALID_LT = 3600"}};
        std::vector<int32_t> oids;
        int net = 1;
        for (const Pool& p : pools)
            oids.push_back(pool6(p.name, "2001:db8:" + std::to_string(net++) + "::"));
        uint32_t iaid = 1;
        for (size_t i = 0; i < oids.size(); ++i)
            bind("2001:db8:" + std::to_string(i + 1) + "::10", first, i % 2 == 0 ? 1 : 0, iaid++,
                 oids[i]);
        bind("2001:db8:8::10", first, 1, iaid++, 0);
        bind("2001:db8:9::10", first, 1, iaid++, oids[0] + oids.back() + 1000);
        bind("2001:db8:100::", first, 2, iaid++, 0, true);
        bind("2001:db8:200::", first, 2, iaid++, 0, true);
        bind("2001:db8:1::10", second, 1, iaid++, oids[0]);
        bind("2001:db8:a::10", second, 1, iaid++, oids[1]);
        bind("2001:db8:300::", second, 2, iaid++, 0, true);
        bind("2001:db8:1::10", third, 1, iaid++, oids[0]);
        bind("2001:db8:1::10", fourth, 1, iaid++, oids[0]);
        std::string script;
        for (const Pool& p : pools)
            script += std::string("UPDATE dhcp_apools6 SET ") + p.lifetimes + " WHERE NAME = '" +
                      p.name + "';\n";
        // The pool "other" in another domain; "twice" stored again under a newer key, which wins.
        script +=
            "UPDATE qel_domain_id SET DOMAIN_ID = 1, SRC_TABLE = '1_dhcp_apools6' WHERE SRC_TABLE "
            "= "
            "'0_dhcp_apools6' AND SRC_PK = (SELECT PK FROM dhcp_apools6 WHERE NAME = 'other');\n"
            "INSERT INTO dhcp_apools6 (PK, OID, NAME, PREF_LT, VALID_LT) SELECT 1000, OID, "
            "'again', "
            "500, 3600 FROM dhcp_apools6 WHERE NAME = 'twice';\n"
            "INSERT INTO qel_domain_id (PK, DOMAIN_ID, SRC_PK, SRC_TABLE) SELECT 100000, "
            "DOMAIN_ID, "
            "1000, SRC_TABLE FROM qel_domain_id WHERE SRC_TABLE = '0_dhcp_apools6' AND SRC_PK = "
            "(SELECT PK FROM dhcp_apools6 WHERE NAME = 'twice');\n"
            // Outside the domain: the first client's second prefix, the second client's other
            // address, the third client's binding at the shared address.
            "UPDATE qel_domain_id SET DOMAIN_ID = 1, SRC_TABLE = '1_dhcp_nbindings6' WHERE "
            "SRC_TABLE "
            "= '0_dhcp_nbindings6' AND SRC_PK = (SELECT PK FROM dhcp_nbindings6 WHERE IPADDR "
            "STARTING "
            "WITH '2001:0db8:0200:');\n"
            "UPDATE qel_domain_id SET DOMAIN_ID = 1, SRC_TABLE = '1_dhcp_abindings6' WHERE "
            "SRC_TABLE "
            "= '0_dhcp_abindings6' AND SRC_PK IN (SELECT PK FROM dhcp_abindings6 WHERE (IPADDR "
            "STARTING WITH '2001:0db8:000a:') OR CLIENT_ID = '" +
            third +
            "');\n"
            // A binding without a client id at the shared address.
            "UPDATE dhcp_abindings6 SET CLIENT_ID = NULL WHERE CLIENT_ID = '" +
            fourth + "';\n";
        sql(script);
        ASSERT_EQ(rows("SELECT COUNT(*) AS N FROM dhcp_abindings6 WHERE CLIENT_ID IS NULL"),
                  std::vector<std::string>{"N=1"});
        open();
    }
    int32_t pool6(const std::string& name, const std::string& net) {
        auto record = fresh<CIPrstPool, CPrstAddressPool6>();
        record->string("name=" + name + "\nrangestart=" + net + "2\nrangestop=" + net +
                       "ff\nrelay=" + net + "1\nvalid_lt=3600\nprefix_len=64\n");
        record->commit(kPrstArgument, kPrstDBMode);
        return record->oid();
    }
};

const char* const kWithClients[] = {"binding6.lq_addr_dom_duid_plt",
                                    "binding6.lq_addr_dom_duid_plt_pfx"};

} // namespace

// Each statement gives the rows of the one it replaced, as sets (the rows come in no set
// order), at each address of the varied bindings and at one nobody holds.
TEST_F(LeaseQueryStatements6, GiveTheRowsOfTheStatementsTheyReplace) {
    ASSERT_NO_FATAL_FAILURE(storeVaried());
    const char* const addresses[] = {"2001:db8:1::10", "2001:db8:2::10", "2001:db8:3::10",
                                     "2001:db8:4::10", "2001:db8:5::10", "2001:db8:6::10",
                                     "2001:db8:7::10", "2001:db8:8::10", "2001:db8:9::10",
                                     "2001:db8:a::10", "2001:db8:f::1"};
    for (const char* statement : kWithClients) {
        for (const char* address : addresses) {
            SCOPED_TRACE(std::string(statement) + " " + address);
            const auto before = rowsOf(std::string(statement) + ".before", address);
            EXPECT_EQ(rowsOf(statement, address), before);
            if (std::string(address) == "2001:db8:1::10") {
                // Four bindings at the address; the first client's nine addresses and the
                // second's one in the domain, and their prefixes in it.
                EXPECT_EQ(std::count_if(before.begin(), before.end(),
                                        [](const std::string& r) { return r[5] == '0'; }),
                          4);
                EXPECT_EQ(before.size(),
                          std::string(statement).find("_pfx") != std::string::npos ? 16u : 14u);
            }
        }
    }
    // The reader gives what the look-ups by address and by each DUID give.
    auto source = records();
    for (const char* address : addresses) {
        SCOPED_TRACE(address);
        std::vector<CILeaseQueryRecords::Binding> atAddress, ofClients;
        source->bindings6ByAddressWithClients(CIPAddress(address), atAddress, ofClients);
        const auto byAddress = source->bindingsByAddress(CIPAddress(address));
        EXPECT_EQ(reportAll(atAddress), reportAll(byAddress));
        for (const auto& b : atAddress)
            EXPECT_EQ(b.poolPreferred, CILeaseQueryRecords::Binding::kUnread);
        std::vector<CILeaseQueryRecords::Binding> expected;
        std::vector<CHexStore> duids;
        for (const auto& b : byAddress)
            if (std::find(duids.begin(), duids.end(), b.clientId) == duids.end()) {
                duids.push_back(b.clientId);
                for (const auto& each : source->bindings6ByDuid(b.clientId, CIPAddress("::")))
                    expected.push_back(each);
            }
        EXPECT_EQ(reportAll(ofClients), reportAll(expected));
        ASSERT_EQ(ofClients.size(), expected.size());
        for (size_t i = 0; i < expected.size(); ++i)
            EXPECT_EQ(ofClients[i].poolPreferred, expected[i].poolPreferred) << i;
    }
    // The lifetimes the pools grant, as the statements read them.
    const auto granted = rowsOf("binding6.lq_addr_dom_duid_plt", "2001:db8:2::10");
    for (const char* lifetime : {"=1200", "=1800", "=1", "=0", "=-1", "=500"})
        EXPECT_EQ(std::count_if(granted.begin(), granted.end(),
                                [&](const std::string& r) {
                                    return r.size() > std::strlen(lifetime) &&
                                           r.compare(r.size() - std::strlen(lifetime),
                                                     std::string::npos, lifetime) == 0;
                                }) > 0,
                  true)
            << lifetime;
    EXPECT_EQ(std::count_if(granted.begin(), granted.end(),
                            [](const std::string& r) {
                                return r.find("POOL_PREF_LT=700") != std::string::npos;
                            }),
              0)
        << "the pool's older row";
}

// Past one batch of bindings at the address both fill the batch: the reader falls back to the
// address's own look-up and the clients' look-ups.
TEST_F(LeaseQueryStatements6, FillABatchAsTheStatementsTheyReplaceDo) {
    writeWithoutWaitingForTheDisk();
    for (int i = 0; i < 1001; ++i)
        store<CPrstAddressBinding6>("2001:db8:1::7", numbered(i), 100, 30, "2001:db8:1::1");
    pool<CPrstAddressPool6>("lan", "2001:db8:1::2", "2001:db8:1::ff");
    for (const char* statement : kWithClients) {
        SCOPED_TRACE(statement);
        size_t before = 0;
        size_t after = 0;
        rowsOf(std::string(statement) + ".before", "2001:db8:1::7", &before);
        rowsOf(statement, "2001:db8:1::7", &after);
        EXPECT_EQ(before, 1000u);
        EXPECT_EQ(after, 1000u);
    }
}

namespace {

// What the reader gives of a binding by DUID, and what the ordered look-up's row of it gives.
std::string byDuidLine(const CILeaseQueryRecords::Binding& b) {
    return reported(b) + " granted " + std::to_string(b.poolPreferred);
}
std::string byDuidLine(const std::string& row) {
    const auto value = [&](const std::string& name) {
        const size_t at = row.find(name + "=");
        const size_t from = at + name.size() + 1;
        return row.substr(from, row.find(' ', from) - from);
    };
    CILeaseQueryRecords::Binding b;
    b.address = CIPAddress(value("IPADDR"));
    b.relay = CIPAddress(value("RELAY"));
    b.commitTime = std::stoll(value("LEASE_COMMIT"));
    b.duration = std::stoll(value("LEASE_DURATION"));
    b.clientId = CHexStore(value("CLIENT_ID"));
    b.iaType = std::stoi(value("IATYPE"));
    b.iaid = static_cast<uint32_t>(std::stoul(value("IAID")));
    b.prefixLen = std::stoi(value("NET_PREFIX_LEN"));
    b.poolPreferred = std::stoll(value("POOL_PREF_LT"));
    return byDuidLine(b);
}

} // namespace

// The look-ups by DUID read in no set order, the reader setting the order: their rows are those
// of the ordered look-ups, and the reader gives them in the ordered look-ups' order, on every
// link and on one, for bindings whose keys were stored in falling order.
TEST_F(LeaseQueryStatements6, ByDuidInAnyOrderGiveTheOrderedLookUpsRowsInTheirOrder) {
    ASSERT_NO_FATAL_FAILURE(storeVaried());
    std::string script;
    for (int pk : {3002, 3001, 3000}) {
        const std::string key = std::to_string(pk);
        const std::string last = std::to_string(pk % 10);
        for (const char* table : {"dhcp_abindings6", "dhcp_nbindings6"}) {
            const bool prefixes = table[5] == 'n';
            script += std::string("INSERT INTO ") + table +
                      " (PK, OID, IPADDR, RELAY, LEASE_COMMIT, LEASE_DURATION, CLIENT_ID, "
                      "POOL_OID, IATYPE, IAID" +
                      (prefixes ? ", PREFIX_LEN" : "") + ") SELECT FIRST 1 " + key +
                      ", OID, '2001:0db8:00" + (prefixes ? "4" : "0") + last +
                      ":0000:0000:0000:0000:0010', RELAY, LEASE_COMMIT, LEASE_DURATION, "
                      "CLIENT_ID, POOL_OID, IATYPE, IAID + " +
                      key + (prefixes ? ", PREFIX_LEN" : "") + " FROM " + table +
                      " WHERE CLIENT_ID = '" + first + "' ORDER BY PK;\n" +
                      "INSERT INTO qel_domain_id (PK, DOMAIN_ID, SRC_PK, SRC_TABLE) VALUES (" +
                      std::to_string(pk + (prefixes ? 200000 : 100000)) + ", 0, " + key + ", '0_" +
                      table + "');\n";
        }
    }
    sql(script);
    auto source = records();
    struct Statements {
        const char* ordered;
        const char* any;
        const char* link;
    } const statements[] = {
        {"binding6.lq_dom_duid_plt_pfx", "binding6.lq_dom_duid_plt_pfx_any", "::"},
        {"binding6.lq_dom_duid_relay_plt_pfx", "binding6.lq_dom_duid_relay_plt_pfx_any",
         "2001:db8:1::1"},
        {"binding6.lq_dom_duid_relay_plt_pfx", "binding6.lq_dom_duid_relay_plt_pfx_any",
         "2001:db8:7::1"}};
    for (const Statements& s : statements) {
        for (const std::string& duid :
             {first, second, third, fourth, std::string("00-01-00-01-2A-3B-4C-5D-00-99")}) {
            SCOPED_TRACE(std::string(s.any) + " " + duid + " on " + s.link);
            const CStringMap args = lookUpArgs("::", duid, s.link);
            const auto ordered = rowList(s.ordered, args);
            const auto any = rowList(s.any, args);
            EXPECT_EQ(std::multiset<std::string>(any.begin(), any.end()),
                      std::multiset<std::string>(ordered.begin(), ordered.end()));
            std::vector<std::string> expected, given;
            for (const std::string& row : ordered)
                expected.push_back(byDuidLine(row));
            for (const auto& b : source->bindings6ByDuid(CHexStore(duid), CIPAddress(s.link)))
                given.push_back(byDuidLine(b));
            EXPECT_EQ(given, expected);
            if (duid == first && std::string(s.link) == "::") {
                // Keys stored in falling order come in no key order without the sort.
                EXPECT_EQ(ordered.size(), 16u);
                EXPECT_NE(any, ordered);
            }
        }
    }
}

// A DUID of more bindings than a batch holds: the reader gives the ordered look-up's first ones.
TEST_F(LeaseQueryStatements6, ByDuidPastABatchGivesTheOrderedLookUpsFirstRows) {
    writeWithoutWaitingForTheDisk();
    const std::string many = duid('9');
    for (int i = 1000; i >= 0; --i) {
        char address[40];
        std::snprintf(address, sizeof address, "2001:db8:1::1:%x", i);
        store<CPrstAddressBinding6>(address, many, 100, 30, "2001:db8:1::1");
    }
    pool<CPrstAddressPool6>("lan", "2001:db8:1::2", "2001:db8:1::ffff:ffff");
    store<CPrstNetworkBinding6>("2001:db8:100::", many, 100, 30, "2001:db8:1::1");
    // Keys in the order opposite to the rows' places.
    sql("UPDATE dhcp_abindings6 SET PK = 5000 - PK;\n"
        "UPDATE qel_domain_id SET SRC_PK = 5000 - SRC_PK WHERE SRC_TABLE = '0_dhcp_abindings6';\n");
    auto source = records();
    const auto ordered = rowList("binding6.lq_dom_duid_plt_pfx", lookUpArgs("::", many));
    ASSERT_EQ(ordered.size(), 1000u);
    EXPECT_NE(rowList("binding6.lq_dom_duid_plt_pfx_any", lookUpArgs("::", many)), ordered);
    std::vector<std::string> expected, given;
    for (const std::string& row : ordered)
        expected.push_back(byDuidLine(row));
    for (const auto& b : source->bindings6ByDuid(CHexStore(many), CIPAddress("::")))
        given.push_back(byDuidLine(b));
    EXPECT_EQ(given, expected);
}
