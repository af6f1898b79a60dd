// class_a/oodb_persistence/tests/CPrstAttrTest.cpp
#include "class_a/oodb_persistence/CPrstAttr.inl"

#include "class_a/oodb/CDBFieldType.h"
#include "class_a/oodb_persistence/CPrstAttrFunctor.h"
#include "class_a/oodb_persistence/CPrstFromConverter.h"
#include "class_a/oodb_persistence/tests/support/PersistenceTestSupport.h"
#include "class_a/security/CAccessRights.h"
#include "class_a/security/CDomainID.h"
#include "class_a/standard/CHexStore.h"
#include "class_a/standard/CIPAddress.h"
#include "class_a/standard/CNumberConversionException.h"
#include "class_a/standard/tests/support/ExpectFailure.h"

#include "class_a/oodb_persistence/tests/support/PrstTestClass.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <memory>
#include <string>
#include <vector>

using namespace qel;
using namespace qel::test;

namespace {

using T = CDBFieldType;

/// A two-level class whose columns are typed attributes, with one column of every value type
/// on the top level.
class AttrThing : public PrstTestClass {
public:
    // The attributes below register themselves with the object through the pointer passed to them.
    // That works because the base class is complete before the first of them is constructed.
    explicit AttrThing(CPrstContext* context, bool persistent = true)
        : PrstTestClass(context, "AttrThing", true, CPrstSimpleID(topTable(), -1), persistent) {
        setCascade(true);
    }

