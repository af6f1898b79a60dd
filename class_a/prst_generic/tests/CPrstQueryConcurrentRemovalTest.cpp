// class_a/prst_generic/tests/CPrstQueryConcurrentRemovalTest.cpp
// A commit that links a query and a group while another session removes one of them, both
// driven step by step on Firebird: whichever transaction holds the row first, the other one
// waits for it (up to the engine's lock time-out) and is refused whole, or follows it.
#include "class_a/oodb_persistence/CIDBFacade.h"
#include "class_a/oodb_persistence/PrstModes.h"
#include "class_a/prst_generic/CPrstUnitOfWork.h"
#include "class_a/prst_generic/tests/QueryGroupsTest.h"
#include "class_a/standard/tests/support/ExpectFailure.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

using namespace qel;
using namespace qel::test;

namespace {

/// A refusal whose reason begins with the text, goes on with what varies from run to run (a
/// transaction number, a column of the trigger's text), and ends with `reasonEnd` and the
/// parentheses of its reasons.
void expectRefused(const std::function<void()>& fn, const std::string& message,
                   const std::string& reasonStart, const std::string& reasonEnd = "") {
    try {
        fn();
        ADD_FAILURE() << "not refused";
    } catch (CException& e) {
        EXPECT_EQ(e.message().text(), message);
        const std::string reason = e.reason().text();
        EXPECT_EQ(reason.substr(0, reasonStart.size()), reasonStart);
        const size_t end = reason.find_last_not_of(')') + 1;
        ASSERT_GE(end, reasonStart.size() + reasonEnd.size()) << reason;
        EXPECT_EQ(reason.substr(end - reasonEnd.size(), reasonEnd.size()), reasonEnd) << reason;
        EXPECT_EQ(reason.find_first_not_of("0123456789", reasonStart.size()),
                  end - reasonEnd.size())
            << reason;
    }
}

/// What isql reads: the groups' names, the queries' names and the link rows.
struct Stored {
    std::vector<std::string> groups;
    std::vector<std::string> queries;
    std::vector<std::string> links;
};

// The steps of the two sessions. The other session has loaded the doomed record, its links
// and all, before the first step; this session has staged the links of the committing record.
enum class Step {
    HoldRemoval,    // the other session removes it in its open transaction
    EndRemoval,     // that transaction commits
    UndoRemoval,    // that transaction goes back
    Remove,         // the other session removes it in a transaction of its own
    HoldCommit,     // this session commits in its open transaction
    EndCommit,      // that transaction commits
    Commit,         // this session commits
    CommitRefused,  // this session's commit is refused: the doomed record is held or gone
    RemovalRefused, // the removal is refused as a commit the database failed
    DropRefused,    // the removal is refused: the database refuses to delete its link rows
};

/// A scenario in one direction: group "g" goes while query "a" commits itself into g and
/// "keep", or query "a" goes while group "g" commits a and "keep" as its members.
struct Scenario {
    const char* name; // the test's name
    bool groupGoes;
    std::vector<Step> steps;
    Stored stored;
    /// What the committing record lists after a reload; null when it was never stored.
    const char* reloaded;
};

const Scenario kScenarios[] = {
    {"ARemovalHeldOpenRefusesTheCommitThatLinksItsGroup",
     true,
     {Step::HoldRemoval, Step::CommitRefused, Step::EndRemoval, Step::CommitRefused},
     {{"keep"}, {}, {}},
     nullptr},
    {"ACommitRefusedByARemovalThatWentBackCanBeRetried",
     true,
     {Step::HoldRemoval, Step::CommitRefused, Step::UndoRemoval, Step::Commit},
     {{"g", "keep"}, {"a"}, {"g|a", "keep|a"}},
     "g,keep"},
    {"ACommitHeldOpenRefusesTheRemovalOfAGroupItLinks",
     true,
     {Step::HoldCommit, Step::RemovalRefused, Step::EndCommit},
     {{"g", "keep"}, {"a"}, {"g|a", "keep|a"}},
     "g,keep"},
    {"ARemovalAfterTheCommitTakesTheNewLinkWithIt",
     true,
     {Step::Commit, Step::Remove},
     {{"keep"}, {"a"}, {"keep|a"}},
     "keep"},
    {"ARefusedDeleteOfTheUnloadedLinksRefusesTheRemoval",
     true,
     {Step::Commit, Step::DropRefused},
     {{"g", "keep"}, {"a"}, {"g|a", "keep|a"}},
     "g,keep"},
    {"ARemovalHeldOpenRefusesTheGroupCommitThatGainsItsQuery",
     false,
     {Step::HoldRemoval, Step::CommitRefused, Step::EndRemoval, Step::CommitRefused},
     {{"g"}, {"keep"}, {}},
     ""},
    {"AGroupCommitRefusedByARemovalThatWentBackCanBeRetried",
     false,
     {Step::HoldRemoval, Step::CommitRefused, Step::UndoRemoval, Step::Commit},
     {{"g"}, {"a", "keep"}, {"g|a", "g|keep"}},
     "a,keep"},
    {"AGroupCommitHeldOpenRefusesTheRemovalOfItsNewQuery",
     false,
     {Step::HoldCommit, Step::RemovalRefused, Step::EndCommit},
     {{"g"}, {"a", "keep"}, {"g|a", "g|keep"}},
     "a,keep"},
    {"AQueryRemovalAfterTheGroupCommitTakesTheNewLinkWithIt",
     false,
     {Step::Commit, Step::Remove},
     {{"g"}, {"keep"}, {"g|keep"}},
     "keep"},
    {"ARefusedDeleteOfTheUnloadedLinksRefusesTheQueryRemoval",
     false,
     {Step::Commit, Step::DropRefused},
     {{"g"}, {"a", "keep"}, {"g|a", "g|keep"}},
     "a,keep"},
};

template <class F>
class CPrstQueryConcurrentRemovalTest : public QueryGroupsTest<F> {
protected:
    using Query = typename F::Query;
    using Group = typename F::Group;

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
    /// The records a query or a group links to, by name.
    template <class T>
    static std::string linked(CPrstUserClassPtr<T>& record) {
        if constexpr (std::is_same_v<T, Group>)
            return record->_membersText();
        else
            return CStringMap(record->string()).get("groups");
    }

