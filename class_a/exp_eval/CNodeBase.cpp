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

} // namespace qel
