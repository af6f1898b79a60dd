// host/console/CUnsupportedCommandHandler.cpp
#include "host/console/CUnsupportedCommandHandler.h"

namespace qel::host {

// Ignores user and command alike and answers each call with the same refusal text.
CConsoleReply CUnsupportedCommandHandler::execute(const std::string&, const std::string&) {
    return CConsoleReply::refuse(kMessage);
}

} // namespace qel::host
