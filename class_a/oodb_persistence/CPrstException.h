// class_a/oodb_persistence/CPrstException.h
#pragma once
#include "class_a/oodb_persistence/CPrstBaseException.h"

namespace qel {

/// A persistence failure of kind N, so that a caller can catch exactly one kind. Kinds in use:
/// 1 statement known to be unusable, 2 incompatible identifier type, 3 operation not possible,
/// 5 class levels do not fit the records, 10 type or subclass mismatch, 11 element or registry
/// entry out of range or absent, 14 named thing missing, 15 object cannot be created, reached
/// or converted, 16 next records cannot become objects, 18 failed downcast.
template <int N>
class CPrstException : public CPrstBaseException {
    static_assert(N == 1 || N == 2 || N == 3 || N == 5 || N == 10 || N == 11 || N == 14 ||
                      N == 15 || N == 16 || N == 18,
                  "not a persistence failure kind");

public:
    static constexpr int kind = N;

    CPrstException() = default;
    /// Copies every field of the exception; the copy is not reported yet.
    explicit CPrstException(const CException& other) : CPrstBaseException(other) {}
    CPrstException(const CPrstException& other) = default;
    CPrstException& operator=(const CPrstException& other) = default;
    ~CPrstException() override = default;

    /// A heap copy that keeps its kind.
    CException* clone() const override { return new CPrstException<N>(*this); }
};

} // namespace qel
