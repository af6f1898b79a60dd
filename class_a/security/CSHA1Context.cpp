// class_a/security/CSHA1Context.cpp
#include "class_a/security/CSHA1Context.h"

#include <atomic>
#include <cstring>
#include <utility>

#if defined(__x86_64__) || defined(__i386__)
#include <cpuid.h>
#include <immintrin.h>
// Computes SHA-1 digests, with the block work done by one of two interchangeable functions. The
// update methods and final pass bytes to the block buffer, which calls _transform back with runs
// of 64-byte blocks; _transform calls through an atomic function pointer that all contexts share.
// That pointer is set on first use from a CPUID check, and builds for other processors contain
// just the portable function. Both functions advance the same five state words, so the choice
// affects speed and not the digest.
#define QEL_SHA1_EXTENSIONS 1
#endif

namespace qel {

namespace {

inline uint32_t rotl(uint32_t x, int n) {
    // n must lie between 1 and 31; the callers use 1, 5 and 30.
    return (x << n) | (x >> (32 - n));
}

inline uint32_t load32be(const unsigned char* p) {
    // SHA-1 reads words with the high byte first: 01 02 03 04 gives 0x01020304.
    return uint32_t{p[0]} << 24 | uint32_t{p[1]} << 16 | uint32_t{p[2]} << 8 | uint32_t{p[3]};
}

inline void store32be(unsigned char* p, uint32_t v) {
    p[0] = static_cast<unsigned char>(v >> 24);
    p[1] = static_cast<unsigned char>(v >> 16);
    p[2] = static_cast<unsigned char>(v >> 8);
    p[3] = static_cast<unsigned char>(v);
}

const unsigned char kZeroBlock[CDigestBlockBuffer::kBlockLength] = {};

// The 80 steps, five at a time with the words rotated through the variables; the message
// schedule is expanded in place in the 16-word workspace.
void portableBlock(uint32_t* state, uint32_t* w, const unsigned char* block) {
    for (int i = 0; i < 16; ++i)
        w[i] = load32be(block + 4 * i);
    uint32_t a = state[0], b = state[1], c = state[2], d = state[3], e = state[4];

    auto blk = [w](int i) {
        // Word i depends on words i-3, i-8, i-14 and i-16, which modulo 16 are the offsets 13, 8,
        // 2 and 0. For i = 16 the slots are 13, 8, 2 and 0, and the result replaces slot 0, whose
        // old word is not needed again. Each call overwrites a slot, so the calls must run once
        // per step and in ascending order.
        w[i & 15] = rotl(w[(i + 13) & 15] ^ w[(i + 8) & 15] ^ w[(i + 2) & 15] ^ w[i & 15], 1);
        return w[i & 15];
    };
    auto r0 = [&](uint32_t v, uint32_t& x, uint32_t y, uint32_t z, uint32_t& u, int i) {
        // u collects the new leading value, and the next call receives it as v. The selection
        // takes y where x is 1 and z where it is 0, and must read x before the rotation below.
        u += ((x & (y ^ z)) ^ z) + w[i] + 0x5A827999 + rotl(v, 5);
        x = rotl(x, 30);
    };
    // Steps 16 to 19 keep the function and constant of r0, but their words have to be expanded
    // first.
    auto r1 = [&](uint32_t v, uint32_t& x, uint32_t y, uint32_t z, uint32_t& u, int i) {
        u += ((x & (y ^ z)) ^ z) + blk(i) + 0x5A827999 + rotl(v, 5);
        x = rotl(x, 30);
    };
    auto r2 = [&](uint32_t v, uint32_t& x, uint32_t y, uint32_t z, uint32_t& u, int i) {
        u += (x ^ y ^ z) + blk(i) + 0x6ED9EBA1 + rotl(v, 5);
        x = rotl(x, 30);
    };
    auto r3 = [&](uint32_t v, uint32_t& x, uint32_t y, uint32_t z, uint32_t& u, int i) {
        // Majority: a result bit is 1 when at least two of the three inputs have it set.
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
    // Step 15 uses the last word loaded from the block; from step 16 on, blk produces the words.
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
    // Eighty steps are a multiple of five, so the variables are back in their original roles for
    // the additions that follow.
    r4(c, d, e, a, b, 78);  r4(b, c, d, e, a, 79);
    // clang-format on

    state[0] += a;
    state[1] += b;
    state[2] += c;
    state[3] += d;
    state[4] += e;
}

void portableTransform(uint32_t* state, uint32_t* workspace, const unsigned char* blocks,
                       uint32_t count) {
    for (uint32_t i = 0; i < count; ++i)
        portableBlock(state, workspace, blocks + i * CDigestBlockBuffer::kBlockLength);
}

#ifdef QEL_SHA1_EXTENSIONS

// Enables the instructions for single functions, so the rest of the program still runs on
// processors without them. The inlined helpers carry the same target as their caller, since they
// could not be inlined into it otherwise.
#define QEL_SHA1_TARGET __attribute__((target("sha,sse4.1")))

// One group of four steps (the group's number G, 0 to 19, chooses the step function). The
// message schedule runs in four registers: group G takes the words of m[G % 4] and completes
// the words of later groups in the other three; e alternates between its two registers.
template <int G>
QEL_SHA1_TARGET __attribute__((always_inline)) inline void shaGroup(__m128i& abcd, __m128i (&e)[2],
                                                                    __m128i (&m)[4]) {
    __m128i& words = m[G % 4];
    // Group 0 adds the plain e to its words. Later groups find in the register an earlier a, which
    // sha1nexte rotates by 30 before adding the words.
    if constexpr (G == 0)
        e[0] = _mm_add_epi32(e[0], words);
    else
        e[G % 2] = _mm_sha1nexte_epu32(e[G % 2], words);
    // Saved before the rounds change abcd: after four steps, this a, once rotated, is the e of the
    // next group.
    e[(G + 1) % 2] = abcd;
    // The last of three schedule stages. The words of group 4 (16 to 19) pass sha1msg1 in group 1,
    // the xor in group 2 and sha1msg2 in group 3, just in time for use. The bounds of the three
    // conditions restrict this to groups 4 to 19, as groups 0 to 3 use loaded words.
    if constexpr (G >= 3 && G <= 18)
        m[(G + 1) % 4] = _mm_sha1msg2_epu32(m[(G + 1) % 4], words);
    // The instruction needs a compile-time constant here, which is why G is a template parameter.
    // G / 5 changes the step function every 20 steps: group 4 gives 0, group 5 gives 1.
    abcd = _mm_sha1rnds4_epu32(abcd, e[G % 2], G / 5);
    if constexpr (G >= 1 && G <= 16)
        m[(G + 3) % 4] = _mm_sha1msg1_epu32(m[(G + 3) % 4], words);
    if constexpr (G >= 2 && G <= 17)
        m[(G + 2) % 4] = _mm_xor_si128(m[(G + 2) % 4], words);
}

// The fold over the comma operator runs the groups strictly from left to right, which the register
// reuse between them depends on.
template <int... G>
QEL_SHA1_TARGET __attribute__((always_inline)) inline void
shaGroups(__m128i& abcd, __m128i (&e)[2], __m128i (&m)[4], std::integer_sequence<int, G...>) {
    (shaGroup<G>(abcd, e, m), ...);
}

// The blocks through the SHA extensions, with the state in registers from the first block to
// the last; the message stays in registers too, so the workspace is not used.
QEL_SHA1_TARGET void extensionsTransform(uint32_t* state, uint32_t*, const unsigned char* blocks,
                                         uint32_t count) {
    // Reverses all 16 bytes, which both fixes the byte order of each word and puts the first word
    // in the highest lane, where the SHA instructions expect it.
    const __m128i bigEndian = _mm_set_epi64x(0x0001020304050607LL, 0x08090A0B0C0D0E0FLL);
    // 0x1B reverses the four lanes, so a ends up in the highest one.
    __m128i abcd =
        _mm_shuffle_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(state)), 0x1B);
    // The SHA instructions keep e in the highest lane; the zeros leave the other three words
    // unchanged in the first addition.
    __m128i e0 = _mm_set_epi32(static_cast<int>(state[4]), 0, 0, 0);
    for (uint32_t block = 0; block < count; ++block) {
        const unsigned char* bytes = blocks + block * CDigestBlockBuffer::kBlockLength;
        __m128i m[4];
        for (int i = 0; i < 4; ++i)
            m[i] = _mm_shuffle_epi8(
                _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + 16 * i)), bigEndian);
        const __m128i abcdBefore = abcd;
        const __m128i eBefore = e0;
        __m128i e[2] = {e0, _mm_setzero_si128()};
        shaGroups(abcd, e, m, std::make_integer_sequence<int, 20>());
        // e[0] holds a from before the last group, whose rotation is the final e.
        e0 = _mm_sha1nexte_epu32(e[0], eBefore);
        // Adds the previous a to d lane by lane modulo 2^32; the matching addition for e is part
        // of the sha1nexte above.
        abcd = _mm_add_epi32(abcd, abcdBefore);
    }
    // Undoes the lane reversal made on loading.
    _mm_storeu_si128(reinterpret_cast<__m128i*>(state), _mm_shuffle_epi32(abcd, 0x1B));
    state[4] = static_cast<uint32_t>(_mm_extract_epi32(e0, 3));
}

