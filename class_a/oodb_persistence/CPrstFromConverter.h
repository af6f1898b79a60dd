// class_a/oodb_persistence/CPrstFromConverter.h
#pragma once
#include "class_a/oodb_persistence/CIPrstConverter.h"

#include <cstdint>
#include <string>

namespace qel {

/// Reads the text of a record column (S) into a value (T). A column without a value holds its
/// null marker and reads as the type's default. Integer texts are plain decimal numbers (an
/// optional "-", digits, no leading zero) within the type's range; anything else throws and
/// leaves the value as it was. Stateless: one object serves every column of its type.
template <class S, class T>
class CPrstFromConverter : public CIPrstConverter {
public:
    /// True; a text the value type cannot read throws.
    virtual bool convert(const S& source, T& target) const;
};

/// Reads a large blob's bytes into a hex store.
template <>
class CPrstFromConverter<CDBLargeBlob, CHexStore> : public CIPrstConverter {
public:
    /// An inline blob's own segment, else its whole content read at once; true.
    virtual bool convert(CDBLargeBlob& source, CHexStore& target) const;
};

// The value types that have a converter; the definitions are in the source file.
template <>
bool CPrstFromConverter<std::string, std::string>::convert(const std::string&, std::string&) const;
template <>
bool CPrstFromConverter<std::string, int16_t>::convert(const std::string&, int16_t&) const;
template <>
bool CPrstFromConverter<std::string, uint16_t>::convert(const std::string&, uint16_t&) const;
template <>
bool CPrstFromConverter<std::string, int32_t>::convert(const std::string&, int32_t&) const;
template <>
bool CPrstFromConverter<std::string, uint32_t>::convert(const std::string&, uint32_t&) const;
template <>
bool CPrstFromConverter<std::string, int64_t>::convert(const std::string&, int64_t&) const;
template <>
bool CPrstFromConverter<std::string, uint64_t>::convert(const std::string&, uint64_t&) const;
template <>
bool CPrstFromConverter<std::string, double>::convert(const std::string&, double&) const;
template <>
bool CPrstFromConverter<std::string, float>::convert(const std::string&, float&) const;
template <>
bool CPrstFromConverter<std::string, bool>::convert(const std::string&, bool&) const;
template <>
bool CPrstFromConverter<std::string, CTimeT>::convert(const std::string&, CTimeT&) const;
template <>
bool CPrstFromConverter<std::string, CIPAddress>::convert(const std::string&, CIPAddress&) const;
template <>
bool CPrstFromConverter<std::string, CHexStore>::convert(const std::string&, CHexStore&) const;
template <>
bool CPrstFromConverter<std::string, CDomainID>::convert(const std::string&, CDomainID&) const;
template <>
bool CPrstFromConverter<std::string, CDomainGroupID>::convert(const std::string&,
                                                              CDomainGroupID&) const;
template <>
bool CPrstFromConverter<std::string, CAccessID>::convert(const std::string&, CAccessID&) const;
template <>
bool CPrstFromConverter<std::string, CAccessRights>::convert(const std::string&,
                                                             CAccessRights&) const;
template <>
bool CPrstFromConverter<std::string, CPrstBootProto>::convert(const std::string&,
                                                              CPrstBootProto&) const;
template <>
bool CPrstFromConverter<std::string, CObject>::convert(const std::string&, CObject&) const;
template <>
bool CPrstFromConverter<std::string, CExpression>::convert(const std::string&, CExpression&) const;

} // namespace qel
