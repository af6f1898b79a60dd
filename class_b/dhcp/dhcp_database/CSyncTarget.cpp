// class_b/dhcp/dhcp_database/CSyncTarget.cpp
#include "class_b/dhcp/dhcp_database/CSyncTarget.h"

#include "class_a/extended/CMasterController.h"

namespace qel {

std::string CSyncTarget::syncFolder(CMasterController* controller) {
    return controller->storagePath() + "/sync";
}

std::string CSyncTarget::logFolder(CMasterController* controller) const {
    return syncFolder(controller) + "/" + logDir();
}

} // namespace qel
