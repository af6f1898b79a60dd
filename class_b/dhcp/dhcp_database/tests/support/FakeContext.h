// class_b/dhcp/dhcp_database/tests/support/FakeContext.h
#pragma once
#include "class_a/extended/tests/support/FakeSystemBus.h"
#include "class_b/dhcp/dhcp_base/CIDHCPContext.h"

#include <atomic>
#include <memory>
#include <utility>

namespace qel::test {

/// What the host's contexts do when cloned, opened and closed, counted.
struct ContextCounts {
    std::atomic<int> clones{0};
    std::atomic<int> closes{0};
    std::atomic<int> deletes{0};
};

/// A host context of one family whose bus is a test bus; its clones share its counts.
class FakeContext : public CIDHCPContext {
public:
    FakeContext(CMasterController* controller, int family, FakeSystemBus* bus,
                std::shared_ptr<ContextCounts> counts = std::make_shared<ContextCounts>())
        : CIDHCPContext(controller, family == 6 ? "dhcpv6" : "dhcpv4"), _family(family), _bus(bus),
          counts(std::move(counts)) {}
    ~FakeContext() override { ++counts->deletes; }

    CProtocolFamily family() const override { return CProtocolFamily(_family); }
    CProtocolFamily protocolFamily() const override { return CProtocolFamily(_family); }
    CIDHCPFamilyProvider* familyProvider() const override { return nullptr; }
    CIDHCPContext* clone() const override {
        ++counts->clones;
        return new FakeContext(controller(), _family, _bus, counts);
    }
    void open() override {}
    void close() override { ++counts->closes; }
    CISystemBusFactory* busProvider() const override { return _bus; }

private:
    int _family;
    FakeSystemBus* _bus;

public:
    std::shared_ptr<ContextCounts> counts;
};

} // namespace qel::test
