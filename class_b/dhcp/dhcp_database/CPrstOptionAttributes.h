// class_b/dhcp/dhcp_database/CPrstOptionAttributes.h
#pragma once
#include "class_a/oodb_persistence/CPrstAttr.inl"
#include "class_a/oodb_persistence/CPrstRefAttr.h"
#include "class_a/prst_generic/CPersistentSecuredObject.h"
#include "class_a/standard/CGeneralPtr.h"
#include "class_b/dhcp/dhcp_base/COptionAttributes.h"
#include "class_b/dhcp/dhcp_database/CPrstElementAttributes.h"

#include <string>
#include <utility>

namespace qel {

class CPrstDHCPContext;

/// An option definition stored in "dhcp_option_attr" and the family digit, with its element
/// layout in an element record it owns: the definition's accessors read and write the
/// columns, so the option model and the definition's text form work unchanged on the record.
/// Peers find a definition by tag path and vendor id.
class CPrstOptionAttributes : public COptionAttributes,
                              public qel::CPersistentSecuredObject<CPrstOptionAttributes> {
public:
    using ElementRef = qel::CPrstRefAttr<CPrstOptionAttributes, CPrstElementAttributes>;
    using ElementPtr = ElementRef::Pointer;

    /// A new record with the plain definition defaults and a new element record.
    explicit CPrstOptionAttributes(CPrstDHCPContext* context, bool persistent = true);
    CPrstOptionAttributes(CPrstDHCPContext* context, const qel::CPrstID& id, bool persistent);
    /// The form the class prototype makes records with.
    CPrstOptionAttributes(qel::CPrstController* controller, const qel::CPrstID& id, int);
    /// Copies the definition part, the persistent bases and every column for the new record; the
    /// element record is a new one with the source's element values.
    CPrstOptionAttributes(const CPrstOptionAttributes& other);
    ~CPrstOptionAttributes() override;

    static const std::string& prstClassName();
    static const std::string& objectTypeName();
    static const std::string& optionsTableBase();
    static std::string optionsTable(const CPrstDHCPContext* context);

    void setTagPath(const CTagPath& path) override { _tagPath.value(path); }
    const CTagPath& tagPath() const override { return _tagPath.value(); }
    CTagPath& tagPath() override;
    void setType(const COptionType& type) override { _type.value(type); }
    COptionType& type() override;
    const COptionType& type() const override { return _type.value(); }
    void setName(const std::string& name) override { _name.value(name); }
    const std::string& name() const override { return _name.value(); }
    void setOptionClass(const std::string& value) override { _class.value(value); }
    const std::string& optionClass() const override { return _class.value(); }
    void setDescription(const std::string& value) override { _description.value(value); }
    const std::string& description() const override { return _description.value(); }
    void setDefaultValue(const std::string& value) override { _defaultValue.value(value); }
    const std::string& defaultValue() const override { return _defaultValue.value(); }
    void setMaxInstances(uint32_t count) override { _maxInstances.value(count); }
    uint32_t maxInstances() const override { return _maxInstances.value(); }
    void setUserDefinable(const CUserDefinable& state) override { _userDefinable.value(state); }
    CUserDefinable& userDefinable() override;
    const CUserDefinable& userDefinable() const override { return _userDefinable.value(); }
    void setInputTypeEncodingValue(int32_t value) override { _inputEncoding.value(value); }
    int32_t inputTypeEncodingValue() const override { return _inputEncoding.value(); }
    void setOutputTypeEncodingValue(int32_t value) override { _outputEncoding.value(value); }
    int32_t outputTypeEncodingValue() const override { return _outputEncoding.value(); }
    void setVendorID(const CVendorID& id) override { _vendorID.value(id); }
    CVendorID vendorID() const override { return _vendorID.value(); }
    void setVendorOro(bool value) override { _vendorOro.value(value); }
    bool vendorOro() const override { return _vendorOro.value(); }
    void setContextVendorID(const std::string& value) override { _contextVendorID.value(value); }
    const std::string& contextVendorID() const override { return _contextVendorID.value(); }
    /// The owned element record, loaded on first use.
    CElementAttributes& elementAttributes() override;
    const CElementAttributes& elementAttributes() const override;
    void setFixedOffsets(const CFixedOffsetStorage& offsets) override { _fixedOffsets.value(offsets); }
    CFixedOffsetStorage& fixedOffsets() override;
    const CFixedOffsetStorage& fixedOffsets() const override { return _fixedOffsets.value(); }

    ElementPtr elementReference() const { return _element.pointer(); }
    void setElementReference(const ElementPtr& pointer);

    /// The secured keys ("oid", the domain keys, "mod_time"), then the definition's keys.
    void string(const std::string& text) override;
    /// The definition's and the element keys with "oid" and "mod_time".
    std::string string() const override;
    /// The column of a text key of the record; any other name throws.
    std::string sqlColumn(const std::string& attribute) const override;
    /// Kind 132 with "TAGPATH" and "VENDOR_ID".
    qel::CGeneralPtr<qel::CQuerySpec> querySpec() const override;
    /// A record made new by a class prototype gets its element record here.
    void _postConstruction(int32_t flag) override;
    std::string levelClassName() const override { return prstClassName(); }
    CPrstOptionAttributes* _newInstance(const qel::CPrstID& id, bool persistent) override;
    CPrstOptionAttributes* _newInstance(bool persistent) override;

    /// "option.tagpath" with "TAGPATH".
    ObjectListPtr selectByTagPath(const CTagPath& path, int32_t count);
    /// "option.tagpath_vid" with "TAGPATH" and "VENDOR_ID".
    ObjectListPtr selectByTagPathVendor(const CTagPath& path, const CVendorID& vendor,
                                        int32_t count);
    CPrstDHCPContext* dhcpContext() const { return _dhcpContext; }

    static qel::CGeneralPtr<COptionAttributes> toOptionAttributes(const COptionAttributes& from);
    static void fromOptionAttributes(COptionAttributes& to,
                                     qel::CGeneralPtr<COptionAttributes> from);

private:
    /// The columns for the context, the element link made from what MAKE_ELEMENT returns for
    /// the context, over the base made from BASE_ARGS; what the public constructors share.
    template <class MAKE_ELEMENT, class... BASE_ARGS>
    CPrstOptionAttributes(std::in_place_t, CPrstDHCPContext* context, MAKE_ELEMENT makeElement,
                          BASE_ARGS&&... base);

    static CPrstElementAttributes* _newElement(qel::CPrstDBSession* session,
                                               const CPrstDHCPContext* context);
    static qel::CPrstID _elementID(const CPrstDHCPContext* context);
    CPrstElementAttributes& _elements() const;
    static void _copy(COptionAttributes& to, const COptionAttributes& from);

    CPrstDHCPContext* _dhcpContext;
    qel::CPrstAttr<CTagPath> _tagPath;
    qel::CPrstAttr<COptionType> _type;
    qel::CPrstAttr<std::string> _name;
    qel::CPrstAttr<std::string> _class;
    qel::CPrstAttr<int32_t> _inputEncoding;
    qel::CPrstAttr<int32_t> _outputEncoding;
    qel::CPrstAttr<CUserDefinable> _userDefinable;
    qel::CPrstAttr<std::string> _description;
    qel::CPrstAttr<uint32_t> _maxInstances;
    qel::CPrstAttr<CVendorID> _vendorID;
    qel::CPrstAttr<bool> _vendorOro;
    qel::CPrstAttr<std::string> _contextVendorID;
    ElementRef _element;
    qel::CPrstAttr<CFixedOffsetStorage> _fixedOffsets;
    qel::CPrstAttr<std::string> _defaultValue;
};

extern template class CIPersistentObject<CPrstOptionAttributes>;
extern template class CFirstClassObject<CPrstOptionAttributes>;
extern template class CPersistentSecuredObject<CPrstOptionAttributes>;

} // namespace qel
