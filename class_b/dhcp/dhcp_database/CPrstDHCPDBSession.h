// class_b/dhcp/dhcp_database/CPrstDHCPDBSession.h
#pragma once
#include "class_a/oodb_persistence/CPrstDBSession.h"

#include <string>
#include <utility>

namespace qel {

class CPrstDHCPContext;

/// A thread's database session for the records of one DHCP context.
class CPrstDHCPDBSession : public qel::CPrstDBSession {
public:
    CPrstDHCPDBSession(std::string databasePath, qel::CPrstController* controller,
                       CPrstDHCPContext* context, int32_t kind, int32_t prepareMode)
        : qel::CPrstDBSession(std::move(databasePath), controller, kind, prepareMode), _context(context) {}
    ~CPrstDHCPDBSession() override;

    CPrstDHCPContext* dhcpContext() const { return _context; }
    /// The DHCP context of a session, or null for a session of another kind.
    static CPrstDHCPContext* dhcpContextOf(const qel::CPrstDBSession* session);

private:
    CPrstDHCPContext* _context;
};

} // namespace qel
