// class_a/prst_generic/tests/CPrstSQLQueryTranslationTest.cpp
// Stored SQL query values that name domains, domain groups, accounts and rights, prepared
// into the numbers the records hold.
#include "class_a/oodb_persistence/PrstModes.h"
#include "class_a/prst_generic/CPrstSQLQuery.h"

#include "class_a/oodb_persistence/CPrstUserClassFactory.h"
#include "class_a/prst_generic/CPrstUserAccount.h"
#include "class_a/prst_generic/tests/support/DomainTestSupport.h"
#include "class_a/security/CAccessRights.h"
#include "class_a/standard/tests/support/ExpectFailure.h"

#include <gtest/gtest.h>

using namespace qel;
using namespace qel::test;

namespace {

class CPrstSQLQueryTranslationTest : public DomainFirebirdTest {
protected:
    void SetUp() override {
        DomainFirebirdTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        _context.setController(new CPrstController(&_master));
        _initializer = std::make_unique<CPrstGenericInitializer>();
        _initializer->init(&_context, 2, 0, 30, false,
                           {"CPrstSecuredObjectImpl", "CPrstDomain", "CPrstDomainNameID", "CPrstDomainGroup",
                            "CPrstUserAccount", "CPrstSQLQuery", "CPrstSQLQueryGroup"});
        storeBuiltInsHere();
    }
    int32_t account(const std::string& name) {
        std::unique_ptr<CPrstAccount> a(CPrstUserClassFactory<CPrstAccount>(session()).createNew(
            CPrstUserAccount::prstClassName(), CPrstUserAccount::userAccountsTable(), 0,
            new CPrstUserAccount(&_context)));
        a->string("name=" + name + "\n");
        a->commit(kPrstArgument, kPrstDBMode);
        return a->accessID().id();
    }
    std::unique_ptr<CPrstSQLQuery> query() {
        std::unique_ptr<CPrstSQLQuery> q(CPrstUserClassFactory<CPrstSQLQuery>(session()).createNew(
            CPrstSQLQuery::prstClassName(), CPrstSQLQuery::queryTable(), 0,
            new CPrstSQLQuery(&_context)));
        q->string("name=q\ntag=t\nargs=d:domain_id,g:domain_group_id,a:access_id,"
                  "r:access_rights,s:string\n"
                  "where_template=T.OID IN ([d]) AND T.OID IN ([g]) AND T.PK IN ([a]) AND "
                  "T.OID = [r] AND T.NAME = [s]\n");
        q->commit(kPrstArgument, kPrstDBMode);
        return q;
    }
    /// The bound values of each argument, items joined by ",".
    static CStringMap bound(const CPrstSQLQuery::Parameters& parameters) {
        CStringMap values(false);
        for (const auto& p : parameters)
            values.set(p.name, values.exists(p.name) ? values.get(p.name) + "," + p.value
                                                     : p.value);
        return values;
    }
};

TEST_F(CPrstSQLQueryTranslationTest, TurnsNamesIntoTheNumbersTheRecordsHold) {
    const std::string one = std::to_string(storedDomain("name=One\n")->domainID().id());
    const std::string two = std::to_string(storedDomain("name=Two\n")->domainID().id());
    Group group = newGroup();
    group->string("name=Team\n");
    group->commit(kPrstArgument, kPrstDBMode);
    const std::string team = std::to_string(group->groupID().id());
    const std::string alice = std::to_string(account("alice"));
    const std::string rights =
        std::to_string(static_cast<uint32_t>(CAccessRights(CAccessRights::Read).value() |
                                             CAccessRights(CAccessRights::Write).value()));
    std::unique_ptr<CPrstSQLQuery> q = query();

    struct Case {
        const char* label;
        std::vector<std::pair<const char*, std::string>> values;
        std::vector<std::pair<const char*, std::string>> expected;
    };
    const Case cases[] = {
        {"names",
         {{"q.d", "One,Two"}, {"q.g", "Team"}, {"q.a", "alice"}, {"q.r", "read, w"}, {"q.s", "One"}},
         {{"d", one + "," + two}, {"g", team}, {"a", alice}, {"r", rights}, {"s", "One"}}},
        {"decimal numbers stay",
         {{"q.d", "3"}, {"q.g", "4"}, {"q.a", "5"}, {"q.r", "6"}, {"q.s", "7"}},
         {{"d", "3"}, {"g", "4"}, {"a", "5"}, {"r", "6"}, {"s", "7"}}},
        {"ids and names mixed",
         {{"q.d", "Two,9"}, {"q.g", "Team"}, {"q.a", "alice"}, {"q.r", "r"}, {"q.s", ""}},
         {{"d", two + ",9"}, {"g", team}, {"a", alice},
          {"r", std::to_string(static_cast<uint32_t>(
                    CAccessRights(CAccessRights::Read).value()))},
          {"s", ""}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        CStringMap arguments(false);
        for (const auto& [key, value] : c.values)
            arguments.set(key, value);
        std::string where;
        std::string join;
        CPrstSQLQuery::Parameters parameters;
        q->prepare(false, arguments, "sql_query", where, parameters, join);
        const CStringMap values = bound(parameters);
        for (const auto& [name, value] : c.expected)
            EXPECT_EQ(values.exists(name) ? values.get(name) : "<none>", value) << name;
    }

    // A name that no record has stays as written, and a number type then refuses it.
    CStringMap arguments(false);
    for (const auto& [key, value] : cases[1].values)
        arguments.set(key, value);
    arguments.set("q.d", "One,nobody");
    EXPECT_EQ(q->_validate(false, arguments).get("d"), one + ",nobody");
    // With the context's object-id flag nothing is translated.
    _context.setFlag(true);
    arguments.set("q.d", "One");
    arguments.set("q.r", "read");
    EXPECT_EQ(q->_validate(false, arguments).get("d"), "One");
    EXPECT_EQ(q->_validate(false, arguments).get("r"), "read");
    _context.setFlag(false);
}

TEST_F(CPrstSQLQueryTranslationTest, TranslatesByTypeOnlyWhatIsNotANumber) {
    const std::string one = std::to_string(storedDomain("name=One\n")->domainID().id());
    std::unique_ptr<CPrstSQLQuery> q = query();
    const std::pair<const char*, const char*> kept[] = {
        {"domain_id", "17"}, {"domain_id", "17 "}, {"domain_id", ""},
        {"no_such_type", "-3"}, {"time_stamp", "One"}, {"string", "One"},
        {"domain_id", "nobody,None"},
    };
    for (const auto& [type, value] : kept)
        EXPECT_EQ(q->_translateParamValue(type, value), value) << type << " " << value;
    EXPECT_EQ(q->_translateParamValue("domain_id", "One,nobody"), one + ",nobody");
    expectFailure([&] { q->_translateParamValue("no_such_type", "One"); },
                  "Cannot deserialize field type 'no_such_type'.", "No such field type.");
    EXPECT_EQ(q->_shortParamKey(""), "q.");
    EXPECT_EQ(q->_longParamKey("a b"), "query.a b");
}

} // namespace
