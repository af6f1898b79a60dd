// class_a/prst_generic/tests/CPrstSNMPQueryInstancesTest.cpp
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
#include "class_a/prst_generic/CPrstSNMPQueryGroup.h"
#include "class_a/prst_generic/CPrstSNMPQuery.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace qel {

// The query and its group.
template class CIPersistentObject<CPrstSNMPQuery>;
template class CIPersistentObject<CPrstSNMPQueryGroup>;
template class CFirstClassObject<CPrstSNMPQuery>;
template class CFirstClassObject<CPrstSNMPQueryGroup>;
template class CPersistentSecuredObject<CPrstSNMPQuery>;
template class CPersistentSecuredObject<CPrstSNMPQueryGroup>;
template class CPrstSecuredQuery<CPrstSNMPQuery>;
template class CPrstSecuredQuery<CPrstSNMPQueryGroup>;
template class CPrstQueryGroup<CPrstSNMPQueryGroup, CPrstSNMPQuery>;
template class CFirstClass<CPrstSNMPQuery, 1>;
template class CFirstClass<CPrstSNMPQueryGroup, 1>;

// Prototypes, factories and pointers.
template class CIPrstUserClassPrototype<CPrstSNMPQuery>;
template class CIPrstUserClassPrototype<CPrstSNMPQueryGroup>;
template class CPrstUserClassPrototype<CPrstSNMPQuery, CPrstSNMPQuery>;
template class CPrstUserClassPrototype<CPrstSNMPQueryGroup, CPrstSNMPQueryGroup>;
template class CPrstUserClassFactory<CPrstSNMPQuery>;
template class CPrstUserClassFactory<CPrstSNMPQueryGroup>;
template class CIPrstFactory<CPrstSNMPQuery>;
template class CIPrstUserClassPeersPtr<CPrstSNMPQuery>;
template class CPrstUserClassPtr<CPrstSNMPQuery>;
template class CPrstUserClassPtr<CPrstSNMPQueryGroup>;
template class CPrstUserClassPtrList<CPrstSNMPQuery, CPrstSNMPQuery>;
template class CPrstPrototypeFinder<CPrstSNMPQuery>;
template class CPrstUserClassPtrList<CPrstSNMPQuery, CPrstSNMPQuery>::CSecurityStrategyPtr<CPrstSNMPQuery>;
template class CSecurityStrategy<CPrstSNMPQuery>;
template class CSecurityStrategy<CPrstSNMPQueryGroup>;

// Link rows and link attributes.
template class CPrstLink2Many<CPrstSNMPQueryGroup, CPrstSNMPQuery>;
template class CPrstBiLinkMany2Many<CPrstSNMPQueryGroup, CPrstSNMPQuery>;
template class CPrstBiLink2OrderedMany<CPrstSNMPQueryGroup, CPrstSNMPQuery>;
template class CPrstLink2ManyAttr<CPrstSNMPQuery, CPrstSNMPQueryGroup>;
template class CPrstBiLink2ManyAttr<CPrstSNMPQuery, CPrstSNMPQueryGroup, CPrstBiLink2OrderedMany, 1>;
template class CPrstBiLinkByIndexAttr<CPrstSNMPQuery, CPrstSNMPQueryGroup, CPrstBiLink2OrderedMany, 1>;
template class CPrstBiLinkByIndexAttr<CPrstSNMPQueryGroup, CPrstSNMPQuery, CPrstBiLink2OrderedMany, 0>;
template class CPrstRefAttr<CPrstSNMPQuery, CPrstSecuredObjectImpl>;

} // namespace qel

namespace {

TEST(CPrstSNMPQueryInstances, MakeObjectIdsFromTheSequenceAtTheQueryOffset) {
    struct Case {
        int64_t sequence;
        int64_t oid;
    };
    const Case cases[] = {{0, 11600}, {1, 11616}, {2, 11632}, {1000, 27600},
                          {(INT32_MAX / 16) - 725, (INT32_MAX / 16) * 16}};
    for (const Case& c : cases) {
        EXPECT_EQ(qel::CPrstOID::make(c.sequence + qel::CPrstSecuredQuery<qel::CPrstSNMPQuery>::oidOffset), c.oid)
            << c.sequence;
        EXPECT_EQ(qel::CPrstOID::make(c.sequence + qel::CPrstSecuredQuery<qel::CPrstSNMPQueryGroup>::oidOffset), c.oid)
            << c.sequence;
    }
    EXPECT_THROW(qel::CPrstOID::make((INT32_MAX / 16) - 724 + 625), qel::CException);
}

} // namespace
