// class_b/dhcp/dhcp_database/tests/CPeerIndexEventTest.cpp
#include "class_b/dhcp/dhcp_database/CPeerIndexEvent.h"

#include "class_a/standard/CStringMap.h"

#include <gtest/gtest.h>

using namespace qel;

namespace {

TEST(CPeerIndexEventMap, CarriesTheNewIndexAddressAndSource) {
    const CPeerIndexEvent event(2, 17, qel::CIPAddress("127.0.0.3"), 5);
    EXPECT_EQ(event.type(), "modify");
    EXPECT_EQ(event.eventClass(), "peer_index");
    EXPECT_EQ(event.instance(), "0");
    EXPECT_EQ(event.server(), 2);
    qel::CStringMap map;
    event.toMap(map);
    EXPECT_EQ(map.getOr("new_index", ""), "5");
    EXPECT_EQ(map.getOr("address", ""), "127.0.0.3");
    EXPECT_EQ(map.getOr("source_object", ""), "17");
    EXPECT_EQ(map.getOr("event_server", ""), "2");
}

} // namespace
