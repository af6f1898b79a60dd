// class_b/dhcp/dhcp_database/tests/CDHCPRecordDomainsTest.cpp
// The domain keys of the secured DHCP configuration records on Firebird, over every class:
// domain names, the decimal domain ids the list also takes, and items that name no domain.
#include "class_a/oodb_persistence/PrstModes.h"
#include "class_a/prst_generic/tests/support/DomainKeyCases.h"
#include "class_a/standard/tests/support/ExpectFailure.h"
#include "class_b/dhcp/dhcp_database/CPrstElementAttributes.h"
#include "class_b/dhcp/dhcp_database/tests/DomainRecordsTest.h"
#include "platform/Sanitizers.h"

#include <gtest/gtest.h>

using namespace qel;
using namespace qel::test;

namespace {

using Classes = ::testing::Types<CPolicyRecord, CPrstRule, CPrstFailoverPeer, CPrstReplicatePeer,
                                 CPrstOptionAttributes, CPrstVendorAttributes>;

template <class R> class CDHCPRecordDomainsTest : public DomainRecordsTest<R> {};
TYPED_TEST_SUITE(CDHCPRecordDomainsTest, Classes);

const char* const kCannot = "Cannot serialize secured object from text.";

std::set<std::string> with(std::set<std::string> names, std::initializer_list<const char*> more) {
    for (const char* name : more)
        names.insert(name);
    return names;
}

TYPED_TEST(CDHCPRecordDomainsTest, DomainNamesAndIdsSurviveACommitAndAReloadInANewSession) {
    this->start();
    const std::string lab = std::to_string(this->domainOID("Lab"));
    const std::string branch = std::to_string(this->domainOID("Branch"));
    ASSERT_NE(lab, "-1");
    ASSERT_NE(branch, "-1");
    // A domain whose name is Branch's id: the name is looked up before the id.
    this->domain(branch);
    const std::set<std::string> defaults = TestFixture::Traits::defaults();
    std::set<std::string> noObservers = defaults;
    noObservers.erase("Observers");
    std::vector<AcceptedDomainKeys> cases = acceptedDomainKeys(lab, branch);
    cases.insert(cases.end(), {
                                  {"", defaults},
                                  {"domains=Administrators\n", {"Administrators"}},
                                  {"domains+=Lab\n", with(defaults, {"Lab"})},
                                  {"domains+=" + lab + "\n", with(defaults, {"Lab"})},
                                  {"domains-=Observers\n", noObservers},
                                  {"domains-=1\n", noObservers},
                              });
    std::vector<std::pair<int32_t, std::set<std::string>>> kept;
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.keys);
        auto r = this->fresh();
        r->string(TestFixture::Traits::text(++n) + c.keys);
        EXPECT_EQ(domainsOfText(r->string()), c.names);
        r->commit(kPrstArgument, kPrstDBMode);
        kept.emplace_back(r->oid(), c.names);
    }
    this->start();
    for (const auto& [oid, names] : kept) {
        SCOPED_TRACE(oid);
        auto loaded = this->template byOID<TypeParam>(oid);
        ASSERT_NE(loaded, nullptr);
        EXPECT_EQ(domainsOfText(loaded->string()), names);
        // The text it writes sets an equal record.
        auto again = this->fresh();
        CStringMap text(loaded->string(), "\n");
        text.erase("oid");
        again->string(text.join("\n", true, ""));
        EXPECT_EQ(domainsOfText(again->string()), names);
    }
}

TYPED_TEST(CDHCPRecordDomainsTest, AddedAndRemovedDomainsOfAStoredRecordAreStored) {
    this->start();
    const int32_t oid = this->stored(1, "domains=Lab\n")->oid();
    const struct {
        const char* keys;
        std::set<std::string> names;
    } steps[] = {
        {"domains=Lab\ndomains+=Branch\n", {"Administrators", "Branch", "Lab"}},
        {"domains=Lab,Branch\ndomains-=Lab\n", {"Administrators", "Branch"}},
        {"domains=Branch\ndomains-=Branch\ndomains+=Lab\n", {"Administrators", "Lab"}},
        // Without "domains" the text adds Observers to what is stored.
        {"domains+=Branch\n", {"Administrators", "Branch", "Lab", "Observers"}},
        {"domains-=Observers,Lab\n", {"Administrators", "Branch"}},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.keys);
        this->start();
        auto r = this->template byOID<TypeParam>(oid);
        ASSERT_NE(r, nullptr);
        r->string(TestFixture::Traits::text(1) + step.keys);
        r->commit(kPrstArgument, kPrstDBMode);
        const int32_t key = r->id().simpleID().pk();
        r.reset();
        // One membership row per domain: the ones taken out are gone.
        EXPECT_EQ(this->membershipRows(key, this->table()),
                  static_cast<long long>(step.names.size()));
        this->start();
        auto loaded = this->template byOID<TypeParam>(oid);
        ASSERT_NE(loaded, nullptr);
        EXPECT_EQ(domainsOfText(loaded->string()), step.names);
    }
}

