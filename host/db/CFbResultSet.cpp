// host/db/CFbResultSet.cpp
#include "host/db/CFbResultSet.h"

#include "host/db/CFbClient.h"
#include "host/db/CFbMessage.h"
#include "host/db/CFbStatus.h"

namespace qel::host {

[[gnu::hot]] CFbResultSet::~CFbResultSet() {
    close();
}

[[gnu::hot]] bool CFbResultSet::fetch() {
    if (_cursor == nullptr)
        return false;
    if (CFbClient::stopped()) [[unlikely]]
        CFbClient::checkRunning("CFbResultSet::fetch");
    const int result = _cursor->fetchNext(_status.get(), _output.buffer());
    QEL_FB_CHECK(_status, "CFbResultSet::fetch", CMessage("Cannot fetch a row."));
    return result == Firebird::IStatus::RESULT_OK;
}

[[gnu::hot]] void CFbResultSet::close() {
    if (_cursor == nullptr)
        return;
    if (CFbClient::stopped()) {
        _cursor = nullptr;
        return;
    }
    // Releasing an open cursor closes it, through either provider; closed through the engine's
    // own, its interface would stay behind, some eighty bytes of every cursor opened.
    _cursor->release();
    _cursor = nullptr;
}

} // namespace qel::host
