// class_a/prst_generic/CPrstDomainID.h
#pragma once
#include "class_a/oodb_persistence/CIPersistentObject.h"
#include "class_a/oodb_persistence/CPrstAttr.h"
#include "class_a/security/CDomainID.h"

#include <cstdint>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace qel {

/// One entry of a secured record's domain list, stored as a row of "qel_domain_id": the
/// domain id and type, the key of the row it belongs to and the composed source-table text
/// "<id as unsigned>_<table>" that domain-filtered selects compare with. Not a first-class
/// record and not secured. It converts to the CDomainID it stores (the persistent object's
/// own id() names its record, so the domain slots have names of their own).
class CPrstDomainID : public CIPersistentObject<CPrstDomainID> {
public:
    /// The record of an existing row, whose columns load from it.
    CPrstDomainID(CPrstContext* context, const CPrstID& id, bool persistent);
    /// A new record for the domain, the owner's key and the owner's table.
    CPrstDomainID(CPrstContext* context, int32_t domainId, int32_t srcPk, const std::string& table,
                  bool persistent);
    CPrstDomainID(CPrstContext* context, int32_t domainId, const std::string& table,
                  bool persistent);
    /// The form the class prototype makes stored records with.
    CPrstDomainID(CPrstController* controller, const CPrstID& id, int);
    ~CPrstDomainID() override;

    static const std::string& prstClassName();
    static const std::string& objectTypeName();
    static const std::string& domainIDTable();
    static const std::string& idStatement();

    int32_t domainId() const { return _domainId.value(); }
    void setDomainId(int32_t id) { _domainId.value(id); }
    int32_t domainType() const { return _domainType.value(); }
    void setDomainType(int32_t type) { _domainType.value(type); }
    CDomainID domain() const { return CDomainID(domainId(), domainType()); }
    /// Copies DOMAIN_ID, SRC_PK and SRC_TABLE; the type and the plain table name stay.
    CPrstDomainID& assign(const CPrstDomainID& other);
    bool operator<(const CPrstDomainID& other) const { return domainId() < other.domainId(); }

    int32_t srcPk() const { return _srcPk.value(); }
    void setSrcPk(int32_t key) { _srcPk.value(key); }
    const std::string& srcTable() const { return _srcTable.value(); }
    const std::string& sourceTableName() const { return _sourceTableName; }
    /// Keeps the plain name and stores the text composed with the current domain id.
    void setSourceTable(const std::string& table);
    /// Whether the row belongs to that key and table for the current domain id.
    bool matchesSource(int32_t key, const std::string& table) const;
    /// "<id as unsigned 32-bit decimal>_<table>".
    static std::string _composeSrcTable(int32_t domainId, const std::string& table);

    /// The records of the domain id (rendered unsigned).
    ObjectListPtr selectByDomainID(const CDomainID& domain, int32_t mode, int32_t count);
    /// A new record of the domain for this record's plain table name, made by the class's
    /// factory.
    CPrstDomainID* newDomainID(int32_t domainId);
    static void fillDomainSet(std::set<CDomainID>& domains, const std::vector<int32_t>& ids,
                              int32_t type);

    /// The domain's text form: "id" and "type" lines; the source columns are not part of it.
    /// A bad id or type throws, the id read before a bad type staying set.
    void string(const std::string& text) override;
    std::string string() const override { return domain().writeRecord(); }
    std::string levelClassName() const override { return prstClassName(); }
    CPrstDomainID* _newInstance(const CPrstID& id, bool persistent) override;
    CPrstDomainID* _newInstance(bool persistent) override;

private:
    /// The stored record's columns, over the base made from BASE_ARGS; what the constructors
    /// of a stored record share.
    template <class... BASE_ARGS>
    CPrstDomainID(std::in_place_t, BASE_ARGS&&... base);

    CPrstAttr<int32_t> _domainId;
    CPrstAttr<int32_t> _srcPk;
    CPrstAttr<std::string> _srcTable;
    CPrstAttr<int32_t> _domainType;
    std::string _sourceTableName;
};

extern template class CIPersistentObject<CPrstDomainID>;

} // namespace qel
