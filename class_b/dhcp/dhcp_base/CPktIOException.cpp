// class_b/dhcp/dhcp_base/CPktIOException.cpp
#include "class_b/dhcp/dhcp_base/CPktIOException.h"

CPktIOException::~CPktIOException() = default;

qel::CException* CPktIOException::clone() const { return new CPktIOException(*this); }

void throwPktIO(const qel::CThrowSite& site, const std::string& className, const char* method,
                const qel::CMessage& message, const qel::CMessage& reason, const void* object,
                const uint8_t* position, uint32_t length) {
    CPktIOException e;
    e.setClassName(className);
    e.setFile(site.file);
    e.setLine(site.line);
    e.setMessage(message);
    e.setErrorCode(0);
    e.setReason(reason);
    e.setModule(site.module);
    e.setMethod(method);
    e.setSeverity(qel::CException::Error);
    e.setObject(object);
    e.setPosition(position);
    e.setLength(length);
    throw e;
}
