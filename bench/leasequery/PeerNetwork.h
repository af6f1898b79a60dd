// bench/leasequery/PeerNetwork.h
#pragma once
#include "host/tests/support/ProgramRun.h"

#include <dirent.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <stdexcept>
#include <string>
#include <tuple>
#include <vector>

namespace bench::leasequery {

/// Two network namespaces of this process's own, the peer server's and its requestor's, joined by
/// a veth pair, on benchmarking addresses (198.18.0.0/15, 2001:2::/48): dhcpd serves neither
/// family on loopback (it refuses the device type). Nothing is added to the namespace the
/// benchmark runs in. Removed with the object.
class PeerNetwork {
public:
    static constexpr const char* kServer4 = "198.18.0.1";
    static constexpr const char* kRequestor4 = "198.18.0.9";
    static constexpr const char* kServer6 = "2001:2::1";
    static constexpr const char* kRequestor6 = "2001:2::9";

    PeerNetwork() {
        const std::string id = std::to_string(::getpid());
        _server = "qel-lq-" + id + "-s";
        _requestor = "qel-lq-" + id + "-r";
        _link = "qlq" + id + "s";
        const std::string other = "qlq" + id + "r";
        removeStale();
        try {
            for (const std::string& ns : {_server, _requestor}) {
                ip({"netns", "add", ns});
                _made.push_back(ns);
                // Addresses usable at once: no duplicate detection on a link of two.
                for (const char* conf : {"all", "default"})
                    ip({"netns", "exec", ns, "sysctl", "-qw",
                        std::string("net.ipv6.conf.") + conf + ".accept_dad=0"});
                ip({"-n", ns, "link", "set", "lo", "up"});
            }
            ip({"link", "add", _link, "netns", _server, "type", "veth", "peer", "name", other,
                "netns", _requestor});
            for (const auto& [ns, dev, v4, v6] :
                 {std::tuple<std::string, std::string, std::string, std::string>{
                      _server, _link, kServer4, kServer6},
                  {_requestor, other, kRequestor4, kRequestor6}}) {
                ip({"-n", ns, "addr", "add", v4 + "/24", "dev", dev});
                ip({"-n", ns, "addr", "add", v6 + "/64", "dev", dev, "nodad"});
                ip({"-n", ns, "link", "set", dev, "up"});
            }
        } catch (...) {
            remove();
            throw;
        }
    }
    ~PeerNetwork() { remove(); }
    PeerNetwork(const PeerNetwork&) = delete;
    PeerNetwork& operator=(const PeerNetwork&) = delete;

    const std::string& serverNamespace() const { return _server; }
    const std::string& requestorNamespace() const { return _requestor; }
    /// The server's interface.
    const std::string& link() const { return _link; }

private:
    static void ip(const std::vector<std::string>& args) {
        const qel::host::test::ProgramRun run = qel::host::test::runProgram(args, {}, "ip");
        if (run.status != 0)
            throw std::runtime_error("ip " + args[0] + " " + args[1] + ": " + run.err);
    }
    // The namespaces of a run that was killed before it could remove them: named after a
    // process that no longer runs.
    static void removeStale() {
        DIR* folder = ::opendir("/run/netns");
        if (folder == nullptr)
            return;
        std::vector<std::string> stale;
        while (const dirent* entry = ::readdir(folder)) {
            const std::string name = entry->d_name;
            char* end = nullptr;
            if (name.rfind("qel-lq-", 0) != 0)
                continue;
            const long pid = std::strtol(name.c_str() + 7, &end, 10);
            if (pid > 0 && (std::strcmp(end, "-s") == 0 || std::strcmp(end, "-r") == 0) &&
                ::kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH)
                stale.push_back(name);
        }
        ::closedir(folder);
        for (const std::string& ns : stale)
            removeNamespace(ns);
    }
    // Deleting a namespace deletes its end of the pair, and so the pair.
    void remove() {
        for (const std::string& ns : _made)
            removeNamespace(ns);
        _made.clear();
    }
    static void removeNamespace(const std::string& ns) {
        qel::host::test::runProgram({"netns", "delete", ns}, {}, "ip");
    }

    std::string _server, _requestor, _link;
    std::vector<std::string> _made;
};

/// The one network of the process, made when first asked for.
inline PeerNetwork& peerNetwork() {
    static PeerNetwork network;
    return network;
}

} // namespace bench::leasequery
