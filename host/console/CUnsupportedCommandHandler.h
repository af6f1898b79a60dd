// host/console/CUnsupportedCommandHandler.h
#pragma once
#include "host/console/CIConsoleCommandHandler.h"

namespace qel::host {

/// The console's handler until a real one is installed: refuses every command with
/// "not supported", so that no peer takes an acknowledgement for a change nobody applied.
class CUnsupportedCommandHandler : public CIConsoleCommandHandler {
public:
    static constexpr const char* kMessage = "not supported";

    CConsoleReply execute(const std::string& user, const std::string& command) override;
};

} // namespace qel::host
