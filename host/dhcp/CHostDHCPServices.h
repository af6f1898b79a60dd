// host/dhcp/CHostDHCPServices.h
#pragma once
#include "class_a/standard/CMultiPtr.h"
#include "class_a/standard/CNRMutex.h"
#include "class_b/dhcp/dhcp_base/CIDHCPFamilyProvider.h"
#include "class_b/dhcp/dhcp_base/COptionPtrPool.h"
#include "host/dhcp/CHostDHCPFamily.h"

namespace qel {

class CDHCPContext;
class CMasterController;
} // namespace qel

namespace qel::host {

/// The services behind one host DHCP context: catalogues, factory, evaluator, family object,
/// and option pools per thread (a thread's pools go when the thread ends). The catalogues are
/// filled before the context is handed out and only read afterwards, by any thread.
class CHostDHCPServices : public CIDHCPFamilyProvider {
public:
    CHostDHCPServices(CMasterController* controller, CDHCPContext* context, int family);
    ~CHostDHCPServices() override;
    CHostDHCPServices(const CHostDHCPServices&) = delete;
    CHostDHCPServices& operator=(const CHostDHCPServices&) = delete;

    COptionLookupPtr optionLookup() override;
    CVendorLookupPtr vendorLookup() override;
    COptionFactoryPtr optionFactory() override;
    CExpEvalPtr expressionEvaluator() override;
    CIDHCPProtocolFamily* familyObject() override { return &_family; }
    COptionPtrPool* optionPointerPool() override;

    /// Fills the option catalogue from a definition file and the vendor catalogue from a
    /// vendor file.
    void readOptions(const std::string& file);
    void readVendors(const std::string& file);

private:
    CMasterController* _controller;
    CHostDHCPFamily _family;
    COptionLookupPtr _lookup;
    CVendorLookupPtr _vendors;
    COptionFactoryPtr _factory;
    CExpEvalPtr _evaluator;
    CMultiPtr<COptionPtrPool*, CNRMutex> _pools;
};

} // namespace qel::host
