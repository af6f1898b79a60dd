// class_b/dhcp/dhcp_database/CIPrstBinding.cpp
#include "class_b/dhcp/dhcp_database/CIPrstBinding.h"
#include "class_a/prst_generic/CPersistentSecuredObject.inl"

namespace qel {

CIPrstBinding::~CIPrstBinding() = default;

template class CIPersistentObject<CIPrstBinding>;
template class CFirstClassObject<CIPrstBinding>;
template class CPersistentSecuredObject<CIPrstBinding>;

} // namespace qel
