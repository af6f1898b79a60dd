// class_a/oodb_persistence/CPrstUserBase.cpp
#include "class_a/oodb_persistence/CPrstUserBase.h"

#include "class_a/oodb_persistence/CPrstCommitWork.h"
#include "class_a/oodb_persistence/PrstModes.h"

#include "class_a/extended/CExceptionFacade.h"
#include "class_a/extended/CMasterController.h"
#include "class_a/oodb/CDBBaseException.h"
#include "class_a/oodb/CDBException.h"
#include "class_a/oodb/CDBForeignKeyClass.h"
#include "class_a/oodb/CDBRecordBatch.h"
#include "class_a/oodb/CDBResultClone.h"
#include "class_a/oodb_persistence/CIPrstAttr.h"
#include "class_a/oodb_persistence/CPrstAbstractFactory.h"
#include "class_a/oodb_persistence/CPrstContext.h"
#include "class_a/oodb_persistence/CPrstController.h"
#include "class_a/oodb_persistence/CPrstDBProxy.h"
#include "class_a/oodb_persistence/CPrstDBSession.h"
#include "class_a/oodb_persistence/CPrstException.h"
#include "class_a/oodb_persistence/CPrstFromConverter.h"
#include "class_a/oodb_persistence/CPrstID.h"
#include "class_a/oodb_persistence/CPrstMetaAbstractFactory.h"
#include "class_a/oodb_persistence/CPrstNames.h"
#include "class_a/oodb_persistence/CPrstSelectArgs.h"
#include "class_a/standard/CNumberConversion.h"

#include <utility>
#include <vector>

