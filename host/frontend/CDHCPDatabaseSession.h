// host/frontend/CDHCPDatabaseSession.h
#pragma once
#include <memory>

namespace qel {

class CIDHCPContext;
class CMasterController;
class CPrstDHCPContext;
class CPrstDHCPInitializer;
} // namespace qel

namespace qel::host {

class CHostPrstContext;

/// The stored DHCP records of one front-end family: a persistence context over the family's
/// DHCP context, and the session of the one thread that serves the family, made by the DHCP
/// initializer with the secured-object, device-account and address classes and every DHCP
/// class. Opened and closed on that thread.
class CDHCPDatabaseSession {
public:
    explicit CDHCPDatabaseSession(CIDHCPContext& context);
    ~CDHCPDatabaseSession();
    CDHCPDatabaseSession(const CDHCPDatabaseSession&) = delete;
    CDHCPDatabaseSession& operator=(const CDHCPDatabaseSession&) = delete;

    /// Whether the controller has a database plug-in loaded that gives the persistence layer
    /// its facades (a plug-in that only says "CIDatabaseInit" gives no records).
    static bool available(CMasterController& controller);

    /// The context that the plug-ins reading records are given.
    CPrstDHCPContext* context() const;
    /// Makes the calling thread's session; a failure throws and leaves nothing open.
    void open();
    /// Closes the session, if open; call it on the thread that opened it.
    void close();
    bool isOpen() const { return _initializer != nullptr; }

private:
    std::unique_ptr<CHostPrstContext> _context;
    std::unique_ptr<CPrstDHCPInitializer> _initializer;
};

} // namespace qel::host
