// host/db/CFbConnection.h
#pragma once
#include <string>

namespace qel {
class CMasterController;
} // namespace qel

namespace qel::host {

namespace test {
class CFbConnectionProbe;
} // namespace test

/// Where the database lies and how it is reached: the embedded engine (the default), or a
/// Firebird server at "host[/port]" ("system.db.hostname") logged in to as "system.db.user"
/// with "system.db.password" (stored encrypted under the host's key file), over the server's
/// own protocol with an encrypted wire and SRP logins only. "system.db.cache_buffers" and
/// "system.db.page_size" hold for both.
class CFbConnection {
public:
    CFbConnection() = default;
    ~CFbConnection();
    CFbConnection(const CFbConnection& other) = default;
    CFbConnection& operator=(const CFbConnection& other) = default;

    /// The settings of the configuration, each checked against its range; throws naming the
    /// key, its value and the range, or the missing login of a server.
    static CFbConnection fromConfig(CMasterController& controller);

    bool remote() const { return !_server.empty(); }
    /// "host[/port]", empty for the embedded engine.
    const std::string& serverName() const { return _server; }
    const std::string& user() const { return _user; }
    const std::string& password() const { return _password; }
    /// The engine's page cache of the database in pages; 0 for the default.
    int cacheBuffers() const { return _cacheBuffers; }
    /// The page size a new database gets (8192 or 16384); 0 for the engine's default.
    int pageSize() const { return _pageSize; }
    void setPageSize(int bytes) { _pageSize = bytes; }

    /// What the client library opens for the database file: the file, or "server:file".
    std::string address(const std::string& file) const;
    /// The configuration every attachment carries: the embedded engine alone with its page
    /// cache, or the remote provider alone with a required encrypted wire and SRP logins.
    std::string attachmentConfig() const;

    /// Refuses a server name that is not "name", "a.b.c.d" or "[v6]", with an optional
    /// "/port" from 1 to 65535: the name goes into the address the client library parses.
    static bool validServer(const std::string& hostname);

private:
    friend class test::CFbConnectionProbe;

    std::string _server;
    std::string _user;
    std::string _password;
    int _cacheBuffers = 0;
    int _pageSize = 0;
};

} // namespace qel::host