    // Starts with a value of its own, while the other attributes are declared without one.
    CPrstAttr<std::string> topName{"TOP_NAME", T::dbTypeString(), topTable(), "first", this};
    CPrstAttr<int32_t> topCount{"TOP_COUNT", T::dbTypeLong(), topTable(), this};
    CPrstAttr<std::string> baseName{"BASE_NAME", T::dbTypeString(), baseTable(), this};
    CPrstAttr<CTimeT> expires{"EXPIRES", T::dbTypeTimeStamp(), baseTable(), this};
    CPrstAttr<int16_t> vShort{"V_SHORT", T::dbTypeShort(), topTable(), this};
    CPrstAttr<uint16_t> vUShort{"V_USHORT", T::dbTypeUShort(), topTable(), this};
    CPrstAttr<uint32_t> vULong{"V_ULONG", T::dbTypeULong(), topTable(), this};
    CPrstAttr<int64_t> vInt64{"V_INT64", T::dbTypeInt64(), topTable(), this};
    CPrstAttr<bool> vBool{"V_BOOL", T::dbTypeBool(), topTable(), this};
    CPrstAttr<double> vDouble{"V_DOUBLE", T::dbTypeDouble(), topTable(), this};
    CPrstAttr<CIPAddress> vAddress{"V_ADDR", T::dbTypeIPAddress(), topTable(), this};
    CPrstAttr<CHexStore> vHex{"V_HEX", T::dbTypeHexStore(), topTable(), this};
    CPrstAttr<CDomainID> vDomain{"V_DOMAIN", T::dbTypeDomainId(), topTable(), this};
    CPrstAttr<CAccessRights> vRights{"V_RIGHTS", T::dbTypeAccessRights(), topTable(), this};
};

class CPrstAttrTest : public PersistenceTest {
protected:
    void SetUp() override {
        // The types must agree with the attributes declared in AttrThing and must be in place
        // before setUpPersistence builds the proxies. V_TEXT and V_LTIME have no attribute in the
        // class, so tests can attach their own to them.
        _columns["V_SHORT"] = T::dbTypeShort();
        _columns["V_USHORT"] = T::dbTypeUShort();
        _columns["V_ULONG"] = T::dbTypeULong();
        _columns["V_INT64"] = T::dbTypeInt64();
        _columns["V_BOOL"] = T::dbTypeBool();
        _columns["V_DOUBLE"] = T::dbTypeDouble();
        _columns["V_ADDR"] = T::dbTypeIPAddress();
        _columns["V_HEX"] = T::dbTypeHexStore();
        _columns["V_DOMAIN"] = T::dbTypeDomainId();
        _columns["V_RIGHTS"] = T::dbTypeAccessRights();
        _columns["V_TEXT"] = T::dbTypeString();
        _columns["V_LTIME"] = T::dbTypeLong();
        addScriptedPlugin();
        setUpPersistence();
    }
    std::unique_ptr<AttrThing> made(bool persistent = true) {
        auto thing = std::make_unique<AttrThing>(context.get(), persistent);
        // Called after the constructor has finished, because it works on the attributes, which do
        // not exist yet while the base class is being constructed.
        thing->_postConstruction(1);
        return thing;
    }
    // Gives the record the object itself works on and not a copy: a text set here is what the next
    // rollback reads, and a commit shows up in it.
    CDBClonePtr top(AttrThing& thing) { return thing.id().recordOf(topTable()); }
};

TEST_F(CPrstAttrTest, KeysAndDirtyFlagsFollowConstruction) {
    auto thing = made();
    EXPECT_EQ(thing->topCount.key(), std::string(topTable()) + "\\TOP_COUNT");
    EXPECT_TRUE(thing->topCount.isRegistered());
    EXPECT_TRUE(thing->hasAttr(std::string(baseTable()) + "\\EXPIRES"));
    // The attribute and the session must agree on one proxy per table, since converters bound on
    // that proxy decide how the attribute reads.
    EXPECT_EQ(thing->topCount.dbProxy(), (*thing->dbSession())[topTable()]);
    // A detached copy keeps key and value and is registered nowhere.
    CPrstAttr<std::string> detached(thing->topName, nullptr);
    EXPECT_EQ(detached.key(), thing->topName.key());
    EXPECT_EQ(detached.value(), "first");
    EXPECT_EQ(detached.owner(), nullptr);
}

TEST_F(CPrstAttrTest, CommitWritesEveryColumnAndClearsDirtyFlags) {
    auto thing = made();
    // The name still holds its initial value and was not assigned, so it is marked by hand.
    thing->topName.setDirty(true);
    thing->topCount = 42;
    thing->expires = CTimeT(int64_t(5000000000));
    EXPECT_TRUE(thing->topCount.isDirty());
    thing->commit(0, 0);
    EXPECT_FALSE(thing->topCount.isDirty());
    EXPECT_EQ(top(*thing)->get("TOP_NAME"), "first");
    EXPECT_EQ(top(*thing)->get("TOP_COUNT"), "42");
    // Times are whole 64-bit seconds.
    EXPECT_EQ(thing->id().recordOf(baseTable())->get("EXPIRES"), "5000000000");
}

TEST_F(CPrstAttrTest, RefreshKeepsADirtyValueAndRollbackRereads) {
    auto thing = made();
    thing->topCount = 7;
    thing->commit(0, 0);
    thing->topCount = 9;
    // The record holds 7 from the commit while the attribute holds an unsaved 9. A refresh must
    // not lose the unsaved value, and the flag must stay set so that a later commit still writes
    // it.
    thing->refresh(0, 0);
    EXPECT_EQ(thing->topCount.value(), 9);
    EXPECT_TRUE(thing->topCount.isDirty());
    top(*thing)->set("TOP_COUNT", "7");
    // Rollback is the opposite of refresh: it reads over an unsaved value and clears the flag.
    thing->topCount.rollback(0, 0);
    EXPECT_EQ(thing->topCount.value(), 7);
    EXPECT_FALSE(thing->topCount.isDirty());
    // An unloaded record leaves the value but rollback still clears the flag.
    thing->topCount = 11;
    top(*thing)->setLoaded(false);
    // With the record marked as not loaded there is nothing to read back, so 11 stays although the
    // record still holds a text.
    thing->topCount.reload(0, 0);
    EXPECT_EQ(thing->topCount.value(), 11);
    EXPECT_FALSE(thing->topCount.isDirty());
}

TEST_F(CPrstAttrTest, TransientOwnerWritesAndReadsNothing) {
    auto thing = made(false);
    thing->topCount = 5;
    // For a transient owner the store still clears the flag, so the attribute does not remain
    // dirty for good.
    thing->topCount.store(0, 0);
    EXPECT_FALSE(thing->topCount.isDirty());
    thing->topCount.rollback(0, 0);
    EXPECT_EQ(thing->topCount.value(), 5);
    // The text form does not depend on the persistent flag.
    EXPECT_EQ(thing->topCount.text(), "5");
}

TEST_F(CPrstAttrTest, AssignmentFromAnotherAttributeTakesOnlyTheValue) {
    auto thing = made();
    thing->baseName = "other";
    // The source is made clean first, so the dirty flag on the target can only come from the
    // assignment and was not copied along.
    thing->baseName.setDirty(false);
    thing->topName = thing->baseName;
    EXPECT_EQ(thing->topName.value(), "other");
    EXPECT_TRUE(thing->topName.isDirty());
    EXPECT_EQ(thing->topName.columnName(), "TOP_NAME");
    EXPECT_FALSE(thing->baseName.isDirty());
}

TEST_F(CPrstAttrTest, DestroyedAttributeLeavesTheOwner) {
    auto thing = made();
    const std::string key = std::string(topTable()) + "\\EXTRA";
    {
        CPrstAttr<std::string> extra("EXTRA", T::dbTypeString(), topTable(), thing.get());
        EXPECT_TRUE(thing->hasAttr(key));
        // A second attribute for the same key throws from its constructor. The clean-up of that
        // half-built object must not remove the entry of the first one, which the check after it
        // confirms.
        expectFailure([&] { CPrstAttr<std::string> twice("EXTRA", T::dbTypeString(), topTable(), thing.get()); },
                      "Cannot register attribute '" + key + "' in object of type 'AttrThing'.",
                      "Attribute is already registered.");
        EXPECT_TRUE(thing->hasAttr(key));
    }
    // Leaving the block destroys the attribute, and it must take itself off the owner's list; a
    // left-over entry would point to a dead object.
    EXPECT_FALSE(thing->hasAttr(key));
}

TEST_F(CPrstAttrTest, ColumnOfAnotherStorageIsRefusedAtRegistration) {
    auto thing = made();
    // The column holds text and the attribute a 32-bit integer. The mismatch is reported when the
    // attribute is registered, before any row is read, and must leave no entry behind.
    expectFailure<CPrstException<10>>(
        [&] { CPrstAttr<int32_t> wrong("V_TEXT", T::dbTypeLong(), topTable(), thing.get()); },
        "Cannot register attribute '" + std::string(topTable()) +
            "\\V_TEXT' in object of type 'AttrThing'.",
        "Column type [__DB_TYPE_STRING__] cannot hold the attribute's values.");
    EXPECT_FALSE(thing->hasAttr(std::string(topTable()) + "\\V_TEXT"));
    // Texts of every kind fit a text column, integers of every width an integer column.
    CPrstAttr<CIPAddress> address("V_TEXT", T::dbTypeIPAddress(), topTable(), thing.get());
    CPrstAttr<CTimeT> time("V_LTIME", T::dbTypeLong(), topTable(), thing.get());
    EXPECT_TRUE(thing->topName.isRegistered());
    // An unknown column has no converter.
    CPrstAttr<std::string> unknown("NO_SUCH", T::dbTypeString(), topTable(), thing.get());
    // An unknown column is not refused at registration. The failure comes with the first
    // conversion, and the record must not gain the column from it.
    expectFailure([&] { unknown.store(0, 0); }, "Cannot find converter for attribute 'NO_SUCH'.",
                  "No such attribute.");
    EXPECT_EQ(top(*thing)->exists("NO_SUCH"), false);
}

/// One row of the conversion table: the column, a text to read and what the attribute then
/// writes back ("!" for a text the converter refuses).
struct ConversionCase {
    const char* column;
    const char* text;
    const char* written;
};

TEST_F(CPrstAttrTest, ConversionTableWithBoundsNullsAndJunk) {
    const ConversionCase cases[] = {
        {"TOP_COUNT", "2147483647", "2147483647"},
        {"TOP_COUNT", "-2147483648", "-2147483648"},
        {"TOP_COUNT", "2147483648", "!"},
        {"TOP_COUNT", "010", "!"},
        {"TOP_COUNT", "0x1A", "!"},
        {"TOP_COUNT", " 5", "!"},
        {"TOP_COUNT", "", "!"},
        {"TOP_COUNT", "[__DB_TYPE_LONG__]", "0"},
        {"V_SHORT", "-32768", "-32768"},
        {"V_SHORT", "32768", "!"},
        {"V_USHORT", "65535", "65535"},
        {"V_USHORT", "-1", "!"},
        {"V_ULONG", "4294967295", "4294967295"},
        {"V_ULONG", "4294967296", "!"},
        {"V_INT64", "-9223372036854775808", "-9223372036854775808"},
        {"V_INT64", "9223372036854775808", "!"},
        {"V_BOOL", "1", "1"},
        {"V_BOOL", "0", "0"},
        {"V_BOOL", "[__DB_TYPE_SHORT__]", "0"},
        {"V_DOUBLE", "1.5", "1.500000"},
        {"V_DOUBLE", "abc", "!"},
        {"V_ADDR", "10.0.0.1", "010.000.000.001"},
        {"V_ADDR", "[__DB_TYPE_STRING__]", "000.000.000.000"},
        {"V_HEX", "01-AB", "01-AB"},
        {"V_DOMAIN", "17", "17"},
        {"V_RIGHTS", "15", "15"},
        {"EXPIRES", "-1", "-1"},
        {"TOP_NAME", "any text", "any text"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.column) + " <- '" + c.text + "'");
        // A new object for each row, so that a refused text or a changed record cannot affect the
        // next case.
        auto thing = made();
        // Works through the common interface because the value type differs from row to row; only
        // texts are compared.
        CIPrstAttr* attribute = thing->attrByColumn(c.column);
        ASSERT_NE(attribute, nullptr);
        const std::string before = attribute->text();
        CDBClonePtr record = attribute->record();
        // Rollback reads only from a loaded record. Without this the value would simply stay, and
        // a text that should be refused would go unnoticed.
        record->setLoaded(true);
        record->set(c.column, c.text);
        bool refused = false;
        try {
            attribute->rollback(0, 0);
        } catch (CException&) {
            refused = true;
        }
        if (std::string(c.written) == "!") {
            EXPECT_TRUE(refused);
            // A refused text must leave the former value in place, not a half-converted one.
            EXPECT_EQ(attribute->text(), before);
            continue;
        }
        ASSERT_FALSE(refused);
        EXPECT_EQ(attribute->text(), c.written);
        attribute->commit(0, 0);
        EXPECT_EQ(record->get(c.column), c.written);
    }
}

