// class_b/dhcp/pulsewire/tests/support/CPulsewireFactoryProbe.h
#pragma once
#include "class_a/standard/CGuard.h"
#include "class_b/dhcp/pulsewire/CPulsewireFactory.h"

#include <cstdint>
#include <memory>

namespace pulsewire::test {

/// The heartbeat task a pulsewire factory holds for a family at the moment, and how many
/// contexts hold it.
class CPulsewireFactoryProbe {
public:
    static std::shared_ptr<qel::CPulsewireTask> task(const qel::CPulsewireFactory& factory,
                                                     int family) {
        qel::CGuard<qel::CNRMutex> guard(factory._mutex);
        return factory._tasks.task(family);
    }
    static int32_t referenceCount(const qel::CPulsewireFactory& factory, int family) {
        qel::CGuard<qel::CNRMutex> guard(factory._mutex);
        return factory._tasks.count(family);
    }
};

} // namespace pulsewire::test
