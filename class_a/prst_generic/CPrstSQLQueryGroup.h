// class_a/prst_generic/CPrstSQLQueryGroup.h
#pragma once
#include "class_a/oodb_persistence/CPrstUserClassPtr.h"
#include "class_a/prst_generic/CPrstQueryGroup.h"

#include <string>

namespace qel {

class CPrstSQLQuery;

/// An SQL query group in "qel_query_groups": a name, a description and its member queries.
class CPrstSQLQueryGroup : public CPrstQueryGroup<CPrstSQLQueryGroup, CPrstSQLQuery> {
    using Base = CPrstQueryGroup<CPrstSQLQueryGroup, CPrstSQLQuery>;

public:
    explicit CPrstSQLQueryGroup(CPrstContext* context, bool persistent = true);
    CPrstSQLQueryGroup(CPrstContext* context, const CPrstID& id, bool persistent);
    /// The form the class prototype makes stored records with.
    CPrstSQLQueryGroup(CPrstController* controller, const CPrstID& id, int);
    ~CPrstSQLQueryGroup() override;

    static const std::string& prstClassName();
    static const std::string& queryTable();
    static const std::string& linkTable();
    static const std::string& peerColumn();
    static const char* stringMethod() { return "CPrstSQLQueryGroup::string"; }
    static const char* membersMethod() { return "CPrstSQLQueryGroup::_members"; }
    static const char* setFailure() { return "Failed to set a query group record from text."; }
    static constexpr bool observersWithoutDomains() { return true; }
    static constexpr bool specByName() { return false; }

};

// The pointer to the record and its base, compiled once, in CPrstSQLQueryGroupPtr.cpp.
extern template class CGeneralPtr<CPrstSQLQueryGroup, CSTInvasiveOwnerPolicy,
                                  CSecuredNoMethodLockPolicy, CNoObjectLockPolicy,
                                  CConstructorDeepCopyPolicy, CSecuredLockProxy>;
extern template class CPrstUserClassPtr<CPrstSQLQueryGroup>;
extern template class CIPersistentObject<CPrstSQLQueryGroup>;
extern template class CFirstClassObject<CPrstSQLQueryGroup>;
extern template class CPersistentSecuredObject<CPrstSQLQueryGroup>;

// The links' members, compiled once, in CPrstSQLQueryGroup.cpp.
extern template class CPrstLink2ManyAttr<CPrstSQLQueryGroup, CPrstSQLQuery>;
extern template class CPrstBiLink2ManyAttr<CPrstSQLQueryGroup, CPrstSQLQuery,
                                           CPrstBiLink2OrderedMany, 0>;
extern template class CPrstBiLinkByIndexAttr<CPrstSQLQueryGroup, CPrstSQLQuery,
                                             CPrstBiLink2OrderedMany, 0>;

} // namespace qel
