// class_a/extended/CControllerReport.cpp
#include "class_a/extended/CControllerReport.h"

#include "class_a/extended/CExceptionFacade.h"
#include "class_a/extended/CILogger.h"
#include "class_a/extended/CMasterController.h"
#include "class_a/standard/CException.h"
#include "class_a/standard/CMessage.h"

#include <exception>

namespace qel {

void CControllerReport::log(CMasterController* controller, int32_t severity,
                            const CMessage& message, int32_t code) {
    CILogger* logger = controller != nullptr ? controller->logger() : nullptr;
    if (logger != nullptr)
        logger->log(severity, message, code);
}

void CControllerReport::report(CMasterController* controller, CException& e) {
    CExceptionFacade* facade = controller != nullptr ? controller->exceptionFacade() : nullptr;
    if (facade == nullptr)
        return;
    e.report(facade);
    facade->flush();
}

void CControllerReport::reportCaught(CMasterController* controller, const Foreign& foreign) {
    try {
        try {
            throw;
        } catch (CException& e) {
            report(controller, e);
        } catch (const std::exception& e) {
            if (foreign)
                foreign(e.what());
        } catch (...) {
            if (foreign)
                foreign(nullptr);
        }
    } catch (...) {
        // The facade, the logger or foreign failed in turn; the caller goes on all the same.
    }
}

} // namespace qel
