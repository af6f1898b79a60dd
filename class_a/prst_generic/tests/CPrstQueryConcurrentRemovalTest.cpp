// class_a/prst_generic/tests/CPrstQueryConcurrentRemovalTest.cpp
// A commit that links a query and a group while another session removes one of them, both
// driven step by step on Firebird: whichever transaction holds the row first, the other one
// waits for it (up to the engine's lock time-out) and is refused whole, or follows it.
#include "class_a/prst_generic/CPrstUnitOfWork.h"
#include "class_a/prst_generic/tests/QueryGroupsTest.h"
#include "class_a/standard/tests/ExpectFailure.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace qel;
using namespace qel::test;

namespace {

template <class F> class CPrstQueryConcurrentRemovalTest : public QueryGroupsTest<F> {
protected:
    using Query = typename F::Query;
    using Group = typename F::Group;

    /// What isql reads: the groups' names, the queries' names and the link rows.
    struct Stored {
        std::vector<std::string> groups;
        std::vector<std::string> queries;
        std::vector<std::string> links;
    };
    Stored rows() {
        return {this->tableRows("SELECT NAME FROM " + Group::queryTable() + " ORDER BY 1"),
                this->tableRows("SELECT NAME FROM " + Query::queryTable() + " ORDER BY 1"),
                this->tableRows("SELECT G.NAME, COALESCE(Q.NAME, '(none)') FROM " +
                                Group::linkTable() + " L LEFT JOIN " + Group::queryTable() +
                                " G ON G.PK = L.BI_SRC_REF LEFT JOIN " + Query::queryTable() +
                                " Q ON Q.PK = L.BI_DEST_REF ORDER BY 1, 2")};
    }
    void expectStored(const Stored& expected) {
        const Stored found = rows();
        EXPECT_EQ(found.groups, expected.groups);
        EXPECT_EQ(found.queries, expected.queries);
        EXPECT_EQ(found.links, expected.links);
        for (const auto& [column, table] :
             {std::pair{"BI_SRC_REF", Group::queryTable()}, {"BI_DEST_REF", Query::queryTable()}})
            EXPECT_EQ(this->tableRows("SELECT COUNT(*) FROM " + Group::linkTable() +
                                      " L WHERE NOT EXISTS (SELECT 1 FROM " + table +
                                      " R WHERE R.PK = L." + column + ")"),
                      std::vector<std::string>{"0"})
                << "no link row outlives its " << column;
    }

    /// Runs the body with a query staged in group "g" and with g as another session loaded
    /// it; both sessions' records are gone when it returns.
    template <class BODY> void againstRemoval(BODY body) {
        this->setUpPersistence();
        this->group("g");
        auto query = this->staged("a", "g");
        {
            OtherQuerySession other(&this->_master);
            auto doomed = other.template named<Group>("g");
            body(query, doomed);
        }
        query = CPrstUserClassPtr<Query>();
    }
    /// The removal of a group holds its row first, in another session's open transaction: a
    /// commit of a query in that group waits for it and is refused. Then the removal commits,
    /// or goes back, and the query's commit is tried again.
    void removalHeldOpen(bool removalCommits) {
        this->setUpPersistence();
        const int32_t g = this->group("g");
        this->group("keep");
        auto query = this->staged("a", "g,keep");
        const std::string refused = "Cannot change record " + std::to_string(g) + " of class " +
                                    Group::prstClassName() + ".";
        {
            OtherQuerySession other(&this->_master);
            CPrstUnitOfWork removal(other.session(), Group::queryTable());
            auto doomed = other.template named<Group>("g");
            doomed->remove();
            doomed->commit(2, 6);
            expectFailure([&] { query->commit(2, 6); }, refused, F::texts.noGroup);
            if (removalCommits)
                removal.done();
        }
        if (removalCommits)
            expectFailure([&] { query->commit(2, 6); }, refused, F::texts.noGroup);
        else
            EXPECT_NO_THROW(query->commit(2, 6));
        query = CPrstUserClassPtr<Query>();
        if (removalCommits)
            this->expectStored({{"keep"}, {}, {}});
        else
            this->expectStored({{"g", "keep"}, {"a"}, {"g|a", "keep|a"}});
    }

    /// Runs the body with group "g" gaining the stored query "a" as a member, not committed,
    /// and with a as another session loaded it; both sessions' records are gone when it
    /// returns.
    template <class BODY> void againstQueryRemoval(BODY body) {
        this->setUpPersistence();
        this->group("g");
        this->template stored<Query>(queryText<F>("a", ""));
        auto g = this->template named<Group>("g");
        g->_members("a", 1);
        {
            OtherQuerySession other(&this->_master);
            auto doomed = other.template named<Query>("a");
            body(g, doomed);
        }
        g = CPrstUserClassPtr<Group>();
    }
    /// The removal of a query holds its row first, in another session's open transaction: a
    /// group's commit that gains the query as a member waits for it and is refused. Then the
    /// removal commits, or goes back, and the group's commit is tried again.
    void queryRemovalHeldOpen(bool removalCommits) {
        this->setUpPersistence();
        this->group("g");
        const int32_t a = this->template stored<Query>(queryText<F>("a", ""))->oid();
        this->template stored<Query>(queryText<F>("keep", ""));
        auto g = this->template named<Group>("g");
        g->_members("a,keep", 1);
        const std::string refused = "Cannot change record " + std::to_string(a) + " of class " +
                                    Query::prstClassName() + ".";
        {
            OtherQuerySession other(&this->_master);
            CPrstUnitOfWork removal(other.session(), Query::queryTable());
            auto doomed = other.template named<Query>("a");
            doomed->remove();
            doomed->commit(2, 6);
            expectFailure([&] { g->commit(2, 6); }, refused, "No such query.");
            if (removalCommits)
                removal.done();
        }
        if (removalCommits)
            expectFailure([&] { g->commit(2, 6); }, refused, "No such query.");
        else
            EXPECT_NO_THROW(g->commit(2, 6));
        g = CPrstUserClassPtr<Group>();
        if (removalCommits)
            this->expectStored({{"g"}, {"keep"}, {}});
        else
            this->expectStored({{"g"}, {"a", "keep"}, {"g|a", "g|keep"}});
    }
};

TYPED_TEST_SUITE(CPrstQueryConcurrentRemovalTest, QueryFamilyTypes, QueryTypeNames);

TYPED_TEST(CPrstQueryConcurrentRemovalTest, ARemovalHeldOpenRefusesTheCommitThatLinksItsGroup) {
    this->removalHeldOpen(true);
}

TYPED_TEST(CPrstQueryConcurrentRemovalTest, ACommitRefusedByARemovalThatWentBackCanBeRetried) {
    this->removalHeldOpen(false);
}

// The commit holds the group's row first, in its open transaction: the removal waits for it
// and is refused as a commit the database failed, and stores nothing; the query is stored in
// the group.
TYPED_TEST(CPrstQueryConcurrentRemovalTest, ACommitHeldOpenRefusesTheRemovalOfAGroupItLinks) {
    using Query = typename TypeParam::Query;
    using Group = typename TypeParam::Group;
    this->againstRemoval([&](auto& query, auto& doomed) {
        const int32_t pk = doomed->id().simpleID().pk();
        CPrstUnitOfWork commit(this->session(), Query::queryTable());
        query->commit(2, 6);
        doomed->remove();
        expectFailure([&] { doomed->commit(2, 6); }, "Cannot commit clone.",
                      "Unable to commit record with primary key " + std::to_string(pk) +
                          " in table '" + Group::queryTable() + "'.");
        commit.done();
    });
    this->expectStored({{"g"}, {"a"}, {"g|a"}});
    this->setUpPersistence();
    EXPECT_EQ(this->template named<Group>("g")->_membersText(), "a");
}

// The commit ends before the removal starts, which another session loaded, members and all,
// before the commit: the removal takes the new link with it.
TYPED_TEST(CPrstQueryConcurrentRemovalTest, ARemovalAfterTheCommitTakesTheNewLinkWithIt) {
    using Query = typename TypeParam::Query;
    this->againstRemoval([&](auto& query, auto& doomed) {
        EXPECT_EQ(doomed->_membersText(), "");
        query->commit(2, 6);
        doomed->remove();
        doomed->commit(2, 6);
    });
    this->expectStored({{}, {"a"}, {}});
    this->setUpPersistence();
    EXPECT_EQ(CStringMap(this->template named<Query>("a")->string()).get("groups"), "");
}

} // namespace

