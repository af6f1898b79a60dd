// class_a/standard/CSnmpOid.h
#pragma once
#include "class_a/standard/CNumericPath.h"

#include <cstdint>
#include <string>

namespace qel {

/// An SNMP object identifier: a numeric path of 32-bit sub-identifiers written with '.'.
class CSnmpOid : public CNumericPath<uint32_t> {
public:
    CSnmpOid() { separator('.'); }
    explicit CSnmpOid(uint32_t value) : CNumericPath(value) { separator('.'); }
    CSnmpOid(const uint32_t* elements, uint64_t count) : CNumericPath(elements, count) {
        separator('.');
    }
    /// Reads the text with the separator given.
    CSnmpOid(const std::string& text, char separator) : CNumericPath(text, separator) {}
    CSnmpOid(const CNumericPath<uint32_t>& other) : CNumericPath(other) { separator('.'); }
    CSnmpOid(const CSnmpOid& other) : CNumericPath(other) { separator('.'); }
    CSnmpOid& operator=(const CSnmpOid& other) = default;
    using CNumericPath::operator=;
    ~CSnmpOid() override;
};

} // namespace qel
