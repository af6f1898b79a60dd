// host/db/CFbClient.h
#pragma once
#include <firebird/Interface.h>

#include <string>

namespace qel::host {

/// The process's entry to Firebird's client library: master, dispatcher and utility interfaces,
/// made once. Before the first call it gives the embedded engine a lock folder of this user
/// ("FIREBIRD_LOCK", unless the environment names one) and keeps the client library loaded for
/// the life of the process, since the engine's threads outlive any plug-in that unloads.
class CFbClient {
public:
    static CFbClient& instance();

    Firebird::IMaster* master() const { return _master; }
    /// The dispatcher; attachments name their provider in their parameter block.
    Firebird::IProvider* provider() const { return _provider; }
    Firebird::IUtil* util() const { return _util; }
    /// The lock folder the engine uses.
    const std::string& lockFolder() const { return _lockFolder; }

    /// The configuration every attachment carries: the embedded engine only, no server.
    static const char* attachmentConfig();

private:
    CFbClient();

    std::string _lockFolder;
    Firebird::IMaster* _master = nullptr;
    Firebird::IProvider* _provider = nullptr;
    Firebird::IUtil* _util = nullptr;
};

} // namespace qel::host