namespace {

TYPED_TEST(CPrstQueryConcurrentRemovalTest,
           ARemovalHeldOpenRefusesTheGroupCommitThatGainsItsQuery) {
    this->queryRemovalHeldOpen(true);
}

TYPED_TEST(CPrstQueryConcurrentRemovalTest, AGroupCommitRefusedByARemovalThatWentBackCanBeRetried) {
    this->queryRemovalHeldOpen(false);
}

// The group's commit holds the query's row first: the removal waits for it and is refused,
// and stores nothing; the query is stored in the group.
TYPED_TEST(CPrstQueryConcurrentRemovalTest, AGroupCommitHeldOpenRefusesTheRemovalOfItsNewQuery) {
    using Query = typename TypeParam::Query;
    using Group = typename TypeParam::Group;
    this->againstQueryRemoval([&](auto& g, auto& doomed) {
        const int32_t pk = doomed->id().simpleID().pk();
        CPrstUnitOfWork commit(this->session(), Group::queryTable());
        g->commit(2, 6);
        doomed->remove();
        expectFailure([&] { doomed->commit(2, 6); }, "Cannot commit clone.",
                      "Unable to commit record with primary key " + std::to_string(pk) +
                          " in table '" + Query::queryTable() + "'.");
        commit.done();
    });
    this->expectStored({{"g"}, {"a"}, {"g|a"}});
    this->setUpPersistence();
    EXPECT_EQ(CStringMap(this->template named<Query>("a")->string()).get("groups"), "g");
}

// The group's commit ends before the removal starts, which another session loaded, groups and
// all, before the commit: the removal takes the new link with it.
TYPED_TEST(CPrstQueryConcurrentRemovalTest, AQueryRemovalAfterTheGroupCommitTakesTheNewLinkWithIt) {
    using Group = typename TypeParam::Group;
    this->againstQueryRemoval([&](auto& g, auto& doomed) {
        EXPECT_EQ(CStringMap(doomed->string()).get("groups"), "");
        g->commit(2, 6);
        doomed->remove();
        doomed->commit(2, 6);
    });
    this->expectStored({{"g"}, {}, {}});
    this->setUpPersistence();
    EXPECT_EQ(this->template named<Group>("g")->_membersText(), "");
}

} // namespace

