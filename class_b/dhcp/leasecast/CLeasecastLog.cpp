// class_b/dhcp/leasecast/CLeasecastLog.cpp
#include "class_b/dhcp/leasecast/CLeasecastLog.h"

#include "class_a/extended/CExceptionFacade.h"
#include "class_a/extended/CILogger.h"
#include "class_a/extended/CMasterController.h"
#include "class_a/standard/CException.h"

void CLeasecastLog::log(CMasterController* controller, int level, const qel::CMessage& message,
                        int code) {
    if (controller == nullptr)
        return;
    if (qel::CILogger* logger = controller->logger())
        logger->log(level, message, code);
}

void CLeasecastLog::reportCaught(CMasterController* controller) {
    if (controller == nullptr)
        return;
    try {
        throw;
    } catch (qel::CException& e) {
        CExceptionFacade* facade = controller->exceptionFacade();
        e.report(facade);
        facade->flush();
    } catch (...) {
    }
}
