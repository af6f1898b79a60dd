// class_b/dhcp/dhcp_database/CIPrstPool.cpp
#include "class_b/dhcp/dhcp_database/CIPrstPool.h"
#include "class_a/prst_generic/CPersistentSecuredObject.inl"

namespace qel {

CIPrstPool::~CIPrstPool() = default;

template class CIPersistentObject<CIPrstPool>;
template class CFirstClassObject<CIPrstPool>;
template class CPersistentSecuredObject<CIPrstPool>;

} // namespace qel
