// class_a/oodb_persistence/CPrstContext.cpp
#include "class_a/oodb_persistence/CPrstContext.h"

namespace qel {

CPrstContext::~CPrstContext() = default;

const std::string* CPrstContext::keptName(const std::string& className, int32_t oid) const {
    if (_names.cache == nullptr)
        return nullptr;
    // A kept name is never changed or erased: its address stays valid past the lock.
    std::lock_guard<std::mutex> guard(_names.cache->lock);
    const auto names = _names.cache->names.find(className);
    if (names == _names.cache->names.end())
        return nullptr;
    const auto found = names->second.find(oid);
    return found == names->second.end() ? nullptr : &found->second;
}

std::string CPrstContext::keepName(const std::string& className, int32_t oid, std::string name) {
    if (_names.cache == nullptr)
        return name;
    std::lock_guard<std::mutex> guard(_names.cache->lock);
    auto& names = _names.cache->names[className];
    const auto found = names.find(oid);
    if (found != names.end())
        return found->second;
    if (names.size() < kNamesKeptPerClass)
        names.emplace(oid, name);
    return name;
}

} // namespace qel
