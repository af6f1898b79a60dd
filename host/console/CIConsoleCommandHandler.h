// host/console/CIConsoleCommandHandler.h
#pragma once
#include "host/console/CConsoleReply.h"

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>

namespace qel::host {

/// What the console server hands each command to. Called on the session's thread, by several
/// sessions at once; a CException or std::exception it throws becomes a refusal with its text.
class CIConsoleCommandHandler {
public:
    virtual ~CIConsoleCommandHandler();

    /// The user name of the login (empty in the clear mode) and the command text without the
    /// empty line that ended it.
    virtual CConsoleReply execute(const std::string& user, const std::string& command) = 0;
    /// When the session's work in hand ends even while its client sends nothing (an open
    /// transaction's age limit); none by default.
    virtual std::optional<std::chrono::steady_clock::time_point> deadline() {
        return std::nullopt;
    }
    /// Called on the session's thread once that deadline has passed.
    virtual void expire() {}
    /// Called on the session's thread once it is admitted: its login's user and its source
    /// address.
    virtual void opened(const std::string& /*user*/, const std::string& /*source*/) {}
    /// Called on the session's thread when the server closes it for having received nothing
    /// for the seconds.
    virtual void closedIdle(uint32_t /*seconds*/) {}
};

} // namespace qel::host
