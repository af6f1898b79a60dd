// host/db/CFbResultSet.cpp
#include "host/db/CFbResultSet.h"

#include "host/db/CFbClient.h"
#include "host/db/CFbMessage.h"
#include "host/db/CFbStatus.h"

namespace qel::host {

CFbResultSet::~CFbResultSet() {
    close();
}

bool CFbResultSet::fetch() {
    if (_cursor == nullptr)
        return false;
    CFbClient::checkRunning("CFbResultSet::fetch");
    const int result = _cursor->fetchNext(_status.get(), _output.buffer());
    QEL_FB_CHECK(_status, "CFbResultSet::fetch", CMessage("Cannot fetch a row."));
    return result == Firebird::IStatus::RESULT_OK;
}

void CFbResultSet::close() {
    if (_cursor == nullptr)
        return;
    if (CFbClient::stopped()) {
        _cursor = nullptr;
        return;
    }
    _cursor->close(_status.get());
    if (_status.failed())
        _cursor->release();
    _cursor = nullptr;
    _status.clear();
}

} // namespace qel::host
