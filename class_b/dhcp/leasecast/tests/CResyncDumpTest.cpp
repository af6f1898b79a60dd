// class_b/dhcp/leasecast/tests/CResyncDumpTest.cpp
// The re-sync dumps on the host's Firebird plug-in: what a job writes into the peer's
// "resync" folder, batch by batch, and what a failing batch leaves behind.
#include "class_a/oodb_persistence/PrstModes.h"
#include "class_a/prst_generic/CPrstDeviceAccount.h"
#include "class_a/prst_generic/CPrstKeyValue.h"
#include "class_a/prst_generic/CPrstDomain.h"
#include "class_a/prst_generic/CPrstSecuredReadAhead.h"
#include "class_a/oodb_persistence/CPrstReadAhead.h"
#include "class_a/oodb_persistence/CPrstUserClassPtrList.h"
#include "class_a/prst_generic/CPrstDomainMemberships.h"
#include "class_b/dhcp/dhcp_database/CPrstAddressBinding.h"
#include "class_b/dhcp/dhcp_database/CPrstAddressPool.h"
#include "class_a/extended/tests/support/SettingNumberCases.h"
#include "class_a/oodb/tests/support/FirebirdProbe.h"
#include "class_a/standard/tests/support/ExpectFailure.h"
#include "class_a/standard/tests/support/FileSizeLimit.h"
#include "class_b/dhcp/dhcp_base/CIDHCPContext.h"
#include "class_b/dhcp/dhcp_database/CPolicyRecord.h"
#include "class_b/dhcp/dhcp_database/CPrstRule.h"
#include "class_b/dhcp/dhcp_database/tests/support/DHCPFirebirdTest.h"
#include "class_b/dhcp/leasecast/CDeletionDump.h"
#include "class_b/dhcp/leasecast/CGenericObjectDump.h"
#include "class_b/dhcp/leasecast/CIGenericObjectDump.h"
#include "class_b/dhcp/leasecast/CResyncJob.h"
#include "class_b/dhcp/leasecast/CResyncPageWorkers.h"
#include "class_b/dhcp/leasecast/CResyncSubTLS.h"
#include "class_b/dhcp/leasecast/CResyncSubTask.h"
#include "class_b/dhcp/leasecast/CResyncTLS.h"
#include "class_b/dhcp/leasecast/CSyncConstants.h"
#include "class_b/dhcp/leasecast/CWriterTarget.h"
#include "class_b/dhcp/leasecast/tests/support/CResyncTLSProbe.h"
#include "class_b/dhcp/leasecast/tests/support/LeasecastTestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <deque>
#include <filesystem>
#include <functional>
#include <future>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <regex>
#include <thread>

using namespace qel;
using namespace qel::test;
using leasecast::test::CResyncTLSProbe;
using leasecast::test::StorageFixture;

namespace {

/// A host context of one family for the jobs, serving the test's option catalogue.
class JobContext : public CIDHCPContext {
public:
    JobContext(CMasterController* controller, int family, CIDHCPFamilyProvider* provider,
               std::shared_ptr<std::atomic<int>> closes)
        : CIDHCPContext(controller, family == 6 ? "dhcpv6" : "dhcpv4"), _family(family),
          _provider(provider), closes(std::move(closes)) {}
    CProtocolFamily family() const override { return CProtocolFamily(_family); }
    CProtocolFamily protocolFamily() const override { return CProtocolFamily(_family); }
    CIDHCPFamilyProvider* familyProvider() const override { return _provider; }
    CIDHCPContext* clone() const override {
        return new JobContext(controller(), _family, _provider, closes);
    }
    void open() override {}
    void close() override { ++*closes; }
    CISystemBusFactory* busProvider() const override { return nullptr; }

private:
    int _family;
    CIDHCPFamilyProvider* _provider;

public:
    std::shared_ptr<std::atomic<int>> closes;
};

class CResyncDumpTest : public DHCPFirebirdTest {
protected:
    explicit CResyncDumpTest(const std::string& more = "")
        : DHCPFirebirdTest(allTables(baseRecords() + more)) {}
    static std::string baseRecords() {
        return hostRecords("sql_statements.spec", "name=keyvalue.class_subclass_key") +
               hostRecords("sql_statements.spec", "name=device_account.name_class") +
               hostRecords("sql_statements.spec", "name=accesscontrol.accessid");
    }
    /// The host's statements on every table.
    static std::string allTables(std::string records) {
        return std::regex_replace(records, std::regex("\ngroup=[^\n]*\n"), "\ngroup=all\n");
    }
    void SetUp() override {
        DHCPFirebirdTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        std::filesystem::create_directories(_dir.path("sync/peer/resync"));
        // The dumps are checked against a database that holds only the test's own records.
        _storeBuiltIns = false;
        setUpPersistence({"CPrstSecuredObjectImpl", "CPrstDomain", "CPrstKeyValue",
                          "CPrstDeviceAccount", "CPolicyRecord", "CPrstRule"},
                         4);
    }
    int32_t storedKeyValue(const std::string& text) {
        auto made = fresh<CPrstKeyValue>(CPrstKeyValue::keyValuesTable());
        made->string(text);
        made->commit(kPrstArgument, kPrstDBMode);
        return made->oid();
    }
    void storedPolicy(const std::string& text) {
        auto made = fresh<CPolicyRecord>(CPolicyRecord::policiesTable(_context.get()));
        made->string(text);
        made->commit(kPrstArgument, kPrstDBMode);
    }
    void storedRule(const std::string& text) {
        auto made = fresh<CPrstRule>(CPrstRule::rulesTable(_context.get()));
        made->string(text);
        made->commit(kPrstArgument, kPrstDBMode);
    }
    void storedAccount(const std::string& text) {
        std::unique_ptr<CPrstAccount> made(CPrstUserClassFactory<CPrstAccount>(session()).createNew(
            "CPrstDeviceAccount", "qel_accounts", 0, new CPrstDeviceAccount(_context.get())));
        made->string(text);
        made->commit(kPrstArgument, kPrstDBMode);
    }
    CResyncJob job(int32_t number, int family = 4) {
        return CResyncJob(&_master, number, newContext(family), 7, peer());
    }
    CIDHCPContext* newContext(int family) {
        return new JobContext(&_master, family, _context->familyProvider(), closes);
    }
    static CReplicatePeerInfo peer() {
        return leasecast::test::peer("target=10.0.0.2\nlogdir=peer\nconsole_user=sync\n"
                                     "console_pass=p\nenabled=true\noid=7\n");
    }
    std::string resync() { return _dir.path("sync/peer/resync"); }
    std::vector<std::string> files() { return StorageFixture::names(resync()); }
    std::string file(const std::string& name) {
        return StorageFixture::read(resync() + "/" + name);
    }
    /// The folder's files one after the other, in name order.
    std::string allFiles() {
        std::string all;
        for (const std::string& name : files())
            all += file(name);
        return all;
    }
    /// Runs the steps of a job's state on a thread of its own, as the sub-task does; the
    /// results of the steps in order, and the failure that ended them, if any.
    struct Run {
        std::vector<bool> steps;
        std::string failure;
        std::vector<std::string> order;
    };
    Run runJob(const CResyncJob& job) {
        closeSetUps();
        Run run;
        std::thread worker([&] {
            CResyncSubTLS state(job);
            try {
                state.open();
                run.order = state.pendingClasses();
                for (;;) {
                    const bool more = state.step();
                    run.steps.push_back(more);
                    if (!more)
                        break;
                }
            } catch (CException& e) {
                run.failure = e.message().text() + " / " + e.reason().text();
                state.abandon();
            }
            state.close();
        });
        worker.join();
        return run;
    }
    /// A file's records with the dump time blanked.
    static std::string timeless(const std::string& text) {
        return std::regex_replace(
            std::regex_replace(text, std::regex("_event_time=[^\n]*\n"), "_event_time=T\n"),
            std::regex("\nmod_time=[^\n]*\n"), "\nmod_time=M\n");
    }

