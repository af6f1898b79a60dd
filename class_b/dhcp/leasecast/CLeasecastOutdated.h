// class_b/dhcp/leasecast/CLeasecastOutdated.h
#pragma once
#include "class_b/dhcp/leasecast/CLeasecastClientServerError.h"

namespace qel {

/// A record the replication peer refused as stale; the publisher skips it.
class CLeasecastOutdated : public CLeasecastClientServerError {
public:
    CLeasecastOutdated() = default;
    CLeasecastOutdated(const CLeasecastOutdated& other) = default;
    CLeasecastOutdated& operator=(const CLeasecastOutdated& other) = default;
    ~CLeasecastOutdated() override;
    qel::CException* clone() const override;
};

} // namespace qel
