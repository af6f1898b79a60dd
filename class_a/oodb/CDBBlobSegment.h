// class_a/oodb/CDBBlobSegment.h
#pragma once
#include "class_a/standard/CBuffer.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace qel {

/// One numbered segment of a large blob: a byte buffer whose first 1,024 bytes live inline,
/// with a reserve kept free at the end of its capacity. Lengths are byte counts (size_t); a
/// length is never set beyond the capacity.
class CDBBlobSegment {
public:
    using Buffer = CBuffer<char, 1024>;
    static constexpr uint64_t kDefaultReserve = 32;

    explicit CDBBlobSegment(int32_t number) : _number(number), _buffer(1024) {}
    /// The same number and reserve, a buffer of the other's capacity with a copy of its bytes.
    CDBBlobSegment(const CDBBlobSegment& other)
        : _number(other._number), _buffer(other._buffer), _reserve(other._reserve) {}
    CDBBlobSegment& operator=(const CDBBlobSegment& other);
    virtual ~CDBBlobSegment();

    int32_t number() const { return _number; }
    Buffer& buffer() { return _buffer; }
    const Buffer& buffer() const { return _buffer; }
    uint64_t reserve() const { return _reserve; }
    void setReserve(uint64_t reserve) { _reserve = reserve; }

    void assign(const char* bytes, size_t length) { _buffer.assign(bytes, length); }
    /// The text's bytes and its terminating zero, whatever its length.
    void assign(const std::string& text) { _buffer.assign(text.c_str(), text.size() + 1); }
    void append(const char* bytes, size_t length) { _buffer.append(bytes, length); }
    void putChar(char byte) { _buffer.push_back(byte); }
    /// Zeroes the whole block; the capacity stays.
    void clear() { _buffer.clear(); }
    bool isEmpty() const { return _buffer.empty(); }
    size_t length() const { return _buffer.size(); }
    size_t capacity() const { return _buffer.capacity(); }
    char* data() { return _buffer.data(); }
    const char* data() const { return _buffer.data(); }
    /// Unchecked.
    char byteAt(size_t offset) const { return *_buffer.at(offset); }

    void appendSegment(const CDBBlobSegment& other) { append(other.data(), other.length()); }
    /// Capacity for the sum of the segments' lengths.
    void reserveFor(const std::vector<const CDBBlobSegment*>& segments);
    /// The capacity less the reserve; 0 when the reserve takes it all.
    size_t room() const;
    /// What room is left after the held bytes; 0 when they fill it.
    size_t free() const;
    /// Counts n more bytes as held (written into the block directly); returns the previous
    /// length. Past the capacity it throws CDBException<1> and changes nothing.
    size_t advance(size_t n);
    /// Sets the count of held bytes; past the capacity it throws CDBException<1>.
    void setLength(size_t length);
    /// The size below which a blob keeps its bytes in its own segment: 4,096 bytes.
    static size_t maxSize(size_t = 0) { return 4096; }

private:
    int32_t _number;
    Buffer _buffer;
    uint64_t _reserve = kDefaultReserve;
};

} // namespace qel
