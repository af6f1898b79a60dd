// host/tests/QelhostLeaseQueryTest.cpp
// qelhost with the database and lease-query plug-ins, as a child process, answering
// scapy-built lease queries over loopback from the records stored in its database; tshark
// decodes the answers.
#include "class_a/oodb_persistence/CPrstAbstractFactory.h"
#include "class_a/oodb_persistence/CPrstDBSession.h"
#include "class_a/oodb_persistence/PrstModes.h"
#include "class_a/standard/CTimeT.h"
#include "class_a/standard/tests/support/CommandOutput.h"
#include "class_b/dhcp/dhcp_base/tests/support/LeaseQueryWire.h"
#include "class_b/dhcp/dhcp_base/CIAType.h"
#include "class_b/dhcp/dhcp_database/CBinding6Identifier.h"
#include "class_b/dhcp/dhcp_database/CIPrstPool.h"
#include "class_b/dhcp/dhcp_database/CPrstAddressBinding4.h"
#include "class_b/dhcp/dhcp_database/CPrstAddressBinding6.h"
#include "class_b/dhcp/dhcp_database/CPrstDHCPContext.h"
#include "class_b/dhcp/dhcp_database/CPrstNetworkBinding.h"
#include "class_b/dhcp/dhcp_database/CPrstPkt.h"
#include "host/CHostController.h"
#include "host/dhcp/CHostDHCPContext.h"
#include "host/frontend/CDHCPDatabaseSession.h"
#include "host/frontend/tests/support/FrontendTestSupport.h"
#include "host/tests/support/HostProcess.h"
#include "host/tests/HostTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <regex>
#include <string>
#include <vector>

using namespace qel;

using namespace qel::host;
using namespace qel::host::test;
using qel::test::kLeaseClient;
using qel::test::WireCase;

namespace fs = std::filesystem;

namespace {

// Whole seconds since the epoch by the system clock. Lease commit times are set a little before
// this, so a stored lease already has an age when the host first reads it.
int64_t now() {
    return std::chrono::duration_cast<std::chrono::seconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
}

// Joins kind and family into one file name: specFile(4, "options") gives "options4.specfile" in
// QEL_DHCP_SPEC_DIR, and the last test also asks for kind "vendors".
std::string specFile(int family, const char* kind) {
    return std::string(QEL_DHCP_SPEC_DIR) + "/" + kind + std::to_string(family) + ".specfile";
}

/// One query and the items scapy's dissection of its answer shows (lq_dissect.py); no items:
/// no answer.
struct DissectedCase {
    // Key into the scapy-built queries. dissect() asserts that it exists before use, so a misspelt
    // name fails with the query's name in the trace.
    const char* query;
    // Each item must stand in the dissection as a whole word between spaces, so "hlen=6" is not
    // satisfied by "hlen=60".
    std::vector<const char*> items;
    // Matched as a plain substring, unlike the items: "links=" here forbids that field with
    // whatever value, and an address forbids each mention of it.
    std::vector<const char*> absent = {};
};

/// The host's folders and configuration: both families on loopback, the database and
/// lease-query plug-ins.
class LeaseQueryHost : public ::testing::Test {
protected:
    // Leaves a database made and a configuration written, with no host running. A failed assertion
    // in here keeps the test body from starting, so the tests rely on both without checking again.
    void SetUp() override {
        queries = qel::test::scapyLeaseQueries();
        ASSERT_FALSE(queries.empty()) << "lq_queries.py did not run (python3-scapy missing?)";
        // Two plug-in folders, because the runs differ. "dbonly" serves the run that makes the
        // database and the in-process seeding in store(); "plugins" is what serve() hands to the
        // host that answers queries.
        for (const char* dir : {"plugins", "dbonly", "storage"})
            fs::create_directory(folder.file(dir));
        fs::create_symlink(QEL_DB_PLUGIN, folder.file("plugins/qeldatabase.so"));
        fs::create_symlink(QEL_DB_PLUGIN, folder.file("dbonly/qeldatabase.so"));
        fs::create_symlink(std::string(QEL_PLUGIN_DIR) + "/libbindprobe.so",
                           folder.file("plugins/bindprobe.so"));
        // Ports are chosen once and kept. Each later writeConfig() writes the same numbers, so
        // clients and restarted hosts of one test agree on them.
        for (int family : {4, 6})
            ports[family] = freePort(family);
        // Has to come before the first run, because it sets the config path that is passed on the
        // command line below.
        writeConfig("");
        // The engine is loaded at run time there, which the sanitizer's leak check cannot read.
        ::setenv("ASAN_OPTIONS", "detect_leaks=0", 1);
        // A first run makes the database.
        HostProcess once({"--config", config, "--plugins", folder.file("dbonly"), "--once"});
        // The database must be complete and the process gone before store() opens the same files
        // from this process, hence the wait and the assertion on the exit status.
        ASSERT_EQ(once.wait(), 0) << once.output();
    }
    // Writes the whole file anew: the fixed base settings, then the extra lines. Extras of an
    // earlier call are not carried over, so each round of a test starts from the base. A running
    // host has to be stopped and started again to be sure of using the new text, which is how the
    // tests below do it.
    void writeConfig(const std::string& more) {
        std::string text = "system.index=1\nsystem.storage.path=" + folder.file("storage") +
                           "\nsystem.db.path=" + folder.file("db") +
                           "\nsystem.db.name=leases\nsystem.log.levels=all\n"
                           "ipv6.dhcpv6.server.duid=00-03-00-01-02-00-00-00-00-01\n";
        // Each family gets its own listen address, port and option specification under its own
        // prefix, so one host process serves both families from one file.
        for (int family : {4, 6})
            text += prefix(family) + "listen.address=" + (family == 4 ? "127.0.0.1" : "::1") +
                    "\n" + prefix(family) + "listen.port=" + std::to_string(ports[family]) + "\n" +
                    prefix(family) + "options.specfile=" + specFile(family, "options") + "\n";
        config = folder.write("qel.conf", text + more);
    }

    using Seeder = std::function<void(qel::CPrstAbstractFactory&, CPrstDHCPContext&)>;
    /// Runs the seeder on a session of the family made as the front end makes it, in this
    /// process, with the database plug-in alone; everything is closed again afterwards.
    void store(int family, const Seeder& seeder) {
        // The override replaces the plug-in folder, so this in-process controller loads the
        // database plug-in without the lease-query one. The host process must not be running
        // against these files meanwhile; the tests call store() before serve(). The assertions
        // here leave only this function, which is why callers test HasFailure() afterwards.
        CHostController controller(config);
        controller.settings().setOverride("system.plugins", folder.file("dbonly"));
        ASSERT_EQ(controller.start(), 0);
        {
            // The inner block ends the lives of the session and its context before the plug-ins
            // are stopped and unloaded below. Without it they would be destroyed at the end of the
            // function, after the plug-in they work with is gone.
            CHostDHCPContext context(&controller, family, specFile(family, "options"), "");
            CDHCPDatabaseSession records(context);
            // A database exception becomes a test failure instead of leaving the function, so the
            // controller is still shut down in order below. The seeder runs inside the same block,
            // so its exceptions are reported the same way.
            try {
                records.open();
                seeder(*records.context()->session()->abstractFactory(), *records.context());
                records.close();
            } catch (qel::CException& e) {
                ADD_FAILURE() << e.text() << " at " << e.method();
            }
        }
        // The order matters: plug-ins are stopped before they are unloaded, and the logger is
        // closed only after both, with the controller's own fini() last.
        controller.stopPlugins();
        controller.unloadPlugins();
        controller.hostLogger().close();
        controller.fini();
    }

