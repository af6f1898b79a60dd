// class_b/dhcp/dhcp_base/CITallyhook.h
#pragma once
#include "class_a/standard/CGeneralPtr.h"
#include "class_b/dhcp/dhcp_base/CDHCPCounterArray.h"
#include "class_b/dhcp/dhcp_base/CDHCPSystemInfo.h"

#include <cstdint>

namespace qel {

/// A counters handler: the host raises the counters of its block from any thread, without
/// waiting for other threads, and asks for the sample of every registered block. Counter
/// numbers are those of CDHCPMetricEnums; another number throws.
class CITallyhook {
public:
    using Sample = CDHCPSystemInfo<CDHCPCounterArray>;
    using SamplePtr = qel::CGeneralPtr<Sample>;

    virtual ~CITallyhook();

    /// The counter plus 1.
    virtual void increment(int32_t counter) = 0;
    /// The counter becomes the value.
    virtual void set(int32_t counter, int64_t value) = 0;
    /// Totals of every registered block per spec, at five levels; blocks until the counters
    /// task has built it, or throws at once when the task does not run.
    virtual SamplePtr sample() = 0;
};

/// How the host holds a handler.
using CITallyhookPtr = qel::CGeneralPtr<CITallyhook>;

} // namespace qel
