// class_b/dhcp/dhcp_database/tests/CPrstVendorAttributesTest.cpp
#include "class_a/oodb_persistence/PrstModes.h"
#include "class_b/dhcp/dhcp_database/CPrstVendorAttributes.h"

#include "class_a/extended/CQuerySpec.h"
#include "class_a/standard/tests/support/ExpectFailure.h"
#include "class_b/dhcp/dhcp_database/tests/support/DHCPFirebirdTest.h"

#include <gtest/gtest.h>

using namespace qel;
using namespace qel::test;

namespace {

using Vendor = std::unique_ptr<CPrstVendorAttributes>;

// Fixture for vendor attributes records. As with the rules, the table comes from the context, so
// start() has to run before fresh(). Tests compare records by their text, by the plain
// CVendorAttributes made from them, and by what the selects return.
class CPrstVendorAttributesTest : public DHCPFirebirdTest {
protected:
    void start(int family = 4) {
        setUpPersistence({"CPrstSecuredObjectImpl", "CPrstVendorAttributes"}, family);
    }
    Vendor fresh() {
        return DHCPFirebirdTest::fresh<CPrstVendorAttributes>(
            CPrstVendorAttributes::vendorsTable(_context.get()));
    }
    // Collects the vendor classes in list order and deletes each record on the way. The pointers
    // in the list are dangling afterwards, so a list can be passed only once; the tests hand over
    // the result of a select directly.
    template <class L> std::vector<std::string> classes(const L& list) {
        std::vector<std::string> found;
        for (CPrstVendorAttributes* v : *list) {
            found.push_back(v->vendorClass());
            delete v;
        }
        return found;
    }
};

// An input text and the text expected back, with all its keys in alphabetical order.
struct TextCase {
    const char* name;
    const char* text;
    const char* made; // without "oid" and "mod_time"
};
// A vendor id may be a number or a path such as "311/2", and either is written back as given. A
// text without the key gives 0.
const TextCase kTexts[] = {
    {"no keys", "", "description=\nvendor_class=\nvendor_id=0\nvendor_name=\n"},
    {"every key", "vendor_id=4491\nvendor_class=docsis3.0\nvendor_name=cable\ndescription=modems\n",
     "description=modems\nvendor_class=docsis3.0\nvendor_id=4491\nvendor_name=cable\n"},
    {"a vendor id path", "vendor_id=311/2\nvendor_class=MSFT 5.0\n",
     "description=\nvendor_class=MSFT 5.0\nvendor_id=311/2\nvendor_name=\n"},
    {"quotes and SQL", "vendor_id=1\nvendor_class=x' OR '1'='1\n",
     "description=\nvendor_class=x' OR '1'='1\nvendor_id=1\nvendor_name=\n"},
};

TEST_F(CPrstVendorAttributesTest, TextsSurviveACommitAndAReloadInANewSession) {
    // Each family gets its own round trip: commit in one session, then compare in the next one.
    for (const int family : {4, 6}) {
        start(family);
        std::vector<std::pair<int32_t, const TextCase*>> kept;
        for (const TextCase& c : kTexts) {
            SCOPED_TRACE(c.name);
            Vendor v = fresh();
            v->string(c.text);
            EXPECT_EQ(withoutOidAndTime(v->string()), withDomains(c.made, "Administrators,Observers"));
            EXPECT_EQ(v->securedObject().securedMemberships().domainIds().count(1), 1u);
            v->commit(kPrstArgument, kPrstDBMode);
            kept.emplace_back(v->oid(), &c);
        }
        start(family);
        for (const auto& [oid, c] : kept) {
            SCOPED_TRACE(c->name);
            Vendor back = byOID<CPrstVendorAttributes>(oid);
            ASSERT_NE(back, nullptr);
            EXPECT_EQ(withoutOidAndTime(back->string()), withDomains(c->made, "Administrators,Observers"));
            // A plain definition of the record writes the same vendor pairs.
            EXPECT_EQ(CPrstVendorAttributes::toVendorAttributes(*back)->string(),
                      withoutKeys(back->string(), {"oid", "mod_time", "domains"}));
        }
    }
}

TEST_F(CPrstVendorAttributesTest, DefaultsBadKeysAndColumns) {
    start();
    Vendor v = fresh();
    // A new record's id differs from what an empty text gives: 0x7fffffff before any string(), 0
    // after a text without "vendor_id".
    EXPECT_EQ(v->vendorId().string(), "0x7fffffff");
    const struct {
        const char* text;
        const char* reason;
    } bad[] = {
        {"oid=x\n", "Invalid value of key 'oid'."},
        {"mod_time=never\n", "Invalid date in key 'mod_time'."},
    };
    for (const auto& c : bad)
        expectFailure([&] { v->string(c.text); },
                      "Failed to set a vendor attributes record from text.", c.reason);
    // Text keys map to columns with the table alias "T.", ready for use in a query.
    for (const auto& [key, column] : std::vector<std::pair<std::string, std::string>>{
             {"vendor_id", "T.VID"}, {"vendor_class", "T.VCLASS"}, {"vendor_name", "T.VNAME"}})
        EXPECT_EQ(v->sqlColumn(key), column);
    // An unknown key is refused, not passed through. A column name cannot be bound as a query
    // parameter, so whatever sqlColumn() returns becomes part of the SQL itself.
    expectFailure([&] { v->sqlColumn("VID) OR (1=1"); },
                  "Cannot translate attribute 'VID) OR (1=1' of a vendor attributes record.",
                  "No such attribute.");
    v->string("vendor_id=4491/1\n");
    const auto spec = v->querySpec();
    EXPECT_EQ(spec->kind(), 133);
    // The query spec names the column without the "T." that sqlColumn() adds, and carries the id
    // as text, path included.
    EXPECT_EQ(spec->names().arg(0), "VID");
    EXPECT_EQ(spec->values().arg(0), "4491/1");
    CVendorAttributes plain;
    // Converts the record to a plain definition and copies that into another. The oid, time and
    // domains belong to the stored record only, so they are removed before comparing.
    CPrstVendorAttributes::fromVendorAttributes(plain, CPrstVendorAttributes::toVendorAttributes(*v));
    EXPECT_EQ(plain.string(), withoutKeys(v->string(), {"oid", "mod_time", "domains"}));
}

TEST_F(CPrstVendorAttributesTest, SelectsByClassAndVendorID) {
    start();
    // Two records share vendor id 4491, so the select by id has to return more than one.
    for (const char* text : {"vendor_id=4491\nvendor_class=docsis\n", "vendor_id=311\nvendor_class=MSFT\n",
                             "vendor_id=4491\nvendor_class=docsis2\n"}) {
        Vendor v = fresh();
        v->string(text);
        v->commit(kPrstArgument, kPrstDBMode);
    }
    // The base class name is needed because the new variable already hides the member function
    // probe() in its own initializer.
    auto& probe = DHCPFirebirdTest::probe<CPrstVendorAttributes>();
    EXPECT_EQ(classes(probe.selectByClass("MSFT", 50)), std::vector<std::string>{"MSFT"});
    // The class is matched by case.
    EXPECT_TRUE(classes(probe.selectByClass("msft", 50)).empty());
    EXPECT_EQ(classes(probe.selectByVendorID(CVendorID(4491), 50)),
              (std::vector<std::string>{"docsis", "docsis2"}));
    // "4491/0" is not the same id as 4491, so a path ending in zero finds neither of the two
    // records.
    EXPECT_TRUE(classes(probe.selectByVendorID(CVendorID("4491/0"), 50)).empty());
}

} // namespace
