// host/dhcp/tests/MutationRunTest.cpp
// A seeded mutation run over the named scapy datagrams and the captures: each mutant that reads
// is written by the side that sends it and read again, and must read as the same packet, but for
// what the rules of that side's write leave out or make anew. The run here is short;
// fuzz/mutation_figure.sh runs 200,000 mutants (QEL_MUTATIONS) and prints the figure.
#include "class_b/dhcp/dhcp_base/CDHCP4Packet.h"
#include "class_b/dhcp/dhcp_base/CDHCP6Packet.h"
#include "class_b/dhcp/dhcp_base/tests/support/CapturedPackets.h"
#include "fuzz/dhcp_contexts.h"
#include "host/dhcp/tests/support/ShippedContext.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <cstdlib>
#include <iostream>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <vector>

using namespace qel;

using namespace dhcp::test;

namespace {

const qel::CIPAddress kUnset(qel::CIPAddress::UNKNOWN);
const qel::CIPAddress kMulticast("ff02::1:2");

struct Outcome {
    uint64_t read = 0;         // mutants that read
    uint64_t refused = 0;      // of those, writes that refused the packet
    uint64_t inconsistent = 0; // writes that read back as another packet, or not at all
};

/// The packet's option lines, sorted, without those of the names given (a relay layer's
/// "msg-type" as "relay msg-type").
std::vector<std::string> lines(const std::string& text, const std::set<std::string>& leftOut) {
    std::vector<std::string> out;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        const std::string name = line.substr(0, line.find(" = "));
        const std::string last = name.substr(name.rfind(' ') + 1);
        if (leftOut.count(last) == 0 &&
            (name.compare(0, 6, "relay-") != 0 || leftOut.count("relay " + last) == 0))
            out.push_back(line);
    }
    std::sort(out.begin(), out.end());
    return out;
}

/// Option names of the shipped definitions that a side's write leaves out or makes anew: a
/// client's write leaves the lease times to the server; a server's leaves out what only clients
/// send and what only a request asks for, makes the renewal and rebinding times from the lease
/// time and, without the vendor class, cannot explain vendor options.
const std::set<std::string> kClientWrite4 = {"dhcp-lease-time", "dhcp-renewal-time",
                                             "dhcp-rebinding-time"};
const std::set<std::string> kServerWrite4 = {
    "dhcp-requested-address", "dhcp-parameter-request-list", "dhcp-max-message-size",
    "vendor-class-identifier", "dhcp-client-identifier", "dhcp-renewal-time",
    "dhcp-rebinding-time", "vendor-encapsulated-options"};
// A server answers a relayed message through relay-reply layers.
const std::set<std::string> kWrite6 = {"relay msg-type"};
const std::set<std::string> kBootpReply4 = [] {
    std::set<std::string> names = kServerWrite4;
    names.insert("dhcp-lease-time"); // a reply without a message type is a BOOTP one
    return names;
}();

template <class Packet>
void check(CDHCPContext& context, const std::vector<unsigned char>& datagram,
           const qel::CIPAddress& destination, Outcome& outcome, bool show) {
    Packet packet(&context, "mutant");
    try {
        packet.unknownSetFromRaw(datagram.data(), datagram.size(), destination);
    } catch (qel::CException&) {
        return;
    }
    ++outcome.read;
    bool server = false;
    const std::set<std::string>* leftOut = &kWrite6;
    if constexpr (std::is_same_v<Packet, CDHCP4Packet>) {
        server = datagram[0] == 2;
        // A server's nak carries little more than who sends it.
        COptionPtr type;
        if (server && packet.options()->findInstance(CTagPath(53u), type) >= 0 &&
            type->valueCount() == 1 && type->storage<uint8_t>().front() == 6)
            return;
        leftOut = !server ? &kClientWrite4
                  : packet.options()->findInstance(CTagPath(53u), type) >= 0 ? &kServerWrite4
                                                                              : &kBootpReply4;
    } else {
        const uint8_t type = datagram[0];
        // A server's messages, and the relayed ones it answers.
        server = type == 2 || type == 7 || type == 10 || type == 12 || type == 13 || type == 15;
    }
    std::vector<uint8_t> first;
    if (!fuzz::written(packet, server, first)) {
        ++outcome.refused;
        return;
    }
    Packet back(&context, "back");
    std::string read, again = "(refused)";
    try {
        read = packet.string();
        back.unknownSetFromRaw(first.data(), first.size(), destination);
        again = back.string();
    } catch (qel::CException&) {
    }
    if (lines(read, *leftOut) == lines(again, *leftOut))
        return;
    ++outcome.inconsistent;
    if (show) {
        // What differs: the lines of either reading that the other lacks.
        const std::vector<std::string> a = lines(read, *leftOut), b = lines(again, *leftOut);
        std::vector<std::string> lost, added;
        std::set_difference(a.begin(), a.end(), b.begin(), b.end(), std::back_inserter(lost));
        std::set_difference(b.begin(), b.end(), a.begin(), a.end(), std::back_inserter(added));
        std::cout << "inconsistent " << (server ? "server " : "client ") << hex(datagram) << "\n";
        for (const std::string& line : lost) std::cout << "  - " << line << "\n";
        for (const std::string& line : added) std::cout << "  + " << line << "\n";
    }
}

