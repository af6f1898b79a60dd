// fuzz/packet6_decode.cpp
// Parses arbitrary bytes as a DHCPv6 datagram, relayed or not, received by one side on a
// multicast or a unicast address (chosen by the input's first byte; the rest is the datagram),
// with the host's shipped definitions; asks the packet's
// accessors, writes what parsed as a server and as a client and parses those bytes again. A
// written packet that parses must write the same bytes again. Refusals are CExceptions;
// anything else (a crash, a sanitizer report, another exception, a trap) is a finding.
#include "class_a/standard/CException.h"
#include "class_b/dhcp/dhcp_base/CDHCP6Packet.h"
#include "fuzz/dhcp_contexts.h"

#include <cstddef>
#include <cstdint>
#include <vector>

using namespace qel;

namespace {

const qel::CIPAddress kUnset(qel::CIPAddress::UNKNOWN);
const qel::CIPAddress kMulticast("ff02::1:2");
const qel::CIPAddress kUnicast("2001:db8::1");

void ask(CDHCP6Packet& packet) {
    try {
        (void)packet.string();
        (void)packet.clientIdentifier();
        (void)packet.circuitId();
        (void)packet.clientAddress(kUnicast);
        if (packet.relayCount() > 0) {
            (void)packet.innerRelayOptions()->string();
            (void)packet.outerRelayOptions()->json();
        }
    } catch (qel::CException&) {
    }
}

/// Writes the packet, parses the bytes and writes again: both writes must agree. A server
/// write of the same packet again, which takes the first one's plan, must agree too.
void writeTwice(CDHCP6Packet& packet, bool server) {
    CDHCPContext& c = fuzz::context(6);
    std::vector<uint8_t> first;
    if (!fuzz::written(packet, server, first))
        return;
    std::vector<uint8_t> again;
    if (server && (!fuzz::written(packet, server, again) || again != first))
        __builtin_trap();
    CDHCP6Packet back(&c, "back");
    try {
        back.unknownSetFromRaw(first.data(), first.size(), kUnset);
    } catch (qel::CException&) {
        return;
    }
    ask(back);
    std::vector<uint8_t> second;
    if (fuzz::written(back, server, second) && second != first)
        __builtin_trap();
}

void exercise(const std::vector<uint8_t>& datagram, int side) {
    CDHCP6Packet packet(&fuzz::context(6), "fuzz");
    try {
        switch (side) {
        case 0: packet.unknownSetFromRaw(datagram.data(), datagram.size(), kUnset); break;
        case 1: packet.serverSetFromRaw(datagram.data(), datagram.size(), kMulticast); break;
        case 2: packet.serverSetFromRaw(datagram.data(), datagram.size(), kUnicast); break;
        default: packet.clientSetFromRaw(datagram.data(), datagram.size(), kUnset); break;
        }
    } catch (qel::CException&) {
        ask(packet); // a failed parse keeps what it read
        return;
    }
    ask(packet);
    writeTwice(packet, true);
    writeTwice(packet, false);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0)
        return 0;
    // An exact copy on the heap, so that reading past the datagram is caught.
    const std::vector<uint8_t> datagram(data + 1, data + size);
    exercise(datagram, data[0] % 4);
    return 0;
}
