// class_b/dhcp/dhcp_database/CIPrstFBinding.cpp
#include "class_b/dhcp/dhcp_database/CIPrstFBinding.h"

#include "class_b/dhcp/dhcp_database/CPrstDHCPContext.h"

CIPrstFBinding::CIPrstFBinding(CPrstDHCPContext* context, const std::string& className,
                               const std::string& table, bool persistent)
    : Base(&context->prstContext(), className, false, table, table, persistent),
      _dhcpContext(context) {}

CIPrstFBinding::CIPrstFBinding(CPrstDHCPContext* context, const qel::CPrstID& id,
                               const std::string& table, bool persistent)
    : Base(&context->prstContext(), id, table, persistent), _dhcpContext(context) {}

CIPrstFBinding::~CIPrstFBinding() = default;
