// class_a/extended/CISystemBusFactory.cpp
#include "class_a/extended/CISystemBusFactory.h"

namespace qel {

CISystemBusFactory::~CISystemBusFactory() = default;

} // namespace qel
