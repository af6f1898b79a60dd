// class_a/standard/CProtocolFamily.cpp
#include "class_a/standard/CProtocolFamily.h"

#include "class_a/standard/CException.h"

#include <sys/socket.h>

namespace qel {


CProtocolFamily::CProtocolFamily(int32_t value) : _value(value) {
    _checkValidity();
}

CProtocolFamily::CProtocolFamily(uint8_t value) : _value(value) {
    _checkValidity();
}

CProtocolFamily& CProtocolFamily::operator=(uint8_t value) {
    _value = value;
    _checkValidity();
    return *this;
}

void CProtocolFamily::_checkValidity() const {
    if (_value != 0 && _value != 1 && _value != 4 && _value != 6)
        QEL_THROW(CException, "CProtocolFamily::_checkValidity",
                  CMessage("Cannot set protocol family."),
                  CMessage("Unknown protocol family '%1'.") << static_cast<uint32_t>(_value));
}

std::string CProtocolFamily::text() const {
    switch (_value) {
    case 1:
        return "none";
    case 4:
        return "4";
    case 6:
        return "6";
    default:
        return std::string();
    }
}

void CProtocolFamily::string(const std::string& text) {
    if (text.empty())
        _value = 0;
    else if (text == "4")
        _value = 4;
    else if (text == "6")
        _value = 6;
    else if (text == "none")
        _value = 1;
    else
        QEL_THROW(CException, "CProtocolFamily::string",
                  CMessage("Cannot set protocol family '%1'.") << text,
                  CMessage("Unknown protocol family."));
}

int32_t CProtocolFamily::pf_inet() const {
    switch (_value) {
    case 0:
        return 0;
    case 4:
        return AF_INET;
    case 6:
        return AF_INET6;
    default:
        QEL_THROW(CException, "CProtocolFamily::pf_inet",
                  CMessage("Cannot map protocol family '%1'.") << text(),
                  CMessage("Unknown protocol family."));
    }
}

CProtocolFamily CProtocolFamily::proto(int32_t socketFamily) {
    switch (socketFamily) {
    case 0:
        return CProtocolFamily(0);
    case AF_INET:
        return CProtocolFamily(4);
    case AF_INET6:
        return CProtocolFamily(6);
    default:
        QEL_THROW_STATIC(CException, "CProtocolFamily::proto",
                         CMessage("Cannot map protocol family '%1'.") << socketFamily,
                         CMessage("Invalid protocol family."));
    }
}

uint32_t CProtocolFamily::addressSize(Family family) {
    switch (family) {
    case Family::ipv4:
        return 4;
    case Family::ipv6:
        return 16;
    default:
        QEL_THROW_STATIC(CException, "CProtocolFamily::addressSize",
                         CMessage("Cannot determine address size."),
                         CMessage("Invalid or unknown protocol type '%1'.")
                             << static_cast<uint32_t>(family));
    }
}

uint32_t CProtocolFamily::addressSize(int32_t socketFamily) {
    switch (socketFamily) {
    case AF_INET:
        return 4;
    case AF_INET6:
        return 16;
    default:
        QEL_THROW_STATIC(CException, "CProtocolFamily::addressSize",
                         CMessage("Cannot determine address size."),
                         CMessage("Unknown protocol family '%1'.") << socketFamily);
    }
}

} // namespace qel
