// class_b/dhcp/dhcp_base/CVendorAttributes.cpp
#include "class_b/dhcp/dhcp_base/CVendorAttributes.h"

#include "class_a/standard/CStringMap.h"

namespace qel {

CVendorAttributes::CVendorAttributes() : _vendorID(CVendorID::unassigned) {}

CVendorAttributes::CVendorAttributes(const CVendorID& vendorID, const std::string& vendorName,
                                     const std::string& vendorClass, std::string description)
    : _vendorID(vendorID), _vendorName(vendorName), _vendorClass(vendorClass),
      _description(std::move(description)) {}

CVendorAttributes::CVendorAttributes(const CVendorAttributes& other) = default;

CVendorAttributes& CVendorAttributes::operator=(const CVendorAttributes& other) {
    if (&other != this) {
        _vendorID = other._vendorID;
        _vendorName = other._vendorName;
        _vendorClass = other._vendorClass;
        _description = other._description;
    }
    return *this;
}

CVendorAttributes::~CVendorAttributes() = default;

void CVendorAttributes::string(const std::string& text) {
    const qel::CStringMap map(text, "\n");
    const CVendorID id = map.exists("vendor_id") ? CVendorID(map.get("vendor_id")) : CVendorID(0);
    setVendorId(id);
    setVendorName(map.get("vendor_name"));
    setVendorClass(map.get("vendor_class"));
    setDescription(map.get("description"));
}

std::string CVendorAttributes::string() const {
    qel::CStringMap map;
    map.set("vendor_id", vendorId().string());
    map.set("vendor_name", vendorName());
    map.set("vendor_class", vendorClass());
    map.set("description", description());
    return map.string();
}

} // namespace qel
