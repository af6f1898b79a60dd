// class_a/extended/CProtocolContext.cpp
#include "class_a/extended/CProtocolContext.h"

namespace qel {

CProtocolContext::CProtocolContext(CMasterController* controller, const std::string& name)
    : _controller(controller), _name(name) {}

CProtocolContext::~CProtocolContext() = default;

CProtocolFamily CProtocolContext::protocolFamily() const {
    return CProtocolFamily(static_cast<int32_t>(0));
}

} // namespace qel
