// class_a/prst_generic/CPrstAccount.h
#pragma once
#include "class_a/oodb_persistence/CPrstUserClassFactory.h"
#include "class_a/oodb_persistence/CPrstUserClassPtr.h"
#include "class_a/prst_generic/CPersistentSecuredObject.h"
#include "class_a/security/CAccessID.h"
#include "class_a/security/CUserAccessToken.h"
#include "class_a/standard/CStringMap.h"

#include <string>

namespace qel {

/// What every account shares: a name, an enabled flag, a description and the common part of
/// its key=value text form. Names refuse ",", "=" and control characters; no value of a text
/// form may hold a line break. The access-list keys belong to the concrete account classes,
/// which hold the entries; this level refuses them.
class CPrstAccount : public CPersistentSecuredObject<CPrstAccount> {
public:
    CPrstAccount(CPrstContext* context, const std::string& className, const std::string& table,
                 bool persistent);
    CPrstAccount(CPrstContext* context, const CPrstID& id, const std::string& table,
                 bool persistent);
    CPrstAccount(CPrstController* controller, const CPrstID& id, const std::string& table,
                 bool persistent);
    ~CPrstAccount() override;

    const std::string& name() const { return _name.value(); }
    /// Refuses a name with ",", "=" or a control character.
    void setName(const std::string& name);
    bool enabled() const { return _enabled.value(); }
    void setEnabled(bool enabled) { _enabled.value(enabled); }
    const std::string& description() const { return _description.value(); }
    void setDescription(const std::string& description) { _description.value(description); }
    /// The account's object id as an access id.
    CAccessID accessID() const;
    /// Makes the account a member (as a user role) of every domain in which the token holds
    /// table rights and which it is not a member of yet; the table is for the classes that
    /// derive their rights from it.
    virtual void applyToken(const std::string& table, const CUserAccessToken& token);

    // The access-control list, by name (by number in the context's id mode). The concrete
    // classes hold it; the changes below stage the list, then commit the account, which
    // writes the entries.
    virtual std::string acl() const { return std::string(); }
    void setACL(const std::string& text);
    void addACL(const std::string& text);
    void removeACL(const std::string& text);
    /// Resolves an "acl", "acl+" or "acl-" value for the next commit; refused here.
    virtual void _stageACL(const std::string& key, const std::string& value);

    /// The common keys from a text map: "oid", "name" (required), "enabled", "description",
    /// "domains", "domains+", "domains-", "mod_time"; the access-list keys are refused (see the
    /// class comment).
    void _set(const CStringMap& map);
    /// "name", "oid", "enabled", "description", "domains", "mod_time".
    CStringMap _text() const;
    /// Refuses a text form value with a line break (the key names the value).
    static void _checkValue(const std::string& key, const std::string& value);

    static bool validName(const std::string& name);

private:
    CPrstAttr<std::string> _name;
    CPrstAttr<bool> _enabled;
    CPrstAttr<std::string> _description;
};

// The pointer to the record, its base and the record's factory, compiled once, in
// CPrstAccountPtr.cpp and CPrstAccountFactory.cpp.
extern template class CGeneralPtr<CPrstAccount, CSTInvasiveOwnerPolicy, CSecuredNoMethodLockPolicy,
                                  CNoObjectLockPolicy, CConstructorDeepCopyPolicy,
                                  CSecuredLockProxy>;
extern template class CPrstUserClassPtr<CPrstAccount>;
extern template class CPrstUserClassFactory<CPrstAccount>;
extern template class CIPersistentObject<CPrstAccount>;
extern template class CFirstClassObject<CPrstAccount>;
extern template class CPersistentSecuredObject<CPrstAccount>;

} // namespace qel
