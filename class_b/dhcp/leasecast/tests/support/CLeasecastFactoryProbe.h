// class_b/dhcp/leasecast/tests/support/CLeasecastFactoryProbe.h
#pragma once
#include "class_b/dhcp/leasecast/CLeasecastFactory.h"

#include <cstdint>
#include <memory>
#include <mutex>

namespace leasecast::test {

/// The tasks a leasecast factory holds at the moment, and how many contexts hold each
/// receiver.
class CLeasecastFactoryProbe {
public:
    static std::shared_ptr<qel::CReceiverTask> receiver(const qel::CLeasecastFactory& factory,
                                                        int family) {
        std::lock_guard<std::mutex> guard(factory._mutex);
        return factory._receivers.task(family);
    }
    static int32_t referenceCount(const qel::CLeasecastFactory& factory, int family) {
        std::lock_guard<std::mutex> guard(factory._mutex);
        return factory._receivers.count(family);
    }
    static std::shared_ptr<qel::CWriterTask> writer(const qel::CLeasecastFactory& factory) {
        std::lock_guard<std::mutex> guard(factory._mutex);
        return factory._writer;
    }
    static std::shared_ptr<qel::CResyncTask> resync(const qel::CLeasecastFactory& factory) {
        std::lock_guard<std::mutex> guard(factory._mutex);
        return factory._resync;
    }
};

} // namespace leasecast::test
