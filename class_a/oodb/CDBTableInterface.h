// class_a/oodb/CDBTableInterface.h
#pragma once
#include "class_a/oodb/CDBTypeStringMap.h"

#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>

namespace qel {

class CDBAbstractFactoryFacade;
class CDBErrorCodeMap;
class CDBInternalTransaction;
class CDBPrecompiledStatement;
class CDBTableInterfaceProxy;
class CDBTagSpec;

/// The base of one open table of an engine as one thread uses it: its two field maps (keys in
/// upper case), the result types of the SQL functions, and its precompiled statements by
/// name, made from tag specs by create. Belongs to one table interface proxy.
class CDBTableInterface {
public:
    /// Makes the internal transaction and the error-code map through the proxy's facade.
    CDBTableInterface(CDBTableInterfaceProxy* proxy, const CStringMap& first,
                      const CStringMap& second);
    CDBTableInterface(const CDBTableInterface&) = delete;
    CDBTableInterface& operator=(const CDBTableInterface&) = delete;
    /// Deletes the error-code map, the statements and the internal transaction.
    virtual ~CDBTableInterface();

    /// The proxy ended or restarted its transaction.
    virtual void transactionEnded() = 0;
    /// The accessor's key update is about to be committed.
    virtual void beforeCommit() = 0;
    /// True stops a numeric context's lookup at once.
    virtual bool isInterrupted(intptr_t first = 0, intptr_t second = 0) = 0;
    /// The current row's position; -1 here.
    virtual int32_t currentPosition();
    virtual int64_t tableValue1() = 0;
    virtual int64_t tableValue2() = 0;
    /// Selects a key range; 0 on success.
    virtual int32_t selectRange(const CStringMap& range) = 0;
    /// Seeks a key: 0 found, others a status.
    virtual int32_t seekKey(const std::string& key) = 0;
    /// Seeks from a key: 0 found, 2 not found, others errors.
    virtual int32_t seekKeyFrom(const std::string& key) = 0;
    virtual int32_t selectIndex(const std::string& index, int32_t value) = 0;
    /// Positions on the next row: 0 positioned, 2 none, others errors.
    virtual int32_t moveNext() = 0;
    /// Positions on the first row: 0 positioned, 2 none, others errors.
    virtual int32_t moveFirst() = 0;
    /// Whether the current row is deleted; false here.
    virtual bool isDeleted();
    /// Writes the current record: 0 when written.
    virtual int32_t writeRecord() = 0;

    /// The key formatted with "%lf".
    int32_t seekKey(double key);
    int32_t seekKeyFrom(double key);

    /// Precompiles the tag spec's statement under the name: the text with its suffix, table
    /// names and field lists, its cursor number, key list and argument types. A failed
    /// precompile throws CDBException<5>; a name already stored is logged and the new
    /// statement dropped. The argument types may be empty (the field map is used).
    bool create(const std::string& name, const CDBTagSpec& spec,
                const CStringMap& argumentTypes = CStringMap());
    /// A name not stored throws CDBException<7>.
    void deleteStmnt(const std::string& name);
    bool hasStmnt(const std::string& name) const { return _statements.count(name) != 0; }
    CDBPrecompiledStatement* findStmnt(const std::string& name) const;
    /// The cursor id a statement was made with; -1 for a name not stored.
    int32_t cursorOf(const std::string& name) const;

    /// The cursor id of a tag spec on this table. A dynamic number skips the ids of stored
    /// statements; when none is free, CDBException<5> is thrown.
    int32_t _cursorNumber(const CDBTagSpec& spec);

    const CDBTypeStringMap& firstFieldMap() const { return _firstFields; }
    const CDBTypeStringMap& secondFieldMap() const { return _secondFields; }
    /// Copied as given (keys are not upper-cased).
    void setFirstFieldMap(const CStringMap& map) { _firstFields = map; }
    void setSecondFieldMap(const CStringMap& map) { _secondFields = map; }
    const CDBTypeStringMap& functionTypes() const { return _functionTypes; }
    CDBTableInterfaceProxy* proxy() const { return _proxy; }
    CDBErrorCodeMap* errorCodeMap() const { return _errorCodes.get(); }
    void setEngineValue(void* value) { _engineValue = value; }
    void* engineValue() const { return _engineValue; }
    const std::string& tableName() const;

    /// Same number of second-map entries, and every name of this table's second map in the
    /// other's with the same tag.
    bool operator==(const CDBTableInterface& other) const;

private:
    struct Statement {
        std::unique_ptr<CDBPrecompiledStatement> statement;
        int32_t cursor;
    };

    void _insertStmnt(const std::string& name, std::unique_ptr<CDBPrecompiledStatement> statement,
                      int32_t cursor);

    CDBTypeStringMap _firstFields;
    CDBTypeStringMap _secondFields;
    CDBTypeStringMap _functionTypes;
    void* _engineValue = nullptr;
    CDBTableInterfaceProxy* _proxy;
    std::map<std::string, Statement> _statements;
    std::unique_ptr<CDBErrorCodeMap> _errorCodes;
    std::unique_ptr<CDBInternalTransaction> _internalTransaction;
    int32_t _dynamicCounter = 0;
    int32_t _currentTable = -1;
    // Cursor ids of the stored statements.
    std::multiset<int32_t> _cursorsInUse;
    CDBAbstractFactoryFacade* _factory;
};

} // namespace qel
