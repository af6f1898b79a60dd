// class_b/dhcp/dhcp_database/CDHCPDBProxyAbstractFactory.cpp
#include "class_b/dhcp/dhcp_database/CDHCPDBProxyAbstractFactory.h"

#include "class_b/dhcp/dhcp_database/CDHCPDBProxy.h"
#include "class_b/dhcp/dhcp_database/CPrstDHCPDBSession.h"

namespace qel {

CDHCPDBProxyAbstractFactory::CDHCPDBProxyAbstractFactory(
    const std::vector<qel::CPrstProxyArgs>& arguments, int32_t deferredOpening,
    qel::CPrstDBSession* session)
    : qel::CPrstDefDBProxyAbstractFactory(arguments, deferredOpening, session),
      _dhcpContext(CPrstDHCPDBSession::dhcpContextOf(session)) {}

CDHCPDBProxyAbstractFactory::~CDHCPDBProxyAbstractFactory() = default;

std::unique_ptr<qel::CPrstDBProxy>
CDHCPDBProxyAbstractFactory::createProxy(const qel::CPrstProxyArgs& arguments) {
    return std::make_unique<CDHCPDBProxy>(arguments.prototype(), arguments.columnTypes(),
                                          deferredOpening(), session(), _dhcpContext);
}

} // namespace qel
