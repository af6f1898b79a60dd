// class_a/oodb/CDBLargeBlobMap.cpp
#include "class_a/oodb/CDBLargeBlobMap.h"

#include "class_a/oodb/CDBException.h"

namespace qel {

CDBLargeBlobMap::~CDBLargeBlobMap() = default;

CDBLargeBlobPtr CDBLargeBlobMap::find(const std::string& column) const {
    const auto it = _blobs.find(column);
    return it == _blobs.end() ? CDBLargeBlobPtr() : it->second;
}

CDBLargeBlobPtr CDBLargeBlobMap::operator[](const std::string& column) const {
    const auto it = _blobs.find(column);
    if (it == _blobs.end() || !it->second.isValid())
        QEL_THROW(CDBException<1>, "CDBLargeBlobMap::operator[]",
                  CMessage("Unable to find blob at column '%1'.") << column,
                  CMessage("Field is not defined as a binary blob."));
    return it->second;
}

CDBLargeBlobPtr CDBLargeBlobMap::take(const std::string& column) {
    const auto it = _blobs.find(column);
    if (it == _blobs.end() || !it->second.isValid())
        return CDBLargeBlobPtr();
    CDBLargeBlobPtr blob = it->second;
    _blobs.erase(it);
    return blob;
}

CDBLargeBlobPtr& CDBLargeBlobMap::entry(const std::string& column) {
    return _blobs[column];
}

void CDBLargeBlobMap::set(const std::string& column, CDBLargeBlob* blob) {
    _blobs[column] = blob;
}

CDBLargeBlobPtr CDBLargeBlobMap::getOrCreate(const std::string& column,
                                             CDBLargeBlobPtr templateBlob) {
    CDBLargeBlobPtr held = find(column);
    if (held.isValid())
        return held;
    void* const value = templateBlob->engineValue();
    set(column, makeBlob(column, CDBFieldType(CDBFieldType::BinaryBlob), value));
    return (*this)[column];
}

} // namespace qel
