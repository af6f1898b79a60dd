// class_a/ace_ext/CCaughtException.cpp
#include "class_a/ace_ext/CCaughtException.h"

#include "class_a/extended/CControllerReport.h"

namespace qel {

namespace {

CException unexpected(const CThrowSite& site, const std::string& className, const char* method,
                      const std::string& taskName, const CMessage& reason, const void* object) {
    CException e;
    e.setClassName(className);
    e.setFile(site.file);
    e.setLine(site.line);
    e.setMessage(CMessage("Unexpected exception in task '%1'.") << taskName);
    e.setErrorCode(0);
    e.setReason(reason);
    e.setModule(site.module);
    e.setMethod(method);
    e.setSeverity(CException::Error);
    e.setObject(object);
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
