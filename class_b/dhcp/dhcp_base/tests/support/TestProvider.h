// class_b/dhcp/dhcp_base/tests/support/TestProvider.h
#pragma once
#include "class_a/exp_eval/CExpEval.h"
#include "class_b/dhcp/dhcp_base/CDHCPContext.h"
#include "class_b/dhcp/dhcp_base/CIDHCPFamilyProvider.h"
#include "class_b/dhcp/dhcp_base/COptionFactory.h"
#include "class_b/dhcp/dhcp_base/COptionLookup.h"
#include "class_b/dhcp/dhcp_base/COptionPtrPool.h"
#include "class_b/dhcp/dhcp_base/CVendorLookup.h"
#include "class_b/dhcp/dhcp_base/tests/support/TestFamily.h"

#include <map>
#include <memory>
#include <mutex>
#include <thread>

namespace dhcp::test {

/// The services of one test context: its catalogues, factory, evaluator and per-thread pools.
class TestProvider : public qel::CIDHCPFamilyProvider {
public:
    TestProvider(qel::CDHCPContext* context, int family);
    qel::COptionLookupPtr optionLookup() override { return lookup; }
    qel::CVendorLookupPtr vendorLookup() override { return vendors; }
    qel::COptionFactoryPtr optionFactory() override { return factory; }
    qel::CExpEvalPtr expressionEvaluator() override { return evaluator; }
    qel::CIDHCPProtocolFamily* familyObject() override { return &familyObject_; }
    qel::COptionPtrPool* optionPointerPool() override;

    TestFamily familyObject_;
    qel::COptionLookupPtr lookup;
    qel::CVendorLookupPtr vendors;
    qel::COptionFactoryPtr factory;
    qel::CExpEvalPtr evaluator;
    bool pooled = true;

private:
    std::mutex _lock;
    std::map<std::thread::id, std::unique_ptr<qel::COptionPtrPool>> _pools;
};

} // namespace dhcp::test
