// class_a/oodb/CDBRecordBatch.cpp
#include "class_a/oodb/CDBRecordBatch.h"

#include <utility>

namespace qel {

// Copies and grows batches of record holders, reserving room before the first records arrive so
// that a filling batch seldom has to move its elements.
CDBRecordBatch& CDBRecordBatch::operator=(const CDBRecordBatch& other) {
    if (&other == this)
        return *this;
    if (!other._records.empty())
        _reserve();
    _records = other._records;
    _status = other._status;
    return *this;
}

CDBRecordBatch::~CDBRecordBatch() = default;

void CDBRecordBatch::append(const CDBRecordBatch& other) {
    // A vector must not insert a range of its own elements into itself.
    if (&other == this)
        return;
    if (!other._records.empty())
        _reserve();
    _records.insert(_records.end(), other._records.begin(), other._records.end());
    _status = other._status;
}

void CDBRecordBatch::push_back(const CDBClonePtr& record) {
    // Copies the holder first, so the caller keeps its own and the moving overload takes the copy.
    push_back(CDBClonePtr(record));
}

void CDBRecordBatch::_grow(CDBClonePtr&& record) {
    // Taken out first: the holder may be an element that the reservation moves.
    CDBClonePtr taken(std::move(record));
    // Raises a small batch to 1000 places; from there on the vector grows by itself.
    _reserve();
    _records.push_back(std::move(taken));
}

} // namespace qel
