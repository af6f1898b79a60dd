// class_a/oodb_persistence/CIPrstDBProxyAbstractFactory.h
#pragma once
#include "class_a/oodb_persistence/CPrstTableSeqNr.h"

#include <cstdint>
#include <map>
#include <memory>
#include <string>

namespace qel {

class CPrstDBProxy;
class CPrstDBSession;

/// The database-proxy registry of a set-up: prototype (table) name to the table's proxy, which
/// the registry owns. A proxy it deletes leaves the root session's cache too; other sessions
/// that cached it must be gone first. No lock: one thread.
class CIPrstDBProxyAbstractFactory {
public:
    using Proxies = std::map<std::string, std::unique_ptr<CPrstDBProxy>>;

    /// Reads "system.db.soft_vs_hard_commit_ratio" (default 200000).
    explicit CIPrstDBProxyAbstractFactory(CPrstDBSession* session);
    CIPrstDBProxyAbstractFactory(const CIPrstDBProxyAbstractFactory&) = delete;
    CIPrstDBProxyAbstractFactory& operator=(const CIPrstDBProxyAbstractFactory&) = delete;

    /// Makes, sets up, caches and numbers the proxies.
    virtual bool build(const CPrstTableSeqNrPtr& counter) = 0;
    virtual ~CIPrstDBProxyAbstractFactory();
    /// False when absent; otherwise deletes the proxy.
    virtual bool remove(const std::string& prototype);
    /// Takes the proxy over; a name already present throws and the proxy stays the caller's.
    virtual void _insert(const std::string& prototype, std::unique_ptr<CPrstDBProxy>&& proxy);
    virtual bool contains(const std::string& prototype) const;

    /// The proxy of the prototype; absent throws.
    CPrstDBProxy* operator[](const std::string& prototype) const;
    CPrstDBSession* session() const { return _session; }
    const Proxies& proxies() const { return _proxies; }
    int32_t commitCounter() const { return _commitCounter; }
    int32_t commitRatio() const { return _commitRatio; }

protected:
    /// Deletes every proxy in name order.
    void _deleteAll();

private:
    Proxies _proxies;
    CPrstDBSession* _session;
    int32_t _commitCounter = 0;
    int32_t _commitRatio;
};

} // namespace qel
