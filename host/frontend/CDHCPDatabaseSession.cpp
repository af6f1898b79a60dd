// host/frontend/CDHCPDatabaseSession.cpp
#include "host/frontend/CDHCPDatabaseSession.h"

#include "class_a/extended/CMasterController.h"
#include "class_a/oodb_persistence/CIDBFacadeFactory.h"
#include "class_a/oodb_persistence/CPrstDBSession.h"
#include "class_b/dhcp/dhcp_database/CPrstDHCPInitializer.h"
#include "host/frontend/CHostPrstContext.h"

namespace qel::host {

namespace {

constexpr int32_t kSchemaVersion = 30;

} // namespace

CDHCPDatabaseSession::CDHCPDatabaseSession(CIDHCPContext& context)
    : _context(std::make_unique<CHostPrstContext>(context)) {}

CDHCPDatabaseSession::~CDHCPDatabaseSession() = default;

bool CDHCPDatabaseSession::available(CMasterController& controller) {
    return !controller.findPlugins(CIDBFacadeFactory::interfaceName()).empty();
}

CPrstDHCPContext* CDHCPDatabaseSession::context() const {
    return _context.get();
}

void CDHCPDatabaseSession::open() {
    close();
    // The pools keep their relays as address records; the domain classes let a new database
    // get its built-in domains and groups.
    CPrstDHCPInitializer::ClassNames names{"CPrstSecuredObjectImpl", "CPrstDeviceAccount",
                                           "CPrstIPAddress", "CPrstDomain", "CPrstDomainGroup"};
    for (const std::string& name : CPrstDHCPInitializer::dhcpClassNames())
        names.push_back(name);
    auto initializer = std::make_unique<CPrstDHCPInitializer>();
    initializer->init(&_context->prstContext(), 2, 1, kSchemaVersion, false, names);
    // The generic records make their new objects through the context's controller.
    _context->prstContext().setController(initializer->controller());
    initializer->storeBuiltIns();
    _initializer = std::move(initializer);
}

void CDHCPDatabaseSession::close() {
    if (!_initializer)
        return;
    // Gone whatever the close does, so that the thread's pair does not outlive it.
    std::unique_ptr<CPrstDHCPInitializer> initializer = std::move(_initializer);
    initializer->close();
}

} // namespace qel::host
