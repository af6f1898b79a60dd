// class_a/prst_generic/tests/CPrstQueryMoveTest.cpp
// Moving a stored query between the groups of its family: a move that fails leaves the query
// in its source group, in memory and on Firebird, and a commit looks at the groups it links
// again.
#include "class_a/oodb_persistence/CSecurityStrategy.h"
#include "class_a/oodb_persistence/PrstModes.h"
#include "class_a/prst_generic/tests/QueryFamilies.h"
#include "class_a/prst_generic/tests/QueryFirebirdTest.h"
#include "class_a/security/CSecurityException.h"
#include "class_a/standard/tests/support/ExpectFailure.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

using namespace qel;
using namespace qel::test;

namespace {

/// The texts a family's move fails with, %1 and %2 filled in.
std::string filled(std::string text, const std::string& first, const std::string& second = "") {
    // Each text must contain %1: replace throws std::out_of_range when find returns npos. Only the
    // first occurrence is filled.
    text.replace(text.find("%1"), 2, first);
    // %2 is optional and is looked for after %1 has been filled, from the start of the text, so
    // the first value must not contain "%2" itself.
    const size_t at = text.find("%2");
    if (at != std::string::npos)
        text.replace(at, 2, second);
    return text;
}

// The groups of a case are named; "16" (no group), "other" (a group of the other family) and
// "query" (a query of this family) are object ids of no group of this family.
enum class Expect { NoSource, NotInSource, NoDestination, Denied };
// Source and destination are keys into the test's id map, and the query name together with
// readOnlyQuery picks one of the handles opened beforehand. A new row may use only names that the
// test sets up.
struct MoveCase {
    const char* name;
    const char* query;
    const char* source;
    const char* destination;
    bool readOnlyQuery;
    Expect expect;
    const char* denied; // the group without the write right, or "" for the query
};
// Each row has a single reason to fail, with everything else about its move in order. Several rows
// share the handle of q, so they also depend on the earlier failures having left it in src.
const MoveCase kFailingMoves[] = {
    {"unknown destination", "q", "src", "16", false, Expect::NoDestination, ""},
    {"group of the other family", "q", "src", "other", false, Expect::NoDestination, ""},
    {"object id of a query", "q", "src", "query", false, Expect::NoDestination, ""},
    {"unknown source", "q", "16", "dst", false, Expect::NoSource, ""},
    {"source that does not hold the query", "q", "dst", "src", false, Expect::NotInSource, ""},
    {"no write right on the query", "q", "src", "dst", true, Expect::Denied, ""},
    {"no write right on the source", "qLocked", "locked", "dst", false, Expect::Denied, "locked"},
    {"no write right on the destination", "q", "src", "locked", false, Expect::Denied, "locked"},
    {"destination removed meanwhile", "q", "src", "gone", false, Expect::NoDestination, ""},
    {"source removed meanwhile", "qGone", "goneSrc", "dst", false, Expect::NoSource, ""},
};

// The rights tests rest on two domains: domain 1 carries the caller's rights on queries and domain
// 2 those on groups. Whether a group can be changed is thus decided by its own membership in
// domain 2, while the right on queries is chosen per handle.
template <class F> class CPrstQueryMoveTest : public QueryFirebirdTest {
protected:
    using Query = typename F::Query;
    using Group = typename F::Group;

    /// A caller whose rights come from Observers on the query table (read and write, or
    /// read only) and from All devices on the group table.
    CSecurityStrategy<Query>* strategy(bool readOnlyQuery) {
        // The read-only variant narrows the query table only. The group rights added below stay
        // the same, so a denial in that case can come only from the query.
        CUserAccessToken token(CDomainID(1), Query::queryTable(),
                               CAccessRights(readOnlyQuery ? CAccessRights::Read
                                                           : CAccessRights::Read |
                                                                 CAccessRights::Write));
        token.addTableRights(CDomainID(2), Group::queryTable(),
                             CAccessRights(CAccessRights::Read | CAccessRights::Write));
        return new CSecurityStrategy<Query>(token, true, Query::queryTable());
    }
    CPrstUserClassPtr<Query> asCaller(const std::string& name, bool readOnlyQuery) {
        // The name is first resolved to an id by the fixture's lookup, and the object is then
        // opened again by that id under the caller's strategy, so the limited rights apply to the
        // handle returned.
        return CPrstUserClassPtr<Query>(session(), this->template named<Query>(name)->id(), true,
                                        nullptr, strategy(readOnlyQuery));
    }
    /// A stored group; a writable one is in All devices too.
    int32_t group(const std::string& name, bool writable) {
        auto made = this->template stored<Group>("name=" + name + "\n");
        if (writable) {
            // The membership is added to a group already stored and so needs a commit of its own.
            // Without it the caller would be denied on this group too.
            made->securedObject().securedMemberships().addMembershipIfAbsent(CDomainID(2), 0);
            made->commit(kPrstArgument, kPrstDBMode);
        }
        return made->oid();
    }
    /// The query's groups as a reload in a new session reads them.
    std::string storedGroups(const std::string& name) {
        return CStringMap(this->template named<Query>(name)->string()).get("groups");
    }
};

TYPED_TEST_SUITE(CPrstQueryMoveTest, QueryFamilyTypes, QueryTypeNames);

TYPED_TEST(CPrstQueryMoveTest, AFailedMoveLeavesTheQueryInItsSourceGroup) {
    using F = TypeParam;
    using Query = typename F::Query;
    using Group = typename F::Group;
    this->setUpPersistence();
    // The map serves both to look up the table's names and to recognize ids already taken. The
    // entry for 16 is there so that the unknown group can be looked up like the others.
    std::map<std::string, int32_t> ids{{"16", 16}};
    for (const char* name : {"src", "dst", "gone", "goneSrc"})
        ids[name] = this->group(name, true);
    // This group stays out of domain 2, so the caller has no write right on it.
    ids["locked"] = this->group("locked", false);
    for (const auto& [query, source] :
         std::vector<std::pair<const char*, const char*>>{
             {"q", "src"}, {"qLocked", "locked"}, {"qGone", "goneSrc"}})
        this->template stored<Query>(queryText<F>(query, source));
    // An object id of the other family's groups, and one of this family's queries, that no
    // group of this family has.
    const auto isGroupId = [&](int32_t oid) {
        // Every id collected so far is compared, so the id picked for "query" also differs from
        // the one picked for "other".
        for (const auto& [name, id] : ids)
            if (id == oid)
                return true;
        return false;
    };
    // Ids of different classes can coincide, and an id that is also a group of this family would
    // not test an unknown group. New records are made until one has an unused id, at most 20 times
    // so that the loop ends.
    for (int n = 0; n < 20 && ids.count("other") == 0; ++n) {
        const int32_t oid =
            this->template stored<typename F::OtherGroup>("name=o" + std::to_string(n) + "\n")
                ->oid();
        if (!isGroupId(oid))
            ids["other"] = oid;
    }
    // The extra queries are stored without groups, so they add nothing to the link rows compared
    // at the end.
    for (int n = 0; n < 20 && ids.count("query") == 0; ++n) {
        const int32_t oid =
            this->template stored<Query>(queryText<F>("x" + std::to_string(n), ""))->oid();
        if (!isGroupId(oid))
            ids["query"] = oid;
    }
    // Both ids must have been found, since the lookups by name in the move loop throw for a
    // missing key.
    ASSERT_EQ(ids.count("other") + ids.count("query"), 2u);

    // Loaded before the groups go: the query still holds its link to the removed source.
    this->reconnect();
    // Each query is opened twice, writable and read-only, which makes six handles. The suffix
    // "/ro" keeps the two apart in the map.
    std::map<std::string, CPrstUserClassPtr<Query>> queries;
    for (const char* name : {"q", "qLocked", "qGone"})
        for (bool readOnly : {false, true})
            queries[name + std::string(readOnly ? "/ro" : "")] = this->asCaller(name, readOnly);
    const std::map<std::string, std::string> before{
        {"q", "src"}, {"qLocked", "locked"}, {"qGone", "goneSrc"}};
    // Reading the groups here confirms that each handle has its link before the other session
    // removes anything. The expected value is looked up by the query's own name, because the map
    // key may carry the suffix.
    for (auto& [name, q] : queries)
        ASSERT_EQ(CStringMap(q->string()).get("groups"), before.at(q->name()));
    {
        // Another session removes two groups.
        OtherQuerySession other(&this->_master);
        for (const char* name : {"gone", "goneSrc"}) {
            auto doomed = other.template named<Group>(name);
            // The removal reaches the database only with the commit that follows, and both groups
            // must be gone before the first move is tried.
            doomed->remove();
            doomed->commit(kPrstArgument, kPrstDBMode);
        }
    }

    for (const MoveCase& c : kFailingMoves) {
        SCOPED_TRACE(c.name);
        CPrstUserClassPtr<Query>& q = queries[c.query + std::string(c.readOnlyQuery ? "/ro" : "")];
        const int32_t source = ids.at(c.source);
        const int32_t destination = ids.at(c.destination);
        const auto move = [&] { q->move(source, destination, 1); };
        if (c.expect == Expect::Denied) {
            // An empty denied field means that the query itself is refused. The expected message
            // then carries the query's id and class, otherwise those of the named group.
            const bool onQuery = *c.denied == '\0';
            expectFailure<CSecurityException>(
                move,
                "Cannot change record " + std::to_string(onQuery ? q->oid() : ids.at(c.denied)) +
                    " of class " + (onQuery ? Query::prstClassName() : Group::prstClassName()) +
                    ".",
                "Access denied.");
        } else if (c.expect == Expect::NotInSource) {
            // This message names the query and the source group, while the two below carry object
            // ids, because an id that belongs to no group has no name to show.
            expectFailure(move, filled(F::texts.notInSource, queryLabel<F>(c.query), c.source),
                          "No such query.");
        } else {
            expectFailure(move,
                          c.expect == Expect::NoSource
                              ? filled(F::texts.noSource, std::to_string(source))
                              : filled(F::texts.noDestination, std::to_string(destination)),
                          F::texts.noGroup);
        }
        EXPECT_EQ(CStringMap(q->string()).get("groups"), before.at(c.query))
            << "the query keeps its source group in memory";
        // The link is also looked up by its key, the group id first and the query id second, so
        // the listed text is not the only evidence that it is still held.
        EXPECT_TRUE(q->groups().contains(CPrstBiLinkKey(static_cast<uint32_t>(ids.at(before.at(c.query))),
                                                        static_cast<uint32_t>(q->oid()))));
    }
    // Committing after the failures would write anything a failed move had left pending. The
    // read-only handles and the query whose group was removed are committed too and must not
    // throw.
    for (auto& [name, q] : queries)
        q->commit(kPrstArgument, kPrstDBMode);
    queries.clear();
    this->reconnect();
    EXPECT_EQ(this->storedGroups("q"), "src");
    EXPECT_EQ(this->storedGroups("qLocked"), "locked");
    EXPECT_EQ(this->storedGroups("qGone"), "") << "its source went with the other session";
    EXPECT_EQ(this->template named<Group>("src")->_membersText(), "q");
    EXPECT_EQ(this->template named<Group>("dst")->_membersText(), "");
    // Of the three links stored at the start only the one from goneSrc is missing, and no move has
    // added a row.
    EXPECT_EQ((this->template linkRows<Query, Group>()),
              (std::vector<std::string>{"locked|qLocked", "src|q"}));
}

TYPED_TEST(CPrstQueryMoveTest, AMoveWithTheRightsIsWrittenWholeAtTheCommit) {
    using F = TypeParam;
    using Query = typename F::Query;
    using Group = typename F::Group;
    this->setUpPersistence();
    const int32_t a = this->group("a", true);
    const int32_t b = this->group("b", true);
    const int32_t c = this->group("c", true);
    // The expected text "b,c" below relies on this order, as groups are listed by object id.
    ASSERT_LT(b, c);
    this->template stored<Query>(queryText<F>("q", "a,c"));
    this->reconnect();
    auto q = this->asCaller("q", false);
    // The query starts in a and c. Moving it from a to b leaves c alone, which gives b and c.
    q->move(a, b, 1);
    EXPECT_EQ(CStringMap(q->string()).get("groups"), "b,c");
    // Into a group that holds the query already: it leaves the source and stays once there.
    q->move(b, c, 1);
    EXPECT_EQ(CStringMap(q->string()).get("groups"), "c");
    // Here the last argument is 0 where the other moves pass 1. The query goes back from c to b,
    // and the result is read only after the commit.
    q->move(c, b, 0);
    // One commit covers all three moves and must write their net effect: the rows for a and c go,
    // and a single row for b is added, although b was entered, left and entered again.
    q->commit(kPrstArgument, kPrstDBMode);
    q = CPrstUserClassPtr<Query>();
    this->reconnect();
    EXPECT_EQ(this->storedGroups("q"), "b");
    EXPECT_EQ(this->template named<Group>("a")->_membersText(), "");
    EXPECT_EQ(this->template named<Group>("b")->_membersText(), "q");
    EXPECT_EQ(this->template named<Group>("c")->_membersText(), "");
    EXPECT_EQ((this->template linkRows<Query, Group>()), std::vector<std::string>{"b|q"});
}

TYPED_TEST(CPrstQueryMoveTest, ACommitLooksAgainAtGroupsAnotherSessionChangedMeanwhile) {
    using F = TypeParam;
    using Query = typename F::Query;
    using Group = typename F::Group;
    this->setUpPersistence();
    std::map<std::string, int32_t> ids;
    // All five groups start out writable, so each move and staged text below is accepted and a
    // later refusal can come only from the other session's changes.
    for (const char* name : {"src", "dst", "gone", "goneStaged", "lockedLater"})
        ids[name] = this->group(name, true);
    for (const char* name : {"qGone", "qLocked", "qKept"})
        this->template stored<Query>(queryText<F>(name, "src"));
    this->reconnect();
    struct Case {
        const char* query;
        const char* destination; // moved into, or staged for a query not stored yet
        bool denied;
    };
    // The last row is the control: nothing happens to dst meanwhile, so its commit must go through
    // and shows that the others are not refused for a common reason.
    const Case cases[] = {{"qGone", "gone", false},
                          {"qLocked", "lockedLater", true},
                          {"fresh", "goneStaged", false},
                          {"qKept", "dst", false}};
    std::map<std::string, CPrstUserClassPtr<Query>> queries;
    for (const Case& c : cases) {
        // A query not stored yet has no source to move from, so its group is given through the
        // text and stays staged until the commit.
        if (std::string(c.query) == "fresh") {
            queries[c.query] = this->template fresh<Query>();
            queries[c.query]->string(queryText<F>(c.query, c.destination));
            ASSERT_EQ(CStringMap(queries[c.query]->string()).get("groups"), c.destination);
            continue;
        }
        queries[c.query] = this->asCaller(c.query, false);
        queries[c.query]->move(ids.at("src"), ids.at(c.destination), 1);
        // The extra change gives each query something of its own to write, so the table shows
        // whether a refused commit stored part of it.
        queries[c.query]->setDescription("changed");
    }
    {
        // Another session removes two groups and takes All devices from a third.
        OtherQuerySession other(&this->_master);
        for (const char* name : {"gone", "goneStaged"}) {
            auto doomed = other.template named<Group>(name);
            doomed->remove();
            doomed->commit(kPrstArgument, kPrstDBMode);
        }
        auto locked = other.template named<Group>("lockedLater");
        // Domain 2 is where the caller's write right on groups comes from. Taking it away after
        // the move means that only a fresh look at the commit can notice.
        locked->securedObject().securedMemberships().removeMembership(CDomainID(2), true);
        locked->commit(kPrstArgument, kPrstDBMode);
    }

    for (const Case& c : cases) {
        SCOPED_TRACE(c.query);
        auto& q = queries[c.query];
        // A removed group and a locked one share this first line, with the id and class of the
        // destination. Only the second line tells them apart.
        const std::string refused = "Cannot change record " +
                                    std::to_string(ids.at(c.destination)) + " of class " +
                                    Group::prstClassName() + ".";
        if (std::string(c.destination) == "dst")
            EXPECT_NO_THROW(q->commit(kPrstArgument, kPrstDBMode));
        else if (c.denied)
            expectFailure<CSecurityException>([&] { q->commit(kPrstArgument, kPrstDBMode); },
                                              refused, "Access denied.");
        else
            expectFailure([&] { q->commit(kPrstArgument, kPrstDBMode); }, refused,
                          F::texts.noGroup);
    }
    queries.clear();
    EXPECT_EQ((this->template linkRows<Query, Group>()),
              (std::vector<std::string>{"dst|qKept", "src|qGone", "src|qLocked"}));
    // The rows are counted in the link table itself, without a join, so a row pointing to a
    // removed group would be counted as well.
    EXPECT_EQ(this->tableRows("SELECT COUNT(*) FROM " + Group::linkTable()),
              std::vector<std::string>{"3"})
        << "no row links a removed group";
    EXPECT_EQ(this->tableRows("SELECT NAME FROM " + Query::queryTable() + " ORDER BY 1"),
              (std::vector<std::string>{"qGone", "qKept", "qLocked"}))
        << "the query not stored yet stays so";
    EXPECT_EQ(this->tableRows("SELECT NAME FROM " + Query::queryTable() +
                              " WHERE DESCRIPTION = 'changed' ORDER BY 1"),
              std::vector<std::string>{"qKept"})
        << "a refused commit writes nothing of its query";
}

TYPED_TEST(CPrstQueryMoveTest, ACommitThatFailsHalfWayKeepsTheSourceLink) {
    using F = TypeParam;
    using Query = typename F::Query;
    using Group = typename F::Group;
    this->setUpPersistence();
    const int32_t a = this->group("a", true);
    const int32_t b = this->group("b", true);
    // The first link has to be stored before the trigger exists, because the trigger refuses every
    // insertion. Deletions are not affected by it.
    this->template stored<Query>(queryText<F>("q", "a"));
    // The database refuses every new link row, after the old one's removal was sent.
    this->closeSetUps();
    const std::string out = this->isql(
        "CREATE EXCEPTION no_links 'no new links';\nSET TERM ^ ;\n"
        "CREATE TRIGGER no_new_links FOR " + Group::linkTable() +
        " BEFORE INSERT AS BEGIN EXCEPTION no_links; END^\nSET TERM ; ^\nCOMMIT;\n");
    ASSERT_EQ(out.find("Statement failed"), std::string::npos) << out;
    this->setUpPersistence();
    auto q = this->asCaller("q", false);
    // The move itself succeeds, as it only changes the links in memory. The trigger is met when
    // the commit inserts the row for b.
    q->move(a, b, 1);
    EXPECT_THROW(q->commit(kPrstArgument, kPrstDBMode), CException);
    // The handle with the unsaved move is dropped first, so the rows read next show what the
    // database kept.
    q = CPrstUserClassPtr<Query>();
    EXPECT_EQ((this->template linkRows<Query, Group>()), std::vector<std::string>{"a|q"})
        << "the removal of the old link went back with the failed insertion";
}

} // namespace
