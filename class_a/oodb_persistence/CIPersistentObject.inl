// class_a/oodb_persistence/CIPersistentObject.inl
// The members of CIPersistentObject, for the units that compile it for a record class: the
// class's own source, which declares the instantiation, and the tests' record classes.
#pragma once
#include "class_a/oodb_persistence/CIPersistentObject.h"

namespace qel {

template <class T>
T* CIPersistentObject<T>::loadEntry(int32_t key) {
    return load(key);
}

template <class T>
uint32_t CIPersistentObject<T>::selectCount(const std::string& where, const std::string& constraint,
                                            int32_t mode, int32_t depth) {
    return _factory().selectCount(userClassName(), CPrstSimpleID(_prototype(), -1), where,
                                  constraint, depth, _self(), mode);
}

template <class T>
typename CIPersistentObject<T>::ObjectListPtr CIPersistentObject<T>::query(CIQuery& q) {
    q.onStart();
    ObjectListPtr list = select(q.whereText(), q.arguments(), q.mode(), q.limit(), q.pageSize());
    if (list == nullptr)
        list = std::make_unique<ObjectList>();
    if (list->empty()) {
        q.onNoRows();
        q.afterNoRows();
    } else {
        q.setPosition(static_cast<int32_t>(list->size()), _lastKey(*list));
    }
    q.setStarted();
    const auto rows = static_cast<int32_t>(list->size());
    // A page that is full already gets nothing more (a count of -1 would be a whole page).
    if (q.wantMore(rows) && q.pageSize() - rows > 0) {
        ObjectListPtr more = queryNext(q, q.pageSize() - rows);
        if (more != nullptr) {
            list->insert(list->end(), more->begin(), more->end());
            more->clear();
        }
    }
    return list;
}

template <class T>
typename CIPersistentObject<T>::ObjectListPtr
CIPersistentObject<T>::select(const std::string& where, const CPrstSelectArgs& args, int32_t mode,
                              int32_t depth, int32_t pageSize) {
    return _factory().select(userClassName(), CPrstSimpleID(_prototype(), -1), where, args, depth,
                             _self(), mode, pageSize);
}

template <class T>
typename CIPersistentObject<T>::ObjectListPtr CIPersistentObject<T>::queryNext(CIQuery& q,
                                                                               int32_t count) {
    if (count == -1)
        count = q.pageSize();
    if (!q.isStarted())
        return query(q);
    ObjectListPtr list = selectNext(count);
    if (list != nullptr && !list->empty()) {
        q.setPosition(static_cast<int32_t>(list->size()), _lastKey(*list));
        return list;
    }
    if (q.restartWhenExhausted()) {
        _deleteAll(list);
        return query(q);
    }
    return list;
}

template <class T>
typename CIPersistentObject<T>::ObjectListPtr CIPersistentObject<T>::selectNext(int32_t count) {
    return _factory().selectNext(userClassName(), _self(), count);
}

template <class T>
T* CIPersistentObject<T>::load(int32_t key) {
    return loadByID(CPrstID(userClassName(), id().isMultiLevel(), CPrstSimpleID(_prototype(), key)),
                    nullptr);
}

template <class T>
T* CIPersistentObject<T>::loadByID(const CPrstID& identity, T* target) {
    std::unique_ptr<T> made;
    if (target == nullptr) {
        made.reset(_newInstance(identity, isPersistent()));
        target = made.get();
    }
    T* result = _factory().create(userClassName(), identity, target);
    (void)made.release();
    return result;
}

template <class T>
T* CIPersistentObject<T>::createNew(T* target) {
    std::unique_ptr<T> made;
    if (target == nullptr) {
        made.reset(_newInstance(isPersistent()));
        made->setInstanceMode(0);
        target = made.get();
    }
    T* result = _factory().createNew(userClassName(), _prototype(), 0, target);
    (void)made.release();
    return result;
}

template <class T>
typename CIPersistentObject<T>::ObjectListPtr
CIPersistentObject<T>::selectAllGeneric(int32_t count, int32_t instanceMode, int32_t mode) {
    return fastSelect(allTag(), CStringMap(false), instanceMode, mode, count);
}

template <class T>
T* CIPersistentObject<T>::selectFirst(int32_t mode) {
    return _first(fastSelect(CDBTagNames::selectPkLowerBound(), CStringMap(false),
                             kPrstInstanceMode, mode, CPrstController::defaultBatchSize));
}

template <class T>
T* CIPersistentObject<T>::selectLast(int32_t mode) {
    return _first(fastSelect(CDBTagNames::selectPkUpperBound(), CStringMap(false),
                             kPrstInstanceMode, mode, CPrstController::defaultBatchSize));
}

template <class T>
T* CIPersistentObject<T>::selectByKey(int32_t key, int32_t mode) {
    CStringMap arguments(false);
    arguments.setLong("PK", key);
    return _first(fastSelect(CDBTagNames::selectWithPrimaryKey(), arguments, kPrstInstanceMode,
                             mode, CPrstController::defaultBatchSize));
}

template <class T>
typename CIPersistentObject<T>::ObjectListPtr
CIPersistentObject<T>::fastSelect(const std::string& tag, const CStringMap& arguments,
                                  int32_t instanceMode, int32_t mode, int32_t count) {
    setInstanceMode(instanceMode);
    return _factory().fastSelect(userClassName(), tag, _prototype(), id().simpleID(), arguments,
                                 _self(), count, mode, 2);
}

template <class T>
void CIPersistentObject<T>::fastSelectRecords(const std::string& tag, const CStringMap& arguments,
                                              int32_t mode, int32_t count,
                                              CDBRecordBatch& records) {
    _factory().fastSelectRecords(userClassName(), tag, _prototype(), arguments, count, mode, 2,
                                 records);
}

template <class T>
void CIPersistentObject<T>::fastSelectNextRecords(int32_t count, CDBRecordBatch& records) {
    _factory().fastSelectNextRecords(userClassName(), count, records);
}

template <class T>
typename CIPersistentObject<T>::ObjectListPtr CIPersistentObject<T>::fastSelectNext(int32_t count) {
    return _factory().fastSelectNext(userClassName(), id().simpleID(), _self(), count);
}

template <class T>
T* CIPersistentObject<T>::_first(ObjectListPtr list) {
    if (list == nullptr || list->empty())
        return nullptr;
    T* first = list->front();
    list->pop_front();
    _deleteAll(list);
    return first;
}

template <class T>
void CIPersistentObject<T>::_deleteAll(ObjectListPtr& list) {
    if (list == nullptr)
        return;
    for (T* object : *list)
        delete object;
    list->clear();
}

} // namespace qel
