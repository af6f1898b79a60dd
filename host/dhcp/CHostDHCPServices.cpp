// host/dhcp/CHostDHCPServices.cpp
#include "host/dhcp/CHostDHCPServices.h"

#include "class_a/exp_eval/CExpEval.h"
#include "class_b/dhcp/dhcp_base/COptionFactory.h"
#include "class_b/dhcp/dhcp_base/COptionLookup.h"
#include "class_b/dhcp/dhcp_base/CVendorLookup.h"
#include "class_a/standard/qel_text.h"
#include "host/dhcp/COptionSpecReader.h"
#include "host/dhcp/CVendorSpecReader.h"

namespace qel::host {

CHostDHCPServices::CHostDHCPServices(CMasterController* controller, CDHCPContext* context,
                                     int family)
    : _controller(controller), _family(family), _lookup(new COptionLookup(controller)),
      _vendors(new CVendorLookup(controller)), _factory(new COptionFactory(context)),
      _evaluator(new CExpEval(controller)) {}

CHostDHCPServices::~CHostDHCPServices() {
    while (COptionPtrPool* pool = _pools.pop())
        delete pool;
}

COptionLookupPtr CHostDHCPServices::optionLookup() { return _lookup; }
CVendorLookupPtr CHostDHCPServices::vendorLookup() { return _vendors; }
COptionFactoryPtr CHostDHCPServices::optionFactory() { return _factory; }
CExpEvalPtr CHostDHCPServices::expressionEvaluator() { return _evaluator; }

COptionPtrPool* CHostDHCPServices::optionPointerPool() {
    if (!_pools.exists())
        _pools.insert(new COptionPtrPool());
    return _pools.get();
}

void CHostDHCPServices::readOptions(const std::string& file) {
    std::string folder, name;
    qel_text::splitPath(file, folder, name);
    // An option code is as wide as the family's tags.
    const uint32_t width = _family.tagWidth();
    COptionSpecReader reader(_controller, width >= 4 ? UINT32_MAX : (1u << (8 * width)) - 1);
    reader.execute(folder.empty() ? std::string(".") : folder, name);
    _lookup->add(reader.definitions());
}

void CHostDHCPServices::readVendors(const std::string& file) {
    std::string folder, name;
    qel_text::splitPath(file, folder, name);
    CVendorSpecReader reader(_controller);
    reader.execute(folder.empty() ? std::string(".") : folder, name);
    _vendors->add(reader.definitions());
}

} // namespace qel::host
