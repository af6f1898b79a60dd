// class_b/dhcp/dhcp_database/CIPrstFBinding.cpp
#include "class_b/dhcp/dhcp_database/CIPrstFBinding.h"
#include "class_a/oodb_persistence/CFirstClassObject.inl"

namespace qel {

CIPrstFBinding::~CIPrstFBinding() = default;

template class CIPersistentObject<CIPrstFBinding>;
template class CFirstClassObject<CIPrstFBinding>;

} // namespace qel
