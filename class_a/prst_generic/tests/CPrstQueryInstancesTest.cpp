// class_a/prst_generic/tests/CPrstQueryInstancesTest.cpp
// The persistence templates instantiated whole (every member compiled) for the classes of both
// query families, and the object ids they make.
#include "class_a/oodb_persistence/CFirstClass.h"
#include "class_a/oodb_persistence/CIPrstFactory.h"
#include "class_a/oodb_persistence/CIPrstUserClassPeersPtr.h"
#include "class_a/oodb_persistence/CPrstBiLinkByIndexAttr.inl"
#include "class_a/oodb_persistence/CPrstBiLinkMany2Many.h"
#include "class_a/oodb_persistence/CPrstException.h"
#include "class_a/oodb_persistence/CPrstLink2Many.h"
#include "class_a/oodb_persistence/CPrstLinkByName.h"
#include "class_a/oodb_persistence/CPrstPrototypeFinder.h"
#include "class_a/oodb_persistence/CPrstUserClassPrototype.inl"
#include "class_a/oodb_persistence/CPrstUserClassPtrList.h"
#include "class_a/prst_generic/CPersistentSecuredObject.inl"
#include "class_a/prst_generic/CPrstSNMPQuery.h"
#include "class_a/prst_generic/CPrstSNMPQueryGroup.h"
#include "class_a/prst_generic/CPrstSQLQuery.h"
#include "class_a/prst_generic/CPrstSQLQueryGroup.h"
#include "class_a/prst_generic/tests/QueryFamilies.h"

#include <gtest/gtest.h>

#include <cstdint>

// A family's query Q and group G: the object bases, prototypes, factories, pointers,
// strategies, link rows and link attributes.
#define QEL_QUERY_FAMILY_INSTANCES(Q, G)                                                           \
    template class CIPersistentObject<Q>;                                                          \
    template class CIPersistentObject<G>;                                                          \
    template class CFirstClassObject<Q>;                                                           \
    template class CFirstClassObject<G>;                                                           \
    template class CPersistentSecuredObject<Q>;                                                    \
    template class CPersistentSecuredObject<G>;                                                    \
    template class CPrstSecuredQuery<Q>;                                                           \
    template class CPrstSecuredQuery<G>;                                                           \
    template class CPrstQueryGroup<G, Q>;                                                          \
    template class CFirstClass<Q, 1>;                                                              \
    template class CFirstClass<G, 1>;                                                              \
    template class CIPrstUserClassPrototype<Q>;                                                    \
    template class CIPrstUserClassPrototype<G>;                                                    \
    template class CPrstUserClassPrototype<Q, Q>;                                                  \
    template class CPrstUserClassPrototype<G, G>;                                                  \
    template class CPrstUserClassFactory<Q>;                                                       \
    template class CPrstUserClassFactory<G>;                                                       \
    template class CIPrstFactory<Q>;                                                               \
    template class CIPrstUserClassPeersPtr<Q>;                                                     \
    template class CPrstUserClassPtr<Q>;                                                           \
    template class CPrstUserClassPtr<G>;                                                           \
    template class CPrstUserClassPtrList<Q, Q>;                                                    \
    template class CPrstUserClassPtrList<Q, Q>::CSecurityStrategyPtr<Q>;                           \
    template class CPrstPrototypeFinder<Q>;                                                        \
    template class CSecurityStrategy<Q>;                                                           \
    template class CSecurityStrategy<G>;                                                           \
    template class CPrstLink2Many<G, Q>;                                                           \
    template class CPrstBiLinkMany2Many<G, Q>;                                                     \
    template class CPrstBiLink2OrderedMany<G, Q>;                                                  \
    template class CPrstLink2ManyAttr<Q, G>;                                                       \
    template class CPrstBiLink2ManyAttr<Q, G, CPrstBiLink2OrderedMany, 1>;                         \
    template class CPrstBiLinkByIndexAttr<Q, G, CPrstBiLink2OrderedMany, 1>;                       \
    template class CPrstBiLinkByIndexAttr<G, Q, CPrstBiLink2OrderedMany, 0>;                       \
    template class CPrstRefAttr<Q, CPrstSecuredObjectImpl>

