// class_a/oodb/CDBBaseException.h
#pragma once
#include "class_a/standard/CException.h"

namespace qel {

/// Base of every database failure; catching it catches any CDBException<N>. A clone of the base
/// itself is a plain CException.
class CDBBaseException : public CException {
public:
    CDBBaseException() = default;
    /// Copies every field of the exception; the copy is not reported yet.
    explicit CDBBaseException(const CException& other) : CException(other) {}
    CDBBaseException(const CDBBaseException& other) = default;
    CDBBaseException& operator=(const CDBBaseException& other) = default;
    ~CDBBaseException() override;
};

} // namespace qel
