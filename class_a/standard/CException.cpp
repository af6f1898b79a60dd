// class_a/standard/CException.cpp
#include "class_a/standard/CException.h"

#include "class_a/standard/CGeneralPtr.h"
#include "class_a/standard/CIExceptionFacade.h"
#include "class_a/standard/CMessageStore.h"
#include "class_a/standard/qel_text.h"
#include "platform/SystemError.h"

#include <cstdlib>
#include <ctime>
#include <cxxabi.h>
#include <memory>

namespace qel {

CException::CException() : _time(static_cast<int64_t>(std::time(nullptr))) {}

CException::CException(const CException& other)
    : _className(other._className), _line(other._line), _file(other._file),
      _message(other._message), _reason(other._reason), _module(other._module),
      _method(other._method), _errorCode(other._errorCode), _severity(other._severity),
      _time(other._time), _object(other._object), _reported(false) {}

CException& CException::operator=(const CException& other) {
    if (&other == this)
        return *this;
    _className = other._className;
    _line = other._line;
    _file = other._file;
    _message = other._message;
    _reason = other._reason;
    _module = other._module;
    _method = other._method;
    _errorCode = other._errorCode;
    _severity = other._severity;
    _time = other._time;
    _object = other._object;
    _reported = false;
    return *this;
}

CException::~CException() = default;

void CException::report(CIExceptionFacade* sink) {
    if (_reported || sink == nullptr)
        return;
    // The copy stays ours until the shared pointer has taken it.
    std::unique_ptr<CException> copy(clone());
    if (!copy)
        return;
    CGeneralPtr<CException> shared(copy.get());
    copy.release();
    sink->push(shared);
    _reported = true;
}

CException* CException::clone() const {
    return new CException(*this);
}

void CException::setClassName(const char* name) {
    _className = name == nullptr ? "" : name;
}
void CException::setClassName(const std::string& name) {
    _className = name;
}
void CException::setFile(const char* file) {
    _file = file == nullptr ? "" : file;
}
void CException::setFile(const std::string& file) {
    _file = file;
}
void CException::setLine(int32_t line) {
    _line = line;
}
void CException::setMessage(const CMessage& message) {
    _message = message;
}
void CException::setReason(const CMessage& reason) {
    _reason = reason;
}
void CException::setModule(const std::string& module) {
    _module = module;
}
void CException::setMethod(const char* method) {
    _method = method == nullptr ? "" : method;
}
void CException::setMethod(const std::string& method) {
    _method = method;
}
void CException::setErrorCode(int32_t code) {
    _errorCode = code;
}
void CException::setSeverity(int32_t severity) {
    _severity = severity;
}
void CException::setObject(const void* object) {
    _object = object;
}

void fillException(CException& e, const CThrowSite& site, const std::string& className,
                   const char* method, const CMessage& message, int32_t errorCode,
                   int32_t severity, const void* object) {
    e.setClassName(className);
    e.setFile(site.file);
    e.setLine(site.line);
    e.setMessage(message);
    e.setErrorCode(errorCode);
    e.setModule(site.module);
    e.setMethod(method);
    e.setSeverity(severity);
    e.setObject(object);
}

CMessage& CException::reason() {
    if (_reason.format().empty() && _errorCode != 0)
        _reason.setFormat(systemErrorText(_errorCode));
    return _reason;
}

std::string CException::text(const CMessageStore* store, const std::string& locale) {
    CMessage message = _message;
    if (store != nullptr)
        store->translate(message, locale);
    CMessage reasonCopy = reason();
    // A reason from the system is in the system's language already.
    if (store != nullptr && _errorCode == 0)
        store->translate(reasonCopy, locale);
    std::string result = message.text();
    const std::string& reasonText = reasonCopy.text();
    if (!reasonText.empty())
        result += " (" + reasonText + ")";
    return result;
}

std::string CException::location() const {
    return _className + ", " + _file + ", " + std::to_string(_line);
}

std::string CException::systemErrorText(int32_t code) {
    if (code == 0)
        return std::string();
    std::string text;
    if (!platform::systemErrorMessage(code, text))
        return "Unknown error code " + std::to_string(code);
    qel_text::trimRight(text, '\n');
    qel_text::trimRight(text, '\r');
    return text;
}

uint32_t CException::severityMask(const std::string& text) {
    uint32_t mask = 0;
    std::string rest = text;
    std::string item;
    while (qel_text::token(rest, ',', item)) {
        qel_text::trimLeft(item, ' ');
        qel_text::trimRight(item, ' ');
        if (item == "*" || item == "all")
            mask = 0xFFFFFFFFu;
        else if (item == "error")
            mask |= Error;
        else if (item == "warning")
            mask |= Warning;
        else if (item == "info")
            mask |= Info;
        else if (item == "audit")
            mask |= Audit;
        else if (item == "debug")
            mask |= Debug;
        else if (item == "verbose")
            mask |= Verbose;
        else
            QEL_THROW_STATIC(CException, "CException::severityMask",
                             CMessage("Cannot parse severity mask '%1'.") << item,
                             CMessage("Invalid value."));
    }
    return mask;
}

std::string CException::severityNames(uint32_t mask) {
    static const struct {
        uint32_t bit;
        const char* name;
    } kNames[] = {{Error, "error"}, {Warning, "warning"}, {Info, "info"},
                  {Audit, "audit"}, {Debug, "debug"},     {Verbose, "verbose"}};
    std::string names;
    for (const auto& n : kNames) {
        if ((mask & n.bit) == 0)
            continue;
        if (!names.empty())
            names += ',';
        names += n.name;
    }
    return names;
}

std::string demangle(const char* mangled) {
    if (mangled == nullptr)
        return std::string();
    int status = 0;
    std::unique_ptr<char, void (*)(void*)> name(
        abi::__cxa_demangle(mangled, nullptr, nullptr, &status), std::free);
    return status == 0 && name ? std::string(name.get()) : std::string(mangled);
}

} // namespace qel
