// class_a/oodb/CDBDatabaseProxyPtrI.h
#pragma once

namespace qel {

class CDBDatabaseProxyI;

/// A handle over a database proxy (not owned), made on the stack for one call.
class CDBDatabaseProxyPtrI {
public:
    explicit CDBDatabaseProxyPtrI(CDBDatabaseProxyI* proxy) : _proxy(proxy) {}
    virtual ~CDBDatabaseProxyPtrI();

    CDBDatabaseProxyI* proxy() const { return _proxy; }

private:
    CDBDatabaseProxyI* _proxy;
};

} // namespace qel