TYPED_TEST(CDHCPRecordDomainsTest, ItemsThatNameNoDomainAreRefusedAndNothingChanges) {
    this->start();
    auto r = this->stored(1, "domains=Lab\n");
    const int32_t oid = r->oid();
    const int32_t lab = this->domainOID("Lab");
    ASSERT_GT(lab, 2);
    const int32_t gone = this->domain("Gone");
    this->removeDomain("Gone");
    ASSERT_EQ(this->domainOID("Gone"), -1);
    std::vector<RefusedDomainKeys> cases =
        refusedDomainKeys(std::to_string(lab), std::to_string(gone));
    // The object id of a record that is no domain.
    cases.push_back({"domains=Lab," + std::to_string(oid) + "\n", std::to_string(oid)});
    // Every item is resolved before anything changes: a refusal in a later key leaves the
    // earlier keys unapplied too.
    cases.push_back({"domains=Branch\ndomains+=Nowhere\n", "Nowhere"});
    cases.push_back({"domains=Branch\ndomains-=Nowhere\n", "Nowhere"});
    const auto refuse = [&](const std::string& keys, const std::string& message,
                            const std::string& reason) {
        SCOPED_TRACE(keys.substr(0, 80));
        expectFailure([&] { r->string(TestFixture::Traits::text(1) + keys); }, message, reason);
        EXPECT_EQ(domainsOfText(r->string()), (std::set<std::string>{"Administrators", "Lab"}));
        auto made = this->fresh();
        expectFailure([&] { made->string(TestFixture::Traits::text(2) + keys); }, message,
                      reason);
    };
    for (const auto& c : cases)
        refuse(c.keys, kCannot, "Domain '" + c.item + "' does not exist.");
    // An item longer than the name column fails in the lookup, which names the column; one of
    // digits too, before it could be read as an id.
    for (const char fill : {'L', '7'})
        refuse("domains=Lab,Branch," + std::string(10000, fill) + "\n",
               "Cannot fast select in table 'qel_domains'.",
               "Cannot write column 'NAME' of table 'qel_domains'. (The value does not fit the "
               "argument's type.)");
    const std::string table = this->table();
    const int32_t key = r->id().simpleID().pk();
    r.reset();
    EXPECT_EQ(this->rows("SELECT COUNT(*) FROM " + table), 1);
    EXPECT_EQ(this->membershipRows(key, table), 2);
    EXPECT_EQ(this->rows("SELECT COUNT(*) FROM qel_domains WHERE NAME IN ('Lab', 'Branch')"), 2);
    this->start();
    auto loaded = this->template byOID<TypeParam>(oid);
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(domainsOfText(loaded->string()), (std::set<std::string>{"Administrators", "Lab"}));
}

TYPED_TEST(CDHCPRecordDomainsTest, ALongListIsOneMembershipPerDomainOrRefusedWhole) {
    this->start();
    const std::string lab = std::to_string(this->domainOID("Lab"));
    const std::string branch = std::to_string(this->domainOID("Branch"));
    // 10,000 items naming three domains by name and by id, with blanks after the commas.
    std::string list;
    for (int i = 0; i < 10000; ++i) {
        static const char* const kinds[] = {"Lab", nullptr, "  Branch", kQuotedDomain};
        const char* kind = kinds[i % 4];
        list += (i == 0 ? "" : ",") + (kind == nullptr ? lab : std::string(kind));
    }
    const std::set<std::string> three{"Administrators", "Branch", "Lab", kQuotedDomain};
    auto r = this->stored(1, "domains=" + list + "\n");
    EXPECT_EQ(domainsOfText(r->string()), three);
    const int32_t oid = r->oid();
    const int32_t key = r->id().simpleID().pk();
    r.reset();
    EXPECT_EQ(this->membershipRows(key, this->table()), 4);
    this->start();
    auto loaded = this->template byOID<TypeParam>(oid);
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(domainsOfText(loaded->string()), three);
    // The same list with one unknown item at its end, or 10,000 unknown ones: refused whole.
    std::string unknown;
    for (int i = 0; i < 10000; ++i)
        unknown += (i == 0 ? "n" : ",n") + std::to_string(i);
    const RefusedDomainKeys refused[] = {
        {"domains=Lab\ndomains-=" + list + ",Nowhere\n", "Nowhere"},
        {"domains=" + unknown + "\n", "n0"}};
    for (const auto& c : refused) {
        expectFailure([&] { loaded->string(TestFixture::Traits::text(1) + c.keys); }, kCannot,
                      "Domain '" + c.item + "' does not exist.");
        EXPECT_EQ(domainsOfText(loaded->string()), three);
    }
    // Taking the whole list out again, Branch once more by its id, leaves Administrators.
    loaded->string(TestFixture::Traits::text(1) + "domains=" + list + "\ndomains-=" + list + "," +
                   branch + "\n");
    EXPECT_EQ(domainsOfText(loaded->string()), std::set<std::string>{"Administrators"});
    loaded->commit(kPrstArgument, kPrstDBMode);
    loaded.reset();
    EXPECT_EQ(this->membershipRows(key, this->table()), 1);
}

