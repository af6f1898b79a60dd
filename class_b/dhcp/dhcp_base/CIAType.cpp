// class_b/dhcp/dhcp_base/CIAType.cpp
#include "class_b/dhcp/dhcp_base/CIAType.h"

#include "class_a/standard/CException.h"
#include "class_a/standard/qel_text.h"
#include "class_b/dhcp/dhcp_base/DHCP6Codes.h"

namespace qel {

namespace {
struct Accepted {
    const char* text;
    int32_t value;
};
const Accepted kAccepted[] = {{"ia_na", 1}, {"iana", 1}, {"ia_ta", 0},
                              {"iata", 0},  {"ia_pd", 2}, {"iapd", 2}};
const char* const kNames[] = {"iata", "iana", "iapd"};
const uint32_t kTypeTags[] = {D6O_IA_TA, D6O_IA_NA, D6O_IA_PD};
const uint32_t kAddrTags[] = {D6O_IAADDR, D6O_IAADDR, D6O_IAPREFIX};
const uint32_t kAddressFieldTags[] = {1, 1, 4};
} // namespace

CIAType::CIAType(int32_t value) : _value(value) { _checkValidity(); }

CIAType::CIAType(const std::string& text) { string(text); }

CIAType::~CIAType() = default;

CIAType& CIAType::operator=(int32_t value) {
    _value = value;
    _checkValidity();
    return *this;
}

CIAType& CIAType::operator=(const std::string& text) {
    string(text);
    return *this;
}

void CIAType::string(const std::string& text) {
    for (const auto& a : kAccepted)
        if (qel_text::equalsNoCase(text, a.text)) {
            _value = a.value;
            return;
        }
    QEL_THROW(qel::CException, "CIAType::string", qel::CMessage("Cannot set IA type."),
              qel::CMessage("Invalid value '%1'.") << text);
}

std::string CIAType::string() const {
    if (_value >= 0 && _value <= 2) return kNames[_value];
    if (_value == 255) return "unknown";
    return std::to_string(_value);
}

uint32_t CIAType::iaTypeTag() const { return kTypeTags[_kind()]; }

uint32_t CIAType::iaAddrTag() const { return kAddrTags[_kind()]; }

uint32_t CIAType::iaAddrAddressTag() const { return kAddressFieldTags[_kind()]; }

int32_t CIAType::_kind() const {
    if (_value < 0 || _value > 2)
        QEL_THROW(qel::CException, "CIAType::_kind", qel::CMessage("Unknown binding id type."),
                  qel::CMessage("Type undefined."));
    return _value;
}

void CIAType::_checkValidity() const {
    if (!((_value >= 0 && _value <= 2) || _value == 255))
        QEL_THROW(qel::CException, "CIAType::_checkValidity", qel::CMessage("Cannot set IA type."),
                  qel::CMessage("Invalid type value '%1'.") << _value);
}

} // namespace qel
