// class_a/prst_generic/tests/CPrstGenericInitializerTest.cpp
#include "class_a/prst_generic/CPrstGenericInitializer.h"

#include "class_a/oodb_persistence/CPrstPrototypeMaps.h"
#include "class_a/prst_generic/CPrstDeviceAccount.h"
#include "class_a/prst_generic/CPrstGenericObjectAbstractFactoryBase.h"
#include "class_a/prst_generic/CPrstSecuredObjectImpl.h"
#include "class_a/oodb_persistence/CIPrstDBProxyAbstractFactory.h"
#include "class_a/oodb_persistence/CPrstContext.h"
#include "class_a/oodb_persistence/CPrstController.h"
#include "class_a/oodb_persistence/CPrstDBSession.h"
#include "class_a/oodb_persistence/CPrstException.h"
#include "class_a/prst_generic/tests/support/GenericFirebirdTest.h"
#include "class_a/standard/tests/support/ExpectFailure.h"

#include <gtest/gtest.h>

#include <latch>
#include <thread>

using namespace qel;
using namespace qel::test;

namespace {

using Names = CPrstGenericInitializer::ClassNames;

// Each test starts with a context that has a controller and an initializer that has opened
// nothing. A successful init moves the controller's ownership to the initializer's meta factory,
// while the context keeps a plain pointer to it until the initializer is closed or destroyed.
class CPrstGenericInitializerTest : public GenericFirebirdTest {
protected:
    void SetUp() override {
        GenericFirebirdTest::SetUp();
        set("system.storage.path", _dir.path());
        // The context holds this as a raw pointer and init takes it over. If init refuses or is
        // not called, the pointer stays in the context and TearDown has to delete it.
        _context.setController(new CPrstController(&_master));
    }
    void TearDown() override {
        // This must come before the delete below. An initializer that took the controller over
        // frees it here and sets the context's pointer to null, so the delete then does nothing.
        // In the other order the controller would be freed twice.
        _initializer.reset();
        // A controller that no meta factory took over is still the test's.
        delete _context.controller();
        GenericFirebirdTest::TearDown();
    }
    // Fixes the arguments the tests do not vary. The 30 comes back as the session's
    // schemaVersion(). Mode 0 sets up the default class list, 1 opens a session without classes,
    // and 2 sets up exactly the classes in names. The returned session still belongs to the
    // initializer.
    CPrstDBSession* init(int32_t mode, Names names = {}) {
        return _initializer->init(&_context, mode, 0, 30, false, std::move(names));
    }
    // Works only while the initializer has a session: session() is null before a successful init,
    // and this dereferences it.
    CPrstAbstractFactory* roof() const { return _initializer->session()->abstractFactory(); }
    // The table names in the registry's own iteration order, which the tests compare as it is,
    // without sorting.
    std::vector<std::string> proxies() const {
        std::vector<std::string> names;
        for (const auto& [name, proxy] : roof()->proxyRegistry()->proxies())
            names.push_back(name);
        return names;
    }

