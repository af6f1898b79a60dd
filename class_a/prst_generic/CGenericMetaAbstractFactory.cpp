// class_a/prst_generic/CGenericMetaAbstractFactory.cpp
#include "class_a/prst_generic/CGenericMetaAbstractFactory.h"

#include "class_a/oodb_persistence/CPrstController.h"
#include "class_a/extended/CMasterController.h"
#include "class_a/prst_generic/CGenericAbstractFactory.h"
#include "class_a/prst_generic/CPrstGenericDBSession.h"

namespace qel {

CGenericMetaAbstractFactory::CGenericMetaAbstractFactory(CMasterController* master,
                                                         CPrstContext* context)
    : CPrstMetaAbstractFactory(master), _context(context) {}

CGenericMetaAbstractFactory::CGenericMetaAbstractFactory(
    std::unique_ptr<CPrstController> controller, CPrstContext* context)
    : CPrstMetaAbstractFactory(std::move(controller)), _context(context) {}

CGenericMetaAbstractFactory::~CGenericMetaAbstractFactory() = default;

std::unique_ptr<CPrstDBSession> CGenericMetaAbstractFactory::createSession(CPrstDBSession* source) {
    return std::make_unique<CPrstGenericDBSession>(pathOf(source, controller()), controller(),
                                                   _context, 6, 512);
}

std::unique_ptr<CPrstAbstractFactory>
CGenericMetaAbstractFactory::_makeAbstractFactory(const std::vector<CPrstProxyArgs>& arguments,
                                                  const ClassNames& classes,
                                                  int32_t proxyOpenMode, CPrstDBSession* root) {
    return std::make_unique<CGenericAbstractFactory>(arguments, classes, proxyOpenMode, root,
                                                     _context);
}

} // namespace qel
