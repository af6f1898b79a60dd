// class_b/dhcp/dhcp_database/CPrstDHCPController.h
#pragma once
#include "class_a/oodb_persistence/CPrstController.h"

namespace qel {

class CPrstDHCPContext;

/// The persistence controller of one thread's DHCP set-up; it knows the DHCP context, so
/// that records its class prototypes make reach their family's services.
class CPrstDHCPController : public qel::CPrstController {
public:
    explicit CPrstDHCPController(CMasterController* master, CPrstDHCPContext* context = nullptr)
        : qel::CPrstController(master), _dhcpContext(context) {}
    ~CPrstDHCPController() override;

    CPrstDHCPContext* dhcpContext() const { return _dhcpContext; }
    /// The DHCP context of a DHCP controller; null for another kind.
    static CPrstDHCPContext* dhcpContextOf(const qel::CPrstController* controller);

private:
    CPrstDHCPContext* _dhcpContext;
};

} // namespace qel
