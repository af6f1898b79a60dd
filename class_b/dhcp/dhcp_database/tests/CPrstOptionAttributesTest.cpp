// class_b/dhcp/dhcp_database/tests/CPrstOptionAttributesTest.cpp
#include "class_a/oodb_persistence/PrstModes.h"
#include "class_b/dhcp/dhcp_database/CPrstOptionAttributes.h"

#include "class_a/extended/CQuerySpec.h"
#include "class_a/standard/tests/support/ExpectFailure.h"
#include "class_b/dhcp/dhcp_database/tests/support/DHCPFirebirdTest.h"

#include <gtest/gtest.h>

using namespace qel;
using namespace qel::test;

namespace {

using Option = std::unique_ptr<CPrstOptionAttributes>;

class CPrstOptionAttributesTest : public DHCPFirebirdTest {
protected:
    void start(int family = 4) {
        setUpPersistence({"CPrstSecuredObjectImpl", "CPrstOptionAttributes"}, family);
    }
    Option fresh() {
        return DHCPFirebirdTest::fresh<CPrstOptionAttributes>(
            CPrstOptionAttributes::optionsTable(_context.get()));
    }
    template <class L> std::vector<std::string> names(const L& list) {
        std::vector<std::string> found;
        for (CPrstOptionAttributes* o : *list) {
            found.push_back(o->name());
            delete o;
        }
        return found;
    }
};

// The text a plain definition writes for the same input is the oracle.
const char* const kTexts[] = {
    "tagpath=3\ntype=ipaddress\nname=routers\nmax_instances=0\n",
    "tagpath=43/1\ntype=string\nname=vendor-sub\nclass=site\ndescription=a sub-option\n"
    "vendor_id=311\nvendor_oro=true\nuser_definable=required\ninput_type_encoding_value=2\n"
    "output_type_encoding_value=3\ncontext_vendor_id=MSFT\ndefault_value=none\n",
    "tagpath=125\ntype=32bit\nname=bounded\narrayed=true\nsigned=true\nnull_terminated=True\n"
    "len_prefix_width=1\nsubtag_width=2\nsublen_width=2\nsubtype_width=1\nunit=seconds\n"
    "min_value=-5\nmax_value=2147483646\n",
    "tagpath=12\ntype=string\nname=o'hara\ndescription=' OR 1=1 --\n",
};

TEST_F(CPrstOptionAttributesTest, TextsSurviveACommitAndAReloadInANewSession) {
    for (const int family : {4, 6}) {
        start(family);
        std::vector<std::pair<int32_t, std::string>> kept;
        for (const char* text : kTexts) {
            SCOPED_TRACE(text);
            COptionAttributes plain;
            plain.string(text);
            const std::string expected = CStringMap(plain.string()).join("\n", true, "");
            Option o = fresh();
            o->string(text);
            EXPECT_EQ(withoutOidAndTime(o->string()), withDomains(expected, "Administrators,Observers"));
            EXPECT_EQ(o->securedObject().securedMemberships().domainIds().count(1), 1u);
            o->commit(kPrstArgument, kPrstDBMode);
            kept.emplace_back(o->oid(), expected);
        }
        start(family);
        for (const auto& [oid, expected] : kept) {
            Option back = byOID<CPrstOptionAttributes>(oid);
            ASSERT_NE(back, nullptr);
            EXPECT_EQ(withoutOidAndTime(back->string()), withDomains(expected, "Administrators,Observers"));
            EXPECT_EQ(CStringMap(CPrstOptionAttributes::toOptionAttributes(*back)->string())
                          .join("\n", true, ""),
                      expected);
        }
    }
    // Every option record owns its own element record.
    EXPECT_EQ(rows("SELECT COUNT(*) AS N FROM dhcp_element_attr4"), std::vector<std::string>{"N=4"});
    EXPECT_EQ(rows("SELECT UNITS, MIN_VALUE, LEN_PREFIX_WIDTH FROM dhcp_element_attr6 "
                   "WHERE UNITS = 'seconds'"),
              (std::vector<std::string>{"UNITS=seconds", "MIN_VALUE=-5", "LEN_PREFIX_WIDTH=1"}));
}

TEST_F(CPrstOptionAttributesTest, ANewRecordHasThePlainDefinitionDefaults) {
    start();
    Option o = fresh();
    const COptionAttributes plain;
    EXPECT_EQ(o->maxInstances(), plain.maxInstances());
    EXPECT_EQ(o->inputTypeEncodingValue(), -1);
    EXPECT_EQ(o->outputTypeEncodingValue(), -1);
    EXPECT_EQ(o->vendorID().string(), "0");
    EXPECT_EQ(o->type().string(), plain.type().string());
    EXPECT_EQ(o->elementAttributes().minValue(), CElementAttributes::noMinimum);
    EXPECT_EQ(o->elementAttributes().maxValue(), CElementAttributes::noMaximum);
}

TEST_F(CPrstOptionAttributesTest, RefusesBadTexts) {
    start();
    const struct {
        const char* text;
        const char* message;
        const char* reason;
    } bad[] = {
        {"type=string\nname=x\n", "Invalid option attribute data.",
         "An option type definition must include a 'tagpath' setting."},
        {"tagpath=7\nname=x\n", "Invalid data for option 7.",
         "An option type definition must include a 'type' setting."},
        {"tagpath=7\ntype=string\n", "Invalid data for option 7.",
         "An option type definition must include a 'name' setting."},
        {"tagpath=7\ntype=string\nname=x\nlen_prefix_width=two\n", "Invalid data for option 7.",
         "Invalid value of key 'len_prefix_width'."},
        {"tagpath=7\ntype=string\nname=x\nmin_value=-9999999999\n", "Invalid data for option 7.",
         "Invalid value of key 'min_value'."},
        {"oid=1.5\ntagpath=7\ntype=string\nname=x\n",
         "Failed to set an option attributes record from text.", "Invalid value of key 'oid'."},
    };
    for (const auto& c : bad) {
        Option o = fresh();
        expectFailure([&] { o->string(c.text); }, c.message, c.reason);
    }
}

TEST_F(CPrstOptionAttributesTest, SelectsByTagPathAndVendor) {
    start();
    for (const char* text : {"tagpath=43/1\ntype=string\nname=a\nvendor_id=311\n",
                             "tagpath=43/1\ntype=string\nname=b\nvendor_id=4491\n",
                             "tagpath=43\ntype=string\nname=c\n"}) {
        Option o = fresh();
        o->string(text);
        o->commit(kPrstArgument, kPrstDBMode);
    }
    auto& probe = DHCPFirebirdTest::probe<CPrstOptionAttributes>();
    EXPECT_EQ(names(probe.selectByTagPath(CTagPath("43/1"), 50)),
              (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(names(probe.selectByTagPathVendor(CTagPath("43/1"), CVendorID(4491), 50)),
              std::vector<std::string>{"b"});
    EXPECT_TRUE(names(probe.selectByTagPath(CTagPath("43/1/2"), 50)).empty());
    Option o = fresh();
    o->string("tagpath=43/1\ntype=string\nname=a\nvendor_id=311\n");
    const auto spec = o->querySpec();
    EXPECT_EQ(spec->kind(), 132);
    EXPECT_EQ(spec->names().arg(0), "TAGPATH");
    EXPECT_EQ(spec->names().arg(1), "VENDOR_ID");
    EXPECT_EQ(spec->values().arg(0), "43/1");
    EXPECT_EQ(spec->values().arg(1), "311");
    EXPECT_EQ(o->sqlColumn("class"), "T.OCLASS");
    EXPECT_EQ(o->sqlColumn("context_vendor_id"), "T.CONTEXT_VENDORID");
    expectFailure([&] { o->sqlColumn("Class"); },
                  "Cannot translate attribute 'Class' of an option attributes record.",
                  "No such attribute.");
}

} // namespace
