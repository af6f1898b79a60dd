// class_b/dhcp/dhcp_base/CDHCPTIDType.cpp
#include "class_b/dhcp/dhcp_base/CDHCPTIDType.h"

#include "class_a/standard/CException.h"
#include "class_a/standard/qel_text.h"

namespace qel {

namespace {
const char* const kNames[] = {"unknown", "rid", "cid", "sid", "self", "hostname"};
}

CDHCPTIDType::CDHCPTIDType(int32_t value) : _value(value) { _checkValidity(); }

CDHCPTIDType::~CDHCPTIDType() = default;

CDHCPTIDType& CDHCPTIDType::operator=(int32_t value) {
    _value = value;
    _checkValidity();
    return *this;
}

CDHCPTIDType& CDHCPTIDType::operator=(const std::string& text) {
    for (int32_t i = 0; i < 6; ++i)
        if (qel_text::equalsNoCase(text, kNames[i])) {
            _value = i;
            return *this;
        }
    QEL_THROW(qel::CException, "CDHCPTIDType::operator=",
              qel::CMessage("Cannot set trusted id type."),
              qel::CMessage("Invalid trusted id value '%1'.") << text);
}

std::string CDHCPTIDType::text() const {
    _checkValidity();
    return kNames[_value];
}

void CDHCPTIDType::_checkValidity() const {
    if (_value < 0 || _value > 5)
        QEL_THROW(qel::CException, "CDHCPTIDType::_checkValidity",
                  qel::CMessage("Cannot set trusted id type."),
                  qel::CMessage("Invalid trusted id type value '%1'.")
                      << static_cast<uint32_t>(_value));
}

} // namespace qel
