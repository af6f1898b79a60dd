// platform/ThreadNumber.h
#pragma once
#include <cstdint>

namespace qel::platform {

/// The calling thread's number, given on its first call from a process-wide counter that starts
/// at 1. Unlike a kernel thread id it is never given to a later thread; 0 is no thread's number.
uint32_t currentThreadNumber();

} // namespace qel::platform
