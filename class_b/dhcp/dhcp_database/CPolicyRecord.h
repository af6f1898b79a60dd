// class_b/dhcp/dhcp_database/CPolicyRecord.h
#pragma once
#include "class_a/prst_generic/CPersistentSecuredObject.h"
#include "class_a/standard/CStringMap.h"
#include "class_b/dhcp/dhcp_database/CPrstAttrPtr.h"

#include <set>
#include <string>
#include <utility>

namespace qel {

class CPrstDHCPContext;

/// A named set of DHCP options with a description and an enforce flag, in "dhcp_policies"
/// and the family digit. Peers find a policy by its name, which no two policies share.
class CPolicyRecord : public qel::CPersistentSecuredObject<CPolicyRecord> {
public:
    explicit CPolicyRecord(CPrstDHCPContext* context, bool persistent = true);
    CPolicyRecord(CPrstDHCPContext* context, const qel::CPrstID& id, bool persistent);
    /// The form the class prototype makes stored records with.
    CPolicyRecord(qel::CPrstController* controller, const qel::CPrstID& id, int);
    /// Copies the secured-object part and every column for the new record; the option store is its
    /// own copy.
    CPolicyRecord(const CPolicyRecord& other);
    ~CPolicyRecord() override;

    static const std::string& prstClassName();
    static const std::string& objectTypeName();
    static const std::string& policiesTableBase();
    /// The base name and the context's family digit.
    static std::string policiesTable(const CPrstDHCPContext* context);

    virtual CPrstDHCPContext* dhcpContext() const { return _dhcpContext; }

    const std::string& name() const { return _name.value(); }
    void setName(const std::string& name) { _name.value(name); }
    bool enforce() const { return _enforce.value(); }
    void setEnforce(bool enforce) { _enforce.value(enforce); }
    const std::string& description() const { return _description.value(); }
    void setDescription(const std::string& text) { _description.value(text); }
    /// The store of the policy's options ("policy-options", lines "option ...").
    const COptionPtr& options() const { return _options.value(); }

    void _set(const qel::CStringMap& map);
    void string(const std::string& text) override;
    std::string string() const override;
    /// Kind 130 with "NAME".
    qel::CGeneralPtr<qel::CQuerySpec> querySpec() const override;
    /// Adds the built-in domain of all devices (2) to a real record made with a non-zero flag.
    void _postConstruction(int32_t flag) override;
    /// Refuses a record whose name another stored policy has.
    void commit(int32_t argument, int32_t mode) override;
    std::string levelClassName() const override { return prstClassName(); }
    CPolicyRecord* _newInstance(const qel::CPrstID& id, bool persistent) override;
    CPolicyRecord* _newInstance(bool persistent) override;

    /// "policy.name" with "NAME".
    ObjectListPtr selectByName(const std::string& name, int32_t mode, int32_t count);
    /// "policy.dom" with "DOMAIN_ID_n" for the n-th domain id.
    ObjectListPtr selectByDomains(const std::set<int32_t>& domains, int32_t mode, int32_t count);

private:
    /// The columns for the context, over the base made from BASE_ARGS; what the public
    /// constructors share.
    template <class... BASE_ARGS>
    CPolicyRecord(std::in_place_t, CPrstDHCPContext* context, BASE_ARGS&&... base);

    CPrstDHCPContext* _dhcpContext;
    qel::CPrstAttr<std::string> _name;
    qel::CPrstAttr<bool> _enforce;
    qel::CPrstAttr<std::string> _description;
    CPrstAttrPtr<COptionPtr> _options;
};

extern template class CIPersistentObject<CPolicyRecord>;
extern template class CFirstClassObject<CPolicyRecord>;
extern template class CPersistentSecuredObject<CPolicyRecord>;

} // namespace qel
