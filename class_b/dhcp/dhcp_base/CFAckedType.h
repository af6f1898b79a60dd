// class_b/dhcp/dhcp_base/CFAckedType.h
#pragma once
#include <cstdint>
#include <string>

namespace qel {

/// Whether the partner has acknowledged a binding; the names are stored data, so names and numbers
/// are fixed.
class CFAckedType {
public:
    explicit CFAckedType(int32_t value) : _value(value) {}
    CFAckedType(const CFAckedType&) = default;
    CFAckedType& operator=(const CFAckedType&) = default;
    virtual ~CFAckedType();

    int32_t value() const { return _value; }
    void setValue(int32_t value) { _value = value; }

    /// The name of the given value (not of this object's); "UNDEFINED" outside the table.
    std::string toString(int32_t value) const;
    /// The first value whose name equals the text in any letter case; none fails.
    int32_t fromString(const std::string& text) const;

    bool operator==(const CFAckedType& other) const { return _value == other._value; }
    bool operator!=(const CFAckedType& other) const { return _value != other._value; }
    bool operator<(const CFAckedType& other) const { return _value < other._value; }
    bool operator>(const CFAckedType& other) const { return _value > other._value; }

private:
    int32_t _value;
};

} // namespace qel
