// class_a/oodb_persistence/CPrstFormat.cpp
#include "class_a/oodb_persistence/CPrstFormat.h"

#include "class_a/extended/CExceptionFacade.h"
#include "class_a/extended/CMasterController.h"
#include "class_a/oodb/CDBFieldType.h"
#include "class_a/oodb/CDBFormalFieldType.h"
#include "class_a/oodb_persistence/CPrstException.h"
#include "class_a/security/CAccessRights.h"
#include "class_a/standard/CHexStore.h"
#include "class_a/standard/CIPAddress.h"
#include "class_a/standard/CNumberConversion.h"
#include "class_a/standard/CTimeT.h"
#include "class_a/standard/qel_text.h"

namespace qel {

CPrstFormat::CPrstFormat(CMasterController* controller) : _controller(controller) {
    using T = CDBFieldType;
    _formats = {
        {T::Any, {&CPrstFormat::_unchanged, false}},
        {T::TimeStamp, {&CPrstFormat::_dateFunc, true}},
        {T::Time, {&CPrstFormat::_dateFunc, true}},
        {T::Date, {&CPrstFormat::_dateFunc, true}},
        {T::Short, {&CPrstFormat::_shortFunc, true}},
        {T::Long, {&CPrstFormat::_longFunc, true}},
        {T::Double, {&CPrstFormat::_doubleFunc, true}},
        {T::Float, {&CPrstFormat::_floatFunc, true}},
        {T::String, {&CPrstFormat::_unchanged, false}},
        {T::Numeric, {&CPrstFormat::_numericFunc, true}},
        {T::Bool, {&CPrstFormat::_boolFunc, true}},
        {T::CObject, {&CPrstFormat::_unchanged, false}},
        {T::ULong, {&CPrstFormat::_unsignedLongFunc, true}},
        {T::UShort, {&CPrstFormat::_unsignedShortFunc, true}},
        {T::HexStore, {&CPrstFormat::_hexStoreFunc, false}},
        {T::DomainId, {&CPrstFormat::_longFunc, true}},
        {T::DomainGroupId, {&CPrstFormat::_longFunc, true}},
        {T::AccessRights, {&CPrstFormat::_accessRightsFunc, false}},
        {T::AccessId, {&CPrstFormat::_longFunc, true}},
        {T::IPAddress, {&CPrstFormat::_ipFunc, true}},
        {T::BootProto, {&CPrstFormat::_unchanged, false}},
        {T::Expr, {&CPrstFormat::_unchanged, false}},
    };
}

CPrstFormat::~CPrstFormat() = default;

const CPrstFormat::Format* CPrstFormat::_format(const std::string& typeName, int32_t& code) const {
    code = CDBFormalFieldType(typeName).code();
    const auto it = _formats.find(code);
    return it == _formats.end() ? nullptr : &it->second;
}

std::string CPrstFormat::_availableTypes() const {
    std::string list;
    for (const auto& entry : _formats) {
        if (!list.empty())
            list += ", ";
        list += CDBFormalFieldType(CDBFieldType(entry.first)).string();
    }
    return list;
}

std::string CPrstFormat::execute(const std::string& value, const std::string& typeName) const {
    int32_t code = 0;
    const Format* format = _format(typeName, code);
    if (format == nullptr)
        QEL_THROW(CPrstException<15>, "CPrstFormat::execute",
                  CMessage("Unable to format value '%1' of type '%2'.") << value << typeName,
                  CMessage("Illegal type. Available types are: '%1'.") << _availableTypes());
    std::string result;
    try {
        if (!format->list) {
            result = (this->*format->operation)(value);
        } else if (!value.empty()) {
            // Every comma cuts, without quoting or trimming.
            size_t start = 0;
            for (bool first = true;; first = false) {
                const size_t comma = value.find(',', start);
                if (!first)
                    result += ',';
                result += (this->*format->operation)(value.substr(start, comma - start));
                if (comma == std::string::npos)
                    break;
                start = comma + 1;
            }
        }
    } catch (CPrstBaseException& e) {
        if (_controller != nullptr)
            e.report(_controller->exceptionFacade());
        QEL_THROW(CPrstException<15>, "CPrstFormat::execute",
                  CMessage("Unable to translate value '%1' to required type '%2'.")
                      << value << typeName,
                  CMessage("Illegal value."));
    }
    return qel_text::replaceChar(result, '\'', "''");
}

void CPrstFormat::validateType(const std::string& typeName) const {
    int32_t code = 0;
    if (_format(typeName, code) == nullptr)
        QEL_THROW(CPrstException<15>, "CPrstFormat::validateType",
                  CMessage("Illegal type '%1'.") << typeName,
                  CMessage("Available types are '%1'.") << _availableTypes());
}

std::string CPrstFormat::_unchanged(const std::string& value) const {
    return value;
}

std::string CPrstFormat::_dateFunc(const std::string& value) const {
    CTimeT time;
    if (!time.parseDateUTC(value))
        QEL_THROW(CPrstException<15>, "CPrstFormat::_dateFunc",
                  CMessage("Cannot deserialize date '%1'.") << value, CMessage("Invalid value."));
    // Seconds are 64-bit: a date after 2038 keeps its value.
    return std::to_string(time.value());
}

std::string CPrstFormat::_shortFunc(const std::string& value) const {
    CNumberConversion::toShort(value, 10);
    return value;
}

std::string CPrstFormat::_longFunc(const std::string& value) const {
    CNumberConversion::toLong(value, 10);
    return value;
}

std::string CPrstFormat::_doubleFunc(const std::string& value) const {
    CNumberConversion::toDouble(value);
    return value;
}

std::string CPrstFormat::_floatFunc(const std::string& value) const {
    CNumberConversion::toFloat(value);
    return value;
}

std::string CPrstFormat::_numericFunc(const std::string& value) const {
    CNumberConversion::toInt64(value, 10);
    return value;
}

std::string CPrstFormat::_boolFunc(const std::string& value) const {
    if (qel_text::equalNoCase(value, "true"))
        return "1";
    if (qel_text::equalNoCase(value, "false"))
        return "0";
    QEL_THROW(CPrstException<15>, "CPrstFormat::_boolFunc",
              CMessage("Cannot deserialize boolean value '%1'.") << value,
              CMessage("Invalid value."));
}

std::string CPrstFormat::_unsignedLongFunc(const std::string& value) const {
    CNumberConversion::toULong(value, 10);
    return value;
}

std::string CPrstFormat::_unsignedShortFunc(const std::string& value) const {
    CNumberConversion::toUShort(value, 10);
    return value;
}

std::string CPrstFormat::_hexStoreFunc(const std::string& value) const {
    CHexStore parsed(value, "-");
    return value;
}

std::string CPrstFormat::_accessRightsFunc(const std::string& value) const {
    CAccessRights rights(0);
    rights.fromString(value);
    return std::to_string(rights.value());
}

std::string CPrstFormat::_ipFunc(const std::string& value) const {
    return CIPAddress(value).fat_string();
}

} // namespace qel
