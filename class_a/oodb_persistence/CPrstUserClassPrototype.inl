// class_a/oodb_persistence/CPrstUserClassPrototype.inl
// The members of CPrstUserClassPrototype, for the units that register a prototype.
#pragma once
#include "class_a/oodb/CDBRecordBatch.h"
#include "class_a/oodb/CDBResultClone.h"
#include "class_a/oodb/CDBResultPrototype.h"
#include "class_a/oodb/CDBTagNames.h"
#include "class_a/oodb_persistence/CIPrstUserClassPrototype.h"
#include "class_a/oodb_persistence/CPrstController.h"
#include "class_a/oodb_persistence/CPrstDBProxy.h"
#include "class_a/oodb_persistence/CPrstDBSession.h"
#include "class_a/oodb_persistence/CPrstException.h"
#include "class_a/oodb_persistence/CPrstID.h"
#include "class_a/oodb_persistence/CPrstIDFactory.h"
#include "class_a/oodb_persistence/CPrstSelectArgs.h"
#include "class_a/oodb_persistence/CPrstSimpleID.h"
#include "class_a/oodb_persistence/CPrstUserBase.h"
#include "class_a/oodb_persistence/CPrstUserClassPrototype.h"
#include "class_a/oodb_persistence/PrstModes.h"
#include "class_a/standard/CException.h"
#include "class_a/standard/CMessage.h"
#include "class_a/standard/CStringMap.h"

#include <memory>
#include <string>
#include <type_traits>
#include <utility>

