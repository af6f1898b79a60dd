// class_a/standard/CException.h
#pragma once
#include "class_a/standard/CMessage.h"
#include "class_a/standard/QelModule.h"

#include <cstdint>
#include <string>
#include <typeinfo>

namespace qel {

class CIExceptionFacade;
class CMessageStore;

/// The one error type: where it was thrown, two translatable messages, severity and system code.
class CException {
public:
    /// Severity bit values; a severity mask is the OR of any of them.
    enum Severity : int32_t {
        Info = 1,
        Warning = 2,
        Error = 4,
        Debug = 8,
        Audit = 16,
        Verbose = 32,
    };

    CException();
    CException(const CException& other);
    CException& operator=(const CException& other);
    virtual ~CException();

    /// Hands a heap copy to the sink once; later calls and a null sink do nothing.
    virtual void report(CIExceptionFacade* sink);
    virtual CException* clone() const;

    void setClassName(const char* name);
    void setClassName(const std::string& name);
    void setFile(const char* file);
    void setFile(const std::string& file);
    void setLine(int32_t line);
    void setMessage(const CMessage& message);
    void setReason(const CMessage& reason);
    void setModule(const std::string& module);
    void setMethod(const char* method);
    void setMethod(const std::string& method);
    void setErrorCode(int32_t code);
    void setSeverity(int32_t severity);
    void setObject(const void* object);

    const std::string& className() const { return _className; }
    const std::string& file() const { return _file; }
    int32_t line() const { return _line; }
    CMessage& message() { return _message; }
    const CMessage& message() const { return _message; }
    /// Fills an empty reason from the system's text for the error code first.
    CMessage& reason();
    const std::string& module() const { return _module; }
    const std::string& method() const { return _method; }
    int32_t errorCode() const { return _errorCode; }
    int32_t severity() const { return _severity; }
    int64_t time() const { return _time; }
    const void* object() const { return _object; }
    bool reported() const { return _reported; }

    /// Main text, then " (reason)" when the reason is not empty; translated when a store is given.
    std::string text(const CMessageStore* store = nullptr, const std::string& locale = std::string());
    /// "class, file, line".
    std::string location() const;

    static std::string systemErrorText(int32_t code);
    static uint32_t severityMask(const std::string& text);
    static std::string severityNames(uint32_t mask);

private:
    std::string _className;
    int32_t _line = 0;
    std::string _file;
    CMessage _message;
    CMessage _reason;
    std::string _module;
    std::string _method;
    int32_t _errorCode = 0;
    int32_t _severity = 0;
    int64_t _time = 0;
    const void* _object = nullptr;
    bool _reported = false;
};

/// The demangled name of a type, e.g. typeName<const qel::CTimeT*>() == "qel::CTimeT const*".
std::string demangle(const char* mangled);
template <class T> std::string typeName() { return demangle(typeid(T).name()); }

/// Where a throw happens; QEL_SITE fills it from the throwing code.
struct CThrowSite {
    const char* file;
    int32_t line;
    const char* module;
};
#define QEL_SITE (::qel::CThrowSite{__FILE__, __LINE__, QEL_MODULE})

/// Fills the exception by the throw-site sequence: where and by whom it is thrown, what
/// failed, the system's error code (0 for a failure the code detected itself).
void fillException(CException& e, const CThrowSite& site, const std::string& className,
                   const char* method, const CMessage& message, int32_t errorCode,
                   int32_t severity, const void* object);

/// Builds and throws an exception of type E by the throw-site sequence: a failure the code
/// detected itself (error code 0, a reason sentence).
template <class E = CException>
[[noreturn]] void throwException(const CThrowSite& site, const std::string& className,
                                 const char* method, const CMessage& message,
                                 const CMessage& reason, int32_t severity = CException::Error,
                                 const void* object = nullptr) {
    E e;
    fillException(e, site, className, method, message, 0, severity, object);
    e.setReason(reason);
    throw e;
}

/// The same for a failed system call: no reason; it is filled later from the error code.
template <class E = CException>
[[noreturn]] void throwSystemException(const CThrowSite& site, const std::string& className,
                                       const char* method, const CMessage& message,
                                       int32_t errorCode, int32_t severity = CException::Error,
                                       const void* object = nullptr) {
    E e;
    fillException(e, site, className, method, message, errorCode, severity, object);
    throw e;
}

} // namespace qel

// Throw from a member function: class name is the demangled type of `this`, object is `this`.
#define QEL_THROW(E, method, message, reason)                                                     \
    ::qel::throwException<E>(QEL_SITE, ::qel::typeName<decltype(this)>(), method, message,       \
                             reason, ::qel::CException::Error, this)
#define QEL_THROW_SEV(E, severity, method, message, reason)                                       \
    ::qel::throwException<E>(QEL_SITE, ::qel::typeName<decltype(this)>(), method, message,       \
                             reason, severity, this)
// Throw from a static or free function: class name "static", no object.
#define QEL_THROW_STATIC(E, method, message, reason)                                              \
    ::qel::throwException<E>(QEL_SITE, "static", method, message, reason)
#define QEL_THROW_STATIC_SEV(E, severity, method, message, reason)                                \
    ::qel::throwException<E>(QEL_SITE, "static", method, message, reason, severity)
// A failed system call, with the platform's error code.
#define QEL_THROW_SYSTEM(E, method, message, code)                                                \
    ::qel::throwSystemException<E>(QEL_SITE, ::qel::typeName<decltype(this)>(), method, message, \
                                   code, ::qel::CException::Error, this)
#define QEL_THROW_SYSTEM_STATIC(E, method, message, code)                                         \
    ::qel::throwSystemException<E>(QEL_SITE, "static", method, message, code)
