// class_b/dhcp/leasecast/tests/support/GatedObjectFinder.h
#pragma once
#include "class_a/extended/CAppEvent.h"
#include "class_a/extended/CQuerySpec.h"
#include "class_a/prst_generic/CPrstObjectEvent.h"
#include "class_a/standard/CGeneralPtr.h"
#include "class_b/dhcp/leasecast/CIReplicatedObjectFinder.h"

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <set>
#include <string>

namespace leasecast::test {

/// Finds every address pool; the first lookup waits until the test lets it go, as a receiver
/// whose thread waits for a lock.
class GatedObjectFinder : public qel::CIReplicatedObjectFinder {
public:
    qel::CGeneralPtr<qel::CQuerySpec> find(const std::string&, int32_t oid,
                                           qel::CStringMap& object) override {
        std::unique_lock<std::mutex> lock(_lock);
        ++_entered;
        _changed.notify_all();
        _changed.wait(lock, [this] { return _open; });
        _found.insert(oid);
        object.assign("start=10.0.0.1\nend=10.0.0.9\n");
        qel::CGeneralPtr<qel::CQuerySpec> spec(new qel::CQuerySpec(2));
        spec->add("OID", std::to_string(oid));
        return spec;
    }
    bool waitEntered() {
        std::unique_lock<std::mutex> lock(_lock);
        return _changed.wait_for(lock, std::chrono::seconds(60), [this] { return _entered > 0; });
    }
    void release() {
        std::lock_guard<std::mutex> guard(_lock);
        _open = true;
        _changed.notify_all();
    }
    std::set<int32_t> found() {
        std::lock_guard<std::mutex> guard(_lock);
        return _found;
    }

    /// The event of a new address pool.
    static qel::CGeneralPtr<qel::CAppEvent> poolAdded(int32_t oid) {
        qel::CGeneralPtr<qel::CQuerySpec> spec(new qel::CQuerySpec(2));
        spec->add("OID", std::to_string(oid));
        return qel::CGeneralPtr<qel::CAppEvent>(
            new qel::CPrstObjectEvent(1, "add", "address_pool", oid, spec));
    }

private:
    std::mutex _lock;
    std::condition_variable _changed;
    int _entered = 0;
    bool _open = false;
    std::set<int32_t> _found;
};

} // namespace leasecast::test
