// class_b/dhcp/leasecast/tests/CResyncInstancesTest.cpp
// The persistent pointer lists of the classes a full copy reads, each instance built once
// here with every member, and a batch of stored objects held by a list and its copy.
#include "class_a/oodb_persistence/CPrstUserClassPtrList.h"
#include "class_a/oodb_persistence/PrstModes.h"
#include "class_a/prst_generic/CPrstAccount.h"
#include "class_a/prst_generic/CPrstDomain.h"
#include "class_a/prst_generic/CPrstDomainGroup.h"
#include "class_a/prst_generic/CPrstKeyValue.h"
#include "class_a/prst_generic/CPrstRole.h"
#include "class_a/prst_generic/CPrstSNMPQuery.h"
#include "class_a/prst_generic/CPrstSNMPQueryGroup.h"
#include "class_b/dhcp/dhcp_database/CIPrstBinding.h"
#include "class_b/dhcp/dhcp_database/CIPrstPool.h"
#include "class_b/dhcp/dhcp_database/CPolicyRecord.h"
#include "class_b/dhcp/dhcp_database/CPrstOptionAttributes.h"
#include "class_b/dhcp/dhcp_database/CPrstRule.h"
#include "class_b/dhcp/dhcp_database/CPrstVendorAttributes.h"
#include "class_b/dhcp/leasecast/tests/support/GenericRecordsTest.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>

// Checks a pointer-list template in two ways: at compile time for thirteen record classes, and at
// run time for the key-value one. The explicit instantiations make the compiler build the members
// of each list even where no code calls them. The test then stores records through its fixture,
// reads them back with a select statement and gives the result to a list. Lists are compared by
// their objects' keys after the list they were copied from has been destroyed, so each must keep
// the objects alive by itself.
template class qel::CPrstUserClassPtrList<qel::CPrstRule, qel::CPrstRule>;
template class qel::CPrstUserClassPtrList<qel::CIPrstBinding, qel::CIPrstBinding>;
template class qel::CPrstUserClassPtrList<qel::CPolicyRecord, qel::CPolicyRecord>;
template class qel::CPrstUserClassPtrList<qel::CIPrstPool, qel::CIPrstPool>;
template class qel::CPrstUserClassPtrList<qel::CPrstVendorAttributes, qel::CPrstVendorAttributes>;
template class qel::CPrstUserClassPtrList<qel::CPrstOptionAttributes, qel::CPrstOptionAttributes>;
template class qel::CPrstUserClassPtrList<qel::CPrstAccount, qel::CPrstAccount>;
template class qel::CPrstUserClassPtrList<qel::CPrstKeyValue, qel::CPrstKeyValue>;
template class qel::CPrstUserClassPtrList<qel::CPrstSNMPQuery, qel::CPrstSNMPQuery>;
template class qel::CPrstUserClassPtrList<qel::CPrstSNMPQueryGroup, qel::CPrstSNMPQueryGroup>;
template class qel::CPrstUserClassPtrList<qel::CPrstDomain, qel::CPrstDomain>;
template class qel::CPrstUserClassPtrList<qel::CPrstRole, qel::CPrstRole>;
template class qel::CPrstUserClassPtrList<qel::CPrstDomainGroup, qel::CPrstDomainGroup>;

namespace {

using namespace qel;
using List = CPrstUserClassPtrList<CPrstKeyValue, CPrstKeyValue>;

class CResyncInstancesTest : public leasecast::test::GenericRecordsTest {
protected:
    // The statement file is written whole, so its present text is read first and the new statement
    // appended; the statements the base fixture relies on stay. ORDER BY PK fixes the order of the
    // rows, which the comparisons of joined keys depend on.
    CResyncInstancesTest() {
        _dir.write("sql_statements.spec",
                   _dir.read("sql_statements.spec") +
                       "name=generic.all\ngroup=all\narg_names=\narg_types=\n"
                       "statement=SELECT * FROM <<TABLE>> ORDER BY PK\ncursor_num=4\n\n");
    }
    // Runs the select on the factory's prototype object, which serves here as the way to its
    // class's table. The caller owns the returned batch and hands it on to a list.
    std::unique_ptr<List::Objects> selectAll() {
        auto* probe = dynamic_cast<CPrstKeyValue*>(
            session()->abstractFactory()->prototypeObject(CPrstKeyValue::prstClassName()));
        return probe->selectAllGeneric(50, kPrstInstanceMode, kPrstDBMode);
    }
    // Reads each object through its pointer and puts a comma after each key, so one string shows
    // both number and order: three objects give "a,b,c," and an empty list gives "".
    static std::string keys(const List& list) {
        std::string out;
        for (const auto& pointer : list)
            out += pointer->getKey() + ",";
        return out;
    }
};

TEST_F(CResyncInstancesTest, ACopyOfABatchKeepsItsObjectsWhenTheBatchGoesAndTheReverse) {
    for (const char* key : {"a", "b", "c"})
        storedKeyValue(std::string("class=c\nkey=") + key + "\nvalue=v\n");
    // The optional lets the test destroy a list at a chosen point instead of at the end of the
    // scope.
    std::optional<List> batch;
    batch.emplace(session(), selectAll());
    ASSERT_EQ(keys(*batch), "a,b,c,");
    std::optional<List> copy;
    copy.emplace(*batch);
    EXPECT_EQ(copy->session(), session());
    // A copy takes over the session but has no valid strategy pointer, so its hold on the objects
    // must not depend on one.
    EXPECT_FALSE(copy->strategyPtr().isValid());
    batch.reset();
    EXPECT_EQ(keys(*copy), "a,b,c,");
    // Now the copy is the source and goes first, which shows that a copy of a copy holds the
    // objects just as well.
    const List again(*copy);
    copy.reset();
    EXPECT_EQ(keys(again), "a,b,c,");
    // No selection, or an empty one, is an empty list.
    EXPECT_TRUE(List(session(), nullptr).empty());
    EXPECT_TRUE(List(session(), std::make_unique<List::Objects>()).empty());
}

} // namespace
