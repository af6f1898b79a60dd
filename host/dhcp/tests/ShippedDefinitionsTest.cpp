// host/dhcp/tests/ShippedDefinitionsTest.cpp
// The shipped option and vendor definition files fill the catalogues, and with them option
// areas built by an independent encoder (scapy, see class_b/dhcp/dhcp_base/tests/
// scapy_packets.py) read into the expected options and write back byte for byte.
#include "host/dhcp/CHostDHCPContext.h"

#include "class_a/standard/tests/support/ExpectFailure.h"
#include "class_a/standard/tests/support/TemporaryFolder.h"
#include "class_a/standard/tests/support/HexBytes.h"
#include "class_b/dhcp/dhcp_base/CDHCP4Packet.h"
#include "class_b/dhcp/dhcp_base/CDHCP6Packet.h"
#include "class_b/dhcp/dhcp_base/COptionStore.h"
#include "class_b/dhcp/dhcp_base/tests/support/DHCPTestSupport.h"
#include "class_b/dhcp/dhcp_base/tests/support/ScapyPackets.h"
#include "host/dhcp/tests/support/ShippedContext.h"

#include <gtest/gtest.h>

#include <memory>
#include <thread>

using namespace qel;

using namespace dhcp::test;
using qel::host::CHostDHCPContext;
using qel::test::expectFailure;

