// class_a/standard/CountBlock.h
#pragma once
#include "class_a/standard/CNRMutex.h"

#include <cstdint>

namespace qel {

/// The shared holder count of the locked owner policies; changed only under its own mutex.
struct CountBlock {
    int32_t _count = 0;
    CNRMutex _mutex;
};

} // namespace qel
