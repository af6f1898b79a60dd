// class_a/prst_generic/tests/CPrstSQLQueryInstancesTest.cpp
// The persistence templates instantiated whole (every member compiled) for the classes of
// this query family, and the object ids they make.
#include "class_a/oodb_persistence/CFirstClass.h"
#include "class_a/oodb_persistence/CIPrstFactory.h"
#include "class_a/oodb_persistence/CIPrstUserClassPeersPtr.h"
#include "class_a/oodb_persistence/CPrstBiLinkMany2Many.h"
#include "class_a/oodb_persistence/CPrstException.h"
#include "class_a/oodb_persistence/CPrstLink2Many.h"
#include "class_a/oodb_persistence/CPrstLinkByName.h"
#include "class_a/oodb_persistence/CPrstPrototypeFinder.h"
#include "class_a/oodb_persistence/CPrstUserClassPtrList.h"
#include "class_a/prst_generic/CPrstSQLQueryGroup.h"
#include "class_a/prst_generic/CPrstSQLQuery.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace qel {

// The query, its argument and target records and its group.
template class CIPersistentObject<CPrstSQLQuery>;
// Explicit instantiation compiles the members of the named class, not just the ones some caller
// happens to use, so a member that does not fit one of these record types breaks the build here. A
// second explicit instantiation with the same arguments elsewhere in the program would break the
// one-definition rule.
template class CIPersistentObject<CPrstSQLArg>;
template class CIPersistentObject<CPrstSQLTarget>;
template class CIPersistentObject<CPrstSQLQueryGroup>;
// Instantiating a derived class does not instantiate the members it inherits, so a base template
// needs a line of its own to be compiled whole.
template class CFirstClassObject<CPrstSQLQuery>;
template class CFirstClassObject<CPrstSQLQueryGroup>;
template class CPersistentSecuredObject<CPrstSQLQuery>;
template class CPersistentSecuredObject<CPrstSQLQueryGroup>;
template class CPrstSecuredQuery<CPrstSQLQuery>;
template class CPrstSecuredQuery<CPrstSQLQueryGroup>;
template class CPrstQueryGroup<CPrstSQLQueryGroup, CPrstSQLQuery>;
// The number is part of the type: another value would name a different class, which this line
// would not cover.
template class CFirstClass<CPrstSQLQuery, 1>;

// Prototypes, factories and pointers.
template class CIPrstUserClassPrototype<CPrstSQLQuery>;
template class CIPrstUserClassPrototype<CPrstSQLArg>;
template class CIPrstUserClassPrototype<CPrstSQLQueryGroup>;
template class CPrstUserClassPrototype<CPrstSQLQuery, CPrstSQLQuery>;
template class CPrstUserClassPrototype<CPrstSQLArg, CPrstSQLArg>;
template class CPrstUserClassPrototype<CPrstSQLTarget, CPrstSQLTarget>;
template class CPrstUserClassPrototype<CPrstSQLQueryGroup, CPrstSQLQueryGroup>;
template class CPrstUserClassFactory<CPrstSQLQuery>;
template class CPrstUserClassFactory<CPrstSQLArg>;
template class CPrstUserClassFactory<CPrstSQLTarget>;
template class CPrstUserClassFactory<CPrstSQLQueryGroup>;
template class CIPrstFactory<CPrstSQLQuery>;
template class CIPrstUserClassPeersPtr<CPrstSQLQuery>;
template class CPrstUserClassPtr<CPrstSQLQuery>;
template class CPrstUserClassPtr<CPrstSQLArg>;
template class CPrstUserClassPtr<CPrstSQLTarget>;
template class CPrstUserClassPtr<CPrstSQLQueryGroup>;
template class CPrstUserClassPtrList<CPrstSQLQuery, CPrstSQLQuery>;
template class CPrstPrototypeFinder<CPrstSQLQuery>;
template class CSecurityStrategy<CPrstSQLQuery>;
template class CSecurityStrategy<CPrstSQLQueryGroup>;

// Link rows and link attributes.
template class CPrstLinkByName<CPrstSQLQuery, CPrstSQLArg>;
template class CPrstLink2Many<CPrstSQLQuery, CPrstSQLTarget>;
template class CPrstBiLinkMany2Many<CPrstSQLQueryGroup, CPrstSQLQuery>;
template class CPrstBiLink2OrderedMany<CPrstSQLQueryGroup, CPrstSQLQuery>;
template class CPrstLinkByNameAttr<CPrstSQLQuery, CPrstSQLArg>;
template class CPrstLink2ManyAttr<CPrstSQLQuery, CPrstSQLTarget>;
// The two sides of one link mirror each other: here the query comes first with 1, and the next
// line puts the group first with 0. CPrstBiLink2OrderedMany is passed as a template, without
// arguments, and the attribute class supplies them.
template class CPrstBiLinkByIndexAttr<CPrstSQLQuery, CPrstSQLQueryGroup, CPrstBiLink2OrderedMany, 1>;
template class CPrstBiLinkByIndexAttr<CPrstSQLQueryGroup, CPrstSQLQuery, CPrstBiLink2OrderedMany, 0>;
template class CPrstRefAttr<CPrstSQLQuery, CPrstSecuredObjectImpl>;

} // namespace qel

namespace {

// Queries and groups share one offset, so both must turn the same sequence number into the same
// object id.
TEST(CPrstSQLQueryInstances, MakeObjectIdsFromTheSequenceAtTheQueryOffset) {
    struct Case {
        int64_t sequence;
        int64_t oid;
    };
    // An id is sixteen times the sum of sequence and offset. Id 11600 for sequence 0 gives an
    // offset of 725, so sequence 1000 becomes 1725 * 16 = 27600. The last row makes the sum
    // exactly INT32_MAX / 16 = 134217727, whose id 2147483632 still fits 32 bits.
    const Case cases[] = {{0, 11600}, {1, 11616}, {2, 11632}, {1000, 27600},
                          {(INT32_MAX / 16) - 725, (INT32_MAX / 16) * 16}};
    for (const Case& c : cases) {
        EXPECT_EQ(qel::CPrstOID::make(c.sequence + qel::CPrstSecuredQuery<qel::CPrstSQLQuery>::oidOffset), c.oid)
            << c.sequence;
        EXPECT_EQ(qel::CPrstOID::make(c.sequence + qel::CPrstSecuredQuery<qel::CPrstSQLQueryGroup>::oidOffset), c.oid)
            << c.sequence;
    }
    EXPECT_THROW(qel::CPrstOID::make((INT32_MAX / 16) - 724 + 625), qel::CException);
}

} // namespace