TEST_F(CPrstAttrTest, ValueThatDoesNotFitItsColumnIsRefusedOnWrite) {
    auto thing = made();
    // The largest 64-bit value shows that the number does not pass through a double, which could
    // not hold all of its digits.
    thing->vInt64 = std::numeric_limits<int64_t>::max();
    thing->vInt64.store(0, 0);
    EXPECT_EQ(top(*thing)->get("V_INT64"), "9223372036854775807");
    // A 64-bit time into a 32-bit column cannot be written; the record keeps its text.
    CPrstAttr<CTimeT> narrow("V_LTIME", T::dbTypeLong(), topTable(), CTimeT(int64_t(1) << 40),
                             thing.get());
    // Puts a known text in the record, so that a partial or cut write would be seen.
    top(*thing)->set("V_LTIME", "12");
    expectFailure<CPrstException<15>>([&] { narrow.store(0, 0); },
                                      "Cannot convert attribute 'V_LTIME'.",
                                      "Value 1099511627776 does not fit a column of type "
                                      "[__DB_TYPE_LONG__].");
    // The flag must survive a failed store; a clean flag would claim that the value had reached
    // the record.
    EXPECT_TRUE(narrow.isDirty());
    EXPECT_EQ(top(*thing)->get("V_LTIME"), "12");
}

