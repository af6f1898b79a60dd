// class_b/dhcp/dhcp_database/CPrstRule.h
#pragma once
#include "class_a/prst_generic/CPersistentSecuredObject.h"
#include "class_a/standard/CStringMap.h"

#include <string>
#include <utility>

namespace qel {

class CPrstDHCPContext;

/// A prioritised condition with the domains and roles it results in, a persist flag and a
/// description, in "qel_rule" and the family digit. The three expressions are kept enclosed
/// in square brackets. Peers find a rule by its condition.
class CPrstRule : public qel::CPersistentSecuredObject<CPrstRule> {
public:
    explicit CPrstRule(CPrstDHCPContext* context, bool persistent = true);
    CPrstRule(CPrstDHCPContext* context, const qel::CPrstID& id, bool persistent);
    /// The form the class prototype makes stored records with.
    CPrstRule(qel::CPrstController* controller, const qel::CPrstID& id, int);
    /// Copies the secured-object part and every column for the new record.
    CPrstRule(const CPrstRule& other);
    /// Unless assigned to itself: the secured-object record's memberships and the six columns.
    CPrstRule& operator=(const CPrstRule& other);
    ~CPrstRule() override;

    static const std::string& prstClassName();
    static const std::string& objectTypeName();
    static const std::string& rulesTableBase();
    static std::string rulesTable(const CPrstDHCPContext* context);
    /// The text as it stands when its trimmed form is enclosed in "[" and "]", else "[" + text
    /// + "]".
    static std::string bracketed(const std::string& text);

    const std::string& condition() const { return _condition.value(); }
    void setCondition(const std::string& text) { _condition.value(bracketed(text)); }
    const std::string& domainsResult() const { return _domainsResult.value(); }
    void setDomainsResult(const std::string& text) { _domainsResult.value(bracketed(text)); }
    const std::string& rolesResult() const { return _rolesResult.value(); }
    void setRolesResult(const std::string& text) { _rolesResult.value(bracketed(text)); }
    int32_t priority() const { return _priority.value(); }
    void setPriority(int32_t priority) { _priority.value(priority); }
    const std::string& description() const { return _description.value(); }
    void setDescription(const std::string& text) { _description.value(text); }
    bool persist() const { return _persist.value(); }
    void setPersist(bool persist) { _persist.value(persist); }
    CPrstDHCPContext* dhcpContext() const { return _dhcpContext; }

    void _set(const qel::CStringMap& map);
    void string(const std::string& text) override;
    std::string string() const override;
    /// Kind 136 with "CONDITION".
    qel::CGeneralPtr<qel::CQuerySpec> querySpec() const override;
    std::string levelClassName() const override { return prstClassName(); }
    CPrstRule* _newInstance(const qel::CPrstID& id, bool persistent) override;
    CPrstRule* _newInstance(bool persistent) override;

    /// "rule.priority", without arguments.
    ObjectListPtr selectByPriority(int32_t mode, int32_t count);

private:
    /// The columns for the context, over the base made from BASE_ARGS; what the public
    /// constructors share.
    template <class... BASE_ARGS>
    CPrstRule(std::in_place_t, CPrstDHCPContext* context, BASE_ARGS&&... base);

    CPrstDHCPContext* _dhcpContext;
    qel::CPrstAttr<std::string> _condition;
    qel::CPrstAttr<std::string> _domainsResult;
    qel::CPrstAttr<std::string> _rolesResult;
    qel::CPrstAttr<int32_t> _priority;
    qel::CPrstAttr<std::string> _description;
    qel::CPrstAttr<bool> _persist;
};

extern template class CIPersistentObject<CPrstRule>;
extern template class CFirstClassObject<CPrstRule>;
extern template class CPersistentSecuredObject<CPrstRule>;

} // namespace qel
