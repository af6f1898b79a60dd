// class_b/dhcp/dhcp_database/CIPrstBinding.cpp
#include "class_b/dhcp/dhcp_database/CIPrstBinding.h"

#include "class_b/dhcp/dhcp_database/CPrstDHCPContext.h"

CIPrstBinding::CIPrstBinding(CPrstDHCPContext* context, const std::string& className,
                             const std::string& table, bool persistent)
    : Base(&context->prstContext(), className, false, table, table, persistent),
      _dhcpContext(context) {}

CIPrstBinding::CIPrstBinding(CPrstDHCPContext* context, const qel::CPrstID& id,
                             const std::string& table, bool persistent)
    : Base(&context->prstContext(), id, table, persistent), _dhcpContext(context) {}

CIPrstBinding::~CIPrstBinding() = default;
