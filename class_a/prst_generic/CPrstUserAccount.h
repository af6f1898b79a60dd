// class_a/prst_generic/CPrstUserAccount.h
#pragma once
#include "class_a/prst_generic/CPrstAccount.h"
#include "class_a/prst_generic/CRoleHelper.h"
#include "class_a/security/CUserAccessToken.h"

#include <list>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace qel {

/// A person's account in "qel_user_accounts": name, description, enabled flag, the protected
/// form of the password (a salted yescrypt hash, never the password), the message locale and
/// the creation-rights domains, which lie within the domains of the account's roles. Its
/// text form shows the password as "**********"; a text whose "pass" is that mask keeps the
/// stored password.
class CPrstUserAccount : public CPrstAccount {
public:
    using DomainList = CRoleHelper::DomainList;

    explicit CPrstUserAccount(CPrstContext* context, bool persistent = true);
    CPrstUserAccount(CPrstContext* context, const CPrstID& id, bool persistent);
    /// The form the class prototype makes stored accounts with.
    CPrstUserAccount(CPrstController* controller, const CPrstID& id, int);
    ~CPrstUserAccount() override;

    static const std::string& prstClassName();
    static const std::string& objectTypeName();
    static const std::string& userAccountsTable();
    static const std::string& nameTag();

    /// The protected form of the password; the empty text when no password is set.
    const std::string& password() const { return _pass.value(); }
    /// Stores the protected form of the password; the mask "**********" keeps the stored one,
    /// the empty password stores the empty form, which allows no login.
    void setPassword(const std::string& password);
    /// True when the password matches the stored form; never for an empty password.
    bool checkPassword(const std::string& given) const;
    const std::string& locale() const { return _locale.value(); }
    void setLocale(const std::string& locale) { _locale.value(locale); }
    /// The creation-rights domains; an element that is no number is domain 0.
    DomainList minCreateRights() const;
    void setMinCreateRights(const DomainList& domains);
    /// The domain ids of the account's roles, in access-list order.
    DomainList roleDomainIDs() const;

    /// The token's domains join the account's memberships; when the read-only role
    /// (Observers) is among them it leaves, and the account's rights become the effective
    /// rights of its record's token on the table.
    void applyToken(const std::string& table, const CUserAccessToken& token) override;

    /// Names the account as the built-in administrator ("Admin", "Administrator"). It gets no
    /// password, so it cannot log in until one is set.
    void makeAdministrator();

    void string(const std::string& text) override;
    std::string string() const override;
    /// The key of the replication text that carries the stored password form.
    static const std::string& replicatedPasswordKey();
    /// The text form and, under replicatedPasswordKey, the stored password form: what a
    /// replication peer needs for the account to log in there. Only the replication path
    /// writes and reads it; the text form keeps masking the password.
    std::string replicationString() const;
    /// Sets the account from a replication text: the text form, then the stored password form
    /// as it came (the empty form allows no login; a text without the key keeps the stored
    /// one). A form not made by this system's hash is refused.
    void replicationString(const std::string& text);
    // Descriptions show the mask in place of the stored password form.
    std::string describe() const override;
    std::string describeAttributes() const override;
    std::string describeAll() const override;
    CPrstUserAccount& setFromText(const CStringMap& map);
    /// The SQL column of a text key; names that are not columns of the record throw.
    std::string sqlColumn(const std::string& attribute) const override;
    /// Kind 130 with "NAME".
    CGeneralPtr<CQuerySpec> querySpec() const override;
    std::string levelClassName() const override { return prstClassName(); }
    CPrstAccount* _newInstance(const CPrstID& id, bool persistent) override;
    CPrstAccount* _newInstance(bool persistent) override;

    /// Refuses an account whose name another stored account has. An access list set from
    /// text replaces the stored one together with the account's own records, in one
    /// transaction; a removed account takes its access entries with it.
    void commit(int32_t argument, int32_t mode) override;

    // The access-control list: the account's roles (setACL, addACL and removeACL stage a
    // list and commit the account).
    std::string acl() const override;
    /// Resolves the list of an "acl", "acl+" or "acl-" value against the staged or stored one.
    void _stageACL(const std::string& key, const std::string& value) override;
    /// Appends each entry's role object id.
    void aclDomainIDs(DomainList& ids) const;
    /// Per role domain id, the rights its capabilities grant.
    void tableRights(CTableRights& rights) const;

    ObjectListPtr selectByName(const std::string& name, int32_t count);
    ObjectListPtr selectByAccessID(const CAccessID& id);
    std::string recordName() const { return name(); }

    void _set(const CStringMap& map);
    /// Every requested domain must be one of the existing ones.
    void _subsetOf(const DomainList& requested, const DomainList& existing,
                   const CRoleHelper& helper) const;

private:
    /// The columns, over the base made from BASE_ARGS; what the public constructors share.
    template <class... BASE_ARGS>
    CPrstUserAccount(std::in_place_t, BASE_ARGS&&... base);

    /// A staged access list: the roles resolved from a text, and its text.
    struct StagedACL {
        std::vector<int32_t> oids;
        std::string text;
    };
    std::string _masked(std::string text) const;

    std::optional<StagedACL> _staged;
    CPrstAttr<std::string> _pass;
    CPrstAttr<std::string> _locale;
    CPrstAttr<std::string> _minCreateRights;
    CUserAccessToken _token;
};

} // namespace qel
