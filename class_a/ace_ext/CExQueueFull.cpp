// class_a/ace_ext/CExQueueFull.cpp
#include "class_a/ace_ext/CExQueueFull.h"

namespace qel {

CExQueueFull::~CExQueueFull() = default;

CException* CExQueueFull::clone() const {
    return new CExQueueFull(*this);
}

} // namespace qel
