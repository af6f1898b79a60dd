// host/frontend/CDHCPFrontend.cpp
#include "host/frontend/CDHCPFrontend.h"

#include "class_a/extended/CExceptionFacade.h"
#include "class_a/extended/CILogger.h"
#include "class_a/extended/CMasterController.h"
#include "class_a/standard/CException.h"
#include "class_a/standard/CIPAddress.h"
#include "class_a/standard/CMessage.h"
#include "class_b/dhcp/dhcp_base/CDHCPConfigNames.h"
#include "class_b/dhcp/dhcp_base/CIBindprobeFactory.h"
#include "class_b/dhcp/dhcp_base/CIDHCPAutonomousObjectFactory.h"
#include "class_b/dhcp/dhcp_base/CIFanshareFactory.h"
#include "class_b/dhcp/dhcp_base/CILoadsplitFactory.h"
#include "class_b/dhcp/dhcp_base/CITallyhookFactory.h"
#include "class_b/dhcp/dhcp_database/CPrstDHCPContext.h"
#include "host/CHostSettings.h"
#include "host/dhcp/CHostDHCPContext.h"
#include "host/frontend/CCaughtFailure.h"
#include "host/frontend/CDHCPDatabaseSession.h"
#include "host/frontend/CDHCPEngine.h"
#include "host/frontend/CDHCPListener.h"

#include <string>
#include <vector>

