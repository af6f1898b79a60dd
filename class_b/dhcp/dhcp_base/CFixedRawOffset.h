// class_b/dhcp/dhcp_base/CFixedRawOffset.h
#pragma once
#include <cstdint>
#include <string>

namespace qel {

/// Where one field of a fixed-offset option lies in its record: the field's tag, its byte
/// offset and its length (0: the rest of the payload). Text form "tag,offset,length".
class CFixedRawOffset {
public:
    CFixedRawOffset() = default;
    CFixedRawOffset(int32_t tag, int32_t offset, int32_t length)
        : _tag(tag), _offset(offset), _length(length) {}
    explicit CFixedRawOffset(const std::string& text) { string(text); }
    CFixedRawOffset(const CFixedRawOffset&) = default;
    CFixedRawOffset& operator=(const CFixedRawOffset&) = default;
    virtual ~CFixedRawOffset();

    /// Three comma-separated fields, tag first; blanks, double quotes and backslashes around the
    /// text are removed; whatever follows the third field is ignored.
    virtual void string(const std::string& text);
    virtual std::string string() const;

    int32_t tag() const { return _tag; }
    int32_t offset() const { return _offset; }
    int32_t length() const { return _length; }
    void setTag(int32_t tag) { _tag = tag; }
    void setOffset(int32_t offset) { _offset = offset; }
    void setLength(int32_t length) { _length = length; }

private:
    int32_t _tag = -1;
    int32_t _offset = 0;
    int32_t _length = 0;
};

} // namespace qel