TYPED_TEST(CDHCPRecordDomainsTest, RemovingTheRecordRemovesItsMembershipRows) {
    this->start();
    const std::string table = this->table();
    auto kept = this->stored(1, "domains=Lab\n");
    auto r = this->stored(2, "domains=Lab,Branch\n");
    const int32_t keptKey = kept->id().simpleID().pk();
    const int32_t key = r->id().simpleID().pk();
    const int32_t oid = r->oid();
    kept.reset();
    r.reset();
    EXPECT_EQ(this->membershipRows(key, table), 3);
    EXPECT_EQ(this->membershipRows(keptKey, table), 2);
    this->start();
    auto second = this->template byOID<TypeParam>(oid);
    ASSERT_NE(second, nullptr);
    second->remove();
    second->commit(kPrstArgument, kPrstDBMode);
    second.reset();
    EXPECT_EQ(this->membershipRows(key, table), 0);
    EXPECT_EQ(this->membershipRows(keptKey, table), 2);
    EXPECT_EQ(this->rows("SELECT COUNT(*) FROM " + table + " WHERE PK = " + std::to_string(key)),
              0);
}

// A list of 1,000 stored domains.
class CThousandDomainNamesTest : public DomainRecordsTest<CPolicyRecord> {
protected:
    struct Kept {
        std::string table;
        int32_t key;
        int32_t oid;
    };
    template <class Q> Kept store(const std::string& list, const std::set<std::string>& names) {
        auto r = DHCPFirebirdTest::fresh<Q>(RecordTraits<Q>::table(_context.get()));
        r->string(RecordTraits<Q>::text(1) + "domains=" + list + "\n");
        EXPECT_EQ(domainsOfText(r->string()), names) << Q::prstClassName();
        r->commit(kPrstArgument, kPrstDBMode);
        return {RecordTraits<Q>::table(_context.get()), r->id().simpleID().pk(), r->oid()};
    }
    template <class Q>
    void reload(int32_t oid, const std::string& list, const std::set<std::string>& names) {
        SCOPED_TRACE(Q::prstClassName());
        auto loaded = byOID<Q>(oid);
        ASSERT_NE(loaded, nullptr);
        EXPECT_EQ(domainsOfText(loaded->string()), names);
        // One unknown name at the end of the list: refused, the list stays.
        expectFailure(
            [&] { loaded->string(RecordTraits<Q>::text(1) + "domains=" + list + ",d1000\n"); },
            kCannot, "Domain 'd1000' does not exist.");
        EXPECT_EQ(domainsOfText(loaded->string()), names);
    }
};

TEST_F(CThousandDomainNamesTest, RecordsKeepAListOfAThousandDomains) {
    start();
    // Thousands of small commits: the test database need not wait for the disk on each.
    stopWaitingForTheDisk();
    start();
    std::set<std::string> names{"Administrators"};
    const std::string list =
        storeNumberedDomains(1000, [&](const std::string& name) { domain(name); }, names);
    // Under the sanitizers a list this long costs minutes per class: there the policy and the
    // rule stand for the others.
#if defined(QEL_ASAN_BUILD)
    constexpr bool kEveryClass = false;
#else
    constexpr bool kEveryClass = true;
#endif
    std::vector<Kept> kept{store<CPolicyRecord>(list, names), store<CPrstRule>(list, names)};
    if (kEveryClass)
        kept.insert(kept.end(),
                    {store<CPrstFailoverPeer>(list, names), store<CPrstReplicatePeer>(list, names),
                     store<CPrstOptionAttributes>(list, names),
                     store<CPrstVendorAttributes>(list, names)});
    for (const Kept& k : kept)
        EXPECT_EQ(membershipRows(k.key, k.table), 1001) << k.table;
    start();
    reload<CPolicyRecord>(kept[0].oid, list, names);
    reload<CPrstRule>(kept[1].oid, list, names);
    if (kEveryClass) {
        reload<CPrstFailoverPeer>(kept[2].oid, list, names);
        reload<CPrstReplicatePeer>(kept[3].oid, list, names);
        reload<CPrstOptionAttributes>(kept[4].oid, list, names);
        reload<CPrstVendorAttributes>(kept[5].oid, list, names);
    }
}

