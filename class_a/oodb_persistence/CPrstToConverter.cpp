// class_a/oodb_persistence/CPrstToConverter.cpp
#include "class_a/oodb_persistence/CPrstToConverter.h"

#include "class_a/exp_eval/CExpression.h"
#include "class_a/oodb/CDBBlobSegment.h"
#include "class_a/oodb/CDBLargeBlob.h"
#include "class_a/oodb_persistence/CPrstBootProto.h"
#include "class_a/security/CAccessID.h"
#include "class_a/security/CAccessRights.h"
#include "class_a/security/CDomainGroupID.h"
#include "class_a/security/CDomainID.h"
#include "class_a/standard/CHexStore.h"
#include "class_a/standard/CIPAddress.h"
#include "class_a/standard/CNumberConversion.h"
#include "class_a/standard/CObject.h"
#include "class_a/standard/CTimeT.h"

#include <cstdio>
#include <cstdlib>

namespace qel {

namespace {

// "%f" (six decimals) when that text reads back as the same value; otherwise as many digits
// as the value needs, so that no value is cut to its first six decimals.
template <class T>
std::string floatingText(T value, const char* exact) {
    char text[64];
    std::snprintf(text, sizeof text, "%f", static_cast<double>(value));
    if (static_cast<T>(std::strtod(text, nullptr)) == value)
        return text;
    std::snprintf(text, sizeof text, exact, static_cast<double>(value));
    return text;
}

} // namespace

template <>
bool CPrstToConverter<std::string, std::string>::convert(const std::string& source,
                                                         std::string& target) const {
    target = source;
    return true;
}

template <>
bool CPrstToConverter<int16_t, std::string>::convert(const int16_t& source,
                                                     std::string& target) const {
    target = CNumberConversion::shortToString(source);
    return true;
}

template <>
bool CPrstToConverter<uint16_t, std::string>::convert(const uint16_t& source,
                                                      std::string& target) const {
    target = CNumberConversion::ushortToString(source);
    return true;
}

template <>
bool CPrstToConverter<int32_t, std::string>::convert(const int32_t& source,
                                                     std::string& target) const {
    target = CNumberConversion::int32ToString(source);
    return true;
}

template <>
bool CPrstToConverter<uint32_t, std::string>::convert(const uint32_t& source,
                                                      std::string& target) const {
    target = CNumberConversion::uint32ToString(source);
    return true;
}

template <>
bool CPrstToConverter<int64_t, std::string>::convert(const int64_t& source,
                                                     std::string& target) const {
    target = CNumberConversion::int64ToString(source);
    return true;
}

template <>
bool CPrstToConverter<uint64_t, std::string>::convert(const uint64_t& source,
                                                      std::string& target) const {
    target = CNumberConversion::uint64ToString(source);
    return true;
}

template <>
bool CPrstToConverter<double, std::string>::convert(const double& source,
                                                    std::string& target) const {
    target = floatingText(source, "%.17g");
    return true;
}

template <>
bool CPrstToConverter<float, std::string>::convert(const float& source, std::string& target) const {
    target = floatingText(source, "%.9g");
    return true;
}

template <>
bool CPrstToConverter<bool, std::string>::convert(const bool& source, std::string& target) const {
    target.assign(1, source ? '1' : '0');
    return true;
}

template <>
bool CPrstToConverter<CTimeT, std::string>::convert(const CTimeT& source,
                                                    std::string& target) const {
    target = CNumberConversion::int64ToString(source.value());
    return true;
}

template <>
bool CPrstToConverter<CIPAddress, std::string>::convert(const CIPAddress& source,
                                                        std::string& target) const {
    target = source.fat_string();
    return true;
}

template <>
bool CPrstToConverter<CHexStore, std::string>::convert(const CHexStore& source,
                                                       std::string& target) const {
    target = source.string();
    return true;
}

template <>
bool CPrstToConverter<CDomainID, std::string>::convert(const CDomainID& source,
                                                       std::string& target) const {
    target = CNumberConversion::int32ToString(source.id());
    return true;
}

template <>
bool CPrstToConverter<CDomainGroupID, std::string>::convert(const CDomainGroupID& source,
                                                            std::string& target) const {
    target = CNumberConversion::int32ToString(source.id());
    return true;
}

template <>
bool CPrstToConverter<CAccessID, std::string>::convert(const CAccessID& source,
                                                       std::string& target) const {
    target = CNumberConversion::int32ToString(source.id());
    return true;
}

template <>
bool CPrstToConverter<CAccessRights, std::string>::convert(const CAccessRights& source,
                                                           std::string& target) const {
    target = CNumberConversion::uint32ToString(static_cast<uint32_t>(source.value()));
    return true;
}

template <>
bool CPrstToConverter<CPrstBootProto, std::string>::convert(const CPrstBootProto& source,
                                                            std::string& target) const {
    target = source.text();
    return true;
}

template <>
bool CPrstToConverter<CObject, std::string>::convert(const CObject& source,
                                                     std::string& target) const {
    target = source.string();
    return true;
}

template <>
bool CPrstToConverter<CExpression, std::string>::convert(const CExpression& source,
                                                         std::string& target) const {
    target = source.text();
    return true;
}

template <>
bool CPrstToConverter<CHexStore, CDBLargeBlob>::convert(const CHexStore& source,
                                                        CDBLargeBlob& target) const {
    const char* bytes = reinterpret_cast<const char*>(source.rawData());
    const size_t length = static_cast<size_t>(source.size());
    if (target.storageKind() == CDBLargeBlob::kInline && length < CDBBlobSegment::maxSize())
        target.writeInline(bytes, length);
    else
        target.write(bytes, length);
    return true;
}

} // namespace qel
