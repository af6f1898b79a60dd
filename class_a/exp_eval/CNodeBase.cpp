// class_a/exp_eval/CNodeBase.cpp
#include "class_a/exp_eval/CNodeBase.h"

#include <typeinfo>

namespace qel {

void CNodeBase::setValue(const CVariant& value) {
    _value.clear();
    _value = value;
}

std::string CNodeBase::className() const {
    return demangle(typeid(*this).name());
}

void CNodeBase::_fail(const CThrowSite& site, const char* method, const CMessage& message,
                      const CMessage& reason) const {
    throwException<CException>(site, className(), method, message, reason, CException::Error,
                               this);
}

[[gnu::noinline, gnu::cold]] void CNodeBase::_fail(const CThrowSite& site, const char* method,
                                                   const char* message, const char* reason,
                                                   const std::string* messageArgument,
                                                   const std::string* reasonArgument) const {
    CMessage main(message);
    if (messageArgument != nullptr)
        main << *messageArgument;
    CMessage why(reason);
    if (reasonArgument != nullptr)
        why << *reasonArgument;
    _fail(site, method, main, why);
}

[[gnu::noinline]] void CNodeBase::_setBoolean(bool value) {
    setValue(CVariant(value));
}

} // namespace qel
