// class_b/dhcp/dhcp_database/CDHCPDBProxy.cpp
#include "class_b/dhcp/dhcp_database/CDHCPDBProxy.h"

#include "class_b/dhcp/dhcp_database/CPrstDHCPContext.h"

namespace qel {

CDHCPDBProxy::CDHCPDBProxy(const std::string& name, const qel::CDBTypeStringMap& columnTypes,
                           int32_t deferredOpening, qel::CPrstDBSession* session,
                           CPrstDHCPContext* context)
    : qel::CGenericDBProxy(name, columnTypes, deferredOpening, session,
                           context == nullptr ? nullptr : &context->prstContext()),
      _dhcpContext(context) {}

CDHCPDBProxy::~CDHCPDBProxy() = default;

} // namespace qel