    void run(const Scenario& s) {
        if (s.groupGoes)
            _run<Group, Query>(s);
        else
            _run<Query, Group>(s);
    }

private:
    /// The trigger that makes the database refuse every delete of a link row.
    void _refuseLinkDeletes() {
        this->closeSetUps();
        const std::string out = this->isql(
            "CREATE EXCEPTION no_unlink 'links stay';\nSET TERM ^ ;\n"
            "CREATE TRIGGER keep_links FOR " +
            Group::linkTable() +
            " BEFORE DELETE AS BEGIN EXCEPTION no_unlink; END^\nSET TERM ; ^\nCOMMIT;\n");
        ASSERT_EQ(out.find("Statement failed"), std::string::npos) << out;
    }
    /// The committing record with its links staged: query "a" in g and keep, or group g with
    /// the stored queries a and keep as members.
    template <class C>
    CPrstUserClassPtr<C> _committing() {
        this->group("g");
        if constexpr (std::is_same_v<C, Query>) {
            this->group("keep");
            return this->staged("a", "g,keep");
        } else {
            for (const char* name : {"a", "keep"})
                this->template stored<Query>(queryText<F>(name, ""));
            auto g = this->template named<Group>("g");
            g->_members("a,keep", 1);
            return g;
        }
    }

    template <class D, class C>
    void _run(const Scenario& s) {
        const bool dropRefused =
            std::find(s.steps.begin(), s.steps.end(), Step::DropRefused) != s.steps.end();
        if (dropRefused) {
            this->setUpPersistence();
            _refuseLinkDeletes();
        }
        this->setUpPersistence();
        auto committing = _committing<C>();
        const char* doomedName = std::is_same_v<D, Group> ? "g" : "a";
        {
            OtherQuerySession other(&this->_master);
            std::unique_ptr<CPrstUnitOfWork> removal;
            std::unique_ptr<CPrstUnitOfWork> commit;
            auto doomed = other.template named<D>(doomedName);
            const int32_t pk = doomed->id().simpleID().pk();
            EXPECT_EQ(linked(doomed), "") << "the links are not committed yet";
            const std::string refused = "Cannot change record " + std::to_string(doomed->oid()) +
                                        " of class " + D::prstClassName() + ".";
            const char* gone = std::is_same_v<D, Group> ? F::texts.noGroup : "No such query.";
            for (const Step step : s.steps) {
                switch (step) {
                case Step::HoldRemoval:
                    removal = std::make_unique<CPrstUnitOfWork>(other.session(), D::queryTable());
                    [[fallthrough]];
                case Step::Remove:
                    doomed->remove();
                    doomed->commit(kPrstArgument, kPrstDBMode);
                    break;
                case Step::EndRemoval:
                    removal->done();
                    [[fallthrough]];
                case Step::UndoRemoval:
                    removal.reset();
                    break;
                case Step::HoldCommit:
                    commit = std::make_unique<CPrstUnitOfWork>(this->session(), C::queryTable());
                    [[fallthrough]];
                case Step::Commit:
                    committing->commit(kPrstArgument, kPrstDBMode);
                    break;
                case Step::EndCommit:
                    commit->done();
                    commit.reset();
                    break;
                case Step::CommitRefused:
                    expectFailure([&] { committing->commit(kPrstArgument, kPrstDBMode); }, refused,
                                  gone);
                    break;
                case Step::RemovalRefused:
                    doomed->remove();
                    // The database's reason comes with it; its transaction number varies.
                    expectRefused([&] { doomed->commit(kPrstArgument, kPrstDBMode); },
                                  "Cannot commit clone.",
                                  "Unable to commit record with primary key " + std::to_string(pk) +
                                      " in table '" + D::queryTable() +
                                      "'. (Cannot execute statement 'DELETE_WITHOUT_CURSOR'. "
                                      "(deadlock update conflicts with concurrent update "
                                      "concurrent transaction number is ",
                                  std::string(" ") + CIDBFacade::conflictFailure());
                    break;
                case Step::DropRefused:
                    doomed->remove();
                    expectRefused([&] { doomed->commit(kPrstArgument, kPrstDBMode); },
                                  std::string("Cannot execute statement '") +
                                      (std::is_same_v<D, Group> ? "query.group_links_drop"
                                                                : "query.query_links_drop") +
                                      "' in table '" + Group::linkTable() + "'.",
                                  std::string("Cannot execute statement '") +
                                      (std::is_same_v<D, Group> ? "query.group_links_drop"
                                                                : "query.query_links_drop") +
                                      "'. (exception 2 NO_UNLINK links stay At trigger "
                                      "'KEEP_LINKS' line: 1, col: ");
                    break;
                }
            }
        }
        committing = CPrstUserClassPtr<C>();
        expectStored(s.stored);
        if (s.reloaded == nullptr)
            return;
        this->setUpPersistence();
        auto reloaded = this->template named<C>(std::is_same_v<C, Group> ? "g" : "a");
        EXPECT_EQ(linked(reloaded), s.reloaded);
    }
};

/// One scenario of one family, registered as a test of its own: each runs on a new database.
template <class F>
class ScenarioTest : public CPrstQueryConcurrentRemovalTest<F> {
public:
    explicit ScenarioTest(const Scenario& scenario) : _scenario(scenario) {}
    void TestBody() override { this->run(_scenario); }

private:
    const Scenario& _scenario;
};

template <class F>
void registerScenarios() {
    static const std::string suite =
        std::string("CPrstQueryConcurrentRemovalTest/") + F::texts.name;
    for (const Scenario& s : kScenarios)
        ::testing::RegisterTest(suite.c_str(), s.name, nullptr, nullptr, __FILE__, __LINE__,
                                [&s]() -> ::testing::Test* { return new ScenarioTest<F>(s); });
}

const bool kRegistered = (registerScenarios<SQLFamily>(), registerScenarios<SNMPFamily>(), true);

} // namespace
