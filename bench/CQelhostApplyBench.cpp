// bench/CQelhostApplyBench.cpp
// Replicated transactions applied by a running qelhost (the database and replication
// plug-ins, both families on): closed logs of key/value or DHCPv4 binding adds published by the
// replication plug-in's publisher to the host's console on loopback, one transaction per log,
// each applied in the host's database before its end is acknowledged, embedded (db:0) or on a
// Firebird server of the benchmark's own on loopback (db:1). Reports records per second.
#include "class_a/ace_ext/tests/support/TaskTestSupport.h"
#include "class_a/standard/CTimeT.h"
#include "class_a/standard/tests/support/TemporaryFolder.h"
#include "class_b/dhcp/leasecast/CPublisherTLS.h"
#include "host/tests/support/FbServerProcess.h"
#include "host/replication/tests/support/ReplicationHostSetup.h"
#include "host/tests/support/HostProcess.h"

#include <benchmark/benchmark.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>

using namespace qel;

namespace {

using qel::host::test::HostProcess;
using qel::host::test::HostSetup;

/// The log's records: state.range(1) 0 for key/values and 1 for DHCPv4 address bindings as a
/// records file gives them, 2 and 3 the same as a peer's log carries them (every field of the
/// object's text), 4 the bindings as a full copy carries them (a modify that overwrites, the
/// duration as the binding's text writes it), 5 the peer's bindings of 3 with a host name
/// option each, 6 those with an account (added first in each log), policies and a transaction
/// id too, 7 DHCPv6 address bindings as a peer's log carries them with a boot file option and
/// 8 those with an account, policies and a transaction id too; each a new object of the run.
void writeLog(const std::string& path, int records, int kind, int run) {
    std::ofstream log(path);
    const int family = kind >= 7 ? 6 : 4;
    log << "set_context=" << family << "\n\n";
    const std::string time = qel::CTimeT(qel::CTimeT().setNow()).dateUTC();
    const std::string zero = qel::CTimeT(0).dateUTC();
    const std::string head = "_event_operation=add\n_event_server=2\n_event_time=" + time + "\n";
    const std::string account = "bench-" + std::to_string(run);
    const bool accounts = kind == 6 || kind == 8;
    if (accounts)
        log << "sync_account\n"
            << head << "query=129\nquery.ACLASS=device" << family << "\nquery.NAME=" << account
            << "\nclass=device" << family << "\ndescription=bench\nname=" << account << "\n\n";
    for (int i = 0; i < records - (accounts ? 1 : 0); ++i) {
        const int n = run * records + i;
        // A host name's option, of DHCPv6 a boot file's address.
        const std::string host =
            family == 4 ? "option host-name=\"host-" + std::to_string(n) + "\"\n"
                        : "option bootfile-url=\"tftp://boot/host-" + std::to_string(n) + "\"\n";
        const std::string stored =
            accounts ? "policies=gold,silver\nprotocol=dhcpv" + std::to_string(family) +
                           "\nrelay=" + (family == 4 ? "10.0.0.1" : "2001:db8::1") +
                           "\nsource_account=" + account + "\nsource_pool=0\ntid=" +
                           std::to_string(n) + "\ntid_type=1\n"
                     : "policies=\nprotocol=dhcpv" + std::to_string(family) + "\nrelay=" +
                           (family == 4 ? "10.0.0.1" : "2001:db8::1") +
                           "\nsource_account=0\nsource_pool=0\ntid=\ntid_type=0\n";
        if (family == 6) {
            char address[64];
            // In its canonical form, as the binding's query names it.
            std::snprintf(address, sizeof address, "2001:db8:1:%x::%x", ((n >> 16) & 0xfff) + 1,
                          (n & 0xffff) + 1);
            char client[64];
            std::snprintf(client, sizeof client,
                          "00-01-00-01-2b-3c-4d-5e-00-11-%02x-%02x-%02x-%02x", (n >> 24) & 255,
                          (n >> 16) & 255, (n >> 8) & 255, n & 255);
            log << "sync_address_binding\n"
                << head << "query=131\nquery.IPADDR=" << address << "\nclient_id=" << client
                << "\ndomains=Administrators,All devices,Observers\nfixed=true\niaid=7\n"
                   "iatype=iana\nipaddr="
                << address << "\nlease_commit=" << zero << "\nlease_duration=3600\nlease_expire="
                << zero << "\nmod_time=" << time << "\noid=" << (1000000 + n) << "\n"
                << stored << host << "\n";
            continue;
        }
        if (kind == 0 || kind == 2) {
            const std::string key = "k" + std::to_string(run) + "-" + std::to_string(i);
            log << "sync_keyvalue\n"
                << head << "query=134\nquery.KCLASS=bench\nquery.KKEY=" << key
                << "\nquery.SUBCLASS=\nclass=bench\nkey=" << key << "\nvalue=value of " << key
                << "\n";
            if (kind == 2)
                log << "domains=Administrators,Observers\nenabled=true\nmod_time=" << time
                    << "\noid=" << (1000000 + run * records + i) << "\nsubclass=\n";
            log << "\n";
        } else {
            const std::string address = "10." + std::to_string((n >> 16) & 255) + "." +
                                        std::to_string((n >> 8) & 255) + "." +
                                        std::to_string(n & 255);
            char client[32];
            std::snprintf(client, sizeof client, "01-02-00-%02x-%02x-%02x-%02x", (n >> 24) & 255,
                          (n >> 16) & 255, (n >> 8) & 255, n & 255);
            if (kind == 4)
                log << "sync_address_binding\nquery=131\n_overwrite=true\n"
                       "_event_operation=modify\n_event_time="
                    << time << "\n_event_server=2\nq.IPADDR=" << address
                    << "\nclient_id=" << client;
            else
                log << "sync_address_binding\n"
                    << head << "query=131\nquery.IPADDR=" << address << "\nclient_id=" << client;
            if (kind >= 3)
                log << "\ndomains=Administrators,All devices,Observers\nfixed=true";
            log << "\nipaddr=" << address;
            if (kind >= 3)
                log << "\nlease_commit=" << zero
                    << (kind == 4 ? "\nlease_duration=1:0:0" : "\nlease_duration=3600")
                    << "\nlease_expire=" << zero
                    << "\nmod_time=" << time << "\noid=" << (1000000 + n) << "\n" << stored
                    << (kind >= 5 ? host : "") << "\n";
            else
                log << "\nlease_duration=3600\nrelay=10.0.0.1\n\n";
        }
    }
}

// Records per second of logs of state.range(0) records applied by the host.
void BM_ApplyLogThroughHostConsole(benchmark::State& state) {
    HostSetup setup(1, "127.0.0.1", "", true);
    qel::host::test::FbServerProcess server;
    if (state.range(2) != 0) {
        if (!server.start()) {
            state.SkipWithError("the database server did not start");
            return;
        }
        setup.useServer(server.hostname(), qel::host::test::FbServerProcess::kUser,
                        server.password());
    }
    HostProcess host(setup.args(), QEL_QELHOST);
    if (!host.readUntil("(info) host: Serving until SIGINT or SIGTERM.")) {
        state.SkipWithError("qelhost did not start");
        return;
    }
    qel::test::TemporaryFolder folder{"apply-bench"};
    qel::test::TaskController controller;
    controller.config()->set("system.storage.path", folder.path());
    const std::string dir = folder.path("sync");
    std::filesystem::create_directory(dir);
    const std::string name = "000000000000-transactions.log";
    CPublisherTLS publisher(&controller, setup.endpoint(), dir, "sync", "pw", true);
    publisher.connect();
    int64_t records = 0;
    int run = 0;
    for (auto _ : state) {
        state.PauseTiming();
        writeLog(dir + "/" + name, static_cast<int>(state.range(0)),
                 static_cast<int>(state.range(1)), run++);
        state.ResumeTiming();
        publisher.processor().execute(dir, name);
        records += static_cast<int64_t>(publisher.processor().count());
    }
    publisher.disconnect();
    host.signal(SIGTERM);
    host.wait();
    state.SetItemsProcessed(records);
    state.counters["records/s"] =
        benchmark::Counter(static_cast<double>(records), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_ApplyLogThroughHostConsole)
    ->Args({5000, 0, 0})
    ->Args({5000, 1, 0})
    ->Args({5000, 2, 0})
    ->Args({5000, 3, 0})
    ->Args({5000, 4, 0})
    ->Args({5000, 5, 0})
    ->Args({5000, 6, 0})
    ->Args({5000, 7, 0})
    ->Args({5000, 8, 0})
    ->Args({5000, 0, 1})
    ->Args({5000, 1, 1})
    ->Args({5000, 2, 1})
    ->Args({5000, 3, 1})
    ->Args({5000, 4, 1})
    ->Iterations(4)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
