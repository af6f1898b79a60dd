// class_a/security/CDigestBlockBuffer.h
#pragma once
#include "class_a/standard/CHexStore.h"

#include <cstdint>
#include <cstring>
#include <type_traits>

namespace qel {

/// The 64-byte block buffer and 64-bit message bit count of the MD5 and SHA-1 contexts: bytes
/// given in any number of pieces reach the context's block transform one whole block at a time.
class CDigestBlockBuffer {
public:
    static constexpr uint32_t kBlockLength = 64;

    CDigestBlockBuffer() { clear(); }

    /// No bytes counted, buffer zeroed.
    void clear() {
        _count[0] = _count[1] = 0;
        std::memset(_buffer, 0, sizeof _buffer);
    }

    /// Counts the bytes and hands every block completed to the transform: one call of
    /// transform(const unsigned char* block) per block, or, where the transform takes a count,
    /// transform(const unsigned char* blocks, uint32_t count) for blocks that lie side by side.
    template <class Transform>
    void add(const unsigned char* bytes, uint32_t length, Transform&& transform) {
        if (length == 0)
            return;
        uint32_t index = _index();
        const uint32_t bits = length << 3;
        _count[0] += bits;
        if (_count[0] < bits)
            ++_count[1];
        _count[1] += length >> 29;

        uint32_t i = 0;
        const uint32_t partLength = kBlockLength - index;
        if (length >= partLength) {
            std::memcpy(_buffer + index, bytes, partLength);
            const uint32_t whole = (length - partLength) / kBlockLength;
            if constexpr (std::is_invocable_v<Transform&, const unsigned char*, uint32_t>) {
                transform(static_cast<const unsigned char*>(_buffer), uint32_t{1});
                if (whole > 0)
                    transform(bytes + partLength, whole);
            } else {
                transform(static_cast<const unsigned char*>(_buffer));
                for (uint32_t block = 0; block < whole; ++block)
                    transform(bytes + partLength + block * kBlockLength);
            }
            i = partLength + whole * kBlockLength;
            index = 0;
        }
        std::memcpy(_buffer + index, bytes + i, length - i);
    }

    /// The store's bytes, in pieces of at most 1 GiB so that each piece's bit count fits.
    template <class Transform>
    void add(const CHexStore& bytes, Transform&& transform) {
        const unsigned char* p = bytes.data();
        uint64_t left = bytes.size();
        while (left > 0) {
            const uint32_t piece = left > 0x40000000u ? 0x40000000u : static_cast<uint32_t>(left);
            add(p, piece, transform);
            p += piece;
            left -= piece;
        }
    }

    /// Ends the message: 0x80, zeros up to 56 bytes modulo 64, then the 8 length bytes, which
    /// the caller builds from bitsLow()/bitsHigh() in its own byte order before calling this.
    template <class Transform>
    void pad(const unsigned char (&length)[8], Transform&& transform) {
        static const unsigned char kPadding[kBlockLength] = {0x80};
        const uint32_t index = _index();
        add(kPadding, index < 56 ? 56 - index : 120 - index, transform);
        add(length, 8, transform);
    }

    uint32_t bitsLow() const { return _count[0]; }
    uint32_t bitsHigh() const { return _count[1]; }

private:
    uint32_t _index() const { return (_count[0] >> 3) & (kBlockLength - 1); }

    uint32_t _count[2]; // message length in bits, low word first
    unsigned char _buffer[kBlockLength];
};

} // namespace qel