namespace {

struct Vector {
    const char* name;
    int family;
    const char* wire;    // as scapy encodes the options
    const char* text;    // the store's line form
    const char* written; // what the store writes back, when it differs (no pads, no end)
};

const Vector kVectors[] = {
    {"request options", 4,
     "35 01 03 01 04 FF FF FF 00 03 08 0A 00 00 01 0A 00 00 02 33 04 00 00 0E 10 0C 05 68 6F 73 74 "
     "31 37 04 01 03 06 0F 3D 07 01 00 11 22 33 44 55 3A 04 FF FF FF FF FF",
     "dhcp-message-type = 3\nsubnet-mask = 255.255.255.0\nrouters = 10.0.0.1, "
     "10.0.0.2\ndhcp-lease-time = 3600\nhost-name = \"host1\"\ndhcp-parameter-request-list = 1, 3, "
     "6, 15\ndhcp-client-identifier = 01-00-11-22-33-44-55\ndhcp-renewal-time = infinite\n",
     "35 01 03 01 04 FF FF FF 00 03 08 0A 00 00 01 0A 00 00 02 33 04 00 00 0E 10 0C 05 68 6F 73 74 "
     "31 37 04 01 03 06 0F 3D 07 01 00 11 22 33 44 55 3A 04 FF FF FF FF"},
    {"relay agent information", 4,
     "52 14 01 04 65 74 68 30 02 06 00 11 22 33 44 55 05 04 C0 00 02 01 FF",
     "relay-agent-information = { circuit-id = 65-74-68-30 }, { remote-id = 00-11-22-33-44-55 }, { "
     "link-selection = 192.0.2.1 }\n",
     "52 14 01 04 65 74 68 30 02 06 00 11 22 33 44 55 05 04 C0 00 02 01"},
    {"client fqdn, label encoded", 4,
     "51 15 05 00 00 04 68 6F 73 74 07 65 78 61 6D 70 6C 65 03 63 6F 6D 00 FF",
     "fqdn = { flags = 5 }, { rcode1 = 0 }, { rcode2 = 0 }, { domain-name = "
     "\"host.example.com.\" }\n",
     "51 15 05 00 00 04 68 6F 73 74 07 65 78 61 6D 70 6C 65 03 63 6F 6D 00"},
    {"client fqdn, plain text", 4,
     "51 13 01 00 00 68 6F 73 74 2E 65 78 61 6D 70 6C 65 2E 63 6F 6D FF",
     "fqdn = { flags = 1 }, { rcode1 = 0 }, { rcode2 = 0 }, { domain-name = \"host.example.com\" "
     "}\n",
     "51 13 01 00 00 68 6F 73 74 2E 65 78 61 6D 70 6C 65 2E 63 6F 6D"},
    {"vendor class and vendor options", 4,
     "3C 08 4D 53 46 54 20 35 2E 30 2B 0C 01 04 00 00 00 02 03 04 00 00 00 01 FF",
     "vendor-class-identifier = \"MSFT 5.0\"\nvendor-encapsulated-options = { disable-netbios = 2 "
     "}, { default-router-metric-base = 1 }\n",
     "3C 08 4D 53 46 54 20 35 2E 30 2B 0C 01 04 00 00 00 02 03 04 00 00 00 01"},
    {"user classes", 4, "4D 09 04 62 6C 75 65 03 72 65 64 FF",
     "user-class = 62-6C-75-65, 72-65-64\n", "4D 09 04 62 6C 75 65 03 72 65 64"},
    {"domain search", 4,
     "77 1E 03 65 6E 67 07 65 78 61 6D 70 6C 65 03 63 6F 6D 00 07 65 78 61 6D 70 6C 65 03 6F 72 67 "
     "00 FF",
     "domain-search = \"eng.example.com\", \"example.org\"\n",
     "77 1E 03 65 6E 67 07 65 78 61 6D 70 6C 65 03 63 6F 6D 00 07 65 78 61 6D 70 6C 65 03 6F 72 67 "
     "00"},
    {"vendor-identifying options", 4, "7D 0E 00 00 11 8B 09 02 04 0A 00 00 09 01 01 02 FF",
     "vivso-suboptions = { cablelabs = { tftp-servers = 10.0.0.9 }, { oro = 2 } }\n",
     "7D 0E 00 00 11 8B 09 02 04 0A 00 00 09 01 01 02"},
    {"pads and end", 4, "00 00 01 04 FF FF 00 00 FF 00", "subnet-mask = 255.255.0.0\n",
     "01 04 FF FF 00 00"},
    {"solicit options", 6,
     "00 01 00 0E 00 01 00 01 01 02 03 04 00 11 22 33 44 55 00 08 00 02 00 64 00 06 00 04 00 17 00 "
     "18 00 0E 00 00",
     "clientid = 00-01-00-01-01-02-03-04-00-11-22-33-44-55\nelapsed-time = 100\noro = 23, "
     "24\nrapid-commit = \n",
     nullptr},
    {"ia_na with address and status", 6,
     "00 03 00 30 0A 0B 0C 0D 00 00 0E 10 00 00 15 18 00 05 00 20 20 01 0D B8 00 00 00 00 00 00 00 "
     "00 00 00 00 10 00 00 1C 20 FF FF FF FF 00 0D 00 04 00 00 6F 6B",
     "ia-na = { iaid = 168496141 }, { t1 = 3600 }, { t2 = 5400 }, { options = { iaaddr = { address "
     "= 2001:db8::10 }, { preferred-lifetime = 7200 }, { valid-lifetime = infinite }, { options = "
     "{ status-code = { status = 0 }, { message = \"ok\" } } } } }\n",
     nullptr},
    {"ia_ta with address", 6,
     "00 04 00 20 00 00 00 07 00 05 00 18 FE 80 00 00 00 00 00 00 00 00 00 00 00 00 00 01 00 00 00 "
     "1E 00 00 00 3C",
     "ia-ta = { iaid = 7 }, { options = { iaaddr = { address = fe80::1 }, { preferred-lifetime = "
     "30 }, { valid-lifetime = 60 }, { options =  } } }\n",
     nullptr},
    {"ia_pd with prefix", 6,
     "00 19 00 29 00 00 00 01 00 00 00 64 00 00 00 C8 00 1A 00 19 00 00 01 2C 00 00 01 90 38 20 01 "
     "0D B8 AB 00 00 00 00 00 00 00 00 00 00 00",
     "ia-pd = { iaid = 1 }, { t1 = 100 }, { t2 = 200 }, { options = { iaprefix = { "
     "preferred-lifetime = 300 }, { valid-lifetime = 400 }, { prefix-length = 56 }, { prefix = "
     "2001:db8:ab00:: }, { options =  } } }\n",
     nullptr},
    {"status code", 6,
     "00 0D 00 18 00 02 4E 6F 20 61 64 64 72 65 73 73 65 73 20 61 76 61 69 6C 61 62 6C 65",
     "status-code = { status = 2 }, { message = \"No addresses available\" }\n", nullptr},
    {"dns servers and domains", 6,
     "00 17 00 20 20 01 0D B8 00 00 00 00 00 00 00 00 00 00 00 53 20 01 0D B8 00 00 00 00 00 00 00 "
     "00 00 00 00 54 00 18 00 0D 07 65 78 61 6D 70 6C 65 03 63 6F 6D 00",
     "dns-servers = 2001:db8::53, 2001:db8::54\ndomain-search = \"example.com\"\n", nullptr},
    {"client fqdn", 6, "00 27 00 13 01 04 68 6F 73 74 07 65 78 61 6D 70 6C 65 03 63 6F 6D 00",
     "client-fqdn = { flags = 1 }, { domain-name = \"host.example.com.\" }\n", nullptr},
    {"vendor class", 6, "00 10 00 0F 00 00 11 8B 00 09 64 6F 63 73 69 73 33 2E 30",
     "vendor-class = { enterprise-number = 4491 }, { vendor-class-data = "
     "64-6F-63-73-69-73-33-2E-30 }\n",
     nullptr},
    {"vendor options", 6, "00 11 00 13 00 00 11 8B 00 01 00 04 00 20 00 21 00 02 00 03 45 43 4D",
     "vendor-opts = { enterprise-number = 4491 }, { options = { oro = 32, 33 }, { device-type = "
     "\"ECM\" } }\n",
     nullptr},
    {"relay options", 6,
     "00 12 00 04 65 74 68 30 00 25 00 06 00 00 11 8B 01 02 00 09 00 04 01 12 34 56",
     "interface-id = 65-74-68-30\nremote-id = { enterprise-number = 4491 }, { remote-id = 01-02 "
     "}\nrelay-msg = 01-12-34-56\n",
     nullptr},
    {"lease query by address", 6,
     "00 2C 00 3B 01 20 01 0D B8 00 01 00 00 00 00 00 00 00 00 00 01 00 05 00 18 20 01 0D B8 00 00 "
     "00 00 00 00 00 00 00 00 00 05 00 00 00 32 00 00 00 64 00 01 00 0A 00 03 00 01 00 11 22 33 44 "
     "77",
     "lq-query = { query-type = 1 }, { link-address = 2001:db8:1::1 }, { query-options = { "
     "iaaddr = { address = 2001:db8::5 }, { preferred-lifetime = 50 }, { valid-lifetime = 100 }, "
     "{ options =  } }, { clientid = 00-03-00-01-00-11-22-33-44-77 } }\n",
     nullptr},
    {"lease query client data", 6,
     "00 2D 00 32 00 05 00 18 20 01 0D B8 00 00 00 00 00 00 00 00 00 00 00 05 00 00 00 32 00 00 00 "
     "64 00 01 00 0A 00 03 00 01 00 11 22 33 44 77 00 2E 00 04 00 00 00 1E 00 2E 00 04 00 00 00 07",
     "client-data = { iaaddr = { address = 2001:db8::5 }, { preferred-lifetime = 50 }, { "
     "valid-lifetime = 100 }, { options =  } }, { clientid = 00-03-00-01-00-11-22-33-44-77 }, { "
     "clt-time = 30 }\nclt-time = 7\n",
     nullptr},
    {"lease query relay data and client links", 6,
     "00 2F 00 14 FE 80 00 00 00 00 00 00 00 00 00 00 00 00 00 01 01 12 34 56 00 30 00 20 20 01 0D "
     "B8 00 01 00 00 00 00 00 00 00 00 00 01 20 01 0D B8 00 02 00 00 00 00 00 00 00 00 00 01",
     "lq-relay-data = { peer-address = fe80::1 }, { relay-message = 01-12-34-56 }\n"
     "lq-client-link = 2001:db8:1::1, 2001:db8:2::1\n",
     nullptr},
};

TEST(ShippedDefinitions, ScapyOptionAreasReadAndWriteBack) {
    const std::unique_ptr<CHostDHCPContext> contexts[] = {shipped(4), shipped(6)};
    for (const auto& v : kVectors) {
        SCOPED_TRACE(v.name);
        CHostDHCPContext& context = *contexts[v.family == 4 ? 0 : 1];
        COptionPtr store = newStore(context);
        EXPECT_EQ(readArea(store, bytes(v.wire)), 0u);
        EXPECT_EQ(store->string(), v.text);
        const std::string expected = v.written != nullptr ? v.written : v.wire;
        EXPECT_EQ(written(store), expected);

        // The line form and the JSON form give the same options again.
        COptionPtr fromText = newStore(context);
        fromText->string(std::string(v.text));
        EXPECT_EQ(written(fromText), expected);
        COptionPtr fromJSON = newStore(context);
        fromJSON->json(store->json());
        EXPECT_EQ(written(fromJSON), expected);
        EXPECT_EQ(store->clone(&context, nullptr)->string(), v.text);
    }
}

TEST(ShippedDefinitions, AHostNameSplitInTwoIsJoined) {
    const auto context = shipped(4);
    const std::string name(300, 'n');
    std::vector<uint8_t> wire = {12, 255};
    wire.insert(wire.end(), name.begin(), name.begin() + 255);
    wire.push_back(12);
    wire.push_back(45);
    wire.insert(wire.end(), name.begin() + 255, name.end());
    COptionPtr store = newStore(*context);
    EXPECT_EQ(readArea(store, wire), 0u);
    EXPECT_EQ(store->string(), "host-name = \"" + name + "\"\n");
    // Written again in pieces of at most 254 bytes, which read back to the same name.
    const std::vector<uint8_t> again = bytes(written(store));
    EXPECT_EQ(again.size(), 304u);
    EXPECT_EQ(again[1], 254);
    COptionPtr back = newStore(*context);
    readArea(back, again);
    EXPECT_EQ(back->string(), store->string());
}

// A client FQDN's names, each ended by the root label or not: every name keeps its own form
// through the text and the write, not only the last (an earlier full name was written back
// partial, which joined it to the next).
TEST(ShippedDefinitions, EachClientFQDNNameKeepsWhetherItIsFull) {
    const std::unique_ptr<CHostDHCPContext> contexts[] = {shipped(4), shipped(6)};
    const Vector cases[] = {
        {"two full names", 6, "00 27 00 07 01 01 61 00 01 62 00",
         "client-fqdn = { flags = 1 }, { domain-name = \"a.\", \"b.\" }\n", nullptr},
        {"a full name, then a partial one", 6, "00 27 00 06 01 01 61 00 01 62",
         "client-fqdn = { flags = 1 }, { domain-name = \"a.\", \"b\" }\n", nullptr},
        {"a full name, then the root", 6, "00 27 00 05 01 01 61 00 00",
         "client-fqdn = { flags = 1 }, { domain-name = \"a.\", \".\" }\n", nullptr},
        {"two full names, label encoded", 4, "51 09 05 00 00 01 61 00 01 62 00",
         "fqdn = { flags = 5 }, { rcode1 = 0 }, { rcode2 = 0 }, { domain-name = \"a.\", \"b.\" "
         "}\n",
         nullptr},
    };
    for (const auto& v : cases) {
        SCOPED_TRACE(v.name);
        CHostDHCPContext& context = *contexts[v.family == 4 ? 0 : 1];
        COptionPtr store = newStore(context);
        EXPECT_EQ(readArea(store, bytes(v.wire)), 0u);
        EXPECT_EQ(store->string(), v.text);
        EXPECT_EQ(written(store), v.wire);
        COptionPtr back = newStore(context);
        readArea(back, bytes(written(store)));
        EXPECT_EQ(back->string(), v.text);
        COptionPtr fromText = newStore(context);
        fromText->string(std::string(v.text));
        EXPECT_EQ(written(fromText), v.wire);
    }
}

TEST(ShippedDefinitions, FillTheCataloguesOfBothFamilies) {
    const auto v4 = shipped(4);
    const auto v6 = shipped(6);
    COptionLookupPtr lookup4 = v4->familyProvider()->optionLookup();
    COptionLookupPtr lookup6 = v6->familyProvider()->optionLookup();
    EXPECT_GT(lookup4->size(), 130u);
    EXPECT_GT(lookup6->size(), 110u);
    EXPECT_EQ(lookup4->tagPath("ROUTERS", CVendorID(0))->tag(), 3u);
    EXPECT_EQ(lookup4->locate(CTagPath("82/1"), CVendorID(0), true)->name(), "circuit-id");
    EXPECT_EQ(lookup4->locate(CTagPath("43/1"), CVendorID(311), true)->name(), "disable-netbios");
    EXPECT_EQ(lookup6->locate(CTagPath("25/4/26/4"), CVendorID(0), true)->name(), "prefix");
    EXPECT_EQ(lookup6->locate(CTagPath("17/2/2"), CVendorID(4491), true)->name(), "device-type");
    EXPECT_EQ(v4->familyProvider()->vendorLookup()->locate("MSFT 5.0")->vendorId().string(), "311");
    EXPECT_EQ(v4->familyProvider()->vendorLookup()->locate("docsis3.0")->vendorId().string(),
              "4491");
    // Every shipped definition writes a record that reads back to itself.
    for (const auto* lookup : {lookup4.get(), lookup6.get()}) {
        std::string text = lookup->string();
        size_t start = 0, records = 0;
        while (start < text.size()) {
            const size_t end = text.find("\n\n", start);
            const std::string record = text.substr(start, end - start + 1);
            start = end + 2;
            COptionAttributes definition;
            if (record.find("type=unknown") != std::string::npos)
                continue;
            definition.string(record);
            EXPECT_EQ(definition.string(), record);
            ++records;
        }
        EXPECT_EQ(records, lookup->size());
    }
    EXPECT_EQ(CHostDHCPContext::configKey(4, "options.specfile"), "ipv4.dhcpv4.options.specfile");
    EXPECT_EQ(CHostDHCPContext::configKey(6, "vendors.specfile"), "ipv6.dhcpv6.vendors.specfile");
}

TEST(ShippedDefinitions, TheFamilyObjectsGiveTheWireDefaults) {
    const auto v4 = shipped(4);
    const auto v6 = shipped(6);
    CIDHCPProtocolFamily* four = v4->protocolFamilyObject();
    CIDHCPProtocolFamily* six = v6->protocolFamilyObject();
    EXPECT_EQ(four->tagWidth(), 1u);
    EXPECT_EQ(four->lengthWidth(), 1u);
    EXPECT_EQ(four->endTag(), 255u);
    EXPECT_EQ(four->defaultAddress().addr_len(), 4u);
    EXPECT_EQ(six->tagWidth(), 2u);
    EXPECT_EQ(six->lengthWidth(), 2u);
    EXPECT_GT(six->endTag(), 0xFFFFu);
    EXPECT_EQ(six->defaultAddress().addr_len(), 16u);
    EXPECT_EQ(v4->family().value(), 4);
    EXPECT_EQ(v6->family().value(), 6);
    expectFailure([] { qel::host::CHostDHCPFamily five(5); }, "Cannot create the DHCP family 5.",
                  "Unknown protocol family.");
}

TEST(ShippedDefinitions, PoolsBelongToTheThreadThatUsesThem) {
    const auto v4 = shipped(4);
    COptionPtrPool* mine = v4->optionPointerPool();
    COptionPtrPool* theirs = nullptr;
    COptionPtr kept;
    std::thread other([&] {
        theirs = v4->optionPointerPool();
        kept = v4->familyProvider()->optionFactory()->createByTag(3, CVendorID(0), nullptr, true);
    });
    other.join();
    EXPECT_NE(mine, theirs);
    EXPECT_EQ(v4->optionPointerPool(), mine);
    // The other thread's pools went with it; the option it made lives on.
    kept->string(std::string("10.0.0.1"));
    EXPECT_EQ(kept->string(), "10.0.0.1");
}

TEST(ShippedDefinitions, MissingOrBadFilesAreRefused) {
    qel::test::TemporaryFolder folder("qel-dhcp");
    expectFailure([&] { CHostDHCPContext c(nullptr, 4, folder.write("none.specfile", ""), ""); },
                  "File " + folder.path("none.specfile") + " is not a valid spec file.",
                  "Missing header key 'spec_name'.");
    expectFailure(
        [&] {
            CHostDHCPContext c(
                nullptr, 4,
                folder.write("bad.specfile", "spec_name=x\n\ntagpath=3\ntype=nothing\nname=r\n"),
                "");
        },
        "Error processing spec file " + folder.path("bad.specfile") + " at line 6.",
        "Invalid record format.");
    expectFailure(
        [&] {
            CHostDHCPContext c(nullptr, 4, "",
                               folder.write("v.specfile", "spec_name=x\n\nvendor_id=5\n"));
        },
        "Error processing spec file " + folder.path("v.specfile") + " at line 4.",
        "Invalid record format.");
}

} // namespace

