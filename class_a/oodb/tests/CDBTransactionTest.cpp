// class_a/oodb/tests/CDBTransactionTest.cpp
#include "class_a/oodb/CDBTransaction.h"
#include "class_a/oodb/CDBException.h"
#include "class_a/oodb/CDBPrecompiledStatement.h"
#include "class_a/oodb/CDBTagSpec.h"
#include "class_a/oodb/CDBTransNotify.h"
#include "class_a/oodb/CDBTransParam.h"
#include "class_a/oodb/tests/EngineFixture.h"
#include "class_a/standard/tests/support/ExpectFailure.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

using qel::CDBException;
using qel::CDBTransNotify;
using qel::CDBTransParam;
using namespace qel::test;

// Checks how a transaction picks its access mode and binds the statements named in its parameter.
// The fixture registers table T with three named statements, and make() builds a transaction on
// that table's proxy. The tests then change mode, select by name or reset, and look at the current
// statement and the bound set. Failed lookups are checked for what they leave behind as well as
// for their message. A separate test covers the notification object and the defaults of the
// parameter.
class Transaction : public qel::test::EngineFixture {
protected:
    // The names overlap on purpose: "SECON" begins both SECOND and SECONDARY, and SECOND begins
    // SECONDARY, so a prefix match would be noticed. Empty specs are enough because the tests look
    // statements up by name.
    Transaction() : proxy(registeredTable("T")->tableProxy()) {
        for (const char* name : {"FIRST", "SECOND", "SECONDARY"})
            proxy->table()->create(name, qel::CDBTagSpec());
    }
    std::unique_ptr<MemoryTransaction> make(const CDBTransParam& param) {
        return std::make_unique<MemoryTransaction>(&engine, proxy, param);
    }
    qel::CDBTableInterfaceProxy* proxy;
};

TEST_F(Transaction, AccessModesFollowTheirRules) {
    CDBTransParam param;
    param.setMode(3);
    auto t = make(param);
    // Mode 3 is stored as 2, both through the parameter and through setMode(), so mode() does not
    // return what was set.
    EXPECT_EQ(t->mode(), 2);
    t->setMode(3);
    EXPECT_EQ(t->mode(), 2);
    // In mode 2 the transaction accepts 2 and 3 but refuses 0, 1 and 4.
    for (int32_t mode : {0, 1, 3})
        EXPECT_EQ(t->acceptsMode(mode), mode == 3) << mode;
    EXPECT_TRUE(t->acceptsMode(2));
    EXPECT_FALSE(t->acceptsMode(4));
    // From mode 0 or 1 every value tried is accepted, including 4, which mode 2 refuses.
    for (int32_t current : {0, 1}) {
        t->setMode(current);
        for (int32_t mode = 0; mode <= 4; ++mode)
            EXPECT_TRUE(t->acceptsMode(mode)) << current << " " << mode;
    }
    t->setMode(1);
    // Covering is narrower than accepting: in mode 1 the transaction accepts 0 but does not cover
    // it.
    EXPECT_FALSE(t->coversMode(0));
    EXPECT_TRUE(t->coversMode(1));
    EXPECT_TRUE(t->coversMode(2));
}

TEST_F(Transaction, BindsTheNamedStatementsByCursor) {
    CDBTransParam empty;
    empty.setReplace(false);
    auto none = make(empty);
    EXPECT_EQ(none->currentStatement(), nullptr);
    EXPECT_TRUE(none->statements().empty());
    EXPECT_FALSE(none->replaceFlag());

    CDBTransParam param;
    // Cursor 9 is set before cursor 2, yet FIRST becomes the current statement, so the lower
    // number decides and not the order of the calls.
    param.setStatement(9, "SECOND");
    param.setStatement(2, "FIRST");
    param.setReplace(true);
    auto t = make(param);
    EXPECT_EQ(t->currentStatement(), proxy->table()->findStmnt("FIRST"));
    EXPECT_EQ(t->statements().size(), 2u);
    EXPECT_TRUE(t->replaceFlag());

    // The name form matches exactly: a name's beginning selects nothing.
    expectFailure<CDBException<5>>([&] { t->_setTransaction("SECON", true); },
                                   "Failed to select precompiled statement 'SECON'.",
                                   "No such statement.");
    // The failed selection leaves the earlier current statement in place, unlike a failed reset().
    EXPECT_EQ(t->currentStatement(), proxy->table()->findStmnt("FIRST"));
    EXPECT_TRUE(t->_setTransaction("SECOND", true));
    EXPECT_EQ(t->currentStatement(), proxy->table()->findStmnt("SECOND"));
    // The link runs both ways: the statement also points back to the transaction that selected it.
    EXPECT_EQ(t->currentStatement()->transaction(), t.get());
    EXPECT_TRUE(engine.called("transaction.begin mode=0 code=0"));
}

TEST_F(Transaction, AnUnknownNameBindsNothing) {
    for (const char* unknown : {"MISSING", ""}) {
        SCOPED_TRACE(unknown);
        CDBTransParam param;
        // A valid statement at a lower cursor number does not help: one unknown name makes the
        // whole construction fail.
        param.setStatement(1, "FIRST");
        param.setStatement(5, unknown);
        auto e = expectFailure<CDBException<5>>(
            [&] { make(param); },
            std::string("Unable to find precompiled statement '") + unknown + "'.",
            "No such statement.");
        EXPECT_EQ(e.method(), "CDBTransaction::_setTransaction");
    }
    CDBTransParam good;
    good.setStatement(1, "FIRST");
    auto t = make(good);
    CDBTransParam bad;
    bad.setStatement(1, "MISSING");
    // A failed reset() does not restore the old binding. The transaction had FIRST bound before
    // and ends with no statements and no current one.
    expectFailure<CDBException<5>>([&] { t->reset(bad); },
                                   "Unable to find precompiled statement 'MISSING'.",
                                   "No such statement.");
    EXPECT_TRUE(t->statements().empty());
    EXPECT_EQ(t->currentStatement(), nullptr);
    // Reading an absent cursor number adds it with an empty name, which is refused too.
    CDBTransParam read;
    EXPECT_EQ(read.statement(4), "");
    EXPECT_EQ(read.statements().size(), 1u);
}

TEST(CDBTransNotify, StartsReadOnlyWithoutIdAndFillsAParameter) {
    CDBTransNotify notify;
    EXPECT_EQ(notify.id(), 0);
    EXPECT_EQ(notify.mode(), 2);
    EXPECT_EQ(notify.sender(), nullptr);
    CDBTransParam param;
    // All three values differ from those of the notification. After the call the id has gone from
    // 9 to 0 and the mode from 1 to 2, while the type is still 4, so only the id and the mode are
    // filled in.
    param.setType(4);
    param.setId(9);
    param.setMode(1);
    notify.fillParam(param);
    EXPECT_EQ(param.id(), 0);
    EXPECT_EQ(param.mode(), 2);
    EXPECT_EQ(param.type(), 4);
    CDBTransParam fresh;
    EXPECT_EQ(fresh.type(), 10);
    EXPECT_EQ(fresh.mode(), 0);
    EXPECT_FALSE(fresh.replace());
    EXPECT_FALSE(fresh.isExplicit());
}

} // namespace
