/*
 * Checks the key and value texts that DHCP events write into a CStringMap, and the casts that
 * recover a concrete event from a CAppEvent pointer. The map tests build an event from literals,
 * let toMap() fill a map and read single keys back through at(). Presence counts as well as
 * content: an unset address has to appear as an empty value, not as a missing key. The tests share
 * no state, so they can run in any order.
 */
#include "class_b/dhcp/dhcp_database/CBinding4Identifier.h"
#include "class_b/dhcp/dhcp_database/CBinding6Identifier.h"
#include "class_b/dhcp/dhcp_database/CLeaseEvent.h"
#include "class_b/dhcp/dhcp_database/CPeerIndexEvent.h"
#include "class_b/dhcp/dhcp_database/CPrstDHCPObjectEvent.h"

#include "class_a/standard/CStringMap.h"

#include <gtest/gtest.h>

#include <string>

using namespace qel;

using qel::CAppEvent;
using qel::CGeneralPtr;
using qel::CHexStore;
using qel::CIPAddress;
using qel::CStringMap;

namespace {

// A missing key yields "<absent>", so an expectation of "" passes only when the key was really
// written with an empty value.
std::string at(const CStringMap& map, const char* key) {
    const auto it = map.find(key);
    return it == map.end() ? "<absent>" : it->second;
}

TEST(CLeaseEventMap, WritesTheLeaseKeysAfterTheEventKeys) {
    struct Case {
        const char* name;
        CIPAddress address;
        // Null stands for a lease without a binding; toMap() must then still write "binding_id",
        // with an empty value.
        CBindingIdentifier* identifier;
        const char* hostname;
        int32_t pool;
        const char* bindingId;
        const char* family;
    } const cases[] = {
        {"v6", CIPAddress("2001:db8::5"),
         new CBinding6Identifier(CHexStore("00-01-AB"), CIAType(1), 4294967295u), "host6", 12,
         "00-01-AB,iana,4294967295", "6"},
        {"v4 without hostname", CIPAddress("10.0.0.7"), new CBinding4Identifier(CHexStore("01-0A")),
         "", -1, "01-0A", "4"},
        {"no address family", CIPAddress(CIPAddress::UNKNOWN), nullptr, "x", 0, "", "0"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const CLeaseEvent event(2, CLeaseEvent::renew(), CLeaseEvent::addressLease(), c.address,
                                c.identifier, c.hostname, c.pool, 77);
        CStringMap map(false);
        // A leftover value shows that toMap() overwrites: in the v4 case even the event's empty
        // hostname has to replace "stale".
        map.set("hostname", "stale");
        event.toMap(map);
        EXPECT_EQ(at(map, "event_type"), "renew");
        EXPECT_EQ(at(map, "event_class"), "address_lease");
        EXPECT_EQ(at(map, "event_instance"), "77");
        EXPECT_EQ(at(map, "event_server"), "2");
        EXPECT_EQ(at(map, "address"), c.address.isSet() ? c.address.string() : "");
        EXPECT_EQ(at(map, "binding_id"), c.bindingId);
        // The IAID 4294967295 in the v6 binding id above is the largest uint32, so printing it as
        // signed would give -1 and fail.
        EXPECT_EQ(at(map, "hostname"), c.hostname);
        EXPECT_EQ(at(map, "pool_oid"), std::to_string(c.pool));
        EXPECT_EQ(at(map, "proto_family"), c.family);
        // Guards against a second "hostname" entry being added beside the stale one.
        EXPECT_EQ(map.count("hostname"), 1u);
    }
}

TEST(CLeaseEventNames, VerbsAndClasses) {
    EXPECT_EQ(CLeaseEvent::obtain(), "obtain");
    EXPECT_EQ(CLeaseEvent::release(), "release");
    EXPECT_EQ(CLeaseEvent::decline(), "decline");
    EXPECT_EQ(CLeaseEvent::expire(), "expire");
    EXPECT_EQ(CLeaseEvent::networkLease(), "network_lease");
}

TEST(CPeerIndexEventMap, ModifyOfPeerIndexWithSignedNumbers) {
    // The smallest int32 is written as -2147483647 - 1 because 2147483648 does not fit an int
    // before the minus sign is applied.
    const CPeerIndexEvent event(1, -5, CIPAddress("127.0.0.1"), -2147483647 - 1);
    CStringMap map(false);
    event.toMap(map);
    EXPECT_EQ(at(map, "event_type"), "modify");
    EXPECT_EQ(at(map, "event_class"), "peer_index");
    EXPECT_EQ(at(map, "event_instance"), "0");
    EXPECT_EQ(at(map, "new_index"), "-2147483648");
    EXPECT_EQ(at(map, "source_object"), "-5");
    EXPECT_EQ(at(map, "address"), "127.0.0.1");
    EXPECT_EQ(event.newIndex(), -2147483647 - 1);
    CStringMap unset(false);
    CPeerIndexEvent(1, 0, CIPAddress(CIPAddress::UNKNOWN), 0).toMap(unset);
    EXPECT_EQ(at(unset, "address"), "");
}

TEST(DHCPEventCasts, EachKindRecognisesOnlyItself) {
    // Both events are held through the base type, so fromEvent() has to tell them apart by what
    // they are at run time.
    CGeneralPtr<CAppEvent> peer(new CPeerIndexEvent(0, 1, CIPAddress("::1"), 3));
    CGeneralPtr<CAppEvent> lease(new CLeaseEvent(0, CLeaseEvent::obtain(),
                                                 CLeaseEvent::networkLease(), CIPAddress("::1"),
                                                 new CBinding4Identifier(), "", 0, 1));
    EXPECT_EQ(CLeaseEvent::fromEvent(peer), nullptr);
    EXPECT_NE(CPeerIndexEvent::fromEvent(peer), nullptr);
    EXPECT_NE(CLeaseEvent::fromEvent(lease), nullptr);
    EXPECT_EQ(CPeerIndexEvent::fromEvent(lease), nullptr);
    // An empty pointer must give null, not a failure.
    EXPECT_EQ(CLeaseEvent::fromEvent(CGeneralPtr<CAppEvent>()), nullptr);
}

TEST(CPrstDHCPObjectEventMap, WritesOnlyTheEventKeys) {
    auto* spec = new qel::CQuerySpec(131);
    spec->add("IPADDR", "10.0.0.1");
    const CPrstDHCPObjectEvent event(4, CAppEvent::eventAdd(), "address_binding", 1616,
                                     qel::CPrstObjectEvent::QuerySpecPtr(spec));
    CStringMap map(false);
    event.toMap(map);
    // Six keys in total means that the query spec's IPADDR entry does not leak into the map; the
    // spec stays reachable only through querySpec().
    EXPECT_EQ(map.size(), 6u);
    EXPECT_EQ(at(map, "event_class"), "address_binding");
    EXPECT_EQ(at(map, "event_instance"), "1616");
    EXPECT_EQ(event.querySpec().get()->kind(), 131);
    // The pointer gets a heap copy because `event` is a local object.
    CGeneralPtr<CAppEvent> shared(new CPrstDHCPObjectEvent(event));
    EXPECT_NE(qel::CPrstObjectEvent::fromAppEvent(shared), nullptr);
}

} // namespace
