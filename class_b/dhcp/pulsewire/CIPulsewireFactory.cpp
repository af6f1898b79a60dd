// class_b/dhcp/pulsewire/CIPulsewireFactory.cpp
#include "class_b/dhcp/pulsewire/CIPulsewireFactory.h"

namespace qel {

CIPulsewireFactory::~CIPulsewireFactory() = default;

} // namespace qel
