// class_a/oodb/CDBPrototypeMgr.cpp
#include "class_a/oodb/CDBPrototypeMgr.h"

#include "class_a/extended/CControllerReport.h"
#include "class_a/extended/CMasterController.h"
#include "class_a/oodb/CDBAbstractFactoryFacade.h"
#include "class_a/oodb/CDBAbstractFactoryThreadFacade.h"
#include "class_a/oodb/CDBBaseSession.h"
#include "class_a/oodb/CDBClonePtr.h"
#include "class_a/oodb/CDBController.h"
#include "class_a/oodb/CDBEnginePrototype.h"
#include "class_a/oodb/CDBException.h"
#include "class_a/oodb/CDBRecordAccess.h"
#include "class_a/oodb/CDBTransactionVisitor.h"

namespace qel {

namespace {

// Maps exact table names to owned prototype pointers and routes requests to the prototype found.
// Lookups go through _find, which creates nothing; an absent name then throws, gives null, false
// or zero, or in prototype leads to a new one. New prototypes come from the session's controller
// or its thread facade and enter the map through _store, which hands a replaced one to _drop. The
// session also keeps prototypes by name, so a name is withdrawn there before its prototype is
// deleted. The key helpers cut a key at its first zero character and change ASCII letters alone,
// whatever the locale.
std::string convertKey(const std::string& key, bool upper) {
    std::string out = key.substr(0, key.find('\0'));
    for (char& c : out) {
        if (upper && c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
        else if (!upper && c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    }
    return out;
}

// Keys that differ in case alone fall together: "Id" and "ID" both arrive as "ID", and the target
// map's insert decides what becomes of the second value.
CDBTypeStringMap convertKeys(const CStringMap& map, bool upper) {
    CDBTypeStringMap out;
    for (const auto& [key, value] : map)
        out.insert(convertKey(key, upper), value);
    return out;
}

} // namespace

CDBPrototypeMgr::~CDBPrototypeMgr() {
    try {
        while (!_prototypes.empty()) {
            // The name is copied because erasing the entry destroys it->first. The unique_ptr
            // deletes the prototype at the end of the pass, after the session has dropped the
            // name, and also when unregisterPrototype throws.
            const auto it = _prototypes.begin();
            std::unique_ptr<CDBEnginePrototype> prototype(it->second);
            const std::string name = it->first;
            _prototypes.erase(it);
            if (_session != nullptr)
                _session->unregisterPrototype(name);
        }
    } catch (CDBBaseException& e) {
        // Without a session or controller the failure is still reported, with a null owner.
        CDBController* controller = _session != nullptr ? _session->controller() : nullptr;
        CControllerReport::report(controller != nullptr ? controller->owner() : nullptr, e);
    } catch (...) {
        // A destructor lets nothing out.
    }
}

// Null stands for an unknown name; unlike operator[], find adds no empty entry to the map.
CDBEnginePrototype* CDBPrototypeMgr::_find(const std::string& name) const {
    const auto it = _prototypes.find(name);
    return it == _prototypes.end() ? nullptr : it->second;
}

CDBEnginePrototype* CDBPrototypeMgr::_requireForClone(const std::string& name) const {
    CDBEnginePrototype* held = _find(name);
    if (held == nullptr)
        QEL_THROW(CDBException<3>, "CDBPrototypeMgr::cloneSimple",
                  CMessage("Failed to find a prototype for '%1'.") << name,
                  CMessage("No such prototype."));
    return held;
}

std::unique_ptr<CDBClonePtr> CDBPrototypeMgr::cloneSimple(const std::string& name,
                                                          CDBTransactionVisitor& visitor) {
    CDBEnginePrototype* held = _requireForClone(name);
    return held->firstVisited(visitor);
}

CDBRecordBatch* CDBPrototypeMgr::cloneSimpleBatch(const std::string& name,
                                                  CDBTransactionVisitor& visitor) {
    CDBEnginePrototype* held = _requireForClone(name);
    // The batch belongs to the visitor, so the returned pointer must not outlive it.
    return held->accept(visitor) ? &visitor.batch() : nullptr;
}

CDBTypeStringMap& CDBPrototypeMgr::columnDefs(const std::string& name) {
    CDBEnginePrototype* held = _find(name);
    if (held == nullptr)
        QEL_THROW(CDBException<14>, "DBPrototypeMgr::columnDefs",
                  CMessage("Failed to find a prototype for '%1' while searching for field "
                           "definitions.")
                      << name,
                  CMessage("No such prototype."));
    return held->columnTypes();
}

// Does nothing without a session or a current visitor. The result of the walk is dropped, so
// callers of prototype and recreate do not learn that it returned false.
void CDBPrototypeMgr::_acceptCurrent(CDBEnginePrototype& prototype) {
    CDBTransactionVisitor* visitor = _session != nullptr ? _session->currentVisitor() : nullptr;
    if (visitor != nullptr)
        prototype.accept(*visitor);
}

void CDBPrototypeMgr::_drop(const std::string& name, CDBEnginePrototype* prototype) {
    if (prototype == nullptr)
        return;
    if (_session != nullptr) {
        // The session may already name a newer prototype under this name. Comparing the pointers
        // keeps that registration and withdraws the name just when it still stands for the one
        // being deleted.
        const auto& named = _session->prototypes();
        const auto it = named.find(name);
        if (it != named.end() && it->second == prototype)
            _session->unregisterPrototype(name);
    }
    delete prototype;
}

void CDBPrototypeMgr::_store(const std::string& name, CDBEnginePrototype* prototype) {
    // A new name gets a null slot here, which _drop ignores. The slot takes the new pointer before
    // the old prototype is deleted, so a lookup during the deletion finds the new one. Storing the
    // pointer already held deletes nothing.
    CDBEnginePrototype*& slot = _prototypes[name];
    CDBEnginePrototype* old = slot;
    slot = prototype;
    if (old != prototype)
        _drop(name, old);
}

CDBEnginePrototype* CDBPrototypeMgr::prototype(const std::string& name) {
    CDBEnginePrototype* held = _find(name);
    if (held == nullptr) {
        CDBEnginePrototype* made = nullptr;
        // A name that is not held needs a session with a controller and its abstract factory; a
        // held name gets by without them.
        _session->controller()->abstractFactory()->createResultPrototype(name, _session, made);
        std::unique_ptr<CDBEnginePrototype> owned(made);
        if (!owned)
            QEL_THROW(CDBException<13>, "CDBPrototypeMgr::prototype",
                      CMessage("Unable to create a prototype for '%1'.") << name,
                      CMessage("The database implementation made no prototype."));
        held = owned.release();
        _store(name, held);
    }
    // Runs for a held prototype as well as a new one, so each call can cause a walk. If the walk
    // throws, the prototype is already stored and stays held.
    _acceptCurrent(*held);
    return held;
}

// Gives an owned prototype that is not yet in the map, and never null: a missing facade and a
// factory that made nothing both throw CDBException<13>.
std::unique_ptr<CDBEnginePrototype>
CDBPrototypeMgr::_makeThroughThreadFacade(const std::string& name) {
    CDBAbstractFactoryThreadFacade* facade =
        _session != nullptr ? _session->threadFacade() : nullptr;
    if (facade == nullptr)
        QEL_THROW(CDBException<13>, "CDBPrototypeMgr::recreate",
                  CMessage("Unable to create a prototype for '%1'.") << name,
                  CMessage("The session has no thread facade."));
    CDBEnginePrototype* made = nullptr;
    facade->createResultPrototype(name, _session, made);
    std::unique_ptr<CDBEnginePrototype> owned(made);
    if (!owned)
        QEL_THROW(CDBException<13>, "CDBPrototypeMgr::recreate",
                  CMessage("Unable to create a prototype for '%1'.") << name,
                  CMessage("The database implementation made no prototype."));
    return owned;
}

CDBEnginePrototype* CDBPrototypeMgr::recreate(const std::string& name) {
    // The new prototype is made before the old one is touched, so a failure here leaves the held
    // one in place. Once _store has run, pointers to the earlier prototype are invalid.
    CDBEnginePrototype* made = _makeThroughThreadFacade(name).release();
    _store(name, made);
    _acceptCurrent(*made);
    return made;
}

bool CDBPrototypeMgr::insert(const std::string& name, CDBEnginePrototype* prototype) {
    // Asked before _store, which itself creates the entry. The manager owns the given prototype
    // from then on.
    const bool isNew = _prototypes.count(name) == 0;
    _store(name, prototype);
    return isNew;
}

bool CDBPrototypeMgr::remove(const std::string& name) {
    const auto it = _prototypes.find(name);
    if (it == _prototypes.end())
        return false;
    // Ownership is taken before the entry goes, so the prototype is deleted on return, after the
    // session has dropped the name, even if that step throws.
    std::unique_ptr<CDBEnginePrototype> prototype(it->second);
    _prototypes.erase(it);
    if (_session != nullptr)
        _session->unregisterPrototype(name);
    return true;
}

bool CDBPrototypeMgr::tableExists(const std::string& name, bool useHeld) {
    if (useHeld && _find(name) != nullptr)
        return true;
    // The temporary prototype is not stored and is deleted at the end of this statement. With
    // useHeld a held prototype answers true without a look at the file.
    return _makeThroughThreadFacade(name)->tableFileExists(name);
}

bool CDBPrototypeMgr::setKeyContext(const std::string& name, const CDBNumericContext& context) {
    CDBEnginePrototype* held = _find(name);
    return held != nullptr && held->setKeyContext(context);
}

bool CDBPrototypeMgr::acceptRecord(const CDBClonePtr& record, CDBTransactionVisitor& visitor) {
    CDBResultClone* raw = record.get();
    if (raw == nullptr || raw->prototype() == nullptr)
        return false;
    // The prototype is looked up again by table name, so the visitor gets the one this manager
    // holds now, which need not be the one the record points to.
    CDBEnginePrototype* held = _find(raw->prototype()->tableName());
    return held != nullptr && CDBRecordAccess::acceptScoped(*raw, *held, visitor);
}

bool CDBPrototypeMgr::setFlag(const std::string& name, uint8_t flag) {
    CDBEnginePrototype* held = _find(name);
    if (held == nullptr)
        return false;
    held->setManagerFlag(flag);
    return true;
}

// Zero can mean a flag of zero or an unknown name; the result of setFlag tells the two apart.
uint8_t CDBPrototypeMgr::flag(const std::string& name) const {
    CDBEnginePrototype* held = _find(name);
    return held != nullptr ? held->managerFlag() : 0;
}

CDBRecordBatch* CDBPrototypeMgr::visitAndRegister(const std::string& name) {
    CDBEnginePrototype* held = _find(name);
    return held != nullptr ? held->visitAndRegister() : nullptr;
}

std::unique_ptr<CDBClonePtr> CDBPrototypeMgr::refreshCached(const std::string& name,
                                                            const CDBResultClone& record) {
    CDBEnginePrototype* held = _find(name);
    if (held == nullptr)
        return nullptr;
    // The cache is keyed by the signed form of the key: 4294967295 is looked up as -1, the same
    // conversion a record uses when it leaves the cache.
    CDBClonePtr cached = held->cachedRecord(static_cast<int32_t>(record.primaryKey()));
    if (!cached.isValid())
        return nullptr;
    cached->refreshFrom(record);
    return std::make_unique<CDBClonePtr>(cached);
}

CDBTypeStringMap CDBPrototypeMgr::upperKeys(const CStringMap& map) {
    return convertKeys(map, true);
}

CDBTypeStringMap CDBPrototypeMgr::lowerKeys(const CStringMap& map) {
    return convertKeys(map, false);
}

void CDBPrototypeMgr::lowerKeysInPlace(CStringMap& map) {
    // The new pairs are built aside because the loop is still reading the map. Starting from a
    // cleared copy, not a default map, begins with the map's own settings, and a throw before the
    // last assignment leaves the caller's map as it was.
    CStringMap lowered(map);
    lowered.clear();
    for (const auto& [key, value] : map)
        lowered.insert(convertKey(key, false), value);
    map = lowered;
}

} // namespace qel
