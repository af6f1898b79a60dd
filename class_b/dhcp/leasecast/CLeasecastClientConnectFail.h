// class_b/dhcp/leasecast/CLeasecastClientConnectFail.h
#pragma once
#include "class_a/standard/CException.h"

namespace qel {

/// A replication peer that cannot be reached, or whose connection broke.
class CLeasecastClientConnectFail : public qel::CException {
public:
    CLeasecastClientConnectFail() = default;
    CLeasecastClientConnectFail(const CLeasecastClientConnectFail& other) = default;
    CLeasecastClientConnectFail& operator=(const CLeasecastClientConnectFail& other) = default;
    ~CLeasecastClientConnectFail() override;
    qel::CException* clone() const override;
};

} // namespace qel
