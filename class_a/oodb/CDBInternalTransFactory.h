// class_a/oodb/CDBInternalTransFactory.h
#pragma once
#include "class_a/oodb/CDBProductFactory.h"

namespace qel {

class CDBController;
class CDBInternalTransaction;

/// Makes the internal transactions of table interfaces (product 12) for a controller.
class CDBInternalTransFactory : public CDBProductFactory {
public:
    using Product = CDBInternalTransaction;

    CDBInternalTransFactory() = default;
    ~CDBInternalTransFactory() override;

    virtual CDBInternalTransaction* create() = 0;

    CDBController* controller() const { return _controller; }
    void setController(CDBController* controller) { _controller = controller; }

private:
    CDBController* _controller = nullptr;
};

} // namespace qel
