// class_b/dhcp/dhcp_base/CVendorID.h
#pragma once
#include "class_a/standard/CNumericPath.h"

#include <cstdint>
#include <string>

namespace qel {

/// The vendor context of an option definition: its first element is the vendor's enterprise
/// number; the one-element id 0 is the standard (non-vendor) context.
class CVendorID : public CNumericPath<int32_t> {
public:
    /// {0}: standard definitions.
    static const CVendorID standard;
    /// {2147483647}: the id persistent option and vendor records start with.
    static const CVendorID unassigned;

    CVendorID() {} // not zero-filled by value-initialisation (see CNumericPath)
    explicit CVendorID(int32_t id) : CNumericPath(id) {}
    CVendorID(const int32_t* elements, uint64_t count) : CNumericPath(elements, count) {}
    explicit CVendorID(const std::string& text) : CNumericPath(text, '/') {}
    explicit CVendorID(const char* text) : CNumericPath(std::string(text == nullptr ? "" : text), '/') {}
    CVendorID(const CNumericPath<int32_t>& other) : CNumericPath(other) {}
    CVendorID(const CVendorID& other) : CNumericPath(other) {}
    CVendorID& operator=(const CVendorID& other) = default;
    using CNumericPath::operator=;
    ~CVendorID() override;

    CVendorID operator+(const CNumericPath<int32_t>& other) const {
        CVendorID result(*this);
        result += other;
        return result;
    }
    CVendorID operator+(int32_t id) const {
        CVendorID result(*this);
        result += id;
        return result;
    }
};

} // namespace qel