/// Reads a count as its text's number plus 1000.
class OffsetCountConverter : public CPrstFromConverter<std::string, int32_t> {
public:
    bool convert(const std::string& source, int32_t& target) const override {
        // The call is qualified to reach the base class conversion; an unqualified one would call
        // this function again without end. A text of 7 thus becomes 1007.
        CPrstFromConverter<std::string, int32_t>::convert(source, target);
        target += 1000;
        return true;
    }
};

// An attribute finds its column's converter once, yet reads through whatever converter the
// proxy binds to the column later.
TEST_F(CPrstAttrTest, AColumnBoundAgainReadsThroughItsNewConverter) {
    auto thing = made();
    top(*thing)->setLoaded(true);
    top(*thing)->set("TOP_COUNT", "7");
    thing->topCount.rollback(0, 0);
    EXPECT_EQ(thing->topCount.value(), 7);
    // The functor belongs to the proxy and serves every attribute on that table, so a change made
    // here is not limited to this object and has to be undone.
    CPrstAttrFunctor& from = thing->topCount.dbProxy()->fromFunctor();
    const OffsetCountConverter offset;
    const CIPrstConverter* before = from.converter("TOP_COUNT");
    // Kept as a copy, because binding the column again replaces the entry that the tag is read
    // from.
    const std::string tag = from.bindings().at("TOP_COUNT").typeTag;
    from.setConverter("TOP_COUNT", &offset, tag);
    // The record still says 7, so 1007 can come only from the new converter. An attribute that
    // held on to the converter it found first would give 7.
    thing->topCount.rollback(0, 0);
    EXPECT_EQ(thing->topCount.value(), 1007);
    // Must happen before the test ends: the functor keeps only a pointer, and the replacement
    // converter is a local object.
    from.setConverter("TOP_COUNT", before, tag);
    thing->topCount.rollback(0, 0);
    EXPECT_EQ(thing->topCount.value(), 7);
}

