// host/replication/tests/support/HostConsolePeer.cpp
// The replication plug-in's test console (ConsolePeer) as the host's console server with a
// scripted command handler.
#include "class_a/standard/CEndpoint.h"
#include "class_b/dhcp/leasecast/tests/support/ConsolePeer.h"
#include "host/console/CRConsoleServer.h"
#include "host/console/tests/support/ConsoleTestSupport.h"

#include <memory>
#include <string>
#include <vector>

namespace qel::host::test {

namespace {

using leasecast::test::ConsolePeer;

// The message travels only with Refuse and Stale. Acknowledge breaks out to the return below the
// switch, so a value outside the enumerators is acknowledged too.
CConsoleReply consoleReply(const ConsolePeer::Reply& reply) {
    switch (reply.kind) {
    case ConsolePeer::Reply::Kind::Refuse:
        return CConsoleReply::refuse(reply.message);
    case ConsolePeer::Reply::Kind::Stale:
        return CConsoleReply::stale(reply.message);
    case ConsolePeer::Reply::Kind::Drop:
        return CConsoleReply::dropConnection();
    case ConsolePeer::Reply::Kind::Acknowledge:
        break;
    }
    return CConsoleReply::acknowledge();
}

} // namespace

/// The host's console server on 127.0.0.1 with its query port, answering through a
/// ScriptedCommandHandler.
class HostConsolePeer : public ConsolePeer {
public:
    // Password, encryption and handler are in place before the server starts. Port 0 lets the
    // system pick a free port, so the endpoint that openQueryPort returns is kept: target() has no
    // other way to know it.
    HostConsolePeer(const std::string& password, bool encrypted) {
        _server.setPassword(password);
        _server.setEncrypted(encrypted);
        _server.setHandler(_handler);
        _server.start(CEndpoint("127.0.0.1:0"));
        _query = _server.openQueryPort(CEndpoint("127.0.0.1:0"));
    }
    // After a test's own stop() this is a second one, so the server has to accept being stopped
    // twice.
    ~HostConsolePeer() override { _server.stop(); }

    std::string target() const override { return _query.string(); }
    void script(Reply reply) override { _handler->script(consoleReply(reply)); }
    void setFallback(Fallback fallback) override {
        // The lambda holds its own copy of the fallback, as the parameter is gone once setFallback
        // returns.
        _handler->setFallback([fallback](const std::string& user, const std::string& command) {
            return consoleReply(fallback(user, command));
        });
    }
    std::vector<std::string> commands() const override { return _handler->commands(); }
    std::vector<std::string> users() const override { return _handler->users(); }
    int acceptedLogins() const override { return _server.acceptedLogins(); }
    size_t openSessions() const override { return _server.openSessions(); }
    void stop() override { _server.stop(); }

private:
    // Declared before the server, so it is destroyed after it. The console and the server share
    // it, which lets commands() and users() still be read after stop().
    std::shared_ptr<ScriptedCommandHandler> _handler = std::make_shared<ScriptedCommandHandler>();
    CRConsoleServer _server;
    CEndpoint _query;
};

} // namespace qel::host::test

// Defines the factory that ConsolePeer declares, so tests that link this get the host's console
// server without naming its class.
std::unique_ptr<leasecast::test::ConsolePeer>
leasecast::test::ConsolePeer::make(const std::string& password, bool encrypted) {
    return std::make_unique<qel::host::test::HostConsolePeer>(password, encrypted);
}
