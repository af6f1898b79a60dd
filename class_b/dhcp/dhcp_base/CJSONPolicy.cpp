// class_b/dhcp/dhcp_base/CJSONPolicy.cpp
#include "class_b/dhcp/dhcp_base/CJSONPolicy.h"

#include "class_a/standard/CException.h"
#include "class_a/standard/qel_text.h"

namespace qel {

namespace {
const char* const kNames[] = {"none", "options", "all"};
}

CJSONPolicy::CJSONPolicy(int32_t value) : _value(value) { _checkValidity(); }

CJSONPolicy::CJSONPolicy(unsigned char value) : _value(value) { _checkValidity(); }

CJSONPolicy::CJSONPolicy(const std::string& text) { *this = text; }

CJSONPolicy::~CJSONPolicy() = default;

CJSONPolicy& CJSONPolicy::operator=(unsigned char value) {
    _value = value;
    _checkValidity();
    return *this;
}

CJSONPolicy& CJSONPolicy::operator=(const std::string& text) {
    for (int32_t i = 0; i < 3; ++i)
        if (qel_text::equalsNoCase(text, kNames[i])) {
            _value = i;
            return *this;
        }
    QEL_THROW(qel::CException, "CJSONPolicy::operator=", qel::CMessage("Cannot set json policy."),
              qel::CMessage("Invalid or unknown value '%1'.") << text);
}

std::string CJSONPolicy::text() const {
    _checkValidity();
    return kNames[_value];
}

void CJSONPolicy::_checkValidity() const {
    if (_value < 0 || _value > 2)
        QEL_THROW(qel::CException, "CJSONPolicy::_checkValidity",
                  qel::CMessage("Cannot set json policy."),
                  qel::CMessage("Invalid or unknown value '%1'.") << static_cast<uint32_t>(_value));
}

} // namespace qel
