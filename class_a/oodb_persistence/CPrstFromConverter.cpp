// class_a/oodb_persistence/CPrstFromConverter.cpp
#include "class_a/oodb_persistence/CPrstFromConverter.h"

#include "class_a/exp_eval/CExpression.h"
#include "class_a/oodb/CDBBlobSegment.h"
#include "class_a/oodb/CDBFieldType.h"
#include "class_a/oodb/CDBLargeBlob.h"
#include "class_a/oodb_persistence/CPrstBootProto.h"
#include "class_a/security/CAccessID.h"
#include "class_a/security/CAccessRights.h"
#include "class_a/security/CDomainGroupID.h"
#include "class_a/security/CDomainID.h"
#include "class_a/standard/CHexStore.h"
#include "class_a/standard/CIPAddress.h"
#include "class_a/standard/CNumberConversion.h"
#include "class_a/standard/CNumberConversionException.h"
#include "class_a/standard/CObject.h"
#include "class_a/standard/CTimeT.h"

#include <charconv>
#include <cmath>
#include <memory>

namespace qel {

namespace {

// An optional "-" and digits without a leading zero: what the database writes, and nothing a
// hexadecimal or octal reading could take differently.
bool plainDecimal(const std::string& text) {
    const size_t start = !text.empty() && text[0] == '-' ? 1 : 0;
    if (start == text.size())
        return false;
    for (size_t i = start; i < text.size(); ++i)
        if (text[i] < '0' || text[i] > '9')
            return false;
    return text[start] != '0' || text.size() == start + 1;
}

[[noreturn]] void refuse(const char* method, const std::string& text) {
    QEL_THROW_STATIC(CNumberConversionException, method,
                     CMessage("Cannot deserialize number '%1' from text.") << text,
                     CMessage("The text is no plain decimal number."));
}

// The number in T's range; a null marker reads as 0.
template <class T>
T readInteger(const std::string& text, const char* method) {
    if (CIPrstConverter::isNullMarker(text))
        return 0;
    if (!plainDecimal(text))
        refuse(method, text);
    // A number within T's range at once; any other text takes the conversion that says why.
    T value = 0;
    const char* end = text.data() + text.size();
    const auto result = std::from_chars(text.data(), end, value, 10);
    if (result.ec == std::errc() && result.ptr == end)
        return value;
    if constexpr (std::is_same_v<T, int16_t>)
        return CNumberConversion::toShort(text, 10);
    else if constexpr (std::is_same_v<T, uint16_t>)
        return CNumberConversion::toUShort(text, 10);
    else if constexpr (std::is_same_v<T, int32_t>)
        return CNumberConversion::toLong(text, 10);
    else if constexpr (std::is_same_v<T, uint32_t>)
        return CNumberConversion::toULong(text, 10);
    else if constexpr (std::is_same_v<T, int64_t>)
        return CNumberConversion::toInt64(text, 10);
    else
        return CNumberConversion::toUInt64(text, 10);
}

// A decimal floating text read whole (no blanks, no hexadecimal form); a null marker reads as
// 0.
template <class T>
T readFloating(const std::string& text, const char* method) {
    if (CIPrstConverter::isNullMarker(text))
        return 0;
    T value = 0;
    const char* end = text.data() + text.size();
    const auto result = std::from_chars(text.data(), end, value, std::chars_format::general);
    if (text.empty() || result.ec != std::errc() || result.ptr != end)
        QEL_THROW_STATIC(CNumberConversionException, method,
                         CMessage("Cannot deserialize number '%1' from text.") << text,
                         CMessage("The text is no decimal floating number."));
    return value;
}

// What a time column of the LONG type without a value reads as.
int64_t longNullTime() {
    static const int64_t seconds = [] {
        CTimeT time;
        time.parseDateUTC("Thu Dec 31 01:00:00 1970");
        return time.value();
    }();
    return seconds;
}

} // namespace

template <>
bool CPrstFromConverter<std::string, std::string>::convert(const std::string& source,
                                                           std::string& target) const {
    target = source;
    return true;
}

template <>
bool CPrstFromConverter<std::string, int16_t>::convert(const std::string& source,
                                                       int16_t& target) const {
    target = readInteger<int16_t>(source, "CPrstFromConverter::convert");
    return true;
}

template <>
bool CPrstFromConverter<std::string, uint16_t>::convert(const std::string& source,
                                                        uint16_t& target) const {
    target = readInteger<uint16_t>(source, "CPrstFromConverter::convert");
    return true;
}

template <>
bool CPrstFromConverter<std::string, int32_t>::convert(const std::string& source,
                                                       int32_t& target) const {
    target = readInteger<int32_t>(source, "CPrstFromConverter::convert");
    return true;
}

template <>
bool CPrstFromConverter<std::string, uint32_t>::convert(const std::string& source,
                                                        uint32_t& target) const {
    target = readInteger<uint32_t>(source, "CPrstFromConverter::convert");
    return true;
}

template <>
bool CPrstFromConverter<std::string, int64_t>::convert(const std::string& source,
                                                       int64_t& target) const {
    target = readInteger<int64_t>(source, "CPrstFromConverter::convert");
    return true;
}

template <>
bool CPrstFromConverter<std::string, uint64_t>::convert(const std::string& source,
                                                        uint64_t& target) const {
    target = readInteger<uint64_t>(source, "CPrstFromConverter::convert");
    return true;
}

template <>
bool CPrstFromConverter<std::string, double>::convert(const std::string& source,
                                                      double& target) const {
    target = readFloating<double>(source, "CPrstFromConverter::convert");
    return true;
}

template <>
bool CPrstFromConverter<std::string, float>::convert(const std::string& source,
                                                     float& target) const {
    target = readFloating<float>(source, "CPrstFromConverter::convert");
    return true;
}

template <>
bool CPrstFromConverter<std::string, bool>::convert(const std::string& source, bool& target) const {
    target = readInteger<int64_t>(source, "CPrstFromConverter::convert") != 0;
    return true;
}

template <>
bool CPrstFromConverter<std::string, CTimeT>::convert(const std::string& source,
                                                      CTimeT& target) const {
    if (source == CDBFieldType::dbTypeLong())
        target.set(longNullTime());
    else
        target.set(readInteger<int64_t>(source, "CPrstFromConverter::convert"));
    return true;
}

template <>
bool CPrstFromConverter<std::string, CIPAddress>::convert(const std::string& source,
                                                          CIPAddress& target) const {
    if (isNullMarker(source))
        target = CIPAddress(0u, CIPAddress::IPV4);
    else
        target._set(source);
    return true;
}

template <>
bool CPrstFromConverter<std::string, CHexStore>::convert(const std::string& source,
                                                         CHexStore& target) const {
    if (isNullMarker(source))
        target.set(nullptr, 0);
    else
        target.string(source);
    return true;
}

template <>
bool CPrstFromConverter<std::string, CDomainID>::convert(const std::string& source,
                                                         CDomainID& target) const {
    target = readInteger<int32_t>(source, "CPrstFromConverter::convert");
    return true;
}

template <>
bool CPrstFromConverter<std::string, CDomainGroupID>::convert(const std::string& source,
                                                              CDomainGroupID& target) const {
    target = readInteger<int32_t>(source, "CPrstFromConverter::convert");
    return true;
}

template <>
bool CPrstFromConverter<std::string, CAccessID>::convert(const std::string& source,
                                                         CAccessID& target) const {
    target = readInteger<int32_t>(source, "CPrstFromConverter::convert");
    return true;
}

template <>
bool CPrstFromConverter<std::string, CAccessRights>::convert(const std::string& source,
                                                             CAccessRights& target) const {
    target.set(static_cast<int32_t>(readInteger<uint32_t>(source, "CPrstFromConverter::convert")));
    return true;
}

template <>
bool CPrstFromConverter<std::string, CPrstBootProto>::convert(const std::string& source,
                                                              CPrstBootProto& target) const {
    target.setText(isNullMarker(source) ? CPrstBootProto::defaultText() : source);
    return true;
}

template <>
bool CPrstFromConverter<std::string, CObject>::convert(const std::string& source,
                                                       CObject& target) const {
    const std::string& prefix = CDBFieldType::dbTypePrefix();
    target.fromString(source.compare(0, prefix.size(), prefix) == 0 ? std::string() : source);
    return true;
}

template <>
bool CPrstFromConverter<std::string, CExpression>::convert(const std::string& source,
                                                           CExpression& target) const {
    target = isNullMarker(source) ? std::string() : source;
    return true;
}

bool CPrstFromConverter<CDBLargeBlob, CHexStore>::convert(CDBLargeBlob& source,
                                                          CHexStore& target) const {
    if (source.storageKind() == CDBLargeBlob::kInline) {
        const CDBBlobSegment& segment = source.segment();
        target.set(reinterpret_cast<const unsigned char*>(segment.data()), segment.length());
        return true;
    }
    const std::unique_ptr<CDBBlobSegment> all = source.readAll();
    target.set(reinterpret_cast<const unsigned char*>(all->data()), all->length());
    return true;
}

} // namespace qel
