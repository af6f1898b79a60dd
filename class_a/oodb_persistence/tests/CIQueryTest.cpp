// class_a/oodb_persistence/tests/CIQueryTest.cpp
#include "class_a/oodb_persistence/CIQuery.h"

#include "class_a/oodb/CDBRecordBatch.h"
#include "class_a/oodb_persistence/CPrstID.h"
#include "class_a/oodb_persistence/CPrstIDFactory.h"
#include "class_a/oodb_persistence/CPrstSelectArgs.h"
#include "class_a/oodb_persistence/tests/support/PersistenceTestClasses.h"

#include <gtest/gtest.h>

using namespace qel;

namespace {

class Query : public CIQuery {
public:
    using CIQuery::CIQuery;
    bool restartWhenExhausted() override { return false; }
    std::string whereText() override { return std::string(); }
    CPrstSelectArgs arguments() override { return CPrstSelectArgs(); }
    void setPosition(int32_t, int32_t) override {}
    void onNoRows() override {}
    void afterNoRows() override {}
    bool wantMore(int32_t) override { return false; }
    void onStart() override {}
};

TEST(CIQuery, AFreshQuerySelectsInMode6WithoutLimitOrPage) {
    Query query(3, "leases of a pool");
    EXPECT_EQ(query.kind(), 3);
    EXPECT_EQ(query.text(), "leases of a pool");
    EXPECT_EQ(query.mode(), 6);
    EXPECT_EQ(query.limit(), 0);
    EXPECT_EQ(query.pageSize(), 0);
    EXPECT_FALSE(query.isStarted());
    EXPECT_EQ(query.total(), 0u);
}

TEST(CIQuery, KeepsItsPagingStateAndA64BitTotal) {
    Query query(0, "");
    query.setMode(2);
    query.setLimit(100);
    query.setPageSize(25);
    query.setStarted();
    EXPECT_TRUE(query.isStarted());
    query.clearStarted();
    EXPECT_FALSE(query.isStarted());
    query.addToTotal(4000000000u);
    query.addToTotal(4000000000u);
    EXPECT_EQ(query.total(), 8000000000u);
    query.resetTotal();
    EXPECT_EQ(query.total(), 0u);
    EXPECT_EQ(query.mode(), 2);
    EXPECT_EQ(query.limit(), 100);
    EXPECT_EQ(query.pageSize(), 25);
}

TEST(CPrstSelectArgs, StartWithoutRangeAndMoveTheirBounds) {
    CPrstSelectArgs args("desc", "NAME", "qel_links");
    EXPECT_EQ(args.lowerBound(), -1);
    EXPECT_EQ(args.upperBound(), -1);
    args.setLowerBound(0);
    args.addLowerBound(50);
    args.setUpperBound(49);
    args.addUpperBound(50);
    const CPrstSelectArgs copy(args);
    EXPECT_EQ(copy.sortOrder(), "desc");
    EXPECT_EQ(copy.sortColumn(), "NAME");
    EXPECT_EQ(copy.where(), "qel_links");
    EXPECT_EQ(copy.lowerBound(), 50);
    EXPECT_EQ(copy.upperBound(), 99);
    EXPECT_EQ(CPrstSelectArgs("x").where(), "x");
    EXPECT_EQ(CPrstSelectArgs().where(), "");
}

TEST(CPrstIDFactory, PutsEveryFetchedRecordOnTheLevelOfItsPrototype) {
    using namespace qel::test;
    CDBRecordBatch batch;
    batch.push_back(testRecord(topTable(), 7));
    batch.push_back(testRecord(baseTable(), 3));
    const auto id =
        CPrstIDFactory().create("TestThing", true, CPrstSimpleID(topTable(), -1), batch);
    EXPECT_EQ(id->name(), "TestThing");
    EXPECT_TRUE(id->isMultiLevel());
    EXPECT_EQ(id->simpleID().pk(), 7);
    EXPECT_EQ((*id)[baseTable()].pk(), 3);
    EXPECT_TRUE(id->hasAllRecords());
    EXPECT_FALSE(
        CPrstIDFactory().create("S", false, CPrstSimpleID(), CDBRecordBatch())->isMultiLevel());
}

} // namespace
