// host/frontend/CDHCPFrontend.cpp
#include "host/frontend/CDHCPFrontend.h"

#include "class_a/extended/CControllerReport.h"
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
#include "host/frontend/CCounterSampler.h"
#include "host/frontend/CDHCPDatabaseSession.h"
#include "host/frontend/CDHCPEngine.h"
#include "host/frontend/CDHCPListener.h"
#include "host/frontend/CServerDuid.h"

#include <string>
#include <vector>

namespace qel::host {

// The member order matters, because members are destroyed in reverse: the listener goes before the
// engine it calls, and the engine before the context it refers to. The Family lives on the heap,
// so the raw pointers and references between its members stay valid when its unique_ptr is moved
// into _v4 or _v6.
struct CDHCPFrontend::Family {
    std::unique_ptr<CHostDHCPContext> context;
    /// The stored records, with a database plug-in; the listener's thread holds the session.
    std::unique_ptr<CDHCPDatabaseSession> records;
    std::unique_ptr<CDHCPEngine> engine;
    /// The spec of the engine's counter block, when it has one.
    std::unique_ptr<CDHCPMeasurementSpec> counters;
    std::unique_ptr<CDHCPListener> listener;
    /// The plug-ins that took the context and give it back at close.
    std::vector<CIDHCPAutonomousObjectFactory*> autonomous;
    // Null until _giveContext sets it. close dereferences it only for entries in autonomous, which
    // are added after it is set.
    CMasterController* controller = nullptr;
};

namespace {


// The family's value of the key ("ipv4.dhcpv4.<key>", ...), else the fallback.
std::string familySetting(CMasterController& controller, int32_t family, const char* key,
                          const char* fallback) {
    return controller.config()->getOr(CDHCPConfigNames::familyKey(CProtocolFamily(family), key),
                                      fallback);
}

// The first initialised plug-in that implements the interface, as its factory type.
template <class Factory>
Factory* firstFactory(CMasterController& controller, const char* interface) {
    for (CPlugin* plugin : controller.findPlugins(interface))
        if (auto* factory = dynamic_cast<Factory*>(plugin))
            return factory;
    // Null means no such plug-in; _takeHandlers then leaves the engine without that handler and
    // the family still opens.
    return nullptr;
}

} // namespace

// Defined here, as the destructor is, because the unique_ptr members need Family and
// CCounterSampler as complete types, and the header only declares them.
CDHCPFrontend::CDHCPFrontend() = default;

CDHCPFrontend::~CDHCPFrontend() {
    close();
}

// Starts from a closed state, so a second call replaces the families. An exception passes straight
// through: when family 4 opened and family 6 throws, _v4 goes on listening without a sampler until
// close.
void CDHCPFrontend::open(CMasterController& controller) {
    close();
    auto sampler = std::make_unique<CCounterSampler>(controller);
    for (int32_t family : {4, 6})
        _openFamily(controller, family);
    // A slot is null when its family has no port, and counters is null when no counters handler
    // was obtained; neither is sampled.
    for (Family* opened : {_v4.get(), _v6.get()})
        if (opened != nullptr && opened->counters)
            sampler->add(opened->engine->family(), opened->engine->counters(), *opened->counters);
    // Started once both families are added, and kept in _sampler only if start returns.
    sampler->start();
    _sampler = std::move(sampler);
}

// Goes through the same settings as _openFamily but binds no socket and asks no plug-in. The first
// bad setting throws and ends the check.
void CDHCPFrontend::check(CMasterController& controller) {
    for (int32_t family : {4, 6}) {
        // A family without a port is skipped whole, so a bad address or spec file under its keys
        // is not refused.
        if (_listenPort(controller, family) == 0)
            continue;
        (void)_listenAddress(controller, family);
        // Reads the family's option and vendor spec files as the front end will.
        const CHostDHCPContext context(
            &controller, family,
            familySetting(controller, family, CDHCPConfigNames::keyOptionsSpecfile(), ""),
            familySetting(controller, family, CDHCPConfigNames::keyVendorsSpecfile(), ""));
        if (family == 6)
            CServerDuid::check(controller);
    }
}

// The fallback 0 marks the family as not wanted. An explicit 0 reads the same, so it cannot be
// used to ask the system for a free port.
uint16_t CDHCPFrontend::_listenPort(CMasterController& controller, int32_t family) {
    return CHostSettings::port(
        controller,
        CDHCPConfigNames::familyKey(CProtocolFamily(family), CDHCPConfigNames::keyListenPort()), 0);
}

CIPAddress CDHCPFrontend::_listenAddress(CMasterController& controller, int32_t family) {
    try {
        // Without the setting, the family listens on its wildcard address.
        return CIPAddress(familySetting(controller, family, CDHCPConfigNames::keyListenAddress(),
                                        family == 4 ? "0.0.0.0" : "::"));
    } catch (CException& e) {
        // The address's own message does not say which setting holds it.
        e.message() = CMessage("Cannot read setting '%1'.") << CDHCPConfigNames::familyKey(
                          CProtocolFamily(family), CDHCPConfigNames::keyListenAddress());
        e.setModule(QEL_MODULE);
        // Rethrows the caught object itself, so the new message and module travel with its
        // original type.
        throw;
    }
}

void CDHCPFrontend::_openFamily(CMasterController& controller, int32_t family) {
    const uint16_t port = _listenPort(controller, family);
    if (port == 0)
        return;
    // Read before anything is built, so a bad address throws with no context or engine made.
    const CIPAddress address = _listenAddress(controller, family);
    // Held locally until the last statement: if the listener cannot bind, the half-built family is
    // destroyed here, its slot stays empty and engine returns null for it.
    std::unique_ptr<Family> opened = _makeFamily(controller, family);
    // Handlers and thread hooks go in before the listener opens, because open starts the thread
    // that uses them.
    _takeHandlers(controller, *opened, family);
    _makeListener(controller, *opened, family);
    opened->listener->open(CEndpoint(address, port));
    if (family == 4)
        opened->engine->setServerAddress(address);
    // Comes after the bind, so a family that fails to listen has not handed its context to any
    // plug-in.
    _giveContext(controller, *opened);
    CControllerReport::log(&controller, CException::Info,
                           CMessage("DHCPv%1 front end listening on %2.")
                               << family << opened->listener->endpoint().string());
    (family == 4 ? _v4 : _v6) = std::move(opened);
}

std::unique_ptr<CDHCPFrontend::Family> CDHCPFrontend::_makeFamily(CMasterController& controller,
                                                                 int32_t family) {
    auto opened = std::make_unique<Family>();
    opened->context = std::make_unique<CHostDHCPContext>(
        &controller, family,
        familySetting(controller, family, CDHCPConfigNames::keyOptionsSpecfile(), ""),
        familySetting(controller, family, CDHCPConfigNames::keyVendorsSpecfile(), ""));
    // Without a database plug-in, records stays null; _takeHandlers and _makeListener both test
    // for that.
    if (CDHCPDatabaseSession::available(controller))
        opened->records = std::make_unique<CDHCPDatabaseSession>(*opened->context);
    opened->engine = std::make_unique<CDHCPEngine>(controller, *opened->context);
    return opened;
}

void CDHCPFrontend::_takeHandlers(CMasterController& controller, Family& opened,
                                  int32_t family) {
    if (auto* factory = firstFactory<CILoadsplitFactory>(controller, "CILoadsplitFactory"))
        opened.engine->setLoadBalancer(factory->instance(opened.context.get()));
    if (auto* factory = firstFactory<CITallyhookFactory>(controller, "CITallyhookFactory")) {
        // One counter block per family, named after the context, all counters reported.
        CDHCPMeasurementSpec spec(opened.context->name(), controller.serverIndex(),
                                  CProtocolFamily(family));
        // Counters are numbered from 0, so the last one is kCounters - 1.
        spec.selectRange(0, CDHCPMeasurementSpec::kCounters - 1);
        opened.engine->setCounters(factory->instance(opened.context.get(), spec));
        // The factory may return an empty handler. The spec is then not kept, and open leaves the
        // family out of the sampler.
        if (opened.engine->counters().get() != nullptr)
            opened.counters = std::make_unique<CDHCPMeasurementSpec>(spec);
    }
    if (auto* factory = firstFactory<CIBindprobeFactory>(controller, "CIBindprobeFactory")) {
        // The handler reads the stored records through the records' context, when there is one.
        CIBindprobePtr handler = factory->instance(
            opened.records ? static_cast<CDHCPContext*>(opened.records->context())
                           : opened.context.get());
        // Configured before the engine gets it, so the first lease query already meets a
        // configured handler. An exception here keeps the family from opening.
        handler->reconfigure();
        opened.engine->setLeaseQuery(handler);
    }
    if (family == 6)
        opened.engine->setServerDuid(CServerDuid::load(controller));
    if (auto* factory = firstFactory<CIFanshareFactory>(controller, "CIFanshareFactory"))
        opened.engine->setServiceBalancer(factory->instance(opened.engine.get()));
}

void CDHCPFrontend::_makeListener(CMasterController& controller, Family& opened,
                                  int32_t family) {
    // The hooks capture the records as a raw pointer. This holds because closing the listener
    // joins its thread, and close does so before the Family is destroyed.
    opened.listener = std::make_unique<CDHCPListener>(*opened.engine);
    CDHCPDatabaseSession* records = opened.records.get();
    if (records == nullptr)
        return;
    // The session belongs to the thread that serves the family's datagrams.
    opened.listener->setThreadHooks(
        [records, &controller, family] {
            // An exception leaving a thread's function would end the process, so it is reported
            // here. The listener then serves datagrams even though the session did not open.
            try {
                records->open();
                CControllerReport::log(&controller, CException::Info,
                                       CMessage("DHCPv%1 front end reads the stored records.")
                                           << family);
            } catch (...) {
                CCaughtFailure::report(controller);
            }
        },
        [records, &controller] {
            try {
                // Runs whenever the receive loop ends, also after a failed open or a socket error
                // that stopped the loop early.
                records->close();
            } catch (...) {
                CCaughtFailure::report(controller);
            }
        });
}

void CDHCPFrontend::_giveContext(CMasterController& controller, Family& opened) {
    // The plug-ins that run work of their own per context get it once the family listens.
    opened.controller = &controller;
    for (CPlugin* plugin : controller.findPlugins("CIDHCPAutonomousObjectFactory")) {
        // A plug-in can be listed under the interface name and still not be of the factory type;
        // it is passed over.
        auto* factory = dynamic_cast<CIDHCPAutonomousObjectFactory*>(plugin);
        if (factory == nullptr)
            continue;
        try {
            // The factory is recorded only after this call returns, so close does not ask a
            // plug-in that threw to release a context it did not take.
            factory->baseInstance(opened.context.get());
            opened.autonomous.push_back(factory);
        } catch (...) {
            // A plug-in that throws is reported; the others and the family go on.
            CCaughtFailure::report(controller);
        }
    }
}

// The order is the rule here: the sampler stops, the listener joins its thread so that handle no
// longer runs, the handlers are dropped, the plug-ins give the context back, and then the Family
// is destroyed. Empty slots are skipped, so repeated calls do nothing more.
void CDHCPFrontend::close() {
    // The sampler holds the engines' counters handlers.
    if (_sampler) {
        _sampler->stop();
        _sampler.reset();
    }
    for (std::unique_ptr<Family>* slot : {&_v4, &_v6}) {
        if (!*slot)
            continue;
        (*slot)->listener->close();
        (*slot)->engine->releaseHandlers();
        // Given back in the reverse order of taking, before the context goes.
        Family& family = **slot;
        for (auto it = family.autonomous.rbegin(); it != family.autonomous.rend(); ++it) {
            // Caught for each plug-in, so one failure neither keeps the others from releasing nor
            // escapes through the destructor, which would end the process.
            try {
                (*it)->release(family.context.get());
            } catch (...) {
                CCaughtFailure::report(*family.controller);
            }
        }
        family.autonomous.clear();
        slot->reset();
    }
}

// A value other than 4 or 6 gives null, like a family that is not open.
CDHCPFrontend::Family* CDHCPFrontend::_family(int32_t family) const {
    return family == 4 ? _v4.get() : family == 6 ? _v6.get() : nullptr;
}

// The engine stays owned by its Family; the pointer dangles after close or the next open.
CDHCPEngine* CDHCPFrontend::engine(int32_t family) const {
    Family* f = _family(family);
    return f != nullptr ? f->engine.get() : nullptr;
}

// This is the family's own context, not the records' context that the lease-query handler may be
// using. It has the same lifetime as the engine.
CDHCPContext* CDHCPFrontend::context(int32_t family) const {
    Family* f = _family(family);
    return f != nullptr ? f->context.get() : nullptr;
}

CEndpoint CDHCPFrontend::endpoint(int32_t family) const {
    Family* f = _family(family);
    return f != nullptr ? f->listener->endpoint() : CEndpoint();
}

} // namespace qel::host
