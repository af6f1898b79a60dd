// class_a/oodb/CDBNoLockDataPtr.h
#pragma once
#include "class_a/oodb/CDBDataPtr.h"

namespace qel {

/// The data pointer that every record owns.
class CDBNoLockDataPtr : public CDBDataPtr {
public:
    CDBNoLockDataPtr() = default;
    explicit CDBNoLockDataPtr(const CDBDataPtr& other) : CDBDataPtr(other) {}
    CDBNoLockDataPtr(CDBAccessorI* accessor, bool flag, CDBTableInterfaceProxy* tableProxy)
        : CDBDataPtr(accessor, flag, tableProxy) {}
    ~CDBNoLockDataPtr() override;
};

} // namespace qel
