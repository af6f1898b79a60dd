// class_b/dhcp/dhcp_base/CVendorAttributes.h
#pragma once
#include "class_b/dhcp/dhcp_base/CVendorID.h"

#include <string>

namespace qel {

/// One vendor known to the option model: its vendor id (the first element is its enterprise
/// number), name, vendor class text and description. Text form: "vendor_id", "vendor_name",
/// "vendor_class" and "description" lines.
class CVendorAttributes {
public:
    /// Vendor id 2147483647, empty texts.
    CVendorAttributes();
    CVendorAttributes(const CVendorID& vendorID, const std::string& vendorName,
                      const std::string& vendorClass, std::string description);
    CVendorAttributes(const CVendorAttributes& other);
    CVendorAttributes& operator=(const CVendorAttributes& other);
    virtual ~CVendorAttributes();

    virtual void setVendorId(const CVendorID& id) { _vendorID = id; }
    virtual CVendorID vendorId() const { return _vendorID; }
    virtual void setVendorClass(const std::string& value) { _vendorClass = value; }
    virtual std::string& vendorClass() { return _vendorClass; }
    virtual const std::string& vendorClass() const { return _vendorClass; }
    virtual void setVendorName(const std::string& value) { _vendorName = value; }
    virtual std::string& vendorName() { return _vendorName; }
    virtual const std::string& vendorName() const { return _vendorName; }
    virtual void setDescription(const std::string& value) { _description = value; }
    virtual const std::string& description() const { return _description; }
    /// Every member is set; an absent vendor id gives 0.
    virtual void string(const std::string& text);
    virtual std::string string() const;

private:
    CVendorID _vendorID;
    std::string _vendorName;
    std::string _vendorClass;
    std::string _description;
};

} // namespace qel
