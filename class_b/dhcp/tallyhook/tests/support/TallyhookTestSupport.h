// class_b/dhcp/tallyhook/tests/support/TallyhookTestSupport.h
#pragma once
#include "class_a/ace_ext/CICommandQueueTask.h"
#include "class_a/extended/tests/support/FakeSystemBus.h"
#include "class_a/extended/CISystemBus.h"
#include "class_a/extended/CISystemBusFactory.h"
#include "class_a/extended/CISystemBusSubscriber.h"
#include "class_a/standard/CAsyncCommand.h"
#include "class_a/standard/CException.h"
#include "class_a/standard/CMessage.h"
#include "class_b/dhcp/dhcp_base/CIDHCPContext.h"
#include "platform/ThreadNumber.h"

#include <atomic>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace tallyhook::test {

using FakeBus = qel::test::FakeSystemBus;

/// What every clone of one test context shares: counts of its calls and its failures.
struct ContextLog {
    std::atomic<int> clones{0};
    std::atomic<int> opens{0};
    std::atomic<int> closes{0};
    std::atomic<int> deletes{0};
    std::atomic<int> failOpens{0}; // the next n opens throw
};

/// A host context of family 4 whose clones share its log and bus.
class TestContext : public qel::CIDHCPContext {
public:
    TestContext(qel::CMasterController* controller, FakeBus* bus, std::shared_ptr<ContextLog> log)
        : qel::CIDHCPContext(controller, "test-dhcpv4"), _bus(bus), _log(std::move(log)) {}
    ~TestContext() override { ++_log->deletes; }

    qel::CIDHCPFamilyProvider* familyProvider() const override { return nullptr; }
    qel::CIDHCPContext* clone() const override {
        ++_log->clones;
        return new TestContext(masterController(), _bus, _log);
    }
    void open() override {
        ++_log->opens;
        if (_log->failOpens.load() > 0) {
            --_log->failOpens;
            QEL_THROW(qel::CException, "TestContext::open", qel::CMessage("Cannot open context."),
                      qel::CMessage("Test failure."));
        }
    }
    void close() override { ++_log->closes; }
    qel::CISystemBusFactory* busProvider() const override { return _bus; }

private:
    FakeBus* _bus;
    std::shared_ptr<ContextLog> _log;
};

} // namespace tallyhook::test
