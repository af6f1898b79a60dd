// class_a/standard/CArgBufferErrors.h
#pragma once
#include <cstdint>

namespace qel {

/// The failures of an argument buffer; each throws a CException and never returns.
class CArgBufferErrors {
public:
    CArgBufferErrors() = delete;

    [[noreturn]] static void errTooManyArguments(const char* method);
    [[noreturn]] static void errNoBufferSpace(const char* method);
    [[noreturn]] static void errNoMemory(const char* method);
    [[noreturn]] static void errInvalidPointer(const char* method);
    [[noreturn]] static void errOutOfBounds(const char* method, uint64_t index);
};

} // namespace qel
