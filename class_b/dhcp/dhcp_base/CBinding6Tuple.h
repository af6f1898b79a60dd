// class_b/dhcp/dhcp_base/CBinding6Tuple.h
#pragma once
#include "class_a/standard/CHexStore.h"
#include "class_b/dhcp/dhcp_base/CIAType.h"

#include <cstdint>
#include <string>

namespace qel {

/// The key of a DHCPv6 binding: DUID, IA type and IAID. Text form "duid,iatype,iaid".
class CBinding6Tuple {
public:
    /// An empty DUID, IAID 0, IA type not set.
    CBinding6Tuple();
    CBinding6Tuple(qel::CHexStore duid, CIAType type, uint32_t iaid);
    CBinding6Tuple(const CBinding6Tuple& other);
    CBinding6Tuple& operator=(const CBinding6Tuple& other);
    virtual ~CBinding6Tuple();

    void clear();
    /// By DUID, then IA type value (unsigned), then IAID.
    bool operator<(const CBinding6Tuple& other) const;
    bool operator==(const CBinding6Tuple& other) const;
    bool operator>(const CBinding6Tuple& other) const;

    /// Reads the three comma-separated fields; anything after a third comma is ignored.
    void string(const std::string& text);
    std::string string() const;

    qel::CHexStore duid;
    uint32_t iaid = 0;
    CIAType iaType;
};

} // namespace qel
