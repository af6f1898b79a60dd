// host/dhcp/tests/KeptOptionsTest.cpp
// Options that the shipped definitions cannot read, or read as empty lists, are kept: real
// captures and built datagrams (CapturedPackets.h) read with the shipped definitions, each
// option looked at written alone as the datagram carries it, and the datagram written back byte
// for byte by the side that sends it.
#include "class_b/dhcp/dhcp_base/CDHCP4Packet.h"
#include "class_b/dhcp/dhcp_base/CDHCP6Packet.h"
#include "class_b/dhcp/dhcp_base/COptionFactory.h"
#include "class_b/dhcp/dhcp_base/COptionLookup.h"
#include "class_b/dhcp/dhcp_base/COptionStore.h"
#include "class_b/dhcp/dhcp_base/tests/support/CapturedPackets.h"
#include "class_b/dhcp/dhcp_base/tests/support/PacketTestSupport.h"
#include "host/dhcp/tests/support/ShippedContext.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

using namespace qel;

using namespace dhcp::test;

namespace {

const qel::CIPAddress kUnset(qel::CIPAddress::UNKNOWN);

using Bytes = std::vector<unsigned char>;

/// The option records of an area, walked as the RFCs frame them: DHCPv4 one-byte tags and
/// lengths with pads and an end, DHCPv6 two-byte ones.
struct Area {
    const unsigned char* begin;
    const unsigned char* end;
    bool v4;

