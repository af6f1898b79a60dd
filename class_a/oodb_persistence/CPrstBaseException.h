// class_a/oodb_persistence/CPrstBaseException.h
#pragma once
#include "class_a/standard/CException.h"

namespace qel {

/// Base of every persistence failure; catching it catches any CPrstException<N>. A clone of the
/// base itself is a plain CException.
class CPrstBaseException : public CException {
public:
    CPrstBaseException() = default;
    /// Copies every field of the exception; the copy is not reported yet.
    explicit CPrstBaseException(const CException& other) : CException(other) {}
    CPrstBaseException(const CPrstBaseException& other) = default;
    CPrstBaseException& operator=(const CPrstBaseException& other) = default;
    ~CPrstBaseException() override;
};

} // namespace qel
