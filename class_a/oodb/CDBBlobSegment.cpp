// class_a/oodb/CDBBlobSegment.cpp
#include "class_a/oodb/CDBBlobSegment.h"

#include "class_a/oodb/CDBException.h"

#include <new>

namespace qel {

// Does the byte accounting of a blob segment: bytes held, capacity, and the reserve at its end.
// Writers can fill the block directly and then count the bytes with advance, while room and free
// tell how much fits without touching the reserve.
CDBBlobSegment& CDBBlobSegment::operator=(const CDBBlobSegment& other) {
    if (&other == this)
        return *this;
    _number = other._number;
    _buffer.assign(other._buffer);
    _reserve = other._reserve;
    return *this;
}

CDBBlobSegment::~CDBBlobSegment() = default;

void CDBBlobSegment::reserveFor(const std::vector<const CDBBlobSegment*>& segments) {
    size_t total = 0;
    for (const CDBBlobSegment* segment : segments) {
        if (segment == nullptr)
            continue;
        // Compared with what is left below SIZE_MAX, because the sum itself could wrap and reserve
        // too little.
        if (segment->length() > SIZE_MAX - total)
            throw std::bad_alloc();
        total += segment->length();
    }
    _buffer.reserve(total);
}

size_t CDBBlobSegment::room() const {
    // The sizes are unsigned, so a reserve above the capacity would wrap to a huge room without
    // this test.
    return _reserve < capacity() ? capacity() - _reserve : 0;
}

size_t CDBBlobSegment::free() const {
    const size_t space = room();
    // With capacity 1024 and reserve 32 the room is 992: 900 held bytes leave 92, and 1000 leave
    // 0.
    return length() < space ? space - length() : 0;
}

size_t CDBBlobSegment::advance(size_t n) {
    const size_t before = length();
    // Subtracting avoids overflow in before + n. The limit is the capacity, so advancing may use
    // up the reserve.
    if (n > capacity() - before)
        QEL_THROW(CDBException<1>, "CDBBlobSegment::advance",
                  CMessage("Cannot advance blob segment %1 by %2 bytes.")
                      << static_cast<int>(_number) << std::to_string(n),
                  CMessage("The segment holds %1 of %2 bytes.")
                      << std::to_string(before) << std::to_string(capacity()));
    // The bytes are in the block already: moving them onto themselves only counts them.
    _buffer.append(_buffer.at(before), n);
    // This is the offset at which the newly counted bytes start.
    return before;
}

void CDBBlobSegment::setLength(size_t length) {
    if (length > capacity())
        QEL_THROW(CDBException<1>, "CDBBlobSegment::setLength",
                  CMessage("Cannot set the length of blob segment %1 to %2 bytes.")
                      << static_cast<int>(_number) << std::to_string(length),
                  CMessage("The segment holds at most %1 bytes.") << std::to_string(capacity()));
    _buffer.assign(_buffer.data(), length);
}

} // namespace qel
