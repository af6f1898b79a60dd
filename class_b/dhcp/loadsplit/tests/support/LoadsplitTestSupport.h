// class_b/dhcp/loadsplit/tests/support/LoadsplitTestSupport.h
#pragma once
#include "class_a/extended/tests/support/TestController.h"
#include "class_a/standard/CHexStore.h"
#include "class_b/dhcp/dhcp_base/CDHCPContext.h"

#include <cstdint>
#include <initializer_list>
#include <string>

namespace qel::test {

/// A DHCP context that only knows its family and name.
class FamilyContext : public CDHCPContext {
public:
    FamilyContext(CMasterController* controller, int32_t family, const std::string& name)
        : CDHCPContext(controller, name), _family(family) {}
    CProtocolFamily family() const override { return CProtocolFamily(_family); }
    CProtocolFamily protocolFamily() const override { return CProtocolFamily(_family); }
    CIDHCPFamilyProvider* familyProvider() const override { return nullptr; }

private:
    int32_t _family;
};

/// The "xx-xx-..." text of a 32-octet assignment holding exactly the buckets.
inline std::string hbaText(std::initializer_list<int> buckets) {
    CHexStore hba;
    hba.assign(32, 0x00);
    for (int b : buckets)
        hba.rawData()[b >> 3] |= static_cast<unsigned char>(1u << (b & 7));
    return hba.string();
}

/// The same for every bucket but the given ones.
inline std::string hbaTextWithout(std::initializer_list<int> buckets) {
    CHexStore hba;
    hba.assign(32, 0xFF);
    for (int b : buckets)
        hba.rawData()[b >> 3] &= static_cast<unsigned char>(~(1u << (b & 7)));
    return hba.string();
}

} // namespace qel::test
