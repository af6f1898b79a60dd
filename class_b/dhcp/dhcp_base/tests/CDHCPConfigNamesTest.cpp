// class_b/dhcp/dhcp_base/tests/CDHCPConfigNamesTest.cpp
#include "class_b/dhcp/dhcp_base/CDHCPConfigNames.h"

#include <gtest/gtest.h>

using namespace qel;

using qel::CDHCPConfigNames;

TEST(CDHCPConfigNamesKey, NamesTheFamilyTwice) {
    EXPECT_EQ(CDHCPConfigNames::familyKey(CProtocolFamily(4), "lq.sources.allowed"),
              "ipv4.dhcpv4.lq.sources.allowed");
    EXPECT_EQ(CDHCPConfigNames::familyKey(CProtocolFamily(6), "lbalancer.local.hba"),
              "ipv6.dhcpv6.lbalancer.local.hba");
}

TEST(CDHCPConfigNamesKey, KnowsEveryFamilyKeyBesideTheFrameworksOwn) {
    const CDHCPConfigNames names;
    for (const char* family : {"ipv4.dhcpv4.", "ipv6.dhcpv6."})
        for (const char* key :
             {"lq.sources.allowed", "lq.options.allowed", "lbalancer.local.hba",
              "lbalancer.pair.hba", "lbalancer.local.ds", "sync.db.shared_connections",
              "heartbeat.interval", "heartbeat.max_timeout", "options.specfile", "vendors.specfile",
              "listen.address", "listen.port"}) {
            const std::string full = std::string(family) + key;
            EXPECT_TRUE(names.isKey(full)) << full;
            EXPECT_FALSE(names.helpText(full).empty()) << full;
        }
    EXPECT_TRUE(names.isKey("system.index"));
    EXPECT_TRUE(names.isKey("sync.interval"));
    EXPECT_FALSE(names.isKey("ipv4.dhcpv4.sync.interval"));
    EXPECT_FALSE(names.isKey("ipv5.dhcpv5.lbalancer.local.hba"));
    EXPECT_FALSE(names.isKey("lbalancer.local.hba"));
}
