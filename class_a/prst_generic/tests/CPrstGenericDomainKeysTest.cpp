// class_a/prst_generic/tests/CPrstGenericDomainKeysTest.cpp
// The domain keys of the generic secured records on Firebird, over every class: domain names,
// the decimal domain ids the list also takes, and items that name no domain.
#include "class_a/oodb_persistence/PrstModes.h"
#include "class_a/prst_generic/CPrstDeviceAccount.h"
#include "class_a/prst_generic/CPrstKeyValue.h"
#include "class_a/prst_generic/CPrstRole.h"
#include "class_a/prst_generic/CPrstUserAccount.h"
#include "class_a/prst_generic/tests/support/DomainKeyCases.h"
#include "class_a/prst_generic/tests/support/DomainTestSupport.h"
#include "class_a/standard/CStringMap.h"
#include "class_a/standard/qel_text.h"
#include "class_a/standard/tests/support/ExpectFailure.h"
#include "platform/Sanitizers.h"

#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <type_traits>
#include <string>
#include <vector>

using namespace qel;
using namespace qel::test;

namespace {

// Per class: the level it is made at, its table and a text that makes a valid n-th record.
template <class C> struct Generic;
/// What every text of the class shows besides the listed domains: a role writes its domain
/// record's domains, to which it adds Observers.
template <class C> std::set<std::string> implied() {
    return std::is_same_v<C, CPrstRole> ? std::set<std::string>{"Observers"}
                                        : std::set<std::string>{};
}
/// The names with those the class implies.
template <class C> std::set<std::string> shown(std::set<std::string> names) {
    names.merge(implied<C>());
    return names;
}
template <> struct Generic<CPrstDomain> {
    using Level = CPrstDomain;
    static const std::string& table() { return CPrstDomain::domainsTable(); }
    static std::string text(int n) { return "name=record" + std::to_string(n) + "\n"; }
};
template <> struct Generic<CPrstDomainGroup> {
    using Level = CPrstDomainGroup;
    static const std::string& table() { return CPrstDomainGroup::groupsTable(); }
    static std::string text(int n) { return "name=group" + std::to_string(n) + "\n"; }
};
template <> struct Generic<CPrstKeyValue> {
    using Level = CPrstKeyValue;
    static const std::string& table() { return CPrstKeyValue::keyValuesTable(); }
    static std::string text(int n) {
        return "class=c\nkey=k" + std::to_string(n) + "\nvalue=v\n";
    }
};
template <> struct Generic<CPrstDeviceAccount> {
    using Level = CPrstAccount;
    static const std::string& table() { return CPrstDeviceAccount::accountsTable(); }
    static std::string text(int n) {
        return "class=device4\nname=device" + std::to_string(n) + "\n";
    }
};
template <> struct Generic<CPrstUserAccount> {
    using Level = CPrstAccount;
    static const std::string& table() { return CPrstUserAccount::userAccountsTable(); }
    static std::string text(int n) { return "name=user" + std::to_string(n) + "\n"; }
};
template <> struct Generic<CPrstRole> {
    using Level = CPrstRole;
    static const std::string& table() { return CPrstRole::rolesTable(); }
    static std::string text(int n) { return "name=role" + std::to_string(n) + "\n"; }
};

const char* const kCannot = "Cannot serialize secured object from text.";
const char* const kQuoted = kQuotedDomain;

/// The names of a record text's "domains" value.
std::set<std::string> domainsOf(const std::string& text) {
    std::string rest = CStringMap(text, "\n").getOr("domains", "");
    std::set<std::string> names;
    std::string item;
    while (qel_text::token(rest, ',', item)) {
        names.insert(item);
        item.clear();
    }
    return names;
}

class GenericDomainKeys : public DomainFirebirdTest {
protected:
    void SetUp() override {
        DomainFirebirdTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        open();
        ASSERT_EQ(_initializer->storeBuiltIns(), 6);
    }
    /// A new session of every generic secured class.
    void open() {
        openSession({"CPrstSecuredObjectImpl", "CPrstDomain", "CPrstDomainGroup", "CPrstCapability",
                     "CPrstRole", "CPrstUserAccount", "CPrstUserAccessControl",
                     "CPrstDomainNameID", "CPrstKeyValue", "CPrstDeviceAccount",
                     "CPrstDeviceAccessControl"},
                    false);
    }
    template <class C> std::unique_ptr<C> make() {
        using Level = typename Generic<C>::Level;
        Level* made = CPrstUserClassFactory<Level>(session()).createNew(
            C::prstClassName(), Generic<C>::table(), 0, new C(&_context));
        return std::unique_ptr<C>(dynamic_cast<C*>(made));
    }
    template <class C> std::unique_ptr<C> load(int32_t key) {
        using Level = typename Generic<C>::Level;
        const CPrstID id(C::prstClassName(), 0, CPrstSimpleID(Generic<C>::table(), key));
        Level* made = CPrstUserClassFactory<Level>(session()).create(C::prstClassName(), id,
                                                                     new C(&_context, id, true));
        return std::unique_ptr<C>(dynamic_cast<C*>(made));
    }
    int32_t domainOID(const std::string& name) {
        const Domain d = domainNamed(name);
        return d == nullptr ? -1 : d->oid();
    }
    /// A committed first record of class C with the domain list; its key.
    template <class C> int32_t storedWith(const std::string& list, const std::set<std::string>& names) {
        SCOPED_TRACE(C::prstClassName());
        auto made = make<C>();
        EXPECT_NE(made, nullptr);
        if (made == nullptr)
            return -1;
        made->string(Generic<C>::text(1) + "domains=" + list + "\n");
        EXPECT_EQ(domainsOf(made->string()), shown<C>(names));
        made->commit(kPrstArgument, kPrstDBMode);
        return made->id().simpleID().pk();
    }
    /// The record of class C with the key shows the names, and refuses the list with one
    /// unknown name more.
    template <class C>
    void reloaded(int32_t key, const std::string& list, const std::set<std::string>& names) {
        SCOPED_TRACE(C::prstClassName());
        auto loaded = load<C>(key);
        ASSERT_NE(loaded, nullptr);
        EXPECT_EQ(domainsOf(loaded->string()), shown<C>(names));
        expectFailure([&] { loaded->string(Generic<C>::text(1) + "domains=" + list + ",d1000\n"); },
                      kCannot, "Domain 'd1000' does not exist.");
    }
    long long membershipRows(int32_t key, const std::string& table) {
        return count("SELECT COUNT(*) FROM qel_domain_id WHERE SRC_PK = " + std::to_string(key) +
                     " AND SRC_TABLE LIKE '%!_" + table + "' ESCAPE '!'");
    }
};

template <class C> class CPrstGenericDomainKeysTest : public GenericDomainKeys {};
using Classes = ::testing::Types<CPrstDomain, CPrstDomainGroup, CPrstKeyValue, CPrstDeviceAccount,
                                 CPrstUserAccount, CPrstRole>;
TYPED_TEST_SUITE(CPrstGenericDomainKeysTest, Classes);

TYPED_TEST(CPrstGenericDomainKeysTest, NamesAndDomainIdsResolveAndSurviveAReload) {
    using G = Generic<TypeParam>;
    for (const char* name : {"Lab", "Branch", kQuoted})
        this->storedDomain(std::string("name=") + name + "\n");
    const std::string lab = std::to_string(this->domainOID("Lab"));
    const std::string branch = std::to_string(this->domainOID("Branch"));
    ASSERT_NE(lab, "-1");
    ASSERT_NE(branch, "-1");
    // A domain whose name is Branch's id: the name is looked up before the id.
    this->storedDomain("name=" + branch + "\n");
    const std::vector<AcceptedDomainKeys> cases = acceptedDomainKeys(lab, branch);
    std::vector<std::pair<int32_t, std::set<std::string>>> kept;
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.keys);
        auto r = this->template make<TypeParam>();
        ASSERT_NE(r, nullptr);
        r->string(G::text(++n) + c.keys);
        EXPECT_EQ(domainsOf(r->string()), shown<TypeParam>(c.names));
        r->commit(kPrstArgument, kPrstDBMode);
        kept.emplace_back(r->id().simpleID().pk(), c.names);
    }
    for (const auto& [key, names] : kept)
        EXPECT_EQ(this->membershipRows(key, G::table()), static_cast<long long>(names.size()))
            << key;
    this->open();
    for (const auto& [key, names] : kept) {
        SCOPED_TRACE(key);
        auto loaded = this->template load<TypeParam>(key);
        ASSERT_NE(loaded, nullptr);
        EXPECT_EQ(domainsOf(loaded->string()), shown<TypeParam>(names));
    }
}

