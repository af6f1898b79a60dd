// class_b/dhcp/leasecast/CLeasecastOutdated.cpp
#include "class_b/dhcp/leasecast/CLeasecastOutdated.h"

namespace qel {

CLeasecastOutdated::~CLeasecastOutdated() = default;

qel::CException* CLeasecastOutdated::clone() const {
    return new CLeasecastOutdated(*this);
}

} // namespace qel