    std::shared_ptr<std::atomic<int>> closes = std::make_shared<std::atomic<int>>(0);
};

TEST_F(CResyncDumpTest, TheFirstJobDumpsEveryClassInReverseOrderOneClosedFileEach) {
    storedKeyValue("class=c\nsubclass=s\nkey=k\nvalue=v\n");
    storedPolicy("name=gold\nenforce=false\ndescription=the best\n");
    storedRule("name=r1\npriority=3\n");
    storedAccount("name=cable-7\nclass=device4\n");
    set("system.index", "5");
    _master.readSettings();
    const Run run = runJob(job(1));
    ASSERT_EQ(run.failure, "");
    EXPECT_EQ(run.order,
              (std::vector<std::string>{"domain_group", "user_role", "domain", "snmp_query_group",
                                        "snmp_query", "keyvalue", "user_account", "account",
                                        "option", "vendor_class", "address_pool", "network_pool",
                                        "policy", "address_binding", "network_binding", "rule",
                                        "deletion"}));
    // One batch per class with objects, then the end.
    const std::vector<std::string> names = files();
    ASSERT_FALSE(names.empty());
    EXPECT_EQ(std::count(run.steps.begin(), run.steps.end(), true),
              static_cast<long>(names.size()));
    EXPECT_FALSE(run.steps.back());
    for (const std::string& name : names) {
        EXPECT_NE(name, CSyncConstants::workingFileName());
        EXPECT_EQ(StorageFixture::mode(resync() + "/" + name), 0600u) << name;
        EXPECT_EQ(file(name).rfind("set_context=4\n\nsync_", 0), 0u) << name;
        EXPECT_EQ(file(name).find("\noid="), std::string::npos) << name;
    }
    const std::string all = timeless(allFiles());
    const size_t kv = all.find("sync_keyvalue\n");
    ASSERT_NE(kv, std::string::npos) << all;
    EXPECT_EQ(all.substr(kv, all.find("\n\n\n", kv) + 3 - kv),
              "sync_keyvalue\nquery=134\n_overwrite=true\n_event_operation=modify\n"
              "_event_time=T\n_event_server=5\nq.KCLASS=c\nq.SUBCLASS=s\nq.KKEY=k\n"
              "class=c\ndomains=0,1\nenabled=true\nkey=k\nmod_time=M\nsubclass=s\nvalue=v\n\n\n")
        << all;
    // The rule, dumped last, comes after the key/value entries.
    EXPECT_LT(kv, all.find("sync_rule\n"));
    EXPECT_LT(all.find("sync_policy\n"), all.find("sync_rule\n"));
    EXPECT_NE(all.find("sync_account\n"), std::string::npos);
    EXPECT_EQ(closes->load(), 1);
}

TEST_F(CResyncDumpTest, ALaterJobDumpsOnlyTheDHCPClassesOfItsFamily) {
    storedKeyValue("class=c\nkey=k\nvalue=v\n");
    storedPolicy("name=gold\n");
    const Run run = runJob(job(2, 6));
    ASSERT_EQ(run.failure, "");
    EXPECT_EQ(run.order,
              (std::vector<std::string>{"option", "vendor_class", "address_pool", "network_pool",
                                        "policy", "address_binding", "network_binding", "rule",
                                        "deletion"}));
    const std::string all = allFiles();
    EXPECT_EQ(all.find("sync_keyvalue"), std::string::npos) << all;
    EXPECT_EQ(all.find("set_context=4"), std::string::npos) << all;
}

TEST_F(CResyncDumpTest, ManyObjectsGoFiftyPerStepIntoOneFile) {
    for (int i = 0; i < 120; ++i)
        storedKeyValue("class=c\nkey=k" + std::to_string(1000 + i) + "\nvalue=v\n");
    const Run run = runJob(job(1));
    ASSERT_EQ(run.failure, "");
    // Three batches of the one class that has objects (50, 50, 20), then the end.
    EXPECT_EQ(run.steps, (std::vector<bool>{true, true, true, false}));
    const std::vector<std::string> names = files();
    ASSERT_EQ(names.size(), 1u);
    const std::string text = file(names[0]);
    size_t records = 0;
    for (size_t at = text.find("sync_keyvalue\n"); at != std::string::npos;
         at = text.find("sync_keyvalue\n", at + 1))
        ++records;
    EXPECT_EQ(records, 120u);
    EXPECT_EQ(text.find("set_context=", 1), std::string::npos);
    for (int i : {0, 49, 50, 119})
        EXPECT_NE(text.find("q.KKEY=k" + std::to_string(1000 + i) + "\n"), std::string::npos) << i;
}

// The copy of the bindings reads what their secured-object records load for a page at a time;
// each record is the one the objects' own loads write.
class CResyncReadAheadTest : public CResyncDumpTest {
protected:
    /// The host's catalogues; without the range statements when `ranges` is false, without
    /// the one that ends a copy's runs when `runs` is false.
    void hostCatalogues(bool ranges, bool runs = true) {
        std::string statements = hostCatalogue("sql_statements.spec");
        std::vector<const char*> removed;
        if (!ranges)
            removed = {CPrstSecuredReadAhead::rangeStatement(),
                       CPrstSecuredReadAhead::linkRangeStatement()};
        if (!runs)
            removed.push_back(
                CGenericObjectDump<CIPrstBinding, CPrstAddressBinding>::keyAfterRowsStatement());
        for (const char* name : removed) {
            const std::string record =
                hostRecords("sql_statements.spec", std::string("name=") + name);
            const size_t at = statements.find(record.substr(0, record.size() - 1));
            ASSERT_NE(at, std::string::npos) << name;
            statements.erase(at, record.size() - 1);
        }
        _dir.write("sql_statements.spec", statements);
        _dir.write("sql_table_groups.spec", hostCatalogue("sql_table_groups.spec"));
    }
    void SetUp() override {
        CResyncDumpTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        hostCatalogues(true);
        // Hundreds of bindings are committed one by one: the test database need not wait for
        // the disk on each.
        stopWaitingForTheDisk();
        if (HasFatalFailure())
            return;
        try {
            setUpPersistence({"CPrstSecuredObjectImpl", "CPrstDomain", "CPrstKeyValue",
                              "CPrstAddressBinding"},
                             4);
        } catch (CException& e) {
            FAIL() << e.text() << " at " << e.location();
        }
        _context->prstContext().setController(_initializer->controller());
        // The built-in domains and their group, as a server's database holds them.
        _initializer->storeBuiltIns();
    }
    void storedDomain(const std::string& name) {
        auto made = fresh<CPrstDomain>(CPrstDomain::domainsTable());
        made->string("description=d\nname=" + name + "\n");
        made->commit(kPrstArgument, kPrstDBMode);
    }
    void storedBinding(const std::string& text) {
        std::unique_ptr<CPrstUserBase> made = session()->abstractFactory()->create(
            CPrstAddressBinding::prstClassName(), &_context->prstContext());
        auto* binding = dynamic_cast<CPrstAddressBinding*>(made.get());
        ASSERT_NE(binding, nullptr);
        binding->string(text);
        binding->commit(kPrstArgument, kPrstDBMode);
    }
    /// The copy of the DHCPv4 classes, its times blanked.
    std::string copied() {
        for (const std::string& name : files())
            std::filesystem::remove(resync() + "/" + name);
        const Run run = runJob(job(2));
        EXPECT_EQ(run.failure, "");
        return timeless(allFiles());
    }
    void storeAndCompare();
};

TEST_F(CResyncReadAheadTest, BindingsReadByThePageAreWrittenAsEachAlone) {
    try {
        storeAndCompare();
    } catch (CException& e) {
        FAIL() << e.text() << " at " << e.location();
    }
}

void CResyncReadAheadTest::storeAndCompare() {
    for (const char* name : {"Lab", "Branch", "Office", "Lab-2"})
        storedDomain(name);
    // More domains than a page of link rows holds.
    std::string many;
    for (int i = 0; i < 55; ++i) {
        storedDomain("ring-" + std::to_string(i));
        many += (many.empty() ? "" : ",") + std::string("ring-") + std::to_string(i);
    }
    const char* const domains[] = {"Lab", "Lab,Branch", "", "Office,Branch,Lab", "Lab-2,Office"};
    for (int i = 0; i < 130; ++i) {
        SCOPED_TRACE(i);
        // Runs of other secured records between some bindings: their keys lie far apart.
        if (i % 40 == 7)
            for (int k = 0; k < 40; ++k)
                storedKeyValue("class=c\nkey=k" + std::to_string(i * 100 + k) + "\nvalue=v\n");
        char client[32];
        std::snprintf(client, sizeof client, "01-00-1a-2b-3c-%02x-%02x", i / 256, i % 256);
        const std::string listed = i == 61 ? many : domains[i % 5];
        storedBinding(std::string("client_id=") + client + "\nipaddr=10.0." +
                      std::to_string(i / 200) + "." + std::to_string(i % 200 + 20) +
                      "\nlease_duration=3600\nrelay=10.0.0.1\ntid=" + std::to_string(9000 + i) +
                      "\ntid_type=1\n" + (listed.empty() ? "" : "domains=" + listed + "\n"));
        if (HasFatalFailure())
            return;
    }
    closeSetUps();
    const std::string paged = copied();
    // The same database copied without the range statements: every object loads alone.
    hostCatalogues(false);
    const std::string alone = copied();
    EXPECT_EQ(paged, alone);
    size_t bindings = 0;
    for (size_t at = paged.find("sync_address_binding\n"); at != std::string::npos;
         at = paged.find("sync_address_binding\n", at + 1))
        ++bindings;
    EXPECT_EQ(bindings, 130u);
    // The names in name order, Administrators and the defaults of a binding given none.
    for (const char* line : {"domains=Administrators,Branch,Lab\n",
                             "domains=Administrators,All devices,Observers\n",
                             "domains=Administrators,Branch,Lab,Office\n"})
        EXPECT_NE(paged.find(line), std::string::npos) << line;
    const size_t ring = paged.find("domains=Administrators,ring-0,ring-1,ring-10,");
    ASSERT_NE(ring, std::string::npos);
    const std::string ringLine = paged.substr(ring, paged.find('\n', ring) - ring);
    EXPECT_EQ(std::count(ringLine.begin(), ringLine.end(), ','), 55) << ringLine;
}

// The domain lists made ahead for a page follow the rows as each object's own load does, also
// where those rows are not as the server writes them: a domain without a name record shows its
// id, and where an object's own load fails the copy fails alike.
TEST_F(CResyncReadAheadTest, DomainListsMadeAheadFollowTheRowsAsEachObjectDoes) {
    struct Case {
        const char* what;
        const char* change;
        const char* line;
        bool fails;
    };
    const Case cases[] = {
        {"a domain without its name record", "DELETE FROM qel_domain_name_id WHERE NAME = 'Office';",
         ",Administrators,Branch\n", false},
        {"a domain of two name records",
         "INSERT INTO qel_domain_name_id (PK, DOMAIN_ID, NAME) SELECT PK + 100000, DOMAIN_ID, "
         "'Office-2' FROM qel_domain_name_id WHERE NAME = 'Office';",
         nullptr, true},
        // The object whose list cannot be written is left out of the copy, which goes on.
        {"a link to a domain-id record of no known type",
         "UPDATE qel_domain_id SET DOMAIN_TYPE = 7 WHERE PK = (SELECT MAX(PK) FROM qel_domain_id);",
         nullptr, false},
        {"a domain linked twice under one key",
         "INSERT INTO qel_domain_mships_links (PK, SRC_ATTR_REF, SRC_ATTR_REF_CL, SRC_ATTR_NAME, "
         "DEST_ATTR_REF, DEST_ATTR_REF_CL, DEST_ATTR_NAME, DEST_SEQ_KEY, DEST_NAME_KEY) SELECT "
         "PK + 100000, SRC_ATTR_REF, SRC_ATTR_REF_CL, SRC_ATTR_NAME, DEST_ATTR_REF, "
         "DEST_ATTR_REF_CL, DEST_ATTR_NAME, DEST_SEQ_KEY, DEST_NAME_KEY FROM "
         "qel_domain_mships_links WHERE PK = (SELECT MAX(PK) FROM qel_domain_mships_links);",
         nullptr, false},
        // A memberships record, its links and their domain-id records are read in one
        // statement: where one of them is missing, its columns there are null.
        {"a link to a domain-id record that is gone",
         "UPDATE qel_domain_mships_links SET DEST_ATTR_REF = DEST_ATTR_REF + 100000 WHERE PK = "
         "(SELECT MAX(PK) FROM qel_domain_mships_links);",
         nullptr, true},
        {"a memberships record whose links are of another list",
         "UPDATE qel_domain_mships_links SET SRC_ATTR_NAME = 'OTHER_LIST' WHERE SRC_ATTR_REF = "
         "(SELECT MAX(SRC_ATTR_REF) FROM qel_domain_mships_links);",
         nullptr, false},
        {"a link without its key",
         "UPDATE qel_domain_mships_links SET DEST_SEQ_KEY = NULL WHERE PK = (SELECT MAX(PK) FROM "
         "qel_domain_mships_links);",
         nullptr, false},
    };
    try {
        for (const char* name : {"Lab", "Branch", "Office"})
            storedDomain(name);
        const char* const domains[] = {"Lab", "Office,Branch", "", "Branch,Lab,Office"};
        for (int i = 0; i < 60; ++i) {
            char client[32];
            std::snprintf(client, sizeof client, "01-00-1a-2b-3c-%02x-%02x", i / 256, i % 256);
            storedBinding(std::string("client_id=") + client + "\nipaddr=10.0.1." +
                          std::to_string(i + 20) + "\nlease_duration=3600\nrelay=10.0.0.1\ntid=" +
                          std::to_string(9000 + i) + "\ntid_type=1\n" +
                          (*domains[i % 4] ? std::string("domains=") + domains[i % 4] + "\n" : ""));
            ASSERT_FALSE(HasFatalFailure());
        }
        closeSetUps();
        ASSERT_EQ(isql("CREATE TABLE saved_name_id (PK INTEGER, DOMAIN_ID INTEGER, NAME VARCHAR(255));"
                       "CREATE TABLE saved_links (PK INTEGER, SRC_ATTR_NAME VARCHAR(255), "
                       "DEST_ATTR_REF INTEGER, DEST_SEQ_KEY VARCHAR(255));"
                       "CREATE TABLE saved_types (PK INTEGER, DOMAIN_TYPE INTEGER);"
                       "COMMIT;"
                       "INSERT INTO saved_name_id SELECT PK, DOMAIN_ID, NAME FROM qel_domain_name_id;"
                       "INSERT INTO saved_links SELECT PK, SRC_ATTR_NAME, DEST_ATTR_REF, "
                       "DEST_SEQ_KEY FROM qel_domain_mships_links;"
                       "INSERT INTO saved_types SELECT PK, DOMAIN_TYPE FROM qel_domain_id;"
                       "COMMIT;"),
                  "");
        for (const Case& c : cases) {
            SCOPED_TRACE(c.what);
            // Each case on the rows as stored.
            ASSERT_EQ(isql("DELETE FROM qel_domain_name_id WHERE PK NOT IN (SELECT PK FROM "
                           "saved_name_id);"
                           "INSERT INTO qel_domain_name_id (PK, DOMAIN_ID, NAME) SELECT PK, "
                           "DOMAIN_ID, NAME FROM saved_name_id WHERE PK NOT IN (SELECT PK FROM "
                           "qel_domain_name_id);"
                           "DELETE FROM qel_domain_mships_links WHERE PK NOT IN (SELECT PK FROM "
                           "saved_links);"
                           "UPDATE qel_domain_mships_links L SET SRC_ATTR_NAME = (SELECT "
                           "S.SRC_ATTR_NAME FROM saved_links S WHERE S.PK = L.PK), DEST_ATTR_REF "
                           "= (SELECT S.DEST_ATTR_REF FROM saved_links S WHERE S.PK = L.PK), "
                           "DEST_SEQ_KEY = (SELECT S.DEST_SEQ_KEY FROM saved_links S WHERE S.PK "
                           "= L.PK);"
                           "UPDATE qel_domain_id I SET DOMAIN_TYPE = (SELECT S.DOMAIN_TYPE FROM "
                           "saved_types S WHERE S.PK = I.PK);" +
                           std::string(c.change) + "COMMIT;"),
                      "");
            std::string runs[2];
            std::string failures[2];
            for (int ranges = 1; ranges >= 0; --ranges) {
                hostCatalogues(ranges == 1);
                for (const std::string& name : files())
                    std::filesystem::remove(resync() + "/" + name);
                const Run run = runJob(job(2));
                failures[ranges] = run.failure;
                runs[ranges] = run.failure.empty() ? timeless(allFiles()) : "";
            }
            EXPECT_EQ(failures[1], failures[0]);
            EXPECT_EQ(failures[1].empty(), !c.fails) << failures[1];
            EXPECT_EQ(runs[1], runs[0]);
            if (c.line != nullptr) {
                EXPECT_NE(runs[1].find(c.line), std::string::npos) << c.line;
            }
        }
    } catch (CException& e) {
        FAIL() << e.text() << " at " << e.location();
    }
}

// A domain list read ahead stands only for memberships not loaded yet, and is taken once;
// memberships changed in memory after the page was read write their own list.
TEST_F(CResyncReadAheadTest, AListReadAheadGivesWayToMembershipsLoadedOrTakenBefore) {
    try {
        storedDomain("Lab");
        storedDomain("Office");
        for (int i = 0; i < 3; ++i)
            storedBinding("client_id=01-00-1a-2b-3c-00-0" + std::to_string(i) +
                          "\nipaddr=10.0.2." + std::to_string(20 + i) +
                          "\nlease_duration=3600\nrelay=10.0.0.1\ntid=" + std::to_string(7000 + i) +
                          "\ntid_type=1\ndomains=Lab\n");
        ASSERT_FALSE(HasFatalFailure());
        auto* probe = dynamic_cast<CIPrstBinding*>(
            session()->abstractFactory()->prototypeObject(CPrstAddressBinding::prstClassName()));
        ASSERT_NE(probe, nullptr);
        // One read-only transaction, as a copy runs in.
        CPrstDBProxy* domains = (*session())[CPrstDomain::domainsTable()];
        domains->beforeTableWork(2, false);
        CPrstUserClassPtrList<CIPrstBinding, CIPrstBinding> page(
            session(), probe->selectAllGeneric(50, kPrstInstanceMode, kPrstDBMode));
        ASSERT_EQ(page.size(), 3u);
        CPrstSecuredReadAhead ahead(session());
        std::vector<int32_t> keys;
        for (auto& binding : page)
            keys.push_back(binding->securedRef().value());
        ahead.read(keys);
        CPrstReadAhead& lists = (*session())[CPrstDomainMemberships::membershipsTable()]->readAhead();
        auto domainsOf = [](const std::string& text) {
            const size_t at = text.find("\ndomains=");
            return at == std::string::npos ? text : text.substr(at + 1, text.find('\n', at + 1) - at - 1);
        };
        auto binding = page.begin();
        auto& first = *binding;
        auto& second = *++binding;
        auto& third = *++binding;
        const int32_t secondKey = second->securedObject().membershipsRef().value();
        EXPECT_EQ(domainsOf(second->string()), "domains=Administrators,Lab");
        // The list was taken: nothing stands for these memberships any more, and a second text
        // loads them.
        std::string left;
        EXPECT_FALSE(lists.takeText(CPrstSecuredReadAhead::listTag(false), secondKey, left)) << left;
        EXPECT_EQ(domainsOf(second->string()), "domains=Administrators,Lab");
        // Both lists of the others are there, of ids and of names.
        const int32_t thirdKey = third->securedObject().membershipsRef().value();
        EXPECT_TRUE(lists.takeText(CPrstSecuredReadAhead::listTag(true), thirdKey, left));
        EXPECT_EQ(left.substr(0, 2), "0,") << left;
        // Memberships changed in memory after the page was read write their own list.
        first->securedObject().addDomains("Office");
        EXPECT_EQ(domainsOf(first->string()), "domains=Administrators,Lab,Office");
        EXPECT_EQ(domainsOf(third->string()), "domains=Administrators,Lab");
        domains->afterTableWork();
    } catch (CException& e) {
        FAIL() << e.text() << " at " << e.location();
    }
}

TEST_F(CResyncDumpTest, ASubTaskStoppedAtAnyPointLeavesOnlyWholeClassesClosed) {
    for (int i = 0; i < 120; ++i)
        storedKeyValue("class=c\nkey=k" + std::to_string(1000 + i) + "\nvalue=v\n");
    closeSetUps();
    for (int wait : {0, 5, 50}) {
        {
            CResyncSubTask task(job(1));
            ASSERT_EQ(task.run(), 0);
            std::this_thread::sleep_for(std::chrono::milliseconds(wait));
            task.stop();
            EXPECT_FALSE(task.hasFailed());
        }
        // A closed file is a whole class; what the stop cut short stays the working file,
        // which is never sent.
        for (const std::string& name : files()) {
            const std::string text = file(name);
            if (name == CSyncConstants::workingFileName())
                continue;
            size_t records = 0;
            for (size_t at = text.find("sync_keyvalue\n"); at != std::string::npos;
                 at = text.find("sync_keyvalue\n", at + 1))
                ++records;
            EXPECT_TRUE(records == 0 || records == 120u) << wait << " " << name << " " << records;
            std::filesystem::remove(resync() + "/" + name);
        }
        std::filesystem::remove(resync() + "/" + CSyncConstants::workingFileName());
    }
    EXPECT_EQ(closes->load(), 3);
}

// An object whose stored text its record cannot carry (written around the records' checks) is
// logged at error level with its class and id and left out: the copy goes on with the next
// object, and every other object and class arrives.
TEST_F(CResyncDumpTest, AnObjectWhoseRecordCannotBeWrittenIsLoggedAndLeftOutOfTheCopy) {
    struct Broken {
        int key;
        const char* value;
        const char* reason;
    };
    const Broken broken[] = {
        {1010, "'v' || ASCII_CHAR(10) || '_event_operation=del'",
         "Cannot write a key_value record as text. (The value of 'value' holds a line break.)"},
        {1030, "'v' || ASCII_CHAR(13) || 'w'",
         "Cannot write a key_value record as text. (The value of 'value' holds a line break.)"},
        {1070, "'v' || ASCII_CHAR(0) || 'w'",
         "Cannot dump an object of class 'keyvalue'. (A key or value holds a NUL byte.)"},
    };
    storedPolicy("name=gold\n");
    for (int i = 0; i < 80; ++i)
        storedKeyValue("class=c\nkey=k" + std::to_string(1000 + i) + "\nvalue=v\n");
    closeSetUps();
    for (const Broken& b : broken)
        ASSERT_EQ(isql("UPDATE qel_keyvalues SET KVALUE = " + std::string(b.value) +
                       " WHERE KKEY = 'k" + std::to_string(b.key) + "';"),
                  "");
    const Run run = runJob(job(1));
    EXPECT_EQ(run.failure, "");
    const std::string all = allFiles();
    size_t records = 0;
    for (size_t at = all.find("sync_keyvalue\n"); at != std::string::npos;
         at = all.find("sync_keyvalue\n", at + 1))
        ++records;
    EXPECT_EQ(records, 77u);
    EXPECT_NE(all.find("set_context=4\n\nsync_policy\n"), std::string::npos) << all;
    const std::vector<std::string> logged = _master.recorder.lines("leasecast");
    for (const Broken& b : broken) {
        const std::string key = "k" + std::to_string(b.key);
        EXPECT_EQ(all.find("q.KKEY=" + key + "\n"), std::string::npos) << key;
        EXPECT_NE(all.find("q.KKEY=k" + std::to_string(b.key + 1) + "\n"), std::string::npos);
        const std::vector<std::string> oid =
            tableRows("SELECT OID FROM qel_keyvalues WHERE KKEY = '" + key + "'");
        ASSERT_EQ(oid.size(), 1u);
        const std::string line = "(error) Object " + oid[0] +
                                 " of class 'keyvalue' is left out of the full copy: " + b.reason;
        EXPECT_NE(std::find(logged.begin(), logged.end(), line), logged.end())
            << line << "\n" << ::testing::PrintToString(logged);
    }
}

// A file that cannot grow fails the step whose batch it cannot take: the step reports no
// batch done, and what the failure left in the folder is whole records, a batch's as of its
// step, which the abandoned copy then deletes.
TEST_F(CResyncDumpTest, AFileThatCannotGrowFailsTheStepWhoseBatchItCannotTake) {
    for (int i = 0; i < 120; ++i)
        storedKeyValue("class=c\nkey=k" + std::to_string(1000 + i) + "\nvalue=v\n");
    closeSetUps();
    std::vector<bool> steps;
    std::string failure;
    std::string afterFirst;
    std::string beforeAbandon;
    std::thread worker([&] {
        CResyncSubTLS state(job(1));
        try {
            state.open();
            steps.push_back(state.step());
            afterFirst = file(CSyncConstants::workingFileName());
            FileSizeLimit limit(afterFirst.size() + 1000);
            for (;;) {
                const bool more = state.step();
                steps.push_back(more);
                if (!more)
                    break;
            }
        } catch (CException& e) {
            failure = e.message().text();
            beforeAbandon = allFiles();
            state.abandon();
        }
        state.close();
    });
    worker.join();
    EXPECT_EQ(steps, (std::vector<bool>{true}));
    EXPECT_EQ(failure, "Cannot write a change of class 'keyvalue' for server 10.0.0.2 to "
                       "transaction log '" + resync() + "/" + CSyncConstants::workingFileName() +
                       "'.");
    // The first batch, all of it and whole, as the first step left it.
    size_t records = 0;
    for (size_t at = afterFirst.find("sync_keyvalue\n"); at != std::string::npos;
         at = afterFirst.find("sync_keyvalue\n", at + 1))
        ++records;
    EXPECT_EQ(records, 50u);
    EXPECT_EQ(beforeAbandon, afterFirst);
    // The failed copy leaves nothing: the copy that starts again is the peer's one copy.
    EXPECT_EQ(files(), std::vector<std::string>{});
}

/// The re-sync task's state driven from the test's thread, which stands for the task's.
class CResyncTLSTest : public CResyncDumpTest {
protected:
    /// Dispatches until nothing runs any more.
    static bool settle(CResyncTLS& tls) {
        return StorageFixture::eventually([&] { return !tls.dispatch(); });
    }
    static CReplicatePeerInfo peerNamed(const std::string& logdir, int32_t oid) {
        return leasecast::test::peer(
            "target=" + logdir + "\nlogdir=" + logdir +
            "\nconsole_user=sync\nconsole_pass=p\nenabled=true\noid=" + std::to_string(oid) + "\n");
    }
    std::vector<std::string> logged() { return _master.recorder.lines("leasecast"); }
    static bool contains(const std::vector<std::string>& lines, const std::string& line) {
        return std::find(lines.begin(), lines.end(), line) != lines.end();
    }
};

TEST_F(CResyncTLSTest, BothFamiliesOfAPeerRunOneAfterTheOtherAndTheFolderGoesWhenSent) {
    storedKeyValue("class=c\nkey=k\nvalue=v\n");
    storedPolicy("name=gold\n");
    closeSetUps();
    CResyncTLS tls(&_master);
    tls.addResync(newContext(4), 7, peer());
    tls.addResync(newContext(6), 7, peer());
    // One job runs and the other waits, or (where the first was done before the second came)
    // the second runs.
    ASSERT_NE(CResyncTLSProbe::runningSubTask(tls), nullptr);
    EXPECT_EQ(tls.outstanding(7), static_cast<int32_t>(CResyncTLSProbe::queued(tls)) + 1);
    ASSERT_TRUE(settle(tls));
    EXPECT_EQ(tls.outstanding(7), 0);
    // Each job's context and its spare, kept for a retry.
    EXPECT_EQ(closes->load(), 4);
    // Job 1 wrote the key/value entries and the policy of family 4, job 2 the policy of 6.
    const std::string all = allFiles();
    EXPECT_NE(all.find("set_context=4\n\nsync_keyvalue\n"), std::string::npos) << all;
    EXPECT_NE(all.find("set_context=4\n\nsync_policy\n"), std::string::npos) << all;
    EXPECT_EQ(CResyncTLSProbe::foldersToRemove(tls), std::set<std::string>{resync()});
    // The folder stays while it holds files the publisher has not sent.
    tls.dispatch();
    EXPECT_TRUE(std::filesystem::is_directory(resync()));
    for (const std::string& name : files())
        std::filesystem::remove(resync() + "/" + name);
    tls.dispatch();
    EXPECT_FALSE(std::filesystem::exists(resync()));
    EXPECT_TRUE(CResyncTLSProbe::foldersToRemove(tls).empty());
    EXPECT_TRUE(contains(logged(), "(debug) Removed re-sync directory '" + resync() + "'."));
}

TEST_F(CResyncTLSTest, ANewRequestTakesItsFolderOffTheRemovalSchedule) {
    closeSetUps();
    CResyncTLS tls(&_master);
    tls.addResync(newContext(4), 7, peer());
    ASSERT_TRUE(settle(tls));
    ASSERT_EQ(CResyncTLSProbe::foldersToRemove(tls), std::set<std::string>{resync()});
    // An empty database leaves the folder empty: the next dispatch would remove it under the
    // new job.
    tls.addResync(newContext(4), 7, peer());
    EXPECT_TRUE(CResyncTLSProbe::foldersToRemove(tls).empty());
    EXPECT_TRUE(std::filesystem::is_directory(resync()));
    ASSERT_TRUE(settle(tls));
    EXPECT_EQ(CResyncTLSProbe::foldersToRemove(tls), std::set<std::string>{resync()});
}

TEST_F(CResyncTLSTest, RemovingAPeerStopsItsJobAndDropsTheQueuedOnesOnly) {
    closeSetUps();
    std::filesystem::create_directories(_dir.path("sync/other"));
    // Peer 7's jobs get sub-tasks that never start, so that its first job still runs when the
    // peer goes (a real one may finish before the next request, and its successor start); the
    // other peer's job runs for real.
    CResyncTLS tls(&_master, [](const CResyncJob& job, std::unique_ptr<CResyncSubTask>& out) {
        if (job.peerId() != 7)
            return CResyncTLS::startSubTask(job, out);
        out = std::make_unique<CResyncSubTask>(job);
        return 0;
    });
    tls.addResync(newContext(4), 7, peer());
    tls.addResync(newContext(6), 7, peer());
    tls.addResync(newContext(4), 8, peerNamed("other", 8));
    ASSERT_EQ(CResyncTLSProbe::queued(tls), 2u);
    tls.removeResync(7);
    EXPECT_EQ(tls.outstanding(7), 0);
    // The other peer's job runs next; each context was released once.
    EXPECT_EQ(CResyncTLSProbe::queued(tls), 1u);
    ASSERT_TRUE(settle(tls));
    EXPECT_EQ(tls.outstanding(8), 0);
    // The contexts of the three jobs and the spares of the two that ran.
    EXPECT_EQ(closes->load(), 5);
    EXPECT_EQ(CResyncTLSProbe::retries(tls), 0u);
    // Removing a peer with nothing outstanding changes nothing.
    tls.removeResync(42);
    EXPECT_EQ(CResyncTLSProbe::foldersToRemove(tls),
              std::set<std::string>{_dir.path("sync/other/resync")});
}

// A job whose sub-task cannot start (its database cannot be reached, say) starts again by
// itself after a wait, on a context of its own; the peer's folder stays meanwhile, and other
// peers' jobs run.
TEST_F(CResyncTLSTest, ASubTaskThatCannotStartStartsAgainAfterAWaitAndTheNextOneRunsMeanwhile) {
    closeSetUps();
    std::filesystem::create_directories(_dir.path("sync/other"));
    int attempts = 0;
    CResyncTLS tls(&_master, [&](const CResyncJob& job, std::unique_ptr<CResyncSubTask>& out) {
        // The first start fails as a thread that does not start would: its state went.
        if (attempts++ == 0) {
            CResyncSubTask failed(job);
            return 10;
        }
        return CResyncTLS::startSubTask(job, out);
    });
    expectFailure([&] { tls.addResync(newContext(4), 7, peer()); },
                  "Cannot create a leasecast resync sub-task.", "Failed to start the sub-task.");
    EXPECT_EQ(CResyncTLSProbe::queued(tls), 0u);
    EXPECT_EQ(CResyncTLSProbe::retries(tls), 1u);
    EXPECT_EQ(tls.outstanding(7), 1);
    EXPECT_EQ(closes->load(), 1);
    EXPECT_TRUE(contains(logged(), "(error) The re-sync directory '" + resync() +
                                       "' is kept: the copy is incomplete and starts again in " +
                                       std::to_string(CResyncTLS::kFirstRetrySeconds) +
                                       " seconds."))
        << ::testing::PrintToString(logged());
    tls.addResync(newContext(4), 8, peerNamed("other", 8));
    ASSERT_TRUE(settle(tls));
    // The other peer's copy ran; the waiting one did not start before its time.
    EXPECT_EQ(attempts, 2);
    EXPECT_EQ(closes->load(), 3);
    EXPECT_EQ(CResyncTLSProbe::foldersToRemove(tls),
              std::set<std::string>{_dir.path("sync/other/resync")});
    EXPECT_TRUE(std::filesystem::is_directory(resync()));
    EXPECT_EQ(CResyncTLSProbe::retries(tls), 1u);
    CResyncTLSProbe::endRetryWaits(tls);
    ASSERT_TRUE(settle(tls));
    EXPECT_EQ(attempts, 3);
    EXPECT_TRUE(contains(logged(), "(info) The re-sync of replication peer '10.0.0.2' starts "
                                   "again."));
    EXPECT_EQ(tls.outstanding(7), 0);
    EXPECT_EQ(CResyncTLSProbe::retries(tls), 0u);
    // The failed job's context, the retry's and its spare.
    EXPECT_EQ(closes->load(), 5);
    EXPECT_EQ(CResyncTLSProbe::foldersToRemove(tls).count(resync()), 1u);
}

// A copy that breaks off (the database holds less than an object: a domain-id record its
// domain list links is gone) keeps the peer's folder and starts again after a wait, which
// doubles while the copies keep failing; once the database is whole again the next attempt
// completes the copy and the folder goes as after any copy. The peer's other job runs in
// between. Each failed attempt drops the files it closed (a file a batch, here), so that the
// folder does not grow while the copies fail and ends with one whole copy.
TEST_F(CResyncTLSTest, AFailedDumpKeepsThePeersFolderAndStartsAgainAfterAWait) {
    storedPolicy("name=gold\n");
    for (int i = 0; i < 60; ++i)
        storedKeyValue("class=c\nkey=k" + std::to_string(1000 + i) + "\nvalue=v\n");
    closeSetUps();
    set("sync.resync.max_records", "50");
    const std::string broken = "UPDATE qel_domain_mships_links SET DEST_ATTR_REF = DEST_ATTR_REF "
                               "+ 100000 WHERE PK = (SELECT MAX(PK) FROM "
                               "qel_domain_mships_links);";
    ASSERT_EQ(isql(broken), "");
    const auto kept = [&](int32_t seconds) {
        return "(error) The re-sync directory '" + resync() +
               "' is kept: the copy is incomplete and starts again in " + std::to_string(seconds) +
               " seconds.";
    };
    const auto count = [&](const std::string& line) {
        const std::vector<std::string> lines = logged();
        return std::count(lines.begin(), lines.end(), line);
    };
    const auto occurrences = [](const std::string& text, const std::string& what) {
        size_t found = 0;
        for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
            ++found;
        return found;
    };
    const std::string failed = "(error) The re-sync of replication peer '10.0.0.2' failed.";
    CResyncTLS tls(&_master);
    tls.addResync(newContext(6), 7, peer());
    // The second job, of the DHCP classes only, runs after the first one failed.
    tls.addResync(newContext(4), 7, peer());
    ASSERT_TRUE(settle(tls));
    EXPECT_EQ(count(failed), 1) << ::testing::PrintToString(logged());
    EXPECT_EQ(count(kept(CResyncTLS::kFirstRetrySeconds)), 1);
    // The folder is not scheduled, so the peer's own logs wait for a full copy.
    EXPECT_TRUE(CResyncTLSProbe::foldersToRemove(tls).empty());
    EXPECT_TRUE(std::filesystem::is_directory(resync()));
    EXPECT_EQ(tls.outstanding(7), 1);
    EXPECT_EQ(CResyncTLSProbe::retries(tls), 1u);
    // Of the failed copy nothing is left, of the other job its whole copy.
    const std::vector<std::string> whole = files();
    const std::string all = allFiles();
    EXPECT_EQ(occurrences(all, "sync_keyvalue\n"), 0u) << all;
    EXPECT_EQ(occurrences(all, "set_context=4\n\nsync_policy\n"), 1u) << all;
    EXPECT_EQ(occurrences(all, "set_context=6\n"), 0u) << all;
    // Still broken: the wait doubles, and the folder holds what it held.
    CResyncTLSProbe::endRetryWaits(tls);
    ASSERT_TRUE(settle(tls));
    EXPECT_EQ(count(failed), 2);
    EXPECT_EQ(count(kept(2 * CResyncTLS::kFirstRetrySeconds)), 1);
    EXPECT_EQ(CResyncTLSProbe::retries(tls), 1u);
    EXPECT_EQ(files(), whole);
    // Whole again: the next attempt copies everything into the same folder, beside the other
    // job's files, once.
    ASSERT_EQ(isql("UPDATE qel_domain_mships_links SET DEST_ATTR_REF = DEST_ATTR_REF - 100000 "
                   "WHERE PK = (SELECT MAX(PK) FROM qel_domain_mships_links);"),
              "");
    CResyncTLSProbe::endRetryWaits(tls);
    ASSERT_TRUE(settle(tls));
    EXPECT_EQ(count(failed), 2);
    EXPECT_EQ(count("(info) The re-sync of replication peer '10.0.0.2' starts again."), 2);
    EXPECT_EQ(tls.outstanding(7), 0);
    EXPECT_EQ(CResyncTLSProbe::retries(tls), 0u);
    EXPECT_EQ(CResyncTLSProbe::foldersToRemove(tls), std::set<std::string>{resync()});
    const std::vector<std::string> after = files();
    ASSERT_GT(after.size(), whole.size());
    EXPECT_TRUE(std::equal(whole.begin(), whole.end(), after.begin()));
    const std::string copy = allFiles();
    EXPECT_EQ(occurrences(copy, "sync_keyvalue\n"), 60u) << copy;
    EXPECT_EQ(occurrences(copy, "set_context=4\n\nsync_policy\n"), 1u) << copy;
    // Each context made went: the two jobs' and a spare for each of the four runs.
    EXPECT_EQ(closes->load(), 6);
    // A later failure of the peer waits the first time again.
    ASSERT_EQ(isql(broken), "");
    tls.addResync(newContext(6), 7, peer());
    ASSERT_TRUE(settle(tls));
    EXPECT_EQ(count(kept(CResyncTLS::kFirstRetrySeconds)), 2);
}

TEST_F(CResyncTLSTest, ARequestWhoseFolderCannotBeMadeQueuesNothing) {
    closeSetUps();
    CResyncTLS tls(&_master);
    // The writer makes the peer folder when it adds the peer; without it there is none.
    CStringMap text;
    text.assign("target=new\nlogdir=new\nenabled=true\noid=9\n");
    expectFailure([&] { tls.addResync(newContext(4), 9, CReplicatePeerInfo(text)); },
                  "Cannot create resync directory '" + _dir.path("sync/new/resync") + "'.",
                  "No such file or directory");
    EXPECT_EQ(CResyncTLSProbe::queued(tls), 0u);
    EXPECT_EQ(tls.outstanding(9), 0);
    EXPECT_EQ(CResyncTLSProbe::runningSubTask(tls), nullptr);
    EXPECT_EQ(closes->load(), 1);
    // A log folder name that leaves the sync folder never reaches the disk as such.
    text.assign("target=x\nlogdir=../../escape\nenabled=true\noid=9\n");
    const CReplicatePeerInfo climbing(text);
    EXPECT_TRUE(CReplicatePeerInfo::isSafeFolderName(climbing.logdir())) << climbing.logdir();
}

/// The dump records of a key/value object found by its oid.
struct KeyValueRecords {
    KeyValueRecords() { query.add("OID", "4096"); }
    std::string record(const std::string& text) const {
        return CIGenericObjectDump::record("keyvalue", query, text, 0, "t");
    }
    void expectRefused(const std::string& text) const {
        expectFailure([&] { record(text); }, "Cannot dump an object of class 'keyvalue'.",
                      "A key or value holds a line break.");
    }
    CQuerySpec query{2};
};

// A text already in key order, as a string map writes it, gives the record its lines in
// another order give; a key twice is refused in either order.
TEST(CResyncDumpRecord, TextsInKeyOrderGiveTheRecordOfTheSamePairsInAnyOrder) {
    const KeyValueRecords records;
    struct Case {
        const char* name;
        std::string ordered;
        std::string shuffled;
        bool refused;
    };
    const Case cases[] = {
        {"plain", "a=1\nb=2\nc=3\noid=4096\n", "oid=4096\nc=3\na=1\nb=2\n", false},
        {"blanks", " a = 1\nb\t=2 \n\nc= 3\n", "c= 3\n\n a = 1\nb\t=2 \n", false},
        {"no line feed at the end", "a=1\nb=2", "b=2\na=1", false},
        {"a key twice", "a=1\nb=2\nb=3\n", "b=3\na=1\nb=2\n", true},
        // Keys equal once trimmed keep their text order.
        {"a key twice after blanks", "a=1\nb=2\n b=3\n", "b=2\na=1\n b=3\n", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.refused) {
            for (const std::string& text : {c.ordered, c.shuffled})
                records.expectRefused(text);
            continue;
        }
        const std::string ordered = records.record(c.ordered);
        EXPECT_EQ(ordered, records.record(c.shuffled));
        CStringMap read(false);
        read.assign(c.ordered);
        read.erase("oid");
        EXPECT_NE(ordered.find("q.OID=4096\n" + read.string() + "\n"), std::string::npos)
            << ordered;
    }
}

TEST(CResyncDumpRecord, RecordsRefuseTextsThatWouldReadAsOtherPairs) {
    const KeyValueRecords records;
    struct Case {
        const char* name;
        const char* text;
        bool refused;
    } cases[] = {
        {"plain", "a=1\nb=2\n", false},
        {"empty value", "a=\n", false},
        {"line without a pair", "a=1\nloose\n", true},
        {"a record's own key", "a=1\n_event_server=9\n", true},
        {"a query key", "a=1\nq.OID=1\n", true},
        {"a change record's query", "a=1\nquery.OID=1\n", true},
        {"the query kind", "query=3\n", true},
        {"carriage return", "a=1\r\nb=2\n", true},
        {"key repeated", "a=1\na=2\n", true},
        // A key is checked as it is written, without the blanks around it.
        {"a record's own key after a blank", "a=1\n _event_server=9\n", true},
        {"a query key after a tab", "a=1\n\tq.OID=1\n", true},
        {"a key of blanks", "a=1\n =2\n", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.refused)
            records.expectRefused(c.text);
        else
            EXPECT_NO_THROW(records.record(c.text)) << c.name;
    }
    // A role's domain id stays with this server; an object without query keys gets no "q.".
    EXPECT_EQ(CIGenericObjectDump::record("user_role", CQuerySpec(9),
                                          "domain_oid=3\nname=ops\noid=4112\n", 1, "t"),
              "sync_user_role\nquery=9\n_overwrite=true\n_event_operation=modify\n"
              "_event_time=t\n_event_server=1\nname=ops\n\n");
}

// A copied object carries its own last change as its time, so that a newer change on the
// peer stays; an object without one takes the copy's. A kept deletion is a "del" record with
// its own time and server.
TEST(CResyncDumpRecord, AnObjectCarriesItsOwnLastChangeAndADeletionItsOwnTime) {
    const std::string own = CTimeT(1700000000).dateUTC();
    CQuerySpec query(2);
    query.add("OID", "4096");
    EXPECT_EQ(CIGenericObjectDump::record("keyvalue", query, "mod_time=" + own + "\nvalue=v\n",
                                          1, "copy-time"),
              "sync_keyvalue\nquery=2\n_overwrite=true\n_event_operation=modify\n_event_time=" +
                  own + "\n_event_server=1\nq.OID=4096\nmod_time=" + own + "\nvalue=v\n\n");
    for (const std::string& text : std::vector<std::string>{
             "value=v\n", "mod_time=soon\nvalue=v\n",
             "mod_time=" + CTimeT(0).dateUTC() + "\nvalue=v\n"})
        EXPECT_NE(CIGenericObjectDump::record("keyvalue", query, text, 1, "copy-time")
                      .find("\n_event_time=copy-time\n"),
                  std::string::npos)
            << text;
    CPrstLastChanges::Change deletion;
    deletion.recordClass = "keyvalue";
    deletion.query = "KCLASS=c\nKKEY=k\nSUBCLASS=\nquery=134\n";
    deletion.time = CTimeT(1700000000);
    deletion.server = 2;
    EXPECT_EQ(CDeletionDump::record(deletion),
              "sync_keyvalue\nquery=134\n_event_operation=del\n_event_time=" + own +
                  "\n_event_server=2\nq.KCLASS=c\nq.KKEY=k\nq.SUBCLASS=\n\n");
    deletion.query = "KKEY=a\rb\nquery=134\n";
    EXPECT_THROW(CDeletionDump::record(deletion), CException);
}

// A record's pairs are the object's pairs as a string map reads its text: blanks and tabs
// trimmed, in key order by bytes, pairs of one key as the text gives them, "oid" never.
TEST(CResyncDumpRecord, RecordsWriteThePairsAsAStringMapReadsThem) {
    const std::string head = "sync_keyvalue\nquery=2\n_overwrite=true\n_event_operation=modify\n"
                             "_event_time=t\n_event_server=0\nq.OID=4096\n";
    CQuerySpec query(2);
    query.add("OID", "4096");
    struct Case {
        const char* name;
        std::string text;
        std::string pairs;
    } cases[] = {
        {"unsorted", "value=v\nclass=c\noid=4096\nkey=k\n", "class=c\nkey=k\nvalue=v\n"},
        {"blanks and tabs", "  key = k \nclass=\t c\t \n b\t=1\n", "b=1\nclass= c\nkey=k\n"},
        {"keys equal once trimmed", "k =2\nk=1\n", "k=2\nk=1\n"},
        {"upper case and bytes over 127", "b=1\nB=2\n\xc3\xa9=3\nZ=4\n",
         "B=2\nZ=4\nb=1\n\xc3\xa9=3\n"},
        {"oid under blanks", " oid =4096\na=1\n\n", "a=1\n"},
        {"no pairs", "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(CIGenericObjectDump::record("keyvalue", query, c.text, 0, "t"),
                  head + c.pairs + "\n");
        // The same pairs as the string map's own reading.
        CStringMap read(false);
        read.assign(c.text);
        read.erase("oid");
        EXPECT_EQ(read.string(), c.pairs);
    }
}

} // namespace

