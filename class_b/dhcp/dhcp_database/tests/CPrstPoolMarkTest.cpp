// class_b/dhcp/dhcp_database/tests/CPrstPoolMarkTest.cpp
#include "class_a/oodb_persistence/PrstModes.h"
#include "class_b/dhcp/dhcp_database/CPrstAPoolMark.h"
#include "class_b/dhcp/dhcp_database/CPrstNPoolMark.h"

#include "class_a/standard/tests/support/ExpectFailure.h"
#include "class_b/dhcp/dhcp_database/tests/support/DHCPFirebirdTest.h"

#include <gtest/gtest.h>

using namespace qel;
using namespace qel::test;

namespace {

class CPrstPoolMarkTest : public DHCPFirebirdTest {
protected:
    void start(int family = 4) {
        setUpPersistence({"CPrstSecuredObjectImpl", "CPrstAPoolMark", "CPrstNPoolMark"}, family);
    }
    template <class M> std::unique_ptr<M> fresh() {
        return DHCPFirebirdTest::fresh<M>(M::marksTable(_context.get()));
    }
    template <class M> std::vector<std::string> marks(int32_t pool) {
        std::vector<std::string> found;
        const auto list = probe<M>().selectByPool(pool, kPrstDBMode, 50);
        for (M* m : *list) {
            found.push_back(m->mark().string());
            delete m;
        }
        return found;
    }
};

struct TextCase {
    int family;
    const char* text;
    const char* address;   // written by an address pool mark, without "oid" and "mod_time"
};
const TextCase kTexts[] = {
    {4, "pool_oid=1616\nmark=10.0.0.1\n", "mark=10.0.0.1\npool_oid=1616\n"},
    {4, "pool_oid=-1\nmark=0.0.0.0\n", "mark=0.0.0.0\npool_oid=-1\n"},
    {6, "pool_oid=1632\nmark=2001:db8::1\n", "mark=2001:db8::1\npool_oid=1632\n"},
};

TEST_F(CPrstPoolMarkTest, BothKindsSurviveACommitAndAReloadInANewSession) {
    for (const int family : {4, 6}) {
        start(family);
        std::vector<std::pair<int32_t, const TextCase*>> address, network;
        for (const TextCase& c : kTexts) {
            if (c.family != family)
                continue;
            SCOPED_TRACE(c.text);
            auto a = fresh<CPrstAPoolMark>();
            a->string(c.text);
            EXPECT_EQ(withoutOidAndTime(a->string()), c.address);
            a->commit(kPrstArgument, kPrstDBMode);
            address.emplace_back(a->oid(), &c);
            auto n = fresh<CPrstNPoolMark>();
            n->string(std::string(c.text) + "mod_time=Thu Jan 01 00:01:40 1970\n");
            EXPECT_EQ(n->string().find("mod_time"), std::string::npos);
            EXPECT_NE(n->string().find("oid="), std::string::npos) << "both kinds name their id";
            n->commit(kPrstArgument, kPrstDBMode);
            network.emplace_back(n->oid(), &c);
        }
        start(family);
        for (const auto& [oid, c] : address)
            EXPECT_EQ(withoutOidAndTime(byOID<CPrstAPoolMark>(oid)->string()), c->address);
        for (const auto& [oid, c] : network)
            EXPECT_EQ(withoutOidAndTime(byOID<CPrstNPoolMark>(oid)->string()), c->address);
    }
}

TEST_F(CPrstPoolMarkTest, TheKindsNeverCollideAndEachSelectsItsOwn) {
    start();
    for (const char* text : {"pool_oid=1616\nmark=10.0.0.1\n", "pool_oid=1616\nmark=10.0.0.2\n",
                             "pool_oid=1632\nmark=10.0.0.3\n"}) {
        auto a = fresh<CPrstAPoolMark>();
        a->string(text);
        a->commit(kPrstArgument, kPrstDBMode);
    }
    auto n = fresh<CPrstNPoolMark>();
    n->string("pool_oid=1616\nmark=10.9.9.9\n");
    n->commit(kPrstArgument, kPrstDBMode);
    const int32_t networkOid = n->oid();
    n.reset();
    EXPECT_EQ(marks<CPrstAPoolMark>(1616), (std::vector<std::string>{"10.0.0.1", "10.0.0.2"}));
    EXPECT_EQ(marks<CPrstNPoolMark>(1616), std::vector<std::string>{"10.9.9.9"});
    EXPECT_TRUE(marks<CPrstNPoolMark>(1632).empty());
    // The same id names one mark of one kind only.
    EXPECT_EQ(byOID<CPrstAPoolMark>(networkOid) == nullptr ||
                  byOID<CPrstAPoolMark>(networkOid)->mark().string() != "10.9.9.9",
              true);
    EXPECT_EQ(rows("SELECT COUNT(*) AS N FROM dhcp_npool_marks4"), std::vector<std::string>{"N=1"});
}

TEST_F(CPrstPoolMarkTest, RefusesBadTextsAndKeepsTheFamilyDefault) {
    start();
    auto fresh4 = fresh<CPrstAPoolMark>();
    EXPECT_EQ(fresh4->mark().family(), 4);
    const char* const failed = "Cannot set address pool mark record from text.";
    const struct {
        const char* text;
        const char* reason;
    } bad[] = {
        {"mark=10.0.0.1\n", "Missing 'pool_oid' key."},
        {"pool_oid=1616\n", "Missing 'mark' key."},
        {"pool_oid=16x\nmark=10.0.0.1\n", "Invalid value of key 'pool_oid'."},
        {"pool_oid=1616\nmark=10.0.0.256\n", "Invalid address in key 'mark'."},
        {"pool_oid=1616\nmark=\n", "Invalid address in key 'mark'."},
        {"pool_oid=1616\nmark=2001:db8::1\n", "The mark is no address of the pool's family."},
        {"pool_oid=1616\nmark=10.0.0.1\nmod_time=later\n", "Invalid date in key 'mod_time'."},
    };
    for (const auto& c : bad) {
        auto a = fresh<CPrstAPoolMark>();
        const CException e = expectFailure([&] { a->string(c.text); }, failed, c.reason);
        EXPECT_EQ(e.method(), "CPrstAPoolMark::_set") << c.text;
    }
    auto n = fresh<CPrstNPoolMark>();
    const CException e =
        expectFailure([&] { n->string("mark=10.0.0.1\n"); }, failed, "Missing 'pool_oid' key.");
    EXPECT_EQ(e.method(), "CPrstNPoolMark::_set");
    EXPECT_EQ(n->mark().family(), 4) << "the mark is not changed";
}

} // namespace
