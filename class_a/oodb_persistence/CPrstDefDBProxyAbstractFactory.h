// class_a/oodb_persistence/CPrstDefDBProxyAbstractFactory.h
#pragma once
#include "class_a/oodb_persistence/CIPrstDBProxyAbstractFactory.h"
#include "class_a/oodb_persistence/CPrstProxyArgs.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace qel {

/// The proxy registry that makes one default proxy per table of its argument list: building
/// walks the list in order, makes, stores, sets up and caches a proxy for each prototype not
/// yet present, and numbers the tables from the set-up's counter.
class CPrstDefDBProxyAbstractFactory : public CIPrstDBProxyAbstractFactory {
public:
    CPrstDefDBProxyAbstractFactory(const std::vector<CPrstProxyArgs>& arguments,
                                   int32_t deferredOpening, CPrstDBSession* session);
    ~CPrstDefDBProxyAbstractFactory() override;

    bool build(const CPrstTableSeqNrPtr& counter) override;
    /// A default proxy of the table; derived registries make their own proxy classes.
    virtual std::unique_ptr<CPrstDBProxy> createProxy(const CPrstProxyArgs& arguments);

    const std::vector<CPrstProxyArgs>& arguments() const { return _arguments; }
    int32_t deferredOpening() const { return _deferredOpening; }

private:
    std::vector<CPrstProxyArgs> _arguments;
    int32_t _deferredOpening;
};

} // namespace qel
