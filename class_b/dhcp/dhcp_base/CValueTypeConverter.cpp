// class_b/dhcp/dhcp_base/CValueTypeConverter.cpp
#include "class_b/dhcp/dhcp_base/CValueTypeConverter.h"

#include "class_a/exp_eval/CExpression.h"
#include "class_a/exp_eval/CMultiVariant.h"
#include "class_a/standard/CVarbind.h"
#include "class_a/standard/CVariantSubType.h"
#include "class_b/dhcp/dhcp_base/CDHCPContext.h"
#include "class_b/dhcp/dhcp_base/CIDHCPProtocolFamily.h"
#include "class_b/dhcp/dhcp_base/COption.h"

namespace qel {

CValueTypeConverter::CValueTypeConverter(COptionPtr option) : _option(option) {}

CValueTypeConverter::~CValueTypeConverter() = default;

int32_t CValueTypeConverter::_type() const { return _option->definition().typeCode(); }

void CValueTypeConverter::_throwSize(uint32_t index) {
    if (index < _option->valueCount())
        return;
    qel::throwException(QEL_SITE, qel::demangle(typeid(*this).name()),
                        "CValueTypeConverter::_throwSize",
                        qel::CMessage("Cannot access element %1 in option %2.")
                            << index << _option->fullTagPath().string(),
                        qel::CMessage("Index out of range."), qel::CException::Warning, this);
}

void CValueTypeConverter::_refuse(const char* message) {
    qel::throwException(QEL_SITE, qel::demangle(typeid(*this).name()),
                        "CValueTypeConverter::_asVariant", qel::CMessage(message),
                        qel::CMessage("Invalid conversion."), qel::CException::Warning, this);
}

qel::CVariant CValueTypeConverter::_asVariant(uint32_t index) {
    COption& option = *_option.get();
    switch (_type()) {
    case 0:
        return qel::CVariant(static_cast<int64_t>(option.storage<uint8_t>()[index]));
    case 1:
        return qel::CVariant(static_cast<int64_t>(option.storage<uint16_t>()[index]));
    case 2:
    case 3:
        return qel::CVariant(static_cast<int64_t>(option.storage<uint32_t>()[index]));
    case 4:
        return qel::CVariant(static_cast<int64_t>(option.storage<uint64_t>()[index]));
    case 5:
        return qel::CVariant(option.storage<qel::CHexStore>()[index]);
    case 6:
    case 13:
        return qel::CVariant(CVariantType(CVariantType::STRING),
                             option.storage<std::string>()[index]);
    case 7:
        return qel::CVariant(option.storage<qel::CIPAddress>()[index]);
    case 8:
        return qel::CVariant(static_cast<bool>(option.storage<bool>()[index]));
    case 9:
        return qel::CVariant(option.storage<qel::CTimeT>()[index]);
    case 10:
        return qel::CVariant(option.storage<qel::CHexStore>()[index]);
    case 11:
        _refuse("Cannot convert a subencoded option to a variant.");
    case 12:
        _refuse("Cannot convert a topencoded option to a variant.");
    case 14: {
        qel::CExpression& expression = option.storage<qel::CExpression>()[index];
        const qel::CMultiVariant results(*expression);
        if (results.empty())
            qel::throwException(QEL_SITE, qel::demangle(typeid(*this).name()),
                                "CValueTypeConverter::_asVariant",
                                qel::CMessage("Cannot convert expression '%1' to a variant.")
                                    << expression.text(),
                                qel::CMessage("The expression gives no value."),
                                qel::CException::Warning, this);
        return *results.begin();
    }
    case 15:
        _refuse("Cannot convert protocol control data type to a variant.");
    case 16:
        _refuse("Cannot convert a fixed_offset option to a variant.");
    case 17:
        return qel::CVariant(CVariantType(CVariantType::STRING),
                             option.storage<CVarbind>()[index].string());
    case 18:
        return qel::CVariant(option.storage<qel::CEndpoint>()[index]);
    default:
        _refuse("Cannot convert unknown data type to a variant.");
    }
}

uint8_t CValueTypeConverter::asUChar(uint32_t index) {
    _throwSize(index);
    if (_type() == 0)
        return _option->storage<uint8_t>()[index];
    return static_cast<uint8_t>(_asVariant(index).integer());
}
int8_t CValueTypeConverter::asChar(uint32_t index) { return static_cast<int8_t>(asUChar(index)); }

uint16_t CValueTypeConverter::asUShort(uint32_t index) {
    _throwSize(index);
    if (_type() == 1)
        return _option->storage<uint16_t>()[index];
    return static_cast<uint16_t>(_asVariant(index).integer());
}
int16_t CValueTypeConverter::asShort(uint32_t index) {
    return static_cast<int16_t>(asUShort(index));
}

uint32_t CValueTypeConverter::asUInt(uint32_t index) {
    _throwSize(index);
    if (_type() == 3 || _type() == 2)
        return _option->storage<uint32_t>()[index];
    return static_cast<uint32_t>(_asVariant(index).integer());
}
int32_t CValueTypeConverter::asInt(uint32_t index) { return static_cast<int32_t>(asUInt(index)); }

uint64_t CValueTypeConverter::asULongLong(uint32_t index) {
    _throwSize(index);
    if (_type() == 4)
        return _option->storage<uint64_t>()[index];
    return static_cast<uint64_t>(_asVariant(index).integer());
}
int64_t CValueTypeConverter::asLongLong(uint32_t index) {
    return static_cast<int64_t>(asULongLong(index));
}

std::string CValueTypeConverter::asString(uint32_t index) {
    _throwSize(index);
    if (_type() == 6)
        return _option->storage<std::string>()[index];
    return _asVariant(index).string();
}

qel::CIPAddress CValueTypeConverter::asIPAddress(uint32_t index) {
    _throwSize(index);
    if (_type() == 7)
        return _option->storage<qel::CIPAddress>()[index];
    const CDHCPContext* context = _option->context();
    const int32_t family =
        context != nullptr ? context->protocolFamilyObject()->defaultAddress().family()
                           : qel::CIPAddress::UNKNOWN;
    return _asVariant(index).ipaddress(qel::CVariantSubType::type(family), true);
}

qel::CEndpoint CValueTypeConverter::asEndpoint(uint32_t index) {
    _throwSize(index);
    if (_type() == 18)
        return _option->storage<qel::CEndpoint>()[index];
    return _asVariant(index).endpoint();
}

qel::CTimeT CValueTypeConverter::asTimeT(uint32_t index) {
    _throwSize(index);
    if (_type() == 9)
        return _option->storage<qel::CTimeT>()[index];
    return _asVariant(index).time();
}

qel::CHexStore CValueTypeConverter::asHexStore(uint32_t index) {
    _throwSize(index);
    if (_type() == 10)
        return _option->storage<qel::CHexStore>()[index];
    return _asVariant(index).hexstore();
}

bool CValueTypeConverter::asBool(uint32_t index) {
    _throwSize(index);
    if (_type() == 8)
        return _option->storage<bool>()[index];
    return _asVariant(index).boolean();
}

qel::CVariant CValueTypeConverter::asVariant(uint32_t index) {
    _throwSize(index);
    return _asVariant(index);
}

#define QEL_STATIC_GETTER(Result, Name)                                                            \
    Result CValueTypeConverter::Name(COptionPtr option, uint32_t index) {                          \
        CValueTypeConverter converter(option);                                                     \
        return converter.Name(index);                                                              \
    }
QEL_STATIC_GETTER(uint8_t, asUChar)
QEL_STATIC_GETTER(int8_t, asChar)
QEL_STATIC_GETTER(uint16_t, asUShort)
QEL_STATIC_GETTER(int16_t, asShort)
QEL_STATIC_GETTER(uint32_t, asUInt)
QEL_STATIC_GETTER(int32_t, asInt)
QEL_STATIC_GETTER(uint64_t, asULongLong)
QEL_STATIC_GETTER(int64_t, asLongLong)
QEL_STATIC_GETTER(std::string, asString)
QEL_STATIC_GETTER(qel::CIPAddress, asIPAddress)
QEL_STATIC_GETTER(qel::CEndpoint, asEndpoint)
QEL_STATIC_GETTER(qel::CTimeT, asTimeT)
QEL_STATIC_GETTER(qel::CHexStore, asHexStore)
QEL_STATIC_GETTER(bool, asBool)
QEL_STATIC_GETTER(qel::CVariant, asVariant)
#undef QEL_STATIC_GETTER

} // namespace qel