// CPUID: SSSE3 and SSE4.1 in leaf 1 (ECX bits 9 and 19), SHA in leaf 7 (EBX bit 29).
bool processorHasExtensions() {
    unsigned int a = 0, b = 0, c = 0, d = 0;
    // The byte shuffle needs SSSE3 and the lane extraction SSE4.1, so the SHA bit alone would not
    // be enough.
    if (__get_cpuid(1, &a, &b, &c, &d) == 0 || (c & (1u << 9)) == 0 || (c & (1u << 19)) == 0)
        return false;
    // Returns 0 when the processor has no leaf 7, which counts as lacking the extensions.
    if (__get_cpuid_count(7, 0, &a, &b, &c, &d) == 0)
        return false;
    return (b & (1u << 29)) != 0;
}

#endif // QEL_SHA1_EXTENSIONS

using TransformFunction = void (*)(uint32_t* state, uint32_t* workspace,
                                   const unsigned char* blocks, uint32_t count);

// Null when the processor lacks the transform.
TransformFunction functionOf(CSHA1Context::Transform transform) {
#ifdef QEL_SHA1_EXTENSIONS
    // Initialised once, even with several threads, so later calls do not repeat the CPUID queries.
    static const bool extensions = processorHasExtensions();
    if (transform == CSHA1Context::Transform::ShaExtensions)
        return extensions ? extensionsTransform : nullptr;
#endif
    // In a build without the extensions, a request for ShaExtensions ends here and yields null.
    return transform == CSHA1Context::Transform::Portable ? portableTransform : nullptr;
}

