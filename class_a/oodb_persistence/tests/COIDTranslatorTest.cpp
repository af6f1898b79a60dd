// class_a/oodb_persistence/tests/COIDTranslatorTest.cpp
// Names of stored records to object ids and back, on the host's Firebird plug-in.
#include "class_a/oodb_persistence/COIDTranslator.h"

#include "class_a/oodb_persistence/tests/ObjectFirebirdTest.h"
#include "class_a/standard/tests/support/ExpectFailure.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

using namespace qel;
using namespace qel::test;

namespace {

using Translator = COIDTranslator<TestOwner, TestOwner>;
using StrictTranslator = COIDTranslator<TestOwner, TestOwner, true>;

class COIDTranslatorTest : public ObjectFirebirdTest {
protected:
    void SetUp() override {
        ObjectFirebirdTest::SetUp();
        if (IsSkipped())
            return;
        alpha = oidOf(stored("alpha", 1));
        firstTwin = oidOf(stored("twin", 2));
        stored("twin", 3);
        numbered = oidOf(stored("57", 4));
    }
    static int32_t oidOf(int32_t key) { return (key + 100) * 16; }

    int32_t alpha = 0;
    int32_t firstTwin = 0;
    int32_t numbered = 0;
};

TEST_F(COIDTranslatorTest, NamesBecomeTheIdsOfTheirRecordsOrStandForThemselves) {
    struct Case {
        const char* name;
        bool strict;
        std::optional<int32_t> oid; // none: refused
    };
    const Case cases[] = {
        {"alpha", false, std::nullopt}, // filled in below
        {"twin", false, std::nullopt},
        {"57", true, std::nullopt},
        {"58", true, 58},
        {"58", false, 58},
        {"-58", false, -58},
        {"+58", false, 58},
        {"-58", true, {}},
        {"+58", true, {}},
        {"nobody", false, {}},
        {"nobody", true, {}},
        {"", false, {}},
        {"5 8", false, {}},
        {"x' OR NAME <> 'x", false, {}},
    };
    const std::optional<int32_t> found[] = {alpha, firstTwin, numbered};
    Translator translator(&setUp().context);
    for (size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(std::string(c.name) + (c.strict ? " strict" : ""));
        const std::optional<int32_t> expected = i < std::size(found) ? found[i] : c.oid;
        if (expected) {
            EXPECT_EQ(translator.toOID(c.name, c.strict), *expected);
            continue;
        }
        const auto e = expectFailure([&] { translator.toOID(c.name, c.strict); },
                                     std::string("Cannot convert name '") + c.name +
                                         "' to an oid.",
                                     "No such record of type 'owner'.");
        EXPECT_EQ(e.method(), "COIDTranslator<SRC,DEST>::toOID");
    }
    // A number that leaves 32 bits is refused, never wrapped.
    for (const char* huge : {"4294967354", "2147483648", "-2147483649"})
        expectFailure([&] { translator.toOID(huge, false); },
                      "Cannot deserialize number from text.",
                      std::string("Value '") + huge + "' overflows 32 bits.");
}

TEST_F(COIDTranslatorTest, IdsBecomeTheNamesOfTheirRecordsOrTheirOwnText) {
    Translator translator(&setUp().context);
    EXPECT_EQ(translator.toName(alpha), "alpha");
    EXPECT_EQ(translator._toName(alpha, true), "alpha");
    EXPECT_EQ(translator.toName(numbered), "57");
    EXPECT_EQ(translator.toName(12352), "12352");
    EXPECT_EQ(translator.toName(-16), "");
    const auto e = expectFailure([&] { translator._toName(12352, true); },
                                 "Cannot convert oid 12352 to a name.",
                                 "No such record of type 'owner'.");
    EXPECT_EQ(e.method(), "COIDTranslator<SRC,DEST>::_toName");
}

TEST_F(COIDTranslatorTest, StrictInstancesRefuseWhatTheyCannotFind) {
    StrictTranslator translator(&setUp().context);
    EXPECT_EQ(translator.toOID("alpha"), alpha);
    EXPECT_EQ(translator.toOID("58"), 58);
    expectFailure([&] { translator.toOID("-58"); }, "Cannot convert name '-58' to an oid.",
                  "No such record of type 'owner'.");
    expectFailure([&] { translator.toName(12352); }, "Cannot convert oid 12352 to a name.",
                  "No such record of type 'owner'.");
    EXPECT_EQ(Translator(&setUp().context).toOID("-58"), -58);
}

TEST_F(COIDTranslatorTest, TheTwoKeyFormNeedsBothKeys) {
    Translator translator(&setUp().context);
    EXPECT_EQ(translator.toOID("alpha", "1"), alpha);
    EXPECT_EQ(translator.toOID("twin", "3"), firstTwin + 16);
    EXPECT_EQ(translator.toOID("58", "9"), 58);
    expectFailure([&] { translator.toOID("alpha", "9"); },
                  "Cannot find OID of record alpha of type owner.", "No such record.");
    expectFailure([&] { StrictTranslator(&setUp().context).toOID("-1", "9"); },
                  "Cannot find OID of record -1 of type owner.", "No such record.");
}

TEST_F(COIDTranslatorTest, NumericIdsAreTakenAsTheyAreWithoutReading) {
    CPrstContext& context = setUp().context;
    context.setFlag(true);
    Translator translator(&context);
    EXPECT_EQ(translator.toOID("57"), 57) << "not the id of the record named 57";
    EXPECT_EQ(translator.toOID("-57"), 57) << "a sign is ignored";
    EXPECT_EQ(translator.toOID("58", "1"), 58);
    EXPECT_EQ(translator.toName(alpha), std::to_string(alpha));
    EXPECT_EQ(translator.toName(-16), "-16");
    expectFailure([&] { translator.toOID("alpha"); }, "Cannot deserialize number from text.",
                  "Value 'alpha' is not a valid number.");
    expectFailure([&] { translator.toOID("2147483648"); }, "Cannot deserialize number from text.",
                  "Value '2147483648' overflows 32 bits.");
    context.setFlag(false);
}

} // namespace
