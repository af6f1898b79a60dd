// class_a/security/CExtDomainID.h
#pragma once
#include "class_a/security/CDomainID.h"

#include <cstdint>

namespace qel {

/// A plain domain id as a class of its own; adds nothing to CDomainID.
class CExtDomainID : public CDomainID {
public:
    /// Type device.
    explicit CExtDomainID(int32_t id) : CDomainID(id) {}
    /// Takes the id and the type.
    explicit CExtDomainID(const CDomainID& other) : CDomainID(other) {}
    ~CExtDomainID() override;
};

} // namespace qel
