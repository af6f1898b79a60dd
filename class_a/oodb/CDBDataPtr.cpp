// class_a/oodb/CDBDataPtr.cpp
#include "class_a/oodb/CDBDataPtr.h"

#include "class_a/oodb/CDBAccessorI.h"
#include "class_a/oodb/CDBTableInterfaceProxy.h"

namespace qel {

// Resolves a record's way to its table once, at construction, so a proxy taken from the accessor
// stays the one of the constructing thread.
CDBDataPtr::CDBDataPtr(CDBAccessorI* accessor, bool flag, CDBTableInterfaceProxy* tableProxy)
    : _accessor(accessor), _tableProxy(tableProxy), _flag(flag) {
    if (_tableProxy == nullptr && _accessor != nullptr)
        _tableProxy = _accessor->tableProxy();
}

CDBDataPtr::~CDBDataPtr() = default;

CDBTableInterface* CDBDataPtr::table() const {
    return _tableProxy != nullptr ? _tableProxy->table() : nullptr;
}

bool CDBDataPtr::sameTables(const CDBDataPtr& other) const {
    // False even when both lack an accessor, so tablesDiffer then answers true.
    if (_accessor == nullptr || other._accessor == nullptr)
        return false;
    return *other._accessor == *_accessor;
}

} // namespace qel
