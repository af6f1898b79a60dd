// class_a/standard/CErrorType.h
#pragma once
#include <cstdint>

namespace qel {

/// Tells socket errors that mean "not ready yet" from real failures.
class CErrorType {
public:
    CErrorType() = delete;
    virtual ~CErrorType() = default;

    /// True for the platform's would-block and timed-out codes (as the last socket error
    /// reports them); false for every other code.
    static bool wouldBlock(int64_t code);
};

} // namespace qel