    /// The host serving until the test ends, once both families read their records.
    HostProcess& serve(const std::vector<std::string>& more = {}) {
        // Starts the host on the current configuration and the "plugins" folder, with extra
        // arguments such as "--records" at the end. The returned reference is to the object held
        // by the fixture and is dead once stop() has run.
        std::vector<std::string> args = {"--config", config, "--plugins", folder.file("plugins")};
        args.insert(args.end(), more.begin(), more.end());
        // Waiting for both log lines keeps a test from querying a family whose records are not
        // being read yet. The check is an EXPECT because gtest's ASSERT macros cannot be used in a
        // function that returns a value; a host that fails to get ready is reported with its
        // output and the test goes on.
        host = std::make_unique<HostProcess>(args);
        EXPECT_TRUE(
            host->readUntilEach({"(info) host: DHCPv4 front end reads the stored records.",
                                 "(info) host: DHCPv6 front end reads the stored records."}))
            << host->output();
        return *host;
    }
    /// Stops the host, which logged no errors but the expected ones.
    void stop(const std::vector<std::string>& errors = {}) {
        // Asks for an orderly end and waits for it, so the output compared next is complete. The
        // error lines must equal the given list exactly, in number and order; with the default
        // empty list a single logged error fails the test.
        host->signal(SIGTERM);
        EXPECT_EQ(host->wait(), 0) << host->output();
        EXPECT_EQ(linesStartingWith(host->output(), {"(error)"}), errors) << host->output();
        host.reset();
    }

    /// Sends every case's query from the family's loopback client; tshark decodes the answers.
    void check(int family, const std::vector<WireCase>& cases) {
        // One client socket sends all cases in turn, and the callback waits for each answer before
        // the next query goes out, so an answer is matched with the query just sent.
        Client from(family, ports[family]);
        qel::test::checkAnswers(
            family, queries, cases, folder.file("answers.pcap"),
            [&](const WireCase& c, const std::vector<unsigned char>& query, std::string& answer) {
                from.send(query.data(), query.size());
                // A case with nothing to decode expects silence, which costs the full wait each
                // time, so it gets 300 where an expected answer gets up to 5000.
                return from.receive(answer, c.decoded.empty() ? 300 : 5000);
            });
    }

    /// Sends every case's query from the family's loopback client; scapy dissects the answers.
    void dissect(int family, const std::vector<DissectedCase>& cases) {
        // Works in two passes: first all queries are sent and the answers collected, then scapy is
        // run once over the whole set and each answer is compared. That saves starting the script
        // for each case.
        Client from(family, ports[family]);
        std::map<std::string, std::string> answers;
        // Points into the caller's cases, which outlive this call, and holds those that both
        // expected and got an answer. The second pass goes over these alone.
        std::vector<const DissectedCase*> answered;
        for (const DissectedCase& c : cases) {
            SCOPED_TRACE(c.query);
            ASSERT_EQ(queries.count(c.query), 1u);
            const auto& query = queries.at(c.query);
            from.send(query.data(), query.size());
            std::string answer;
            // Silence where an answer was expected and an answer where silence was expected both
            // fail here. Neither kind is dissected, and the remaining cases still run.
            const bool got = from.receive(answer, c.items.empty() ? 300 : 5000);
            EXPECT_EQ(got, !c.items.empty());
            if (!got || c.items.empty())
                continue;
            answers[c.query] = answer;
            answered.push_back(&c);
        }
        // The answers go in keyed by query name and the texts come back under the same names. A
        // name missing from the result reads as an empty string, which the assertion in the loop
        // reports as nothing dissected.
        auto dissected = qel::test::scapyDissect(family, answers, folder.file("answers.txt"));
        for (const DissectedCase* c : answered) {
            SCOPED_TRACE(c->query);
            const std::string& items = dissected[c->query];
            ASSERT_FALSE(items.empty()) << "scapy dissected nothing";
            // These words in the dissection fail the case even if all wanted items are there, so
            // an answer that is cut short or malformed at its end cannot pass on its readable
            // part.
            for (const char* bad : {"undissectable", "truncated"})
                EXPECT_EQ(items.find(bad), std::string::npos) << items;
            // The added spaces make this a whole-word search. It depends on the dissection text
            // having a space before its first item and after its last one.
            for (const char* item : c->items)
                EXPECT_NE(items.find(std::string(" ") + item + " "), std::string::npos)
                    << item << "\n" << items;
            for (const char* item : c->absent)
                EXPECT_EQ(items.find(item), std::string::npos) << item << "\n" << items;
        }
    }