    /// The whole record (header and value) of the first option of the tag; empty for none.
    Bytes record(uint32_t tag) const {
        const size_t header = v4 ? 2 : 4;
        for (const unsigned char* p = begin; p + header <= end;) {
            if (v4 && *p == 0) {
                ++p;
                continue;
            }
            if (v4 && *p == 255) break;
            const uint32_t t = v4 ? p[0] : uint32_t(p[0]) << 8 | p[1];
            const size_t length = v4 ? p[1] : size_t(p[2]) << 8 | p[3];
            if (p + header + length > end) break;
            if (t == tag) return Bytes(p, p + header + length);
            p += header + length;
        }
        return {};
    }
};

/// A DHCPv6 datagram's relay layers, outermost first, then its message: each one's option area.
std::vector<Area> layers6(const Bytes& datagram) {
    std::vector<Area> out;
    const unsigned char* p = datagram.data();
    const unsigned char* end = p + datagram.size();
    while (end - p >= 34 && (*p == 12 || *p == 13)) {
        const Area relay{p + 34, end, false};
        out.push_back(relay);
        const Bytes message = relay.record(9);
        if (message.size() < 4) return out;
        // The relay message's value lies inside the datagram: find it there.
        const unsigned char* value = std::search(p + 34, end, message.begin(), message.end()) + 4;
        end = value + (message.size() - 4);
        p = value;
    }
    out.push_back(Area{p + 4, end, false});
    return out;
}

/// scapy's view of a DHCPv4 datagram: each option's code and value (hex for bytes), one a line
/// after a first empty one.
const char* const kScapyOptions =
    "from scapy.layers.dhcp import BOOTP, DHCP, DHCPRevOptions\n"
    "print()\n"
    "for o in BOOTP(bytes.fromhex(sys.argv[1]))[DHCP].options:\n"
    "    if isinstance(o, tuple):\n"
    "        code = DHCPRevOptions[o[0]][0] if o[0] in DHCPRevOptions else o[0]\n"
    "        print(code, o[1].hex() if isinstance(o[1], bytes) else o[1])\n";

bool sentByServer6(uint8_t type) {
    return type == 2 || type == 7 || type == 10 || type == 13 || type == 15;
}

struct KeptCase {
    const char* packet;  // row of kCaptured4 or kCaptured6
    int store;           // the relay layer (0 the outermost), -1 for the message
    uint32_t tag;        // the option looked at
    const char* text;    // the option's line in its store's text, after "-option "
    const char* failure; // the read failure reported, "" for none
};

const char kPXEVendor[] = "Cannot find attributes for vendor class "
                          "'PXEClient:Arch:00000:UNDI:002001'. (This vendor class is not defined.)";

const KeptCase kCases4[] = {
    {"docsis relayed discover", -1, 43,
     "vendor-encapsulated-options = { device-type = \"ECM\" }, { sub-option-3 = "
     "45-43-4D-3A-45-52-4F-55-54-45-52 }",
     ""},
    {"docsis relayed discover", -1, 125,
     "vivso-suboptions = { cablelabs = { oro = 2 }, { sub-option-5 = 01-01-01-02-01-03-03",
     ""},
    {"erouter relayed discover", -1, 43, "vendor-encapsulated-options = 02-07-45-52-4F-55-54",
     "Cannot find attributes for vendor class 'eRouter1.0'. (This vendor class is not "
     "defined.)"},
    {"pxe boot-server request", -1, 43, "vendor-encapsulated-options = 47-04-80-00-00-00-FF\n",
     kPXEVendor},
    {"pxe boot-server request", -1, 60,
     "vendor-class-identifier = \"PXEClient:Arch:00000:UNDI:002001\"\n", kPXEVendor},
    {"pxe offer", -1, 43, "vendor-encapsulated-options = 06-01-08-0A-04-00-50-58-45-FF\n",
     "Cannot find attributes for vendor class 'PXEClient'. (This vendor class is not "
     "defined.)"},
    {"pxe offer", -1, 60, "vendor-class-identifier = \"PXEClient\"\n",
     "Cannot find attributes for vendor class 'PXEClient'. (This vendor class is not "
     "defined.)"},
};

// Packets of the field as a server stores them: each option looked at is kept, and written
// alone as it came; options without a definition are kept as their bytes under their number.
const KeptCase kFieldCases4[] = {
    {"field client a ack", -1, 200, "option-200 = 01-02\n", ""},
    {"field client a ack", -1, 224, "option-224 = 73-69-74-65\n", ""},
    {"field client a ack", -1, 254, "option-254 = FE-01\n", ""},
    {"field client a ack", -1, 82, "relay-agent-information = ", ""},
    {"field docsis ack", -1, 125, "vivso-suboptions = { cablelabs = ", ""},
    {"field pxe ack", -1, 43, "vendor-encapsulated-options = 06-01-08-08-07-80-00-01-0A",
     "Cannot find attributes for vendor class 'PXEClient'. (This vendor class is not "
     "defined.)"},
    {"field overload ack", -1, 52, "dhcp-option-overload = 3\n", ""},
};

const KeptCase kCases6[] = {
    {"docsis relayed solicit", -1, 17,
     "vendor-opts = { enterprise-number = 4491 }, { options = { oro = 32, 33, 34, 37, 38 }, { "
     "sub-option-36 = 10-0D-7F-00-07-88 }, { sub-option-35 = 01-01",
     ""},
    {"docsis relayed solicit", -1, 16,
     "vendor-class = { enterprise-number = 4491 }, { vendor-class-data = "
     "64-6F-63-73-69-73-33-2E-30 }\n",
     ""},
    {"docsis relayed solicit", 0, 17,
     "vendor-opts = { enterprise-number = 4491 }, { options = { sub-option-1025 = 01-02-03-00 "
     "}, { sub-option-1026 = 10-0D-7F-00-07-88 } }\n",
     ""},
    {"erouter relayed solicit", -1, 17,
     "vendor-opts = { enterprise-number = 4491 }, { options = { device-type = \"EROUTER\" }, { "
     "sub-option-3 = 45-43-4D-3A-45-52-4F-55-54-45-52 }",
     ""},
    {"erouter relayed solicit", 0, 17,
     "vendor-opts = { enterprise-number = 4491 }, { options = { sub-option-1026 = "
     "20-E5-2A-B8-15-14 }, { sub-option-1025 = 01-02-03-00 } }\n",
     ""},
    {"short vendor class solicit", -1, 16,
     "vendor-class = { enterprise-number = 4491 }, { vendor-class-data =  }\n", ""},
    {"short vendor class solicit", -1, 17,
     "vendor-opts = { enterprise-number = 4491 }, { options = { oro = 32 } }\n", ""},
    {"relay-supplied options twice relayed", 1, 66,
     "rsoo = { sub-option-255 = 01-02-03-04 }, { sub-option-256 = 01-02-03-04-05-06-07-08-09 "
     "}\n",
     ""},
    {"vendor options of enterprise 32473", -1, 17,
     "vendor-opts = { enterprise-number = 32473 }, { options = { sub-option-1 = 00-20 }, { "
     "sub-option-2 = 61-62 } }\n",
     ""},
    // The reserved enterprise 0 has no definitions either: its sub-options are kept the same.
    {"vendor options of enterprise 0", -1, 17,
     "vendor-opts = { enterprise-number = 0 }, { options = { sub-option-1 = 00-20 }, { "
     "sub-option-2 = 61-62 } }\n",
     ""},
    {"vendor class of its enterprise alone", -1, 16,
     "vendor-class = { enterprise-number = 32473 }, { vendor-class-data =  }\n", ""},
    {"empty dns and sntp servers", -1, 23, "dns-servers = \n", ""},
    {"empty dns and sntp servers", -1, 31, "sntp-servers = \n", ""},
    {"relay-supplied options", 0, 66,
     "rsoo = { erp-local-domain-name = \"example.com\" }, { sub-option-200 = 01-02 }\n", ""},
    // A relay's relay id (RFC 5460), which the definitions leave out.
    {"relay id", 0, 53, "option-53 = 00-03-00-01-02-00-00-00-0A-01\n", ""},
};

/// The read's failure as its text, "" for none.
std::string failure(const CDHCPPacket& packet) {
    const qel::CException* e = packet.readFailure();
    if (e == nullptr) return std::string();
    const std::unique_ptr<qel::CException> copy(e->clone());
    return copy->text();
}

/// The option of the tag in a store, written alone.
std::string writtenAlone(const COptionPtr& store, uint32_t tag) {
    COptionPtr option = store->find(CTagPath(tag));
    if (!option.isValid()) return "(none)";
    return hex(writeOption(option));
}

/// The store's line of the option named as `start` names it, from its name on ("(none)" for
/// none); each line of a store's text starts with a label ending in "option ".
std::string line(const COptionPtr& store, const std::string& start) {
    const std::string name = start.substr(0, start.find(' '));
    const std::string text = store->string();
    for (size_t at = 0; at < text.size();) {
        const size_t end = text.find('\n', at);
        const std::string one = text.substr(at, end - at + 1);
        const size_t from = one.find("option ");
        if (from != std::string::npos && one.compare(from + 7, name.size() + 2, name + " =") == 0)
            return one.substr(from + 7);
        at = end == std::string::npos ? text.size() : end + 1;
    }
    return "(none)";
}

/// Reads the case's DHCPv4 packet into `packet` and checks what it keeps of the option: the
/// failure reported, the option written alone as the packet carries it and its line of text.
/// The option's record in the packet; empty when it has none.
Bytes readKept4(CDHCP4Packet& packet, const KeptCase& c, const Bytes& in) {
    packet.setKeepReadFailures(true);
    packet.unknownSetFromRaw(in.data(), in.size(), kUnset);
    EXPECT_EQ(failure(packet), c.failure);
    const Bytes record = Area{in.data() + 240, in.data() + in.size(), true}.record(c.tag);
    if (record.empty())
        return record;
    EXPECT_EQ(writtenAlone(packet.options(), c.tag), hex(record));
    EXPECT_EQ(line(packet.options(), c.text).rfind(c.text, 0), 0u) << line(packet.options(), c.text);
    return record;
}

TEST(KeptOptions, EveryOptionOfTheCapturesIsKeptAndWrittenBackAsItCame) {
    const auto context = shipped(4);
    for (const KeptCase& c : kCases4) {
        SCOPED_TRACE(std::string(c.packet) + ", option " + std::to_string(c.tag));
        const Bytes in = packetBytes(packetNamed(kCaptured4, c.packet));
        CDHCP4Packet packet(context.get(), "kept");
        const Bytes record = readKept4(packet, c, in);
        ASSERT_FALSE(record.empty());
        EXPECT_EQ(packet.readFailures(), *c.failure == '\0' ? 0u : 1u) << "reported once";

        // Written by the side that sends it, byte for byte, and read again alike.
        uint64_t length = 0;
        const unsigned char* out =
            in[0] == 2 ? packet.serializeAsServer(length) : packet.serializeAsClient(length);
        ASSERT_GE(length, in.size());
        EXPECT_EQ(hex(out, in.size()), hex(in));
        for (uint64_t i = in.size(); i < length; ++i) ASSERT_EQ(out[i], 0) << i;
        CDHCP4Packet again(context.get(), "again");
        again.setKeepReadFailures(true);
        again.unknownSetFromRaw(out, length, kUnset);
        EXPECT_EQ(again.string(), packet.string());
        EXPECT_EQ(failure(again), c.failure);

        // scapy finds the vendor class and the vendor data in the write, as they came.
        if (c.tag != 43 && c.tag != 60) continue;
        const std::string text = scapyDissect(kScapyOptions, out, length);
        if (text.empty()) continue; // python3 with scapy is not installed
        std::string value;
        for (size_t i = 2; i < record.size(); ++i) {
            value += "0123456789abcdef"[record[i] >> 4];
            value += "0123456789abcdef"[record[i] & 15];
        }
        EXPECT_NE(text.find("\n" + std::to_string(c.tag) + " " + value + "\n"), std::string::npos)
            << text;
    }
}

// A server's write of them leaves out what a server does not send unasked (60, 61) and orders
// the options as a server does: read back, it writes the same bytes again.
TEST(KeptOptions, EveryOptionOfTheFieldsPacketsIsKeptAndASecondWriteIsTheFirst) {
    const auto context = shipped(4);
    for (const KeptCase& c : kFieldCases4) {
        SCOPED_TRACE(std::string(c.packet) + ", option " + std::to_string(c.tag));
        const Bytes in = packetBytes(packetNamed(kCaptured4, c.packet));
        CDHCP4Packet packet(context.get(), "kept");
        const Bytes record = readKept4(packet, c, in);
        ASSERT_FALSE(record.empty());
        uint64_t length = 0;
        const unsigned char* out = packet.serializeAsServer(length);
        const Bytes once(out, out + length);
        CDHCP4Packet again(context.get(), "again");
        again.unknownSetFromRaw(once.data(), once.size(), kUnset);
        EXPECT_EQ(hex(again.serializeAsServer(length), length), hex(once));
        if (c.tag != 52) {
            EXPECT_EQ(writtenAlone(again.options(), c.tag), hex(record));
        }
    }
}

TEST(KeptOptions, EveryDHCPv6OptionOfTheCapturesIsKeptInItsLayerAndWrittenBackAsItCame) {
    const auto context = shipped(6);
    for (const KeptCase& c : kCases6) {
        SCOPED_TRACE(std::string(c.packet) + ", option " + std::to_string(c.tag) + " of layer " +
                     std::to_string(c.store));
        const Bytes in = packetBytes(packetNamed(kCaptured6, c.packet));
        CDHCP6Packet packet(context.get(), "kept");
        packet.setKeepReadFailures(true);
        packet.unknownSetFromRaw(in.data(), in.size(), kUnset);
        EXPECT_EQ(failure(packet), c.failure);
        const std::vector<Area> layers = layers6(in);
        ASSERT_EQ(layers.size(), packet.relayCount() + 1);
        const Area& area = c.store < 0 ? layers.back() : layers[static_cast<size_t>(c.store)];
        const COptionPtr store =
            c.store < 0 ? packet.options() : packet.optionStores()[static_cast<size_t>(c.store)];
        const Bytes record = area.record(c.tag);
        ASSERT_FALSE(record.empty());
        EXPECT_EQ(writtenAlone(store, c.tag), hex(record));
        EXPECT_EQ(line(store, c.text).rfind(c.text, 0), 0u) << line(store, c.text);
        // The text and JSON forms of a container give its bytes again, sub-options kept as
        // bytes included.
        COptionFactoryPtr factory = context->familyProvider()->optionFactory();
        if (context->familyProvider()->optionLookup()->findShared(CTagPath(c.tag),
                                                                  CVendorID::standard) == nullptr) {
            // An option without a definition: the store's text and JSON forms give it again.
            for (const bool json : {false, true}) {
                SCOPED_TRACE(json ? "json" : "text");
                // A store of the same label, emptied.
                COptionPtr again = store->clone(context.get(), nullptr);
                again->clearValues();
                auto& copy = dynamic_cast<COptionStore&>(*again.get());
                auto& from = dynamic_cast<COptionStore&>(*store.get());
                if (json)
                    copy.json(from.json());
                else
                    copy.string(from.string());
                EXPECT_EQ(writtenAlone(again, c.tag), hex(record));
            }
        } else if (c.tag != 23 && c.tag != 31) {
            COptionPtr option = store->find(CTagPath(c.tag));
            COptionPtr fromText = factory->createByTag(static_cast<int32_t>(c.tag), CVendorID(0),
                                                       nullptr, true);
            fromText->string(option->string());
            EXPECT_EQ(hex(writeOption(fromText)), hex(record));
            COptionPtr fromJSON = factory->createByTag(static_cast<int32_t>(c.tag), CVendorID(0),
                                                       nullptr, true);
            fromJSON->json(option->json());
            EXPECT_EQ(hex(writeOption(fromJSON)), hex(record));
            // The copy an answer makes of a stored option writes it as it came.
            EXPECT_EQ(hex(writeOption(factory->duplicate(option))), hex(record));
        }

        // A client's message is written by a client (a relay's layers are a relay's to write),
        // a relayed server's message with its layers.
        const uint8_t type = layers.back().begin[-4];
        const bool server = sentByServer6(type);
        const Bytes message(layers.back().begin - 4, layers.back().end);
        uint64_t length = 0;
        const unsigned char* out =
            server ? packet.serializeAsServer(length) : packet.serializeAsClient(length);
        EXPECT_EQ(hex(out, length), hex(server ? in : message));
        CDHCP6Packet again(context.get(), "again");
        again.setKeepReadFailures(true);
        again.unknownSetFromRaw(out, length, kUnset);
        EXPECT_EQ(again.options()->string(), packet.options()->string());
        EXPECT_EQ(again.readFailure(), nullptr);
    }
}

} // namespace
