// class_a/oodb/CDBEnginePrototype.h
#pragma once
#include "class_a/oodb/CDBNoLockDataPtr.h"
#include "class_a/oodb/CDBResultCloneFactory.h"
#include "class_a/oodb/CDBResultPrototype.h"
#include "class_a/oodb/CIDBTraverseService.h"
#include "class_a/standard/CStringMap.h"

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace qel {

class CDBAccessorI;
class CDBNumericContext;
class CDBRecordBatch;
class CDBTagSpecs;
class CDBTransactionVisitor;

/// The engine side of a record prototype: how its records are made and walked by a transaction
/// visitor, its key contexts on the primary key, its data pointer to the table, statement names
/// and the files of the CodeBase engine. Engines derive their prototypes from it. Belongs to the
/// session of one thread.
class CDBEnginePrototype : public CDBResultPrototype {
public:
    CDBEnginePrototype();
    /// skipFlush starts as the session's default.
    CDBEnginePrototype(const std::string& name, CDBBaseSession* session,
                       std::unique_ptr<CDBLargeBlobMap> largeBlobs);
    ~CDBEnginePrototype() override;

    virtual void extensionHook1() {}
    /// Whether path + ".dbf" exists: false only when the file is missing from an existing
    /// folder; a file that cannot be opened for reading and writing counts as existing.
    virtual bool tableFileExists(const std::string& path);
    virtual void extensionHook2() {}
    /// A new record of the table made by the record factory, owned by the caller.
    virtual CDBResultClone* createRecord(CDBTransactionVisitor& visitor);
    /// Also sets the key context to the key of a record it caches.
    std::pair<CDBClonePtr, bool> cacheRecord(int32_t key, CDBResultClone* record) override;
    /// Table name + "_" + tag + ".mdx".
    virtual std::string indexFileName(const std::string& tag);
    virtual void blobColumnHook(const std::string& column, const std::string& type);

    /// Walks the cached records with the visitor; the visitor's result. A walk cut at the
    /// visitor's limit is logged as a warning and left marked in the visitor.
    bool accept(CDBTransactionVisitor& visitor);
    /// The smallest cached key; false when nothing is cached.
    bool firstCachedKey(int32_t& key);
    /// The next cached key after the given one; false at the end.
    bool nextCachedKey(int32_t& key);

    /// With advance: base + "#" + the next counter (from 1). Always the last name built.
    std::string nextStatementName(const std::string& base, bool advance);

    CDBNumericContext& keyContext() { return *_keyContext; }
    CDBNumericContext& secondKeyContext() { return *_secondKeyContext; }
    /// Replaces the context by a copy of the given one; true.
    bool setKeyContext(const CDBNumericContext& context);

    CIDBTraverseServicePtr traverseService() const { return _traverseService; }
    void setTraverseService(CIDBTraverseServicePtr service) { _traverseService = service; }

    /// Lets the session's current visitor walk the prototype, registers the prototype in its
    /// session under its table name and answers the visitor's batch; none without a visitor.
    CDBRecordBatch* visitAndRegister();
    /// A holder of the first record the visitor selected; none when the walk failed or
    /// selected nothing.
    std::unique_ptr<CDBClonePtr> firstVisited(CDBTransactionVisitor& visitor);
    void forEachBlobColumn();
    /// The column names in order, joined by ",".
    std::string columnList() const;
    void setAuxiliary(const std::string& key, const std::string& value);
    bool markPending(const std::string& key);
    void removePending();
    /// The index of the tag specs set up by the data pointer's accessor; the low byte.
    uint8_t tagIndex(CDBDataPtr& dataPointer, const CDBTagSpecs& specs);
    CDBAccessorI* dataAccessor() const { return _dataPointer.accessor(); }
    /// Clears the accessor's owner first.
    CDBAccessorI* releaseDataAccessor();
    bool hasSession() const { return session() != nullptr; }

    const CDBNoLockDataPtr& dataPointer() const { return _dataPointer; }
    CDBNoLockDataPtr& dataPointer() { return _dataPointer; }
    void setDataPointer(const CDBDataPtr& dataPointer) {
        _dataPointer = CDBNoLockDataPtr(dataPointer);
    }
    CDBResultCloneFactory& cloneFactory() { return _cloneFactory; }
    const CStringMap& auxiliaryMap() const { return _auxiliary; }
    uint8_t managerFlag() const { return _managerFlag; }
    void setManagerFlag(uint8_t flag) { _managerFlag = flag; }
    uint8_t spareFlag() const { return _spareFlag; }
    void setSpareFlag(uint8_t flag) { _spareFlag = flag; }

private:
    CDBResultCloneFactory _cloneFactory;
    std::unique_ptr<CDBNumericContext> _keyContext;
    std::unique_ptr<CDBNumericContext> _secondKeyContext;
    CStringMap _auxiliary;
    std::vector<std::string> _pendingRemovals;
    int32_t _statementCounter = 0;
    std::string _lastStatementName;
    uint8_t _managerFlag = 0;
    CIDBTraverseServicePtr _traverseService;
    uint8_t _spareFlag = 0;
    CDBNoLockDataPtr _dataPointer;
};

} // namespace qel
