// class_a/oodb_persistence/tests/CPrstDefDBProxyTest.cpp
#include "class_a/oodb_persistence/CPrstDefDBProxy.h"
#include "class_a/oodb_persistence/PrstModes.h"

#include "class_a/oodb/CDBException.h"
#include "class_a/oodb/CDBRecordBatch.h"
#include "class_a/oodb/CDBTagNames.h"
#include "class_a/oodb_persistence/CPrstException.h"
#include "class_a/oodb_persistence/CPrstSelectArgs.h"
#include "class_a/oodb_persistence/tests/support/PersistenceTestSupport.h"
#include "class_a/standard/tests/support/ExpectFailure.h"

#include <gtest/gtest.h>

#include <filesystem>

using namespace qel;
using namespace qel::test;

namespace {

// Checks how a CPrstDefDBProxy files, opens and defers its table's statements, tests for write
// access and picks column converters. The tests run against a scripted facade, which records each
// call as a line of text and can be told to refuse a statement or to report chosen columns. A test
// makes a proxy with made(), often clears facade->calls, runs setUp() or an operation, and
// compares what was recorded with what the proxy now holds. All proxies of one test share the
// fixture's counter, which hands out the table sequence numbers.
class CPrstDefDBProxyTest : public PersistenceTest {
protected:
    // The plug-in is added before the root session opens; the tests then hand root to made() and
    // read facade, so both have to be ready when this returns.
    void SetUp() override {
        addScriptedPlugin();
        openRootSession();
    }
    // The proxy comes back without having been set up, so a test can look at its initial state.
    // The session is a plain pointer that stays the caller's; tests with a session of their own
    // declare it before the proxy, so it is destroyed after it.
    std::unique_ptr<CPrstDefDBProxy> made(CPrstDBSession* session, int32_t deferred = 0,
                                          const std::string& table = topTable()) {
        auto proxy =
            std::make_unique<CPrstDefDBProxy>(table, declaredTypes(table), deferred, session);
        return proxy;
    }
    // Passes an empty name map and the shared counter. The result is the proxy's own verdict: true
    // after a normal set-up, false when the write check requested by writeCheck fails.
    bool setUp(CPrstDefDBProxy& proxy, bool writeCheck = false) {
        CStringMap names;
        return proxy.setUp(counter, 0, writeCheck, names);
    }
    // Entries that are filed but not prepared are left out, so a size compared with this list
    // vouches for both.
    std::vector<std::string> registered(const CPrstDBProxy& proxy) const {
        std::vector<std::string> names;
        for (const auto& [name, entry] : proxy.openTags())
            if (entry.isPrepared())
                names.push_back(name);
        return names;
    }

