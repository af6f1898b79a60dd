// class_a/security/CSHA1Context.h
#pragma once
#include "class_a/security/CDigestBlockBuffer.h"
#include "class_a/standard/CHexStore.h"

#include <cstdint>

namespace qel {

/// SHA-1 (FIPS 180-1) over bytes given in any number of pieces. final() wipes the state and
/// the message workspace and leaves the context ready for the next message.
class CSHA1Context {
public:
    CSHA1Context() { reset(); }

    /// Initial state, no bytes.
    void reset();
    void update(const unsigned char* bytes, uint32_t length);
    void update(const CHexStore& bytes);
    /// Pads the message, fills the digest field, then wipes and resets the context.
    void final();
    /// final() and the 20 digest bytes (separator "-").
    CHexStore digest();

    static constexpr uint32_t digestLength() { return 20; }
    static constexpr uint32_t blockLength() { return CDigestBlockBuffer::kBlockLength; }

private:
    void _transform(const unsigned char* block);

    uint32_t _state[5];
    CDigestBlockBuffer _blocks;
    unsigned char _digest[20];
    uint32_t _workspace[16]; // the message words of the block being transformed
};

} // namespace qel
