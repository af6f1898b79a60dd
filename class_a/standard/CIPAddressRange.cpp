// class_a/standard/CIPAddressRange.cpp
#include "class_a/standard/CIPAddressRange.h"

#include <utility>

namespace qel {

// Holds two addresses as the bounds of a range and tells whether an address lies between them,
// bounds included. The bounds are stored as given, and contains() works out their order on each
// call, so either one can be replaced alone.
CIPAddressRange::CIPAddressRange() = default;

CIPAddressRange::CIPAddressRange(const CIPAddress& first, const CIPAddress& last)
    : _first(first), _last(last) {}

CIPAddressRange::CIPAddressRange(const CIPAddressRange& other)
    : _first(other.first()), _last(other.last()) {}

CIPAddressRange& CIPAddressRange::operator=(const CIPAddressRange& other) {
    CIPAddressRange copy(other);
    std::swap(copy._first, first());
    std::swap(copy._last, last());
    return *this;
}

CIPAddressRange::~CIPAddressRange() = default;

const CIPAddress& CIPAddressRange::first() const {
    return _first;
}

CIPAddress& CIPAddressRange::first() {
    return _first;
}

const CIPAddress& CIPAddressRange::first(const CIPAddress& address) {
    _first = address;
    return _first;
}

const CIPAddress& CIPAddressRange::last() const {
    return _last;
}

const CIPAddress& CIPAddressRange::last(const CIPAddress& address) {
    _last = address;
    return _last;
}

CIPAddress& CIPAddressRange::last() {
    return _last;
}

bool CIPAddressRange::contains(const CIPAddress& address) const {
    const CIPAddress& low = first();
    const CIPAddress& high = last();
    if (low < high)
        return address >= low && address <= high;
    return address >= high && address <= low;
}

} // namespace qel