    // Starting at 4 lets a test tell a number drawn from the counter from the -1 of a proxy not
    // yet set up, and from a plain zero.
    CPrstTableSeqNrPtr counter{new CPrstTableSeqNr(4)};
};

TEST_F(CPrstDefDBProxyTest, SetUpFilesTheStandardStatementsAndOpensThemInItsOrder) {
    auto proxy = made(root.get());
    // Before set-up there is no table number and no create tag, while the traverse tag is already
    // known. Set-up turns the first two into 4 and SELECT_WITH_PRIMARY_KEY.
    EXPECT_EQ(proxy->tableSequenceNumber(), -1);
    EXPECT_EQ(proxy->traverseTag(), "FAST_SELECT_PK");
    EXPECT_EQ(proxy->createTag(), "");
    facade->calls.clear();
    EXPECT_TRUE(setUp(*proxy));
    const std::string t = " prst_top";
    // The whole list is compared, so the order counts too: the table is attached and its columns
    // are read before the first of the 15 statements is opened, and setUpDone comes last.
    EXPECT_EQ(facade->calls,
              (std::vector<std::string>{
                  "attachTable prst_top " + _dir.path(), "columnTypes prst_top",
                  "tableColumns prst_top", "openStatement" + t + " SELECT_WITH_PRIMARY_KEY",
                  "openStatement" + t + " SELECT_LARGEST_PRIMARY_KEY",
                  "openStatement" + t + " SELECT_FOR_CURSOR",
                  "openStatement" + t + " SELECT_SINGLE_FOR_CURSOR",
                  "openStatement" + t + " UPDATE_LONG_USING_CURSOR",
                  "openStatement" + t + " UPDATE_SHORT_USING_CURSOR",
                  "openStatement" + t + " DELETE_LONG_USING_CURSOR",
                  "openStatement" + t + " DELETE_SHORT_USING_CURSOR",
                  "openStatement" + t + " FAST_SELECT_PK",
                  "openStatement" + t + " NEXT_PK_FROM_GENERATOR",
                  "openStatement" + t + " SET_PK_GENERATOR_VALUE",
                  "openStatement" + t + " INSERT_ALL_FIELDS",
                  "openStatement" + t + " INSERT_WITH_PRIMARY_KEY",
                  "openStatement" + t + " UPDATE_WITHOUT_CURSOR",
                  "openStatement" + t + " DELETE_WITHOUT_CURSOR", "setUpDone 1"}));
    EXPECT_EQ(proxy->tableSequenceNumber(), 4);
    EXPECT_EQ(proxy->createTag(), "SELECT_WITH_PRIMARY_KEY");
    EXPECT_TRUE(proxy->queuedTags().empty());
    // All 22 are made in the standard order (running numbers 1 to 22); all but
    // SELECT_PK_RANGE are registered, and after them the catalogue's statement of the table's
    // group, under its name, unopened.
    EXPECT_EQ(registered(*proxy).size(), 22u);
    // An assertion that ends the test, because the at() calls below would throw on a missing
    // entry.
    ASSERT_EQ(proxy->openTags().count("generic.count"), 1u);
    EXPECT_EQ(proxy->openTags().at("generic.count").seqNr(), 23);
    EXPECT_EQ(proxy->openTags().at("generic.count").spec().statement(), "select 1");
    EXPECT_EQ(proxy->openTags().at("generic.count").spec().tableSeqNr(), 4);
    EXPECT_EQ(proxy->openTags().count("SELECT_PK_RANGE"), 0u);
    int32_t number = 0;
    for (const CDBTagNames::StandardTag& row : CDBTagNames::standardTags()) {
        // Counted before the lookup, so a standard tag that is not registered still uses up its
        // number. That is why generic.count has number 23 although just 21 standard tags are
        // registered ahead of it.
        ++number;
        const auto it = proxy->openTags().find(row.tag);
        if (it == proxy->openTags().end())
            continue;
        SCOPED_TRACE(row.tag);
        EXPECT_EQ(it->second.seqNr(), number);
        const CDBTagSpec& spec = it->second.spec();
        EXPECT_EQ(spec.tag(), row.tag);
        EXPECT_EQ(spec.statement(), row.statement);
        EXPECT_EQ(spec.argNames(), row.argNames);
        EXPECT_EQ(spec.argTypes(), row.argTypes);
        EXPECT_EQ(spec.cursorNumber(), row.cursorNumber);
        EXPECT_EQ(spec.accessKind(), row.accessKind);
        EXPECT_EQ(spec.textMode(), row.textMode);
        EXPECT_EQ(spec.statementKind(), row.statementKind);
        EXPECT_EQ(spec.tableSeqNr(), 4);
    }
    // Guards the loop itself: with an empty standard table no check in it would have run.
    EXPECT_EQ(number, 22);
}

TEST_F(CPrstDefDBProxyTest, ThePrepareModeDecidesWhichCursorStatementsAreFiled) {
    // In alphabetical order, which is not the order of opening. Both result lists below are built
    // by walking this one, so the expected lists must keep the same order.
    const std::vector<std::string> cursorTags = {
        "DELETE_LONG_USING_CURSOR", "DELETE_SHORT_USING_CURSOR", "SELECT_FOR_CURSOR",
        "SELECT_SINGLE_FOR_CURSOR", "UPDATE_LONG_USING_CURSOR",  "UPDATE_SHORT_USING_CURSOR"};
    struct Mode {
        int32_t mode;
        std::vector<std::string> filed;
    };
    // Mode 256 files the three statements that work on a single or short record, 512 files all
    // six, and 6 files none of them.
    const Mode modes[] = {
        {256,
         {"DELETE_SHORT_USING_CURSOR", "SELECT_SINGLE_FOR_CURSOR", "UPDATE_SHORT_USING_CURSOR"}},
        {512, cursorTags},
        {6, {}},
    };
    for (const Mode& m : modes) {
        SCOPED_TRACE(m.mode);
        CPrstDBSession session(_dir.path(), meta->controller(), 6, m.mode);
        auto proxy = made(&session);
        // Cleared in each round, or the openings of the previous mode would be counted again.
        facade->calls.clear();
        setUp(*proxy);
        std::vector<std::string> filed;
        std::vector<std::string> opened;
        for (const std::string& tag : cursorTags) {
            if (proxy->openTags().count(tag) != 0)
                filed.push_back(tag);
            // The whole call text is compared, and each match is added. A statement opened twice
            // would therefore appear twice in opened and fail the comparison with m.filed.
            for (const std::string& call : facade->callsOf("openStatement"))
                if (call == "openStatement prst_top " + tag)
                    opened.push_back(tag);
        }
        EXPECT_EQ(filed, m.filed);
        EXPECT_EQ(opened, m.filed);
    }
}

TEST_F(CPrstDefDBProxyTest, DeferredOpeningWaitsForTheFirstOperationAndOpensOnce) {
    auto proxy = made(root.get(), 1);
    facade->calls.clear();
    setUp(*proxy);
    EXPECT_TRUE(facade->callsOf("openStatement").empty());
    // The same 15 statements that an immediate set-up opens, in the same order from front to back,
    // now wait in the queue.
    EXPECT_EQ(proxy->queuedTags().size(), 15u);
    EXPECT_EQ(proxy->queuedTags().front().name(), "SELECT_WITH_PRIMARY_KEY");
    EXPECT_EQ(proxy->queuedTags().back().name(), "DELETE_WITHOUT_CURSOR");

    // The fourth refuses: the queue stops there, once, and its statement fails when it runs.
    facade->refusedStatements.insert("SELECT_FOR_CURSOR");
    facade->calls.clear();
    // The first operation works off the queue. The refused opening is recorded as well, so three
    // calls appear and the twelve statements behind it are not tried; the refresh itself still
    // reaches the facade as the last call.
    proxy->refresh(testRecord(topTable(), 3), kPrstDBMode);
    EXPECT_EQ(facade->callsOf("openStatement"),
              (std::vector<std::string>{"openStatement prst_top SELECT_WITH_PRIMARY_KEY",
                                        "openStatement prst_top SELECT_LARGEST_PRIMARY_KEY",
                                        "openStatement prst_top SELECT_FOR_CURSOR"}));
    EXPECT_EQ(facade->calls.back(), "refreshClone 6 prst_top:3");
    facade->calls.clear();
    proxy->commit(testRecord(topTable(), 3), kPrstDBMode);
    // A second operation makes no openStatement call at all: neither the refused statement nor
    // those behind it are tried again.
    EXPECT_EQ(facade->calls, (std::vector<std::string>{"commitClone 6 prst_top:3"}));
}

TEST_F(CPrstDefDBProxyTest, AStatementTheFacadeRefusesFailsTheSetUp) {
    facade->refusedStatements.insert("FAST_SELECT_PK");
    auto proxy = made(root.get());
    // Without deferral the refusal surfaces in setUp() itself as a CDBException<14> that names
    // statement and table. Compare the deferred case, where the operation goes on.
    const auto e = expectFailure<CDBException<14>>([&] { setUp(*proxy); },
                                                   "Unable to open precompiled statement.",
                                                   "Statement FAST_SELECT_PK in table prst_top "
                                                   "is illegal.");
    EXPECT_EQ(e.method(), "CPrstDefDBProxy::_openIfReq");
    // The exception leaves set-up before its final step, so the facade is never told that the
    // table is ready.
    EXPECT_EQ(facade->callsOf("setUpDone").size(), 0u);
}

TEST_F(CPrstDefDBProxyTest, TheWriteTestMakesAndRemovesAFileBesideTheDatabase) {
    auto proxy = made(root.get());
    // The quote marks around the name must not reach the file name: quoted or not, the probe file
    // is the table name followed by zz.
    EXPECT_TRUE(proxy->writeDB("\"\"prst_top\""));
    EXPECT_FALSE(std::filesystem::exists(_dir.path("prst_topzz")));
    EXPECT_TRUE(proxy->writeDB("prst_top"));
    // Searches the whole folder for zz instead of one name, so a leftover whose name still carried
    // a quote mark would be found too.
    for (const auto& entry : std::filesystem::directory_iterator(_dir.path()))
        EXPECT_EQ(entry.path().filename().string().find("zz"), std::string::npos) << entry.path();
    EXPECT_TRUE(reported().empty());
}

TEST_F(CPrstDefDBProxyTest, TheWriteTestFollowsNoLinkInItsFilesPlace) {
    auto proxy = made(root.get());
    // The link points to a file that does not exist. Creating the probe through it would bring
    // that target into being, which the check on elsewhere would show.
    std::filesystem::create_symlink(_dir.path("elsewhere"), _dir.path("prst_topzz"));
    EXPECT_FALSE(proxy->writeDB("prst_top"));
    EXPECT_FALSE(std::filesystem::exists(_dir.path("elsewhere")));
    // Asks for the link itself, since exists() follows links and would answer false for a dangling
    // one. The failed test has to leave the link in place.
    EXPECT_TRUE(std::filesystem::is_symlink(_dir.path("prst_topzz")));
    EXPECT_EQ(reported().size(), 1u);
}

TEST_F(CPrstDefDBProxyTest, AFailedWriteTestIsReportedAndLeavesATableWithoutStatements) {
    // The folder is absent, so the probe file cannot be created and the write test fails with the
    // system's reason in its text.
    CPrstDBSession session(_dir.path("missing-folder"), meta->controller(), 6, 512);
    auto proxy = made(&session);
    EXPECT_FALSE(proxy->writeDB("\"prst_top\""));
    EXPECT_EQ(reported(), (std::vector<std::string>{"Unable to create or open database "
                                                    "'\"prst_top\"'. (No such file or "
                                                    "directory)"}));
    // Removes the report of the direct writeDB() call, so the single entry expected on the stack
    // below can come just from set-up.
    _master.exceptionFacade()->clear();
    facade->calls.clear();
    EXPECT_FALSE(setUp(*proxy, true));
    // With the write check failing, set-up switches the mode and goes no further: the table is not
    // attached and no statement is filed. The sequence number is taken all the same, so the table
    // still has its place in the count.
    EXPECT_EQ(facade->calls, (std::vector<std::string>{"setMode 2"}));
    EXPECT_TRUE(proxy->openTags().empty());
    EXPECT_EQ(proxy->tableSequenceNumber(), 4);
    const auto& stack = _master.exceptionFacade()->stack();
    ASSERT_EQ(stack.size(), 1u);
    EXPECT_EQ(stack.front().get()->method(), "CDBProxy::writeDB");
    EXPECT_NE(dynamic_cast<CPrstException<3>*>(stack.front().get()), nullptr);
}

TEST_F(CPrstDefDBProxyTest, ColumnsGetTheConvertersOfTheirDeclaredOrReportedType) {
    facade->columns["PK"] = CDBFieldType::dbTypeLong();
    facade->columns["TOP_NAME"] = CDBFieldType::dbTypeString();
    facade->columns["TOP_COUNT"] = CDBFieldType::dbTypeInt64(); // declared LONG
    facade->columns["ONLY_REPORTED"] = CDBFieldType::dbTypeDouble();
    facade->columns["NO_CONVERTER"] = CDBFieldType::dbTypeNumeric();
    auto proxy = made(root.get());
    setUp(*proxy);
    const auto& from = proxy->fromFunctor();
    const auto& fromConverters = proxy->fromConverters();
    EXPECT_EQ(fromConverters.size(), 28u);
    // Converters are compared by address, so the binding must use the very object held in the map
    // for that type. The declared LONG chooses the converter, while the reported 64-bit type
    // remains as the binding's type tag.
    EXPECT_EQ(from.converter("TOP_COUNT"), fromConverters.at(CDBFieldType::dbTypeLong()).get());
    EXPECT_EQ(from.bindings().at("TOP_COUNT").typeTag, CDBFieldType::dbTypeInt64())
        << "the width of the column is the table's";
    EXPECT_EQ(from.converter("ONLY_REPORTED"),
              fromConverters.at(CDBFieldType::dbTypeDouble()).get());
    EXPECT_EQ(from.converter("BASE_REF_CL"), fromConverters.at(CDBFieldType::dbTypeString()).get())
        << "declared but not reported";
    // A reported type without a converter still gets a binding, so callers must expect a null
    // converter for a column that exists.
    EXPECT_TRUE(from.hasColumn("NO_CONVERTER"));
    EXPECT_EQ(from.converter("NO_CONVERTER"), nullptr);
    EXPECT_EQ(proxy->toFunctor().converter("TOP_NAME"),
              proxy->toConverters().at(CDBFieldType::dbTypeString()).get());
    // More than the five columns reported above, because declared columns without a report, such
    // as BASE_REF_CL, are bound as well.
    EXPECT_EQ(from.bindings().size(), 7u);
}

} // namespace