class CPolicyDomainSelectTest : public DomainRecordsTest<CPolicyRecord> {
protected:
    std::vector<std::string> select(const std::set<int32_t>& domains) {
        std::vector<std::string> found;
        const auto list = probe<CPolicyRecord>().selectByDomains(domains, kPrstDBMode, 50);
        for (CPolicyRecord* p : *list) {
            found.push_back(p->name());
            delete p;
        }
        return found;
    }
};

TEST_F(CPolicyDomainSelectTest, SelectsOnlyThePoliciesOfTheGivenDomains) {
    start();
    for (const char* text : {"name=lab\ndomains=Lab\n", "name=branch\ndomains=Branch\n",
                             "name=both\ndomains=Lab,Branch\n", "name=none\ndomains=\n",
                             "name=default\n"}) {
        auto p = fresh();
        p->string(text);
        p->commit(kPrstArgument, kPrstDBMode);
    }
    start();
    const int32_t lab = domainOID("Lab");
    const int32_t branch = domainOID("Branch");
    const int32_t quoted = domainOID(kQuoted);
    using Names = std::vector<std::string>;
    EXPECT_EQ(select({lab}), (Names{"lab", "both"}));
    EXPECT_EQ(select({branch}), (Names{"branch", "both"}));
    EXPECT_EQ(select({lab, branch}), (Names{"lab", "branch", "both"}));
    EXPECT_EQ(select({quoted}), Names{});
    EXPECT_EQ(select({CDomainID::observers().id()}), (Names{"default"}));
    EXPECT_EQ(select({CDomainID::allDevices().id()}), (Names{"default"}));
    EXPECT_EQ(select({CDomainID::administrators().id()}),
              (Names{"lab", "branch", "both", "none", "default"}));
    EXPECT_EQ(select({}), Names{});
    EXPECT_EQ(select({99999}), Names{});
    // The most domains one statement takes, and one more.
    std::set<int32_t> many{lab};
    for (int32_t id = 100000; many.size() < 999; ++id)
        many.insert(id);
    EXPECT_EQ(select(many), (Names{"lab", "both"}));
    many.insert(99999);
    expectFailure<CPrstException<2>>(
        [&] { select(many); },
        "Cannot select persistent objects of table '" + CPolicyRecord::policiesTable(_context.get()) +
            "'.",
        "The selection names 1000 domains, more than 999.");
}

TEST_F(CPolicyDomainSelectTest, ElementRecordsTakeNoDomainKeys) {
    start();
    for (const char* key : {"domains", "domains+", "domains-"}) {
        SCOPED_TRACE(key);
        std::unique_ptr<CPrstElementAttributes> e(new CPrstElementAttributes(_context.get()));
        expectFailure([&] { e->string(std::string("unit=s\n") + key + "=Lab\n"); },
                      "Failed to set an element attributes record from text.",
                      std::string("Key '") + key +
                          "' is not read: an element attributes record belongs to no domain; "
                          "its option attribute record does.");
    }
}

} // namespace

namespace {

class CRawPeerDomainsTest : public DomainRecordsTest<CPrstReplicatePeer> {};

TEST_F(CRawPeerDomainsTest, ARowStoredWithoutASecuredRecordWritesNoDomains) {
    start();
    closeSetUps();
    ASSERT_EQ(isql("INSERT INTO qel_rep_peers (PK, OID, MOD_TIME, TARGET, LOG_DIR, CONSOLE_USER, "
                   "CONSOLE_PASS, CLASSES, ENABLED) VALUES (900001, 900001, 0, '127.0.0.9:67', "
                   "'c', 'sync', 'pw', '*', 1);\nCOMMIT;"),
              "");
    start();
    auto raw = byOID<CPrstReplicatePeer>(900001);
    ASSERT_NE(raw, nullptr);
    const CStringMap text(raw->string(), "\n");
    EXPECT_FALSE(text.exists("domains"));
    EXPECT_EQ(text.get("target"), "127.0.0.9:67");
    // One made through the class still names its domains beside it.
    auto made = stored(1, "domains=Lab\n");
    EXPECT_EQ(domainsOfText(made->string()), (std::set<std::string>{"Administrators", "Lab"}));
}

} // namespace
