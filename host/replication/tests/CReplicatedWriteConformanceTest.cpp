// host/replication/tests/CReplicatedWriteConformanceTest.cpp
// One contract for every write path of the host's console (CIReplicatedWrite): the same logs,
// applied on a copy of one database with the usual path alone and with each path in front of
// it, give the same replies, the same rows and generator values (read by isql) and the same
// published events. The logs change domains, groups, roles and accounts in the transactions
// that add, refuse a record half-way, rename a domain between transactions and run on a
// catalogue older than the fast adds' statements.
#include "host/replication/tests/support/ApplierTestSupport.h"

#include "class_a/oodb_persistence/PrstModes.h"
#include "class_a/prst_generic/CPrstDomain.h"
#include "class_a/prst_generic/CPrstProbe.h"
#include "class_a/standard/CTimeT.h"
#include "host/console/CReplicationApplier.h"
#include "host/console/tests/support/CReplicationApplierProbe.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <map>
#include <regex>
#include <string>
#include <vector>

using namespace qel;
using qel::host::test::ApplierTest;
using qel::host::test::everyRow;
using qel::host::test::heard;
using qel::host::test::peerBinding;
using qel::host::test::timedChange;
using qel::host::test::withOwnStatement;
using Probe = qel::host::test::CReplicationApplierProbe;

