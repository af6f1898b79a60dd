// class_b/dhcp/dhcp_database/CPrstDHCPIPExcAddrRange.cpp
#include "class_b/dhcp/dhcp_database/CPrstDHCPIPExcAddrRange.h"

#include "class_a/extended/CExceptionFacade.h"
#include "class_a/extended/CMasterController.h"
#include "class_a/oodb_persistence/CPrstAbstractFactory.h"

namespace qel {

// Does for excluded ranges what CPrstDHCPIPAddressRange does for a pool's ranges, with the same
// column names but a table of its own. The separate class name and table keep the two kinds of
// range apart although their records have the same shape. Creation by id or without one is left to
// the base constructors, and _newInstance answers this class through the base type.
CPrstDHCPIPExcAddrRange::CPrstDHCPIPExcAddrRange(qel::CPrstContext* context, bool persistent)
    : CPrstIPAddressRange(context, prstClassName(), rangeTable(), "START_IP", "STOP_IP",
                          persistent) {}

CPrstDHCPIPExcAddrRange::CPrstDHCPIPExcAddrRange(qel::CPrstContext* context, const qel::CPrstID& id,
                                                 bool persistent)
    : CPrstIPAddressRange(context, rangeTable(), "START_IP", "STOP_IP", id, persistent) {}

CPrstDHCPIPExcAddrRange::CPrstDHCPIPExcAddrRange(qel::CPrstController* controller,
                                                 const qel::CPrstID& id, int)
    : CPrstIPAddressRange(controller, rangeTable(), "START_IP", "STOP_IP", id) {}

CPrstDHCPIPExcAddrRange::~CPrstDHCPIPExcAddrRange() = default;

const std::string& CPrstDHCPIPExcAddrRange::prstClassName() {
    // Made on the first call and kept until the program ends, so callers may hold the reference.
    static const std::string name("CPrstDHCPIPExcAddrRange");
    return name;
}

const std::string& CPrstDHCPIPExcAddrRange::rangeTable() {
    static const std::string name("dhcp_exc_addr_range");
    return name;
}

qel::CPrstIPAddressRange* CPrstDHCPIPExcAddrRange::_newInstance(const qel::CPrstID& id,
                                                                bool persistent) {
    auto* made = new CPrstDHCPIPExcAddrRange(context(), id, persistent);
    // Without this copy the new record would keep the mode its constructor set.
    made->setInstanceMode(instanceMode());
    return made;
}

qel::CPrstIPAddressRange* CPrstDHCPIPExcAddrRange::_newInstance(bool persistent) {
    return new CPrstDHCPIPExcAddrRange(context(), persistent);
}

} // namespace qel
