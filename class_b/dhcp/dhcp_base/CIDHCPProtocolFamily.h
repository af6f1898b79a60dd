// class_b/dhcp/dhcp_base/CIDHCPProtocolFamily.h
#pragma once
#include "class_a/standard/CIPAddress.h"
#include "class_a/standard/CProtocolFamily.h"

#include <cstdint>

namespace qel {

/// The host's protocol-family object behind a DHCP context: the family and its wire defaults.
class CIDHCPProtocolFamily {
public:
    virtual ~CIDHCPProtocolFamily();
    virtual CProtocolFamily family() const = 0;
    /// Widths in bytes of an option header's fields where no container gives its own.
    virtual uint32_t tagWidth() const = 0;
    virtual uint32_t lengthWidth() const = 0;
    virtual uint32_t typeWidth() const = 0;
    /// The tag that ends an option list when it is read; one the family never uses for options
    /// where it has no end option.
    virtual uint32_t endTag() const = 0;
    /// An address of the family; its size is the element size of address values.
    virtual qel::CIPAddress defaultAddress() const = 0;
};

} // namespace qel