namespace {

// A class larger than a file's limits goes on in further files, each beginning with its context
// record, so that no file, sent as one transaction, is over what the peer takes; every object
// is written once.
TEST_F(CResyncDumpTest, AClassOverAFilesLimitsGoesOnInFurtherFiles) {
    constexpr int kObjects = 230;
    for (int i = 0; i < kObjects; ++i)
        storedKeyValue("class=c\nkey=k" + std::to_string(1000 + i) + "\nvalue=v\n");
    struct Case {
        const char* records;
        const char* bytes;
        std::vector<size_t> perFile;
    };
    // Unset first; every later case sets both.
    const Case cases[] = {
        {nullptr, nullptr, {230}},
        {"100", "100000000", {100, 100, 30}},
        {"120", "100000000", {100, 100, 30}},
        {"230", "100000000", {200, 30}},
        {"100000", "1", {50, 50, 50, 50, 30}},
        {"100000", "100000000", {230}},
        {"4294967295", "4294967295", {230}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.records ? c.records : "-") + "/" + (c.bytes ? c.bytes : "-"));
        std::filesystem::remove_all(resync());
        std::filesystem::create_directories(resync());
        if (c.records != nullptr)
            set("sync.resync.max_records", c.records);
        if (c.bytes != nullptr)
            set("sync.resync.max_bytes", c.bytes);
        const Run run = runJob(job(1));
        ASSERT_EQ(run.failure, "");
        std::vector<size_t> perFile;
        std::map<std::string, int> seen;
        for (const std::string& name : files()) {
            EXPECT_NE(name, CSyncConstants::workingFileName());
            const std::string text = file(name);
            EXPECT_EQ(text.rfind("set_context=4\n\nsync_keyvalue\n", 0), 0u) << name;
            EXPECT_EQ(text.find("set_context=", 1), std::string::npos) << name;
            size_t records = 0;
            for (size_t at = text.find("\nq.KKEY="); at != std::string::npos;
                 at = text.find("\nq.KKEY=", at + 1)) {
                ++records;
                ++seen[text.substr(at + 8, text.find('\n', at + 1) - at - 8)];
            }
            perFile.push_back(records);
        }
        EXPECT_EQ(perFile, c.perFile);
        EXPECT_EQ(seen.size(), static_cast<size_t>(kObjects));
        for (const auto& [key, count] : seen)
            EXPECT_EQ(count, 1) << key;
    }
}

} // namespace

