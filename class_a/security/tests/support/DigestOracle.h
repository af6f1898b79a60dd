// class_a/security/tests/support/DigestOracle.h
#pragma once
#include "class_a/standard/CHexStore.h"

#include <gtest/gtest.h>
#include <openssl/evp.h>

#include <algorithm>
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

/// The digest a fresh Context gives for the bytes, in one piece.
template <class Context>
std::string digestOf(const std::vector<unsigned char>& bytes) {
    Context context;
    context.update(bytes.data(), static_cast<uint32_t>(bytes.size()));
    return context.digest().string();
}

/// Context agrees with OpenSSL's md over random inputs of every digestLengths() length.
template <class Context>
void expectMatchesOpenSsl(const EVP_MD* md, std::mt19937::result_type seed) {
    std::mt19937 random(seed);
    for (size_t length : digestLengths()) {
        const auto bytes = randomBytes(random, length);
        EXPECT_EQ(digestOf<Context>(bytes), opensslDigest(md, bytes)) << "length " << length;
    }
}

/// Context gives one digest for 1000 random bytes however they are split: fixed piece sizes
/// around the block and padding boundaries, then random splits with empty pieces included.
template <class Context>
void expectAnySplitGivesTheSameDigest(std::mt19937::result_type seed) {
    std::mt19937 random(seed);
    const auto bytes = randomBytes(random, 1000);
    const std::string whole = digestOf<Context>(bytes);
    for (size_t piece : {1u, 7u, 55u, 56u, 63u, 64u, 65u, 128u, 999u}) {
        Context context;
        for (size_t at = 0; at < bytes.size(); at += piece) {
            const size_t n = std::min(piece, bytes.size() - at);
            context.update(bytes.data() + at, static_cast<uint32_t>(n));
        }
        EXPECT_EQ(context.digest().string(), whole) << "pieces of " << piece;
    }
    for (int round = 0; round < 50; ++round) {
        Context context;
        size_t at = 0;
        while (at < bytes.size()) {
            const size_t n = std::min<size_t>(random() % 130, bytes.size() - at);
            context.update(bytes.data() + at, static_cast<uint32_t>(n));
            at += n;
        }
        EXPECT_EQ(context.digest().string(), whole) << "round " << round;
    }
}

} // namespace qel::test
