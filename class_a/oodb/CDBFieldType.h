// class_a/oodb/CDBFieldType.h
#pragma once
#include <cstdint>
#include <string>

namespace qel {

/// The field type of a column: a numeric code (0 to 33, 13 unused) shared with the database
/// engines, written as a type tag "[__DB_TYPE_" name "__]".
class CDBFieldType {
public:
    enum Code : int32_t {
        Unknown = 0,
        Any = 1,
        AnyNumeric = 2,
        BinaryBlob = 3,
        TimeStamp = 4,
        Time = 5,
        Date = 6,
        Short = 7,
        Long = 8,
        Varying = 9,
        Binary = 10,
        Double = 11,
        Float = 12,
        String = 14,
        Numeric = 15,
        Bool = 16,
        CObject = 17,
        ULong = 18,
        UShort = 19,
        HexStore = 20,
        DomainId = 21,
        AccessRights = 22,
        AccessId = 23,
        IPAddress = 24,
        BootProto = 25,
        Expr = 26,
        FixedOffset = 27,
        TextBlob = 28,
        UInt32 = 29,
        Int32 = 30,
        UInt64 = 31,
        Int64 = 32,
        DomainGroupId = 33,
    };

    CDBFieldType() = default;
    /// The code is taken unchecked.
    CDBFieldType(int32_t code) : _code(code) {}
    /// The code of the tag; any other text gives 0.
    explicit CDBFieldType(const std::string& tag) { _set(tag); }
    CDBFieldType(const CDBFieldType&) = default;
    CDBFieldType& operator=(const CDBFieldType&) = default;
    CDBFieldType& operator=(int32_t code) {
        _code = code;
        return *this;
    }
    CDBFieldType& operator=(const std::string& tag) {
        _set(tag);
        return *this;
    }

    int32_t code() const { return _code; }

    bool operator==(const CDBFieldType& other) const { return _code == other._code; }
    bool operator!=(const CDBFieldType& other) const { return _code != other._code; }
    bool operator<(const CDBFieldType& other) const { return _code < other._code; }
    bool operator<=(const CDBFieldType& other) const { return _code <= other._code; }
    bool operator>(const CDBFieldType& other) const { return _code > other._code; }
    bool operator>=(const CDBFieldType& other) const { return _code >= other._code; }
    bool operator==(int32_t code) const { return _code == code; }
    bool operator!=(int32_t code) const { return _code != code; }

    /// The tag of the code; a code without a tag throws CDBException<14>.
    const std::string& string() const;
    /// Sets the code from an exact (case-sensitive) tag; any other text gives 0.
    void _set(const std::string& tag);

    static const std::string& tagOf(int32_t code);
    /// The field types' own copy of an exact (case-sensitive) tag, which lasts as long as the
    /// process; null for any other text.
    static const std::string* knownTag(const std::string& tag);
    /// At least "[__" and "__]" long, beginning with the first and ending with the second.
    static bool isBracketedTag(const std::string& text);
    /// A bracketed tag that begins with "[__DB_TYPE_".
    static bool isTypeTag(const std::string& text);

    static const std::string& dbTypeUnknown();
    static const std::string& dbTypeAny();
    static const std::string& dbTypeAnyNumeric();
    static const std::string& dbTypeBinaryBlob();
    static const std::string& dbTypeTimeStamp();
    static const std::string& dbTypeTime();
    static const std::string& dbTypeDate();
    static const std::string& dbTypeShort();
    static const std::string& dbTypeLong();
    static const std::string& dbTypeVarying();
    static const std::string& dbTypeBinary();
    static const std::string& dbTypeDouble();
    static const std::string& dbTypeFloat();
    static const std::string& dbTypeString();
    static const std::string& dbTypeNumeric();
    static const std::string& dbTypeBool();
    static const std::string& dbTypeCObject();
    static const std::string& dbTypeULong();
    static const std::string& dbTypeUShort();
    static const std::string& dbTypeHexStore();
    static const std::string& dbTypeDomainId();
    static const std::string& dbTypeAccessRights();
    static const std::string& dbTypeAccessId();
    static const std::string& dbTypeIPAddress();
    static const std::string& dbTypeBootProto();
    static const std::string& dbTypeExpr();
    static const std::string& dbTypeFixedOffset();
    static const std::string& dbTypeTextBlob();
    static const std::string& dbTypeUInt32();
    static const std::string& dbTypeInt32();
    static const std::string& dbTypeUInt64();
    static const std::string& dbTypeInt64();
    static const std::string& dbTypeDomainGroupId();

    static const std::string& dbTypePrefix(); ///< "[__DB_TYPE_"
    static const std::string& tagOpen();      ///< "[__"
    static const std::string& tagClose();     ///< "__]"
    /// The type of every key column: the LONG tag.
    static const std::string& keyType();

private:
    int32_t _code = 0;
};

} // namespace qel
