// class_b/dhcp/leasecast/CCmdDrain.h
#pragma once
#include "class_b/dhcp/leasecast/CWaitedCommand.h"

namespace qel {

/// Does nothing on the task's thread ("cmd-sync-drain"): its sender wakes once every command
/// queued before it has run.
class CCmdDrain : public CWaitedCommand {
public:
    explicit CCmdDrain(CMasterController* controller);

protected:
    void _run() override {}
};

} // namespace qel
