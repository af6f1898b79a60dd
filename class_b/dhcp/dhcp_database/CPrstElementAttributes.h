// class_b/dhcp/dhcp_database/CPrstElementAttributes.h
#pragma once
#include "class_a/extended/CExceptionFacade.h"
#include "class_a/extended/CMasterController.h"
#include "class_a/oodb_persistence/CIPersistentObject.h"
#include "class_a/oodb_persistence/CPrstAbstractFactory.h"
#include "class_a/oodb_persistence/CPrstAttr.h"
#include "class_b/dhcp/dhcp_base/CElementAttributes.h"

#include <string>
#include <utility>

namespace qel {

class CPrstDHCPContext;

/// The element layout of one option definition, stored in "dhcp_element_attr" and the family
/// digit as the record its option attribute record owns: the element attributes' accessors
/// read and write the columns. Not first-class and not secured.
class CPrstElementAttributes : public CElementAttributes,
                               public qel::CIPersistentObject<CPrstElementAttributes> {
public:
    explicit CPrstElementAttributes(CPrstDHCPContext* context, bool persistent = true);
    CPrstElementAttributes(CPrstDHCPContext* context, const qel::CPrstID& id, bool persistent);
    /// The form the class prototype makes records with.
    CPrstElementAttributes(qel::CPrstController* controller, const qel::CPrstID& id, int);
    /// Copies the element part, the persistent base and every column for the new record.
    CPrstElementAttributes(const CPrstElementAttributes& other);
    ~CPrstElementAttributes() override;

    static const std::string& prstClassName();
    static const std::string& elementsTableBase();
    static std::string elementsTable(const CPrstDHCPContext* context);

    void setNullTerminated(bool value) override { _nullTerminated.value(value); }
    bool nullTerminated() const override { return _nullTerminated.value(); }
    void setUnit(const std::string& unit) override { _unit.value(unit); }
    std::string unit() const override { return _unit.value(); }
    void setMinValue(int32_t value) override { _minValue.value(value); }
    int32_t minValue() const override { return _minValue.value(); }
    void setMaxValue(int32_t value) override { _maxValue.value(value); }
    int32_t maxValue() const override { return _maxValue.value(); }
    void setLenPrefixWidth(uint32_t width) override { _lenPrefixWidth.value(width); }
    uint32_t lenPrefixWidth() const override { return _lenPrefixWidth.value(); }
    void setSigned(bool value) override { _signed.value(value); }
    bool isSigned() const override { return _signed.value(); }
    void setArrayed(bool value) override { _arrayed.value(value); }
    bool arrayed() const override { return _arrayed.value(); }
    void setSubtagWidth(uint32_t width) override { _subtagWidth.value(width); }
    uint32_t subtagWidth() const override { return _subtagWidth.value(); }
    void setSublenWidth(uint32_t width) override { _sublenWidth.value(width); }
    uint32_t sublenWidth() const override { return _sublenWidth.value(); }
    void setSubtypeWidth(uint32_t width) override { _subtypeWidth.value(width); }
    uint32_t subtypeWidth() const override { return _subtypeWidth.value(); }

    /// The element keys; a width or bound that is no strict decimal number is refused.
    void string(const std::string& text) override;
    std::string string() const override { return CElementAttributes::string(); }
    std::string levelClassName() const override { return prstClassName(); }
    CPrstElementAttributes* _newInstance(const qel::CPrstID& id, bool persistent) override;
    CPrstElementAttributes* _newInstance(bool persistent) override;
    CPrstDHCPContext* dhcpContext() const { return _dhcpContext; }

private:
    /// The columns for the context, over the base made from BASE_ARGS; what the public
    /// constructors share.
    template <class... BASE_ARGS>
    CPrstElementAttributes(std::in_place_t, CPrstDHCPContext* context, BASE_ARGS&&... base);

    CPrstDHCPContext* _dhcpContext;
    qel::CPrstAttr<bool> _signed;
    qel::CPrstAttr<bool> _arrayed;
    qel::CPrstAttr<bool> _nullTerminated;
    qel::CPrstAttr<uint32_t> _lenPrefixWidth;
    qel::CPrstAttr<uint32_t> _subtagWidth;
    qel::CPrstAttr<uint32_t> _sublenWidth;
    qel::CPrstAttr<uint32_t> _subtypeWidth;
    qel::CPrstAttr<std::string> _unit;
    qel::CPrstAttr<int32_t> _minValue;
    qel::CPrstAttr<int32_t> _maxValue;
};

extern template class CIPersistentObject<CPrstElementAttributes>;

} // namespace qel