// A whole datagram parses against the shipped catalogue: the fixed header fields are options
// with negative tags, so the file must define them. Built with scapy: a DISCOVER with client id
// 01:00:11:22:33:44:55 and a request for options 1, 3 and 6.
TEST(ShippedDefinitions, ADiscoverParsesWithTheHeaderFields) {
    const std::unique_ptr<CHostDHCPContext> context = shipped(4);
    const std::string hexText =
        "0101060012345678000000000000000000000000000000000000000000112233445500000000000000000000"
        "0000000000000000000000000000000000000000000000000000000000000000000000000000000000000000"
        "0000000000000000000000000000000000000000000000000000000000000000000000000000000000000000"
        "0000000000000000000000000000000000000000000000000000000000000000000000000000000000000000"
        "0000000000000000000000000000000000000000000000000000000000000000000000000000000000000000"
        "00000000000000000000000000000000638253633501013d07010011223344553703010306ff";
    const std::vector<uint8_t> in = qel::test::hexBytes(hexText);
    CDHCP4Packet packet(context.get(), "discover");
    try {
        packet.unknownSetFromRaw(in.data(), in.size(), qel::CIPAddress(qel::CIPAddress::UNKNOWN));
    } catch (qel::CException& e) {
        FAIL() << e.text() << " at " << e.location();
    }
    const std::string text = packet.string();
    for (const char* field : {"op = 1", "xid = 305419896", "chaddr = 00-11-22-33-44-55",
                              "magic-cookie = 99.130.83.99", "message-type = 1"})
        EXPECT_NE(text.find(field), std::string::npos) << field << "\n" << text;
    uint64_t length = 0;
    const unsigned char* out = packet.serializeAsClient(length);
    ASSERT_GE(length, in.size());
    EXPECT_EQ(std::vector<uint8_t>(out, out + in.size()), in);
}

