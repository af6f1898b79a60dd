// class_b/dhcp/dhcp_base/CElementAttributes.h
#pragma once
#include "class_a/standard/CObject.h"

#include <cstdint>
#include <string>

namespace qel {

/// The per-element layout attributes of an option definition: signedness, arrays, null
/// termination and length prefixes, the header widths of sub-options, a unit and a range. Its
/// record text is ten key=value lines.
class CElementAttributes : public qel::CObject {
public:
    static constexpr int32_t noMinimum = INT32_MIN;
    static constexpr int32_t noMaximum = INT32_MAX;

    CElementAttributes() = default;
    CElementAttributes(const CElementAttributes& other);
    CElementAttributes& operator=(const CElementAttributes& other);
    ~CElementAttributes() override;

    /// Reads the ten keys from a record text; other keys are ignored.
    void string(const std::string& text) override;
    std::string string() const override;

    virtual void setNullTerminated(bool value) { _nullTerminated = value; }
    virtual bool nullTerminated() const { return _nullTerminated; }
    virtual void setUnit(const std::string& unit) { _unit = unit; }
    virtual std::string unit() const { return _unit; }
    virtual void setMinValue(int32_t value) { _minValue = value; }
    virtual int32_t minValue() const { return _minValue; }
    virtual void setMaxValue(int32_t value) { _maxValue = value; }
    virtual int32_t maxValue() const { return _maxValue; }
    virtual void setLenPrefixWidth(uint32_t width) { _lenPrefixWidth = width; }
    virtual uint32_t lenPrefixWidth() const { return _lenPrefixWidth; }
    virtual void setSigned(bool value) { _signed = value; }
    virtual bool isSigned() const { return _signed; }
    virtual void setArrayed(bool value) { _arrayed = value; }
    virtual bool arrayed() const { return _arrayed; }
    virtual void setSubtagWidth(uint32_t width) { _subtagWidth = width; }
    virtual uint32_t subtagWidth() const { return _subtagWidth; }
    virtual void setSublenWidth(uint32_t width) { _sublenWidth = width; }
    virtual uint32_t sublenWidth() const { return _sublenWidth; }
    virtual void setSubtypeWidth(uint32_t width) { _subtypeWidth = width; }
    virtual uint32_t subtypeWidth() const { return _subtypeWidth; }
    /// Copies every field of the other instance through its accessors.
    virtual void assign(const CElementAttributes& other);

private:
    bool _signed = false;
    bool _arrayed = false;
    bool _nullTerminated = false;
    uint32_t _lenPrefixWidth = 0;
    uint32_t _subtagWidth = 0;
    uint32_t _sublenWidth = 0;
    uint32_t _subtypeWidth = 0;
    std::string _unit;
    int32_t _minValue = noMinimum;
    int32_t _maxValue = noMaximum;
};

} // namespace qel
