// class_a/oodb_persistence/tests/CPrstDBSessionTest.cpp
#include "class_a/oodb_persistence/CPrstDBSession.h"

#include "class_a/oodb/CDBException.h"
#include "class_a/oodb_persistence/CPrstException.h"
#include "class_a/oodb_persistence/tests/support/PersistenceTestSupport.h"
#include "class_a/standard/tests/support/ExpectFailure.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <iterator>
#include <map>
#include <string>
#include <vector>

using namespace qel;
using namespace qel::test;

namespace {

// Unlike a fixture that starts connected, this one creates just the factory for sessions. Each
// test decides for itself which plug-ins exist, when the first session opens, and so when the
// controller connects.
class CPrstDBSessionTest : public PersistenceTest {
protected:
    void SetUp() override { meta = std::make_unique<TestMetaFactory>(&_master); }
    // The connection belongs to the controller, not to a session, so tests look here to see
    // whether a facade has been stored.
    CPrstController& controller() { return *meta->controller(); }
};

// The first open has three steps: find a plug-in that makes a facade, initialise the database
// through it, then hand over the configuration. The facade is stored in the controller, and later
// opens reuse it.
TEST_F(CPrstDBSessionTest, FirstOpenConnectsTheControllerThroughTheFirstDatabasePlugin) {
    TestFacadePlugin& plugin = addScriptedPlugin();
    // Added second and expected never to be asked: the search stops at the first plug-in that
    // delivers.
    TestFacadePlugin second([] { return std::make_unique<ScriptedFacade>(); });
    addPlugin(second);
    set("system.db.password", "never-shown");
    auto session = meta->createSession();
    EXPECT_FALSE(session->hasFacade());
    EXPECT_EQ(session->kind(), 6);
    EXPECT_EQ(session->prepareMode(), 512);
    EXPECT_EQ(session->databasePath(), _dir.path());
    session->open(30, false);
    EXPECT_TRUE(session->isOpen());
    EXPECT_EQ(session->schemaVersion(), 30);
    EXPECT_FALSE(session->sharedConnections());
    EXPECT_EQ(plugin.made, 1);
    EXPECT_EQ(second.made, 0);
    ASSERT_NE(facade, nullptr);
    // The version 30 and the unshared setting, recorded as 0, come from the arguments of open,
    // while the name and the path come from the settings. The configuration follows after the
    // initialisation has succeeded.
    EXPECT_EQ(facade->calls, (std::vector<std::string>{"initDatabase prst " + _dir.path() + " 30 0",
                                                       "setConfiguration"}));
    EXPECT_EQ(facade->configuration.get("system.db.name"), "prst");
    EXPECT_TRUE(controller().hasFacade());
    EXPECT_EQ(session->facade(), controller().facade());

    // Connected: another open only takes the controller's facade.
    session->open(31, true);
    auto later = meta->createSession();
    later->open(32, true);
    // Neither the versions 31 and 32 nor the changed sharing led to a new facade or another call,
    // so the database stays initialised with the values of the first open.
    EXPECT_EQ(plugin.made, 1);
    EXPECT_EQ(facade->calls.size(), 2u);
    EXPECT_EQ(later->facade(), controller().facade());
}

// The cause appears both as the reason of the exception and as an error line in the log, so it is
// on record even if a caller swallows the exception.
TEST_F(CPrstDBSessionTest, WithoutADatabasePluginOpeningFailsClearlyAndLogsWhy) {
    auto session = meta->createSession();
    const auto e = expectFailure<CDBException<12>>(
        [&] { session->open(30, true); }, "Unable to initialize database 'prst'.",
        "Unable to find a database plugin to support primary storage.");
    EXPECT_EQ(e.method(), "CPrstDBSession::_findDatabaseFacade");
    EXPECT_EQ(e.module(), "oodb_persistence");
    EXPECT_EQ(e.object(), session.get());
    EXPECT_EQ(_master.recorder.lines("oodb_persistence"),
              (std::vector<std::string>{
                  "(error) Unable to find a database plugin to support primary storage."}));
    EXPECT_FALSE(controller().hasFacade());
    // isOpen tells that open was called on this session, not that a database is connected; the
    // latter is the controller's hasFacade.
    EXPECT_TRUE(session->isOpen());
    // Anything that needs the facade fails with a clear exception instead of working on a null
    // pointer.
    expectFailure<CDBException<12>>([&] { session->facade(); }, "Unable to reach database 'prst'.",
                                    "The persistence set-up is not connected to a database.");
    expectFailure<CDBException<12>>([&] { session->setSchemaMap(CStringMap()); },
                                    "Unable to reach database 'prst'.",
                                    "The persistence set-up is not connected to a database.");
    // As the session counts as open, close gets as far as the missing connection and fails with
    // kind 14. A session that was never opened fails with kind 12 and another text.
    expectFailure<CDBException<14>>([&] { session->close(); },
                                    "Unable to close the database connection to 'prst'.",
                                    "The database is already closed.");
}

// Two ways for a plug-in to fail: an exception it throws reaches the caller unchanged, while a
// null facade is treated as if the plug-in were not there. Neither may leave a facade in the
// controller.
TEST_F(CPrstDBSessionTest, APluginThatThrowsOrHandsOutNothingLeavesTheControllerUnconnected) {
    // The return type is spelled out because the body only throws; it would otherwise be deduced
    // as void and not fit the factory.
    TestFacadePlugin throwing([]() -> std::unique_ptr<CIDBFacade> {
        QEL_THROW_STATIC(CException, "test", CMessage("No engine."), CMessage("Broken."));
    });
    addPlugin(throwing);
    auto session = meta->createSession();
    expectFailure([&] { session->open(30, true); }, "No engine.", "Broken.");
    EXPECT_FALSE(controller().hasFacade());

    // The session goes before the factory that made it.
    session.reset();
    meta.reset();
    // A plug-in that hands out no facade counts as none.
    test::TestController other;
    other.settings().set("system.db.path", _dir.path());
    other.settings().set("system.db.name", "prst");
    TestFacadePlugin empty([] { return std::unique_ptr<CIDBFacade>(); });
    CMasterController::PluginList pass{&empty};
    other.initializePlugins(pass);
    TestMetaFactory second(&other);
    auto unconnected = second.createSession();
    expectFailure<CDBException<12>>([&] { unconnected->open(30, true); },
                                    "Unable to initialize database 'prst'.",
                                    "Unable to find a database plugin to support primary storage.");
    // The plug-in was asked once and its null answer was noticed, so the failure does not come
    // from skipping it.
    EXPECT_EQ(empty.made, 1);
    EXPECT_FALSE(second.controller()->hasFacade());
}

// The facade is stored in the controller before it is initialised. A refusal therefore leaves it
// there, and the step after it, handing over the configuration, is not taken.
TEST_F(CPrstDBSessionTest, ARefusedInitialisationThrowsAndKeepsWhatWasStored) {
    // The plug-in is built by hand because the facade does not exist until open asks for it. The
    // refusal has to be scripted inside the factory, before the facade is handed over.
    _plugin = std::make_unique<TestFacadePlugin>([this] {
        auto made = std::make_unique<ScriptedFacade>();
        made->refused.insert("initDatabase");
        // Keeps a plain pointer for the checks below; ownership moves out with the returned
        // unique_ptr.
        facade = made.get();
        return made;
    });
    addPlugin(*_plugin);
    auto session = meta->createSession();
    const auto e = expectFailure<CDBException<12>>([&] { session->open(30, true); },
                                                   "Unable to initialize database 'prst'.",
                                                   "The operation failed.");
    // The failure is placed in the connecting step, which sets it apart from a failed search for a
    // plug-in even though both have the same kind and message.
    EXPECT_EQ(e.method(), "CPrstDBSession::_connectToOodb");
    EXPECT_TRUE(controller().hasFacade());
    EXPECT_EQ(facade->callsOf("setConfiguration").size(), 0u);
}

// The facade's own failure text replaces the general "The operation failed." as the reason, so
// whoever reads the error learns what stopped the database.
TEST_F(CPrstDBSessionTest, ARefusedInitialisationGivesTheFacadesAccountAsItsReason) {
    _plugin = std::make_unique<TestFacadePlugin>([this] {
        auto made = std::make_unique<ScriptedFacade>();
        made->refused.insert("initDatabase");
        made->failure = "The database server '127.0.0.1/3050' cannot be reached.";
        facade = made.get();
        return made;
    });
    addPlugin(*_plugin);
    auto session = meta->createSession();
    expectFailure<CDBException<12>>([&] { session->open(30, true); },
                                    "Unable to initialize database 'prst'.",
                                    "The database server '127.0.0.1/3050' cannot be reached.");
}

// Whatever the order in which sessions are made, opened or merely used, they end up with the one
// facade of the controller, and the database is initialised once.
TEST_F(CPrstDBSessionTest, SessionsMadeBeforeOrAfterTheConnectionShareTheControllersFacade) {
    addScriptedPlugin();
    auto first = meta->createSession();
    auto second = meta->createSession();
    first->open(30, false);
    // Made before the connection: takes the facade at its own open and on first use.
    second->open(30, false);
    EXPECT_TRUE(second->hasFacade());
    auto third = meta->createSession();
    EXPECT_TRUE(third->hasFacade()) << "made after the connection";
    EXPECT_FALSE(third->isOpen());
    // Having a facade is not enough to close: a session that was not opened itself refuses,
    // although the connection exists.
    expectFailure<CDBException<12>>([&] { third->close(); }, "Failed to close a database session.",
                                    "Internal error.");
    auto untouched = meta->createSession();
    // Asking for the facade is enough to pick it up, with no open beforehand.
    EXPECT_EQ(untouched->facade(), first->facade());
    EXPECT_EQ(facade->callsOf("initDatabase").size(), 1u);
}

// Closing is passed on to the facade each time, with the mode set to 0 before the database is
// closed. The session still counts as open and the controller keeps the facade, which is why a
// second close does the same again and a schema map can still be set.
TEST_F(CPrstDBSessionTest, CloseTellsTheFacadeEachTimeAndKeepsTheConnection) {
    addScriptedPlugin();
    auto session = meta->createSession();
    session->open(30, false);
    facade->calls.clear();
    session->close();
    session->close();
    EXPECT_EQ(facade->calls, (std::vector<std::string>{"setMode 0", "closeDatabase", "setMode 0",
                                                       "closeDatabase"}));
    EXPECT_TRUE(session->isOpen());
    EXPECT_TRUE(controller().hasFacade());
    session->setSchemaMap(CStringMap("a=b"));
    EXPECT_EQ(facade->calls.back(), "setSchemaMap");
}

TEST_F(CPrstDBSessionTest, CachesProxiesByExactNameWithoutOwningThem) {
    auto session = meta->createSession();
    // Made-up addresses that are never dereferenced. The cache may store, compare and return them,
    // but a session that used or deleted its proxies would crash here.
    auto* a = reinterpret_cast<CPrstDBProxy*>(0x10);
    auto* b = reinterpret_cast<CPrstDBProxy*>(0x20);
    EXPECT_TRUE(session->insertProxy("prst_top", a));
    // A name that is taken is refused and keeps its first proxy, so the caller must look at the
    // result to know whether its own proxy went in.
    EXPECT_FALSE(session->insertProxy("prst_top", b));
    EXPECT_TRUE(session->insertProxy("prst_base", b));
    EXPECT_EQ((*session)["prst_top"], a);
    EXPECT_EQ(session->proxyCount(), 2u);
    // The names come out sorted, not in the order of insertion.
    EXPECT_EQ(session->proxyNamesText(), "prst_base, prst_top");
    EXPECT_EQ(session->proxiesBegin()->first, "prst_base");
    EXPECT_EQ(session->removeProxy("unknown"), nullptr);
    // Names differ by case, and the index operator throws for a missing one. It does not insert an
    // empty entry, as a std::map would.
    const auto e = expectFailure<CPrstException<14>>(
        [&] { (*session)["PRST_TOP"]; }, "Cannot find a database proxy for prototype 'PRST_TOP'.",
        "No such proxy.");
    EXPECT_EQ(e.method(), "CPrstDBSession::operator[]");
    // Removal hands the pointer back, leaving it to the caller to dispose of the proxy.
    EXPECT_EQ(session->removeProxy("prst_top"), a);
    EXPECT_FALSE(session->hasProxy("prst_top"));
    EXPECT_EQ(session->findProxy("prst_base")->second, b);
    EXPECT_EQ(session->findProxy("prst_top"), session->proxiesEnd());
}

// Sixteen names are enough to have entries shifted in every direction while they are inserted and
// removed, so a cache that lost its order would fail some look-up here.
TEST_F(CPrstDBSessionTest, ARootSessionsManyProxiesStayFoundThroughInsertionsAndRemovals) {
    // The generic set-up's tables, handed to the cache out of name order.
    const std::vector<std::string> tables{
        "qel_user_accounts", "qel_domains",      "qel_sql_target_links", "qel_access_control",
        "qel_roles",         "qel_domain_mships", "qel_accounts",        "qel_snmp_query",
        "qel_domain_id",     "qel_keyvalues",    "qel_role_links",       "qel_domain_mships_links",
        "qel_address",       "qel_sql_arg",      "qel_capability",       "qel_secured_object"};
    auto session = meta->createSession();
    // Gives each index an address of its own, for example 0x130 for index 3, so a proxy returned
    // for the wrong name is noticed.
    const auto proxyOf = [](size_t i) { return reinterpret_cast<CPrstDBProxy*>(0x100 + 0x10 * i); };
    for (size_t i = 0; i < tables.size(); ++i)
        ASSERT_TRUE(session->insertProxy(tables[i], proxyOf(i))) << tables[i];
    // Each name is offered again with the address of index 99, 0x730, which belongs to none of
    // them. If one were accepted, the look-ups further down would show it.
    for (size_t i = 0; i < tables.size(); ++i)
        EXPECT_FALSE(session->insertProxy(tables[i], proxyOf(99))) << tables[i];
    std::vector<std::string> sorted = tables;
    std::sort(sorted.begin(), sorted.end());
    std::string text;
    for (const std::string& name : sorted)
        text += (text.empty() ? "" : ", ") + name;
    EXPECT_EQ(session->proxyNamesText(), text);
    for (size_t i = 0; i < tables.size(); ++i)
        EXPECT_EQ((*session)[tables[i]], proxyOf(i)) << tables[i];

    // Removing every other one leaves the rest where a look-up finds them.
    for (size_t i = 0; i < tables.size(); i += 2)
        EXPECT_EQ(session->removeProxy(tables[i]), proxyOf(i)) << tables[i];
    // The even indices are gone, so 8 of the 16 remain, and these are the odd ones.
    EXPECT_EQ(session->proxyCount(), tables.size() / 2);
    for (size_t i = 0; i < tables.size(); ++i)
        EXPECT_EQ(session->hasProxy(tables[i]), i % 2 == 1) << tables[i];
    // Near misses: a prefix of a cached name, a name one character longer, another case, the empty
    // name that sorts before all others, and one that sorts after them, where a search ends past
    // the last entry.
    for (const char* near : {"qel_domain", "qel_domains_", "QEL_ROLES", "", "zzz"})
        EXPECT_EQ(session->findProxy(near), session->proxiesEnd()) << '"' << near << '"';
    EXPECT_TRUE(session->insertProxy(tables[0], proxyOf(0)));
    EXPECT_EQ((*session)[tables[0]], proxyOf(0));
    // The entries compare by name first, and names are unique, so this checks the order of the
    // names after the removals and the new insertion.
    EXPECT_TRUE(std::is_sorted(session->proxiesBegin(), session->proxiesEnd()));
}

// What the cache should answer after each step, kept apart from it.
struct ProxyStep {
    // Find checks the answer, while Insert and Remove change the cache and must both succeed.
    enum Op { Find, Insert, Remove } op;
    const char* name;
    // For a removal it is the pointer that must be handed back.
    uintptr_t proxy; // inserted, or expected from a find (0: none)
};
// Each find follows a change around the last name found: a name inserted before it (moving it
// one place on), the last name removed, a name before it removed, a name put back with another
// proxy, names that differ from the last one only in case, length or the last character.
const ProxyStep kProxySteps[] = {
    {ProxyStep::Insert, "dhcp_bindings6", 0x60}, {ProxyStep::Insert, "dhcp_bindings4", 0x40},
    {ProxyStep::Find, "dhcp_bindings6", 0x60},   {ProxyStep::Find, "dhcp_bindings6", 0x60},
    {ProxyStep::Insert, "dhcp_apool4", 0xA4},    {ProxyStep::Find, "dhcp_bindings6", 0x60},
    {ProxyStep::Find, "dhcp_bindings4", 0x40},   {ProxyStep::Insert, "dhcp_abindings4", 0xB4},
    {ProxyStep::Find, "dhcp_bindings4", 0x40},   {ProxyStep::Find, "dhcp_bindings", 0},
    {ProxyStep::Find, "DHCP_BINDINGS4", 0},      {ProxyStep::Find, "dhcp_bindings5", 0},
    {ProxyStep::Find, "dhcp_bindings4 ", 0},     {ProxyStep::Find, "dhcp_bindings4", 0x40},
    {ProxyStep::Remove, "dhcp_bindings4", 0x40}, {ProxyStep::Find, "dhcp_bindings4", 0},
    {ProxyStep::Find, "dhcp_bindings6", 0x60},   {ProxyStep::Remove, "dhcp_abindings4", 0xB4},
    {ProxyStep::Find, "dhcp_bindings6", 0x60},   {ProxyStep::Insert, "dhcp_bindings4", 0x44},
    {ProxyStep::Find, "dhcp_bindings4", 0x44},   {ProxyStep::Remove, "dhcp_apool4", 0xA4},
    {ProxyStep::Find, "dhcp_bindings4", 0x44},   {ProxyStep::Remove, "dhcp_bindings4", 0x44},
    {ProxyStep::Remove, "dhcp_bindings6", 0x60}, {ProxyStep::Find, "dhcp_bindings6", 0},
    {ProxyStep::Find, "", 0},                    {ProxyStep::Insert, "", 0x01},
    {ProxyStep::Find, "", 0x01},                 {ProxyStep::Find, "dhcp_bindings6", 0},
};

// A look-up that remembers its last hit can go wrong in two ways: by position, when entries shift,
// and by name, when the entry is removed or replaced. Each step is therefore followed by a
// comparison with plain maps that have no such memory.
TEST_F(CPrstDBSessionTest, TheLastProxyFoundIsNeverAnsweredForAnotherNameOrAfterItsRemoval) {
    auto session = meta->createSession();
    // A second session caches the same names with other proxies; finds alternate between the two.
    auto other = meta->createSession();
    // One map for each session, changed in the same steps as the session it stands for.
    std::map<std::string, CPrstDBProxy*> expected, expectedOther;
    const auto proxy = [](uintptr_t value) { return reinterpret_cast<CPrstDBProxy*>(value); };
    // Turns a missing name into a null pointer, so found and missing names can be compared in one
    // expression.
    const auto found = [](CPrstDBSession& s, const std::string& name) {
        const auto it = s.findProxy(name);
        return it == s.proxiesEnd() ? nullptr : it->second;
    };
    // Looks up each expected name and compares the number of entries as well, so an entry too many
    // is noticed too.
    const auto agrees = [&](CPrstDBSession& s, const std::map<std::string, CPrstDBProxy*>& oracle) {
        for (const auto& [name, held] : oracle) {
            EXPECT_EQ(found(s, name), held) << name;
            EXPECT_EQ(s.hasProxy(name), true) << name;
        }
        EXPECT_EQ(s.proxyCount(), oracle.size());
    };
    for (size_t i = 0; i < std::size(kProxySteps); ++i) {
        const ProxyStep& step = kProxySteps[i];
        SCOPED_TRACE(std::to_string(i) + ": '" + step.name + "'");
        switch (step.op) {
        case ProxyStep::Insert:
            EXPECT_TRUE(session->insertProxy(step.name, proxy(step.proxy)));
            // The other session gets the address plus one, such as 0x61 beside 0x60. If the
            // sessions shared a remembered proxy, the alternating finds would return a value that
            // is off by one.
            EXPECT_TRUE(other->insertProxy(step.name, proxy(step.proxy + 1)));
            expected[step.name] = proxy(step.proxy);
            expectedOther[step.name] = proxy(step.proxy + 1);
            break;
        case ProxyStep::Remove:
            EXPECT_EQ(session->removeProxy(step.name), proxy(step.proxy));
            EXPECT_EQ(other->removeProxy(step.name), proxy(step.proxy + 1));
            expected.erase(step.name);
            expectedOther.erase(step.name);
            break;
        case ProxyStep::Find:
            // The second round asks again for a name that was just looked up, which is when a
            // remembered answer would be used.
            for (int twice = 0; twice < 2; ++twice) {
                EXPECT_EQ(found(*session, step.name), proxy(step.proxy));
                // Adding one to the 0 that stands for none would give a pointer to expect, so the
                // missing case is treated separately.
                EXPECT_EQ(found(*other, step.name), step.proxy != 0 ? proxy(step.proxy + 1)
                                                                     : nullptr);
            }
            if (step.proxy != 0) {
                EXPECT_EQ((*session)[step.name], proxy(step.proxy));
            } else {
                // The throwing access has to agree with the find, also for a name that was found a
                // moment ago and has since been removed.
                expectFailure<CPrstException<14>>(
                    [&] { (*session)[step.name]; },
                    "Cannot find a database proxy for prototype '" + std::string(step.name) +
                        "'.",
                    "No such proxy.");
            }
            break;
        }
        // The name just handled is the one remembered: every other name is still answered
        // as the oracle holds it, and the name itself again.
        EXPECT_EQ(found(*session, step.name),
                  expected.count(step.name) ? expected[step.name] : nullptr);
        agrees(*session, expected);
        // Comparing both sessions after each step also leaves a different last name behind, so the
        // next step does not start from the name it is about to use.
        agrees(*other, expectedOther);
    }
}

// Class names keep the order they were given in, unlike the sorted proxy names, and are matched
// exactly: another case, a trailing blank, a shortened name and the empty name are all unknown.
TEST_F(CPrstDBSessionTest, ClassListIsExactAndItsTextListsTheNamesInOrder) {
    auto session = meta->createSession();
    EXPECT_EQ(session->classNamesText(), "");
    session->setClassNames({"CPrstDomain", "CPrstRole", "CPrstAddressPool"});
    EXPECT_EQ(session->classNamesText(), "CPrstDomain, CPrstRole, CPrstAddressPool");
    EXPECT_TRUE(session->hasClass("CPrstRole"));
    for (const char* near : {"cprstrole", "CPrstRole ", "CPrstRol", ""})
        EXPECT_FALSE(session->hasClass(near)) << '"' << near << '"';
    // Setting the names again replaces the list; nothing is added to the old one.
    session->setClassNames({"One"});
    EXPECT_EQ(session->classNamesText(), "One");
}

// Whether case counts is a property of the map, so it has to be taken over along with the entries.
// Copying the entries alone would leave the session with the setting of its previous map.
TEST_F(CPrstDBSessionTest, AbbreviationsAreCopiedWithTheirCaseSetting) {
    auto session = meta->createSession();
    EXPECT_FALSE(session->classAbbreviations().exists("x"));
    // Built with true, the map ignores case, which is why "DOM" finds the entry stored as "dom".
    CStringMap blind(true);
    blind["dom"] = "CPrstDomain";
    session->setClassAbbreviations(blind);
    EXPECT_EQ(session->classAbbreviations().get("DOM"), "CPrstDomain");
    CStringMap exact("rol=CPrstRole");
    session->setClassAbbreviations(exact);
    EXPECT_FALSE(session->classAbbreviations().exists("dom")) << "the old content is replaced";
    // The case-blind setting of the first map is gone as well: "ROL" no longer finds "rol".
    EXPECT_FALSE(session->classAbbreviations().exists("ROL"));
    EXPECT_EQ(session->classAbbreviations().get("rol"), "CPrstRole");
}

} // namespace
