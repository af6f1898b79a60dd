// class_a/security/CSHA1Context.h
#pragma once
#include "class_a/security/CDigestBlockBuffer.h"
#include "class_a/standard/CHexStore.h"

#include <cstdint>

namespace security::test {
class CSHA1ContextProbe;
} // namespace security::test

namespace qel {

/// SHA-1 (FIPS 180-1) over bytes given in any number of pieces. final() wipes the state and
/// the message workspace and leaves the context ready for the next message. Blocks go through
/// the processor's SHA extensions where it has them, else through portable code.
class CSHA1Context {
public:
    /// The block transforms: portable code, and the SHA extensions of x86 processors.
    enum class Transform { Portable, ShaExtensions };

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

    /// Whether this processor runs the transform.
    static bool hasTransform(Transform transform);
    /// The transform all contexts use: the fastest the processor has.
    static Transform currentTransform();

private:
    friend class ::security::test::CSHA1ContextProbe;

    /// Makes all contexts use the transform from now on; false, and nothing changes, when the
    /// processor lacks it.
    static bool _useTransform(Transform transform);
    /// The blocks, one after the other, through the transform in use.
    void _transform(const unsigned char* blocks, uint32_t count);

    uint32_t _state[5];
    CDigestBlockBuffer _blocks;
    unsigned char _digest[20];
    uint32_t _workspace[16]; // the message words of the block being transformed
};

} // namespace qel
