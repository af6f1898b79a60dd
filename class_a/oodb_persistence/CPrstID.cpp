// class_a/oodb_persistence/CPrstID.cpp
#include "class_a/oodb_persistence/CPrstID.h"

#include "class_a/oodb/CDBRecordBatch.h"
#include "class_a/oodb/CDBResultClone.h"
#include "class_a/oodb/CDBResultPrototype.h"
#include "class_a/oodb_persistence/CPrstException.h"
#include "class_a/oodb_persistence/CPrstNames.h"

#include <utility>

namespace qel {

CPrstID::CPrstID() = default;

CPrstID::CPrstID(const std::string& name, uint8_t multiLevel, const CPrstSimpleID& simpleID)
    : _name(name), _multiLevel(multiLevel), _simpleID(simpleID) {}

CPrstID::~CPrstID() = default;

CPrstID& CPrstID::operator=(const CPrstID& other) {
    _name = other._name;
    _multiLevel = other._multiLevel;
    _simpleID = other._simpleID;
    _levels = other._levels;
    return *this;
}

CPrstID& CPrstID::operator=(CPrstID&& other) noexcept {
    swap(other);
    return *this;
}

void CPrstID::swap(CPrstID& other) noexcept {
    _name.swap(other._name);
    std::swap(_multiLevel, other._multiLevel);
    _simpleID.swap(other._simpleID);
    _levels.swap(other._levels);
}

const CPrstSimpleID* CPrstID::_find(const std::string& prototype) const {
    if (_simpleID.prototype() == prototype)
        return &_simpleID;
    const auto it = _levels.find(prototype);
    return it != _levels.end() ? &it->second : nullptr;
}

CPrstSimpleID& CPrstID::operator[](const std::string& prototype) {
    const CPrstSimpleID* found = _find(prototype);
    if (found == nullptr)
        _noSuchPrototype(prototype, __LINE__);
    return const_cast<CPrstSimpleID&>(*found);
}

const CPrstSimpleID& CPrstID::operator[](const std::string& prototype) const {
    const CPrstSimpleID* found = _find(prototype);
    if (found == nullptr)
        _noSuchPrototype(prototype, __LINE__);
    return *found;
}

void CPrstID::_noSuchPrototype(const std::string& prototype, int32_t line) const {
    // Both forms of operator[] throw this; the line says which one.
    throwException<CPrstException<14>>(CThrowSite{__FILE__, line, QEL_MODULE},
                                       typeName<decltype(this)>(), "CPrstID::operator[]",
                                       CMessage("Cannot find simple id for prototype '%1'.")
                                           << prototype,
                                       CMessage("No such id."), CException::Error, this);
}

bool CPrstID::hasPrototype(const std::string& prototype) const {
    return _simpleID.prototype() == prototype || _levels.count(prototype) != 0;
}

bool CPrstID::hasAllRecords() const {
    if (!_simpleID.record().isValid())
        return false;
    for (const auto& level : _levels) {
        if (!level.second.record().isValid())
            return false;
    }
    return true;
}

CDBClonePtr CPrstID::recordOf(const std::string& prototype) const {
    if (_simpleID.prototype() == prototype)
        return _simpleID.record();
    // By the levels' own prototypes: a caller may have renamed a level through operator[].
    for (const auto& level : _levels) {
        if (level.second.prototype() == prototype)
            return level.second.record();
    }
    return CDBClonePtr();
}

void CPrstID::addLevel(const std::string& prototype, const CPrstSimpleID& simpleID) {
    if (prototype == _simpleID.prototype())
        return;
    _levels.emplace(prototype, simpleID);
}

void CPrstID::assignRecords(const CDBRecordBatch& batch) {
    for (const CDBClonePtr& record : batch) {
        // An empty holder or a record without prototype belongs to no level; the caller's
        // check that every level holds a record notices it.
        if (!record.isValid() || record->prototype() == nullptr)
            continue;
        const std::string& prototype = record->prototype()->name();
        CPrstSimpleID level(prototype, -1);
        level.setRecord(record);
        if (prototype == _simpleID.prototype()) {
            _simpleID.swap(level);
            continue;
        }
        const auto it = _levels.find(prototype);
        if (it != _levels.end())
            it->second.swap(level);
        else
            _levels.emplace(prototype, std::move(level));
    }
}

void CPrstID::reset() {
    _name = CPrstNames::undefined();
    _multiLevel = 0;
    _simpleID.reset();
    _levels.clear();
}

bool CPrstID::equal(const CPrstID& other) const {
    return _name == other._name && _simpleID.equal(other._simpleID) &&
           _multiLevel == other._multiLevel;
}

} // namespace qel