    qel::test::LeaseQueries queries;
    TempFolder folder;
    std::map<int, uint16_t> ports;
    // Path of the file that writeConfig() wrote last; it is read by the first run, by store() and
    // by serve().
    std::string config;
    // Declared last, so it is destroyed first: when a failed assertion ends a test before stop(),
    // the process object goes before the folder its files are in.
    std::unique_ptr<HostProcess> host;
};

// The first `count` stored leases of the family, each a binding of the family's address class
// made by its family-free name.
template <class LEAF>
void bindings(qel::CPrstAbstractFactory& factory, CPrstDHCPContext& context, int family,
              size_t count = ~size_t(0)) {
    // The default count is the largest size_t, so the loop is bounded by the list alone; a count
    // of 1 stores just the first lease.
    const auto& leases = qel::test::storedLeases(family);
    for (size_t i = 0; i < leases.size() && i < count; ++i) {
        std::unique_ptr<qel::CPrstUserBase> made = factory.create("CPrstAddressBinding", &context);
        // The factory is asked by a name without a family, so this cast is the test that the
        // context gave the class expected for the family. The pointer only borrows: the unique_ptr
        // still owns the record until the end of the pass.
        auto* record = dynamic_cast<LEAF*>(made.get());
        ASSERT_NE(record, nullptr);
        record->setIPAddress(qel::CIPAddress(leases[i].address));
        record->setRelay(qel::CIPAddress(leases[i].relay));
        record->setClientId(qel::CHexStore(leases[i].client));
        // The commit lies in the past by the lease's age, and the duration is age plus remainder.
        // With an age of 30 and 1000 left, the stored duration is 1030 and 1000 seconds remain at
        // the moment of storing.
        record->setLeaseCommit(qel::CTimeT(now() - leases[i].ago));
        record->setLeaseDuration(static_cast<uint32_t>(leases[i].ago + leases[i].left));
        record->commit(qel::kPrstArgument, qel::kPrstDBMode);
    }
}

// The family's shared cases, then `more`.
std::vector<WireCase> casesWith(int family, const std::vector<WireCase>& more) {
    // Works on a copy, so the shared list stays as it is for other tests. The order is kept, and
    // with it the order in which check() sends the queries.
    std::vector<WireCase> cases = qel::test::storedLeaseCases(family);
    cases.insert(cases.end(), more.begin(), more.end());
    return cases;
}

// Fills the record from "name=value" lines in one call, where the other helpers here use a setter
// for each field. A wrong class from the factory ends only this helper, and the caller's
// HasFailure() check catches it.
void pool(qel::CPrstAbstractFactory& factory, CPrstDHCPContext& context, const std::string& text) {
    std::unique_ptr<qel::CPrstUserBase> made = factory.create("CPrstAddressPool", &context);
    auto* record = dynamic_cast<CIPrstPool*>(made.get());
    ASSERT_NE(record, nullptr);
    record->string(text);
    record->commit(qel::kPrstArgument, qel::kPrstDBMode);
}

// The packet is given as raw bytes and stored as hex pairs joined by "-", while the two
// identifiers already arrive as such text. For a client known by its MAC both identifiers are the
// same; for a client with a DUID-form identifier the secondary one holds the hardware type and
// MAC.
void packet(qel::CPrstAbstractFactory& factory, CPrstDHCPContext& context, const std::string& type,
            const std::vector<unsigned char>& raw, const std::string& primary,
            const std::string& secondary) {
    std::unique_ptr<qel::CPrstUserBase> made = factory.create("CPrstPkt", &context);
    auto* record = dynamic_cast<CPrstPkt*>(made.get());
    ASSERT_NE(record, nullptr);
    record->setPktType(type);
    record->setPkt(qel::CHexStore(raw.data(), raw.size(), "-"));
    record->setPrimaryID(qel::CHexStore(primary));
    record->setSecondaryID(qel::CHexStore(secondary));
    record->commit(qel::kPrstArgument, qel::kPrstDBMode);
}

// A DHCPv6 binding with its IA type and IAID, committed 20 seconds ago; a delegated prefix is
// a network binding with its length.
void binding6(qel::CPrstAbstractFactory& factory, CPrstDHCPContext& context,
              const std::string& address, const char* duid, int32_t iaType, uint32_t iaid,
              int64_t left, const char* relay, int32_t prefixLen = -1) {
    // A negative length, the default, asks for an address binding, and zero or more asks for a
    // network binding. So the length alone decides the class, whatever the IA type is; the caller
    // has to pass the two to match.
    std::unique_ptr<qel::CPrstUserBase> made =
        factory.create(prefixLen < 0 ? "CPrstAddressBinding" : "CPrstNetworkBinding", &context);
    // Casts to the interface both classes share, so the fields they have in common are set by the
    // same lines. Only the length needs the concrete network class.
    auto* record = dynamic_cast<CIPrstBinding*>(made.get());
    ASSERT_NE(record, nullptr);
    record->setIPAddress(qel::CIPAddress(address));
    record->setRelay(qel::CIPAddress(relay));
    record->setIdentifier(CBinding6Identifier(qel::CHexStore(duid), CIAType(iaType), iaid));
    // For an address binding the inner cast yields null and the length is left alone, so the
    // default of -1 is not turned into a huge unsigned number.
    if (auto* network = dynamic_cast<CPrstNetworkBinding*>(record))
        network->setPrefixLen(static_cast<uint32_t>(prefixLen));
    // The 20 seconds already gone are added to the duration: 1000 left is stored as 1020, and the
    // answer is then expected to show a valid lifetime of about 1000.
    record->setLeaseCommit(qel::CTimeT(now() - 20));
    record->setLeaseDuration(static_cast<uint32_t>(20 + left));
    record->commit(qel::kPrstArgument, qel::kPrstDBMode);
}

// A DHCPv4 binding with a chosen remainder, committed 30 seconds ago: 500 left is stored as a
// duration of 530. It holds no option but the client identifier, so other options in an answer
// about it have to come from a stored packet.
void binding4(qel::CPrstAbstractFactory& factory, CPrstDHCPContext& context,
              const std::string& address, const char* client, int64_t left) {
    std::unique_ptr<qel::CPrstUserBase> made = factory.create("CPrstAddressBinding", &context);
    auto* record = dynamic_cast<CPrstAddressBinding4*>(made.get());
    ASSERT_NE(record, nullptr);
    record->setIPAddress(qel::CIPAddress(address));
    // The relay is the loopback address that the test's own queries come from.
    record->setRelay(qel::CIPAddress("127.0.0.1"));
    record->setClientId(qel::CHexStore(client));
    record->setLeaseCommit(qel::CTimeT(now() - 30));
    record->setLeaseDuration(static_cast<uint32_t>(30 + left));
    record->commit(qel::kPrstArgument, qel::kPrstDBMode);
}

} // namespace

// With the counters plug-in the host logs a sample of each family every "stats.sample_rate"
// seconds and answers "query_counters_4" with the last one, as qelconsole reads it.
TEST_F(LeaseQueryHost, LogsAndAnswersTheCountersOfDiscoversAndLeaseQueries) {
    // Linked in for this test only, and before serve(), since the folder is handed to the host
    // when it starts.
    fs::create_symlink(std::string(QEL_PLUGIN_DIR) + "/libtallyhook.so",
                       folder.file("plugins/tallyhook.so"));
    // A sample each second keeps the wait below short. The text replaces the configuration written
    // by SetUp().
    writeConfig("stats.sample_rate=1\n");
    HostProcess& running = serve();
    Client from(4, ports[4]);
    // A DISCOVER gets no answer: the host leases nothing.
    const std::vector<unsigned char> discover = bytesOf(qel::host::test::kPackets[0].bytes);
    // Sent in one burst without reading in between. The single receive afterwards then shows that
    // none of the twenty was answered.
    for (int i = 0; i < 20; ++i)
        from.send(discover.data(), discover.size());
    std::string answer;
    EXPECT_FALSE(from.receive(answer, 300));
    // Each query waits for its answer before the next is sent. Five names here are the count of 5
    // that the log and the console are checked for.
    for (const char* name : {"v4 by address", "v4 by expired address", "v4 by address of no pool",
                             "v4 by client id", "v4 by hardware address"}) {
        ASSERT_EQ(queries.count(name), 1u) << name;
        from.send(queries.at(name).data(), queries.at(name).size());
        EXPECT_TRUE(from.receive(answer, 5000)) << name;
    }
    // One datagram thread handles the family in order: a sample with the fifth lease query
    // holds every discover.
    ASSERT_TRUE(running.readUntilCount("packets.v4_lease_query=5", 1)) << running.output();
    // Takes the first sample that holds the fifth query. Later samples may repeat the same counts,
    // so the log can hold several such lines. Its input total has to be the sum of what was sent:
    // 20 discovers and 5 lease queries make 25.
    std::string line;
    for (const std::string& l : splitLines(running.output()))
        if (l.find("packets.v4_lease_query=5") != std::string::npos) {
            line = l;
            break;
        }
    // No binding is stored: each lease query is answered "unknown".
    EXPECT_EQ(line, "(info) host: Counters of DHCPv4 context 'dhcpv4': packets.v4_discover=20, "
                    "packets.v4_lease_query=5, packets.v4_lease_unknown=5, packets.input=25.");
    // Through the console client: the sample, one counter a field.
    const qel::test::CommandOutput queried =
        qel::test::runCommand(buildFolder() + "/host/qelconsole --query query_counters_4 127.0.0.1:" +
                              std::to_string(ports[4]));
    EXPECT_EQ(queried.status, 0) << queried.text;
    // The time of the sample cannot be known beforehand, so only its form is checked. Everything
    // after the first tab is then compared exactly.
    EXPECT_TRUE(std::regex_search(queried.text,
                                  std::regex(R"(^sampled=\d{4}-\d\d-\d\dT\d\d:\d\d:\d\dZ\t)")))
        << queried.text;
    // The sample logged, or a later one with the same counts (the query itself is counted from
    // the next sample on).
    const size_t fields = queried.text.find('\t');
    // Without a tab the substr() below would be called with npos and throw, so the test stops here
    // with the console's text instead.
    ASSERT_NE(fields, std::string::npos) << queried.text;
    EXPECT_EQ(queried.text.substr(fields),
              "\tpackets.v4_discover=20\tpackets.v4_lease_query=5\tpackets.v4_lease_unknown=5"
              "\tpackets.input=25\n");
    // DHCPv6 saw nothing but its opening.
    const qel::test::CommandOutput six = qel::test::runCommand(
        buildFolder() + "/host/qelconsole --query query_counters_6 [::1]:" + std::to_string(ports[6]));
    EXPECT_EQ(six.text.find("packets.v6"), std::string::npos) << six.text;
    stop();
}

