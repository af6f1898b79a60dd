// class_b/dhcp/dhcp_base/CPktIOException.h
#pragma once
#include "class_a/standard/CException.h"

#include <cstdint>

namespace qel {

/// A failure of option encoding or decoding, with the buffer position it refers to and a length.
class CPktIOException : public qel::CException {
public:
    CPktIOException() = default;
    CPktIOException(const CPktIOException&) = default;
    CPktIOException& operator=(const CPktIOException&) = default;
    ~CPktIOException() override;

    CException* clone() const override;

    const uint8_t* position() const { return _position; }
    uint32_t length() const { return _length; }
    void setPosition(const uint8_t* position) { _position = position; }
    void setLength(uint32_t length) { _length = length; }

private:
    const uint8_t* _position = nullptr;
    uint32_t _length = 0;
};

/// Builds a CPktIOException as throwPktIO throws it, for a caller that keeps it instead.
CPktIOException makePktIO(const qel::CThrowSite& site, const std::string& className,
                          const char* method, const qel::CMessage& message,
                          const qel::CMessage& reason, const void* object,
                          const uint8_t* position, uint32_t length);

/// Builds and throws a CPktIOException at a throw site; %1 of the message is usually an option's
/// full tag path.
[[noreturn, gnu::cold]] void throwPktIO(const qel::CThrowSite& site, const std::string& className,
                                        const char* method, const qel::CMessage& message,
                                        const qel::CMessage& reason, const void* object,
                                        const uint8_t* position, uint32_t length);

#define QEL_THROW_PKTIO(method, message, reason, position, length)                                \
    throwPktIO(QEL_SITE, ::qel::typeName<decltype(this)>(), method, message, reason, this,       \
               position, length)

} // namespace qel