namespace {

// A limit that cannot be read refuses the copy at its start, with the key and the text, rather
// than sending files of another size than the one configured; nothing is written.
TEST_F(CResyncDumpTest, AFileLimitThatIsNoNumberFromOneUpRefusesTheCopy) {
    storedKeyValue("class=c\nkey=k1\nvalue=v\n");
    for (const char* key : {"sync.resync.max_records", "sync.resync.max_bytes"})
        for (const auto& c : kSettingNumberCases) {
            SCOPED_TRACE(std::string(key) + " = " + c.name());
            std::filesystem::remove_all(resync());
            std::filesystem::create_directories(resync());
            _master.settings().erase("sync.resync.max_records");
            _master.settings().erase("sync.resync.max_bytes");
            if (c.text != nullptr)
                set(key, c.text);
            const Run run = runJob(job(1));
            if (c.value == kSettingRefused) {
                EXPECT_EQ(run.failure,
                          std::string("Cannot read setting '") + key + "'. / " + c.reason());
                EXPECT_TRUE(run.steps.empty());
                EXPECT_TRUE(files().empty());
            } else {
                EXPECT_EQ(run.failure, "");
                EXPECT_FALSE(files().empty());
            }
        }
}

} // namespace

namespace {

// The address bindings of a page are bound in turn to one object: each record is the one an
// object made of its row alone writes, whatever the row before it held.
class CResyncBindInTurnTest : public CResyncReadAheadTest {
protected:
    /// The copy of the address bindings of the family, one object per row (false) or one
    /// object bound to every row of a page in turn (true); its times blanked.
    template <bool IN_TURN> std::string dumped(int family) {
        const std::string folder = _dir.path(IN_TURN ? "in-turn" : "per-row");
        std::filesystem::remove_all(folder);
        std::filesystem::create_directories(folder);
        {
            CWriterTarget log(&_master, folder, peer());
            log.open();
            CGenericObjectDump<CIPrstBinding, CPrstAddressBinding, IN_TURN> dump(
                session(), "address_binding", 5);
            if (_dumpReporter != nullptr)
                dump.setRecordCap(_dumpReporter, UINT64_MAX);
            if (dump.dumpFirst(CProtocolFamily(family), log))
                while (dump.dumpNext(log)) {
                }
            log.close();
        }
        std::string all;
        for (const std::string& name : StorageFixture::names(folder))
            all += StorageFixture::read(folder + "/" + name);
        return timeless(all);
    }
    /// Both copies' failure texts; empty when the copy succeeds.
    template <bool IN_TURN> std::string failure(int family) {
        try {
            dumped<IN_TURN>(family);
        } catch (CException& e) {
            return e.message().text() + " / " + e.reason().text();
        }
        return "";
    }
    void SetUp() override {
        CResyncReadAheadTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        for (const char* name : {"Lab", "Branch"})
            storedDomain(name);
    }
    /// The family's set-up on the same database.
    void family(int family) {
        setUpPersistence({"CPrstSecuredObjectImpl", "CPrstDomain", "CPrstKeyValue",
                          "CPrstIPAddress", "CPrstAddressPool", "CPrstAddressBinding"},
                         family);
        _context->prstContext().setController(_initializer->controller());
        // The options a new DHCPv4 pool writes.
        _context->define("1", "ipaddress", "subnet-mask");
        _context->define("51", "time", "dhcp-lease-time");
    }
    /// The same with the family's two pools and `count` bindings of the family stored.
    void family(int family, int count) {
        this->family(family);
        // The pools every other row's address lies in.
        const char* const pools[][2] = {
            {"name=office\nrangestart=10.0.0.20\nrangestop=10.0.0.219\nrelay=10.0.0.1\n"
             "valid_lt=3600\nprefix_len=24\n",
             "name=office\nrangestart=2001:db8::1:0\nrangestop=2001:db8::1:ffff\n"
             "relay=2001:db8::1\nvalid_lt=7200\npref_lt=3600\nprefix_len=64\n"},
            {"name=lab\nrangestart=10.0.1.20\nrangestop=10.0.1.219\nrelay=10.0.0.1\n"
             "valid_lt=3600\nprefix_len=24\n",
             "name=lab\nrangestart=2001:db8::2:0\nrangestop=2001:db8::2:ffff\n"
             "relay=2001:db8::1\nvalid_lt=7200\npref_lt=3600\nprefix_len=64\n"}};
        for (const auto& pool : pools) {
            std::unique_ptr<CPrstUserBase> made = session()->abstractFactory()->create(
                CPrstAddressPool::prstClassName(), &_context->prstContext());
            auto* stored = dynamic_cast<CPrstAddressPool*>(made.get());
            ASSERT_NE(stored, nullptr);
            stored->string(pool[family == 6 ? 1 : 0]);
            stored->commit(kPrstArgument, kPrstDBMode);
        }
        storedBindings(family, count);
    }
    /// `count` bindings of the family stored, the statement run on them with the set-ups
    /// closed (isql; the family's bindings table is `table`), and the family's set-up again.
    void storedThenChanged(int family, int count,
                           const std::function<std::string(const std::string&)>& statement) {
        this->family(family, count);
        if (HasFatalFailure())
            return;
        closeSetUps();
        ASSERT_EQ(isql(statement("dhcp_abindings" + std::to_string(family))), "");
        this->family(family);
    }
    /// Where the dumps report the objects they leave out; none by default.
    CMasterController* _dumpReporter = nullptr;

