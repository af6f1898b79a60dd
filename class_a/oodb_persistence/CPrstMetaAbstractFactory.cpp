// class_a/oodb_persistence/CPrstMetaAbstractFactory.cpp
#include "class_a/oodb_persistence/CPrstMetaAbstractFactory.h"

#include "class_a/extended/CMasterController.h"
#include "class_a/oodb_persistence/CPrstAbstractFactory.h"
#include "class_a/oodb_persistence/CPrstController.h"
#include "class_a/oodb_persistence/CPrstDBSession.h"

namespace qel {

CPrstMetaAbstractFactory::CPrstMetaAbstractFactory(CMasterController* master)
    : CPrstMetaAbstractFactory(std::make_unique<CPrstController>(master)) {}

CPrstMetaAbstractFactory::CPrstMetaAbstractFactory(std::unique_ptr<CPrstController> controller)
    : _controller(std::move(controller)), _tableSeqNr(new CPrstTableSeqNr(0)) {
    _controller->setMetaFactory(this);
}

CPrstMetaAbstractFactory::~CPrstMetaAbstractFactory() {
    releaseAbstractFactory();
    if (_controller != nullptr && _controller->metaFactory() == this)
        _controller->setMetaFactory(nullptr);
}

std::string CPrstMetaAbstractFactory::pathOf(const CPrstDBSession* source,
                                             CPrstController* controller) {
    return source != nullptr ? source->databasePath()
                             : controller->masterController()->databasePath();
}

std::unique_ptr<CPrstDBSession> CPrstMetaAbstractFactory::createSession(CPrstDBSession* source) {
    return std::make_unique<CPrstDBSession>(pathOf(source, _controller.get()), _controller.get(), 6,
                                            512);
}

std::unique_ptr<CPrstDBSession> CPrstMetaAbstractFactory::deriveSession(CPrstDBSession* source) {
    std::unique_ptr<CPrstDBSession> session = createSession(source);
    session->setAbstractFactory(source->abstractFactory());
    session->setNotifyMode(source->notifyMode());
    return session;
}

CIPrstAbstractFactory*
CPrstMetaAbstractFactory::createAbstractFactory(const std::vector<CPrstProxyArgs>& arguments,
                                                const ClassNames& classes, int32_t deferredOpening,
                                                CPrstDBSession* root) {
    if (_abstractFactory != nullptr)
        return _abstractFactory.get();
    _controller->setDBSession(root);
    std::unique_ptr<CPrstAbstractFactory> made =
        _makeAbstractFactory(arguments, classes, deferredOpening, root);
    CPrstAbstractFactory* registry = made.get();
    _abstractFactory = std::move(made);
    root->setAbstractFactory(registry);
    registry->build(_tableSeqNr);
    return registry;
}

void CPrstMetaAbstractFactory::releaseAbstractFactory() {
    if (_abstractFactory == nullptr)
        return;
    _abstractFactory->clear();
    _abstractFactory.reset();
}

} // namespace qel
