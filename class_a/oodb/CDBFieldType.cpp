// class_a/oodb/CDBFieldType.cpp
#include "class_a/oodb/CDBFieldType.h"

#include "class_a/oodb/CDBException.h"

#include <array>
#include <functional>

namespace qel {

namespace {

// Translates between field type codes and their bracketed tags. The name table is indexed by code,
// and tags() expands it into full tag strings whose position is again the code, so a code becomes
// a tag by indexing and a tag becomes a code by its distance from the array's start. A new type
// therefore needs its enum value, its name at the same index and a larger count, all in step.
constexpr int32_t kCodes = 34;

// Names by code; code 13 has none.
constexpr std::array<const char*, kCodes> kNames = {
    "UNKNOWN",     "ANY",        "ANY_NUMERIC",   "BINARY_BLOB", "TIME_STAMP",   "TIME",
    "DATE",        "SHORT",      "LONG",          "VARYING",     "BINARY",       "DOUBLE",
    "FLOAT",       nullptr,      "STRING",        "NUMERIC",     "BOOL",         "COBJECT",
    "ULONG",       "USHORT",     "HEX_STORE",     "DOMAIN_ID",   "ACCESS_RIGHTS", "ACCESS_ID",
    "IP_ADDRESS",  "BOOT_PROTO", "EXPR",          "FIXED_OFFSET", "TEXT_BLOB",   "UINT32",
    "INT32",       "UINT64",     "INT64",         "DOMAIN_GROUP_ID",
};

// Built once (thread-safe static initialisation) and never changed.
const std::array<std::string, kCodes>& tags() {
    static const std::array<std::string, kCodes> all = [] {
        std::array<std::string, kCodes> t;
        // The index is the code: 8 gives "[__DB_TYPE_LONG__]". Code 13 keeps an empty string, so
        // that later tags stay at their own codes.
        for (int32_t code = 0; code < kCodes; ++code)
            if (kNames[code] != nullptr)
                t[code] = std::string("[__DB_TYPE_") + kNames[code] + "__]";
        return t;
    }();
    return all;
}

// The range is tested first because the code may be any integer; 13 lies in range but has a null
// name.
bool hasTag(int32_t code) {
    return code >= 0 && code < kCodes && kNames[code] != nullptr;
}

} // namespace

// Codes are stored unchecked, so this is where a bad one shows: -1, 13 and 34 all throw. The
// reference returned points into the static tag array and outlives this object.
const std::string& CDBFieldType::string() const {
    if (!hasTag(_code))
        QEL_THROW(CDBException<14>, "CDBFieldType::string",
                  CMessage("Cannot serialize field type '%1'.") << static_cast<int>(_code),
                  CMessage("No such field type."));
    return tags()[_code];
}

// Tries the address first, then the prefix, and compares whole tags last, so the cheap tests
// settle common cases.
const std::string* CDBFieldType::knownTag(const std::string& tag) {
    const auto& all = tags();
    // Callers mostly hand over one of the tags themselves.
    const std::less<const std::string*> before;
    // A string that lies inside the array is already the lasting copy, so no text is compared.
    // std::less orders unrelated pointers, for which the built-in < gives no guaranteed result.
    if (!before(&tag, all.data()) && before(&tag, all.data() + all.size()))
        return &tag;
    // Text no longer than the 11-character prefix, or without it, cannot be a tag and skips the
    // search.
    const std::string& prefix = dbTypePrefix();
    if (tag.size() <= prefix.size() || tag.compare(0, prefix.size(), prefix) != 0)
        return nullptr;
    for (const std::string& known : all)
        if (!known.empty() && known == tag)
            return &known;
    return nullptr;
}

// The pointer's distance from the first tag is the code: "[__DB_TYPE_LONG__]" is element 8, so the
// code becomes 8. Plain "LONG" is no tag and gives 0. This works only because knownTag() returns
// pointers into the same array.
void CDBFieldType::_set(const std::string& tag) {
    const std::string* known = knownTag(tag);
    _code = known != nullptr ? static_cast<int32_t>(known - tags().data()) : Unknown;
}

// The temporary may go at once, since the reference refers to the static array; a code without a
// tag throws as in string().
const std::string& CDBFieldType::tagOf(int32_t code) {
    return CDBFieldType(code).string();
}

// The length test keeps the two marks from sharing characters: "[__]" begins with "[__" and ends
// with "__]", but its 4 characters are fewer than the 6 needed.
bool CDBFieldType::isBracketedTag(const std::string& text) {
    const std::string& open = tagOpen();
    const std::string& close = tagClose();
    return text.size() >= open.size() + close.size() && text.compare(0, open.size(), open) == 0 &&
           text.compare(text.size() - close.size(), close.size(), close) == 0;
}

// Only the shape is tested, not the name: "[__DB_TYPE_FOO__]" passes here although knownTag()
// returns null for it.
bool CDBFieldType::isTypeTag(const std::string& text) {
    const std::string& prefix = dbTypePrefix();
    return isBracketedTag(text) && text.size() >= prefix.size() &&
           text.compare(0, prefix.size(), prefix) == 0;
}

const std::string& CDBFieldType::dbTypeUnknown() { return tags()[Unknown]; }
const std::string& CDBFieldType::dbTypeAny() { return tags()[Any]; }
const std::string& CDBFieldType::dbTypeAnyNumeric() { return tags()[AnyNumeric]; }
const std::string& CDBFieldType::dbTypeBinaryBlob() { return tags()[BinaryBlob]; }
const std::string& CDBFieldType::dbTypeTimeStamp() { return tags()[TimeStamp]; }
const std::string& CDBFieldType::dbTypeTime() { return tags()[Time]; }
const std::string& CDBFieldType::dbTypeDate() { return tags()[Date]; }
const std::string& CDBFieldType::dbTypeShort() { return tags()[Short]; }
const std::string& CDBFieldType::dbTypeLong() { return tags()[Long]; }
const std::string& CDBFieldType::dbTypeVarying() { return tags()[Varying]; }
const std::string& CDBFieldType::dbTypeBinary() { return tags()[Binary]; }
const std::string& CDBFieldType::dbTypeDouble() { return tags()[Double]; }
const std::string& CDBFieldType::dbTypeFloat() { return tags()[Float]; }
const std::string& CDBFieldType::dbTypeString() { return tags()[String]; }
const std::string& CDBFieldType::dbTypeNumeric() { return tags()[Numeric]; }
const std::string& CDBFieldType::dbTypeBool() { return tags()[Bool]; }
const std::string& CDBFieldType::dbTypeCObject() { return tags()[CObject]; }
const std::string& CDBFieldType::dbTypeULong() { return tags()[ULong]; }
const std::string& CDBFieldType::dbTypeUShort() { return tags()[UShort]; }
const std::string& CDBFieldType::dbTypeHexStore() { return tags()[HexStore]; }
const std::string& CDBFieldType::dbTypeDomainId() { return tags()[DomainId]; }
const std::string& CDBFieldType::dbTypeAccessRights() { return tags()[AccessRights]; }
const std::string& CDBFieldType::dbTypeAccessId() { return tags()[AccessId]; }
const std::string& CDBFieldType::dbTypeIPAddress() { return tags()[IPAddress]; }
const std::string& CDBFieldType::dbTypeBootProto() { return tags()[BootProto]; }
const std::string& CDBFieldType::dbTypeExpr() { return tags()[Expr]; }
const std::string& CDBFieldType::dbTypeFixedOffset() { return tags()[FixedOffset]; }
const std::string& CDBFieldType::dbTypeTextBlob() { return tags()[TextBlob]; }
const std::string& CDBFieldType::dbTypeUInt32() { return tags()[UInt32]; }
const std::string& CDBFieldType::dbTypeInt32() { return tags()[Int32]; }
const std::string& CDBFieldType::dbTypeUInt64() { return tags()[UInt64]; }
const std::string& CDBFieldType::dbTypeInt64() { return tags()[Int64]; }
const std::string& CDBFieldType::dbTypeDomainGroupId() { return tags()[DomainGroupId]; }

const std::string& CDBFieldType::dbTypePrefix() {
    static const std::string text = "[__DB_TYPE_";
    return text;
}
const std::string& CDBFieldType::tagOpen() {
    static const std::string text = "[__";
    return text;
}
const std::string& CDBFieldType::tagClose() {
    static const std::string text = "__]";
    return text;
}
const std::string& CDBFieldType::keyType() { return dbTypeLong(); }

} // namespace qel
