// host/db/tests/support/CFbConnectionProbe.h
#pragma once
#include "host/db/CFbConnection.h"

#include <string>

namespace qel::host::test {

/// Connections the tests and benchmarks make without a configuration.
class CFbConnectionProbe {
public:
    /// A server's connection; the password in clear.
    static CFbConnection server(const std::string& hostname, const std::string& user,
                                const std::string& password) {
        CFbConnection connection;
        connection._server = hostname;
        connection._user = user;
        connection._password = password;
        return connection;
    }
};

} // namespace qel::host::test
