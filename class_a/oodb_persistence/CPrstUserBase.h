// class_a/oodb_persistence/CPrstUserBase.h
#pragma once
#include "class_a/oodb/CDBClonePtr.h"
#include "class_a/oodb/CIDBPersistentClass.h"
#include "class_a/oodb_persistence/CPrstAttrRegistry.h"
#include "class_a/oodb_persistence/CPrstID.h"
#include "class_a/standard/CStringMap.h"

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace qel {

class CDBResultClone;
class CIPrstAttr;
class CPrstContext;
class CPrstController;
class CPrstDBProxy;
class CPrstDBSession;

/// The base of every persistent object: its identity (one record per class level), the
/// registry of its persistent attributes (not owned: members of the subclasses, which
/// register while the constructors run and unregister when they go) and two sessions, its
/// own (made for it by the meta factory and owning nothing but its proxy cache) and the one
/// it was created in. Commit, refresh and rollback walk the class levels' records through
/// each level's proxy; post-construction creates or loads every level's record, fills the
/// top-level record's foreign keys and checks the class definition against the attributes.
/// The count of the persistent pointers that hold the object lives here. One thread.
class CPrstUserBase : public CIDBPersistentClass {
public:
    using Attributes = CPrstAttrRegistry;
    /// Each further level's prototype and the class name it was registered under, in the order
    /// the levels were added.
    using LevelClassNames = std::vector<std::pair<std::string, std::string>>;

    // An existing identity (copied); the object needs a commit only when an attribute changes.
    CPrstUserBase(CPrstContext* context, const CPrstID& id, bool persistent);
    CPrstUserBase(CPrstController* controller, const CPrstID& id, bool persistent);
    // A new identity from the class name and the top level; the object needs a commit.
    CPrstUserBase(CPrstContext* context, const std::string& className, bool multiLevel,
                  const CPrstSimpleID& simpleID, bool persistent);
    CPrstUserBase(CPrstController* controller, const std::string& className, bool multiLevel,
                  const CPrstSimpleID& simpleID, bool persistent);
    // A new identity whose top level has no record yet: (prototype, -1).
    CPrstUserBase(CPrstContext* context, const std::string& className, bool multiLevel,
                  const std::string& mainPrototype, bool persistent);
    CPrstUserBase(CPrstController* controller, const std::string& className, bool multiLevel,
                  const std::string& mainPrototype, bool persistent);
    /// A copy of the identity and the flags, created in the controller's own session; the
    /// copy's attributes register while the subclasses' copy constructors run.
    CPrstUserBase(const CPrstUserBase& other);
    CPrstUserBase& operator=(const CPrstUserBase&) = delete;
    ~CPrstUserBase() override;

    // One class level (prototype): its attributes, then its record, with the mode 5.
    void commitClone(const std::string& prototype) override;
    void refreshClone(const std::string& prototype) override;
    void rollbackClone(const std::string& prototype) override;

    /// Every record is written, whether an attribute is dirty or not (see needsCommit).
    virtual void commit(int32_t argument, int32_t mode);
    /// Records whose refreshable flag is set are read again; dirty attributes keep their values.
    virtual void refresh(int32_t argument, int32_t mode);
    virtual void rollback(int32_t argument, int32_t mode);
    /// Marks the records deleted; nothing is written until the next commit.
    virtual void remove();
    /// Told by a reference of a record class that lets the object go; does nothing here.
    virtual void releaseHook() {}
    virtual void load() = 0;
    /// The object's class level (the class name, for first-class objects).
    virtual std::string tableName() const = 0;
    virtual bool isDeleted() const { return _deleted; }
    /// "T." and the column.
    virtual std::string sqlColumn(const std::string& column) const;
    virtual std::string describe() const;
    virtual std::string describeAttributes() const;
    virtual std::string describeAll() const;
    /// Creates or loads the records of every level and binds the attributes to them; the flag
    /// is the subclasses' (a new secured object's default membership).
    virtual void _postConstruction(int32_t flag);

    bool isPersistent() const { return _persistent; }
    void setPersistent(bool persistent) { _persistent = persistent; }
    CPrstID& id() { return _id; }
    const CPrstID& id() const { return _id; }
    CPrstID& prstID() { return _id; }
    const CPrstID& prstID() const { return _id; }
    const std::string& userClassName() const;
    CPrstController* controller() const { return _controller; }
    CPrstDBSession* dbSession() const { return _dbSession.get(); }
    CPrstDBSession* parentSession() const { return _parentSession; }
    CPrstContext* context() const { return _context; }
    void setContext(CPrstContext* context) { _context = context; }
    int32_t instanceMode() const { return _instanceMode; }
    void setInstanceMode(int32_t mode) { _instanceMode = mode; }
    bool isInternal() const { return _internal; }
    void setInternal(bool internal) { _internal = internal; }
    bool isPrototypeInstance() const { return _prototypeInstance; }
    /// Also clears every attribute's dirty flag.
    void setPrototypeInstance();
    bool commitsUnchanged() const { return !_commitOnlyWhenModified; }
    bool isModified() const;
    /// False only when commits wait for a change and no attribute is dirty.
    bool needsCommit() const;
    const LevelClassNames& levelClassNames() const { return _levelClassNames; }

    /// Enters the attribute under the key (a key present throws, leaving the registry as it
    /// was) and makes the prototype a level of the object, cached in its session; the
    /// prototype's proxy in that cache.
    CPrstDBProxy* registerAttr(std::string key, CIPrstAttr* attribute,
                               const std::string& prototype, const std::string& classLevel);
    /// The number removed (0 or 1).
    size_t unregisterAttr(const std::string& key);
    /// The same for the key of the table and column (see _attrKey), without making it.
    size_t unregisterAttr(const std::string& table, const std::string& column);
    /// Removes the attribute's own entry, whatever its key; the number removed (0 or 1).
    size_t unregisterAttr(const CIPrstAttr* attribute);
    /// The table name, one backslash, the column name.
    static std::string _attrKey(const std::string& table, const std::string& column);
    bool hasAttr(const std::string& key) const { return _attributes.count(key) != 0; }
    /// An absent key throws.
    CIPrstAttr* attr(const std::string& key) const;
    /// The one attribute of the column; null when none or several tables have it.
    CIPrstAttr* attrByColumn(const std::string& column) const;
    const Attributes& attributes() const { return _attributes; }
    void setCascade(bool cascade);
    /// Every attribute adds its selection constraint (not while internal).
    void _addConstraints(std::string& where);

    /// Takes a copy of the id and runs the post-construction; flag 0 first clears every
    /// attribute's dirty flag. A multi-level id keeps every class level that the attributes
    /// registered, without a record when the given id has none. The session is not used.
    bool setID(CPrstDBSession* session, int32_t flag, const CPrstID& id);
    /// The same, taking the id over instead of copying it.
    bool setID(CPrstDBSession* session, int32_t flag, CPrstID&& id);
    /// Lets go of the objects that references of the records hold, before the object is bound
    /// to other records (CIPrstUserClassPrototype::bindNext); nothing here.
    virtual void _releaseReferences() {}
    /// Clears the attributes' dirty flags and the records' deleted and modified flags.
    void _resetClones();
    /// The sequence (generator) of the top level's table, through the parent session.
    void _setSequenceNumber(int64_t value);
    int64_t _nextSequenceNumber();
    /// The key the new top-level record will be stored with, reserved now through the parent
    /// session's facade; 0 when the facade reserves none (the key comes with the write).
    int32_t _reserveKey();
    // The top level's proxy is told; all but the failure only in notification mode 1.
    void _beforeTableWork(int32_t value, bool flag);
    void _afterTableWork();
    void _afterTableFailure();
    void _afterReload();

    /// A walk that refreshes the attributes in key order, where one table's attributes follow
    /// each other in column order as the columns of its record do: the record the last plain
    /// read found and the position of its column, so that the next plain read of that table
    /// steps on from there instead of looking the record and the column up. An attribute's
    /// refresh that does more than a plain read (any refresh but CPrstAttr's) ends the run.
    struct ColumnWalk {
        /// The attribute being refreshed; only it may use the walk.
        const CIPrstAttr* current = nullptr;
        /// Set by a plain refresh of the current attribute.
        const CIPrstAttr* kept = nullptr;
        const std::string* table = nullptr;
        /// Null while no run is open.
        const CDBResultClone* record = nullptr;
        /// The first pair of the column read last, or what follows where it is absent.
        CStringMap::const_iterator position;
        bool present = false;
    };
    /// The walk while it refreshes that attribute; null otherwise.
    ColumnWalk* _columnWalkFor(const CIPrstAttr* attribute) {
        return _columnWalk.current == attribute ? &_columnWalk : nullptr;
    }
    /// Told by a plain refresh: the run stays open for the next attribute.
    void _keepColumnWalk(const CIPrstAttr* attribute) {
        if (_columnWalk.current == attribute)
            _columnWalk.kept = attribute;
    }

    // The count of the persistent pointers that hold the object.
    void addReference() { ++_refCount; }
    int32_t removeReference() { return --_refCount; }
    int32_t referenceCount() const { return _refCount; }

protected:
    /// Caches the prototype's proxy in the object's session from the set-up's registry; the
    /// cached proxy.
    CPrstDBProxy* _ensureProxy(const std::string& prototype);
    CPrstDBProxy* _addPrototype(const std::string& prototype, const std::string& classLevel);
    void _updateMetaEntry();
    void _checkPersistence();

private:
    enum class RecordOp { Commit, Refresh, Rollback };

    CPrstUserBase(CPrstController* controller, CPrstContext* context, CPrstDBSession* parentSession,
                  CPrstID id, bool persistent, bool commitOnlyWhenModified);
    /// The class name of the level, added empty when the level has none.
    std::string& _levelClassName(const std::string& prototype);
    static bool _run(CPrstDBProxy* proxy, RecordOp op, const CDBClonePtr& record, int32_t mode);
    void _walkRecords(RecordOp op, int32_t mode);
    void _takeStoredKeys();
    void _callClone(const std::string& prototype, RecordOp op, int32_t mode);
    void _postConstructionSteps();
    /// Refreshes every attribute in key order through a column walk.
    void _refreshAttributes(int32_t argument, int32_t mode);
    /// Fills the levels without a record from the foreign keys of the records held, each by
    /// its key through the level's proxy.
    void _loadMissingLevels();
    CPrstDBProxy* _mainProxy() const;

    CPrstController* _controller;
    Attributes _attributes;
    bool _persistent;
    CPrstID _id;
    std::unique_ptr<CPrstDBSession> _dbSession;
    CPrstDBSession* _parentSession;
    LevelClassNames _levelClassNames;
    bool _deleted = false;
    bool _prototypeInstance = false;
    CPrstContext* _context;
    int32_t _instanceMode = 1;
    bool _commitOnlyWhenModified;
    bool _internal = false;
    int32_t _refCount = 0;
    ColumnWalk _columnWalk;
};

} // namespace qel
