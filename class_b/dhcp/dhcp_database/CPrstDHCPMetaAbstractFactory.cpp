// class_b/dhcp/dhcp_database/CPrstDHCPMetaAbstractFactory.cpp
#include "class_b/dhcp/dhcp_database/CPrstDHCPMetaAbstractFactory.h"

#include "class_a/extended/CMasterController.h"
#include "class_b/dhcp/dhcp_database/CPrstDHCP4AbstractFactory.h"
#include "class_b/dhcp/dhcp_database/CPrstDHCP6AbstractFactory.h"
#include "class_b/dhcp/dhcp_database/CPrstDHCPContext.h"
#include "class_b/dhcp/dhcp_database/CPrstDHCPController.h"
#include "class_b/dhcp/dhcp_database/CPrstDHCPDBSession.h"

namespace qel {

// Supplies the DHCP versions of what a thread's set-up needs: a controller, sessions and a
// registry, each tied to the same DHCP context. The controller is made first and recorded in the
// context, so sessions made later share it. The registry is chosen by the context's protocol
// family at the time it is asked for. On destruction the context's link to the controller is
// undone.
CPrstDHCPMetaAbstractFactory::CPrstDHCPMetaAbstractFactory(CMasterController* master,
                                                           CPrstDHCPContext* context)
    : qel::CGenericMetaAbstractFactory(std::make_unique<CPrstDHCPController>(master, context), nullptr),
      _dhcpContext(context) {
    if (context != nullptr)
        context->setController(controller());
}

CPrstDHCPMetaAbstractFactory::~CPrstDHCPMetaAbstractFactory() {
    // Clears the link only while it still points to this factory's controller, so one recorded
    // later by another factory is kept. The context must outlive this object.
    if (_dhcpContext != nullptr && _dhcpContext->controller() == controller())
        _dhcpContext->setController(nullptr);
}

std::unique_ptr<qel::CPrstDBSession>
CPrstDHCPMetaAbstractFactory::createSession(qel::CPrstDBSession* source) {
    return std::make_unique<CPrstDHCPDBSession>(pathOf(source, controller()), controller(),
                                                _dhcpContext, 6, 512);
}

std::unique_ptr<qel::CPrstAbstractFactory> CPrstDHCPMetaAbstractFactory::_makeAbstractFactory(
    const std::vector<qel::CPrstProxyArgs>& arguments, const ClassNames& classes,
    int32_t deferredOpening, qel::CPrstDBSession* root) {
    // A missing context counts as family 0, which matches neither case below and so ends in the
    // exception.
    const int family = _dhcpContext == nullptr ? 0 : _dhcpContext->protocolFamily().value();
    if (family == 4)
        return std::make_unique<CPrstDHCP4AbstractFactory>(arguments, classes, deferredOpening,
                                                           root);
    if (family == 6)
        return std::make_unique<CPrstDHCP6AbstractFactory>(arguments, classes, deferredOpening,
                                                           root);
    QEL_THROW(qel::CException, "CPrstDHCPMetaAbstractFactory::_makeAbstractFactory",
              qel::CMessage("Cannot execute persistent object initializer."),
              qel::CMessage("Unknown protocol family."));
}

} // namespace qel
