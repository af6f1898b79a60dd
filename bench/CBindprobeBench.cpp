// bench/CBindprobeBench.cpp
// Lease queries answered by the lease-query handlers against 100,000 bindings, by address and
// by client identifier, for both families: what one handler call costs the plug-in (filters,
// selection through the records interface, reply options, stored-history merge). The records
// are an in-memory index, so the database's own selection time is not part of the figure.
// Queries per second per thread: items_per_second of each thread count. QEL_BENCH_BINDINGS
// sets another number of bindings (1000000 for the large server).
#include "class_b/dhcp/bindprobe/CDHCP4LeaseQuery.h"
#include "class_b/dhcp/bindprobe/CDHCP6LeaseQuery.h"
#include "class_b/dhcp/bindprobe/tests/support/BindprobeTestSupport.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace {

using namespace qel;
using namespace qel::test;

// The number of bindings: 100,000 unless QEL_BENCH_BINDINGS names another.
const int kBindings = [] {
    const char* text = std::getenv("QEL_BENCH_BINDINGS");
    const long n = text != nullptr ? std::strtol(text, nullptr, 10) : 0;
    return n > 0 && n <= 16000000 ? static_cast<int>(n) : 100000;
}();

/// Bindings indexed by address and by client id, as the database's indexes would serve them.
class IndexedRecords : public CILeaseQueryRecords {
public:
    void add(const Binding& b) {
        const size_t at = _all.size();
        _all.push_back(b);
        _byAddress[b.address.string()].push_back(at);
        _byClient[b.clientId.string()].push_back(at);
    }
    std::vector<Binding> bindingsByAddress(const CIPAddress& address) override {
        return _select(_byAddress, address.string());
    }
    std::vector<Binding> bindings4ByClientId(const CHexStore& id) override {
        return _select(_byClient, id.string());
    }
    std::vector<Binding> bindings6ByDuid(const CHexStore& duid, const CIPAddress&) override {
        return _select(_byClient, duid.string());
    }
    bool inPool(const CIPAddress&) override { return true; }
    std::vector<Packet> packetsByPrimaryId(const CHexStore& id) override {
        std::vector<Packet> out;
        if (!_ack.raw.isEmpty()) {
            out.push_back(_ack);
            out.back().primaryId = id;
        }
        return out;
    }
    std::vector<Packet> packetsBySecondaryId(const CHexStore&) override { return {}; }
    Packet _ack;

private:
    using Index = std::unordered_map<std::string, std::vector<size_t>>;
    std::vector<Binding> _select(const Index& index, const std::string& key) {
        std::vector<Binding> out;
        auto found = index.find(key);
        if (found != index.end())
            for (size_t at : found->second)
                out.push_back(_all[at]);
        return out;
    }
    std::vector<Binding> _all;
    Index _byAddress;
    Index _byClient;
};

std::string v4Address(int i) {
    return "10." + std::to_string((i >> 16) & 0xFF) + "." + std::to_string((i >> 8) & 0xFF) + "." +
           std::to_string(i & 0xFF);
}

std::string clientId(int i, int family) {
    char text[64];
    std::snprintf(text, sizeof text,
                  family == 4 ? "01-00-10-%02X-%02X-%02X-%02X"
                              : "00-03-00-01-00-10-%02X-%02X-%02X-%02X",
                  (i >> 24) & 0xFF, (i >> 16) & 0xFF, (i >> 8) & 0xFF, i & 0xFF);
    return text;
}

/// One family's bed: the shipped definitions, the bindings and a stored acknowledgement.
struct Family {
    explicit Family(int family) : bed(family), records(std::make_shared<IndexedRecords>()) {
        const int64_t now = nowSeconds();
        for (int i = 0; i < kBindings; ++i) {
            CILeaseQueryRecords::Binding b;
            b.address = CIPAddress(family == 4 ? v4Address(i)
                                               : "2001:db8::" + std::to_string(i % 10000) + ":" +
                                                     std::to_string(i / 10000));
            b.relay = CIPAddress(family == 4 ? "0.0.0.0" : "2001:db8:1::1");
            b.commitTime = now - 60;
            b.duration = 3600;
            b.clientId = CHexStore(clientId(i, family));
            records->add(b);
        }
        if (family == 4) {
            CDHCP4Packet ack(&bed.context, "stored");
            bed.put(ack, -25, static_cast<uint8_t>(2));
            bed.put(ack, -31, CIPAddress("99.130.83.99"));
            bed.put(ack, 53, static_cast<uint8_t>(5));
            bed.put(ack, 1, CIPAddress("255.255.0.0"));
            bed.put(ack, 3, CIPAddress("10.0.0.1"));
            bed.put(ack, 51, CTimeT(3600));
            uint64_t length = 0;
            const unsigned char* out = ack.serializeAsServer(length);
            records->_ack = {"request/ack", CHexStore(out, length, "-"), CHexStore()};
        }
    }
    LeaseQueryBed bed;
    std::shared_ptr<IndexedRecords> records;
};

Family& family(int f) {
    static Family v4(4), v6(6);
    return f == 4 ? v4 : v6;
}

void BM_Query4(benchmark::State& state, bool byAddress) {
    Family& f = family(4);
    // A handler per thread, as the host holds one per context.
    CDHCP4LeaseQuery handler(&f.bed.context, f.records);
    uint32_t i = static_cast<uint32_t>(state.thread_index()) * 7919u;
    for (auto _ : state) {
        const int n = static_cast<int>(i++ % kBindings);
        auto query = f.bed.query4(byAddress ? v4Address(n) : "0.0.0.0");
        if (!byAddress)
            f.bed.put(*query, 61, CHexStore(clientId(n, 4)));
        f.bed.requestList(*query, {1, 3, 51});
        Answer a = f.bed.ask4(handler, "192.0.2.1", query);
        benchmark::DoNotOptimize(a.disposition);
    }
    state.SetItemsProcessed(state.iterations());
}

void BM_Query6(benchmark::State& state, bool byAddress) {
    Family& f = family(6);
    CDHCP6LeaseQuery handler(&f.bed.context, f.records);
    uint32_t i = static_cast<uint32_t>(state.thread_index()) * 7919u;
    for (auto _ : state) {
        const int n = static_cast<int>(i++ % kBindings);
        LeaseQueryBed::Query6 q;
        if (byAddress) {
            q.address = "2001:db8::" + std::to_string(n % 10000) + ":" + std::to_string(n / 10000);
        } else {
            q.type = 2;
            q.duid = clientId(n, 6);
        }
        Answer a = f.bed.ask6(handler, "2001:db8::99", q);
        benchmark::DoNotOptimize(a.disposition);
    }
    state.SetItemsProcessed(state.iterations());
}

} // namespace

BENCHMARK_CAPTURE(BM_Query4, by_address, true)->ThreadRange(1, 4)->UseRealTime();
BENCHMARK_CAPTURE(BM_Query4, by_client_id, false)->ThreadRange(1, 4)->UseRealTime();
BENCHMARK_CAPTURE(BM_Query6, by_address, true)->ThreadRange(1, 4)->UseRealTime();
BENCHMARK_CAPTURE(BM_Query6, by_client_id, false)->ThreadRange(1, 4)->UseRealTime();

BENCHMARK_MAIN();
