// class_a/standard/CGeneralPtrPoolSizeException.h
#pragma once
#include "class_a/standard/CException.h"

namespace qel {

/// A pool of shared pointers cannot hand out an entry: it is empty or every entry is busy.
class CGeneralPtrPoolSizeException : public CException {
public:
    CGeneralPtrPoolSizeException() = default;
    CGeneralPtrPoolSizeException(const CGeneralPtrPoolSizeException&) = default;
    CGeneralPtrPoolSizeException& operator=(const CGeneralPtrPoolSizeException&) = default;
    ~CGeneralPtrPoolSizeException() override;
};

} // namespace qel
