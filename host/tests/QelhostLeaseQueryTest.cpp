// host/tests/QelhostLeaseQueryTest.cpp
// qelhost with the database and lease-query plug-ins, as a child process, answering
// scapy-built lease queries over loopback from the records stored in its database; tshark
// decodes the answers.
#include "class_a/oodb_persistence/CPrstAbstractFactory.h"
#include "class_a/oodb_persistence/CPrstDBSession.h"
#include "class_a/standard/CTimeT.h"
#include "class_b/dhcp/dhcp_base/tests/LeaseQueryWire.h"
#include "class_b/dhcp/dhcp_database/CIPrstPool.h"
#include "class_b/dhcp/dhcp_database/CPrstAddressBinding4.h"
#include "class_b/dhcp/dhcp_database/CPrstAddressBinding6.h"
#include "class_b/dhcp/dhcp_database/CPrstDHCPContext.h"
#include "class_b/dhcp/dhcp_database/CPrstPkt.h"
#include "host/CHostController.h"
#include "host/dhcp/CHostDHCPContext.h"
#include "host/frontend/CDHCPDatabaseSession.h"
#include "host/frontend/tests/FrontendTestSupport.h"
#include "host/tests/HostProcess.h"
#include "host/tests/HostTestSupport.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

using namespace qel::host;
using namespace qel::host::test;
using qel::test::kLeaseClient;
using qel::test::WireCase;

namespace fs = std::filesystem;

namespace {

int64_t now() {
    return std::chrono::duration_cast<std::chrono::seconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
}

std::string specFile(int family, const char* kind) {
    return std::string(QEL_DHCP_SPEC_DIR) + "/" + kind + std::to_string(family) + ".specfile";
}

/// The host's folders and configuration: both families on loopback, the database and
/// lease-query plug-ins.
class LeaseQueryHost : public ::testing::Test {
protected:
    void SetUp() override {
        queries = qel::test::scapyLeaseQueries();
        ASSERT_FALSE(queries.empty()) << "lq_queries.py did not run (python3-scapy missing?)";
        for (const char* dir : {"plugins", "dbonly", "storage"})
            fs::create_directory(folder.file(dir));
        fs::create_symlink(QEL_DB_PLUGIN, folder.file("plugins/qeldatabase.so"));
        fs::create_symlink(QEL_DB_PLUGIN, folder.file("dbonly/qeldatabase.so"));
        fs::create_symlink(std::string(QEL_PLUGIN_DIR) + "/libbindprobe.so",
                           folder.file("plugins/bindprobe.so"));
        for (int family : {4, 6})
            ports[family] = freePort(family);
        writeConfig("");
        // The engine is loaded at run time there, which the sanitizer's leak check cannot read.
        ::setenv("ASAN_OPTIONS", "detect_leaks=0", 1);
        // A first run makes the database.
        HostProcess once({"--config", config, "--plugins", folder.file("dbonly"), "--once"});
        ASSERT_EQ(once.wait(), 0) << once.output();
    }
    void writeConfig(const std::string& more) {
        std::string text = "system.index=1\nsystem.storage.path=" + folder.file("storage") +
                           "\nsystem.db.path=" + folder.file("db") +
                           "\nsystem.db.name=leases\nsystem.log.levels=all\n";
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
        CHostController controller(config);
        controller.settings().setOverride("system.plugins", folder.file("dbonly"));
        ASSERT_EQ(controller.start(), 0);
        {
            CHostDHCPContext context(&controller, family, specFile(family, "options"), "");
            CDHCPDatabaseSession records(context);
            try {
                records.open();
                seeder(*records.context()->session()->abstractFactory(), *records.context());
                records.close();
            } catch (qel::CException& e) {
                ADD_FAILURE() << e.text() << " at " << e.method();
            }
        }
        controller.stopPlugins();
        controller.unloadPlugins();
        controller.hostLogger().close();
        controller.fini();
    }

    /// The host serving until the test ends, once both families read their records.
    HostProcess& serve() {
        host = std::make_unique<HostProcess>(
            std::vector<std::string>{"--config", config, "--plugins", folder.file("plugins")});
        EXPECT_TRUE(
            host->readUntilEach({"(info) host: DHCPv4 front end reads the stored records.",
                                 "(info) host: DHCPv6 front end reads the stored records."}))
            << host->output();
        return *host;
    }
    /// Stops the host, which logged no errors but the expected ones.
    void stop(const std::vector<std::string>& errors = {}) {
        host->signal(SIGTERM);
        EXPECT_EQ(host->wait(), 0) << host->output();
        EXPECT_EQ(linesStartingWith(host->output(), {"(error)"}), errors) << host->output();
        host.reset();
    }

    /// Sends every case's query from the family's loopback client; tshark decodes the answers.
    void check(int family, const std::vector<WireCase>& cases) {
        Client from(family, ports[family]);
        qel::test::checkAnswers(
            family, queries, cases, folder.file("answers.pcap"),
            [&](const WireCase& c, const std::vector<unsigned char>& query, std::string& answer) {
                from.send(query.data(), query.size());
                return from.receive(answer, c.decoded.empty() ? 300 : 5000);
            });
    }

