// class_a/oodb/CDBDatabaseProxyFactory.h
#pragma once
#include "class_a/oodb/CDBProductFactory.h"

namespace qel {

// Pairs an abstract create with a controller pointer that starts null and is not deleted here; an
// engine whose create needs the controller depends on setController having been called first.
class CDBController;
class CDBDatabaseProxyI;

/// Makes an engine's database proxies (product 1) for a controller.
class CDBDatabaseProxyFactory : public CDBProductFactory {
public:
    using Product = CDBDatabaseProxyI;

    CDBDatabaseProxyFactory() = default;
    ~CDBDatabaseProxyFactory() override;

    virtual CDBDatabaseProxyI* create() = 0;

    CDBController* controller() const { return _controller; }
    void setController(CDBController* controller) { _controller = controller; }

private:
    CDBController* _controller = nullptr;
};

} // namespace qel
