// class_a/prst_generic/CPrstDeviceAccessControl.h
#pragma once
#include "class_a/prst_generic/CPrstAccessControl.h"
#include "class_a/prst_generic/CPrstDeviceAccount.h"
#include "class_a/prst_generic/CPrstDomain.h"

#include <optional>
#include <string>

namespace qel {

/// The device-account side of access entries: domains granted to device accounts.
template <>
struct CPrstAccessSides<CPrstDeviceAccount, CPrstDomain> {
    using DomainPtr = CPrstUserClassPtr<CPrstDomain>;
    using AccountPtr = CPrstUserClassPtr<CPrstAccount>;

    static const char* domainKey() { return "domain_id"; }
    static const char* domainTypeName() { return "domain"; }
    static const std::string& domainClass() { return CPrstDomain::prstClassName(); }
    static const std::string& domainTable() { return CPrstDomain::domainsTable(); }
    static const std::string& accountClass() { return CPrstDeviceAccount::prstClassName(); }
    static const std::string& accountTable() { return CPrstDeviceAccount::accountsTable(); }
    static const std::string& entryTable();

    /// The access id of the device account of the name and of the class of the context's
    /// protocol family.
    static std::optional<int32_t> accessIDByName(const CPrstUserBase& entry,
                                                 const std::string& name);
    /// The device account of the access id; empty when there is none.
    static AccountPtr accountByID(const CPrstUserBase& entry, int32_t id);
    /// The object id of the first domain of the name.
    static std::optional<int32_t> oidByName(const CPrstUserBase& entry, const std::string& name);
    /// The domain of the object id, with the count of domains found (at most one).
    static DomainPtr domainByID(const CPrstUserBase& entry, int32_t oid, int32_t& matches);
    static std::string nameOf(const CPrstDomain& domain) { return domain.name(); }
};

/// A device access-control entry in "qel_access_control": one domain granted to one device
/// account.
class CPrstDeviceAccessControl : public CPrstAccessControl<CPrstDeviceAccount, CPrstDomain> {
public:
    using Base = CPrstAccessControl<CPrstDeviceAccount, CPrstDomain>;

    explicit CPrstDeviceAccessControl(CPrstContext* context, const CDomainID& domain = CDomainID(),
                                      bool persistent = true);
    CPrstDeviceAccessControl(CPrstContext* context, const CPrstID& id, const CDomainID& domain,
                             bool persistent);
    /// The form the class prototype makes stored entries with.
    CPrstDeviceAccessControl(CPrstController* controller, const CPrstID& id, int);
    ~CPrstDeviceAccessControl() override;

    static const std::string& prstClassName();
    static const std::string& objectTypeName();
    static const std::string& accessControlTable();

    std::string levelClassName() const override { return prstClassName(); }
    Base* _newInstance(const CPrstID& id, bool persistent) override;
    Base* _newInstance(bool persistent) override;
};

extern template class CIPersistentObject<CPrstAccessControl<CPrstDeviceAccount, CPrstDomain>>;
extern template class CFirstClassObject<CPrstAccessControl<CPrstDeviceAccount, CPrstDomain>>;

} // namespace qel
