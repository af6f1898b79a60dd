// class_b/dhcp/leasecast/CCmdDrain.cpp
#include "class_b/dhcp/leasecast/CCmdDrain.h"

namespace qel {

CCmdDrain::CCmdDrain(CMasterController* controller)
    : CWaitedCommand("cmd-sync-drain", controller) {}

} // namespace qel