namespace qel::host {

struct CDHCPFrontend::Family {
    std::unique_ptr<CHostDHCPContext> context;
    /// The stored records, with a database plug-in; the listener's thread holds the session.
    std::unique_ptr<CDHCPDatabaseSession> records;
    std::unique_ptr<CDHCPEngine> engine;
    std::unique_ptr<CDHCPListener> listener;
    /// The plug-ins that took the context and give it back at close.
    std::vector<CIDHCPAutonomousObjectFactory*> autonomous;
    CMasterController* controller = nullptr;
};

namespace {

// This server's DUID in DHCPv6 replies: the family key "server.duid", by default a DUID-LL
// (type 3, hardware type 1) of a locally administered address.
const char* const kServerDuid = "server.duid";
const char* const kDefaultServerDuid = "00-03-00-01-02-00-00-00-00-01";

// The first initialised plug-in that implements the interface, as its factory type.
template <class Factory>
Factory* firstFactory(CMasterController& controller, const char* interface) {
    for (CPlugin* plugin : controller.findPlugins(interface))
        if (auto* factory = dynamic_cast<Factory*>(plugin))
            return factory;
    return nullptr;
}

// A plug-in that throws is reported, whatever it throws; the others and the family go on.
void reportFailure(CMasterController& controller) { CCaughtFailure::report(controller); }

} // namespace

CDHCPFrontend::CDHCPFrontend() = default;

CDHCPFrontend::~CDHCPFrontend() {
    close();
}

void CDHCPFrontend::open(CMasterController& controller) {
    close();
    for (int32_t family : {4, 6})
        _openFamily(controller, family);
}

void CDHCPFrontend::_openFamily(CMasterController& controller, int32_t family) {
    const CProtocolFamily f(family);
    const uint16_t port = CHostSettings::port(
        controller, CDHCPConfigNames::familyKey(f, CDHCPConfigNames::keyListenPort()), 0);
    if (port == 0)
        return;
    const auto setting = [&](const char* key, const char* fallback) {
        return controller.config()->getOr(CDHCPConfigNames::familyKey(f, key), fallback);
    };
    const CIPAddress address(
        setting(CDHCPConfigNames::keyListenAddress(), family == 4 ? "0.0.0.0" : "::"));

    auto opened = std::make_unique<Family>();
    opened->context = std::make_unique<CHostDHCPContext>(
        &controller, family, setting(CDHCPConfigNames::keyOptionsSpecfile(), ""),
        setting(CDHCPConfigNames::keyVendorsSpecfile(), ""));
    if (CDHCPDatabaseSession::available(controller))
        opened->records = std::make_unique<CDHCPDatabaseSession>(*opened->context);
    opened->engine = std::make_unique<CDHCPEngine>(controller, *opened->context);
    if (auto* factory = firstFactory<CILoadsplitFactory>(controller, "CILoadsplitFactory"))
        opened->engine->setLoadBalancer(factory->instance(opened->context.get()));
    if (auto* factory = firstFactory<CITallyhookFactory>(controller, "CITallyhookFactory")) {
        // One counter block per family, named after the context, all counters reported.
        CDHCPMeasurementSpec spec(opened->context->name(), controller.serverIndex(), f);
        spec.selectRange(0, CDHCPMeasurementSpec::kCounters - 1);
        opened->engine->setCounters(factory->instance(opened->context.get(), spec));
    }
    if (auto* factory = firstFactory<CIBindprobeFactory>(controller, "CIBindprobeFactory")) {
        // The handler reads the stored records through the records' context, when there is one.
        CIBindprobePtr handler = factory->instance(
            opened->records ? static_cast<CDHCPContext*>(opened->records->context())
                            : opened->context.get());
        handler->reconfigure();
        opened->engine->setLeaseQuery(handler);
    }
    if (family == 6)
        opened->engine->setServerDuid(CHexStore(setting(kServerDuid, kDefaultServerDuid)));
    if (auto* factory = firstFactory<CIFanshareFactory>(controller, "CIFanshareFactory"))
        opened->engine->setServiceBalancer(factory->instance(opened->engine.get()));
    opened->listener = std::make_unique<CDHCPListener>(*opened->engine);
    if (CDHCPDatabaseSession* records = opened->records.get()) {
        // The session belongs to the thread that serves the family's datagrams.
        opened->listener->setThreadHooks(
            [records, &controller, family] {
                try {
                    records->open();
                    if (CILogger* logger = controller.logger())
                        logger->log(
                            CException::Info,
                            CMessage("DHCPv%1 front end reads the stored records.") << family, 0);
                } catch (...) {
                    reportFailure(controller);
                }
            },
            [records, &controller] {
                try {
                    records->close();
                } catch (...) {
                    reportFailure(controller);
                }
            });
    }
    opened->listener->open(CEndpoint(address, port));
    // The plug-ins that run work of their own per context get it once the family listens.
    opened->controller = &controller;
    for (CPlugin* plugin : controller.findPlugins("CIDHCPAutonomousObjectFactory")) {
        auto* factory = dynamic_cast<CIDHCPAutonomousObjectFactory*>(plugin);
        if (factory == nullptr)
            continue;
        try {
            factory->baseInstance(opened->context.get());
            opened->autonomous.push_back(factory);
        } catch (...) {
            reportFailure(controller);
        }
    }
    if (CILogger* logger = controller.logger())
        logger->log(CException::Info,
                    CMessage("DHCPv%1 front end listening on %2.")
                        << family << opened->listener->endpoint().string(),
                    0);
    (family == 4 ? _v4 : _v6) = std::move(opened);
}

void CDHCPFrontend::close() {
    for (std::unique_ptr<Family>* slot : {&_v4, &_v6}) {
        if (!*slot)
            continue;
        (*slot)->listener->close();
        (*slot)->engine->releaseHandlers();
        // Given back in the reverse order of taking, before the context goes.
        Family& family = **slot;
        for (auto it = family.autonomous.rbegin(); it != family.autonomous.rend(); ++it) {
            try {
                (*it)->release(family.context.get());
            } catch (...) {
                reportFailure(*family.controller);
            }
        }
        family.autonomous.clear();
        slot->reset();
    }
}

CDHCPFrontend::Family* CDHCPFrontend::_family(int32_t family) const {
    return family == 4 ? _v4.get() : family == 6 ? _v6.get() : nullptr;
}

CDHCPEngine* CDHCPFrontend::engine(int32_t family) const {
    Family* f = _family(family);
    return f != nullptr ? f->engine.get() : nullptr;
}

CDHCPContext* CDHCPFrontend::context(int32_t family) const {
    Family* f = _family(family);
    return f != nullptr ? f->context.get() : nullptr;
}

CEndpoint CDHCPFrontend::endpoint(int32_t family) const {
    Family* f = _family(family);
    return f != nullptr ? f->listener->endpoint() : CEndpoint();
}

} // namespace qel::host
