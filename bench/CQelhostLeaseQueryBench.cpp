// bench/CQelhostLeaseQueryBench.cpp
// Lease queries through a running qelhost (the database and lease-query plug-ins, both families
// on loopback) at 10,000 and 100,000 stored bindings of each family, and 1,000,000 when
// QEL_BENCH_MILLION is set. DHCPv4: one requestor, a relay on 127.0.0.9 with giaddr set, sends a
// bounded count of queries (QEL_BENCH_QUERIES, 20,000 by default) by address, by client
// identifier and by MAC address; DHCPv6: a requestor on ::1 sends them by address and by client
// id (the client's DUID, on any link). Each query is for a binding picked across the whole
// table, sent one after another (window 1) or with up to 8 in flight (window 8), and every answer
// is checked to name the binding as an active lease. Reported: answers per second, and the host's
// CPU time and read calls on files per answer. As a server's leases, every DHCPv4 binding lies in
// the pool of its /24 and keeps its client's host name as an option, every DHCPv6 binding (an
// ia_na address) in the pool of its /64, which grants a preferred lifetime of its own; the pools
// and the built-in domains stored through their classes. With QEL_BENCH_PACKETS set, every DHCPv4
// binding also has the acknowledgement it was granted stored as its 'request/ack' packet, as a
// server that stores packets ("pktstore.packet_types") keeps them, and the answers carry its
// options.
// The argument "by" names the kind: 0 DHCPv4 by address, 1 by client identifier, 2 by MAC
// address, 3 DHCPv6 by address, 4 by client id; 5 DHCPv4 and 6 DHCPv6 by an address beside a
// binding's that is bound to nobody and lies in no pool (DHCPv4's .254 of the /24, DHCPv6's
// ::fe of the /64), answered as unknown (DHCPLEASEUNKNOWN, NotConfigured); 7 DHCPv4 and 8 DHCPv6
// by an address of the binding's pool that is bound to nobody (.252, ::fc), answered as
// unassigned (DHCPLEASEUNASSIGNED, a success without client data); these four window 1 only.
// With QEL_BENCH_DHCPD naming a dhcpd binary (4.4), BM_LeaseQueryThroughDhcpd asks the same
// queries, with the same checks, of that server holding the same bindings in its leases file (one
// process a family, in network namespaces of the benchmark's own, run as root; one a family at
// a time, each stopped before the family's next starts), and reports its CPU time per answer as
// peer_cpu_us_per_answer: pin the whole process (taskset) to pin dhcpd too. A second answer to
// any query, from either server, fails the run.
// The parts are in bench/leasequery/: the bindings, the rows stored for them, the host under
// measure, the requestor and its checks, and dhcpd with its network.
#include "bench/leasequery/Bindings.h"
#include "bench/leasequery/DhcpdPeer.h"
#include "bench/leasequery/InNamespace.h"
#include "bench/leasequery/PeerNetwork.h"
#include "bench/leasequery/ProcessUsage.h"
#include "bench/leasequery/QelhostServer.h"
#include "bench/leasequery/Requestor.h"
#include "class_a/standard/CException.h"

#include <benchmark/benchmark.h>

#include <sys/types.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <exception>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

using namespace bench::leasequery;

