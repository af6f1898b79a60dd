// class_a/security/CMD5Context.h
#pragma once
#include "class_a/security/CDigestBlockBuffer.h"
#include "class_a/standard/CHexStore.h"

#include <cstdint>

namespace qel {

/// MD5 (RFC 1321) over bytes given in any number of pieces. digest() ends the message and
/// leaves the context ready for the next one.
class CMD5Context {
public:
    CMD5Context() { reset(); }

    /// Initial state, no bytes, cleared buffer and digest.
    void reset();
    void update(const unsigned char* bytes, uint32_t length);
    void update(const CHexStore& bytes);
    /// Pads the message and fills the digest field.
    void final();
    /// final(), the 16 digest bytes (separator "-"), then reset().
    CHexStore digest();

    static constexpr uint32_t digestLength() { return 16; }
    static constexpr uint32_t blockLength() { return CDigestBlockBuffer::kBlockLength; }

private:
    void _transform(const unsigned char* block);

    uint32_t _state[4];
    CDigestBlockBuffer _blocks;
    unsigned char _digest[16];
};

} // namespace qel
