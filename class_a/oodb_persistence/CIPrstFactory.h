// class_a/oodb_persistence/CIPrstFactory.h
#pragma once
#include "class_a/oodb/CDBClonePtr.h"
#include "class_a/oodb_persistence/CIPrstUserClassPrototype.h"

#include <cstdint>
#include <string>

namespace qel {

/// Creation, loading and selection of the objects of class T by persistent class name: the
/// name (for selectTraverse the name in the id) picks the concrete class's prototype, which
/// gets the remaining arguments unchanged and whose result is returned unchanged.
template <class T> class CIPrstFactory {
public:
    using ObjectListPtr = typename CIPrstUserClassPrototype<T>::ObjectListPtr;

    virtual T* create(const std::string& className, const CPrstID& id, T* target) const = 0;
    virtual T* createFromRecord(const std::string& className, CDBClonePtr record,
                                CDBRecordBatch& levels, T* target) const = 0;
    virtual T* createNew(const std::string& className, const std::string& prototype,
                         uint8_t multiLevel, T* target) const = 0;
    virtual T* createBySimpleID(const std::string& className, const CPrstSimpleID& id,
                                T* target) const = 0;
    virtual uint32_t selectCount(const std::string& className, const CPrstSimpleID& id,
                                 const std::string& where, const std::string& constraint,
                                 int32_t depth, T* requester, int32_t mode) const = 0;
    virtual ObjectListPtr select(const std::string& className, const CPrstSimpleID& id,
                                 const std::string& where, const CPrstSelectArgs& args,
                                 int32_t depth, T* requester, int32_t mode,
                                 int32_t pageSize) const = 0;
    virtual ObjectListPtr selectNext(const std::string& className, T* requester,
                                     int32_t count) const = 0;
    virtual ObjectListPtr fastSelect(const std::string& className, const std::string& tag,
                                     const std::string& prototype, const CPrstSimpleID& id,
                                     const CStringMap& arguments, T* requester, int32_t count,
                                     int32_t mode, int32_t further) const = 0;
    virtual ObjectListPtr fastSelectNext(const std::string& className, const CPrstSimpleID& id,
                                         T* requester, int32_t count) const = 0;
    virtual ObjectListPtr selectTraverse(const CPrstID& id, const std::string& where,
                                         const CPrstSelectArgs& args, int32_t depth,
                                         T* requester, int32_t mode) const = 0;
    virtual ~CIPrstFactory() = default;
};

} // namespace qel
