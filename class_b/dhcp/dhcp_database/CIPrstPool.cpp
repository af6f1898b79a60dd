// class_b/dhcp/dhcp_database/CIPrstPool.cpp
#include "class_b/dhcp/dhcp_database/CIPrstPool.h"

#include "class_b/dhcp/dhcp_database/CPrstDHCPContext.h"

CIPrstPool::CIPrstPool(CPrstDHCPContext* context, const std::string& className,
                       const std::string& table, bool persistent)
    : Base(&context->prstContext(), className, false, table, table, persistent),
      _dhcpContext(context) {}

CIPrstPool::CIPrstPool(CPrstDHCPContext* context, const qel::CPrstID& id, const std::string& table,
                       bool persistent)
    : Base(&context->prstContext(), id, table, persistent), _dhcpContext(context) {}

CIPrstPool::~CIPrstPool() = default;
