// class_a/prst_generic/CPrstUserAccessControl.h
#pragma once
#include "class_a/prst_generic/CPrstAccessControl.h"
#include "class_a/prst_generic/CPrstRole.h"
#include "class_a/prst_generic/CPrstUserAccount.h"

#include <optional>
#include <string>

namespace qel {

/// The user-account side of access entries: roles granted to user accounts.
template <> struct CPrstAccessSides<CPrstUserAccount, CPrstRole> {
    using DomainPtr = CPrstUserClassPtr<CPrstRole>;
    using AccountPtr = CPrstUserClassPtr<CPrstAccount>;

    static const char* domainKey() { return "role_id"; }
    static const char* domainTypeName() { return "user_role"; }
    static const std::string& domainClass() { return CPrstRole::prstClassName(); }
    static const std::string& domainTable() { return CPrstRole::rolesTable(); }
    static const std::string& accountClass() { return CPrstUserAccount::prstClassName(); }
    static const std::string& accountTable() { return CPrstUserAccount::userAccountsTable(); }
    static const std::string& entryTable();

    /// The access id of the user account of the name.
    static std::optional<int32_t> accessIDByName(const CPrstUserBase& entry,
                                                 const std::string& name);
    /// The user account of the access id; empty when there is none.
    static AccountPtr accountByID(const CPrstUserBase& entry, int32_t id);
    /// The object id of the first role whose domain record has the name.
    static std::optional<int32_t> oidByName(const CPrstUserBase& entry, const std::string& name);
    /// The first role of the object id, with the count of roles found.
    static DomainPtr domainByID(const CPrstUserBase& entry, int32_t oid, int32_t& matches);
    static std::string nameOf(const CPrstRole& role) { return role.name(); }
};

/// A user access-control entry in "qel_user_access_control": one role granted to one user
/// account.
class CPrstUserAccessControl : public CPrstAccessControl<CPrstUserAccount, CPrstRole> {
public:
    using Base = CPrstAccessControl<CPrstUserAccount, CPrstRole>;

    explicit CPrstUserAccessControl(CPrstContext* context, const CDomainID& domain = CDomainID(),
                                    bool persistent = true);
    CPrstUserAccessControl(CPrstContext* context, const CPrstID& id, const CDomainID& domain,
                           bool persistent);
    /// The form the class prototype makes stored entries with.
    CPrstUserAccessControl(CPrstController* controller, const CPrstID& id, int);
    ~CPrstUserAccessControl() override;

    static const std::string& prstClassName();
    static const std::string& objectTypeName();
    static const std::string& userAccessControlTable();

    std::string levelClassName() const override { return prstClassName(); }
    Base* _newInstance(const CPrstID& id, bool persistent) override;
    Base* _newInstance(bool persistent) override;
};

extern template class CIPersistentObject<CPrstAccessControl<CPrstUserAccount, CPrstRole>>;
extern template class CFirstClassObject<CPrstAccessControl<CPrstUserAccount, CPrstRole>>;

} // namespace qel
