// class_b/dhcp/leasecast/CLeasecastClientConnectFail.cpp
#include "class_b/dhcp/leasecast/CLeasecastClientConnectFail.h"

namespace qel {

CLeasecastClientConnectFail::~CLeasecastClientConnectFail() = default;

qel::CException* CLeasecastClientConnectFail::clone() const {
    return new CLeasecastClientConnectFail(*this);
}

} // namespace qel
