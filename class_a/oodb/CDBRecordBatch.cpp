// class_a/oodb/CDBRecordBatch.cpp
#include "class_a/oodb/CDBRecordBatch.h"

namespace qel {

CDBRecordBatch& CDBRecordBatch::operator=(const CDBRecordBatch& other) {
    if (&other == this)
        return *this;
    _records = other._records;
    _status = other._status;
    return *this;
}

CDBRecordBatch::~CDBRecordBatch() = default;

void CDBRecordBatch::append(const CDBRecordBatch& other) {
    if (&other == this)
        return;
    _records.insert(_records.end(), other._records.begin(), other._records.end());
    _status = other._status;
}

void CDBRecordBatch::push_back(const CDBClonePtr& record) {
    const CDBClonePtr copy(record);
    _records.push_back(copy);
}

} // namespace qel
