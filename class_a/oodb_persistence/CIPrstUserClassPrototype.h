// class_a/oodb_persistence/CIPrstUserClassPrototype.h
#pragma once
#include "class_a/oodb/CDBClonePtr.h"
#include "class_a/oodb_persistence/CIPrstUserClassPrototypeBase.h"

#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <string>

namespace qel {

class CDBRecordBatch;
class CPrstID;
class CPrstSelectArgs;
class CPrstSimpleID;
class CStringMap;

/// How the objects of level T are made, loaded and selected, whichever concrete class of T the
/// records belong to. The requesting object is the one the caller runs the operation on: its
/// attributes add their constraints, and new objects are made through it. A target, when given,
/// is filled and returned instead of a new object. Every selection returns a new list that the
/// caller owns (the objects in it too); nothing found gives an empty list, never none.
template <class T> class CIPrstUserClassPrototype : public CIPrstUserClassPrototypeBase {
public:
    using ObjectList = std::deque<T*>;
    using ObjectListPtr = std::unique_ptr<ObjectList>;

    ~CIPrstUserClassPrototype() override = default;

    /// Key -1: a new object with new records; else the one stored record of the key.
    virtual T* create(const CPrstID& id, T* target) = 0;
    /// An object bound to a fetched record and the records of its further levels.
    virtual T* createFromRecord(CDBClonePtr record, CDBRecordBatch& levels, T* target) = 0;
    /// An object with new records, one per class level when multi-level.
    virtual T* createNew(const std::string& prototype, uint8_t multiLevel, T* target) = 0;
    virtual T* createBySimpleID(const CPrstSimpleID& id, T* target) = 0;
    virtual uint32_t selectCount(const CPrstSimpleID& id, const std::string& where,
                                 const std::string& constraint, int32_t depth, T* requester,
                                 int32_t mode) = 0;
    virtual ObjectListPtr select(const CPrstSimpleID& id, const std::string& where,
                                 const CPrstSelectArgs& args, int32_t depth, T* requester,
                                 int32_t mode, int32_t pageSize) = 0;
    /// Up to count further objects of the last select.
    virtual ObjectListPtr selectNext(T* requester, int32_t count) = 0;
    virtual ObjectListPtr fastSelect(const std::string& tag, const std::string& prototype,
                                     const CPrstSimpleID& id, const CStringMap& arguments,
                                     T* requester, int32_t count, int32_t mode,
                                     int32_t further) = 0;
    /// The records of a fast select (its rows for count objects), no object made of them.
    virtual void fastSelectRecords(const std::string& tag, const std::string& prototype,
                                   const CStringMap& arguments, int32_t count, int32_t mode,
                                   int32_t further, CDBRecordBatch& records) = 0;
    /// Binds the target (the caller's) to the run of records from `next` on, as fastSelect
    /// makes an object of that run, and moves `next` past it; false when none is left. The
    /// target lets go of what it held for its records before, so it reads as a new object.
    virtual bool bindNext(const CPrstSimpleID& main, const CDBRecordBatch& records, size_t& next,
                          T& target) = 0;
    /// Up to count further objects of the last fast select; empty when none ran.
    virtual ObjectListPtr fastSelectNext(const CPrstSimpleID& id, T* requester,
                                         int32_t count) = 0;
    /// The records of up to count further objects of the last fast select; none when none ran.
    virtual void fastSelectNextRecords(int32_t count, CDBRecordBatch& records) = 0;
    /// A select over the class levels of a multi-level identity, in pages of the default size.
    virtual ObjectListPtr selectTraverse(const CPrstID& id, const std::string& where,
                                         const CPrstSelectArgs& args, int32_t depth,
                                         T* requester, int32_t mode) = 0;
};

} // namespace qel
