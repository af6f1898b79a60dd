// class_b/dhcp/dhcp_database/CPrstDHCPContext.h
#pragma once
#include "class_a/oodb_persistence/CPrstContext.h"
#include "class_a/standard/CIPAddress.h"
#include "class_b/dhcp/dhcp_base/CDHCPContext.h"
#include "class_b/dhcp/dhcp_base/DHCPPointers.h"
#include "platform/ThreadExitHook.h"

#include <cstdint>
#include <map>
#include <mutex>
#include <string>

namespace qel {

class CMasterController;

/// The DHCP context of one protocol family as the persistence context of that family's
/// records: the DHCP side answers family, host services and JSON policy, the persistence side
/// carries the controller and session that the meta factory and the initializer record. One
/// context serves every thread of its family, so each thread sees only the controller and
/// session it recorded itself; a thread's pair is dropped when the thread ends.
class CPrstDHCPContext : public CDHCPContext, public qel::CPrstContext {
public:
    CPrstDHCPContext(CMasterController* controller, std::string name);
    CPrstDHCPContext(const CPrstDHCPContext&) = delete;
    CPrstDHCPContext& operator=(const CPrstDHCPContext&) = delete;
    ~CPrstDHCPContext() override;

    /// The host controller (the protocol context's own controller).
    CMasterController* masterController() const { return CDHCPContext::controller(); }
    /// The calling thread's persistence controller; null until the thread recorded one.
    qel::CPrstController* controller() const override;
    void setController(qel::CPrstController* controller) override;
    /// The calling thread's session; null until the thread recorded one.
    qel::CPrstDBSession* session() const override;
    void setSession(qel::CPrstDBSession* session) override;

    qel::CPrstContext& prstContext() { return *this; }
    const qel::CPrstContext& prstContext() const { return *this; }

    /// A new, empty option store of the name ("binding-options", "pool-options" ...), as a
    /// record's OPTIONS field starts.
    COptionPtr newOptionStore(const char* name) const;
    /// The family's default address, which a record's address fields hold until they are set.
    qel::CIPAddress defaultAddress() const;

    /// The DHCP context a persistence part belongs to; null when it belongs to another kind.
    static CPrstDHCPContext* fromPrstContext(qel::CPrstContext* context);

private:
    struct ThreadPair {
        qel::CPrstController* controller = nullptr;
        qel::CPrstDBSession* session = nullptr;
    };
    void _drop(uint32_t threadNumber);

    mutable std::mutex _lock;
    std::map<uint32_t, ThreadPair> _threads;
    qel::platform::ThreadExitHook _exitHook;
};

} // namespace qel
