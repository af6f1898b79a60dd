// class_a/oodb_persistence/CPrstSimpleID.cpp
#include "class_a/oodb_persistence/CPrstSimpleID.h"

#include "class_a/oodb/CDBResultClone.h"
#include "class_a/oodb_persistence/CPrstNames.h"

#include <utility>

namespace qel {

CPrstSimpleID::CPrstSimpleID() : _pk(-1), _prototype(CPrstNames::undefined()) {}

CPrstSimpleID::CPrstSimpleID(const std::string& prototype, int32_t pk)
    : _pk(pk), _prototype(prototype) {}

CPrstSimpleID::CPrstSimpleID(const std::string& prototype, int32_t pk, const CDBClonePtr& record)
    : _record(record), _pk(pk), _prototype(prototype) {}

CPrstSimpleID::~CPrstSimpleID() = default;

CPrstSimpleID& CPrstSimpleID::operator=(const CPrstSimpleID& other) {
    _record = other._record;
    _pk = other._pk;
    _prototype = other._prototype;
    return *this;
}

CPrstSimpleID& CPrstSimpleID::operator=(CPrstSimpleID&& other) noexcept {
    swap(other);
    return *this;
}

void CPrstSimpleID::swap(CPrstSimpleID& other) noexcept {
    std::swap(_record, other._record);
    std::swap(_pk, other._pk);
    _prototype.swap(other._prototype);
}

void CPrstSimpleID::setRecord(const CDBClonePtr& record) {
    // The key is read first, so that a record whose key is no number leaves the id unchanged.
    // A record never stored (key 0) is no record in the database yet: -1.
    const uint32_t key = record.isValid() ? record->primaryKey() : 0;
    const int32_t pk = key != 0 ? static_cast<int32_t>(key) : -1;
    _record = record;
    _pk = pk;
}

void CPrstSimpleID::reset() {
    _record.reset();
    _pk = -1;
    _prototype = CPrstNames::undefined();
}

bool CPrstSimpleID::equal(const CPrstSimpleID& other) const {
    return _pk == other._pk && _prototype == other._prototype;
}

} // namespace qel
