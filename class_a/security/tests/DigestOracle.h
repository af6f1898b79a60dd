// class_a/security/tests/DigestOracle.h
#pragma once
#include "class_a/standard/CHexStore.h"

#include <openssl/evp.h>

#include <cctype>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

namespace qel::test {

/// The digest OpenSSL computes, in the store's text form ("A9-99-3E-...").
inline std::string opensslDigest(const EVP_MD* md, const std::vector<unsigned char>& bytes) {
    unsigned char out[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    EVP_Digest(bytes.data(), bytes.size(), out, &length, md, nullptr);
    return CHexStore(out, length, "-").string();
}

/// The published lower-case form ("a9-99-3e-...") in the store's upper-case text form.
inline std::string upper(std::string text) {
    for (char& c : text)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return text;
}

inline std::vector<unsigned char> bytesOf(const std::string& text) {
    return std::vector<unsigned char>(text.begin(), text.end());
}

/// Reproducible random bytes.
inline std::vector<unsigned char> randomBytes(std::mt19937& random, size_t length) {
    std::vector<unsigned char> bytes(length);
    std::uniform_int_distribution<int> byte(0, 255);
    for (auto& b : bytes)
        b = static_cast<unsigned char>(byte(random));
    return bytes;
}

/// Lengths around every block and padding boundary up to three blocks, then larger ones.
inline std::vector<size_t> digestLengths() {
    std::vector<size_t> lengths;
    for (size_t n = 0; n <= 200; ++n)
        lengths.push_back(n);
    for (size_t n :
         {255u, 256u, 257u, 511u, 512u, 513u, 1000u, 4095u, 4096u, 65536u, 65599u, 1u << 20})
        lengths.push_back(n);
    return lengths;
}

} // namespace qel::test
