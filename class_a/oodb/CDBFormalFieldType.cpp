// class_a/oodb/CDBFormalFieldType.cpp
#include "class_a/oodb/CDBFormalFieldType.h"

#include "class_a/oodb/CDBException.h"
#include "class_a/oodb/CDBFieldType.h"

#include <array>
#include <utility>

namespace qel {

namespace {

struct FormalName {
    const char* name;
    const std::string& (*tag)();
};

// In the order _set compares them.
const std::array<FormalName, 24>& formalNames() {
    static const std::array<FormalName, 24> names = {{
        {"any", &CDBFieldType::dbTypeAny},
        {"time_stamp", &CDBFieldType::dbTypeTimeStamp},
        {"time", &CDBFieldType::dbTypeTime},
        {"date", &CDBFieldType::dbTypeDate},
        {"short", &CDBFieldType::dbTypeShort},
        {"long", &CDBFieldType::dbTypeLong},
        {"integer", &CDBFieldType::dbTypeLong},
        {"double", &CDBFieldType::dbTypeDouble},
        {"float", &CDBFieldType::dbTypeFloat},
        {"text_blob", &CDBFieldType::dbTypeTextBlob},
        {"string", &CDBFieldType::dbTypeString},
        {"numeric", &CDBFieldType::dbTypeNumeric},
        {"bool", &CDBFieldType::dbTypeBool},
        {"object", &CDBFieldType::dbTypeCObject},
        {"unsigned_long", &CDBFieldType::dbTypeULong},
        {"unsigned_short", &CDBFieldType::dbTypeUShort},
        {"hex_store", &CDBFieldType::dbTypeHexStore},
        {"domain_id", &CDBFieldType::dbTypeDomainId},
        {"domain_group_id", &CDBFieldType::dbTypeDomainGroupId},
        {"access_rights", &CDBFieldType::dbTypeAccessRights},
        {"access_id", &CDBFieldType::dbTypeAccessId},
        {"ip", &CDBFieldType::dbTypeIPAddress},
        {"boot_proto", &CDBFieldType::dbTypeBootProto},
        {"expression", &CDBFieldType::dbTypeExpr},
    }};
    return names;
}

// Built once: the names of each code, joined by "," where a code has two.
const std::string* nameOfCode(int32_t code) {
    static const std::array<std::string, 34> byCode = [] {
        std::array<std::string, 34> out;
        for (const FormalName& entry : formalNames()) {
            std::string& text = out[CDBFieldType(entry.tag()).code()];
            if (!text.empty())
                text += ',';
            text += entry.name;
        }
        return out;
    }();
    if (code < 0 || code >= static_cast<int32_t>(byCode.size()) || byCode[code].empty())
        return nullptr;
    return &byCode[code];
}

} // namespace

CDBFormalFieldType::CDBFormalFieldType(const std::string& name) {
    _set(name);
}

CDBFormalFieldType::CDBFormalFieldType(const char* name) {
    _set(name != nullptr ? std::string(name) : std::string());
}

CDBFormalFieldType::CDBFormalFieldType(const CDBFieldType& type) : _code(type.code()) {}

std::string CDBFormalFieldType::string() const {
    const std::string* name = nameOfCode(_code);
    if (name == nullptr)
        QEL_THROW(CDBException<14>, "CDBFormalFieldType::string",
                  CMessage("Cannot serialize field type '%1'.") << static_cast<int>(_code),
                  CMessage("No such field type."));
    return *name;
}

void CDBFormalFieldType::_set(const std::string& name) {
    for (const FormalName& entry : formalNames()) {
        if (name == entry.name) {
            _code = CDBFieldType(entry.tag()).code();
            return;
        }
    }
    QEL_THROW(CDBException<14>, "CDBFormalFieldType::_set",
              CMessage("Cannot deserialize field type '%1'.") << name,
              CMessage("No such field type."));
}

} // namespace qel
