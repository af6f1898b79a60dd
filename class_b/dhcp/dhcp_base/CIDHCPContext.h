// class_b/dhcp/dhcp_base/CIDHCPContext.h
#pragma once
#include "class_b/dhcp/dhcp_base/CDHCPContext.h"

#include <string>

namespace qel {

class CISystemBusFactory;
class CMasterController;

/// The host's DHCP context of one protocol family as the plug-ins see it. A plug-in that works
/// on a thread of its own takes a clone, opens it on that thread, and closes and deletes it
/// when done.
class CIDHCPContext : public CDHCPContext {
public:
    CIDHCPContext(CMasterController* controller, std::string name);
    ~CIDHCPContext() override;

    CMasterController* masterController() const { return controller(); }
    /// A new context object of the same family, owned by the caller.
    virtual CIDHCPContext* clone() const = 0;
    /// Called on the thread that is going to use this object.
    virtual void open() = 0;
    /// Called when the object's user is done with it, before it is deleted.
    virtual void close() = 0;
    /// What hands out the system bus; null when the host has none.
    virtual CISystemBusFactory* busProvider() const = 0;
};

} // namespace qel
