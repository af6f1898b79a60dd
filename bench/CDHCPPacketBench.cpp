// bench/CDHCPPacketBench.cpp
// Parses and writes a 300-byte DHCPv4 DISCOVER and a relayed DHCPv6 SOLICIT with our packets
// (the host's shipped definitions) and, side by side, the same bytes with Kea's libdhcp++
// (Pkt4/Pkt6 unpack and pack) as a yardstick. Goal: at most half of Kea's time.
// Our side reads as the host does: each family's datagrams into one kept packet, and each answer
// written from one kept packet. The figures of a new packet per datagram, beside them and
// labelled so, show what making one costs. Each figure carries its allocations per iteration
// ("allocs"), counted by the process's operator new.
#include "class_b/dhcp/dhcp_base/CDHCP4Packet.h"
#include "class_b/dhcp/dhcp_base/CDHCP4ReplySkeleton.h"
#include "class_b/dhcp/dhcp_base/CDHCP6Packet.h"
#include "class_b/dhcp/dhcp_base/CIDHCPFamilyProvider.h"
#include "class_b/dhcp/dhcp_base/COption.h"
#include "class_b/dhcp/dhcp_base/COptionFactory.h"
#include "class_b/dhcp/dhcp_base/CValueTypeInserter.h"
#include "class_b/dhcp/dhcp_base/CVendorID.h"
#include "class_b/dhcp/dhcp_base/DHCP4Codes.h"
#include "class_b/dhcp/dhcp_base/tests/support/ScapyPackets.h"
#include "host/dhcp/CHostDHCPContext.h"

#include <benchmark/benchmark.h>
#include <asiolink/io_address.h>
#include <dhcp/dhcp6.h>
#include <dhcp/option.h>
#include <dhcp/pkt4.h>
#include <dhcp/pkt6.h>

#include <cstdlib>
#include <functional>
#include <memory>
#include <new>
#include <string>
#include <vector>

using namespace qel;

namespace {

/// The allocations through operator new on this thread (the framework's and Kea's included):
/// a plain count, as a locked one would add to the time of what allocates.
thread_local uint64_t tAllocations = 0;

/// Reports the allocations of a benchmark's loop (on its thread) as "allocs" per iteration.
class AllocationCount {
public:
    explicit AllocationCount(benchmark::State& state)
        : _state(state), _start(tAllocations) {}
    ~AllocationCount() {
        _state.counters["allocs"] = benchmark::Counter(
            static_cast<double>(tAllocations - _start),
            benchmark::Counter::kAvgIterations);
    }

private:
    benchmark::State& _state;
    uint64_t _start;
};

void* countedAllocation(std::size_t size) {
    ++tAllocations;
    if (void* p = std::malloc(size == 0 ? 1 : size))
        return p;
    throw std::bad_alloc();
}

} // namespace

// The process's allocation functions, counted; the nothrow and aligned forms keep the library's.
void* operator new(std::size_t size) { return countedAllocation(size); }
void* operator new[](std::size_t size) { return countedAllocation(size); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }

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

