// class_a/oodb/CDBDataPtr.h
#pragma once

namespace qel {

class CDBAccessorI;
class CDBTableInterface;
class CDBTableInterfaceProxy;

/// How a record reaches its table: the table's accessor and the table interface proxy of the
/// thread that made it. Neither is owned.
class CDBDataPtr {
public:
    CDBDataPtr() = default;
    /// Without a proxy, takes the calling thread's proxy from the accessor (which fails for a
    /// thread without one).
    CDBDataPtr(CDBAccessorI* accessor, bool flag, CDBTableInterfaceProxy* tableProxy);
    CDBDataPtr(const CDBDataPtr&) = default;
    CDBDataPtr& operator=(const CDBDataPtr&) = default;
    virtual ~CDBDataPtr();

    CDBAccessorI* accessor() const { return _accessor; }
    CDBTableInterfaceProxy* tableProxy() const { return _tableProxy; }
    void setTableProxy(CDBTableInterfaceProxy* proxy) { _tableProxy = proxy; }
    bool flag() const { return _flag; }
    /// The table interface behind the proxy; none without one.
    CDBTableInterface* table() const;

    /// The calling thread's tables behind both accessors are equal.
    bool sameTables(const CDBDataPtr& other) const;
    bool tablesDiffer(const CDBDataPtr& other) const { return !sameTables(other); }

private:
    CDBAccessorI* _accessor = nullptr;
    CDBTableInterfaceProxy* _tableProxy = nullptr;
    bool _flag = true;
};

} // namespace qel
