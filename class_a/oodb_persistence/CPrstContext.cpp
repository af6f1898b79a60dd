// class_a/oodb_persistence/CPrstContext.cpp
#include "class_a/oodb_persistence/CPrstContext.h"

namespace qel {

CPrstContext::~CPrstContext() = default;

const std::string* CPrstContext::keptName(const std::string& className, int32_t oid) const {
    if (_names.cache == nullptr)
        return nullptr;
    const auto names = _names.cache->find(className);
    if (names == _names.cache->end())
        return nullptr;
    const auto found = names->second.find(oid);
    return found == names->second.end() ? nullptr : &found->second;
}

void CPrstContext::keepName(const std::string& className, int32_t oid, const std::string& name) {
    if (_names.cache == nullptr)
        return;
    auto& names = (*_names.cache)[className];
    if (names.size() < kNamesKeptPerClass)
        names.emplace(oid, name);
}

} // namespace qel
