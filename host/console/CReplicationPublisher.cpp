// host/console/CReplicationPublisher.cpp
#include "host/console/CReplicationPublisher.h"

#include "class_a/extended/CISystemBusFactory.h"
#include "class_a/extended/CMasterController.h"
#include "class_a/extended/CQuerySpec.h"
#include "class_a/prst_generic/CPrstObjectEvent.h"
#include "class_a/standard/CGeneralPtr.h"

#include <algorithm>
#include <utility>

namespace qel::host {

// Turns queued changes into bus events, oldest first. The queue is swapped into a local first, so
// it is empty from the start, even if a publish throws; `_publish` then finds the bus and sends
// one event for each change.
void CReplicationPublisher::publishAll() {
    std::deque<Published> done;
    done.swap(_queue);
    for (; !done.empty(); done.pop_front())
        _publish(std::move(done.front()));
}

std::string CReplicationPublisher::queryText(const CQuerySpec& spec) {
    // An argument's text ends at its first NUL, so a NUL ends each name and value.
    std::string query;
    // A name without a value, or the reverse, is left out. The pairs a=1 and b=2 give eight bytes:
    // each character followed by a NUL.
    const uint64_t keys = std::min(spec.names().count(), spec.values().count());
    for (uint64_t i = 0; i < keys; ++i) {
        query += spec.names().arg(i);
        query += '\0';
        query += spec.values().arg(i);
        query += '\0';
    }
    return query;
}

void CReplicationPublisher::_publish(Published published) {
    CISystemBusFactory* bus = _bus;
    // The plug-in is looked up for each change and not stored; when there is none, the change is
    // dropped silently.
    if (bus == nullptr && _controller != nullptr) {
        const auto found = _controller->findPlugins("CISystemBusFactory");
        if (!found.empty())
            bus = dynamic_cast<CISystemBusFactory*>(found.front());
    }
    if (bus == nullptr)
        return;
    CGeneralPtr<CAppEvent> event(new CPrstObjectEvent(
        published.server, published.type, published.recordClass, published.oid,
        published.queryKind, std::move(published.query), published.family));
    // A deletion's record carries this time (a change's, its object's last change).
    event->setTime(published.time);
    CISystemBusFactory::BusPtr handle = bus->bus();
    if (handle.get() != nullptr)
        handle->publish(event, 1);
}

} // namespace qel::host
