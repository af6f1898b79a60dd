// class_a/oodb_persistence/CPrstToConverter.h
#pragma once
#include "class_a/oodb_persistence/CIPrstConverter.h"

#include <cstdint>
#include <string>

namespace qel {

/// Writes a value (S) as the text of a record column (T); the hex store converter writes its
/// bytes into a large blob. Numbers are written whole in decimal, times as 64-bit seconds.
/// Stateless: one object serves every column of its type.
template <class S, class T>
class CPrstToConverter : public CIPrstConverter {
public:
    /// True; a value without a text form throws.
    virtual bool convert(const S& source, T& target) const;
};

// The value types that have a converter; the definitions are in the source file.
template <>
bool CPrstToConverter<std::string, std::string>::convert(const std::string&, std::string&) const;
template <>
bool CPrstToConverter<int16_t, std::string>::convert(const int16_t&, std::string&) const;
template <>
bool CPrstToConverter<uint16_t, std::string>::convert(const uint16_t&, std::string&) const;
template <>
bool CPrstToConverter<int32_t, std::string>::convert(const int32_t&, std::string&) const;
template <>
bool CPrstToConverter<uint32_t, std::string>::convert(const uint32_t&, std::string&) const;
template <>
bool CPrstToConverter<int64_t, std::string>::convert(const int64_t&, std::string&) const;
template <>
bool CPrstToConverter<uint64_t, std::string>::convert(const uint64_t&, std::string&) const;
template <>
bool CPrstToConverter<double, std::string>::convert(const double&, std::string&) const;
template <>
bool CPrstToConverter<float, std::string>::convert(const float&, std::string&) const;
template <>
bool CPrstToConverter<bool, std::string>::convert(const bool&, std::string&) const;
template <>
bool CPrstToConverter<CTimeT, std::string>::convert(const CTimeT&, std::string&) const;
template <>
bool CPrstToConverter<CIPAddress, std::string>::convert(const CIPAddress&, std::string&) const;
template <>
bool CPrstToConverter<CHexStore, std::string>::convert(const CHexStore&, std::string&) const;
template <>
bool CPrstToConverter<CDomainID, std::string>::convert(const CDomainID&, std::string&) const;
template <>
bool CPrstToConverter<CDomainGroupID, std::string>::convert(const CDomainGroupID&,
                                                            std::string&) const;
template <>
bool CPrstToConverter<CAccessID, std::string>::convert(const CAccessID&, std::string&) const;
template <>
bool CPrstToConverter<CAccessRights, std::string>::convert(const CAccessRights&,
                                                           std::string&) const;
template <>
bool CPrstToConverter<CPrstBootProto, std::string>::convert(const CPrstBootProto&,
                                                            std::string&) const;
template <>
bool CPrstToConverter<CObject, std::string>::convert(const CObject&, std::string&) const;
template <>
bool CPrstToConverter<CExpression, std::string>::convert(const CExpression&, std::string&) const;
/// An inline blob takes fewer than CDBBlobSegment::maxSize() bytes into its own segment;
/// everything else is an ordinary write.
template <>
bool CPrstToConverter<CHexStore, CDBLargeBlob>::convert(const CHexStore&, CDBLargeBlob&) const;

} // namespace qel
