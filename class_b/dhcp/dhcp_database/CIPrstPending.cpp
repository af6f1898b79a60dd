// class_b/dhcp/dhcp_database/CIPrstPending.cpp
#include "class_b/dhcp/dhcp_database/CIPrstPending.h"
#include "class_a/oodb_persistence/CFirstClassObject.inl"

namespace qel {

CIPrstPending::~CIPrstPending() = default;

template class CIPersistentObject<CIPrstPending>;
template class CFirstClassObject<CIPrstPending>;

} // namespace qel
