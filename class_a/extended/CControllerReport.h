// class_a/extended/CControllerReport.h
#pragma once
#include <cstdint>
#include <functional>

namespace qel {

class CMasterController;

class CException;
class CMessage;

/// The one way to tell a controller something: a message goes to its logger at a severity, a
/// caught exception through the calling thread's exception facade, which hands it on at once.
class CControllerReport {
public:
    /// What becomes of a caught failure that is no CException: called with the text of a
    /// std::exception, with nullptr for anything else.
    using Foreign = std::function<void(const char* what)>;

    /// Without a controller or a logger the message is left.
    static void log(CMasterController* controller, int32_t severity, const CMessage& message,
                    int32_t code = 0);
    /// Reports the exception and flushes the facade; without a controller or a facade it is
    /// left.
    static void report(CMasterController* controller, CException& e);
    /// Only inside a catch block. A CException goes to report, anything else to foreign (left
    /// when empty). Never throws: a facade, logger or foreign that fails in turn is left, so
    /// that the caller's thread goes on.
    static void reportCaught(CMasterController* controller, const Foreign& foreign = Foreign());
};

} // namespace qel