namespace qel {

namespace {

CPrstController* controllerOf(CPrstContext* context) {
    return context != nullptr ? context->controller() : nullptr;
}

CPrstDBSession* sessionOf(CPrstContext* context) {
    return context != nullptr ? context->session() : nullptr;
}

CPrstDBSession* sessionOf(CPrstController* controller) {
    return controller != nullptr ? controller->dbSession() : nullptr;
}

// A key column's text as a key (a plain decimal 32-bit number); false for anything else.
bool keyOf(const std::string& text, int32_t& key) {
    try {
        CPrstFromConverter<std::string, int32_t>().convert(text, key);
        return true;
    } catch (CException&) {
        return false;
    }
}

} // namespace

CPrstUserBase::CPrstUserBase(CPrstController* controller, CPrstContext* context,
                             CPrstDBSession* parentSession, CPrstID id, bool persistent,
                             bool commitOnlyWhenModified)
    : _controller(controller), _persistent(persistent), _id(std::move(id)),
      _parentSession(parentSession), _context(context),
      _commitOnlyWhenModified(commitOnlyWhenModified) {
    CPrstMetaAbstractFactory* meta = _controller != nullptr ? _controller->metaFactory() : nullptr;
    if (meta == nullptr || _parentSession == nullptr)
        QEL_THROW(CPrstException<3>, "CPrstUserBase::CPrstUserBase",
                  CMessage("Unable to initialize persistent object of type '%1'.") << _id.name(),
                  CMessage("The persistence set-up has no session to create it in."));
    _dbSession = meta->deriveSession(_parentSession);
}

CPrstUserBase::CPrstUserBase(CPrstContext* context, const CPrstID& id, bool persistent)
    : CPrstUserBase(controllerOf(context), context, sessionOf(context), CPrstID(id), persistent,
                    true) {}

CPrstUserBase::CPrstUserBase(CPrstController* controller, const CPrstID& id, bool persistent)
    : CPrstUserBase(controller, nullptr, sessionOf(controller), CPrstID(id), persistent, true) {}

CPrstUserBase::CPrstUserBase(CPrstContext* context, const std::string& className, bool multiLevel,
                             const CPrstSimpleID& simpleID, bool persistent)
    : CPrstUserBase(controllerOf(context), context, sessionOf(context),
                    CPrstID(className, multiLevel ? 1 : 0, simpleID), persistent, false) {}

CPrstUserBase::CPrstUserBase(CPrstController* controller, const std::string& className,
                             bool multiLevel, const CPrstSimpleID& simpleID, bool persistent)
    : CPrstUserBase(controller, nullptr, sessionOf(controller),
                    CPrstID(className, multiLevel ? 1 : 0, simpleID), persistent, false) {}

CPrstUserBase::CPrstUserBase(CPrstContext* context, const std::string& className, bool multiLevel,
                             const std::string& mainPrototype, bool persistent)
    : CPrstUserBase(context, className, multiLevel, CPrstSimpleID(mainPrototype, -1), persistent) {}

CPrstUserBase::CPrstUserBase(CPrstController* controller, const std::string& className,
                             bool multiLevel, const std::string& mainPrototype, bool persistent)
    : CPrstUserBase(controller, className, multiLevel, CPrstSimpleID(mainPrototype, -1),
                    persistent) {}

CPrstUserBase::CPrstUserBase(const CPrstUserBase& other)
    : CPrstUserBase(other._controller, other._context, sessionOf(other._controller), other._id,
                    other._persistent, other._commitOnlyWhenModified) {
    _levelClassNames = other._levelClassNames;
    _deleted = other._deleted;
}

CPrstUserBase::~CPrstUserBase() {
    CPrstCommitWork::forget(this);
}

const std::string& CPrstUserBase::userClassName() const {
    return _id.name();
}

// Attribute registry.

std::string CPrstUserBase::_attrKey(const std::string& table, const std::string& column) {
    std::string key;
    key.reserve(table.size() + 1 + column.size());
    key.append(table).append(1, '\\').append(column);
    return key;
}

CPrstDBProxy* CPrstUserBase::registerAttr(std::string key, CIPrstAttr* attribute,
                                          const std::string& prototype,
                                          const std::string& classLevel) {
    // A key already present is not moved from.
    const auto [entry, added] = _attributes.try_emplace(std::move(key), attribute);
    if (!added)
        QEL_THROW(CPrstException<14>, "CPrstUserBase::registerAttr",
                  CMessage("Cannot register attribute '%1' in object of type '%2'.")
                      << key << _id.name(),
                  CMessage("Attribute is already registered."));
    try {
        return _addPrototype(prototype, classLevel);
    } catch (...) {
        _attributes.erase(entry);
        throw;
    }
}

size_t CPrstUserBase::unregisterAttr(const std::string& key) {
    // One descent (erase by key walks the tree twice for the equal range).
    const auto it = _attributes.find(key);
    if (it == _attributes.end())
        return 0;
    _attributes.erase(it);
    return 1;
}

size_t CPrstUserBase::unregisterAttr(const std::string& table, const std::string& column) {
    const auto it = _attributes.find(table, column);
    if (it == _attributes.end())
        return 0;
    _attributes.erase(it);
    return 1;
}

size_t CPrstUserBase::unregisterAttr(const CIPrstAttr* attribute) {
    const auto it = _attributes.findAttribute(attribute);
    if (it == _attributes.end())
        return 0;
    _attributes.erase(it);
    return 1;
}

CIPrstAttr* CPrstUserBase::attr(const std::string& key) const {
    const auto it = _attributes.find(key);
    if (it == _attributes.end())
        QEL_THROW(CPrstException<14>, "CPrstUserBase::attr",
                  CMessage("Cannot find persistent attribute '%1'.") << key,
                  CMessage("No such attribute."));
    return it->second;
}

CIPrstAttr* CPrstUserBase::attrByColumn(const std::string& column) const {
    CIPrstAttr* found = nullptr;
    for (const auto& entry : _attributes) {
        if (entry.second->columnName() != column)
            continue;
        if (found != nullptr)
            return nullptr;
        found = entry.second;
    }
    return found;
}

void CPrstUserBase::setCascade(bool cascade) {
    for (const auto& entry : _attributes)
        entry.second->setCascade(cascade);
}

void CPrstUserBase::_addConstraints(std::string& where) {
    if (_internal)
        return;
    for (const auto& entry : _attributes)
        entry.second->addConstraint(where);
}

CPrstDBProxy* CPrstUserBase::_ensureProxy(const std::string& prototype) {
    const auto cached = _dbSession->findProxy(prototype);
    if (cached != _dbSession->proxiesEnd())
        return cached->second;
    CPrstAbstractFactory* registry = _dbSession->abstractFactory();
    if (registry == nullptr)
        QEL_THROW(CPrstException<11>, "CPrstUserBase::_ensureProxy",
                  CMessage("Unable to find a database proxy for prototype '%1'.") << prototype,
                  CMessage("The session has no prototype registry."));
    CPrstDBProxy* proxy = registry->proxy(prototype);
    _dbSession->insertProxy(prototype, proxy);
    return proxy;
}

CPrstDBProxy* CPrstUserBase::_addPrototype(const std::string& prototype,
                                           const std::string& classLevel) {
    CPrstDBProxy* proxy = _ensureProxy(prototype);
    if (_id.hasPrototype(prototype))
        return proxy;
    _id.addLevel(prototype, CPrstSimpleID(prototype, -1));
    _levelClassName(prototype) = classLevel;
    return proxy;
}

std::string& CPrstUserBase::_levelClassName(const std::string& prototype) {
    for (auto& [level, className] : _levelClassNames)
        if (level == prototype)
            return className;
    return _levelClassNames.emplace_back(prototype, std::string()).second;
}

void CPrstUserBase::setPrototypeInstance() {
    _prototypeInstance = true;
    for (const auto& entry : _attributes)
        entry.second->setDirty(false);
}

bool CPrstUserBase::isModified() const {
    for (const auto& entry : _attributes)
        if (entry.second->isDirty())
            return true;
    return false;
}

bool CPrstUserBase::needsCommit() const {
    return !_commitOnlyWhenModified || isModified();
}

// Records.

CPrstDBProxy* CPrstUserBase::_mainProxy() const {
    return (*_dbSession)[_id.simpleID().prototype()];
}

bool CPrstUserBase::_run(CPrstDBProxy* proxy, RecordOp op, const CDBClonePtr& record,
                         int32_t mode) {
    switch (op) {
    case RecordOp::Commit:
        return proxy->commit(record, mode);
    case RecordOp::Refresh:
        if (record.isValid() && !record->refreshable())
            return true;
        return proxy->refresh(record, mode);
    case RecordOp::Rollback:
        if (record.isValid() && !record->refreshable())
            return true;
        return proxy->rollback(record, mode);
    }
    return false;
}

void CPrstUserBase::_walkRecords(RecordOp op, int32_t mode) {
    _run(_mainProxy(), op, _id.simpleID().record(), mode);
    for (const auto& [prototype, level] : _id.levels()) {
        if (!_dbSession->hasProxy(prototype))
            continue;
        _run((*_dbSession)[prototype], op, level.record(), mode);
    }
    if (op == RecordOp::Commit)
        _takeStoredKeys();
}

void CPrstUserBase::_takeStoredKeys() {
    // A record stored for the first time has its key now; the identity names it.
    const auto take = [this](CPrstSimpleID& simpleID) {
        const CDBClonePtr record = simpleID.record();
        if (!record.isValid() || record->isNew() || record->isDeleted())
            return;
        const int32_t key = static_cast<int32_t>(record->primaryKey());
        if (simpleID.pk() == key)
            return;
        // A commit that fails after this gives the key back with the row.
        CPrstCommitWork::note(this, [&simpleID, old = simpleID.pk()] { simpleID.setPK(old); });
        simpleID.setPK(key);
    };
    take(_id.simpleID());
    for (auto& [prototype, level] : _id)
        take(level);
}

void CPrstUserBase::commit(int32_t argument, int32_t mode) {
    if (CPrstCommitWork::isOpen()) {
        std::vector<CIPrstAttr*> dirty;
        for (const auto& entry : _attributes)
            if (entry.second->isDirty())
                dirty.push_back(entry.second);
        CPrstCommitWork::note(this, [this, dirty, unchanged = _commitOnlyWhenModified] {
            _commitOnlyWhenModified = unchanged;
            for (CIPrstAttr* attribute : dirty)
                attribute->setDirty(true);
        });
    }
    for (const auto& entry : _attributes) {
        CIPrstAttr* attribute = entry.second;
        if (attribute->isDirty()) {
            const CDBClonePtr record = attribute->record();
            if (record.isValid()) {
                record->setModified(true);
                record->setLoaded(true);
            }
        }
        attribute->commit(argument, mode);
    }
    if (!_internal)
        for (const auto& entry : _attributes)
            entry.second->beforeWrite(mode);
    _walkRecords(RecordOp::Commit, mode);
    if (!_internal) {
        for (const auto& entry : _attributes)
            entry.second->afterWrite(argument, mode);
        _commitOnlyWhenModified = true;
        for (const auto& entry : _attributes)
            entry.second->afterCommit(argument, mode);
    }
    for (const auto& entry : _attributes)
        entry.second->setDirty(false);
}

void CPrstUserBase::refresh(int32_t argument, int32_t mode) {
    _walkRecords(RecordOp::Refresh, mode);
    _refreshAttributes(argument, mode);
    if (!_internal)
        for (const auto& entry : _attributes)
            entry.second->load(0, argument);
}

void CPrstUserBase::rollback(int32_t argument, int32_t mode) {
    _walkRecords(RecordOp::Rollback, mode);
    for (const auto& entry : _attributes)
        entry.second->rollback(argument, mode);
    if (!_internal)
        for (const auto& entry : _attributes)
            entry.second->load(1, argument);
}

void CPrstUserBase::remove() {
    for (const auto& entry : _attributes)
        entry.second->remove();
    if (_id.isMultiLevel())
        for (const auto& [prototype, level] : _id.levels()) {
            const CDBClonePtr record = level.record();
            if (record.isValid())
                record->markDeleted();
        }
    const CDBClonePtr main = _id.simpleID().record();
    if (main.isValid())
        main->markDeleted();
    _deleted = true;
}

void CPrstUserBase::_callClone(const std::string& prototype, RecordOp op, int32_t mode) {
    if (!_id.hasPrototype(prototype))
        QEL_THROW(CPrstException<14>, "CPrstUserBase::_callClone",
                  CMessage("Cannot refresh, rollback or commit a clone."),
                  CMessage("Unable to find prototype '%1'.") << prototype);
    const CDBClonePtr record = _id[prototype].record();
    _run((*_dbSession)[prototype], op, record, mode);
    if (op == RecordOp::Commit)
        _takeStoredKeys();
}

void CPrstUserBase::commitClone(const std::string& prototype) {
    for (const auto& entry : _attributes) {
        CIPrstAttr* attribute = entry.second;
        if (attribute->tableName() != prototype)
            continue;
        if (attribute->isDirty()) {
            const CDBClonePtr record = attribute->record();
            if (record.isValid()) {
                record->setModified(true);
                record->setLoaded(true);
            }
        }
        attribute->afterWrite(kPrstArgument, kPrstCloneMode);
    }
    _callClone(prototype, RecordOp::Commit, kPrstCloneMode);
    for (const auto& entry : _attributes)
        entry.second->setDirty(false);
}

void CPrstUserBase::refreshClone(const std::string& prototype) {
    _callClone(prototype, RecordOp::Refresh, kPrstCloneMode);
    for (const auto& entry : _attributes)
        if (entry.second->tableName() == prototype)
            entry.second->refresh(kPrstArgument, kPrstCloneMode);
}

void CPrstUserBase::rollbackClone(const std::string& prototype) {
    _callClone(prototype, RecordOp::Rollback, kPrstCloneMode);
    for (const auto& entry : _attributes)
        if (entry.second->tableName() == prototype)
            entry.second->rollback(kPrstArgument, kPrstCloneMode);
}

bool CPrstUserBase::setID(CPrstDBSession* session, int32_t flag, const CPrstID& id) {
    return setID(session, flag, CPrstID(id));
}

bool CPrstUserBase::setID(CPrstDBSession*, int32_t flag, CPrstID&& id) {
    _id = std::move(id);
    if (_id.isMultiLevel())
        for (const auto& [prototype, classLevel] : _levelClassNames)
            if (!_id.hasPrototype(prototype))
                _id.addLevel(prototype, CPrstSimpleID(prototype, -1));
    if (flag == 0)
        for (const auto& entry : _attributes)
            entry.second->setDirty(false);
    _postConstruction(flag);
    return true;
}

void CPrstUserBase::_resetClones() {
    for (const auto& entry : _attributes)
        entry.second->setDirty(false);
    const auto reset = [](const CDBClonePtr& record) {
        if (!record.isValid())
            return;
        record->unmarkDeleted();
        record->setModified(false);
    };
    reset(_id.simpleID().record());
    for (const auto& [prototype, level] : _id.levels())
        reset(level.record());
}

void CPrstUserBase::_setSequenceNumber(int64_t value) {
    _parentSession->facade()->setSequence(value, _id.simpleID().prototype());
}

int64_t CPrstUserBase::_nextSequenceNumber() {
    return _parentSession->facade()->nextSequence(_id.simpleID().prototype());
}

int32_t CPrstUserBase::_reserveKey() {
    return static_cast<int32_t>(
        _parentSession->facade()->reserveKey(_id.simpleID().record(), _id.simpleID().prototype()));
}

void CPrstUserBase::_beforeTableWork(int32_t value, bool flag) {
    if (_parentSession->notifyMode() == 1)
        _mainProxy()->beforeTableWork(value, flag);
}

void CPrstUserBase::_afterTableWork() {
    if (_parentSession->notifyMode() == 1)
        _mainProxy()->afterTableWork();
}

void CPrstUserBase::_afterTableFailure() {
    _mainProxy()->afterTableFailure();
}

void CPrstUserBase::_afterReload() {
    if (_parentSession->notifyMode() == 1)
        _mainProxy()->afterReload();
}

// Texts.

std::string CPrstUserBase::sqlColumn(const std::string& column) const {
    return "T." + column;
}

std::string CPrstUserBase::describe() const {
    const CPrstSimpleID& main = _id.simpleID();
    std::string text = "Class = '" + _id.name() + "' is a " +
                       (_id.isMultiLevel() ? "complex" : "simple") +
                       " class, where top level record is: <'" + main.prototype() + ":" +
                       CNumberConversion::int32ToString(main.pk()) + ">";
    if (!_id.isMultiLevel())
        return text;
    text += "\n Remaining prototypes are: <'";
    bool first = true;
    for (const auto& [prototype, level] : _id.levels()) {
        if (!first)
            text += ", ";
        first = false;
        text +=
            "<'" + level.prototype() + "', '" + CNumberConversion::int32ToString(level.pk()) + "'>";
    }
    return text;
}

std::string CPrstUserBase::describeAttributes() const {
    std::string text;
    bool first = true;
    for (const auto& [key, attribute] : _attributes) {
        if (!first)
            text += ", ";
        first = false;
        text += "<'" + attribute->key() + "' = '" + attribute->text() + "'> of type '" +
                attribute->typeTag() + "' and defined in proto '" + attribute->tableName() + "'\n" +
                attribute->describe();
    }
    return text;
}

std::string CPrstUserBase::describeAll() const {
    return describe() + "\n" + describeAttributes();
}

// Post-construction.

void CPrstUserBase::_postConstruction(int32_t) {
    try {
        _postConstructionSteps();
    } catch (CDBBaseException& e) {
        e.report(_controller->masterController()->exceptionFacade());
        throw;
    }
}

void CPrstUserBase::_postConstructionSteps() {
    const std::string& main = _id.simpleID().prototype();
    _ensureProxy(main);
    const int32_t key = _id.simpleID().pk();
    // A stored object read from its main table alone: its other levels by their keys, which
    // leaves any open select of the main table to be continued.
    if (!_id.hasAllRecords() && key != -1 && _id.simpleID().record().isValid())
        _loadMissingLevels();
    if (!_id.hasAllRecords()) {
        CPrstDBProxy* proxy = (*_dbSession)[main];
        CDBRecordBatch batch;
        if (key == -1)
            proxy->createTraverse(3, !_persistent, batch);
        else
            proxy->selectByKey(key, 3, std::string(), CPrstSelectArgs(), kPrstDBMode, batch,
                               CPrstController::defaultBatchSize);
        _id.assignRecords(batch);
        if (!_id.hasAllRecords())
            QEL_THROW(CPrstException<15>, "CPrstUserBase::_postConstruction",
                      CMessage("Failed to create enough clones to instantiate an object of type "
                               "'%1'.")
                          << _id.name(),
                      CMessage("This object requires prototype clones for '%1'.")
                          << _dbSession->proxyNamesText());
    }
    _updateMetaEntry();
    _checkPersistence();
    if (_instanceMode == 0) {
        for (const auto& entry : _attributes)
            entry.second->setFlag2(entry.second->cascade());
        for (const auto& entry : _attributes)
            entry.second->setCascade(false);
    }
    _refreshAttributes(kPrstArgument, kPrstDBMode);
    if (_instanceMode == 0)
        for (const auto& entry : _attributes)
            entry.second->setCascade(entry.second->flag2());
    if (!_internal)
        for (const auto& entry : _attributes)
            entry.second->load(3, 2);
}

void CPrstUserBase::_refreshAttributes(int32_t argument, int32_t mode) {
    // A walk begun inside another (an attribute that rebinds its owner) gives the outer one
    // back closed: the records may have changed under it.
    struct Guard {
        ColumnWalk& walk;
        ColumnWalk saved;
        ~Guard() {
            walk = saved;
            walk.record = nullptr;
        }
    } guard{_columnWalk, _columnWalk};
    _columnWalk = ColumnWalk();
    for (const auto& entry : _attributes) {
        CIPrstAttr* attribute = entry.second;
        _columnWalk.current = attribute;
        _columnWalk.kept = nullptr;
        attribute->refresh(argument, mode);
        // Whatever else a refresh did may have changed the records.
        if (_columnWalk.kept != attribute)
            _columnWalk.record = nullptr;
    }
}

void CPrstUserBase::_loadMissingLevels() {
    for (bool progress = true; progress && !_id.hasAllRecords();) {
        progress = false;
        std::vector<CDBClonePtr> held{_id.simpleID().record()};
        for (const auto& [prototype, level] : _id.levels())
            if (level.record().isValid())
                held.push_back(level.record());
        for (const CDBClonePtr& record : held) {
            if (record->foreignKeys() == nullptr)
                continue;
            for (auto& [column, value] : *record->foreignKeys()) {
                if (value.keyClass() == nullptr)
                    continue;
                const std::string& prototype = value.keyClass()->prototype();
                if (!_id.hasPrototype(prototype) || _id.recordOf(prototype).isValid())
                    continue;
                CDBClonePtr found = value.record();
                int32_t key = -1;
                if (!found.isValid()) {
                    if (!keyOf(record->get(column), key) || key <= 0)
                        continue;
                    _ensureProxy(prototype);
                    (*_dbSession)[prototype]->create(found, key, kPrstDBMode);
                }
                _id[prototype].setRecord(found);
                progress = true;
            }
        }
    }
}

void CPrstUserBase::_updateMetaEntry() {
    if (!_id.isMultiLevel())
        return;
    const CDBClonePtr meta = _id.simpleID().record();
    if (!meta.isValid() || meta->foreignKeys() == nullptr)
        return;
    for (auto& [column, value] : *meta->foreignKeys()) {
        if (value.keyClass() == nullptr)
            continue;
        const std::string& prototype = value.keyClass()->prototype();
        const CDBClonePtr level = _id.recordOf(prototype);
        const CDBClonePtr referenced = value.record();
        if (level.isValid()) {
            if (referenced != level &&
                (!referenced.isValid() || referenced->primaryKey() != level->primaryKey()))
                value.setRecord(level);
        } else if (referenced.isValid()) {
            if (!_id.hasPrototype(prototype))
                _id.addLevel(prototype, CPrstSimpleID(prototype, -1));
            _id[prototype].setRecord(referenced);
        } else {
            // A reference to a table that is no class level of this object belongs to the
            // reference attributes, which load what it names themselves.
            if (!_dbSession->hasProxy(prototype))
                continue;
            CDBClonePtr found;
            int32_t key = -1;
            if (keyOf(meta->get(column), key) && key > 0) {
                try {
                    (*_dbSession)[prototype]->create(found, key, kPrstDBMode);
                } catch (CDBException<14>& e) {
                    e.report(_controller->masterController()->exceptionFacade());
                    found = CDBClonePtr();
                }
            }
            if (!found.isValid())
                QEL_THROW(CPrstException<5>, "CPrstUserBase::_updateMetaEntry",
                          CMessage("Failed to find clone '%1.%2' when initializating foreign "
                                   "keys.")
                              << prototype << column,
                          CMessage("No such clone."));
            value.setRecord(found);
        }
        (*meta)[column] = std::to_string(value.record()->primaryKey());
        std::string classColumn;
        classColumn.reserve(column.size() + CPrstNames::clSuffix().size());
        classColumn.append(column).append(CPrstNames::clSuffix());
        (*meta)[classColumn] = _levelClassName(prototype);
        value.setStale(false);
    }
}

void CPrstUserBase::_checkPersistence() {
    if (_dbSession->proxyCount() > 1 && !_id.isMultiLevel())
        QEL_THROW(CPrstException<5>, "CPrstUserBase::_checkPersistence",
                  CMessage("Unable to initialize persistent object of type '%1'.") << _id.name(),
                  CMessage("Simple persistent class illegally refers to prototype '%1'.")
                      << _dbSession->proxyNamesText());
    // Keys start with their table: one table's attributes follow each other, and a table
    // found for the attribute before needs no second look-up.
    const std::string* found = nullptr;
    for (const auto& entry : _attributes) {
        const std::string& table = entry.second->tableName();
        if (found != nullptr && *found == table)
            continue;
        if (!_id.hasPrototype(table))
            QEL_THROW(CPrstException<14>, "CPrstUserBase::_checkPersistence",
                      CMessage("Unable to find required prototype '%1'.") << table,
                      CMessage("The definition of persistent class '%1' does not match its "
                               "persistent attributes.")
                          << _id.name());
        found = &table;
    }
}

} // namespace qel
