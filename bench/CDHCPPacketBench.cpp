// bench/CDHCPPacketBench.cpp
// Parses and writes a 300-byte DHCPv4 DISCOVER and a relayed DHCPv6 SOLICIT with our packets
// (the host's shipped definitions) and, side by side, the same bytes with Kea's libdhcp++
// (Pkt4/Pkt6 unpack and pack) as a yardstick. Goal: at most half of Kea's time.
#include "class_b/dhcp/dhcp_base/CDHCP4Packet.h"
#include "class_b/dhcp/dhcp_base/CDHCP6Packet.h"
#include "class_b/dhcp/dhcp_base/CIDHCPFamilyProvider.h"
#include "class_b/dhcp/dhcp_base/COption.h"
#include "class_b/dhcp/dhcp_base/COptionFactory.h"
#include "class_b/dhcp/dhcp_base/CValueTypeInserter.h"
#include "class_b/dhcp/dhcp_base/tests/ScapyPackets.h"
#include "host/dhcp/CHostDHCPContext.h"

#include <benchmark/benchmark.h>
#include <dhcp/dhcp6.h>
#include <dhcp/option.h>
#include <dhcp/pkt4.h>
#include <dhcp/pkt6.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using dhcp::test::kScapy6;
using dhcp::test::kScapyClient4;
using dhcp::test::packetBytes;
using dhcp::test::packetNamed;

const qel::CIPAddress kMulticast("ff02::1:2");
const qel::CIPAddress kUnset(qel::CIPAddress::UNKNOWN);

qel::host::CHostDHCPContext& context(int family) {
    static const std::string folder = QEL_DHCP_SPEC_DIR;
    auto load = [](int f) {
        const std::string digit = std::to_string(f);
        return std::make_unique<qel::host::CHostDHCPContext>(
            nullptr, f, folder + "/options" + digit + ".specfile",
            folder + "/vendors" + digit + ".specfile");
    };
    static std::unique_ptr<qel::host::CHostDHCPContext> four = load(4), six = load(6);
    return family == 4 ? *four : *six;
}

/// scapy's DISCOVER, padded to 300 bytes after its end option as clients send it.
const std::vector<unsigned char>& discover() {
    static const std::vector<unsigned char> bytes = [] {
        std::vector<unsigned char> b = packetBytes(packetNamed(kScapyClient4, "discover"));
        b.resize(300, 0);
        return b;
    }();
    return bytes;
}

/// scapy's SOLICIT relayed once (interface-id and relay-msg).
const std::vector<unsigned char>& relayedSolicit() {
    static const std::vector<unsigned char> bytes =
        packetBytes(packetNamed(kScapy6, "relay-forward"));
    return bytes;
}

// DHCPv4 DISCOVER

void BM_Qel_Discover_Parse(benchmark::State& state) {
    CDHCP4Packet packet(&context(4), "bench");
    const auto& in = discover();
    for (auto _ : state) {
        packet.serverSetFromRaw(in.data(), in.size(), kUnset);
        benchmark::DoNotOptimize(packet.options().get());
    }
}

void BM_Kea_Discover_Parse(benchmark::State& state) {
    const auto& in = discover();
    for (auto _ : state) {
        isc::dhcp::Pkt4 packet(in.data(), in.size());
        packet.unpack();
        benchmark::DoNotOptimize(packet.getType());
    }
}

void BM_Qel_Discover_Serialize(benchmark::State& state) {
    CDHCP4Packet packet(&context(4), "bench");
    const auto& in = discover();
    packet.serverSetFromRaw(in.data(), in.size(), kUnset);
    for (auto _ : state) {
        uint64_t length = 0;
        benchmark::DoNotOptimize(packet.serializeAsClient(length));
        benchmark::DoNotOptimize(length);
    }
}

void BM_Kea_Discover_Serialize(benchmark::State& state) {
    const auto& in = discover();
    isc::dhcp::Pkt4 packet(in.data(), in.size());
    packet.unpack();
    for (auto _ : state) {
        packet.pack();
        benchmark::DoNotOptimize(packet.getBuffer().getLength());
    }
}

void BM_Qel_Discover_ParseSerialize(benchmark::State& state) {
    CDHCP4Packet packet(&context(4), "bench");
    const auto& in = discover();
    for (auto _ : state) {
        packet.serverSetFromRaw(in.data(), in.size(), kUnset);
        uint64_t length = 0;
        benchmark::DoNotOptimize(packet.serializeAsClient(length));
    }
}

void BM_Kea_Discover_ParseSerialize(benchmark::State& state) {
    const auto& in = discover();
    for (auto _ : state) {
        isc::dhcp::Pkt4 packet(in.data(), in.size());
        packet.unpack();
        packet.pack();
        benchmark::DoNotOptimize(packet.getBuffer().getLength());
    }
}

// Relayed DHCPv6 SOLICIT. A server writes relay layers only around what it sends, so both
// sides write the parsed packet turned into a relayed reply with a server id.

const std::vector<unsigned char> kServerId = {0, 3, 0, 1, 0, 0xaa, 0xbb, 0xcc, 0xdd, 0xee};

