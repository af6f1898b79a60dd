// class_a/oodb/CDBLargeBlob.h
#pragma once
#include "class_a/standard/CConstructorDeepCopyPolicy.h"
#include "class_a/standard/CGeneralPtr.h"
#include "class_a/standard/CLockProxy.h"
#include "class_a/standard/CNoMethodLockPolicy.h"
#include "class_a/standard/CNoObjectLockPolicy.h"
#include "class_a/standard/CSTOwnerPolicy.h"

#include <cstddef>
#include <cstdint>
#include <memory>

namespace qel {

class CDBBlobSegment;
class CDBFieldInterface;

/// A large value (byte string) of one column, implemented by the database engine.
class CDBLargeBlob {
public:
    /// Storage kind of a blob whose bytes live in its own segment.
    static constexpr int32_t kInline = 1;

    CDBLargeBlob() = default;
    CDBLargeBlob(const CDBLargeBlob&) = default;
    CDBLargeBlob& operator=(const CDBLargeBlob&) = default;
    virtual ~CDBLargeBlob();

    /// kInline when segment() holds all the bytes.
    virtual int32_t storageKind() const = 0;
    /// The blob's own segment.
    virtual CDBBlobSegment& segment() = 0;
    /// The whole content in a new segment.
    virtual std::unique_ptr<CDBBlobSegment> readAll() = 0;
    /// Replaces the content by fewer than CDBBlobSegment::maxSize() bytes kept in the segment.
    virtual void writeInline(const char* bytes, size_t length) = 0;
    /// Replaces the content.
    virtual void write(const char* bytes, size_t length) = 0;
    /// Writes the blob into the field's column (a record's write hands each blob to its field).
    virtual void writeToField(CDBFieldInterface& field) = 0;
    /// The engine value a new blob of the same kind is made with.
    virtual void* engineValue() const = 0;
};

/// A counted, unlocked owning pointer to a blob; one thread at a time.
using CDBLargeBlobPtr = CGeneralPtr<CDBLargeBlob, CSTOwnerPolicy, CNoMethodLockPolicy,
                                    CNoObjectLockPolicy, CConstructorDeepCopyPolicy, CLockProxy>;

} // namespace qel
