// class_a/oodb_persistence/CIPrstAbstractFactory.cpp
#include "class_a/oodb_persistence/CIPrstAbstractFactory.h"

#include "class_a/oodb_persistence/CIPrstObjectAbstractFactory.h"
#include "class_a/oodb_persistence/CPrstDefDBProxyAbstractFactory.h"

namespace qel {

CIPrstAbstractFactory::CIPrototypeMap::~CIPrototypeMap() = default;

CIPrstAbstractFactory::CIPrstAbstractFactory(CPrstDBSession* session) : _session(session) {}

CIPrstAbstractFactory::~CIPrstAbstractFactory() {
    _objectRegistry.reset();
    _proxyRegistry.reset();
    for (auto& entry : _prototypeMaps)
        entry.second.reset();
    _prototypeMaps.clear();
}

} // namespace qel
