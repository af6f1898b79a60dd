// class_a/oodb_persistence/tests/CPrstDBProxyTest.cpp
#include "class_a/oodb_persistence/CPrstDBProxy.h"
#include "class_a/oodb_persistence/PrstModes.h"

#include "class_a/oodb/CDBException.h"
#include "class_a/oodb/CDBRecordBatch.h"
#include "class_a/oodb/CDBTagNames.h"
#include "class_a/oodb_persistence/CPrstDefDBProxy.h"
#include "class_a/oodb_persistence/CPrstException.h"
#include "class_a/oodb_persistence/CPrstNoRecordException.h"
#include "class_a/oodb_persistence/CPrstSelectArgs.h"
#include "class_a/oodb_persistence/tests/support/PersistenceTestSupport.h"
#include "class_a/standard/tests/support/ExpectFailure.h"

#include <gtest/gtest.h>

using namespace qel;
using namespace qel::test;

namespace {

// Runs a CPrstDefDBProxy for the top table against a scripted facade that records each call as a
// line of text, so tests check the proxy by comparing those lines. Tests steer the facade through
// three of its members: `batches` queues the records it answers with, `refused` names operations
// that fail, and `refusedStatements` names precompiled statements that do not open.
class CPrstDBProxyTest : public PersistenceTest {
protected:
    // The order matters: the plug-in has to be known before the root session opens, since opening
    // is what asks a plug-in for a facade, and the proxy is built with a pointer to that open
    // session.
    void SetUp() override {
        addScriptedPlugin();
        openRootSession();
        proxy =
            std::make_unique<CPrstDefDBProxy>(topTable(), declaredTypes(topTable()), 0, root.get());
        CStringMap names;
        proxy->setUp(CPrstTableSeqNrPtr(new CPrstTableSeqNr(0)), 0, false, names);
        // Setting up the proxy already talks to the facade. Dropping those calls lets a test
        // compare the whole list with just what it caused itself.
        facade->calls.clear();
    }
    void TearDown() override {
        // The proxy holds a raw pointer to the root session, so it is destroyed before the base
        // class tears down what lies beneath it.
        proxy.reset();
        PersistenceTest::TearDown();
    }
    static CDBRecordBatch batchOf(std::initializer_list<CDBClonePtr> records) {
        CDBRecordBatch batch;
        for (const CDBClonePtr& record : records)
            batch.push_back(record);
        return batch;
    }
    // The count is passed as text, so that a test can also hand out values that are no valid
    // number.
    static CDBClonePtr countRecord(const std::string& count) {
        CDBClonePtr record = testRecord(topTable(), 0);
        (*record)["COUNT"] = count;
        return record;
    }