    // Declared before the initializer so that it is destroyed after it: the initializer's
    // destructor still writes to the context when it clears the controller and session pointers.
    CPrstContext _context{nullptr};
    std::unique_ptr<CPrstGenericInitializer> _initializer =
        std::make_unique<CPrstGenericInitializer>();
};

TEST_F(CPrstGenericInitializerTest, RefusesAModeThatDoesNotFitTheListBeforeMakingAnything) {
    // Mode 2 needs a list and gets none. Modes 0 and 1 take no list and get one. Mode 7 is refused
    // although it comes with a list, so a list alone does not make a mode valid.
    const std::pair<int32_t, Names> cases[] = {
        {2, {}}, {0, {"CPrstRole"}}, {1, {"CPrstRole"}}, {7, {"CPrstDomain"}}};
    // One initializer goes through all four cases, so a refused init must leave no state behind
    // that would change the answer to the next.
    for (const auto& [mode, names] : cases) {
        const CException e = expectFailure(
            [&, mode = mode, &names = names] { init(mode, names); }, "Cannot execute persistent object initializer.",
            "Internal error.");
        EXPECT_EQ(e.module(), "prst_generic");
        EXPECT_EQ(e.method(), "CPrstGenericInitializer::init");
        EXPECT_EQ(_initializer->session(), nullptr) << mode;
        EXPECT_EQ(_initializer->controller(), nullptr);
        EXPECT_EQ(_initializer->metaFactory().get(), nullptr);
        EXPECT_EQ(_context.session(), nullptr);
        // The refusal comes before ownership moves, so the controller is still in the context and
        // still the caller's to free.
        EXPECT_NE(_context.controller(), nullptr);
    }
}

TEST_F(CPrstGenericInitializerTest, RefusesASecondInitAndAContextWithoutController) {
    // This init has to succeed, so that the next one is refused for the session already open and
    // not for its arguments, which are the same.
    init(1);
    CPrstDBSession* first = _initializer->session();
    expectFailure([&] { init(1); }, "Cannot execute persistent object initializer.",
                  "Internal error.");
    // The refused call must neither replace nor drop the running session.
    EXPECT_EQ(_initializer->session(), first);
    CPrstGenericInitializer other;
    // A context whose controller is null is refused just like a null context, with the same texts.
    // The mode is valid in both calls, so the context is the only reason left.
    CPrstContext empty(nullptr);
    expectFailure([&] { other.init(&empty, 1, 0, 30, false, {}); },
                  "Cannot execute persistent object initializer.", "Internal error.");
    expectFailure([&] { other.init(nullptr, 1, 0, 30, false, {}); },
                  "Cannot execute persistent object initializer.", "Internal error.");
    _initializer->close();
}

TEST_F(CPrstGenericInitializerTest, WithoutClassesOpensTheSessionAndLeavesNamesWithIt) {
    // Remembered before init, because close sets the context's pointer to null and the checks need
    // to show that the same controller object was handed on, not a copy.
    CPrstController* given = _context.controller();
    CPrstDBSession* session = init(1);
    ASSERT_NE(session, nullptr);
    EXPECT_EQ(session, _initializer->session());
    EXPECT_EQ(_context.session(), session);
    EXPECT_EQ(_initializer->controller(), given) << "the meta factory took the context's over";
    EXPECT_EQ(given->metaFactory(), _initializer->metaFactory().get());
    EXPECT_EQ(given->dbSession(), session);
    EXPECT_TRUE(session->isOpen());
    EXPECT_EQ(session->schemaVersion(), 30);
    EXPECT_TRUE(proxies().empty());
    // These names do not depend on the registered classes: the session lists all 13 although its
    // proxy registry is empty.
    EXPECT_EQ(session->classNamesText(),
              "account, user_account, domain, domain_group, access_control, "
              "user_access_control, keyvalue, sql_query, sql_query_group, snmp_query, "
              "snmp_query_group, capability, user_role");
    const CStringMap& meanings = session->classAbbreviations();
    EXPECT_EQ(meanings.size(), 21u);
    EXPECT_EQ(meanings.get("T"), "<Applies to current first-class object>");
    EXPECT_EQ(meanings.get("UR"), "user_role");
    EXPECT_EQ(meanings.get("I"), "ip_address");
    CStringMap aliases;
    CPrstGenericInitializer::_tableAliases(aliases, nullptr);
    EXPECT_EQ(aliases.size(), 20u);
    EXPECT_EQ(aliases.get("qel_address"), "I");

    // After close the initializer still has its meta factory, but the abstract factory in it is
    // gone, so roof() and proxies() must not be used from here on.
    _initializer->close();
    EXPECT_EQ(_context.controller(), nullptr) << "cleared, not the context's to delete";
    EXPECT_EQ(_context.session(), nullptr);
    EXPECT_EQ(_initializer->metaFactory().get()->abstractFactory(), nullptr);
}

TEST_F(CPrstGenericInitializerTest, DescribesOnlyTheListedGenericClassesWithTheirFolders) {
    set("system.storage.path", _dir.path("store"));
    // Mode 1 gives an open session with nothing registered, so the arguments collected below come
    // from the direct call alone.
    init(1);
    std::vector<CPrstProxyArgs> arguments;
    _initializer->_registerSchemas(
        &_context, arguments, {"CPrstRole", "cprstrole", "CPrstRule", "CPrstKeyValue", ""});
    // Five names give three tables. CPrstRole brings two, its own and its links, and CPrstKeyValue
    // brings one. The lower-case name, CPrstRule and the empty name add nothing and raise no error
    // at this step, so names are matched with their case.
    ASSERT_EQ(arguments.size(), 3u);
    EXPECT_EQ(arguments[0].prototype(), "qel_roles");
    EXPECT_EQ(arguments[1].prototype(), "qel_role_links");
    EXPECT_EQ(arguments[2].prototype(), "qel_keyvalues");
    // The folder depends on the class: the roles table lies under the database path, the key
    // values under the storage path.
    EXPECT_EQ(arguments[0].databasePath(), _master.databasePath());
    EXPECT_EQ(arguments[2].databasePath(), _master.storagePath());
    for (const CPrstProxyArgs& a : arguments)
        EXPECT_EQ(a.session(), _initializer->session());
}

TEST_F(CPrstGenericInitializerTest, AClassNoRegisteringMemberKnowsFailsAfterItsTablesAreSetUp) {
    // Unlike a mode that does not fit, an unknown class is noticed only after the session exists.
    // The caller is therefore left with an initializer that is partly set up and a context that
    // points into it.
    expectFailure<CPrstException<14>>([&] { init(2, {"CPrstNoSuch"}); },
                                      "Cannot find persistent object of type 'CPrstNoSuch'.",
                                      "No such persistent object.");
    // What init made stays with the initializer, whose destructor frees it.
    ASSERT_NE(_initializer->session(), nullptr);
    EXPECT_EQ(_context.session(), _initializer->session());
    EXPECT_TRUE(proxies().empty());
    // Destroyed without a close on purpose: the destructor alone must clear the context's
    // pointers, or they would dangle after a failed init.
    _initializer.reset();
    EXPECT_EQ(_context.controller(), nullptr);
    EXPECT_EQ(_context.session(), nullptr);
}

// With the host's whole catalogue, as the host's own database has it.
class CPrstGenericInitializerHostTest : public CPrstGenericInitializerTest {
protected:
    void SetUp() override {
        // Written ahead of the base set-up, so the catalogues are already in the directory when
        // that runs.
        writeHostCatalogues(_dir);
        CPrstGenericInitializerTest::SetUp();
    }
    // Ends whatever session the test still has by destroying its initializer. The reset in
    // TearDown then finds a null pointer and does nothing.
    void closeSetUps() override { _initializer.reset(); }
    long long count(const std::string& query) {
        const auto rows = tableRows(query);
        // A result that is not exactly one row becomes -1, which no COUNT(*) can return, so the
        // comparison fails instead of reading a row that is not there.
        return rows.size() == 1 ? std::stoll(rows[0]) : -1;
    }
    /// The keys of the built-in records and of the rows they own, by the records' ids.
    std::vector<std::string> builtInKeys() {
        // A domain's four keys are joined by slashes in the order record, secured object, name id,
        // memberships. The row domain|0|1/4/1/4 thus reads: id 0, record key 1, secured object 4,
        // name id 1, memberships 4. Sorting the first column in descending order puts groups
        // before domains.
        return tableRows(
            "SELECT 'group', G.OID, G.PK FROM qel_domain_groups G UNION ALL "
            "SELECT 'domain', D.OID, D.PK || '/' || D.SECURED_REF || '/' || D.NAME_ID_REF || '/' "
            "|| S.DOM_MEMBERSHIPS_REF FROM qel_domains D JOIN qel_secured_object S ON "
            "S.PK = D.SECURED_REF ORDER BY 1 DESC, 2");
    }
    // Leaves the primary keys out, so a record that was deleted and stored again under another key
    // still compares equal. Use builtInKeys() where the keys matter.
    std::vector<std::string> builtIns() {
        return tableRows("SELECT 'group', OID, NAME FROM qel_domain_groups UNION ALL "
                         "SELECT 'domain', OID, NAME FROM qel_domains ORDER BY 1 DESC, 2");
    }
};

const std::vector<std::string> kBuiltIns = {
    "group|0|All",           "group|1|Operators",     "group|2|Device Specific",
    "domain|0|Administrators", "domain|1|Observers", "domain|2|All devices"};
// The keys a new database gives them, the same on every host.
const std::vector<std::string> kBuiltInKeys = {
    "group|0|1",         "group|1|2",         "group|2|3",
    "domain|0|1/4/1/4", "domain|1|2/5/2/5", "domain|2|3/6/3/6"};

TEST_F(CPrstGenericInitializerHostTest, TheDefaultListSetsUpAProxyForEveryGenericTable) {
    // No storeBuiltIns() call follows: mode 0 stores the built-in records itself, which the row
    // checks after close rely on.
    init(0);
    EXPECT_EQ(proxies(),
              (std::vector<std::string>{
                  "qel_access_control", "qel_accounts", "qel_bi_domgrp_links", "qel_capability",
                  "qel_domain_groups", "qel_domain_id", "qel_domain_mships",
                  "qel_domain_mships_links", "qel_domain_name_id", "qel_domains",
                  "qel_keyvalues", "qel_query_groups", "qel_query_grp_links", "qel_role_links",
                  "qel_roles", "qel_secured_object", "qel_snmp_groups", "qel_snmp_grp_links",
                  "qel_snmp_query", "qel_sql_arg", "qel_sql_arg_links", "qel_sql_query",
                  "qel_sql_target", "qel_sql_target_links", "qel_user_access_control",
                  "qel_user_accounts"}));
    EXPECT_EQ(_initializer->session()->proxyCount(), 26u);
    _initializer->close();
    // A new database gets the built-in groups and domains, once however often it is set up.
    EXPECT_EQ(builtIns(), kBuiltIns);
    EXPECT_EQ(builtInKeys(), kBuiltInKeys);
    // Each round needs a new controller, since close cleared the context's pointer. The explicit
    // store returns 0 because it counts only the records it writes, and all six are already there.
    for (int again = 0; again < 2; ++again) {
        _context.setController(new CPrstController(&_master));
        _initializer = std::make_unique<CPrstGenericInitializer>();
        init(0);
        EXPECT_EQ(_initializer->storeBuiltIns(), 0);
        _initializer->close();
        EXPECT_EQ(builtIns(), kBuiltIns);
    }
    // Each built-in record is a secured record with its memberships (Administrators).
    EXPECT_EQ(count("SELECT COUNT(*) FROM qel_domains D JOIN qel_secured_object S ON "
                    "S.PK = D.SECURED_REF"),
              3);
}

TEST_F(CPrstGenericInitializerHostTest, OnlyTheDefaultListOrAnExplicitCallStoresTheBuiltIns) {
    // Registers the classes the built-in records need, yet stores none of them: the count below is
    // 0 until storeBuiltIns() is called.
    init(2, {"CPrstSecuredObjectImpl", "CPrstDomain", "CPrstDomainGroup"});
    _initializer->close();
    EXPECT_EQ(count("SELECT COUNT(*) FROM qel_domains"), 0);
    // A missing one is written again; the others stay as they are.
    _context.setController(new CPrstController(&_master));
    _initializer = std::make_unique<CPrstGenericInitializer>();
    init(2, {"CPrstSecuredObjectImpl", "CPrstDomain"});
    EXPECT_EQ(_initializer->storeBuiltIns(), 3) << "the domains only: groups are not registered";
    _initializer->close();
    // Row 0 gets a mark that would be lost if existing records were written again, and row 1 is
    // removed so that one domain is missing.
    isql("UPDATE qel_domains SET DESCRIPTION = 'kept' WHERE OID = 0; "
         "DELETE FROM qel_domains WHERE OID = 1; COMMIT;");
    _context.setController(new CPrstController(&_master));
    _initializer = std::make_unique<CPrstGenericInitializer>();
    init(2, {"CPrstSecuredObjectImpl", "CPrstDomain", "CPrstDomainGroup"});
    // Four are written: the three groups, which the run before could not store, and the deleted
    // domain 1. Domains 0 and 2 are found and left alone.
    EXPECT_EQ(_initializer->storeBuiltIns(), 4);
    _initializer->close();
    EXPECT_EQ(builtIns(), kBuiltIns);
    EXPECT_EQ(tableRows("SELECT DESCRIPTION FROM qel_domains WHERE OID = 0"),
              std::vector<std::string>{"kept"});
    // Without a session the call throws. It does not return 0, which would look like nothing
    // missing.
    CPrstGenericInitializer unopened;
    expectFailure([&] { unopened.storeBuiltIns(); },
                  "Cannot store the built-in domains and groups.",
                  "The initializer has no open session.");
}

// The form for a session made without an initializer stores the same, once.
TEST_F(CPrstGenericInitializerHostTest, TheSessionFormStoresWhatIsMissingAndNeedsASession) {
    init(2, {"CPrstSecuredObjectImpl", "CPrstDomain", "CPrstDomainGroup"});
    // Six are the three groups and three domains. The second call finds them all by then and
    // writes none.
    EXPECT_EQ(CPrstGenericInitializer::storeBuiltIns(&_context, _initializer->session()), 6);
    EXPECT_EQ(CPrstGenericInitializer::storeBuiltIns(&_context, _initializer->session()), 0);
    _initializer->close();
    EXPECT_EQ(builtIns(), kBuiltIns);
    // The session is null in both rounds, and the text is the same whether or not there is a
    // context.
    for (CPrstContext* context : {static_cast<CPrstContext*>(nullptr), &_context})
        expectFailure([&] { CPrstGenericInitializer::storeBuiltIns(context, nullptr); },
                      "Cannot store the built-in domains and groups.",
                      "No open session was given.");
}

} // namespace

