// class_a/standard/CIPAddressRange.h
#pragma once
#include "class_a/standard/CIPAddress.h"

namespace qel {

/// The first and the last address of a range, reached through virtual accessors so that a
/// derived range may keep them elsewhere.
class CIPAddressRange {
public:
    /// Both addresses not set.
    CIPAddressRange();
    CIPAddressRange(const CIPAddress& first, const CIPAddress& last);
    /// Reads the other range through its accessors.
    CIPAddressRange(const CIPAddressRange& other);
    /// Writes this range through its accessors.
    CIPAddressRange& operator=(const CIPAddressRange& other);
    virtual ~CIPAddressRange();

    virtual const CIPAddress& first() const;
    virtual CIPAddress& first();
    virtual const CIPAddress& first(const CIPAddress& address);
    virtual const CIPAddress& last() const;
    virtual const CIPAddress& last(const CIPAddress& address);
    virtual CIPAddress& last();

    /// Whether the address lies between the bounds, both included, in either orientation.
    bool contains(const CIPAddress& address) const;

private:
    CIPAddress _first{255};
    CIPAddress _last{255};
};

} // namespace qel
