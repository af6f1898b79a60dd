// host/frontend/CCaughtFailure.cpp
#include "host/frontend/CCaughtFailure.h"

#include "class_a/extended/CControllerReport.h"
#include "class_a/standard/CException.h"
#include "class_a/standard/CMessage.h"

namespace qel::host {

void CCaughtFailure::report(CMasterController& controller) {
    CControllerReport::reportCaught(&controller, [&](const char* what) {
        CControllerReport::log(&controller, CException::Error,
                               what != nullptr
                                   ? CMessage("%1") << what
                                   : CMessage("An unknown exception reached the DHCP front end."));
    });
}

} // namespace qel::host
