// class_a/oodb/tests/CDBTagSpecsTest.cpp
#include "class_a/oodb/CDBException.h"
#include "class_a/oodb/CDBTagSpecs.h"
#include "class_a/standard/tests/support/ExpectFailure.h"

#include <gtest/gtest.h>

#include <memory>

using namespace qel;
using qel::test::expectFailure;

namespace {

// Checks the value type CDBTagSpec and the entry CDBTagSpecs that holds one such spec under a name
// and sequence number. The helpers build adapter info and a filled spec, which the tests pass
// through copying, assignment and insert(). An entry takes its statement once, and adapter info
// can be attached only after that, under the tag given to insert(). Adapter info is handed over as
// a unique_ptr, so several checks compare addresses or destroy the source to prove that each copy
// has its own.
std::unique_ptr<CDBTagSpec::AdapterInfo> adapterInfo(const std::string& templ) {
    auto info = std::make_unique<CDBTagSpec::AdapterInfo>();
    (*info)["placeholder_templ"]["text"] = templ;
    (*info)["H.NAME"]["kind"] = "like";
    return info;
}

// Cursor number 9 and table number 2 differ from the default of -1, so a copy that missed either
// field would show it. The tag stays unset because insert() supplies it.
CDBTagSpec selectByKey() {
    CDBTagSpec spec;
    spec.setStatement("SELECT * FROM <<TABLE>> WHERE PK = ?");
    spec.setArgNames("PK");
    spec.setArgTypes("[__DB_TYPE_LONG__]");
    spec.setCursorNumber(9);
    spec.setAccessKind(4);
    spec.setTableSeqNr(2);
    return spec;
}

} // namespace

TEST(CDBTagSpec, DefaultsLetTheTableInterfaceChoose) {
    const CDBTagSpec spec;
    EXPECT_EQ(spec.cursorNumber(), -1);
    EXPECT_EQ(spec.tableSeqNr(), -1);
    EXPECT_EQ(spec.textMode(), 3);
    EXPECT_EQ(spec.statementKind(), 2);
    EXPECT_EQ(spec.adapterInfo(), nullptr);
    EXPECT_TRUE(spec.statement().empty() && spec.argNames().empty() && spec.argTypes().empty() &&
                spec.tag().empty());
}

TEST(CDBTagSpec, CopiesOwnTheirAdapterInfo) {
    auto source = std::make_unique<CDBTagSpec>(selectByKey());
    source->setAdapterInfo(adapterInfo("T"));
    const CDBTagSpec copy(*source);
    CDBTagSpec assigned;
    // The target already has adapter info, so the assignment has to replace it and not merely fill
    // an empty slot.
    assigned.setAdapterInfo(adapterInfo("old"));
    assigned = *source;
    // Destroys the source before anything is read, so the checks below pass only on data that the
    // copies own.
    source.reset();
    ASSERT_NE(copy.adapterInfo(), nullptr);
    EXPECT_EQ(copy.adapterInfo()->at("placeholder_templ").get("text"), "T");
    EXPECT_EQ(assigned.adapterInfo()->at("H.NAME").get("kind"), "like");
    EXPECT_EQ(copy.statement(), "SELECT * FROM <<TABLE>> WHERE PK = ?");
    EXPECT_EQ(copy.cursorNumber(), 9);
    EXPECT_EQ(copy.accessKind(), 4);
    EXPECT_EQ(copy.tableSeqNr(), 2);
    // Assigning a spec without adapter info must clear the old one, not leave it in place.
    assigned = CDBTagSpec();
    EXPECT_EQ(assigned.adapterInfo(), nullptr);
}

