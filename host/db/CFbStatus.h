// host/db/CFbStatus.h
#pragma once
#include "class_a/standard/CException.h"

#include <firebird/Interface.h>

#include <string>

namespace qel::host {

/// A Firebird status vector for one series of calls on one thread. Failures become
/// CExceptions whose reason is Firebird's own text, without the parts of it that quote a
/// value (conversion errors, offending key values).
class CFbStatus {
public:
    CFbStatus();
    ~CFbStatus();
    CFbStatus(const CFbStatus&) = delete;
    CFbStatus& operator=(const CFbStatus&) = delete;

    Firebird::CheckStatusWrapper* get() { return &_wrapper; }
    /// Inline: asked after every call, and a call that succeeded leaves the wrapper clean.
    bool failed() const {
        return (_wrapper.getState() & Firebird::IStatus::STATE_ERRORS) != 0;
    }
    /// The first error code, 0 when the last call succeeded.
    intptr_t errorCode() const;
    /// Whether the last failure is an open that found no file: the engine's gives the
    /// system's error number, a server's its text.
    bool saysNoFile() const;
    /// Whether the last failure is the server's: down, unreachable or gone mid-call.
    bool saysUnreachable() const;
    void clear() { _wrapper.init(); }
    /// Firebird's text of the last failure.
    std::string text() const;

    /// Throws when the last call failed: the message given, Firebird's text as the reason.
    void check(const CThrowSite& site, const std::string& className, const char* method,
               const CMessage& message, const void* object = nullptr);

private:
    Firebird::IStatus* _status;
    Firebird::CheckStatusWrapper _wrapper;
};

/// Throws CException with the message and the failure text of the status as its reason.
[[noreturn]] void throwFirebird(const CThrowSite& site, const std::string& className,
                                const char* method, const CMessage& message,
                                const std::string& reason, const void* object = nullptr);

} // namespace qel::host

// Checks the status after a call made from a member function; the exception's texts are only
// built when the call failed.
#define QEL_FB_CHECK(status, method, message)                                                    \
    do {                                                                                          \
        if ((status).failed())                                                                    \
            ::qel::host::throwFirebird(QEL_SITE, ::qel::typeName<decltype(this)>(), method,      \
                                       message, (status).text(), this);                           \
    } while (false)
