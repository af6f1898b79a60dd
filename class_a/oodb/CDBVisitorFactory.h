// class_a/oodb/CDBVisitorFactory.h
#pragma once
#include "class_a/oodb/CDBProductFactory.h"

#include <cstdint>

namespace qel {

class CDBTransactionVisitor;

/// Makes an engine's transaction visitors (product 5), one for a transaction id.
class CDBVisitorFactory : public CDBProductFactory {
public:
    using Product = CDBTransactionVisitor;

    CDBVisitorFactory() = default;
    ~CDBVisitorFactory() override;

    virtual CDBTransactionVisitor* create(int32_t transactionId) = 0;
};

} // namespace qel
