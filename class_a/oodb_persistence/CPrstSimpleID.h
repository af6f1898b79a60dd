// class_a/oodb_persistence/CPrstSimpleID.h
#pragma once
#include "class_a/oodb/CDBClonePtr.h"

#include <cstdint>
#include <string>

namespace qel {

/// The identity of one class level of a persistent object: the prototype (table), the primary
/// key of the level's record (-1 while it has none) and the cached record.
class CPrstSimpleID {
public:
    /// No record, key -1, prototype "undefined".
    CPrstSimpleID();
    CPrstSimpleID(const std::string& prototype, int32_t pk);
    CPrstSimpleID(const std::string& prototype, int32_t pk, const CDBClonePtr& record);
    CPrstSimpleID(const CPrstSimpleID& other) = default;
    CPrstSimpleID(CPrstSimpleID&& other) noexcept = default;
    /// Member by member, so that the prototype's string keeps its storage.
    CPrstSimpleID& operator=(const CPrstSimpleID& other);
    CPrstSimpleID& operator=(CPrstSimpleID&& other) noexcept;
    virtual ~CPrstSimpleID();

    void swap(CPrstSimpleID& other) noexcept;

    int32_t pk() const { return _pk; }
    void setPK(int32_t pk) { _pk = pk; }
    const std::string& prototype() const { return _prototype; }
    void setPrototype(const std::string& prototype) { _prototype = prototype; }
    /// A new holder of the cached record.
    CDBClonePtr record() const { return _record; }
    /// Holds the record and takes the key from its "PK" column.
    void setRecord(const CDBClonePtr& record);

    /// Back to the default: no record, key -1, prototype "undefined".
    void reset();
    /// Same prototype and key; the records are not compared.
    bool equal(const CPrstSimpleID& other) const;

private:
    CDBClonePtr _record;
    int32_t _pk;
    std::string _prototype;
};

} // namespace qel