// Seeds both families with all the shared leases, then checks the answers as tshark decodes them.
// The DHCPv4 side also stores a pool and two packets of the client. The bindings carry no host
// name, so "Host Name: host-a" in an answer shows that the stored packets were consulted as well.
TEST_F(LeaseQueryHost, AnswersBothFamiliesFromTheStoredRecords) {
    store(4, [&](qel::CPrstAbstractFactory& factory, CPrstDHCPContext& context) {
        bindings<CPrstAddressBinding4>(factory, context, 4);
        pool(factory, context,
             "name=office\nrangestart=10.0.0.1\nrangestop=10.0.0.200\nrelay=10.0.0.1\n"
             "valid_lt=3600\nprefix_len=24\n");
        packet(factory, context, "discover", queries.at("stored discover"), kLeaseClient,
               kLeaseClient);
        packet(factory, context, "request/ack", queries.at("stored request/ack naming the client"),
               kLeaseClient, kLeaseClient);
    });
    store(6, [&](qel::CPrstAbstractFactory& factory, CPrstDHCPContext& context) {
        bindings<CPrstAddressBinding6>(factory, context, 6);
    });
    // A failed ASSERT inside store() or a seeder only leaves that function. This stops the test
    // before a host is started on incomplete records.
    ASSERT_FALSE(HasFailure());
    serve();
    // The shared cases run first, then these, over one client. The last one asks for a hardware
    // address that has no lease and must get type 12, where the known one gets type 13.
    check(4, casesWith(4, {
                              {"v4 by address",
                               {"DHCP: Lease Active (13)", "Client IP address: 10.0.0.5",
                                "Option: (91) Client last transaction time",
                                "Relay agent IP address: 127.0.0.1", "Host Name: host-a",
                                "Option: (61) Client identifier",
                                "Client MAC address: CIMSYS_33:44:55 (00:11:22:33:44:55)"}},
                              {"v4 by client id asking for its identifier",
                               {"DHCP: Lease Active (13)", "Option: (61) Client identifier",
                                "Host Name: host-a"}},
                              {"v4 by hardware address",
                               {"DHCP: Lease Active (13)", "Client IP address: 10.0.0.5",
                                "Client MAC address: ", "(00:11:22:33:44:55)"}},
                              {"v4 by unknown hardware address", {"DHCP: Lease Unknown (12)"}},
                          }));
    check(6, qel::test::storedLeaseCases(6));
    stop();
}

// Stores the records once and then runs one host for each set of settings over the same database.
// Differences between the rounds therefore come from the settings alone.
TEST_F(LeaseQueryHost, RefusesAndFiltersAsConfiguredOverTheStoredRecords) {
    store(4, [&](qel::CPrstAbstractFactory& factory, CPrstDHCPContext& context) {
        // Only the first lease of each family is stored here, which is enough because the rounds
        // ask about one address for each family.
        bindings<CPrstAddressBinding4>(factory, context, 4, 1);
        packet(factory, context, "request/ack", queries.at("stored request/ack naming the client"),
               kLeaseClient, kLeaseClient);
    });
    store(6, [&](qel::CPrstAbstractFactory& factory, CPrstDHCPContext& context) {
        bindings<CPrstAddressBinding6>(factory, context, 6, 1);
    });
    ASSERT_FALSE(HasFailure());
    // One entry for each run of the host. In the first round option 1 is allowed, so the subnet
    // mask comes for a request list and the host name does not; in the second the list is 3, 6 and
    // 43/2, and the mask is gone as well. The lease time, 51, is expected in both, though neither
    // list names it.
    const struct {
        const char* settings;
        std::vector<const char*> v4, v4Absent, v6, v6Absent;
        // Handed to stop() as the exact list of error lines. No round sets it, so each host must
        // end without having logged an error.
        std::vector<std::string> errors = {};
        // What a query with a request list is answered: every stored option there is, or
        // those the filter allows.
        std::vector<const char*> listed = {}, listedAbsent = {};
    } rounds[] = {
        // Only the listed options come from the history for a request list; a requestor not
        // listed is told so.
        {"ipv4.dhcpv4.lq.options.allowed=1\nipv6.dhcpv6.lq.sources.allowed=::2\n",
         {"DHCP: Lease Active (13)", "Subnet Mask: 255.255.255.0", "Host Name: host-a"},
         {},
         {"Status Code: NotAllowed (10)", "Status Message: Access denied."},
         {"Client Data"},
         {},
         {"DHCP: Lease Active (13)", "Subnet Mask: 255.255.255.0",
          "Option: (51) IP Address Lease Time"},
         {"Host Name", "Option: (58)", "Option: (59)", "Option: (61)"}},
        // The DHCPv4 option filter applies to a request list alone: without one every stored
        // option comes, with the lease time (RFC 4388 section 6.4.2); the DHCPv6 client data,
        // with or without an option request, is never filtered.
        {"ipv4.dhcpv4.lq.options.allowed=3,6,43/2\nipv6.dhcpv6.lq.options.allowed=3,6,43/2\n",
         {"DHCP: Lease Active (13)", "Subnet Mask: 255.255.255.0", "Host Name: host-a",
          "Option: (61) Client identifier", "Option: (51) IP Address Lease Time"},
         {},
         {"Option: Leasequery Client Data (45)", "IPv6 address: 2001:db8::5", "Valid lifetime: ",
          "Option: Client Last Transaction Time (46)"},
         {"Status code"},
         {},
         {"DHCP: Lease Active (13)", "Option: (51) IP Address Lease Time"},
         {"Subnet Mask", "Host Name", "Option: (58)", "Option: (59)", "Option: (61)"}},
        // A list with a bad entry does not start the host (QelhostSettings).
        // Trimmed entries that name the requestor admit it.
        {"ipv4.dhcpv4.lq.sources.allowed=127.0.0.2 , 127.0.0.1\n"
         "ipv6.dhcpv6.lq.sources.allowed=::2, ::1\n",
         {"DHCP: Lease Active (13)", "Host Name: host-a", "Option: (61) Client identifier"},
         {},
         {"Option: Leasequery Client Data (45)", "IPv6 address: 2001:db8::5"},
         {"Status code"}},
    };
    // The order in a round is fixed: write the settings, start the host, query, stop it. Stopping
    // at the end frees the ports and the database for the next round's host.
    for (const auto& r : rounds) {
        SCOPED_TRACE(r.settings);
        writeConfig(r.settings);
        serve();
        check(4, {{"v4 by address", r.v4, r.v4Absent}});
        // The same expectations are used with and without an option request, so the request must
        // make no difference to the fields checked.
        check(6, {{"v6 by address", r.v6, r.v6Absent},
                  {"v6 by address asking for options", r.v6, r.v6Absent}});
        // An empty list means the round has nothing to say about request lists. Passing it on
        // would instead make check() expect silence.
        if (!r.listed.empty())
            check(4, {{"v4 by address with a request list", r.listed, r.listedAbsent}});
        stop(r.errors);
    }
}

