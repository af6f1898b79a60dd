// class_a/oodb_persistence/CPrstAbstractFactory.h
#pragma once
#include "class_a/oodb_persistence/CIPrstAbstractFactory.h"
#include "class_a/oodb_persistence/CIPrstObjectPrototype.h"
#include "class_a/oodb_persistence/CPrstProxyArgs.h"

#include <memory>
#include <vector>

namespace qel {

class CPrstDBProxy;

/// The prototype registry of the set-ups: the derived roofs make its proxy registry (from the
/// proxy arguments) and its object registry and hand them over; the class operations go to
/// the class's object prototype.
class CPrstAbstractFactory : public CIPrstAbstractFactory {
public:
    explicit CPrstAbstractFactory(CPrstDBSession* session);
    ~CPrstAbstractFactory() override;

    bool build(const CPrstTableSeqNrPtr& counter) override;
    void clear() override;
    std::unique_ptr<CPrstUserBase> create(const std::string& className,
                                          CPrstContext* context) override;
    std::unique_ptr<CPrstUserBase> load(const std::string& className, int64_t objectId,
                                        CPrstContext* context) override;
    bool hasPrototype(const std::string& className) const override;
    CPrstUserBase* prototypeObject(const std::string& className) override;
    const CPrstUserBase* prototypeObject(const std::string& className) const override;

    /// The table's proxy from the proxy registry; an unknown table throws.
    CPrstDBProxy* proxy(const std::string& prototype) const;
    /// The class's object prototype; an unknown class throws.
    CIPrstObjectPrototypePtr objectPrototype(const std::string& className) const;

    void setProxyRegistry(std::unique_ptr<CPrstDefDBProxyAbstractFactory> registry);
    void setObjectRegistry(std::unique_ptr<CIPrstObjectAbstractFactory> registry);
    CPrstDefDBProxyAbstractFactory* proxyRegistry() const { return _proxyRegistry.get(); }
    CIPrstObjectAbstractFactory* objectRegistry() const { return _objectRegistry.get(); }
};

} // namespace qel