namespace {

/// The usual path alone.
struct UsualPath {
    static constexpr bool fastAdds = false;
};
/// The fast adds of key/values and address bindings in front of the usual path.
struct FastAdds {
    static constexpr bool fastAdds = true;
};

/// One step of a log: a console command and the reply every path gives ("ack", "nak", or a
/// code and its message), or work done between two commands on the set-up's own session.
struct Step {
    std::string command;
    std::string reply = "ack";
    std::function<void()> between = nullptr;
};

/// A change of a log, whether a fast add writes it (with the fast adds in front) and the reply
/// code every path gives.
struct Add {
    const char* name;
    std::string record;
    bool fast;
    const char* reply = "ack";
};

/// What applying a log left: each reply, every row and generator, the events, and how many
/// changes a fast add wrote, in all and after each step.
struct Outcome {
    std::vector<std::string> replies;
    std::string rows;
    std::string events;
    uint64_t fast = 0;
    std::vector<uint64_t> fastAfter;
};

template <class Path> class CReplicatedWriteConformanceTest : public ApplierTest {
protected:
    /// With the built-in groups too, which a new domain joins.
    void SetUp() override {
        ApplierTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        ASSERT_EQ(openSession(kClasses), 3);
        // After the built-ins' own last change, so that a change of them is not older.
        _t = CTimeT().setNow() + 1;
    }
    static inline const CPrstGenericInitializer::ClassNames kClasses = {
        "CPrstSecuredObjectImpl", "CPrstDomain", "CPrstDomainGroup", "CPrstKeyValue"};
    /// The log applied on the database as it is now, with the usual path alone and with the
    /// path: every step's reply is the one it names, and the two outcomes are the same. The
    /// outcome of the path.
    Outcome conforms(const std::vector<Step>& log) {
        closeSetUps();
        const std::string base = _dir.path("base.fdb");
        std::filesystem::copy_file(_database, base,
                                   std::filesystem::copy_options::overwrite_existing);
        const Outcome usual = run(log, false, base);
        const Outcome path = run(log, Path::fastAdds, base);
        for (size_t i = 0; i < log.size(); ++i) {
            if (log[i].between)
                continue;
            SCOPED_TRACE("step " + std::to_string(i) + ": " + log[i].command.substr(0, 60));
            EXPECT_EQ(path.replies[i], usual.replies[i]);
            const std::string& expected = log[i].reply;
            EXPECT_EQ(expected.find(':') == std::string::npos
                          ? path.replies[i].substr(0, path.replies[i].find(':'))
                          : path.replies[i],
                      expected)
                << path.replies[i];
        }
        EXPECT_EQ(path.rows, usual.rows);
        EXPECT_EQ(path.events, usual.events);
        EXPECT_EQ(usual.fast, 0u);
        return path;
    }
    /// The adds as a log that conforms, each written by a fast add or not as it says.
    Outcome conformsAdds(const std::vector<Add>& adds) {
        std::vector<Step> log;
        for (const Add& add : adds)
            log.push_back({add.record, add.reply});
        const Outcome out = conforms(log);
        uint64_t before = 0;
        for (size_t i = 0; i < adds.size() && i < out.fastAfter.size(); ++i) {
            SCOPED_TRACE(adds[i].name);
            EXPECT_EQ(out.fastAfter[i] - before, Path::fastAdds && adds[i].fast ? 1u : 0u);
            before = out.fastAfter[i];
        }
        return out;
    }
    /// The events of key/values and address bindings the outcome heard.
    static int64_t addEvents(const Outcome& out) {
        std::vector<std::string> lines;
        qel_text::split(out.events, lines, '\n');
        return std::count_if(lines.begin(), lines.end(), [](const std::string& line) {
            return line.rfind("keyvalue ", 0) == 0 || line.rfind("address_binding ", 0) == 0;
        });
    }
    /// Applies the log on one applier with the fast adds on or off, on a copy of the base.
    Outcome run(const std::vector<Step>& log, bool fastAdds, const std::string& base) {
        std::filesystem::copy_file(base, _database,
                                   std::filesystem::copy_options::overwrite_existing);
        Outcome out;
        pulsewire::test::FakeBus bus;
        {
            qel::host::CReplicationApplier applier(&_master, &bus);
            Probe::useFastAdds(applier, fastAdds);
            for (const Step& step : log) {
                if (step.between) {
                    step.between();
                    out.replies.emplace_back();
                } else {
                    out.replies.push_back(said(applier.execute(step.command)));
                }
                out.fastAfter.push_back(Probe::bulkAdded(applier));
            }
            out.fast = Probe::bulkAdded(applier);
        }
        closeSetUps();
        // A blob's id is where it was written: its text is compared instead.
        static const std::regex blobId("([A-Z_0-9]+ +)[0-9a-f]+:[0-9a-f]+");
        std::vector<std::string> lines;
        qel_text::split(everyRow([&](const std::string& s) { return isql("SET BLOB ALL;\n" + s); }),
                        lines, '\n');
        for (const std::string& line : lines) {
            std::smatch blob;
            out.rows += (std::regex_match(line, blob, blobId) ? blob[1].str() + "(blob)" : line) +
                        "\n";
        }
        out.events = heard(bus, {"keyvalue", "address_binding", "domain", "domain_group",
                                 "user_role", "account"});
        return out;
    }
    /// Renames a domain through a session of the set-up's own, closed again after (the
    /// applier keeps its attachment open).
    void rename(const std::string& from, const std::string& to) {
        openSession(kClasses, false);
        renamed(from, to);
        closeSetUps();
    }
    void renamed(const std::string& from, const std::string& to) {
        CPrstDomain probe(&_context, CPrstProbe<CPrstDomain>::fresh(CPrstDomain::domainsTable()),
                          true);
        const CPrstDomain::ObjectListPtr found = probe.selectByName(from, kPrstDBMode, 2);
        ASSERT_TRUE(found != nullptr && found->size() == 1);
        found->front()->setName(to);
        // The same time in every run, so that the runs' rows compare.
        found->front()->setModTime(CTimeT(_t));
        found->front()->setStampsModTime(false);
        found->front()->commit(kPrstArgument, kPrstDBMode);
        for (CPrstDomain* each : *found)
            delete each;
    }
    /// The DHCPv4 binding's domains, by name, as isql reads them.
    std::vector<std::string> bindingDomains(const std::string& column) {
        return tableRows("SELECT m.NAME FROM dhcp_abindings4 b JOIN qel_domain_id d ON d.SRC_PK = "
                         "b.PK AND d.SRC_TABLE = CAST(d.DOMAIN_ID AS VARCHAR(12)) || "
                         "'_dhcp_abindings4' JOIN qel_domains m ON m.OID = d.DOMAIN_ID WHERE "
                         "b.IPADDR = '" + column + "' ORDER BY m.NAME");
    }

    int64_t _t = 0;
    std::string keyValue(const std::string& key, const std::string& more = "",
                         const std::string& operation = "add") const {
        return timedChange("keyvalue", operation, _t,
                           "query=134\nquery.KCLASS=c\nquery.KKEY=" + key + "\nquery.SUBCLASS=\n",
                           "class=c\nkey=" + key + "\nvalue=1\n" + more);
    }
    std::string peerKeyValue(const std::string& key) const {
        return keyValue(key, "domains=Administrators,Observers\n");
    }
    std::string named(const std::string& recordClass, const std::string& operation,
                      const std::string& name, const std::string& more = "") const {
        return timedChange(recordClass, operation, _t, "query=130\nquery.NAME=" + name + "\n",
                           operation == "del" ? "" : "name=" + name + "\n" + more);
    }
    std::string account(const std::string& operation, const std::string& name) const {
        return timedChange("account", operation, _t,
                           "query=129\nquery.ACLASS=device4\nquery.NAME=" + name + "\n",
                           operation == "del" ? ""
                                              : "class=device4\ndescription=one\nname=" + name +
                                                    "\n");
    }
    std::string binding(const std::string& operation, const std::string& address,
                        const std::string& fields, const std::string& duration = "60") const {
        return timedChange("address_binding", operation, _t,
                           "query=131\nquery.IPADDR=" + address + "\n",
                           "client_id=01-02\nipaddr=" + address + "\nlease_duration=" + duration +
                               "\nrelay=10.0.0.1\n" + fields);
    }
};

using Paths = ::testing::Types<UsualPath, FastAdds>;

class PathNames {
public:
    template <class T> static std::string GetName(int) {
        return T::fastAdds ? "FastAdds" : "UsualPath";
    }
};

TYPED_TEST_SUITE(CReplicatedWriteConformanceTest, Paths, PathNames);

// Domains, groups, roles and accounts added, changed and deleted among the adds of one
// transaction, each record of them before an add that names the default domains.
TYPED_TEST(CReplicatedWriteConformanceTest, DomainsGroupsRolesAndAccountsChangedAmongAdds) {
    const Outcome out = this->conforms({
        {"begin_transaction"},
        {"set_context=4"},
        {this->peerKeyValue("a")},
        {this->named("domain", "add", "Lab")},
        {this->peerKeyValue("b")},
        {peerBinding("10.0.5.1", this->_t)},
        {this->named("domain", "modify", "Lab", "description=two\n")},
        {this->peerKeyValue("c")},
        {this->named("domain_group", "add", "Labs")},
        {peerBinding("10.0.5.2", this->_t)},
        {this->named("user_role", "add", "Ops")},
        {this->peerKeyValue("d")},
        {this->account("add", "cable-7")},
        {this->peerKeyValue("e")},
        {this->named("domain", "del", "Lab")},
        {this->peerKeyValue("f")},
        {this->named("domain_group", "del", "Labs")},
        {this->named("user_role", "del", "Ops")},
        {this->account("del", "cable-7")},
        {peerBinding("10.0.5.3", this->_t)},
        {this->keyValue("g", "domains=Administrators\n")},
        {"end_transaction"},
    });
    EXPECT_EQ(out.fast, TypeParam::fastAdds ? 9u : 0u);
}

// A default domain's deletion between two adds that name it is refused with its transaction,
// whichever path writes the adds; another domain's deletion is taken, and the adds after it
// still find the default domains. Nothing of the transactions stays.
TYPED_TEST(CReplicatedWriteConformanceTest, ADefaultDomainGoneBeforeAnAddRefusesTheTransaction) {
    const auto kept = [](const char* name) {
        return "nak: Cannot delete domain '" + std::string(name) +
               "'. (The built-in domains (Administrators, Observers, All devices) are never "
               "deleted: new records join them.)";
    };
    const std::string earlier = "nak: The transaction was refused at an earlier record.";
    const Outcome out = this->conforms({
        {"begin_transaction"},
        {"set_context=4"},
        {this->peerKeyValue("a")},
        {this->named("domain", "del", "Observers"), kept("Observers")},
        {this->peerKeyValue("b"), earlier},
        {"end_transaction", earlier},
        {"begin_transaction"},
        {"set_context=4"},
        {peerBinding("10.0.6.1", this->_t)},
        {this->named("domain", "del", "All devices"), kept("All devices")},
        {peerBinding("10.0.6.2", this->_t), earlier},
        {this->peerKeyValue("c"), earlier},
        {"end_transaction", earlier},
        // An add that names no domains would join the default ones by their ids.
        {"begin_transaction"},
        {"set_context=4"},
        {this->peerKeyValue("d")},
        {this->named("domain", "del", "Observers"), kept("Observers")},
        {this->keyValue("e"), earlier},
        {"abort_transaction"},
        // Another domain's deletion is taken, and the default domains still hold after it.
        {"begin_transaction"},
        {"set_context=4"},
        {this->peerKeyValue("f")},
        {this->named("domain", "add", "Lab")},
        {this->named("domain", "del", "Lab")},
        {this->peerKeyValue("g")},
        {"abort_transaction"},
    });
    EXPECT_EQ(out.fast, TypeParam::fastAdds ? 5u : 0u);
    EXPECT_EQ(this->tableRows("SELECT COUNT(*) FROM qel_keyvalues"),
              std::vector<std::string>{"0"});
    EXPECT_EQ(this->tableRows("SELECT OID, NAME FROM qel_domains WHERE OID < 3 ORDER BY OID"),
              (std::vector<std::string>{"0|Administrators", "1|Observers", "2|All devices"}));
}

// A record refused half-way rolls back the adds before it, whichever path wrote them, and the
// records after it are refused until the peer begins again.
TYPED_TEST(CReplicatedWriteConformanceTest, ARefusalHalfWayRollsBackEveryPathsAdds) {
    const std::string earlier = "nak: The transaction was refused at an earlier record.";
    const Outcome out = this->conforms({
        {"begin_transaction"},
        {"set_context=4"},
        {this->peerKeyValue("a")},
        {peerBinding("10.0.7.1", this->_t)},
        {this->named("domain", "add", "Lab")},
        {this->binding("add", "10.0.7.2", ""), "ack"},
        {this->binding("add", "10.0.7.3", "", "soon"), "nak"},
        {this->peerKeyValue("b"), earlier},
        {"end_transaction", earlier},
        {"begin_transaction"},
        {"set_context=4"},
        {this->peerKeyValue("c")},
        {"end_transaction"},
    });
    EXPECT_EQ(out.fast, TypeParam::fastAdds ? 4u : 0u);
    EXPECT_EQ(this->tableRows("SELECT KKEY FROM qel_keyvalues"), std::vector<std::string>{"c"});
}

// A default domain renamed between two transactions of one applier is seen by the next, and
// so is its name given back.
TYPED_TEST(CReplicatedWriteConformanceTest, ADomainRenamedBetweenTransactionsIsSeenByTheNext) {
    const Outcome out = this->conforms({
        {"begin_transaction"},
        {"set_context=4"},
        {this->peerKeyValue("a")},
        {peerBinding("10.0.8.1", this->_t)},
        {"end_transaction"},
        {"", "", [this] { this->rename("Observers", "Watchers"); }},
        {"begin_transaction"},
        {this->peerKeyValue("b"),
         "nak: Cannot serialize secured object from text. (Domain 'Observers' does not exist.)"},
        {"abort_transaction"},
        {"", "", [this] { this->rename("Watchers", "Observers"); }},
        {"begin_transaction"},
        {"set_context=4"},
        {this->peerKeyValue("c")},
        {peerBinding("10.0.8.2", this->_t)},
        {"end_transaction"},
    });
    EXPECT_EQ(out.fast, TypeParam::fastAdds ? 4u : 0u);
}

// A database folder keeps the catalogue it was made with: without the fast adds' statements,
// every change is written the usual way.
TYPED_TEST(CReplicatedWriteConformanceTest, ACatalogueOlderThanTheFastAddsWritesTheUsualWay) {
    std::string catalogue = qel::test::hostCatalogue("sql_statements.spec");
    for (const char* name : {"name=keyvalue.replicated_add\n", "name=binding4.replicated_add\n",
                             "name=binding6.replicated_add\n"}) {
        const size_t at = catalogue.find(name);
        ASSERT_NE(at, std::string::npos) << name;
        catalogue.replace(at, std::string(name).size() - 1,
                          std::string(name).substr(0, std::string(name).size() - 1) + "_later");
    }
    this->_dir.write("sql_statements.spec", catalogue);
    const Outcome out = this->conforms({
        {"begin_transaction"},
        {"set_context=4"},
        {this->peerKeyValue("a")},
        {this->keyValue("b")},
        {peerBinding("10.0.9.1", this->_t)},
        {this->binding("add", "10.0.9.2", "")},
        {"end_transaction"},
    });
    EXPECT_EQ(out.fast, 0u);
}

// A binding's domain list is the one its record names, with Administrators, which no list
// adds or removes: every object stays a member of it.
TYPED_TEST(CReplicatedWriteConformanceTest, ABindingsDomainsAreTheListItsRecordNames) {
    const Outcome out = this->conforms({
        {"begin_transaction"},
        {"set_context=4"},
        {peerBinding("10.0.10.1", this->_t)},
        {this->binding("modify", "10.0.10.1", "domains=Observers,All devices\n")},
        {this->binding("add", "10.0.10.2", "domains=Observers\n")},
        {this->binding("add", "10.0.10.3", "domains=Administrators,All devices,Observers\n")},
        {this->binding("modify", "10.0.10.3", "domains-=Administrators\n")},
        {this->binding("modify", "10.0.10.3", "domains-=Observers\n")},
        {"end_transaction"},
    });
    EXPECT_EQ(out.fast, TypeParam::fastAdds ? 2u : 0u);
    EXPECT_EQ(this->bindingDomains("010.000.010.001"),
              (std::vector<std::string>{"Administrators", "All devices", "Observers"}));
    EXPECT_EQ(this->bindingDomains("010.000.010.002"),
              (std::vector<std::string>{"Administrators", "Observers"}));
    EXPECT_EQ(this->bindingDomains("010.000.010.003"),
              (std::vector<std::string>{"Administrators", "All devices"}));
}

// Bindings as servers store them: option lines, an account (added in the transaction, in an
// earlier one, or by number), policies and a transaction id; an account of no record, an
// unknown option or a transaction id type that is no number is refused as the usual path
// refuses it.
TYPED_TEST(CReplicatedWriteConformanceTest, BindingsAsServersStoreThemConform) {
    const std::string earlier = "nak: The transaction was refused at an earlier record.";
    const auto stored = [this](const std::string& address, const std::string& fields) {
        std::string record = peerBinding(address, this->_t);
        for (const char* key : {"policies=\n", "source_account=0\n", "tid=\n", "tid_type=0\n"}) {
            const std::string name = std::string(key).substr(0, std::string(key).find('=') + 1);
            if (fields.find(name) != std::string::npos)
                record.erase(record.find(key), std::string(key).size());
        }
        return record + fields;
    };
    const std::string host = "option host-name=\"pc-1\"\n";
    const Outcome out = this->conforms({
        {"begin_transaction"},
        {"set_context=4"},
        {this->account("add", "cable-7")},
        {"end_transaction"},
        {"begin_transaction"},
        {"set_context=4"},
        {stored("10.0.11.1", host)},
        {stored("10.0.11.2", host + "option routers=10.0.0.1\n")},
        {stored("10.0.11.3", "source_account=cable-7\n")},
        {this->account("add", "cable-8")},
        {stored("10.0.11.4", "source_account=cable-8\npolicies=gold,silver\n" + host)},
        {stored("10.0.11.5", "tid=0a-0b-0c\ntid_type=1\n")},
        {stored("10.0.11.6", "source_account=17\npolicies=gold\ntid=77\ntid_type=4\n" + host)},
        {this->binding("add", "10.0.11.7", "option domain-name=\"lab\"\nsource_account=cable-7\n")},
        {"end_transaction"},
        {"begin_transaction"},
        {"set_context=4"},
        {stored("10.0.11.8", host)},
        {stored("10.0.11.9", "source_account=nobody\n"), "nak"},
        {stored("10.0.11.10", host), earlier},
        {"end_transaction", earlier},
        {"begin_transaction"},
        {"set_context=4"},
        {stored("10.0.11.11", "option no-such-option=1\n"), "nak"},
        {"abort_transaction"},
        {"begin_transaction"},
        {"set_context=4"},
        {stored("10.0.11.12", "tid_type=one\n"), "nak"},
        {"abort_transaction"},
    });
    EXPECT_EQ(out.fast, TypeParam::fastAdds ? 8u : 0u);
    EXPECT_EQ(this->tableRows("SELECT COUNT(*) FROM dhcp_abindings4 WHERE OPTIONS LIKE "
                              "'%pc-1%' AND IPADDR STARTING WITH '010.000.011.'"),
              std::vector<std::string>{"4"});
}

// An account deleted and added again among the bindings that name it in one transaction: each
// binding holds the account its name names when it is applied; a pool of no record is refused
// after one found, and so is a record that gives its pool twice, as the usual path reads it
// (a key/value's value given twice too).
TYPED_TEST(CReplicatedWriteConformanceTest, AnAccountAddedAgainAmongBindingsIsTheOneTheyName) {
    const auto stored = [this](const std::string& address, const std::string& fields) {
        std::string record = peerBinding(address, this->_t);
        for (const std::string none : {"source_account=0\n", "source_pool=0\n"})
            record.erase(record.find(none), none.size());
        return record + fields;
    };
    const std::string named = "source_account=cable-7\n";
    const Outcome out = this->conforms({
        {"begin_transaction"},
        {"set_context=4"},
        {this->account("add", "cable-7")},
        {stored("10.0.12.1", named)},
        {stored("10.0.12.2", named + "source_pool=nowhere\n"), "nak"},
        {"abort_transaction"},
        {"begin_transaction"},
        {"set_context=4"},
        {stored("10.0.12.2", "source_pool=0\nsource_pool=nowhere\n"), "nak"},
        {"abort_transaction"},
        {"begin_transaction"},
        {"set_context=4"},
        {this->account("add", "cable-7")},
        {stored("10.0.12.3", named)},
        {this->account("del", "cable-7")},
        {this->account("add", "cable-7")},
        {stored("10.0.12.4", named)},
        {this->keyValue("after-accounts")},
        {stored("10.0.12.5", named)},
        {this->keyValue("given-twice", "value=2\n")},
        {"end_transaction"},
    });
    EXPECT_EQ(out.fast, TypeParam::fastAdds ? 5u : 0u);
    // The first binding names the deleted account, the two after it the one added again.
    EXPECT_EQ(this->tableRows("SELECT COUNT(DISTINCT ACCOUNT_OID) FROM dhcp_abindings4 WHERE "
                              "IPADDR STARTING WITH '010.000.012.'"),
              std::vector<std::string>{"2"});
}

// DHCPv6 bindings as a peer's log carries them, plain and as servers store them; an IA type or
// IAID the binding does not read, and an option of the other family, are refused as the usual
// path refuses them.
TYPED_TEST(CReplicatedWriteConformanceTest, DHCPv6BindingsConform) {
    const std::string zero = CTimeT(0).dateUTC();
    const auto binding6 = [&](const std::string& address, const std::string& more,
                              const std::string& ia = "iaid=7\niatype=iana\n") {
        return timedChange("address_binding", "add", this->_t,
                           "query=131\nquery.IPADDR=" + address + "\n",
                           "client_id=00-01-00-01-2b-3c-4d-5e-00-11-22-33-44-55\n"
                           "domains=Administrators,All devices,Observers\nfixed=true\n" + ia +
                               "ipaddr=" + address + "\nlease_commit=" + zero +
                               "\nlease_duration=3600\nlease_expire=" + zero + "\nmod_time=" +
                               CTimeT(this->_t).dateUTC() + "\noid=1000007\nprotocol=dhcpv6\n"
                               "relay=2001:db8::1\nsource_pool=0\n" + more);
    };
    const std::string boot = "option bootfile-url=\"tftp://boot/a\"\n";
    const Outcome out = this->conforms({
        {"begin_transaction"},
        {"set_context=6"},
        {this->account("add", "cable-7")},
        {"end_transaction"},
        {"begin_transaction"},
        {"set_context=6"},
        {binding6("2001:db8::11", "policies=\nsource_account=0\ntid=\ntid_type=0\n")},
        {binding6("2001:db8::12", boot)},
        {binding6("2001:db8::13", boot + "policies=gold\ntid=0a-0b\ntid_type=1\n",
                  "iaid=4294967295\niatype=iapd\n")},
        {binding6("2001:db8::14", "source_account=17\n", "iaid=9\niatype=iata\n")},
        {binding6("2001:db8::15", "", "iaid=9\niatype=1\n")},
        {binding6("2001:db8::16", "", "iaid=07\niatype=iana\n")},
        {"end_transaction"},
        {"begin_transaction"},
        {"set_context=6"},
        {binding6("2001:db8::17", "", "iaid=9\niatype=bogus\n"), "nak"},
        {"abort_transaction"},
        {"begin_transaction"},
        {"set_context=6"},
        {binding6("2001:db8::18", "option host-name=\"pc\"\n"), "nak"},
        {"abort_transaction"},
    });
    EXPECT_EQ(out.fast, TypeParam::fastAdds ? 5u : 0u);
    EXPECT_EQ(this->tableRows("SELECT COUNT(*) FROM dhcp_abindings6"),
              std::vector<std::string>{"6"});
}

// A new key/value is written from its record's fields without its persistent object: the
// rows, keys, generators and published events are those the object's own commit gives, among
// records of other classes and kinds that take the usual path in the same transaction.
TYPED_TEST(CReplicatedWriteConformanceTest, AKeyValueWrittenFromItsFieldsStoresWhatItsObjectStores) {
    const int64_t t = this->_t;
    const auto kv = [&](const std::string& operation, const std::string& key,
                        const std::string& fields, int64_t time, int server = 3,
                        const std::string& subclass = "") {
        return timedChange("keyvalue", operation, time,
                           "query=134\nquery.KCLASS=c\nquery.KKEY=" + key +
                               "\nquery.SUBCLASS=" + subclass + "\n",
                           "class=c\nkey=" + key + "\n" +
                               (subclass.empty() ? "" : "subclass=" + subclass + "\n") + fields,
                           server);
    };
    const auto binding = [&](const std::string& address) {
        return timedChange("address_binding", "add", t,
                           "query=131\nquery.IPADDR=" + address + "\n",
                           "client_id=01-02-00-00-00-00-07\nipaddr=" + address +
                               "\nlease_duration=3600\nrelay=10.0.0.1\n");
    };
    const std::vector<Add> cases = {
        {"begin", "begin_transaction", false},
        {"set_context=4", "set_context=4", false},
        {"a binding first", binding("10.0.0.7"), true},
        {"plain", kv("add", "a", "value=v\n", t), true},
        {"subclass, disabled, blanks and '='", kv("add", "b", "value=  x = y  \nenabled=false\n", t, 3, "s"), true},
        {"empty value", kv("add", "e", "value=\n", t), true},
        {"enabled in capitals", kv("add", "u", "value=1\nenabled=TRUE\n", t), true},
        {"this host's own index", kv("add", "own", "value=1\n", t, 9), true},
        {"a second binding", binding("10.0.0.8"), true},
        {"modified after its add", kv("modify", "a", "value=w\n", t + 1), false},
        {"added again", kv("add", "a", "value=again\n", t + 2), false},
        {"a modify of an absent object, which adds it", kv("modify", "m", "value=1\n", t), true},
        {"its last change, which the apply's time replaces", kv("add", "f", "value=1\nmod_time=" + CTimeT(t - 50).dateUTC() + "\n", t), true},
        {"as a peer's log carries it", kv("add", "p", "value=1\nenabled=true\nmod_time=" + CTimeT(t - 50).dateUTC() + "\noid=77\ndomains=Administrators,Observers\n", t), true},
        {"domains of its own", kv("add", "d1", "value=1\ndomains=Administrators\n", t), false},
        {"the default domains in another order", kv("add", "d2", "value=1\ndomains=Observers,Administrators\n", t), false},
        {"a change of its domains", kv("add", "d3", "value=1\ndomains-=Observers\n", t), false},
        {"deleted before", kv("del", "z", "", t - 10), false},
        {"added after its deletion", kv("add", "z", "value=back\n", t), true},
        {"set_context=6", "set_context=6", false},
        {"of the other family", kv("add", "six", "value=6\n", t), true},
        {"end", "end_transaction", false},
    };
    const Outcome out = this->conformsAdds(cases);
    EXPECT_NE(out.rows.find("QEL_KEYVALUES"), std::string::npos) << out.rows;
    EXPECT_NE(out.rows.find("back"), std::string::npos) << out.rows;
    EXPECT_EQ(this->addEvents(out), 17) << out.events;
}

// A new address binding is written from its record's fields without its persistent
// object: the rows, keys, generators and published events are those the object's own commit
// gives, among bindings of fields the object reads otherwise, modifies, deletions and a
// transaction that a refused value rolls back.
TYPED_TEST(CReplicatedWriteConformanceTest, ABindingWrittenFromItsFieldsStoresWhatItsObjectStores) {
    const int64_t t = this->_t;
    const auto binding = [&](const std::string& operation, const std::string& address,
                             const std::string& fields, int64_t time, int server = 3) {
        return timedChange("address_binding", operation, time,
                           "query=131\nquery.IPADDR=" + address + "\n",
                           operation == "del" ? "" : "ipaddr=" + address + "\n" + fields, server);
    };
    const std::string plain = "client_id=01-02-00-00-00-00-07\nlease_duration=3600\nrelay=10.0.0.1\n";
    // Every field of a new binding's text as a peer's log carries it, some changed; kGone
    // leaves a field out.
    const std::string kGone = "\x7f";
    const std::string zero = CTimeT(0).dateUTC();
    const auto peer = [&](const std::map<std::string, std::string>& changed) {
        std::map<std::string, std::string> fields = {
            {"client_id", "01-02-00-00-00-00-07"}, {"domains", "Administrators,All devices,Observers"},
            {"fixed", "true"}, {"lease_commit", zero}, {"lease_duration", "3600"},
            {"lease_expire", zero}, {"mod_time", CTimeT(t - 50).dateUTC()}, {"oid", "1000007"},
            {"policies", ""}, {"protocol", "dhcpv4"}, {"relay", "10.0.0.1"},
            {"source_account", "0"}, {"source_pool", "0"}, {"tid", ""}, {"tid_type", "0"}};
        for (const auto& [key, value] : changed)
            fields[key] = value;
        std::string text;
        for (const auto& [key, value] : fields)
            if (value != kGone)
                text += key + "=" + value + "\n";
        return text;
    };
    const std::string leased = CTimeT(t - 100).dateUTC();
    const std::vector<Add> cases = {
        {"begin", "begin_transaction", false, "ack"},
        {"set_context=4", "set_context=4", false, "ack"},
        {"plain", binding("add", "10.0.0.7", plain, t), true, "ack"},
        // A pool and an account for the bindings that name them.
        {"a pool", timedChange("address_pool", "add", t, "query=130\nquery.NAME=office\n", "description=one\nname=office\nprefix_len=24\nrangestart=10.1.2.10\nrangestop=10.1.2.200\nrelay=10.1.2.1\nvalid_lt=3600\n"), false, "ack"},
        {"an account", timedChange("account", "add", t, "query=129\nquery.ACLASS=device4\nquery.NAME=cable-7\n", "class=device4\ndescription=one\nname=cable-7\n"), false, "ack"},
        {"as a peer's log carries it", binding("add", "10.0.2.1", peer({}), t), true, "ack"},
        {"leased at a time", binding("add", "10.0.2.2", peer({{"lease_commit", leased}, {"lease_expire", CTimeT(t - 100 + 3600).dateUTC()}}), t), true, "ack"},
        {"an expiry that its commit and duration do not make", binding("add", "10.0.2.3", peer({{"lease_commit", leased}, {"lease_expire", "soon"}}), t), true, "ack"},
        {"a lease of no time", binding("add", "10.0.2.4", peer({{"lease_commit", leased}, {"lease_duration", "0"}}), t), true, "ack"},
        {"the longest plain duration from a commit", binding("add", "10.0.2.5", peer({{"lease_commit", leased}, {"lease_duration", "999999999"}}), t), true, "ack"},
        {"not fixed", binding("add", "10.0.2.6", peer({{"fixed", "false"}}), t), true, "ack"},
        {"fixed in capitals", binding("add", "10.0.2.7", peer({{"fixed", "TRUE"}}), t), true, "ack"},
        {"fixed of another word", binding("add", "10.0.2.8", peer({{"fixed", "yes"}}), t), true, "ack"},
        {"fixed empty", binding("add", "10.0.2.9", peer({{"fixed", ""}}), t), true, "ack"},
        {"a client id in small letters", binding("add", "10.0.2.10", peer({{"client_id", "01-0a-ff-3c"}}), t), true, "ack"},
        {"without its last change", binding("add", "10.0.2.11", peer({{"mod_time", kGone}, {"lease_commit", kGone}, {"lease_expire", kGone}}), t), true, "ack"},
        {"without domains", binding("add", "10.0.2.12", peer({{"domains", kGone}}), t), true, "ack"},
        {"domains of its own", binding("add", "10.0.2.20", peer({{"domains", "Administrators,Observers"}}), t), false, "ack"},
        {"the default domains in another order", binding("add", "10.0.2.21", peer({{"domains", "Observers,Administrators,All devices"}}), t), false, "ack"},
        {"a domain by its id", binding("add", "10.0.2.22", peer({{"domains", "Administrators,2,Observers"}}), t), false, "ack"},
        {"a change of its domains", binding("add", "10.0.2.23", peer({{"domains+", "Observers"}}), t), false, "ack"},
        {"a pool", binding("add", "10.0.2.24", peer({{"source_pool", "office"}}), t), true, "ack"},
        {"an account", binding("add", "10.0.2.25", peer({{"source_account", "cable-7"}}), t), true, "ack"},
        {"a policy", binding("add", "10.0.2.26", peer({{"policies", "gold"}}), t), true, "ack"},
        {"a transaction id", binding("add", "10.0.2.27", peer({{"tid", "7f-00-01"}, {"tid_type", "1"}}), t), true, "ack"},
        {"a transaction id type alone", binding("add", "10.0.2.28", peer({{"tid_type", "2"}}), t), true, "ack"},
        {"another protocol", binding("add", "10.0.2.29", peer({{"protocol", "bootp"}}), t), false, "ack"},
        {"a lease commit without its weekday", binding("add", "10.0.2.30", peer({{"lease_commit", leased.substr(4)}}), t), false, "ack"},
        {"a last change without its weekday", binding("add", "10.0.2.31", peer({{"mod_time", CTimeT(t - 50).dateUTC().substr(4)}}), t), false, "ack"},
        {"a duration of hours as a peer writes it", binding("add", "10.0.2.32", peer({{"lease_duration", "1:0:0"}}), t), true, "ack"},
        {"a duration of hours, minutes and seconds", binding("add", "10.0.2.34", peer({{"lease_commit", leased}, {"lease_duration", "26:3:59"}}), t), true, "ack"},
        {"an infinite lease as a peer writes it", binding("add", "10.0.2.35", peer({{"lease_commit", leased}, {"lease_duration", "infinite"}}), t), true, "ack"},
        {"the longest duration in hours", binding("add", "10.0.2.36", peer({{"lease_duration", "1193046:28:15"}}), t), true, "ack"},
        {"a duration past the longest", binding("add", "10.0.2.37", peer({{"lease_duration", "1193046:28:16"}}), t), false, "ack"},
        {"hours with a leading zero", binding("add", "10.0.2.38", peer({{"lease_duration", "01:0:0"}}), t), false, "ack"},
        {"sixty minutes", binding("add", "10.0.2.39", peer({{"lease_duration", "0:60:0"}}), t), false, "ack"},
        {"days, hours, minutes and seconds", binding("add", "10.0.2.42", peer({{"lease_duration", "1:0:0:0"}}), t), false, "ack"},
        {"a full copy's record", "sync_address_binding\nquery=131\n_overwrite=true\n_event_operation=modify\n_event_time=" + CTimeT(t - 50).dateUTC() + "\n_event_server=3\nq.IPADDR=10.0.2.43\n" + peer({{"ipaddr", "10.0.2.43"}}), true, "ack"},
        {"a modify of an absent binding", binding("modify", "10.0.2.44", peer({}), t), true, "ack"},
        {"an option", binding("add", "10.0.2.33", peer({{"option routers", "10.0.0.1"}}), t), true, "ack"},
        {"long client id, no lease", binding("add", "10.1.2.3", "client_id=FF-00-1A-2B-3C-4D-5E-6F-70-81-92-A3-B4-C5-D6-E7\nlease_duration=0\nrelay=192.168.255.254\n", t), true, "ack"},
        {"longest plain duration", binding("add", "10.0.0.9", "client_id=00\nlease_duration=999999999\nrelay=0.0.0.0\n", t), true, "ack"},
        {"this host's own index", binding("add", "10.0.0.10", plain, t, 9), true, "ack"},
        {"a key/value between", timedChange("keyvalue", "add", t, "query=134\nquery.KCLASS=c\nquery.KKEY=k\nquery.SUBCLASS=\n", "class=c\nkey=k\nvalue=v\n"), true, "ack"},
        {"modified after its add", binding("modify", "10.0.0.7", "client_id=01-02-00-00-00-00-08\nlease_duration=7200\nrelay=10.0.0.1\n", t + 1), false, "ack"},
        {"an address that is stored", binding("add", "10.0.0.10", plain + "fixed=false\n", t + 2), false, "ack"},
        {"deleted before", binding("del", "10.0.0.20", "", t - 10), false, "ack"},
        {"added after its deletion", binding("add", "10.0.0.20", plain, t), true, "ack"},
        {"deleted after its add", binding("del", "10.0.0.9", "", t + 1), false, "ack"},
        {"an infinite lease", binding("add", "10.0.0.30", "client_id=01-02\nlease_duration=infinite\nrelay=10.0.0.1\n", t), true, "ack"},
        {"a duration of hours", binding("add", "10.0.0.31", "client_id=01-02\nlease_duration=1:00:00\nrelay=10.0.0.1\n", t), false, "ack"},
        {"a duration with a leading zero", binding("add", "10.0.0.32", "client_id=01-02\nlease_duration=0600\nrelay=10.0.0.1\n", t), false, "ack"},
        {"a client id in small letters", binding("add", "10.0.0.33", "client_id=01-0a-ff\nlease_duration=60\nrelay=10.0.0.1\n", t), true, "ack"},
        {"a client id with colons", binding("add", "10.0.0.34", "client_id=01:0a:ff\nlease_duration=60\nrelay=10.0.0.1\n", t), false, "ack"},
        {"not fixed", binding("add", "10.0.0.35", plain + "fixed=false\n", t), true, "ack"},
        {"a lease commit", binding("add", "10.0.0.36", plain + "lease_commit=" + CTimeT(t).dateUTC() + "\n", t), true, "ack"},
        {"a relay named giaddr", binding("add", "10.0.0.37", "client_id=01-02\nlease_duration=60\ngiaddr=10.0.0.1\n", t), false, "ack"},
        {"set_context=6", "set_context=6", false, "ack"},
        {"a DHCPv6 binding", binding("add", "2001:db8::10", "client_id=00-01-00-01-2b-3c-4d-5e-00-11-22-33-44-55\ndomains=Administrators,All devices,Observers\niaid=7\niatype=iana\nlease_duration=60\nrelay=2001:db8::1\n", t), true, "ack"},
        {"set_context=4 after", "set_context=4", false, "ack"},
        {"a peer's text after the other family's", binding("add", "10.0.2.40", peer({}), t), true, "ack"},
        {"end", "end_transaction", false, "ack"},
        // The usual path refuses the duration: the transaction's adds written from their
        // fields go with it.
        {"begin again", "begin_transaction", false, "ack"},
        {"set_context=4 again", "set_context=4", false, "ack"},
        {"a plain add before", binding("add", "10.0.0.40", plain, t), true, "ack"},
        {"a duration of letters", binding("add", "10.0.0.41", "client_id=01-02\nlease_duration=soon\nrelay=10.0.0.1\n", t), false, "nak"},
        {"end refused", "end_transaction", false, "nak"},
        // So does a last change that is no date.
        {"begin a third", "begin_transaction", false, "ack"},
        {"set_context=4 a third time", "set_context=4", false, "ack"},
        {"a peer's text before", binding("add", "10.0.0.42", peer({}), t), true, "ack"},
        {"a last change of letters", binding("add", "10.0.0.43", peer({{"mod_time", "soon"}}), t), false, "nak"},
        {"end refused again", "end_transaction", false, "nak"},
        // So does a pool that is not here.
        {"begin a fourth", "begin_transaction", false, "ack"},
        {"set_context=4 a fourth time", "set_context=4", false, "ack"},
        {"a pool's binding before", binding("add", "10.0.0.44", peer({{"source_pool", "office"}}), t), true, "ack"},
        {"a pool of no name here", binding("add", "10.0.0.45", peer({{"source_pool", "elsewhere"}}), t), false, "nak"},
        {"end refused a fourth time", "end_transaction", false, "nak"},
    };
    const Outcome out = this->conformsAdds(cases);
    EXPECT_NE(out.rows.find("DHCP_ABINDINGS4"), std::string::npos) << out.rows;
    EXPECT_NE(out.rows.find("010.000.000.020"), std::string::npos) << out.rows;
    EXPECT_NE(out.rows.find("192.168.255.254"), std::string::npos) << out.rows;
    EXPECT_EQ(out.rows.find("010.000.000.040"), std::string::npos) << out.rows;
    EXPECT_EQ(out.rows.find("010.000.000.042"), std::string::npos) << out.rows;
    EXPECT_EQ(out.rows.find("010.000.000.044"), std::string::npos) << out.rows;
    EXPECT_EQ(this->addEvents(out), 54) << out.events;
}

// A database folder keeps the catalogue it was made with. Where its statement of the name takes
// fewer arguments than the applier gives (here no FIXED: every binding written as the column's
// default), a binding is written the usual way.
TYPED_TEST(CReplicatedWriteConformanceTest, ABindingIsWrittenTheUsualWayWhereTheCataloguesStatementTakesLess) {
    qel::host::CReplicatedRows written;
    {
        qel::host::CReplicationApplier applier(&this->_master);
        written = Probe::rows(applier, "address_binding", 4,
                              "client_id=01-02\nipaddr=10.0.3.9\nlease_duration=60\n"
                              "relay=10.0.0.1\n");
    }
    std::vector<qel::host::CReplicatedRows::Column>& columns = written.columns();
    const auto fixedColumn = std::find_if(columns.begin(), columns.end(),
                                          [](const auto& column) { return column.name == "FIXED"; });
    ASSERT_NE(fixedColumn, columns.end());
    columns.erase(fixedColumn);
    this->_dir.write("sql_statements.spec",
               withOwnStatement(qel::test::hostCatalogue("sql_statements.spec"),
                                written.statement("binding4.replicated_add", 1117)));
    this->closeSetUps();
    std::string notFixed = peerBinding("10.0.3.1", this->_t);
    const size_t fixed = notFixed.find("fixed=true");
    ASSERT_NE(fixed, std::string::npos);
    notFixed.replace(fixed, 10, "fixed=false");
    const std::vector<Add> cases = {
        {"begin", "begin_transaction", false},
        {"set_context=4", "set_context=4", false},
        {"a peer's binding that is not fixed", notFixed, false},
        {"end", "end_transaction", false},
    };
    const Outcome out = this->conformsAdds(cases);
    EXPECT_NE(out.rows.find("010.000.003.001"), std::string::npos) << out.rows;
}

// A peer's binding names its domains: where "All devices" is a user role here, the binding's
// membership of it is one, as the usual path makes it.
TYPED_TEST(CReplicatedWriteConformanceTest, ABindingsDomainsOfAUserRoleAreWrittenTheUsualWay) {
    this->closeSetUps();
    ASSERT_EQ(this->isql("UPDATE qel_domains SET DOMAIN_TYPE = 1 WHERE OID = 2;\nCOMMIT;"), "");
    const int64_t t = this->_t;
    const std::vector<Add> cases = {
        {"begin", "begin_transaction", false},
        {"set_context=4", "set_context=4", false},
        {"a peer's text", peerBinding("10.0.3.1", t), false},
        // The domains a new binding joins without a text of them are the same either way.
        {"without domains", timedChange("address_binding", "add", t, "query=131\nquery.IPADDR=10.0.3.2\n", "client_id=01-02\nipaddr=10.0.3.2\nlease_duration=60\nrelay=10.0.0.1\n"), true},
        {"end", "end_transaction", false},
    };
    const Outcome out = this->conformsAdds(cases);
}

// The names of a peer's binding are resolved as the object resolves them: where Observers
// and All devices have swapped their names, each name's domain takes the membership.
TYPED_TEST(CReplicatedWriteConformanceTest, ABindingsDomainNamesAreTheDomainsTheyNameHere) {
    this->closeSetUps();
    ASSERT_EQ(this->isql("UPDATE qel_domains SET NAME = 'Swapped' WHERE OID = 1;\n"
                   "UPDATE qel_domains SET NAME = 'Observers' WHERE OID = 2;\n"
                   "UPDATE qel_domains SET NAME = 'All devices' WHERE OID = 1;\nCOMMIT;"),
              "");
    const int64_t t = this->_t;
    const std::vector<Add> cases = {
        {"begin", "begin_transaction", false},
        {"set_context=4", "set_context=4", false},
        {"the swapped names", peerBinding("10.0.3.1", t), false},
        {"end", "end_transaction", false},
    };
    const Outcome out = this->conformsAdds(cases);
    EXPECT_NE(out.rows.find("010.000.003.001"), std::string::npos) << out.rows;
}

// The log of one fast add made from the rows its class writes: a first add, then one add per
// column that gives that column a value other than the first add's, and one that names the
// class's default domains, among the records the adds name (a pool, an account).
struct FastAddLog {
    const char* recordClass;
    int family;
    const char* statement;
    /// The n-th add, of the fields over the add's own.
    std::function<std::string(int n, const std::map<std::string, std::string>& fields)> add;
    /// Per column, the fields that vary it; an empty list is varied by each add's own key.
    std::map<std::string, std::map<std::string, std::string>> varied;
    /// The columns of one value per family, which no add can vary.
    std::vector<std::string> constant;
    std::vector<std::string> before;
    std::string domains;
};

template <class Path> class CReplicatedWriteRowsTest : public CReplicatedWriteConformanceTest<Path> {
protected:
    /// The logs of the three fast adds.
    std::vector<FastAddLog> logs() const {
        const int64_t t = this->_t;
        const auto text = [](const std::map<std::string, std::string>& fields) {
            std::string out;
            for (const auto& [key, value] : fields)
                out += key + "=" + value + "\n";
            return out;
        };
        const auto over = [](std::map<std::string, std::string> fields,
                             const std::map<std::string, std::string>& more) {
            for (const auto& [key, value] : more)
                fields[key] = value;
            return fields;
        };
        FastAddLog keyValue{"keyvalue", 4, "keyvalue.replicated_add",
                            [=](int n, const std::map<std::string, std::string>& more) {
                                const auto fields = over(
                                    {{"class", "c"}, {"key", "k" + std::to_string(n)},
                                     {"value", "1"}},
                                    more);
                                const auto subclass = fields.find("subclass");
                                return timedChange(
                                    "keyvalue", "add", t,
                                    "query=134\nquery.KCLASS=" + fields.at("class") +
                                        "\nquery.KKEY=" + fields.at("key") + "\nquery.SUBCLASS=" +
                                        (subclass == fields.end() ? "" : subclass->second) + "\n",
                                    text(fields));
                            },
                            {{"KCLASS", {{"class", "other"}}},
                             {"SUBCLASS", {{"subclass", "sub"}}},
                             {"KKEY", {}},
                             {"KVALUE", {{"value", "a longer value"}}},
                             {"ENABLED", {{"enabled", "false"}}}},
                            {},
                            {},
                            "Administrators,Observers"};
        const std::string pool4 = "description=one\nname=office\nprefix_len=24\n"
                                  "rangestart=10.1.2.10\nrangestop=10.1.2.200\nrelay=10.1.2.1\nvalid_lt=3600\n";
        const std::string pool6 = "description=one\nname=office\nprefix_len=64\n"
                                  "rangestart=2001:db8:1::10\nrangestop=2001:db8:1::200\n"
                                  "relay=2001:db8:1::1\nvalid_lt=3600\n";
        const std::string account4 = "class=device4\ndescription=one\nname=cable-7\n";
        const auto binding = [=](int family) {
            return [=](int n, const std::map<std::string, std::string>& more) {
                const std::string address = family == 6 ? "2001:db8::2:" + std::to_string(n + 1)
                                                        : "10.0.20." + std::to_string(n + 1);
                std::map<std::string, std::string> fields =
                    family == 6 ? std::map<std::string, std::string>{{"client_id", "00-01-00-01-2b"},
                                                                      {"iaid", "7"},
                                                                      {"iatype", "iana"},
                                                                      {"relay", "2001:db8::1"}}
                                : std::map<std::string, std::string>{{"client_id", "01-02"},
                                                                      {"relay", "10.0.0.1"}};
                fields["ipaddr"] = address;
                fields["lease_duration"] = "60";
                return timedChange("address_binding", "add", t,
                                   "query=131\nquery.IPADDR=" + address + "\n",
                                   text(over(fields, more)));
            };
        };
        const std::string commit = CTimeT(t - 100).dateUTC();
        std::map<std::string, std::map<std::string, std::string>> bindingColumns = {
            {"IPADDR", {}},
            {"RELAY", {{"relay", "10.0.0.2"}}},
            {"CLIENT_ID", {{"client_id", "01-0a-ff"}}},
            {"LEASE_DURATION", {{"lease_duration", "86400"}}},
            {"LEASE_COMMIT", {{"lease_commit", commit}}},
            {"LEASE_EXPIRE", {{"lease_commit", commit}, {"lease_duration", "7200"}}},
            {"FIXED", {{"fixed", "false"}}},
            {"POOL_OID", {{"source_pool", "office"}}},
            {"ACCOUNT_OID", {{"source_account", "cable-7"}}},
            {"OPTIONS", {{"option host-name", "\"pc-1\""}}},
            {"TID", {{"tid", "0a-0b"}}},
            {"TID_TYPE", {{"tid_type", "70000"}}},
            {"POLICIES", {{"policies", "gold,silver"}}}};
        FastAddLog binding4{"address_binding", 4, "binding4.replicated_add", binding(4),
                            bindingColumns, {"BOOT_PROTO"},
                            {timedChange("address_pool", "add", t,
                                         "query=130\nquery.NAME=office\n", pool4),
                             timedChange("account", "add", t,
                                         "query=129\nquery.ACLASS=device4\nquery.NAME=cable-7\n",
                                         account4)},
                            "Administrators,All devices,Observers"};
        bindingColumns["RELAY"] = {{"relay", "2001:db8::2"}};
        bindingColumns["CLIENT_ID"] = {{"client_id", "00-01-00-01-2b-3c-4d-5e"}};
        bindingColumns["OPTIONS"] = {{"option bootfile-url", "\"tftp://boot/a\""}};
        bindingColumns["IATYPE"] = {{"iatype", "iapd"}};
        bindingColumns["IAID"] = {{"iaid", "4294967295"}};
        bindingColumns["ACCOUNT_OID"] = {{"source_account", "cable-6"}};
        FastAddLog binding6{"address_binding", 6, "binding6.replicated_add", binding(6),
                            bindingColumns, {"BOOT_PROTO"},
                            {timedChange("address_pool", "add", t,
                                         "query=130\nquery.NAME=office\n", pool6),
                             timedChange("account", "add", t,
                                         "query=129\nquery.ACLASS=device6\nquery.NAME=cable-6\n",
                                         "class=device6\ndescription=one\nname=cable-6\n")},
                            "Administrators,All devices,Observers"};
        return {keyValue, binding4, binding6};
    }
    /// The rows each fast add's statement writes, as an applier makes them.
    std::vector<qel::host::CReplicatedRows> rowsOf(const std::vector<FastAddLog>& logs) {
        std::vector<qel::host::CReplicatedRows> rows;
        qel::host::CReplicationApplier applier(&this->_master);
        for (const FastAddLog& log : logs) {
            // The first add's fields, without the change's own keys and its query.
            std::vector<std::string> lines;
            qel_text::split(log.add(0, {}), lines, '\n');
            std::string fields;
            for (const std::string& line : lines)
                if (line.rfind("sync_", 0) != 0 && line.rfind("_event", 0) != 0 &&
                    line.rfind("query", 0) != 0)
                    fields += line + "\n";
            rows.push_back(Probe::rows(applier, log.recordClass, log.family, fields));
        }
        return rows;
    }
    /// The log's steps: its records, the first add, one add per varied column, one naming the
    /// default domains; in one transaction.
    static std::vector<Step> steps(const FastAddLog& log) {
        std::vector<Step> out = {{"begin_transaction"},
                                 {"set_context=" + std::to_string(log.family)}};
        for (const std::string& record : log.before)
            out.push_back({record});
        int n = 0;
        out.push_back({log.add(n++, {})});
        for (const auto& [column, fields] : log.varied)
            if (!fields.empty())
                out.push_back({log.add(n++, fields)});
        out.push_back({log.add(n++, {{"domains", log.domains}})});
        out.push_back({"end_transaction"});
        return out;
    }
    /// The adds of the log.
    static uint64_t adds(const FastAddLog& log) {
        uint64_t count = 2;
        for (const auto& [column, fields] : log.varied)
            count += fields.empty() ? 0 : 1;
        return count;
    }
};

TYPED_TEST_SUITE(CReplicatedWriteRowsTest, Paths, PathNames);

// Every column a fast add writes is varied by an add of its log, and each log conforms.
TYPED_TEST(CReplicatedWriteRowsTest, EveryColumnOfAFastAddIsVariedAndConforms) {
    const std::vector<FastAddLog> logs = this->logs();
    const std::vector<qel::host::CReplicatedRows> rows = this->rowsOf(logs);
    for (size_t i = 0; i < logs.size(); ++i) {
        SCOPED_TRACE(logs[i].statement);
        EXPECT_FALSE(rows[i].columns().empty());
        EXPECT_FALSE(rows[i].domains().empty());
        for (const qel::host::CReplicatedRows::Column& column : rows[i].columns())
            EXPECT_TRUE(logs[i].varied.count(column.name) != 0 ||
                        std::find(logs[i].constant.begin(), logs[i].constant.end(),
                                  column.name) != logs[i].constant.end())
                << "no add varies column " << column.name;
        for (const auto& [column, fields] : logs[i].varied)
            EXPECT_TRUE(rows[i].has(column)) << column << " is none of the rows'";
        const Outcome out = this->conforms(this->steps(logs[i]));
        EXPECT_EQ(out.fast, TypeParam::fastAdds ? this->adds(logs[i]) : 0u);
    }
}

// A drift of a fast add's statement from the rows its class writes, each seeded on its own in
// a statement made from the rows (a database folder's own catalogue gives it): a column's value
// fixed at the first add's, its type, a domain's membership gone or of the other kind. Each
// makes the fast add's log give other replies, rows or events than the usual path, or the
// fast add leave its adds to the usual path.
class CReplicatedWriteDriftTest : public CReplicatedWriteRowsTest<FastAdds> {
protected:
    struct Drift {
        std::string name;
        CDBTagSpec statement;
    };
    /// Every drift of the rows: the rows' own statement with a column's value fixed at the
    /// literal the first add stored, and statements of rows with one change.
    static std::vector<Drift> drifts(const qel::host::CReplicatedRows& rows, const char* name,
                                     const std::map<std::string, std::string>& first,
                                     const std::vector<std::string>& constant) {
        std::vector<Drift> out;
        const CDBTagSpec own = rows.statement(name, 0);
        for (const qel::host::CReplicatedRows::Column& column : rows.columns()) {
            if (std::find(constant.begin(), constant.end(), column.name) == constant.end()) {
                // In the row's VALUES, the last list of the text.
                CDBTagSpec fixed = own;
                std::string text = own.statement();
                const size_t values = text.rfind("VALUES (:PK");
                size_t at = text.find(":" + column.name + ",", values);
                if (at == std::string::npos)
                    at = text.find(":" + column.name + ")", values);
                text.replace(at, column.name.size() + 1, first.at(column.name));
                fixed.setStatement(text);
                out.push_back({column.name + " always the first add's", fixed});
            }
            qel::host::CReplicatedRows typed = rows;
            for (qel::host::CReplicatedRows::Column& each : typed.columns())
                if (each.name == column.name)
                    each.sqlType = each.sqlType.find("CHAR") != std::string::npos ||
                                           each.sqlType.find("BLOB") != std::string::npos
                                       ? "VARCHAR(1)"
                                       : "BOOLEAN";
            out.push_back({column.name + " of another type", typed.statement(name, 0)});
        }
        for (size_t i = 0; i < rows.domains().size(); ++i) {
            const std::string domain = std::to_string(rows.domains()[i].id());
            qel::host::CReplicatedRows gone = rows;
            gone.domains().erase(gone.domains().begin() + static_cast<std::ptrdiff_t>(i));
            out.push_back({"no membership of domain " + domain, gone.statement(name, 0)});
            qel::host::CReplicatedRows kind = rows;
            CDomainID& changed = kind.domains()[i];
            changed = CDomainID(changed.id(), changed.type() == CDomainID::UserRole
                                                  ? CDomainID::Device
                                                  : CDomainID::UserRole);
            out.push_back({"domain " + domain + " of the other kind", kind.statement(name, 0)});
        }
        return out;
    }
    /// Each drift of the log's fast add fails the log.
    void eachDriftFails(size_t which) {
        const std::vector<FastAddLog> logs = this->logs();
        const FastAddLog& log = logs[which];
        const qel::host::CReplicatedRows rows = this->rowsOf(logs)[which];
        const std::vector<Step> steps = this->steps(log);
        const std::string catalogue = qel::test::hostCatalogue("sql_statements.spec");
        closeSetUps();
        const std::string base = _dir.path("base.fdb");
        std::filesystem::copy_file(_database, base,
                                   std::filesystem::copy_options::overwrite_existing);
        const Outcome usual = run(steps, false, base);
        // The first add's columns as SQL literals, as the usual path stored them.
        std::map<std::string, std::string> first;
        const std::string table = rows.table();
        for (const qel::host::CReplicatedRows::Column& column : rows.columns()) {
            const std::vector<std::string> literal = tableRows(
                "SELECT COALESCE('''' || REPLACE(CAST(" + column.name +
                " AS VARCHAR(8000)), '''', '''''') || '''', 'NULL') FROM " + table +
                " WHERE PK = (SELECT MIN(PK) FROM " + table + ")");
            ASSERT_EQ(literal.size(), 1u) << column.name;
            first[column.name] = literal[0];
        }
        const uint64_t adds = this->adds(log);
        {
            SCOPED_TRACE("the rows' own statement");
            _dir.write("sql_statements.spec",
                       qel::host::test::withOwnStatement(catalogue,
                                                         rows.statement(log.statement, 0)));
            const Outcome same = run(steps, true, base);
            EXPECT_EQ(same.fast, adds);
            EXPECT_EQ(same.replies, usual.replies);
            EXPECT_EQ(same.rows, usual.rows);
            EXPECT_EQ(same.events, usual.events);
        }
        for (const Drift& drift : drifts(rows, log.statement, first, log.constant)) {
            SCOPED_TRACE(drift.name);
            _dir.write("sql_statements.spec",
                       qel::host::test::withOwnStatement(catalogue, drift.statement));
            const Outcome drifted = run(steps, true, base);
            EXPECT_TRUE(drifted.fast != adds || drifted.replies != usual.replies ||
                        drifted.rows != usual.rows || drifted.events != usual.events)
                << drift.statement.statement();
        }
    }
};

TEST_F(CReplicatedWriteDriftTest, EachDriftOfTheKeyValueAddFailsItsLog) {
    eachDriftFails(0);
}
TEST_F(CReplicatedWriteDriftTest, EachDriftOfTheDHCPv4BindingAddFailsItsLog) {
    eachDriftFails(1);
}
TEST_F(CReplicatedWriteDriftTest, EachDriftOfTheDHCPv6BindingAddFailsItsLog) {
    eachDriftFails(2);
}

} // namespace
