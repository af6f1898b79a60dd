// class_b/dhcp/dhcp_base/tests/support/TestProvider.cpp
#include "class_b/dhcp/dhcp_base/tests/support/TestProvider.h"

using namespace qel;

namespace dhcp::test {

TestProvider::TestProvider(CDHCPContext* context, int family)
    : familyObject_(family), lookup(new COptionLookup(nullptr)),
      vendors(new CVendorLookup(nullptr)), factory(new COptionFactory(context)),
      evaluator(new qel::CExpEval(nullptr)) {}

COptionPtrPool* TestProvider::optionPointerPool() {
    if (!pooled)
        return nullptr;
    std::lock_guard<std::mutex> guard(_lock);
    auto& pool = _pools[std::this_thread::get_id()];
    if (!pool)
        pool = std::make_unique<COptionPtrPool>();
    return pool.get();
}

} // namespace dhcp::test
