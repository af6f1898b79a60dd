// class_a/oodb/CDBNumericContext.cpp
#include "class_a/oodb/CDBNumericContext.h"

#include "class_a/oodb/CDBDataPtr.h"
#include "class_a/oodb/CDBException.h"
#include "class_a/oodb/CDBFieldInterface.h"
#include "class_a/oodb/CDBResultClone.h"
#include "class_a/oodb/CDBTableInterface.h"
#include "class_a/oodb/CDBTableInterfaceProxy.h"
#include "class_a/oodb/CDBTagNames.h"

#include <cstdlib>

namespace qel {

namespace {

constexpr int32_t kFound = 0;
constexpr int32_t kNotFound = 2;

CDBTableInterface* tableOf(CDBDataPtr& dataPointer) {
    return dataPointer.table();
}

} // namespace

CDBNumericContext::CDBNumericContext()
    : _keyColumn(CDBTagNames::pk()), _tag(CDBTagNames::primaryTag()) {}

CDBNumericContext::CDBNumericContext(const CDBResultClone& record)
    : _keyColumn(CDBResultClone::keyColumn()), _keyValue(static_cast<int32_t>(record.primaryKey())),
      _tag(CDBTagNames::primaryTag()) {}

CDBNumericContext::CDBNumericContext(const std::string& tag, const std::string& keyColumn,
                                     int32_t keyValue)
    : _keyColumn(keyColumn), _keyValue(keyValue), _tag(tag) {}

CDBNumericContext::~CDBNumericContext() = default;

int32_t CDBNumericContext::_keyFromColumn(CDBDataPtr& dataPointer) const {
    CDBTableInterfaceProxy* proxy = dataPointer.tableProxy();
    CDBFieldInterface* field = proxy != nullptr ? proxy->field(_keyColumn) : nullptr;
    const std::string text = field != nullptr ? field->textValue() : std::string();
    return static_cast<int32_t>(std::strtoul(text.c_str(), nullptr, 0));
}

bool CDBNumericContext::_seek(CDBDataPtr& dataPointer, intptr_t first, intptr_t second, bool from) {
    CDBTableInterface* table = tableOf(dataPointer);
    if (table == nullptr || table->isInterrupted(first, second))
        return false;
    table->selectIndex(_tag, 0);
    int32_t status = kFound;
    if (!from && _keyValue == -1) {
        status = table->moveFirst();
        _keyValue = _keyFromColumn(dataPointer);
        _position = table->currentPosition();
    } else if (from) {
        status = table->seekKeyFrom(static_cast<double>(_keyValue));
    } else {
        status = table->seekKey(static_cast<double>(_keyValue));
    }
    if (status != kFound && status != kNotFound)
        _reportError(status, _keyValue);
    return status != kNotFound && !table->isDeleted();
}

bool CDBNumericContext::seek(CDBDataPtr& dataPointer, intptr_t first, intptr_t second) {
    return _seek(dataPointer, first, second, false);
}

bool CDBNumericContext::seekFrom(CDBDataPtr& dataPointer, intptr_t first, intptr_t second) {
    return _seek(dataPointer, first, second, true);
}

bool CDBNumericContext::_seekRecord(CDBDataPtr& dataPointer, const CDBResultClone& record,
                                    bool from) {
    CDBTableInterface* table = tableOf(dataPointer);
    if (table == nullptr)
        return false;
    table->selectIndex(_tag, 0);
    const int32_t key = static_cast<int32_t>(record.primaryKey());
    const int32_t status = from ? table->seekKeyFrom(static_cast<double>(key))
                                : table->seekKey(static_cast<double>(key));
    if (status != kFound)
        _reportError(status, key);
    return true;
}

bool CDBNumericContext::seekRecord(CDBDataPtr& dataPointer, const CDBResultClone& record) {
    return _seekRecord(dataPointer, record, false);
}

bool CDBNumericContext::seekRecordFrom(CDBDataPtr& dataPointer, const CDBResultClone& record) {
    return _seekRecord(dataPointer, record, true);
}

int32_t CDBNumericContext::next(CDBDataPtr& dataPointer, bool reselect) {
    CDBTableInterface* table = tableOf(dataPointer);
    if (table == nullptr)
        return 0;
    if (reselect)
        table->selectIndex(_tag, 0);
    if (table->isInterrupted())
        return 0;
    const int32_t status = table->moveNext();
    if (status == kNotFound)
        return 0;
    if (status != kFound)
        _reportError(status, _keyValue);
    _keyValue = _keyFromColumn(dataPointer);
    return 1;
}

bool CDBNumericContext::selectRange(CDBDataPtr& dataPointer, const CStringMap& range) {
    CDBTableInterface* table = tableOf(dataPointer);
    if (table == nullptr)
        return false;
    const int32_t status = table->selectRange(range);
    if (status != kFound)
        _reportError(status, CStringMap(range));
    return true;
}

bool CDBNumericContext::selectRangeOf(CDBDataPtr& dataPointer, const std::string& firstName,
                                      const std::string& secondName,
                                      const CDBResultClone& firstRecord,
                                      const CDBResultClone& secondRecord) {
    CStringMap range;
    range.setULong(firstName, firstRecord.primaryKey());
    range.setULong(secondName, secondRecord.primaryKey());
    return selectRange(dataPointer, range);
}

CDBNumericContext* CDBNumericContext::cloneWithValue(int32_t keyValue) const {
    return new CDBNumericContext(_tag, _keyColumn, keyValue);
}

void CDBNumericContext::_reportError(int32_t status, int32_t key) {
    CMessage message(status == kNotFound ? "Unable to find record with key %1."
                                         : "Error while seeking on key %1.");
    message << static_cast<int>(key);
    QEL_THROW_SEV(CDBException<14>, CException::Warning, "CDBNumericContext::_reportError", message,
                  CMessage("No such record."));
}

void CDBNumericContext::_reportError(int32_t status, const CStringMap& range) {
    CMessage message(status == kNotFound
                         ? "No records exist within range <%1,%2>."
                         : "A database error occurred while searching for range <%1,%2>.");
    auto it = range.begin();
    const std::string low = it != range.end() ? it->second : std::string();
    if (it != range.end())
        ++it;
    const std::string high = it != range.end() ? it->second : std::string();
    message << low << high;
    QEL_THROW_SEV(CDBException<14>, CException::Warning, "CDBNumericContext::_reportError", message,
                  CMessage("No such record."));
}

} // namespace qel
