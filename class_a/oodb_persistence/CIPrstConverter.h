// class_a/oodb_persistence/CIPrstConverter.h
#pragma once
#include <string>

namespace qel {

// The value types that have converters.
class CAccessID;
class CAccessRights;
class CDBLargeBlob;
class CDomainGroupID;
class CDomainID;
class CExpression;
class CHexStore;
class CIPAddress;
class CObject;
class CPrstBootProto;
class CTimeT;

/// Untyped base of the value converters, so that a proxy keeps converters of every value type
/// in one map and an attribute functor finds the typed one by cast.
class CIPrstConverter {
public:
    CIPrstConverter() = default;
    CIPrstConverter(const CIPrstConverter&) = default;
    CIPrstConverter& operator=(const CIPrstConverter&) = default;
    virtual ~CIPrstConverter();

    /// Whether a column text is the null marker of a column without a value: a type tag.
    static bool isNullMarker(const std::string& text);
};

} // namespace qel
