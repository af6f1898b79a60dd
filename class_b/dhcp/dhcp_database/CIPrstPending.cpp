// class_b/dhcp/dhcp_database/CIPrstPending.cpp
#include "class_b/dhcp/dhcp_database/CIPrstPending.h"

#include "class_b/dhcp/dhcp_database/CPrstDHCPContext.h"

CIPrstPending::CIPrstPending(CPrstDHCPContext* context, const std::string& className,
                             const std::string& table, bool persistent)
    : Base(&context->prstContext(), className, false, table, table, persistent),
      _dhcpContext(context) {}

CIPrstPending::CIPrstPending(CPrstDHCPContext* context, const qel::CPrstID& id,
                             const std::string& table, bool persistent)
    : Base(&context->prstContext(), id, table, persistent), _dhcpContext(context) {}

CIPrstPending::~CIPrstPending() = default;
