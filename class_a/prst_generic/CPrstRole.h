// class_a/prst_generic/CPrstRole.h
#pragma once
#include "class_a/oodb_persistence/CPrstLinkByNameAttr.h"
#include "class_a/oodb_persistence/CPrstUserClassPtr.h"
#include "class_a/prst_generic/CPersistentSecuredObject.h"
#include "class_a/prst_generic/CPrstCapability.h"
#include "class_a/prst_generic/CPrstDomain.h"
#include "class_a/prst_generic/CPrstDomainGroup.h"
#include "class_a/prst_generic/CRoleHelper.h"
#include "class_a/security/CTableRightsEntry.h"

#include <cstdint>
#include <optional>
#include <string>

namespace qel {

/// A user role in "qel_roles": a domain record of its own (domain type 1, holding the name,
/// description, memberships and group) and one capability per record type it grants rights
/// on, linked by type name. It has two ids: its own object id (which user access-control
/// entries and capabilities name) and its domain record's id (which memberships and
/// creation-rights domains name). Its text form carries both, as "oid" and "domain_oid".
class CPrstRole : public CPersistentSecuredObject<CPrstRole> {
public:
    using Capabilities = CPrstLinkByNameAttr<CPrstRole, CPrstCapability>;
    using DomainRef = CPrstRefAttr<CPrstRole, CPrstDomain>;

    explicit CPrstRole(CPrstContext* context, bool persistent = true);
    CPrstRole(CPrstContext* context, const CPrstID& id, bool persistent);
    /// The form the class prototype makes stored roles with.
    CPrstRole(CPrstController* controller, const CPrstID& id, int);
    ~CPrstRole() override;

    static const std::string& prstClassName();
    static const std::string& objectTypeName();
    static const std::string& rolesTable();
    static const std::string& linksTable();
    static const std::string& idTag();
    static const std::string& domainNameTag();

    /// The id of the role's domain record.
    CDomainID domainID() const;
    /// The name of the role's domain record.
    std::string name() const;
    CPrstDomain& domain() const;
    /// Fills the entry with each capability's target and rights, in target order.
    void tableRights(CTableRightsEntry& entry) const;
    /// Keeps one capability per target of the table-rights text: kept ones take the new
    /// rights, dropped ones go with their records, new ones are made and linked.
    void setCapabilities(const std::string& text);
    std::string capabilities() const;

    void string(const std::string& text) override;
    std::string string() const override;
    /// Marks the role removed; its access entries and its group link go at its commit.
    void remove() override;
    /// A removed role takes its user access-control entries and its domain record's link to
    /// "Operators" with it, all in one transaction.
    void commit(int32_t argument, int32_t mode) override;
    std::string sqlColumn(const std::string& attribute) const override;
    /// Kind 130 with "NAME".
    CGeneralPtr<CQuerySpec> querySpec() const override;
    std::string levelClassName() const override { return prstClassName(); }
    CPrstRole* _newInstance(const CPrstID& id, bool persistent) override;
    CPrstRole* _newInstance(bool persistent) override;

    /// The roles of an object id (at most `count`).
    ObjectListPtr selectByID(int32_t oid, int32_t count);
    /// The roles whose domain record has the name.
    ObjectListPtr selectByDomainName(const std::string& name, int32_t count);
    /// The same in the given mode: what the role translator (COIDTranslator<CPrstRole,
    /// CPrstRole>) asks of the class.
    ObjectListPtr selectByName(const std::string& name, int32_t mode, int32_t count);
    std::string recordName() const { return name(); }

private:
    void _finish();
    /// The helper for this role on its context.
    CRoleHelper _helper() const;
    static CPrstID _linkID();
    static CPrstID _domainIdentity();

    Capabilities _capabilities;
    DomainRef _domainRef;
    /// A capabilities text for a role not stored yet: applied once its records exist.
    std::optional<std::string> _pendingCapabilities;
    /// The capabilities of a removed role, removed at its commit.
    CRoleHelper::CapabilityList _doomed;
};

// The pointer to the record and its base, compiled once, in CPrstRolePtr.cpp.
extern template class CGeneralPtr<CPrstRole, CSTInvasiveOwnerPolicy, CSecuredNoMethodLockPolicy,
                                  CNoObjectLockPolicy, CConstructorDeepCopyPolicy,
                                  CSecuredLockProxy>;
extern template class CPrstUserClassPtr<CPrstRole>;
extern template class CIPersistentObject<CPrstRole>;
extern template class CFirstClassObject<CPrstRole>;
extern template class CPersistentSecuredObject<CPrstRole>;

// The capability links' members, compiled once, in CPrstRole.cpp.
extern template class CPrstLink2ManyAttr<CPrstRole, CPrstCapability>;

} // namespace qel