TEST_F(CPrstAttrTest, AbsentColumnReadsAsTheDefault) {
    auto thing = made();
    thing->topCount = 3;
    CDBClonePtr record = top(*thing);
    record->setLoaded(true);
    // The record counts as loaded but lacks the column. That reads as the default 0, unlike a
    // record that is not loaded, which leaves the value 3 alone.
    record->erase("TOP_COUNT");
    thing->topCount.rollback(0, 0);
    EXPECT_EQ(thing->topCount.value(), 0);
}

/// The texts of the attributes, in key order.
std::vector<std::string> textsOf(const CPrstUserBase& thing) {
    std::vector<std::string> texts;
    for (const auto& [key, attribute] : thing.attributes())
        texts.push_back(key + "=" + attribute->text());
    return texts;
}

/// A row shape: pairs to set (a null value erases the column; "+" before a column adds a pair
/// after those of its key) on the top and the base record.
struct RowEdit {
    const char* column;
    // A null pointer asks for the column to be erased, so it differs from an empty text, which is
    // set like any other.
    const char* text;
    bool base = false;
};
struct RowShape {
    const char* name;
    std::vector<RowEdit> edits;
};

// The post-construction reads one table's columns by stepping through its record; each value
// is the one a look-up of its own column reads, whatever the row holds.
TEST_F(CPrstAttrTest, EveryRowShapeReadsAsEachColumnLookedUpAlone) {
    // The shapes are meant to upset a walk that steps through record and attributes side by side:
    // gaps, extra columns before, between and after, and repeated columns. V_ADDRESS begins with
    // V_ADDR, so comparing only the beginning of a name would pick the wrong column.
    const RowShape shapes[] = {
        {"every column set",
         {{"TOP_COUNT", "12"}, {"TOP_NAME", "top"}, {"V_ADDR", "10.1.2.3"}, {"V_BOOL", "1"},
          {"V_DOMAIN", "17"}, {"V_DOUBLE", "2.5"}, {"V_HEX", "01-AB"}, {"V_INT64", "-5"},
          {"V_RIGHTS", "15"}, {"V_SHORT", "-3"}, {"V_ULONG", "4294967295"}, {"V_USHORT", "7"},
          {"BASE_NAME", "base", true}, {"EXPIRES", "5000000000", true}}},
        {"columns missing",
         {{"TOP_COUNT", nullptr}, {"V_ADDR", nullptr}, {"V_USHORT", nullptr}, {"V_BOOL", "1"},
          {"EXPIRES", nullptr, true}}},
        {"null markers",
         {{"TOP_COUNT", "[__DB_TYPE_LONG__]"}, {"V_ADDR", "[__DB_TYPE_STRING__]"},
          {"V_BOOL", "[__DB_TYPE_SHORT__]"}, {"TOP_NAME", ""}, {"BASE_NAME", "", true}}},
        {"columns no attribute reads, between and around",
         {{"A_FIRST", "x"}, {"TOP_A", "y"}, {"TOP_COUNT", "4"}, {"V_A", "z"}, {"V_ADDR", "10.0.0.9"},
          {"V_ADDRESS", "w"}, {"V_ZZZ", "q"}, {"V_USHORT", "9"}, {"A", "1", true},
          {"EXPIRES", "77", true}, {"Z", "2", true}}},
        {"a column twice",
         {{"TOP_COUNT", "5"}, {"+TOP_COUNT", "6"}, {"V_SHORT", "8"}, {"+V_SHORT", "9"}}},
    };
    for (const auto& shape : shapes) {
        SCOPED_TRACE(shape.name);
        auto thing = made();
        // The order matters: an edit picks index 0 for the top record and index 1 for the base
        // record.
        CDBClonePtr records[] = {top(*thing), thing->id().recordOf(baseTable())};
        for (const CDBClonePtr& record : records)
            record->setLoaded(true);
        for (const RowEdit& edit : shape.edits) {
            CDBClonePtr& record = records[edit.base ? 1 : 0];
            if (edit.column[0] == '+')
                record->insert(edit.column + 1, edit.text);
            else if (edit.text == nullptr)
                record->erase(edit.column);
            else
                record->set(edit.column, edit.text);
        }
        // One column the caller set keeps its value.
        thing->topName.setDirty(false);
        // Makes the attribute dirty before the walk. The first shape has 2.5 in this column, and
        // the walk must not replace 9.75 with it.
        thing->vDouble = 9.75;
        // The call inside made() ran before the edits, so this second one is the walk that meets
        // the prepared rows.
        thing->_postConstruction(1);
        const std::vector<std::string> walked = textsOf(*thing);
        EXPECT_TRUE(thing->vDouble.isDirty());
        EXPECT_DOUBLE_EQ(thing->vDouble.value(), 9.75);
        thing->vDouble.setDirty(false);
        // Reads the attributes again one by one, each looking up its own column. vDouble is left
        // out because a rollback would fetch the record's value and differ from the walk for a
        // good reason.
        for (const auto& [key, attribute] : thing->attributes())
            if (attribute != &thing->vDouble)
                attribute->rollback(0, 0);
        EXPECT_EQ(walked, textsOf(*thing));
    }
}

