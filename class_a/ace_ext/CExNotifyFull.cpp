// class_a/ace_ext/CExNotifyFull.cpp
#include "class_a/ace_ext/CExNotifyFull.h"

namespace qel {

CExNotifyFull::~CExNotifyFull() = default;

CException* CExNotifyFull::clone() const {
    return new CExNotifyFull(*this);
}

} // namespace qel
