// class_a/oodb_persistence/CPrstValueStorage.h
#pragma once
#include "class_a/standard/CTimeT.h"

#include <string>
#include <type_traits>

namespace qel {

class CAccessID;
class CAccessRights;
class CDomainGroupID;
class CDomainID;

/// How a column stores its values, so that an attribute whose value type a column cannot hold
/// is refused when it registers: integer columns hold every integer, flag, time and id; text
/// columns every text form (texts, addresses, expressions, option values, hex stores);
/// floating columns the two floating types.
enum class CPrstValueStorage { Integer, Floating, Text, Unknown };

template <class V> constexpr CPrstValueStorage prstStorageOf() {
    if constexpr (std::is_integral_v<V> || std::is_same_v<V, CTimeT> ||
                  std::is_same_v<V, CDomainID> || std::is_same_v<V, CDomainGroupID> ||
                  std::is_same_v<V, CAccessID> || std::is_same_v<V, CAccessRights>)
        return CPrstValueStorage::Integer;
    else if constexpr (std::is_floating_point_v<V>)
        return CPrstValueStorage::Floating;
    else
        return CPrstValueStorage::Text;
}

/// The storage of a converter table's value-type name; Unknown for a name it does not know.
CPrstValueStorage prstStorageOfName(const std::string& valueType);

} // namespace qel
