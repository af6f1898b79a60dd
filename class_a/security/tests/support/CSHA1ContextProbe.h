// class_a/security/tests/support/CSHA1ContextProbe.h
#pragma once
#include "class_a/security/CSHA1Context.h"

namespace security::test {

/// Chooses the block transform every SHA-1 context uses, so that tests and benchmarks can
/// compare the transforms.
class CSHA1ContextProbe {
public:
    /// False, and nothing changes, when the processor lacks the transform.
    static bool useTransform(qel::CSHA1Context::Transform transform) {
        return qel::CSHA1Context::_useTransform(transform);
    }
};

} // namespace security::test
