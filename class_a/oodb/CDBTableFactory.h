// class_a/oodb/CDBTableFactory.h
#pragma once
#include "class_a/oodb/CDBProductFactory.h"
#include "class_a/oodb/CDBTypeStringMap.h"

namespace qel {

// Gathers what is needed to make a table interface before the making itself: create takes no
// arguments, so the proxy and both field maps are set beforehand and stay here as state that an
// engine's subclass reaches through the accessors.
class CDBTableInterface;
class CDBTableInterfaceProxy;

/// Makes an engine's table interfaces (product 4) for a proxy and its two field maps.
class CDBTableFactory : public CDBProductFactory {
public:
    using Product = CDBTableInterface;

    CDBTableFactory() = default;
    ~CDBTableFactory() override;

    virtual CDBTableInterface* create() = 0;

    CDBTableInterfaceProxy* tableProxy() const { return _tableProxy; }
    void setTableProxy(CDBTableInterfaceProxy* proxy) { _tableProxy = proxy; }
    CDBTypeStringMap& firstMap() { return _firstMap; }
    void setFirstMap(const CStringMap& map) { _firstMap = map; }
    CDBTypeStringMap& secondMap() { return _secondMap; }
    void setSecondMap(const CStringMap& map) { _secondMap = map; }

private:
    // Not owned by the factory; null until setTableProxy is called.
    CDBTableInterfaceProxy* _tableProxy = nullptr;
    CDBTypeStringMap _firstMap;
    CDBTypeStringMap _secondMap;
};

} // namespace qel
