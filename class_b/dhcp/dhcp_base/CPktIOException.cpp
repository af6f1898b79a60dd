// class_b/dhcp/dhcp_base/CPktIOException.cpp
#include "class_b/dhcp/dhcp_base/CPktIOException.h"

namespace qel {

CPktIOException::~CPktIOException() = default;

// Copies the whole derived object, so position and length survive where only the base class is
// known. The caller owns the returned object.
qel::CException* CPktIOException::clone() const { return new CPktIOException(*this); }

CPktIOException makePktIO(const qel::CThrowSite& site, const std::string& className,
                          const char* method, const qel::CMessage& message,
                          const qel::CMessage& reason, const void* object,
                          const uint8_t* position, uint32_t length) {
    CPktIOException e;
    qel::fillException(e, site, className, method, message, 0, qel::CException::Error, object);
    e.setReason(reason);
    // Only the pointer is stored, not the bytes. It is meaningful just as long as the caller's
    // buffer lives, which matters most when the exception is kept instead of thrown.
    e.setPosition(position);
    e.setLength(length);
    return e;
}

void throwPktIO(const qel::CThrowSite& site, const std::string& className, const char* method,
                const qel::CMessage& message, const qel::CMessage& reason, const void* object,
                const uint8_t* position, uint32_t length) {
    // Throws the derived type by value, so a handler for CPktIOException can read the position and
    // length.
    throw makePktIO(site, className, method, message, reason, object, position, length);
}

} // namespace qel
