// class_a/oodb/CDBDatabaseProxyPtr.h
#pragma once
#include "class_a/oodb/CDBDatabaseProxyI.h"
#include "class_a/oodb/CDBDatabaseProxyPtrI.h"

#include <type_traits>

namespace qel {

/// The object of type T behind a database proxy for engine kind Kind (0 Firebird, 1 CodeBase):
/// the proxy itself for T = CDBDatabaseProxyI, the Firebird engine's native database for
/// <0, CDBFbDatabase>, and none otherwise (also for <1, Code4>).
template <int Kind, class T>
class CDBDatabaseProxyPtr : public CDBDatabaseProxyPtrI {
public:
    explicit CDBDatabaseProxyPtr(CDBDatabaseProxyI* proxy) : CDBDatabaseProxyPtrI(proxy) {}
    ~CDBDatabaseProxyPtr() override = default;

    T* get() const {
        CDBDatabaseProxyI* const p = proxy();
        if constexpr (std::is_same_v<T, CDBDatabaseProxyI>) {
            return p;
        } else if constexpr (Kind == 0 && std::is_same_v<T, CDBFbDatabase>) {
            return p != nullptr ? p->firebirdDatabase() : nullptr;
        } else {
            return nullptr;
        }
    }
};

} // namespace qel
