// class_a/prst_generic/CPrstDomain.h
#pragma once
#include "class_a/oodb_persistence/CPrstBiLink2OrderedMany.h"
#include "class_a/oodb_persistence/CPrstBiLinkByIndexAttr.h"
#include "class_a/oodb_persistence/CPrstUserClassFactory.h"
#include "class_a/oodb_persistence/CPrstUserClassPtr.h"
#include "class_a/prst_generic/CPersistentSecuredObject.h"
#include "class_a/prst_generic/CPrstDomainNameID.h"
#include "class_a/security/CDomainGroupID.h"
#include "class_a/security/CDomainID.h"

#include <cstdint>
#include <map>
#include <string>

namespace qel {

class CPrstDomainGroup;

/// A named security domain in "qel_domains", itself a secured record; its id is its OID. It
/// owns a name-id record (NAME_ID_REF) kept equal to its name and id, and is linked both ways
/// to its domain groups (GROUPDOM, rows in "qel_bi_domgrp_links" keyed (group id, domain id)).
/// A domain in neither "Operators" nor "Device Specific" is linked to "All" when set from
/// text. Until its first commit a domain has no key and no id: group links made before are
/// kept and written by that commit. Its text form is what peers receive for "domain".
class CPrstDomain : public CPersistentSecuredObject<CPrstDomain> {
public:
    using Groups =
        CPrstBiLinkByIndexAttr<CPrstDomain, CPrstDomainGroup, CPrstBiLink2OrderedMany, 1>;
    using GroupPtr = CPrstUserClassPtr<CPrstDomainGroup>;
    using NameID = CPrstRefAttr<CPrstDomain, CPrstDomainNameID>;

    explicit CPrstDomain(CPrstContext* context, bool persistent = true);
    CPrstDomain(CPrstContext* context, const CPrstID& id, bool persistent);
    /// The form the class prototype makes records with.
    CPrstDomain(CPrstController* controller, const CPrstID& id, int);
    ~CPrstDomain() override;

    static const std::string& prstClassName();
    static const std::string& objectTypeName();
    static const std::string& domainsTable();
    static const std::string& nameStatement();

    CDomainID domainID() const { return CDomainID(oid(), domainType()); }
    /// Moves the domain's own membership of its id to the new id, then takes the id.
    void setDomainID(const CDomainID& domain, int32_t type);
    /// An id from outside (checked as every id is); the built-in ids 0, 1 and 2 are taken
    /// as they are. The name-id record follows.
    void setOID(int64_t oid) override;

    std::string name() const { return _name.value(); }
    /// The name by which other records' texts refer to the domain.
    std::string recordName() const { return name(); }
    void setName(const std::string& name);
    std::string description() const { return _description.value(); }
    void setDescription(const std::string& text) { _description.value(text); }
    std::string mdata() const { return _mdata.value(); }
    void setMdata(const std::string& text) { _mdata.value(text); }
    uint32_t priority() const { return _priority.value(); }
    void setPriority(uint32_t priority) { _priority.value(priority); }
    virtual int32_t domainType() const { return _domainType.value(); }
    virtual void setDomainType(int32_t type) { _domainType.value(type); }
    CPrstDomainNameID& nameID() const;

    bool isInGroup(const CDomainGroupID& group);
    void addToGroup(GroupPtr group, bool mode);
    GroupPtr removeFromGroup(const CDomainGroupID& group, bool mode);
    void removeFromAllGroups(bool mode);
    /// The group of the id, empty when there is none.
    GroupPtr findGroup(const CDomainGroupID& group);
    void move(const CDomainGroupID& source, const CDomainGroupID& target, bool mode);
    Groups& groups() { return _groups; }

    void initAdministrators();
    void initObservers();
    void initAllDevices();
    /// The name initAllDevices gives the all-devices domain.
    static const std::string& allDevicesName();

    /// Sets the domain from its text form (keys applied in a fixed order, no rollback).
    void string(const std::string& text) override;
    std::string string() const override;
    std::string sqlColumn(const std::string& attribute) const override;
    /// Kind 130 with "NAME".
    CGeneralPtr<CQuerySpec> querySpec() const override;
    std::string levelClassName() const override { return prstClassName(); }
    CPrstDomain* _newInstance(const CPrstID& id, bool persistent) override;
    CPrstDomain* _newInstance(bool persistent) override;
    void _postConstruction(int32_t flag) override;
    /// A domain stored for the first time gets its id, then its name-id record and the group
    /// links made before are written. A name another domain has is refused.
    void commit(int32_t argument, int32_t mode) override;

    ObjectListPtr selectByName(const std::string& name, int32_t mode, int32_t count);

    std::string _typeText() const;
    void _typeFromText(const std::string& text);
    std::string _groupsText();
    void _groupMemberships(const std::string& text);
    void _addDefaultGroup();

private:
    void _finish();
    bool _stored() const;
    CPrstBiLinkKey _key(const CDomainGroupID& group) const;
    void _setKnownOID(int32_t oid);

    CPrstAttr<uint32_t> _priority;
    CPrstAttr<std::string> _name;
    CPrstAttr<std::string> _description;
    CPrstAttr<std::string> _mdata;
    CPrstAttr<int32_t> _domainType;
    NameID _nameID;
    Groups _groups;
    /// Group links of a domain that has no key yet, by group id.
    std::map<int32_t, GroupPtr> _pendingGroups;
};

// The pointer to the record, its base and the record's factory, compiled once, in
// CPrstDomainPtr.cpp and CPrstDomainFactory.cpp.
extern template class CGeneralPtr<CPrstDomain, CSTInvasiveOwnerPolicy, CSecuredNoMethodLockPolicy,
                                  CNoObjectLockPolicy, CConstructorDeepCopyPolicy,
                                  CSecuredLockProxy>;
extern template class CPrstUserClassPtr<CPrstDomain>;
extern template class CPrstUserClassFactory<CPrstDomain>;
extern template class CIPersistentObject<CPrstDomain>;
extern template class CFirstClassObject<CPrstDomain>;
extern template class CPersistentSecuredObject<CPrstDomain>;

// The links' members, compiled once, in CPrstDomain.cpp.
extern template class CPrstLink2ManyAttr<CPrstDomain, CPrstDomainGroup>;
extern template class CPrstBiLink2ManyAttr<CPrstDomain, CPrstDomainGroup,
                                           CPrstBiLink2OrderedMany, 1>;
extern template class CPrstBiLinkByIndexAttr<CPrstDomain, CPrstDomainGroup,
                                             CPrstBiLink2OrderedMany, 1>;

} // namespace qel
