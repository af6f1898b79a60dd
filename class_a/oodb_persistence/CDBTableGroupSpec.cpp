// class_a/oodb_persistence/CDBTableGroupSpec.cpp
#include "class_a/oodb_persistence/CDBTableGroupSpec.h"

#include "class_a/standard/qel_text.h"

namespace qel {

CDBTableGroupSpec::~CDBTableGroupSpec() = default;

void CDBTableGroupSpec::setTables(const std::string& list) {
    _tables.clear();
    std::string rest = list;
    std::string item;
    while (qel_text::token(rest, ',', item)) {
        qel_text::trimLeft(item, ' ');
        qel_text::trimRight(item, ' ');
        _tables.insert(item);
    }
}

bool CDBTableGroupSpec::contains(const std::string& table) const {
    if (_tables.count(table) != 0)
        return true;
    for (const std::string& entry : _tables) {
        if (globMatch(entry, table))
            return true;
    }
    return false;
}

bool CDBTableGroupSpec::globMatch(const std::string& pattern, const std::string& name) {
    return qel_text::wildcardMatch(pattern, name, qel_text::WildcardSets::Posix);
}

} // namespace qel
