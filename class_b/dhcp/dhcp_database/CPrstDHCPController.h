// class_b/dhcp/dhcp_database/CPrstDHCPController.h
#pragma once
#include "class_a/oodb_persistence/CPrstController.h"

/// The persistence controller of one thread's DHCP set-up.
class CPrstDHCPController : public qel::CPrstController {
public:
    explicit CPrstDHCPController(CMasterController* master) : qel::CPrstController(master) {}
    ~CPrstDHCPController() override;
};
