// bench/CLeasecastBench.cpp
// Change records written into the peers' transaction logs by the writer's state, and the
// records of a closed log published to a console on loopback, one transaction per log.
#include "class_a/ace_ext/tests/support/TaskTestSupport.h"
#include "class_a/standard/CEndpoint.h"
#include "class_a/standard/tests/support/TemporaryFolder.h"
#include "class_b/dhcp/leasecast/CPublisherTLS.h"
#include "class_b/dhcp/leasecast/CPublisherTask.h"
#include "class_b/dhcp/leasecast/CWriterTLS.h"
#include "host/console/CRConsoleServer.h"
#include "host/console/CUnsupportedCommandHandler.h"

#include "class_b/dhcp/leasecast/tests/support/LeasecastTestSupport.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

using namespace qel;

using leasecast::test::noPublisher;

namespace {

CReplicatePeerInfo peer(const std::string& target) {
    qel::CStringMap map;
    map.set("target", target);
    map.set("classes", "*");
    return CReplicatePeerInfo(map);
}

// A typical record: a pool's modification with a dozen keys.
std::string sampleRecord(int oid) {
    std::string r = "sync_address_pool\n_event_operation=modify\n_event_server=1\n"
                    "_event_time=Sat Dec 19 14:00:00 2026\nquery=2\nquery.OID=" +
                    std::to_string(oid) + "\n";
    for (int k = 0; k < 10; ++k)
        r += "key" + std::to_string(k) + "=value of key " + std::to_string(k) + "\n";
    // The text ends with a newline but no blank line; whoever writes several records to one log
    // has to add the separator.
    return r;
}

// The folder is declared before the controller, so it is there when the constructor sets the
// storage path and is removed after the controller is gone. The sync directory must be made here,
// because the publishing benchmark opens a log file in it and a file stream creates no
// directories.
struct Storage {
    Storage() {
        controller.config()->set("system.storage.path", folder.path());
        std::filesystem::create_directory(folder.path("sync"));
    }
    qel::test::TemporaryFolder folder{"leasecast-bench"};
    qel::test::TaskController controller;
};

// Records per second into the logs of state.range(0) peers, rotated every 10,000 records.
void BM_WriterRecordsIntoLogs(benchmark::State& state) {
    // Built anew whenever the library calls this function, so logs of an earlier run do not pile
    // up in the folder.
    Storage storage;
    CWriterTLS writer(&storage.controller, noPublisher);
    for (int p = 0; p < state.range(0); ++p)
        writer.addPeer(p, peer("peer" + std::to_string(p)), "");
    const std::string record = sampleRecord(17);
    int64_t written = 0;
    for (auto _ : state) {
        // The first argument alternates between 6 and 4, starting with 6, so neighbouring records
        // never share it.
        writer.recordEvent((written & 1) != 0 ? 4 : 6, 0, "address_pool", record);
        // The count is raised before the test, so dispatch() runs after records 10,000, 20,000 and
        // so on. It is inside the timed loop, and its cost is spread over the records.
        if (++written % 10000 == 0)
            writer.dispatch();
    }
    // Handles the records since the last full 10,000, outside the timed loop.
    writer.dispatch();
    // A record counts once however many peers there are: with 4 peers the rate is still that of
    // recordEvent() calls.
    state.SetItemsProcessed(written);
    state.counters["records/s"] =
        benchmark::Counter(static_cast<double>(written), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_WriterRecordsIntoLogs)->Arg(1)->Arg(4)->UseRealTime()->Unit(benchmark::kMicrosecond);

// Records per second of closed logs of state.range(0) records published to a loopback console.
void BM_PublishLogToLoopbackConsole(benchmark::State& state) {
    Storage storage;
    qel::host::CRConsoleServer server;
    server.setPassword("bench password");
    server.setHandler(std::make_shared<qel::host::CUnsupportedCommandHandler>());
    // Acknowledges any command without doing work, so the figure is the cost of reading, sending
    // and answering, not of carrying commands out.
    class Ack : public qel::host::CIConsoleCommandHandler {
    public:
        qel::host::CConsoleReply execute(const std::string&, const std::string&) override {
            return qel::host::CConsoleReply::acknowledge();
        }
    };
    server.setHandler(std::make_shared<Ack>());
    server.start(qel::CEndpoint("127.0.0.1:0"));
    // Port 0 lets the system choose a free port, so the publisher below must be given the returned
    // endpoint, not the one asked for.
    const qel::CEndpoint query = server.openQueryPort(qel::CEndpoint("127.0.0.1:0"));
    const std::string dir = storage.folder.path("sync");
    {
        // The enclosing block closes the stream, which flushes the whole log to disk before the
        // publisher reads it.
        std::ofstream log(dir + "/000000000000-transactions.log");
        log << "set_context=4\n\n";
        for (int i = 0; i < state.range(0); ++i)
            log << sampleRecord(i) << "\n";
    }
    CPublisherTLS publisher(&storage.controller, query.string(), dir, "sync", "bench password",
                            true);
    publisher.connect();
    int64_t records = 0;
    for (auto _ : state) {
        // Every iteration publishes the same file, so the log has to stay in place between passes.
        publisher.processor().execute(dir, "000000000000-transactions.log");
        records += static_cast<int64_t>(publisher.processor().count());
    }
    publisher.disconnect();
    server.stop();
    state.SetItemsProcessed(records);
    state.counters["records/s"] =
        benchmark::Counter(static_cast<double>(records), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_PublishLogToLoopbackConsole)->Arg(1000)->UseRealTime()->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
