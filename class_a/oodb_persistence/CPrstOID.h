// class_a/oodb_persistence/CPrstOID.h
#pragma once
#include <cstdint>

namespace qel {

class CPrstUserBase;

/// Object ids of first-class records: a record with key n gets the id (n + 100) x 16. The
/// product is formed in 64 bits and an id outside the signed 32-bit range is refused, never
/// wrapped. An id that comes from outside (record text, peer, console) is checked before it
/// moves a table's sequence.
class CPrstOID {
public:
    static constexpr int64_t offset = 100;
    static constexpr int64_t step = 16;
    /// The least id a local record can get (key 1).
    static constexpr int64_t firstValid = (1 + offset) * step;
    /// The greatest id that fits 32 bits.
    static constexpr int64_t lastValid = (INT32_MAX / step) * step;

    /// The id of key n; out of range throws CPrstException<11>.
    static int32_t make(int64_t key);
    /// The key of an id: (id shifted right by 4, arithmetically) - 100.
    static int64_t sequenceOf(int64_t oid);
    /// The id if it is at least firstValid, a multiple of 16 and at most lastValid; else
    /// throws CPrstException<11>.
    static int32_t checked(int64_t oid);
    /// Checks the id, then moves the sequence of the object's table past the id's key when
    /// the sequence has not reached it yet; returns the id. A refused id moves nothing.
    static int32_t advanceSequence(CPrstUserBase& object, int64_t oid);
};

} // namespace qel
