// class_a/standard/CASNType.h
#pragma once
#include "class_a/standard/CVariantType.h"

#include <cstdint>
#include <string>

namespace qel {

/// The type of an SNMP value: its ASN.1 identifier code and, for octet strings, whether the
/// octets are text ("string") or bytes ("byte_sequence").
class CASNType {
public:
    CASNType() = default;
    CASNType(int code);
    CASNType(uint8_t identifier);
    CASNType(const std::string& name);
    CASNType(const char* name);
    CASNType(const CASNType&) = default;
    CASNType& operator=(const CASNType&) = default;
    virtual ~CASNType();

    /// Sets the code from a name of the type table, compared without regard to case; only
    /// "string" and "byte_sequence" change the printable mark.
    virtual CASNType& operator=(const std::string& name);
    CASNType& operator=(const char* name);
    /// Sets the code from an identifier octet; the printable mark stays.
    CASNType& operator=(uint8_t identifier);

    int32_t code() const { return _code; }
    bool printable() const { return _printable; }
    /// Only octet strings (code 4) take the mark.
    void printable(bool printable);
    /// The kind of variant that holds values of this type; for code 4 it follows the mark.
    CVariantType variantType() const;
    /// Integer kinds: 2, 65 to 67, 70 to 75 and 128.
    bool isNumeric() const;
    /// The written name, or the code in decimal for a valid code without one.
    virtual std::string string() const;

    void _checkValidity() const;

private:
    int32_t _code = 0;
    bool _printable = false;
};

} // namespace qel
