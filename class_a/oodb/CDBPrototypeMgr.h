// class_a/oodb/CDBPrototypeMgr.h
#pragma once
#include "class_a/oodb/CDBTypeStringMap.h"
#include "class_a/standard/CStringMap.h"

#include <cstdint>
#include <map>
#include <memory>
#include <string>

namespace qel {

class CDBBaseSession;
class CDBClonePtr;
class CDBEnginePrototype;
class CDBNumericContext;
class CDBRecordBatch;
class CDBResultClone;
class CDBTransactionVisitor;

/// Owns the record prototypes of one thread by exact table name: it makes them through the
/// abstract factory, lets them walk the session's current visitor, answers lookups and deletes
/// every prototype it drops or still holds at the end. Belongs to one thread.
class CDBPrototypeMgr {
public:
    CDBPrototypeMgr() = default;
    explicit CDBPrototypeMgr(CDBBaseSession* session) : _session(session) {}
    CDBPrototypeMgr(const CDBPrototypeMgr&) = delete;
    CDBPrototypeMgr& operator=(const CDBPrototypeMgr&) = delete;
    /// Deletes the prototypes in name order, each after its name left the session; a database
    /// failure on the way is reported and stops the deletion.
    ~CDBPrototypeMgr();

    bool isEmpty() const { return _prototypes.empty(); }
    /// A holder of the first record the visitor selects from the prototype; none when the walk
    /// failed. An unknown name throws CDBException<3>.
    std::unique_ptr<CDBClonePtr> cloneSimple(const std::string& name,
                                             CDBTransactionVisitor& visitor);
    /// The visitor's batch when the prototype's walk succeeded, else none; an unknown name
    /// throws CDBException<3>.
    CDBRecordBatch* cloneSimpleBatch(const std::string& name, CDBTransactionVisitor& visitor);
    /// The prototype's column types; an unknown name throws CDBException<14>.
    CDBTypeStringMap& columnDefs(const std::string& name);
    /// The held prototype, or a new one from the process-wide facade; either then walks the
    /// session's current visitor.
    CDBEnginePrototype* prototype(const std::string& name);
    /// Always a new prototype from the session's thread facade, replacing (and deleting) a
    /// held one.
    CDBEnginePrototype* recreate(const std::string& name);
    /// True when the name was new; a replaced prototype is deleted.
    bool insert(const std::string& name, CDBEnginePrototype* prototype);
    /// Deletes the prototype after its name left the session; false for an unknown name.
    bool remove(const std::string& name);
    /// With useHeld and a held name: true. Otherwise a temporary prototype asks for the
    /// table's file.
    bool tableExists(const std::string& name, bool useHeld);
    bool setKeyContext(const std::string& name, const CDBNumericContext& context);
    /// The record's scoped visit with the prototype of its table; false when none is held.
    bool acceptRecord(const CDBClonePtr& record, CDBTransactionVisitor& visitor);
    bool setFlag(const std::string& name, uint8_t flag);
    uint8_t flag(const std::string& name) const;
    CDBRecordBatch* visitAndRegister(const std::string& name);
    /// The record cached under the given record's key, refreshed from it; none when the
    /// prototype or the cached record is missing.
    std::unique_ptr<CDBClonePtr> refreshCached(const std::string& name,
                                               const CDBResultClone& record);

    CDBBaseSession* session() const { return _session; }
    void setSession(CDBBaseSession* session) { _session = session; }
    const CStringMap& settings() const { return _settings; }
    void setSettings(const CStringMap& settings) { _settings = settings; }

    /// A copy with every key in upper case (ASCII letters, up to the first zero character);
    /// values unchanged.
    static CDBTypeStringMap upperKeys(const CStringMap& map);
    static CDBTypeStringMap lowerKeys(const CStringMap& map);
    static void lowerKeysInPlace(CStringMap& map);

private:
    CDBEnginePrototype* _find(const std::string& name) const;
    // The held prototype; an unknown name throws the failure of cloneSimple.
    CDBEnginePrototype* _requireForClone(const std::string& name) const;
    // Deletes a prototype that is no longer held, after the session stopped naming it.
    void _drop(const std::string& name, CDBEnginePrototype* prototype);
    void _store(const std::string& name, CDBEnginePrototype* prototype);
    void _acceptCurrent(CDBEnginePrototype& prototype);
    std::unique_ptr<CDBEnginePrototype> _makeThroughThreadFacade(const std::string& name);

    std::map<std::string, CDBEnginePrototype*> _prototypes;
    CDBBaseSession* _session = nullptr;
    CStringMap _settings;
};

} // namespace qel
