// bench/leasequery/Bindings.h
#pragma once
// The benchmark's bindings of each family, their pools and their clients, numbered from 0: what
// the host's database, dhcpd's leases and the requestor's queries all derive from.
#include "bench/BenchPools.h"
#include "class_a/standard/CHexStore.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace bench::leasequery {

// The object id of the first binding, whose key is 1.
constexpr int32_t kFirstOID = 101 * 16;
constexpr uint16_t kLeaseDuration = 3600;
constexpr uint8_t kHtypeEthernet = 1;
// DHCPv4 bindings a /24, DHCPv6 bindings a /64.
constexpr int kPerLink4 = 250;
constexpr int kPerLink6 = 250;
constexpr size_t kDuidSize = 10;
// Where a DHCPv4 packet's options start, after the magic cookie.
constexpr size_t kOptionsAt = 240;
// The host part of the address beside binding i's that no pool holds, and of the one in its
// pool that nobody holds.
constexpr uint32_t kUnboundHost = 254;
constexpr uint32_t kFreeHost = 252;

/// The positive count the variable holds, else `otherwise`.
inline int envCount(const char* name, int otherwise) {
    const char* text = std::getenv(name);
    const int value = text != nullptr ? std::atoi(text) : 0;
    return value > 0 ? value : otherwise;
}

/// Seconds since 1970.
inline int64_t now() {
    return std::chrono::duration_cast<std::chrono::seconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
}

/// The i-th binding: 10.<i / 62500>.<i / 250 % 250>.<i % 250 + 2> in the /24 whose relay is .1.
inline uint32_t addressOf(int i) {
    return (10u << 24) | (static_cast<uint32_t>(i / 62500) << 16) |
           (static_cast<uint32_t>(i / kPerLink4 % 250) << 8) |
           static_cast<uint32_t>(i % kPerLink4 + 2);
}
/// Its hardware address: 02-00 and i in four octets.
inline void macOf(int i, unsigned char* mac) {
    const unsigned char bytes[6] = {0x02,
                                    0x00,
                                    static_cast<unsigned char>(i >> 24),
                                    static_cast<unsigned char>(i >> 16),
                                    static_cast<unsigned char>(i >> 8),
                                    static_cast<unsigned char>(i)};
    std::memcpy(mac, bytes, 6);
}
/// Its client identifier as the stored text: type 1 and the hardware address.
inline std::string clientIdOf(int i) {
    unsigned char id[7] = {kHtypeEthernet};
    macOf(i, id + 1);
    return qel::CHexStore(id, sizeof id, "-").string();
}

/// The i-th DHCPv6 binding: 2001:db8:0:<i / 250>::<i % 250 + 2> in the /64 whose relay is ::1,
/// or the address `host` of that /64.
inline void address6Of(int i, unsigned char* address, int host = -1) {
    std::memset(address, 0, 16);
    const unsigned char prefix[4] = {0x20, 0x01, 0x0d, 0xb8};
    std::memcpy(address, prefix, 4);
    const int link = i / kPerLink6;
    address[6] = static_cast<unsigned char>(link >> 8);
    address[7] = static_cast<unsigned char>(link);
    const int last = host >= 0 ? host : i % kPerLink6 + 2;
    address[14] = static_cast<unsigned char>(last >> 8);
    address[15] = static_cast<unsigned char>(last);
}
/// The address's text: the stored (zero-padded) form, else the usual one.
inline std::string address6Text(const unsigned char* address, bool stored) {
    char text[48];
    if (!stored)
        return ::inet_ntop(AF_INET6, address, text, sizeof text);
    std::snprintf(text, sizeof text,
                  "%02x%02x:%02x%02x:%02x%02x:%02x%02x:%02x%02x:%02x%02x:%02x%02x:%02x%02x",
                  address[0], address[1], address[2], address[3], address[4], address[5],
                  address[6], address[7], address[8], address[9], address[10], address[11],
                  address[12], address[13], address[14], address[15]);
    return text;
}
/// The client's DUID: a DUID-LL of binding i's hardware address.
inline void duidOf(int i, unsigned char* duid) {
    const unsigned char type[4] = {0, 3, 0, 1};
    std::memcpy(duid, type, 4);
    macOf(i, duid + 4);
}

/// The DHCPv4 pools: "net-<a>-<b>" for each /24 of bindings (10.a.b.2 to 10.a.b.253, relay
/// 10.a.b.1): the last two addresses bound to nobody.
inline std::vector<BenchPool> pools4(int count) {
    std::vector<BenchPool> pools;
    for (int subnet = 0; subnet * kPerLink4 < count; ++subnet) {
        const std::string a = std::to_string(subnet / 250);
        const std::string b = std::to_string(subnet % 250);
        const std::string net = "10." + a + "." + b + ".";
        pools.push_back({"net-" + a + "-" + b, net + "2", net + "253", net + "1", 24});
    }
    return pools;
}

/// The DHCPv6 pools: "net6-<n>" for each /64 of bindings (::2 to ::253, relay ::1, preferred
/// lifetime 1800 of 3600 s).
inline std::vector<BenchPool> pools6(int count) {
    std::vector<BenchPool> pools;
    for (int link = 0; link * kPerLink6 < count; ++link) {
        unsigned char first[16], last[16], relay[16];
        address6Of(link * kPerLink6, first, 2);
        address6Of(link * kPerLink6, last, kPerLink6 + 3);
        address6Of(link * kPerLink6, relay, 1);
        pools.push_back({"net6-" + std::to_string(link), address6Text(first, false),
                         address6Text(last, false), address6Text(relay, false), 64, 1800});
    }
    return pools;
}

} // namespace bench::leasequery