TEST_F(CPrstAttrTest, RecordsNotLoadedAndTransientOwnersReadNothingInTheWalk) {
    for (const bool persistent : {true, false}) {
        SCOPED_TRACE(persistent ? "top record not loaded" : "transient owner");
        auto thing = made(persistent);
        thing->topCount = 3;
        thing->vUShort = 4;
        thing->baseName = "kept";
        // The assignments above left the attributes dirty, yet the persistent owner's baseName is
        // read below. So it is the unloaded record that holds topCount and vUShort back, not their
        // flags.
        thing->setPrototypeInstance();
        CDBClonePtr base = thing->id().recordOf(baseTable());
        top(*thing)->setLoaded(false);
        // The texts differ from the values 3 and 4, so a read from the unloaded record would be
        // noticed.
        top(*thing)->set("TOP_COUNT", "30");
        top(*thing)->set("V_USHORT", "40");
        base->setLoaded(true);
        base->set("BASE_NAME", "read");
        thing->_postConstruction(1);
        EXPECT_EQ(thing->topCount.value(), 3);
        EXPECT_EQ(thing->vUShort.value(), 4);
        // The other table's record is loaded: a persistent owner reads it.
        EXPECT_EQ(thing->baseName.value(), persistent ? "read" : "kept");
    }
}

/// A column whose refresh, beyond reading, moves its own pair to another key of its record,
/// as a refresh that does more than read may change the record.
class MovingAttr : public CPrstAttr<std::string> {
public:
    MovingAttr(const std::string& column, CPrstUserBase* owner)
        : CPrstAttr<std::string>(column, T::dbTypeString(), topTable(), owner) {}
    void refresh(int32_t argument, int32_t mode) override {
        // Reads first, so the attribute has its value before the pair it came from is taken away.
        refreshIfClean(argument, mode);
        CDBClonePtr rec = record();
        // Removes the pair the walk has just read, so a position the walk kept there no longer
        // holds. The new pair sorts behind the columns still to come.
        rec->erase(columnName());
        rec->insert("V_ZZZ", "moved");
    }
};

TEST_F(CPrstAttrTest, AColumnAfterARefreshThatChangedTheRecordIsLookedUpAgain) {
    auto thing = made();
    top(*thing)->setLoaded(true);
    top(*thing)->set("V_SHORT", "-2");
    top(*thing)->set("V_TEXT", "own");
    top(*thing)->set("V_ULONG", "70000");
    top(*thing)->set("V_USHORT", "7");
    // Added after made() has done its first walk, so the walk below is the first to meet it.
    // Declared after the owner, it is also destroyed before it and can still unregister.
    MovingAttr moving("V_TEXT", thing.get());
    thing->_postConstruction(1);
    EXPECT_EQ(moving.value(), "own");
    EXPECT_EQ(thing->vShort.value(), -2);
    // V_ULONG and V_USHORT come after V_TEXT in key order, so they are read once the record has
    // changed, while V_SHORT was read before. A walk that went on from its old position could miss
    // them or read a wrong pair.
    EXPECT_EQ(thing->vULong.value(), 70000u);
    EXPECT_EQ(thing->vUShort.value(), 7);
}

} // namespace
