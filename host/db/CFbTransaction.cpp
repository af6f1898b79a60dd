// host/db/CFbTransaction.cpp
#include "host/db/CFbTransaction.h"

#include "host/db/CFbClient.h"
#include "host/db/CFbStatus.h"

namespace qel::host {

// Ends a transaction by commit or rollback; a null pointer marks it as ended and makes further
// calls do nothing.
CFbTransaction::~CFbTransaction() {
    rollback();
}

void CFbTransaction::commit() {
    if (_transaction == nullptr)
        return;
    CFbClient::checkRunning("CFbTransaction::commit");
    _transaction->commit(_status.get());
    // On failure the pointer is still set, so the transaction stays active and can be rolled back.
    QEL_FB_CHECK(_status, "CFbTransaction::commit", CMessage("Cannot commit a transaction."));
    if (_direct)
        _transaction->release();
    _transaction = nullptr;
}

void CFbTransaction::rollback() {
    if (_transaction == nullptr)
        return;
    // Once the client has stopped, the engine is not called any more.
    if (CFbClient::stopped()) {
        _transaction = nullptr;
        return;
    }
    _transaction->rollback(_status.get());
    if (_status.failed() || _direct)
        _transaction->release();
    _transaction = nullptr;
    _status.clear();
}

} // namespace qel::host
