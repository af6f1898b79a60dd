// class_b/dhcp/leasecast/CCmdWriterDrain.h
#pragma once
#include "class_b/dhcp/leasecast/CWaitedCommand.h"

/// Does nothing on the writer thread ("cmd-sync-writer-drain"): its sender wakes once every
/// command queued before it has run.
class CCmdWriterDrain : public CWaitedCommand {
public:
    explicit CCmdWriterDrain(CMasterController* controller);

protected:
    void _run() override {}
};
