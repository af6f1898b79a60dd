// class_a/oodb/CDBForeignKeyValue.cpp
#include "class_a/oodb/CDBForeignKeyValue.h"

#include "class_a/oodb/CDBException.h"
#include "class_a/oodb/CDBForeignKeyClass.h"

#include <utility>

namespace qel {

CDBForeignKeyValue::~CDBForeignKeyValue() = default;

void CDBForeignKeyValue::swap(CDBForeignKeyValue& other) {
    if (&other == this)
        return;
    CDBClonePtr mine = _record;
    _record = other._record;
    other._record = mine;
    std::swap(_stale, other._stale);
    std::swap(_keyClass, other._keyClass);
}

CDBResultClone* CDBForeignKeyValue::operator->() const {
    if (_stale) {
        const std::string none;
        QEL_THROW(CDBException<15>, "CDBForeignKeyValue::operator->",
                  CMessage("Unable to reference foreign key '%1' pointing to <%2,%3>.")
                      << (_keyClass ? _keyClass->column() : none)
                      << (_keyClass ? _keyClass->prototype() : none)
                      << (_keyClass ? _keyClass->targetColumn() : none),
                  CMessage("Cached pointer is invalid."));
    }
    return _record.get();
}

} // namespace qel
