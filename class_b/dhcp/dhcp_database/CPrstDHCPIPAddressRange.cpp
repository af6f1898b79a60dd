// class_b/dhcp/dhcp_database/CPrstDHCPIPAddressRange.cpp
#include "class_b/dhcp/dhcp_database/CPrstDHCPIPAddressRange.h"

#include "class_a/extended/CExceptionFacade.h"
#include "class_a/extended/CMasterController.h"
#include "class_a/oodb_persistence/CPrstAbstractFactory.h"

namespace qel {

// Binds the generic address range record to the "dhcp_address_range" table and its two address
// columns, leaving the record's behaviour to the base class. A record made without an id passes
// its class name to the base; one made for a known id passes the id instead. The _newInstance pair
// lets code that holds only the base type get another record of this class.
CPrstDHCPIPAddressRange::CPrstDHCPIPAddressRange(qel::CPrstContext* context, bool persistent)
    : CPrstIPAddressRange(context, prstClassName(), rangeTable(), "START_IP", "STOP_IP",
                          persistent) {}

CPrstDHCPIPAddressRange::CPrstDHCPIPAddressRange(qel::CPrstContext* context, const qel::CPrstID& id,
                                                 bool persistent)
    : CPrstIPAddressRange(context, rangeTable(), "START_IP", "STOP_IP", id, persistent) {}

// The int is unused; this form binds the record to a controller rather than to a context.
CPrstDHCPIPAddressRange::CPrstDHCPIPAddressRange(qel::CPrstController* controller,
                                                 const qel::CPrstID& id, int)
    : CPrstIPAddressRange(controller, rangeTable(), "START_IP", "STOP_IP", id) {}

CPrstDHCPIPAddressRange::~CPrstDHCPIPAddressRange() = default;

const std::string& CPrstDHCPIPAddressRange::prstClassName() {
    static const std::string name("CPrstDHCPIPAddressRange");
    return name;
}

const std::string& CPrstDHCPIPAddressRange::rangeTable() {
    static const std::string name("dhcp_address_range");
    return name;
}

qel::CPrstIPAddressRange* CPrstDHCPIPAddressRange::_newInstance(const qel::CPrstID& id,
                                                                bool persistent) {
    auto* made = new CPrstDHCPIPAddressRange(context(), id, persistent);
    // The constructor is not given the mode, so it is copied here.
    made->setInstanceMode(instanceMode());
    return made;
}

qel::CPrstIPAddressRange* CPrstDHCPIPAddressRange::_newInstance(bool persistent) {
    return new CPrstDHCPIPAddressRange(context(), persistent);
}

} // namespace qel