namespace {

TEST_F(CPrstGenericInitializerTest, CreatesEveryRegisteredGenericClassByName) {
    init(2, {"CPrstSecuredObjectImpl", "CPrstDeviceAccount"});
    CPrstAbstractFactory* factory = roof();
    for (const char* name : {"CPrstSecuredObjectImpl", "CPrstDeviceAccount"}) {
        ASSERT_TRUE(factory->hasPrototype(name)) << name;
        std::unique_ptr<CPrstUserBase> made = factory->create(name, &_context);
        ASSERT_NE(made, nullptr) << name;
        EXPECT_EQ(made->userClassName(), name);
        // An object made by name is not yet stored: the record its own id points to, looked up by
        // that id's table, must still be new.
        EXPECT_TRUE(made->id().recordOf(made->id().simpleID().prototype())->isNew()) << name;
    }
    // Shows that the factory makes the derived class and not just a base object with the right
    // name. The temporary owner lives until the end of the statement, so the pointer is compared
    // with null and not kept.
    EXPECT_NE(dynamic_cast<CPrstDeviceAccount*>(
                  factory->create("CPrstDeviceAccount", &_context).get()),
              nullptr);
    // Names are matched exactly: another case, an unknown class and an empty name have no
    // prototype.
    for (const char* unknown : {"cprstsecuredobjectimpl", "CPrstNoSuch", ""})
        EXPECT_FALSE(factory->hasPrototype(unknown)) << unknown;
    _initializer->close();
}

} // namespace