namespace qel {

// An explicit instantiation compiles the members whose definitions are visible at this point,
// which is why the .inl files are included above. It may appear only once per program for the same
// arguments, so a class listed here must not be instantiated explicitly again elsewhere. The
// semicolon here ends the last entry of the macro, which leaves it out.
QEL_QUERY_FAMILY_INSTANCES(CPrstSQLQuery, CPrstSQLQueryGroup);
// The argument order matters: the query comes first and the group second. The link templates in
// the macro run from group to query, so swapped arguments would instantiate links in the wrong
// direction.
QEL_QUERY_FAMILY_INSTANCES(CPrstSNMPQuery, CPrstSNMPQueryGroup);

// The SQL query's own argument and target records.
template class CIPersistentObject<CPrstSQLArg>;
// These records are listed apart from the macro because only the SQL query has them; the SNMP
// family has no counterpart in this list.
template class CIPersistentObject<CPrstSQLTarget>;
template class CIPrstUserClassPrototype<CPrstSQLArg>;
template class CPrstUserClassPrototype<CPrstSQLArg, CPrstSQLArg>;
template class CPrstUserClassPrototype<CPrstSQLTarget, CPrstSQLTarget>;
template class CPrstUserClassFactory<CPrstSQLArg>;
template class CPrstUserClassFactory<CPrstSQLTarget>;
// The pointers are instantiated for both record classes, as for the query and the group, so
// members that no test calls still have to compile.
template class CPrstUserClassPtr<CPrstSQLArg>;
template class CPrstUserClassPtr<CPrstSQLTarget>;
// The two records hang on the query differently: arguments through a link by name, targets through
// a link to many. Each link template therefore appears with one of them only, and neither has a
// two-way link like the one between groups and queries.
template class CPrstLinkByName<CPrstSQLQuery, CPrstSQLArg>;
template class CPrstLink2Many<CPrstSQLQuery, CPrstSQLTarget>;
// The attribute templates pair with the two links above, again with the query as the first
// argument. A change of link kind for a record has to be made in both places.
template class CPrstLinkByNameAttr<CPrstSQLQuery, CPrstSQLArg>;
template class CPrstLink2ManyAttr<CPrstSQLQuery, CPrstSQLTarget>;

} // namespace qel

#undef QEL_QUERY_FAMILY_INSTANCES

namespace {

// The fixture needs no database and holds no state: the tests work out object ids from plain
// numbers, once for each query family.
template <class F> class CPrstQueryInstances : public ::testing::Test {};
TYPED_TEST_SUITE(CPrstQueryInstances, qel::test::QueryFamilyTypes, qel::test::QueryTypeNames);

TYPED_TEST(CPrstQueryInstances, MakeObjectIdsFromTheSequenceAtTheQueryOffset) {
    // Both fields are 64 bits wide, so the sums and the expected ids are formed without overflow
    // even at the top of the 32-bit range.
    struct Case {
        int64_t sequence;
        int64_t oid;
    };
    // The rows fit an offset of 725 and a step of 16. Sequence 0 gives 725 * 16 = 11600, sequence
    // 1 gives 726 * 16 = 11616, and 1000 gives 1725 * 16 = 27600. In the last row the offset
    // brings the number to exactly INT32_MAX / 16 = 134217727, whose id 2147483632 is the largest
    // multiple of 16 that a 32-bit signed integer holds.
    const Case cases[] = {{0, 11600}, {1, 11616}, {2, 11632}, {1000, 27600},
                          {(INT32_MAX / 16) - 725, (INT32_MAX / 16) * 16}};
    for (const Case& c : cases) {
        using QueryBase = qel::CPrstSecuredQuery<typename TypeParam::Query>;
        using GroupBase = qel::CPrstSecuredQuery<typename TypeParam::Group>;
        // The caller adds the offset; make is given the finished sum. The sequence value in the
        // message tells which row failed.
        EXPECT_EQ(qel::CPrstOID::make(c.sequence + QueryBase::oidOffset), c.oid) << c.sequence;
        // Groups are held to the same ids as queries, so equal sequence values give equal ids in
        // both classes. An object id alone therefore does not tell a query from a group, and code
        // that takes one has to know which class it belongs to.
        EXPECT_EQ(qel::CPrstOID::make(c.sequence + GroupBase::oidOffset), c.oid) << c.sequence;
    }
    EXPECT_THROW(qel::CPrstOID::make((INT32_MAX / 16) - 724 + 625), qel::CException);
}

} // namespace
