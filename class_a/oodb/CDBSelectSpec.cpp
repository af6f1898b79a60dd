// class_a/oodb/CDBSelectSpec.cpp
#include "class_a/oodb/CDBSelectSpec.h"

#include <utility>

namespace qel {

CDBSelectSpec& CDBSelectSpec::operator=(const CDBSelectSpec& other) {
    if (&other == this)
        return *this;
    _statement = other._statement;
    _selection = other._selection;
    _fields = other._fields;
    _arguments = other._arguments;
    _kind = other._kind;
    _constraint = other._constraint;
    return *this;
}

CDBSelectSpec& CDBSelectSpec::operator=(CDBSelectSpec&& other) {
    if (&other == this)
        return *this;
    _statement = std::move(other._statement);
    _selection = std::move(other._selection);
    _fields = std::move(other._fields);
    _arguments.takePairs(other._arguments);
    _kind = other._kind;
    _constraint = std::move(other._constraint);
    return *this;
}

CDBSelectSpec::~CDBSelectSpec() = default;

const std::string& CDBSelectSpec::argument(const std::string& key) const {
    const auto it = _arguments.find(key);
    return it == _arguments.end() ? noValueFound() : it->second;
}

const std::string& CDBSelectSpec::noValueFound() {
    static const std::string text = "NO_VALUE_FOUND";
    return text;
}

} // namespace qel
