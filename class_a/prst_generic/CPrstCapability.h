// class_a/prst_generic/CPrstCapability.h
#pragma once
#include "class_a/prst_generic/CPersistentSecuredObject.h"
#include "class_a/security/CAccessRights.h"
#include "class_a/security/CDomainID.h"
#include "class_a/standard/CStringMap.h"

#include <cstdint>
#include <string>
#include <utility>

namespace qel {

/// One line of a role's rights in "qel_capability": the access rights that the role ROLE_ID
/// grants on the record type TARGET_CLASS (a type name of the session, "*" for every type, or
/// empty for none). Its text form has the keys "oid", "description", "target_class",
/// "rights", "role_id" and "mod_time".
class CPrstCapability : public CPersistentSecuredObject<CPrstCapability> {
public:
    explicit CPrstCapability(CPrstContext* context, bool persistent = true);
    CPrstCapability(CPrstContext* context, const CPrstID& id, bool persistent);
    /// The form the class prototype makes stored records with.
    CPrstCapability(CPrstController* controller, const CPrstID& id, int);
    ~CPrstCapability() override;

    static const std::string& prstClassName();
    static const std::string& objectTypeName();
    static const std::string& capabilityTable();
    static const std::string& roleTag();
    static const std::string& roleClassTag();

    const std::string& targetClass() const { return _targetClass.value(); }
    void setTargetClass(const std::string& target) { _targetClass.value(target); }
    const std::string& description() const { return _description.value(); }
    void setDescription(const std::string& description) { _description.value(description); }
    /// The rights granted on the target class; rights() and setRights() stay the record's own
    /// access rights of the secured base.
    void setGrantedRights(const CAccessRights& rights) { _rights.value(rights); }
    const CAccessRights& grantedRights() const { return _rights.value(); }
    const CDomainID& roleID() const { return _roleID.value(); }
    void setRoleID(const CDomainID& id) { _roleID.value(id); }

    /// True for "*" and for a type name the session lists (exact comparison).
    bool _validTargetClass(const std::string& target) const;
    /// True for "*" and for a type name of the session (exact comparison).
    static bool availableTarget(const CPrstDBSession* session, const std::string& target);
    /// The session's type names in byte order, joined by ", ".
    static std::string availableTargets(const CPrstDBSession* session);

    /// Sets the record from its text form; "target_class", "rights" and "role_id" are
    /// required. The keys before a failing one stay applied; nothing is committed.
    void string(const std::string& text) override;
    std::string string() const override;
    /// The SQL column of a text key; names that are not columns of the record throw.
    std::string sqlColumn(const std::string& attribute) const override;
    std::string levelClassName() const override { return prstClassName(); }
    CPrstCapability* _newInstance(const CPrstID& id, bool persistent) override;
    CPrstCapability* _newInstance(bool persistent) override;

    static ObjectListPtr selectByRole(CPrstCapability& through, const CDomainID& role,
                                      int32_t mode, int32_t count);
    static ObjectListPtr selectByRoleAndClass(CPrstCapability& through,
                                              const std::string& target, const CDomainID& role,
                                              int32_t mode, int32_t count);

private:
    /// The stored record's columns, over the base made from BASE_ARGS; what the constructors
    /// of a stored record share.
    template <class... BASE_ARGS>
    CPrstCapability(std::in_place_t, BASE_ARGS&&... base);

    CPrstAttr<std::string> _targetClass;
    CPrstAttr<std::string> _description;
    CPrstAttr<CAccessRights> _rights;
    CPrstAttr<CDomainID> _roleID;
};

extern template class CIPersistentObject<CPrstCapability>;
extern template class CFirstClassObject<CPrstCapability>;
extern template class CPersistentSecuredObject<CPrstCapability>;

} // namespace qel
