// class_a/oodb/CDBTransactionFactory.h
#pragma once

namespace qel {

class CDBTransaction;
class CDBTransParam;

/// Makes the transactions of one table interface proxy (product 2 of the abstract factory).
class CDBTransactionFactory {
public:
    virtual ~CDBTransactionFactory();

    /// A new transaction for the request, owned by the caller.
    virtual CDBTransaction* make(const CDBTransParam& param) = 0;
};

} // namespace qel
