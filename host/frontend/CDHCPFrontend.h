// host/frontend/CDHCPFrontend.h
#pragma once
#include "class_a/standard/CEndpoint.h"
#include "class_a/standard/CIPAddress.h"

#include <cstdint>
#include <memory>

namespace qel {

class CDHCPContext;
class CMasterController;
} // namespace qel

namespace qel::host {

class CCounterSampler;
class CDHCPEngine;
class CDHCPListener;
class CHostDHCPContext;

/// The host's DHCP front end: per protocol family whose "listen.port" is set, a DHCP context
/// read from the family's definition files, an engine with the handlers of the loaded
/// plug-ins, and a UDP listener. Each plug-in that runs work of its own per context
/// ("CIDHCPAutonomousObjectFactory") gets the family's context once it listens, and gives it
/// back at close. With the counters plug-in, the families' counters are sampled every
/// "stats.sample_rate" seconds (CCounterSampler).
class CDHCPFrontend {
public:
    CDHCPFrontend();
    /// Closes what is still open.
    ~CDHCPFrontend();
    CDHCPFrontend(const CDHCPFrontend&) = delete;
    CDHCPFrontend& operator=(const CDHCPFrontend&) = delete;

    /// Builds the families from the configuration and takes the handlers from the initialised
    /// plug-ins; a listener that cannot open, or a bad "stats.sample_rate", throws, leaving the
    /// families opened before.
    void open(CMasterController& controller);
    /// What open would refuse of the configuration, without opening or making anything: each
    /// family's port and listen address, its option and vendor spec files and, for DHCPv6, the
    /// server DUID.
    static void check(CMasterController& controller);
    /// Stops the listeners, releases the handlers and gives the contexts back; call it before
    /// the plug-ins stop.
    void close();

    /// Null for a family that is not open.
    CDHCPEngine* engine(int32_t family) const;
    CDHCPContext* context(int32_t family) const;
    /// The listener's bound endpoint; an empty endpoint for a family that is not open.
    CEndpoint endpoint(int32_t family) const;

private:
    struct Family;
    static uint16_t _listenPort(CMasterController& controller, int32_t family);
    /// The family's listen address; a value that is none throws naming its key.
    static CIPAddress _listenAddress(CMasterController& controller, int32_t family);
    /// Opens the family when its "listen.port" is set; the steps below in their order.
    void _openFamily(CMasterController& controller, int32_t family);
    /// The family's context, its stored records when a database plug-in is there, its engine.
    static std::unique_ptr<Family> _makeFamily(CMasterController& controller, int32_t family);
    /// Gives the engine the handlers of the first plug-in of each kind.
    static void _takeHandlers(CMasterController& controller, Family& opened, int32_t family);
    /// The listener, whose thread opens and closes the stored records' session.
    static void _makeListener(CMasterController& controller, Family& opened, int32_t family);
    /// Hands the context to each plug-in that runs work of its own per context.
    static void _giveContext(CMasterController& controller, Family& opened);
    Family* _family(int32_t family) const;

    std::unique_ptr<Family> _v4;
    std::unique_ptr<Family> _v6;
    std::unique_ptr<CCounterSampler> _sampler;
};

} // namespace qel::host
