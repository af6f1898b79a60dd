// class_b/dhcp/dhcp_base/CVendorLookup.h
#pragma once
#include "class_b/dhcp/dhcp_base/CVendorAttributes.h"
#include "class_b/dhcp/dhcp_base/DHCPPointers.h"

#include <cstdint>
#include <list>
#include <map>
#include <string>

namespace qel {

class CMasterController;

/// The vendor catalogue of a DHCP context: vendor definitions filed by vendor class name, where
/// names with "*" or "?" are patterns. Filled by the host before it is shared; then only read.
class CVendorLookup {
public:
    using Definitions = std::map<std::string, CVendorAttributesPtr>;

    explicit CVendorLookup(CMasterController* controller);
    CVendorLookup(const CVendorLookup&) = delete;
    CVendorLookup& operator=(const CVendorLookup&) = delete;
    virtual ~CVendorLookup();

    /// The entry of exactly that class name, else the first pattern (in the order added) that
    /// matches it; none throws.
    CVendorAttributesPtr locate(const std::string& vendorClass) const;
    /// The first entry in key order of that enterprise number whose class name, as a pattern,
    /// matches the given name.
    CVendorAttributesPtr locate(int32_t enterprise, const std::string& vendorClass) const;
    bool isDefined(const std::string& vendorClass) const;
    bool hasVendor(const CVendorID& vendorID) const;
    void add(const Definitions& definitions);
    void clear();
    std::string string() const;

private:
    Definitions _classes;
    std::list<std::string> _patterns;
};

} // namespace qel
