// class_a/oodb/CDBTransMetaFactory.h
#pragma once
#include "class_a/oodb/CDBProductFactory.h"

#include <cstdint>

namespace qel {

class CDBTableInterfaceProxy;
class CDBTransactionFactory;

/// Makes the transaction factory of a table interface proxy (product 2).
class CDBTransMetaFactory : public CDBProductFactory {
public:
    using Product = CDBTransactionFactory;

    CDBTransMetaFactory() = default;
    ~CDBTransMetaFactory() override;

    virtual CDBTransactionFactory* create() = 0;

    CDBTableInterfaceProxy* tableProxy() const { return _tableProxy; }
    void setTableProxy(CDBTableInterfaceProxy* proxy) { _tableProxy = proxy; }
    intptr_t value() const { return _value; }
    void setValue(intptr_t value) { _value = value; }

private:
    CDBTableInterfaceProxy* _tableProxy = nullptr;
    intptr_t _value = 0;
};

} // namespace qel
