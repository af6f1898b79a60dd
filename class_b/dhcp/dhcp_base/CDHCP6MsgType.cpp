// class_b/dhcp/dhcp_base/CDHCP6MsgType.cpp
#include "class_b/dhcp/dhcp_base/CDHCP6MsgType.h"

#include "class_a/standard/CException.h"
#include "class_a/standard/qel_text.h"

namespace qel {

namespace {
// Indexed by value; index 0 is never accepted from text.
const char* const kNames[] = {
    "unknown", "solicit",      "advertise",     "request",     "confirm",    "renew",
    "rebind",  "reply",        "release",       "decline",     "reconfigure", "info-request",
    "relay-forward", "relay-reply", "lease-query", "lease-query-reply",
};
// Taken from the table, so a name added at the end also widens the accepted range; the 16 names
// here admit 0 to 15.
constexpr int32_t kCount = sizeof(kNames) / sizeof(kNames[0]);
} // namespace

CDHCP6MsgType::CDHCP6MsgType(int32_t value) : _value(value) { _checkValidity(); }

CDHCP6MsgType::CDHCP6MsgType(uint8_t value) : _value(value) { _checkValidity(); }

CDHCP6MsgType::~CDHCP6MsgType() = default;

// Returns 0 to 15 unchanged without making an object; 16 and above go through the constructor, so
// the exception is the same one.
uint8_t CDHCP6MsgType::checked(uint8_t value) {
    if (value >= kCount)
        (void)CDHCP6MsgType(value); // throws as the constructor does
    return value;
}

CDHCP6MsgType& CDHCP6MsgType::operator=(uint8_t value) {
    _value = value;
    _checkValidity();
    return *this;
}

// Ignores case, so "Reply" gives 7. The search starts at 1, so "unknown" is refused as text
// although the number 0 is accepted. Text that matches no name throws and leaves the old value in
// place.
CDHCP6MsgType& CDHCP6MsgType::operator=(const std::string& text) {
    for (int32_t i = 1; i < kCount; ++i)
        if (qel_text::equalsNoCase(text, kNames[i])) {
            _value = i;
            return *this;
        }
    QEL_THROW(qel::CException, "CDHCP6MsgType::operator=",
              qel::CMessage("Cannot set dhcpv6 message type."),
              qel::CMessage("Invalid value '%1'.") << text);
}

std::string CDHCP6MsgType::text() const {
    // Checked again before indexing, because operator=(uint8_t) stores its value ahead of the
    // check and a caught exception can leave a refused one here.
    _checkValidity();
    return kNames[_value];
}

void CDHCP6MsgType::_checkValidity() const {
    if (_value < 0 || _value >= kCount)
        QEL_THROW(qel::CException, "CDHCP6MsgType::_checkValidity",
                  qel::CMessage("Cannot set dhcpv6 message type."),
                  qel::CMessage("Invalid dhcpv6 message value '%1'.")
                      << static_cast<uint32_t>(_value));
}

} // namespace qel
