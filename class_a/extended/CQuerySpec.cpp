// class_a/extended/CQuerySpec.cpp
#include "class_a/extended/CQuerySpec.h"

#include <cstring>

namespace qel {

namespace {

// The area bytes a text takes in an argument list.
uint64_t areaBytes(const std::string& text) {
    const uint64_t length = std::strlen(text.c_str()) + 1;
    return length > CQuerySpec::Args::kInlineLimit ? CQuerySpec::Args::kHeapEntryBytes : length;
}

} // namespace

CQuerySpec::CQuerySpec(int kind) : _kind(kind) {}

CQuerySpec::CQuerySpec(const CQuerySpec& other)
    : _kind(other._kind), _values(other._values), _names(other._names) {}

CQuerySpec& CQuerySpec::operator=(const CQuerySpec& other) {
    if (this != &other) {
        _kind = other._kind;
        _link = other._link;
        _values = other._values;
        _names = other._names;
    }
    return *this;
}

void CQuerySpec::add(const std::string& name, const std::string& value) {
    // Both lists are checked first, so that a full list never leaves a name without its value.
    _names._checkSpace(areaBytes(name));
    _values._checkSpace(areaBytes(value));
    _names.pushString(name);
    _values.pushString(value);
}

} // namespace qel
