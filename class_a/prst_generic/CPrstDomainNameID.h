// class_a/prst_generic/CPrstDomainNameID.h
#pragma once
#include "class_a/oodb_persistence/CIPersistentObject.h"
#include "class_a/oodb_persistence/CPrstAttr.h"
#include "class_a/security/CDomainID.h"

#include <cstdint>
#include <string>

namespace qel {

/// The name of a domain beside its id, in "qel_domain_name_id": what code holding only a
/// domain id reads to name the domain. Each domain owns one and keeps it equal to its own
/// name and id. Its text form is "<name>:<id>".
class CPrstDomainNameID : public CIPersistentObject<CPrstDomainNameID> {
public:
    CPrstDomainNameID(CPrstContext* context, int32_t domainId, const std::string& name,
                      bool persistent);
    CPrstDomainNameID(CPrstContext* context, const CPrstID& id, bool persistent);
    /// The form the class prototype makes stored records with.
    CPrstDomainNameID(CPrstController* controller, const CPrstID& id, int);
    ~CPrstDomainNameID() override;

    static const std::string& prstClassName();
    static const std::string& domainNameIDTable();
    static const std::string& idStatement();
    static const std::string& nameStatement();

    CPrstDomainNameID& assign(const CPrstDomainNameID& other);
    const std::string& name() const { return _name.value(); }
    void setName(const std::string& name) { _name.value(name); }
    CDomainID domainID() const { return CDomainID(_domainId.value()); }
    void setDomainID(const CDomainID& domain) { _domainId.value(domain.id()); }

    /// The records of the domain id (passed as an unsigned number).
    ObjectListPtr selectByDomainID(const CDomainID& domain, int32_t mode, int32_t count);
    ObjectListPtr selectByName(const std::string& name, int32_t mode, int32_t count);

    /// "<name>:<id>"; a text without a name part before a colon outside quotes, or whose id
    /// part is not a whole 32-bit decimal number, throws and changes nothing.
    void string(const std::string& text) override;
    std::string string() const override;
    std::string levelClassName() const override { return prstClassName(); }
    CPrstDomainNameID* _newInstance(const CPrstID& id, bool persistent) override;
    CPrstDomainNameID* _newInstance(bool persistent) override;

private:
    CPrstAttr<int32_t> _domainId;
    CPrstAttr<std::string> _name;
};

extern template class CIPersistentObject<CPrstDomainNameID>;

} // namespace qel
