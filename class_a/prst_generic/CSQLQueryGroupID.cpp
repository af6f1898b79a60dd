// class_a/prst_generic/CSQLQueryGroupID.cpp
#include "class_a/prst_generic/CSQLQueryGroupID.h"

#include <algorithm>
#include <utility>

namespace qel {

namespace {
int32_t wrap(int64_t value) {
    return static_cast<int32_t>(static_cast<uint32_t>(value));
}
} // namespace

CSQLQueryGroupID& CSQLQueryGroupID::operator+=(const CSQLQueryGroupID& o) {
    _value = wrap(static_cast<int64_t>(_value) + o._value);
    return *this;
}

CSQLQueryGroupID& CSQLQueryGroupID::operator-=(const CSQLQueryGroupID& o) {
    _value = wrap(static_cast<int64_t>(_value) - o._value);
    return *this;
}

CSQLQueryGroupID CSQLQueryGroupID::operator+(const CSQLQueryGroupID& o) const {
    CSQLQueryGroupID sum(*this);
    return sum += o;
}

CSQLQueryGroupID CSQLQueryGroupID::operator-(const CSQLQueryGroupID& o) const {
    CSQLQueryGroupID difference(*this);
    return difference -= o;
}

CSQLQueryGroupID& CSQLQueryGroupID::operator++() {
    return *this += CSQLQueryGroupID(1);
}

CSQLQueryGroupID CSQLQueryGroupID::operator++(int) {
    const CSQLQueryGroupID old(*this);
    ++*this;
    return old;
}

CSQLQueryGroupID& CSQLQueryGroupID::operator--() {
    return *this -= CSQLQueryGroupID(1);
}

CSQLQueryGroupID CSQLQueryGroupID::operator--(int) {
    const CSQLQueryGroupID old(*this);
    --*this;
    return old;
}

void CSQLQueryGroupID::swap(CSQLQueryGroupID& o) {
    std::swap(_value, o._value);
}

void CSQLQueryGroupID::fromString(const std::string& text) {
    size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t'))
        ++i;
    // Too many digits stop at the largest unsigned value, as the C library's conversion does.
    uint64_t value = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i)
        value = std::min<uint64_t>(value * 10 + static_cast<uint64_t>(text[i] - '0'), UINT32_MAX);
    _value = static_cast<int32_t>(static_cast<uint32_t>(value));
}

std::string CSQLQueryGroupID::toString() const {
    return std::to_string(_value);
}

} // namespace qel
