// class_a/oodb_persistence/CPrstDBProxy.h
#pragma once
#include "class_a/oodb/CDBClonePtr.h"
#include "class_a/oodb/CDBSelectSpec.h"
#include "class_a/oodb/CDBTagSpecs.h"
#include "class_a/oodb/CDBTypeStringMap.h"
#include "class_a/oodb_persistence/CPrstAttrFunctor.h"
#include "class_a/oodb_persistence/CPrstReadAhead.h"
#include "class_a/oodb_persistence/CPrstTableSeqNr.h"

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace qel {

class CDBRecordBatch;
class CException;
class CPrstDBSession;
class CPrstSelectArgs;
class CStringMap;

/// The gateway of one table between persistent objects and the host's database facade: every
/// select, count, create, commit, refresh and rollback of the table's records is one facade
/// call with a standard or named statement, and every refusal of the facade becomes an
/// exception. The proxy registry of the set-up owns it; sessions cache it; it reaches the
/// facade through the session it was made on. Statements whose opening was deferred open on
/// the first operation that needs them; a statement that failed to open is refused for the
/// proxy's life without another attempt. At most one fast select is open. One thread.
class CPrstDBProxy {
public:
    using TagMap = std::map<std::string, CDBTagSpecs>;

    /// Asks the facade for the table name of the prototype.
    CPrstDBProxy(const std::string& name, const CDBTypeStringMap& columnTypes,
                 CPrstDBSession* session);
    CPrstDBProxy(const CPrstDBProxy&) = delete;
    CPrstDBProxy& operator=(const CPrstDBProxy&) = delete;
    virtual ~CPrstDBProxy();

    /// Builds and opens the table's statements; takes the counter's value as the table's
    /// sequence number. False: the table failed its write test and has no statements.
    virtual bool setUp(const CPrstTableSeqNrPtr& counter, int32_t unused, bool writeCheck,
                       CStringMap& names) = 0;
    /// Gives every column its two converters.
    virtual void bindConverters(const CDBTypeStringMap& columns) = 0;
    virtual bool isGenericTag(const std::string& tag) const = 0;
    /// Expands a generic statement for the number of arguments.
    virtual void buildGenericTagSpec(const std::string& tag, int32_t argumentCount,
                                     CDBTagSpecs& spec) = 0;
    /// The name of the generic statement's instance for the arguments, and their count.
    virtual std::string genericStatementName(const std::string& tag, const CStringMap& arguments,
                                             int32_t& argumentCount) = 0;
    virtual int32_t tableSequenceNumber() const = 0;

    // One record; a refusal throws (commit and rollback clear its modified flag first).
    bool refresh(const CDBClonePtr& record, int32_t mode);
    bool commit(const CDBClonePtr& record, int32_t mode);
    bool rollback(const CDBClonePtr& record, int32_t mode);
    /// A new record of the table.
    CDBClonePtr newRecord(bool transient);
    /// A new record of the table with those of the class levels below it, into the batch.
    bool createTraverse(int32_t levels, bool transient, CDBRecordBatch& batch);
    /// The stored record of the key into `record`; none throws CPrstNoRecordException, several
    /// a CDBException<14>, both "Cannot create persistent object instance.".
    CDBClonePtr& create(CDBClonePtr& record, int32_t key, int32_t mode);
    /// Whether the database holds a record of the key now, asked of the database itself (not
    /// of the rows read ahead); a refusal throws as create does.
    bool isStored(int32_t key, int32_t mode);
    /// Whether the failure is create's finding no record of its key (a CPrstNoRecordException):
    /// of any table and key, or of the table and key given.
    static bool foundNone(CException& e);
    static bool foundNone(CException& e, const std::string& table, int32_t key);
    /// With levels, records with their class levels; with a where text, a plain select;
    /// otherwise every record in key order, continued by selectNext.
    bool select(int32_t levels, const std::string& where, const CPrstSelectArgs& args, int32_t mode,
                CDBRecordBatch& batch, int32_t count);
    bool selectByKey(int32_t key, int32_t levels, const std::string& where,
                     const CPrstSelectArgs& args, int32_t mode, CDBRecordBatch& batch,
                     int32_t count);
    /// The next records of the open fast select, else of the last select.
    bool selectNext(CDBRecordBatch& batch, int32_t count);
    int32_t selectCount(int32_t levels, const std::string& where, const std::string& constraint,
                        int32_t mode);
    /// Runs a standard, named or generic statement; it becomes the open fast select.
    bool fastSelect(const std::string& tag, const CStringMap& arguments, int32_t count,
                    CDBRecordBatch& batch, int32_t mode, int32_t kind);
    /// Runs a named or generic statement that returns no rows (a DELETE, an UPDATE) with the
    /// arguments, in the table work when one is open; the open fast select ends.
    void execute(const std::string& tag, const CStringMap& arguments, int32_t mode);
    /// The next records of the open fast select; the facade's refusal is returned.
    bool _fastSelectNext(int32_t count, CDBRecordBatch& batch);
    /// Every row of a named statement with the arguments, paged to the end; no fast select
    /// stays open.
    CDBRecordBatch selectEvery(const std::string& tag, const CStringMap& arguments, int32_t mode);
    /// Rows read ahead for the next loads: create() of a key and fastSelect() of a statement
    /// and arguments take a matching one instead of asking the facade. A change, a refresh,
    /// a rollback or table work through this proxy drops them.
    CPrstReadAhead& readAhead() { return _readAhead; }
    /// True when the catalogue gave this table the named statement.
    bool hasStatement(const std::string& name) const { return _openTags.count(name) != 0; }
    /// Gives the table a named statement that its user makes rather than the catalogue, under
    /// the spec's tag; it opens on its first use. A name the table has keeps its statement.
    void addStatement(const CDBTagSpec& statement);
    /// A derived value (a count, a sum) into the batch; no fast select stays open.
    bool fastDerived(const std::string& tag, const CStringMap& arguments, CDBRecordBatch& batch,
                     int32_t mode);

    // Table-work notifications to the facade.
    void afterReload();
    void afterTableWork();
    void beforeTableWork(int32_t value, bool flag);
    void afterTableFailure();
    /// Whether the controller's table-group catalogue puts the table into the named group.
    bool inTableGroup(const std::string& group) const;

    CPrstDBSession* session() const { return _session; }
    const std::string& name() const { return _name; }
    const std::string& tableName() const { return _table; }
    CPrstAttrFunctor& fromFunctor() { return _from; }
    const CPrstAttrFunctor& fromFunctor() const { return _from; }
    CPrstAttrFunctor& toFunctor() { return _to; }
    const CPrstAttrFunctor& toFunctor() const { return _to; }
    const CDBTypeStringMap& columnTypes() const { return _columnTypes; }
    void setColumnTypes(const CDBTypeStringMap& types) { _columnTypes = types; }
    const std::string& createTag() const { return _createTag; }
    const std::string& traverseTag() const { return _traverseTag; }
    const TagMap& openTags() const { return _openTags; }
    const std::vector<CDBTagSpecs>& queuedTags() const { return _queuedTags; }
    const CDBSelectSpec& lastSelect() const { return _lastSelect; }
    const CDBSelectSpec& openFastSelect() const { return _openFastSelect; }
    bool isFastSelectOpen() const { return _fastSelectOpen; }
    const std::map<std::string, std::string>& failedStatements() const { return _failed; }

    /// "T.PK >= 0" or "T.PK = <key>"; with a where text "(<where>) AND (<condition>)".
    static std::string _whereClause(int32_t key, const std::string& where);

protected:
    void setCreateTag(const std::string& tag) { _createTag = tag; }
    void setTraverseTag(const std::string& tag) { _traverseTag = tag; }
    /// Files the spec under its name unless one is filed there; the entry counts as registered.
    void _registerTag(const CDBTagSpecs& spec);
    void _queueTag(const CDBTagSpecs& spec) { _queuedTags.push_back(spec); }
    /// True when the facade has the statement open or opens it now.
    bool _openStatement(CDBTagSpecs& spec);
    void _openQueuedStatements();

private:
    /// Up to `count` records of the key through the create statement; a refusal throws from
    /// the method named.
    void _selectKey(int32_t key, int32_t mode, int32_t count, CDBRecordBatch& batch,
                    const char* method);
    bool _select(int32_t key, const std::string& where, int32_t mode, CDBRecordBatch& batch,
                 int32_t count);
    bool _selectTraverse(int32_t key, int32_t levels, const std::string& where,
                         const CPrstSelectArgs& args, int32_t mode, int32_t count,
                         CDBRecordBatch& batch);
    int32_t _selectCount(int32_t key, const std::string& where, int32_t mode);
    int32_t _selectCountTraverse(int32_t key, int32_t levels, const std::string& where,
                                 const std::string& constraint, int32_t mode);
    bool _selectNext(CDBRecordBatch& batch, int32_t count);
    int32_t _getCountResult(CDBRecordBatch batch) const;
    /// The registered statement of that name, in place.
    CDBTagSpecs& _findFbTag(const std::string& name);
    /// The statement's name: the tag, or the generic statement's name (valid until the next call).
    const std::string& _resolveStatement(const std::string& tag, const CStringMap& arguments);
    /// Whether setting the values of the arguments in turn in the held map gives what assigning
    /// the map gives.
    static bool _sameKeys(const CStringMap& held, const CStringMap& arguments);
    /// fastSelect in the spec's place.
    bool _fastSelect(CDBSelectSpec& spec, const std::string& tag, const CStringMap& arguments,
                     int32_t count, CDBRecordBatch& batch, int32_t mode, int32_t kind);
    /// Gives the spec the arguments, setting the values in place when the keys are the same.
    static void _setArguments(CDBSelectSpec& spec, const CStringMap& arguments);
    bool _openGeneric(const std::string& tag, const std::string& name, int32_t argumentCount);
    bool _openNamed(const std::string& name);
    /// Keeps what the thread's exception facade holds as the reason the statement is refused.
    void _recordFailure(const std::string& name);
    CDBSelectSpec _traverseSpec(int32_t key, const std::string& where,
                                const std::string& constraint, int32_t kind) const;
    std::string _keyText(const CDBClonePtr& record) const;
    /// The reason, with what the facade said of its failure when it says.
    CMessage _failure(CMessage reason) const;
    /// What the facade said of its failure, or that the operation failed.
    CMessage _failure() const;

    CDBTypeStringMap _columnTypes;
    CPrstDBSession* _session;
    std::string _name;
    std::string _table;
    std::string _createTag;
    CPrstAttrFunctor _from;
    CPrstAttrFunctor _to;
    std::string _traverseTag;
    CDBSelectSpec _lastSelect;
    CDBSelectSpec _openFastSelect;
    /// The last statement without rows, whose strings and pairs the next one reuses.
    CDBSelectSpec _executeSpec;
    /// The same of the last selectEvery.
    CDBSelectSpec _everySpec;
    TagMap _openTags;
    bool _queuedOpened = false;
    std::vector<CDBTagSpecs> _queuedTags;
    bool _fastSelectOpen = false;
    // The open fast select was a result read ahead: nothing follows it.
    std::map<std::string, std::string> _failed;
    CPrstReadAhead _readAhead;
    std::string _genericName; // the last generic statement resolved
};

} // namespace qel
