// class_a/standard/tests/CSTInvasiveOwnerPolicyTest.cpp
#include "class_a/standard/CSTInvasiveOwnerPolicy.h"

#include "class_a/standard/CGeneralPtr.h"
#include "class_a/standard/tests/PtrTestSupport.h"

#include <gtest/gtest.h>

#include <memory>

namespace qel::test {
namespace {

using OwnedRecord = CGeneralPtr<Record, CSTInvasiveOwnerPolicy>;
using OwnedInterface = CGeneralPtr<IRecord, CSTInvasiveOwnerPolicy>;

TEST(CSTInvasiveOwnerPolicy, CountsInTheObject) {
    int deleted = 0;
    Record record(deleted, 1);
    CSTInvasiveOwnerPolicy<Record> policy(&record);
    policy.increment();
    policy.increment();
    EXPECT_EQ(record.references(), 2);
    EXPECT_EQ(policy.decrement(), 1);
    policy.freeCount();
    EXPECT_EQ(record.references(), 1);
    EXPECT_TRUE(policy.owns());
}

TEST(CSTInvasiveOwnerPolicy, PointersMadeSeparatelyFromRawShareTheObjectsCount) {
    int deleted = 0;
    Record* record = new Record(deleted, 1);
    auto first = std::make_unique<OwnedRecord>(record);
    auto second = std::make_unique<OwnedRecord>(record);
    EXPECT_EQ(record->references(), 2);
    first.reset();
    EXPECT_EQ(deleted, 0);
    EXPECT_EQ(record->references(), 1);
    second.reset();
    EXPECT_EQ(deleted, 1);
}

TEST(CSTInvasiveOwnerPolicy, InterfaceAndConcretePointersCountOnOneInteger) {
    int deleted = 0;
    Record* record = new Record(deleted, 5);
    auto concrete = std::make_unique<OwnedRecord>(record);
    auto viaInterface = std::make_unique<OwnedInterface>(record);
    OwnedInterface interfaceCopy(*viaInterface);
    EXPECT_EQ(record->references(), 3);
    concrete.reset();
    viaInterface.reset();
    EXPECT_EQ(deleted, 0);
    EXPECT_EQ(interfaceCopy->id(), 5);
    interfaceCopy = static_cast<IRecord*>(nullptr);
    EXPECT_EQ(deleted, 1);
}

TEST(CSTInvasiveOwnerPolicy, RawAssignmentOfAHeldObjectJoinsItsCount) {
    int deleted = 0;
    Record* record = new Record(deleted, 1);
    OwnedRecord p(record);
    OwnedRecord q;
    q = record;
    EXPECT_EQ(record->references(), 2);
    p = static_cast<Record*>(nullptr);
    EXPECT_EQ(deleted, 0);
}

} // namespace
} // namespace qel::test
