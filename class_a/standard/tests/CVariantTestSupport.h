// class_a/standard/tests/CVariantTestSupport.h
#pragma once
#include "class_a/standard/CVariant.h"

#include <cstdint>
#include <string>

namespace qel::test {

// Short makers for variant tables.
inline CVariant I(int64_t v) {
    return CVariant(v);
}
inline CVariant U(uint64_t v) {
    return CVariant(v);
}
inline CVariant B(bool v) {
    return CVariant(v);
}
inline CVariant Tm(int64_t seconds) {
    return CVariant(CTimeT(seconds));
}
/// A string variant holding the text exactly.
inline CVariant S(const std::string& text) {
    return CVariant(CVariantType(4), text);
}
inline CVariant A(const char* text) {
    return CVariant(CIPAddress(text));
}
inline CVariant Unset() {
    return CVariant(CIPAddress(CIPAddress::UNKNOWN));
}
inline CVariant H(const char* text) {
    return CVariant(CHexStore(std::string(text)));
}
inline CVariant E(const char* text) {
    return CVariant(CEndpoint(std::string(text)));
}
inline CVariant withSubtype(CVariant v, unsigned char subtype) {
    v.setSubtype(subtype);
    return v;
}

/// "type name/subtype/value", the value read from the member the type selects (a read of a
/// variant's own kind converts nothing).
inline std::string describe(const CVariant& v) {
    std::string out = v.type().string() + "/" + std::to_string(v.subtype().value()) + "/";
    switch (v.type().value()) {
    case 1: {
        const CIPAddress a = v.ipaddress(v.subtype(), true);
        return out + (a.isSet() ? a.string() : "unset");
    }
    case 2:
        return out + (v.boolean() ? "true" : "false");
    case 3:
        return out + std::to_string(v.time().value());
    case 4:
        return out + v.string();
    case 5:
        return out + v.hexstore().string();
    case 6:
        return out + std::to_string(v.integer());
    case 7:
        return out + v.endpoint().string();
    case 8:
        return out + std::to_string(v.uinteger());
    default:
        return out;
    }
}

} // namespace qel::test
