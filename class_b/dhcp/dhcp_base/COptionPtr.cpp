// class_b/dhcp/dhcp_base/COptionPtr.cpp
#include "class_b/dhcp/dhcp_base/COption.h"

namespace qel {

template class qel::CGeneralPtr<COption, qel::CSTOwnerPolicy>;

} // namespace qel
