// bench/leasequery/DhcpdPeer.h
#pragma once
// dhcpd as the yardstick: the same bindings in its own configuration and leases file, serving
// in the benchmark's own network namespaces.
#include "bench/leasequery/Bindings.h"
#include "bench/leasequery/DhcpdLogSink.h"
#include "bench/leasequery/InNamespace.h"
#include "bench/leasequery/PeerNetwork.h"
#include "bench/leasequery/ProcessUsage.h"
#include "bench/leasequery/Requestor.h"
#include "class_a/standard/CHexStore.h"
#include "class_a/standard/tests/support/TemporaryFolder.h"
#include "host/tests/support/HostProcess.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/types.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fstream>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace bench::leasequery {

// A time in the form a dhcpd leases file holds it (weekday, UTC date and time).
inline std::string leaseTime(int64_t seconds) {
    const time_t at = static_cast<time_t>(seconds);
    std::tm parts{};
    ::gmtime_r(&at, &parts);
    char text[32];
    std::strftime(text, sizeof text, "%w %Y/%m/%d %H:%M:%S", &parts);
    return text;
}

// dhcpd's mount namespace: a /dev of its own with the devices it opens and the log socket.
inline constexpr const char* kDhcpdDevices = R"sh(socket=$1; shift
mount -t tmpfs -o mode=0755 tmpfs /dev &&
mknod -m 0666 /dev/null c 1 3 && mknod -m 0666 /dev/zero c 1 5 &&
mknod -m 0444 /dev/random c 1 8 && mknod -m 0444 /dev/urandom c 1 9 &&
: > /dev/log && mount --bind "$socket" /dev/log && exec "$@")sh";

/// dhcpd (QEL_BENCH_DHCPD) serving one family with the bindings the host's database holds for it,
/// from a configuration and leases file of its own: DHCPv4 the same addresses, hardware addresses,
/// client identifiers and host names in a pool per /24; DHCPv6 the same ia_na addresses, DUIDs and
/// IAIDs, with the pools' lifetimes, in a range per /64. Started in the server's namespace; ready
/// once it has kept every lease and serves.
class DhcpdPeer {
public:
    DhcpdPeer(const PeerNetwork& network, int count, int family)
        : _family(family), _folder("qel-lq-peer") {
        const int64_t stamp = now();
        std::ofstream config(_folder.path("dhcpd.conf")), leases(_folder.path("dhcpd.leases"));
        config << "allow leasequery;\nauthoritative;\ndefault-lease-time " << kLeaseDuration
               << ";\nmax-lease-time " << kLeaseDuration << ";\n";
        if (family == 4)
            write4(config, leases, count, stamp);
        else
            write6(config, leases, count, stamp);
        config.close();
        leases.close();
        if (!config || !leases)
            throw std::runtime_error("cannot write the dhcpd files in " + _folder.path());
        _log = std::make_unique<DhcpdLogSink>(_folder.path("log"));
        InNamespace in(network.serverNamespace());
        // In a mount namespace of its own (private: nothing reaches the system's), whose /dev has
        // the log socket; the shell ends in dhcpd itself, whose CPU time is counted.
        _dhcpd = std::make_unique<qel::host::test::HostProcess>(
            std::vector<std::string>{
                "--mount", "--propagation", "private", "sh", "-c", kDhcpdDevices, "dhcpd",
                _folder.path("log"), std::getenv("QEL_BENCH_DHCPD"), "-" + std::to_string(family),
                "-f", "-q", "-cf", _folder.path("dhcpd.conf"), "-lf", _folder.path("dhcpd.leases"),
                "-pf", _folder.path("dhcpd.pid"), network.link()},
            "unshare");
        const pid_t pid = _dhcpd->pid();
        const std::string kept =
            "Wrote " + std::to_string(count) +
            (family == 4 ? " leases to leases file." : " NA, 0 TA, 0 PD leases to lease file.");
        if (pid <= 0 ||
            !_log->waitForLines({kept, "Server starting service."}, [pid] { return ended(pid); }))
            throw std::runtime_error("dhcpd did not start with every lease: " + _log->kept() +
                                     _dhcpd->outputNow());
    }
    ~DhcpdPeer() {
        _dhcpd->signal(SIGTERM);
        _dhcpd->wait();
    }
    DhcpdPeer(const DhcpdPeer&) = delete;
    DhcpdPeer& operator=(const DhcpdPeer&) = delete;

