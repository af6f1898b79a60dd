// class_a/oodb_persistence/CIPrstAbstractFactory.h
#pragma once
#include "class_a/oodb_persistence/CPrstTableSeqNr.h"

#include <cstdint>
#include <map>
#include <memory>
#include <string>

namespace qel {

class CIPrstObjectAbstractFactory;
class CPrstContext;
class CPrstDBSession;
class CPrstDefDBProxyAbstractFactory;
class CPrstUserBase;

/// The prototype registry of a persistence set-up: it owns the database-proxy registry and
/// the object-prototype registry and keeps the user-class prototype maps of the classes. It
/// belongs to the root session and its meta factory; every session derived in the set-up
/// shares it. No lock: one thread.
class CIPrstAbstractFactory {
public:
    /// Base of the per-class maps of user-class prototypes, which the roof stores and deletes.
    class CIPrototypeMap {
    public:
        virtual ~CIPrototypeMap();
    };
    using PrototypeMaps = std::map<std::string, std::unique_ptr<CIPrototypeMap>>;

    explicit CIPrstAbstractFactory(CPrstDBSession* session);
    CIPrstAbstractFactory(const CIPrstAbstractFactory&) = delete;
    CIPrstAbstractFactory& operator=(const CIPrstAbstractFactory&) = delete;

    /// Builds the proxy registry with the counter, then the object registry.
    virtual bool build(const CPrstTableSeqNrPtr& counter) = 0;
    /// Drops the object prototypes.
    virtual void clear() = 0;
    virtual std::unique_ptr<CPrstUserBase> create(const std::string& className,
                                                  CPrstContext* context) = 0;
    virtual std::unique_ptr<CPrstUserBase> load(const std::string& className, int64_t objectId,
                                                CPrstContext* context) = 0;
    /// Exact and case-sensitive.
    virtual bool hasPrototype(const std::string& className) const = 0;
    /// The class's default object.
    virtual CPrstUserBase* prototypeObject(const std::string& className) = 0;
    virtual const CPrstUserBase* prototypeObject(const std::string& className) const = 0;
    /// Deletes the object registry, the proxy registry, then the prototype maps in name order.
    virtual ~CIPrstAbstractFactory();

    CPrstDBSession* session() const { return _session; }
    PrototypeMaps& prototypeMaps() { return _prototypeMaps; }

protected:
    CPrstDBSession* _session;
    PrototypeMaps _prototypeMaps;
    std::unique_ptr<CPrstDefDBProxyAbstractFactory> _proxyRegistry;
    std::unique_ptr<CIPrstObjectAbstractFactory> _objectRegistry;
};

} // namespace qel