    // Created anew for each test, so open statements, failed statements and the last select never
    // carry over from one test to the next.
    std::unique_ptr<CPrstDefDBProxy> proxy;
    CDBRecordBatch batch;
};

// A key of -1 stands for all keys and becomes "T.PK >= 0"; other keys become an equality. A
// caller's where text is put in parentheses before the AND, so an OR inside it cannot widen the
// key condition.
TEST_F(CPrstDBProxyTest, WhereClausesSelectAllKeysOrOneAfterTheWhereText) {
    struct Case {
        int32_t key;
        const char* where;
        const char* clause;
    };
    // The last case shows that not every negative key means all: the smallest 32-bit value still
    // gives an equality. It is written as a subtraction because the literal 2147483648 does not
    // fit a 32-bit int. Key 0 is an ordinary key as well.
    const Case cases[] = {{-1, "", "T.PK >= 0"},
                          {7, "", "T.PK = 7"},
                          {-1, "A = 1", "(A = 1) AND (T.PK >= 0)"},
                          {7, "A = 1", "(A = 1) AND (T.PK = 7)"},
                          {0, "", "T.PK = 0"},
                          {-2147483647 - 1, "", "T.PK = -2147483648"}};
    for (const Case& c : cases)
        EXPECT_EQ(CPrstDBProxy::_whereClause(c.key, c.where), c.clause) << c.key << c.where;
}

// With depth 0, no where text and default arguments, select takes a precompiled statement instead
// of building SQL. The statement is opened on first use, and binding PK=-1 to a "greater than"
// statement covers the same keys as "T.PK >= 0".
TEST_F(CPrstDBProxyTest, SelectingEveryRecordRunsTheFastStatementThatSelectNextContinues) {
    EXPECT_TRUE(proxy->select(0, "", CPrstSelectArgs(), kPrstDBMode, batch, 25));
    EXPECT_EQ(facade->calls, (std::vector<std::string>{
                                 "isStatementOpen prst_top FAST_SELECT_PK_GT",
                                 "openStatement prst_top FAST_SELECT_PK_GT",
                                 "fastSelect FAST_SELECT_PK_GT 2 25 prst_top 2 args=PK=-1"}));
    // This flag is what selectNext follows: while it is set, the next page comes from
    // fastSelectNext on the open statement.
    EXPECT_TRUE(proxy->isFastSelectOpen());
    EXPECT_EQ(proxy->openFastSelect().statement(), "FAST_SELECT_PK_GT");
    facade->calls.clear();
    EXPECT_TRUE(proxy->selectNext(batch, 25));
    EXPECT_EQ(facade->calls,
              (std::vector<std::string>{"fastSelectNext FAST_SELECT_PK_GT 4 25 prst_top"}));

    // A plain select: selectNext follows the last select.
    facade->calls.clear();
    // A where text rules out the precompiled statement, so the select goes out as a plain one and
    // closes the fast path. selectNext then repeats the stored selection, here "(T.TOP_COUNT > 3)
    // AND (T.PK >= 0)", but with the sort recorded as selected_tag_sort in place of PK.
    EXPECT_TRUE(proxy->select(0, "T.TOP_COUNT > 3", CPrstSelectArgs(), kPrstDBMode, batch, 10));
    EXPECT_FALSE(proxy->isFastSelectOpen());
    EXPECT_TRUE(proxy->selectNext(batch, 10));
    EXPECT_EQ(facade->calls,
              (std::vector<std::string>{
                  "select prst_top 6 asc PK 10 prst_top where=(T.TOP_COUNT > 3) AND (T.PK >= 0)",
                  "selectNext prst_top 3 asc selected_tag_sort 10 prst_top where=(T.TOP_COUNT > "
                  "3) AND (T.PK >= 0)"}));
}

// A depth other than 0, here 3, turns a select into a traversal. Without a sort of its own it is
// ordered by ascending PK, and bounds that were not set reach the facade as -1..-1.
TEST_F(CPrstDBProxyTest, ATraversingSelectSortsByKeyUnlessToldAndPassesItsRange) {
    CPrstSelectArgs args("", "", "qel_links");
    args.setLowerBound(10);
    args.setUpperBound(19);
    // Key, where text, range and constraint are all given at once, to show that none displaces
    // another: key 5 lands in the where clause while 10..19 travels separately as the range.
    EXPECT_TRUE(proxy->selectByKey(5, 3, "T.A = 1", args, kPrstDBMode, batch, 50));
    CPrstSelectArgs sorted("desc", "TOP_NAME", "");
    EXPECT_TRUE(proxy->select(3, "", sorted, kPrstDBMode, batch, 50));
    EXPECT_EQ(facade->calls,
              (std::vector<std::string>{
                  "selectTraverse prst_top prst_top 6 3 asc PK 10..19 50 where=(T.A = 1) AND "
                  "(T.PK = 5) constraint=qel_links tag=FAST_SELECT_PK",
                  "selectTraverse prst_top prst_top 6 3 desc TOP_NAME -1..-1 50 where=T.PK >= 0 "
                  "constraint= tag=FAST_SELECT_PK"}));
    // selectNext continues the traversal.
    EXPECT_EQ(proxy->lastSelect().statement(), "prst_top");
    EXPECT_EQ(proxy->lastSelect().selection(), "T.PK >= 0");
    // From here on the facade turns traversals down. The proxy has to make an exception of that
    // refusal, with the facade's own account, "The operation failed.", as the reason.
    facade->refused.insert("selectTraverse");
    const auto e = expectFailure<CDBException<14>>(
        [&] { proxy->select(3, "", args, kPrstDBMode, batch, 50); },
        "Cannot execute select traverse from table 'prst_top'.", "The operation failed.");
    // The exception names the inner method that met the refusal, not the public select that the
    // caller used.
    EXPECT_EQ(e.method(), "CPrstDBProxy::_selectTraverse");
    EXPECT_EQ(e.file(), "class_a/oodb_persistence/CPrstDBProxy.cpp");
    EXPECT_EQ(e.object(), proxy.get());
}

// The caller allows 50 records, yet the facade is asked for 1, as a single key needs no more. The
// select is complete at once, so no fast select is left for selectNext to continue.
TEST_F(CPrstDBProxyTest, SelectByKeyRunsTheKeyStatementOnceAndLeavesNoFastSelectOpen) {
    EXPECT_TRUE(proxy->selectByKey(42, 0, "", CPrstSelectArgs(), kPrstDBMode, batch, 50));
    EXPECT_EQ(facade->calls.back(), "fastSelect SELECT_WITH_PRIMARY_KEY 6 1 prst_top 3 args=PK=42");
    EXPECT_FALSE(proxy->isFastSelectOpen());
    // Opening is remembered by the proxy: the key statement was opened during set-up, whose calls
    // were cleared, so a second opening would show up here.
    EXPECT_EQ(facade->callsOf("openStatement").size(), 0u) << "opened by the set-up";
}

// The last select is what selectNext continues. If a refused select left the earlier one in place,
// the next page would silently come from the wrong selection.
TEST_F(CPrstDBProxyTest, ARefusedPlainSelectForgetsTheLastSelect) {
    // Puts a successful select in place first, so that the empty selection seen after the refusal
    // is a real change and not the initial state.
    proxy->select(0, "A = 1", CPrstSelectArgs(), kPrstDBMode, batch, 10);
    EXPECT_EQ(proxy->lastSelect().selection(), "(A = 1) AND (T.PK >= 0)");
    facade->refused.insert("select");
    expectFailure<CDBException<14>>(
        [&] { proxy->select(0, "B = 2", CPrstSelectArgs(), kPrstDBMode, batch, 10); },
        "Cannot execute select in table 'prst_top'.", "The operation failed.");
    EXPECT_EQ(proxy->lastSelect().selection(), "");
    facade->refused.insert("selectNext");
    expectFailure<CDBException<14>>([&] { proxy->selectNext(batch, 10); },
                                    "Cannot select next in table 'prst_top'.",
                                    "The operation failed.");
}

// Creating by key asks for up to 2 records where selectByKey asks for 1. The second place is there
// to notice a duplicate key: with a limit of 1, two matches would look like one.
TEST_F(CPrstDBProxyTest, CreateWantsExactlyOneRecordOfTheKey) {
    CDBClonePtr found = testRecord(topTable(), 9);
    facade->batches.push_back(batchOf({found}));
    CDBClonePtr record;
    // The returned pointer and the output parameter both refer to the very record the facade
    // handed out.
    EXPECT_EQ(proxy->create(record, 9, kPrstDBMode), found);
    EXPECT_EQ(record, found);
    EXPECT_EQ(facade->calls.back(), "fastSelect SELECT_WITH_PRIMARY_KEY 6 2 prst_top 3 args=PK=9");

    // Two records for key 9 are reported as an inconsistency with their number, instead of the
    // first being picked.
    facade->batches.push_back(batchOf({testRecord(topTable(), 9), testRecord(topTable(), 9)}));
    auto e = expectFailure<CDBException<14>>(
        [&] { proxy->create(record, 9, kPrstDBMode); }, "Cannot create persistent object instance.",
        "Database inconsistency with 2 matches for <prst_top,9>.");
    EXPECT_EQ(e.method(), "CPrstDBProxy::create");
    // No batch is queued for key 10, so the facade succeeds with nothing and the count in the
    // message is 0. A refusal by the facade, as for key 11 below, is a different failure with
    // other texts.
    expectFailure<CDBException<14>>([&] { proxy->create(record, 10, kPrstDBMode); },
                                    "Cannot create persistent object instance.",
                                    "Database inconsistency with 0 matches for <prst_top,10>.");
    facade->refused.insert("fastSelect");
    expectFailure<CDBException<14>>(
        [&] { proxy->create(record, 11, kPrstDBMode); },
        "Cannot create a clone from an existing database record.",
        "Unable to find record with primary key 11 in table 'prst_top'.");
    // The output parameter is assigned only on success, so after three failures it still holds the
    // record found for key 9.
    EXPECT_EQ(record, found) << "failures leave the record alone";
}

// Callers often need to tell "no such record" from real trouble. That difference is carried by the
// dynamic type of the exception, so changing the message texts cannot break it.
TEST_F(CPrstDBProxyTest, NoRecordOfTheKeyIsToldByItsTypeNotByItsText) {
    // None of the key throws a type of its own (still a kind 14, with the same texts), which
    // foundNone knows with its table and key; several, or any other failure with the same
    // texts, is not "none".
    CDBClonePtr record;
    auto none = expectFailure<CPrstNoRecordException>(
        [&] { proxy->create(record, 10, kPrstDBMode); },
        "Cannot create persistent object instance.",
        "Database inconsistency with 0 matches for <prst_top,10>.");
    EXPECT_EQ(none.method(), "CPrstDBProxy::create");
    EXPECT_EQ(none.table(), "prst_top");
    EXPECT_EQ(none.key(), 10);
    EXPECT_TRUE(CPrstDBProxy::foundNone(none));
    // With a table and a key given, both must match those stored in the exception: <prst_top,10>
    // is accepted, while key 11 or another table is not.
    EXPECT_TRUE(CPrstDBProxy::foundNone(none, "prst_top", 10));
    EXPECT_FALSE(CPrstDBProxy::foundNone(none, "prst_top", 11));
    EXPECT_FALSE(CPrstDBProxy::foundNone(none, "prst_other", 10));
    // clone hands over ownership, hence the unique_ptr. The copy must be made by the derived
    // class, or foundNone would no longer recognise it.
    std::unique_ptr<CException> copy(none.clone());
    EXPECT_TRUE(CPrstDBProxy::foundNone(*copy, "prst_top", 10)) << "a copy keeps its type";
    // The type derives from CDBException<14>, so handlers written for that kind also catch it.
    EXPECT_NE(dynamic_cast<CDBException<14>*>(copy.get()), nullptr);

    facade->batches.push_back(batchOf({testRecord(topTable(), 9), testRecord(topTable(), 9)}));
    auto several = expectFailure<CDBException<14>>(
        [&] { proxy->create(record, 9, kPrstDBMode); }, "Cannot create persistent object instance.",
        "Database inconsistency with 2 matches for <prst_top,9>.");
    EXPECT_FALSE(CPrstDBProxy::foundNone(several));
    // Copying into the base type slices off the derived part. The texts stay equal and only the
    // type is lost, which is precisely the case that foundNone must answer with false.
    CDBException<14> sameTexts(none);
    EXPECT_EQ(sameTexts.reason().text(), none.reason().text());
    EXPECT_FALSE(CPrstDBProxy::foundNone(sameTexts));
    EXPECT_FALSE(CPrstDBProxy::foundNone(sameTexts, "prst_top", 10));
}

// The first failure to open comes from the facade as kind 1 of CDBException. Later uses are
// stopped by the proxy's own list of failed statements and throw a CPrstException, so a statement
// that cannot compile costs one attempt per proxy.
TEST_F(CPrstDBProxyTest, AStatementThatFailedToOpenIsRefusedForGoodWithoutAskingAgain) {
    // Refuses the opening of this one statement by name, unlike `refused`, which turns down a
    // whole facade operation whatever statement it is for.
    facade->refusedStatements.insert("FAST_SELECT_PK_LT");
    CStringMap arguments("PK=5");
    const auto first = expectFailure<CDBException<1>>(
        [&] { proxy->fastSelect("FAST_SELECT_PK_LT", arguments, 10, batch, kPrstDBMode, 2); },
        "Unable to open precompiled statement 'FAST_SELECT_PK_LT'.", "Statement does not compile.");
    EXPECT_EQ(first.method(), "CPrstDBProxy::fastSelect");
    EXPECT_EQ(proxy->failedStatements().count("FAST_SELECT_PK_LT"), 1u);
    // Cleared after the first attempt, so that an empty list further down proves the second
    // attempt never reached the facade.
    facade->calls.clear();
    // What the thread's exception facade held then is kept as the reason.
    const std::string reason =
        "Error when compiled: " + proxy->failedStatements().at("FAST_SELECT_PK_LT");
    expectFailure<CPrstException<1>>(
        [&] { proxy->fastSelect("FAST_SELECT_PK_LT", arguments, 10, batch, kPrstDBMode, 2); },
        "Precompiled statement FAST_SELECT_PK_LT, deemed unusable.", reason);
    EXPECT_TRUE(facade->calls.empty());
    // An unknown tag is a separate failure, with a kind of its own: there is no statement text to
    // open, so it is not a matter of compiling.
    expectFailure<CPrstException<14>>(
        [&] { proxy->fastSelect("NO_SUCH_TAG", arguments, 10, batch, kPrstDBMode, 2); },
        "Unable to find tag for precompiled statement 'NO_SUCH_TAG'.", "No such tag.");
}

// The reason stored for a failed statement is read from the thread's exception facade, so it can
// hold the text of a failure reported earlier and not only what the opening itself says.
TEST_F(CPrstDBProxyTest, FailedStatementsKeepTheTextsOfTheReportedFailures) {
    CException earlier;
    earlier.setMessage(CMessage("Token unknown."));
    // The exception is reported, not thrown. Reporting alone is enough to leave its text where the
    // proxy picks it up when the opening fails.
    earlier.report(_master.exceptionFacade());
    facade->refusedStatements.insert("FAST_SELECT_PK_LT");
    // This local batch hides the fixture's member of the same name.
    CDBRecordBatch batch;
    EXPECT_THROW(proxy->fastSelect("FAST_SELECT_PK_LT", CStringMap(), 1, batch, kPrstDBMode, 2),
                 CDBException<1>);
    EXPECT_EQ(proxy->failedStatements().at("FAST_SELECT_PK_LT"), "Token unknown.");
}

// The proxy keeps the specification of the running fast select so that _fastSelectNext can
// continue it. A derived value or a refused execution ends it, which shows as an empty statement
// name.
TEST_F(CPrstDBProxyTest, AFastSelectStaysOpenUntilAFailureOrADerivedValue) {
    // The keys are given as low then high, but the recorded call lists PK_HIGH first: arguments
    // come out in key order, not in the order of the text.
    CStringMap range("PK_LOW=1\nPK_HIGH=9");
    EXPECT_TRUE(proxy->fastSelect("FAST_SELECT_FWD_PK_RANGE", range, 5, batch, kPrstDBMode, 2));
    EXPECT_EQ(facade->calls.back(),
              "fastSelect FAST_SELECT_FWD_PK_RANGE 6 5 prst_top 2 args=PK_HIGH=9;PK_LOW=1");
    EXPECT_EQ(proxy->openFastSelect().statement(), "FAST_SELECT_FWD_PK_RANGE");
    // Two states are kept apart: openFastSelect holds the statement for any direct fastSelect,
    // while the flag is set by select's own fast path, so selectNext does not pick up a statement
    // that a caller ran directly.
    EXPECT_FALSE(proxy->isFastSelectOpen()) << "only select's own fast path is followed";
    EXPECT_TRUE(proxy->_fastSelectNext(5, batch));
    EXPECT_EQ(facade->calls.back(), "fastSelectNext FAST_SELECT_FWD_PK_RANGE 4 5 prst_top");

    // A derived value also runs through the facade's fastSelect, with a limit of 10, but is read
    // in one go. There is nothing to continue, so the open select is cleared.
    EXPECT_TRUE(proxy->fastDerived("SELECT_LARGEST_PRIMARY_KEY", CStringMap(), batch, kPrstDBMode));
    EXPECT_EQ(facade->calls.back(), "fastSelect SELECT_LARGEST_PRIMARY_KEY 6 10 prst_top 2 args=");
    EXPECT_EQ(proxy->openFastSelect().statement(), "");

    // Opens a select again, since the derived value has just closed the previous one and the
    // refusal below needs something to end.
    proxy->fastSelect("FAST_SELECT_PK", CStringMap("PK=3"), 1, batch, kPrstDBMode, 2);
    facade->refused.insert("fastSelect");
    expectFailure<CDBException<14>>(
        [&] { proxy->fastSelect("FAST_SELECT_PK", CStringMap("PK=3"), 1, batch, kPrstDBMode, 2); },
        "Cannot fast select in table 'prst_top'.", "The operation failed.");
    EXPECT_EQ(proxy->openFastSelect().statement(), "");
    // The same refused facade operation gives fastDerived a message of its own, so a log tells
    // which of the two was asked for.
    const auto e = expectFailure<CDBException<14>>(
        [&] { proxy->fastDerived("SELECT_LARGEST_PRIMARY_KEY", CStringMap(), batch, kPrstDBMode); },
        "Cannot derive column value in table 'prst_top'.", "The operation failed.");
    EXPECT_EQ(e.method(), "CPrstDBProxy::fastDerived");
    facade->refused.insert("fastSelectNext");
    // The underscore method leaves the failure to its caller as a false result, in contrast to the
    // fastSelect and fastDerived calls above, which throw.
    EXPECT_FALSE(proxy->_fastSelectNext(5, batch)) << "returned, not thrown";
}

// A leftover from an earlier argument map would show up in the recorded args. For example "PK=6"
// directly after "PK=5\nX=2" must be recorded without X, and the empty map must be recorded as
// plain "args=".
TEST_F(CPrstDBProxyTest, EachStatementWithoutRowsBindsItsOwnArgumentsWhateverTheLastOnesWere) {
    // The same keys again, fewer, others, as many others, none; then a select of its own keys.
    for (const char* arguments :
         {"PK=4\nX=1", "PK=5\nX=2", "PK=6", "PK=7\nY=3", "PK=8\nX=5", "", "PK=8"})
        proxy->execute("FAST_SELECT_PK_LT", CStringMap(arguments), kPrstDBMode);
    // Puts an execute between two fast selects of another statement, so that neither kind of call
    // can pass its arguments on to the other.
    proxy->fastSelect("FAST_SELECT_PK_GT", CStringMap("PK=1"), 5, batch, kPrstDBMode, 2);
    proxy->execute("FAST_SELECT_PK_LT", CStringMap("PK=9\nX=4"), kPrstDBMode);
    proxy->fastSelect("FAST_SELECT_PK_GT", CStringMap("PK=2"), 5, batch, kPrstDBMode, 2);
    EXPECT_EQ(facade->callsOf("execute"),
              (std::vector<std::string>{"execute FAST_SELECT_PK_LT 6 prst_top 3 args=PK=4;X=1",
                                        "execute FAST_SELECT_PK_LT 6 prst_top 3 args=PK=5;X=2",
                                        "execute FAST_SELECT_PK_LT 6 prst_top 3 args=PK=6",
                                        "execute FAST_SELECT_PK_LT 6 prst_top 3 args=PK=7;Y=3",
                                        "execute FAST_SELECT_PK_LT 6 prst_top 3 args=PK=8;X=5",
                                        "execute FAST_SELECT_PK_LT 6 prst_top 3 args=",
                                        "execute FAST_SELECT_PK_LT 6 prst_top 3 args=PK=8",
                                        "execute FAST_SELECT_PK_LT 6 prst_top 3 args=PK=9;X=4"}));
    EXPECT_EQ(facade->callsOf("fastSelect"),
              (std::vector<std::string>{"fastSelect FAST_SELECT_PK_GT 6 5 prst_top 2 args=PK=1",
                                        "fastSelect FAST_SELECT_PK_GT 6 5 prst_top 2 args=PK=2"}));
    // The execute in between ended the first fast select; the one run after it is open again.
    EXPECT_EQ(proxy->openFastSelect().statement(), "FAST_SELECT_PK_GT");
}

// Running a statement without rows ends whatever fast select was open, so _fastSelectNext cannot
// go on with a select that came before it.
TEST_F(CPrstDBProxyTest, AStatementWithoutRowsFetchesNothingAndEndsTheOpenFastSelect) {
    proxy->fastSelect("FAST_SELECT_PK_GT", CStringMap("PK=1"), 5, batch, kPrstDBMode, 2);
    facade->calls.clear();
    proxy->execute("FAST_SELECT_PK_LT", CStringMap("PK=4"), kPrstDBMode);
    // Its own kind of call: no select, no fetch.
    EXPECT_EQ(facade->callsOf("execute"),
              (std::vector<std::string>{"execute FAST_SELECT_PK_LT 6 prst_top 3 args=PK=4"}));
    EXPECT_TRUE(facade->callsOf("fastSelect").empty());
    EXPECT_EQ(proxy->openFastSelect().statement(), "");
    EXPECT_FALSE(proxy->isFastSelectOpen());
    // The mode is handed through as given: 2 is recorded here, against the 6 of kPrstDBMode above.
    proxy->execute("FAST_SELECT_PK_LT", CStringMap(), 2);
    EXPECT_EQ(facade->calls.back(), "execute FAST_SELECT_PK_LT 2 prst_top 3 args=");

    // Only a refusal of the execution refuses it.
    facade->refused.insert("fastSelect");
    EXPECT_NO_THROW(proxy->execute("FAST_SELECT_PK_LT", CStringMap("PK=4"), kPrstDBMode));
    // The assignment replaces the whole set, so fastSelect is allowed again and execute is the one
    // operation refused.
    facade->refused = {"execute"};
    const auto e = expectFailure<CDBException<14>>(
        [&] { proxy->execute("FAST_SELECT_PK_LT", CStringMap("PK=4"), kPrstDBMode); },
        "Cannot execute statement 'FAST_SELECT_PK_LT' in table 'prst_top'.",
        "The operation failed.");
    EXPECT_EQ(e.method(), "CPrstDBProxy::execute");
    // A statement that cannot be opened is refused as a select's is, without a facade call.
    facade->refusedStatements.insert("FAST_SELECT_PK");
    // With no operation refused any more, the failure that follows can only come from opening the
    // statement.
    facade->refused.clear();
    expectFailure<CDBException<1>>(
        [&] { proxy->execute("FAST_SELECT_PK", CStringMap(), kPrstDBMode); },
        "Unable to open precompiled statement 'FAST_SELECT_PK'.", "Statement does not compile.");
    // Cleared once more so that the final check covers the unknown tag by itself: it is turned
    // down before the facade hears of it.
    facade->calls.clear();
    expectFailure<CPrstException<14>>(
        [&] { proxy->execute("NO_SUCH_TAG", CStringMap(), kPrstDBMode); },
        "Unable to find tag for precompiled statement "
        "'NO_SUCH_TAG'.",
        "No such tag.");
    EXPECT_TRUE(facade->calls.empty());
}

// Argument maps in turn through one proxy: keys repeated with other values, fewer keys, keys
// whose order depends on case, repeated and case-equal keys, another separator.
struct ArgumentsCase {
    // The arguments as text, with one name=value pair between separators.
    const char* text;
    const char* separator;
};
// The maps come in pairs with equal keys and new values, so a proxy that merely updated its
// previous arguments would be caught by the second of a pair. The value 100000000000000000000 is
// larger than 64 bits can hold, so it must travel as text. The keys b and C sort as C, b by
// character code but as b, C when case is ignored.
const ArgumentsCase kArgumentsInTurn[] = {
    {"PK_LOW=1\nPK_HIGH=9", "\n"},
    {"PK_LOW=100000000000000000000\nPK_HIGH=2", "\n"},
    {"PK_LOW=3\nPK_HIGH=4", "\n"},
    {"PK_LOW=5", "\n"},
    {"b=1\nC=2", "\n"},
    {"b=3\nC=4", "\n"},
    {"PK=1\nPK=2", "\n"},
    {"PK=3\nPK=4", "\n"},
    {"pk=1\nPK=2", "\n"},
    {"pk=3\nPK=4", "\n"},
    {"PK_LOW=6;PK_HIGH=7", ";"},
    {"PK_LOW=8\nPK_HIGH=9", "\n"},
    {"", "\n"},
};

// The expected text is taken from a newly built specification and not spelled out. The order of
// keys and the treatment of repeated ones thus follow CDBSelectSpec itself, and the test checks
// just that the proxy's specification equals a fresh one.
TEST_F(CPrstDBProxyTest, EachFastSelectHandsTheFacadeExactlyItsOwnArguments) {
    for (const ArgumentsCase& c : kArgumentsInTurn) {
        SCOPED_TRACE(c.text);
        const CStringMap arguments(c.text, c.separator);
        CDBSelectSpec fresh;
        fresh.setArguments(arguments);
        ASSERT_TRUE(
            proxy->fastSelect("FAST_SELECT_FWD_PK_RANGE", arguments, 5, batch, kPrstDBMode, 2));
        EXPECT_EQ(facade->calls.back(), "fastSelect FAST_SELECT_FWD_PK_RANGE 6 5 prst_top 2 " +
                                            ScriptedFacade::arguments(fresh));
        const CDBSelectSpec& open = proxy->openFastSelect();
        EXPECT_EQ(ScriptedFacade::arguments(open), ScriptedFacade::arguments(fresh));
        // The separator does not appear in the recorded call, so it is compared separately; a map
        // with ";" between two with line breaks would otherwise go unnoticed.
        EXPECT_EQ(open.arguments().separator(), c.separator);
        EXPECT_EQ(open.statement(), "FAST_SELECT_FWD_PK_RANGE");
        // The remaining parts have to be those of a plain fast select each time: all fields, the
        // select kind, and neither selection nor constraint.
        EXPECT_EQ(open.fields(), "*");
        EXPECT_EQ(open.kind(), CDBSelectSpec::kSelect);
        EXPECT_TRUE(open.selection().empty());
        EXPECT_TRUE(open.constraint().empty());
    }
    // The open select's own arguments, handed back, stay as they are.
    ASSERT_TRUE(proxy->fastSelect("FAST_SELECT_FWD_PK_RANGE", CStringMap("PK_LOW=1\nPK_HIGH=9"), 5,
                                  batch, kPrstDBMode, 2));
    // The argument here may be the very map held in the proxy's open select. Clearing that select
    // before reading the argument would lose both values, and the recorded args would be empty.
    proxy->fastSelect("FAST_SELECT_FWD_PK_RANGE", proxy->openFastSelect().arguments(), 5, batch,
                      kPrstDBMode, 2);
    EXPECT_EQ(ScriptedFacade::arguments(proxy->openFastSelect()), "args=PK_HIGH=9;PK_LOW=1");
}

// selectEvery reads all pages of a statement and closes it, while fastSelect leaves its statement
// open. Alternating them on one proxy shows that neither disturbs the other's arguments or the
// record of what is open.
TEST_F(CPrstDBProxyTest, SelectsOfEveryRowAmongFastSelectsEachHandTheFacadeTheirOwnArguments) {
    // A fast select and a select of every row in turn, as a transaction's two look-ups of an
    // object run on one table; each with its own arguments, the last pair of other keys.
    const char* const turns[][2] = {
        {"FAST_SELECT_FWD_PK_RANGE", "PK_LOW=1\nPK_HIGH=9"}, {"FAST_SELECT_PK", "PK=3"},
        {"FAST_SELECT_FWD_PK_RANGE", "PK_LOW=2\nPK_HIGH=8"}, {"FAST_SELECT_PK", "PK=4"},
        {"FAST_SELECT_FWD_PK_RANGE", "PK_LOW=5"},            {"FAST_SELECT_PK", "PK_LOW=6\nX=7"}};
    for (size_t i = 0; i < std::size(turns); ++i) {
        const std::string tag = turns[i][0];
        const CStringMap arguments(turns[i][1]);
        SCOPED_TRACE(tag + " " + turns[i][1]);
        CDBSelectSpec fresh;
        fresh.setArguments(arguments);
        facade->calls.clear();
        // Even turns use fastSelect and odd ones selectEvery, matching the two columns of the
        // table above.
        if (i % 2 == 0) {
            ASSERT_TRUE(proxy->fastSelect(tag, arguments, 5, batch, kPrstDBMode, 2));
            EXPECT_EQ(facade->calls.back(),
                      "fastSelect " + tag + " 6 5 prst_top 2 " + ScriptedFacade::arguments(fresh));
            EXPECT_EQ(proxy->openFastSelect().statement(), tag);
            continue;
        }
        // Two pages, the second empty: every row of the first comes back.
        facade->batches = {batchOf({testRecord(topTable(), 1), testRecord(topTable(), 2)}),
                           CDBRecordBatch()};
        // The first page has 2 rows although 500 were allowed, and a second page is still fetched:
        // an empty page ends the reading, not a short one.
        const CDBRecordBatch rows = proxy->selectEvery(tag, arguments, kPrstDBMode);
        EXPECT_EQ(rows.size(), 2U);
        EXPECT_EQ(facade->callsOf("fastSelect"),
                  (std::vector<std::string>{
                      "fastSelect " + tag + " 6 500 prst_top 3 " + ScriptedFacade::arguments(fresh),
                      "fastSelectNext " + tag + " 4 500 prst_top"}));
        // No fast select stays open.
        EXPECT_FALSE(proxy->isFastSelectOpen());
        // Ended by selectEvery itself once it has all rows, so the next turn starts without an
        // open select.
        EXPECT_EQ(proxy->openFastSelect().statement(), "");
    }
    // A refused select of every row leaves no select open either.
    facade->refused.insert("fastSelectNext");
    facade->batches = {batchOf({testRecord(topTable(), 1)})};
    expectFailure<CDBException<14>>(
        [&] { proxy->selectEvery("FAST_SELECT_PK", CStringMap("PK=5"), kPrstDBMode); },
        "Cannot fast select in table 'prst_top'.", "The operation failed.");
    EXPECT_FALSE(proxy->isFastSelectOpen());
    EXPECT_EQ(proxy->openFastSelect().statement(), "");
}

// Opening comes before the open select is replaced. When opening fails, nothing has been executed,
// so the earlier select can still be continued; a refused execution, in contrast, does end it.
TEST_F(CPrstDBProxyTest, AStatementThatCannotOpenLeavesTheOpenFastSelectAsItWas) {
    ASSERT_TRUE(proxy->fastSelect("FAST_SELECT_FWD_PK_RANGE", CStringMap("PK_LOW=1\nPK_HIGH=9"), 5,
                                  batch, kPrstDBMode, 2));
    facade->refusedStatements.insert("FAST_SELECT_PK_LT");
    EXPECT_THROW(proxy->fastSelect("FAST_SELECT_PK_LT", CStringMap("PK=5"), 5, batch, kPrstDBMode, 2),
                 CDBException<1>);
    EXPECT_EQ(proxy->openFastSelect().statement(), "FAST_SELECT_FWD_PK_RANGE");
    // Checks the arguments as well as the name: PK=5 of the failed attempt must not have slipped
    // into the select that is still open.
    EXPECT_EQ(ScriptedFacade::arguments(proxy->openFastSelect()), "args=PK_HIGH=9;PK_LOW=1");
}

// With depth 0 the count is a plain one, and with depth 3 it goes through the traversing call.
// Both build their where clause as a select of all keys does and expect one record back.
TEST_F(CPrstDBProxyTest, CountsComeFromTheOneRecordWithACountColumn) {
    facade->batches.push_back(batchOf({countRecord("12")}));
    EXPECT_EQ(proxy->selectCount(0, "A = 1", "", 6), 12);
    EXPECT_EQ(facade->calls.back(),
              "selectCount prst_top 6 prst_top where=(A = 1) AND (T.PK >= 0) kind=2");
    // The last select is kept for counts too, and its kind, 2, tells it from a select of records.
    EXPECT_EQ(proxy->lastSelect().kind(), 2);
    facade->batches.push_back(batchOf({countRecord("3")}));
    EXPECT_EQ(proxy->selectCount(3, "", "qel_links", 6), 3);
    EXPECT_EQ(facade->calls.back(), "selectCountTraverse prst_top prst_top 6 3 where=T.PK >= 0 "
                                    "constraint=qel_links kind=2");

    // Answers that must not pass as a count, in order: no record, two records, a record without
    // the column, a word, 4294967296 (one more than the largest unsigned 32-bit value), a leading
    // blank and a leading zero. The last two show that the text has to be the number's exact form,
    // so a lenient conversion would not do.
    const std::vector<CDBRecordBatch> wrong = {CDBRecordBatch(),
                                               batchOf({countRecord("1"), countRecord("1")}),
                                               batchOf({testRecord(topTable(), 1)}),
                                               batchOf({countRecord("many")}),
                                               batchOf({countRecord("4294967296")}),
                                               batchOf({countRecord(" 3")}),
                                               batchOf({countRecord("03")})};
    for (const CDBRecordBatch& answer : wrong) {
        facade->batches.push_back(answer);
        // The facade call itself succeeded and its answer was unusable, hence a CPrstException. A
        // refused call, as below, throws a CDBException.
        const auto e = expectFailure<CPrstException<14>>(
            [&] { proxy->selectCount(0, "", "", 6); },
            "Cannot retrieve number of rows in table 'prst_top'.", "The operation failed.");
        EXPECT_EQ(e.method(), "CPrstDBProxy::_getCountResult");
    }
    facade->refused.insert("selectCount");
    expectFailure<CDBException<14>>([&] { proxy->selectCount(0, "", "", 6); },
                                    "Cannot select in table 'prst_top'.", "The operation failed.");
    // A refused count forgets the last select, just as a refused plain select does.
    EXPECT_EQ(proxy->lastSelect().selection(), "");
    facade->refused.insert("selectCountTraverse");
    expectFailure<CDBException<14>>([&] { proxy->selectCount(2, "", "", 6); },
                                    "Cannot select traverse count in table 'prst_top'.",
                                    "The operation failed.");
}

// A refused commit or rollback clears the modified flag all the same, whereas a refused refresh
// leaves it as it was. Code that catches the exception therefore cannot use the flag to find
// records whose commit failed.
TEST_F(CPrstDBProxyTest, RecordRefusalsThrowAndLeaveCommitsAndRollbacksUnmodified) {
    CDBClonePtr record = testRecord(topTable(), 8);
    EXPECT_TRUE(proxy->commit(record, kPrstDBMode));
    EXPECT_TRUE(proxy->refresh(record, kPrstCloneMode));
    EXPECT_TRUE(proxy->rollback(record, kPrstDBMode));
    EXPECT_EQ(facade->calls,
              (std::vector<std::string>{"commitClone 6 prst_top:8", "refreshClone 5 prst_top:8",
                                        "rollbackClone 6 prst_top:8"}));
    facade->refused = {"commitClone", "refreshClone", "rollbackClone"};
    // Set again before each refusal, because the refused commit and rollback each clear it.
    record->setModified(true);
    expectFailure<CDBException<14>>([&] { proxy->commit(record, kPrstDBMode); },
                                    "Cannot commit clone.",
                                    "Unable to commit record with primary key 8 in table "
                                    "'prst_top'.");
    EXPECT_FALSE(record->isModified());
    record->setModified(true);
    expectFailure<CDBException<14>>([&] { proxy->rollback(record, kPrstDBMode); },
                                    "Cannot roll back clone.",
                                    "Unable to roll back record with primary key 8 in table "
                                    "'prst_top'.");
    EXPECT_FALSE(record->isModified());
    record->setModified(true);
    expectFailure<CDBException<14>>([&] { proxy->refresh(record, kPrstDBMode); },
                                    "Cannot refresh clone.",
                                    "Unable to refresh record with primary key 8 in table "
                                    "'prst_top'.");
    // The changes in the record are still there, since the refresh did not overwrite them, and so
    // is the flag.
    EXPECT_TRUE(record->isModified());
    // A null record must reach the error path without being dereferenced; its key is then reported
    // as -1.
    expectFailure<CDBException<14>>([&] { proxy->commit(CDBClonePtr(), kPrstDBMode); },
                                    "Cannot commit clone.",
                                    "Unable to commit record with primary key -1 in table "
                                    "'prst_top'.");
}

// The flag is recorded as the last field of createTraverse and as the first of newRecord, so a
// call that dropped or swapped it would differ in the text.
TEST_F(CPrstDBProxyTest, NewRecordsKeepTheirTransientFlag) {
    EXPECT_TRUE(proxy->createTraverse(3, true, batch));
    EXPECT_TRUE(proxy->createTraverse(3, false, batch));
    proxy->newRecord(true);
    EXPECT_EQ(facade->calls,
              (std::vector<std::string>{"createTraverse prst_top FAST_SELECT_PK 1 3 transient=1",
                                        "createTraverse prst_top FAST_SELECT_PK 1 3 transient=0",
                                        "newRecord 1 prst_top"}));
    // A refusal is reported as a failure to create a nested record, with the public method as its
    // origin.
    facade->refused.insert("createTraverse");
    const auto e = expectFailure<CDBException<14>>(
        [&] { proxy->createTraverse(3, false, batch); }, "Cannot create new database records.",
        "Unable to create a new nested record in table 'prst_top'.");
    EXPECT_EQ(e.method(), "CPrstDBProxy::createTraverse");
}

// Two of the four notifications share the facade's signalTable and differ just in the number, 2
// after table work and 5 after a reload. The other two have facade calls of their own. The order
// of the list is the order of the calls.
TEST_F(CPrstDBProxyTest, TableWorkNotificationsReachTheFacade) {
    proxy->beforeTableWork(0, false);
    proxy->afterTableWork();
    proxy->afterReload();
    proxy->afterTableFailure();
    EXPECT_EQ(facade->calls,
              (std::vector<std::string>{"beforeTableWork prst_top 0 0", "signalTable prst_top 2",
                                        "signalTable prst_top 5", "afterTableFailure prst_top"}));
}

// Group names are compared exactly, case included, and an unknown group is answered with false
// instead of an exception.
TEST_F(CPrstDBProxyTest, TableGroupsComeFromTheControllersCatalogue) {
    EXPECT_TRUE(proxy->inTableGroup("tops"));
    EXPECT_TRUE(proxy->inTableGroup("all"));
    EXPECT_FALSE(proxy->inTableGroup("TOPS"));
    EXPECT_FALSE(proxy->inTableGroup("unknown"));
    // Another table's proxy in the same root session is not in "tops", so membership depends on
    // the table. It is never set up, which shows that the question needs no opened statements.
    CPrstDefDBProxy base(baseTable(), declaredTypes(baseTable()), 0, root.get());
    EXPECT_FALSE(base.inTableGroup("tops"));
}

} // namespace
