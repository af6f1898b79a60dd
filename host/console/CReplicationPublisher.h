// host/console/CReplicationPublisher.h
#pragma once
#include "class_a/standard/CTimeT.h"

#include <cstdint>
#include <deque>
#include <string>

namespace qel {
class CISystemBusFactory;
class CMasterController;
class CQuerySpec;
} // namespace qel

namespace qel::host {

/// The changes a received transaction applied, queued until it commits and then published on
/// the system bus, each with the server index of its origin, so that this host's replication
/// never sends it back there. A change's object's `CQuerySpec` is kept as its kind and its
/// names and values, each ended by a NUL, which the event carries so until a subscriber asks
/// for it: a `CQuerySpec`'s fixed buffers take more than a kilobyte, which a large
/// transaction would hold for every record it applied, and the bus's queues for every event
/// they hold. A deque, so that the queue takes no second copy and gives its room back as the
/// changes are published.
class CReplicationPublisher {
public:
    struct Published {
        std::string recordClass;
        int32_t server;
        int32_t oid;
        std::string type;
        int queryKind;
        std::string query;
        int family;
        /// When the change was made: its record's time, or the one stamped here.
        CTimeT time;
    };

    /// The bus may be null: the controller's "CISystemBusFactory" plug-in, when there is one.
    CReplicationPublisher(CMasterController* controller, CISystemBusFactory* bus)
        : _controller(controller), _bus(bus) {}

    void queue(Published published) { _queue.push_back(std::move(published)); }
    void clear() { _queue.clear(); }
    /// Publishes what is queued, in order, and empties the queue.
    void publishAll();
    /// A spec's names and values, each ended by a NUL, as an event carries them.
    static std::string queryText(const CQuerySpec& spec);

private:
    void _publish(Published published);

    CMasterController* _controller;
    CISystemBusFactory* _bus;
    std::deque<Published> _queue;
};

} // namespace qel::host
