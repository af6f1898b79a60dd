// class_b/dhcp/leasecast/CLeasecastLog.cpp
#include "class_b/dhcp/leasecast/CLeasecastLog.h"

#include "class_a/extended/CControllerReport.h"

namespace qel {

void CLeasecastLog::log(CMasterController* controller, int level, const qel::CMessage& message,
                        int code) {
    qel::CControllerReport::log(controller, level, message, code);
}

void CLeasecastLog::reportCaught(CMasterController* controller) {
    qel::CControllerReport::reportCaught(controller);
}

} // namespace qel
