// class_a/ace_ext/CCaughtException.cpp
#include "class_a/ace_ext/CCaughtException.h"

#include "class_a/extended/CControllerReport.h"

namespace qel {

namespace {

CException unexpected(const CThrowSite& site, const std::string& className, const char* method,
                      const std::string& taskName, const CMessage& reason, const void* object) {
    CException e;
    fillException(e, site, className, method,
                  CMessage("Unexpected exception in task '%1'.") << taskName, 0,
                  CException::Error, object);
    e.setReason(reason);
    return e;
}

} // namespace

void CCaughtException::report(CMasterController* controller, const CThrowSite& site,
                              const std::string& className, const char* method,
                              const std::string& taskName, const void* object) {
    CControllerReport::reportCaught(controller, [&](const char* what) {
        CException wrapped =
            unexpected(site, className, method, taskName,
                       what != nullptr ? CMessage("%1") << what : CMessage("Unknown exception."),
                       object);
        CControllerReport::report(controller, wrapped);
    });
}

} // namespace qel
