// class_b/dhcp/dhcp_base/CSubEncodedIO.cpp
#include "class_b/dhcp/dhcp_base/CSubEncodedIO.h"

#include "class_b/dhcp/dhcp_base/CVendorIDResolver.h"

CSubEncodedIO::~CSubEncodedIO() = default;

CTagPath CSubEncodedIO::subTagPath(const COption& container) const {
    return container.fullTagPath();
}

COption* CSubEncodedIO::subParent(COption& container) const { return &container; }

CVendorID CSubEncodedIO::pushVendorID(const COption& container, COptionInputContext& context) {
    CVendorIDResolver resolver(&container, context.option());
    const CVendorID id = resolver.find(context.vendorID());
    context.pushVendorID(id);
    return id;
}
