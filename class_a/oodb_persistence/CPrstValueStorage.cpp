// class_a/oodb_persistence/CPrstValueStorage.cpp
#include "class_a/oodb_persistence/CPrstValueStorage.h"

#include <map>

namespace qel {

CPrstValueStorage prstStorageOfName(const std::string& valueType) {
    using S = CPrstValueStorage;
    static const std::map<std::string, S> storage = {
        {"bool", S::Integer},         {"int16_t", S::Integer},       {"uint16_t", S::Integer},
        {"int32_t", S::Integer},      {"uint32_t", S::Integer},      {"int64_t", S::Integer},
        {"uint64_t", S::Integer},     {"CTimeT", S::Integer},        {"CDomainID", S::Integer},
        {"CDomainGroupID", S::Integer}, {"CAccessID", S::Integer},   {"CAccessRights", S::Integer},
        {"double", S::Floating},      {"float", S::Floating},        {"std::string", S::Text},
        {"CObject", S::Text},         {"CHexStore", S::Text},        {"CIPAddress", S::Text},
        {"CPrstBootProto", S::Text},  {"CExpression", S::Text},
    };
    const auto it = storage.find(valueType);
    return it == storage.end() ? S::Unknown : it->second;
}

} // namespace qel
