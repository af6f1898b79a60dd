// class_b/dhcp/tallyhook/CTallyhookTLS.cpp
#include "class_b/dhcp/tallyhook/CTallyhookTLS.h"

#include "class_a/standard/CException.h"
#include "class_a/standard/CMessage.h"
#include "class_b/dhcp/dhcp_base/CIDHCPContext.h"
#include "class_b/dhcp/tallyhook/CStatsEventSubscriber.h"

#include <functional>

namespace qel {

// Holds what the counters thread needs and folds block snapshots into samples. subscribe()
// attaches the subscriber to the bus of this object's own context clone, and sample() walks the
// registered blocks through addBlock(). The owner calls unsubscribe() before deleting the object,
// because the destructor does not detach from the bus.
CTallyhookTLS::CTallyhookTLS(CICommandQueueTask* task, const CIDHCPContext& taskContext)
    : _task(task), _context(taskContext.clone()) {
    _subscriber =
        std::make_unique<CStatsEventSubscriber>(_context->masterController(), _task, this);
}

CTallyhookTLS::~CTallyhookTLS() {
    // The subscriber goes first: it was given this object and the controller taken from the
    // context.
    _subscriber.reset();
    if (_context) {
        try {
            _context->close();
        } catch (...) {
            // The context goes anyway.
        }
        _context.reset();
    }
    _blocks.clear();
}

void CTallyhookTLS::subscribe() {
    refreshConfig();
    CISystemBusFactory* provider = _context->busProvider();
    if (provider == nullptr)
        QEL_THROW(CException, "CTallyhookTLS::subscribe",
                  CMessage("Cannot subscribe to the system bus."),
                  CMessage("No system bus is available."));
    _bus = provider->bus();
    _bus->subscribe(_subscriber.get(), std::string());
    // Set before addEventClass(), so if that call throws, unsubscribe() still detaches the
    // subscriber.
    _subscribed = true;
    _bus->addEventClass("config");
}

void CTallyhookTLS::unsubscribe() {
    if (!_subscribed)
        return;
    // Cleared before the bus call, so a second call does nothing even when the first one threw.
    _subscribed = false;
    _bus->unsubscribe();
}

void CTallyhookTLS::registerBlock(const BlockPtr& block) {
    if (block.get() != nullptr)
        _blocks.insert(block);
}

void CTallyhookTLS::deregisterBlock(const BlockPtr& block) {
    _blocks.erase(block);
}

void CTallyhookTLS::sample(Sample& sample) const {
    for (const BlockPtr& block : _blocks)
        addBlock(sample, block.get()->snapshot());
}

// A block with family 4, name "A" and number 1 lands in (4, A, 1), (4, A, -1), (4, total, -1), (1,
// A, -1) and (1, total, -1).
void CTallyhookTLS::addBlock(Sample& sample, const CDHCPCounterArray& snapshot) {
    const CDHCPMeasurementSpec& spec = snapshot.spec();
    CDHCPMeasurementSpec key(spec);
    sample.entry(key) += snapshot;
    key.setNumber(-1);
    sample.entry(key) += snapshot;
    key.setName("total");
    sample.entry(key) += snapshot;
    // Starts again from the spec because the key's name is "total" by now.
    key = spec;
    key.setFamily(CProtocolFamily(1));
    key.setNumber(-1);
    sample.entry(key) += snapshot;
    key.setName("total");
    sample.entry(key) += snapshot;
}

} // namespace qel
