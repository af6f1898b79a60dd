// class_b/dhcp/leasecast/CCmdWriterDrain.cpp
#include "class_b/dhcp/leasecast/CCmdWriterDrain.h"

CCmdWriterDrain::CCmdWriterDrain(CMasterController* controller)
    : CWaitedCommand("cmd-sync-writer-drain", controller) {}
