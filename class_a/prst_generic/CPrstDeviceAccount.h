// class_a/prst_generic/CPrstDeviceAccount.h
#pragma once
#include "class_a/prst_generic/CPrstAccount.h"
#include "class_a/standard/CProtocolFamily.h"
#include "class_a/security/CDomainID.h"
#include "class_a/standard/CTimeT.h"

#include <cstdint>
#include <list>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace qel {

/// A device account in "qel_accounts", known among its peers by name and class together
/// ("device", "device4", "device6" for the families). Its text form is key=value lines with
/// the keys "name", "oid", "enabled", "description", "mod_time", "class", "subscriber_id",
/// "subscription_id", "reconfig_time", "reprov_time" and "acl" (the domains granted to the
/// account by its access entries).
class CPrstDeviceAccount : public CPrstAccount {
public:
    explicit CPrstDeviceAccount(CPrstContext* context, bool persistent = true);
    CPrstDeviceAccount(CPrstContext* context, const CPrstID& id, bool persistent);
    /// The form the class prototype makes stored accounts with.
    CPrstDeviceAccount(CPrstController* controller, const CPrstID& id, int);
    ~CPrstDeviceAccount() override;

    static const std::string& prstClassName();
    static const std::string& objectTypeName();
    static const std::string& accountsTable();
    /// "device", or "device" and the family digit.
    static std::string familyClass(const CProtocolFamily& family);

    const std::string& accountClass() const { return _class.value(); }
    /// Refuses a class with ",", "=" or a control character.
    void setAccountClass(const std::string& accountClass);
    const std::string& subscriberID() const { return _subscriberID.value(); }
    void setSubscriberID(const std::string& id) { _subscriberID.value(id); }
    const std::string& subscriptionID() const { return _subscriptionID.value(); }
    void setSubscriptionID(const std::string& id) { _subscriptionID.value(id); }
    CTimeT reconfigTime() const { return _reconfigTime.value(); }
    void setReconfigTime(const CTimeT& time) { _reconfigTime.value(time); }
    CTimeT reprovTime() const { return _reprovTime.value(); }
    void setReprovTime(const CTimeT& time) { _reprovTime.value(time); }

    /// Sets the account from its text form; "name" and "class" are required.
    void string(const std::string& text) override;
    /// The text form; a value with a line break is refused.
    std::string string() const override;
    std::string sqlColumn(const std::string& column) const override;
    /// Kind 129 with "NAME" and "ACLASS".
    CGeneralPtr<CQuerySpec> querySpec() const override;
    std::string levelClassName() const override { return prstClassName(); }
    CPrstAccount* _newInstance(const CPrstID& id, bool persistent) override;
    CPrstAccount* _newInstance(bool persistent) override;

    /// The accounts of the name and class, at most `count`.
    ObjectListPtr selectByNameClass(const std::string& name, const std::string& accountClass,
                                    int32_t count);
    // What the object-id translation asks of the class.
    ObjectListPtr selectByName(const std::string& name, const std::string& accountClass,
                               int32_t mode, int32_t count);
    std::string recordName() const { return name(); }

    /// An access list set from text replaces the stored one together with the account's own
    /// records, in one transaction; a removed account takes its access entries with it.
    void commit(int32_t argument, int32_t mode) override;

    // The access-control list: the account's domains (setACL, addACL and removeACL stage a
    // list and commit the account).
    std::string acl() const override;
    /// Resolves the list of an "acl", "acl+" or "acl-" value against the staged or stored one.
    void _stageACL(const std::string& key, const std::string& value) override;
    /// Appends each entry's domain id.
    void aclDomainIDs(std::list<CDomainID>& ids) const;

private:
    /// The columns, over the base made from BASE_ARGS; what the public constructors share.
    template <class... BASE_ARGS>
    CPrstDeviceAccount(std::in_place_t, BASE_ARGS&&... base);

    /// A staged access list: the domains resolved from a text, and its text.
    struct StagedACL {
        std::vector<int32_t> oids;
        std::string text;
    };
    void _set(const CStringMap& map);
    /// Whether the session registers the access entries (the access list is read and written
    /// only then; without them the text form leaves "acl" out and refuses its keys).
    bool _keepsACL() const;

    std::optional<StagedACL> _staged;

    CPrstAttr<std::string> _class;
    CPrstAttr<CTimeT> _reconfigTime;
    CPrstAttr<CTimeT> _reprovTime;
    CPrstAttr<std::string> _subscriberID;
    CPrstAttr<std::string> _subscriptionID;
};

} // namespace qel
