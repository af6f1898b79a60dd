// host/console/CIConsoleCommandHandler.cpp
#include "host/console/CIConsoleCommandHandler.h"

namespace qel::host {

CIConsoleCommandHandler::~CIConsoleCommandHandler() = default;

} // namespace qel::host
