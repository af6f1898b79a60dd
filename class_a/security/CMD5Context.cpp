// class_a/security/CMD5Context.cpp
#include "class_a/security/CMD5Context.h"

#include <cstring>

namespace qel {

namespace {

// Computes MD5 digests block by block. Both update methods feed the block buffer, which calls
// _transform back with 64-byte blocks, and _transform folds each one into the four state words.
// final has the buffer append the padding and the bit count through the same callback, then writes
// the state out with the low byte first. It leaves the state finished, so a reset must come before
// the next message; digest does this itself.
inline uint32_t rotl(uint32_t x, int n) {
    // n must lie between 1 and 31, because a shift by 32 is undefined for a 32-bit value.
    return (x << n) | (x >> (32 - n));
}

inline uint32_t load32le(const unsigned char* p) {
    // Building the word from single bytes works on any host byte order and alignment: 01 02 03 04
    // gives 0x04030201.
    return uint32_t{p[0]} | uint32_t{p[1]} << 8 | uint32_t{p[2]} << 16 | uint32_t{p[3]} << 24;
}

inline void store32le(unsigned char* p, uint32_t v) {
    p[0] = static_cast<unsigned char>(v);
    p[1] = static_cast<unsigned char>(v >> 8);
    p[2] = static_cast<unsigned char>(v >> 16);
    p[3] = static_cast<unsigned char>(v >> 24);
}

// The four rounds' steps: a = b + ((a + f(b, c, d) + x + t) <<< s).
inline void ff(uint32_t& a, uint32_t b, uint32_t c, uint32_t d, uint32_t x, int s, uint32_t t) {
    // Takes the bits of c where b is 1 and those of d where b is 0, without needing a complement.
    a = rotl(a + (d ^ (b & (c ^ d))) + x + t, s) + b;
}
inline void gg(uint32_t& a, uint32_t b, uint32_t c, uint32_t d, uint32_t x, int s, uint32_t t) {
    // The same selection with d as the selector: b where d is 1, c where it is 0.
    a = rotl(a + (c ^ (d & (b ^ c))) + x + t, s) + b;
}
inline void hh(uint32_t& a, uint32_t b, uint32_t c, uint32_t d, uint32_t x, int s, uint32_t t) {
    a = rotl(a + (b ^ c ^ d) + x + t, s) + b;
}
inline void ii(uint32_t& a, uint32_t b, uint32_t c, uint32_t d, uint32_t x, int s, uint32_t t) {
    a = rotl(a + (c ^ (b | ~d)) + x + t, s) + b;
}

} // namespace

void CMD5Context::reset() {
    _state[0] = 0x67452301;
    _state[1] = 0xefcdab89;
    _state[2] = 0x98badcfe;
    _state[3] = 0x10325476;
    _blocks.clear();
    std::memset(_digest, 0, sizeof _digest);
}

void CMD5Context::update(const unsigned char* bytes, uint32_t length) {
    _blocks.add(bytes, length, [this](const unsigned char* block) { _transform(block); });
}

void CMD5Context::update(const CHexStore& bytes) {
    _blocks.add(bytes, [this](const unsigned char* block) { _transform(block); });
}

void CMD5Context::final() {
    unsigned char length[8];
    // MD5 stores the 64-bit message length with its low word first; a 3-byte message gives 24
    // bits, so the first length byte is 0x18.
    store32le(length, _blocks.bitsLow());
    store32le(length + 4, _blocks.bitsHigh());
    _blocks.pad(length, [this](const unsigned char* block) { _transform(block); });
    for (int i = 0; i < 4; ++i)
        store32le(_digest + 4 * i, _state[i]);
}

CHexStore CMD5Context::digest() {
    final();
    // The store is built before the reset, which zeroes _digest.
    CHexStore store(_digest, sizeof _digest, "-");
    reset();
    return store;
}

void CMD5Context::_transform(const unsigned char* block) {
    uint32_t x[16];
    for (int i = 0; i < 16; ++i)
        x[i] = load32le(block + 4 * i);
    // Work goes on in copies, since the old state is needed again for the additions at the end.
    uint32_t a = _state[0], b = _state[1], c = _state[2], d = _state[3];

    ff(a, b, c, d, x[0], 7, 0xd76aa478);
    // The variables swap roles instead of being moved: each step overwrites its first argument, in
    // the order a, d, c, b, and the next step reads the result.
    ff(d, a, b, c, x[1], 12, 0xe8c7b756);
    ff(c, d, a, b, x[2], 17, 0x242070db);
    ff(b, c, d, a, x[3], 22, 0xc1bdceee);
    ff(a, b, c, d, x[4], 7, 0xf57c0faf);
    ff(d, a, b, c, x[5], 12, 0x4787c62a);
    ff(c, d, a, b, x[6], 17, 0xa8304613);
    ff(b, c, d, a, x[7], 22, 0xfd469501);
    ff(a, b, c, d, x[8], 7, 0x698098d8);
    ff(d, a, b, c, x[9], 12, 0x8b44f7af);
    ff(c, d, a, b, x[10], 17, 0xffff5bb1);
    ff(b, c, d, a, x[11], 22, 0x895cd7be);
    ff(a, b, c, d, x[12], 7, 0x6b901122);
    ff(d, a, b, c, x[13], 12, 0xfd987193);
    ff(c, d, a, b, x[14], 17, 0xa679438e);
    ff(b, c, d, a, x[15], 22, 0x49b40821);

    // This round takes word (1 + 5i) mod 16 in its step i: 1, 6, 11, 0 and so on.
    gg(a, b, c, d, x[1], 5, 0xf61e2562);
    gg(d, a, b, c, x[6], 9, 0xc040b340);
    gg(c, d, a, b, x[11], 14, 0x265e5a51);
    gg(b, c, d, a, x[0], 20, 0xe9b6c7aa);
    gg(a, b, c, d, x[5], 5, 0xd62f105d);
    gg(d, a, b, c, x[10], 9, 0x02441453);
    gg(c, d, a, b, x[15], 14, 0xd8a1e681);
    gg(b, c, d, a, x[4], 20, 0xe7d3fbc8);
    gg(a, b, c, d, x[9], 5, 0x21e1cde6);
    gg(d, a, b, c, x[14], 9, 0xc33707d6);
    gg(c, d, a, b, x[3], 14, 0xf4d50d87);
    gg(b, c, d, a, x[8], 20, 0x455a14ed);
    gg(a, b, c, d, x[13], 5, 0xa9e3e905);
    gg(d, a, b, c, x[2], 9, 0xfcefa3f8);
    gg(c, d, a, b, x[7], 14, 0x676f02d9);
    gg(b, c, d, a, x[12], 20, 0x8d2a4c8a);

    // The word index is now (5 + 3i) mod 16: 5, 8, 11, 14, 1.
    hh(a, b, c, d, x[5], 4, 0xfffa3942);
    hh(d, a, b, c, x[8], 11, 0x8771f681);
    hh(c, d, a, b, x[11], 16, 0x6d9d6122);
    hh(b, c, d, a, x[14], 23, 0xfde5380c);
    hh(a, b, c, d, x[1], 4, 0xa4beea44);
    hh(d, a, b, c, x[4], 11, 0x4bdecfa9);
    hh(c, d, a, b, x[7], 16, 0xf6bb4b60);
    hh(b, c, d, a, x[10], 23, 0xbebfbc70);
    hh(a, b, c, d, x[13], 4, 0x289b7ec6);
    hh(d, a, b, c, x[0], 11, 0xeaa127fa);
    hh(c, d, a, b, x[3], 16, 0xd4ef3085);
    hh(b, c, d, a, x[6], 23, 0x04881d05);
    hh(a, b, c, d, x[9], 4, 0xd9d4d039);
    hh(d, a, b, c, x[12], 11, 0xe6db99e5);
    hh(c, d, a, b, x[15], 16, 0x1fa27cf8);
    hh(b, c, d, a, x[2], 23, 0xc4ac5665);

    // The word index is now 7i mod 16: 0, 7, 14, 5, 12.
    ii(a, b, c, d, x[0], 6, 0xf4292244);
    ii(d, a, b, c, x[7], 10, 0x432aff97);
    ii(c, d, a, b, x[14], 15, 0xab9423a7);
    ii(b, c, d, a, x[5], 21, 0xfc93a039);
    ii(a, b, c, d, x[12], 6, 0x655b59c3);
    ii(d, a, b, c, x[3], 10, 0x8f0ccc92);
    ii(c, d, a, b, x[10], 15, 0xffeff47d);
    ii(b, c, d, a, x[1], 21, 0x85845dd1);
    ii(a, b, c, d, x[8], 6, 0x6fa87e4f);
    ii(d, a, b, c, x[15], 10, 0xfe2ce6e0);
    ii(c, d, a, b, x[6], 15, 0xa3014314);
    ii(b, c, d, a, x[13], 21, 0x4e0811a1);
    ii(a, b, c, d, x[4], 6, 0xf7537e82);
    ii(d, a, b, c, x[11], 10, 0xbd3af235);
    ii(c, d, a, b, x[2], 15, 0x2ad7d2bb);
    ii(b, c, d, a, x[9], 21, 0xeb86d391);

    // After 64 steps, a multiple of four, each variable is back in its own role and matches its
    // state word. The sums wrap modulo 2^32, as MD5 requires.
    _state[0] += a;
    _state[1] += b;
    _state[2] += c;
    _state[3] += d;
}

} // namespace qel
