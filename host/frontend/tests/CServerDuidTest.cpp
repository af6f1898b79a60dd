// host/frontend/tests/CServerDuidTest.cpp
// A host without a configured DHCPv6 DUID makes its own at first start, keeps it in its
// storage folder and logs it; two hosts get two DUIDs.
#include "host/frontend/CServerDuid.h"

#include "class_a/extended/tests/support/TestController.h"
#include "class_a/standard/CException.h"
#include "class_a/standard/tests/support/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>

using qel::CHexStore;
using qel::host::CServerDuid;
using namespace qel::test;

namespace {

struct Host {
    explicit Host(const std::string& storage) { controller.settings().set("system.storage.path", storage); }
    CHexStore load() { return CServerDuid::load(controller); }
    bool logged(const std::string& part) const {
        for (const auto& e : controller.recorder.entries)
            if (e.text.find(part) != std::string::npos)
                return true;
        return false;
    }
    TestController controller;
};

std::string firstLine(const std::string& file) {
    std::ifstream in(file);
    std::string line;
    std::getline(in, line);
    return line;
}

TEST(CServerDuid, IsMadeAtFirstStartKeptInStorageAndDiffersBetweenHosts) {
    TemporaryFolder a{"qel-duid-a"}, b{"qel-duid-b"};
    Host first(a.path());
    const CHexStore made = first.load();
    // RFC 8415 section 11.5: type 4 and a 16-byte UUID of version 4, variant 10.
    ASSERT_EQ(made.size(), 18u);
    EXPECT_EQ(made.rawData()[0], 0);
    EXPECT_EQ(made.rawData()[1], 4);
    EXPECT_EQ(made.rawData()[2 + 6] >> 4, 4);
    EXPECT_EQ(made.rawData()[2 + 8] >> 6, 2);
    EXPECT_EQ(firstLine(a.path(CServerDuid::kFile)), made.string());
    EXPECT_TRUE(first.logged("This server's DHCPv6 DUID is " + made.string() +
                             ", made at first start and kept in '" + a.path(CServerDuid::kFile) +
                             "'."));
    // The next start keeps it; another host has its own.
    Host again(a.path());
    EXPECT_EQ(again.load().string(), made.string());
    EXPECT_TRUE(again.logged("This server's DHCPv6 DUID is " + made.string() + ", kept in '"));
    Host other(b.path());
    EXPECT_NE(other.load().string(), made.string());
    // A configured DUID holds over the kept one.
    Host configured(a.path());
    configured.controller.settings().set("ipv6.dhcpv6.server.duid", "00-03-00-01-02-00-00-00-00-07");
    EXPECT_EQ(configured.load().string(), "00-03-00-01-02-00-00-00-00-07");
}

TEST(CServerDuid, RefusesAKeptFileItCannotRead) {
    struct Case {
        const char* content;
    } const cases[] = {{"zz-zz\n"}, {"00\n"}, {""}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.content);
        TemporaryFolder folder{"qel-duid-bad"};
        std::ofstream(folder.path(CServerDuid::kFile)) << c.content;
        Host host(folder.path());
        try {
            host.load();
            ADD_FAILURE() << "no failure";
        } catch (qel::CException& e) {
            EXPECT_EQ(e.message().text(), "Cannot read this server's DHCPv6 DUID from '" +
                                              folder.path(CServerDuid::kFile) + "'.");
        }
    }
}

} // namespace
