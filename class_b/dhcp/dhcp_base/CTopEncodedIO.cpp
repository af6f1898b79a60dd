// class_b/dhcp/dhcp_base/CTopEncodedIO.cpp
#include "class_b/dhcp/dhcp_base/CTopEncodedIO.h"

namespace qel {

CTopEncodedIO::~CTopEncodedIO() = default;

CTagPath CTopEncodedIO::subTagPath(const COption&) const { return CTagPath(); }

COption* CTopEncodedIO::subParent(COption&) const { return nullptr; }

const CVendorID& CTopEncodedIO::pushVendorID(const COption&, COptionInputContext& context) {
    return context.pushVendorID(CVendorID::standard);
}

} // namespace qel
