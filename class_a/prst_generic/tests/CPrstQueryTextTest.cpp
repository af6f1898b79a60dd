// class_a/prst_generic/tests/CPrstQueryTextTest.cpp
// What the four stored query classes share in their text forms: the refused domain keys, the
// modification time read from a text, and values that cannot be written as a line.
#include "class_a/prst_generic/tests/QueryFamilies.h"
#include "class_a/prst_generic/tests/QueryFirebirdTest.h"
#include "class_a/standard/tests/support/ExpectFailure.h"

#include <gtest/gtest.h>

#include <string>

using namespace qel;
using namespace qel::test;

namespace {

template <class C> class CPrstQueryTextTest : public QueryFirebirdTest {};
using Classes = ::testing::Types<FamilyRecord<SQLFamily, false>, FamilyRecord<SNMPFamily, false>,
                                 FamilyRecord<SQLFamily, true>, FamilyRecord<SNMPFamily, true>>;
TYPED_TEST_SUITE(CPrstQueryTextTest, Classes, QueryTypeNames);

TYPED_TEST(CPrstQueryTextTest, RefusesDomainKeysAndValuesWithLineBreaks) {
    using C = TypeParam;
    using Record = typename C::Record;
    this->setUpPersistence();
    auto r = this->template fresh<Record>();
    const std::string text = C::text();
    r->string(text);
    for (const char* key : {"domains", "domains+", "domains-"}) {
        SCOPED_TRACE(key);
        const CException e = expectFailure(
            [&] { r->string(text + key + "=Observers\n"); }, C::texts.setFailure,
            std::string("Key '") + key + "' needs the domain records, which are not kept yet.");
        EXPECT_EQ(e.method(), C::texts.method);
    }
    for (const char* value : {"a\nb", "a\r", "\n"}) {
        r->setDescription(value);
        const CException e = expectFailure([&] { (void)r->string(); }, C::texts.writeFailure,
                                           "The value of 'description' holds a line break.");
        EXPECT_EQ(e.method(), C::texts.method);
    }
    r->setDescription("a b");
    EXPECT_NE(r->string().find("description=a b\n"), std::string::npos);
}

TYPED_TEST(CPrstQueryTextTest, TakesTheModificationTimeOfATextAndZeroForOneThatIsNoDate) {
    using C = TypeParam;
    using Record = typename C::Record;
    this->setUpPersistence();
    auto stored = this->template stored<Record>(C::text());
    const std::string time = CStringMap(stored->string()).get("mod_time");
    ASSERT_NE(stored->modTime(), CTimeT(0));
    auto r = this->template fresh<Record>();
    r->string(std::string("name=s\ntag=t\nmod_time=") + time + "\n");
    EXPECT_EQ(r->modTime(), stored->modTime());
    EXPECT_EQ(CStringMap(r->string()).get("mod_time"), time);
    const CTimeT kept = r->modTime();
    r->string("name=s\ntag=t\n");
    EXPECT_EQ(r->modTime(), kept) << "a text without the key keeps the time";
    for (const char* junk : {"", "yesterday", "2026-13-45 99:99:99", "' OR 1=1 --"}) {
        r->string(std::string("name=s\ntag=t\nmod_time=") + junk + "\n");
        EXPECT_EQ(r->modTime(), CTimeT(0)) << junk;
    }
}

} // namespace