    pid_t pid() const { return _dhcpd->pid(); }
    /// From the requestor's namespace; dhcpd answers a DHCPv4 relay at giaddr on the server
    /// port, a DHCPv6 requestor on the client port.
    static Endpoints endpoints(int family) {
        return family == 4 ? Endpoints{PeerNetwork::kRequestor4, 67, PeerNetwork::kServer4, 67}
                           : Endpoints{PeerNetwork::kRequestor6, 546, PeerNetwork::kServer6, 547};
    }
    Endpoints endpoints() const { return endpoints(_family); }

private:
    static std::string hex(const unsigned char* bytes, size_t size) {
        return qel::CHexStore(bytes, size, ":").string();
    }
    static void write4(std::ofstream& config, std::ofstream& leases, int count, int64_t stamp) {
        config << "subnet 198.18.0.0 netmask 255.255.255.0 { }\n";
        for (const bench::BenchPool& pool : pools4(count)) {
            // The /24 of the pool's relay.
            in_addr net{};
            ::inet_pton(AF_INET, pool.relay.c_str(), &net);
            net.s_addr &= htonl(0xFFFFFF00u);
            char text[INET_ADDRSTRLEN];
            config << "subnet " << ::inet_ntop(AF_INET, &net, text, sizeof text)
                   << " netmask 255.255.255.0 {\n  option routers " << pool.relay
                   << ";\n  pool { range " << pool.first << " " << pool.last << "; }\n}\n";
        }
        for (int i = 0; i < count; ++i) {
            const uint32_t address = htonl(addressOf(i));
            char text[INET_ADDRSTRLEN];
            unsigned char id[7] = {kHtypeEthernet};
            macOf(i, id + 1);
            const int64_t commit = stamp - i % 1800;
            leases << "lease " << ::inet_ntop(AF_INET, &address, text, sizeof text)
                   << " {\n  starts " << leaseTime(commit) << ";\n  ends "
                   << leaseTime(commit + kLeaseDuration) << ";\n  cltt " << leaseTime(commit)
                   << ";\n  binding state active;\n  next binding state free;\n"
                   << "  hardware ethernet " << hex(id + 1, 6) << ";\n  uid " << hex(id, 7)
                   << ";\n  client-hostname \"pc-" << i << "\";\n}\n";
        }
    }
    static void write6(std::ofstream& config, std::ofstream& leases, int count, int64_t stamp) {
        config << "preferred-lifetime 1800;\nsubnet6 2001:2::/64 { }\n";
        int link = 0;
        for (const bench::BenchPool& pool : pools6(count)) {
            unsigned char prefix[16];
            address6Of(kPerLink6 * link++, prefix, 0);
            config << "subnet6 " << address6Text(prefix, false) << "/64 { range6 " << pool.first
                   << " " << pool.last << "; }\n";
        }
        // The key of an ia_na is its IAID in the server's own byte order, then the DUID.
        leases << "authoring-byte-order "
               << (__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__ ? "little" : "big") << "-endian;\n";
        for (int i = 0; i < count; ++i) {
            const uint32_t iaid = 1;
            unsigned char key[4 + kDuidSize], address[16];
            std::memcpy(key, &iaid, 4);
            duidOf(i, key + 4);
            address6Of(i, address);
            char octal[5];
            leases << "ia-na \"";
            for (unsigned char byte : key) {
                std::snprintf(octal, sizeof octal, "\\%03o", byte);
                leases << octal;
            }
            const int64_t commit = stamp - i % 1800;
            leases << "\" {\n  cltt " << leaseTime(commit) << ";\n  iaaddr "
                   << address6Text(address, false)
                   << " {\n    binding state active;\n    preferred-life 1800;\n    max-life "
                   << kLeaseDuration << ";\n    ends " << leaseTime(commit + kLeaseDuration)
                   << ";\n  }\n}\n";
        }
    }

    int _family;
    qel::test::TemporaryFolder _folder;
    std::unique_ptr<DhcpdLogSink> _log;
    std::unique_ptr<qel::host::test::HostProcess> _dhcpd;
};

/// True when a server answers a query of the family on the network within 300 ms.
inline bool answered(const PeerNetwork& network, int family) {
    std::unique_ptr<Requestor> probe;
    {
        InNamespace in(network.requestorNamespace());
        probe = std::make_unique<Requestor>(family, DhcpdPeer::endpoints(family), false);
    }
    probe->send(family == 4 ? Kind::Address : Kind::Address6, 0, 1);
    return !probe->silence(300).empty();
}

/// The peer holding `count` bindings of the family, started in the one network. One peer of a
/// family runs at a time (dhcpd -4 and dhcpd -6 answer different queries): the family's one
/// before is stopped first, and the new one starts only on a link where no server answers the
/// family's queries, so that exactly one does.
inline DhcpdPeer& peerFor(int count, int family) {
    PeerNetwork& network = peerNetwork();
    // After the network, so that dhcpd ends before its namespace goes.
    static std::map<int, std::pair<int, std::unique_ptr<DhcpdPeer>>> peers;
    auto& [held, peer] = peers[family];
    if (peer == nullptr || held != count) {
        peer.reset();
        if (answered(network, family))
            throw std::runtime_error("a server answers on the link before dhcpd starts");
        held = count;
        peer = std::make_unique<DhcpdPeer>(network, count, family);
    }
    return *peer;
}

} // namespace bench::leasequery