// The DHCPv6 header fields of messages and relay layers are shipped too: scapy's relayed
// datagrams of every message type read against the shipped catalogue and write back.
TEST(ShippedDefinitions, DHCPv6DatagramsParseWithTheHeaderFields) {
    const std::unique_ptr<CHostDHCPContext> context = shipped(6);
    const qel::CIPAddress multicast("ff02::1:2");
    const std::vector<unsigned char> in =
        packetBytes(packetNamed(kScapy6, "relay-reply twice of a reply"));
    CDHCP6Packet packet(context.get(), "reply");
    packet.unknownSetFromRaw(in.data(), in.size(), multicast);
    const std::string text = packet.string();
    for (const char* field :
         {"host-option msg-type = 7", "host-option transaction-id = 4342338",
          "relay-0-option hop-count = 1", "relay-1-option link-address = 2001:db8:2::1",
          "relay-1-option peer-address = fe80::211:22ff:fe33:4455",
          "host-option ia-na = { iaid = 168496141 }"})
        EXPECT_NE(text.find(field), std::string::npos) << field << "\n" << text;
    uint64_t length = 0;
    const unsigned char* out = packet.serializeAsServer(length);
    EXPECT_EQ(std::vector<unsigned char>(out, out + length), in);
    for (const NamedPacket& row : kScapy6) {
        SCOPED_TRACE(row.name);
        const std::vector<unsigned char> bytes = packetBytes(row);
        CDHCP6Packet each(context.get(), "each");
        EXPECT_NO_THROW(each.unknownSetFromRaw(bytes.data(), bytes.size(), multicast));
    }
}

TEST(ShippedDefinitions, ADNSNameWithADotInALabelIsLeftOutNotWrittenBackAsOtherNames) {
    // A root name, then a name whose one label is the byte "." (option 30, a DNS name list):
    // read as the name ".", it was written as a name of dots only, which reads as no name.
    const std::unique_ptr<CHostDHCPContext> context = shipped(6);
    const std::vector<unsigned char> in = bytes("0E 00 00 18 00 1E 00 04 00 01 2E 00");
    const qel::CIPAddress unset(qel::CIPAddress::UNKNOWN);
    CDHCP6Packet packet(context.get(), "dotted");
    packet.unknownSetFromRaw(in.data(), in.size(), unset);
    EXPECT_EQ(packet.string().find("nisp-domain-name"), std::string::npos) << packet.string();
    uint64_t length = 0;
    const unsigned char* out = packet.serializeAsClient(length);
    EXPECT_EQ(hex(out, length), "0E 00 00 18");
}
