// class_b/dhcp/dhcp_base/CDHCP4MsgType.cpp
#include "class_b/dhcp/dhcp_base/CDHCP4MsgType.h"

#include "class_a/standard/CException.h"
#include "class_a/standard/qel_text.h"

namespace qel {

namespace {
// Maps DHCPv4 message types between numbers and names through one table, and refuses numbers
// outside the valid ranges. Construction and assignment from a number store it and then call
// _checkValidity(), while assignment from text searches the table first and stores only on a
// match. The table and the ranges in _checkValidity() must change together.
struct Name {
    int32_t value;
    const char* name;
};
// In increasing order of value; the last one is never accepted from text.
const Name kNames[] = {
    {1, "discover"},          {2, "offer"},         {3, "request"},
    {4, "decline"},           {5, "ack"},           {6, "nak"},
    {7, "release"},           {8, "inform"},        {9, "force-renew"},
    {10, "lease-query"},      {11, "lease-unassigned"}, {12, "lease-unknown"},
    {13, "lease-active"},     {253, "bootp-request"}, {254, "bootp-reply"},
    {255, "unknown"},
};
// Counts 15 of the 16 entries, so "unknown" must stay last: an entry added after it would be
// refused as text, and "unknown" would become accepted.
constexpr size_t kAccepted = sizeof(kNames) / sizeof(kNames[0]) - 1;
} // namespace

CDHCP4MsgType::CDHCP4MsgType(int32_t value) : _value(value) { _checkValidity(); }

CDHCP4MsgType::CDHCP4MsgType(uint8_t value) : _value(value) { _checkValidity(); }

CDHCP4MsgType::~CDHCP4MsgType() = default;

CDHCP4MsgType& CDHCP4MsgType::operator=(uint8_t value) {
    _value = value;
    _checkValidity();
    return *this;
}

CDHCP4MsgType& CDHCP4MsgType::operator=(const std::string& text) {
    for (size_t i = 0; i < kAccepted; ++i)
        if (qel_text::equalsNoCase(text, kNames[i].name)) {
            _value = kNames[i].value;
            return *this;
        }
    QEL_THROW(qel::CException, "CDHCP4MsgType::operator=",
              qel::CMessage("Cannot set dhcpv4 message type."),
              qel::CMessage("Invalid or unknown value '%1'.") << text);
}

std::string CDHCP4MsgType::text() const {
    for (const auto& n : kNames)
        if (n.value == _value) return n.name;
    // Every valid value has a name above, so only an invalid one gets here, such as a refused
    // number that stayed stored, and this call throws.
    _checkValidity();
    return "unknown";
}

void CDHCP4MsgType::_checkValidity() const {
    // Both ranges include their ends: 13 and 253 pass, while 0, 14 and 252 throw.
    if (!((_value >= 1 && _value <= 13) || (_value >= 253 && _value <= 255)))
        QEL_THROW(qel::CException, "CDHCP4MsgType::_checkValidity",
                  qel::CMessage("Cannot set dhcpv4 message type."),
                  qel::CMessage("Invalid or unknown value '%1'.")
                      << static_cast<uint32_t>(_value));
}

} // namespace qel
