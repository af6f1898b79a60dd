// fuzz/packet4_decode.cpp
// Parses arbitrary bytes as a DHCPv4 datagram received by either side, with the host's shipped
// definitions, asks the packet's accessors, writes what parsed as a server and as a client and
// parses those bytes again: what parses must write the same bytes again and parse to the same
// options. Refusals are CExceptions; anything else (a crash, a sanitizer report, another
// exception, a trap) is a finding.
#include "class_a/standard/CException.h"
#include "class_b/dhcp/dhcp_base/CDHCP4Packet.h"
#include "fuzz/dhcp_contexts.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace {

const qel::CIPAddress kUnset(qel::CIPAddress::UNKNOWN);

void ask(CDHCP4Packet& packet) {
    try {
        (void)packet.string();
        (void)packet.clientIdentifier();
        (void)packet.remoteId();
        (void)packet.circuitId();
        (void)packet.subscriberId();
        (void)packet.messageType().text();
    } catch (qel::CException&) {
    }
    std::vector<int> codes;
    (void)packet.relayCount();
    (void)packet.remoteIdText();
    (void)packet.leaseTimeText();
    (void)packet.isBroadcast();
    packet.parameterRequestList(codes);
}

/// Writes the packet, parses the bytes and writes again: the second parse must read the same
/// options and the second write the same bytes.
void writeTwice(CDHCP4Packet& packet, bool server) {
    CDHCPContext& c = fuzz::context(4);
    std::vector<uint8_t> first;
    if (!fuzz::written(packet, server, first))
        return;
    CDHCP4Packet back(&c, "back");
    back.setKeepReadFailures(true);
    try {
        back.unknownSetFromRaw(first.data(), first.size(), kUnset);
    } catch (qel::CException&) {
        return;
    }
    ask(back);
    // A reply may carry what only its request explains (vendor options without the vendor
    // class of the client): a write that does not read back whole is not compared.
    if (back.readFailure() != nullptr)
        return;
    std::vector<uint8_t> second;
    if (!fuzz::written(back, server, second))
        return;
    if (second != first)
        __builtin_trap();
    CDHCP4Packet again(&c, "again");
    try {
        again.unknownSetFromRaw(second.data(), second.size(), kUnset);
        if (again.options()->string() != back.options()->string())
            __builtin_trap();
    } catch (qel::CException&) {
        __builtin_trap(); // the same bytes parsed once already
    }
}

void exercise(const std::vector<uint8_t>& datagram, int side) {
    CDHCPContext& c = fuzz::context(4);
    CDHCP4Packet packet(&c, "fuzz");
    try {
        if (side == 0) packet.unknownSetFromRaw(datagram.data(), datagram.size(), kUnset);
        if (side == 1) packet.serverSetFromRaw(datagram.data(), datagram.size(), kUnset);
        if (side == 2) packet.clientSetFromRaw(datagram.data(), datagram.size(), kUnset);
    } catch (qel::CException&) {
        return;
    }
    ask(packet);
    for (bool server : {true, false})
        writeTwice(packet, server);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // An exact copy on the heap, so that reading past the datagram is caught.
    const std::vector<uint8_t> datagram(data, data + size);
    for (int side = 0; side < 3; ++side) exercise(datagram, side);
    return 0;
}
