// class_b/dhcp/dhcp_base/COptionInputContext.cpp
#include "class_b/dhcp/dhcp_base/COptionInputContext.h"

COptionInputContext::COptionInputContext(const uint8_t* packet, COption* option)
    : _packet(packet), _option(option) {
    _vendorIDs.reserve(4); // a few containers deep without moving the ids
    _vendorIDs.push_back(CVendorID::standard);
}

COptionInputContext::~COptionInputContext() = default;

CVendorID COptionInputContext::vendorID() const {
    return _vendorIDs.empty() ? CVendorID::standard : _vendorIDs.back();
}

void COptionInputContext::skipped(const qel::CException& failure) {
    if (_skipped++ == 0)
        _firstSkipped.reset(failure.clone());
}