namespace {

// The removal deletes the link rows it did not load in its own transaction: when the
// database refuses that delete, the removal is refused whole and the group keeps its row and
// its links.
TYPED_TEST(CPrstQueryConcurrentRemovalTest, ARefusedDeleteOfTheUnloadedLinksRefusesTheRemoval) {
    using Group = typename TypeParam::Group;
    this->setUpPersistence();
    this->closeSetUps();
    const std::string out = this->isql(
        "CREATE EXCEPTION no_unlink 'links stay';\nSET TERM ^ ;\nCREATE TRIGGER keep_links FOR " +
        Group::linkTable() +
        " BEFORE DELETE AS BEGIN EXCEPTION no_unlink; END^\n"
        "SET TERM ; ^\nCOMMIT;\n");
    ASSERT_EQ(out.find("Statement failed"), std::string::npos) << out;
    this->againstRemoval([&](auto& query, auto& doomed) {
        EXPECT_EQ(doomed->_membersText(), "");
        query->commit(2, 6);
        doomed->remove();
        expectFailure([&] { doomed->commit(2, 6); },
                      "Cannot execute statement 'query.group_links_drop' in table '" +
                          Group::linkTable() + "'.",
                      "The operation failed.");
    });
    this->expectStored({{"g"}, {"a"}, {"g|a"}});
}

} // namespace
