// class_a/prst_generic/tests/CPrstSQLQueryTest.cpp
#include "class_a/prst_generic/CPrstSQLQuery.h"

#include "class_a/oodb_persistence/CPrstException.h"
#include "class_a/prst_generic/tests/QueryFirebirdTest.h"
#include "class_a/standard/tests/ExpectFailure.h"

#include <gtest/gtest.h>

using namespace qel;
using namespace qel::test;

namespace {

using QueryPtr = CPrstUserClassPtr<CPrstSQLQuery>;
using GroupPtr = CPrstUserClassPtr<CPrstSQLQueryGroup>;

class CPrstSQLQueryTest : public QueryFirebirdTest {};

// Texts set on a new query and what it then writes (without "oid" and "mod_time").
struct TextCase {
    const char* name;
    const char* text;
    const char* made;
};
const TextCase kTexts[] = {
    {"the required keys", "name=q\ntag=t\n",
     "args=\nautojoin=\ndescription=\ngroups=\nname=q\ntag=t\ntarget_classes=*\n"},
    {"arguments in name order, blanks trimmed",
     "name=q\ntag=t\nargs=b : long, a:string\n"
     "where_template=T.NAME = [a] AND T.N = [B]\n",
     "args=a:string,b:long\nautojoin=\ndescription=\ngroups=\nname=q\ntag=t\ntarget_classes=*\n"
     "where_template=T.NAME = [a] AND T.N = [B]\n"},
    {"class templates, targets and join text",
     "name=q\ntag=t\ndescription=d\nautojoin=J\ntarget_classes= sql_query ,keyvalue\n"
     "where_template_keyvalue=T.KKEY = [k]\n  where_template_sql_query=T.TAG = [k]\n"
     "args=k:string\nxwhere_template=ignored\nwhere=ignored\n",
     "args=k:string\nautojoin=J\ndescription=d\ngroups=\nname=q\ntag=t\n"
     "target_classes=sql_query,keyvalue\nwhere_template_keyvalue=T.KKEY = [k]\n"
     "where_template_sql_query=T.TAG = [k]\n"},
    {"any class template", "name=q\ntag=t\nwhere_template_*=1 = 1\n",
     "args=\nautojoin=\ndescription=\ngroups=\nname=q\ntag=t\ntarget_classes=*\n"
     "where_template_*=1 = 1\n"},
    {"hostile texts stay values", "name=x' OR '1'>'0' --;\ntag=--;\ndescription=\\x27\n",
     "args=\nautojoin=\ndescription=\\x27\ngroups=\nname=x' OR '1'>'0' --;\ntag=--;\n"
     "target_classes=*\n"},
};

TEST_F(CPrstSQLQueryTest, WritesBackTheTextItWasSetFromAlsoAfterAReload) {
    setUpPersistence();
    std::vector<std::string> stored;
    for (const TextCase& c : kTexts) {
        SCOPED_TRACE(c.name);
        QueryPtr q = fresh<CPrstSQLQuery>();
        q->string(c.text);
        EXPECT_EQ(withoutOidAndTime(q->string()), c.made);
        EXPECT_EQ(q->securedObject().securedMemberships().domainIds().count(1), 1u);
        q->commit(2, 6);
        EXPECT_EQ(withoutOidAndTime(q->string()), c.made);
        stored.push_back(q->string());
        q->remove();
        q->commit(2, 6);
        // The text of a removed query makes an equal query with the same id and time.
        QueryPtr again = fresh<CPrstSQLQuery>();
        again->string(stored.back());
        EXPECT_EQ(again->string(), stored.back());
        again->commit(2, 6);
        // The name is free again once the record is gone.
        if (c.name != kTexts[sizeof kTexts / sizeof kTexts[0] - 1].name) {
            again->remove();
            again->commit(2, 6);
            stored.pop_back();
        }
    }
    reconnect();
    ASSERT_EQ(stored.size(), 1u);
    EXPECT_EQ(named<CPrstSQLQuery>(CStringMap(stored[0]).get("name"))->string(), stored[0]);
}

} // namespace
