// platform/AddressText.h
#pragma once
#include <cstdint>
#include <string>

// Text forms of IP addresses held as bytes in network order.
namespace qel::platform {

/// Reads an IPv6 address in the text forms of RFC 4291 (hexadecimal groups, "::", a trailing
/// dotted IPv4 part; no scope, brackets or port). False when the text is none of them; the
/// bytes are then unspecified.
bool ipv6FromText(const char* text, uint8_t (&bytes)[16]);

/// Dotted decimal for AF_INET (4 bytes); the RFC 5952 form for AF_INET6 (16 bytes): lower-case
/// groups without leading zeros, the first longest run of two or more zero groups as "::",
/// and an IPv4-mapped address ending in dotted decimal. Returns 0, or EAFNOSUPPORT for any
/// other family (the text is then left alone).
int32_t addressToText(int32_t family, const uint8_t* bytes, std::string& text);

} // namespace qel::platform
