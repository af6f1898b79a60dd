// class_b/dhcp/dhcp_database/CLeaseFamily.h
#pragma once
#include "class_a/oodb_persistence/CPrstID.h"
#include "class_a/standard/CIPAddress.h"
#include "class_a/standard/CTimeT.h"
#include "class_b/dhcp/dhcp_base/CFSessionID.h"

#include <string>

namespace qel {

class CPrstDHCPContext;

/// What a lease class of one family (SELF) declares alike: its constructors, its persisted class
/// name and the prototype's new instances. TRAITS names the record it completes (Record, over
/// the kind), the class name (className) and whether it is a failover kind (failover), made
/// also for a session and an address.
template <class SELF, class TRAITS>
class CLeaseFamily : public TRAITS::Record {
    using Record = typename TRAITS::Record;
    using Made = typename Record::Interface;

public:
    explicit CLeaseFamily(CPrstDHCPContext* context, bool persistent = true)
        : Record(context, prstClassName(), persistent) {}
    CLeaseFamily(CPrstDHCPContext* context, const qel::CPrstID& id, bool persistent)
        : Record(context, id, persistent) {}
    /// For a session and an address, adopting the binding there.
    CLeaseFamily(CPrstDHCPContext* context, const CFSessionID& session,
                 const qel::CIPAddress& address, bool persistent = true) requires TRAITS::failover
        : Record(context, session, address, prstClassName(), persistent) {}
    /// The same, then set from the text; the state starts now.
    CLeaseFamily(CPrstDHCPContext* context, const CFSessionID& session,
                 const qel::CIPAddress& address, const std::string& text,
                 bool persistent = true) requires TRAITS::failover
        : Record(context, session, address, prstClassName(), persistent) {
        this->string(text);
        this->setStateStartTime(qel::CTimeT::now());
    }

    static const std::string& prstClassName() {
        static const std::string name(TRAITS::className);
        return name;
    }

    Made* _newInstance(const qel::CPrstID& id, bool persistent) override {
        auto* made = new SELF(this->dhcpContext(), id, persistent);
        made->setInstanceMode(this->instanceMode());
        return made;
    }
    Made* _newInstance(bool persistent) override {
        return new SELF(this->dhcpContext(), persistent);
    }
};

} // namespace qel
