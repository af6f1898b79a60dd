// class_a/oodb/CDBTransactionVisitor.cpp
#include "class_a/oodb/CDBTransactionVisitor.h"

#include "class_a/oodb/CDBAccessorI.h"
#include "class_a/oodb/CDBEnginePrototype.h"
#include "class_a/oodb/CDBForeignKeyMap.h"
#include "class_a/oodb/CDBRecordAccess.h"
#include "class_a/oodb/CDBResultClone.h"

namespace qel {

namespace {

CDBAccessorI* accessorOf(CDBResultClone& record) {
    auto* prototype = dynamic_cast<CDBEnginePrototype*>(record.prototype());
    return prototype != nullptr ? prototype->dataPointer().accessor() : nullptr;
}

} // namespace

CDBTransactionVisitor::CDBTransactionVisitor() : _batch(std::make_unique<CDBRecordBatch>()) {}

CDBTransactionVisitor::~CDBTransactionVisitor() = default;

void CDBTransactionVisitor::finish(CDBEnginePrototype&) {}

CDBResultClone* CDBTransactionVisitor::_at() const {
    return _atRecord && _prototype != nullptr ? _prototype->cachedRecordRaw(_positionKey) : nullptr;
}

CDBResultClone* CDBTransactionVisitor::first(bool prepared, CDBEnginePrototype& prototype) {
    _prototype = &prototype;
    _visited = 0;
    _truncated = false;
    _atRecord = prototype.firstCachedKey(_positionKey);
    if (!_atRecord || !prepared)
        return end();
    return _at();
}

CDBResultClone* CDBTransactionVisitor::next(bool proceed) {
    if (_prototype == nullptr || !_atRecord)
        return end();
    _atRecord = _prototype->nextCachedKey(_positionKey);
    ++_visited;
    if (!_atRecord)
        return end();
    if (_visited >= _limit) {
        if (proceed)
            _truncated = true;
        return end();
    }
    return proceed ? _at() : end();
}

void CDBTransactionVisitor::collect(CDBRecordBatch& batch, CDBEnginePrototype& prototype) {
    for (size_t i = 0; i < batch.size(); ++i) {
        const CDBClonePtr& record = batch[i];
        if (record.isValid())
            prototype.cacheIfAbsent(static_cast<int32_t>(record->primaryKey()), record);
    }
}

void CDBTransactionVisitor::markRecords(bool flag, const std::vector<CDBResultClone*>& records) {
    for (CDBResultClone* record : records) {
        if (record == nullptr)
            continue;
        record->setModified(flag);
        if (record->foreignKeys() != nullptr)
            record->foreignKeys()->setAllStale(flag);
    }
}

bool CDBTransactionVisitor::needsRecords(CDBEnginePrototype& prototype) {
    switch (_mode) {
    case 0:
    case 3:
    case 6:
    case 7:
    case 9:
        return true;
    default:
        return prototype.cacheEmpty();
    }
}

bool CDBTransactionVisitor::readRecord(CDBClonePtr& record, CDBDataPtr& dataPointer) {
    return readInto(*record.get(), dataPointer);
}

bool CDBTransactionVisitor::readInto(CDBResultClone& record, CDBDataPtr& dataPointer) {
    CDBRecordAccess::read(record, dataPointer);
    return CDBRecordAccess::checkDeleted(record, dataPointer);
}

bool CDBTransactionVisitor::writeRecord(CDBResultClone& record, CDBDataPtr& dataPointer) {
    return CDBRecordAccess::write(record, dataPointer);
}

void CDBTransactionVisitor::lockRecord(CDBResultClone& record) {
    if (CDBAccessorI* accessor = accessorOf(record))
        accessor->takeOwner();
}

CDBAccessorI* CDBTransactionVisitor::unlockRecord(CDBResultClone& record) {
    CDBAccessorI* accessor = accessorOf(record);
    if (accessor != nullptr)
        accessor->releaseOwner();
    return accessor;
}

void CDBTransactionVisitor::undeleteRecords(const std::vector<CDBResultClone*>& records) {
    for (CDBResultClone* record : records)
        if (record != nullptr)
            record->clearDeleted();
}

} // namespace qel
