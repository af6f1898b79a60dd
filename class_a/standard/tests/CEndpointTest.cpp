// class_a/standard/tests/CEndpointTest.cpp
#include "class_a/standard/CEndpoint.h"

#include "class_a/standard/tests/support/ExpectFailure.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <cstring>
#include <netdb.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

using qel::CEndpoint;
using qel::CIPAddress;
using qel::test::expectFailure;

namespace {

// Tests an endpoint that holds an IPv4 or IPv6 address and a port as a platform socket address.
// Some helpers build native structures that the endpoint is expected to copy byte for byte; others
// ask the system what it resolves and supports, so that expectations fit the machine the tests run
// on. The cases go from parsing and writing text through construction and changes of single fields
// to ordering. Several of them also check that refused input leaves the earlier value in place.
sockaddr_in v4(const char* address, uint16_t port) {
    sockaddr_in in{};
    in.sin_family = AF_INET;
    in.sin_port = htons(port);
    EXPECT_EQ(::inet_pton(AF_INET, address, &in.sin_addr), 1) << address;
    return in;
}

sockaddr_in6 v6(const char* address, uint16_t port, uint32_t flow = 0, uint32_t scope = 0) {
    // The braces zero the whole structure first, so that a later memcmp over it does not depend on
    // leftover stack bytes.
    sockaddr_in6 in6{};
    in6.sin6_family = AF_INET6;
    in6.sin6_port = htons(port);
    in6.sin6_flowinfo = htonl(flow);
    in6.sin6_scope_id = htonl(scope);
    EXPECT_EQ(::inet_pton(AF_INET6, address, &in6.sin6_addr), 1) << address;
    return in6;
}

// The first address the C library gives for a name, with the resolver's hints.
CIPAddress firstAddressOf(const char* name) {
    addrinfo hints{};
    hints.ai_flags = AI_CANONNAME;
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_DGRAM;
    hints.ai_protocol = IPPROTO_UDP;
    addrinfo* result = nullptr;
    // A failed lookup gives the address built from 255, which the caller tells from a real one
    // with isSet.
    if (::getaddrinfo(name, nullptr, &hints, &result) != 0)
        return CIPAddress(255);
    CIPAddress first(255);
    // ai_family decides which structure ai_addr really points to. The address has to be read
    // before the list is released, because ai_addr points into that list.
    if (result->ai_family == AF_INET)
        first = CIPAddress(reinterpret_cast<sockaddr_in*>(result->ai_addr)->sin_addr);
    else
        first = CIPAddress(reinterpret_cast<sockaddr_in6*>(result->ai_addr)->sin6_addr);
    ::freeaddrinfo(result);
    return first;
}

bool hostHasIPv6() {
    // Opening a datagram socket sends nothing; it just shows whether the system accepts the IPv6
    // family.
    int fd = ::socket(AF_INET6, SOCK_DGRAM, 0);
    if (fd < 0)
        return false;
    ::close(fd);
    return true;
}

TEST(CEndpointSet, SplitsAddressAndPort) {
    struct Case {
        const char* text;
        int family;
        const char* address;
        uint16_t port;
    };
    // An IPv6 address without brackets is read as an address alone, since its own colons cannot be
    // told from a port separator. For IPv4 the text after a second colon is ignored, so 67:99
    // gives port 67. A missing or empty port counts as 0, and leading zeros do not change the
    // number.
    const Case cases[] = {
        {"192.0.2.1:67", AF_INET, "192.0.2.1", 67},
        {"192.0.2.1", AF_INET, "192.0.2.1", 0},
        {"192.0.2.1:", AF_INET, "192.0.2.1", 0},
        {"192.0.2.1:67:99", AF_INET, "192.0.2.1", 67},
        {"192.0.2.1:00080", AF_INET, "192.0.2.1", 80},
        {"255.255.255.255:65535", AF_INET, "255.255.255.255", 65535},
        {"[192.0.2.1]:67", AF_INET, "192.0.2.1", 67},
        {"[2001:db8::1]:547", AF_INET6, "2001:db8::1", 547},
        {"2001:db8::1", AF_INET6, "2001:db8::1", 0},
        {"[2001:db8::1]", AF_INET6, "2001:db8::1", 0},
        {"[2001:db8::1]:", AF_INET6, "2001:db8::1", 0},
        {"::ffff:192.0.2.1", AF_INET6, "::ffff:192.0.2.1", 0},
        {"[::ffff:192.0.2.1]:8", AF_INET6, "::ffff:192.0.2.1", 8},
        {"::", AF_INET6, "::", 0},
        {"[::1]:0", AF_INET6, "::1", 0},
    };
    for (const auto& c : cases) {
        CEndpoint e(c.text);
        EXPECT_EQ(e.protocol_family(), c.family) << c.text;
        // 16 and 28 are the sizes of sockaddr_in and sockaddr_in6 on Linux.
        EXPECT_EQ(e.raw_size(), c.family == AF_INET ? 16 : 28) << c.text;
        EXPECT_EQ(e.ip_address(), CIPAddress(c.address)) << c.text;
        EXPECT_EQ(e.port(), c.port) << c.text;
    }
}

TEST(CEndpointSet, ResolvesHostNamesWithThePort) {
    // The host decides which address localhost gives first, so the expected value is looked up and
    // not written down.
    const CIPAddress expected = firstAddressOf("localhost");
    ASSERT_TRUE(expected.isSet()) << "localhost does not resolve here";
    // Brackets are accepted around a name as well and do not tie it to IPv6.
    for (const char* text : {"localhost:8080", "[localhost]:8080"}) {
        CEndpoint e(text);
        EXPECT_EQ(e.ip_address(), expected) << text;
        EXPECT_EQ(e.port(), 8080) << text;
    }
    CEndpoint bare("localhost");
    EXPECT_EQ(bare.ip_address(), expected);
    EXPECT_EQ(bare.port(), 0);
}

TEST(CEndpointSet, RefusesPortsThatAreNotDecimalNumbersUpTo65535) {
    struct Case {
        const char* text;
        const char* port;
    };
    // Signs, blanks on either side and trailing letters are all refused, although the usual C
    // number parsers let some of them through. After a closing bracket the remaining text is the
    // port even without a colon. One colon at most is skipped there, so two colons before 80
    // report the port as ':80'.
    const Case cases[] = {
        {"192.0.2.1:70000", "70000"}, {"192.0.2.1:65536", "65536"}, {"192.0.2.1:x", "x"},
        {"192.0.2.1:-1", "-1"},       {"192.0.2.1:+80", "+80"},     {"192.0.2.1: 80", " 80"},
        {"192.0.2.1:80 ", "80 "},     {"192.0.2.1:8x", "8x"},       {"192.0.2.1:123456", "123456"},
        {"[::1]:99999", "99999"},     {"[::1]x80", "x80"},          {"[::1]5", "5"},
        {"localhost:80x", "80x"},     {"[::1]::80", ":80"},
    };
    for (const auto& c : cases) {
        // Starts from a valid endpoint so that the last check can show that nothing was stored,
        // even though the address in front of the bad port was usable.
        CEndpoint e("198.51.100.7:4");
        expectFailure([&] { e.set(c.text); }, "Cannot create endpoint.",
                      std::string("Port '") + c.port + "' is not a number from 0 to 65535.");
        EXPECT_EQ(e.string(), "198.51.100.7:4") << c.text;
    }
}

TEST(CEndpointSet, RefusesEmptyTextAndUnknownHostsKeepingTheValue) {
    CEndpoint e("[2001:db8::7]:9");
    qel::CException empty = expectFailure([&] { e.set(""); }, "Cannot create endpoint.",
                                          "Text '' is not a valid ip address or host name.");
    EXPECT_EQ(empty.method(), "CEndpoint::set");
    // Ties the exception to this very endpoint and not to some temporary made while parsing.
    EXPECT_EQ(empty.object(), static_cast<const void*>(&e));
    // Names with blanks are refused by the C library without asking a name server.
    for (const char* text :
         {"no such host:80", "no such host", ":80", "[]:80", "bad name.example:1"}) {
        // The message quotes the whole text, port and brackets included, not just the part taken
        // as the host name.
        expectFailure([&] { e.set(text); },
                      std::string("Failed to resolve host name '") + text + "'.",
                      "Name does not resolve.");
        EXPECT_EQ(e.string(), "[2001:db8::7]:9") << text;
    }
}

TEST(CEndpointText, WritesAddressColonPortWithBracketsForIPv6) {
    struct Case {
        const char* text;
        const char* form;
    };
    // The written form is normalised. A missing port becomes 0, hexadecimal digits become lower
    // case, zero groups are shortened, and leading zeros in IPv4 parts are dropped, with 010 read
    // as decimal 10 and not as octal 8.
    const Case cases[] = {
        {"192.0.2.1:67", "192.0.2.1:67"},
        {"192.0.2.1", "192.0.2.1:0"},
        {"[2001:db8::1]:547", "[2001:db8::1]:547"},
        {"2001:DB8:0:0::1", "[2001:db8::1]:0"},
        {"[::ffff:192.0.2.1]:65535", "[::ffff:192.0.2.1]:65535"},
        {"010.001.002.003:7", "10.1.2.3:7"},
    };
    for (const auto& c : cases) {
        CEndpoint e(c.text);
        EXPECT_EQ(e.string(), c.form) << c.text;
        EXPECT_EQ(e.toString(), c.form) << c.text;
        // Parsing the written form must give an equal endpoint, so normalising loses nothing of
        // the address or port.
        EXPECT_EQ(CEndpoint(e.string()), e) << c.text;
    }
}

TEST(CEndpointText, ObjectInterfaceSetsAndAssignsFromText) {
    CEndpoint e;
    e.fromString("192.0.2.5:6");
    EXPECT_EQ(e.string(), "192.0.2.5:6");
    // Calling through a CObject reference shows that the base interface ends in the endpoint's own
    // parsing.
    static_cast<qel::CObject&>(e).string("[::1]:7");
    EXPECT_EQ(e.string(), "[::1]:7");
    e = "10.0.0.1:2";
    EXPECT_EQ(e.string(), "10.0.0.1:2");
    e = std::string("10.0.0.2:3");
    EXPECT_EQ(e.string(), "10.0.0.2:3");
    expectFailure([&] { e.fromString(""); }, "Cannot create endpoint.",
                  "Text '' is not a valid ip address or host name.");
}

TEST(CEndpointConstruct, DefaultIsTheZeroAddressOfTheHostsPreferredFamily) {
    CEndpoint e;
    // Either family can be right depending on the host, so the expectation follows the answer the
    // system gives here.
    if (hostHasIPv6()) {
        EXPECT_EQ(e.protocol_family(), AF_INET6);
        EXPECT_EQ(e.raw_size(), 28);
        EXPECT_EQ(e.string(), "[::]:0");
    } else {
        EXPECT_EQ(e.protocol_family(), AF_INET);
        EXPECT_EQ(e.raw_size(), 16);
        EXPECT_EQ(e.string(), "0.0.0.0:0");
    }
}

TEST(CEndpointConstruct, CopiesPlatformSocketAddresses) {
    sockaddr_in in = v4("192.0.2.1", 67);
    CEndpoint e4(reinterpret_cast<const sockaddr*>(&in));
    EXPECT_EQ(e4.protocol_family(), AF_INET);
    EXPECT_EQ(e4.raw_size(), 16);
    // Comparing raw bytes also covers the padding, which no accessor shows.
    EXPECT_EQ(std::memcmp(e4.raw_addr(), &in, sizeof in), 0);
    EXPECT_EQ(e4.string(), "192.0.2.1:67");

    sockaddr_in6 in6 = v6("fe80::1", 547, 0x12345, 3);
    CEndpoint e6(reinterpret_cast<const sockaddr*>(&in6));
    EXPECT_EQ(e6.protocol_family(), AF_INET6);
    EXPECT_EQ(e6.raw_size(), 28);
    EXPECT_EQ(std::memcmp(e6.raw_addr(), &in6, sizeof in6), 0);
    // The accessor answers in host order: the structure holds htonl(0x12345), and 0x12345 comes
    // back.
    EXPECT_EQ(e6.flow_info(), 0x12345u);
    EXPECT_EQ(e6.scope_id(), 3u);
    // The text has no place for flow or scope, so endpoints that differ in these alone print
    // alike.
    EXPECT_EQ(e6.string(), "[fe80::1]:547");

    // A Unix domain address is a proper sockaddr of another kind, so it is the family field that
    // gets refused. A null pointer must give the same error instead of being read.
    sockaddr_un un{};
    un.sun_family = AF_UNIX;
    qel::CException e =
        expectFailure([&] { CEndpoint bad(reinterpret_cast<const sockaddr*>(&un)); },
                      "Cannot construct endpoint.", "Unknown protocol family.");
    EXPECT_EQ(e.method(), "CEndpoint::CEndpoint");
    expectFailure([&] { CEndpoint bad(static_cast<const sockaddr*>(nullptr)); },
                  "Cannot construct endpoint.", "Unknown protocol family.");
}

TEST(CEndpointConstruct, TakesAnAddressAndPortOrAnInternetAddress) {
    CEndpoint e(CIPAddress("10.0.0.1"), 5);
    EXPECT_EQ(e.string(), "10.0.0.1:5");
    EXPECT_EQ(CEndpoint(CIPAddress("2001:db8::2"), 65535).string(), "[2001:db8::2]:65535");
    qel::CException failure =
        expectFailure([] { CEndpoint bad(CIPAddress(255), 5); }, "Cannot set endpoint address.",
                      "Unknown ip address type.");
    // The failure names the address setter and not the constructor, because that is where the
    // address type is refused.
    EXPECT_EQ(failure.method(), "CEndpoint::ip_address");

    // ACE converts the port itself, so 67 is passed in host order without htons, unlike in the
    // native structures above.
    ACE_INET_Addr ace(static_cast<u_short>(67), "192.0.2.9", AF_INET);
    CEndpoint fromAce(ace);
    EXPECT_EQ(fromAce.protocol_family(), AF_INET);
    EXPECT_EQ(fromAce.raw_size(), 16);
    EXPECT_EQ(fromAce.string(), "192.0.2.9:67");
}

TEST(CEndpointConstruct, CopiesAndAssignsTheWholeSocketAddress) {
    // Flow and scope are set because a copy made by way of text or of address and port would lose
    // them.
    sockaddr_in6 in6 = v6("fe80::2", 9, 7, 4);
    CEndpoint original(reinterpret_cast<const sockaddr*>(&in6));
    CEndpoint copy(original);
    EXPECT_EQ(std::memcmp(copy.raw_addr(), &in6, sizeof in6), 0);
    // Starts as IPv4, so the assignment has to change the size from 16 to 28 along with the bytes.
    CEndpoint assigned("192.0.2.1:1");
    assigned = original;
    EXPECT_EQ(assigned.raw_size(), 28);
    EXPECT_EQ(std::memcmp(assigned.raw_addr(), &in6, sizeof in6), 0);
    EXPECT_EQ(assigned, original);
    // A change of the copy leaves the original alone.
    copy.port(10);
    EXPECT_EQ(original.port(), 9);
}

TEST(CEndpointAccess, SettingTheAddressKeepsThePortAndClearsFlowAndScope) {
    sockaddr_in6 in6 = v6("fe80::1", 547, 99, 3);
    CEndpoint e(reinterpret_cast<const sockaddr*>(&in6));
    e.ip_address(CIPAddress("192.0.2.1"));
    EXPECT_EQ(e.protocol_family(), AF_INET);
    EXPECT_EQ(e.raw_size(), 16);
    EXPECT_EQ(e.string(), "192.0.2.1:547");
    // Going back to IPv6 must not bring back the flow of 99 or the scope of 3 from before. The
    // port of 547 is the one thing that lasts through both changes.
    e.ip_address(CIPAddress("2001:db8::5"));
    EXPECT_EQ(e.protocol_family(), AF_INET6);
    EXPECT_EQ(e.string(), "[2001:db8::5]:547");
    EXPECT_EQ(e.flow_info(), 0u);
    EXPECT_EQ(e.scope_id(), 0u);
    expectFailure([&] { e.ip_address(CIPAddress(255)); }, "Cannot set endpoint address.",
                  "Unknown ip address type.");
    EXPECT_EQ(e.string(), "[2001:db8::5]:547");
}

TEST(CEndpointAccess, PortsInHostAndNetworkOrder) {
    for (const char* text : {"192.0.2.1", "[2001:db8::1]"}) {
        CEndpoint e(text);
        e.port(0x1234);
        EXPECT_EQ(e.network_port(), htons(0x1234)) << text;
        // The port lies in bytes 2 and 3 of both sockaddr_in and sockaddr_in6, so one check fits
        // both families. The two halves of 0x1234 differ, so a missing swap would show as 34 12.
        const auto* bytes = static_cast<const unsigned char*>(e.raw_addr());
        EXPECT_EQ(bytes[2], 0x12) << text;
        EXPECT_EQ(bytes[3], 0x34) << text;
        // This setter takes a value that is already in network order, while port() returns host
        // order.
        e.network_port(htons(547));
        EXPECT_EQ(e.port(), 547) << text;
    }
}

TEST(CEndpointAccess, FlowInfoAndScopeIdExistOnlyForIPv6) {
    CEndpoint e6("[fe80::1]:1");
    e6.flow_info(0xABCDE);
    e6.scope_id(2);
    const auto* in6 = static_cast<const sockaddr_in6*>(e6.raw_addr());
    EXPECT_EQ(in6->sin6_flowinfo, htonl(0xABCDE));
    EXPECT_EQ(in6->sin6_scope_id, htonl(2));
    EXPECT_EQ(e6.flow_info(), 0xABCDEu);
    EXPECT_EQ(e6.scope_id(), 2u);

    CEndpoint e4("192.0.2.1:1");
    // sin6_flowinfo has the same offset as the IPv4 address in sockaddr_in, so a flow setter that
    // ignored the family would overwrite the address. The snapshot shows that the 16 bytes stay as
    // they were.
    sockaddr_in before;
    std::memcpy(&before, e4.raw_addr(), sizeof before);
    e4.flow_info(5);
    e4.scope_id(6);
    EXPECT_EQ(e4.flow_info(), 0u);
    EXPECT_EQ(e4.scope_id(), 0u);
    EXPECT_EQ(std::memcmp(e4.raw_addr(), &before, sizeof before), 0);
}

TEST(CEndpointAccess, SetFamily) {
    CEndpoint e4("192.0.2.1:67");
    // 255 keeps the present family and clears the address and port.
    e4.set_family(255);
    EXPECT_EQ(e4.protocol_family(), AF_INET);
    EXPECT_EQ(e4.raw_size(), 16);
    const unsigned char zero[28] = {};
    // The comparison includes the family field inside the structure, which is zero as well.
    // protocol_family and raw_size still answer for IPv4, so they cannot be reading it from there.
    EXPECT_EQ(std::memcmp(e4.raw_addr(), zero, 16), 0);
    EXPECT_EQ(e4.string(), "0.0.0.0:0");

    CEndpoint e6("[2001:db8::1]:547");
    e6.set_family(255);
    EXPECT_EQ(e6.protocol_family(), AF_INET6);
    EXPECT_EQ(e6.raw_size(), 28);
    EXPECT_EQ(std::memcmp(e6.raw_addr(), zero, 28), 0);
    EXPECT_EQ(e6.string(), "[::]:0");

    CEndpoint e("[2001:db8::1]:547");
    // 4 and 6 are IP version numbers, not the AF_ constants of the platform. Choosing a family
    // this way clears the port too, unlike ip_address, which keeps it.
    e.set_family(4);
    EXPECT_EQ(e.string(), "0.0.0.0:0");
    EXPECT_EQ(e.raw_size(), 16);
    e.port(9);
    e.set_family(6);
    EXPECT_EQ(e.string(), "[::]:0");
    EXPECT_EQ(e.raw_size(), 28);
    expectFailure([&] { e.set_family(5); }, "Cannot set endpoint address.",
                  "Unknown ip address type.");
}

TEST(CEndpointAccess, AnyAndLoopbackKeepFamilyAndPort) {
    struct Case {
        const char* text;
        const char* any;
        const char* loopback;
    };
    const Case cases[] = {
        {"192.0.2.1:67", "0.0.0.0:67", "127.0.0.1:67"},
        {"[2001:db8::1]:547", "[::]:547", "[::1]:547"},
    };
    for (const auto& c : cases) {
        CEndpoint e(c.text);
        e.set_inaddr_any();
        EXPECT_EQ(e.string(), c.any) << c.text;
        // Works on the wildcard address left by the call before, so the port has to survive two
        // changes in a row.
        e.setLoopback();
        EXPECT_EQ(e.string(), c.loopback) << c.text;
    }
}

TEST(CEndpointCompare, OrdersByAddressThenPortThenScope) {
    struct Case {
        CEndpoint left;
        CEndpoint right;
        // Sign of left compared with right: -1, 0 or 1.
        int order;
    };
    // Address and port are the same in all three structures, so scope or flow alone can make a
    // difference.
    sockaddr_in6 scope1 = v6("fe80::1", 5, 0, 1);
    sockaddr_in6 scope2 = v6("fe80::1", 5, 0, 2);
    sockaddr_in6 flow = v6("fe80::1", 5, 77, 1);
    const CEndpoint s1(reinterpret_cast<const sockaddr*>(&scope1));
    const CEndpoint s2(reinterpret_cast<const sockaddr*>(&scope2));
    const CEndpoint f1(reinterpret_cast<const sockaddr*>(&flow));
    // The address outranks the port, so port 99 on the lower address still sorts first. IPv4 sorts
    // before IPv6 even when the highest IPv4 address and port meet the all-zero IPv6 endpoint.
    // Port 65535 against 256 would come out the other way if ports were compared as signed 16-bit
    // numbers, where 65535 is -1.
    const Case cases[] = {
        {CEndpoint("192.0.2.1:99"), CEndpoint("192.0.2.2:1"), -1},
        {CEndpoint("192.0.2.1:1"), CEndpoint("192.0.2.1:2"), -1},
        {CEndpoint("192.0.2.1:2"), CEndpoint("192.0.2.1:2"), 0},
        {CEndpoint("192.0.2.1:65535"), CEndpoint("192.0.2.1:256"), 1},
        {CEndpoint("255.255.255.255:65535"), CEndpoint("[::]:0"), -1},
        {CEndpoint("[2001:db8::2]:1"), CEndpoint("[2001:db8::1]:2"), 1},
        {s1, s2, -1},
        // The flow information plays no part.
        {s1, f1, 0},
    };
    for (const auto& c : cases) {
        const std::string what = c.left.string() + " vs " + c.right.string();
        EXPECT_EQ(c.left == c.right, c.order == 0) << what;
        EXPECT_EQ(c.left != c.right, c.order != 0) << what;
        EXPECT_EQ(c.left < c.right, c.order < 0) << what;
        EXPECT_EQ(c.left > c.right, c.order > 0) << what;
        EXPECT_EQ(c.left <= c.right, c.order <= 0) << what;
        EXPECT_EQ(c.left >= c.right, c.order >= 0) << what;
        // The last two checks swap the sides, so a row with order -1 also covers the opposite
        // result.
        EXPECT_EQ(c.right<c.left, c.order> 0) << what;
        EXPECT_EQ(c.right > c.left, c.order < 0) << what;
    }
}

} // namespace
