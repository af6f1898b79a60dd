// class_a/oodb_persistence/CPrstDefDBProxyAbstractFactory.cpp
#include "class_a/oodb_persistence/CPrstDefDBProxyAbstractFactory.h"

#include "class_a/oodb_persistence/CPrstDBSession.h"
#include "class_a/oodb_persistence/CPrstDefDBProxy.h"

namespace qel {

CPrstDefDBProxyAbstractFactory::CPrstDefDBProxyAbstractFactory(
    const std::vector<CPrstProxyArgs>& arguments, int32_t deferredOpening, CPrstDBSession* session)
    : CIPrstDBProxyAbstractFactory(session), _arguments(arguments),
      _deferredOpening(deferredOpening) {}

CPrstDefDBProxyAbstractFactory::~CPrstDefDBProxyAbstractFactory() {
    _deleteAll();
}

std::unique_ptr<CPrstDBProxy>
CPrstDefDBProxyAbstractFactory::createProxy(const CPrstProxyArgs& arguments) {
    return std::make_unique<CPrstDefDBProxy>(arguments.prototype(), arguments.columnTypes(),
                                             _deferredOpening, session());
}

bool CPrstDefDBProxyAbstractFactory::build(const CPrstTableSeqNrPtr& counter) {
    for (const CPrstProxyArgs& arguments : _arguments) {
        const std::string& prototype = arguments.prototype();
        if (contains(prototype))
            continue;
        _insert(prototype, createProxy(arguments));
        CPrstDBProxy* proxy = (*this)[prototype];
        CStringMap names;
        proxy->setUp(counter, 0, false, names);
        session()->insertProxy(prototype, proxy);
        counter->increment();
    }
    return true;
}

} // namespace qel
