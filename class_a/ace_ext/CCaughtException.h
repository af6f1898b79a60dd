// class_a/ace_ext/CCaughtException.h
#pragma once
#include "class_a/standard/CException.h"

#include <string>

namespace qel {

class CMasterController;

/// Hands whatever a task thread caught to that thread's exception facade, which passes it on
/// to the logger at once. A CException goes as it is; a std::exception becomes "Unexpected
/// exception in task '%1'." with its own text as the reason, anything else the same with
/// "Unknown exception.".
class CCaughtException {
public:
    /// Only inside a catch block. Never throws; without a controller the exception is dropped.
    static void report(CMasterController* controller, const CThrowSite& site,
                       const std::string& className, const char* method,
                       const std::string& taskName, const void* object);
};

} // namespace qel
