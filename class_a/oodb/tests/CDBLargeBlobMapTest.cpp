// class_a/oodb/tests/CDBLargeBlobMapTest.cpp
#include "class_a/oodb/CDBException.h"
#include "class_a/oodb/CDBLargeBlobMap.h"
#include "class_a/oodb/tests/support/TestRecords.h"
#include "class_a/standard/tests/support/ExpectFailure.h"

#include <gtest/gtest.h>

using namespace qel;
using namespace qel::test;

// Covers a map from column names to reference-counted blobs, in which an entry may exist without
// holding a blob. Absence is treated differently by each access: find() and take() answer an
// invalid pointer, operator[] throws, and entry() adds the entry. The deaths counters show when a
// blob is destroyed, and the made list records what getOrCreate() had to create.
TEST(CDBLargeBlobMap, AnEmptyEntryIsNoBlob) {
    MemoryBlobMap map;
    EXPECT_FALSE(map.entry("DATA").isValid());
    const auto e = expectFailure<CDBException<1>>([&] { map["DATA"]; },
                                                  "Unable to find blob at column 'DATA'.",
                                                  "Field is not defined as a binary blob.");
    EXPECT_EQ(e.method(), "CDBLargeBlobMap::operator[]");
    EXPECT_EQ(e.file(), "class_a/oodb/CDBLargeBlobMap.cpp");
    EXPECT_EQ(e.object(), &map);
    expectFailure<CDBException<1>>([&] { map["OTHER"]; }, "Unable to find blob at column 'OTHER'.",
                                   "Field is not defined as a binary blob.");
    EXPECT_FALSE(map.take("DATA").isValid());
    EXPECT_EQ(map.size(), 1u) << "an empty entry stays";
    EXPECT_FALSE(map.find("NONE").isValid());
    // A failed find() adds no entry.
    EXPECT_EQ(map.size(), 1u);
}

TEST(CDBLargeBlobMap, TakeRemovesAHeldBlob) {
    MemoryBlobMap map;
    int deaths = 0;
    map.set("DATA", new MemoryBlob(nullptr, &deaths));
    CDBLargeBlobPtr taken = map.take("DATA");
    EXPECT_TRUE(taken.isValid());
    EXPECT_EQ(map.size(), 0u);
    // take() moved the map's hold to this pointer, so clearing it destroys the blob.
    taken = CDBLargeBlobPtr();
    EXPECT_EQ(deaths, 1);
}

TEST(CDBLargeBlobMap, AFoundBlobOutlivesItsEntry) {
    // Outlives the map, whose blob counts itself on it as the map ends.
    int deaths = 0;
    MemoryBlobMap map;
    map.set("DATA", new MemoryBlob(nullptr, &deaths));
    CDBLargeBlobPtr found = map.find("DATA");
    // Replacing the entry drops only the map's hold; found keeps the first blob alive and
    // writable.
    map.set("DATA", new MemoryBlob(nullptr, &deaths));
    EXPECT_EQ(deaths, 0);
    found->write("abc", 3);
    EXPECT_EQ(found->segment().length(), 3u);
    found = CDBLargeBlobPtr();
    EXPECT_EQ(deaths, 1);
}

TEST(CDBLargeBlobMap, GetOrCreateMakesABinaryBlobOnlyWhenNeeded) {
    MemoryBlobMap map;
    int engine = 0;
    // The blob passed in lends its engine to the new one, which is made with type 3, the binary
    // blob code.
    CDBLargeBlobPtr made = map.getOrCreate("DATA", CDBLargeBlobPtr(new MemoryBlob(&engine)));
    ASSERT_EQ(map.made.size(), 1u);
    EXPECT_EQ(map.made[0].column, "DATA");
    EXPECT_EQ(map.made[0].type, 3);
    EXPECT_EQ(map.made[0].engine, &engine);
    EXPECT_EQ(made, map["DATA"]);
    EXPECT_EQ(map.getOrCreate("DATA", CDBLargeBlobPtr(new MemoryBlob())), made);
    EXPECT_EQ(map.made.size(), 1u);
    // An entry without a blob counts as missing, so the next call creates one.
    map.entry("EMPTY");
    map.getOrCreate("EMPTY", CDBLargeBlobPtr(new MemoryBlob()));
    EXPECT_EQ(map.made.size(), 2u);
    // A model blob is required once something has to be created, and a null one throws.
    expectFailure<CException>([&] { map.getOrCreate("NEW", CDBLargeBlobPtr()); },
                              "Cannot dereference pointer.", "Pointee is null.");
    const auto copy = map.clone();
    EXPECT_EQ(copy->find("DATA"), made) << "a copied map shares its blobs";
}