// The transform in use, the fastest available until one is chosen.
std::atomic<TransformFunction>& selected() {
    // A local static is initialised on first use, so contexts created during static initialisation
    // elsewhere find it ready.
    static std::atomic<TransformFunction> function(
        functionOf(CSHA1Context::Transform::ShaExtensions) != nullptr
            ? functionOf(CSHA1Context::Transform::ShaExtensions)
            : portableTransform);
    return function;
}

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
    _blocks.add(bytes, length,
                [this](const unsigned char* blocks, uint32_t count) { _transform(blocks, count); });
}

void CSHA1Context::update(const CHexStore& bytes) {
    _blocks.add(bytes,
                [this](const unsigned char* blocks, uint32_t count) { _transform(blocks, count); });
}

void CSHA1Context::final() {
    unsigned char length[8];
    // The high word goes first, the reverse of MD5: a 3-byte message has 24 bits, so the eight
    // bytes are seven zeros and 0x18.
    store32be(length, _blocks.bitsHigh());
    store32be(length + 4, _blocks.bitsLow());
    _blocks.pad(length,
                [this](const unsigned char* blocks, uint32_t count) { _transform(blocks, count); });
    for (int i = 0; i < 5; ++i)
        store32be(_digest + 4 * i, _state[i]);

    // Nothing of the message stays behind: buffer, state, count and workspace are wiped.
    _blocks.clear();
    std::memset(_state, 0, sizeof _state);
    // In the portable transform, a zero block loads and expands to zero words, which overwrites
    // the message words left in the workspace. It also changes the state, so reset has to follow.
    _transform(kZeroBlock, 1);
    reset();
}

CHexStore CSHA1Context::digest() {
    final();
    // The digest is still there after final, because reset does not touch _digest.
    return CHexStore(_digest, sizeof _digest, "-");
}

bool CSHA1Context::hasTransform(Transform transform) {
    return functionOf(transform) != nullptr;
}

CSHA1Context::Transform CSHA1Context::currentTransform() {
    return selected().load(std::memory_order_relaxed) == portableTransform
               ? Transform::Portable
               : Transform::ShaExtensions;
}

bool CSHA1Context::_useTransform(Transform transform) {
    const TransformFunction function = functionOf(transform);
    if (function == nullptr)
        return false;
    // Relaxed order is enough, as no other data is published with the pointer. A context in
    // mid-message switches at its next _transform call and carries its state over.
    selected().store(function, std::memory_order_relaxed);
    return true;
}

void CSHA1Context::_transform(const unsigned char* blocks, uint32_t count) {
    selected().load(std::memory_order_relaxed)(_state, _workspace, blocks, count);
}

} // namespace qel