namespace qel {

template <class USER_CLASS, class USER_DERIVED>
USER_CLASS* CPrstUserClassPrototype<USER_CLASS, USER_DERIVED>::create(const CPrstID& id,
                                                                      USER_CLASS* object) {
    if (!id.isMultiLevel())
        return this->createBySimpleID(id.simpleID(), object);
    if (id.simpleID().pk() == -1)
        return this->createNew(id.simpleID().prototype(), 1, object);
    if (id.hasAllRecords()) {
        std::unique_ptr<USER_CLASS> made;
        USER_CLASS* result = _createIf(id, object, made);
        result->setPersistent(true);
        result->setID(_session, 0, id);
        (void)made.release();
        return result;
    }
    CPrstDBProxy* proxy = (*_session)[id.simpleID().prototype()];
    CDBRecordBatch batch;
    proxy->selectByKey(id.simpleID().pk(), 1, std::string(), CPrstSelectArgs(), kPrstDBMode, batch,
                       CPrstController::defaultBatchSize);
    // The traversing select brings the records of further levels along; only records of
    // the main level match the key.
    uint32_t matches = 0;
    for (const CDBClonePtr& record : batch)
        if (_prototypeOf(record) == id.simpleID().prototype())
            ++matches;
    if (matches != 1)
        QEL_THROW(CPrstException<14>, "CPrstDBProxy::create",
                  CMessage("Cannot create persistent object instance."),
                  CMessage("Database inconsistency with %1 matches for <%2,%3>.")
                      << matches << id.simpleID().prototype() << id.simpleID().pk());
    return _createFromRecords(id.simpleID(), 1, 0, batch, object);
}

template <class USER_CLASS, class USER_DERIVED>
USER_CLASS* CPrstUserClassPrototype<USER_CLASS, USER_DERIVED>::createFromRecord(
    CDBClonePtr record, CDBRecordBatch& levels, USER_CLASS* object) {
    CDBRecordBatch batch;
    batch.push_back(record);
    const CPrstSimpleID main(_prototypeOf(record), static_cast<int32_t>(record->primaryKey()),
                             record);
    batch.append(levels);
    return _createFromRecords(main, 1, 0, batch, object);
}

template <class USER_CLASS, class USER_DERIVED>
USER_CLASS* CPrstUserClassPrototype<USER_CLASS, USER_DERIVED>::createNew(
    const std::string& prototype, uint8_t multiLevel, USER_CLASS* object) {
    CPrstDBProxy* proxy = (*_session)[prototype];
    CDBRecordBatch batch;
    const bool transient = object != nullptr && !object->isPersistent();
    if (multiLevel != 0) {
        proxy->createTraverse(CDBTagNames::traverseLevel(), transient, batch);
    } else {
        batch.push_back(proxy->newRecord(transient));
    }
    return _createFromRecords(CPrstSimpleID(prototype, -1), multiLevel, 1, batch, object);
}

template <class USER_CLASS, class USER_DERIVED>
USER_CLASS*
CPrstUserClassPrototype<USER_CLASS, USER_DERIVED>::createBySimpleID(const CPrstSimpleID& id,
                                                                    USER_CLASS* object) {
    CPrstDBProxy* proxy = (*_session)[id.prototype()];
    CDBRecordBatch batch;
    if (id.pk() == -1) {
        const bool transient = object != nullptr && !object->isPersistent();
        batch.push_back(proxy->newRecord(transient));
        return _createFromRecords(id, 0, 1, batch, object);
    }
    CDBClonePtr record;
    batch.push_back(proxy->create(record, id.pk(), kPrstDBMode));
    return _createFromRecords(id, 0, 0, batch, object);
}

template <class USER_CLASS, class USER_DERIVED>
uint32_t CPrstUserClassPrototype<USER_CLASS, USER_DERIVED>::selectCount(
    const CPrstSimpleID& id, const std::string& where, const std::string& constraint, int32_t depth,
    USER_CLASS* requester, int32_t mode) {
    _selectionID = id;
    _selectionMultiLevel = depth > 1 ? 1 : 0;
    CPrstDBProxy* proxy = (*_session)[id.prototype()];
    std::string constraints = constraint;
    if (requester != nullptr)
        requester->_addConstraints(constraints);
    return static_cast<uint32_t>(
        proxy->selectCount(depth > 0 ? depth - 1 : 0, where, constraints, mode));
}

template <class USER_CLASS, class USER_DERIVED>
auto CPrstUserClassPrototype<USER_CLASS, USER_DERIVED>::select(const CPrstSimpleID& id,
                                                               const std::string& where,
                                                               const CPrstSelectArgs& args,
                                                               int32_t depth, USER_CLASS* requester,
                                                               int32_t mode, int32_t pageSize)
    -> ObjectListPtr {
    auto list = std::make_unique<ObjectList>();
    _selectionID = id;
    CPrstDBProxy* proxy = (*_session)[id.prototype()];
    CDBRecordBatch batch;
    const CPrstSelectArgs extended = _constrained(args, requester);
    const int32_t levels = depth > 0 ? depth - 1 : 0;
    // Records fetched over class levels make multi-level identities, also in the pages
    // that follow.
    _selectionMultiLevel = levels > 0 ? 1 : 0;
    if (id.pk() == -1) {
        proxy->select(levels, where, extended, mode, batch, pageSize);
        _extractObjects(id, _selectionMultiLevel, 0, batch, requester, *list);
    } else {
        proxy->selectByKey(id.pk(), levels, where, extended, mode, batch, pageSize);
        _appendOne(*list, id, _selectionMultiLevel, batch,
                   _instanceFor(requester, id, _selectionMultiLevel));
    }
    return list;
}

template <class USER_CLASS, class USER_DERIVED>
auto CPrstUserClassPrototype<USER_CLASS, USER_DERIVED>::selectNext(USER_CLASS* requester,
                                                                   int32_t count) -> ObjectListPtr {
    auto list = std::make_unique<ObjectList>();
    CPrstDBProxy* proxy = (*_session)[_selectionID.prototype()];
    CDBRecordBatch batch;
    proxy->selectNext(batch, count);
    _extractObjects(_selectionID, _selectionMultiLevel, 0, batch, requester, *list);
    return list;
}

template <class USER_CLASS, class USER_DERIVED>
auto CPrstUserClassPrototype<USER_CLASS, USER_DERIVED>::fastSelect(
    const std::string& tag, const std::string& prototype, const CPrstSimpleID& id,
    const CStringMap& arguments, USER_CLASS* requester, int32_t count, int32_t mode,
    int32_t further) -> ObjectListPtr {
    auto list = std::make_unique<ObjectList>();
    CPrstDBProxy* proxy = (*_session)[prototype];
    CDBRecordBatch batch;
    proxy->fastSelect(tag, arguments, count, batch, mode, further);
    _extractObjects(id, 0, 0, batch, requester, *list);
    _fastSelectTag = tag;
    _fastSelectTable = prototype;
    return list;
}

template <class USER_CLASS, class USER_DERIVED>
void CPrstUserClassPrototype<USER_CLASS, USER_DERIVED>::fastSelectRecords(
    const std::string& tag, const std::string& prototype, const CStringMap& arguments,
    int32_t count, int32_t mode, int32_t further, CDBRecordBatch& records) {
    (*_session)[prototype]->fastSelect(tag, arguments, count, records, mode, further);
    _fastSelectTag = tag;
    _fastSelectTable = prototype;
}

template <class USER_CLASS, class USER_DERIVED>
bool CPrstUserClassPrototype<USER_CLASS, USER_DERIVED>::bindNext(const CPrstSimpleID& main,
                                                                 const CDBRecordBatch& records,
                                                                 size_t& next, USER_CLASS& target) {
    CDBRecordBatch objectRecords;
    if (!_extractPersist(main.prototype(), records, next, objectRecords))
        return false;
    target._releaseReferences();
    _createFromRecords(main, 0, 0, objectRecords, &target);
    return true;
}

template <class USER_CLASS, class USER_DERIVED>
auto CPrstUserClassPrototype<USER_CLASS, USER_DERIVED>::fastSelectNext(const CPrstSimpleID& id,
                                                                       USER_CLASS* requester,
                                                                       int32_t count)
    -> ObjectListPtr {
    auto list = std::make_unique<ObjectList>();
    if (_fastSelectTable.empty())
        return list;
    CPrstDBProxy* proxy = (*_session)[_fastSelectTable];
    CDBRecordBatch batch;
    proxy->_fastSelectNext(count, batch);
    _extractObjects(id, 0, 0, batch, requester, *list);
    return list;
}

template <class USER_CLASS, class USER_DERIVED>
void CPrstUserClassPrototype<USER_CLASS, USER_DERIVED>::fastSelectNextRecords(
    int32_t count, CDBRecordBatch& records) {
    if (!_fastSelectTable.empty())
        (*_session)[_fastSelectTable]->_fastSelectNext(count, records);
}

template <class USER_CLASS, class USER_DERIVED>
auto CPrstUserClassPrototype<USER_CLASS, USER_DERIVED>::selectTraverse(
    const CPrstID& id, const std::string& where, const CPrstSelectArgs& args, int32_t depth,
    USER_CLASS* requester, int32_t mode) -> ObjectListPtr {
    if (!id.isMultiLevel())
        return this->select(id.simpleID(), where, args, depth, requester, mode,
                            CPrstController::defaultBatchSize);
    auto list = std::make_unique<ObjectList>();
    CPrstDBProxy* proxy = (*_session)[id.simpleID().prototype()];
    CDBRecordBatch batch;
    const CPrstSelectArgs extended = _constrained(args, requester);
    if (id.simpleID().pk() == -1) {
        proxy->select(depth, where, extended, mode, batch, CPrstController::defaultBatchSize);
        _extractObjects(id.simpleID(), 1, 0, batch, requester, *list);
    } else {
        proxy->selectByKey(id.simpleID().pk(), depth, where, extended, mode, batch,
                           CPrstController::defaultBatchSize);
        USER_CLASS* instance = requester == nullptr ? nullptr : _newInstance(requester, id);
        _appendOne(*list, id.simpleID(), 1, batch, instance);
    }
    return list;
}

template <class USER_CLASS, class USER_DERIVED>
void CPrstUserClassPrototype<USER_CLASS, USER_DERIVED>::_extractObjects(
    const CPrstSimpleID& main, uint8_t multiLevel, int32_t keepMarks, const CDBRecordBatch& records,
    USER_CLASS* requester, ObjectList& list) {
    CDBRecordBatch objectRecords;
    const size_t before = list.size();
    size_t next = 0;
    try {
        while (_extractPersist(main.prototype(), records, next, objectRecords)) {
            _appendOne(list, main, multiLevel, objectRecords,
                       _instanceFor(requester, main, multiLevel), keepMarks);
            objectRecords.clear();
        }
    } catch (...) {
        while (list.size() > before) {
            delete list.back();
            list.pop_back();
        }
        throw;
    }
}

template <class USER_CLASS, class USER_DERIVED>
bool CPrstUserClassPrototype<USER_CLASS, USER_DERIVED>::_extractPersist(
    const std::string& mainPrototype, CDBRecordBatch& remaining, CDBRecordBatch& objectRecords) {
    size_t next = 0;
    if (!_extractPersist(mainPrototype, remaining, next, objectRecords))
        return false;
    remaining.erase(remaining.begin(), remaining.begin() + static_cast<std::ptrdiff_t>(next));
    return true;
}

template <class USER_CLASS, class USER_DERIVED>
bool CPrstUserClassPrototype<USER_CLASS, USER_DERIVED>::_extractPersist(
    const std::string& mainPrototype, const CDBRecordBatch& records, size_t& next,
    CDBRecordBatch& objectRecords) {
    if (next >= records.size())
        return false;
    const std::string& first = _prototypeOf(records[next]);
    if (first != mainPrototype)
        QEL_THROW(CPrstException<16>,
                  "CPrstUserClassPrototype<USER_CLASS,USER_DERIVED>::_extractPersist",
                  CMessage("Cannot extract next clones."),
                  CMessage("Clone inherits prototype '%1', should inherit '%2'.")
                      << first << mainPrototype);
    objectRecords.push_back(records[next]);
    for (++next; next < records.size() && _prototypeOf(records[next]) != mainPrototype; ++next)
        objectRecords.push_back(records[next]);
    return true;
}

template <class USER_CLASS, class USER_DERIVED>
USER_CLASS* CPrstUserClassPrototype<USER_CLASS, USER_DERIVED>::_createFromRecords(
    const CPrstSimpleID& main, uint8_t multiLevel, int32_t keepMarks, const CDBRecordBatch& records,
    USER_CLASS* object) {
    CPrstID id = _idFactory.build(_className, multiLevel != 0, main, records);
    std::unique_ptr<USER_CLASS> made;
    USER_CLASS* result = _createIf(id, object, made);
    // An object whose class spans several levels gets a multi-level identity also from a
    // select of its main table alone; its post-construction loads the other levels.
    if (multiLevel == 0 && result->id().isMultiLevel())
        id.setMultiLevel(true);
    if (made != nullptr)
        result->setPersistent(true);
    result->setID(_session, keepMarks, std::move(id));
    (void)made.release();
    return result;
}

template <class USER_CLASS, class USER_DERIVED>
USER_CLASS*
CPrstUserClassPrototype<USER_CLASS, USER_DERIVED>::_createIf(const CPrstID& id, USER_CLASS* object,
                                                             std::unique_ptr<USER_CLASS>& made) {
    if (object != nullptr)
        return object;
    made.reset(CPrstCreationForm<USER_DERIVED>::make(_session->controller(), id));
    if (made == nullptr)
        QEL_THROW(CPrstException<15>, "CPrstUserClassPrototype<USER_CLASS,USER_DERIVED>::_createIf",
                  CMessage("Cannot create an instance of persistent class '%1'.") << _className,
                  CMessage("Persistent object is not default constructible."));
    return made.get();
}

template <class USER_CLASS, class USER_DERIVED>
void CPrstUserClassPrototype<USER_CLASS, USER_DERIVED>::_appendOne(
    ObjectList& list, const CPrstSimpleID& main, uint8_t multiLevel, const CDBRecordBatch& records,
    USER_CLASS* instance, int32_t keepMarks) {
    std::unique_ptr<USER_CLASS> owned(instance);
    USER_CLASS* object = _createFromRecords(main, multiLevel, keepMarks, records, instance);
    (void)owned.release();
    list.push_back(object);
}

template <class USER_CLASS, class USER_DERIVED>
CPrstSelectArgs
CPrstUserClassPrototype<USER_CLASS, USER_DERIVED>::_constrained(const CPrstSelectArgs& args,
                                                                USER_CLASS* requester) const {
    CPrstSelectArgs copy(args);
    if (requester != nullptr) {
        std::string where = copy.where();
        requester->_addConstraints(where);
        copy.setWhere(where);
    }
    return copy;
}

template <class USER_CLASS, class USER_DERIVED>
USER_CLASS* CPrstUserClassPrototype<USER_CLASS, USER_DERIVED>::_instanceFor(
    USER_CLASS* requester, const CPrstSimpleID& main, uint8_t multiLevel) {
    if (requester == nullptr)
        return nullptr;
    const CPrstID id(requester->userClassName(), multiLevel, main);
    return _newInstance(requester, id);
}

template <class USER_CLASS, class USER_DERIVED>
USER_CLASS* CPrstUserClassPrototype<USER_CLASS, USER_DERIVED>::_newInstance(USER_CLASS* requester,
                                                                            const CPrstID& id) {
    if constexpr (requires { requester->_newInstance(id, true); }) {
        auto* made = requester->_newInstance(id, requester->isPersistent());
        // A level below the persistent interface gets its instances as the interface's.
        if constexpr (std::is_convertible_v<decltype(made), USER_CLASS*>) {
            return made;
        } else {
            auto* level = dynamic_cast<USER_CLASS*>(made);
            if (level == nullptr)
                delete made;
            return level;
        }
    } else {
        return nullptr;
    }
}

template <class USER_CLASS, class USER_DERIVED>
const std::string&
CPrstUserClassPrototype<USER_CLASS, USER_DERIVED>::_prototypeOf(const CDBClonePtr& record) {
    return record->prototype() != nullptr ? record->prototype()->name() : record->tableName();
}

} // namespace qel
