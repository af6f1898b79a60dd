// class_a/ace_ext/CCaughtException.cpp
#include "class_a/ace_ext/CCaughtException.h"

#include "class_a/extended/CExceptionFacade.h"
#include "class_a/extended/CMasterController.h"

#include <exception>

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

void toFacade(CMasterController* controller, CException& e) {
    CExceptionFacade* facade = controller->exceptionFacade();
    e.report(facade);
    facade->flush();
}

} // namespace

void CCaughtException::report(CMasterController* controller, const CThrowSite& site,
                              const std::string& className, const char* method,
                              const std::string& taskName, const void* object) {
    if (controller == nullptr)
        return;
    try {
        try {
            throw;
        } catch (CException& e) {
            toFacade(controller, e);
        } catch (const std::exception& e) {
            CException wrapped =
                unexpected(site, className, method, taskName, CMessage("%1") << e.what(), object);
            toFacade(controller, wrapped);
        } catch (...) {
            CException wrapped = unexpected(site, className, method, taskName,
                                            CMessage("Unknown exception."), object);
            toFacade(controller, wrapped);
        }
    } catch (...) {
        // The facade or the logger failed in turn; the thread must go on all the same.
    }
}

} // namespace qel
