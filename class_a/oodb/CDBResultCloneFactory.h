// class_a/oodb/CDBResultCloneFactory.h
#pragma once
#include <memory>

namespace qel {

class CDBDataPtr;
class CDBLargeBlobMap;
class CDBResultClone;
class CDBResultPrototype;
class CDBTransactionVisitor;

/// Makes the new records of a record prototype.
class CDBResultCloneFactory {
public:
    CDBResultCloneFactory() = default;
    virtual ~CDBResultCloneFactory();

    /// A record of the prototype's table at the prototype's values, refreshable as the visitor
    /// says, with the blob map (taken over), no key and every foreign-key column at -1. The
    /// record reaches its table through its prototype's data pointer, which is the one given
    /// here. Owned by the caller (through its reference count).
    virtual CDBResultClone* create(CDBResultPrototype& prototype, CDBTransactionVisitor& visitor,
                                   std::unique_ptr<CDBLargeBlobMap> largeBlobs,
                                   const CDBDataPtr& dataPointer);
};

} // namespace qel
