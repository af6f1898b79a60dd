// class_b/dhcp/dhcp_base/CTagPath.h
#pragma once
#include "class_a/standard/CNumericPath.h"

#include <cstdint>
#include <string>

namespace qel {

/// The tags of an option from the top-level option down to the option itself ("43/1");
/// header fields of packets use negative tags, held as their unsigned 32-bit values.
class CTagPath : public CNumericPath<uint32_t> {
public:
    CTagPath() {} // not zero-filled by value-initialisation (see CNumericPath)
    explicit CTagPath(uint32_t tag) : CNumericPath(tag) {}
    CTagPath(const uint32_t* elements, uint64_t count) : CNumericPath(elements, count) {}
    explicit CTagPath(const std::string& text) : CNumericPath(text, '/') {}
    explicit CTagPath(const char* text) : CNumericPath(std::string(text == nullptr ? "" : text), '/') {}
    CTagPath(const CNumericPath<uint32_t>& other) : CNumericPath(other) {}
    CTagPath(const CTagPath& other) : CNumericPath(other) {}
    CTagPath& operator=(const CTagPath& other) = default;
    using CNumericPath::operator=;
    ~CTagPath() override;

    CTagPath operator+(const CNumericPath<uint32_t>& other) const {
        CTagPath result(*this);
        result += other;
        return result;
    }
    CTagPath operator+(uint32_t tag) const {
        CTagPath result(*this);
        result += tag;
        return result;
    }
    CTagPath parent() const { return CTagPath(CNumericPath::parent()); }
    CTagPath relativePath(const CNumericPath<uint32_t>& base) const {
        return CTagPath(CNumericPath::relativePath(base));
    }
};

} // namespace qel
