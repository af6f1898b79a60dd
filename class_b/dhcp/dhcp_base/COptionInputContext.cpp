// class_b/dhcp/dhcp_base/COptionInputContext.cpp
#include "class_b/dhcp/dhcp_base/COptionInputContext.h"

COptionInputContext::COptionInputContext(const uint8_t* packet, COption* option)
    : _packet(packet), _option(option) {}

COptionInputContext::~COptionInputContext() = default;

const CVendorID& COptionInputContext::pushVendorID(const CVendorID& id) {
    if (_runs.empty() && id == CVendorID::standard) {
        ++_standardCount;
    } else {
        if (!_runs.empty() && id == *_runs.back().id)
            ++_runs.back().count;
        else
            _runs.push_back({std::make_unique<CVendorID>(id), 1});
        ++_aboveCount;
    }
    return vendorID();
}

const CVendorID& COptionInputContext::repeatVendorID() {
    return pushVendorID(vendorID());
}

void COptionInputContext::popVendorID() {
    if (!_runs.empty()) {
        if (--_runs.back().count == 0)
            _runs.pop_back();
        --_aboveCount;
    } else if (_standardCount > 0) {
        --_standardCount;
    }
}

void COptionInputContext::skipped(const qel::CException& failure) {
    if (_skipped++ == 0)
        _firstSkipped.reset(failure.clone());
}
