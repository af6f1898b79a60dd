// class_a/exp_eval/CFunctionArguments.cpp
#include "class_a/exp_eval/CFunctionArguments.h"

namespace qel {

CVariant CFunctionArguments::pop() {
    require();
    CVariant value = _arguments.back();
    _arguments.pop_back();
    return value;
}

void CFunctionArguments::require() const {
    if (_arguments.empty())
        fail(QEL_SITE, CMessage("Not enough arguments."));
}

void CFunctionArguments::end() const {
    if (!_arguments.empty())
        fail(QEL_SITE, CMessage("Too many arguments."));
}

void CFunctionArguments::fail(const CThrowSite& site, const CMessage& reason) const {
    throwException<CException>(site, "static", _method, CMessage(_message), reason);
}

} // namespace qel