// Leases are stored in the shapes a server leaves behind: clients known by MAC and by DUID, one
// client with several bindings on one link, and one client on two links. The second half restarts
// the host with lists that leave the requestor out.
TEST_F(LeaseQueryHost, AnswersClientsBoundAsAServerBindsThemDissectedByScapy) {
    const char* const duidForm = "FF-00-00-00-01-00-01-00-01-2A-3B-4C-5D-00-AA-BB-CC-DD-EE";
    // Three bindings below share this identifier. The dissection shows it as data_duid in lower
    // case without the dashes.
    const char* const llt = "00-01-00-01-2A-3B-4C-5D-00-11-22-33-44-77";
    store(4, [&](qel::CPrstAbstractFactory& factory, CPrstDHCPContext& context) {
        binding4(factory, context, "10.0.0.5", kLeaseClient, 1000);
        binding4(factory, context, "10.0.0.6", duidForm, 500);
        // This client gets a binding and no packet. Its hardware type and address can then come
        // only from the client identifier: 01 gives htype=1 and the rest gives 00:22:22:22:22:22.
        // For the same reason its answer must have no subnet mask.
        binding4(factory, context, "10.0.0.7", "01-00-22-22-22-22-22", 800);
        packet(factory, context, "request/ack", queries.at("stored request/ack naming the client"),
               kLeaseClient, kLeaseClient);
        // The secondary identifier differs from the primary one here. It has the MAC that the
        // query "by MAC of a DUID-form client" asks for.
        packet(factory, context, "request/ack",
               queries.at("stored request/ack of a DUID-form client"), duidForm,
               "01-00-AA-BB-CC-DD-EE");
    });
    store(6, [&](qel::CPrstAbstractFactory& factory, CPrstDHCPContext& context) {
        // The first three bindings are of one client behind one relay address, with three
        // different IA types, the last with a prefix length of 56. A query for this client on that
        // link must bring back all three together.
        binding6(factory, context, "2001:db8:1::5", llt, 1, 1, 1000, "2001:db8:1::1");
        binding6(factory, context, "2001:db8:1::6", llt, 0, 2, 2000, "2001:db8:1::1");
        binding6(factory, context, "2001:db8:100::", llt, 2, 3, 3000, "2001:db8:1::1", 56);
        // The same client is bound behind two relay addresses. Unless the query names a link, the
        // answer must list both links and hold no client data; with one named, only the binding of
        // that link is expected.
        binding6(factory, context, "2001:db8:1::9", "00-03-00-01-00-AA-BB-CC-DD-EE", 1, 7, 4000,
                 "2001:db8:1::1");
        binding6(factory, context, "2001:db8:2::9", "00-03-00-01-00-AA-BB-CC-DD-EE", 1, 8, 5000,
                 "2001:db8:2::1");
        binding6(factory, context, "2001:db8:3::5", "00-02-00-00-00-09-0C-C0-84-D3-03-00-09-12",
                 255, 9, 6000, "2001:db8:3::1");
    });
    ASSERT_FALSE(HasFailure());
    serve();
    // The first case asks for the timers by a request list, so the stored host name must stay out.
    // The case by DUID-form identifier has no such exclusion and gets its host name.
    dissect(4, {
                   {"v4 real: by address asking for timers",
                    {"op=2", "type=13", "ciaddr=10.0.0.5", "yiaddr=0.0.0.0", "htype=1", "hlen=6",
                     "chaddr=00:11:22:33:44:55", "lease_time=~1000", "renewal_time=~500",
                     "rebinding_time=~900", "subnet_mask=255.255.255.0",
                     "last_transaction=present"},
                    {"param_req_list", "hostname"}},
                   {"v4 real: by address, nothing stored, asking for the lease time",
                    {"type=13", "ciaddr=10.0.0.7", "htype=1", "hlen=6",
                     "chaddr=00:22:22:22:22:22", "lease_time=~800"},
                    {"subnet_mask"}},
                   {"v4 real: by DUID-form client id",
                    {"type=13", "ciaddr=10.0.0.6", "hlen=6", "chaddr=00:aa:bb:cc:dd:ee",
                     "hostname=host-b", "lease_time=~500"}},
                   {"v4 real: by MAC, nothing stored",
                    {"type=13", "ciaddr=10.0.0.7", "chaddr=00:22:22:22:22:22",
                     "lease_time=~800"}},
                   {"v4 real: by MAC of a DUID-form client",
                    {"type=13", "ciaddr=10.0.0.6", "chaddr=00:aa:bb:cc:dd:ee",
                     "hostname=host-b"}},
               });
    // Shared by four queries: by client identifier with and without the link, and by the address
    // of two of the bindings. In each entry the preferred lifetime is half the valid one, as 500
    // is of 1000 and 1500 is of 3000.
    const std::vector<const char*> oneLink = {
        "type=15", "client_data", "iaaddr=2001:db8:1::5/~500/~1000",
        "iaaddr=2001:db8:1::6/~1000/~2000", "iaprefix=2001:db8:100::/56/~1500/~3000",
        "data_duid=000100012a3b4c5d001122334477", "clt_time=present"};
    dissect(6, {
                   {"v6 real: by client id on one link", oneLink, {"links=", "status="}},
                   {"v6 real: by client id on its link", oneLink, {"links=", "status="}},
                   // By address: everything the client holds on that link.
                   {"v6 real: by address of a delegated prefix", oneLink, {"links=", "status="}},
                   {"v6 real: by address of a temporary address", oneLink, {"links=", "status="}},
                   {"v6 real: by client id on two links",
                    {"type=15", "links=2001:db8:1::1,2001:db8:2::1"},
                    {"client_data", "status="}},
                   {"v6 real: by client id on two links, one named",
                    {"iaaddr=2001:db8:2::9/~2500/~5000", "data_duid=0003000100aabbccddee"},
                    {"2001:db8:1::9", "links="}},
                   {"v6 real: by client id without IA type",
                    {"iaaddr=2001:db8:3::5/~3000/~6000",
                     "data_duid=0002000000090cc084d303000912"}},
               });
    // The first host must be gone before the settings change, since the next one uses the same
    // ports and database. The records stay stored, so the silence checked below is due to the
    // lists and not to missing leases.
    stop();
    // A requestor the lists leave out: DHCPv4 drops its query, DHCPv6 tells it so.
    writeConfig("ipv4.dhcpv4.lq.sources.allowed=127.0.0.2\nipv6.dhcpv6.lq.sources.allowed=::2\n");
    serve();
    // No items means that no answer may come. The same query was answered with type 13 by the host
    // before.
    dissect(4, {{"v4 real: by MAC, nothing stored", {}}});
    dissect(6, {{"v6 real: by client id on one link", {"type=15", "status=10"}, {"client_data"}}});
    stop();
}

