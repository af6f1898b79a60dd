// class_a/oodb_persistence/CPrstAbstractFactory.cpp
#include "class_a/oodb_persistence/CPrstAbstractFactory.h"

#include "class_a/oodb_persistence/CIPrstObjectAbstractFactory.h"
#include "class_a/oodb_persistence/CPrstDefDBProxyAbstractFactory.h"
#include "class_a/oodb_persistence/CPrstUserBase.h"

namespace qel {

CPrstAbstractFactory::CPrstAbstractFactory(CPrstDBSession* session)
    : CIPrstAbstractFactory(session) {}

CPrstAbstractFactory::~CPrstAbstractFactory() = default;

bool CPrstAbstractFactory::build(const CPrstTableSeqNrPtr& counter) {
    _proxyRegistry->build(counter);
    return _objectRegistry->build();
}

void CPrstAbstractFactory::clear() {
    _objectRegistry->clear();
}

std::unique_ptr<CPrstUserBase> CPrstAbstractFactory::create(const std::string& className,
                                                            CPrstContext* context) {
    CIPrstObjectPrototypePtr prototype = (*_objectRegistry)[className];
    return prototype->create(context);
}

std::unique_ptr<CPrstUserBase> CPrstAbstractFactory::load(const std::string& className,
                                                          int64_t objectId, CPrstContext* context) {
    CIPrstObjectPrototypePtr prototype = (*_objectRegistry)[className];
    return prototype->load(objectId, context);
}

bool CPrstAbstractFactory::hasPrototype(const std::string& className) const {
    return _objectRegistry->contains(className);
}

CPrstUserBase* CPrstAbstractFactory::prototypeObject(const std::string& className) {
    // The held prototype serves without a holder of its own; an unknown class throws there.
    if (const CIPrstObjectPrototypePtr* found = _objectRegistry->find(className))
        return (*found)->object();
    CIPrstObjectPrototypePtr prototype = (*_objectRegistry)[className];
    return prototype->object();
}

const CPrstUserBase* CPrstAbstractFactory::prototypeObject(const std::string& className) const {
    if (const CIPrstObjectPrototypePtr* found = _objectRegistry->find(className))
        return (*found)->object();
    CIPrstObjectPrototypePtr prototype = (*_objectRegistry)[className];
    return prototype->object();
}

CPrstDBProxy* CPrstAbstractFactory::proxy(const std::string& prototype) const {
    return (*_proxyRegistry)[prototype];
}

CIPrstObjectPrototypePtr CPrstAbstractFactory::objectPrototype(const std::string& className) const {
    return (*_objectRegistry)[className];
}

void CPrstAbstractFactory::setProxyRegistry(
    std::unique_ptr<CPrstDefDBProxyAbstractFactory> registry) {
    _proxyRegistry = std::move(registry);
}

void CPrstAbstractFactory::setObjectRegistry(
    std::unique_ptr<CIPrstObjectAbstractFactory> registry) {
    _objectRegistry = std::move(registry);
}

} // namespace qel
