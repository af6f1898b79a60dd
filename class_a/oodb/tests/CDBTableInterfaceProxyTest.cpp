// class_a/oodb/tests/CDBTableInterfaceProxyTest.cpp
#include "class_a/oodb/CDBTableInterfaceProxy.h"
#include "class_a/oodb/CDBDataPtr.h"
#include "class_a/oodb/CDBException.h"
#include "class_a/oodb/CDBTagSpec.h"
#include "class_a/oodb/CDBTransNotify.h"
#include "class_a/oodb/CDBTransParam.h"
#include "class_a/oodb/CDBTransaction.h"
#include "class_a/oodb/tests/EngineFixture.h"
#include "class_a/standard/tests/support/ExpectFailure.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using qel::CDBException;
using qel::CDBTableInterfaceProxy;
using qel::CDBTransNotify;
using qel::CDBTransParam;
using qel::CException;
using qel::test::expectFailure;

// Drives createTransaction() of one table's proxy through a decision table, then checks
// notifications between tables, type and mode names, and the field accessors. A request combines a
// type, a mode and two flags; what comes of it also depends on the transaction the proxy holds and
// on the last one another table announced. The fixture's engine stands in for the database: tests
// set its answers beforehand and read its recorded calls afterwards. The proxy keeps its
// transaction and notification between requests, so the order of the calls matters throughout.
constexpr int kThrows = -1;
// Same value as kThrows, but used in the id column instead of the result column. It has to be
// tested before the id is cast to uint32_t, where -1 would turn into 4294967295.
constexpr int kNone = -1;
// Expected where a request without the explicit flag makes the proxy begin a transaction; the same
// kind of request with the flag set stays silent. Joining an announced transaction does not log it
// either.
const char* const kImplicit =
    "A database transaction has been implicitly created. This should be avoided.";
// Logged for a cursor upgrade requested without the explicit flag. The texts are compared as a
// whole, so a change of wording in the proxy has to be repeated here.
const char* const kUpgraded = "Database transaction is being implicitly upgraded to support a "
                              "cursor.";
// Belongs to a request for mode 0 while the announced transaction runs in mode 1. The proxy keeps
// the announced id 7 and mode 1 all the same and returns 2.
const char* const kRestartImplied = "Requested access mode is READ_WRITE_ACCESS, current is "
                                    "APPEND_ACCESS, implies a restart of the transaction.";

// The fields up to replace, apart from the name, set up the situation and the request; those from
// result on are what must hold afterwards. For instance, type 6 on transaction 100 with a granted
// upgrade returns 3 and keeps id 100, while the refused upgrade of type 5 returns 0 and logs
// nothing. A row that throws still states the id that must survive.
struct TransactionCase {
    const char* name;
    bool existing; // a transaction (id 100, mode 0) is begun first
    bool notified; // another table announced transaction 7 in mode 1
    bool fits;     // the existing transaction serves the request
    bool upgrade;  // what the engine's upgrade answers
    int32_t type;
    int32_t mode;
    bool isExplicit;
    bool replace;
    int32_t result; // kThrows: the request fails
    int32_t id;     // the transaction afterwards; kNone: none
    int32_t txMode;
    const char* log; // the one message logged, or none
    int32_t logLevel;
    const char* failure; // reason of the failure
};

