// class_a/oodb_persistence/CIPrstObjectAbstractFactory.cpp
#include "class_a/oodb_persistence/CIPrstObjectAbstractFactory.h"

#include "class_a/oodb_persistence/CPrstAbstractFactory.h"
#include "class_a/oodb_persistence/CPrstException.h"

namespace qel {

CIPrstObjectAbstractFactory::~CIPrstObjectAbstractFactory() = default;

CIPrstObjectPrototypePtr
CIPrstObjectAbstractFactory::operator[](const std::string& className) const {
    if (const CIPrstObjectPrototypePtr* found = find(className))
        return *found;
    const auto it = _prototypes.find(className);
    if (it == _prototypes.end())
        QEL_THROW(CPrstException<11>, "CIPrstObjectAbstractFactory::operator[]",
                  CMessage("Unable to find prototype for class '%1'.") << className,
                  CMessage("No such prototype."));
    return it->second;
}

const CIPrstObjectPrototypePtr*
CIPrstObjectAbstractFactory::find(const std::string& className) const {
    for (const auto& slot : _found) {
        const Entry* entry = slot.load(std::memory_order_relaxed);
        if (entry != nullptr && entry->first == className)
            return &entry->second;
    }
    const auto it = _prototypes.find(className);
    if (it == _prototypes.end())
        return nullptr;
    const size_t next = _nextFound.fetch_add(1, std::memory_order_relaxed) % kFound;
    _found[next].store(&*it, std::memory_order_relaxed);
    return &it->second;
}

void CIPrstObjectAbstractFactory::_forgetFound() {
    for (auto& slot : _found)
        slot.store(nullptr, std::memory_order_relaxed);
}

void CIPrstObjectAbstractFactory::_insert(const std::string& className,
                                          const CIPrstObjectPrototypePtr& prototype) {
    _prototypes.emplace(className, prototype);
}

CIPrstObjectPrototypePtr CIPrstObjectAbstractFactory::_remove(const std::string& className) {
    const auto it = _prototypes.find(className);
    if (it == _prototypes.end())
        QEL_THROW(CPrstException<14>, "CIPrstObjectAbstractFactory::_remove",
                  CMessage("Unable to find object prototype for class '%1'.") << className,
                  CMessage("No such prototype."));
    CIPrstObjectPrototypePtr prototype = it->second;
    _forgetFound();
    _prototypes.erase(it);
    return prototype;
}

CPrstDBSession* CIPrstObjectAbstractFactory::session() const {
    return _roof != nullptr ? _roof->session() : nullptr;
}

void CIPrstObjectAbstractFactory::_releaseAll() {
    for (CIPrstObjectPrototypePtr& prototype : _kept)
        prototype->release();
    _kept.clear();
    _forgetFound();
    _prototypes.clear();
}

} // namespace qel
