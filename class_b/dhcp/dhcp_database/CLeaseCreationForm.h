// class_b/dhcp/dhcp_database/CLeaseCreationForm.h
#pragma once
// How the class prototypes make the lease, pool and stored-packet records that a caller asks
// for by name alone (a session's create, a selection without an instance): on the DHCP
// context of the session's controller. Included where the registrar registers the classes.
#include "class_a/oodb_persistence/CPrstUserClassPrototype.h"
#include "class_b/dhcp/dhcp_database/CPrstAddressBinding4.h"
#include "class_b/dhcp/dhcp_database/CPrstAddressBinding6.h"
#include "class_b/dhcp/dhcp_database/CPrstAddressPending4.h"
#include "class_b/dhcp/dhcp_database/CPrstAddressPending6.h"
#include "class_b/dhcp/dhcp_database/CPrstAddressPool4.h"
#include "class_b/dhcp/dhcp_database/CPrstAddressPool6.h"
#include "class_b/dhcp/dhcp_database/CPrstDHCPController.h"
#include "class_b/dhcp/dhcp_database/CPrstFAddressBinding4.h"
#include "class_b/dhcp/dhcp_database/CPrstFAddressBinding6.h"
#include "class_b/dhcp/dhcp_database/CPrstFNetworkBinding4.h"
#include "class_b/dhcp/dhcp_database/CPrstFNetworkBinding6.h"
#include "class_b/dhcp/dhcp_database/CPrstNetworkBinding4.h"
#include "class_b/dhcp/dhcp_database/CPrstNetworkBinding6.h"
#include "class_b/dhcp/dhcp_database/CPrstNetworkPending4.h"
#include "class_b/dhcp/dhcp_database/CPrstNetworkPending6.h"
#include "class_b/dhcp/dhcp_database/CPrstNetworkPool4.h"
#include "class_b/dhcp/dhcp_database/CPrstNetworkPool6.h"
#include "class_b/dhcp/dhcp_database/CPrstPkt.h"

namespace qel {

/// A record of C on the DHCP context of the controller, made as a new record (with the
/// records it owns, such as a pool's range) when the id names none; no record (the prototype
/// then refuses with "Persistent object is not default constructible.") for a controller of
/// no DHCP set-up.
template <class C>
struct CLeaseCreationForm {
    static constexpr bool available = true;
    static C* make(qel::CPrstController* controller, const qel::CPrstID& id) {
        CPrstDHCPContext* context = CPrstDHCPController::dhcpContextOf(controller);
        if (context == nullptr)
            return nullptr;
        return id.simpleID().pk() == -1 ? new C(context, true) : new C(context, id, true);
    }
};

#define QEL_LEASE_CREATION_FORM(C)                                                                 \
    template <>                                                                                    \
    struct CPrstCreationForm<C> : CLeaseCreationForm<C> {};
QEL_LEASE_CREATION_FORM(CPrstAddressBinding4)
QEL_LEASE_CREATION_FORM(CPrstNetworkBinding4)
QEL_LEASE_CREATION_FORM(CPrstAddressBinding6)
QEL_LEASE_CREATION_FORM(CPrstNetworkBinding6)
QEL_LEASE_CREATION_FORM(CPrstFAddressBinding4)
QEL_LEASE_CREATION_FORM(CPrstFNetworkBinding4)
QEL_LEASE_CREATION_FORM(CPrstFAddressBinding6)
QEL_LEASE_CREATION_FORM(CPrstFNetworkBinding6)
QEL_LEASE_CREATION_FORM(CPrstAddressPending4)
QEL_LEASE_CREATION_FORM(CPrstNetworkPending4)
QEL_LEASE_CREATION_FORM(CPrstAddressPending6)
QEL_LEASE_CREATION_FORM(CPrstNetworkPending6)
QEL_LEASE_CREATION_FORM(CPrstAddressPool4)
QEL_LEASE_CREATION_FORM(CPrstNetworkPool4)
QEL_LEASE_CREATION_FORM(CPrstAddressPool6)
QEL_LEASE_CREATION_FORM(CPrstNetworkPool6)
QEL_LEASE_CREATION_FORM(CPrstPkt)
#undef QEL_LEASE_CREATION_FORM

} // namespace qel