// clang-format off
const TransactionCase kCases[] = {
    {"adapt rebinds the transaction",        true,  false, true,  false, 4, 3, false, false, 0, 100, 0, nullptr, 0, nullptr},
    {"adapt refits a misfit, keeping its id", true, false, false, false, 4, 3, false, true,  0, 100, 0, nullptr, 0, nullptr},
    {"type 0 restarts",                      true,  false, true,  false, 0, 0, false, false, 1, 101, 0, kImplicit, CException::Debug, nullptr},
    {"explicit type 2 restarts quietly",     true,  false, true,  false, 2, 2, true,  false, 1, 101, 2, nullptr, 0, nullptr},
    {"cursor upgrade refused",               true,  false, true,  false, 5, 0, false, false, 0, 100, 0, nullptr, 0, nullptr},
    {"cursor upgrade",                       true,  false, true,  true,  6, 0, false, false, 3, 100, 0, kUpgraded, CException::Debug, nullptr},
    {"explicit cursor upgrade",              true,  false, true,  true,  6, 0, true,  false, 3, 100, 0, nullptr, 0, nullptr},
    {"cursor refit keeps the old mode",      true,  false, false, true,  5, 2, true,  true,  3, 100, 0, nullptr, 0, nullptr},
    {"undefined type with a transaction",    true,  false, true,  false, 10, 0, false, false, kThrows, 100, 0, nullptr, 0, "Failed to continue transaction."},
    {"other types rebind",                   true,  false, true,  false, 7, 0, false, false, 0, 100, 0, nullptr, 0, nullptr},
    {"adapt joins the notified transaction", false, true,  true,  false, 4, 3, false, false, 0, 7,   1, nullptr, 0, nullptr},
    {"adapt alone reads",                    false, false, true,  false, 4, 3, false, false, 0, 100, 2, kImplicit, CException::Debug, nullptr},
    {"restart type joins, then restarts",    false, true,  true,  false, 1, 0, true,  false, 0, 100, 0, nullptr, 0, nullptr},
    {"restart type alone begins",            false, false, true,  false, 1, 0, false, false, 0, 100, 0, kImplicit, CException::Debug, nullptr},
    {"type 3 takes the notified id",         false, true,  true,  true,  3, 0, false, false, 2, 7,   1, kRestartImplied, CException::Warning, nullptr},
    {"explicit type 4 takes it quietly",     false, true,  true,  true,  4, 0, true,  false, 2, 7,   1, nullptr, 0, nullptr},
    {"type 3 notified, no upgrade",          false, true,  true,  false, 3, 0, false, false, 0, 7,   1, nullptr, 0, nullptr},
    {"type 5 alone begins implicitly",       false, false, true,  false, 5, 0, false, false, 4, 100, 0, kImplicit, CException::Debug, nullptr},
    {"type 9 joins without notification",    false, false, true,  false, 9, 0, false, false, 0, 0,   2, nullptr, 0, nullptr},
    {"undefined type without transaction",   false, false, true,  false, 10, 0, false, false, kThrows, kNone, 0, nullptr, 0, "Unable to continue transaction."},
    {"type 7 needs a transaction",           false, false, true,  false, 7, 0, false, false, kThrows, kNone, 0, nullptr, 0, "Unable to continue transaction."},
    {"type 8 needs a transaction",           false, false, true,  false, 8, 0, false, false, kThrows, kNone, 0, nullptr, 0, "Unable to continue transaction."},
    {"type 7 joins a notified one",          false, true,  true,  false, 7, 0, false, false, 0, 7,   1, nullptr, 0, nullptr},
};
// clang-format on

class TableInterfaceProxy : public qel::test::EngineFixture {
protected:
    CDBTableInterfaceProxy* proxy() { return registeredTable("T")->tableProxy(); }
};

