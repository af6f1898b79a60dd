// fuzz/packet4_decode.cpp
// Parses arbitrary bytes as a DHCPv4 datagram received by one side (chosen by the input's first
// byte; the rest is the datagram), with the host's shipped definitions, asks the packet's
// accessors, writes what parsed as a server and as a client and
// parses those bytes again: what parses must write the same bytes again and parse to the same
// options. Refusals are CExceptions; anything else (a crash, a sanitizer report, another
// exception, a trap) is a finding.
#include "class_a/standard/CException.h"
#include "class_b/dhcp/dhcp_base/CDHCP4Packet.h"
#include "fuzz/dhcp_contexts.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

using namespace qel;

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

/// The option lines of the packet's text, sorted: its options whatever their order.
std::vector<std::string> optionLines(CDHCP4Packet& packet) {
    std::vector<std::string> lines;
    std::istringstream text(packet.options()->string());
    for (std::string line; std::getline(text, line);)
        lines.push_back(line);
    std::sort(lines.begin(), lines.end());
    return lines;
}

/// Writes the packet, parses the bytes and, for a client's write, writes again: the second write
/// must give the same bytes and parse to the same options. A server's write is only parsed
/// again: which options it carries, and in which order, follows the parameter request list of
/// the request, which the reply does not carry.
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
    // A write may carry what only its peer explains (vendor options without the vendor class):
    // one that does not read back whole is not compared.
    if (server || back.readFailure() != nullptr)
        return;
    std::vector<uint8_t> second;
    if (!fuzz::written(back, server, second))
        return;
    if (second != first)
        __builtin_trap();
    CDHCP4Packet again(&c, "again");
    try {
        again.unknownSetFromRaw(second.data(), second.size(), kUnset);
    } catch (qel::CException&) {
        __builtin_trap(); // what the same packet wrote parsed once already
    }
    if (optionLines(again) != optionLines(back))
        __builtin_trap();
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
    if (size == 0)
        return 0;
    // An exact copy on the heap, so that reading past the datagram is caught.
    const std::vector<uint8_t> datagram(data + 1, data + size);
    exercise(datagram, data[0] % 3);
    return 0;
}