TYPED_TEST(CPrstGenericDomainKeysTest, ItemsThatNameNoDomainAreRefusedWithTheItem) {
    using G = Generic<TypeParam>;
    this->storedDomain("name=Lab\n");
    this->storedDomain("name=Branch\n");
    const std::string lab = std::to_string(this->domainOID("Lab"));
    std::string gone;
    {
        auto removed = this->storedDomain("name=Gone\n");
        gone = std::to_string(removed->oid());
        removed->remove();
        removed->commit(kPrstArgument, kPrstDBMode);
    }
    auto stored = this->template make<TypeParam>();
    stored->string(G::text(1) + "domains=Lab\n");
    stored->commit(kPrstArgument, kPrstDBMode);
    const int32_t key = stored->id().simpleID().pk();
    stored.reset();
    const long long memberships = this->count("SELECT COUNT(*) FROM qel_domain_id");
    const long long domains = this->count("SELECT COUNT(*) FROM qel_domains");
    const long long records = this->count("SELECT COUNT(*) FROM " + G::table());
    ASSERT_GT(memberships, 0);
    this->open();
    const std::string longName(5000, 'L');
    const std::vector<RefusedDomainKeys> cases = refusedDomainKeys(lab, gone);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.keys.substr(0, 80));
        auto made = this->template make<TypeParam>();
        expectFailure([&] { made->string(G::text(2) + c.keys); }, kCannot,
                      "Domain '" + c.item + "' does not exist.");
        auto loaded = this->template load<TypeParam>(key);
        ASSERT_NE(loaded, nullptr);
        expectFailure([&] { loaded->string(G::text(1) + c.keys); }, kCannot,
                      "Domain '" + c.item + "' does not exist.");
    }
    {
        // A name longer than the name column fails in the lookup, which names the column.
        auto made = this->template make<TypeParam>();
        expectFailure([&] { made->string(G::text(2) + "domains=Lab," + longName + "\n"); },
                      "Cannot fast select in table 'qel_domains'.",
                      "Cannot write column 'NAME' of table 'qel_domains'. (The value does not fit "
                      "the argument's type.)");
    }
    // Nothing was written, and the domains and their memberships are all there.
    EXPECT_EQ(this->count("SELECT COUNT(*) FROM qel_domain_id"), memberships);
    EXPECT_EQ(this->count("SELECT COUNT(*) FROM qel_domains"), domains);
    EXPECT_EQ(this->count("SELECT COUNT(*) FROM " + G::table()), records);
    this->open();
    auto loaded = this->template load<TypeParam>(key);
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(domainsOf(loaded->string()), shown<TypeParam>({"Administrators", "Lab"}));
}