// Out of line, so that callgrind can count it on its own (--toggle-collect=*qelAnswer*).
[[gnu::noinline]] void qelAnswer(CDHCP6Packet& packet) {
    COptionFactoryPtr factory = context(6).familyProvider()->optionFactory();
    CValueTypeInserter::replace(static_cast<uint8_t>(7), packet.options()->find(CTagPath(-256)), 0);
    CValueTypeInserter::replace(static_cast<uint8_t>(13),
                                packet.outerRelayOptions()->find(CTagPath(-256)), 0);
    COptionPtr server = factory->createByTag(2, CVendorID(0), nullptr, true);
    CValueTypeInserter::push_back(qel::CHexStore(kServerId.data(), kServerId.size(), "-"), server);
    packet.options()->append(server, CTagPath());
}

[[gnu::noinline]] void keaAnswer(isc::dhcp::Pkt6& packet) {
    packet.setType(DHCPV6_REPLY);
    packet.relay_info_[0].msg_type_ = DHCPV6_RELAY_REPL;
    packet.addOption(isc::dhcp::OptionPtr(new isc::dhcp::Option(
        isc::dhcp::Option::V6, D6O_SERVERID, isc::dhcp::OptionBuffer(kServerId.begin(), kServerId.end()))));
}

void BM_Qel_RelayedSolicit_Parse(benchmark::State& state) {
    CDHCP6Packet packet(&context(6), "bench");
    const auto& in = relayedSolicit();
    for (auto _ : state) {
        packet.clear();
        packet.serverSetFromRaw(in.data(), in.size(), kMulticast);
        benchmark::DoNotOptimize(packet.options().get());
    }
}

void BM_Kea_RelayedSolicit_Parse(benchmark::State& state) {
    const auto& in = relayedSolicit();
    for (auto _ : state) {
        isc::dhcp::Pkt6 packet(in.data(), in.size());
        packet.unpack();
        benchmark::DoNotOptimize(packet.getType());
    }
}

void BM_Qel_RelayedSolicit_Serialize(benchmark::State& state) {
    CDHCP6Packet packet(&context(6), "bench");
    const auto& in = relayedSolicit();
    packet.serverSetFromRaw(in.data(), in.size(), kMulticast);
    qelAnswer(packet);
    for (auto _ : state) {
        uint64_t length = 0;
        benchmark::DoNotOptimize(packet.serializeAsServer(length));
        benchmark::DoNotOptimize(length);
    }
}

void BM_Kea_RelayedSolicit_Serialize(benchmark::State& state) {
    const auto& in = relayedSolicit();
    isc::dhcp::Pkt6 packet(in.data(), in.size());
    packet.unpack();
    keaAnswer(packet);
    for (auto _ : state) {
        packet.pack();
        benchmark::DoNotOptimize(packet.getBuffer().getLength());
    }
}

// The answer alone, on a packet parsed once: each round takes back the server id it appended
// (the last member of the message store), so that every round answers the same parsed packet.
// The header fields get the same values again, which costs what setting them the first time does.
void BM_Qel_RelayedSolicit_Answer(benchmark::State& state) {
    CDHCP6Packet packet(&context(6), "bench");
    const auto& in = relayedSolicit();
    packet.serverSetFromRaw(in.data(), in.size(), kMulticast);
    std::vector<COptionPtr>& members = packet.options()->storage<COptionPtr>();
    for (auto _ : state) {
        qelAnswer(packet);
        members.pop_back();
    }
}

void BM_Kea_RelayedSolicit_Answer(benchmark::State& state) {
    const auto& in = relayedSolicit();
    isc::dhcp::Pkt6 packet(in.data(), in.size());
    packet.unpack();
    for (auto _ : state) {
        keaAnswer(packet);
        packet.delOption(D6O_SERVERID);
    }
}

void BM_Qel_RelayedSolicit_ParseSerialize(benchmark::State& state) {
    CDHCP6Packet packet(&context(6), "bench");
    const auto& in = relayedSolicit();
    for (auto _ : state) {
        packet.clear();
        packet.serverSetFromRaw(in.data(), in.size(), kMulticast);
        qelAnswer(packet);
        uint64_t length = 0;
        benchmark::DoNotOptimize(packet.serializeAsServer(length));
    }
}

void BM_Kea_RelayedSolicit_ParseSerialize(benchmark::State& state) {
    const auto& in = relayedSolicit();
    for (auto _ : state) {
        isc::dhcp::Pkt6 packet(in.data(), in.size());
        packet.unpack();
        keaAnswer(packet);
        packet.pack();
        benchmark::DoNotOptimize(packet.getBuffer().getLength());
    }
}

} // namespace

BENCHMARK(BM_Qel_Discover_Parse);
BENCHMARK(BM_Kea_Discover_Parse);
BENCHMARK(BM_Qel_Discover_Serialize);
BENCHMARK(BM_Kea_Discover_Serialize);
BENCHMARK(BM_Qel_Discover_ParseSerialize);
BENCHMARK(BM_Kea_Discover_ParseSerialize);
BENCHMARK(BM_Qel_RelayedSolicit_Parse);
BENCHMARK(BM_Kea_RelayedSolicit_Parse);
BENCHMARK(BM_Qel_RelayedSolicit_Serialize);
BENCHMARK(BM_Kea_RelayedSolicit_Serialize);
BENCHMARK(BM_Qel_RelayedSolicit_Answer);
BENCHMARK(BM_Kea_RelayedSolicit_Answer);
BENCHMARK(BM_Qel_RelayedSolicit_ParseSerialize);
BENCHMARK(BM_Kea_RelayedSolicit_ParseSerialize);
BENCHMARK_MAIN();
