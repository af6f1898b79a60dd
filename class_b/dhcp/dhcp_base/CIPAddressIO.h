// class_b/dhcp/dhcp_base/CIPAddressIO.h
#pragma once
#include "class_a/standard/CIPAddress.h"
#include "class_b/dhcp/dhcp_base/CTypedValueIO.h"

#include <cstring>

namespace qel {

// The value operations of CTypedValueIO<qel::CIPAddress>, defined in CIPAddressIO.cpp.
template <>
const uint8_t* CTypedValueIO<qel::CIPAddress>::valueInput(const uint8_t* data, uint32_t length,
                                                          Values& values, COption& option,
                                                          COptionInputContext& context);
template <>
uint8_t* CTypedValueIO<qel::CIPAddress>::valueOutput(uint8_t* out, uint32_t capacity,
                                                     Values& values, COption& option,
                                                     COptionOutputContext& context);
template <>
uint32_t CTypedValueIO<qel::CIPAddress>::valueSize(const Values& values,
                                                   const COption& option) const;
template <>
std::string CTypedValueIO<qel::CIPAddress>::valueText(const Values& values, const COption& option,
                                                      bool json) const;
template <>
bool CTypedValueIO<qel::CIPAddress>::set(const std::string& text, Values& values, COption& option,
                                         COptionInputContext& context, bool json);

/// The converter of addresses: 4 bytes (IPv4) or 16 (IPv6) in network order per element, each
/// preceded by its size when the definition sets a length prefix.
class CIPAddressIO final : public CTypedValueIO<qel::CIPAddress> {
public:
    explicit CIPAddressIO(CDHCPContext* context) : CTypedValueIO(context) {}
    ~CIPAddressIO() override;

    /// Addresses of the family's size without length prefixes, the usual kind, go straight
    /// behind their header. In line, so that the option's own write is one call.
    [[gnu::always_inline]] uint8_t* fullOutput(uint8_t* out, uint32_t capacity, int32_t tag,
                                               Values& values, COption& option,
                                               COptionOutputContext& context) override {
        const uint32_t a = _familyAddressSize();
        if (a != 0 && !values.empty() && option.definition().plainLayout(option.sharesDefinition())) {
            // An address of another size takes the general way, which refuses it.
            for (const qel::CIPAddress& address : values)
                if (address.addr_len() != a)
                    return _generalOutput(out, capacity, tag, values, option, context);
            uint8_t* end = this->template _exactOutput<true>(
                out, capacity, tag, uint64_t{values.size()} * a, option, [&](uint8_t* p) {
                    for (const qel::CIPAddress& address : values) {
                        std::memcpy(p, address.raw_addr(), a);
                        p += a;
                    }
                    return p;
                });
            if (end != nullptr)
                return end;
        }
        return _generalOutput(out, capacity, tag, values, option, context);
    }

protected:
    /// The general fullOutput, apart from the way taken in place.
    [[gnu::noinline]] uint8_t* _generalOutput(uint8_t* out, uint32_t capacity, int32_t tag,
                                              Values& values, COption& option,
                                              COptionOutputContext& context) {
        return CValueIO<qel::CIPAddress>::fullOutput(out, capacity, tag, values, option, context);
    }
    uint8_t* _fittedValueOutput(uint8_t* out, uint32_t capacity, Values& values, COption& option,
                                COptionOutputContext& context) override;
};

} // namespace qel