TEST(CDBTagSpecs, InsertFilesTheStatementUnderTheGivenName) {
    CDBTagSpecs entry("SELECT_WITH_PRIMARY_KEY", 7);
    EXPECT_FALSE(entry.isPrepared());
    EXPECT_EQ(entry.seqNr(), 7);
    // The name given here becomes the tag of the stored spec, while the entry keeps the name from
    // its constructor. Different names are used to make the two distinguishable.
    entry.insert("OTHER", selectByKey());
    EXPECT_EQ(entry.name(), "SELECT_WITH_PRIMARY_KEY");
    EXPECT_EQ(entry.spec().tag(), "OTHER");
    EXPECT_EQ(entry.spec().argNames(), "PK");
    // The lookup goes by the tag of the spec, so the entry's own name is refused although name()
    // returns it.
    const auto e = expectFailure<CDBException<16>>(
        [&] { entry.setAdapterInfo("SELECT_WITH_PRIMARY_KEY", adapterInfo("x")); },
        "Cannot set adapter info for tag 'SELECT_WITH_PRIMARY_KEY'.", "No such tag.");
    EXPECT_EQ(e.method(), "CDBTagSpecs::setAdapterInfo");
    EXPECT_EQ(entry.spec().adapterInfo(), nullptr);
    entry.setAdapterInfo("OTHER", adapterInfo("y"));
    ASSERT_NE(entry.spec().adapterInfo(), nullptr);
    // A second call under the right tag replaces the info, unlike insert(), which refuses a second
    // statement.
    entry.setAdapterInfo("OTHER", adapterInfo("z"));
    EXPECT_EQ(entry.spec().adapterInfo()->at("placeholder_templ").get("text"), "z");
}

TEST(CDBTagSpecs, ASecondInsertFails) {
    CDBTagSpecs entry("A", 1);
    entry.insert("A", selectByKey());
    // The second insert fails whether the name repeats or is new. The message quotes the new name,
    // and the reason quotes the tag already held, so with "B" the two differ.
    for (const char* name : {"A", "B"}) {
        const auto e = expectFailure<CDBException<16>>(
            [&] { entry.insert(name, CDBTagSpec()); },
            std::string("Cannot insert precompiled statement '") + name + "'.",
            "Statement 'A' already exists.");
        EXPECT_EQ(e.method(), "CDBTagSpecs::insert");
        EXPECT_EQ(e.file(), "class_a/oodb/CDBTagSpecs.cpp");
        EXPECT_EQ(e.module(), "oodb");
    }
    // Cursor number 9 is still there, so the refused inserts did not overwrite the spec with the
    // default one they carried.
    EXPECT_EQ(entry.spec().cursorNumber(), 9);
}

TEST(CDBTagSpecs, AdapterInfoNeedsAStatement) {
    CDBTagSpecs entry;
    EXPECT_EQ(entry.seqNr(), 0);
    // Nothing has been inserted, so there is no tag that could match, and adapter info cannot be
    // stored ahead of its statement.
    expectFailure<CDBException<16>>([&] { entry.setAdapterInfo("", adapterInfo("x")); },
                                    "Cannot set adapter info for tag ''.", "No such tag.");
}

TEST(CDBTagSpecs, CopyAndAssignmentTakeAllFields) {
    CDBTagSpecs entry("A", 3);
    entry.insert("A", selectByKey());
    entry.setAdapterInfo("A", adapterInfo("t"));
    entry.setPrepared(true);
    CDBTagSpecs copy(entry);
    CDBTagSpecs assigned;
    assigned = entry;
    // Self-assignment has to keep the adapter info. An assignment that released its own data
    // before copying would lose it, and the loop below would find null.
    assigned = assigned;
    for (const CDBTagSpecs* e : {&copy, &assigned}) {
        EXPECT_EQ(e->name(), "A");
        EXPECT_EQ(e->seqNr(), 3);
        EXPECT_TRUE(e->isPrepared());
        ASSERT_NE(e->spec().adapterInfo(), nullptr);
        // Equal contents are not enough: the address must differ, or two entries would own one
        // object.
        EXPECT_NE(e->spec().adapterInfo(), entry.spec().adapterInfo());
    }
    // Renaming the entry does not touch the tag in its spec, so the two can drift apart after
    // insert().
    copy.setName("B");
    EXPECT_EQ(copy.spec().tag(), "A");
}