    /// Both copies fail, with the same message and reason.
    void expectSameFailure(int family) {
        const std::string expected = failure<false>(family);
        EXPECT_NE(expected, "");
        EXPECT_EQ(failure<true>(family), expected);
    }
    /// Bindings as a server writes them, in an order where each row differs from the one
    /// before in what it holds: options, domains, optional fields.
    void storedBindings(int family, int count) {
        const bool six = family == 6;
        const char* const iaTypes[] = {"iana", "iata", "iapd"};
        for (int i = 0; i < count; ++i) {
            SCOPED_TRACE(i);
            char client[48];
            if (six)
                std::snprintf(client, sizeof client, "00-01-00-01-2a-3b-4c-5d-00-1a-2b-3c-%02x-%02x",
                              i / 256, i % 256);
            else
                std::snprintf(client, sizeof client, "01-00-1a-2b-3c-%02x-%02x", i / 256, i % 256);
            std::string text = std::string("client_id=") + client + "\n";
            // Even rows' addresses lie in the pool "office", odd rows' in "lab" (the first 472);
            // every seventh row names no pool.
            text += six ? "ipaddr=2001:db8::" + std::to_string(i % 2 + 1) + ":" +
                              std::to_string(i + 16) + "\nrelay=2001:db8::1\niatype=" +
                              iaTypes[i % 3] + "\niaid=" + std::to_string(i * 7 % 5) + "\n"
                        : "ipaddr=10.0." + std::to_string(i % 2 + i / 472 * 2) + "." +
                              std::to_string(i / 2 % 236 + 20) + "\nrelay=10.0.0.1\n";
            if (i % 7 != 6)
                text += std::string("source_pool=") + (i % 2 == 0 ? "office" : "lab") + "\n";
            text += "lease_duration=" + std::string(i % 11 == 3 ? "infinite" : "3600") + "\n";
            if (i % 2 == 0)
                text += "lease_commit=Mon Dec 28 10:00:" + std::to_string(10 + i % 50) + " 2026\n";
            if (i % 4 == 0)
                text += six ? "option dns-servers=2001:db8::53\n"
                            : "option routers=10.0.0.1\noption host-name=\"pc-" +
                                  std::to_string(i) + "\"\n";
            if (i % 3 == 0)
                text += "domains=Lab,Branch\n";
            else if (i % 3 == 1)
                text += "domains=\n";
            if (i % 5 == 0)
                text += "tid=" + std::to_string(9000 + i) + "\ntid_type=1\npolicies=gold\n";
            storedBinding(text);
            if (HasFatalFailure())
                return;
        }
    }
};

TEST_F(CResyncBindInTurnTest, EachRecordIsTheOneItsRowAloneWritesInBothFamilies) {
    try {
        for (int family : {4, 6}) {
            SCOPED_TRACE(family);
            // More than two pages.
            this->family(family, 2 * CIGenericObjectDump::kBatchSize + 17);
            if (HasFatalFailure())
                return;
            const std::string perRow = dumped<false>(family);
            const std::string inTurn = dumped<true>(family);
            EXPECT_EQ(inTurn, perRow);
            size_t records = 0;
            for (size_t at = inTurn.find("sync_address_binding\n"); at != std::string::npos;
                 at = inTurn.find("sync_address_binding\n", at + 1))
                ++records;
            EXPECT_EQ(records, 2u * CIGenericObjectDump::kBatchSize + 17);
            // What the rows differ in shows: each binding's own domains and options.
            for (const char* line : {"domains=Administrators,Branch,Lab\n",
                                     "domains=Administrators\n", "lease_duration=infinite\n",
                                     "policies=gold\n", "tid=9000\n"})
                EXPECT_NE(inTurn.find(line), std::string::npos) << line;
            EXPECT_NE(inTurn.find(family == 6 ? "iatype=iapd\n" : "client_id=01-00-1A-2B"),
                      std::string::npos);
            EXPECT_NE(inTurn.find(family == 6 ? "2001:db8::53" : "10.0.0.1"), std::string::npos);
            // Each row's own pool: both pools and none.
            std::set<std::string> pools;
            for (size_t at = inTurn.find("\nsource_pool="); at != std::string::npos;
                 at = inTurn.find("\nsource_pool=", at + 1))
                pools.insert(inTurn.substr(at + 1, inTurn.find('\n', at + 1) - at - 1));
            EXPECT_EQ(pools.size(), 3u);
            EXPECT_EQ(pools.count("source_pool=0"), 1u);
        }
    } catch (CException& e) {
        FAIL() << e.text() << " at " << e.location();
    }
}

// Secured-object records as replication and class prototypes leave them: some without
// memberships, which gain new ones holding Administrators when read, each followed by a row with
// domains of its own.
TEST_F(CResyncBindInTurnTest, ASecuredRecordWithoutMembershipsLendsNoneToTheRowsAfterIt) {
    try {
        for (int family : {4, 6}) {
            SCOPED_TRACE(family);
            storedThenChanged(family, CIGenericObjectDump::kBatchSize + 17,
                              [](const std::string& table) {
                                  return "UPDATE qel_secured_object SET DOM_MEMBERSHIPS_REF = -1 "
                                         "WHERE PK IN (SELECT SECURED_REF FROM (SELECT "
                                         "SECURED_REF, ROW_NUMBER() OVER (ORDER BY PK) AS N "
                                         "FROM " +
                                         table + ") WHERE MOD(N, 3) = 0);";
                              });
            if (HasFatalFailure())
                return;
            const std::string perRow = dumped<false>(family);
            const std::string inTurn = dumped<true>(family);
            EXPECT_EQ(inTurn, perRow);
            EXPECT_NE(inTurn.find("domains=Administrators,Branch,Lab\n"), std::string::npos);
        }
    } catch (CException& e) {
        FAIL() << e.text() << " at " << e.location();
    }
}

// A row whose secured-object record is gone fails the copy as an object of its row does, after
// rows whose records were bound in turn.
TEST_F(CResyncBindInTurnTest, ARowWhoseSecuredRecordIsGoneFailsTheCopyAsAnObjectOfItsRowDoes) {
    try {
        for (int family : {4, 6}) {
            SCOPED_TRACE(family);
            storedThenChanged(family, CIGenericObjectDump::kBatchSize + 3,
                              [](const std::string& table) {
                                  return "DELETE FROM qel_secured_object WHERE PK = (SELECT "
                                         "SECURED_REF FROM " +
                                         table + " WHERE PK = (SELECT MIN(PK) + 7 FROM " + table +
                                         "));";
                              });
            if (HasFatalFailure())
                return;
            expectSameFailure(family);
        }
    } catch (CException& e) {
        FAIL() << e.text() << " at " << e.location();
    }
}

TEST_F(CResyncBindInTurnTest, AValueWithALineBreakLeavesOutTheObjectAsAnObjectOfItsRowDoes) {
    try {
        for (int family : {4, 6}) {
            SCOPED_TRACE(family);
            storedThenChanged(family, CIGenericObjectDump::kBatchSize + 3,
                              [](const std::string& table) {
                                  return "UPDATE " + table +
                                         " SET POLICIES = 'gold' || ASCII_CHAR(10) || 'oid=1' "
                                         "WHERE PK = (SELECT MAX(PK) FROM " +
                                         table + ");";
                              });
            if (HasFatalFailure())
                return;
            EXPECT_EQ(failure<false>(family), "");
            const std::string inTurn = dumped<true>(family);
            EXPECT_EQ(inTurn, dumped<false>(family));
            size_t records = 0;
            for (size_t at = inTurn.find("sync_address_binding\n"); at != std::string::npos;
                 at = inTurn.find("sync_address_binding\n", at + 1))
                ++records;
            EXPECT_EQ(records, static_cast<size_t>(CIGenericObjectDump::kBatchSize + 2));
            EXPECT_EQ(inTurn.find("\noid=1\n"), std::string::npos);
        }
    } catch (CException& e) {
        FAIL() << e.text() << " at " << e.location();
    }
}

// The copy of the bindings read ahead by two threads, each on a session of its own, in runs of
// batches the copy's thread hands out: each record, its place and its batch are those of the
// copy read alone.
struct RunsCase {
    const char* name;
    int count;
    /// Run on the family's bindings table after they are stored; null for none.
    std::string (*change)(const std::string& table);
    /// The records copied (before the failure); 0: as many as the copy alone, over 350.
    size_t expected;
    const char* failure;
};

void PrintTo(const RunsCase& c, std::ostream* out) {
    *out << c.name;
}

class CResyncRunsTest : public CResyncBindInTurnTest,
                        public ::testing::WithParamInterface<RunsCase> {
protected:
    /// What a copy wrote into its folder (the working file too, each batch flushed as a step
    /// flushes it), its times blanked; its failure, the records after each batch, and how
    /// many workers ran. Through two workers in runs of `runBatches` batches, or alone (0).
    struct Copy {
        std::string text;
        std::string failure;
        std::vector<uint64_t> batches;
        size_t running = 0;
    };
    Copy copied(int family, int32_t runBatches) {
        const std::string folder = _dir.path(runBatches > 0 ? "by-runs" : "alone");
        std::filesystem::remove_all(folder);
        std::filesystem::create_directories(folder);
        Copy copy;
        {
            const std::unique_ptr<CIDHCPContext> context(newContext(family));
            CResyncPageWorkers workers(context.get(), _context->prstContext(), false, 2,
                                       runBatches);
            CWriterTarget log(&_master, folder, peer());
            log.setGathering(CResyncSubTLS::kGathering);
            log.open();
            CGenericObjectDump<CIPrstBinding, CPrstAddressBinding, true> dump(session(),
                                                                              "address_binding", 5);
            if (_dumpReporter != nullptr)
                dump.setRecordCap(_dumpReporter, UINT64_MAX);
            if (runBatches > 0)
                dump.useWorkers(&workers);
            try {
                for (bool more = dump.dumpFirst(CProtocolFamily(family), log); more;
                     more = dump.dumpNext(log)) {
                    log.flush();
                    copy.batches.push_back(log.records());
                    copy.running = std::max(copy.running, workers.running());
                }
                log.close();
            } catch (CException& e) {
                copy.failure = e.message().text() + " / " + e.reason().text();
            }
        }
        for (const std::string& name : StorageFixture::names(folder))
            copy.text += StorageFixture::read(folder + "/" + name);
        copy.text = timeless(copy.text);
        return copy;
    }
    static size_t records(const std::string& text) {
        size_t count = 0;
        for (size_t at = text.find("sync_address_binding\n"); at != std::string::npos;
             at = text.find("sync_address_binding\n", at + 1))
            ++count;
        return count;
    }
};

// Keys as the server's generator leaves them, then with holes and far keys: rows deleted, runs
// of keys moved far up, the last key the largest a key can be (with 450 rows a run ends there),
// a value in a late run that cannot be written.
TEST_P(CResyncRunsTest, EachRunIsReadAsTheCopyAloneReadsItInBothFamilies) {
    const RunsCase& c = GetParam();
    try {
        for (int family : {4, 6}) {
            SCOPED_TRACE(family);
            if (c.change == nullptr)
                this->family(family, c.count);
            else
                storedThenChanged(family, c.count, c.change);
            if (HasFatalFailure())
                return;
            const Copy alone = copied(family, 0);
            const Copy byRuns = copied(family, 2);
            EXPECT_EQ(alone.failure, c.failure);
            EXPECT_EQ(byRuns.failure, alone.failure);
            EXPECT_EQ(byRuns.text, alone.text);
            EXPECT_EQ(byRuns.batches, alone.batches);
            if (c.expected != 0)
                EXPECT_EQ(records(byRuns.text), c.expected);
            else
                EXPECT_GT(records(byRuns.text), 350u);
            EXPECT_EQ(records(alone.text), records(byRuns.text));
            // The runs were read by the workers, not by the copy's thread alone.
            EXPECT_EQ(byRuns.running, 2u);
            EXPECT_EQ(alone.running, 0u);
        }
    } catch (CException& e) {
        FAIL() << e.text() << " at " << e.location();
    }
}

INSTANTIATE_TEST_SUITE_P(
    KeysOfAServer, CResyncRunsTest,
    ::testing::Values(
        RunsCase{"keys in a row", 467, nullptr, 467, ""},
        RunsCase{"holes and far keys", 467,
                 [](const std::string& t) {
                     return "DELETE FROM " + t + " WHERE MOD(PK, 9) = 4;\nUPDATE " + t +
                            " SET PK = PK + 100000 WHERE PK > (SELECT MIN(PK) + 300 FROM " + t +
                            ");\nUPDATE " + t +
                            " SET PK = PK + 5000 WHERE PK > (SELECT MIN(PK) + 180 FROM " + t +
                            ") AND PK < 100000;\nUPDATE " + t +
                            " SET PK = 2147483647 WHERE PK = (SELECT MAX(PK) FROM " + t + ");";
                 },
                 0, ""},
        RunsCase{"a run ends at the largest key", 450,
                 [](const std::string& t) {
                     return "UPDATE " + t +
                            " SET PK = 2147483647 WHERE PK = (SELECT MAX(PK) FROM " + t + ");";
                 },
                 450, ""},
        // The row that cannot be written is left out; the rest of the copy arrives.
        RunsCase{"a broken value in a late run", 467,
                 [](const std::string& t) {
                     return "UPDATE " + t +
                            " SET POLICIES = 'gold' || ASCII_CHAR(10) || 'oid=1' WHERE PK = "
                            "(SELECT MIN(PK) + 401 FROM " + t + ");";
                 },
                 466, ""}),
    [](const ::testing::TestParamInfo<RunsCase>& info) {
        std::string name = info.param.name;
        for (char& c : name)
            if (!std::isalnum(static_cast<unsigned char>(c)))
                c = '_';
        return name;
    });

/// The controller's logger for a test that acts on what is logged: each line goes to the
/// recorder, then to the hook, on the thread that logged it.
class HookedLogger : public CILogger {
public:
    HookedLogger(TestController& master, std::function<void(const std::string&)> hook)
        : _master(master), _kept(master.loggerRef()), _hook(std::move(hook)) {
        _master.loggerRef() = this;
    }
    ~HookedLogger() override { _master.loggerRef() = _kept; }
    void open() override {}
    void close() override {}
    void logExceptions(const ExceptionList& exceptions) override {
        _master.recorder.logExceptions(exceptions);
    }
    void log(int level, const CMessage& message, int code) override {
        _master.recorder.log(level, message, code);
        CMessage copy(message);
        _hook(copy.text());
    }
    bool debugChecks() override { return false; }
    std::string text() override { return "hooked"; }

private:
    TestController& _master;
    CILogger* _kept;
    std::function<void(const std::string&)> _hook;
};

class CResyncDeletedRowsTest : public CResyncRunsTest {};

// Rows another connection deletes, binding and secured-object record together as a server
// removes a lease, after their page was selected and before their objects are written (each
// object loading its own records): each deleted row is left out and the copy goes on, on the
// copy's thread and on a worker, read by runs or alone, and writes what a copy of the rows left
// writes. A row whose secured-object record is gone while the row stays still fails the copy
// (ARowWhoseSecuredRecordIsGoneFailsTheCopyAsAnObjectOfItsRowDoes).
TEST_F(CResyncDeletedRowsTest, RowsDeletedWhileTheirPageIsReadAreLeftOutInBothFamilies) {
    // Each object loads its own secured-object record, after the page's rows were read.
    hostCatalogues(false);
    _dumpReporter = &_master;
    try {
        for (int family : {4, 6}) {
            SCOPED_TRACE(family);
            const std::string table = "dhcp_abindings" + std::to_string(family);
            // A value that cannot be written marks a row of the first batch (read by the
            // copy's thread) and one of a late run (read by a worker): the dump logs the row
            // it leaves out, and the hook then deletes rows after it in the same page.
            storedThenChanged(family, 467, [](const std::string& t) {
                return "UPDATE " + t +
                       " SET POLICIES = 'gold' || ASCII_CHAR(10) || 'oid=1' WHERE PK IN "
                       "(SELECT MIN(PK) + 9 FROM " +
                       t + " UNION SELECT MIN(PK) + 391 FROM " + t + ");";
            });
            if (HasFatalFailure())
                return;
            // The rows deleted at each such line, by their place after the first key: each
            // pair in the page of its line, in the copy by runs and in the copy per row.
            std::mutex lock;
            std::deque<std::vector<int>> due = {{10, 12}, {392, 394}, {14, 16}, {396, 398}};
            FirebirdProbe other(_database, true);
            ASSERT_TRUE(other.available()) << other.error();
            std::vector<std::string> failures;
            const auto deleteRows = [&](const std::string& line) {
                if (line.find("is left out of the full copy") == std::string::npos)
                    return;
                std::lock_guard<std::mutex> guard(lock);
                if (due.empty())
                    return;
                for (int place : due.front()) {
                    const std::string out = other.execute(
                        "EXECUTE BLOCK AS DECLARE K INTEGER; DECLARE S INTEGER; BEGIN "
                        "SELECT MIN(PK) + " +
                        std::to_string(place) + " FROM " + table +
                        " INTO :K; SELECT SECURED_REF FROM " + table +
                        " WHERE PK = :K INTO :S; DELETE FROM " + table +
                        " WHERE PK = :K; DELETE FROM qel_secured_object WHERE PK = :S; END");
                    if (!out.empty())
                        failures.push_back(out);
                }
                due.pop_front();
            };
            const auto notCopied = [&] {
                size_t count = 0;
                for (const std::string& line : _master.recorder.lines("leasecast"))
                    count += line.find("is not copied: it was deleted while the copy read it.") !=
                                     std::string::npos
                                 ? 1
                                 : 0;
                return count;
            };
            Copy byRuns;
            {
                HookedLogger hooked(_master, deleteRows);
                byRuns = copied(family, 2);
            }
            EXPECT_EQ(byRuns.failure, "");
            EXPECT_EQ(byRuns.running, 2u);
            EXPECT_EQ(notCopied(), 4u);
            // The rows left, copied with nothing deleted meanwhile.
            const Copy after = copied(family, 0);
            EXPECT_EQ(after.failure, "");
            EXPECT_EQ(byRuns.text, after.text);
            EXPECT_EQ(records(byRuns.text), 467u - 2 - 4);
            // The same on a copy of one object per row.
            std::string perRow;
            {
                HookedLogger hooked(_master, deleteRows);
                perRow = dumped<false>(family);
            }
            EXPECT_EQ(notCopied(), 8u);
            EXPECT_EQ(perRow, dumped<true>(family));
            EXPECT_EQ(records(perRow), 467u - 2 - 8);
            EXPECT_EQ(failures, std::vector<std::string>{});
            EXPECT_TRUE(due.empty());
            _master.recorder.entries.clear();
        }
    } catch (CException& e) {
        FAIL() << e.text() << " at " << e.location();
    }
}

/// The keys of a table in memory, shared by a dump and the copies its workers make: a batch
/// is the records "<key>" of up to 50 keys of a range. Hooks run after a run's end is found
/// (before any worker has the run) and before a batch is read, on the reader's thread.
struct MemoryKeys {
    std::mutex lock;
    std::set<int32_t> keys;
    std::function<void(int32_t key)> scanned;
    std::function<void(int32_t first)> reading;
    std::set<std::thread::id> readers;
};

class MemoryKeysDump : public CIGenericObjectDump {
public:
    explicit MemoryKeysDump(std::shared_ptr<MemoryKeys> keys)
        : CIGenericObjectDump(nullptr, "memory", 5), _keys(std::move(keys)) {}
    bool dumpFirst(const CProtocolFamily&, CWriterTarget&) override { return false; }
    bool dumpNext(CWriterTarget&) override { return false; }
    std::unique_ptr<CIGenericObjectDump> copyFor(qel::CPrstDBSession* session) const override {
        EXPECT_NE(session, nullptr);
        return std::make_unique<MemoryKeysDump>(_keys);
    }
    bool keyAfterRows(int32_t after, int32_t rows, int32_t& key) override {
        {
            std::lock_guard<std::mutex> guard(_keys->lock);
            auto it = _keys->keys.upper_bound(after);
            for (int32_t i = 1; i < rows && it != _keys->keys.end(); ++i)
                ++it;
            if (it == _keys->keys.end())
                return false;
            key = *it;
        }
        if (_keys->scanned)
            _keys->scanned(key);
        return true;
    }
    bool dumpRange(const CProtocolFamily&, int32_t first, int32_t last,
                   std::vector<std::string>& records, int32_t& lastKey) override {
        if (_keys->reading)
            _keys->reading(first);
        std::lock_guard<std::mutex> guard(_keys->lock);
        _keys->readers.insert(std::this_thread::get_id());
        for (auto it = _keys->keys.lower_bound(first);
             it != _keys->keys.end() && *it <= last && records.size() < size_t(kBatchSize);
             ++it) {
            records.push_back(std::to_string(*it));
            lastKey = *it;
        }
        return !records.empty();
    }

private:
    std::shared_ptr<MemoryKeys> _keys;
};

/// Counts the batches read while one reader is held, so that the held one waits for the others
/// instead of for a time.
class ReadsElsewhere {
public:
    /// One more batch read by a reader that is not held.
    void add() {
        {
            std::lock_guard<std::mutex> guard(_lock);
            ++_count;
        }
        _change.notify_all();
    }
    /// Waits until that many were read; false when they are not within half a minute.
    bool waitFor(int count) {
        std::unique_lock<std::mutex> guard(_lock);
        return _change.wait_for(guard, std::chrono::seconds(30), [&] { return _count >= count; });
    }

private:
    std::mutex _lock;
    std::condition_variable _change;
    int _count = 0;
};

class CResyncPageWorkersTest : public CResyncDumpTest {
protected:
    /// Every third key from 3, `count` of them.
    std::shared_ptr<MemoryKeys> keys(int count) {
        auto made = std::make_shared<MemoryKeys>();
        for (int i = 1; i <= count; ++i)
            made->keys.insert(3 * i);
        return made;
    }
    /// The batches after the first (whose last key is `after`) in runs of two batches.
    struct Read {
        std::vector<std::vector<std::string>> batches;
        std::string failure;
        size_t readers = 0;
    };
    Read read(const std::shared_ptr<MemoryKeys>& keys, int32_t after) {
        Read done;
        const std::unique_ptr<CIDHCPContext> context(newContext(4));
        CResyncPageWorkers workers(context.get(), _context->prstContext(), false, 2, 2);
        MemoryKeysDump dump(keys);
        try {
            EXPECT_TRUE(workers.begin(dump, CProtocolFamily(4), after));
            std::vector<std::string> batch;
            int32_t last = -1;
            while (workers.next(batch, last)) {
                EXPECT_EQ(std::to_string(last), batch.back());
                done.batches.push_back(batch);
            }
        } catch (CException& e) {
            done.failure = e.message().text() + " / " + e.reason().text();
        }
        workers.stop();
        EXPECT_EQ(workers.running(), 0u);
        done.readers = keys->readers.size();
        return done;
    }
    /// The keys after `after` of the set as it is, in batches as the copy alone reads them.
    static std::vector<std::vector<std::string>> alone(const std::set<int32_t>& keys,
                                                       int32_t after) {
        std::vector<std::vector<std::string>> batches;
        for (auto it = keys.upper_bound(after); it != keys.end(); ++it) {
            if (batches.empty() || batches.back().size() == size_t(CIGenericObjectDump::kBatchSize))
                batches.emplace_back();
            batches.back().push_back(std::to_string(*it));
        }
        return batches;
    }
};

// Runs come back in key order whatever order the workers end them in: the first run's
// reader is held until the others are read.
TEST_F(CResyncPageWorkersTest, RunsComeBackInKeyOrderWhicheverWorkerEndsFirst) {
    auto table = keys(1037);
    const int32_t after = 150;
    // Held until the other worker has read a whole run and begun the next.
    ReadsElsewhere others;
    bool waited = false;
    table->reading = [&](int32_t first) {
        if (first == after + 1)
            waited = others.waitFor(3);
        else
            others.add();
    };
    const Read done = read(table, after);
    EXPECT_TRUE(waited);
    EXPECT_EQ(done.failure, "");
    EXPECT_EQ(done.batches, alone(table->keys, after));
    EXPECT_EQ(done.readers, 2u);
}

// Keys deleted and added after their run's end was found: a run reads its own range and no
// further, so that every key present throughout is read once and in its place.
TEST_F(CResyncPageWorkersTest, KeysChangedAfterTheirRunWasFoundAreReadOnceInTheirRun) {
    auto table = keys(1037);
    const int32_t after = 150;
    // Each run's last key goes, a key comes between its two before, and the third run's
    // middle key goes.
    int runs = 0;
    table->scanned = [&](int32_t key) {
        std::lock_guard<std::mutex> guard(table->lock);
        table->keys.erase(key);
        table->keys.insert(key - 4);
        if (++runs == 3)
            table->keys.erase(key - 150);
    };
    const Read done = read(table, after);
    EXPECT_EQ(done.failure, "");
    std::vector<std::string> read;
    for (const auto& batch : done.batches) {
        EXPECT_LE(batch.size(), size_t(CIGenericObjectDump::kBatchSize));
        read.insert(read.end(), batch.begin(), batch.end());
    }
    std::vector<std::string> expected;
    for (const auto& batch : alone(table->keys, after))
        expected.insert(expected.end(), batch.begin(), batch.end());
    EXPECT_EQ(read, expected);
    EXPECT_GE(runs, 9);
}

// A batch that fails reaches the copy after every batch before it, and the workers end.
TEST_F(CResyncPageWorkersTest, ABatchThatFailsReachesTheCopyAfterTheBatchesBeforeIt) {
    auto table = keys(1037);
    const int32_t after = 150;
    // The second batch of the third run: keys from 3 x (50 + 250) on.
    const int32_t failing = 3 * 300 + 1;
    // The runs after it are read before it fails: the batch before it waits until the other
    // worker has read a batch of the next run and begun another.
    ReadsElsewhere later;
    bool waited = false;
    table->reading = [&](int32_t first) {
        if (first == failing)
            QEL_THROW(CException, "MemoryKeysDump::dumpRange", CMessage("A batch failed."),
                      CMessage("From key %1.") << first);
        if (first < failing && first >= failing - 150)
            waited = later.waitFor(2);
        else if (first > failing)
            later.add();
    };
    const Read done = read(table, after);
    EXPECT_TRUE(waited);
    EXPECT_EQ(done.failure, "A batch failed. / From key 901.");
    auto expected = alone(table->keys, after);
    expected.resize(5);
    EXPECT_EQ(done.batches, expected);
}

// A busy server adds bindings at the top of the keys while the copy runs: the last run, open at
// its end, reads them too, each once, but holds no more than a run's batches that the copy has
// not taken, however slowly the copy writes.
TEST_F(CResyncPageWorkersTest, ARunThatGrowsWhileItIsReadWaitsForTheCopy) {
    auto table = keys(437);
    const int32_t after = 150;
    std::atomic<int> read{0};
    std::atomic<int> taken{0};
    std::atomic<int> mostAhead{0};
    int added = 0;
    const int32_t top = *table->keys.rbegin();
    table->reading = [&](int32_t first) {
        // Both workers read: the highest count is kept whichever of them stores last.
        const int ahead = ++read - taken.load();
        int seen = mostAhead.load();
        while (ahead > seen && !mostAhead.compare_exchange_weak(seen, ahead)) {
        }
        if (first <= top - 150)
            return;
        // Past the last run's end as it was found: 50 keys above the last for each batch
        // read, 2,000 in all.
        std::lock_guard<std::mutex> guard(table->lock);
        for (int i = 0; i < 50 && added < 2000; ++i, ++added)
            table->keys.insert(*table->keys.rbegin() + 3);
    };
    const std::unique_ptr<CIDHCPContext> context(newContext(4));
    std::vector<std::string> copied;
    {
        CResyncPageWorkers workers(context.get(), _context->prstContext(), false, 2, 2);
        MemoryKeysDump dump(table);
        ASSERT_TRUE(workers.begin(dump, CProtocolFamily(4), after));
        std::vector<std::string> batch;
        int32_t last = -1;
        while (workers.next(batch, last)) {
            ++taken;
            copied.insert(copied.end(), batch.begin(), batch.end());
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
    }
    EXPECT_EQ(added, 2000);
    std::vector<std::string> expected;
    for (const auto& batch : alone(table->keys, after))
        expected.insert(expected.end(), batch.begin(), batch.end());
    EXPECT_EQ(copied, expected);
    // The runs ahead (four of two batches) and a batch on the way in each worker.
    EXPECT_LE(mostAhead.load(), 4 * 2 + 2);
}

// A stop of the sub-task interrupts the copy's wait for a batch that a worker is still reading
// (held here until the copy's wait has ended): the step fails at once with the stop as its
// reason, and the workers end once their reads return.
TEST_F(CResyncPageWorkersTest, AnInterruptEndsTheCopysWaitForABatchAWorkerStillReads) {
    auto table = keys(437);
    const int32_t after = 150;
    std::mutex held;
    std::condition_variable change;
    bool inRead = false;
    bool released = false;
    table->reading = [&](int32_t first) {
        // The first run's first batch, the one the copy waits for.
        if (first != after + 1)
            return;
        std::unique_lock<std::mutex> guard(held);
        inRead = true;
        change.notify_all();
        change.wait(guard, [&] { return released; });
    };
    const auto release = [&] {
        {
            std::lock_guard<std::mutex> guard(held);
            released = true;
        }
        change.notify_all();
    };
    const std::unique_ptr<CIDHCPContext> context(newContext(4));
    CResyncPageWorkers workers(context.get(), _context->prstContext(), false, 2, 2);
    MemoryKeysDump dump(table);
    ASSERT_TRUE(workers.begin(dump, CProtocolFamily(4), after));
    std::promise<std::string> ended;
    std::future<std::string> outcome = ended.get_future();
    std::thread copy([&] {
        std::vector<std::string> batch;
        int32_t last = -1;
        try {
            workers.next(batch, last);
            ended.set_value("batch " + std::to_string(last));
        } catch (CException& e) {
            ended.set_value(e.message().text() + " / " + e.reason().text());
        }
    });
    {
        std::unique_lock<std::mutex> guard(held);
        change.wait(guard, [&] { return inRead; });
    }
    workers.interrupt();
    // Without the interrupt the copy waits for the held read, which only this test ends.
    const bool endedWhileRead =
        outcome.wait_for(std::chrono::seconds(30)) == std::future_status::ready;
    release();
    copy.join();
    EXPECT_TRUE(endedWhileRead);
    EXPECT_EQ(outcome.get(), "Cannot read the copy's next batch. / The copy was stopped.");
    workers.stop();
    EXPECT_EQ(workers.running(), 0u);
}

// A worker that cannot make its session fails the copy's begin with its reason; every thread
// has ended when it returns.
TEST_F(CResyncPageWorkersTest, AWorkerThatCannotMakeItsSessionFailsTheBegin) {
    auto table = keys(400);
    JobContext context(nullptr, 4, _context->familyProvider(), closes);
    CResyncPageWorkers workers(&context, _context->prstContext(), false, 2, 2);
    MemoryKeysDump dump(table);
    expectFailure([&] { workers.begin(dump, CProtocolFamily(4), 150); },
                  "Cannot execute persistent object initializer.", "Invalid arguments.");
    EXPECT_EQ(workers.running(), 0u);
    EXPECT_TRUE(table->readers.empty());
    // Stopped, it starts nothing again.
    EXPECT_FALSE(workers.begin(dump, CProtocolFamily(4), 150));
}

// A job reads the address bindings ahead by runs once more than a run follows the first batch,
// and writes them as a job alone does (the catalogue without the statement that ends runs):
// copied whole, stopped while the workers read ahead, and with a row in a late run that cannot
// be written, which both leave out.
TEST_F(CResyncBindInTurnTest, AJobOfMoreThanARunWritesWhatAJobAloneWrites) {
    const int count = CIGenericObjectDump::kBatchSize * (CResyncPageWorkers::kRunBatches + 3) + 7;
    try {
        family(4, count);
        if (HasFatalFailure())
            return;
        closeSetUps();
        struct Job {
            std::vector<bool> steps;
            std::string failure;
            std::string text;
            std::map<std::string, std::string> files;
            size_t running = 0;
            bool leftAfterClose = false;
        };
        // The job's steps, up to `steps` of them (then closed, as a stop closes it).
        auto run = [&](size_t steps) {
            for (const std::string& name : files())
                std::filesystem::remove(resync() + "/" + name);
            Job done;
            std::thread thread([&] {
                CResyncSubTLS state(job(2));
                try {
                    state.open();
                    while (done.steps.size() < steps) {
                        done.steps.push_back(state.step());
                        if (state.workers() != nullptr)
                            done.running = std::max(done.running, state.workers()->running());
                        if (!done.steps.back())
                            break;
                    }
                } catch (CException& e) {
                    done.failure = e.message().text() + " / " + e.reason().text();
                    state.abandon();
                }
                state.close();
                done.leftAfterClose = state.workers() != nullptr;
            });
            thread.join();
            done.text = timeless(allFiles());
            for (const std::string& name : files())
                done.files[name] = timeless(file(name));
            return done;
        };
        const Job byRuns = run(SIZE_MAX);
        const Job stopped = run(4);
        hostCatalogues(true, false);
        const Job alone = run(SIZE_MAX);
        EXPECT_EQ(byRuns.failure, "");
        EXPECT_EQ(byRuns.steps, alone.steps);
        EXPECT_EQ(byRuns.text, alone.text);
        size_t records = 0;
        for (size_t at = byRuns.text.find("sync_address_binding\n"); at != std::string::npos;
             at = byRuns.text.find("sync_address_binding\n", at + 1))
            ++records;
        EXPECT_EQ(records, static_cast<size_t>(count));
        // Two workers read the runs; none is left once the job is closed. The copy alone
        // starts none.
        EXPECT_EQ(byRuns.running, 2u);
        EXPECT_EQ(stopped.running, 2u);
        EXPECT_EQ(alone.running, 0u);
        EXPECT_FALSE(byRuns.leftAfterClose || stopped.leftAfterClose);
        EXPECT_EQ(stopped.steps, (std::vector<bool>(4, true)));
        // What the stop cut short stays the working file; each closed one is a whole class.
        for (const auto& [name, text] : stopped.files)
            if (name != CSyncConstants::workingFileName()) {
                EXPECT_EQ(text, byRuns.files.at(name)) << name;
            }
        EXPECT_EQ(stopped.files.count(CSyncConstants::workingFileName()), 1u);

        hostCatalogues(true);
        ASSERT_EQ(isql("UPDATE dhcp_abindings4 SET POLICIES = 'gold' || ASCII_CHAR(10) || "
                       "'oid=1' WHERE PK = (SELECT MIN(PK) + 1111 FROM dhcp_abindings4);"),
                  "");
        // The row the workers cannot write is left out, as the copy alone leaves it out.
        const Job failed = run(SIZE_MAX);
        hostCatalogues(true, false);
        const Job failedAlone = run(SIZE_MAX);
        EXPECT_EQ(failed.failure, "");
        EXPECT_EQ(failed.failure, failedAlone.failure);
        EXPECT_EQ(failed.steps, failedAlone.steps);
        EXPECT_EQ(failed.text, failedAlone.text);
        EXPECT_EQ(failed.running, 2u);
        size_t left = 0;
        for (size_t at = failed.text.find("sync_address_binding\n"); at != std::string::npos;
             at = failed.text.find("sync_address_binding\n", at + 1))
            ++left;
        EXPECT_EQ(left, static_cast<size_t>(count - 1));
    } catch (CException& e) {
        FAIL() << e.text() << " at " << e.location();
    }
}

// A copy names each binding's pool as it named it first: a name is read once a copy, and a new
// copy reads it again.
class CResyncPoolNamesTest : public CResyncBindInTurnTest {
protected:
    static constexpr int kRows = 117;
    /// How many of the stored rows name "office", "lab" and no pool.
    static std::map<std::string, int> storedPools() {
        std::map<std::string, int> count;
        for (int i = 0; i < kRows; ++i)
            ++count[i % 7 == 6 ? "0" : i % 2 == 0 ? "office" : "lab"];
        return count;
    }
    /// How many of the copy's binding records name each pool (or account).
    static std::map<std::string, int> namedPools(const std::string& copy,
                                                 const char* key = "source_pool") {
        std::map<std::string, int> count;
        const std::regex pair(std::string("\n") + key + "=([^\n]*)\n");
        for (auto it = std::sregex_iterator(copy.begin(), copy.end(), pair);
             it != std::sregex_iterator(); ++it)
            ++count[(*it)[1].str()];
        return count;
    }
    /// The family's pool named `from` renamed, on this thread's own session.
    void renamePool(int family, const std::string& from, const std::string& to) {
        this->family(family);
        auto* pools = dynamic_cast<CIPrstPool*>(
            session()->abstractFactory()->prototypeObject(CPrstAddressPool::prstClassName()));
        ASSERT_NE(pools, nullptr);
        auto list = pools->selectByName(from, kPrstDBMode, 1);
        std::vector<std::unique_ptr<CIPrstPool>> found;
        for (CIPrstPool* pool : *list)
            found.emplace_back(pool);
        ASSERT_EQ(found.size(), 1u) << from;
        found.front()->setName(to);
        found.front()->commit(kPrstArgument, kPrstDBMode);
        closeSetUps();
    }
    /// The family's copy; `during` runs on this thread, between the first page of address
    /// bindings and the next, while the copy's transaction stays open.
    std::string copy(int family, const std::function<void()>& during = {}) {
        for (const std::string& name : files())
            std::filesystem::remove(resync() + "/" + name);
        const CResyncJob next = job(2, family);
        closeSetUps();
        std::promise<void> paused;
        std::promise<void> resume;
        std::string failure;
        std::thread worker([&] {
            CResyncSubTLS state(next);
            bool waited = false;
            try {
                state.open();
                while (state.step())
                    if (!waited && state.pendingClasses().front() == "address_binding") {
                        waited = true;
                        paused.set_value();
                        resume.get_future().wait();
                    }
            } catch (CException& e) {
                failure = e.message().text() + " / " + e.reason().text();
                state.abandon();
            }
            if (!waited)
                paused.set_value();
            state.close();
        });
        paused.get_future().wait();
        if (during)
            during();
        resume.set_value();
        worker.join();
        EXPECT_EQ(failure, "");
        return allFiles();
    }
};

TEST_F(CResyncPoolNamesTest, EachCopyNamesAPoolAsItFirstReadItInBothFamilies) {
    try {
        for (int family : {4, 6}) {
            SCOPED_TRACE(family);
            this->family(family, kRows);
            if (HasFatalFailure())
                return;
            // Every third binding belongs to a device account whose id is that of one of the
            // family's pools, as ids of two tables often are (a pool of each family, as the
            // two families' pools have the same ids).
            const std::string account = "cable-" + std::to_string(family);
            setUpPersistence({"CPrstSecuredObjectImpl", "CPrstDomain", "CPrstDeviceAccount"},
                             family);
            storedAccount("name=" + account + "\nclass=device" + std::to_string(family) + "\n");
            closeSetUps();
            const std::string bindings = "dhcp_abindings" + std::to_string(family);
            ASSERT_EQ(isql("UPDATE qel_accounts SET OID = (SELECT OID FROM dhcp_apools" +
                           std::to_string(family) + " WHERE NAME = '" +
                           (family == 4 ? "office" : "lab") + "') WHERE NAME = '" +
                           account + "';\nUPDATE " + bindings +
                           " B SET ACCOUNT_OID = (SELECT OID FROM qel_accounts WHERE NAME = '" +
                           account + "') WHERE MOD(B.PK, 3) = 0;"),
                      "");
            std::map<std::string, int> accounts;
            for (const std::string& row :
                 tableRows("SELECT IIF(ACCOUNT_OID = 0, '0', '" + account +
                           "') FROM " + bindings))
                ++accounts[row];
            ASSERT_EQ(accounts.size(), 2u);
            std::map<std::string, int> expected = storedPools();
            const std::string first = copy(family);
            EXPECT_EQ(namedPools(first), expected);
            EXPECT_EQ(namedPools(first, "source_account"), accounts);
            // A new copy reads the names again.
            renamePool(family, "lab", "annex");
            if (HasFatalFailure())
                return;
            expected["annex"] = expected["lab"];
            expected.erase("lab");
            EXPECT_EQ(namedPools(copy(family)), expected);
            // A pool renamed while a copy runs keeps, in that copy, the name its pool record
            // and the bindings of the first page were written with.
            const std::string during = copy(family, [&] { renamePool(family, "annex", "wing"); });
            EXPECT_EQ(namedPools(during), expected);
            EXPECT_NE(during.find("\nname=annex\n"), std::string::npos);
            EXPECT_EQ(during.find("wing"), std::string::npos);
            expected["wing"] = expected["annex"];
            expected.erase("annex");
            EXPECT_EQ(namedPools(copy(family)), expected);
        }
    } catch (CException& e) {
        FAIL() << e.text() << " at " << e.location();
    }
}

} // namespace

namespace {

/// Record texts of several runs in key order, the string map's own reading of each the oracle.
class CResyncRecordRunsTest : public ::testing::Test {
protected:
    /// The text's pairs in key order without "oid", as a string map reads them.
    static std::string mapPairs(const std::string& text) {
        CStringMap read(false);
        read.assign(text);
        read.erase("oid");
        return read.string();
    }
    /// Keys "k00".."k<count - 1>" from the last, one run each.
    static std::string descending(int count) {
        std::string text;
        for (int i = count - 1; i >= 0; --i)
            text += "k" + std::string(i < 10 ? "0" : "") + std::to_string(i) + "=" +
                    std::to_string(i) + "\n";
        return text;
    }

