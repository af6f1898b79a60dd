// class_b/dhcp/dhcp_base/COptionPtrPool.h
#pragma once
#include "class_a/standard/CGeneralPtrPool.h"
#include "class_b/dhcp/dhcp_base/DHCPPointers.h"

#include <cstdint>
#include <memory>

/// The option pools of one thread of a DHCP context: one pool of ready option objects per
/// type code 0 to 18 (none for 19), with the batch size of each pool's next fill.
class COptionPtrPool {
public:
    using Pool = qel::CGeneralPtrPool<COptionPtr>;
    static constexpr int32_t kTypes = 20;

    COptionPtrPool();
    COptionPtrPool(const COptionPtrPool&) = delete;
    COptionPtrPool& operator=(const COptionPtrPool&) = delete;
    virtual ~COptionPtrPool();

    /// The pool of a type code; null for 19 and codes outside 0 to 19.
    Pool* pool(int32_t type) const;
    uint64_t fillCount(int32_t type) const;
    void setFillCount(int32_t type, uint64_t count);

    static const char* poolName(int32_t type);

private:
    std::unique_ptr<Pool> _pools[kTypes];
    uint64_t _fillCounts[kTypes];
};