// Each host must make a DUID of its own at first start, store it, and use it in its answers both
// then and after a restart. The test builds its own folders instead of using the fixture, because
// the fixture configures a fixed DUID and has room for one host.
TEST(LeaseQueryPair, EachHostAnswersDHCPv6WithItsOwnServerIdentifierKeptAcrossARestart) {
    // Two hosts with both families on loopback and no configured DUID.
    ::setenv("ASAN_OPTIONS", "detect_leaks=0", 1);
    const qel::test::LeaseQueries queries = qel::test::scapyLeaseQueries();
    ASSERT_FALSE(queries.empty()) << "lq_queries.py did not run (python3-scapy missing?)";
    // The DUID stays empty until the first round has read it, which is how the second round knows
    // that there is a value to compare with. The process is declared last and so is destroyed
    // before the folder it uses.
    struct Peer {
        TempFolder folder;
        std::map<int, uint16_t> ports;
        std::string config, duid; // duid: as tshark shows it
        std::unique_ptr<HostProcess> host;
    } peers[2];
    // Each host has its own index, storage folder, database and ports, so nothing on disk is
    // shared. The process is only started in this loop and waited for in the next, so both first
    // runs go on at the same time.
    for (int i = 0; i < 2; ++i) {
        Peer& p = peers[i];
        for (const char* dir : {"plugins", "dbonly", "storage"})
            fs::create_directory(p.folder.file(dir));
        fs::create_symlink(QEL_DB_PLUGIN, p.folder.file("plugins/qeldatabase.so"));
        fs::create_symlink(QEL_DB_PLUGIN, p.folder.file("dbonly/qeldatabase.so"));
        fs::create_symlink(std::string(QEL_PLUGIN_DIR) + "/libbindprobe.so",
                           p.folder.file("plugins/bindprobe.so"));
        std::string text = "system.index=" + std::to_string(i + 1) +
                           "\nsystem.storage.path=" + p.folder.file("storage") +
                           "\nsystem.db.path=" + p.folder.file("db") +
                           "\nsystem.db.name=leases\nsystem.log.levels=all\n";
        for (int family : {4, 6}) {
            p.ports[family] = freePort(family);
            text += prefix(family) + "listen.address=" + (family == 4 ? "127.0.0.1" : "::1") +
                    "\n" + prefix(family) + "listen.port=" + std::to_string(p.ports[family]) +
                    "\n" + prefix(family) + "options.specfile=" + specFile(family, "options") +
                    "\n";
        }
        p.config = p.folder.write("qel.conf", text);
        // A first run makes the database and the DUID.
        p.host = std::make_unique<HostProcess>(std::vector<std::string>{
            "--config", p.config, "--plugins", p.folder.file("dbonly"), "--once"});
    }
    for (Peer& p : peers) {
        ASSERT_EQ(p.host->wait(), 0) << p.host->output();
        // The message must appear exactly once in the first run; none would mean that the host
        // took an identifier from somewhere else.
        EXPECT_EQ(p.host->linesHolding("made at first start"), 1u) << p.host->output();
    }
    // Both rounds run the same steps on the same folders. Only the comparison with the earlier
    // DUID is skipped in the first.
    for (const char* round : {"first", "restarted"}) {
        SCOPED_TRACE(round);
        // Both hosts are started before either is waited for, so they run side by side while they
        // get ready and answer.
        for (Peer& p : peers)
            p.host = std::make_unique<HostProcess>(std::vector<std::string>{
                "--config", p.config, "--plugins", p.folder.file("plugins")});
        for (Peer& p : peers) {
            ASSERT_TRUE(p.host->readUntilEach(
                {"(info) host: DHCPv4 front end reads the stored records.",
                 "(info) host: DHCPv6 front end reads the stored records."}))
                << p.host->output();
            // The host keeps the DUID it logs; a restart reads the same.
            std::ifstream in(p.folder.file("storage/server.duid"));
            // Read from disk after the host is ready, then turned into the form that tshark
            // prints: a file line beginning "00-04-AB" becomes "DUID: 0004ab". The file's own form
            // is kept for the comparison with the log.
            std::string kept;
            std::getline(in, kept);
            std::string shown = "DUID: ";
            for (char c : kept)
                if (c != '-')
                    shown += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
            // Ten characters are compared: the six of "DUID: " and the four digits of the type.
            EXPECT_EQ(shown.compare(0, 10, "DUID: 0004"), 0) << "a DUID-UUID: " << kept;
            // The output is that of the process just started, so the line is expected once in each
            // round, not once in all.
            EXPECT_EQ(p.host->linesHolding("This server's DHCPv6 DUID is " + kept + ", kept in"), 1u)
                << p.host->output();
            if (!p.duid.empty()) {
                EXPECT_EQ(shown, p.duid) << "the DUID changed with the restart";
            }
            p.duid = shown;
        }
        // Placed after the loop because both values must have been read. Two equal identifiers
        // would also make the next check contradict itself, as it wants one and forbids the other.
        EXPECT_NE(peers[0].duid, peers[1].duid);
        for (int i = 0; i < 2; ++i) {
            Peer& p = peers[i];
            Client from(6, p.ports[6]);
            // The answer must carry this host's DUID and neither the other host's nor the one that
            // the fixture configures. The index 1 - i picks the other host: 1 for 0 and 0 for 1.
            // An unknown address will do, since the reply names the server even when there is no
            // lease.
            qel::test::checkAnswers(
                6, queries,
                {{"v6 by unknown address",
                  {"Leasequery-reply (15)", p.duid.c_str()},
                  {peers[1 - i].duid.c_str(), "DUID: 00030001020000000001"}}},
                p.folder.file("answers.pcap"),
                [&](const WireCase&, const std::vector<unsigned char>& query,
                    std::string& answer) {
                    from.send(query.data(), query.size());
                    return from.receive(answer, 5000);
                });
        }
        // Both hosts are told to stop before either is waited for, so they shut down together.
        for (Peer& p : peers)
            p.host->signal(SIGTERM);
        for (Peer& p : peers) {
            EXPECT_EQ(p.host->wait(), 0) << p.host->output();
            EXPECT_EQ(linesStartingWith(p.host->output(), {"(error)"}),
                      std::vector<std::string>{})
                << p.host->output();
            // Drops the finished process, so the next round starts with new objects and empty
            // output.
            p.host.reset();
        }
    }
}

