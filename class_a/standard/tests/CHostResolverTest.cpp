// class_a/standard/tests/CHostResolverTest.cpp
#include "class_a/standard/CHostResolver.h"

#include "class_a/standard/CEndpoint.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <netdb.h>
#include <netinet/in.h>
#include <sstream>
#include <sys/socket.h>
#include <unistd.h>
#include <vector>

using qel::CHostResolver;
using qel::CIPAddress;

// Tests resolve numeric addresses, "localhost" and names of /etc/hosts only: no name server.
namespace {

// The using-declarations bring two non-public members into a public section, so the ordering and
// the name splitting can be tested alone with hand-made input. No lookup runs in those tests, and
// so their expected values don't depend on the machine.
class OpenResolver : public CHostResolver {
public:
    using CHostResolver::_order;
    using CHostResolver::_setNames;
};

// Turns the addresses into text in list order, so a failed comparison prints readable addresses
// and a wrong order shows up as well as a wrong member.
std::vector<std::string> texts(const std::list<CIPAddress>& addresses) {
    std::vector<std::string> out;
    for (const auto& a : addresses)
        out.push_back(a.string());
    return out;
}

// The C library's own answer for a name with the resolver's hints, in its order.
std::vector<std::string> systemAddresses(const char* name) {
    // The socket type and protocol matter here: with both left at zero, getaddrinfo would return
    // an address once per socket type, and the list would no longer match the resolver's.
    addrinfo hints{};
    hints.ai_flags = AI_CANONNAME;
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_DGRAM;
    hints.ai_protocol = IPPROTO_UDP;
    addrinfo* result = nullptr;
    std::vector<std::string> out;
    // On failure nothing was allocated, so there is nothing to free. The empty vector is the
    // failure signal, and callers have to check for it before they compare.
    if (::getaddrinfo(name, nullptr, &hints, &result) != 0)
        return out;
    for (addrinfo* ai = result; ai != nullptr; ai = ai->ai_next) {
        char text[NI_MAXHOST];
        // NI_NUMERICHOST writes the address itself and avoids a reverse lookup. Passing the text
        // through CIPAddress gives it the same spelling that texts() produces, so both sides
        // compare as strings.
        if (::getnameinfo(ai->ai_addr, ai->ai_addrlen, text, sizeof text, nullptr, 0,
                          NI_NUMERICHOST) == 0)
            out.push_back(CIPAddress(text).string());
    }
    ::freeaddrinfo(result);
    return out;
}

// Guards the test of the local host name: a name found here can be answered from the hosts file.
// The comparison is by whole word and case-sensitive, so "host" doesn't match "host.example".
bool listedInEtcHosts(const std::string& name) {
    std::ifstream hosts("/etc/hosts");
    std::string line;
    while (std::getline(hosts, line)) {
        // Without a '#' the find gives npos and substr keeps the whole line. A line that is only a
        // comment becomes empty, so no word is read and the inner loop doesn't run.
        line = line.substr(0, line.find('#'));
        std::istringstream words(line);
        std::string word;
        words >> word; // the address
        while (words >> word)
            if (word == name)
                return true;
    }
    return false;
}

TEST(CHostResolverOrder, PutsThePreferredFamilyFirst) {
    const std::list<CIPAddress> platform = {CIPAddress("2001:db8::a"), CIPAddress("192.0.2.2"),
                                            CIPAddress("2001:db8::c"), CIPAddress("192.0.2.4")};
    struct Case {
        int32_t order;
        std::vector<std::string> result;
    };
    // The preferred family keeps its order and the other one comes out reversed: for order 0 the
    // IPv4 entries stay .2, .4, while ::a, ::c become ::c, ::a. Order 2 leaves the list alone, and
    // 7 and -1 give the same result as 1.
    const Case cases[] = {
        {0, {"192.0.2.2", "192.0.2.4", "2001:db8::c", "2001:db8::a"}},
        {1, {"2001:db8::a", "2001:db8::c", "192.0.2.4", "192.0.2.2"}},
        {2, {"2001:db8::a", "192.0.2.2", "2001:db8::c", "192.0.2.4"}},
        {7, {"2001:db8::a", "2001:db8::c", "192.0.2.4", "192.0.2.2"}},
        {-1, {"2001:db8::a", "2001:db8::c", "192.0.2.4", "192.0.2.2"}},
    };
    for (const auto& c : cases) {
        // _order rearranges the list in place, so each row needs its own copy of the platform
        // order.
        std::list<CIPAddress> list = platform;
        OpenResolver::_order(list, c.order);
        EXPECT_EQ(texts(list), c.result) << "order " << c.order;
    }
    std::list<CIPAddress> empty;
    OpenResolver::_order(empty, 0);
    EXPECT_TRUE(empty.empty());
}

TEST(CHostResolverNames, DottedNamesAreFullNamesOthersShortNames) {
    struct Case {
        std::vector<std::string> names;
        std::string shortName, fullName;
    };
    // Rows list names in the order they are set. A dotted name replaces the full name, an undotted
    // one the short name, and the other field is filled only while it is empty. So "a.b" gives "a"
    // and "a.b", and a following "c" changes just the short name. The cut is at the first dot,
    // even in a numeric address.
    const Case cases[] = {
        {{}, "", ""},
        {{"host.example.org"}, "host", "host.example.org"},
        {{"myhost"}, "myhost", "myhost"},
        {{"myhost", "other.example"}, "myhost", "other.example"},
        {{"a.b", "c"}, "c", "a.b"},
        {{"first", "second"}, "second", "first"},
        {{"127.0.0.1"}, "127", "127.0.0.1"},
    };
    for (const auto& c : cases) {
        // Names build on the ones set before, so a resolver shared between rows would carry over
        // old names.
        OpenResolver r;
        for (const auto& n : c.names)
            r._setNames(n);
        EXPECT_EQ(r.shortName(), c.shortName) << ::testing::PrintToString(c.names);
        EXPECT_EQ(r.fullName(), c.fullName) << ::testing::PrintToString(c.names);
    }
}

TEST(CHostResolverResolve, ReadsNumericAddressesWithTheirCanonicalText) {
    struct Case {
        const char* name;
        std::string shortName, fullName;
    };
    // glibc gives a numeric host its own text as the canonical name.
    const Case cases[] = {
        {"127.0.0.1", "127", "127.0.0.1"},
        {"::1", "::1", "::1"},
        {"2001:db8::1", "2001:db8::1", "2001:db8::1"},
    };
    for (const auto& c : cases) {
        CHostResolver r;
        EXPECT_TRUE(r.resolve(c.name, 2)) << c.name;
        EXPECT_EQ(texts(r.addresses()), std::vector<std::string>{CIPAddress(c.name).string()});
        EXPECT_EQ(r.shortName(), c.shortName) << c.name;
        EXPECT_EQ(r.fullName(), c.fullName) << c.name;
    }
}

TEST(CHostResolverResolve, LocalhostGivesTheSystemsAddressesInTheAskedOrder) {
    const std::vector<std::string> expected = systemAddresses("localhost");
    // An empty list here would mean the C library can't resolve localhost, and the comparisons
    // below would prove nothing, so the test stops.
    ASSERT_FALSE(expected.empty());
    CHostResolver r("localhost", 2);
    EXPECT_EQ(texts(r.addresses()), expected);
    EXPECT_FALSE(r.fullName().empty());

    // Order 0 asks for IPv4 first. The loop accepts IPv4 entries until the first IPv6 one and none
    // after it. It also passes when the system knows one family only, which is why the size is
    // compared afterwards.
    CHostResolver v4first(std::string("localhost"), 0);
    bool sawIPv6 = false;
    for (const auto& a : v4first.addresses()) {
        if (a.family() == 6)
            sawIPv6 = true;
        else
            EXPECT_FALSE(sawIPv6) << "IPv4 after IPv6";
    }
    EXPECT_EQ(v4first.addresses().size(), expected.size());
}

TEST(CHostResolverResolve, UnknownNameFailsAndKeepsEarlierResults) {
    // A successful lookup comes first so that there are results which the failed one could
    // overwrite.
    CHostResolver r("127.0.0.1", 2);
    // A name with blanks is refused by the C library without asking a name server.
    EXPECT_FALSE(r.resolve("no such host", 2));
    EXPECT_EQ(texts(r.addresses()), std::vector<std::string>{"127.0.0.1"});
    EXPECT_EQ(r.fullName(), "127.0.0.1");
    CHostResolver fresh;
    // An empty string is a failed lookup, unlike a null pointer, which stands for the local host
    // in the test further down.
    EXPECT_FALSE(fresh.resolve(std::string(), 0));
    EXPECT_TRUE(fresh.addresses().empty());
    // The constructor has no return value, so a failed lookup shows only in the empty address list
    // and names.
    CHostResolver constructed("no such host", 1);
    EXPECT_TRUE(constructed.addresses().empty());
    EXPECT_EQ(constructed.fullName(), "");
}

TEST(CHostResolverResolve, NullNameResolvesTheLocalHost) {
    // gethostname need not terminate a name it cuts off. Zero-filling the buffer and passing one
    // byte less keeps a final zero in either case.
    char name[1024] = {};
    ASSERT_EQ(::gethostname(name, sizeof name - 1), 0);
    if (!listedInEtcHosts(name))
        GTEST_SKIP() << "the host name " << name << " would need a name server";
    CHostResolver local(nullptr, 2);
    CHostResolver named(name, 2);
    EXPECT_FALSE(local.addresses().empty());
    EXPECT_EQ(texts(local.addresses()), texts(named.addresses()));
    EXPECT_EQ(local.fullName(), named.fullName());
}

TEST(CHostResolverReverse, NamesTheLoopbackAddressFromTheHostsFile) {
    // The list is filled with an address other than the one reversed below, so an overwritten list
    // would be noticed.
    CHostResolver r("::1", 2);
    EXPECT_TRUE(r.reverse(CIPAddress("127.0.0.1")));
    EXPECT_FALSE(r.fullName().empty());
    // The address list stays as it was.
    EXPECT_EQ(texts(r.addresses()), std::vector<std::string>{"::1"});

    // The name differs between machines, so it is checked by looking it up again: its addresses
    // must include the one it came from.
    const std::string name = CHostResolver::hostNameOf(CIPAddress("127.0.0.1"));
    ASSERT_FALSE(name.empty());
    const std::vector<std::string> back = systemAddresses(name.c_str());
    EXPECT_NE(std::find(back.begin(), back.end(), "127.0.0.1"), back.end()) << name;

    CHostResolver byAddress(CIPAddress("127.0.0.1"));
    EXPECT_EQ(byAddress.fullName(), name);
}

TEST(CHostResolverReverse, AddressThatIsNotSetHasNoName) {
    CHostResolver r;
    // Family 255 makes an address that is not set. Reverse lookup reports this with false or an
    // empty text instead of raising a failure.
    EXPECT_FALSE(r.reverse(CIPAddress(255)));
    EXPECT_EQ(CHostResolver::hostNameOf(CIPAddress(255)), "");
}

TEST(CHostResolverReverse, EndpointTextIsTheHostNameAndPort) {
    const std::string name = CHostResolver::hostNameOf(CIPAddress("127.0.0.1"));
    EXPECT_EQ(CHostResolver::endpointText(qel::CEndpoint("127.0.0.1:67")), name + ":67");
    // Endpoint text without a port has port 0, and that zero is written out too.
    EXPECT_EQ(CHostResolver::endpointText(qel::CEndpoint("127.0.0.1")), name + ":0");
}

TEST(CHostResolverService, FindsPortsByNumberOrName) {
    EXPECT_EQ(CHostResolver::servicePort("547", IPPROTO_UDP, ""), 547);
    EXPECT_EQ(CHostResolver::servicePort("547", IPPROTO_UDP, "localhost"), 547);
    EXPECT_EQ(CHostResolver::servicePort("no-such-service-here", IPPROTO_UDP, ""), 0);
    EXPECT_EQ(CHostResolver::servicePort("no-such-service-here", IPPROTO_TCP, "localhost"), 0);
    // Zero is also the answer for an unknown service, so a caller can't tell a service text of "0"
    // from a failed lookup.
    EXPECT_EQ(CHostResolver::servicePort("0", IPPROTO_UDP, ""), 0);

    servent entry{};
    servent* found = nullptr;
    char buffer[4096];
    // A missing entry can be reported with return value 0 and a null result, so both are tested.
    // The numeric and unknown-name checks stand above this point because they need no services
    // database.
    if (::getservbyname_r("domain", "udp", &entry, buffer, sizeof buffer, &found) != 0 ||
        found == nullptr)
        GTEST_SKIP() << "no services database";
    // The domain service is port 53 for both protocols (IANA).
    EXPECT_EQ(CHostResolver::servicePort("domain", IPPROTO_UDP, "localhost"), 53);
    EXPECT_EQ(CHostResolver::servicePort("domain", IPPROTO_UDP, ""), 53);
    EXPECT_EQ(CHostResolver::servicePort("domain", IPPROTO_TCP, ""), 53);
}

} // namespace
