// class_a/security/CSHA1Context.cpp
#include "class_a/security/CSHA1Context.h"

#include <cstring>

namespace qel {

namespace {

inline uint32_t rotl(uint32_t x, int n) {
    return (x << n) | (x >> (32 - n));
}

inline uint32_t load32be(const unsigned char* p) {
    return uint32_t{p[0]} << 24 | uint32_t{p[1]} << 16 | uint32_t{p[2]} << 8 | uint32_t{p[3]};
}

inline void store32be(unsigned char* p, uint32_t v) {
    p[0] = static_cast<unsigned char>(v >> 24);
    p[1] = static_cast<unsigned char>(v >> 16);
    p[2] = static_cast<unsigned char>(v >> 8);
    p[3] = static_cast<unsigned char>(v);
}

const unsigned char kZeroBlock[CDigestBlockBuffer::kBlockLength] = {};

} // namespace

void CSHA1Context::reset() {
    _state[0] = 0x67452301;
    _state[1] = 0xEFCDAB89;
    _state[2] = 0x98BADCFE;
    _state[3] = 0x10325476;
    _state[4] = 0xC3D2E1F0;
    _blocks.clear();
}

void CSHA1Context::update(const unsigned char* bytes, uint32_t length) {
    _blocks.add(bytes, length, [this](const unsigned char* block) { _transform(block); });
}

void CSHA1Context::update(const CHexStore& bytes) {
    _blocks.add(bytes, [this](const unsigned char* block) { _transform(block); });
}

void CSHA1Context::final() {
    unsigned char length[8];
    store32be(length, _blocks.bitsHigh());
    store32be(length + 4, _blocks.bitsLow());
    _blocks.pad(length, [this](const unsigned char* block) { _transform(block); });
    for (int i = 0; i < 5; ++i)
        store32be(_digest + 4 * i, _state[i]);

    // Nothing of the message stays behind: buffer, state, count and workspace are wiped.
    _blocks.clear();
    std::memset(_state, 0, sizeof _state);
    _transform(kZeroBlock);
    reset();
}

CHexStore CSHA1Context::digest() {
    final();
    return CHexStore(_digest, sizeof _digest, "-");
}

// The 80 steps, five at a time with the words rotated through the variables; the message
// schedule is expanded in place in the 16-word workspace.
void CSHA1Context::_transform(const unsigned char* block) {
    uint32_t* const w = _workspace;
    for (int i = 0; i < 16; ++i)
        w[i] = load32be(block + 4 * i);
    uint32_t a = _state[0], b = _state[1], c = _state[2], d = _state[3], e = _state[4];

    auto blk = [w](int i) {
        w[i & 15] = rotl(w[(i + 13) & 15] ^ w[(i + 8) & 15] ^ w[(i + 2) & 15] ^ w[i & 15], 1);
        return w[i & 15];
    };
    auto r0 = [&](uint32_t v, uint32_t& x, uint32_t y, uint32_t z, uint32_t& u, int i) {
        u += ((x & (y ^ z)) ^ z) + w[i] + 0x5A827999 + rotl(v, 5);
        x = rotl(x, 30);
    };
    auto r1 = [&](uint32_t v, uint32_t& x, uint32_t y, uint32_t z, uint32_t& u, int i) {
        u += ((x & (y ^ z)) ^ z) + blk(i) + 0x5A827999 + rotl(v, 5);
        x = rotl(x, 30);
    };
    auto r2 = [&](uint32_t v, uint32_t& x, uint32_t y, uint32_t z, uint32_t& u, int i) {
        u += (x ^ y ^ z) + blk(i) + 0x6ED9EBA1 + rotl(v, 5);
        x = rotl(x, 30);
    };
    auto r3 = [&](uint32_t v, uint32_t& x, uint32_t y, uint32_t z, uint32_t& u, int i) {
        u += (((x | y) & z) | (x & y)) + blk(i) + 0x8F1BBCDC + rotl(v, 5);
        x = rotl(x, 30);
    };
    auto r4 = [&](uint32_t v, uint32_t& x, uint32_t y, uint32_t z, uint32_t& u, int i) {
        u += (x ^ y ^ z) + blk(i) + 0xCA62C1D6 + rotl(v, 5);
        x = rotl(x, 30);
    };

    // clang-format off
    r0(a, b, c, d, e, 0);   r0(e, a, b, c, d, 1);   r0(d, e, a, b, c, 2);
    r0(c, d, e, a, b, 3);   r0(b, c, d, e, a, 4);   r0(a, b, c, d, e, 5);
    r0(e, a, b, c, d, 6);   r0(d, e, a, b, c, 7);   r0(c, d, e, a, b, 8);
    r0(b, c, d, e, a, 9);   r0(a, b, c, d, e, 10);  r0(e, a, b, c, d, 11);
    r0(d, e, a, b, c, 12);  r0(c, d, e, a, b, 13);  r0(b, c, d, e, a, 14);
    r0(a, b, c, d, e, 15);  r1(e, a, b, c, d, 16);  r1(d, e, a, b, c, 17);
    r1(c, d, e, a, b, 18);  r1(b, c, d, e, a, 19);  r2(a, b, c, d, e, 20);
    r2(e, a, b, c, d, 21);  r2(d, e, a, b, c, 22);  r2(c, d, e, a, b, 23);
    r2(b, c, d, e, a, 24);  r2(a, b, c, d, e, 25);  r2(e, a, b, c, d, 26);
    r2(d, e, a, b, c, 27);  r2(c, d, e, a, b, 28);  r2(b, c, d, e, a, 29);
    r2(a, b, c, d, e, 30);  r2(e, a, b, c, d, 31);  r2(d, e, a, b, c, 32);
    r2(c, d, e, a, b, 33);  r2(b, c, d, e, a, 34);  r2(a, b, c, d, e, 35);
    r2(e, a, b, c, d, 36);  r2(d, e, a, b, c, 37);  r2(c, d, e, a, b, 38);
    r2(b, c, d, e, a, 39);  r3(a, b, c, d, e, 40);  r3(e, a, b, c, d, 41);
    r3(d, e, a, b, c, 42);  r3(c, d, e, a, b, 43);  r3(b, c, d, e, a, 44);
    r3(a, b, c, d, e, 45);  r3(e, a, b, c, d, 46);  r3(d, e, a, b, c, 47);
    r3(c, d, e, a, b, 48);  r3(b, c, d, e, a, 49);  r3(a, b, c, d, e, 50);
    r3(e, a, b, c, d, 51);  r3(d, e, a, b, c, 52);  r3(c, d, e, a, b, 53);
    r3(b, c, d, e, a, 54);  r3(a, b, c, d, e, 55);  r3(e, a, b, c, d, 56);
    r3(d, e, a, b, c, 57);  r3(c, d, e, a, b, 58);  r3(b, c, d, e, a, 59);
    r4(a, b, c, d, e, 60);  r4(e, a, b, c, d, 61);  r4(d, e, a, b, c, 62);
    r4(c, d, e, a, b, 63);  r4(b, c, d, e, a, 64);  r4(a, b, c, d, e, 65);
    r4(e, a, b, c, d, 66);  r4(d, e, a, b, c, 67);  r4(c, d, e, a, b, 68);
    r4(b, c, d, e, a, 69);  r4(a, b, c, d, e, 70);  r4(e, a, b, c, d, 71);
    r4(d, e, a, b, c, 72);  r4(c, d, e, a, b, 73);  r4(b, c, d, e, a, 74);
    r4(a, b, c, d, e, 75);  r4(e, a, b, c, d, 76);  r4(d, e, a, b, c, 77);
    r4(c, d, e, a, b, 78);  r4(b, c, d, e, a, 79);
    // clang-format on

    _state[0] += a;
    _state[1] += b;
    _state[2] += c;
    _state[3] += d;
    _state[4] += e;
}

} // namespace qel
