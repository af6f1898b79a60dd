// class_b/dhcp/dhcp_base/CJSONPolicy.h
#pragma once
#include <cstdint>
#include <string>

namespace qel {

/// Whether the text forms of stored packets and bindings write their option sets as JSON:
/// 0 "none", 1 "options", 2 "all".
class CJSONPolicy {
public:
    CJSONPolicy() = default;
    /// Store, then validate.
    CJSONPolicy(int32_t value);
    CJSONPolicy(unsigned char value);
    explicit CJSONPolicy(const std::string& text);
    CJSONPolicy(const CJSONPolicy&) = default;
    CJSONPolicy& operator=(const CJSONPolicy&) = default;
    virtual ~CJSONPolicy();

    /// Stores, then validates: a refused value stays stored.
    CJSONPolicy& operator=(unsigned char value);
    /// A name, letter case ignored; an unknown name keeps the value.
    virtual CJSONPolicy& operator=(const std::string& text);
    virtual std::string text() const;
    bool isJSON() const { return _value == 1 || _value == 2; }
    int32_t value() const { return _value; }

    void _checkValidity() const;

private:
    int32_t _value = 0;
};

} // namespace qel