// One proxy serves all rows, so each pass first undoes what the previous row left behind. A new
// row can go anywhere in the table as long as this reset covers the state it touches.
TEST_F(TableInterfaceProxy, CreateTransactionFollowsItsDecisionTable) {
    CDBTableInterfaceProxy* p = proxy();
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.name);
        // A row may end with a transaction in place, even one that failed. The setup below relies
        // on starting without one.
        p->deleteTransaction();
        // Back to nothing notified, read-only.
        p->onNotify(CDBTransNotify(1, nullptr, 2));
        // Needed because a notification outlasts its row: "adapt alone reads" follows directly on
        // a row that announced id 7, and would join that transaction instead of beginning 100.
        p->onNotify(CDBTransNotify(0, nullptr, 2));
        // The ids tell a kept transaction from a new one. An existing transaction takes 100, so a
        // restart shows as 101, while in a row without one the first transaction begun gets 100.
        engine.nextTransactionId = 100;
        engine.transactionFits = c.fits;
        engine.upgradeAnswer = c.upgrade;
        if (c.existing) {
            CDBTransParam first;
            first.setType(1);
            first.setExplicit(true);
            ASSERT_EQ(p->createTransaction(first), 0);
            ASSERT_EQ(p->transaction()->id(), 100u);
        }
        // The sender is null because a proxy ignores notifications that name itself as the sender.
        // No row sets both existing and notified.
        if (c.notified)
            p->onNotify(CDBTransNotify(7, nullptr, 1));
        // Measured after the setup, so that messages from preparing the row do not count as
        // messages of the request.
        const size_t logged = owner.log.entries().size();

        CDBTransParam param;
        param.setType(c.type);
        param.setMode(c.mode);
        param.setExplicit(c.isExplicit);
        param.setReplace(c.replace);
        // The reason tells whether a transaction was there ("Failed to continue") or not ("Unable
        // to continue"). The second text depends on the type alone: 10 is undefined, while 7 and 8
        // are valid types that need a transaction to exist.
        if (c.result == kThrows) {
            auto e = expectFailure<CDBException<12>>(
                [&] { p->createTransaction(param); }, c.failure,
                c.type == 10 ? "Undefined transaction type."
                             : "Requested transaction type assumes a transaction already exists.");
            EXPECT_EQ(e.method(), "CDBTableInterfaceProxy::createTransaction()");
        } else {
            EXPECT_EQ(p->createTransaction(param), c.result);
        }
        // Also runs after a throw: a failed request must neither drop transaction 100 nor create
        // one where there was none.
        if (c.id == kNone) {
            EXPECT_FALSE(p->hasTransaction());
        } else {
            ASSERT_TRUE(p->hasTransaction());
            EXPECT_EQ(p->transaction()->id(), static_cast<uint32_t>(c.id));
            EXPECT_EQ(p->transaction()->mode(), c.txMode);
        }
        const auto after = logSince(logged);
        if (c.log == nullptr) {
            // The streamed text is evaluated only if the check fails, so front() is not called on
            // an empty list.
            EXPECT_TRUE(after.empty()) << after.front().text;
        } else {
            ASSERT_EQ(after.size(), 1u);
            EXPECT_EQ(after[0].text, c.log);
            EXPECT_EQ(after[0].level, c.logLevel);
            EXPECT_EQ(after[0].module, "oodb");
        }
    }
}

// Type 9 with nothing announced leaves the proxy holding a transaction with id 0. The next request
// must not build on it: it is ended and deleted first, and only then is a real one begun, with id
// 100.
TEST_F(TableInterfaceProxy, ATransactionWithoutIdIsEndedBeforeTheRequest) {
    CDBTableInterfaceProxy* p = proxy();
    CDBTransParam join;
    join.setType(9);
    p->createTransaction(join);
    ASSERT_EQ(p->transaction()->id(), 0u);
    // Drops the calls recorded while joining, so that the first two entries belong to the second
    // request.
    engine.calls.clear();
    CDBTransParam next;
    next.setType(1);
    next.setExplicit(true);
    EXPECT_EQ(p->createTransaction(next), 0);
    ASSERT_GE(engine.calls.size(), 2u);
    EXPECT_EQ(engine.calls[0], "transaction.end");
    EXPECT_EQ(engine.calls[1], "transaction.delete");
    EXPECT_EQ(p->transaction()->id(), 100u);
}

