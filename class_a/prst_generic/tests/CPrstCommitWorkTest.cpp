// class_a/prst_generic/tests/CPrstCommitWorkTest.cpp
#include "class_a/oodb_persistence/CPrstCommitWork.h"
#include "class_a/oodb_persistence/PrstModes.h"

#include "class_a/oodb_persistence/CPrstOID.h"
#include "class_a/prst_generic/tests/RoleTestSupport.h"
#include "class_a/standard/tests/support/ExpectFailure.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>

using namespace qel;
using namespace qel::test;

namespace {

// The fixture adds a whole-database row count to the role test support. The tests take the counts
// before a commit that must fail and compare them afterwards, so a row left in a table the test
// never names is noticed too.
class CPrstCommitWorkTest : public RoleFirebirdTest {
protected:
    /// The row count of every table of the database, by table.
    std::map<std::string, long long> rowCounts() {
        // System tables and views are left out, which leaves the tables the program itself fills.
        // TRIM matters because Firebird pads relation names with blanks; untrimmed, they would end
        // up inside the quoted names and the map keys, and a lookup such as at("QEL_DOMAINS")
        // would miss.
        const auto tables = tableRows("SELECT TRIM(RDB$RELATION_NAME) FROM RDB$RELATIONS WHERE "
                                      "RDB$SYSTEM_FLAG = 0 AND RDB$VIEW_BLR IS NULL ORDER BY 1");
        // The counts are gathered by one statement, a SELECT per table joined by UNION ALL. The
        // first table gets no joiner because the query is still empty then.
        std::string query;
        for (const std::string& table : tables)
            query += std::string(query.empty() ? "" : " UNION ALL ") + "SELECT '" + table +
                     "', COUNT(*) FROM \"" + table + "\"";
        std::map<std::string, long long> counts;
        // Columns arrive joined by '|', so a row "QEL_DOMAINS|7" gives the key "QEL_DOMAINS" and
        // the number 7.
        for (const std::string& row : tableRows(query))
            counts[row.substr(0, row.find('|'))] = std::stoll(row.substr(row.find('|') + 1));
        return counts;
    }
};

const std::string kWide(1025, 'w');

// A record whose own row is too wide for its column, after the rows its cascade writes first
// (secured object, memberships, name-id record, domain record, capabilities, access entries).
struct FailingCase {
    const char* name;
    std::function<std::string()> commit; // the text the object then has
};

TEST_F(CPrstCommitWorkTest, AFailingCommitLeavesNoRowAndTheObjectAsBefore) {
    // The last case loads this role's domain by the name "ops", so it has to be stored before the
    // counts are taken.
    storedRole("name=ops\n");
    open();
    const auto before = rowCounts();
    // Both tables must already hold rows, otherwise equal counts later would say little. at()
    // throws if the table is not in the map at all.
    ASSERT_GT(before.at("QEL_DOMAINS"), 3);
    ASSERT_GT(before.at("QEL_DOMAIN_NAME_ID"), 3);
    // The lambdas only describe the work here. They run in the loop below, after open(), so their
    // objects belong to the session of their own case.
    const FailingCase cases[] = {
        {"a new domain",
         [&] {
             Domain d = newDomain();
             d->string("name=wide\ngroups=Operators\ndescription=" + kWide + "\n");
             // The text is taken before the commit and compared after it: a failed commit must
             // also give the object back its unsaved state, with oid and key at -1, and not just
             // clean up the tables.
             const std::string text = d->string();
             EXPECT_THROW(d->commit(kPrstArgument, kPrstDBMode), CException);
             EXPECT_EQ(d->oid(), -1);
             EXPECT_EQ(d->id().simpleID().pk(), -1);
             EXPECT_EQ(d->string(), text);
             return text;
         }},
        {"a new domain group",
         [&] {
             Group g = newGroup();
             g->string("name=wideg\ndescription=" + kWide + "\n");
             const std::string text = g->string();
             EXPECT_THROW(g->commit(kPrstArgument, kPrstDBMode), CException);
             EXPECT_EQ(g->oid(), -1);
             EXPECT_EQ(g->string(), text);
             return text;
         }},
        {"a new role",
         [&] {
             Role r = newRole();
             r->string("name=wider\ncapabilities=sql_query:read\ndescription=" + kWide + "\n");
             EXPECT_THROW(r->commit(kPrstArgument, kPrstDBMode), CException);
             EXPECT_EQ(r->oid(), -1);
             return std::string();
         }},
        {"a new user account with its access list",
         [&] {
             Account a = newAccount();
             a->string("name=wideuser\nacl=ops\ndescription=" + kWide + "\n");
             EXPECT_THROW(a->commit(kPrstArgument, kPrstDBMode), CException);
             EXPECT_EQ(a->oid(), -1);
             return std::string();
         }},
        {"a stored domain changed",
         [&] {
             Domain d = domainNamed("ops");
             d->string("name=ops2\ngroups=Operators,Device Specific\ndescription=" + kWide + "\n");
             // This domain was stored before, so after the failure it must keep its real oid and
             // not fall back to -1 as the new records do. Changing name and groups as well gives
             // the cascade rows to rewrite before the wide description fails.
             const int32_t oid = d->oid();
             EXPECT_THROW(d->commit(kPrstArgument, kPrstDBMode), CException);
             EXPECT_EQ(d->oid(), oid);
             return std::string();
         }},
    };
    for (const FailingCase& c : cases) {
        SCOPED_TRACE(c.name);
        open();
        c.commit();
        EXPECT_EQ(rowCounts(), before);
    }
    // Nothing is left that a later commit trips over.
    open();
    // Same name as the first failing case, now with a description that fits. A name record left
    // behind by that case would get in the way here.
    Domain d = storedDomain("name=wide\n");
    EXPECT_GT(d->oid(), 0);
    d.reset();
    // A name record with domain -1 would have been written for a domain that never received its
    // oid.
    EXPECT_EQ(count("SELECT COUNT(*) FROM qel_domain_name_id WHERE DOMAIN_ID = -1"), 0);
}

// The last key whose id fits 32 bits is stored with its id; the key past it is refused before
// anything stays written, and so is every key after it.
TEST_F(CPrstCommitWorkTest, TheObjectIdAtTheTopOfItsRangeIsStoredAndOnePastItWritesNothing) {
    // The set-ups are closed before isql moves the generator over its own connection, and open()
    // then builds new ones on the changed value.
    closeSetUps();
    // The generator holds the last value given out, so it is set one below the key wanted: the
    // next key drawn is exactly the one whose id is lastValid.
    isql("SET GENERATOR qel_domains TO " +
         std::to_string(CPrstOID::sequenceOf(CPrstOID::lastValid) - 1) + ";\nCOMMIT;\n");
    open();
    EXPECT_EQ(storedDomain("name=top\n")->oid(), CPrstOID::lastValid);
    const auto before = rowCounts();
    ASSERT_EQ(before.count("QEL_SECURED_OBJECT"), 1u);
    // This follows the generator by hand. Firebird does not take generator values back on
    // rollback, so a refused commit still uses up its key: "past" fails on the key one above the
    // last valid one, "later" on the key two above.
    int64_t key = CPrstOID::sequenceOf(CPrstOID::lastValid);
    for (const char* name : {"past", "later"}) {
        SCOPED_TRACE(name);
        ++key;
        open();
        Domain d = newDomain();
        d->string(std::string("name=") + name + "\n");
        const std::string text = d->string();
        expectFailure<CPrstException<11>>([&] { d->commit(kPrstArgument, kPrstDBMode); },
                                          "Cannot make an object id from key " +
                                              std::to_string(key) + ".",
                                          "The object id is outside the 32-bit range.");
        EXPECT_EQ(d->oid(), -1);
        EXPECT_EQ(d->id().simpleID().pk(), -1);
        EXPECT_EQ(d->string(), text);
        d.reset();
        EXPECT_EQ(rowCounts(), before);
    }
    EXPECT_EQ(count("SELECT COUNT(*) FROM qel_domains WHERE OID = -1"), 0);
    // The row at the top of the range must still be the one stored first, untouched by the two
    // refused commits.
    EXPECT_EQ(tableRows("SELECT NAME FROM qel_domains WHERE OID = " +
                        std::to_string(CPrstOID::lastValid)),
              (std::vector<std::string>{"top"}));
}

} // namespace
