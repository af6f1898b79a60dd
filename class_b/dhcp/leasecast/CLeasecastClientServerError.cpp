// class_b/dhcp/leasecast/CLeasecastClientServerError.cpp
#include "class_b/dhcp/leasecast/CLeasecastClientServerError.h"

namespace qel {

CLeasecastClientServerError::~CLeasecastClientServerError() = default;

qel::CException* CLeasecastClientServerError::clone() const {
    return new CLeasecastClientServerError(*this);
}

} // namespace qel
