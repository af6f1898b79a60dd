// class_a/prst_generic/CGenericAbstractFactory.cpp
#include "class_a/prst_generic/CGenericAbstractFactory.h"

#include "class_a/prst_generic/CGenericDBProxyAbstractFactory.h"
#include "class_a/prst_generic/CPrstGenericObjectAbstractFactoryBase.h"

namespace qel {

CGenericAbstractFactory::CGenericAbstractFactory(const std::vector<CPrstProxyArgs>& arguments,
                                                 const std::deque<std::string>& classNames,
                                                 int32_t proxyOpenMode, CPrstDBSession* session,
                                                 CPrstContext* context)
    : CPrstAbstractFactory(session) {
    setProxyRegistry(
        std::make_unique<CGenericDBProxyAbstractFactory>(arguments, proxyOpenMode, session,
                                                         context));
    setObjectRegistry(
        std::make_unique<CPrstGenericObjectAbstractFactoryBase>(this, classNames, context));
}

CGenericAbstractFactory::~CGenericAbstractFactory() = default;

} // namespace qel