namespace {

TEST_F(CPrstGenericInitializerTest, RegistersClassAndObjectPrototypesOfEachListedClass) {
    init(2, {"CPrstSecuredObjectImpl", "CPrstDeviceAccount"});
    // The cast to a reference throws if the registry has another type, so the test fails here and
    // does not go on with a null pointer.
    auto& registry = dynamic_cast<CPrstGenericObjectAbstractFactoryBase&>(*roof()->objectRegistry());
    std::vector<std::string> names;
    for (const auto& [name, prototype] : registry.prototypes())
        names.push_back(name);
    // The secured-object registration brings the memberships records' first.
    EXPECT_EQ(names, (std::vector<std::string>{"CPrstDeviceAccount", "CPrstDomainMemberships",
                                               "CPrstSecuredObjectImpl"}));
    // Two listed classes give three entries, because the memberships prototype comes along with
    // the secured object. The kept list follows the order of registration, whereas the map above
    // is read by name.
    ASSERT_EQ(registry.kept().size(), 3u);
    EXPECT_EQ(registry.kept()[0].get(), registry.prototypes().at("CPrstDomainMemberships").get())
        << "kept in registration order";
    EXPECT_EQ(registry.kept()[1].get(), registry.prototypes().at("CPrstSecuredObjectImpl").get());
    for (const auto& [name, prototype] : registry.prototypes()) {
        const CPrstUserBase* object = prototype->object();
        ASSERT_NE(object, nullptr) << name;
        EXPECT_EQ(object->instanceMode(), 0) << name;
        EXPECT_TRUE(object->isPersistent()) << name;
        EXPECT_TRUE(object->isPrototypeInstance()) << name;
        EXPECT_EQ(object->userClassName(), name);
    }
    // The default secured object must be the registered prototype itself, so the addresses are
    // compared, both as pointers to the common base.
    EXPECT_EQ(static_cast<const CPrstUserBase*>(registry.defaultSecuredObject().get()),
              registry.prototypes().at("CPrstSecuredObjectImpl")->object());
    auto& maps = roof()->prototypeMaps();
    // The device account is filed under its level, CPrstAccount. The other two prototypes do not
    // belong to that level, which leaves one entry.
    EXPECT_EQ(CPrstPrototypeMaps::prototypeMap<CPrstAccount>(maps).size(), 1u);
    EXPECT_NE(CPrstPrototypeMaps::prototypeMap<CPrstAccount>(maps).find("CPrstDeviceAccount"),
              CPrstPrototypeMaps::prototypeMap<CPrstAccount>(maps).end());
    // A second run keeps the first object prototype in the map and lists the second.
    const CPrstUserBase* first = registry.prototypes().at("CPrstDeviceAccount")->object();
    registry._callFunc("CPrstDeviceAccount");
    EXPECT_EQ(registry.prototypes().at("CPrstDeviceAccount")->object(), first);
    // The kept list grows from three to four while both maps still hold the first object, so
    // pointers taken from the maps before a repeated registration stay valid.
    EXPECT_EQ(registry.kept().size(), 4u);
    EXPECT_EQ(CPrstPrototypeMaps::prototypeMap<CPrstAccount>(maps).size(), 1u);
    _initializer->close();
}

} // namespace

