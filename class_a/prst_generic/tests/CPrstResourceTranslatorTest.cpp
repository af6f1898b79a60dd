// class_a/prst_generic/tests/CPrstResourceTranslatorTest.cpp
#include "class_a/oodb_persistence/PrstModes.h"
#include "class_a/prst_generic/CPrstResourceTranslator.h"

#include "class_a/extended/CProtocolContext.h"
#include "class_a/prst_generic/CPrstDeviceAccount.h"
#include "class_a/prst_generic/CPrstUserAccount.h"
#include "class_a/prst_generic/CSQLQueryGroupID.h"
#include "class_a/prst_generic/tests/RoleTestSupport.h"
#include "class_a/prst_generic/tests/SecurityRecordsTest.h"

#include <gtest/gtest.h>

using namespace qel;
using namespace qel::test;

namespace {

class FamilyContext : public CProtocolContext {
public:
    explicit FamilyContext(int family) : CProtocolContext(nullptr, "test"), _family(family) {}
    CProtocolFamily protocolFamily() const override { return CProtocolFamily(_family); }

private:
    int _family;
};

class CPrstResourceTranslatorTest : public SecurityRecordsTest {
protected:
    void SetUp() override {
        if (!setUpWith({"CPrstDeviceAccount", "CPrstUserAccount", "CPrstDomainNameID"}))
            return;
        nameDomain(0, "Administrators");
        nameDomain(1, "Observers");
        nameDomain(70, "7");
    }
    int32_t device(const std::string& name, const std::string& accountClass) {
        auto a = fresh<CPrstDeviceAccount, CPrstAccount>(CPrstDeviceAccount::accountsTable());
        a->string("name=" + name + "\nclass=" + accountClass + "\n");
        a->commit(kPrstArgument, kPrstDBMode);
        return a->oid();
    }
    int32_t user(const std::string& name) {
        auto a = fresh<CPrstUserAccount, CPrstAccount>(CPrstUserAccount::userAccountsTable());
        a->string("name=" + name + "\n");
        a->commit(kPrstArgument, kPrstDBMode);
        return a->oid();
    }
};

TEST_F(CPrstResourceTranslatorTest, TranslatesDomainNamesAndPassesOthersThrough) {
    const CPrstResourceTranslator t(&_context);
    const std::pair<const char*, const char*> cases[] = {
        {"Administrators", "0"},
        {"Administrators,Observers", "0,1"},
        {"Observers,nobody,12", "1,nobody,12"},
        {" Observers,Observers ", " Observers,Observers "},
        {"7", "70"},
        {"", ""},
        {"a,,b", "a,,b"},
        {"Observers,", "1"},
        {"x' OR 1=1 --,Observers", "x' OR 1=1 --,1"},
    };
    for (const auto& [text, ids] : cases)
        EXPECT_EQ(t.domainIDs(text), ids) << '"' << text << '"';
    EXPECT_EQ(t.domainName(CDomainID(1)), "Observers");
    EXPECT_EQ(t.domainName(CDomainID(-9)), "-9");
}

TEST_F(CPrstResourceTranslatorTest, FindsDeviceAccountsOfTheContextFamilyBeforeUserAccounts) {
    const int32_t shared4 = device("shared", "device4");
    const int32_t shared6 = device("shared", "device6");
    const int32_t plain = device("plain", "device");
    const int32_t sharedUser = user("shared");
    const int32_t onlyUser = user("only-user");
    EXPECT_EQ(CPrstResourceTranslator(&_context).accessIDs("shared,plain,only-user,none"),
              std::to_string(sharedUser) + "," + std::to_string(plain) + "," +
                  std::to_string(onlyUser) + ",none");
    const std::pair<int, int32_t> families[] = {{4, shared4}, {6, shared6}};
    for (const auto& [family, expected] : families) {
        FamilyContext owner(family);
        CPrstContext context(&owner);
        context.setController(_context.controller());
        context.setSession(_context.session());
        EXPECT_EQ(CPrstResourceTranslator(&context).accessIDs("shared,plain"),
                  std::to_string(expected) + ",plain")
            << family;
    }
}

TEST_F(CPrstResourceTranslatorTest, TurnsRightsIntoTheirBits) {
    const CPrstResourceTranslator t(&_context);
    const std::pair<const char*, const char*> cases[] = {
        {"read,write", "3"}, {"all", "15"},  {"none", "0"},        {"", "0"},
        {"bogus", "0"},      {"CREATE", "8"}, {"execute, read", "5"},
    };
    for (const auto& [text, bits] : cases)
        EXPECT_EQ(t.rightsValue(text), bits) << text;
}

class CPrstResourceTranslatorGroupsTest : public RoleFirebirdTest {};

TEST_F(CPrstResourceTranslatorGroupsTest, TranslatesDomainGroupNames) {
    const CPrstResourceTranslator t(&_context);
    const std::pair<const char*, const char*> cases[] = {
        {"Operators", "1"},
        {"All,Device Specific,Operators", "0,2,1"},
        {"Operators ,nobody,9", "Operators ,nobody,9"},
        {"", ""},
    };
    for (const auto& [text, ids] : cases)
        EXPECT_EQ(t.domainGroupIDs(text), ids) << '"' << text << '"';
}

TEST(CSQLQueryGroupID, ReadsDigitsWithoutFailingAndComparesSigned) {
    EXPECT_EQ(CSQLQueryGroupID().value(), -1);
    const std::pair<const char*, int32_t> cases[] = {
        {"42", 42},      {"  17x", 17},       {"abc", 0},          {"", 0},
        {"-5", 0},       {"4294967295", -1},  {"99999999999", -1}, {"2147483648", INT32_MIN},
    };
    for (const auto& [text, value] : cases) {
        CSQLQueryGroupID id(7);
        id.fromString(text);
        EXPECT_EQ(id.value(), value) << text;
    }
    CSQLQueryGroupID a(-1), b(1);
    EXPECT_LT(a, b);
    EXPECT_EQ((a + b).value(), 0);
    EXPECT_EQ(CSQLQueryGroupID(INT32_MAX) + b, CSQLQueryGroupID(INT32_MIN));
    EXPECT_EQ((b++).value(), 1);
    EXPECT_EQ(b.value(), 2);
    EXPECT_EQ((--b).value(), 1);
    a.swap(b);
    EXPECT_EQ(a.toString(), "1");
    EXPECT_EQ(b.toString(), "-1");
}

} // namespace
