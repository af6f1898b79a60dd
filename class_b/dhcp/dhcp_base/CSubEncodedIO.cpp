// class_b/dhcp/dhcp_base/CSubEncodedIO.cpp
#include "class_b/dhcp/dhcp_base/CSubEncodedIO.h"

#include "class_b/dhcp/dhcp_base/CVendorIDResolver.h"

namespace qel {

CSubEncodedIO::~CSubEncodedIO() = default;

CTagPath CSubEncodedIO::subTagPath(const COption& container) const {
    return container.fullTagPath();
}

COption* CSubEncodedIO::subParent(COption& container) const { return &container; }

const CVendorID& CSubEncodedIO::pushVendorID(const COption& container, COptionInputContext& context) {
    return CVendorIDResolver::push(container, context);
}

} // namespace qel
