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

namespace {

// The file's folder and name as the readers take them: "/" for a file of the root folder, "."
// for a bare name.
void folderAndName(const std::string& file, std::string& folder, std::string& name) {
    qel_text::splitPath(file, folder, name);
    if (folder.empty())
        folder.assign(1, !file.empty() && (file[0] == '/' || file[0] == '\\') ? '/' : '.');
}

} // namespace

void CHostDHCPServices::readOptions(const std::string& file) {
    std::string folder, name;
    folderAndName(file, folder, name);
    // An option code is as wide as the family's tags.
    const uint32_t width = _family.tagWidth();
    COptionSpecReader reader(_controller, width >= 4 ? UINT32_MAX : (1u << (8 * width)) - 1);
    reader.execute(folder, name);
    _lookup->add(reader.definitions());
}

void CHostDHCPServices::readVendors(const std::string& file) {
    std::string folder, name;
    folderAndName(file, folder, name);
    CVendorSpecReader reader(_controller);
    reader.execute(folder, name);
    _vendors->add(reader.definitions());
}

} // namespace qel::host
