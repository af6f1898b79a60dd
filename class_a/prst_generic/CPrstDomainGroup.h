// class_a/prst_generic/CPrstDomainGroup.h
#pragma once
#include "class_a/oodb_persistence/CPrstBiLink2OrderedMany.h"
#include "class_a/oodb_persistence/CPrstBiLinkByIndexAttr.h"
#include "class_a/oodb_persistence/CPrstUserClassPtr.h"
#include "class_a/prst_generic/CPersistentSecuredObject.h"
#include "class_a/security/CDomainGroupID.h"
#include "class_a/security/CDomainID.h"

#include <cstdint>
#include <string>

namespace qel {

class CPrstDomain;

/// A named collection of domains in "qel_domain_groups", itself a secured record; its id is
/// its OID. Its members (DOM_MEMBERS) are the other end of the domains' group links, keyed
/// (group id, domain id); it reads them from the link table itself and never removes a
/// domain record. Members change only on a stored group. Its text form (without members)
/// is what peers receive for "domain_group".
class CPrstDomainGroup : public CPersistentSecuredObject<CPrstDomainGroup> {
public:
    using Members =
        CPrstBiLinkByIndexAttr<CPrstDomainGroup, CPrstDomain, CPrstBiLink2OrderedMany, 0>;
    using DomainPtr = CPrstUserClassPtr<CPrstDomain>;
    using GroupPtr = CPrstUserClassPtr<CPrstDomainGroup>;

    explicit CPrstDomainGroup(CPrstContext* context, bool persistent = true);
    CPrstDomainGroup(CPrstContext* context, const CPrstID& id, bool persistent);
    /// The form the class prototype makes records with.
    CPrstDomainGroup(CPrstController* controller, const CPrstID& id, int);
    ~CPrstDomainGroup() override;

    static const std::string& prstClassName();
    static const std::string& objectTypeName();
    static const std::string& groupsTable();
    static const std::string& linksTable();
    static const std::string& nameStatement();

    CDomainGroupID groupID() const { return CDomainGroupID(oid()); }
    void setGroupID(const CDomainGroupID& group);
    /// An id from outside (checked as every id is); the built-in ids 0, 1 and 2 are taken
    /// as they are.
    void setOID(int64_t oid) override;
    std::string name() const { return _name.value(); }
    /// A name holds no ',', '=' or control character (names stand in comma lists).
    void setName(const std::string& name);
    std::string description() const { return _description.value(); }
    void setDescription(const std::string& text) { _description.value(text); }

    bool hasDomain(const CDomainID& domain);
    void addDomain(DomainPtr domain, bool mode);
    DomainPtr removeDomain(const CDomainID& domain, bool mode);
    void _clearDomains(bool mode);
    size_t size();
    Members::Iterator begin();
    Members::Iterator end();
    Members& members() { return _domains; }
    /// The members' names (ids with the context's flag set), "," between them.
    std::string _membersText();
    /// Replaces the members by a comma list of domain names or unsigned ids.
    void _members(const std::string& text, bool mode);
    /// Moves a member of this group into the target.
    void moveTo(const CDomainID& domain, GroupPtr target, bool mode);

    void initAll();
    void initOperators();
    void initDeviceSpecific();

    void string(const std::string& text) override;
    std::string string() const override;
    /// Kind 130 with "NAME".
    CGeneralPtr<CQuerySpec> querySpec() const override;
    std::string levelClassName() const override { return prstClassName(); }
    CPrstDomainGroup* _newInstance(const CPrstID& id, bool persistent) override;
    CPrstDomainGroup* _newInstance(bool persistent) override;
    /// A name another group has is refused.
    void commit(int32_t argument, int32_t mode) override;

    ObjectListPtr selectByName(const std::string& name, int32_t mode, int32_t count);
    ObjectListPtr selectByID(const CDomainGroupID& group);
    CPrstBiLinkKey _linkKey(const CDomainID& domain) const;

private:
    void _finish();
    void _init(const CDomainGroupID& group, const std::string& name, const std::string& text);

    CPrstAttr<std::string> _name;
    CPrstAttr<std::string> _description;
    Members _domains;
};

// The pointer to the record and its base, compiled once, in CPrstDomainGroupPtr.cpp.
extern template class CGeneralPtr<CPrstDomainGroup, CSTInvasiveOwnerPolicy,
                                  CSecuredNoMethodLockPolicy, CNoObjectLockPolicy,
                                  CConstructorDeepCopyPolicy, CSecuredLockProxy>;
extern template class CPrstUserClassPtr<CPrstDomainGroup>;
extern template class CIPersistentObject<CPrstDomainGroup>;
extern template class CFirstClassObject<CPrstDomainGroup>;
extern template class CPersistentSecuredObject<CPrstDomainGroup>;

// The links' members, compiled once, in CPrstDomainGroup.cpp.
extern template class CPrstLink2ManyAttr<CPrstDomainGroup, CPrstDomain>;
extern template class CPrstBiLink2ManyAttr<CPrstDomainGroup, CPrstDomain,
                                           CPrstBiLink2OrderedMany, 0>;
extern template class CPrstBiLinkByIndexAttr<CPrstDomainGroup, CPrstDomain,
                                             CPrstBiLink2OrderedMany, 0>;

} // namespace qel
