// class_a/oodb/CDBLargeBlobMap.h
#pragma once
#include "class_a/oodb/CDBFieldType.h"
#include "class_a/oodb/CDBLargeBlob.h"

#include <map>
#include <memory>
#include <string>

namespace qel {

/// The large blobs of one record by column name; the engine supplies copying and making blobs.
/// An entry may hold an empty pointer. One thread at a time.
class CDBLargeBlobMap {
public:
    using Map = std::map<std::string, CDBLargeBlobPtr>;
    using iterator = Map::iterator;
    using const_iterator = Map::const_iterator;

    CDBLargeBlobMap() = default;
    CDBLargeBlobMap(const CDBLargeBlobMap&) = default;
    CDBLargeBlobMap& operator=(const CDBLargeBlobMap&) = default;
    virtual ~CDBLargeBlobMap();

    /// A copy of the map that the caller owns.
    virtual std::unique_ptr<CDBLargeBlobMap> clone() const = 0;
    /// A new blob for the column, made with a template blob's engine value.
    virtual CDBLargeBlob* makeBlob(const std::string& column, const CDBFieldType& type,
                                   void* engineValue) = 0;

    /// The stored pointer, or an empty one.
    CDBLargeBlobPtr find(const std::string& column) const;
    /// The stored pointer; an absent column or an empty pointer throws CDBException<1>.
    CDBLargeBlobPtr operator[](const std::string& column) const;
    /// Removes and returns a non-empty pointer; otherwise an empty pointer and no change.
    CDBLargeBlobPtr take(const std::string& column);
    /// The stored pointer, an empty one inserted when absent.
    CDBLargeBlobPtr& entry(const std::string& column);
    /// The entry owns the blob from now on; a blob held before is released.
    void set(const std::string& column, CDBLargeBlob* blob);
    /// The column's blob, made from the template's engine value when the column has none.
    CDBLargeBlobPtr getOrCreate(const std::string& column, CDBLargeBlobPtr templateBlob);

    uint64_t size() const { return _blobs.size(); }
    bool empty() const { return _blobs.empty(); }
    iterator begin() { return _blobs.begin(); }
    iterator end() { return _blobs.end(); }
    const_iterator begin() const { return _blobs.begin(); }
    const_iterator end() const { return _blobs.end(); }

private:
    Map _blobs;
};

} // namespace qel