// One list of 1,000 stored domains, over every class.
TEST_F(GenericDomainKeys, RecordsOfEveryClassKeepAListOfAThousandDomains) {
    // Thousands of small commits: the test database need not wait for the disk on each.
    stopWaitingForTheDisk();
    open();
    std::set<std::string> names{"Administrators"};
    const std::string list = storeNumberedDomains(
        1000, [&](const std::string& name) { storedDomain("name=" + name + "\n"); }, names);
    // Each name twice, the second time by its id: still one membership each.
    std::string twice = list;
    for (int i = 0; i < 1000; i += 97)
        twice += "," + std::to_string(domainOID("d" + std::to_string(i))) + ", d" +
                 std::to_string(i);
    // Under the sanitizers a list this long costs minutes per class: there the domain record
    // (the plain secured base) and the role (its own domain record) stand for the others.
#if defined(QEL_ASAN_BUILD)
    constexpr bool kEveryClass = false;
#else
    constexpr bool kEveryClass = true;
#endif
    auto eachClass = [&](auto&& visit) {
        visit(static_cast<CPrstDomain*>(nullptr));
        if (kEveryClass) {
            visit(static_cast<CPrstDomainGroup*>(nullptr));
            visit(static_cast<CPrstKeyValue*>(nullptr));
            visit(static_cast<CPrstDeviceAccount*>(nullptr));
            visit(static_cast<CPrstUserAccount*>(nullptr));
        }
        visit(static_cast<CPrstRole*>(nullptr));
    };
    std::vector<std::pair<int32_t, std::string>> kept;
    eachClass([&]<class C>(C*) {
        kept.emplace_back(storedWith<C>(twice, names), Generic<C>::table());
    });
    for (const auto& [key, table] : kept)
        EXPECT_EQ(membershipRows(key, table), 1001) << table;
    open();
    size_t next = 0;
    eachClass([&]<class C>(C*) { reloaded<C>(kept[next++].first, list, names); });
}

// A list resolved ahead of its changes: each distinct item once (leading blanks off), in list
// order, as the domain's id and type; nothing changes, and the first item that names no domain
// throws with the item.
TEST_F(GenericDomainKeys, AListResolvedAheadNamesEachDistinctItemOnceInListOrder) {
    storedDomain("name=Lab\n");
    storedDomain("name=Branch\n");
    const int32_t lab = domainOID("Lab");
    const int32_t branch = domainOID("Branch");
    auto r = make<CPrstKeyValue>();
    r->string(Generic<CPrstKeyValue>::text(1) + "domains=Branch\n");
    const std::string before = r->string();
    const CPrstSecuredObjectImpl& record = r->securedObject();
    const auto resolved = record.resolveDomains("Branch, Lab," + std::to_string(lab) +
                                                ",Branch,Observers,1,Administrators");
    std::vector<std::pair<int32_t, int32_t>> found;
    for (const auto& item : resolved)
        found.emplace_back(item.domain.id(), item.type);
    const std::vector<std::pair<int32_t, int32_t>> expected{
        {branch, CDomainID::Device}, {lab, CDomainID::Device}, {lab, CDomainID::Device},
        {1, CDomainID::UserRole},    {1, CDomainID::UserRole}, {0, CDomainID::UserRole}};
    EXPECT_EQ(found, expected);
    EXPECT_TRUE(record.resolveDomains("").empty());
    expectFailure([&] { (void)record.resolveDomains("Lab,d1000,Nowhere"); }, kCannot,
                  "Domain 'd1000' does not exist.");
    EXPECT_EQ(r->string(), before);
}

} // namespace