namespace {

// The server `make` returns, or none when it cannot start: the benchmark is skipped with why.
template <class Make>
auto started(benchmark::State& state, const Make& make) -> decltype(&make()) {
    try {
        return &make();
    } catch (qel::CException& e) {
        state.SkipWithError((e.text() + " " + e.reason().text() + " (" + e.method() + ")").c_str());
    } catch (const std::exception& e) {
        state.SkipWithError(e.what());
    }
    return nullptr;
}

/// Queries of the benchmark's kind through `requestor` to `server`, which holds `count`
/// bindings, every answer checked; the first time for the server and family, as many queries of
/// each of `warmKinds` first, and with `wholeTable` the first of them for every binding.
/// Reported: answers per second, and per answer the server's CPU time and read calls on files as
/// `who`_cpu_us_per_answer and `who`_reads_per_answer.
void askAndCheck(benchmark::State& state, Requestor& requestor, pid_t server, int count,
                 const std::vector<Kind>& warmKinds, bool wholeTable, const char* who,
                 pid_t database = 0) {
    const Kind kind = static_cast<Kind>(state.range(1));
    // Up to `window` queries in flight, as relays that do not wait for each other send them.
    const size_t window = static_cast<size_t>(state.range(2));
    std::vector<std::pair<uint32_t, int>> inFlight;
    // A fixed step through the table, co-prime with its size, reaches every part of it.
    const int64_t step = 7919;
    int64_t next = 0;
    // Within DHCPv6's 24 bits.
    static uint32_t xid = 0;
    if (xid >= 0xFFFF00u)
        xid = 0;
    const auto ask = [&](Kind of) {
        next = (next + step) % count;
        requestor.send(of, static_cast<int>(next), ++xid);
        inFlight.emplace_back(xid, static_cast<int>(next));
    };
    // The server's caches first hold what a server's hold after a while of answering: as many
    // queries of each kind, from a part of the table no benchmark starts at. A server that has
    // run a while has read every binding (each client renews every half lease), and so has its
    // database's page cache where the cache can hold them: with `wholeTable`, the first kind
    // asks for every binding once.
    static std::set<std::pair<pid_t, bool>> warm;
    if (warm.insert({server, dhcpv6(kind)}).second) {
        for (Kind each : warmKinds) {
            next = count * 6 / 7;
            int64_t n = envCount("QEL_BENCH_QUERIES", 20000);
            if (wholeTable && each == warmKinds.front())
                n = std::max<int64_t>(n, count);
            for (; n > 0 || !inFlight.empty();) {
                for (; n > 0 && inFlight.size() < 8; --n)
                    ask(each);
                int i = 0;
                if (const std::string wrong = requestor.receive(inFlight, i); !wrong.empty()) {
                    state.SkipWithError(
                        ("warming, binding " + std::to_string(i) + ": " + wrong).c_str());
                    return;
                }
            }
        }
    }
    // Each benchmark starts at its own place, so that none asks for the bindings another just read.
    next = count * (2 * (static_cast<int64_t>(kind) % 3) + (window > 1 ? 1 : 0)) / 7;
    int64_t asked = 0;
    std::string wrong;
    int i = 0;
    const auto fail = [&] {
        state.SkipWithError(("binding " + std::to_string(i) + ": " + wrong).c_str());
    };
    const double cpuBefore = cpuSeconds(server);
    const double databaseBefore = database > 0 ? cpuSeconds(database) : 0;
    const int64_t readsBefore = fileReads(server);
    for (auto _ : state) {
        for (; inFlight.size() < window; ++asked)
            ask(kind);
        wrong = requestor.receive(inFlight, i, expected(kind));
        if (!wrong.empty()) {
            fail();
            break;
        }
    }
    while (wrong.empty() && !inFlight.empty())
        if (wrong = requestor.receive(inFlight, i, expected(kind)); !wrong.empty())
            fail();
    if (!wrong.empty())
        return;
    const double cpu = cpuSeconds(server) - cpuBefore;
    // Exactly one server answers: no second answer to the last queries follows.
    if (wrong = requestor.silence(100); !wrong.empty()) {
        state.SkipWithError(wrong.c_str());
        return;
    }
    const double reads = static_cast<double>(fileReads(server) - readsBefore);
    const double answers = static_cast<double>(std::max<int64_t>(1, asked));
    state.SetItemsProcessed(state.iterations());
    state.counters[std::string(who) + "_cpu_us_per_answer"] =
        benchmark::Counter(cpu * 1e6 / answers);
    state.counters[std::string(who) + "_reads_per_answer"] = benchmark::Counter(reads / answers);
    if (database > 0)
        state.counters["dbserver_cpu_us_per_answer"] =
            benchmark::Counter((cpuSeconds(database) - databaseBefore) * 1e6 / answers);
}

// The host's database on a server: the host's CPU per answer, and the server's beside it.
void leaseQueryThroughHost(benchmark::State& state, bool onServer) {
    const int count = static_cast<int>(state.range(0));
    const Kind kind = static_cast<Kind>(state.range(1));
    QelhostServer* server = started(
        state, [count, onServer]() -> QelhostServer& { return serverFor(count, onServer); });
    if (server == nullptr)
        return;
    Requestor requestor(dhcpv6(kind) ? 6 : 4, dhcpv6(kind) ? server->port6() : server->port(),
                        std::getenv("QEL_BENCH_PACKETS") != nullptr);
    // Each family's whole table by the kind whose look-up reads the most of it: the bindings
    // and their memberships (DHCPv6 by address reads its clients' bindings too).
    askAndCheck(state, requestor, server->pid(), count,
                dhcpv6(kind) ? std::vector<Kind>{Kind::Address6, Kind::ClientId6}
                             : std::vector<Kind>{Kind::ClientId, Kind::Address, Kind::Mac},
                true, "host", server->databasePid());
}

void BM_LeaseQueryThroughHost(benchmark::State& state) {
    leaseQueryThroughHost(state, false);
}

void BM_LeaseQueryThroughHostOnServer(benchmark::State& state) {
    leaseQueryThroughHost(state, true);
}

// The same queries and checks through dhcpd, none relaxed. Its answers differ from the host's
// only in what the checks do not look at (and in leaving out the status of an unassigned
// address's DHCPv6 answer, which then tells success): its DHCPv6 lifetimes are the lease's
// whole ones, not those left (RFC 5007 lets the requestor subtract the last transaction's age), but
// that age (OPTION_CLT_TIME) is the transaction's own time since 1970; its DHCPv4 answers carry no
// relay agent information, as its leases hold none. dhcpd 4.4 answers a DHCPv6 query by client id
// with status UnknownQueryType, which the check reports, so its DHCPv6 caches are warmed by address
// only.
void BM_LeaseQueryThroughDhcpd(benchmark::State& state) {
    const int count = static_cast<int>(state.range(0));
    const Kind kind = static_cast<Kind>(state.range(1));
    const int family = dhcpv6(kind) ? 6 : 4;
    DhcpdPeer* peer =
        started(state, [count, family]() -> DhcpdPeer& { return peerFor(count, family); });
    if (peer == nullptr)
        return;
    std::unique_ptr<Requestor> requestor;
    {
        InNamespace in(peerNetwork().requestorNamespace());
        requestor = std::make_unique<Requestor>(family, peer->endpoints(), false);
    }
    requestor->takeAbsentStatusAsSuccess();
    askAndCheck(state, *requestor, peer->pid(), count,
                family == 6 ? std::vector<Kind>{Kind::Address6}
                            : std::vector<Kind>{Kind::Address, Kind::ClientId, Kind::Mac},
                false, "peer");
}

void arguments(benchmark::internal::Benchmark* b) {
    std::vector<int64_t> counts = {10000, 100000};
    if (std::getenv("QEL_BENCH_MILLION") != nullptr)
        counts.push_back(1000000);
    for (int64_t count : counts)
        for (Kind kind : {Kind::Address, Kind::ClientId, Kind::Mac, Kind::Address6, Kind::ClientId6,
                          Kind::Unbound4, Kind::Unbound6, Kind::Free4, Kind::Free6})
            for (int64_t window : {1, 8})
                if (window == 1 || !unbound(kind))
                    b->Args({count, static_cast<int64_t>(kind), window});
    b->ArgNames({"bindings", "by", "window"});
    b->Iterations(envCount("QEL_BENCH_QUERIES", 20000));
    b->UseRealTime();
    b->Unit(benchmark::kMicrosecond);
}
BENCHMARK(BM_LeaseQueryThroughHost)->Apply(arguments);
BENCHMARK(BM_LeaseQueryThroughHostOnServer)->Apply(arguments);
// The peer only when QEL_BENCH_DHCPD names its binary.
[[maybe_unused]] const bool kThroughDhcpd =
    std::getenv("QEL_BENCH_DHCPD") != nullptr &&
    benchmark::RegisterBenchmark("BM_LeaseQueryThroughDhcpd", BM_LeaseQueryThroughDhcpd)
            ->Apply(arguments) != nullptr;

} // namespace

BENCHMARK_MAIN();