    qel::test::LeaseQueries queries;
    TempFolder folder;
    std::map<int, uint16_t> ports;
    std::string config;
    std::unique_ptr<HostProcess> host;
};

// The first `count` stored leases of the family, each a binding of the family's address class
// made by its family-free name.
template <class LEAF>
void bindings(qel::CPrstAbstractFactory& factory, CPrstDHCPContext& context, int family,
              size_t count = ~size_t(0)) {
    const auto& leases = qel::test::storedLeases(family);
    for (size_t i = 0; i < leases.size() && i < count; ++i) {
        std::unique_ptr<qel::CPrstUserBase> made = factory.create("CPrstAddressBinding", &context);
        auto* record = dynamic_cast<LEAF*>(made.get());
        ASSERT_NE(record, nullptr);
        record->setIPAddress(qel::CIPAddress(leases[i].address));
        record->setRelay(qel::CIPAddress(leases[i].relay));
        record->setClientId(qel::CHexStore(leases[i].client));
        record->setLeaseCommit(qel::CTimeT(now() - leases[i].ago));
        record->setLeaseDuration(static_cast<uint32_t>(leases[i].ago + leases[i].left));
        record->commit(2, 6);
    }
}

// The family's shared cases, then `more`.
std::vector<WireCase> casesWith(int family, const std::vector<WireCase>& more) {
    std::vector<WireCase> cases = qel::test::storedLeaseCases(family);
    cases.insert(cases.end(), more.begin(), more.end());
    return cases;
}

void pool(qel::CPrstAbstractFactory& factory, CPrstDHCPContext& context, const std::string& text) {
    std::unique_ptr<qel::CPrstUserBase> made = factory.create("CPrstAddressPool", &context);
    auto* record = dynamic_cast<CIPrstPool*>(made.get());
    ASSERT_NE(record, nullptr);
    record->string(text);
    record->commit(2, 6);
}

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
    record->commit(2, 6);
}

} // namespace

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
    ASSERT_FALSE(HasFailure());
    serve();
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

TEST_F(LeaseQueryHost, RefusesAndFiltersAsConfiguredOverTheStoredRecords) {
    store(4, [&](qel::CPrstAbstractFactory& factory, CPrstDHCPContext& context) {
        bindings<CPrstAddressBinding4>(factory, context, 4, 1);
        packet(factory, context, "request/ack", queries.at("stored request/ack naming the client"),
               kLeaseClient, kLeaseClient);
    });
    store(6, [&](qel::CPrstAbstractFactory& factory, CPrstDHCPContext& context) {
        bindings<CPrstAddressBinding6>(factory, context, 6, 1);
    });
    ASSERT_FALSE(HasFailure());
    const struct {
        const char* settings;
        std::vector<const char*> v4, v4Absent, v6, v6Absent;
        std::vector<std::string> errors = {};
    } rounds[] = {
        // Only the listed options come from the history; a requestor not listed is told so.
        {"ipv4.dhcpv4.lq.options.allowed=1\nipv6.dhcpv6.lq.sources.allowed=::2\n",
         {"DHCP: Lease Active (13)", "Subnet Mask: 255.255.255.0"},
         {"Host Name", "Option: (61)"},
         {"Status Code: NotAllowed (10)", "Status Message: Access denied."},
         {"Client Data"}},
        // One bad entry denies every source.
        {"ipv4.dhcpv4.lq.sources.allowed=127.0.0.1, bogus\n"
         "ipv6.dhcpv6.lq.sources.allowed=::1, ::zz\n",
         {},
         {},
         {"Status Code: NotAllowed (10)"},
         {"Client Data"},
         {"(error) bindprobe: Cannot parse lease-query source 'bogus'. No host may send "
          "lease-query messages to this server until the list is corrected.",
          "(error) bindprobe: Cannot parse lease-query source '::zz'. No host may send "
          "lease-query messages to this server until the list is corrected."}},
        // Trimmed entries that name the requestor admit it.
        {"ipv4.dhcpv4.lq.sources.allowed=127.0.0.2 , 127.0.0.1\n"
         "ipv6.dhcpv6.lq.sources.allowed=::2, ::1\n",
         {"DHCP: Lease Active (13)", "Host Name: host-a", "Option: (61) Client identifier"},
         {},
         {"Option: Leasequery Client Data (45)", "IPv6 address: 2001:db8::5"},
         {"Status code"}},
    };
    for (const auto& r : rounds) {
        SCOPED_TRACE(r.settings);
        writeConfig(r.settings);
        serve();
        check(4, {{"v4 by address", r.v4, r.v4Absent}});
        check(6, {{"v6 by address", r.v6, r.v6Absent}});
        stop(r.errors);
    }
}