/// One mutant of a seed: a few byte changes, insertions, deletions, repeats and cuts.
std::vector<unsigned char> mutant(std::vector<unsigned char> bytes, std::mt19937_64& random,
                                  size_t keep) {
    const int steps = 1 + static_cast<int>(random() % 4);
    for (int i = 0; i < steps && bytes.size() > keep; ++i) {
        const size_t at = keep + random() % (bytes.size() - keep);
        static const uint8_t kEdges[] = {0, 1, 2, 3, 4, 0x7f, 0x80, 0xfe, 0xff};
        switch (random() % 6) {
        case 0: bytes[at] = static_cast<uint8_t>(random()); break;
        case 1: bytes[at] = kEdges[random() % std::size(kEdges)]; break;
        case 2: bytes[at] = static_cast<uint8_t>(bytes[at] + (random() % 2 == 0 ? 1 : -1)); break;
        case 3: bytes.insert(bytes.begin() + static_cast<std::ptrdiff_t>(at),
                             static_cast<uint8_t>(random())); break;
        case 4: bytes.erase(bytes.begin() + static_cast<std::ptrdiff_t>(at),
                            bytes.begin() + static_cast<std::ptrdiff_t>(
                                std::min(bytes.size(), at + 1 + random() % 4)));
            break;
        default: {
            const size_t end = std::min(bytes.size(), at + 1 + random() % 8);
            const std::vector<unsigned char> run(bytes.begin() + static_cast<std::ptrdiff_t>(at),
                                                 bytes.begin() + static_cast<std::ptrdiff_t>(end));
            bytes.insert(bytes.begin() + static_cast<std::ptrdiff_t>(end), run.begin(), run.end());
        }
        }
    }
    return bytes;
}

TEST(MutationRun, WhatReadsWritesBackAsTheSamePacket) {
    const char* wanted = std::getenv("QEL_MUTATIONS");
    const uint64_t total = wanted != nullptr ? std::strtoull(wanted, nullptr, 10) : 20000;
    const bool show = std::getenv("QEL_MUTATIONS_SHOW") != nullptr;
    const auto context4 = shipped(4);
    const auto context6 = shipped(6);
    std::vector<std::vector<unsigned char>> seeds4, seeds6;
    for (const NamedPacket& row : kScapyClient4) seeds4.push_back(packetBytes(row));
    for (const NamedPacket& row : kScapyServer4) seeds4.push_back(packetBytes(row));
    for (const NamedPacket& row : kScapyEdge4) seeds4.push_back(packetBytes(row));
    for (const NamedPacket& row : kScapy6) seeds6.push_back(packetBytes(row));
    for (const NamedPacket& row : kCaptured4) seeds4.push_back(packetBytes(row));
    for (const NamedPacket& row : kCaptured6) seeds6.push_back(packetBytes(row));
    std::mt19937_64 random(20260101);
    Outcome outcome;
    for (uint64_t i = 0; i < total; ++i) {
        if (i % 2 == 0) {
            // The option area only: a mutant of the fixed part reads as another header.
            const auto& seed = seeds4[random() % seeds4.size()];
            check<CDHCP4Packet>(*context4, mutant(seed, random, 240), kUnset, outcome, show);
        } else {
            const auto& seed = seeds6[random() % seeds6.size()];
            check<CDHCP6Packet>(*context6, mutant(seed, random, 1), kMulticast, outcome, show);
        }
    }
    std::cout << "mutants " << total << ", read " << outcome.read << ", writes refused "
              << outcome.refused << ", inconsistent " << outcome.inconsistent << "\n";
    // At most 20 of 200,000.
    EXPECT_LE(outcome.inconsistent * 10000, total * 1);
}

} // namespace