    const KeyValueRecords records;
};

// A binding's pairs with its option lines after them, texts of up to and over the runs merged,
// and keys equal once trimmed in different runs, which keep their text order.
TEST_F(CResyncRecordRunsTest, RecordsOfManyRunsWriteThePairsAsAStringMapReadsThem) {
    const std::string head = "sync_keyvalue\nquery=2\n_overwrite=true\n_event_operation=modify\n"
                             "_event_time=t\n_event_server=0\nq.OID=4096\n";
    struct Case {
        const char* name;
        std::string text;
    };
    const Case cases[] = {
        {"a binding and its options",
         "client_id=01-00-00-01\ndomains=Administrators\nfixed=false\nipaddr=10.0.0.1\n"
         "oid=1616\nsource_pool=net-0\ntid=\noption host-name=\"pc-0\"\n"
         "option subnet-mask=255.255.252.0\n"},
        {"nine runs", descending(9)},
        {"ten runs", descending(10)},
        {"thirty runs", descending(30)},
        {"equal keys once trimmed in three runs", "b=1\na=2\n b=3\nb =4\na =5\n"},
        {"equal keys once trimmed in twelve runs", descending(11) + " k03=x\nk03 =y\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(records.record(c.text), head + mapPairs(c.text) + "\n");
    }
}

// A key written twice is refused however many runs lie between.
TEST_F(CResyncRecordRunsTest, AKeyWrittenTwiceInAnyRunIsRefused) {
    for (const std::string& text :
         {descending(3) + "k01=again\n", descending(9) + "k05=again\n",
          descending(20) + "k19=again\n", std::string("option a=1\nb=2\noption a=3\n")}) {
        SCOPED_TRACE(text);
        records.expectRefused(text);
    }
}

// The query's names and values and the dump's time are written as pairs of their own: a line
// break in any, or an "=" in a name, is refused; an "=" in a value is written.
TEST_F(CResyncRecordRunsTest, QueryPairsAndTimeRefuseWhatWouldReadAsOtherPairs) {
    struct Case {
        const char* name;
        std::string key;
        std::string value;
        std::string time;
        bool refused;
    };
    const Case cases[] = {
        {"plain", "IPADDR", "10.0.0.1", "t", false},
        {"an equals sign in the value", "TID", "a=b", "t", false},
        {"an equals sign in the name", "IP=ADDR", "10.0.0.1", "t", true},
        {"a line feed in the name", "IP\nADDR", "10.0.0.1", "t", true},
        {"a carriage return in the name", "IPADDR\r", "10.0.0.1", "t", true},
        {"a line feed in the value", "IPADDR", "10.0.0.1\n_overwrite=false", "t", true},
        {"a carriage return in the value", "IPADDR", "\r10.0.0.1", "t", true},
        {"a line feed in the time", "IPADDR", "10.0.0.1", "t\nq.IPADDR=10.6.6.6", true},
        {"a carriage return in the time", "IPADDR", "10.0.0.1", "t\r", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CQuerySpec query(131);
        query.add(c.key, c.value);
        const auto write = [&] {
            return CIGenericObjectDump::record("address_binding", query, "a=1\n", 0, c.time);
        };
        if (c.refused) {
            expectFailure([&] { write(); }, "Cannot dump an object of class 'address_binding'.",
                          "A key or value holds a line break.");
            continue;
        }
        EXPECT_NE(write().find("\nq." + c.key + "=" + c.value + "\na=1\n"), std::string::npos);
    }
}

// The memberships read ahead for a page stand in for each object's own load only where they
// give what that load gives: rows around a binding's memberships as replication, class
// prototypes and hand edits leave them, in both families.
struct MembershipsCase {
    const char* what;
    /// The change, given the bindings table; `:sec` is the secured-object record and `:mships`
    /// the memberships record of the binding of the eighth key.
    const char* change;
    bool fails;
};

const MembershipsCase kMembershipsCases[] = {
    {"a memberships record that is gone, its links kept",
     "DELETE FROM qel_domain_mships WHERE PK = :mships;", true},
    {"a secured record without memberships reference",
     "UPDATE qel_secured_object SET DOM_MEMBERSHIPS_REF = NULL WHERE PK = :sec;", true},
    {"two secured records naming one memberships record",
     "UPDATE qel_secured_object SET DOM_MEMBERSHIPS_REF = :mships WHERE PK = :sec + 1;", false},
    {"a memberships record without links",
     "DELETE FROM qel_domain_mships_links WHERE SRC_ATTR_REF = :mships;", false},
    {"links moved to a memberships record of another list's links",
     "UPDATE qel_domain_mships_links SET SRC_ATTR_REF = :mships WHERE SRC_ATTR_REF = "
     "(SELECT DOM_MEMBERSHIPS_REF FROM qel_secured_object WHERE PK = :sec + 2);",
     false},
    {"a linked domain-id record without type",
     "UPDATE qel_domain_id SET DOMAIN_TYPE = NULL WHERE PK IN (SELECT DEST_ATTR_REF FROM "
     "qel_domain_mships_links WHERE SRC_ATTR_REF = :mships);",
     false},
    {"a link marked as without number",
     "UPDATE qel_domain_mships_links SET DEST_SEQ_KEY = 4294967295 WHERE SRC_ATTR_REF = "
     ":mships;",
     true},
    {"a link to a domain id above the signed range",
     "UPDATE qel_domain_mships_links SET DEST_SEQ_KEY = 2147483648 WHERE SRC_ATTR_REF = "
     ":mships;",
     false},
    {"a link to another binding's domain-id record",
     "UPDATE qel_domain_mships_links SET DEST_ATTR_REF = (SELECT MAX(DEST_ATTR_REF) FROM "
     "qel_domain_mships_links WHERE SRC_ATTR_REF = (SELECT DOM_MEMBERSHIPS_REF FROM "
     "qel_secured_object WHERE PK = :sec + 3)) WHERE SRC_ATTR_REF = :mships;",
     false},
};

void PrintTo(const MembershipsCase& c, std::ostream* out) {
    *out << c.what;
}

class CResyncMembershipsReadAheadTest : public CResyncBindInTurnTest,
                                        public ::testing::WithParamInterface<MembershipsCase> {
protected:
    /// The change with the binding's keys put in, as isql statements.
    static std::string statement(const std::string& change, const std::string& table) {
        const std::string sec = "(SELECT SECURED_REF FROM " + table +
                                " WHERE PK = (SELECT MIN(PK) + 7 FROM " + table + "))";
        const std::string mships =
            "(SELECT DOM_MEMBERSHIPS_REF FROM qel_secured_object WHERE PK = " + sec + ")";
        return std::regex_replace(std::regex_replace(change, std::regex(":mships"), mships),
                                  std::regex(":sec"), sec);
    }
    /// The family's copy with the range statements (true) or each object loading alone.
    Run copiedBy(int family, bool ranges) {
        hostCatalogues(ranges);
        for (const std::string& name : files())
            std::filesystem::remove(resync() + "/" + name);
        return runJob(job(2, family));
    }
    /// The family's bindings stored and changed by `isql`; the copy with the range statements
    /// then fails as, or writes what, the copy of each object loading alone does; the text of
    /// the copy alone.
    std::string copiesAlike(int family, bool fails,
                            const std::function<std::string(const std::string&)>& change) {
        storedThenChanged(family, CIGenericObjectDump::kBatchSize + 17, change);
        if (HasFatalFailure())
            return std::string();
        const Run alone = copiedBy(family, false);
        const std::string aloneText = timeless(allFiles());
        const Run paged = copiedBy(family, true);
        EXPECT_EQ(paged.failure, alone.failure);
        // A binding whose list cannot be read fails the copy, or is left out of it.
        size_t copied = 0;
        for (size_t at = aloneText.find("sync_address_binding\n"); at != std::string::npos;
             at = aloneText.find("sync_address_binding\n", at + 1))
            ++copied;
        const bool whole = paged.failure.empty() && copied == CIGenericObjectDump::kBatchSize + 17;
        EXPECT_EQ(whole, !fails) << paged.failure;
        EXPECT_EQ(timeless(allFiles()), aloneText);
        return aloneText;
    }
};

TEST_P(CResyncMembershipsReadAheadTest, ACopyReadsEachBindingsDomainsAsItsOwnLoadDoes) {
    const MembershipsCase& c = GetParam();
    SCOPED_TRACE(c.what);
    try {
        for (int family : {4, 6}) {
            SCOPED_TRACE(family);
            const std::string aloneText = copiesAlike(
                family, c.fails, [&](const std::string& t) { return statement(c.change, t); });
            if (HasFatalFailure())
                return;
            if (!c.fails) {
                EXPECT_NE(aloneText.find("domains=Administrators,Branch,Lab\n"), std::string::npos);
            }
        }
    } catch (CException& e) {
        FAIL() << e.text() << " at " << e.location();
    }
}

INSTANTIATE_TEST_SUITE_P(RowsAroundTheMemberships, CResyncMembershipsReadAheadTest,
                         ::testing::ValuesIn(kMembershipsCases));

// The types of the domain-id records that a page's links name are read by runs of their keys,
// apart from the links; a page's lists stand in for each object's own load only where they
// give what it gives, wherever those records lie and whatever they hold. `:mships` is the
// memberships record of the eighth binding (one link, to Administrators) and `:lab` that of
// the seventh (Administrators, Branch and Lab).

/// The eighth binding's domain-id record copied to the key `to` gives of its key KEY, in place
/// of what held that key (the other family's copy), and its link moved there.
std::string moved(const std::string& to) {
    const std::string target = std::regex_replace(to, std::regex("KEY"), "DEST_ATTR_REF");
    return "DELETE FROM qel_domain_id WHERE PK IN (SELECT " + target +
           " FROM qel_domain_mships_links WHERE SRC_ATTR_REF = :mships);"
           "INSERT INTO qel_domain_id (PK, DOMAIN_ID, SRC_PK, SRC_TABLE, DOMAIN_TYPE) SELECT " +
           std::regex_replace(to, std::regex("KEY"), "PK") +
           ", DOMAIN_ID, SRC_PK, SRC_TABLE, DOMAIN_TYPE FROM qel_domain_id WHERE PK IN (SELECT "
           "DEST_ATTR_REF FROM qel_domain_mships_links WHERE SRC_ATTR_REF = :mships);"
           "UPDATE qel_domain_mships_links SET DEST_ATTR_REF = " +
           target + " WHERE SRC_ATTR_REF = :mships;";
}

/// Every domain-id record copied to the key `spacing` x its key + 1,000,000 (in place of the
/// other family's copies) and every link moved to its copy.
std::string spread(const std::string& spacing) {
    return std::regex_replace(
        "DELETE FROM qel_domain_id WHERE PK >= 1000000;"
        "INSERT INTO qel_domain_id (PK, DOMAIN_ID, SRC_PK, SRC_TABLE, DOMAIN_TYPE) SELECT "
        "1000000 + N * PK, DOMAIN_ID, SRC_PK, SRC_TABLE, DOMAIN_TYPE FROM qel_domain_id;"
        "UPDATE qel_domain_mships_links SET DEST_ATTR_REF = 1000000 + N * DEST_ATTR_REF;",
        std::regex("\\bN\\b"), spacing);
}

const std::string kFar = moved("KEY + 100000");
const std::string kFarLeavingUnknown =
    moved("KEY + 5000") + "UPDATE qel_domain_id SET DOMAIN_TYPE = 7 WHERE PK IN (SELECT "
                          "DEST_ATTR_REF - 5000 FROM qel_domain_mships_links WHERE "
                          "SRC_ATTR_REF = :mships);";
const std::string kFarWithoutType =
    kFar + "UPDATE qel_domain_id SET DOMAIN_TYPE = NULL WHERE PK > 100000;";
const std::string kLargest = moved("2147483647");
const std::string kNegative = moved("-5");
const std::string kSpread32 = spread("32");
const std::string kSpread33 = spread("33");

const MembershipsCase kDomainIdCases[] = {
    {"two links of a binding to one domain-id record",
     "UPDATE qel_domain_mships_links SET DEST_ATTR_REF = (SELECT MIN(DEST_ATTR_REF) FROM "
     "qel_domain_mships_links WHERE SRC_ATTR_REF = :lab) WHERE SRC_ATTR_REF = :lab;",
     false},
    {"a linked domain-id record of the other known type",
     "UPDATE qel_domain_id SET DOMAIN_TYPE = 1 - DOMAIN_TYPE WHERE PK = (SELECT "
     "MAX(DEST_ATTR_REF) FROM qel_domain_mships_links WHERE SRC_ATTR_REF = :lab);",
     false},
    {"a link to a domain-id record far beyond the page's", kFar.c_str(), false},
    {"a link to a far domain-id record, the one it replaced left of no known type",
     kFarLeavingUnknown.c_str(), false},
    {"a link to a domain-id record far beyond the page's that has no type", kFarWithoutType.c_str(),
     false},
    {"a link to the domain-id record of the largest key", kLargest.c_str(), false},
    {"a link to a domain-id record of a negative key", kNegative.c_str(), true},
    {"a link to the key no domain-id record has",
     "UPDATE qel_domain_mships_links SET DEST_ATTR_REF = -1 WHERE SRC_ATTR_REF = :mships;", true},
    {"every link to a domain-id record of its own 32 keys after the one before", kSpread32.c_str(),
     false},
    {"every link to a domain-id record of its own 33 keys after the one before", kSpread33.c_str(),
     false},
};

// The cases whose eighth binding gets no list ahead though its copy succeeds: it loads alone.
const std::set<std::string> kLoadedAlone = {
    "a link to a domain-id record far beyond the page's that has no type"};

class CResyncDomainTypesReadAheadTest : public CResyncMembershipsReadAheadTest {
protected:
    /// The case's change as isql statements, given the bindings table.
    static std::string change(const MembershipsCase& c, const std::string& table) {
        const std::string sec = "(SELECT SECURED_REF FROM " + table +
                                " WHERE PK = (SELECT MIN(PK) + 6 FROM " + table + "))";
        const std::string lab =
            "(SELECT DOM_MEMBERSHIPS_REF FROM qel_secured_object WHERE PK = " + sec + ")";
        return statement(std::regex_replace(c.change, std::regex(":lab"), lab), table);
    }
    /// How many of the first page's bindings get both domain lists read ahead.
    size_t listedAhead() {
        auto* probe = dynamic_cast<CIPrstBinding*>(
            session()->abstractFactory()->prototypeObject(CPrstAddressBinding::prstClassName()));
        EXPECT_NE(probe, nullptr);
        if (probe == nullptr)
            return 0;
        CPrstDBProxy* domains = (*session())[CPrstDomain::domainsTable()];
        domains->beforeTableWork(2, false);
        size_t listed = 0;
        {
            CPrstUserClassPtrList<CIPrstBinding, CIPrstBinding> page(
                session(), probe->selectAllGeneric(CIGenericObjectDump::kBatchSize,
                                                   kPrstInstanceMode, kPrstDBMode));
            EXPECT_EQ(page.size(), size_t(CIGenericObjectDump::kBatchSize));
            CPrstSecuredReadAhead ahead(session());
            std::vector<int32_t> keys;
            for (auto& binding : page)
                keys.push_back(binding->securedRef().value());
            ahead.read(keys);
            CPrstReadAhead& lists =
                (*session())[CPrstDomainMemberships::membershipsTable()]->readAhead();
            std::string text;
            for (auto& binding : page) {
                const int32_t key = binding->securedObject().membershipsRef().value();
                listed += lists.takeText(CPrstSecuredReadAhead::listTag(true), key, text) &&
                          lists.takeText(CPrstSecuredReadAhead::listTag(false), key, text);
            }
        }
        domains->afterTableWork();
        return listed;
    }
};

TEST_P(CResyncDomainTypesReadAheadTest, ACopyReadsEachBindingsDomainsAsItsOwnLoadDoes) {
    const MembershipsCase& c = GetParam();
    SCOPED_TRACE(c.what);
    try {
        for (int family : {4, 6}) {
            SCOPED_TRACE(family);
            copiesAlike(family, c.fails, [&](const std::string& t) { return change(c, t); });
            if (HasFatalFailure())
                return;
            // The other bindings' lists are read ahead whatever this one's records hold, and
            // its own wherever they give the list its own load makes.
            this->family(family);
            const bool unlisted = c.fails || kLoadedAlone.count(c.what) != 0;
            EXPECT_EQ(listedAhead(), size_t(CIGenericObjectDump::kBatchSize - (unlisted ? 1 : 0)));
        }
    } catch (CException& e) {
        FAIL() << e.text() << " at " << e.location();
    }
}

INSTANTIATE_TEST_SUITE_P(LinkedDomainIdRecords, CResyncDomainTypesReadAheadTest,
                         ::testing::ValuesIn(kDomainIdCases));

} // namespace

namespace {

// Each line after a binding's pairs is read as a string map reads it, whether or not blanks
// lie at its ends or around its first "=", or the line is refused.
TEST(CResyncDumpRecordLines, LinesAroundTheirFirstEqualsSignReadAsAStringMapReadsThem) {
    const KeyValueRecords records;
    const std::string binding =
        "client_id=01-00-00-01\ndomains=Administrators\nfixed=false\nipaddr=10.0.0.1\n"
        "oid=1616\nsource_pool=net-0\ntid=\n";
    const std::string head = "sync_keyvalue\nquery=2\n_overwrite=true\n_event_operation=modify\n"
                             "_event_time=t\n_event_server=0\nq.OID=4096\n";
    struct Case {
        const char* line;
        bool refused;
    };
    const Case cases[] = {
        {"option host-name=\"pc-1\"", false}, {"option host-name = \"pc-1\"", false},
        {"k=", false},        {"k==v", false},       {"k=v=w", false},      {"k =v", false},
        {"k\t=v", false},     {"k= v", false},       {"k=\tv", false},      {"k=v ", false},
        {"k=v\t", false},     {" k=v", false},       {"\tk=v", false},      {"k=v \t", false},
        {"k=\t", false},      {"k= ", false},        {"a b=c d", false},    {"k\t \t=v", false},
        {" \tk=v", false},    {"=v", true},          {" =v", true},         {"\t=v", true},
        {"k", true},          {"k\t", true},         {" _k=v", true},       {"\tq.k=v", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("'") + c.line + "'");
        const std::string text = binding + c.line + "\n";
        if (c.refused) {
            records.expectRefused(text);
            continue;
        }
        CStringMap read(false);
        read.assign(text);
        read.erase("oid");
        EXPECT_EQ(records.record(text), head + read.string() + "\n");
    }
}

} // namespace