/// scapy's DISCOVER cut three bytes into its host name, so that the name's length runs past the
/// end: a malformed datagram whose options before the name are still read.
const std::vector<unsigned char>& truncatedDiscover() {
    static const std::vector<unsigned char> bytes = [] {
        std::vector<unsigned char> b = packetBytes(packetNamed(kScapyClient4, "discover"));
        b.resize(b.size() - 4);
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

/// A packet that reads datagrams as the host's front end reads them.
template <class Packet> void readAsHost(Packet& packet, const std::vector<unsigned char>& in) {
    packet.unknownSetFromRaw(in.data(), in.size(), kUnset);
}

template <class Packet> std::unique_ptr<Packet> hostPacket(int family, const char* name) {
    auto packet = std::make_unique<Packet>(&context(family), name);
    packet->setKeepReadFailures(true);
    return packet;
}

/// False, and the benchmark ends with an error, when the host's read of the bytes meets a failure.
template <class Packet>
bool readsClean(benchmark::State& state, int family, const std::vector<unsigned char>& in) {
    auto packet = hostPacket<Packet>(family, "check");
    readAsHost(*packet, in);
    if (packet->readFailures() == 0)
        return true;
    state.SkipWithError("the host's read of the packet fails");
    return false;
}

// DHCPv4 DISCOVER

// Into one kept packet, as the host reads every DHCPv4 datagram.
void BM_Qel_Discover_Parse(benchmark::State& state) {
    auto packet = hostPacket<CDHCP4Packet>(4, "bench");
    const auto& in = discover();
    if (!readsClean<CDHCP4Packet>(state, 4, in))
        return;
    const AllocationCount allocations(state);

    for (auto _ : state) {
        readAsHost(*packet, in);
        benchmark::DoNotOptimize(packet->options().get());
    }
    state.SetLabel("kept packet");
}

/// Each datagram read into a new packet.
template <class Packet>
void parseIntoNewPackets(benchmark::State& state, int family, const std::vector<unsigned char>& in) {
    if (!readsClean<Packet>(state, family, in))
        return;
    const AllocationCount allocations(state);

    for (auto _ : state) {
        auto packet = hostPacket<Packet>(family, "bench");
        readAsHost(*packet, in);
        benchmark::DoNotOptimize(packet->options().get());
    }
    state.SetLabel("new packet");
}

// Into a new packet per datagram, which shows what making one costs.
void BM_Qel_Discover_ParseNewPacket(benchmark::State& state) {
    parseIntoNewPackets<CDHCP4Packet>(state, 4, discover());
}

/// Kea's read of each datagram into a new Pkt4.
void keaParse4(benchmark::State& state, const std::vector<unsigned char>& in) {
    const AllocationCount allocations(state);

    for (auto _ : state) {
        isc::dhcp::Pkt4 packet(in.data(), in.size());
        packet.unpack();
        benchmark::DoNotOptimize(packet.getType());
    }
}

void BM_Kea_Discover_Parse(benchmark::State& state) { keaParse4(state, discover()); }

// A malformed datagram, read as the host reads one: into the kept packet, its failures kept for
// the caller's log (what the option reads meet is thrown and caught on the way).
void BM_Qel_TruncatedDiscover_Parse(benchmark::State& state) {
    auto packet = hostPacket<CDHCP4Packet>(4, "bench");
    const auto& in = truncatedDiscover();
    readAsHost(*packet, in);
    if (packet->readFailures() == 0) {
        state.SkipWithError("the truncated packet reads without a failure");
        return;
    }
    const AllocationCount allocations(state);

    for (auto _ : state) {
        readAsHost(*packet, in);
        benchmark::DoNotOptimize(packet->readFailures());
    }
    state.SetLabel("kept packet");
}

// Kea stops at an option that runs past the end without a failure.
void BM_Kea_TruncatedDiscover_Parse(benchmark::State& state) {
    keaParse4(state, truncatedDiscover());
}

void BM_Qel_Discover_Serialize(benchmark::State& state) {
    CDHCP4Packet packet(&context(4), "bench");
    const auto& in = discover();
    packet.serverSetFromRaw(in.data(), in.size(), kUnset);
    const AllocationCount allocations(state);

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
    const AllocationCount allocations(state);

    for (auto _ : state) {
        packet.pack();
        benchmark::DoNotOptimize(packet.getBuffer().getLength());
    }
}

void BM_Qel_Discover_ParseSerialize(benchmark::State& state) {
    auto packet = hostPacket<CDHCP4Packet>(4, "bench");
    const auto& in = discover();
    if (!readsClean<CDHCP4Packet>(state, 4, in))
        return;
    const AllocationCount allocations(state);

    for (auto _ : state) {
        readAsHost(*packet, in);
        uint64_t length = 0;
        benchmark::DoNotOptimize(packet->serializeAsClient(length));
    }
    state.SetLabel("kept packet");
}

void BM_Kea_Discover_ParseSerialize(benchmark::State& state) {
    const auto& in = discover();
    const AllocationCount allocations(state);

    for (auto _ : state) {
        isc::dhcp::Pkt4 packet(in.data(), in.size());
        packet.unpack();
        packet.pack();
        benchmark::DoNotOptimize(packet.getBuffer().getLength());
    }
}

// The DISCOVER read into the kept packet, then an OFFER made as the host makes a reply: its kept
// reply packet emptied and filled from the query's skeleton, with the message type, the offered address and the server
// id, written as a server writes it.
const char* const kOffered = "192.0.2.10";
const char* const kServer = "192.0.2.1";

void qelAddTop(CDHCP4Packet& packet, int32_t tag, const std::function<void(COptionPtr)>& fill) {
    COptionPtr option = context(4).familyProvider()->optionFactory()->createByTag(
        tag, CVendorID(0), nullptr, true);
    fill(option);
    packet.options()->append(option, CTagPath());
}

[[gnu::noinline]] void qelOffer(const CDHCP4Packet& query, CDHCP4Packet& offer) {
    // Parsed once, as Kea's side parses its addresses before its loop.
    static const qel::CIPAddress offered(kOffered), server(kServer);
    CDHCP4ReplySkeleton::fill(query, offer);
    qelAddTop(offer, DHO_DHCP_MESSAGE_TYPE, [](COptionPtr o) {
        CValueTypeInserter::push_back(static_cast<uint8_t>(DHCPOFFER), o);
    });
    qelAddTop(offer, DHCP4_YIADDR,
              [](COptionPtr o) { CValueTypeInserter::push_back(offered, o); });
    qelAddTop(offer, DHO_DHCP_SERVER_IDENTIFIER,
              [](COptionPtr o) { CValueTypeInserter::push_back(server, o); });
}

void BM_Qel_Discover_ParseOfferSerialize(benchmark::State& state) {
    auto query = hostPacket<CDHCP4Packet>(4, "bench");
    CDHCP4Packet offer(&context(4), "offer");
    const auto& in = discover();
    if (!readsClean<CDHCP4Packet>(state, 4, in))
        return;
    const AllocationCount allocations(state);

    for (auto _ : state) {
        readAsHost(*query, in);
        offer.clear();
        qelOffer(*query, offer);
        uint64_t length = 0;
        benchmark::DoNotOptimize(offer.serializeAsServer(length));
    }
    state.SetLabel("kept query and offer");
}

// A new query and a new offer for each datagram, as a path that keeps no packets makes them.
void BM_Qel_Discover_ParseNewOfferSerialize(benchmark::State& state) {
    const auto& in = discover();
    if (!readsClean<CDHCP4Packet>(state, 4, in))
        return;
    const AllocationCount allocations(state);

    for (auto _ : state) {
        auto query = hostPacket<CDHCP4Packet>(4, "bench");
        readAsHost(*query, in);
        CDHCP4Packet offer(&context(4), "offer");
        qelOffer(*query, offer);
        uint64_t length = 0;
        benchmark::DoNotOptimize(offer.serializeAsServer(length));
    }
    state.SetLabel("new query and offer");
}

void BM_Kea_Discover_ParseOfferSerialize(benchmark::State& state) {
    const auto& in = discover();
    const isc::asiolink::IOAddress offered(kOffered);
    const isc::asiolink::IOAddress server(kServer);
    const isc::dhcp::OptionBuffer serverId(server.toBytes());
    const AllocationCount allocations(state);

    for (auto _ : state) {
        isc::dhcp::Pkt4 query(in.data(), in.size());
        query.unpack();
        isc::dhcp::Pkt4 offer(isc::dhcp::DHCPOFFER, query.getTransid());
        offer.setHWAddr(query.getHWAddr());
        offer.setFlags(query.getFlags());
        offer.setGiaddr(query.getGiaddr());
        offer.setYiaddr(offered);
        offer.addOption(isc::dhcp::OptionPtr(new isc::dhcp::Option(
            isc::dhcp::Option::V4, isc::dhcp::DHO_DHCP_SERVER_IDENTIFIER, serverId)));
        offer.pack();
        benchmark::DoNotOptimize(offer.getBuffer().getLength());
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

// Into one kept packet, as the host reads every DHCPv6 datagram.
void BM_Qel_RelayedSolicit_Parse(benchmark::State& state) {
    auto packet = hostPacket<CDHCP6Packet>(6, "bench");
    const auto& in = relayedSolicit();
    if (!readsClean<CDHCP6Packet>(state, 6, in))
        return;
    const AllocationCount allocations(state);

    for (auto _ : state) {
        readAsHost(*packet, in);
        benchmark::DoNotOptimize(packet->options().get());
    }
    state.SetLabel("kept packet");
}

void BM_Qel_RelayedSolicit_ParseNewPacket(benchmark::State& state) {
    parseIntoNewPackets<CDHCP6Packet>(state, 6, relayedSolicit());
}

void BM_Kea_RelayedSolicit_Parse(benchmark::State& state) {
    const auto& in = relayedSolicit();
    const AllocationCount allocations(state);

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
    const AllocationCount allocations(state);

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
    const AllocationCount allocations(state);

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
    const AllocationCount allocations(state);

    for (auto _ : state) {
        qelAnswer(packet);
        members.pop_back();
    }
}

void BM_Kea_RelayedSolicit_Answer(benchmark::State& state) {
    const auto& in = relayedSolicit();
    isc::dhcp::Pkt6 packet(in.data(), in.size());
    packet.unpack();
    const AllocationCount allocations(state);

    for (auto _ : state) {
        keaAnswer(packet);
        packet.delOption(D6O_SERVERID);
    }
}

void BM_Qel_RelayedSolicit_ParseSerialize(benchmark::State& state) {
    const auto& in = relayedSolicit();
    if (!readsClean<CDHCP6Packet>(state, 6, in))
        return;
    auto packet = hostPacket<CDHCP6Packet>(6, "bench");
    const AllocationCount allocations(state);

    for (auto _ : state) {
        readAsHost(*packet, in);
        qelAnswer(*packet);
        uint64_t length = 0;
        benchmark::DoNotOptimize(packet->serializeAsServer(length));
    }
    state.SetLabel("kept packet");
}

void BM_Qel_RelayedSolicit_ParseSerializeNewPacket(benchmark::State& state) {
    const auto& in = relayedSolicit();
    if (!readsClean<CDHCP6Packet>(state, 6, in))
        return;
    const AllocationCount allocations(state);

    for (auto _ : state) {
        auto packet = hostPacket<CDHCP6Packet>(6, "bench");
        readAsHost(*packet, in);
        qelAnswer(*packet);
        uint64_t length = 0;
        benchmark::DoNotOptimize(packet->serializeAsServer(length));
    }
    state.SetLabel("new packet");
}

void BM_Kea_RelayedSolicit_ParseSerialize(benchmark::State& state) {
    const auto& in = relayedSolicit();
    const AllocationCount allocations(state);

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
BENCHMARK(BM_Qel_Discover_ParseNewPacket);
BENCHMARK(BM_Kea_Discover_Parse);
BENCHMARK(BM_Qel_TruncatedDiscover_Parse);
BENCHMARK(BM_Kea_TruncatedDiscover_Parse);
BENCHMARK(BM_Qel_Discover_Serialize);
BENCHMARK(BM_Kea_Discover_Serialize);
BENCHMARK(BM_Qel_Discover_ParseSerialize);
BENCHMARK(BM_Kea_Discover_ParseSerialize);
BENCHMARK(BM_Qel_Discover_ParseOfferSerialize);
BENCHMARK(BM_Qel_Discover_ParseNewOfferSerialize);
BENCHMARK(BM_Kea_Discover_ParseOfferSerialize);
BENCHMARK(BM_Qel_RelayedSolicit_Parse);
BENCHMARK(BM_Qel_RelayedSolicit_ParseNewPacket);
BENCHMARK(BM_Kea_RelayedSolicit_Parse);
BENCHMARK(BM_Qel_RelayedSolicit_Serialize);
BENCHMARK(BM_Kea_RelayedSolicit_Serialize);
BENCHMARK(BM_Qel_RelayedSolicit_Answer);
BENCHMARK(BM_Kea_RelayedSolicit_Answer);
BENCHMARK(BM_Qel_RelayedSolicit_ParseSerialize);
BENCHMARK(BM_Kea_RelayedSolicit_ParseSerialize);
BENCHMARK(BM_Qel_RelayedSolicit_ParseSerializeNewPacket);
BENCHMARK_MAIN();
