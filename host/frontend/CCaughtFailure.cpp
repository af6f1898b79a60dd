// host/frontend/CCaughtFailure.cpp
#include "host/frontend/CCaughtFailure.h"

#include "class_a/extended/CExceptionFacade.h"
#include "class_a/extended/CILogger.h"
#include "class_a/extended/CMasterController.h"
#include "class_a/standard/CException.h"
#include "class_a/standard/CMessage.h"

#include <exception>

namespace qel::host {

void CCaughtFailure::report(CMasterController& controller) {
    try {
        try {
            throw;
        } catch (CException& e) {
            if (CExceptionFacade* facade = controller.exceptionFacade()) {
                e.report(facade);
                facade->flush();
            }
        } catch (std::exception& e) {
            if (CILogger* logger = controller.logger())
                logger->log(CException::Error, CMessage("%1") << e.what(), 0);
        } catch (...) {
            if (CILogger* logger = controller.logger())
                logger->log(CException::Error,
                            CMessage("An unknown exception reached the DHCP front end."), 0);
        }
    } catch (...) {
        // The facade or the logger failed in turn; the front end goes on all the same.
    }
}

} // namespace qel::host