TEST_F(TableInterfaceProxy, NotificationsOfTheSessionShareTheTransaction) {
    CDBTableInterfaceProxy* first = proxy();
    CDBTableInterfaceProxy* second = registeredTable("U")->tableProxy();
    // The session reaches tables through their prototypes' data pointers.
    qel::test::MemoryPrototype a("T", session()), b("U", session());
    a.setDataPointer(qel::CDBDataPtr(controller.accessor("T"), true, first));
    b.setDataPointer(qel::CDBDataPtr(controller.accessor("U"), true, second));
    // Without these two registrations the session has no way to the proxies, and a broadcast from
    // the first would not reach the second.
    session()->registerPrototype("T", &a);
    session()->registerPrototype("U", &b);

    // A notification from the sender itself changes nothing.
    first->onNotify(CDBTransNotify(9, first, 1));
    EXPECT_EQ(first->notification().id(), 0);

    // Type 8 fails when no transaction exists, so its success below shows that the broadcast alone
    // was enough to join transaction 7 in mode 1.
    first->broadcast(7, 1);
    EXPECT_EQ(second->notification().id(), 7);
    CDBTransParam param;
    param.setType(8);
    EXPECT_EQ(second->createTransaction(param), 0);
    EXPECT_EQ(second->transaction()->id(), 7u);
    EXPECT_EQ(second->transaction()->mode(), 1);

    // Id 0 announces the end: the joined table ends its transaction.
    first->broadcast(0, 2);
    EXPECT_FALSE(second->hasTransaction());
    EXPECT_EQ(second->notification().id(), 0);
    // The session was given the addresses of two local objects, so they have to be unregistered
    // before they go out of scope.
    session()->unregisterPrototype("T");
    session()->unregisterPrototype("U");
}

TEST_F(TableInterfaceProxy, TypeCodesModeNamesAndTableValues) {
    CDBTableInterfaceProxy* p = proxy();
    // Types 2, 5 and 6 have code 1, the rest 0; a number past the last type also gives 0 instead
    // of failing.
    for (int32_t type = 0; type <= 10; ++type)
        EXPECT_EQ(p->typeCode(type), (type == 2 || type == 5 || type == 6) ? 1 : 0) << type;
    EXPECT_EQ(p->typeCode(11), 0);
    EXPECT_EQ(p->modeName(0), "READ_WRITE_ACCESS");
    EXPECT_EQ(p->modeName(1), "APPEND_ACCESS");
    EXPECT_EQ(p->modeName(2), "READ_ONLY_ACCESS");
    EXPECT_EQ(p->modeName(3), "ADAPT_TO_ANY_ACCESS_NO_COMMIT");
    EXPECT_EQ(p->modeName(4), "ACCESS_MODE_NOT_FOUND");

    EXPECT_EQ(p->tableValue1(), 0); // no transaction, nothing notified
    // Asking for a table value now has a side effect: tableValue1() joins the announced
    // transaction, which the check for id 7 below confirms.
    p->onNotify(CDBTransNotify(7, nullptr, 1));
    // The notified transaction is joined first; its cursor statement must exist.
    qel::CDBTagSpec select;
    select.setStatement("SELECT * FROM <<TABLE>> WHERE (PK = ?) FOR UPDATE OF");
    // Text mode 0 lets the column names follow "FOR UPDATE OF"; without them the statement would
    // end in the middle of the clause.
    select.setTextMode(0);
    select.setCursorNumber(2);
    p->table()->create("SELECT_SINGLE_FOR_CURSOR", select);
    EXPECT_EQ(p->tableValue1(), 11);
    EXPECT_EQ(p->tableValue2(), 22);
    EXPECT_EQ(p->transaction()->id(), 7u);

    // Finishing within the transaction's mode ends it for the table.
    p->finishTransaction(0, 2);
    EXPECT_TRUE(p->hasTransaction()); // mode 0 does not cover mode 1
    // An equal mode is enough: 1 finishes a transaction in mode 1, where 0 did not. The engine is
    // told that the table's transaction ended.
    p->finishTransaction(1, 5);
    EXPECT_FALSE(p->hasTransaction());
    EXPECT_TRUE(engine.called("table.transactionEnded"));
}

// Without a current statement the accessors return null and the iterators form an empty range, so
// a loop over the fields runs zero times, while a caller of field() has to test the pointer.
TEST_F(TableInterfaceProxy, FieldsNeedACurrentStatement) {
    CDBTableInterfaceProxy* p = proxy();
    EXPECT_EQ(p->fields(), nullptr);
    EXPECT_EQ(p->field("PK"), nullptr);
    EXPECT_TRUE(p->fieldsBegin() == p->fieldsEnd());
}

} // namespace
