// class_a/extended/CISystemBus.cpp
#include "class_a/extended/CISystemBus.h"

namespace qel {

CISystemBus::~CISystemBus() = default;

} // namespace qel