namespace {

// Threads setting up on the same new database at once: each built-in record is written once,
// with the keys one set-up alone gives it (as a peer's database holds them), and no set-up
// fails because another wrote a record first.
TEST_F(CPrstGenericInitializerHostTest, SetUpsRacingOnANewDatabaseWriteEachBuiltInOnce) {
    // The threads use neither the fixture's initializer nor its context. The controller made in
    // SetUp is therefore taken over by no one, and TearDown deletes it.
    constexpr int kThreads = 4;
    // One slot per thread, sized before the threads start: each writes only its own element, so no
    // lock is needed.
    std::vector<std::string> failures(kThreads);
    std::vector<std::thread> threads;
    std::latch opened(kThreads);
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([&, t] {
            // An exception that leaves a thread's function ends the whole process, so a CException
            // is turned into text here and checked after the join.
            try {
                // Each thread has its own context, controller and initializer and shares only
                // _master. The initializer is declared last so that it is destroyed before the
                // context it clears.
                CPrstContext context(nullptr);
                context.setController(new CPrstController(&_master));
                CPrstGenericInitializer initializer;
                try {
                    initializer.init(&context, 2, 0, 30, false,
                                     {"CPrstSecuredObjectImpl", "CPrstDomain",
                                      "CPrstDomainGroup"});
                } catch (...) {
                    // A thread whose init fails must still count itself off, or the others would
                    // wait at the latch for ever. The rethrow takes the error to the outer
                    // handler, which records it.
                    opened.count_down();
                    throw;
                }
                // All sessions open before any stores.
                opened.arrive_and_wait();
                // The returned count is not checked, since the race decides which thread writes
                // which record. The rows are compared after the join instead.
                initializer.storeBuiltIns();
                initializer.close();
            } catch (CException& e) {
                failures[t] = e.text();
            }
        });
    // Joining comes before any check: it makes the threads' writes visible here and keeps the
    // latch and the failure texts alive while they are in use.
    for (std::thread& t : threads)
        t.join();
    // Expects an empty text from each thread. If one failed, the comparison prints its error at
    // that thread's index.
    EXPECT_EQ(failures, std::vector<std::string>(kThreads));
    EXPECT_EQ(builtIns(), kBuiltIns);
    // Names and ids alone would not show a set-up that lost the race and used up keys on the way.
    // The keys would, since later records would then have higher ones.
    EXPECT_EQ(builtInKeys(), kBuiltInKeys);
}

} // namespace
