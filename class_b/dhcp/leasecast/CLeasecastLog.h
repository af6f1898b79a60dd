// class_b/dhcp/leasecast/CLeasecastLog.h
#pragma once
#include "class_a/standard/CMessage.h"

namespace qel {

class CMasterController;

/// The plug-in's two ways to the host's logger: a message at a level, and the CException being
/// handled, reported to the calling thread's exception facade and flushed at once.
class CLeasecastLog {
public:
    CLeasecastLog() = delete;

    static void log(CMasterController* controller, int level, const qel::CMessage& message,
                    int code = 0);
    /// Only inside a catch block; anything but a CException is left alone.
    static void reportCaught(CMasterController* controller);
};

} // namespace qel
