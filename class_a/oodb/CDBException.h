// class_a/oodb/CDBException.h
#pragma once
#include "class_a/oodb/CDBBaseException.h"

namespace qel {

/// A database failure of kind N, so that a caller can catch exactly one kind. Kinds in use:
/// 1 statement or blob misused, 2 column not readable, 3 write failed, 5 prepare or bind failed,
/// 7 statement missing or lock timed out, 11 engine field operation, 12 session or transaction,
/// 13 no implementation or factory, 14 named thing missing or record operation failed,
/// 15 stale foreign-key record, 16 tag spec refused.
template <int N>
class CDBException : public CDBBaseException {
public:
    static constexpr int kind = N;

    CDBException() = default;
    /// Copies every field of the exception; the copy is not reported yet.
    explicit CDBException(const CException& other) : CDBBaseException(other) {}
    CDBException(const CDBException& other) = default;
    CDBException& operator=(const CDBException& other) = default;
    ~CDBException() override = default;

    /// A heap copy that keeps its kind.
    CException* clone() const override { return new CDBException<N>(*this); }
};

} // namespace qel
