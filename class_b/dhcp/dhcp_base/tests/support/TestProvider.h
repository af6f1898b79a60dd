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

using namespace qel;

namespace dhcp::test {

/// The services of one test context: its catalogues, factory, evaluator and per-thread pools.
class TestProvider : public CIDHCPFamilyProvider {
public:
    TestProvider(CDHCPContext* context, int family);
    COptionLookupPtr optionLookup() override { return lookup; }
    CVendorLookupPtr vendorLookup() override { return vendors; }
    COptionFactoryPtr optionFactory() override { return factory; }
    CExpEvalPtr expressionEvaluator() override { return evaluator; }
    CIDHCPProtocolFamily* familyObject() override { return &familyObject_; }
    COptionPtrPool* optionPointerPool() override;

    TestFamily familyObject_;
    COptionLookupPtr lookup;
    CVendorLookupPtr vendors;
    COptionFactoryPtr factory;
    CExpEvalPtr evaluator;
    bool pooled = true;

private:
    std::mutex _lock;
    std::map<std::thread::id, std::unique_ptr<COptionPtrPool>> _pools;
};

} // namespace dhcp::test