namespace {

/// A DHCPv4 record of a records file: a binding of the client committed 30 seconds ago.
std::string bindingRecord(const std::string& address, const std::string& client, int64_t lease) {
    // The given lease is the whole duration, and 30 seconds of it are already gone: 3600 leaves
    // 3570. binding4() differs, as it adds the elapsed time to what should remain. The address
    // appears twice, once as the key that the record is looked up by and once as its value.
    return "sync_address_binding\n_event_operation=add\nquery=131\nquery.IPADDR=" + address +
           "\nclient_id=" + client + "\nipaddr=" + address +
           "\nlease_commit=" + qel::CTimeT(now() - 30).dateUTC() +
           "\nlease_duration=" + std::to_string(lease) + "\nrelay=127.0.0.1\n";
}

// Looked up by packet type and primary identifier, so a client can have one record for each type,
// as the discover, offer and acknowledgement of one client below. The bytes are written as hex
// pairs joined by "-".
std::string packetRecord(const std::string& type, const std::vector<unsigned char>& raw,
                         const std::string& primary, const std::string& secondary) {
    return "sync_historical_packet\n_event_operation=add\nquery=135\nquery.PKT_TYPE=" + type +
           "\nquery.PRIMARY_ID=" + primary + "\npkt_type=" + type +
           "\npkt=" + qel::CHexStore(raw.data(), raw.size(), "-").string() +
           "\nprimary_id=" + primary + "\nsecondary_id=" + secondary + "\n";
}

/// The option codes of a dissected answer ("codes=" item), each instance once, in order.
std::vector<int> codesOf(const std::string& items) {
    std::vector<int> codes;
    // The leading space keeps a longer field name that ends in "codes" from matching. Without the
    // item the result is empty, which then fails against the expected list.
    const size_t at = items.find(" codes=");
    if (at == std::string::npos)
        return codes;
    // The search starts one further on, or it would find the space that begins the item itself. If
    // the item is the last one, end is npos and the length becomes huge, which substr() cuts to
    // the end of the text.
    const size_t end = items.find(' ', at + 1);
    std::string list = items.substr(at + 7, end - at - 7);
    // For "1,3,51" the pass takes 1, then 3; no comma follows 51, so the end of the text stands in
    // for it and the next start lies past the end. A repeated code is added again, so an option
    // sent twice shows up as a difference. An empty entry would make stoi throw.
    for (size_t from = 0; from < list.size();) {
        size_t comma = list.find(',', from);
        if (comma == std::string::npos)
            comma = list.size();
        codes.push_back(std::stoi(list.substr(from, comma - from)));
        from = comma + 1;
    }
    return codes;
}

} // namespace

