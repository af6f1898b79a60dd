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

#include <filesystem>
#include <functional>
#include <regex>
#include <string>
#include <vector>

using namespace qel;
using qel::host::test::ApplierTest;
using qel::host::test::everyRow;
using qel::host::test::heard;
using qel::host::test::peerBinding;
using qel::host::test::timedChange;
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

/// What applying a log left: each reply, every row and generator, the events, and how many
/// changes a fast add wrote.
struct Outcome {
    std::vector<std::string> replies;
    std::string rows;
    std::string events;
    uint64_t fast = 0;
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

} // namespace
