// class_b/dhcp/dhcp_database/CPrstVendorAttributes.h
#pragma once
#include "class_a/oodb_persistence/CPrstAttr.inl"
#include "class_a/prst_generic/CPersistentSecuredObject.h"
#include "class_a/standard/CGeneralPtr.h"
#include "class_b/dhcp/dhcp_base/CVendorAttributes.h"

#include <string>
#include <utility>

namespace qel {

class CPrstDHCPContext;

/// A vendor definition stored in "dhcp_vendor_attr" and the family digit: the vendor
/// attributes' accessors read and write the columns, so the definition's text form and its
/// users work unchanged on the record. Peers find a vendor by its vendor id.
class CPrstVendorAttributes : public CVendorAttributes,
                              public qel::CPersistentSecuredObject<CPrstVendorAttributes> {
public:
    explicit CPrstVendorAttributes(CPrstDHCPContext* context, bool persistent = true);
    CPrstVendorAttributes(CPrstDHCPContext* context, const qel::CPrstID& id, bool persistent);
    /// The form the class prototype makes stored records with.
    CPrstVendorAttributes(qel::CPrstController* controller, const qel::CPrstID& id, int);
    /// Copies the vendor part, the persistent bases and every column for the new record.
    CPrstVendorAttributes(const CPrstVendorAttributes& other);
    ~CPrstVendorAttributes() override;

    static const std::string& prstClassName();
    static const std::string& objectTypeName();
    static const std::string& vendorsTableBase();
    static std::string vendorsTable(const CPrstDHCPContext* context);

    void setVendorId(const CVendorID& id) override { _vid.value(id); }
    CVendorID vendorId() const override { return _vid.value(); }
    void setVendorClass(const std::string& value) override { _vclass.value(value); }
    std::string& vendorClass() override;
    const std::string& vendorClass() const override { return _vclass.value(); }
    void setVendorName(const std::string& value) override { _vname.value(value); }
    std::string& vendorName() override;
    const std::string& vendorName() const override { return _vname.value(); }
    void setDescription(const std::string& value) override { _description.value(value); }
    const std::string& description() const override { return _description.value(); }

    /// The secured keys ("oid", the domain keys, "mod_time"), then the vendor keys.
    void string(const std::string& text) override;
    /// The vendor keys with "oid" and "mod_time".
    std::string string() const override;
    /// "vendor_id", "vendor_class", "vendor_name", "description", "oid" and "mod_time"; any
    /// other name throws.
    std::string sqlColumn(const std::string& attribute) const override;
    /// Kind 133 with "VID".
    qel::CGeneralPtr<qel::CQuerySpec> querySpec() const override;
    std::string levelClassName() const override { return prstClassName(); }
    CPrstVendorAttributes* _newInstance(const qel::CPrstID& id, bool persistent) override;
    CPrstVendorAttributes* _newInstance(bool persistent) override;

    /// "vclass.vclass" with "VCLASS".
    ObjectListPtr selectByClass(const std::string& vendorClass, int32_t count);
    /// "vclass.vid" with "VID" in its text form.
    ObjectListPtr selectByVendorID(const CVendorID& id, int32_t count);
    CPrstDHCPContext* dhcpContext() const { return _dhcpContext; }

    /// A plain definition with the given one's values.
    static qel::CGeneralPtr<CVendorAttributes> toVendorAttributes(const CVendorAttributes& from);
    /// Sets the definition to fill from the given one.
    static void fromVendorAttributes(CVendorAttributes& to,
                                     qel::CGeneralPtr<CVendorAttributes> from);

private:
    /// The columns for the context, over the base made from BASE_ARGS; what the public
    /// constructors share.
    template <class... BASE_ARGS>
    CPrstVendorAttributes(std::in_place_t, CPrstDHCPContext* context, BASE_ARGS&&... base);

    CPrstDHCPContext* _dhcpContext;
    qel::CPrstAttr<CVendorID> _vid;
    qel::CPrstAttr<std::string> _vclass;
    qel::CPrstAttr<std::string> _vname;
    qel::CPrstAttr<std::string> _description;
};

extern template class CIPersistentObject<CPrstVendorAttributes>;
extern template class CFirstClassObject<CPrstVendorAttributes>;
extern template class CPersistentSecuredObject<CPrstVendorAttributes>;

} // namespace qel
