// class_a/standard/CASNType.cpp
#include "class_a/standard/CASNType.h"

#include "class_a/standard/CException.h"
#include "class_a/standard/CMessage.h"
#include "class_a/standard/qel_text.h"

namespace qel {

namespace {

struct NameEntry {
    const char* name;
    int32_t code;
    int printable; // 1 or 0 sets the mark, -1 leaves it
};

// Every name read; the first entry of a code is the name written.
const NameEntry kNames[] = {
    {"universal", 0, -1},    {"primitive", 0, -1},  {"boolean", 1, -1},
    {"integer", 2, -1},      {"bit_string", 3, -1}, {"byte_sequence", 4, 0},
    {"string", 4, 1},        {"null", 5, -1},       {"object_id", 6, -1},
    {"sequence", 16, -1},    {"set", 17, -1},       {"extension_id", 31, -1},
    {"constructor", 32, -1}, {"ipaddress", 64, -1}, {"application", 64, -1},
    {"counter", 65, -1},     {"gauge", 66, -1},     {"timeticks", 67, -1},
    {"opaque", 68, -1},      {"nsap", 69, -1},      {"counter64", 70, -1},
    {"uinteger", 71, -1},    {"context", 128, -1},  {"8bit", 128, -1},
    {"long_len", 128, -1},   {"private", 192, -1},
};

bool validCode(int32_t code) {
    return (code >= 0 && code <= 6) || code == 16 || code == 17 || code == 31 || code == 32 ||
           (code >= 64 && code <= 75) || code == 128 || code == 192;
}

} // namespace

CASNType::CASNType(int code) : _code(code) {
    _checkValidity();
}

CASNType::CASNType(uint8_t identifier) : _code(identifier) {
    _checkValidity();
}

CASNType::CASNType(const std::string& name) {
    *this = name;
}

CASNType::CASNType(const char* name) {
    *this = std::string(name == nullptr ? "" : name);
}

CASNType::~CASNType() = default;

CASNType& CASNType::operator=(const std::string& name) {
    for (const auto& entry : kNames) {
        if (!qel_text::equalNoCase(name, entry.name))
            continue;
        _code = entry.code;
        if (entry.printable >= 0)
            _printable = entry.printable == 1;
        return *this;
    }
    QEL_THROW(qel::CException, "CASNType::operator=", qel::CMessage("Cannot set snmp value type."),
              qel::CMessage("Invalid or unknown value '%1'.") << name);
}

CASNType& CASNType::operator=(const char* name) {
    return *this = std::string(name == nullptr ? "" : name);
}

CASNType& CASNType::operator=(uint8_t identifier) {
    _code = identifier;
    _checkValidity();
    return *this;
}

void CASNType::printable(bool printable) {
    if (_code != 4)
        QEL_THROW(qel::CException, "CASNType::printable",
                  qel::CMessage("Cannot set snmp value type 'printable' property."),
                  qel::CMessage("Invalid property for type '%1'.") << string());
    _printable = printable;
}

CVariantType CASNType::variantType() const {
    switch (_code) {
    case 1:
        return CVariantType(CVariantType::BOOLEAN);
    case 3:
    case 6:
        return CVariantType(CVariantType::STRING);
    case 4:
        return CVariantType(_printable ? CVariantType::STRING : CVariantType::HEXSTORE);
    case 64:
        return CVariantType(CVariantType::IPADDRESS);
    case 2:
    case 65:
    case 66:
    case 67:
    case 70:
    case 71:
    case 74:
    case 75:
        return CVariantType(CVariantType::INTEGER);
    default:
        return CVariantType(CVariantType::UNKNOWN);
    }
}

bool CASNType::isNumeric() const {
    return _code == 2 || (_code >= 65 && _code <= 67) || (_code >= 70 && _code <= 75) ||
           _code == 128;
}

std::string CASNType::string() const {
    if (_code == 4)
        return _printable ? "string" : "byte_sequence";
    for (const auto& entry : kNames)
        if (entry.code == _code)
            return entry.name;
    return std::to_string(_code);
}

void CASNType::_checkValidity() const {
    if (!validCode(_code))
        QEL_THROW(qel::CException, "CASNType::_checkValidity",
                  qel::CMessage("Cannot set snmp value type."),
                  qel::CMessage("Invalid or unknown value '%1'.") << _code);
}

} // namespace qel