// Bindings stored with the packets that real clients and servers leave, through "qelhost
// --records", then queried as a relay or an access concentrator would: by address, client id
// and MAC, with and without a request list and the relay's own option 82, with and without
// "lq.options.allowed". scapy reads each answer as RFC 2131 section 4.1 says (options field,
// then file and sname as option 52 says); every option code of the answer is checked.
TEST_F(LeaseQueryHost, AnswersTheStoredPacketsOfTheFieldAsTheRFCsSay) {
    // Client identifiers in the form that the records file uses. The first three begin with the
    // hardware type and are also their own secondary identifier; the fourth is a DUID form, and
    // its packet is stored with the MAC form as secondary identifier.
    const std::string pxe = "01-00-0C-29-AA-BB-01", docsis = "01-00-11-22-AA-BB-02",
                      overload = "01-00-11-22-AA-BB-03",
                      clientA = "FF-00-00-00-01-00-01-00-01-2A-3B-4C-5D-00-0C-29-AA-BB-04";
    // The context line comes first because the records after it are meant for DHCPv4. Then come
    // the bindings, then the packets of each client. The leases differ in length, so an answer's
    // lease time also shows which binding it was taken from.
    const std::vector<std::string> records = {
        "set_context=4",
        bindingRecord("10.0.1.5", pxe, 7200),
        bindingRecord("10.0.2.7", docsis, 604800),
        bindingRecord("10.0.3.5", overload, 3600),
        bindingRecord("10.0.4.5", clientA, 3600),
        packetRecord("discover", queries.at("field pxe discover"), pxe, pxe),
        packetRecord("offer", queries.at("field pxe offer"), pxe, pxe),
        packetRecord("request/ack", queries.at("field pxe ack"), pxe, pxe),
        packetRecord("request", queries.at("field docsis request"), docsis, docsis),
        packetRecord("request/ack", queries.at("field docsis ack"), docsis, docsis),
        packetRecord("request/ack", queries.at("field overload ack"), overload, overload),
        packetRecord("request/ack", queries.at("field client a ack"), clientA,
                     "01-00-0C-29-AA-BB-04"),
    };
    std::string text;
    // Each entry must end in a blank line. The records already end in a newline and need one more;
    // "set_context=4" has none and needs two.
    for (const std::string& r : records)
        text += r + (r.back() == '\n' ? "\n" : "\n\n");
    const std::string file = folder.write("field.records", text);
    const std::string vendors = "ipv4.dhcpv4.vendors.specfile=" + specFile(4, "vendors") + "\n";

    // This is the relay information that the queries "with 82" carry themselves. The next two are
    // the values stored with a client's packets. Where both exist, the answer must show the one
    // from the query and not the stored one.
    const char* const q82 = "relay_agent_information=01056c712d633102036163639801" "5a";
    const char* const a82 = "relay_agent_information=0106706f72742d37020473772d619702abcd";
    const char* const cm82 = "relay_agent_information=0104636d2d310206001122aabb020903000007";
    // Expected option codes for each client, in ascending order because the codes received are
    // sorted before they are compared. The "Asking" lists are for queries with a request list and
    // are not merely shorter: for the docsis client 43 and 60 appear only when asked for, while 2,
    // 58, 59 and 82 drop out.
    const std::vector<int> a = {1, 3, 12, 51, 53, 54, 58, 59, 60, 61, 82, 91, 200, 224, 254};
    const std::vector<int> aAsking = {1, 3, 51, 53, 54, 60, 61, 91, 200, 224, 254};
    const std::vector<int> pxeAll = {1, 3, 43, 51, 53, 54, 58, 59, 60, 61, 91};
    const std::vector<int> pxeAsking = {1, 3, 43, 51, 53, 54, 60, 61, 91};
    const std::vector<int> cm = {1, 2, 3, 51, 53, 54, 58, 59, 61, 66, 67, 82, 91, 125};
    const std::vector<int> cmAsking = {1, 3, 43, 51, 53, 54, 60, 61, 66, 67, 91, 125};
    const std::vector<int> ov = {1, 3, 6, 12, 15, 51, 53, 54, 58, 59, 61, 91};
    const std::vector<int> ovAsking = {1, 3, 6, 15, 51, 53, 54, 61, 91};
    // A request for 60 alone still brings 51, 53, 54 and 91. The overload client has no 60 stored
    // and is expected to get just those four.
    const std::vector<int> only60 = {51, 53, 54, 60, 91};
    const std::vector<int> echo = {3, 51, 53, 54, 82, 91};
    // What is left of a long request list when 1, 3 and 60 are allowed: those three, plus 51, 53,
    // 54 and 91, which do not depend on the list. The overload client lacks 60 here too.
    const std::vector<int> filtered = {1, 3, 51, 53, 54, 60, 91};
    // The codes must match completely, so an option too many fails as surely as one missing. The
    // items then check values, and the absent texts are searched for as plain substrings.
    struct Case {
        const char* query;
        std::vector<int> codes; // sorted
        std::vector<const char*> items, absent = {};
    };
    const char* const pxeVendor =
        "vendor_specific=06010808078000010a000001090c800009426f6f74205058450a0605426f6f743a4704"
        "8000000001040a000001ff";
    // Cases for the run without a filter. Where a client has no 82 stored, the relay's own is
    // added to its list and sorted in, as for pxe and overload. For docsis and "a" the code list
    // stays the same with 82 in the query, and only the value changes.
    const std::vector<Case> unfiltered = {
        {"field pxe", pxeAll, {"type=13", "ciaddr=10.0.1.5", "chaddr=00:0c:29:aa:bb:01",
                               "vendor_class_id=PXEClient", pxeVendor, "router=",
                               "file=pxelinux.0", "lease_time=~7200"}},
        {"field pxe asking", pxeAsking, {"vendor_class_id=PXEClient", pxeVendor, "router=",
                                         "client_id=01000c29aabb01", "lease_time=~7200"}},
        {"field pxe asking for 60", only60, {"vendor_class_id=PXEClient"}},
        {"field pxe with 82", [&] { auto c = pxeAll; c.push_back(82); std::sort(c.begin(), c.end()); return c; }(),
         {q82, pxeVendor}},
        {"field pxe asking for 82 with 82", echo, {q82, "router="}},
        {"field pxe by mac", pxeAll, {"ciaddr=10.0.1.5", pxeVendor}},
        {"field pxe by mac asking", pxeAsking, {"ciaddr=10.0.1.5", pxeVendor}},
        {"field pxe by mac asking for 60", only60, {"vendor_class_id=PXEClient"}},
        {"field docsis", cm, {"type=13", cm82, "lease_time=~604800", "tftp_server_name=10.0.0.69",
                              "vendor_specific_information=0000118b0a0102010202040a000045"}},
        {"field docsis asking", cmAsking,
         {"vendor_class_id=docsis3.0:053701010102010203010104010105010106010107010f0801",
          "vendor_specific=020345434d0406534e31323334050331" "2e30",
          "vendor_specific_information=0000118b0a0102010202040a000045",
          "client_id=01001122aabb02"}},
        {"field docsis asking for 60", only60, {"vendor_class_id=docsis3.0:0537010101020102030101"
                                                "04010105010106010107010f0801"}},
        {"field docsis with 82", cm, {q82}, {cm82}},
        {"field docsis asking for 82 with 82", echo, {q82}, {cm82}},
        // Option overload: the options of sname and file, read as RFC 2131 says, in the
        // options field without 52.
        {"field overload", ov, {"subnet_mask=255.255.255.0", "router=10.0.3.1",
                                "name_server=10.0.0.53,10.0.0.54", "domain=example.net",
                                "hostname=host-o", "sname=", "file=", "lease_time=~3600"},
         {"dhcp-option-overload"}},
        {"field overload asking", ovAsking, {"subnet_mask=255.255.255.0", "router=10.0.3.1",
                                             "name_server=10.0.0.53,10.0.0.54",
                                             "domain=example.net"},
         {"dhcp-option-overload"}},
        {"field overload asking for 60", {51, 53, 54, 91}, {"lease_time=~3600"}},
        {"field overload with 82", [&] { auto c = ov; c.push_back(82); std::sort(c.begin(), c.end()); return c; }(),
         {q82}},
        {"field overload asking for 82 with 82", echo, {q82, "router=10.0.3.1"}},
        {"field a", a, {"vendor_class_id=vendor-a", a82, "200=0102", "224=site", "254=fe01",
                        "client_id=ff00000001000100012a3b4c5d000c29aabb04", "hostname=host-a4"}},
        {"field a asking", aAsking, {"vendor_class_id=vendor-a", "200=0102", "224=site",
                                     "254=fe01"}},
        {"field a asking for 60", only60, {"vendor_class_id=vendor-a"}},
        {"field a with 82", a, {q82}, {a82}},
        {"field a asking for 82 with 82", echo, {q82}, {a82}},
        {"field a by client id", a, {"ciaddr=10.0.4.5", "vendor_class_id=vendor-a", a82}},
        {"field a by client id asking", aAsking, {"ciaddr=10.0.4.5", "224=site"}},
        {"field a by client id asking for 60", only60, {"vendor_class_id=vendor-a"}},
        {"field a by client id with 82", a, {q82}, {a82}},
        {"field a by client id asking for 82 with 82", echo, {q82}, {a82}},
        {"field unknown with 82", {53, 54, 82}, {"type=12", q82}},
    };
    // With the allowed list, a request list takes only 1, 3 and 60 from the history; the
    // lease time and the relay's own 82 are the answer's, whatever the list.
    const std::vector<Case> allowed = {
        {"field pxe asking", filtered, {"vendor_class_id=PXEClient", "router="}},
        {"field pxe asking for 60", only60, {"vendor_class_id=PXEClient"}},
        {"field pxe asking for 82 with 82", echo, {q82}},
        {"field pxe", pxeAll, {pxeVendor}},
        {"field docsis asking", filtered, {"router=10.0.2.1"}},
        {"field docsis asking for 82 with 82", echo, {q82}},
        {"field overload asking", {1, 3, 51, 53, 54, 91}, {"router=10.0.3.1"}},
        {"field overload", ov, {"domain=example.net"}},
        {"field a asking", filtered, {"vendor_class_id=vendor-a"}},
        {"field a asking for 82 with 82", echo, {q82}},
        {"field a by client id asking", filtered, {"vendor_class_id=vendor-a"}},
        {"field a", a, {"224=site", a82}},
    };
    // Holds references to the two case lists, which live until the end of the test.
    const struct {
        const char* settings;
        const std::vector<Case>& cases;
    } rounds[] = {{"", unfiltered}, {"ipv4.dhcpv4.lq.options.allowed=1,3,60\n", allowed}};
    // Only the first host reads the records file. The second is started without it and must find
    // the same bindings and packets in the database.
    bool first = true;
    for (const auto& r : rounds) {
        SCOPED_TRACE(r.settings);
        writeConfig(vendors + r.settings);
        serve(first ? std::vector<std::string>{"--records", file} : std::vector<std::string>{});
        first = false;
        Client from(4, ports[4]);
        std::map<std::string, std::string> answers;
        for (const Case& c : r.cases) {
            ASSERT_EQ(queries.count(c.query), 1u) << c.query;
            const auto& query = queries.at(c.query);
            from.send(query.data(), query.size());
            std::string answer;
            // A missing answer is reported and the other queries still go out. Its empty text
            // stays in the map, and the comparison loop below skips it, so it is not reported a
            // second time as a wrong code list.
            EXPECT_TRUE(from.receive(answer, 5000)) << c.query << " got no answer";
            answers[c.query] = answer;
        }
        auto dissected = qel::test::scapyDissect(4, answers, folder.file("field.txt"));
        for (const Case& c : r.cases) {
            SCOPED_TRACE(c.query);
            const std::string& items = dissected[c.query];
            if (answers[c.query].empty())
                continue;
            // Sorting takes the order of the options out of the comparison, since only which codes
            // appear, and how often, is being checked. Repeated codes survive the sort.
            std::vector<int> codes = codesOf(items);
            std::sort(codes.begin(), codes.end());
            EXPECT_EQ(codes, c.codes) << items;
            for (const char* item : c.items)
                EXPECT_NE(items.find(std::string(" ") + item + " "), std::string::npos)
                    << item << "\n" << items;
            for (const char* item : c.absent)
                EXPECT_EQ(items.find(item), std::string::npos) << item << "\n" << items;
        }
        // Ends this round's host before the next configuration is written, and checks that it
        // logged no error while it read the records or answered.
        stop();
    }
}
