// class_a/standard/CVariantType.cpp
#include "class_a/standard/CVariantType.h"

#include "class_a/standard/CException.h"

namespace qel {


namespace {

const char* const kNames[] = {
    "unknown",       "ip address", "boolean",     "time",     "string",
    "byte sequence", "integer",    "ip endpoint", "uinteger",
};

} // namespace

CVariantType::CVariantType(int value) : _value(value) {
    _checkValidity();
}

CVariantType::CVariantType(unsigned char value) : _value(value) {
    _checkValidity();
}

CVariantType& CVariantType::operator=(unsigned char value) {
    const int32_t before = _value;
    _value = value;
    try {
        _checkValidity();
    } catch (...) {
        _value = before;
        throw;
    }
    return *this;
}

std::string CVariantType::string() const {
    return kNames[_value];
}

void CVariantType::_checkValidity() const {
    if (_value < UNKNOWN || _value > UINTEGER)
        QEL_THROW(CException, "CVariantType::_checkValidity",
                  CMessage("Cannot set variant data type from value %1.")
                      << static_cast<uint32_t>(_value),
                  CMessage("Illegal value."));
}

} // namespace qel
