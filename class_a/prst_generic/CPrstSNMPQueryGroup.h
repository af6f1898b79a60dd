// class_a/prst_generic/CPrstSNMPQueryGroup.h
#pragma once
#include "class_a/oodb_persistence/CPrstUserClassPtr.h"
#include "class_a/prst_generic/CPrstQueryGroup.h"

#include <string>

namespace qel {

class CPrstSNMPQuery;

/// An SNMP query group in "qel_snmp_groups": a name, a description and its member queries.
class CPrstSNMPQueryGroup : public CPrstQueryGroup<CPrstSNMPQueryGroup, CPrstSNMPQuery> {
    using Base = CPrstQueryGroup<CPrstSNMPQueryGroup, CPrstSNMPQuery>;

public:
    explicit CPrstSNMPQueryGroup(CPrstContext* context, bool persistent = true);
    CPrstSNMPQueryGroup(CPrstContext* context, const CPrstID& id, bool persistent);
    /// The form the class prototype makes stored records with.
    CPrstSNMPQueryGroup(CPrstController* controller, const CPrstID& id, int);
    ~CPrstSNMPQueryGroup() override;

    static const std::string& prstClassName();
    /// The type name of events, peers and the session's class list.
    static const std::string& typeName();
    static const std::string& queryTable();
    static const std::string& linkTable();
    static const std::string& peerColumn();
    static const char* stringMethod() { return "CPrstSNMPQueryGroup::string"; }
    static const char* membersMethod() { return "CPrstSNMPQueryGroup::_members"; }
    static const char* setFailure() { return "Failed to set a SNMP query group record from text."; }
    static constexpr bool observersWithoutDomains() { return false; }
    static constexpr bool specByName() { return true; }

};

// The pointer to the record and its base, compiled once, in CPrstSNMPQueryGroupPtr.cpp.
extern template class CGeneralPtr<CPrstSNMPQueryGroup, CSTInvasiveOwnerPolicy,
                                  CSecuredNoMethodLockPolicy, CNoObjectLockPolicy,
                                  CConstructorDeepCopyPolicy, CSecuredLockProxy>;
extern template class CPrstUserClassPtr<CPrstSNMPQueryGroup>;
extern template class CIPersistentObject<CPrstSNMPQueryGroup>;
extern template class CFirstClassObject<CPrstSNMPQueryGroup>;
extern template class CPersistentSecuredObject<CPrstSNMPQueryGroup>;

// The links' members, compiled once, in CPrstSNMPQueryGroup.cpp.
extern template class CPrstLink2ManyAttr<CPrstSNMPQueryGroup, CPrstSNMPQuery>;
extern template class CPrstBiLink2ManyAttr<CPrstSNMPQueryGroup, CPrstSNMPQuery,
                                           CPrstBiLink2OrderedMany, 0>;
extern template class CPrstBiLinkByIndexAttr<CPrstSNMPQueryGroup, CPrstSNMPQuery,
                                             CPrstBiLink2OrderedMany, 0>;

} // namespace qel
